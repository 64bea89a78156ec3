#pragma once
// The sample campaign "The Saltmarch Coast": a region world with a town plan, a note layer,
// hot spots and an old chart as backdrop, and a two-level barrow reached by a world link.
// Everything is written through the program's own stores, so the files can be made again.
#include <string>
#include <vector>

namespace tsy::campaign {

// The world that opens the campaign, and every file WriteCampaign makes, by bare name.
extern const char* const RegionWorldName;
extern const char* const DungeonWorldName;
std::vector<std::string> CampaignFiles();

// Writes the campaign into folder outDir (which must exist), replacing the files of an
// earlier run. coastLib is the program's coast.lib, from which the coastline is borrowed.
void WriteCampaign(const std::string& outDir, const std::string& coastLib);

} // namespace tsy::campaign
