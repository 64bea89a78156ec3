/*
 * Checks the world model in memory: its defaults, the two layer lists, coordinate conversion, unit
 * names and the lookup of layer files. Map and backdrop layers share MapLayers, notes and images
 * share OtherLayers, and DrawingLayer is an index into the first list that adding and removing
 * must keep in step. The tests change the world through AddLayer, RemoveLayer and Clear and then
 * read the lists and the recorded dialogs. The current style and the layer search path lie outside
 * the world object, so the fixture resets them.
 */
#include "world/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "world/Backdrop.h"

namespace tsy {
namespace {

class WorldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetDrawingState();
        ResetLayerSearchPath();
    }
    void TearDown() override { ResetLayerSearchPath(); }
    test::ScriptedDialogs dialogs;
    Tworld world;
};

TEST_F(WorldTest, StartsWithTheDefaults) {
    EXPECT_EQ(world.MapLayers.Count(), 0);
    EXPECT_EQ(world.OtherLayers.Count(), 0);
    EXPECT_EQ(world.ScaleX, 1.0);
    EXPECT_EQ(world.ScaleY, -1.0);
    EXPECT_EQ(world.OffsetX, 0.0);
    // Together with the Y scale of -1 this flips the axis: world 0 is user 250000000, and world
    // 250000000 is user 0.
    EXPECT_EQ(world.OffsetY, 250000000.0);
    EXPECT_EQ(world.UnitKind, 0);
    EXPECT_EQ(world.DrawingLayer, -1);
    EXPECT_EQ(world.SurfaceColour, 0x00FF0000);
    EXPECT_EQ(world.AboveColour, 0x00FFFFFF);
    EXPECT_EQ(world.BelowColour, 0x00808080);
    EXPECT_EQ(world.GridSize, 25000000);
    EXPECT_EQ(world.GridType, 0);
    EXPECT_FALSE(world.GridOn);
    EXPECT_EQ(LayerSearchPath, "");

    // A new map layer copies font name, style and colour from the current style but not the size:
    // 14 is set here, and the label font still has 10.
    CurrentStyle.Text.FontName = "Arial";
    CurrentStyle.Text.FontColor = 0x123456;
    CurrentStyle.Text.FontStyle = fsItalic;
    CurrentStyle.Text.FontSize = 14;
    TMapLayer map;
    EXPECT_EQ(map.Kind, lkMap);
    EXPECT_EQ(map.MinZoom, 0);
    EXPECT_EQ(map.MaxZoom, WorldMax);
    EXPECT_FALSE(map.AutoLabel);
    EXPECT_EQ(map.LabelFont, (TLayerFont{"Arial", 10, fsItalic, 0x123456}));
    EXPECT_EQ(TBackdropLayer().Kind, lkBackdrop);
    EXPECT_EQ(TNoteLayer().Kind, lkNote);
    EXPECT_EQ(TImageLayer().Kind, lkImage);
}

TEST_F(WorldTest, AddsLayersInTheirPlaces) {
    EXPECT_EQ(world.AddLayer("a.lym", std::make_unique<TMapLayer>()), 0);
    // The new map layer pushes a.lym to index 1. DrawingLayer stays 0 and so now means b.lym.
    EXPECT_EQ(world.AddLayer("b.lym", std::make_unique<TMapLayer>()), 0);
    EXPECT_EQ(world.DrawingLayer, 0);
    // A backdrop goes to the end of MapLayers, behind the map layers, and leaves the drawing layer
    // alone.
    EXPECT_EQ(world.AddLayer("c.lyb", std::make_unique<TBackdropLayer>()), 2);
    EXPECT_EQ(world.DrawingLayer, 0);
    // The returned index counts within the layer's own list, so it starts again at 0 here.
    EXPECT_EQ(world.AddLayer("n.lyn", std::make_unique<TNoteLayer>()), 0);
    EXPECT_EQ(world.AddLayer("i.gif", std::make_unique<TImageLayer>()), 1);
    ASSERT_EQ(world.MapLayers.Count(), 3);
    EXPECT_EQ(world.MapLayers.Strings(0), "b.lym");
    EXPECT_EQ(world.MapLayers.Strings(1), "a.lym");
    EXPECT_EQ(world.MapLayers.Strings(2), "c.lyb");
    EXPECT_EQ(world.OtherLayers.Strings(1), "i.gif");
    EXPECT_TRUE(dialogs.Messages.empty());

    // The same file again, in any case, or the same object: a warning and nothing added.
    EXPECT_EQ(world.AddLayer("A.LYM", std::make_unique<TMapLayer>()), 0);
    // The name is new, so it is the object that gives the match. The 0 returned for a duplicate is
    // not its position: this one stands at index 2, and a.lym at 1.
    EXPECT_EQ(world.AddLayer("x.lym", std::unique_ptr<TLayer>(world.MapLayers.Objects(2))), 0);
    EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"This Layer already part of the world",
                                                         "This Layer already part of the world"}));
    EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Warning);
    EXPECT_EQ(dialogs.Messages[0].Buttons, unsigned{mbOK});
    EXPECT_EQ(world.MapLayers.Count(), 3);
    EXPECT_EQ(world.MapLayers.Strings(2), "c.lyb");
}

TEST_F(WorldTest, AddedMapLayerTakesTheZoomRangeOfItsFile) {
    test::TempDir dir;
    const std::string name = dir.File("zoom.lym");
    {
        // The inner block ends the database object's life before AddLayer reads the file.
        TMapDatabase db(name);
        db.SetMinZoom(40);
        db.SetMaxZoom(9000);
        db.Close();
    }
    world.AddLayer(name, std::make_unique<TMapLayer>());
    const auto* layer = static_cast<TMapLayer*>(world.MapLayers.Objects(0));
    EXPECT_EQ(layer->MinZoom, 40);
    EXPECT_EQ(layer->MaxZoom, 9000);
    // Both ends of the zoom range count as shown.
    EXPECT_TRUE(layer->ShownAtZoom(40));
    EXPECT_TRUE(layer->ShownAtZoom(9000));
    EXPECT_FALSE(layer->ShownAtZoom(9001));

    // A file that is no map layer: the store's warning, and the world stays as it was.
    test::WriteFileBytes(dir.File("bad.lym"), std::string(5000, 'x'));
    // The dialog has already told the user, so the error thrown is EAbort. The count of 1 below
    // shows that the layer was not added.
    EXPECT_THROW(world.AddLayer(dir.File("bad.lym"), std::make_unique<TMapLayer>()), EAbort);
    EXPECT_EQ(world.MapLayers.Count(), 1);
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"This file is NOT a Tessany map file"});
}

TEST_F(WorldTest, RemovingLayersMovesTheDrawingLayer) {
    world.AddLayer("back.lyb", std::make_unique<TBackdropLayer>());
    world.AddLayer("a.lym", std::make_unique<TMapLayer>());
    world.AddLayer("b.lym", std::make_unique<TMapLayer>());
    world.AddLayer("n.lyn", std::make_unique<TNoteLayer>());
    // MapLayers: b, a, back.
    world.DrawingLayer = 1;
    // Names match in any case. The result is an index in OtherLayers, so the drawing layer does
    // not move.
    EXPECT_EQ(world.RemoveLayer("N.LYN"), 0);
    EXPECT_EQ(world.DrawingLayer, 1);
    EXPECT_EQ(world.RemoveLayer("nothing.lym"), -1);
    EXPECT_EQ(world.DrawingLayer, 1);
    // The drawing layer itself is removed, and the index steps down from 1 to 0, which is b.lym.
    EXPECT_EQ(world.RemoveLayer("A.lym"), 1);
    EXPECT_EQ(world.DrawingLayer, 0);
    EXPECT_EQ(world.RemoveLayer("b.lym"), 0);
    // A backdrop is still at index 0, yet the drawing layer becomes -1: it does not pass to a
    // backdrop.
    EXPECT_EQ(world.DrawingLayer, -1);
    ASSERT_EQ(world.MapLayers.Count(), 1);
    EXPECT_EQ(world.MapLayers.Strings(0), "back.lyb");
}

TEST_F(WorldTest, ClearKeepsTheSettings) {
    world.AddLayer("a.lym", std::make_unique<TMapLayer>());
    world.AddLayer("n.lyn", std::make_unique<TNoteLayer>());
    world.ScaleX = 3;
    world.UnitKind = 4;
    world.GridOn = true;
    // Empties both lists and drops the drawing layer; scale, unit and grid stay for the layers to
    // come.
    world.Clear();
    EXPECT_EQ(world.MapLayers.Count(), 0);
    EXPECT_EQ(world.OtherLayers.Count(), 0);
    EXPECT_EQ(world.DrawingLayer, -1);
    EXPECT_EQ(world.ScaleX, 3);
    EXPECT_EQ(world.UnitKind, 4);
    EXPECT_TRUE(world.GridOn);
}

TEST_F(WorldTest, ConvertsBetweenWorldAndUserCoordinates) {
    EXPECT_EQ(world.UserFromWorld(0, 0), (std::pair<double, double>{0, 250000000}));
    EXPECT_EQ(world.UserFromWorld(WorldMax, WorldMax), (std::pair<double, double>{250000000, 0}));
    for (int32_t v : {0, 1, 12345, 99999999, WorldMax}) {
        // Running Y against X checks both axes in one pass, including 0 and WorldMax on each.
        const auto [ux, uy] = world.UserFromWorld(v, WorldMax - v);
        EXPECT_EQ(world.WorldFromUser(ux, uy), (std::pair<int32_t, int32_t>{v, WorldMax - v}));
    }
    world.ScaleX = 0.5;
    world.OffsetX = 10;
    // User is world times scale plus offset: 4 * 0.5 + 10 = 12. The way back is (user - offset) /
    // scale, rounded.
    EXPECT_EQ(world.UserFromWorld(4, 0).first, 12);
    // Halves go to the even neighbour.
    EXPECT_EQ(world.WorldFromUser(10.25, 0).first, 0);
    // (10.75 - 10) / 0.5 is 1.5, which goes to 2, while the 0.5 from 10.25 goes to 0. The negative
    // side mirrors this: -0.5 gives 0 and -1.5 gives -2.
    EXPECT_EQ(world.WorldFromUser(10.75, 0).first, 2);
    EXPECT_EQ(world.WorldFromUser(9.75, 0).first, 0);
    EXPECT_EQ(world.WorldFromUser(9.25, 0).first, -2);
    // Beyond the 32-bit range the result stops at its ends.
    EXPECT_EQ(world.WorldFromUser(1e300, 0).first, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(world.WorldFromUser(-1e300, 0).first, std::numeric_limits<int32_t>::min());
    // NaN lies at neither end of the range, so it has a result of its own, 0.
    EXPECT_EQ(world.WorldFromUser(std::nan(""), 0).first, 0);
    // A zero scale (equal minimum and maximum in the dialog) maps every value to 0.
    world.ScaleX = 0;
    world.ScaleY = 0;
    // A plain division would give minus infinity here and stop at the lowest integer. The next
    // line has 0 / 0, which would be NaN.
    EXPECT_EQ(world.WorldFromUser(5, -7), (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(world.WorldFromUser(10, 250000000), (std::pair<int32_t, int32_t>{0, 0}));
}

TEST_F(WorldTest, NamesTheUnits) {
    // The position in this list is the unit kind, 0 to 8. Kind 9 takes UnitName instead, and 10
    // lies past the last kind and gives an empty text.
    const char* expected[] = {"m", "km", "cm", "ft", "yards", "M", "Leagues", "parsecs", "ly"};
    for (int k = 0; k < 9; ++k) {
        world.UnitKind = static_cast<uint8_t>(k);
        EXPECT_EQ(world.UnitAbbreviation(), expected[k]);
    }
    EXPECT_STREQ(UnitLongNames[0], "Metres");
    EXPECT_STREQ(UnitLongNames[8], "lightyears");
    world.UnitName = "hexes";
    world.UnitKind = 9;
    EXPECT_EQ(world.UnitAbbreviation(), "hexes");
    world.UnitKind = 10;
    EXPECT_EQ(world.UnitAbbreviation(), "");
}

TEST_F(WorldTest, ResolvesLayerFilesThroughTheSearchPath) {
    test::TempDir worldDir, progDir;
    test::WriteFileBytes(worldDir.File("Castle.LYM"), "x");
    test::WriteFileBytes(progDir.File("coast.lym"), "x");
    // The same name, apart from case, is in both folders, so the lookups below show that the
    // world's folder comes first.
    test::WriteFileBytes(progDir.File("castle.lym"), "x");
    files::SetProgramDir(progDir.Path());
    SetLayerSearchPathFor(worldDir.File("w.wld"));
    EXPECT_EQ(LayerSearchPath, worldDir.Path() + "/;" + progDir.Path() + "/");

    // A full path that exists is taken as it stands, without a search.
    EXPECT_EQ(ResolveLayerFile(progDir.File("coast.lym")), progDir.File("coast.lym"));
    // The folder part is cut off at a backslash, a drive colon or a slash. The bare name is then
    // searched in any case, and the result has the spelling found on disk.
    EXPECT_EQ(ResolveLayerFile("C:\\MAPS\\CASTLE.LYM"), worldDir.File("Castle.LYM"));
    EXPECT_EQ(ResolveLayerFile("D:castle.lym"), worldDir.File("Castle.LYM"));
    EXPECT_EQ(ResolveLayerFile("/elsewhere/maps/COAST.lym"), progDir.File("coast.lym"));
    EXPECT_EQ(ResolveLayerFile("/elsewhere/none.lym"), "");
    EXPECT_EQ(ResolveLayerFile(""), "");
    // Nothing is left after the last backslash, so there is no name to search for.
    EXPECT_EQ(ResolveLayerFile("C:\\MAPS\\"), "");

    // The world beside the program: its folder once.
    SetLayerSearchPathFor(progDir.File("w.wld"));
    EXPECT_EQ(LayerSearchPath, progDir.Path() + "/");
    // TearDown in this fixture does not reset the program folder, so the test does it before its
    // temporary folder goes away.
    files::SetProgramDir("");
}

} // namespace
} // namespace tsy
