// MIF files as a real writer (ogr2ogr) writes them, imported whole, checked against what the
// writer's reader (ogrinfo) reports for the same file.
#include <gtest/gtest.h>

#include <sstream>

#include "import/MifImport.h"
#include "mapstore/MapDatabase.h"
#include "platform/Cp1252.h"
#include "platform/RecordingCanvas.h"
#include "support/Commands.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "world/World.h"

namespace tsy {
namespace {

// The point lists of a WKT geometry: every innermost parenthesised list, in order.
std::vector<std::vector<std::pair<double, double>>> WktParts(const std::string& wkt) {
    // Every '(' is paired with the nearest ')' after it. If the text between them holds another
    // '(', the pair is only a wrapper and gives no part. For "((0 0,1 1),(2 2,3 3))" the outermost
    // '(' is skipped and the two inner ones give two parts of two points each.
    std::vector<std::vector<std::pair<double, double>>> parts;
    size_t open = 0;
    while ((open = wkt.find('(', open)) != std::string::npos) {
        const size_t close = wkt.find(')', open);
        const std::string inner = wkt.substr(open + 1, close - open - 1);
        if (inner.find('(') == std::string::npos) {
            std::vector<std::pair<double, double>> pts;
            std::istringstream s(inner);
            std::string pair;
            while (std::getline(s, pair, ',')) {
                std::istringstream xy(pair);
                double x, y;
                // A piece that does not read as two numbers adds no point, so the part comes out
                // shorter instead of holding an unset x or y.
                if (xy >> x >> y) pts.push_back({x, y});
            }
            parts.push_back(pts);
        }
        // The search moves on by one character, not to the ')', because after a wrapper the next
        // '(' lies before the ')' just found.
        open = open + 1;
    }
    return parts;
}

// wkt keeps the whole geometry line, leading blanks included. A field stays empty when its line
// was not met.
struct Feature {
    std::string name;
    std::string wkt;
};

// "  name (String) = X" and the geometry line of every feature of `ogrinfo -al`.
std::vector<Feature> OgrinfoFeatures(const std::string& text) {
    std::vector<Feature> features;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A new record must exist before back() is used below. The layer summary ahead of the
        // first feature is passed over by the empty check.
        if (line.rfind("OGRFeature(", 0) == 0) features.emplace_back();
        if (features.empty()) continue;
        const std::string key = "  name (String) = ";
        if (line.rfind(key, 0) == 0) features.back().name = line.substr(key.size());
        // rfind with position 0 tests for a prefix, so "  POINT" does not match inside a
        // MULTIPOINT line.
        for (const char* kind :
             {"  POINT", "  MULTIPOINT", "  LINESTRING", "  MULTILINESTRING", "  POLYGON", "  MULTIPOLYGON"})
            if (line.rfind(std::string(kind) + " ", 0) == 0) features.back().wkt = line;
    }
    return features;
}

// A GeoJSON coordinate list of 9000 points, from [0,50] to [89990,50]. One map object holds at
// most 8191 nodes, so this line has to be split.
std::string LongLine() {
    std::string s = "[";
    for (int i = 0; i < 9000; ++i)
        s += (i ? "," : "") + std::string("[") + std::to_string(i * 10) + ",50]";
    return s + "]";
}

TEST(MifFromGdal, EveryPartOfEveryFeatureComesInAsTheWritersReaderSeesIt) {
    if (!test::HaveProgram("ogr2ogr")) GTEST_SKIP() << "gdal-bin is not installed";
    test::TempDir dir;
    test::ScriptedDialogs ui;
    // Names in UTF-8, as the writer leaves them in a file it calls "Neutral".
    test::WriteFileBytes(dir.File("in.geojson"), R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"C\u00f4te d'Ivoire"},"geometry":{"type":"MultiPolygon","coordinates":[
  [[[1000,1000],[5000,1000],[5000,5000],[1000,5000],[1000,1000]],[[2000,2000],[3000,2000],[3000,3000],[2000,2000]]],
  [[[7000,7000],[9000,7000],[9000,9000],[7000,7000]]]]}},
{"type":"Feature","properties":{"name":"\u20ac border"},"geometry":{"type":"MultiLineString","coordinates":[
  [[100,100],[200,200]],[[300,300],[400,400],[500,300]]]}},
{"type":"Feature","properties":{"name":"\u0395\u03bb\u03bb\u03ac\u03b4\u03b1"},"geometry":{"type":"Point","coordinates":[600,700]}},
{"type":"Feature","properties":{"name":"long"},"geometry":{"type":"LineString","coordinates":)" +
                                                     LongLine() + R"(}}]})");
    const std::string mif = dir.File("out.mif");
    ASSERT_TRUE(test::RunQuietly("ogr2ogr -f 'MapInfo File' -dsco FORMAT=MIF '" + mif + "' '" +
                                 dir.File("in.geojson") + "'"));
    const auto features = OgrinfoFeatures(test::CommandOutput("ogrinfo -al '" + mif + "'"));
    ASSERT_EQ(features.size(), 4u);

    Tworld world;
    world.ScaleY = 1; // user coordinates are world coordinates
    world.OffsetY = 0;
    RecordingCanvas canvas;
    ImportResult r;
    std::vector<std::unique_ptr<TMapObj>> objs;
    {
        // The layer is closed at the end of this block. The loaded objects are owned by objs and
        // are compared after that.
        TMapDatabase db(dir.File("in.lym"));
        r = ImportMif(mif, db, world, TViewTransform{}, canvas);
        for (uint16_t n = 1; n <= db.Count(); ++n) {
            std::unique_ptr<TMapObj> o;
            if (db.LoadObject(n, o)) objs.push_back(std::move(o));
        }
    }
    // Each polygon and section its own object; the long line in pieces that share their ends.
    size_t k = 0;
    // k runs on through all features, so objects must come in the order of the features and their
    // parts. One object too many or too few shifts every comparison after it.
    for (const Feature& f : features) {
        SCOPED_TRACE(f.wkt.substr(0, 40));
        const TObjKind kind = f.wkt.find("POLYGON") != std::string::npos ? okRegion
                              : f.wkt.find("POINT") != std::string::npos ? okSymbol
                                                                         : okLine;
        for (const auto& part : WktParts(f.wkt)) {
            std::vector<TLongPoint> got;
            // Takes objects until the part's points are all there: one for a ring or a point, two
            // for the long line. The check on k ends the loop when objects run out, and the
            // comparison below then fails.
            while (got.size() < part.size() && k < objs.size()) {
                const TMapObj& o = *objs[k++];
                EXPECT_EQ(o.Kind(), kind);
                EXPECT_EQ(o.Name, MixedUtf8ToCp1252(f.name));
                if (kind == okSymbol) {
                    got.push_back(o.Entry.Anchor);
                    continue;
                }
                // A later piece starts at node 2, as its node 1 repeats the last point already
                // taken. The long line gives 8191 nodes and then 809 of the second piece's 810,
                // together 9000.
                for (int i = got.empty() ? 1 : 2; i <= o.NodeCount; ++i)
                    got.push_back(o.GetNode(i));
            }
            std::vector<TLongPoint> want;
            for (auto [x, y] : part)
                want.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
            EXPECT_EQ(got, want);
        }
    }
    EXPECT_EQ(k, objs.size()) << "nothing more";
    // Three rings, two line sections, one point and the two pieces of the long line.
    EXPECT_EQ(objs.size(), 3u + 2u + 1u + 2u);
    EXPECT_EQ(objs[0]->Name, "C\xF4te d'Ivoire");
    EXPECT_EQ(objs[3]->Name, "\x80 border");
    // None of the six Greek letters exists in Windows-1252, so each becomes one question mark.
    EXPECT_EQ(objs[5]->Name, "??????");
    // The second ring, 2000 to 3000, lies within the first, 1000 to 5000, and so is stored without
    // a fill.
    EXPECT_EQ(static_cast<const TMapRegion&>(*objs[1]).Fill.Style, bsClear) << "the hole";
    EXPECT_EQ(r.Holes, 1);
    EXPECT_EQ(r.Split, 1);
    // Stored counts objects, not the four features.
    EXPECT_EQ(r.Stored, 8);
}

} // namespace
} // namespace tsy
