/*
 * Checks the helpers around the operating system: splitting path names, finding files whatever
 * their case, creating, renaming and deleting them, and the services, busy cursor and random
 * numbers of the platform layer. Tests that touch the disk mostly work in a temporary folder of
 * their own. The program folder and the platform services are settings of the whole process, so
 * the tests that change them set them back for those that follow.
 */
#include "platform/System.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

#include "platform/Errors.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

TEST(Files, NamePartsSplitAtColonBackslashAndSlash) {
    struct Case {
        std::string path, name, dir, ext;
    };
    // The last separator of any kind divides the path and stays with the folder part, so folder
    // and name joined give the path again. The extension starts at the last dot of the name alone:
    // "dir.d/noext" has none, and "castle.tar.gz" gives ".gz".
    const Case cases[] = {
        {"C:\\MAPS\\CASTLE.LYM", "CASTLE.LYM", "C:\\MAPS\\", ".LYM"},
        {"C:CASTLE.LYM", "CASTLE.LYM", "C:", ".LYM"},
        {"/home/gm/maps/castle.lym", "castle.lym", "/home/gm/maps/", ".lym"},
        {"maps\\old/castle", "castle", "maps\\old/", ""},
        {"castle.tar.gz", "castle.tar.gz", "", ".gz"},
        {"dir.d/noext", "noext", "dir.d/", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(files::FileName(c.path), c.name) << c.path;
        EXPECT_EQ(files::FilePath(c.path), c.dir) << c.path;
        EXPECT_EQ(files::FileExt(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(files::ChangeExt("a/b.lym", ".LNK"), "a/b.LNK");
    EXPECT_EQ(files::ChangeExt("dir.d/b", ".CNT"), "dir.d/b.CNT");
    EXPECT_TRUE(files::SameText("Castle.GIF", "castle.gif"));
    EXPECT_FALSE(files::SameText("castle.gif", "castle.gi"));
    EXPECT_FALSE(files::SameText("\xC9", "\xE9")); // only ASCII letters fold
}

TEST(Files, SiblingsAndNamesAreFoundInAnyCase) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File("CASTLE.GIF"), "g");
    test::WriteFileBytes(dir.File("Keep.bmp"), "b");
    // Differs from the file before only in case, so this test needs a file system that tells the
    // two apart.
    test::WriteFileBytes(dir.File("keep.BMP"), "b");
    const std::string layer = dir.File("Castle.lyb");
    // Only the name of the layer is used, as no such file exists: Castle.lyb becomes Castle.gif,
    // which finds CASTLE.GIF.
    EXPECT_EQ(files::FindSibling(layer, ".gif"), dir.File("CASTLE.GIF"));
    EXPECT_EQ(files::FindSibling(layer, ".BMP"), "");
    EXPECT_EQ(files::FindIgnoreCase(dir.Path(), "castle.gif"), dir.File("CASTLE.GIF"));
    EXPECT_EQ(files::FindIgnoreCase(dir.Path(), "keep.BMP"), dir.File("keep.BMP")); // exact match wins
    EXPECT_EQ(files::FindIgnoreCase(dir.Path(), "nothing"), "");
    EXPECT_EQ(files::Find(dir.Path(), "*.bmp"),
              (std::vector<std::string>{dir.File("Keep.bmp"), dir.File("keep.BMP")}));
    EXPECT_EQ(files::Find(dir.Path(), "c?stle.*"), (std::vector<std::string>{dir.File("CASTLE.GIF")}));
}

TEST(Files, ExistenceRightsRenameAndDelete) {
    test::TempDir dir;
    const std::string a = dir.File("a.lym"), b = dir.File("b.lym");
    EXPECT_FALSE(files::Exists(a));
    test::WriteFileBytes(a, "12345");
    test::WriteFileBytes(b, "old");
    EXPECT_TRUE(files::Exists(a));
    EXPECT_FALSE(files::Exists(dir.Path())); // a folder is no file
    EXPECT_TRUE(files::DirectoryExists(dir.Path()));
    EXPECT_EQ(files::Size(a), 5);
    // A missing file gives -1, which keeps it apart from an empty one with size 0.
    EXPECT_EQ(files::Size(dir.File("none")), -1);
    EXPECT_TRUE(files::Rename(a, b)); // replaces b
    EXPECT_FALSE(files::Exists(a));
    EXPECT_EQ(test::ReadFileBytes(b), "12345");
    if (::geteuid() != 0) { // root may write anything
        ::chmod(b.c_str(), 0444);
        EXPECT_TRUE(files::IsReadOnly(b));
        ::chmod(b.c_str(), 0644);
    }
    EXPECT_FALSE(files::IsReadOnly(b));
    EXPECT_TRUE(files::Delete(b));
    // The file is already gone, and that is reported as false, not by an exception.
    EXPECT_FALSE(files::Delete(b));
}

TEST(Files, TemporaryFilesAreNewAndCarryThePrefix) {
    test::TempDir dir;
    std::set<std::string> made;
    for (int i = 0; i < 5; ++i) {
        const std::string t = files::MakeTemp("TSY", dir.Path());
        EXPECT_EQ(files::FilePath(t), dir.Path() + "/");
        EXPECT_EQ(files::FileName(t).substr(0, 3), "TSY");
        EXPECT_TRUE(files::Exists(t));
        EXPECT_EQ(files::Size(t), 0);
        // The set drops duplicates, so a name given out twice would leave fewer than 5.
        made.insert(t);
    }
    EXPECT_EQ(made.size(), 5u);
    EXPECT_THROW(files::MakeTemp("TSY", dir.File("missing")), EFOpenError);
}

TEST(Files, ProgramDirEndsWithASeparator) {
    // Kept to check at the end that the setting has gone back to it.
    const std::string dir = files::ProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(files::DirectoryExists(dir));
    files::SetProgramDir("/opt/tessany");
    EXPECT_EQ(files::ProgramDir(), "/opt/tessany/");
    files::SetProgramDir("");
    EXPECT_EQ(files::ProgramDir(), dir);
}

// Overrides just the two calls under test. Busy keeps each change in order, so a needless one
// shows as an extra entry.
class CountingServices : public Services {
  public:
    std::vector<bool> Busy;
    int Beeps = 0;
    void SetBusy(bool b) override { Busy.push_back(b); }
    void Beep() override { ++Beeps; }
};

TEST(System, BusyCursorNestsAndBeepReachesTheServices) {
    CountingServices s;
    SetPlatform(&s);
    {
        // Only the outermost cursor switches the busy state, so two of them give one true and one
        // false. Both must end before the services are taken away, or the false would not arrive
        // here.
        BusyCursor outer;
        BusyCursor inner;
        tsy::Beep();
    }
    // The services object is local to this test, so it must be unhooked before it goes. Platform()
    // still answers afterwards, with an icon count of 0.
    SetPlatform(nullptr);
    EXPECT_EQ(s.Busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(s.Beeps, 1);
    EXPECT_EQ(Platform().IconCount("x.ilb"), 0);
}

TEST(System, RandomNumbersLieInTheUnitInterval) {
    for (int i = 0; i < 1000; ++i) {
        const double r = Random().Next();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

TEST(Files, ANewFileAppearsWholeAndNeverOverAnother) {
    test::TempDir dir;
    const std::string path = dir.File("new.LNK");
    EXPECT_TRUE(files::CreateWholeFile(path, "magic", 5));
    EXPECT_EQ(test::ReadFileBytes(path), "magic");
    // Made meanwhile by another program: left as it is.
    EXPECT_FALSE(files::CreateWholeFile(path, "other", 5));
    EXPECT_EQ(test::ReadFileBytes(path), "magic");
    EXPECT_EQ(files::Find(dir.Path(), "TSY*").size(), 0u) << "no temporary file is left";
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask
    // of 022 the file must have 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << "the usual permissions, not a temporary file's";
    try {
        files::CreateWholeFile(dir.File("no/such.LNK"), "x", 1);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + dir.File("no/such.LNK"));
    }
}

} // namespace
} // namespace tsy
