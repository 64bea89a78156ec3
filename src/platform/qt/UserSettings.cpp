/*
 * Makes a new QSettings over the user's INI file, owned by the caller.
 */
#include "platform/qt/UserSettings.h"

namespace tsy {

std::unique_ptr<QSettings> UserSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Tessany", "Tessany");
}

} // namespace tsy
