// tessany-util import-mif FILE.mif LAYER.lym [--user minx,miny,maxx,maxy]: appends the
// objects of a MIF file to a map layer, as the map window's Import command does.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Printing.h"
#include "import/MifImport.h"
#include "mapstore/MapDatabase.h"
#include "platform/RecordingCanvas.h"
#include "world/World.h"

namespace tsy::util {
namespace {

constexpr const char* Usage = "import-mif FILE.mif LAYER.lym [--user minx,miny,maxx,maxy]";

bool ParseUser(const std::string& text, double v[4]) {
    std::istringstream in(text);
    char comma = 0;
    for (int i = 0; i < 4; ++i) {
        if (!(in >> v[i])) return false;
        if (i < 3 && !(in >> comma && comma == ',')) return false;
    }
    return in.peek() == EOF;
}

// What the user coordinates dialog stores for these ranges with Y growing upwards.
void SetUserCoordinates(Tworld& world, const double v[4]) {
    world.OffsetX = v[0];
    world.ScaleX = (v[2] - v[0]) / WorldMax;
    world.ScaleY = -((v[3] - v[1]) / WorldMax);
    world.OffsetY = v[3];
}

int Run(const std::vector<std::string>& args) {
    if (args.size() != 2 && !(args.size() == 4 && args[2] == "--user")) return UsageError(Usage);
    Tworld world;
    if (args.size() == 4) {
        double v[4];
        if (!ParseUser(args[3], v)) return UsageError(Usage);
        SetUserCoordinates(world, v);
    }
    // Labels are measured as the recording surface does: 7 by 13 pixels a character.
    RecordingCanvas canvas;
    const TViewTransform view;
    TMapDatabase db(args[1]);
    const int before = db.Count();
    ImportResult r;
    try {
        r = ImportMif(args[0], db, world, view, canvas);
    } catch (...) {
        const int stored = db.Count() - before;
        db.Close();
        std::fprintf(stderr, "tessany-util: %s: %d objects stored before the error\n", args[0].c_str(),
                     stored);
        throw;
    }
    db.Close();
    std::printf("%s\n", ImportSummary(r, args[0]).c_str());
    return r.Dropped ? 1 : 0;
}

const RegisterCommand reg("import-mif", "FILE.mif LAYER.lym [--user minx,miny,maxx,maxy]", Run);

} // namespace
} // namespace tsy::util
