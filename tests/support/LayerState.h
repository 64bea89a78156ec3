#pragma once
// What a user can see of a map layer, for comparing a layer before and after a change: its
// header, every index entry, the record of every live object and the links of its hot spots.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "mapstore/MapDatabase.h"

namespace tsy {
class Tworld;
}

namespace tsy::test {

struct LayerState {
    TMapFileHeader Header;
    std::vector<TObjEntry> Entries;
    std::vector<std::string> Records;                         // "" for a dead entry
    std::vector<std::vector<std::pair<int, uint16_t>>> Links; // kind and value of each link
    bool operator==(const LayerState&) const = default;
};

// For failure messages: the count and each entry's kind, position and record size.
void PrintTo(const LayerState& state, std::ostream* os);

// The state of layer; scratch is a file the records are written out to.
LayerState ReadLayerState(const std::string& layer, const Tworld& world, const std::string& scratch);

} // namespace tsy::test
