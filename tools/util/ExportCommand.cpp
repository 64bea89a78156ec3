// tessany-util export LAYER.lym OUT.{mif,geojson,gpkg}: writes the live objects of a map layer
// as MIF/MID, GeoJSON or GeoPackage, as the map window's Export command does, in the user
// coordinates of a new world (world units, Y growing upwards).
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "Printing.h"
#include "gisio/GisExport.h"
#include "import/MifExport.h"
#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "world/World.h"

namespace tsy::util {
namespace {

constexpr const char* Usage = "export LAYER.lym OUT.{mif,geojson,gpkg}";

int Run(const std::vector<std::string>& args) {
    if (args.size() != 2) return UsageError(Usage);
    const bool mif = files::SameText(files::FileExt(args[1]), ".mif");
    if (!mif && !GisExportable(args[1])) return UsageError(Usage);
    if (!files::Exists(args[0])) throw EInOutError::NotFound();
    const Tworld world;
    TMapDatabase db(args[0], TMapDatabase::OpenMode::ReadOnly);
    const int n = mif ? ExportMif(db, world, args[1]) : ExportGis(db, world, args[1]);
    std::printf("exported %d objects to %s\n", n, args[1].c_str());
    return 0;
}

const RegisterCommand reg("export", Usage, Run);

} // namespace
} // namespace tsy::util
