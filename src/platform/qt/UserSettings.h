#pragma once
// The user's own settings (never the world file's): an INI file in the user's configuration
// folder. Tests point QSettings' INI user path at a folder of their own.
#include <QSettings>
#include <memory>

namespace tsy {

std::unique_ptr<QSettings> UserSettings();

} // namespace tsy
