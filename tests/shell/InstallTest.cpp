// The installed layout: the program and the files beside it in one folder, a link to it in
// bin/, the desktop entry, the icon and the type of world files; and the program's folder is
// found through such a link.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/System.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

// Output of a shell command, with its exit status.
std::string Shell(const std::string& command, int& status) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    status = ::pclose(p);
    return out;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? buf : "";
}

// The test programs lie in the build's bin/ folder beside the program.
fs::path BuildDir() { return fs::path(files::ProgramDir()).parent_path().parent_path(); }

TEST(Install, PutsTheProgramAndItsFilesInOneFolderLinkedFromBin) {
    test::TempDir prefix;
    int status = 0;
    const std::string log =
        Shell("env -u DESTDIR cmake --install " + Quoted(BuildDir().string()) + " --prefix " + Quoted(prefix.Path()), status);
    ASSERT_EQ(status, 0) << log;

    const fs::path root(prefix.Path());
    const fs::path program = root / "lib/tessany";
    EXPECT_EQ(::access((program / "tessany").c_str(), X_OK), 0);
    // Every file that lies beside the program in the build lies beside it installed.
    int data = 0;
    for (const auto& e : fs::directory_iterator(test::SourceDir() + "/data")) {
        EXPECT_EQ(test::ReadFileBytes(e.path()), test::ReadFileBytes(program / e.path().filename()))
            << e.path().filename();
        ++data;
    }
    EXPECT_GE(data, 4);
    for (const char* name : {"TESSANY.HLP", "CREDITS", "coast.lib"}) EXPECT_TRUE(fs::exists(program / name)) << name;

    const fs::path link = root / "bin/tessany";
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../lib/tessany/tessany"); // the prefix can move
    EXPECT_EQ(RealPath(link), RealPath(program / "tessany"));
    // The command-line companion lies beside it, with its own link.
    EXPECT_EQ(::access((program / "tessany-util").c_str(), X_OK), 0);
    EXPECT_EQ(fs::read_symlink(root / "bin/tessany-util"), "../lib/tessany/tessany-util");

    const std::string desktop = test::ReadFileBytes(root / "share/applications/tessany.desktop");
    EXPECT_EQ(desktop.rfind("[Desktop Entry]\n", 0), 0u);
    for (const char* line : {"\nType=Application\n", "\nExec=tessany %f\n", "\nIcon=tessany\n",
                             "\nMimeType=application/x-tessany-world;\n"})
        EXPECT_NE(desktop.find(line), std::string::npos) << line;
    const std::string mime = test::ReadFileBytes(root / "share/mime/packages/tessany.xml");
    EXPECT_NE(mime.find("<mime-type type=\"application/x-tessany-world\">"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.wld\"/>"), std::string::npos);
    const std::string icon = test::ReadFileBytes(root / "share/icons/hicolor/scalable/apps/tessany.svg");
    EXPECT_NE(icon.find("<svg"), std::string::npos);
    EXPECT_LT(icon.size(), 4096u);
}

// Run through a link by the test below: prints the program's folder.
TEST(Install, ProgramDirOfThisRun) {
    if (!std::getenv("TESSANY_PRINT_PROGRAM_DIR")) GTEST_SKIP() << "run by ProgramDirIsFoundThroughALink";
    std::printf("program dir: <%s>\n", files::ProgramDir().c_str());
}

TEST(Install, ProgramDirIsFoundThroughALink) {
    test::TempDir dir;
    const std::string self = RealPath("/proc/self/exe");
    const std::string link = dir.File("tessany");
    ASSERT_EQ(::symlink(self.c_str(), link.c_str()), 0);
    int status = 0;
    const std::string out = Shell("TESSANY_PRINT_PROGRAM_DIR=1 " + Quoted(link) +
                                    " --gtest_filter=Install.ProgramDirOfThisRun",
                                status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("program dir: <" + fs::path(self).parent_path().string() + "/>"), std::string::npos) << out;
}

} // namespace
} // namespace tsy
