// The map window's Layer > Import...: MIF through the program's reader, other formats through
// GDAL with the name field asked for and the user coordinates fitted on request.
#include <QImage>
#include <gtest/gtest.h>

#include "MapTestHost.h"
#include "lineops/Rescale.h"
#include "mapstore/MapDatabase.h"
#include "platform/RecordingCanvas.h"
#include "platform/System.h"
#include "support/Commands.h"
#include "support/GuiDriver.h"
#include "support/ScriptedDialogs.h"

namespace tsy::test {
namespace {

// Answers the map window's dialog calls from preset fields and records what each call was given,
// so a test sets the answers first, runs the command and then compares the proposals. The file
// name and message dialogs are played by ScriptedDialogs instead.
class ImportHost : public TestHost {
  public:
    // Index into the entries offered: 0 takes the first one, "(no names)" in the GeoJSON test, and
    // -1 stands for Cancel.
    int choose = 0;
    std::vector<std::string> chooserEntries;
    // Stays -1 until the chooser has been called.
    int chooserSelected = -1;
    int repaints = 0;
    int ChooseFromList(const std::string&, const std::string&, const std::vector<std::string>& entries,
                       int selected) override {
        chooserEntries = entries;
        chooserSelected = selected;
        return choose;
    }
    void RepaintMapWindows() override { ++repaints; }
    bool rescaleOK = true;
    TRescale proposed, answer;
    bool pictureOK = true;
    TPictureExport pictureProposed, picture;
    bool ExecutePictureExportDialog(TPictureExport& e) override {
        // The proposal is copied before the answer overwrites it, and on Cancel the caller's
        // settings are left as they came.
        pictureProposed = e;
        if (pictureOK) e = picture;
        return pictureOK;
    }
    bool ExecuteRescaleDialog(TRescale& r, const std::string&) override {
        proposed = r;
        if (rescaleOK) r = answer;
        return rescaleOK;
    }
};

class ImportExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The current level and style outlive a test, and the MIF test changes both, so each test
        // starts by resetting them.
        ResetDrawingState();
        host.world.SurfaceColour = 0xFFFFFF;
        // User coordinates equal to world ones near the top of the world.
        host.world.ScaleX = 1;
        host.world.ScaleY = 1;
        host.world.OffsetX = 0;
        host.world.OffsetY = 0;
    }
    std::string Layer(const std::string& name) {
        const std::string file = dir.File(name);
        // Opening and closing a database on the new name leaves an empty layer file on disk for
        // the world to list.
        TMapDatabase db(file);
        db.Close();
        host.world.AddLayer(file, std::make_unique<TMapLayer>());
        return file;
    }
    // The window belongs to the test's own scope, so it is destroyed before the host and the
    // directory, which are fixture members.
    std::unique_ptr<TMapper> Window() {
        auto m = NewMapper(host, 400, 300);
        // One world unit a pixel, just as with {1, 1, 0, 0, 0} in later tests, so world
        // coordinates can be used directly as pixel positions.
        m->View = {400, 400, 0, 0, 0};
        m->InvalidateAll();
        return m;
    }

    TempDir dir;
    ImportHost host;
    ScriptedDialogs ui;
};

TEST_F(ImportExportTest, MifGoesIntoTheDrawingLayerAndLeavesStyleAndLevel) {
    const std::string file = Layer("a.lym");
    const std::string mif = dir.File("coast.mif");
    // Pen width 3, the colour and level 5 all differ from the current settings made below, so a
    // value leaking out of the import would show.
    WriteFileBytes(mif, "Version 300\nData\nPline 3\n20 30\n100 30\n100 120\nPen (3,2,255)\nLevel (5)\n");
    auto m = Window();
    GuiDriver g(*m);
    // White before the import, so the colour found here afterwards can only come from the imported
    // line.
    EXPECT_EQ(g.Color(60, 30), 0xFFFFFF);
    CurrentLevel = -2;
    CurrentStyle.Line.Width = 1;
    // Taken after the width is set to 1, so the comparison covers that change too.
    const TLineStyle lineBefore = CurrentStyle.Line;
    const TFillStyle fillBefore = CurrentStyle.Fill;
    ui.FileNames.push_back(mif);
    m->Import1Click();
    ASSERT_EQ(ui.FileDialogs.size(), 1u);
    EXPECT_EQ(ui.FileDialogs[0].Title, "Import Filename");
    EXPECT_EQ(ui.FileDialogs[0].Filter.substr(0, 10), "Map files|");
    EXPECT_NE(ui.FileDialogs[0].Filter.find("Mapinfo exchange format|*.mif"), std::string::npos);
    EXPECT_NE(ui.FileDialogs[0].Filter.find("GeoPackage|*.gpkg"), std::string::npos);
    EXPECT_TRUE(ui.FileDialogs[0].MustExist);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Imported 1 object from coast.mif."}));
    EXPECT_TRUE(host.chooserEntries.empty()) << "MIF names come from its own clauses";
    EXPECT_EQ(CurrentLevel, -2);
    EXPECT_EQ(CurrentStyle.Line, lineBefore);
    EXPECT_EQ(CurrentStyle.Fill, fillBefore);
    EXPECT_EQ(host.repaints, 1);
    const auto objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(NodesOf(*objs[0]), (std::vector<TLongPoint>{{20, 30}, {100, 30}, {100, 120}}));
    // MIF writes colours with red in the high byte, so 255 is blue; the program keeps red in the
    // low byte, which makes blue 0xFF0000.
    EXPECT_EQ(static_cast<const TMapLine&>(*objs[0]).Pen.Color, 0xFF0000u);
    // The object took its level from the file while the view did not follow, so the view is set to
    // that level before the pixel is read.
    m->View.Level = objs[0]->Entry.Level;
    m->InvalidateAll();
    EXPECT_EQ(g.Color(60, 30), 0xFF0000);

    // A zoom range in the file becomes the layer's.
    WriteFileBytes(mif, "Zoom\n100 5000\nData\nPoint 50 50\n");
    ui.FileNames.push_back(mif);
    m->Import1Click();
    const auto& layer = static_cast<const TMapLayer&>(*host.world.MapLayers.Objects(0));
    EXPECT_EQ(layer.MinZoom, 100);
    EXPECT_EQ(layer.MaxZoom, 5000);
    // A second import into the same layer adds to it: the line from before and the new point.
    EXPECT_EQ(ReadLayerObjects(file).size(), 2u);

    // Without a drawing layer nothing is asked.
    host.world.DrawingLayer = -1;
    m->Import1Click();
    // Still the two dialogs of the earlier imports.
    EXPECT_EQ(ui.FileDialogs.size(), 2u);
}

TEST_F(ImportExportTest, GeoJsonAsksForTheNameFieldAndOffersToFitTheUserCoordinates) {
    const std::string file = Layer("a.lym");
    const std::string json = dir.File("towns.geojson");
    WriteFileBytes(json, R"J({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"id":1,"Name":"Oakham","alt":"Oak"},"geometry":{"type":"Point","coordinates":[-10,5]}},
{"type":"Feature","properties":{"id":2,"Name":"Elmstead","alt":"Elm"},"geometry":{"type":"Point","coordinates":[20,-7]}}]})J");
    auto m = Window();
    // Differs from the proposed entry 2, so the name "Oak" below shows that the answer is used and
    // not the proposal.
    host.choose = 3; // "alt"
    // Answers the question about fitting. With scale 1 and offset 0 the negative coordinates, down
    // to -10 and -7, lie outside the world.
    ui.Answers.push_back(ModalResult::Yes);
    m->ImportFile(json);
    EXPECT_EQ(host.chooserEntries, (std::vector<std::string>{"(no names)", "id", "Name", "alt"}));
    EXPECT_EQ(host.chooserSelected, 2) << "a field called name, in any case, is proposed";
    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.Messages[0].Text,
              "The data lies outside the world's user coordinates.\nFit the user coordinates to the data?");
    EXPECT_EQ(ui.Messages[1].Text, "Imported 2 objects from towns.geojson.");
    const auto objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[0]->Name, "Oak");
    // Anchors are whole world units, so going back through the fitted scale gives 20 and -7 only
    // to within rounding.
    const auto [x, y] = host.world.UserFromWorld(objs[1]->Entry.Anchor.X, objs[1]->Entry.Anchor.Y);
    EXPECT_NEAR(x, 20, 1e-4);
    EXPECT_NEAR(y, -7, 1e-4);

    // Cancelling the chooser imports nothing.
    host.choose = -1;
    m->ImportFile(json);
    // The same file again would have made four objects.
    EXPECT_EQ(ReadLayerObjects(file).size(), 2u);
}

TEST_F(ImportExportTest, RescaleProposesTheViewsMiddleAndMovesTheDrawingLayer) {
    const std::string file = host.AddRectLayer(dir, "a.lym", {20, 20, 60, 40}, 0xFF);
    auto m = Window();
    m->View = {1, 1, 0, 0, 0};
    // Scaling is about the centre and the move comes after: left (20 - 20) * 2 + 20 + 5 = 25,
    // right (60 - 20) * 2 + 20 + 5 = 105, bottom (40 - 20) * 2 + 20 = 60.
    host.answer.CentreX = 20, host.answer.CentreY = 20, host.answer.Scale = 2, host.answer.MoveX = 5;
    m->Rescale1Click();
    EXPECT_NEAR(host.proposed.CentreX, m->MapWidth() / 2, 1);
    EXPECT_NEAR(host.proposed.CentreY, m->MapHeight() / 2, 1);
    EXPECT_EQ(host.repaints, 1);
    auto objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->Entry.Bounds, (TLongRect{25, 20, 105, 60}));
    GuiDriver g(*m);
    // Column 100 lies right of the old edge at 60, so only the rescaled rectangle can colour it.
    EXPECT_EQ(g.Color(100, 50), 0xFF) << "drawn where it went";

    host.rescaleOK = false;
    m->Rescale1Click();
    // Applying the answer once more would have moved the left edge to 35 and the right one to 195.
    EXPECT_EQ(ReadLayerObjects(file)[0]->Entry.Bounds, (TLongRect{25, 20, 105, 60}))
        << "Cancel changes nothing";
}

TEST_F(ImportExportTest, APictureOfTheViewHasTheWindowsPixels) {
    host.AddRectLayer(dir, "a.lym", {20, 20, 60, 40}, 0xFF);
    const std::string gm = host.AddRectLayer(dir, "b.lym", {100, 50, 150, 90}, 0xFF00);
    {
        TMapDatabase db(gm);
        TObjEntry e;
        // The layer's only object has number 1.
        db.ReadEntry(1, e);
        e.GMOnly = 1;
        db.WriteEntry(1, e);
    }
    auto m = Window();
    m->View = {1, 1, 0, 0, 0};
    m->InvalidateAll();
    GuiDriver g(*m);
    // Cropped to the map area, because the picture is asked for in exactly that size.
    const QImage window = g.Surface().copy(0, 0, m->MapWidth(), m->MapHeight());

    const std::string png = dir.File("view.png");
    ui.FileNames.push_back(png);
    host.picture.Width = m->MapWidth();
    host.picture.Height = m->MapHeight();
    m->Export1Click();
    EXPECT_EQ(host.pictureProposed.Width, m->MapWidth()) << "the window's size is proposed";
    EXPECT_EQ(ui.FileDialogs.back().Title, "Export");
    QImage picture(QString::fromStdString(png));
    ASSERT_FALSE(picture.isNull());
    // Both are brought to one pixel format, so that only the colours are compared.
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), window.convertToFormat(QImage::Format_RGB32));

    // Twice the resolution, in player view: the GM's rectangle is left out.
    TPictureExport e;
    e.UseDpi = true;
    // Twice the 96 dots per inch that count as the window's size, so every picture position below
    // is double the world one.
    e.Dpi = 192;
    e.PlayerView = true;
    m->ExportPicture(png, e);
    picture.load(QString::fromStdString(png));
    ASSERT_EQ(picture.width(), 2 * m->MapWidth());
    // World point (40, 30). QImage pixels have red in the high byte, so the layer's 0xFF reads as
    // 0xFF0000 here.
    EXPECT_EQ(picture.pixel(80, 60) & 0xFFFFFF, 0xFF0000u) << "the red rectangle at twice the size";
    // World point (125, 70), the middle of the GM-only rectangle, where the surface colour must
    // show.
    EXPECT_EQ(picture.pixel(250, 140) & 0xFFFFFF, 0xFFFFFFu) << "no GM rectangle";
    EXPECT_FALSE(m->PlayerViewOn) << "the window keeps its view";
    EXPECT_EQ(m->View, (TViewTransform{1, 1, 0, 0, 0}));

    // The whole map in 200 x 100 pixels: both rectangles, the wider extent filling the width.
    e = {};
    e.WholeMap = true;
    e.Width = 200;
    e.Height = 100;
    m->ExportPicture(png, e);
    picture.load(QString::fromStdString(png));
    ASSERT_EQ(picture.size(), QSize(200, 100));
    EXPECT_EQ(picture.pixel(30, 10) & 0xFFFFFF, 0xFF0000u);
    // The rectangles together span 130 by 70 units. The height allows at most 100 / 70, about 1.43
    // pixels a unit, so the width takes at most 186 of 200 pixels and at least 7 stay free on each
    // side; column 3 is in that margin.
    EXPECT_EQ(picture.pixel(3, 50) & 0xFFFFFF, 0xFFFFFFu) << "the narrower side is centred";
    EXPECT_EQ(picture.pixel(180, 80) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(ImportExportTest, PdfAndSvgDrawingsKeepFiguresAsVectorsAndTextAsText) {
    const std::string file = host.AddRectLayer(dir, "a.lym", {20, 20, 60, 40}, 0xFF);
    {
        TMapDatabase db(file);
        TMapLabel label;
        label.Name = "Greyhallow";
        label.FontName = "DejaVu Sans";
        label.Entry.Bounds.Left = 100, label.Entry.Bounds.Top = 100;
        label.Entry.Anchor = {100, 100};
        // AddPoint needs a canvas and a view, and there is no window yet, so it gets a recording
        // canvas and a default view.
        RecordingCanvas c;
        label.AddPoint({100, 100}, c, TViewTransform{});
        db.AddObject(label);
    }
    auto m = Window();
    m->View = {1, 1, 0, 0, 0};
    TPictureExport e;
    e.Width = 300;
    e.Height = 200;
    const std::string svg = dir.File("map.svg");
    m->ExportPicture(svg, e);
    const std::string text = ReadFileBytes(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("viewBox=\"0 0 300 200\""), std::string::npos);
    EXPECT_NE(text.find(">Greyhallow</text>"), std::string::npos) << "the label as text";
    EXPECT_EQ(text.find("<image"), std::string::npos) << "no picture of the map inside";
    const std::string pdf = dir.File("map.pdf");
    e.UseDpi = true;
    e.Dpi = 300;
    m->ExportPicture(pdf, e);
    const std::string bytes = ReadFileBytes(pdf);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    // An embedded font program is listed under a key starting with /FontFile, whatever the font's
    // type.
    EXPECT_NE(bytes.find("/FontFile"), std::string::npos) << "text with its font, not a picture";
    EXPECT_EQ(bytes.find("/Subtype /Image"), std::string::npos);
    EXPECT_EQ(m->View, (TViewTransform{1, 1, 0, 0, 0}));
}

TEST_F(ImportExportTest, TheDrawingLayerGoesOutAsGisFiles) {
    host.AddRectLayer(dir, "a.lym", {20, 20, 60, 40}, 0xFF);
    auto m = Window();
    // The extension of the chosen name decides what Export1Click writes: these give the layer's
    // objects, while .png in the earlier test gave a picture.
    for (const char* name : {"a.geojson", "a.gpkg", "a.mif"}) {
        ui.FileNames.push_back(dir.File(name));
        m->Export1Click();
        EXPECT_EQ(ui.Texts().back(), std::string("Exported 1 object to ") + name + ".");
        EXPECT_TRUE(files::Exists(dir.File(name)));
    }
    // A MIF export is a pair of files, with the attribute rows in the .mid beside it.
    EXPECT_TRUE(files::Exists(dir.File("a.mid")));
    host.world.DrawingLayer = -1;
    m->ExportDrawingLayer(dir.File("b.geojson"));
    // Unlike the import, which stays silent without a drawing layer, the export says why nothing
    // was written.
    EXPECT_EQ(ui.Texts().back(), "There is no drawing layer to export.");
}

} // namespace
} // namespace tsy::test
