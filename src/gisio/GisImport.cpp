/*
 * Reads vector files through GDAL into map objects, and inspects them beforehand for field names,
 * feature count and extent. ImportGis hands each feature to GisImporter, where PartCollector
 * flattens its geometry into world-coordinate point lists and StyleOf decodes its style string.
 * Each list becomes one or more objects, which take the current style first, then the feature's
 * own, and are stored with the counts kept in one shared ImportResult. The fields and ids written
 * by GisExport.cpp restore the original kinds; files without them fall back on geometry and style.
 */
#include "gisio/GisImport.h"

#include <gdal_priv.h>
#include <ogr_featurestyle.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "gisio/GisFields.h"
#include "gisio/GisOpen.h"
#include "import/ImportParts.h"
#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "world/World.h"

namespace tsy {

// Descriptions and patterns alternate between the bars. A new format needs its pattern in the
// first entry as well, or "Map files" will not list it.
const char* const GisImportFilter =
    "Map files|*.mif;*.geojson;*.json;*.gpkg;*.shp;*.kml;*.gpx;*.dxf;*.fgb;*.csv|"
    "Mapinfo exchange format|*.mif|GeoJSON|*.geojson;*.json|GeoPackage|*.gpkg|Shapefile|*.shp|"
    "KML|*.kml|GPX|*.gpx|DXF|*.dxf|FlatGeobuf|*.fgb|CSV with WKT|*.csv";

namespace {

// One point list of a geometry, with what it becomes.
struct Part {
    // The hole flag goes with Ring alone: the first ring of a polygon is its outline, each later
    // one a hole.
    enum Kind { Point, Line, Ring } kind;
    std::vector<TLongPoint> points;
    bool hole = false;
};

class PartCollector {
  public:
    explicit PartCollector(const Tworld& world) : world_(world) {}

    // Every point, line and polygon ring of the geometry; false when it holds something the
    // map cannot show (surfaces of triangles).
    bool Collect(const OGRGeometry& g, std::vector<Part>& parts) const {
        // Arcs are first replaced by straight segments. The new geometry belongs to this call and
        // holds no curves, so the recursion goes through the switch below.
        if (g.hasCurveGeometry()) {
            const std::unique_ptr<OGRGeometry> linear(g.getLinearGeometry());
            return linear && Collect(*linear, parts);
        }
        // Flattening the type drops its Z and M flags, so a 3D point or line takes the same branch
        // as a flat one; the height is ignored.
        switch (wkbFlatten(g.getGeometryType())) {
        case wkbPoint: {
            const auto& p = *g.toPoint();
            // An empty point adds no part but still counts as understood, so Feature books it as
            // empty rather than unsupported.
            if (!p.IsEmpty()) parts.push_back({Part::Point, {World(p.getX(), p.getY())}});
            return true;
        }
        case wkbLineString:
        case wkbLinearRing:
            parts.push_back({Part::Line, Points(*g.toLineString())});
            return true;
        case wkbPolygon: {
            // Starts afresh for each polygon, so every member of a multipolygon gets its own
            // outline.
            bool first = true;
            for (const OGRLinearRing* ring : *g.toPolygon()) {
                parts.push_back({Part::Ring, Points(*ring), !first});
                first = false;
            }
            return true;
        }
        case wkbMultiPoint:
        case wkbMultiLineString:
        case wkbMultiPolygon:
        case wkbGeometryCollection: {
            // Collect stands to the left of && below so that it runs for each member; the other
            // way round, one unsupported member would drop all that follow it.
            bool all = true;
            for (const OGRGeometry* member : *g.toGeometryCollection())
                all = Collect(*member, parts) && all;
            return all;
        }
        default:
            return false;
        }
    }

  private:
    TLongPoint World(double x, double y) const {
        const auto [wx, wy] = world_.WorldFromUser(x, y);
        return {wx, wy};
    }
    std::vector<TLongPoint> Points(const OGRSimpleCurve& curve) const {
        std::vector<TLongPoint> pts;
        pts.reserve(static_cast<size_t>(curve.getNumPoints()));
        for (int i = 0; i < curve.getNumPoints(); ++i)
            pts.push_back(World(curve.getX(i), curve.getY(i)));
        return pts;
    }

    const Tworld& world_;
};

// Packs the colour with red in the lowest byte, the reverse of the export: "#ff8000" becomes
// 0x000080FF. A missing or unreadable colour gives black, and the alpha value is dropped.
TColorRef32 ColorOf(OGRStyleTool& tool, const char* text) {
    int r = 0, g = 0, b = 0, a = 0;
    if (!text || !tool.GetRGBFromString(text, r, g, b, a)) return 0;
    return static_cast<TColorRef32>(b << 16 | g << 8 | r);
}

// The number N of an id list such as "mapinfo-pen-2,ogr-pen-0" for prefix "ogr-pen-"; -1 if none.
int OgrId(const char* ids, const char* prefix) {
    if (!ids) return -1;
    const std::string s(ids);
    const size_t at = s.find(prefix);
    if (at == std::string::npos) return -1;
    // The number ends at the first non-digit: "ogr-pen-5,mapinfo-pen-2" gives 5 for "ogr-pen-". A
    // prefix with no digits after it gives 0.
    return std::atoi(s.c_str() + at + std::strlen(prefix));
}

// Rounds to the nearest whole number and limits it before narrowing: 2.5 gives 3, 0.2 with a least
// of 1 gives 1, and 5000 gives 1000. The upper limit keeps the result within 16 bits.
int16_t PixelSize(double v, int16_t least) {
    return static_cast<int16_t>(std::clamp<long>(std::lround(v), least, 1000));
}

// The parts of an OGR style string the objects can hold.
struct FeatureStyle {
    // An unset member means the style string had no such tool, and ApplyStyle then leaves the
    // current style in place.
    std::optional<TLineStyle> pen;
    std::optional<TFillStyle> brush;
    std::optional<TSymbolStyle> symbol;
    std::optional<TLabelStyle> font;
    std::string labelText; // Windows-1252
};

// Starts from the base style, so whatever the string leaves out keeps the base value.
void ReadPen(OGRStylePen& pen, const TLineStyle& base, FeatureStyle& s) {
    GBool null = FALSE;
    // The unit must be set before the width is read, as it decides what Width converts to.
    pen.SetUnit(OGRSTUPixel);
    TLineStyle line = base;
    // Each getter resets null, so the flag has to be tested right after its own call, before the
    // next getter overwrites it.
    if (const char* c = pen.Color(null); !null) line.Color = ColorOf(pen, c);
    if (const double w = pen.Width(null); !null) line.Width = PixelSize(w, 1);
    switch (OgrId(pen.Id(null), "ogr-pen-")) {
    case 0:
        line.Style = psSolid;
        break;
    case 1:
        line.Style = psClear;
        break;
    // The library has several dash lengths and the map one; the export writes 2 for it.
    case 2:
    case 3:
    case 4:
        line.Style = psDash;
        break;
    case 5:
        line.Style = psDot;
        break;
    case 6:
        line.Style = psDashDot;
        break;
    case 7:
        line.Style = psDashDotDot;
        break;
    default:
        // Without a known id, a dash pattern of any form counts as dashed; with no pattern either,
        // the base line style stays.
        if (const char* p = pen.Pattern(null); !null && p && *p) line.Style = psDash;
    }
    s.pen = line;
}

void ReadBrush(OGRStyleBrush& brush, const TFillStyle& base, FeatureStyle& s) {
    GBool null = FALSE;
    TFillStyle fill = base;
    // Unlike the pen, the fill style is not inherited: a brush without a known id means a solid
    // fill, even when the current fill is hatched. Just the colour falls back to the base.
    fill.Pattern = 0;
    fill.Style = bsSolid;
    if (const char* c = brush.ForeColor(null); !null) fill.Color = ColorOf(brush, c);
    const int id = OgrId(brush.Id(null), "ogr-brush-");
    if (id == 1)
        fill.Style = bsClear; // the library's "no brush"
    else if (id >= 2 && id <= 7)
        fill.Style = static_cast<uint8_t>(id); // its hatches, in our order
    s.brush = fill;
}

void ReadSymbol(OGRStyleSymbol& sym, const TSymbolStyle& base, FeatureStyle& s) {
    GBool null = FALSE;
    sym.SetUnit(OGRSTUPixel);
    TSymbolStyle st = base;
    if (const char* c = sym.Color(null); !null) st.Color = ColorOf(sym, c);
    // The file gives the full size and the object holds half of it, so 10 pixels become Size 5;
    // tiny symbols are kept at 1.
    if (const double size = sym.Size(null); !null) st.Size = PixelSize(size / 2, 1);
    switch (OgrId(sym.Id(null), "ogr-sym-")) {
    case 0:
        st.Shape = shCross;
        break;
    case 1:
        st.Shape = shXCross;
        break;
    // Outlined and filled forms of a sign share one shape here. An id outside 0 to 7 keeps the
    // base shape.
    case 2:
    case 3:
        st.Shape = shCircle;
        break;
    case 4:
    case 5:
        st.Shape = shSquare;
        break;
    case 6:
    case 7:
        st.Shape = shFlag;
        break;
    default:
        break;
    }
    s.symbol = st;
}

void ReadLabel(OGRStyleLabel& label, const TLabelStyle& base, FeatureStyle& s) {
    GBool null = FALSE;
    label.SetUnit(OGRSTUPoints);
    TLabelStyle st = base;
    // Cut after the conversion, so that the limit counts single-byte characters and cannot split a
    // UTF-8 sequence.
    if (const char* f = label.FontName(null); !null && f) st.FontName = MixedUtf8ToCp1252(f).substr(0, 31);
    if (const double size = label.Size(null); !null) st.FontSize = PixelSize(size, 1);
    if (const char* c = label.ForeColor(null); !null) st.FontColor = ColorOf(label, c);
    // Built from zero, not from the base, so a label whose style says nothing of bold comes in
    // plain even while the current text style is bold.
    uint8_t fs = 0;
    if (label.Bold(null) && !null) fs |= fsBold;
    if (label.Italic(null) && !null) fs |= fsItalic;
    if (label.Underline(null) && !null) fs |= fsUnderline;
    st.FontStyle = fs;
    // The text ends up as the label's Name, hence the limit on name length.
    if (const char* t = label.TextString(null); !null && t)
        s.labelText = MixedUtf8ToCp1252(t).substr(0, MaxNameLength);
    s.font = st;
}

// Decodes the style string tool by tool; when a tool type occurs twice, the later one wins.
// Without a readable string all members stay unset.
FeatureStyle StyleOf(OGRFeature& feature, bool polygon) {
    FeatureStyle s;
    const char* text = feature.GetStyleString();
    if (!text || !*text) return s;
    OGRStyleMgr mgr;
    if (!mgr.InitStyleString(text)) return s;
    for (int i = 0; i < mgr.GetPartCount(); ++i) {
        // The caller owns the tool that GetPart returns.
        const std::unique_ptr<OGRStyleTool> tool(mgr.GetPart(i));
        if (!tool) continue;
        switch (tool->GetType()) {
        case OGRSTCPen:
            // A polygon's outline falls back on the current border style, an open line on the
            // current line style.
            ReadPen(static_cast<OGRStylePen&>(*tool), polygon ? CurrentStyle.Border : CurrentStyle.Line, s);
            break;
        case OGRSTCBrush:
            ReadBrush(static_cast<OGRStyleBrush&>(*tool), CurrentStyle.Fill, s);
            break;
        case OGRSTCSymbol:
            ReadSymbol(static_cast<OGRStyleSymbol&>(*tool), CurrentStyle.Symbol, s);
            break;
        case OGRSTCLabel:
            ReadLabel(static_cast<OGRStyleLabel&>(*tool), CurrentStyle.Text, s);
            break;
        default:
            break;
        }
    }
    return s;
}

// Fields of one layer that the import reads; -1 for those it lacks.
struct LayerFields {
    int name = -1, level = -1, gmOnly = -1, kind = -1, icon = -1;
    LayerFields(OGRFeatureDefn& defn, const std::string& nameField) {
        // The name is chosen by the user of the import in Windows-1252, while GDAL looks fields up
        // in UTF-8. An empty choice leaves -1, and the objects then get an empty name.
        if (!nameField.empty()) name = defn.GetFieldIndex(Cp1252ToUtf8(nameField).c_str());
        level = defn.GetFieldIndex(gis::LevelField);
        gmOnly = defn.GetFieldIndex(gis::GMOnlyField);
        kind = defn.GetFieldIndex(gis::KindField);
        icon = defn.GetFieldIndex(gis::IconField);
    }
};

// Gives an empty string for an absent field, an unset one and a null alike, so callers can pass -1
// without testing.
std::string FieldText(OGRFeature& f, int index) {
    if (index < 0 || !f.IsFieldSetAndNotNull(index)) return {};
    return MixedUtf8ToCp1252(f.GetFieldAsString(index));
}

// Keeps references to the database, the world and the canvas, which must outlive it; the view is a
// copy.
class GisImporter {
  public:
    GisImporter(TMapDatabase& db, const Tworld& world, const TViewTransform& view, Canvas& canvas)
        : db_(db), collector_(world), view_(view), canvas_(canvas) {}

    void Feature(OGRFeature& f, const LayerFields& fields) {
        const OGRGeometry* g = f.GetGeometryRef();
        std::vector<Part> parts;
        if (!g || g->IsEmpty()) {
            ++result_.Empty;
            return;
        }
        // A geometry with some unsupported members counts as unsupported, yet its other parts are
        // still imported. If no part remains, it counts as empty solely when everything was
        // understood, so no feature lands in both counts.
        const bool whole = collector_.Collect(*g, parts);
        if (!whole) ++result_.Unsupported;
        if (parts.empty()) {
            if (whole) ++result_.Empty;
            return;
        }
        const bool polygon =
            std::any_of(parts.begin(), parts.end(), [](const Part& p) { return p.kind == Part::Ring; });
        const FeatureStyle style = StyleOf(f, polygon);
        const std::string name = FieldText(f, fields.name).substr(0, MaxNameLength);
        const std::string kind = FieldText(f, fields.kind);
        // A feature without a level goes to the level currently being worked on.
        const int64_t level = fields.level >= 0 && f.IsFieldSetAndNotNull(fields.level)
                                  ? f.GetFieldAsInteger64(fields.level)
                                  : CurrentLevel;
        const bool gmOnly = fields.gmOnly >= 0 && f.IsFieldSetAndNotNull(fields.gmOnly) &&
                            f.GetFieldAsInteger(fields.gmOnly) != 0;
        for (Part& part : parts) {
            for (auto& obj : Objects(part, kind, style)) {
                // Taken before TakeCurrentStyle so that a scaled marker can get its box back
                // afterwards.
                const TLongRect box = obj->Entry.Bounds;
                obj->TakeCurrentStyle(view_);
                if (obj->Kind() == okMarker || obj->Kind() == okMarkerScaled) {
                    SetIcon(static_cast<TMapMarker&>(*obj), FieldText(f, fields.icon));
                    if (obj->Kind() == okMarkerScaled) obj->Entry.Bounds = box; // its size is the file's
                }
                // The order matters: the feature's style must follow TakeCurrentStyle to override
                // it, and must precede MakeHole so that it cannot overwrite what that sets.
                ApplyStyle(*obj, style);
                if (part.hole) MakeHole(*obj);
                // A label already holds its text in Name, taken from the style string, and the
                // name field must not replace it.
                if (obj->Kind() != okLabel) obj->Name = name;
                // The level is stored in a signed byte, so it is limited first: 300 becomes 127
                // and -128 becomes -127.
                obj->Entry.Level = static_cast<int8_t>(std::clamp<int64_t>(level, -127, 127));
                obj->Entry.GMOnly = gmOnly ? 1 : 0;
                StoreObject(*obj, db_, canvas_, view_, result_);
            }
        }
    }

    ImportResult& Result() { return result_; }

  private:
    // One part can give no object, one, or several. Rectangles and scaled markers are rebuilt from
    // an outline ring by kind; holes and all other rings and lines go through PathObjects.
    std::vector<std::unique_ptr<TMapObj>> Objects(Part& part, const std::string& kind,
                                                  const FeatureStyle& style) {
        std::vector<std::unique_ptr<TMapObj>> objs;
        if (part.points.empty()) return objs;
        if (part.kind == Part::Point) {
            objs.push_back(PointObject(part.points[0], kind, style));
            return objs;
        }
        if (part.kind == Part::Ring && !part.hole && (kind == "rect" || kind == "scaled_marker")) {
            objs.push_back(BoxObject(part.points, kind));
            return objs;
        }
        if (part.hole) ++result_.Holes;
        return PathObjects(part.points, part.kind == Part::Ring, canvas_, view_, result_);
    }

    static TLongRect Box(const std::vector<TLongPoint>& pts) {
        // Starts inside out, so the first point sets all four sides. An empty list would return
        // this inverted box; Objects turns such parts away beforehand.
        TLongRect b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const TLongPoint& p : pts) {
            b.Left = std::min(b.Left, p.X), b.Top = std::min(b.Top, p.Y);
            b.Right = std::max(b.Right, p.X), b.Bottom = std::max(b.Bottom, p.Y);
        }
        return b;
    }

    static void SetIcon(TMapMarker& m, const std::string& icon) {
        int lib = 0, index = 0;
        char file[256] = {};
        const int n = std::sscanf(icon.c_str(), "%d,%d,%255[^\n]", &lib, &index, file);
        // At least the library and icon numbers are needed. "3,12" reads two values; an empty or
        // malformed text reads fewer and keeps the icon the marker already has.
        if (n < 2) return;
        m.LibIndex = static_cast<uint8_t>(std::clamp(lib, 0, 255));
        m.IconIndex = static_cast<uint8_t>(std::clamp(index, 0, 255));
        // The file name counts for library 255 alone, and is cut to 79 characters.
        if (m.LibIndex == 255 && n == 3) m.IconFile = std::string(file).substr(0, 79);
    }

    std::unique_ptr<TMapObj> PointObject(TLongPoint p, const std::string& kind, const FeatureStyle& style) {
        // The stated kind decides. Without one, a point becomes a label if its style brings text,
        // so a file from another program keeps its captions, while an exported "symbol" stays a
        // symbol.
        if (kind == "label" || (kind.empty() && style.font && !style.labelText.empty())) {
            auto label = std::make_unique<TMapLabel>();
            label->Name = style.labelText;
            label->Entry.Bounds.Left = p.X;
            label->Entry.Bounds.Top = p.Y;
            label->Entry.Anchor = p;
            return label;
        }
        if (kind == "marker") {
            auto m = std::make_unique<TMapMarker>();
            m->Entry.Anchor = p;
            return m;
        }
        // Every remaining kind, unknown names included, becomes a symbol.
        auto sym = std::make_unique<TMapSymbol>();
        sym->Entry.Anchor = p;
        return sym;
    }

    std::unique_ptr<TMapObj> BoxObject(const std::vector<TLongPoint>& pts, const std::string& kind) {
        const TLongRect b = Box(pts);
        std::unique_ptr<TMapObj> obj;
        if (kind == "rect")
            obj = std::make_unique<TMapRect>();
        else
            obj = std::make_unique<TMapMarkerScaled>();
        obj->Entry.Bounds = b;
        // The centre of the box. The sum is made in 64 bits because two large coordinates can
        // exceed 32: 2,000,000,000 + 2,100,000,000 overflows, though its half fits.
        obj->Entry.Anchor = {static_cast<int32_t>((int64_t{b.Left} + b.Right) / 2),
                             static_cast<int32_t>((int64_t{b.Top} + b.Bottom) / 2)};
        return obj;
    }

    // The feature's own style over what TakeCurrentStyle gave; a marker keeps its icon.
    static void ApplyStyle(TMapObj& obj, const FeatureStyle& s) {
        switch (obj.Kind()) {
        case okSymbol:
            if (s.symbol) {
                auto& sym = static_cast<TMapSymbol&>(obj);
                sym.Shape = s.symbol->Shape, sym.Size = s.symbol->Size, sym.Color = s.symbol->Color;
            }
            break;
        case okLabel:
            if (s.font) {
                auto& l = static_cast<TMapLabel&>(obj);
                l.FontName = s.font->FontName, l.FontSize = s.font->FontSize;
                l.FontStyle = s.font->FontStyle, l.FontColor = s.font->FontColor;
            }
            break;
        case okLine:
            // A line has no fill, so a brush in its style is dropped.
            if (s.pen) static_cast<TMapLine&>(obj).Pen = *s.pen;
            break;
        case okRegion:
            if (s.pen) static_cast<TMapRegion&>(obj).Pen = *s.pen;
            if (s.brush) static_cast<TMapRegion&>(obj).Fill = *s.brush;
            break;
        case okRect:
            if (s.pen) static_cast<TMapRect&>(obj).Pen = *s.pen;
            if (s.brush) static_cast<TMapRect&>(obj).Fill = *s.brush;
            break;
        default:
            break;
        }
    }

    TMapDatabase& db_;
    PartCollector collector_;
    TViewTransform view_;
    Canvas& canvas_;
    ImportResult result_;
};

// The layers of a dataset that hold its features: a GPX file's route and track points repeat
// its routes and tracks point by point.
std::vector<OGRLayer*> ImportedLayers(GDALDataset& ds) {
    // The driver is checked too, so that a layer which happens to bear one of these names in
    // another format is still imported.
    const bool gpx = ds.GetDriver() && std::string(ds.GetDriver()->GetDescription()) == "GPX";
    std::vector<OGRLayer*> layers;
    for (OGRLayer* layer : ds.GetLayers()) {
        const std::string name = layer->GetName();
        if (gpx && (name == "route_points" || name == "track_points")) continue;
        layers.push_back(layer);
    }
    return layers;
}

} // namespace

GisSource InspectGis(const std::string& path) {
    const GisDataset ds = OpenGis(path);
    GisSource src;
    for (OGRLayer* layer : ImportedLayers(*ds)) {
        OGRFeatureDefn* defn = layer->GetLayerDefn();
        for (int i = 0; i < defn->GetFieldCount(); ++i) {
            const std::string name = MixedUtf8ToCp1252(defn->GetFieldDefn(i)->GetNameRef());
            // Layers often share field names; each is listed once, in the order first met.
            if (std::find(src.Fields.begin(), src.Fields.end(), name) == src.Fields.end())
                src.Fields.push_back(name);
        }
        // GDAL reports a negative number when the count is unknown, which must not lower the sum.
        src.FeatureCount += std::max<GIntBig>(0, layer->GetFeatureCount(TRUE));
        OGREnvelope env;
        // A layer with no extent, such as an empty one, adds its fields and count but must not
        // stretch the box.
        if (layer->GetExtent(&env, TRUE) != OGRERR_NONE) continue;
        if (!src.HasExtent) {
            src.Extent = {env.MinX, env.MinY, env.MaxX, env.MaxY};
            src.HasExtent = true;
        } else {
            src.Extent.MinX = std::min(src.Extent.MinX, env.MinX),
            src.Extent.MinY = std::min(src.Extent.MinY, env.MinY);
            src.Extent.MaxX = std::max(src.Extent.MaxX, env.MaxX),
            src.Extent.MaxY = std::max(src.Extent.MaxY, env.MaxY);
        }
    }
    return src;
}

ImportResult ImportGis(const std::string& path, TMapDatabase& db, const Tworld& world,
                       const TViewTransform& view, Canvas& canvas, const std::string& nameField,
                       const ImportProgress& progress) {
    const GisDataset ds = OpenGis(path);
    DrawingStateGuard guard;
    GisImporter importer(db, world, view, canvas);
    int64_t total = 0, done = 0;
    // Counting can mean reading the whole file, so it is done just when someone watches the
    // progress.
    if (progress)
        for (OGRLayer* layer : ImportedLayers(*ds))
            total += std::max<GIntBig>(0, layer->GetFeatureCount(TRUE));
    for (OGRLayer* layer : ImportedLayers(*ds)) {
        const LayerFields fields(*layer->GetLayerDefn(), nameField);
        layer->ResetReading();
        for (const auto& feature : *layer) {
            importer.Feature(*feature, fields);
            // Reports after features 64, 128 and so on. When the callback returns false the import
            // stops, and the objects stored so far remain in the database.
            if (progress && ++done % 64 == 0 && !progress(done, total)) {
                importer.Result().Cancelled = true;
                return importer.Result();
            }
        }
    }
    // Closes the report at the full total; with 10 features this is the sole call. Its answer is
    // ignored, as nothing is left to cancel.
    if (progress) progress(total, total);
    return importer.Result();
}

// Sends the four corners to world coordinates and back. The tolerance of one scale step absorbs
// rounding to whole world units: at a scale of 0.5, a corner returning 0.3 off passes and one 10
// off fails. The absolute value lets an axis run backwards.
bool ExtentInsideWorld(const Tworld& world, const GisExtent& e) {
    for (const double x : {e.MinX, e.MaxX})
        for (const double y : {e.MinY, e.MaxY}) {
            const auto [wx, wy] = world.WorldFromUser(x, y);
            const auto [ux, uy] = world.UserFromWorld(wx, wy);
            // A point outside is held at the edge and comes back elsewhere.
            const double tolX = std::abs(world.ScaleX) + 1e-9, tolY = std::abs(world.ScaleY) + 1e-9;
            if (wx < 0 || wx > WorldMax || wy < 0 || wy > WorldMax || std::abs(ux - x) > tolX ||
                std::abs(uy - y) > tolY)
                return false;
        }
    return true;
}

void FitUserCoordinates(Tworld& world, const GisExtent& e) {
    // The longer side plus a tenth serves both axes, which keeps proportions: an extent of 0..100
    // by 0..40 gives a span of 110 around (50, 20), so x runs from -5 to 105 and y from -35 to 75.
    // The 1e-6 keeps the span above zero for a single point.
    const double span = std::max({e.MaxX - e.MinX, e.MaxY - e.MinY, 1e-6}) * 1.1;
    const double cx = (e.MinX + e.MaxX) / 2, cy = (e.MinY + e.MaxY) / 2;
    world.SetUserCoordinates(cx - span / 2, cy - span / 2, cx + span / 2, cy + span / 2, true);
}

} // namespace tsy
