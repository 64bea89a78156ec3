#pragma once
// The map window's host for benchmarks: a world and nothing else.
#include "mapwindow/MapHost.h"
#include "world/World.h"

namespace bench {

class Host : public tsy::TMapHost {
  public:
    tsy::Tworld world;
    tsy::Tworld& World() override { return world; }
    void PerformBackJump() override {}
};

} // namespace bench
