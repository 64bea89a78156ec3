#pragma once
// The sample campaign's old chart: a small parchment picture of the region, drawn pixel by
// pixel so it comes out the same on every machine, and written as an 8-bit Windows bitmap.
#include <string>
#include <vector>

namespace tsy::campaign {

struct ChartPoint {
    double X = 0, Y = 0; // picture pixels, fractions allowed
};

// Draws the chart of a coast (the land as one polygon, in picture pixels) with waves, a
// frame and a compass rose at (roseX, roseY), and writes it to fileName.
void WriteChart(const std::string& fileName, int width, int height, const std::vector<ChartPoint>& land,
                double roseX, double roseY);

} // namespace tsy::campaign
