/*
 * Writes the objects of a layer as a MIF text with the geometry and a MID text with one record for
 * each object. MifOfLayer feeds the live objects to a single MifWriter, which extends both texts
 * in step, because a record belongs to its object by position alone. The header is put in front at
 * the end, and ExportMif then writes the two files. Coordinates go out in the world's user
 * coordinates.
 */
#include "import/MifExport.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/FileStream.h"
#include "platform/System.h"
#include "world/World.h"

namespace tsy {

namespace {

// Swaps the lowest and third bytes, as MIF has red in the high place: 0x112233 becomes 0x332211.
// The top byte is dropped.
int MifColorOf(TColorRef32 c) {
    return static_cast<int>((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
}

// The pen pattern the import maps back to the style: 1 none, 2 solid, 3 dash, ...
int PenPattern(uint8_t style) {
    return style == psClear ? 1 : style == psInsideFrame ? 8 : style + 2;
}

// A pattern in the known range wins over the style, with FirstPattern written as 9, the next as 10
// and so on.
int BrushPattern(const TFillStyle& f) {
    if (f.Pattern >= FirstPattern && f.Pattern <= LastPattern) return 9 + (f.Pattern - FirstPattern);
    if (f.Style == bsClear) return 1;
    if (f.Style == bsSolid) return 2;
    return f.Style + 1;
}

// Quotes cannot stand inside a MIF text; they become apostrophes.
std::string Unquoted(std::string s) {
    for (char& c : s)
        if (c == '"') c = '\'';
    return s;
}

class MifWriter {
  public:
    explicit MifWriter(const Tworld& world) : world_(world) {}

    // The geometry lines come first, since the Name and Level lines apply to the object just
    // written. Whatever the kind, the MID record must follow, or later records would belong to the
    // wrong objects.
    void Object(const TMapObj& o) {
        switch (o.Kind()) {
        case okLine:
            Path(static_cast<const TMapLine&>(o), nullptr);
            break;
        case okRegion:
            Path(static_cast<const TMapRegion&>(o), &static_cast<const TMapRegion&>(o).Fill);
            break;
        case okRect:
            Rect(static_cast<const TMapRect&>(o));
            break;
        case okLabel:
            Label(static_cast<const TMapLabel&>(o));
            break;
        case okSymbol: {
            const auto& s = static_cast<const TMapSymbol&>(o);
            Point(o.Entry.Anchor, s.Shape, s.Color, s.Size);
            break;
        }
        case okMarker:
        case okMarkerScaled:
            // Markers have no shape or colour written of their own: they become circles of colour
            // 0 and size 6, which Point writes as 12.
            Point(o.Entry.Anchor, shCircle, 0, 6);
            break;
        }
        // A label's name is already its quoted text.
        if (!o.Name.empty() && o.Kind() != okLabel) Line("Name (" + o.Name + ")");
        // The level a pending object takes is the one in force when the next object begins.
        if (o.Entry.Level != level_) {
            // Written only on a change: levels 0, 0, 3 give a Level line after the first and third
            // objects. The starting value of level_ lies outside the level's range, so the first
            // object always gets one.
            level_ = o.Entry.Level;
            Line("Level (" + std::to_string(level_) + ")");
        }
        // Unlike MIF texts, MID fields can hold quotes, which are doubled: a"b is written as
        // "a""b".
        std::string quoted;
        for (char c : o.Name)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        mid_ += "\"" + quoted + "\"," + std::to_string(o.Entry.Level) + "," +
                std::to_string(o.Entry.GMOnly ? 1 : 0) + "\n";
    }

    MifTexts Texts() const {
        std::string head = "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\n";
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Corners(x0, y0, x1, y1);
        head += "CoordSys NonEarth Units \"m\" Bounds (" + Num(x0) + ", " + Num(y0) + ") (" + Num(x1) + ", " +
                Num(y1) + ")\n";
        // The columns must keep the order in which Object writes the record's fields.
        head += "Columns 3\n  name Char(80)\n  level Integer\n  gm_only Integer\nData\n\n";
        return {head + body_, mid_};
    }

  private:
    static std::string Num(double v) {
        char buf[32];
        // Twelve significant digits without trailing zeros; the longest result fits the buffer
        // easily.
        std::snprintf(buf, sizeof buf, "%.12g", v);
        return buf;
    }
    std::string User(TLongPoint p) const {
        const auto [x, y] = world_.UserFromWorld(p.X, p.Y);
        return Num(x) + " " + Num(y);
    }
    // User axes may run against the world's, so the corners are sorted: y values of 100 and 0 give
    // bounds from 0 to 100.
    void Corners(double& x0, double& y0, double& x1, double& y1) const {
        const auto [ax, ay] = world_.UserFromWorld(0, 0);
        const auto [bx, by] = world_.UserFromWorld(WorldMax, WorldMax);
        x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
    }
    void Line(const std::string& s) { body_ += s + "\n"; }
    void PenLine(const TLineStyle& p) {
        Line("    Pen (" + std::to_string(p.Width) + "," + std::to_string(PenPattern(p.Style)) + "," +
             std::to_string(MifColorOf(p.Color)) + ")");
    }
    void BrushLine(const TFillStyle& f) {
        Line("    Brush (" + std::to_string(BrushPattern(f)) + "," + std::to_string(MifColorOf(f.Color)) +
             ",16777215)");
    }

    // A null fill means an open line. A region is written as a single polygon with its node count
    // on a line of its own, while a Pline has it on the same line. Nodes are numbered from 1.
    void Path(const TMapLine& l, const TFillStyle* fill) {
        const std::string count = std::to_string(l.NodeCount);
        Line(fill ? "Region 1\n  " + count : "Pline " + count);
        for (int i = 1; i <= l.NodeCount; ++i)
            Line(User(l.GetNode(i)));
        PenLine(l.Pen);
        if (fill) BrushLine(*fill);
    }
    void Rect(const TMapRect& r) {
        const TLongRect& b = r.Entry.Bounds;
        Line("Rect " + User({b.Left, b.Top}) + " " + User({b.Right, b.Bottom}));
        PenLine(r.Pen);
        BrushLine(r.Fill);
    }
    void Point(TLongPoint p, uint16_t shape, TColorRef32 color, int16_t size) {
        // 36, 33, 34, 35 come back as circle, square, cross and diagonal cross.
        static constexpr int codes[] = {36, 33, 34, 35, 36};
        Line("Point " + User(p));
        // A shape beyond the table is written as the circle, entry 0. The size is doubled, so 6
        // becomes 12.
        Line("    Symbol (" + std::to_string(codes[shape < 5 ? shape : 0]) + "," +
             std::to_string(MifColorOf(color)) + "," + std::to_string(size * 2) + ")");
    }
    void Label(const TMapLabel& l) {
        const TLongRect& b = l.Entry.Bounds;
        Line("Text\n    \"" + Unquoted(l.Name) + "\"");
        // The label's extent is in pixels; the second corner only gives other readers a box.
        Line("    " + User({b.Left, b.Top}) + " " + User({b.Right, b.Bottom}));
        // The flags are translated one by one, so bold with underline gives 1 + 4 = 5 and other
        // font flags are left out.
        const int style = (l.FontStyle & fsBold ? 1 : 0) | (l.FontStyle & fsItalic ? 2 : 0) |
                          (l.FontStyle & fsUnderline ? 4 : 0);
        Line("    Font (\"" + Unquoted(l.FontName) + "\"," + std::to_string(style) + "," +
             std::to_string(l.FontSize) + "," + std::to_string(MifColorOf(l.FontColor)) + ")");
    }

    const Tworld& world_;
    std::string body_, mid_;
    int level_ = INT32_MIN; // none written yet
};

// The file is made even for an empty text, so a layer without live objects still gets its MID
// file.
void WriteText(const std::string& path, const std::string& text) {
    FileStream f(path, FileStream::Mode::Create);
    if (!text.empty()) f.Write(text.data(), text.size());
}

} // namespace

// One writer serves the whole layer, as it remembers the last level written. Object numbers start
// at 1; those that fail to load or are not live are left out of both texts.
MifTexts MifOfLayer(TMapDatabase& db, const Tworld& world) {
    MifWriter w(world);
    for (uint16_t n = 1; n <= db.Count(); ++n) {
        std::unique_ptr<TMapObj> o;
        if (db.LoadObject(n, o) && o->Entry.Live()) w.Object(*o);
    }
    return w.Texts();
}

// Both texts are complete before the first file is created, so an error while reading the layer
// leaves existing files untouched. The result is the number of line ends in the MID text, one for
// each record.
int ExportMif(TMapDatabase& db, const Tworld& world, const std::string& mifFile) {
    const MifTexts t = MifOfLayer(db, world);
    WriteText(mifFile, t.Mif);
    WriteText(files::ChangeExt(mifFile, ".mid"), t.Mid);
    int count = 0;
    for (char c : t.Mid)
        count += c == '\n';
    return count;
}

} // namespace tsy
