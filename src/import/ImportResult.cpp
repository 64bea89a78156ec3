#include "import/ImportResult.h"

namespace tsy {

namespace {
std::string Count(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
} // namespace

std::string ImportSummary(const ImportResult& r, const std::string& fileName) {
    std::string s = "Imported " + Count(r.Stored, "object", "objects") + " from " + fileName + ".";
    const int skipped = r.Dropped + r.Unsupported + r.Empty;
    if (skipped > 0) {
        s += "\nSkipped " + std::to_string(skipped) + ":";
        if (r.Unsupported)
            s += "\n  " + Count(r.Unsupported, "feature", "features") + " of a kind the map cannot show";
        if (r.Empty) s += "\n  " + Count(r.Empty, "feature", "features") + " without points";
        if (r.Dropped)
            s += "\n  " + Count(r.Dropped, "object", "objects") + " for which the layer had no room";
    }
    if (r.Holes) s += "\n" + Count(r.Holes, "hole", "holes") + " of polygons kept as outlines without fill.";
    if (r.Split)
        s +=
            "\n" + Count(r.Split, "geometry", "geometries") + " of more than 8,191 points split into pieces.";
    if (r.StoppedAtText) s += "\nThe import stopped at a text object without a quoted text.";
    if (r.Cancelled) s += "\nThe import was cancelled; the objects before it stay.";
    return s;
}

} // namespace tsy
