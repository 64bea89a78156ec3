#include "import/MifImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "import/ImportParts.h"
#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/System.h"
#include "world/World.h"

namespace tsy {

namespace {

// The line buffer of the reader: longer lines are cut, the rest skipped.
constexpr size_t LineBufferSize = 79;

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

std::string Lower(std::string_view s) {
    std::string l(s);
    for (char& c : l)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return l;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (IsBlank(s.front()) || IsLineEnd(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || IsLineEnd(s.back())))
        s.remove_suffix(1);
    return s;
}

// The text between the first pair of double quotes after from; "" when there is none.
std::string_view Quoted(std::string_view line, size_t from = 0) {
    const size_t q1 = line.find('"', from);
    if (q1 == std::string_view::npos) return {};
    size_t q2 = line.find('"', q1 + 1);
    if (q2 == std::string_view::npos) q2 = line.size();
    return line.substr(q1 + 1, q2 - q1 - 1);
}

// How the file's texts become the program's Windows-1252 texts.
enum class Charset { Neutral, Latin1, Other };

Charset CharsetNamed(std::string_view name) {
    const std::string n = Lower(name);
    if (n == "windowslatin1" || n == "iso8859_1") return Charset::Latin1;
    if (n == "neutral" || n == "utf-8" || n == "utf8") return Charset::Neutral;
    return Charset::Other;
}

std::string ProgramText(std::string_view text, Charset charset) {
    switch (charset) {
    case Charset::Neutral:
        return MixedUtf8ToCp1252(text); // real writers put UTF-8 in "Neutral" files
    case Charset::Latin1:
        return std::string(text);
    case Charset::Other:
        break;
    }
    std::string s(text);
    for (char& c : s)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    return s;
}

// Field `column` of every row of a MID file: rows are lines, fields split at the delimiter
// outside double quotes, and a doubled quote inside quotes stands for one.
std::vector<std::string> MidColumn(std::string_view mid, char delimiter, size_t column) {
    std::vector<std::string> values;
    size_t i = 0;
    while (i < mid.size()) {
        std::string field;
        size_t index = 0;
        bool quoted = false;
        for (; i < mid.size() && (quoted || !IsLineEnd(mid[i])); ++i) {
            const char c = mid[i];
            if (c == '"') {
                if (quoted && i + 1 < mid.size() && mid[i + 1] == '"') {
                    if (index == column) field.push_back('"');
                    ++i;
                } else {
                    quoted = !quoted;
                }
            } else if (c == delimiter && !quoted) {
                ++index;
            } else if (index == column) {
                field.push_back(c);
            }
        }
        if (i < mid.size() && mid[i] == '\r') ++i;
        if (i < mid.size() && mid[i] == '\n') ++i;
        values.emplace_back(Trimmed(field));
    }
    return values;
}

class MifImporter {
  public:
    MifImporter(std::string_view text, std::string_view mid, TMapDatabase& db, const Tworld& world,
                const TViewTransform& view, Canvas& canvas)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), read_(p_), mid_(mid),
          db_(db), world_(world), view_(view), canvas_(canvas) {}

    // An error names the line it was met on: "line N", after source when there is one.
    ImportResult Run(const std::string& source) {
        try {
            ReadHeader();
            while (!Eof()) {
                const std::string line = ReadLine();
                if (!DataLine(line)) break;
            }
            if (!stopped_) Finish();
        } catch (EError& e) {
            const std::string line = "line " + std::to_string(LineNumber());
            e.NameFile(source.empty() ? line : source + ", " + line);
            throw;
        }
        return result_;
    }

  private:
    // An object begun by an object clause and not stored yet; a feature may make several.
    struct Pending {
        std::unique_ptr<TMapObj> obj;
        bool hole = false;
    };

    bool Eof() const { return p_ >= end_; }

    // The line, counted from 1, of what was read last.
    int LineNumber() const {
        int n = 1;
        for (const char* c = begin_; c < read_; ++c)
            if (*c == '\n' || (*c == '\r' && (c + 1 == end_ || c[1] != '\n'))) ++n;
        return n;
    }

    // The next line, at most 79 characters of it; the line end is consumed.
    std::string ReadLine() {
        read_ = p_;
        std::string s;
        while (p_ < end_ && !IsLineEnd(*p_)) {
            if (s.size() < LineBufferSize) s.push_back(*p_);
            ++p_;
        }
        SkipLineEnd();
        return s;
    }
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
        read_ = p_;
        const char* start = p_;
        while (p_ < end_ && !IsBlank(*p_) && !IsLineEnd(*p_))
            ++p_;
        return {start, static_cast<size_t>(p_ - start)};
    }

    void ReadHeader() {
        char delimiter = '\t';
        int nameColumn = -1;
        while (!Eof()) {
            const std::string line = ReadLine();
            const std::string lower = Lower(line);
            if (lower.find("columns") != std::string::npos) {
                // The column lines are consumed here, so that a column called "data" ends nothing.
                const int64_t n =
                    ParseInt(Trimmed(std::string_view(lower).substr(lower.find("columns") + 7)));
                for (int64_t i = 0; i < n && !Eof(); ++i) {
                    const std::string column = Lower(Trimmed(ReadLine()));
                    if (nameColumn < 0 && column.substr(0, column.find(' ')) == "name")
                        nameColumn = static_cast<int>(i);
                }
                continue;
            }
            if (lower.find("charset") != std::string::npos) {
                charset_ = CharsetNamed(Quoted(line));
            } else if (lower.find("delimiter") != std::string::npos) {
                const std::string_view d = Quoted(line);
                if (!d.empty()) delimiter = d[0];
            } else if (lower.find("bounds") != std::string::npos) {
                // the extent of the coordinate system is not needed
            } else if (lower.find("zoom") != std::string::npos) {
                const int64_t minZoom = ParseInt(NextToken());
                const int64_t maxZoom = ParseInt(NextToken());
                SkipRestOfLine();
                db_.SetMinZoom(Check32(minZoom));
                db_.SetMaxZoom(Check32(maxZoom));
            }
            // In any case only as a line of its own: "begin_metadata" ends nothing.
            if (line.find("Data") != std::string::npos || Trimmed(lower) == "data") break;
        }
        if (nameColumn >= 0 && !mid_.empty())
            names_ = MidColumn(mid_, delimiter, static_cast<size_t>(nameColumn));
    }

    static int32_t Check32(int64_t v) {
        if (v < INT32_MIN || v > INT32_MAX) throw ERangeError();
        return static_cast<int32_t>(v);
    }
    // A count of points, polygons or sections.
    static int64_t CheckCount(int64_t v) {
        if (v < 0 || v > INT32_MAX) throw ERangeError();
        return v;
    }

    TLongPoint World(double x, double y) const {
        const auto [wx, wy] = world_.WorldFromUser(x, y);
        return {wx, wy};
    }

    // Acts on the first keyword of the line, in any case; false ends the import.
    bool DataLine(const std::string& line) {
        // Longer keywords come before the shorter ones they hold ("roundrect" before "rect").
        static constexpr const char* keywords[] = {
            "pen",    "symbol", "brush",      "text",  "name", "font", "level",   "roundrect", "rect",
            "region", "pline",  "multipoint", "point", "line", "arc",  "ellipse", "collection"};
        const std::string lower = Lower(line);
        if (Trimmed(lower) == "none") { // a feature without a geometry still has its row
            Finish();
            NextRow();
            ++result_.Empty;
            return true;
        }
        for (const char* k : keywords) {
            const size_t at = lower.find(k);
            if (at == std::string::npos) continue;
            const std::string_view key(k);
            const size_t after = at + key.size();
            if (key == "pen")
                PenClause(line, after);
            else if (key == "symbol")
                SymbolClause(line, after);
            else if (key == "brush")
                BrushClause(line, after);
            else if (key == "text")
                return TextClause(line);
            else if (key == "name")
                NameClause(line, after);
            else if (key == "font")
                FontClause(line, after);
            else if (key == "level")
                LevelClause(line, after);
            else if (key == "rect")
                RectClause(line, after);
            else if (key == "region")
                RegionClause(line, after);
            else if (key == "pline")
                PlineClause(lower, after);
            else if (key == "multipoint")
                MultipointClause(line, after);
            else if (key == "point")
                PointClause(line, after);
            else if (key == "line")
                LineClause(line, after);
            else if (key == "collection")
                CollectionClause(line, after);
            else
                Unsupported();
            return true;
        }
        return true;
    }

    // The row of the MID file that belongs to the feature begun now; the parts of a
    // collection share the collection's row.
    void NextRow() {
        if (collectionParts_ > 0) {
            --collectionParts_;
            return;
        }
        ++row_;
    }

    void Begin(std::vector<Pending> objects) {
        Finish();
        NextRow();
        if (objects.empty()) ++result_.Empty;
        const size_t row = static_cast<size_t>(row_ - 1);
        if (row < names_.size() && !names_[row].empty()) {
            const std::string name = ProgramText(names_[row], charset_).substr(0, MaxNameLength);
            for (Pending& p : objects)
                p.obj->Name = name;
        }
        pending_ = std::move(objects);
    }
    void Begin(std::unique_ptr<TMapObj> obj) {
        std::vector<Pending> v;
        v.push_back({std::move(obj)});
        Begin(std::move(v));
    }

    void Unsupported() {
        Finish();
        NextRow();
        ++result_.Unsupported;
    }

    void Finish() {
        std::vector<Pending> objects = std::move(pending_);
        pending_.clear();
        for (Pending& p : objects) {
            p.obj->TakeCurrentStyle(view_);
            if (p.hole) MakeHole(*p.obj);
            StoreObject(*p.obj, db_, canvas_, view_, result_);
        }
    }

    // Points of lines and regions: one "x y" per line. The end of the file ends the list.
    std::vector<TLongPoint> ReadPoints(int64_t n) {
        std::vector<TLongPoint> points;
        for (int64_t i = 0; i < n && !Eof(); ++i) {
            const std::string_view xs = NextToken();
            const std::string_view ys = NextToken();
            SkipRestOfLine();
            if (xs.empty()) break;
            points.push_back(World(ParseReal(xs), ParseReal(ys)));
        }
        return points;
    }
    // A count on a line of its own, then that many points.
    std::vector<TLongPoint> ReadCountedPoints() {
        const int64_t n = CheckCount(ParseInt(NextToken()));
        SkipRestOfLine();
        return ReadPoints(n);
    }

    // One object per ring, or per piece of a ring longer than an object holds.
    std::vector<Pending> PathObjects(const std::vector<std::vector<TLongPoint>>& rings, bool regions) {
        const std::vector<bool> holes = regions ? HoleRings(rings) : std::vector<bool>(rings.size(), false);
        std::vector<Pending> objects;
        for (size_t i = 0; i < rings.size(); ++i) {
            if (holes[i]) ++result_.Holes;
            for (auto& obj : tsy::PathObjects(rings[i], regions, canvas_, view_, result_))
                objects.push_back({std::move(obj), holes[i]});
        }
        return objects;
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

    // Regions and rectangles are drawn with the border pen, so their pen clause sets it.
    bool PendingHasBorder() const {
        return !pending_.empty() &&
               (pending_[0].obj->Kind() == okRegion || pending_[0].obj->Kind() == okRect);
    }

    void PenClause(const std::string& line, size_t after) {
        const auto items = ListItems(line, after);
        const int16_t width = Check16(Item(items, 0));
        const int16_t pattern = Check16(Item(items, 1));
        const TColorRef32 color = MifColor(Item(items, 2));
        if (pattern < 0) throw ERangeError();
        TLineStyle& pen = PendingHasBorder() ? CurrentStyle.Border : CurrentStyle.Line;
        pen.Width = width;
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
        if (pattern <= 1)
            fill.Style = bsClear;
        else if (pattern == 2)
            fill.Style = bsSolid;
        else if (pattern <= 8)
            fill.Style = static_cast<uint8_t>(pattern - 1);
        else
            fill.Pattern = static_cast<uint16_t>(FirstPattern + (pattern - 9) % 10); // the built-in patterns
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
        const size_t q1 = line.find('"', after);
        size_t rest = after;
        if (q1 != std::string::npos) {
            size_t q2 = line.find('"', q1 + 1);
            if (q2 == std::string::npos) q2 = line.size();
            text.FontName = ProgramText(Quoted(line, after), charset_).substr(0, 31);
            rest = q2;
        }
        // ,style,size,colour)
        size_t c1 = line.find(',', rest);
        size_t c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
        size_t c3 = c2 == std::string::npos ? c2 : line.find(',', c2 + 1);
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
        text.FontSize = size < 1 || size > 48 ? 8 : size;
        text.FontColor = color;
    }

    bool TextClause(const std::string& line) {
        std::string l = line;
        if (l.find('"') == std::string::npos) {
            l = Eof() ? std::string() : ReadLine();
            if (l.find('"') == std::string::npos) {
                Finish();
                stopped_ = true;
                result_.StoppedAtText = true;
                return false;
            }
        }
        auto label = std::make_unique<TMapLabel>();
        const std::string text = ProgramText(Quoted(l), charset_).substr(0, MaxNameLength);
        const double x = ParseReal(NextToken());
        const double y = ParseReal(NextToken());
        SkipRestOfLine();
        const TLongPoint p = World(x, y);
        label->Entry.Bounds.Left = p.X;
        label->Entry.Bounds.Top = p.Y;
        label->Entry.Anchor = p;
        Begin(std::move(label));
        pending_[0].obj->Name = text; // the text, not the row's name
        return true;
    }

    void NameClause(const std::string& line, size_t after) {
        if (pending_.empty()) return;
        const size_t open = line.find('(', after);
        if (open == std::string::npos) return;
        size_t close = line.find(')', open + 1);
        if (close == std::string::npos) close = line.size();
        const std::string name =
            ProgramText(std::string_view(line).substr(open + 1, close - open - 1), charset_);
        for (Pending& p : pending_)
            p.obj->Name = name.substr(0, MaxNameLength);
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

    // "Region n", then n polygons, each a count line and its points.
    void RegionClause(const std::string& line, size_t after) {
        Finish(); // the object before is stored even when this one is damaged
        const int64_t n = std::max<int64_t>(1, CheckCount(ParseInt(std::string_view(line).substr(after))));
        std::vector<std::vector<TLongPoint>> rings;
        for (int64_t i = 0; i < n && !Eof(); ++i)
            rings.push_back(ReadCountedPoints());
        Begin(PathObjects(rings, true));
    }

    // "Pline n" (the count may also stand on the next line), or "Pline Multiple n" and n
    // sections, each a count line and its points.
    void PlineClause(const std::string& lower, size_t after) {
        Finish();
        std::string_view rest = Trimmed(std::string_view(lower).substr(after));
        std::vector<std::vector<TLongPoint>> sections;
        if (rest.substr(0, 8) == "multiple") {
            const int64_t n = CheckCount(ParseInt(Trimmed(rest.substr(8))));
            for (int64_t i = 0; i < n && !Eof(); ++i)
                sections.push_back(ReadCountedPoints());
        } else if (rest.empty()) {
            sections.push_back(ReadCountedPoints());
        } else {
            sections.push_back(ReadPoints(CheckCount(ParseInt(rest))));
        }
        Begin(PathObjects(sections, false));
    }

    // "Multipoint n" and n points: a symbol for each.
    void MultipointClause(const std::string& line, size_t after) {
        Finish();
        const auto points = ReadPoints(CheckCount(ParseInt(Trimmed(std::string_view(line).substr(after)))));
        std::vector<Pending> symbols;
        for (const TLongPoint& p : points) {
            auto sym = std::make_unique<TMapSymbol>();
            sym->Entry.Anchor = p;
            symbols.push_back({std::move(sym)});
        }
        Begin(std::move(symbols));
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
        auto obj = std::make_unique<TMapLine>();
        obj->AddPoint(World(v[0], v[1]), canvas_, view_);
        obj->AddPoint(World(v[2], v[3]), canvas_, view_);
        Begin(std::move(obj));
    }

    // "Collection n": the n parts follow as clauses of their own and share one row.
    void CollectionClause(const std::string& line, size_t after) {
        Finish();
        NextRow();
        collectionParts_ = static_cast<int>(std::min<int64_t>(
            CheckCount(ParseInt(Trimmed(std::string_view(line).substr(after)))), INT32_MAX));
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    const char* read_; // the start of the line or token read last
    std::string_view mid_;
    TMapDatabase& db_;
    const Tworld& world_;
    TViewTransform view_;
    Canvas& canvas_;
    Charset charset_ = Charset::Neutral;
    std::vector<std::string> names_; // the MID file's "name" column, one per feature
    int row_ = 0;                    // rows of the MID file used so far
    int collectionParts_ = 0;
    std::vector<Pending> pending_;
    ImportResult result_;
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

namespace {
ImportResult ImportMifFrom(const std::string& source, std::string_view text, std::string_view mid,
                           TMapDatabase& db, const Tworld& world, const TViewTransform& view,
                           Canvas& canvas) {
    DrawingStateGuard guard;
    MifImporter importer(text, mid, db, world, view, canvas);
    return importer.Run(source);
}

std::string ReadWhole(const std::string& path) {
    std::string text;
    FileStream f(path, FileStream::Mode::Read);
    text.resize(static_cast<size_t>(f.Size()));
    if (!text.empty()) f.Read(text.data(), text.size());
    return text;
}
} // namespace

ImportResult ImportMifText(std::string_view text, std::string_view mid, TMapDatabase& db, const Tworld& world,
                           const TViewTransform& view, Canvas& canvas) {
    return ImportMifFrom("", text, mid, db, world, view, canvas);
}

ImportResult ImportMif(const std::string& mifFile, TMapDatabase& db, const Tworld& world,
                       const TViewTransform& view, Canvas& canvas) {
    if (!files::Exists(mifFile)) throw InFile(EInOutError::NotFound(), mifFile);
    const std::string text = ReadWhole(mifFile);
    const std::string midFile = files::FindSibling(mifFile, ".mid");
    const std::string mid = midFile.empty() ? std::string() : ReadWhole(midFile);
    return ImportMifFrom(mifFile, text, mid, db, world, view, canvas);
}

} // namespace tsy
