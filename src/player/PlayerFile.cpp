/*
 * Turns the fog and the display's settings into one block of bytes and back, and finds, writes and
 * reads the file that holds it beside the world. The layout has no field names or offsets:
 * decoding must read the same fields in the same order and widths as encoding writes them.
 * Decoding checks values as it goes and reports bad content as EPlayerFileDamaged, so a caller
 * gets either a complete TPlayerFile or an exception.
 */
#include "player/PlayerFile.h"

#include <algorithm>

#include "platform/ByteOrder.h"
#include "platform/FileStream.h"
#include "platform/System.h"

namespace tsy {

namespace {

constexpr char kSignature[4] = {'T', 'F', 'O', 'G'};
constexpr uint16_t kVersion = 1;
constexpr const char* kExt = ".FOG";

// One bit each, joined in a single byte: open with the grid shown is 1 + 8 = 9. A further flag
// needs the next free bit and a higher limit in DecodePlayerFile.
enum : uint8_t { kOpen = 1, kPinned = 2, kFullScreen = 4, kGridShown = 8 };

// 17 bytes, mirrored by ReadView; a change to one needs the same change in the other.
void WriteView(ByteWriter& w, const TViewTransform& v) {
    w.I32(v.ScaleNum);
    w.I32(v.ScaleDen);
    w.I32(v.OriginX);
    w.I32(v.OriginY);
    w.I8(v.Level);
}

[[noreturn]] void Damaged(const std::string& why) {
    throw EPlayerFileDamaged(why);
}

void Check(bool ok, const char* why) {
    if (!ok) Damaged(why);
}

TViewTransform ReadView(ByteReader& r) {
    TViewTransform v;
    v.ScaleNum = r.I32();
    v.ScaleDen = r.I32();
    v.OriginX = r.I32();
    v.OriginY = r.I32();
    v.Level = r.I8();
    // Tested whether or not the display is pinned, since the view is stored in both cases.
    Check(v.ScaleNum > 0 && v.ScaleDen > 0, "the pinned view has no scale");
    // A signed byte reaches down to -128; that one value is refused here, as it is for the fog's
    // levels.
    Check(v.Level >= -127, "the pinned view's level is out of range");
    return v;
}

TFogArea ReadArea(ByteReader& r) {
    TFogArea a;
    const uint8_t op = r.U8(), shape = r.U8();
    // The raw bytes are tested before the casts below, so no value outside the enums gets into an
    // area.
    Check(op <= foReveal, "an area is neither revealed nor hidden");
    Check(shape <= fsPolygon, "an area has an unknown shape");
    a.Op = static_cast<TFogOp>(op);
    a.Shape = static_cast<TFogShape>(shape);
    const uint16_t n = r.U16();
    // A rectangle is stored as exactly two corners, a polygon as three up to TFog::MaxCorners.
    Check(shape == fsRectangle ? n == 2 : n >= 3 && n <= TFog::MaxCorners,
          "an area has a wrong number of corners");
    // Each corner takes two 4-byte numbers, so 3 corners need 24 bytes. Testing this first keeps a
    // false count from allocating points the file cannot fill.
    Check(r.Left() >= size_t(n) * 8, "the file ends inside an area");
    a.Points.resize(n);
    for (TLongPoint& p : a.Points) {
        p.X = r.I32();
        p.Y = r.I32();
        // Both edges belong to the world: 0 and WorldMax are accepted.
        Check(p.X >= 0 && p.X <= WorldMax && p.Y >= 0 && p.Y <= WorldMax, "a corner lies outside the world");
    }
    return a;
}

} // namespace

std::vector<uint8_t> EncodePlayerFile(const TPlayerFile& file) {
    const TPlayerDisplaySettings& d = file.Display;
    ByteWriter w;
    w.Raw(kSignature, 4);
    w.U16(kVersion);
    w.U8(static_cast<uint8_t>((d.Open ? kOpen : 0) | (d.Pinned ? kPinned : 0) |
                              (d.FullScreen ? kFullScreen : 0) | (d.GridShown ? kGridShown : 0)));
    w.I32(d.FogColour);
    // Written even when the display is not pinned. ReadView demands a positive scale regardless,
    // and the window's size below must lie within 1 to 32767, or the file cannot be read back.
    WriteView(w, d.PinnedView);
    w.I32(d.Left);
    w.I32(d.Top);
    w.I32(d.Width);
    w.I32(d.Height);
    // The limit of 255 has to match the one in DecodePlayerFile.
    w.Str(d.Screen, 255);
    w.U16(static_cast<uint16_t>(file.Fog.Levels().size()));
    for (const auto& [level, areas] : file.Fog.Levels()) {
        w.I8(static_cast<int8_t>(level));
        w.U16(static_cast<uint16_t>(areas.size()));
        for (const TFogArea& a : areas) {
            w.U8(a.Op);
            w.U8(a.Shape);
            w.U16(static_cast<uint16_t>(a.Points.size()));
            for (const TLongPoint& p : a.Points) {
                w.I32(p.X);
                w.I32(p.Y);
            }
        }
    }
    // A member of a local object is not moved on return by itself; without std::move the bytes
    // would be copied.
    return std::move(w.bytes);
}

TPlayerFile DecodePlayerFile(const std::vector<uint8_t>& bytes) {
    ByteReader r(bytes);
    TPlayerFile f;
    try {
        char sig[4];
        r.Raw(sig, 4);
        Check(std::equal(sig, sig + 4, kSignature), "it is not a player display file");
        Check(r.U16() == kVersion, "it was written by a newer version of the program");
        TPlayerDisplaySettings& d = f.Display;
        const uint8_t flags = r.U8();
        // The four known flags add up to 15 at most.
        Check(flags < 16, "its settings hold unknown flags");
        d.Open = flags & kOpen;
        d.Pinned = flags & kPinned;
        d.FullScreen = flags & kFullScreen;
        d.GridShown = flags & kGridShown;
        d.FogColour = r.I32();
        d.PinnedView = ReadView(r);
        d.Left = r.I32();
        d.Top = r.I32();
        d.Width = r.I32();
        d.Height = r.I32();
        Check(d.Width > 0 && d.Height > 0 && d.Width <= 32767 && d.Height <= 32767, "the window has no size");
        d.Screen = r.Str(255);
        const uint16_t levels = r.U16();
        for (int i = 0; i < levels; ++i) {
            const int level = r.I8();
            Check(level >= -127, "a level is out of range");
            // Finds a repeated level only because a level without areas is refused below;
            // otherwise an empty first entry would go unnoticed.
            Check(f.Fog.Areas(level).empty(), "a level is stored twice");
            const uint16_t n = r.U16();
            TFogAreas areas;
            for (int k = 0; k < n; ++k)
                areas.push_back(ReadArea(r));
            Check(!areas.empty(), "a level holds no areas");
            f.Fog.SetAreas(level, std::move(areas));
        }
    } catch (const EStreamError&) {
        Damaged("the file ends early");
    }
    // The counts must use up the file exactly; leftover bytes mean that it is not what
    // EncodePlayerFile wrote.
    Check(r.Left() == 0, "bytes follow its end");
    return f;
}

std::string PlayerFileName(const std::string& worldFile) {
    // A file found beside the world keeps its name as it stands; only without one is the name
    // built from the world's, so "Realm.abc" gives "Realm.FOG".
    const std::string found = files::FindSibling(worldFile, kExt);
    return found.empty() ? files::ChangeExt(worldFile, kExt) : found;
}

void WritePlayerFile(const std::string& path, const TPlayerFile& file) {
    // Encoded completely before the file is touched, so a failure in encoding leaves an existing
    // file alone.
    const std::vector<uint8_t> bytes = EncodePlayerFile(file);
    files::WriteWholeFile(path, bytes.data(), bytes.size());
}

TPlayerFile ReadPlayerFile(const std::string& path) {
    // Errors in opening or reading arise outside DecodePlayerFile's try block, so they are not
    // turned into EPlayerFileDamaged here.
    FileStream f(path, FileStream::Mode::Read);
    std::vector<uint8_t> bytes(static_cast<size_t>(f.Size()));
    f.Read(bytes.data(), bytes.size());
    return DecodePlayerFile(bytes);
}

} // namespace tsy
