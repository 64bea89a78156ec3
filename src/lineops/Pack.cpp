#include "lineops/Pack.h"

#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "platform/System.h"

namespace tsy {

void PackLayer(const std::string& layerFile) {
    // Beside the layer, so the final rename never crosses a volume.
    const std::string target = files::ReplaceTarget(files::Absolute(layerFile));
    const std::string folder = files::FilePath(target);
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
        if (!files::ReplaceFile(temp, target)) throw EInOutError::Other(5);
    } catch (...) {
        files::Delete(temp);
        throw;
    }
}

} // namespace tsy
