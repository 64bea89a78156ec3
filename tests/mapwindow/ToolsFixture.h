#pragma once
// A map window on a world with an empty drawing layer, at ten world units per pixel from the
// world's top-left corner, with the tool state, the dialogs and the beep under the test's
// control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapTestHost.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/ToolState.h"
#include "platform/System.h"
#include "support/ScriptedDialogs.h"

namespace tsy::test {

class CountingServices : public Services {
public:
    int beeps = 0;
    void Beep() override { ++beeps; }
};

class StylesSpy : public TStylePaletteLink {
public:
    std::vector<std::string> calls;
    void ShowPage(const std::string& caption) override { calls.push_back("page " + caption); }
    void ShowPalette() override { calls.push_back("show");
        visible = true;
    }
    void HidePalette() override { calls.push_back("hide");
        visible = false;
    }
    bool PaletteVisible() const override { return visible; }
    bool visible = false;
    void RefreshSynced() override { calls.push_back("refresh"); }
};

class ToolsHostStub : public TestHost {
public:
    bool nameObjects = false;
    bool toolsShown = true, paletteShown = true;
    std::vector<std::string> calls;
    StylesSpy styles;
    bool NameObjectsOnCreate() override { return nameObjects; }
    bool ToolsShown() override { return toolsShown; }
    void SetToolsShown(bool s) override { toolsShown = s; }
    bool PaletteShown() override { return paletteShown; }
    void SetPaletteShown(bool s) override { paletteShown = s; }
    void ShowToolPalette(bool show) override { calls.push_back(show ? "show tools" : "hide tools"); }
    TStylePaletteLink* StylePalette() override { return &styles; }
    bool ExecuteGridDialog(Tworld&) override {
        calls.push_back("grid");
        return true;
    }
    void ExecuteLayerControl(TMapper*) override { calls.push_back("layer control"); }
};

class ToolsFixture : public ::testing::Test {
protected:
    static constexpr int Scale = 10; // world units per pixel

    TempDir dir;
    ToolsHostStub host;
    ScriptedDialogs dialogs;
    CountingServices services;
    std::string layer;
    std::unique_ptr<TMapper> w;
    std::unique_ptr<GuiDriver> gui;

    void SetUp() override {
        ResetDrawingState();
        tools::ResetToolState();
        SetPlatform(&services);
        host.world.SurfaceColour = 0x00FFFFFF; // white, so that inverted bands read black
        layer = dir.File("draw.lym");
        host.world.AddLayer(layer, std::make_unique<TMapLayer>());
        w = NewMapper(host, 417, 318); // a 400 x 300 map area
        w->View.ScaleNum = 417;
        w->View.ScaleDen = 417 * Scale;
        w->View.OriginX = w->View.OriginY = 0;
        w->InvalidateAll();
        gui = std::make_unique<GuiDriver>(*w);
        // Repaint now: a later repaint would wipe the inverted bands a test draws.
        gui->Surface();
    }
    void TearDown() override {
        gui.reset();
        w.reset();
        tools::ResetToolState();
        SetPlatform(nullptr);
    }

    static TLongPoint World(int x, int y) { return {x * Scale, y * Scale}; }
    // The live objects of the drawing layer.
    std::vector<std::unique_ptr<TMapObj>> Objects() {
        std::vector<std::unique_ptr<TMapObj>> live;
        for (auto& o : ReadLayerObjects(layer))
            if (o->Entry.Live()) live.push_back(std::move(o));
        return live;
    }
    // Objects written behind the window's back show after a repaint.
    void Repaint() {
        w->InvalidateAll();
        gui->Surface();
    }
    // The nodes of a stored line or region.
    static std::vector<TLongPoint> Nodes(const TMapObj& o) { return NodesOf(o); }
    // A click where the pointer already is, as a user makes it.
    void ClickAt(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
        gui->Move(x, y, Qt::NoButton, m);
        gui->Click(x, y, b, m);
    }
};

} // namespace tsy::test
