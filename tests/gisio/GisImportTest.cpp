/*
 * Imports vector files through ImportGis and checks the objects that land in a layer, each turned
 * into one line of text with its kind, name, level, coordinates and style. The inputs are small
 * GeoJSON texts written on the spot; ogr2ogr converts them to the other formats, so that one list
 * of expected lines serves several readers. Further tests cover the choice of the name field,
 * cancelling from the progress callback, and fitting the user coordinates to an extent that lies
 * outside the world. The whole suite is skipped when ogr2ogr is not installed.
 */
#include "gisio/GisImport.h"

#include "Describe.h"

#include <gtest/gtest.h>

#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "platform/RecordingCanvas.h"
#include "support/Commands.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "world/World.h"

namespace tsy {
namespace {

class GisImport : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::HaveProgram("ogr2ogr")) GTEST_SKIP() << "gdal-bin is not installed";
        ResetDrawingState();
        world.ScaleY = 1; // user coordinates are world coordinates
        world.OffsetY = 0;
    }
    void TearDown() override { ResetDrawingState(); }

    // Imports into a new layer file on each call (out1.lym, out2.lym and so on), so results do not
    // mix, and returns the descriptions in entry order. The extent test below opens out1.lym by
    // name and so depends on this numbering.
    std::vector<std::string> Import(const std::string& path, const std::string& nameField = "name",
                                    ImportResult* result = nullptr) {
        const std::string layer = dir.File("out" + std::to_string(++layers) + ".lym");
        std::vector<std::string> objs;
        TMapDatabase db(layer);
        const ImportResult r = ImportGis(path, db, world, view, canvas, nameField);
        if (result) *result = r;
        for (uint16_t n = 1; n <= db.Count(); ++n) {
            std::unique_ptr<TMapObj> o;
            if (db.LoadObject(n, o)) objs.push_back(Describe(*o));
        }
        return objs;
    }
    // The GeoJSON file converted by ogr2ogr with the options given.
    std::string Converted(const std::string& geojson, const std::string& out, const std::string& options) {
        const std::string path = dir.File(out);
        EXPECT_TRUE(test::RunQuietly("ogr2ogr " + options + " '" + path + "' '" + geojson + "'")) << out;
        return path;
    }

    test::TempDir dir;
    test::ScriptedDialogs ui;
    Tworld world;
    TViewTransform view;
    RecordingCanvas canvas;
    int layers = 0;
};

// Lake Town is a square with a triangular hole, Isles has two separate parts. The outer rings run
// clockwise and the hole counterclockwise, which is the direction Shapefile prescribes, so a
// conversion has no reason to reverse the nodes and the coordinate lists stay comparable. The raw
// string needs the delimiter J because the style texts contain a parenthesis followed by a quote.
const char* Polygons = R"J({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"Lake Town","OGR_STYLE":"BRUSH(fc:#20a040);PEN(c:#803000,w:2px)"},
 "geometry":{"type":"Polygon","coordinates":[[[1000,1000],[1000,5000],[5000,5000],[5000,1000],[1000,1000]],
   [[2000,2000],[3000,2000],[3000,3000],[2000,2000]]]}},
{"type":"Feature","properties":{"name":"Isles","OGR_STYLE":"BRUSH(fc:#0000ff,id:\"ogr-brush-6\");PEN(c:#ff0000,w:1px,id:\"ogr-pen-2\")"},
 "geometry":{"type":"MultiPolygon","coordinates":[[[[7000,7000],[9000,9000],[9000,7000],[7000,7000]]],
   [[[10000,1000],[12000,3000],[12000,1000],[10000,1000]]]]}}]})J";

TEST_F(GisImport, GeoJsonGeoPackageAndShapefileGiveTheSameObjects) {
    const std::string geojson = dir.File("in.geojson");
    test::WriteFileBytes(geojson, Polygons);
    const auto fromJson = Import(geojson);
    // Four objects from two features: each ring becomes a region of its own, be it an outer ring,
    // a hole or a part.
    ASSERT_EQ(fromJson.size(), 4u);
    // Colours are stored with red in the lowest byte: #803000 becomes 0x003080, which is 12416,
    // and #20a040 becomes 0x40A020, which is 4235296.
    EXPECT_EQ(fromJson[0], "5 'Lake Town' L0 G0: 1000,1000 1000,5000 5000,5000 5000,1000 1000,1000 "
                           "pen 2/0/12416 fill 0/0/4235296");
    EXPECT_EQ(fromJson[1], "5 'Lake Town' L0 G0: 2000,2000 3000,2000 3000,3000 2000,2000 "
                           "pen 2/0/12416 fill 1/0/4235296")
        << "the hole: an outline";
    // The brush id 6 keeps its number while the pen id 2 becomes style 1.
    EXPECT_EQ(fromJson[2], "5 'Isles' L0 G0: 7000,7000 9000,9000 9000,7000 7000,7000 "
                           "pen 1/1/255 fill 6/0/16711680");
    EXPECT_EQ(fromJson[3].substr(0, 10), "5 'Isles' ");
    EXPECT_EQ(Import(Converted(geojson, "in.gpkg", "-f GPKG")), fromJson);
    EXPECT_EQ(Import(Converted(geojson, "in.shp", "-f 'ESRI Shapefile'")), fromJson);
}

// The name field is asked for as ALT and found as alt, so its case does not matter. Five features
// give six objects: two lines, one symbol, one label and two symbols from the MultiPoint; the null
// geometry is counted under Empty instead.
TEST_F(GisImport, PointsLinesLabelsAndTheNameFieldTheUserPicks) {
    const std::string geojson = dir.File("mixed.geojson");
    test::WriteFileBytes(geojson, R"J({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"River","alt":"Flow","OGR_STYLE":"PEN(c:#0000ff,w:3px)"},
 "geometry":{"type":"MultiLineString","coordinates":[[[100,100],[200,200]],[[300,300],[400,400],[500,300]]]}},
{"type":"Feature","properties":{"name":"Well","alt":"Deep","OGR_STYLE":"SYMBOL(c:#ff0000,s:12px,id:\"ogr-sym-4\")"},
 "geometry":{"type":"Point","coordinates":[600,700]}},
{"type":"Feature","properties":{"name":"Sign","OGR_STYLE":"LABEL(f:\"Arial\",s:12pt,t:\"Here be dragons\",c:#00ff00,bo:1)"},
 "geometry":{"type":"Point","coordinates":[800,900]}},
{"type":"Feature","properties":{"name":"Stones"},"geometry":{"type":"MultiPoint","coordinates":[[1,2],[3,4]]}},
{"type":"Feature","properties":{"name":"Nothing"},"geometry":null}]})J");
    ImportResult r;
    const auto objs = Import(geojson, "ALT", &r);
    ASSERT_EQ(objs.size(), 6u);
    EXPECT_EQ(objs[0], "3 'Flow' L0 G0: 100,100 200,200 pen 3/0/16711680");
    EXPECT_EQ(objs[1].substr(0, 14), "3 'Flow' L0 G0");
    EXPECT_EQ(objs[2], "0 'Deep' L0 G0: 600,700 sym 1/6/255");
    // The text of the LABEL style becomes the name; this feature has no alt field, and its name
    // field, Sign, is not used.
    EXPECT_EQ(objs[3], "2 'Here be dragons' L0 G0: 800,900 font Arial/12/1/65280");
    EXPECT_EQ(objs[4].substr(0, 15), "0 '' L0 G0: 1,2") << "no alt field: no name";
    EXPECT_EQ(objs[5].substr(0, 15), "0 '' L0 G0: 3,4");
    EXPECT_EQ(r.Stored, 6);
    EXPECT_EQ(r.Empty, 1);
}

TEST_F(GisImport, EveryFormatReadsTheSameLines) {
    const std::string geojson = dir.File("lines.geojson");
    test::WriteFileBytes(geojson, R"J({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"Road"},"geometry":{"type":"LineString","coordinates":[[10,10],[20,25],[30,10]]}},
{"type":"Feature","properties":{"name":"Path"},"geometry":{"type":"LineString","coordinates":[[10,20],[30,40]]}}]})J");
    const std::vector<std::string> want = {"3 'Road' L0 G0: 10,10 20,25 30,10",
                                           "3 'Path' L0 G0: 10,20 30,40"};
    struct Case {
        const char* file;
        const char* options;
        const char* nameField;
    } cases[] = {
        {"lines.fgb", "-f FlatGeobuf -lco SPATIAL_INDEX=NO", "name"},
        {"lines.kml", "-f KML", "Name"},
        {"lines.gpx", "-f GPX -lco FORCE_GPX_TRACK=YES -nlt MULTILINESTRING", "name"},
        {"lines.csv", "-f CSV -lco GEOMETRY=AS_WKT", "name"},
        {"lines.dxf", "-f DXF", ""},
    };
    for (const Case& c : cases) {
        const auto objs = Import(Converted(geojson, c.file, c.options), c.nameField);
        ASSERT_EQ(objs.size(), want.size()) << c.file;
        for (size_t i = 0; i < want.size(); ++i) {
            // DXF is imported without a name field, so the expected name is empty: "3 'Road' L0
            // G0: 10,10 20,25 30,10" turns into "3 '' L0 G0: 10,10 20,25 30,10".
            const std::string w = *c.nameField ? want[i] : "3 ''" + want[i].substr(want[i].find(" L0"));
            // Styles differ by format; the geometry and name do not.
            EXPECT_EQ(objs[i].substr(0, objs[i].find(" pen")), w) << c.file;
        }
    }
}

TEST_F(GisImport, CancellingKeepsWhatCameIn) {
    std::string json = R"({"type":"FeatureCollection","features":[)";
    for (int i = 0; i < 200; ++i)
        json += std::string(i ? "," : "") + R"({"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[)" +
                std::to_string(i) + ",1]}}";
    test::WriteFileBytes(dir.File("many.geojson"), json + "]}");
    std::vector<std::pair<int64_t, int64_t>> calls;
    TMapDatabase db(dir.File("many.lym"));
    const ImportResult r = ImportGis(dir.File("many.geojson"), db, world, view, canvas, "name",
                                     [&](int64_t done, int64_t total) {
                                         calls.push_back({done, total});
                                         // True on the first call and false on the second, which
                                         // cancels. Progress is reported after every 64 features,
                                         // so the import stops with 128 of the 200 points stored.
                                         return calls.size() < 2;
                                     });
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(calls, (std::vector<std::pair<int64_t, int64_t>>{{64, 200}, {128, 200}}));
    EXPECT_EQ(r.Stored, 128);
    EXPECT_EQ(db.Count(), 128) << "what was stored stays";
    EXPECT_NE(ImportSummary(r, "many.geojson").find("cancelled"), std::string::npos);
}

TEST_F(GisImport, ExtentAndFittingTheUserCoordinates) {
    const std::string geojson = dir.File("far.geojson");
    test::WriteFileBytes(geojson, R"J({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[-170.5,-60],[175,80]]}}]})J");
    const GisSource src = InspectGis(geojson);
    ASSERT_TRUE(src.HasExtent);
    EXPECT_EQ(src.FeatureCount, 1);
    EXPECT_DOUBLE_EQ(src.Extent.MinX, -170.5);
    EXPECT_DOUBLE_EQ(src.Extent.MaxY, 80);
    EXPECT_FALSE(ExtentInsideWorld(world, src.Extent)) << "negative user coordinates lie outside";
    // Changes world in place, so it has to run before Import, which converts the coordinates
    // through the same object.
    FitUserCoordinates(world, src.Extent);
    EXPECT_TRUE(ExtentInsideWorld(world, src.Extent));
    const auto objs = Import(geojson);
    ASSERT_EQ(objs.size(), 1u);
    TMapDatabase db(dir.File("out1.lym"));
    std::unique_ptr<TMapObj> o;
    ASSERT_TRUE(db.LoadObject(1, o));
    const auto [x, y] = world.UserFromWorld(o->GetNode(1).X, o->GetNode(1).Y);
    // The trip through world coordinates may round, hence a tolerance instead of equality.
    EXPECT_NEAR(x, -170.5, 1e-5);
    EXPECT_NEAR(y, -60, 1e-5);
    EXPECT_THROW(InspectGis(dir.File("missing.geojson")), EConvertError);
}

} // namespace
} // namespace tsy
