/*
 * Turns MIF text into map objects in one forward pass over the characters. The header loop takes
 * the zoom limits and ends at the Data line; after that each line goes to the clause its keyword
 * selects. A geometry clause parks a new object as pending, and the style clauses behind it change
 * the shared CurrentStyle and CurrentLevel, so an object is styled and stored only when the next
 * geometry arrives or the import ends. A guard around the whole pass puts those globals back, also
 * when a number out of range throws.
 */
#include "import/MifImport.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/System.h"
#include "world/World.h"

namespace tsy {

namespace {

// The line buffer of the reader: longer lines are cut, the rest skipped.
constexpr size_t LineBufferSize = 79;

// Saves the drawing state at the start of an import and puts it back at the end.
class DrawingStateGuard {
  public:
    DrawingStateGuard()
        : line_(CurrentStyle.Line), border_(CurrentStyle.Border), fill_(CurrentStyle.Fill),
          symbol_(CurrentStyle.Symbol), text_(CurrentStyle.Text), marker_(CurrentStyle.Marker),
          scaled_(CurrentStyle.MarkerScaled), level_(CurrentLevel) {}
    // Runs during stack unwinding too, so an ERangeError from a clause leaves the globals as they
    // were before the import.
    ~DrawingStateGuard() {
        CurrentStyle.Line = line_;
        CurrentStyle.Border = border_;
        CurrentStyle.Fill = fill_;
        CurrentStyle.Symbol = symbol_;
        CurrentStyle.Text = text_;
        CurrentStyle.Marker = marker_;
        CurrentStyle.MarkerScaled = scaled_;
        CurrentLevel = level_;
    }
    // A copy would write the saved values back a second time, at the end of its own life.
    DrawingStateGuard(const DrawingStateGuard&) = delete;
    DrawingStateGuard& operator=(const DrawingStateGuard&) = delete;

  private:
    TLineStyle line_, border_;
    TFillStyle fill_;
    TSymbolStyle symbol_;
    TLabelStyle text_;
    TMarkerStyle marker_;
    bool scaled_;
    int8_t level_;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// An integer as the reader takes one: leading blanks skipped, then an optional sign and
// digits to the end of the text. Anything else is malformed and counts as 0. A value that
// does not fit 64 bits is returned as out of range (min or max).
int64_t ParseInt(std::string_view s) {
    // Trailing blanks are not skipped, so "12 " is malformed and gives 0, while " 12" gives 12.
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    s.remove_prefix(i);
    if (s.empty()) return 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return 0;
    int64_t v = 0;
    bool overflow = false;
    for (char c : s) {
        // The scan goes on after an overflow, so a stray character further along still makes the
        // whole text count as 0.
        if (c < '0' || c > '9') return 0;
        if (!overflow) {
            // True exactly when v * 10 plus the digit would pass INT64_MAX, tested without
            // computing it. The digits of INT64_MIN overflow at their last 8, and the minus sign
            // then returns INT64_MIN, which is the exact value.
            if (v > (INT64_MAX - (c - '0')) / 10)
                overflow = true;
            else
                v = v * 10 + (c - '0');
        }
    }
    if (overflow) return neg ? INT64_MIN : INT64_MAX;
    return neg ? -v : v;
}

// A coordinate: a decimal floating-point number; malformed or not finite counts as 0.
double ParseReal(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    // std::from_chars does not accept a leading plus, so it is taken off here.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    // Keeps out words that std::from_chars would read as numbers, such as "inf" and "nan"; "-inf"
    // passes here and is caught by the isfinite test below.
    if (s.empty() || !((s[0] >= '0' && s[0] <= '9') || s[0] == '-' || s[0] == '.')) return 0;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must use up the whole text: "1.5x" stops at the x and counts as 0.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return 0;
    return v;
}

// Tests before narrowing, so 40000 throws instead of wrapping to a negative number.
int16_t Check16(int64_t v) {
    if (v < INT16_MIN || v > INT16_MAX) throw ERangeError();
    return static_cast<int16_t>(v);
}

// The items of a parenthesised list after the keyword: split at commas between "(" and ")".
std::vector<std::string_view> ListItems(std::string_view line, size_t from) {
    // The items are views into the line, which must outlive them. Without "(" the list is empty;
    // without ")" it runs to the end of the line; "()" gives one empty item.
    std::vector<std::string_view> items;
    const size_t open = line.find('(', from);
    if (open == std::string_view::npos) return items;
    size_t close = line.find(')', open + 1);
    if (close == std::string_view::npos) close = line.size();
    std::string_view inner = line.substr(open + 1, close - open - 1);
    for (;;) {
        const size_t comma = inner.find(',');
        items.push_back(inner.substr(0, comma));
        if (comma == std::string_view::npos) break;
        inner.remove_prefix(comma + 1);
    }
    return items;
}

// A missing item reads as 0, like an empty or malformed one, so the clauses need no length checks
// of their own.
int64_t Item(const std::vector<std::string_view>& items, size_t i) {
    return i < items.size() ? ParseInt(items[i]) : 0;
}

// Works directly on the caller's text through p_ and end_ and holds references to the layer, world
// and canvas, so all of them must outlive the importer.
class MifImporter {
  public:
    MifImporter(std::string_view text, TMapDatabase& db, const Tworld& world, const TViewTransform& view,
                Canvas& canvas)
        : p_(text.data()), end_(text.data() + text.size()), db_(db), world_(world), view_(view),
          canvas_(canvas) {}

    MifImportResult Run() {
        ReadHeader();
        while (!Eof()) {
            const std::string line = ReadLine();
            if (!DataLine(line)) break;
        }
        // The last object has no successor to push it out, so it is stored here. When TextClause
        // stopped the import it has already done this.
        if (!stopped_) Finish();
        return result_;
    }

  private:
    bool Eof() const { return p_ >= end_; }

    // The next line, at most 79 characters of it; the line end is consumed.
    std::string ReadLine() {
        std::string s;
        while (p_ < end_ && !IsLineEnd(*p_)) {
            if (s.size() < LineBufferSize) s.push_back(*p_);
            ++p_;
        }
        SkipLineEnd();
        return s;
    }
    // Takes "\r\n", "\n" or a lone "\r" as one line end; two in a row leave an empty line, which
    // matches no keyword.
    void SkipLineEnd() {
        if (p_ < end_ && *p_ == '\r') ++p_;
        if (p_ < end_ && *p_ == '\n') ++p_;
    }
    void SkipRestOfLine() {
        while (p_ < end_ && !IsLineEnd(*p_))
            ++p_;
        SkipLineEnd();
    }
    // The next blank-separated token, line ends crossed; "" at the end of the file.
    std::string_view NextToken() {
        while (p_ < end_ && (IsBlank(*p_) || IsLineEnd(*p_)))
            ++p_;
        const char* start = p_;
        while (p_ < end_ && !IsBlank(*p_) && !IsLineEnd(*p_))
            ++p_;
        // A view into the source text, so the 79 character cut of ReadLine does not apply to
        // tokens.
        return {start, static_cast<size_t>(p_ - start)};
    }

    void ReadHeader() {
        while (!Eof()) {
            const std::string line = ReadLine();
            if (line.find("Bounds") != std::string::npos) {
                // the extent of the coordinate system is not needed
            } else if (line.find("Zoom") != std::string::npos) {
                // The two limits are read from the tokens after the Zoom line, not from that line,
                // and may stand on one line or on two.
                const int64_t minZoom = ParseInt(NextToken());
                const int64_t maxZoom = ParseInt(NextToken());
                SkipRestOfLine();
                db_.SetMinZoom(Check32(minZoom));
                db_.SetMaxZoom(Check32(maxZoom));
            }
            // Leaves the reader at the first line after Data. Without such a line the header loop
            // uses up the text and nothing is imported.
            if (line.find("Data") != std::string::npos) return;
        }
    }

    static int32_t Check32(int64_t v) {
        if (v < INT32_MIN || v > INT32_MAX) throw ERangeError();
        return static_cast<int32_t>(v);
    }

    TLongPoint World(double x, double y) const {
        const auto [wx, wy] = world_.WorldFromUser(x, y);
        return {wx, wy};
    }

    // Acts on the first keyword of the line; false ends the import.
    bool DataLine(const std::string& line) {
        // The order of this table decides, not the position in the line: a line holding both "Pen"
        // and "Line" goes to PenClause. The search is case-sensitive, so "Pline" does not match
        // "Line". Lines without a keyword are passed over.
        static constexpr const char* keywords[] = {"Pen",   "Symbol", "Brush",  "Text",  "Name",  "Font",
                                                   "Level", "Rect",   "Region", "Pline", "Point", "Line"};
        for (const char* k : keywords) {
            const size_t at = line.find(k);
            if (at == std::string::npos) continue;
            const std::string_view key(k);
            const size_t after = at + key.size();
            if (key == "Pen")
                PenClause(line, after);
            else if (key == "Symbol")
                SymbolClause(line, after);
            else if (key == "Brush")
                BrushClause(line, after);
            else if (key == "Text")
                return TextClause(line);
            else if (key == "Name")
                NameClause(line, after);
            else if (key == "Font")
                FontClause(line, after);
            else if (key == "Level")
                LevelClause(line, after);
            else if (key == "Rect")
                RectClause(line, after);
            else if (key == "Region")
                RegionClause();
            else if (key == "Pline")
                PlineClause(line, after);
            else if (key == "Point")
                PointClause(line, after);
            else if (key == "Line")
                LineClause(line, after);
            return true;
        }
        return true;
    }

    // The previous object is stored first, while CurrentStyle still holds the clauses that
    // followed it. Callers that add points do so after this call, through pending_.
    void Begin(std::unique_ptr<TMapObj> obj) {
        Finish();
        pending_ = std::move(obj);
    }

    void Finish() {
        if (!pending_) return;
        // Taking the object out first leaves pending_ empty even if a step below throws, so it
        // cannot be stored twice.
        std::unique_ptr<TMapObj> obj = std::move(pending_);
        // The style must be set before the points below are added, because a label measures its
        // text with it. CurrentStyle is not reset between objects, so one without its own clauses
        // takes the values left by earlier ones.
        obj->TakeCurrentStyle(view_);
        if (obj->Kind() == okLabel)
            obj->AddPoint({obj->Entry.Bounds.Left, obj->Entry.Bounds.Top}, canvas_, view_);
        else if (obj->Kind() == okSymbol)
            obj->AddPoint(obj->Entry.Anchor, canvas_, view_);
        // AddObject returns the entry number, or 0 when the index is full; the import goes on and
        // only counts the loss.
        if (db_.AddObject(*obj) != 0)
            ++result_.Stored;
        else
            ++result_.Dropped;
    }

    // Points of lines and regions: one "x y" per line. The end of the file ends the list.
    void ReadPoints(TMapObj& obj, int64_t n) {
        // A count of zero or less reads nothing, and a count larger than the data ends with the
        // text.
        for (int64_t i = 0; i < n && !Eof(); ++i) {
            const std::string_view xs = NextToken();
            const std::string_view ys = NextToken();
            SkipRestOfLine();
            // Only blanks and line ends were left, so there is no point to add.
            if (xs.empty()) break;
            obj.AddPoint(World(ParseReal(xs), ParseReal(ys)), canvas_, view_);
        }
    }

    // Numbers separated by single spaces after the keyword.
    static std::vector<double> SpacedNumbers(std::string_view line, size_t after, int count) {
        std::vector<double> v;
        size_t pos = after;
        for (int i = 0; i < count; ++i) {
            // Steps over one space per number: in "Rect 1 2 3 4" pos starts at the blank behind
            // the keyword, and each round ends at the blank before the next number. Numbers
            // missing at the end become 0, so the result has count values and callers index it
            // unchecked.
            if (pos < line.size()) ++pos; // the single separating space
            size_t next = line.find(' ', pos);
            if (next == std::string_view::npos) next = line.size();
            v.push_back(ParseReal(pos < line.size() ? line.substr(pos, next - pos) : std::string_view()));
            pos = next;
        }
        return v;
    }

    void PenClause(const std::string& line, size_t after) {
        const auto items = ListItems(line, after);
        const int16_t width = Check16(Item(items, 0));
        const int16_t pattern = Check16(Item(items, 1));
        const TColorRef32 color = MifColor(Item(items, 2));
        if (pattern < 0) throw ERangeError();
        // The pen after a region draws its border, so the target depends on the object still
        // pending.
        TLineStyle& pen = pending_ && pending_->Kind() == okRegion ? CurrentStyle.Border : CurrentStyle.Line;
        pen.Width = width;
        // Patterns 0 and 1 mean no line, and 2 to 8 become styles 0 to 6, so 5 gives 3. Higher
        // patterns leave the style as it was.
        if (pattern <= 1)
            pen.Style = psClear;
        else if (pattern <= 8)
            pen.Style = static_cast<uint8_t>(pattern - 2);
        pen.Color = color;
    }

    void BrushClause(const std::string& line, size_t after) {
        const auto items = ListItems(line, after);
        const int16_t pattern = Check16(Item(items, 0));
        if (pattern < 0) throw ERangeError();
        TFillStyle& fill = CurrentStyle.Fill;
        fill.Pattern = 0;
        // Patterns 3 to 8 become styles 2 to 7. From 9 on the ten built-in patterns repeat: 9
        // gives FirstPattern, 18 gives FirstPattern + 9 and 19 gives FirstPattern again.
        if (pattern <= 1)
            fill.Style = bsClear;
        else if (pattern == 2)
            fill.Style = bsSolid;
        else if (pattern <= 8)
            fill.Style = static_cast<uint8_t>(pattern - 1);
        else
            fill.Pattern = static_cast<uint16_t>(FirstPattern + (pattern - 9) % 10); // the built-in patterns
        // The colour is optional; without it the fill keeps the current one.
        if (items.size() > 1) fill.Color = MifColor(Item(items, 1));
    }

    void SymbolClause(const std::string& line, size_t after) {
        const auto items = ListItems(line, after);
        int shape = Check16(Item(items, 0));
        const TColorRef32 color = MifColor(Item(items, 1));
        const int16_t size = Check16(Item(items, 2));
        // Folds the shape number onto 0 to 3: 33 becomes 1, 35 becomes 3 and 36 becomes 0. The %
        // operator keeps the sign, so -3 stays negative and is refused below.
        if (shape > 32) shape -= 32;
        shape %= 4;
        if (shape < 0) throw ERangeError();
        CurrentStyle.Symbol.Shape = static_cast<uint16_t>(shape);
        CurrentStyle.Symbol.Color = color;
        // Half the size, rounded towards zero: 12 gives 6 and 9 gives 4.
        CurrentStyle.Symbol.Size = static_cast<int16_t>(size / 2);
    }

    void FontClause(const std::string& line, size_t after) {
        TLabelStyle& text = CurrentStyle.Text;
        // The commas are searched only behind the closing quote, so a comma within the font name
        // does not shift the fields.
        const size_t q1 = line.find('"', after);
        size_t rest = after;
        if (q1 != std::string::npos) {
            size_t q2 = line.find('"', q1 + 1);
            if (q2 == std::string::npos) q2 = line.size();
            text.FontName = line.substr(q1 + 1, q2 - q1 - 1).substr(0, 31);
            rest = q2;
        }
        // ,style,size,colour)
        size_t c1 = line.find(',', rest);
        size_t c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
        size_t c3 = c2 == std::string::npos ? c2 : line.find(',', c2 + 1);
        // The text strictly between positions a and b. A missing a gives an empty text, which
        // parses as 0; a missing b means the end of the line. For ("Arial",1,12,255) the three
        // calls give "1", "12" and "255".
        auto between = [&](size_t a, size_t b) -> std::string_view {
            if (a == std::string::npos) return {};
            if (b == std::string::npos || b < a) b = line.size();
            return std::string_view(line).substr(a + 1, b - a - 1);
        };
        size_t close = c3 == std::string::npos ? c3 : line.find(')', c3 + 1);
        const int16_t style = Check16(ParseInt(between(c1, c2)));
        const int16_t size = Check16(ParseInt(between(c2, c3)));
        const TColorRef32 color = MifColor(ParseInt(between(c3, close)));
        uint8_t fs = 0;
        if (style & 1) fs |= fsBold;
        if (style & 2) fs |= fsItalic;
        if (style & 4) fs |= fsUnderline;
        text.FontStyle = fs;
        // A size outside 1 to 48 becomes 8, also when the field is missing and reads as 0.
        text.FontSize = size < 1 || size > 48 ? 8 : size;
        text.FontColor = color;
    }

    bool TextClause(const std::string& line) {
        std::string l = line;
        // The quoted string may stand on the Text line or on the one after it. With neither, the
        // pending object is stored and the import ends.
        size_t q1 = l.find('"');
        if (q1 == std::string::npos) {
            l = Eof() ? std::string() : ReadLine();
            q1 = l.find('"');
            if (q1 == std::string::npos) {
                Finish();
                stopped_ = true;
                result_.StoppedAtText = true;
                return false;
            }
        }
        size_t q2 = l.find('"', q1 + 1);
        if (q2 == std::string::npos) q2 = l.size();
        auto label = std::make_unique<TMapLabel>();
        label->Name = l.substr(q1 + 1, q2 - q1 - 1).substr(0, MaxNameLength);
        // The position is the next two tokens after the string; the rest of their line is skipped.
        const double x = ParseReal(NextToken());
        const double y = ParseReal(NextToken());
        SkipRestOfLine();
        const TLongPoint p = World(x, y);
        // The corner only parks the position: Finish adds it as the label's point once the font is
        // known.
        label->Entry.Bounds.Left = p.X;
        label->Entry.Bounds.Top = p.Y;
        label->Entry.Anchor = p;
        Begin(std::move(label));
        return true;
    }

    void NameClause(const std::string& line, size_t after) {
        // A name before the first object has nothing to go to. On a label it replaces the quoted
        // text, since both are kept in Name.
        if (!pending_) return;
        const size_t open = line.find('(', after);
        if (open == std::string::npos) return;
        size_t close = line.find(')', open + 1);
        if (close == std::string::npos) close = line.size();
        pending_->Name = line.substr(open + 1, close - open - 1).substr(0, MaxNameLength);
    }

    void LevelClause(const std::string& line, size_t after) {
        const auto items = ListItems(line, after);
        const int64_t level = Item(items, 0);
        // The range is symmetric, so -128 is refused although int8_t could hold it.
        if (level < -127 || level > 127) throw ERangeError();
        CurrentLevel = static_cast<int8_t>(level);
    }

    void RectClause(const std::string& line, size_t after) {
        const auto v = SpacedNumbers(line, after, 4);
        auto rect = std::make_unique<TMapRect>();
        const TLongPoint a = World(v[0], v[1]), b = World(v[2], v[3]);
        rect->Entry.Bounds = {a.X, a.Y, b.X, b.Y};
        // Summed in 64 bits because two int32_t values can overflow: 2000000000 twice makes
        // 4000000000, while the half fits again.
        rect->Entry.Anchor = {static_cast<int32_t>((int64_t{a.X} + b.X) / 2),
                              static_cast<int32_t>((int64_t{a.Y} + b.Y) / 2)};
        Begin(std::move(rect));
    }

    void RegionClause() {
        Begin(std::make_unique<TMapRegion>());
        // The point count is the first token after the Region line. Just one run of points is
        // read; later lines of numbers match no keyword in DataLine.
        const int64_t n = Check16(ParseInt(NextToken()));
        SkipRestOfLine();
        ReadPoints(*pending_, n);
    }

    void PlineClause(const std::string& line, size_t after) {
        Begin(std::make_unique<TMapLine>());
        // All the text behind the keyword must be one integer: "Pline 3" reads three points, and
        // anything else there counts as 0 points.
        const int64_t n = Check16(ParseInt(std::string_view(line).substr(after)));
        ReadPoints(*pending_, n);
    }

    void PointClause(const std::string& line, size_t after) {
        const auto v = SpacedNumbers(line, after, 2);
        auto sym = std::make_unique<TMapSymbol>();
        // Parked in the anchor until Finish has set the style and adds it as the symbol's point.
        sym->Entry.Anchor = World(v[0], v[1]);
        Begin(std::move(sym));
    }

    // A single segment "Line x1 y1 x2 y2": a line of two points.
    void LineClause(const std::string& line, size_t after) {
        const auto v = SpacedNumbers(line, after, 4);
        Begin(std::make_unique<TMapLine>());
        pending_->AddPoint(World(v[0], v[1]), canvas_, view_);
        pending_->AddPoint(World(v[2], v[3]), canvas_, view_);
    }

    const char* p_;
    const char* end_;
    TMapDatabase& db_;
    const Tworld& world_;
    TViewTransform view_;
    Canvas& canvas_;
    // Owned here from Begin until Finish; empty before the first object.
    std::unique_ptr<TMapObj> pending_;
    MifImportResult result_;
    bool stopped_ = false;
};

} // namespace

TColorRef32 MifColor(int64_t c) {
    if (c < 0 || c > 0xFFFFFF) throw ERangeError();
    const int32_t r = static_cast<int32_t>(c >> 16) & 0xFF;
    const int32_t g = static_cast<int32_t>(c >> 8) & 0xFF;
    const int32_t b = static_cast<int32_t>(c) & 0xFF;
    // Red and blue change places: 0xFF8000 splits into FF, 80 and 00 and returns 0x000080FF.
    return b << 16 | g << 8 | r;
}

MifImportResult ImportMifText(std::string_view text, TMapDatabase& db, const Tworld& world,
                              const TViewTransform& view, Canvas& canvas) {
    // Must exist before the first clause runs, since the clauses write straight into the globals.
    DrawingStateGuard guard;
    MifImporter importer(text, db, world, view, canvas);
    return importer.Run();
}

MifImportResult ImportMif(const std::string& mifFile, TMapDatabase& db, const Tworld& world,
                          const TViewTransform& view, Canvas& canvas) {
    if (!files::Exists(mifFile)) throw EInOutError::NotFound();
    // The file is read whole and closed at the end of the block, before the import starts.
    std::string text;
    {
        FileStream f(mifFile, FileStream::Mode::Read);
        text.resize(static_cast<size_t>(f.Size()));
        if (!text.empty()) f.Read(text.data(), text.size());
    }
    return ImportMifText(text, db, world, view, canvas);
}

} // namespace tsy
