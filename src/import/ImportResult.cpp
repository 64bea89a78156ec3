/*
 * Builds the closing message of an import from its counters, leaving out the lines whose counter
 * is zero or flag is not set.
 */
#include "import/ImportResult.h"

namespace tsy {

namespace {
std::string Count(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
} // namespace

std::string ImportSummary(const ImportResult& r, const std::string& fileName) {
    std::string s = "Imported " + Count(r.Stored, "object", "objects") + " from " + fileName + ".";
    // The line break goes before each line, so the message ends without one.
    const auto line = [&s](const char* indent, const std::string& text) {
        s += '\n';
        s += indent;
        s += text;
    };
    // The three reasons add up to one headline, with details indented below it: Dropped 2 and
    // Empty 1 give "Skipped 3:" and two lines. Holes and split geometries were stored, so they are
    // not part of the sum.
    const int skipped = r.Dropped + r.Unsupported + r.Empty;
    if (skipped > 0) line("", "Skipped " + std::to_string(skipped) + ":");
    if (r.Unsupported)
        line("  ", Count(r.Unsupported, "feature", "features") + " of a kind the map cannot show");
    if (r.Empty) line("  ", Count(r.Empty, "feature", "features") + " without points");
    if (r.Dropped) line("  ", Count(r.Dropped, "object", "objects") + " for which the layer had no room");
    if (r.Holes) line("", Count(r.Holes, "hole", "holes") + " of polygons kept as outlines without fill.");
    if (r.Split)
        line("", Count(r.Split, "geometry", "geometries") + " of more than 8,191 points split into pieces.");
    if (r.StoppedAtText) line("", "The import stopped at a text object without a quoted text.");
    if (r.Cancelled) line("", "The import was cancelled; the objects before it stay.");
    return s;
}

} // namespace tsy
