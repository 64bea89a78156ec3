#pragma once
// A main window stand-in for map window tests: the world and a count of Back Jumps.
#include <memory>
#include <string>

#include "mapwindow/Map.h"
#include "mapwindow/MapHost.h"
#include "support/GuiDriver.h"
#include "support/TempDir.h"
#include "world/World.h"

namespace tsy::test {

class TestHost : public TMapHost {
public:
    Tworld world;
    int backJumps = 0;
    int activations = 0;
    int closes = 0;
    Tworld& World() override { return world; }
    void PerformBackJump() override { ++backJumps; }
    void MapperActivated(TMapper*) override { ++activations; }
    void MapperClosed(TMapper*) override { ++closes; }

    // A map layer file holding one filled rectangle, added to the world (first, drawing layer).
    std::string AddRectLayer(const TempDir& dir, const std::string& name, TLongRect r, TColorRef32 fill,
                             int8_t level = 0) {
        const std::string file = dir.File(name);
        AddRectObject(file, r, fill, level);
        world.AddLayer(file, std::make_unique<TMapLayer>());
        return file;
    }
};

// A window whose client area is w x h, so the map area is (w - 17) x (h - 18).
inline std::unique_ptr<TMapper> NewMapper(TMapHost& host, int w, int h) {
    TMapperParams p;
    p.ClientWidth = w;
    p.ClientHeight = h;
    return std::make_unique<TMapper>(host, p);
}

} // namespace tsy::test
