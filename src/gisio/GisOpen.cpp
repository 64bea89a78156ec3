/*
 * Opens a file as a read-only GDAL vector dataset and turns a failed open into an EConvertError.
 */
#include "gisio/GisOpen.h"

#include <cpl_error.h>

#include <mutex>

#include "platform/Errors.h"
#include "platform/System.h"

namespace tsy {

void StartGdal() {
    static std::once_flag once;
    // Threads that arrive during the first call wait here, so none opens a file before the drivers
    // are registered.
    std::call_once(once, [] {
        GDALAllRegister();
        CPLSetErrorHandler(CPLQuietErrorHandler); // failures reach the user as our own messages
    });
}

GisDataset OpenGis(const std::string& path) {
    StartGdal();
    GisDataset ds(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds) throw EConvertError("Cannot read " + files::FileName(path) + " as a map file");
    return ds;
}

} // namespace tsy
