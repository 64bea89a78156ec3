#pragma once
// Fractal roughening of a stretch of a line or region with pieces of a real coastline from
// the seed file "coast.lib" beside the program.
#include <cstdint>
#include <string>

#include "mapstore/MapObj.h"
#include "platform/System.h"

namespace tsy {

// Kept from run to run while the program runs; never saved.
struct TFractalSettings {
    int FractalPoints = 10;    // total number of points to insert along the range
    int FractalSampleRate = 1; // shown and kept; no other effect
    int FractalScale = 4;      // amplitude damping
    int FractalSpan = 0;       // node span of the previous run
};
extern TFractalSettings FractalSettings;
void ResetFractalSettings();

// Proposes FractalPoints for the span between nodes a and b (a new span gets
// clamp(200 div span, 2, 50) x span; the same span keeps the previous value). False when
// a = b: there is nothing to do.
bool ProposeFractalPoints(TFractalSettings& s, int a, int b);

constexpr const char* FractalTooManyPointsText = "Object has too many points to interpolate further.";

enum class FractalOutcome {
    Done,          // points inserted; nodeIndex and joinNode still mark the range's ends
    Nothing,       // a = b, or no points to insert
    TooManyPoints, // the warning was shown; nothing changed
    NoSeed,        // the seed file or the chosen seed could not be read; nothing changed
};

// The seed file's path: "coast.lib" in the program's directory.
std::string FractalSeedFile();

// Replaces every edge between nodes nodeIndex and joinNode of obj (a line or region with
// absolute points, as in node editing) by a damped piece of a seed line of seedFile.
// nodeIndex and joinNode are updated so that they still name the two end nodes.
// Throws what the seed file's store throws (EAbort after its own message).
FractalOutcome FractalInterpolate(TMapObj& obj, int& nodeIndex, int& joinNode, TFractalSettings& s,
                                  const std::string& seedFile, RandomSource& rng);

} // namespace tsy
