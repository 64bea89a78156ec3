// tessany-util rescale LAYER.lym SCALE [--about X,Y] [--move DX,DY]: scales every object of a
// map layer about a point and moves it, as the map window's Rescale command does, in the user
// coordinates of a new world (world units, Y growing upwards).
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Printing.h"
#include "lineops/Rescale.h"
#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "world/World.h"

namespace tsy::util {
namespace {

constexpr const char* Usage = "rescale LAYER.lym SCALE [--about X,Y] [--move DX,DY]";

bool ParsePair(const std::string& text, double& a, double& b) {
    std::istringstream in(text);
    char comma = 0;
    return in >> a && in >> comma && comma == ',' && in >> b && in.peek() == EOF;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() % 2 != 0) return UsageError(Usage);
    TRescale r;
    std::istringstream scale(args[1]);
    if (!(scale >> r.Scale) || scale.peek() != EOF || !(r.Scale > 0)) return UsageError(Usage);
    for (size_t i = 2; i < args.size(); i += 2) {
        if (args[i] == "--about" && ParsePair(args[i + 1], r.CentreX, r.CentreY)) continue;
        if (args[i] == "--move" && ParsePair(args[i + 1], r.MoveX, r.MoveY)) continue;
        return UsageError(Usage);
    }
    if (!files::Exists(args[0])) throw EInOutError::NotFound();
    const Tworld world;
    TMapDatabase db(args[0]);
    const int n = RescaleLayer(db, world, r);
    db.Close();
    std::printf("rescaled %d objects in %s\n", n, args[0].c_str());
    return 0;
}

const RegisterCommand reg("rescale", Usage, Run);

} // namespace
} // namespace tsy::util
