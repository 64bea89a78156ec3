// Export of a layer as MIF, GeoJSON and GeoPackage, and the import of what was written: the
// same objects come back, and GDAL's own reader sees the same features.
#include "gisio/GisExport.h"

#include <gtest/gtest.h>

#include "Describe.h"
#include "gisio/GisImport.h"
#include "import/MifExport.h"
#include "import/MifImport.h"
#include "mapstore/MapDatabase.h"
#include "platform/RecordingCanvas.h"
#include "support/Commands.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "world/World.h"

namespace tsy {
namespace {

// Each test gets its own temporary directory, in which SetUp writes source.lym with seven objects.
// The tests export that layer, import the result into a second layer and compare the two as text.
class GisExport : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip returns from SetUp, so without ogrinfo no layer is made and gtest does not run
        // the test body.
        if (!test::HaveProgram("ogrinfo")) GTEST_SKIP() << "gdal-bin is not installed";
        ResetDrawingState();
        // 0..400000 x 0..200000 with Y growing upwards, as a user would set them.
        world.SetUserCoordinates(0, 0, 400000, 200000, true);
        MakeLayer();
    }
    void TearDown() override { ResetDrawingState(); }

    // Sets the fields all kinds share and stores the object. A label or a symbol gets its single
    // point here, taken from Bounds or Anchor, so the caller must have filled those first; the
    // other kinds arrive with their geometry complete.
    void Add(TMapDatabase& db, TMapObj& o, const std::string& name, int8_t level, bool gm) {
        o.Name = name;
        o.Entry.Level = level;
        o.Entry.GMOnly = gm;
        if (o.Kind() == okLabel) o.AddPoint({o.Entry.Bounds.Left, o.Entry.Bounds.Top}, canvas, view);
        if (o.Kind() == okSymbol) o.AddPoint(o.Entry.Anchor, canvas, view);
        db.AddObject(o);
    }
    TLongPoint W(double x, double y) const {
        const auto [wx, wy] = world.WorldFromUser(x, y);
        return {wx, wy};
    }

    // One object of every kind, on several levels, one of them for the GM only.
    void MakeLayer() {
        TMapDatabase db(source);
        TMapSymbol sym;
        sym.Entry.Anchor = W(1000, 2000);
        sym.Shape = shSquare, sym.Size = 4, sym.Color = 0x0000FF;
        Add(db, sym, "Well", 0, false);
        TMapRect rect;
        // Two opposite corners: with user Y growing upwards, 9000 is the top edge and 4000 the
        // bottom.
        rect.AddPoint(W(3000, 9000), canvas, view);
        rect.AddPoint(W(8000, 4000), canvas, view);
        rect.Pen = {2, psDash, 0x00FF00}, rect.Fill = {bsCross, 0, 0xFF0000};
        Add(db, rect, "Keep", 2, true);
        TMapLabel label;
        label.Entry.Bounds.Left = W(5000, 5000).X, label.Entry.Bounds.Top = W(5000, 5000).Y;
        label.Entry.Anchor = W(5000, 5000);
        label.FontName = "Arial", label.FontSize = 14, label.FontStyle = fsItalic, label.FontColor = 0x123456;
        // The name holds a byte outside ASCII and two quotes, and the level is negative, so text
        // encoding, quoting and the sign of the level all have to survive the export. The space
        // after \xE9 also ends the hex escape.
        Add(db, label, "Caf\xE9 \"Rest\"", -1, false);
        TMapLine line;
        for (auto [x, y] : {std::pair{100.0, 100.0}, {2500, 300}, {7000, 12000}})
            line.AddPoint(W(x, y), canvas, view);
        line.Pen = {3, psDot, 0xFF00FF};
        Add(db, line, "Road", 0, false);
        TMapRegion region;
        for (auto [x, y] : {std::pair{20000.0, 20000.0}, {30000, 20000}, {30000, 30000}, {20000, 20000}})
            region.AddPoint(W(x, y), canvas, view);
        region.Pen = {1, psSolid, 0}, region.Fill = {bsSolid, 0, 0x20A040};
        Add(db, region, "Lake", 5, false);
        TMapMarker marker;
        marker.Entry.Anchor = W(15000, 15000);
        marker.TakeCurrentStyle(view);
        // Set after TakeCurrentStyle, so that these two values stand whatever the current style
        // brings.
        marker.LibIndex = 1, marker.IconIndex = 7;
        Add(db, marker, "Tower", 0, true);
        TMapMarkerScaled scaled;
        scaled.Entry.Bounds = {W(40000, 50000).X, W(40000, 50000).Y, W(41000, 49000).X, W(41000, 49000).Y};
        scaled.Entry.Anchor = {(scaled.Entry.Bounds.Left + scaled.Entry.Bounds.Right) / 2,
                               (scaled.Entry.Bounds.Top + scaled.Entry.Bounds.Bottom) / 2};
        scaled.LibIndex = 255, scaled.IconIndex = 0, scaled.IconFile = "castle.ico";
        Add(db, scaled, "Castle", 0, false);
    }

    // Describes the live objects of a layer in entry order, counting from 1; entries that do not
    // load or are not live are left out. Since the order is kept, comparing two results also
    // compares the order of the objects.
    std::vector<std::string> Objects(const std::string& layer) {
        std::vector<std::string> v;
        TMapDatabase db(layer);
        for (uint16_t n = 1; n <= db.Count(); ++n) {
            std::unique_ptr<TMapObj> o;
            if (db.LoadObject(n, o) && o->Entry.Live()) v.push_back(Describe(*o));
        }
        return v;
    }

    test::TempDir dir;
    test::ScriptedDialogs ui;
    Tworld world;
    TViewTransform view;
    RecordingCanvas canvas;
    // The initialiser uses dir, which must therefore stay declared above this member.
    std::string source = dir.File("source.lym");
};

TEST_F(GisExport, GeoJsonAndGeoPackageGiveBackEveryObjectWhole) {
    const auto want = Objects(source);
    ASSERT_EQ(want.size(), 7u);
    for (const char* name : {"out.geojson", "out.gpkg"}) {
        SCOPED_TRACE(name);
        const std::string out = dir.File(name);
        {
            // The inner scope ends the database object before the exported file and the layer are
            // read again below.
            TMapDatabase db(source);
            EXPECT_EQ(ExportGis(db, world, out), 7);
        }
        const std::string back = dir.File(std::string(name) + ".lym");
        {
            TMapDatabase db(back);
            const ImportResult r = ImportGis(out, db, world, view, canvas, "name");
            EXPECT_EQ(r.Stored, 7);
        }
        EXPECT_EQ(Objects(back), want);
    }
    // GDAL's reader sees the names and the user coordinates.
    const std::string info = test::CommandOutput("ogrinfo -al '" + dir.File("out.geojson") + "'");
    EXPECT_NE(info.find("Feature Count: 7"), std::string::npos) << info;
    EXPECT_NE(info.find("name (String) = Road"), std::string::npos);
    // These are the numbers MakeLayer passed to W, so the export has turned world coordinates back
    // into user coordinates.
    EXPECT_NE(info.find("LINESTRING (100 100,2500 300,7000 12000)"), std::string::npos) << info;
    EXPECT_NE(info.find("POINT (1000 2000)"), std::string::npos);
}

TEST_F(GisExport, MifGivesBackItsKindsAndOthersReadIt) {
    const std::string mif = dir.File("out.mif");
    {
        TMapDatabase db(source);
        EXPECT_EQ(ExportMif(db, world, mif), 7);
    }
    const std::string back = dir.File("back.lym");
    {
        TMapDatabase db(back);
        CurrentLevel = 9; // the file's levels win over the current one
        ImportMif(mif, db, world, view, canvas);
    }
    auto want = Objects(source);
    const auto got = Objects(back);
    ASSERT_EQ(got.size(), 7u);
    // The flag is not a MIF clause, quotes cannot stand in a MIF text, and markers come back
    // as symbols at their anchor.
    for (size_t i = 0; i < 5; ++i) {
        std::string w = want[i];
        // The digit right after " G" is set to 0: for Keep, " L2 G1:" becomes " L2 G0:". Keep is
        // the one object among these five with the flag set, and none of their names holds a " G"
        // that would be found first.
        w.replace(w.find(" G") + 2, 1, "0");
        for (char& c : w)
            if (c == '"') c = '\'';
        EXPECT_EQ(got[i], w);
    }
    // Tower was stored as a marker with the flag set; it comes back with G0 and as kind 0, a
    // symbol. The sixteen characters end at the colon, so its coordinates and style are not
    // compared.
    EXPECT_EQ(got[5].substr(0, 16), "0 'Tower' L0 G0:");
    const std::string info = test::CommandOutput("ogrinfo -al '" + mif + "'");
    EXPECT_NE(info.find("Feature Count: 7"), std::string::npos) << info;
    EXPECT_NE(info.find("name (String) = Road"), std::string::npos);
    EXPECT_NE(info.find("LINESTRING (100 100,2500 300,7000 12000)"), std::string::npos) << info;
    EXPECT_NE(info.find("level (Integer) = 5"), std::string::npos);
}

} // namespace
} // namespace tsy
