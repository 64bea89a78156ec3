/*
 * Checks the link file byte by byte against images built by hand, and then checks what reading
 * those bytes gives back. The helpers open the database for one operation and close it again, so a
 * test sees what reached the disk and carries nothing over but the head offset of a chain. A chain
 * starts at that offset and runs through the next field of its records until a 0. Damaged files
 * are written directly, and failures are told apart by the exception text and by the messages
 * caught in the scripted dialogs.
 */
#include "links/LinkDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/System.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "world/World.h"

namespace tsy {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// The length is given explicitly: one length byte of 18, then 17 letters and spaces and a closing
// 0x1A, 19 bytes in all. The first record therefore starts at offset 19, and 0 is free to mean "no
// link".
const std::string kMagic = std::string("\x12Tessany Link file\x1A", 19);

// Low byte first, so 106 becomes 6A 00 00 00. The cast to unsigned comes before the shift so that
// negative values give their two's complement bytes.
std::string I32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}
// Low byte first: 300 becomes 2C 01. The braces matter, since parentheses would select the
// constructor that takes a count and a character.
std::string U16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// One length byte and then the characters, with no terminator.
std::string Name(const std::string& s) { return static_cast<char>(s.size()) + s; }

// An 87-byte record as the file holds it.
std::string Rec(uint8_t kind, const std::string& name, uint16_t value, int32_t next) {
    // The 87 bytes are 1 for the kind, 80 for the target, 2 for the value and 4 for next, which
    // puts next at offset 83. A name shares the 80 bytes with its length byte, so it has room for
    // 79 characters; "notes.lyn" takes 10 bytes and leaves 70 zeros.
    std::string target = Name(name);
    target.resize(80, '\0');
    return static_cast<char>(kind) + target + U16(value) + I32(next);
}

// Starts each test with an empty directory and an empty world; the link file comes into being when
// a test first opens or writes it.
class LinkDatabaseTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    Tworld world;
    std::string lnk = dir.File("castle.LNK");
    TMapLayerSet none{};

    // A head of 0 starts a chain and comes back as the offset of the new record. Any other head is
    // returned as it was, because the link goes to the end of its chain.
    int32_t Add(TLinkKind kind, const std::string& name, uint16_t value, int32_t& head) {
        TLinkDatabase db(lnk);
        db.AddLink(kind, NameTarget(name), value, none, head, world);
        return head;
    }
    std::vector<std::unique_ptr<TLinkObj>> Read(int32_t head) {
        TLinkDatabase db(lnk);
        std::vector<std::unique_ptr<TLinkObj>> list;
        db.ReadLinks(head, list, world);
        return list;
    }
    // Takes the head by value: deleting does not move it, even for the first link, because the
    // record stays in the chain with its kind set to 0.
    void Delete(int32_t head, uint16_t index) {
        TLinkDatabase db(lnk);
        db.DeleteLink(head, index);
    }
    // Turns the outcome into a string: "abort" for an EAbort, whose explanation went to the
    // dialogs, the message of an EError, or an empty string when nothing was thrown. Other
    // exception types pass through and fail the test.
    std::string Error(const std::function<void()>& f) {
        try {
            f();
        } catch (const EAbort&) {
            return "abort";
        } catch (const EError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(LinkDatabaseTest, NamesOfLinkFiles) {
    EXPECT_EQ(LinkFileName(dir.File("castle.lym")), dir.File("castle.LNK"));
    // An existing file keeps its own spelling of the extension; the upper-case form is used when
    // there is none.
    WriteFileBytes(dir.File("keep.lnk"), kMagic);
    EXPECT_EQ(LinkFileName(dir.File("keep.lym")), dir.File("keep.lnk"));
}

TEST_F(LinkDatabaseTest, FirstAndSecondLinkOfAnObject) {
    { TLinkDatabase db(lnk); }
    // Opening a file that does not exist is enough to create it with its magic.
    EXPECT_EQ(ReadFileBytes(lnk), kMagic);

    int32_t head = 0;
    EXPECT_EQ(Add(lnkNote, "notes.lyn", 7, head), 19);
    EXPECT_EQ(ReadFileBytes(lnk), kMagic + Rec(1, "notes.lyn", 7, 0));
    // The new record lands at 19 + 87 = 106, and the next field of the first record is changed
    // from 0 to that offset. The head stays at 19.
    Add(lnkWorld, "other.wld", 0, head);
    EXPECT_EQ(head, 19);
    EXPECT_EQ(ReadFileBytes(lnk), kMagic + Rec(1, "notes.lyn", 7, 106) + Rec(2, "other.wld", 0, 0));
    // A second object's chain goes on from the end of the file, the first one's to the last record.
    int32_t other = 0;
    EXPECT_EQ(Add(lnkImage, "map.gif", 0, other), 193);
    Add(lnkNote, "notes.lyn", 9, head);
    // The fourth record lands at 280, behind the other object's at 193. The link from 106 jumps
    // over that one, so the chain runs 19, 106, 280 and the file order differs from the chain
    // order.
    EXPECT_EQ(ReadFileBytes(lnk), kMagic + Rec(1, "notes.lyn", 7, 106) + Rec(2, "other.wld", 0, 280) +
                                      Rec(3, "map.gif", 0, 0) + Rec(1, "notes.lyn", 9, 0));

    const auto list = Read(head);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->LinkKind, lnkNote);
    EXPECT_EQ(TargetName(list[0]->Target), "notes.lyn");
    EXPECT_EQ(list[0]->Value, 7);
    EXPECT_EQ(list[0]->Next, 106);
    EXPECT_EQ(list[1]->LinkKind, lnkWorld);
    EXPECT_EQ(list[2]->Value, 9);
    EXPECT_EQ(list[2]->Next, 0);
    EXPECT_TRUE(Read(0).empty());
    EXPECT_TRUE(dialogs.Messages.empty());
}

TEST_F(LinkDatabaseTest, ViewLinkRecordsTheShownLayers) {
    const std::string a = dir.File("a.lym"), b = dir.File("b.lym"), c = dir.File("c.lym");
    for (const auto& f : {a, b, c}) {
        world.MapLayers.Add(f, std::make_unique<TMapLayer>());
        // Empty files will do, since only their names are looked up, but they must exist: a layer
        // whose file is gone is dropped on reading.
        WriteFileBytes(f, "");
    }
    TViewPlacement placement{10, 20, 300, 200, TViewTransform{1, 5000, 123456, 654321, -2}};
    TMapLayerSet shown{};
    LayerSetInclude(shown, 0);
    LayerSetInclude(shown, 2);
    int32_t head = 0;
    {
        TLinkDatabase db(lnk);
        db.AddLink(lnkView, ViewTarget(placement), 0, shown, head, world);
    }
    // Four 16-bit fields, four 32-bit ones and a last signed byte, where -2 is FE, make 25 bytes;
    // zeros fill the rest of the 80.
    std::string target = U16(10) + U16(20) + U16(300) + U16(200) + I32(1) + I32(5000) + I32(123456) + I32(654321) + "\xFE";
    target.resize(80, '\0');
    EXPECT_EQ(ReadFileBytes(lnk), kMagic + "\x04" + target + U16(0) + I32(0) + U16(2) + Name(a) + Name(c));

    // A link after the view link still lands behind its layer list.
    Add(lnkNote, "n.lyn", 1, head);
    // The layer list has no fixed size, so a record's place cannot be worked out as a multiple of
    // 87. The new record starts after the list, and the view's next field at offset 83 has to say
    // so.
    EXPECT_EQ(ReadFileBytes(lnk).substr(19 + 83, 4), I32(static_cast<int32_t>(19 + 87 + 2 + Name(a).size() + Name(c).size())));

    auto list = Read(head);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(TargetView(list[0]->Target), placement);
    TMapLayerSet expected{};
    LayerSetInclude(expected, 0);
    LayerSetInclude(expected, 2);
    EXPECT_EQ(list[0]->ViewLayers, expected);
    EXPECT_EQ(list[1]->ViewLayers, TMapLayerSet{});

    // Layers that left the world are dropped; the others are found at their new places.
    world.MapLayers.Delete(0);
    list = Read(head);
    expected = {};
    LayerSetInclude(expected, 1); // c
    EXPECT_EQ(list[0]->ViewLayers, expected);
    // A file that no longer exists anywhere is dropped too.
    files::Delete(c);
    EXPECT_EQ(Read(head)[0]->ViewLayers, TMapLayerSet{});
}

TEST_F(LinkDatabaseTest, ViewLayerNamesTooLongForTheRecord) {
    // The 70 letters and "/near.lym" already make 79 characters before the path of the temporary
    // directory is added, too long to store in full.
    const std::string sub = dir.File(std::string(70, 'd'));
    ASSERT_TRUE(std::filesystem::create_directory(sub));
    const std::string beside = sub + "/near.lym";
    const std::string far = dir.File(std::string(70, 'f')) + "/far.lym";
    std::filesystem::create_directory(files::FilePath(far));
    for (const auto& f : {beside, far}) {
        WriteFileBytes(f, "");
        world.MapLayers.Add(f, std::make_unique<TMapLayer>());
    }
    SetLayerSearchPathFor(sub + "/world.wld");
    TMapLayerSet shown{};
    LayerSetInclude(shown, 0);
    int32_t head = 0;
    {
        TLinkDatabase db(lnk);
        db.AddLink(lnkView, ViewTarget({}), 0, shown, head, world);
    }
    // Just the bare name is stored, because the search path set above leads back to the same file.
    // Reading resolves it the same way.
    EXPECT_EQ(ReadFileBytes(lnk).substr(19 + 87), U16(1) + Name("near.lym"));
    EXPECT_TRUE(LayerSetHas(Read(head)[0]->ViewLayers, 0));

    // One that the search path cannot find by its bare name is refused, and nothing is written.
    LayerSetInclude(shown, 1);
    // The set now holds one layer that can be stored and one that cannot, so the refusal has to
    // come before the first byte is written.
    const std::string before = ReadFileBytes(lnk);
    EXPECT_EQ(Error([&] {
                  TLinkDatabase db(lnk);
                  db.AddLink(lnkView, ViewTarget({}), 0, shown, head, world);
              }),
              "File name too long: " + far);
    EXPECT_EQ(ReadFileBytes(lnk), before);
    EXPECT_THROW(NameTarget(std::string(80, 'x')), EError);
    // The search path is shared state outside the fixture, so it is put back for the tests that
    // follow.
    ResetLayerSearchPath();
}

TEST_F(LinkDatabaseTest, DeletedLinksAreNotCounted) {
    int32_t head = 0;
    Add(lnkNote, "one", 1, head);
    Add(lnkNote, "two", 2, head);
    Add(lnkNote, "three", 3, head);
    Delete(head, 0);
    EXPECT_EQ(ReadFileBytes(lnk)[19], 0);
    Delete(head, 1); // the third record: the deleted first one is not counted
    const std::string f = ReadFileBytes(lnk);
    // Deleting changes the kind byte alone. The first record keeps its next of 106, and through it
    // the walk from the unchanged head still reaches "two".
    EXPECT_EQ(f, kMagic + Rec(0, "one", 1, 106) + Rec(1, "two", 2, 193) + Rec(0, "three", 3, 0));
    auto list = Read(head);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(TargetName(list[0]->Target), "two");

    // Past the end of the chain, and on an object without links, nothing changes.
    Delete(head, 1);
    Delete(0, 0);
    EXPECT_EQ(ReadFileBytes(lnk), f);
    Delete(head, 0);
    EXPECT_TRUE(Read(head).empty()); // every link deleted
    EXPECT_TRUE(dialogs.Messages.empty());
}

TEST_F(LinkDatabaseTest, FilesThatAreNotLinkFiles) {
    struct Case {
        std::string bytes;
        std::string message;
    };
    // An empty file, a magic one byte short, and one of full length that differs in a single
    // letter. An empty file that already exists is refused, not filled in as a new one.
    const Case cases[] = {
        {"", "Cannot read this Tessany link file"},
        {kMagic.substr(0, 18), "Cannot read this Tessany link file"},
        {"\x12Tessany Link filE\x1A" + Rec(1, "x", 0, 0), "This file is NOT a Tessany link file"},
    };
    for (const Case& c : cases) {
        WriteFileBytes(lnk, c.bytes);
        dialogs.Messages.clear();
        EXPECT_EQ(Error([&] { TLinkDatabase db(lnk); }), "abort");
        // Must stop the test when it fails, since the next lines index the first message.
        ASSERT_EQ(dialogs.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Warning);
        EXPECT_EQ(dialogs.Messages[0].Buttons, static_cast<unsigned>(mbOK));
        EXPECT_EQ(ReadFileBytes(lnk), c.bytes);
    }
    // The file layer's own error when the file cannot be made at all.
    const std::string nowhere = dir.File("no/such.LNK");
    EXPECT_EQ(Error([&] { TLinkDatabase db(nowhere); }), "Cannot create file " + nowhere);
    // A new file whose magic cannot be written is reported and not left behind.
    files::Delete(lnk);
    dialogs.Messages.clear();
    // The first write to a new file is its magic.
    FileStream::FailNthWrite(1);
    EXPECT_EQ(Error([&] { TLinkDatabase db(lnk); }), "abort");
    FileStream::FailNthWrite(0);
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Cannot create this link file"});
    EXPECT_FALSE(files::Exists(lnk));
}

TEST_F(LinkDatabaseTest, DeleteThatCannotReadOrWrite) {
    int32_t head = 0;
    Add(lnkNote, "one", 1, head);
    const std::string before = ReadFileBytes(lnk);
    // The file ends at 19 + 87 = 106, so this fails on reading; the next attempt reads its record
    // and fails on writing. Both give the same message.
    EXPECT_EQ(Error([&] { Delete(500, 0); }), "abort"); // past the end
    FileStream::FailNthWrite(1);
    EXPECT_EQ(Error([&] { Delete(head, 0); }), "abort");
    FileStream::FailNthWrite(0);
    EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"Cannot delete this link, File IO error",
                                                         "Cannot delete this link, File IO error"}));
    EXPECT_EQ(ReadFileBytes(lnk), before);
}

TEST_F(LinkDatabaseTest, DamagedChainsEndTheWalk) {
    // 19: record -> 106 -> back to 19; 193: record pointing into the magic; 280: past the end.
    const std::string loop = kMagic + Rec(1, "a", 0, 106) + Rec(1, "b", 0, 19) + Rec(1, "c", 0, 5) + Rec(1, "d", 0, 9999);
    struct Case {
        int32_t head;
        std::string error;
    };
    const Case cases[] = {
        {19, LinkFileDamaged},  {106, LinkFileDamaged}, {193, LinkFileDamaged},         {-87, LinkFileDamaged},
        {7, LinkFileDamaged},   {280, "Stream read error"}, {INT32_MAX, "Stream read error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        WriteFileBytes(lnk, loop);
        EXPECT_EQ(Error([&] { Read(c.head); }), c.error);
        int32_t head = c.head;
        // Adding has to walk to the last record to link the new one, so it meets the same damage
        // as reading. It must find it before writing anything or touching the head.
        EXPECT_EQ(Error([&] { Add(lnkNote, "new", 0, head); }), c.error);
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(ReadFileBytes(lnk), loop);
    }
    // Deleting walks only as far as it must, so a link before the damage can still go.
    WriteFileBytes(lnk, loop);
    // The chain has two distinct records and then repeats, so index 5 can never be reached and the
    // walk must end by itself.
    EXPECT_EQ(Error([&] { Delete(19, 5); }), LinkFileDamaged);
    EXPECT_EQ(ReadFileBytes(lnk), loop);
    // Index 1 is the record at 106, found before its next field leads back to 19.
    Delete(19, 1);
    EXPECT_EQ(ReadFileBytes(lnk)[106], 0);
}

TEST_F(LinkDatabaseTest, ViewLayerListsPastTheEnd) {
    std::string target(80, '\0');
    const std::string view = std::string("\x04") + target + U16(0) + I32(0);
    const std::string files[] = {
        kMagic + view,                                 // no count
        kMagic + view + U16(3) + Name("a.lym"),        // fewer names than counted
        kMagic + view + U16(1) + "\x50" + "short",     // a name cut off
        kMagic + view + U16(65535),                    // a huge count
    };
    for (const auto& bytes : files) {
        WriteFileBytes(lnk, bytes);
        // The record at 19 is whole in each file and only its layer list is cut short. The read
        // must fail rather than return the link with the layers found so far; for the cut-off
        // name, the length byte promises 80 characters and 5 follow.
        EXPECT_EQ(Error([&] { Read(19); }), "Stream read error");
    }
}

} // namespace
} // namespace tsy
