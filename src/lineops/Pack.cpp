#include "lineops/Pack.h"

#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "platform/System.h"

namespace tsy {

void PackLayer(const std::string& layerFile) {
    // Beside the layer, so the final rename never crosses a volume.
    std::string folder = files::FilePath(files::Absolute(layerFile));
    const std::string temp = files::MakeTemp("TSY", folder);
    files::Delete(temp); // the store creates it afresh
    try {
        {
            TMapDatabase packed(temp);
            TMapDatabase source(layerFile);
            source.CopyAllTo(packed);
            source.Close();
            packed.Close();
        }
        if (!files::Rename(temp, layerFile)) throw EInOutError::Other(5);
    } catch (...) {
        files::Delete(temp);
        throw;
    }
}

} // namespace tsy
