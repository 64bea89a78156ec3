// tessany-util fog FILE.FOG: prints a player display file: the display's settings and the
// fog areas of every level, in order (a later area wins where they overlap).
#include <cstdio>
#include <string>

#include "Commands.h"
#include "Printing.h"
#include "player/PlayerFile.h"

namespace tsy::util {
namespace {

// Prints one area on one line. The count is of points, not numbers, so a three-point polygon gives
// "corners 3:" and then six numbers, x before y. Any operation other than foReveal prints as hide,
// and any shape other than fsRectangle as polygon.
void PrintArea(int n, const TFogArea& a) {
    std::printf("  area %d %s %s corners %zu:", n, a.Op == foReveal ? "reveal" : "hide",
                a.Shape == fsRectangle ? "rectangle" : "polygon", a.Points.size());
    for (const TLongPoint& p : a.Points)
        std::printf(" %d %d", p.X, p.Y);
    std::printf("\n");
}

// The file is read in full before anything goes to standard output, so a damaged one leaves only
// the message on stderr. Other exception types pass through to the caller.
int Run(const std::vector<std::string>& args) {
    if (args.size() != 1) return UsageError("fog FILE.FOG");
    TPlayerFile f;
    try {
        f = ReadPlayerFile(args[0]);
    } catch (const EPlayerFileDamaged& e) {
        std::fprintf(stderr, "tessany-util: %s\n", e.what());
        return DamagedUnlessZero(args[0], 1);
    }
    const TPlayerDisplaySettings& d = f.Display;
    std::printf("fog %s\n", args[0].c_str());
    std::printf("display open %d pinned %d full-screen %d grid %d\n", d.Open, d.Pinned, d.FullScreen,
                d.GridShown);
    std::printf("fog-colour %s\n", Color(d.FogColour).c_str());
    const TViewTransform& v = d.PinnedView;
    std::printf("pinned-view %d %d %d %d level %d\n", v.ScaleNum, v.ScaleDen, v.OriginX, v.OriginY, v.Level);
    std::printf("window %d %d %d %d\n", d.Left, d.Top, d.Width, d.Height);
    std::printf("screen %s\n", Quoted(d.Screen).c_str());
    std::printf("levels %zu\n", f.Fog.Levels().size());
    for (const auto& [level, areas] : f.Fog.Levels()) {
        std::printf("level %d areas %zu\n", level, areas.size());
        // Numbering restarts on each level: levels with two areas and one area print 1, 2 and then
        // 1. The number shows the stored order, which decides overlaps.
        int n = 0;
        for (const TFogArea& a : areas)
            PrintArea(++n, a);
    }
    return 0;
}

const RegisterCommand reg("fog", "FILE.FOG   print a player display file's settings and fog areas", Run);

} // namespace
} // namespace tsy::util
