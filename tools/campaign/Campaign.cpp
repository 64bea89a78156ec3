/*
 * Writes a complete sample campaign into a directory: a region world with a town plan and an old
 * chart, a dungeon world on two levels, and the notes, links and picture that join them.
 * WriteCampaign leads; the Draw functions fill layer files through Sheet and hand back entry
 * numbers, which it then turns into hot spots. The drawing helpers work through the shared
 * CurrentStyle and CurrentLevel, so what is set last holds for the next object. Order matters:
 * notes are numbered before they are linked, layers join a world before a set of all its layers is
 * taken, and a sheet is closed before its zoom limits are written.
 */
#include "Campaign.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "Chart.h"
#include "links/LinkDatabase.h"
#include "mapstore/MapDatabase.h"
#include "notes/NoteStore.h"
#include "platform/RecordingCanvas.h"
#include "platform/System.h"
#include "world/Backdrop.h"
#include "world/World.h"
#include "world/WorldFile.h"

namespace tsy::campaign {

// Bare file names: In puts the output directory in front when a file is written, while the
// dungeon's name also goes as it stands into the link on the barrow's marker.
const char* const RegionWorldName = "saltmarch.wld";
const char* const DungeonWorldName = "barrow.wld";

namespace {

// The worlds and links store these names without a directory. CampaignFiles spells the matching
// .LNK and .CNT names out by hand, so a layer renamed here must be renamed there as well.
const char* const RegionLayer = "saltmarch.lym";
const char* const TownLayer = "brackwater.lym";
const char* const BarrowLayer = "barrow.lym";
const char* const ChartLayer = "oldchart.lyb";
const char* const ChartPicture = "oldchart.BMP";
const char* const NoteLayer = "saltmarch.lyn";

// Red goes in the lowest byte and blue in the third: Rgb(84, 56, 28) gives 0x1C3854. Nothing masks
// the parts, so each has to stay within 0 to 255 or it spills into the next colour.
constexpr TColorRef32 Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// Region sheet: 96 x 72 km, one world unit a metre. User X is world X: the window's zoom
// read-out and the grid dialog show lengths through the X mapping, offset and all.
constexpr int32_t RegionX = 4000, RegionY = 4000;
// The 4:3 shape is used again for the crop in BorrowCoast and for the 256 x 192 chart picture.
// K(96, 72), the bottom right corner, is world point 100000, 76000.
constexpr double RegionW = 96, RegionH = 72; // km
// The town plan of Brackwater lies where the town is, shown only close up.
constexpr int32_t TownZoom = 4000; // region shown from this ScaleDen up, the plan below it

// Map windows of the campaign are this size in the main window.
constexpr int16_t WindowWidth = 840, WindowHeight = 600;
// The three saved views share this first number and differ in the second: 100000 for the region,
// 2000 for the town, 25000 for the barrow. The first two lie on either side of TownZoom, so each
// opens on its own map.
constexpr int32_t WindowScaleNum = 720;

std::string In(const std::string& dir, const std::string& name) { return dir + "/" + name; }

// The text of a label measured as the map window would roughly measure it, but the same on
// every machine: the files must not depend on the fonts installed where they are made.
void MeasureLike(RecordingCanvas& canvas, int fontSize, bool bold) {
    // Points to pixels at 96 to the inch, with 36 added to round to the nearest: 20 points give
    // 1956 / 72 = 27 pixels.
    const int px = (fontSize * 96 + 36) / 72;
    canvas.LineHeight = px + px / 5;
    // The width is a share of the pixel height, larger for bold: 27 pixels bold give 1724 / 100 =
    // 17, and 11 pixels plain give 666 / 100 = 6. It does not go below 3.
    canvas.CharWidth = std::max(3, (px * (bold ? 62 : 56) + 50) / 100);
}

// One map layer file being filled, the way the map window would: the style is made
// current, the object takes it and is given its points, then it is appended.
class Sheet {
  public:
    // Starts from nothing. The link file goes together with the layer, because Link adds to
    // whatever file has that name and links left from an earlier layer would stay in front of the
    // new ones.
    Sheet(const std::string& path, TViewTransform view) : Path(path), View(view) {
        files::Delete(path);
        files::Delete(LinkFileName(path));
        Db = std::make_unique<TMapDatabase>(path);
    }
    // Comes after the last Add and Link, which both work through Db, and before SetZoom, which
    // opens the same file with a database of its own.
    void Close() { Db->Close(); }

    // Returns the entry number that Link needs later. AddObject reports failure with 0, which is
    // turned into an exception here, so a number that reaches a caller is never 0. The GMOnly flag
    // is overwritten whatever the object held before.
    uint16_t Add(TMapObj& obj, bool gmOnly = false) {
        obj.Entry.GMOnly = gmOnly ? 1 : 0;
        const uint16_t n = Db->AddObject(obj);
        if (n == 0) throw std::runtime_error("layer full: " + Path);
        return n;
    }

    // Border and Fill are set on the shared CurrentStyle and stay there after the call, which is
    // why each helper sets the parts it uses before TakeCurrentStyle. The points are added in the
    // order given, so that order is the outline.
    uint16_t Region(const std::vector<TLongPoint>& pts, TLineStyle pen, TFillStyle fill, const std::string& name = "") {
        CurrentStyle.Border = pen;
        CurrentStyle.Fill = fill;
        TMapRegion r;
        r.TakeCurrentStyle(View);
        r.Name = name;
        for (const TLongPoint& p : pts) r.AddPoint(p, Canvas, View);
        return Add(r);
    }
    // Lines take their pen from CurrentStyle.Line, not from Border, so drawing a line leaves the
    // outline pen of regions and rectangles as it was. With gm set the entry is marked for the
    // game master only.
    uint16_t Line(const std::vector<TLongPoint>& pts, TLineStyle pen, const std::string& name = "", bool gm = false) {
        CurrentStyle.Line = pen;
        TMapLine l;
        l.TakeCurrentStyle(View);
        l.Name = name;
        for (const TLongPoint& p : pts) l.AddPoint(p, Canvas, View);
        return Add(l, gm);
    }
    // Takes two opposite corners, not a corner and a size; the callers here give top left first
    // and bottom right second. There is no game master flag, so hidden rooms are built by hand in
    // DrawBarrow.
    uint16_t Rect(TLongPoint a, TLongPoint b, TLineStyle pen, TFillStyle fill, const std::string& name = "") {
        CurrentStyle.Border = pen;
        CurrentStyle.Fill = fill;
        TMapRect r;
        r.TakeCurrentStyle(View);
        r.Name = name;
        r.AddPoint(a, Canvas, View);
        r.AddPoint(b, Canvas, View);
        return Add(r);
    }
    // The object's name is the text itself. Both the text and the canvas's character size are in
    // place before AddPoint is handed the canvas, because the measured size of a label depends on
    // the two together.
    uint16_t Label(const std::string& text, TLongPoint topLeft, int size, uint8_t style, TColorRef32 color,
                   const std::string& font = "Times New Roman", bool gm = false) {
        CurrentStyle.Text = {font, static_cast<int16_t>(size), style, color};
        MeasureLike(Canvas, size, (style & fsBold) != 0);
        TMapLabel l;
        l.TakeCurrentStyle(View);
        l.Name = text;
        l.AddPoint(topLeft, Canvas, View);
        return Add(l, gm);
    }
    uint16_t Symbol(TLongPoint p, uint16_t shape, int size, TColorRef32 color, const std::string& name = "") {
        CurrentStyle.Symbol = {shape, static_cast<int16_t>(size), color, 0};
        TMapSymbol s;
        s.TakeCurrentStyle(View);
        s.Name = name;
        s.AddPoint(p, Canvas, View);
        return Add(s);
    }
    // An icon marker; scaled ones take their size from the sheet's view.
    uint16_t Marker(TLongPoint p, uint8_t lib, uint8_t icon, const std::string& name, bool scaled = false,
                    bool gm = false) {
        // The scaled kind is asked for only by the barrow's doors and stairs; towns, monsters,
        // traps and treasure use the plain kind. The gm flag comes after scaled, so a plain hidden
        // marker has to pass false, true.
        CurrentStyle.Marker = {lib, icon, ""};
        std::unique_ptr<TMapMarker> m;
        if (scaled)
            m = std::make_unique<TMapMarkerScaled>();
        else
            m = std::make_unique<TMapMarker>();
        m->Entry.Anchor = p;
        m->TakeCurrentStyle(View);
        m->Name = name;
        m->AddPoint(p, Canvas, View);
        return Add(*m, gm);
    }

    // Makes entry n a hot spot with one more link. The first link of an object is written
    // into its index entry, as Add Link does; further links only go to the link file.
    void Link(uint16_t n, TLinkKind kind, const TLinkTarget& target, uint16_t value, const Tworld& world,
              const TMapLayerSet& layers = {}) {
        TObjEntry e;
        if (!Db->ReadEntry(n, e)) throw std::runtime_error("no entry to link");
        // Asked before AddLink, which is given e.LinkPos and fills it in for the first link.
        // Afterwards a first and a further link could no longer be told apart.
        const bool had = e.LinkPos != 0;
        {
            // The inner block ends the link database's life before the index entry is written, and
            // lets the next call open the same file again.
            TLinkDatabase links(LinkFileName(Path));
            links.AddLink(kind, target, value, layers, e.LinkPos, world);
        }
        // Brackwater shows both cases: its note is the first link, so the entry is written back
        // with its new LinkPos, and the town view added after it leaves the entry alone. Dirty
        // marks the layer as changed, since the entry is altered after the object was appended.
        if (!had) {
            Db->WriteEntry(n, e);
            Db->Dirty = true;
        }
    }

    std::string Path;
    TViewTransform View;
    RecordingCanvas Canvas;
    std::unique_ptr<TMapDatabase> Db;
};

// --- the region

// A point of the region sheet in kilometres from its top-left corner.
TLongPoint K(double x, double y) {
    // Rounds instead of cutting off, so a product such as 35.8 * 1000 cannot fall a metre short
    // through binary fractions. K(35.8, 33.5), where Brackwater stands, is world point 39800,
    // 37500.
    return {RegionX + static_cast<int32_t>(std::lround(x * 1000)), RegionY + static_cast<int32_t>(std::lround(y * 1000))};
}
std::vector<TLongPoint> Ks(std::initializer_list<std::pair<double, double>> pts) {
    std::vector<TLongPoint> out;
    for (const auto& [x, y] : pts) out.push_back(K(x, y));
    return out;
}

struct Km {
    double X, Y;
};

// The land: a stretch of a real coastline from the program's coast.lib, cut out of the ring
// and laid over the sheet (land inside the ring).
std::vector<Km> BorrowCoast(const std::string& coastLib) {
    // The object number of the ring in the library. The library is opened read only, since it
    // belongs to the program and is just borrowed from.
    constexpr int Ring = 6;
    constexpr double CropX = 0.5, CropY = 0.0, CropW = 0.4; // fractions of the ring's box
    TMapDatabase db(coastLib, TMapDatabase::OpenMode::ReadOnly);
    std::unique_ptr<TMapObj> obj;
    // The cast below relies on this check: an object that is missing or is not a line ends the run
    // here.
    if (!db.LoadObject(Ring, obj) || obj->Kind() != okLine) throw std::runtime_error("no coastline in " + coastLib);
    const auto& line = static_cast<const TMapLine&>(*obj);
    const TLongRect b = line.Entry.Bounds;
    const double bw = b.Right - b.Left, bh = b.Bottom - b.Top;
    // The crop starts half way across the ring's box, at its top, and is 0.4 of the box wide. Its
    // height follows from the sheet's shape, so both directions are stretched alike. For a box
    // 1000 wide starting at 0, x0 is 500, cw 400 and ch 300, and a node at X 600 comes to 100 /
    // 400 * 96 = 24 km.
    const double x0 = b.Left + CropX * bw, y0 = b.Top + CropY * bh;
    const double cw = CropW * bw, ch = cw * RegionH / RegionW;
    std::vector<Km> ring;
    // Nodes are numbered from 1 to NodeCount. Those outside the crop come out below 0 or beyond 96
    // and 72, and are kept until the cuts below, which need both ends of an edge that crosses the
    // sheet's side.
    for (int i = 1; i <= line.NodeCount; ++i) {
        const TLongPoint p = line.GetNode(i);
        ring.push_back({(p.X - x0) / cw * RegionW, (p.Y - y0) / ch * RegionH});
    }
    // Cut to the sheet, one side at a time.
    auto clip = [](const std::vector<Km>& in, auto inside, auto cross) {
        std::vector<Km> out;
        for (size_t i = 0; i < in.size(); ++i) {
            const Km& a = in[i];
            // The point before the first is the last, which closes the ring. An empty ring never
            // gets here, so the remainder is not taken by 0.
            const Km& p = in[(i + in.size() - 1) % in.size()];
            // Looks at the edge from p to a. Coming in gives the crossing and then a, staying in
            // gives a, going out gives just the crossing, and staying out gives nothing. The
            // crossing has to go before a or the outline would double back.
            if (inside(a)) {
                if (!inside(p)) out.push_back(cross(p, a));
                out.push_back(a);
            } else if (inside(p)) {
                out.push_back(cross(p, a));
            }
        }
        return out;
    };
    auto atX = [](double x) {
        // Called only for an edge whose ends lie on different sides of the cut, so a.X and p.X
        // differ and the division holds. From (-10, 20) to (30, 40), the cut at 0 gives Y = 20 +
        // 20 * 10 / 40 = 25.
        return [x](Km p, Km a) { return Km{x, p.Y + (a.Y - p.Y) * (x - p.X) / (a.X - p.X)}; };
    };
    auto atY = [](double y) {
        // The same with the axes exchanged: the new point gets exactly the Y of the cut, and X is
        // found along the edge.
        return [y](Km p, Km a) { return Km{p.X + (a.X - p.X) * (y - p.Y) / (a.Y - p.Y), y}; };
    };
    // Each cut works on what the one before it left. Since the sheet is a box, cutting by its four
    // sides in turn leaves just the land on the sheet, closed along the sheet's edge where the
    // coast runs off it.
    ring = clip(ring, [](Km p) { return p.X >= 0; }, atX(0));
    ring = clip(ring, [](Km p) { return p.X <= RegionW; }, atX(RegionW));
    ring = clip(ring, [](Km p) { return p.Y >= 0; }, atY(0));
    ring = clip(ring, [](Km p) { return p.Y <= RegionH; }, atY(RegionH));
    // Whole metres, and no point twice in a row.
    std::vector<Km> out;
    for (Km p : ring) {
        // Three decimals of a kilometre are whole metres, so 12.34567 becomes 12.346 and K later
        // lands on the same metre.
        p = {std::round(p.X * 1000) / 1000, std::round(p.Y * 1000) / 1000};
        // Compared after rounding, as points less than a metre apart may only then coincide. A
        // node lying exactly on a cut also comes up twice, once as the crossing and once as
        // itself.
        if (out.empty() || out.back().X != p.X || out.back().Y != p.Y) out.push_back(p);
    }
    // Fewer than three points enclose no land, and the whole ring has to fit into the one region
    // object that DrawRegion makes of it.
    if (out.size() < 3 || out.size() > static_cast<size_t>(MaxNodes - 1)) throw std::runtime_error("bad coast crop");
    return out;
}


// --- notes

struct NoteText {
    // Texts refer to other notes by topic in double square brackets, as in [[The Salt Dog]]. A
    // topic that is reworded here must be reworded in those texts as well.
    const char* Topic;
    const char* Text;
};

// Paragraphs are separated by an empty line; the note window wraps the lines itself.
const NoteText Notes[] = {
    {"The Saltmarch Coast",
     "A cold green coast of marsh, moor and black woods, where the Grey Sound eats a little more of the "
     "land each winter. The folk here fish, boil salt and keep the old rites of the Tide Mother.\r\n\r\n"
     "Brackwater is the only town worth the name. Inland, the Barrow Downs hold graves older than any "
     "chronicle, and the shepherds will not graze them after dark."},
    {"Brackwater",
     "Walled port at the mouth of the River Salt (pop. 2,400). Salt barges, herring boats and the odd "
     "smuggler share the harbour. The Harbour Keep flies the Reeve's gull banner.\r\n\r\n"
     "Rumours: a fisherman dredged up a crowned skull near Gull Point; the temple has bought it, and "
     "someone has broken into the temple twice since.\r\n\r\n"
     "See also [[The Salt Dog]] and [[Fish Market]]."},
    {"Tidewick",
     "Two dozen stone cottages huddled under the dunes. Every household owns a share in one of the four "
     "herring boats. They distrust Brackwater, and pay their salt tax late and short: the boats bring "
     "in more than herring on moonless nights."},
    {"Saltby",
     "The salt pans of Saltby steam day and night. Old Marra Coyle runs the works and knows every path "
     "through the marsh; she will guide travellers for silver, or for news of her lost son."},
    {"Greyhallow",
     "Market town on the King's Road, where the drovers meet on the first day of each month. The "
     "Wheatsheaf inn keeps good ale and bad company. The road south to the barrow begins at the "
     "gallows stone."},
    {"Eelham and the Eel Mere",
     "A village of stilt houses on the shore of the Eel Mere. The mere is deep, peaty and very cold. "
     "The eel-catchers leave the first eel of every catch on the water for \"the Lady under the mere\"."},
    {"Thornwood",
     "Old black pines and holly. Charcoal burners work the southern edge; further in, the wood belongs "
     "to a band of outlaws led by a former temple knight, Ser Aldous Wren, who robs tax carts and "
     "never travellers."},
    {"Gull Point Light",
     "A lighthouse on the cape, tended by the half-blind keeper Osric and his three cats. On stormy "
     "nights a second light has been seen out on the Sound, where there is no rock and no ship."},
    {"The Cartographer's Tower",
     "A crooked tower above the east bay, home of the map-maker Ysolde Fenn. Her old chart of the coast "
     "(double-click the tower again and choose [Image]) shows the coastline as it was a century ago, "
     "before the sea took the lower farms."},
    {"Barrow of the Drowned King",
     "A grassy mound ringed by leaning stones. A stair cut into its flank leads down into the dark. "
     "Legend says King Haldor was buried here with his crown, and the sea came for him anyway.\r\n\r\n"
     "Double-click the entrance and choose [World] to go down; Back Jump (Ctrl+B) brings you back "
     "to the coast."},
    {"The Salt Dog",
     "Harbour tavern with a sagging roof and a good fire. The innkeeper, Bess Harrow, buys gossip and "
     "sells rooms (5 sp a night). Sailors drink here; so do the Reeve's informers. Back to "
     "[[Brackwater]]."},
    {"Temple of the Tide Mother",
     "Grey stone, shell mosaics and the smell of brine. High Priestess Anwen keeps the crowned skull "
     "in the undercroft and believes it is praying. She wants it returned to the [[Barrow of the Drowned King]], quietly."},
    {"Fish Market",
     "Open market square below the temple. Busy at dawn, empty by noon. The market warden, Col Tarrant, "
     "owes money to half the town and will sell any secret he hears."},
    {"Barrow: Entry Stair and Antechamber",
     "Worn steps lead down into a cold antechamber. Offerings of shells and rotted flowers lie before "
     "the inner door. A pit trap lies in the passage (marked for the game master only).\r\n\r\n"
     "Back Jump (Ctrl+B) returns to the coast."},
    {"Barrow: Hall of Offerings",
     "A pillared hall whose floor is carved with a map of the coast as it once was. Three skeletal "
     "warriors stand guard and attack anyone who steps on the carved sea. A secret door in the east "
     "wall leads to the Hidden Reliquary."},
    {"Barrow: The Flooded Crypt",
     "The lower level lies under knee-deep black water. The drowned dead stir when the water is "
     "disturbed. The floor gives way near the old well (trap, game master only)."},
    {"Barrow: Tomb of the Drowned King",
     "King Haldor's throne stands in the middle of the tomb, half under water. His spirit wants his "
     "crown back and will bargain before it fights. Behind the throne, a secret door opens on the "
     "treasury."},
};

// Positions in Notes, counted from 0: nTavern is 10 and The Salt Dog is the eleventh note. A note
// that is added or moved needs the same change in both lists, because WriteCampaign checks only
// that the stored numbers run in order, not that a name fits its text.
enum NoteNo : uint16_t {
    nOverview,
    nBrackwater,
    nTidewick,
    nSaltby,
    nGreyhallow,
    nEelham,
    nThornwood,
    nGullPoint,
    nCartographer,
    nBarrow,
    nTavern,
    nTemple,
    nMarket,
    nEntry,
    nHall,
    nFlooded,
    nTomb,
};

// --- styles

constexpr TColorRef32 Ink = Rgb(84, 56, 28);
constexpr TColorRef32 Water = Rgb(64, 112, 180);
constexpr TColorRef32 RoadBrown = Rgb(150, 96, 44);
constexpr TLineStyle NoPen{1, psClear, 0};

// A pattern fill has its number in the second field and colour 0; Solid has pattern 0 and a
// colour. The maps use 605 for woods, 604 for fields, 607 for hills and 608 for the salt marsh.
TFillStyle Pattern(uint16_t n) { return {bsSolid, n, 0}; }
TFillStyle Solid(TColorRef32 c) { return {bsSolid, 0, c}; }

// Icon libraries and the icons the campaign uses from them.
enum : uint8_t { libMapping = 0, libBuilding = 1, libInterior = 2, libMonsters = 3, libOther = 4 };

// Counts the layers the world has at the time of the call, so it is to be called after the last
// MapLayers.Add. The region then gives layers 0, 1 and 2. Note layers sit in OtherLayers and are
// not counted.
TMapLayerSet AllLayers(const Tworld& w) {
    TMapLayerSet s{};
    for (int i = 0; i < w.MapLayers.Count(); ++i) LayerSetInclude(s, i);
    return s;
}

// The main window of a saved world as the world file needs it: one map window.
class OneMapWindow final : public TWorldWindowHost, public TWorldWindow {
  public:
    OneMapWindow(TMapWindowData data, TWindowPlacement placement) : Data(data), Placement(placement) {}
    // One object plays both the host and its single window, so the pointer handed out is good only
    // as long as the object lives. WriteCampaign keeps it on the stack across the call to
    // SaveWorldFile.
    std::vector<TWorldWindow*> DocumentWindows() override { return {this}; }
    void CloseDocumentWindows() override {}
    // Only saving is served here. Opening windows is not, so nothing is created and null goes
    // back.
    TWorldWindow* CreateDocumentWindow(const TWindowData&) override { return nullptr; }
    TWindowData SaveWindowData() override { return Data; }
    TWindowPlacement WindowPlacement() const override { return Placement; }
    void SetWindowPlacement(const TWindowPlacement& p) override { Placement = p; }
    TMapWindowData Data;
    TWindowPlacement Placement;
};

// The limits are kept twice, in the world's layer object and in the layer file, and both are set
// here so that they agree. Call it after the sheet on that file is closed and before the world is
// saved.
void SetZoom(const std::string& layerFile, TMapLayer& layer, int32_t minZoom, int32_t maxZoom) {
    layer.MinZoom = minZoom;
    layer.MaxZoom = maxZoom;
    TMapDatabase db(layerFile);
    db.SetMinZoom(minZoom);
    db.SetMaxZoom(maxZoom);
    db.Close();
}

// --- Brackwater, the town plan

// A point of the town plan in metres from its top-left corner.
constexpr double TownLeft = 35.0, TownTop = 32.6; // km on the region sheet
constexpr int32_t TownW = 1600, TownH = 1200;      // m
// The plan lies in the same world coordinates as the region, so one world can hold both. T(800,
// 900) is K(35.8, 33.5), the very point where the region map has its Brackwater marker.
TLongPoint T(double x, double y) { return K(TownLeft + x / 1000, TownTop + y / 1000); }
std::vector<TLongPoint> Ts(std::initializer_list<std::pair<double, double>> pts) {
    std::vector<TLongPoint> out;
    for (const auto& [x, y] : pts) out.push_back(T(x, y));
    return out;
}

// Entry numbers for Link. A building and its sign are separate objects, so both are kept and both
// get the same note; a click on either then finds it.
struct TownLinks {
    // Each building and the marker on it.
    uint16_t Tavern, TavernSign, Temple, TempleSign, Market, MarketSign;
};

// Fills the plan from the ground up: land and fields, river, streets and walls, then buildings and
// signs, with the names and the scale bar last. All points are in metres of the plan, converted by
// T and Ts.
TownLinks DrawTown(Sheet& s) {
    const TLineStyle shore{2, psSolid, Ink};
    s.Region(Ts({{0, 900}, {300, 750}, {520, 640}, {540, 700}, {760, 720}, {800, 530}, {1000, 420}, {1300, 260},
                 {1600, 100}, {1600, 1200}, {0, 1200}}),
             shore, Solid(Rgb(222, 214, 176)));
    // Fields outside the walls, a wood to the south-east.
    s.Region(Ts({{1280, 520}, {1580, 300}, {1580, 700}, {1300, 760}}), {1, psSolid, Rgb(120, 110, 40)},
             Pattern(604));
    s.Region(Ts({{40, 1000}, {170, 930}, {210, 1180}, {40, 1180}}), {1, psSolid, Rgb(120, 110, 40)}, Pattern(604));
    s.Region(Ts({{1250, 960}, {1580, 820}, {1580, 1180}, {1180, 1180}}), {1, psSolid, Rgb(40, 80, 30)},
             Pattern(605));
    // The River Salt runs into the harbour basin.
    s.Line(Ts({{1600, 1010}, {1400, 940}, {1230, 880}, {1040, 800}, {900, 760}, {790, 700}}), {7, psSolid, Water});
    // Moles of the harbour.
    s.Line(Ts({{520, 640}, {470, 560}, {500, 500}}), {5, psSolid, Rgb(110, 104, 96)});
    s.Line(Ts({{800, 530}, {760, 450}, {650, 430}}), {5, psSolid, Rgb(110, 104, 96)});
    // Streets.
    const TLineStyle street{4, psSolid, Rgb(196, 160, 110)};
    s.Line(Ts({{120, 1000}, {400, 960}, {700, 930}, {1000, 880}, {1320, 840}}), street);  // High Street
    s.Line(Ts({{640, 700}, {660, 930}, {650, 1190}}), street);                            // Harbour Street
    s.Line(Ts({{360, 720}, {560, 730}, {760, 760}, {960, 560}, {1130, 470}}), street);    // the quay
    s.Line(Ts({{400, 960}, {420, 760}}), street);
    s.Line(Ts({{1000, 880}, {1010, 600}}), street);
    // Bridge over the river.
    s.Line(Ts({{1080, 790}, {1090, 860}}), {6, psSolid, Rgb(120, 80, 40)});
    // The town wall with its gates left open.
    const TLineStyle wall{5, psSolid, Rgb(90, 86, 80)};
    // The four pieces leave three gaps. High Street passes the first between y 960 and 1040 and
    // the last between 800 and 880; Harbour Street passes the southern one between x 620 and 680.
    // Moving a street means moving its gap.
    s.Line(Ts({{160, 810}, {190, 960}}), wall);
    s.Line(Ts({{200, 1040}, {240, 1120}, {620, 1140}}), wall);
    s.Line(Ts({{680, 1140}, {1000, 1120}, {1200, 940}, {1220, 880}}), wall);
    s.Line(Ts({{1230, 800}, {1240, 420}, {1230, 300}}), wall);

    // Houses: rows of small rectangles along High Street, set back from it.
    const TLineStyle housePen{1, psSolid, Rgb(70, 40, 20)};
    const TFillStyle roof = Solid(Rgb(176, 92, 62));
    // The same five points as the High Street line above. The rows of houses are placed from this
    // copy, so the two have to change together.
    const std::pair<double, double> high[] = {{120, 1000}, {400, 960}, {700, 930}, {1000, 880}, {1320, 840}};
    // Height of the street at x, along the straight piece that x falls in. For x = 255 it is 1000
    // - 40 * 135 / 280, about 980.7. An x left of the first point carries on the first piece, and
    // one past the last point gets the last height.
    auto highY = [&](double x) {
        for (size_t i = 1; i < std::size(high); ++i)
            if (x <= high[i].first)
                return high[i - 1].second + (high[i].second - high[i - 1].second) * (x - high[i - 1].first) /
                                                (high[i].first - high[i - 1].first);
        return high[std::size(high) - 1].second;
    };
    // Takes the top left corner and a size, where Rect wants two corners.
    auto house = [&](double x, double y, double w, double h) { s.Rect(T(x, y), T(x + w, y + h), housePen, roof); };
    // The street's height is taken under the middle of the house, 25 m along its 50 m front. The
    // first house then runs from y 918.7 to 960.7, its front 20 m from the street's centre line. A
    // step of 64 leaves 14 m between neighbours, and six houses fit.
    for (double x = 230; x < 600; x += 64) house(x, highY(x + 25) - 62, 50, 42);     // north side, west
    // The south side leaves room for the street's name.
    for (double x = 230; x < 400; x += 64) house(x, highY(x + 25) + 16, 50, 44);     // south side, west
    for (double x = 690; x < 1000; x += 66) house(x, highY(x + 25) - 64, 52, 44);    // north side, east
    // Begins at 960, to the right of the temple, which ends at 940; the market and the temple take
    // up the south side before that.
    for (double x = 960; x < 1180; x += 66) house(x, highY(x + 25) + 16, 52, 46);    // south side, east
    house(560, 1010, 60, 40);                                                        // Harbour Street
    house(560, 1066, 60, 40);
    house(680, 1080, 60, 40);
    house(1040, 640, 50, 40);                                                        // the east lane
    house(1040, 700, 50, 40);
    house(300, 800, 45, 40);                                                         // behind the quay
    house(360, 800, 45, 40);
    // Warehouses on the quay.
    s.Rect(T(820, 560), T(900, 610), housePen, Solid(Rgb(150, 130, 100)), "Salt warehouse");
    s.Rect(T(900, 500), T(980, 545), housePen, Solid(Rgb(150, 130, 100)), "Net lofts");

    // Starts with zeros, which Add never returns, and all six numbers are filled in before the
    // return.
    TownLinks links{};
    // The Salt Dog by the harbour.
    links.Tavern = s.Rect(T(440, 740), T(540, 800), {2, psSolid, Rgb(70, 40, 20)}, Solid(Rgb(200, 150, 60)));
    // Signs stand in the middle of their buildings: x 440 to 540 and y 740 to 800 give 490, 770.
    // The temple and the keep follow the same rule.
    links.TavernSign = s.Marker(T(490, 770), libBuilding, 17, "The Salt Dog");
    // The temple on its rise, the market square below it.
    links.Temple = s.Rect(T(830, 960), T(940, 1070), {2, psSolid, Rgb(60, 60, 70)}, Solid(Rgb(200, 200, 196)));
    links.TempleSign = s.Marker(T(885, 1015), libBuilding, 6, "Temple of the Tide Mother");
    links.Market = s.Region(Ts({{690, 965}, {810, 950}, {815, 1060}, {690, 1068}}), {1, psDot, Rgb(120, 90, 50)},
                            Solid(Rgb(232, 220, 180)));
    links.MarketSign = s.Marker(T(752, 1010), libBuilding, 15, "Fish Market");
    // The Harbour Keep on the west mole.
    s.Rect(T(420, 520), T(520, 600), {3, psSolid, Rgb(60, 56, 50)}, Solid(Rgb(160, 156, 150)), "Harbour Keep");
    s.Marker(T(470, 560), libBuilding, 10, "Harbour Keep");

    // Labels.
    const TColorRef32 dark = Rgb(60, 36, 16);
    s.Label("BRACKWATER", T(60, 120), 20, fsBold, dark);
    s.Label("town plan", T(70, 190), 11, fsItalic, dark);
    s.Label("The Salt Dog", T(412, 805), 9, fsBold, dark, "Arial"); // clear of the houses behind the quay
    // Below the south wall: the temple's name is wider than the room inside it.
    s.Label("Temple of the Tide Mother", T(690, 1158), 9, fsBold, dark, "Arial");
    s.Label("Fish Market", T(745, 1080), 8, fsBold, dark, "Arial"); // under the square, clear of its sign
    s.Label("Harbour Keep", T(400, 470), 9, fsBold, dark, "Arial");
    s.Label("High Street", T(415, 938), 8, fsItalic, dark, "Arial"); // on the street, between the rows
    s.Label("The Quay", T(560, 650), 8, fsItalic, dark, "Arial"); // on the water, clear of the quay itself
    s.Label("Harbour", T(600, 600), 10, fsItalic, Rgb(30, 60, 110));
    s.Label("River Salt", T(1410, 786), 9, fsItalic, Rgb(30, 60, 110)); // between the fields and the wood
    s.Label("West Gate", T(20, 895), 8, 0, dark, "Arial");                // above the field, by the gate
    s.Label("East Gate", T(1245, 800), 8, 0, dark, "Arial");
    s.Label("The Grey Sound", T(800, 200), 12, fsItalic, Rgb(30, 60, 110));
    // Scale bar: 200 m, out on the water where nothing lies under it.
    s.Line(Ts({{1100, 140}, {1300, 140}}), {3, psSolid, dark});
    // End marks of the bar. Its length is true because plan units are metres: 1100 to 1300 is 200
    // m.
    s.Line(Ts({{1100, 120}, {1100, 160}}), {2, psSolid, dark});
    s.Line(Ts({{1300, 120}, {1300, 160}}), {2, psSolid, dark});
    s.Label("200 m", T(1170, 82), 8, fsBold, dark, "Arial");
    return links;
}

// --- the region map

struct RegionLinks {
    // Entry numbers of the objects that become hot spots. Thornwood is the wood's region and Title
    // a label; the others are markers.
    uint16_t Brackwater, Tidewick, Saltby, Greyhallow, Eelham, Thornwood, GullPoint, Tower, Barrow, Title;
};

// The land comes in as finished world points, while everything else is placed by fixed kilometre
// figures. Those figures fit this stretch of coast, so other crop values in BorrowCoast would move
// the shore away from under the towns.
RegionLinks DrawRegion(Sheet& s, const std::vector<TLongPoint>& land) {
    RegionLinks l{};
    s.Region(land, {2, psSolid, Ink}, Solid(Rgb(226, 218, 178)));
    const TLineStyle edge{1, psSolid, Rgb(110, 100, 60)};
    // Salt marsh along the south-west shore, hills, fields.
    s.Region(Ks({{0, 56.5}, {8, 55.5}, {14, 53.6}, {20, 55}, {22, 60}, {14, 64}, {4, 64}, {0, 62}}), edge,
             Pattern(608));
    s.Region(Ks({{33, 51}, {39, 48.5}, {45.5, 50}, {46.3, 57}, {42, 62}, {35, 61}, {30.5, 56}}), edge, Pattern(607));
    s.Region(Ks({{82, 40}, {90, 37}, {95, 42}, {95, 54}, {88, 57}, {82, 50}}), edge, Pattern(607));
    s.Region(Ks({{56, 36}, {61, 35.5}, {62, 39}, {58, 41}}), edge, Pattern(604));
    s.Region(Ks({{40, 42}, {45, 43}, {44, 46.5}, {39, 45.5}}), edge, Pattern(604));
    // Woods.
    const TLineStyle woodEdge{1, psSolid, Rgb(40, 80, 30)};
    l.Thornwood = s.Region(Ks({{48, 26}, {53, 17}, {58, 13}, {63, 18}, {62, 28}, {56, 35}, {49, 34}}), woodEdge,
                           Pattern(605));
    s.Region(Ks({{21, 62}, {29, 61.5}, {34, 64}, {33, 71}, {24, 71}, {19.5, 66}}), woodEdge, Pattern(605));
    s.Region(Ks({{74, 33}, {80, 32}, {84, 36}, {81, 41}, {75, 40}}), woodEdge, Pattern(605));
    // The Eel Mere.
    s.Region(Ks({{65, 46}, {68, 44}, {72, 44.5}, {74, 47}, {72, 50}, {67, 50}}), {1, psSolid, Water},
             Solid(Rgb(150, 180, 200)));
    // Rivers.
    const TLineStyle river{2, psSolid, Water};
    s.Line(Ks({{88, 50}, {82, 48}, {77, 47.5}, {74, 47}}), river);
    // The River Salt leaves the Eel Mere at one of the mere's own corner points, 65, 46. It ends
    // at 35.3, 33.2, which is T(300, 600) on the town plan, in the water off the harbour.
    s.Line(Ks({{65, 46}, {61, 44.5}, {57, 43}, {52, 41.5}, {46, 39.5}, {41, 37.5}, {37.5, 35}, {35.3, 33.2}}),
           {3, psSolid, Water});
    s.Line(Ks({{61, 71.9}, {62, 65}, {64.5, 58}, {66, 53}, {68, 50}}), river);
    // Roads and tracks.
    const TLineStyle road{2, psSolid, RoadBrown};
    const TLineStyle track{1, psDash, RoadBrown};
    // Road points repeat the places' positions: 14, 54 is Tidewick, 26, 50.5 Saltby and 35.8, 33.5
    // Brackwater. The King's Road does the same with Greyhallow and Eelham. A place that moves
    // needs its road point moved too.
    s.Line(Ks({{14, 54}, {20, 52.5}, {26, 50.5}, {29, 45}, {33, 39}, {35.8, 33.5}}), road);             // Coast Road
    s.Line(Ks({{35.8, 33.5}, {43, 36.5}, {49, 40}, {55, 42}, {62, 47}, {70, 51.5}, {80, 53}, {95.9, 55}}),
           road);                                                                                  // King's Road
    s.Line(Ks({{55, 42}, {51, 48}, {46, 54}, {45, 56}}), track);
    s.Line(Ks({{84, 28.5}, {80, 19}, {73, 11}, {67, 7}}), track); // Fenn's Tower to the Old Watch
    s.Line(Ks({{70, 51.5}, {75, 44}, {80, 36}, {84, 28.5}}), track);
    s.Line(Ks({{33, 39}, {32.4, 38.2}}), track);

    // Towns, villages and places: named markers whose names the layer draws.
    l.Brackwater = s.Marker(K(35.8, 33.5), libMapping, 19, "Brackwater");
    l.Tidewick = s.Marker(K(14, 54), libMapping, 21, "Tidewick");
    l.Saltby = s.Marker(K(26, 50.5), libMapping, 21, "Saltby");
    l.Greyhallow = s.Marker(K(55, 42), libMapping, 20, "Greyhallow");
    l.Eelham = s.Marker(K(70, 51.5), libMapping, 20, "Eelham");
    l.GullPoint = s.Marker(K(32.2, 38.3), libMapping, 23, "Gull Point Light");
    l.Tower = s.Marker(K(84, 28.5), libBuilding, 11, "Fenn's Tower");
    l.Barrow = s.Marker(K(45, 56), libInterior, 6, "Barrow of the Drowned King");
    s.Marker(K(67, 7), libMapping, 22, "The Old Watch");
    // What only the game master knows about the coast.
    // Their names lie on open land or sea, clear of the woods' and the marsh's patterns.
    s.Marker(K(9, 50.5), libOther, 2, "Smugglers' cache", false, true);
    // The false is for the scaled flag, and the true after it marks the entry for the game master
    // only.
    s.Marker(K(60.5, 18), libOther, 14, "Wren's outlaw camp", false, true);

    // Names of the land and the sea.
    const TColorRef32 sea = Rgb(40, 64, 96);
    const TColorRef32 land2 = Rgb(70, 50, 24);
    l.Title = s.Label("The Saltmarch Coast", K(3, 23), 20, fsBold | fsItalic, Rgb(80, 40, 20));
    s.Label("The Grey Sound", K(10, 35), 14, fsItalic, sea);
    // Light lettering for names that lie on the patterns of woods and hills, where the brown and
    // blue of the other names would be hard to read.
    const TColorRef32 onDark = Rgb(250, 240, 200);
    s.Label("Thornwood", K(50.5, 23), 12, fsBold | fsItalic, onDark);
    s.Label("Hagswood", K(21.5, 65.5), 11, fsBold | fsItalic, onDark);
    s.Label("Ellerholt", K(74.5, 41.5), 9, fsItalic, Rgb(30, 70, 20));
    s.Label("Barrow Downs", K(33, 57.5), 10, fsBold | fsItalic, Rgb(250, 240, 200));
    s.Label("Greyback Hills", K(82.5, 45), 10, fsBold | fsItalic, Rgb(250, 240, 200));
    s.Label("Saltmarsh", K(3, 64.5), 10, fsBold | fsItalic, land2);
    s.Label("Eel Mere", K(67, 45.5), 8, fsItalic, sea);
    s.Label("River Salt", K(45, 36.6), 8, fsItalic, sea);
    s.Label("East Bay", K(84, 6), 11, fsItalic, sea);
    s.Label("King's Road", K(75, 54.5), 8, fsItalic, land2);
    // Scale bar: 10 km.
    s.Line(Ks({{58, 68.5}, {68, 68.5}}), {3, psSolid, land2});
    // End marks again, here at 58 and 68 km, so the bar is 10 km long.
    s.Line(Ks({{58, 67.8}, {58, 69.2}}), {2, psSolid, land2});
    s.Line(Ks({{68, 67.8}, {68, 69.2}}), {2, psSolid, land2});
    s.Label("10 km", K(61.5, 66), 8, fsBold, land2, "Arial");
    return l;
}

// --- the barrow

// A point of the barrow in feet from its top-left corner; one world unit is 1/100 ft.
constexpr int32_t BarrowX = 1000, BarrowY = 1000;
constexpr int BarrowW = 240, BarrowH = 180; // ft
// F(8, 78), a corner of the entry room, is world point 1800, 8800. Hundredths of a foot leave room
// for fractions in whole world units.
TLongPoint F(double x, double y) {
    return {BarrowX + static_cast<int32_t>(std::lround(x * 100)), BarrowY + static_cast<int32_t>(std::lround(y * 100))};
}
std::vector<TLongPoint> Fs(std::initializer_list<std::pair<double, double>> pts) {
    std::vector<TLongPoint> out;
    for (const auto& [x, y] : pts) out.push_back(F(x, y));
    return out;
}

struct BarrowLinks {
    uint16_t Entry, Hall, Flooded, Tomb;
};

// Puts both levels of the barrow on one sheet. CurrentLevel is shared state that decides where
// each new object goes, so the order of the blocks matters: an object moved across one of its
// assignments changes level.
BarrowLinks DrawBarrow(Sheet& s) {
    BarrowLinks l{};
    const TLineStyle wallPen{2, psSolid, Rgb(40, 34, 28)};
    const TFillStyle floor = Solid(Rgb(214, 204, 182));
    const TLineStyle corridor{14, psSolid, Rgb(190, 180, 160)};
    auto room = [&](double x0, double y0, double x1, double y1, const std::string& name = "") {
        return s.Rect(F(x0, y0), F(x1, y1), wallPen, floor, name);
    };
    // Doors and stairs are scaled markers, drawn at the size of the room they stand in.
    auto door = [&](double x, double y, uint8_t icon, const std::string& name, bool gm = false) {
        return s.Marker(F(x, y), libInterior, icon, name, true, gm);
    };

    // Level 0: the barrow.
    CurrentLevel = 0;
    // Corridors are wide lines that end at the rooms' walls: x 30 is the right wall of the entry
    // room and 60 the left wall of the antechamber. They are not tied to the rooms, so a changed
    // room needs its corridor changed by hand.
    s.Line(Fs({{30, 90}, {60, 90}}), corridor);
    s.Line(Fs({{90, 90}, {112, 90}}), corridor);
    s.Line(Fs({{140, 36}, {140, 52}}), corridor);
    s.Line(Fs({{140, 128}, {140, 146}}), corridor);
    // Secret passage to the reliquary: the game master's eyes only.
    s.Line(Fs({{168, 90}, {186, 90}}), {14, psSolid, Rgb(200, 170, 170)}, "", true);
    l.Entry = room(8, 78, 30, 102);
    room(60, 70, 90, 110);
    l.Hall = s.Region(Fs({{112, 70}, {125, 52}, {155, 52}, {168, 70}, {168, 110}, {155, 128}, {125, 128}, {112, 110}}),
                      wallPen, floor);
    room(122, 12, 158, 36);
    room(124, 146, 156, 172);
    // The hidden reliquary exists only for the game master.
    {
        // Does by hand what Sheet::Rect does, because Rect has no way to pass the game master flag
        // to Add. The style must be set before TakeCurrentStyle here as well.
        CurrentStyle.Border = wallPen;
        CurrentStyle.Fill = Solid(Rgb(220, 196, 196));
        TMapRect r;
        r.TakeCurrentStyle(s.View);
        r.AddPoint(F(186, 74), s.Canvas, s.View);
        r.AddPoint(F(216, 106), s.Canvas, s.View);
        s.Add(r, true);
    }
    // Pillars of the hall.
    for (double px : {126.0, 154.0})
        for (double py : {72.0, 90.0, 108.0}) s.Symbol(F(px, py), shSquare, 4, Rgb(120, 110, 96));
    s.Marker(F(19, 90), libInterior, 9, "Stair up to the Downs", true);
    door(60, 90, 0, "Wooden door");
    door(112, 90, 6, "Barred gate");
    door(140, 52, 2, "Locked door");
    door(140, 146, 0, "Wooden door");
    door(168, 90, 5, "Secret door", true);
    // Stands at the same point, 140, 160, as the stairs up on the level below, and the room around
    // it is drawn again there with the same corners, so the two levels line up.
    s.Marker(F(140, 160), libInterior, 8, "Stairs down", true);
    s.Marker(F(45, 90), libOther, 17, "Pit trap", false, true);
    s.Marker(F(140, 137), libOther, 20, "Mantrap", false, true);
    s.Marker(F(130, 80), libMonsters, 15, "Skeleton");
    s.Marker(F(150, 80), libMonsters, 15, "Skeleton");
    s.Marker(F(140, 110), libMonsters, 15, "Skeleton");
    s.Marker(F(140, 24), libMonsters, 21, "Barrow wight's hound");
    s.Marker(F(146, 164), libMonsters, 22, "Giant spider");
    s.Marker(F(201, 90), libOther, 5, "King's circlet", false, true);
    // One flag settles both things about a hidden label: it is marked for the game master and it
    // is lettered in red, while the others are pale.
    const auto label = [&](const std::string& t, double x, double y, bool gm = false) {
        s.Label(t, F(x, y), 9, fsBold, gm ? Rgb(236, 70, 60) : Rgb(236, 226, 204), "Arial", gm);
    };
    label("1 Entry Stair", 6, 104);
    label("2 Antechamber", 60, 112);
    label("3 Hall of Offerings", 166, 124);
    label("4 North Crypt", 122, 4);
    label("5 Stair Chamber", 122, 174);
    label("6 Hidden Reliquary", 184, 108, true);
    label("secret door", 160, 76, true);
    s.Label("THE BARROW - upper level", F(6, 4), 14, fsBold, Rgb(236, 226, 204));

    // Level -1: the flooded crypt below.
    CurrentLevel = -1;
    s.Line(Fs({{124, 158}, {100, 150}}), corridor);
    s.Line(Fs({{100, 110}, {100, 150}}), corridor);
    s.Line(Fs({{100, 60}, {120, 60}}), corridor);
    // The passage from the tomb to the treasury. The empty name is there only to reach the last
    // argument, which hides it from the players along with the door and the room.
    s.Line(Fs({{40, 38}, {40, 28}}), {14, psSolid, Rgb(200, 170, 170)}, "", true);
    room(124, 146, 156, 172);
    l.Flooded = s.Region(Fs({{60, 118}, {100, 112}, {122, 124}, {120, 160}, {96, 168}, {66, 160}, {56, 138}}),
                         {2, psSolid, Rgb(30, 40, 60)}, Solid(Rgb(112, 140, 150)));
    l.Tomb = s.Region(Fs({{24, 40}, {100, 40}, {100, 108}, {24, 108}}), wallPen, floor);
    s.Region(Fs({{50, 60}, {76, 58}, {80, 84}, {56, 90}, {44, 76}}), {1, psSolid, Rgb(30, 40, 60)}, Pattern(603));
    room(120, 40, 170, 84);
    {
        // The treasury, built by hand like the reliquary above and for the same reason: it must be
        // added with the game master flag.
        CurrentStyle.Border = wallPen;
        CurrentStyle.Fill = Solid(Rgb(220, 196, 196));
        TMapRect r;
        r.TakeCurrentStyle(s.View);
        r.AddPoint(F(20, 6), s.Canvas, s.View);
        r.AddPoint(F(62, 28), s.Canvas, s.View);
        s.Add(r, true);
    }
    s.Marker(F(140, 160), libInterior, 8, "Stairs up", true);
    door(100, 60, 7, "Portcullis");
    door(40, 38, 5, "Secret door", true);
    s.Marker(F(56, 78), libInterior, 20, "Stone throne");
    s.Marker(F(68, 68), libMonsters, 18, "The Drowned King");
    s.Marker(F(80, 140), libMonsters, 16, "Drowned dead");
    s.Marker(F(100, 130), libMonsters, 16, "Drowned dead");
    s.Marker(F(145, 62), libMonsters, 17, "Weeping ghost");
    s.Marker(F(110, 150), libOther, 23, "Sinking floor", false, true);
    s.Marker(F(34, 17), libOther, 0, "Treasury", false, true);
    s.Marker(F(50, 17), libOther, 3, "Coins", false, true);
    label("7 Flooded Crypt", 62, 170);
    label("8 Tomb of the Drowned King", 24, 110);
    label("9 Ossuary", 122, 86);
    label("10 Treasury", 20, 30, true);
    s.Label("THE BARROW - flooded crypt", F(100, 4), 14, fsBold, Rgb(220, 220, 230));
    // The level outlives this function, so it is put back for whatever is drawn next.
    CurrentLevel = 0;
    return l;
}

// All notes are in one file, so the target is the same for each link and the note's number travels
// separately as the link's value.
TLinkTarget NoteTarget() { return NameTarget(NoteLayer); }

} // namespace

// The files that WriteCampaign clears away before it starts. A file newly added to the output
// belongs in this list too, or an old copy would survive into the next run.
std::vector<std::string> CampaignFiles() {
    return {RegionWorldName, DungeonWorldName, RegionLayer, "saltmarch.LNK", TownLayer, "brackwater.LNK",
            BarrowLayer,     "barrow.LNK",     ChartLayer,  ChartPicture,    NoteLayer, "saltmarch.CNT"};
}

void WriteCampaign(const std::string& outDir, const std::string& coastLib) {
    // Needed for the note numbers: AppendNote adds to the file it finds, so with old notes still
    // there the first new one would not get number 0 and the check below would throw. An error
    // later on leaves the directory without a complete campaign.
    for (const std::string& f : CampaignFiles()) files::Delete(In(outDir, f));
    ResetDrawingState();
    const std::vector<Km> coast = BorrowCoast(coastLib);

    // The notes first: the hot spots point at their numbers.
    for (uint16_t i = 0; i < std::size(Notes); ++i)
        if (AppendNote(In(outDir, NoteLayer), Notes[i].Topic, Notes[i].Text) != i)
            throw std::runtime_error("notes out of order");

    // The region world: the town plan on top, the region map, the old chart underneath.
    Tworld region;
    // Y is turned over: the offset is 4000 + 72000 = 76000, so the sheet's bottom edge has user Y
    // 0 and its top edge 72000.
    region.ScaleX = 1;
    region.ScaleY = -1;
    region.OffsetX = 0;
    region.OffsetY = RegionY + RegionH * 1000;
    region.UnitKind = 0; // metres
    region.SurfaceColour = Rgb(128, 150, 160);
    region.GridSize = 10000;
    auto town = std::make_unique<TMapLayer>();
    auto map = std::make_unique<TMapLayer>();
    map->AutoLabel = true;
    map->LabelFont = {"Arial", 9, fsBold, Rgb(60, 36, 16)};
    town->LabelFont = map->LabelFont;
    // Taken before the pointers are moved into the world. The layers themselves stay where they
    // are, so the references hold as long as region owns them; town and map are empty afterwards.
    TMapLayer& townLayer = *town;
    TMapLayer& mapLayer = *map;
    region.MapLayers.Add(TownLayer, std::move(town));
    region.MapLayers.Add(RegionLayer, std::move(map));
    // Layers are numbered in the order they are added: the town plan is 0, the region map 1 and
    // the chart, added further down, 2. Drawing starts on the region map.
    region.DrawingLayer = 1;

    const TViewTransform regionView{WindowScaleNum, 100000, RegionX - 3000, RegionY - 2000, 0};
    Sheet regionSheet(In(outDir, RegionLayer), regionView);
    std::vector<TLongPoint> land;
    for (const Km& p : coast) land.push_back(K(p.X, p.Y));
    const RegionLinks rl = DrawRegion(regionSheet, land);
    // Starts 200 m left of the plan and 150 m above it, at 38800, 36450. The link from Brackwater
    // uses this same view, so it opens on the whole plan.
    const TViewTransform townView{WindowScaleNum, 2000, T(0, 0).X - 200, T(0, 0).Y - 150, 0};
    Sheet townSheet(In(outDir, TownLayer), townView);
    const TownLinks tl = DrawTown(townSheet);

    // The old chart, registered over the whole sheet on the surface level.
    WriteChart(In(outDir, ChartPicture), 256, 192, [&] {
        // Kilometres on the sheet to points of the picture, so 48, 36 becomes 128, 96. As both are
        // 4:3 the coast keeps its shape and lies over the region's own shore.
        std::vector<ChartPoint> pts;
        for (const Km& p : coast) pts.push_back({p.X / RegionW * 256, p.Y / RegionH * 192});
        return pts;
    }(), 34, 34);
    {
        const TLongPoint tl0 = K(0, 0), br = K(RegionW, RegionH);
        const auto [ux0, uy0] = region.UserFromWorld(tl0.X, tl0.Y);
        const auto [ux1, uy1] = region.UserFromWorld(br.X, br.Y);
        // The edges go in as top, left, right, bottom in user coordinates: 72000, 4000, 100000, 0.
        // They come from UserFromWorld, so the region's scales and offsets must be set by now. The
        // file has to exist before the backdrop layer is made from it.
        WriteBackdropFile(In(outDir, ChartLayer), uy0, ux0, ux1, uy1, TownZoom, WorldMax, 0);
        auto chart = std::make_unique<TBackdropLayer>(In(outDir, ChartLayer), region);
        chart->LabelFont = mapLayer.LabelFont;
        region.MapLayers.Add(ChartLayer, std::move(chart));
    }
    region.OtherLayers.Add(NoteLayer, std::make_unique<TNoteLayer>());

    // Hot spots of the region.
    const auto note = [&](Sheet& s, uint16_t n, uint16_t noteNo) { s.Link(n, lnkNote, NoteTarget(), noteNo, region); };
    note(regionSheet, rl.Brackwater, nBrackwater);
    {
        TViewPlacement p;
        p.Top = 30;
        p.Left = 60;
        p.Width = WindowWidth;
        p.Height = WindowHeight;
        p.View = townView;
        // The second link on Brackwater, after its note. The set of layers is taken here because
        // the chart has been added by now; earlier it would have lacked layer 2.
        regionSheet.Link(rl.Brackwater, lnkView, ViewTarget(p), 0, region, AllLayers(region));
    }
    note(regionSheet, rl.Tidewick, nTidewick);
    note(regionSheet, rl.Saltby, nSaltby);
    note(regionSheet, rl.Greyhallow, nGreyhallow);
    note(regionSheet, rl.Eelham, nEelham);
    note(regionSheet, rl.Thornwood, nThornwood);
    note(regionSheet, rl.GullPoint, nGullPoint);
    note(regionSheet, rl.Tower, nCartographer);
    regionSheet.Link(rl.Tower, lnkImage, NameTarget(ChartPicture), 0, region);
    // Here the world comes first and the note second, so it is the world link that is written into
    // the entry; the tower and Brackwater have their notes first.
    regionSheet.Link(rl.Barrow, lnkWorld, NameTarget(DungeonWorldName), 0, region);
    note(regionSheet, rl.Barrow, nBarrow);
    note(regionSheet, rl.Title, nOverview);
    for (uint16_t n : {tl.Tavern, tl.TavernSign}) note(townSheet, n, nTavern);
    for (uint16_t n : {tl.Temple, tl.TempleSign}) note(townSheet, n, nTemple);
    for (uint16_t n : {tl.Market, tl.MarketSign}) note(townSheet, n, nMarket);
    // All links are in by now. SetZoom opens both files again, so the sheets have to let go of
    // them first.
    regionSheet.Close();
    townSheet.Close();
    // The region gives way to the town plan when the view comes close.
    SetZoom(In(outDir, RegionLayer), mapLayer, TownZoom, WorldMax);
    // Ends at 3999 where the region map begins at 4000, so the two maps neither overlap nor leave
    // a gap. The saved view at 100000 shows the region, and the linked one at 2000 the town.
    SetZoom(In(outDir, TownLayer), townLayer, 0, TownZoom - 1);

    {
        TMapWindowData w;
        w.View = regionView;
        w.DisplayedLayers = AllLayers(region);
        OneMapWindow host(w, {0, WindowHeight, WindowWidth, 0, 0});
        SaveWorldFile(In(outDir, RegionWorldName), region, &host);
    }

    // The barrow world: two levels, ten-foot squares.
    Tworld barrow;
    // A world unit is a hundredth of a foot, so user lengths are in feet. The Y offset is (1000 +
    // 18000) * 0.01 = 190, which puts 0 at the bottom of the sheet and 180 at its top.
    barrow.ScaleX = 0.01;
    barrow.ScaleY = -0.01;
    barrow.OffsetX = 0;
    barrow.OffsetY = (BarrowY + BarrowH * 100) * 0.01;
    barrow.UnitKind = 3; // feet
    barrow.SurfaceColour = Rgb(72, 66, 58);
    barrow.BelowColour = Rgb(46, 50, 58);
    // In world units: 1000 hundredths make the ten-foot squares, just as 10000 metres make the
    // region's grid 10 km.
    barrow.GridSize = 1000;
    barrow.GridOn = true;
    auto cells = std::make_unique<TMapLayer>();
    cells->LabelFont = {"Arial", 8, 0, Rgb(40, 30, 20)};
    barrow.MapLayers.Add(BarrowLayer, std::move(cells));
    barrow.DrawingLayer = 0;
    barrow.OtherLayers.Add(NoteLayer, std::make_unique<TNoteLayer>());
    // Leaves 500 units, five feet, free to the left of the sheet and above it.
    const TViewTransform barrowView{WindowScaleNum, 25000, BarrowX - 500, BarrowY - 500, 0};
    Sheet barrowSheet(In(outDir, BarrowLayer), barrowView);
    const BarrowLinks bl = DrawBarrow(barrowSheet);
    // The links are made with the barrow's own world, but point into the same note file as the
    // region's.
    barrowSheet.Link(bl.Entry, lnkNote, NoteTarget(), nEntry, barrow);
    barrowSheet.Link(bl.Hall, lnkNote, NoteTarget(), nHall, barrow);
    barrowSheet.Link(bl.Flooded, lnkNote, NoteTarget(), nFlooded, barrow);
    barrowSheet.Link(bl.Tomb, lnkNote, NoteTarget(), nTomb, barrow);
    barrowSheet.Close();
    {
        TMapWindowData w;
        w.View = barrowView;
        w.DisplayedLayers = AllLayers(barrow);
        OneMapWindow host(w, {0, WindowHeight, WindowWidth, 0, 0});
        SaveWorldFile(In(outDir, DungeonWorldName), barrow, &host);
    }
    // Clears the style and level left by the last drawing, so that the caller does not go on with
    // them.
    ResetDrawingState();
}

} // namespace tsy::campaign
