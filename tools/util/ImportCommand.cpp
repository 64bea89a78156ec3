// tessany-util import FILE OUT.lym [--user minx,miny,maxx,maxy] [--name-field F]: appends the
// objects of a MIF file (through the program's reader) or of any vector file GDAL reads to a
// map layer, as the map window's Import command does.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Printing.h"
#include "gisio/GisImport.h"
#include "import/MifImport.h"
#include "mapstore/MapDatabase.h"
#include "platform/RecordingCanvas.h"
#include "platform/System.h"
#include "world/World.h"

namespace tsy::util {
namespace {

constexpr const char* Usage = "import FILE OUT.lym [--user minx,miny,maxx,maxy] [--name-field F]";

bool ParseUser(const std::string& text, double v[4]) {
    std::istringstream in(text);
    char comma = 0;
    for (int i = 0; i < 4; ++i) {
        if (!(in >> v[i])) return false;
        if (i < 3 && !(in >> comma && comma == ',')) return false;
    }
    return in.peek() == EOF;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() % 2 != 0) return UsageError(Usage);
    Tworld world;
    std::string nameField = "name";
    for (size_t i = 2; i < args.size(); i += 2) {
        if (args[i] == "--user") {
            double v[4];
            if (!ParseUser(args[i + 1], v)) return UsageError(Usage);
            world.SetUserCoordinates(v[0], v[1], v[2], v[3], true);
        } else if (args[i] == "--name-field") {
            nameField = args[i + 1];
        } else {
            return UsageError(Usage);
        }
    }
    // Labels are measured as the recording surface does: 7 by 13 pixels a character.
    RecordingCanvas canvas;
    const TViewTransform view;
    const bool mif = files::SameText(files::FileExt(args[0]), ".mif");
    TMapDatabase db(args[1]);
    const int before = db.Count();
    ImportResult r;
    try {
        r = mif ? ImportMif(args[0], db, world, view, canvas)
                : ImportGis(args[0], db, world, view, canvas, nameField);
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

const RegisterCommand reg("import", Usage, Run);

} // namespace
} // namespace tsy::util
