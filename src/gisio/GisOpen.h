#pragma once
// Opening files through GDAL, shared by the import and the export. Only gisio includes this.
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <string>

namespace tsy {

using GisDataset = GDALDatasetUniquePtr;

// Registers the drivers once and keeps the library's own messages off the console.
void StartGdal();
// A vector dataset to read; throws EConvertError "Cannot read NAME as a map file".
GisDataset OpenGis(const std::string& path);

} // namespace tsy
