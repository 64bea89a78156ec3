/*
 * Runs the buffered file stream against real files in a temporary folder: fields and their byte
 * order, reads and writes at chosen positions, errors, and locking between streams. The tests
 * mostly plant known bytes, work through the stream, and compare the result with those bytes or
 * with the file read back separately. The position moves on with each transfer, so the order of
 * steps matters. The fault and kill counters are static and shared by all streams, so the tests
 * that set them put them back to 0 at the end.
 */
#include "platform/FileStream.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

// The second term keeps the bytes from repeating every 256: byte 0 is 0, but byte 256 is (1792 +
// 1) & 0xFF = 1 and byte 65536 is 5. With i * 7 alone these would be equal, and a read from the
// wrong block could pass unnoticed.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

// Catches only E and what derives from it, so an exception of another kind escapes and fails the
// test. If nothing is thrown, the text returned matches no expected message.
template <class E, class F> std::string MessageOf(F f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

TEST(FileStream, WritesFieldsLittleEndianAndReadsThemBack) {
    test::TempDir dir;
    const std::string path = dir.File("rec.bin");
    {
        FileStream f(path, FileStream::Mode::Create);
        ByteWriter w;
        w.U8(0xAB);
        w.I16(-2);
        w.U16(0x1234);
        w.I32(-123456789);
        w.Str("Keep \xB0", 31);
        f.Write(w);
        // The string takes a length byte and its 6 characters. It is not padded to the limit of
        // 31.
        EXPECT_EQ(f.Size(), 1 + 2 + 2 + 4 + 1 + 6);
    }
    EXPECT_EQ(test::ReadFileBytes(path),
              std::string("\xAB\xFE\xFF\x34\x12\xEB\x32\xA4\xF8\x06Keep \xB0", 16));
    FileStream f(path, FileStream::Mode::Read);
    EXPECT_EQ(f.ReadU8(), 0xAB);
    EXPECT_EQ(f.ReadI16(), -2);
    EXPECT_EQ(f.ReadU16(), 0x1234);
    EXPECT_EQ(f.ReadI32(), -123456789);
    EXPECT_EQ(f.ReadStr(4), "Keep"); // the rest of the field is skipped
    // The length byte lies at offset 9 and 6 characters follow it, so the position is 9 + 1 + 6 =
    // 16 although only 4 came back.
    EXPECT_EQ(f.Position(), 16);
}

// Reads of every size, in every place relative to the read buffer, see the file's bytes.
TEST(FileStream, BufferedReadsMatchTheFileAnywhere) {
    test::TempDir dir;
    const std::string path = dir.File("big.bin");
    const std::string data = Pattern(200000);
    test::WriteFileBytes(path, data);
    FileStream f(path, FileStream::Mode::Read);
    ASSERT_EQ(f.Size(), 200000);
    struct Step {
        int64_t at;
        size_t n;
    };
    // One stream takes all the steps, so each meets the buffer as the last one left it. They end
    // just before 65536, cross it, start on it, jump back, and reach the last byte of the file
    // (199990 + 10).
    const Step steps[] = {{0, 1},       {1, 65534},      {65535, 2}, {65530, 100000}, {10, 3},
                          {199990, 10}, {131072, 65536}, {70000, 1}, {0, 200000},     {65536, 1}};
    for (const Step& s : steps) {
        std::string got(s.n, '\0');
        f.Seek(s.at);
        f.Read(got.data(), s.n);
        EXPECT_EQ(got, data.substr(static_cast<size_t>(s.at), s.n)) << "at " << s.at << " n " << s.n;
        EXPECT_EQ(f.Position(), s.at + static_cast<int64_t>(s.n));
    }
}

TEST(FileStream, WritesShowInLaterReads) {
    test::TempDir dir;
    const std::string path = dir.File("rw.bin");
    test::WriteFileBytes(path, Pattern(1000));
    FileStream f(path, FileStream::Mode::ReadWrite);
    f.Seek(500);
    (void)f.ReadU8(); // the buffer now holds the file
    f.Seek(498);
    // Covers offsets 498 to 502, around the byte just read at 500, so a later read served from an
    // old buffer would miss it.
    f.Write("HELLO", 5);
    f.Seek(996);
    f.Write("WORLD!", 6); // grows the file past the buffered part
    EXPECT_EQ(f.Size(), 1002);
    std::string got(5, '\0');
    f.Seek(498);
    f.Read(got.data(), 5);
    EXPECT_EQ(got, "HELLO");
    got.assign(6, '\0');
    f.Seek(996);
    f.Read(got.data(), 6);
    EXPECT_EQ(got, "WORLD!");
    f.Truncate(10);
    EXPECT_EQ(f.Size(), 10);
    // The position was 1002 before the cut, so it has to be set again. Byte 9 is now the last one,
    // and the read after it must fail.
    f.Seek(9);
    EXPECT_EQ(f.ReadU8(), static_cast<uint8_t>(Pattern(10)[9]));
    EXPECT_THROW(f.ReadU8(), EStreamError);
}

TEST(FileStream, ShortReadsThrowTheStreamReadError) {
    test::TempDir dir;
    const std::string path = dir.File("short.bin");
    test::WriteFileBytes(path, "abc");
    FileStream f(path, FileStream::Mode::Read);
    char buf[8];
    // ReadSome reports a short count, then 0 at the end, where Read treats anything less than the
    // full amount as an error.
    EXPECT_EQ(f.ReadSome(buf, 8), 3u);
    EXPECT_EQ(f.ReadSome(buf, 8), 0u);
    f.Seek(1);
    EXPECT_EQ(MessageOf<EStreamError>([&] { f.Read(buf, 3); }), "Stream read error");
    f.Seek(100);
    EXPECT_THROW(f.ReadU8(), EStreamError);
    // Seeking outside the file is accepted; the error comes with the read that follows.
    f.Seek(-1);
    EXPECT_THROW(f.ReadU8(), EStreamError);
    EXPECT_THROW(f.ReadI32(), EStreamError);
    f.Seek(0);
    EXPECT_THROW(f.ReadStr(10), EStreamError); // length byte 'a' = 97 says more than is there
}

TEST(FileStream, InjectedFaultsHitTheNthTransferOnly) {
    test::TempDir dir;
    const std::string path = dir.File("fault.bin");
    test::WriteFileBytes(path, Pattern(16));
    {
        FileStream f(path, FileStream::Mode::ReadWrite);
        // Counting starts here: the first read passes, the second fails, and the third passes
        // again because the fault is spent.
        FileStream::FailNthRead(2);
        EXPECT_NO_THROW(f.ReadU8());
        EXPECT_EQ(MessageOf<EStreamError>([&] { f.ReadU8(); }), "Stream read error");
        EXPECT_NO_THROW(f.ReadU8());

        FileStream::FailNthWrite(1);
        f.Seek(0);
        EXPECT_EQ(MessageOf<EStreamError>([&] { f.Write("x", 1); }), "Stream write error");
        // The failed write did not move the position, so 'y' lands on byte 0, where it is read
        // back.
        EXPECT_NO_THROW(f.Write("y", 1));
        f.Seek(0);
        EXPECT_EQ(f.ReadU8(), 'y');
    }
    FileStream::FailNthRead(0);
    FileStream::FailNthWrite(0);
}

TEST(FileStream, AfterAnInjectedKillNothingReachesTheDisk) {
    test::TempDir dir;
    const std::string path = dir.File("kill.bin"), other = dir.File("other.bin");
    test::WriteFileBytes(path, "abc");
    {
        FileStream f(path, FileStream::Mode::ReadWrite);
        // The first write still gets through. From the second on, the simulated kill also stops
        // truncating, flushing, creating and renaming by exception, while Delete just returns
        // false.
        FileStream::KillAtNthWrite(2);
        f.Write("A", 1);
        EXPECT_FALSE(FileStream::Killed());
        EXPECT_THROW(f.Write("B", 1), SimulatedKill);
        EXPECT_TRUE(FileStream::Killed());
        EXPECT_THROW(f.Write("C", 1), SimulatedKill);
        EXPECT_THROW(f.Truncate(0), SimulatedKill);
        EXPECT_THROW(f.Flush(), SimulatedKill);
        EXPECT_THROW(FileStream(other, FileStream::Mode::Create), SimulatedKill);
        EXPECT_THROW(files::Rename(path, other), SimulatedKill);
        EXPECT_FALSE(files::Delete(path));
    }
    // Comes after the scope, so the stream is also closed in the killed state, and its closing
    // must add nothing to the file.
    FileStream::KillAtNthWrite(0);
    EXPECT_EQ(test::ReadFileBytes(path), "Abc");
    EXPECT_FALSE(files::Exists(other));
}

TEST(FileStream, OpenFailuresNameTheFile) {
    test::TempDir dir;
    const std::string missing = dir.File("none.lym");
    EXPECT_EQ(MessageOf<EFOpenError>([&] { FileStream f(missing, FileStream::Mode::Read); }),
              "Cannot open file " + missing);
    EXPECT_EQ(MessageOf<EFOpenError>([&] { FileStream f(missing, FileStream::Mode::ReadWrite); }),
              "Cannot open file " + missing);
    const std::string noDir = dir.File("no/such.lym");
    EXPECT_EQ(MessageOf<EFOpenError>([&] { FileStream f(noDir, FileStream::Mode::Create); }),
              "Cannot create file " + noDir);
    // A folder cannot be opened as a file, even for reading.
    EXPECT_THROW(FileStream(dir.Path(), FileStream::Mode::Read), EFOpenError);
}

// Writers deny each other; readers are always let in.
TEST(FileStream, WritersLockTheFile) {
    test::TempDir dir;
    const std::string path = dir.File("locked.lym");
    test::WriteFileBytes(path, "data");
    {
        FileStream writer(path, FileStream::Mode::ReadWrite);
        EXPECT_EQ(MessageOf<EFileInUse>([&] { FileStream(path, FileStream::Mode::ReadWrite); }),
                  path + " is in use by another program");
        FileStream reader(path, FileStream::Mode::Read);
        EXPECT_EQ(reader.ReadU8(), 'd');
        // A refused create must not cut the holder's file short.
        EXPECT_THROW(FileStream(path, FileStream::Mode::Create), EFOpenError);
        EXPECT_EQ(test::ReadFileBytes(path), "data");
    }
    // The lock ends with the writer's scope.
    EXPECT_NO_THROW(FileStream(path, FileStream::Mode::ReadWrite));
    {
        // Creating empties the file, and takes the same lock as opening it for writing.
        FileStream creator(path, FileStream::Mode::Create);
        EXPECT_EQ(creator.Size(), 0);
        EXPECT_THROW(FileStream(path, FileStream::Mode::ReadWrite), EFOpenError);
    }
}

} // namespace
} // namespace tsy
