/*
 * Writes the live objects of a map database to one GeoJSON or GeoPackage layer through GDAL.
 * ExportGis creates the file and its fields, then turns each object into a feature: GeometryMaker
 * supplies the shape in user coordinates, OgrStyleOf the look, and the other fields hold what
 * neither can express. Text leaves as UTF-8, while the objects hold Windows-1252. The kind names,
 * icon text and style ids must stay in step with GisImport.cpp, which rebuilds the objects from
 * them.
 */
#include "gisio/GisExport.h"

#include <cstdio>
#include <memory>

#include "gisio/GisFields.h"
#include "gisio/GisOpen.h"
#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "world/World.h"

namespace tsy {

namespace {

// The colour keeps red in its lowest byte, so the bytes go out lowest first: 0x000080FF becomes
// "#ff8000". The buffer holds exactly those seven characters and the terminator.
std::string Hex(TColorRef32 c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return buf;
}

std::string PenStyle(const TLineStyle& p) {
    // The library's pen ids in our style order: solid, dash, dot, dash-dot, dash-dot-dot, none.
    static constexpr int ids[] = {0, 2, 5, 6, 7, 1, 0};
    // A style past the table falls back to entry 0, a solid pen.
    return "PEN(c:" + Hex(p.Color) + ",w:" + std::to_string(p.Width) + "px,id:\"ogr-pen-" +
           std::to_string(ids[p.Style < 7 ? p.Style : 0]) + "\")";
}

// Pattern fills have no counterpart; they go out as solid fills of their colour.
std::string BrushStyle(const TFillStyle& f) {
    // A pattern wins over the style, so it is tested first. Hatch styles keep their own number,
    // which ReadBrush takes back unchanged for 2 to 7.
    const int id = f.Pattern ? 0 : f.Style == bsClear ? 1 : f.Style == bsSolid ? 0 : f.Style;
    return "BRUSH(fc:" + Hex(f.Color) + ",id:\"ogr-brush-" + std::to_string(id) + "\")";
}

// Makes text fit between the quotes of a style string: a bare quote would end the value early, so
// a"b goes out as a\"b. Working byte by byte after the conversion is sound because the bytes of a
// multi-byte UTF-8 character never equal a quote or backslash.
std::string Escaped(const std::string& text) {
    std::string s;
    for (char c : Cp1252ToUtf8(text)) {
        if (c == '"' || c == '\\') s += '\\';
        s += c;
    }
    return s;
}

// The import compares "rect", "label", "marker" and "scaled_marker" literally, so a changed
// spelling here would bring those objects back as another kind.
const char* KindName(TObjKind k) {
    switch (k) {
    case okSymbol:
        return "symbol";
    case okRect:
        return "rect";
    case okLabel:
        return "label";
    case okLine:
        return "line";
    case okRegion:
        return "polygon";
    case okMarker:
        return "marker";
    case okMarkerScaled:
        return "scaled_marker";
    }
    return "";
}

class GeometryMaker {
  public:
    explicit GeometryMaker(const Tworld& world) : world_(world) {}

    // The caller owns the result. Nodes are numbered from 1 to NodeCount inclusive.
    std::unique_ptr<OGRGeometry> Of(const TMapObj& o) const {
        switch (o.Kind()) {
        case okSymbol:
        case okMarker:
            return Point(o.Entry.Anchor);
        case okLabel:
            // A label is placed by its top left corner, the same corner PointObject sets when
            // reading it back.
            return Point({o.Entry.Bounds.Left, o.Entry.Bounds.Top});
        case okRect:
        case okMarkerScaled: {
            const TLongRect& b = o.Entry.Bounds;
            // Four corners are enough, since Polygon adds the closing point. A scaled marker goes
            // out as its box so that its size survives.
            return Polygon({{b.Left, b.Top}, {b.Right, b.Top}, {b.Right, b.Bottom}, {b.Left, b.Bottom}});
        }
        case okLine: {
            auto line = std::make_unique<OGRLineString>();
            for (int i = 1; i <= o.NodeCount; ++i)
                Add(*line, o.GetNode(i));
            return line;
        }
        case okRegion: {
            std::vector<TLongPoint> pts;
            for (int i = 1; i <= o.NodeCount; ++i)
                pts.push_back(o.GetNode(i));
            return Polygon(pts);
        }
        }
        return nullptr;
    }

  private:
    void Add(OGRSimpleCurve& c, TLongPoint p) const {
        const auto [x, y] = world_.UserFromWorld(p.X, p.Y);
        c.addPoint(x, y);
    }
    std::unique_ptr<OGRGeometry> Point(TLongPoint p) const {
        const auto [x, y] = world_.UserFromWorld(p.X, p.Y);
        return std::make_unique<OGRPoint>(x, y);
    }
    // A ring through the points, closed.
    std::unique_ptr<OGRGeometry> Polygon(const std::vector<TLongPoint>& pts) const {
        auto ring = std::make_unique<OGRLinearRing>();
        for (const TLongPoint& p : pts)
            Add(*ring, p);
        // A ring must end where it starts; a list that already repeats its first point gets no
        // second copy.
        if (!pts.empty() && !(pts.front() == pts.back())) Add(*ring, pts.front());
        auto polygon = std::make_unique<OGRPolygon>();
        // The polygon takes ownership of the ring, hence the release.
        polygon->addRingDirectly(ring.release());
        return polygon;
    }

    const Tworld& world_;
};

void AddField(OGRLayer& layer, const char* name, OGRFieldType type) {
    OGRFieldDefn field(name, type);
    if (layer.CreateField(&field) != OGRERR_NONE)
        throw EFOpenError("Cannot create field " + std::string(name));
}

} // namespace

// The casts rely on Kind matching the object's class. Markers give an empty string, as their look
// travels in the icon field.
std::string OgrStyleOf(const TMapObj& o) {
    switch (o.Kind()) {
    case okSymbol: {
        const auto& s = static_cast<const TMapSymbol&>(o);
        // circle, square, cross, diagonal cross, flag as the library's filled circle, filled
        // square, cross, x and filled triangle
        static constexpr int ids[] = {3, 5, 0, 1, 7};
        // The size is doubled here and halved again by ReadSymbol: Size 5 goes out as 10px and
        // returns as 5.
        return "SYMBOL(c:" + Hex(s.Color) + ",s:" + std::to_string(s.Size * 2) + "px,id:\"ogr-sym-" +
               std::to_string(ids[s.Shape < 5 ? s.Shape : 0]) + "\")";
    }
    case okLabel: {
        const auto& l = static_cast<const TMapLabel&>(o);
        // The label's text travels inside the style string, so both it and the font name need
        // escaping.
        std::string s = "LABEL(f:\"" + Escaped(l.FontName) + "\",s:" + std::to_string(l.FontSize) +
                        "pt,t:\"" + Escaped(l.Name) + "\",c:" + Hex(l.FontColor);
        if (l.FontStyle & fsBold) s += ",bo:1";
        if (l.FontStyle & fsItalic) s += ",it:1";
        if (l.FontStyle & fsUnderline) s += ",un:1";
        return s + ")";
    }
    case okLine:
        return PenStyle(static_cast<const TMapLine&>(o).Pen);
    case okRegion:
        return BrushStyle(static_cast<const TMapRegion&>(o).Fill) + ";" +
               PenStyle(static_cast<const TMapRegion&>(o).Pen);
    case okRect:
        return BrushStyle(static_cast<const TMapRect&>(o).Fill) + ";" +
               PenStyle(static_cast<const TMapRect&>(o).Pen);
    case okMarker:
    case okMarkerScaled:
        return "";
    }
    return "";
}

bool GisExportable(const std::string& path) {
    const std::string ext = files::FileExt(path);
    return files::SameText(ext, ".geojson") || files::SameText(ext, ".json") || files::SameText(ext, ".gpkg");
}

int ExportGis(TMapDatabase& db, const Tworld& world, const std::string& outFile) {
    StartGdal();
    const bool gpkg = files::SameText(files::FileExt(outFile), ".gpkg");
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(gpkg ? "GPKG" : "GeoJSON");
    // The extension is checked before the old file is deleted, so a path of another type throws
    // with its file untouched.
    if (!driver || !GisExportable(outFile)) throw EFOpenError::Create(outFile);
    files::Delete(outFile);
    GisDataset ds(driver->Create(outFile.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds) throw EFOpenError::Create(outFile);
    const std::string layerName = files::ChangeExt(files::FileName(outFile), "");
    // No spatial reference is given for the user coordinates, and wkbUnknown lets one layer mix
    // points, lines and polygons.
    OGRLayer* layer = ds->CreateLayer(layerName.c_str(), nullptr, wkbUnknown, nullptr);
    if (!layer) throw EFOpenError::Create(outFile);
    AddField(*layer, gis::NameField, OFTString);
    AddField(*layer, gis::LevelField, OFTInteger);
    AddField(*layer, gis::GMOnlyField, OFTInteger);
    AddField(*layer, gis::KindField, OFTString);
    AddField(*layer, gis::IconField, OFTString);
    AddField(*layer, gis::StyleField, OFTString);
    const GeometryMaker geometry(world);
    int count = 0;
    // One transaction: a GeoPackage written feature by feature is many times slower.
    if (gpkg && layer->StartTransaction() != OGRERR_NONE) throw EFOpenError::Create(outFile);
    for (uint16_t n = 1; n <= db.Count(); ++n) {
        std::unique_ptr<TMapObj> o;
        // Objects that cannot be loaded or are no longer live are passed over and left out of the
        // returned count.
        if (!db.LoadObject(n, o) || !o->Entry.Live()) continue;
        OGRFeature feature(layer->GetLayerDefn());
        if (o->Kind() != okLabel) feature.SetField(gis::NameField, Cp1252ToUtf8(o->Name).c_str());
        feature.SetField(gis::LevelField, o->Entry.Level);
        feature.SetField(gis::GMOnlyField, o->Entry.GMOnly ? 1 : 0);
        feature.SetField(gis::KindField, KindName(o->Kind()));
        if (o->Kind() == okMarker || o->Kind() == okMarkerScaled) {
            const auto& m = static_cast<const TMapMarker&>(*o);
            std::string icon = std::to_string(m.LibIndex) + "," + std::to_string(m.IconIndex);
            // The file name comes last because the import reads it to the end of the line, commas
            // included: "255,4,a,b.bmp" yields the file "a,b.bmp".
            if (m.LibIndex == 255) icon += "," + m.IconFile;
            feature.SetField(gis::IconField, Cp1252ToUtf8(icon).c_str());
        }
        const std::string style = OgrStyleOf(*o);
        if (!style.empty()) feature.SetField(gis::StyleField, style.c_str());
        // The feature takes ownership of the geometry and frees it.
        feature.SetGeometryDirectly(geometry.Of(*o).release());
        if (layer->CreateFeature(&feature) != OGRERR_NONE) throw EFOpenError::Create(outFile);
        ++count;
    }
    if (gpkg && layer->CommitTransaction() != OGRERR_NONE) throw EFOpenError::Create(outFile);
    return count;
}

} // namespace tsy
