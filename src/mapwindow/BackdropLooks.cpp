/*
 * Keeps the absolute paths of the layer files whose backdrops are drawn smoothed. The list is
 * loaded from the user's settings on first use, answered from memory and written back on each
 * change.
 */
#include "mapwindow/BackdropLooks.h"

#include <QStringList>

#include "platform/System.h"
#include "platform/qt/Text.h"
#include "platform/qt/UserSettings.h"

namespace tsy {

namespace {
constexpr const char* kSmoothed = "Backdrops/Smoothed";

QString Key(const std::string& layerFile) {
    return FromFileName(files::Absolute(layerFile));
}

// Read once: every paint of a backdrop asks, and only SetSmoothBackdrop changes it.
QStringList& Smoothed() {
    static QStringList smoothed = UserSettings()->value(kSmoothed).toStringList();
    return smoothed;
}
} // namespace

bool SmoothBackdrop(const std::string& layerFile) {
    return Smoothed().contains(Key(layerFile));
}

void SetSmoothBackdrop(const std::string& layerFile, bool smooth) {
    QStringList& smoothed = Smoothed();
    // Removing first keeps the path from being listed twice when smoothing is switched on again.
    smoothed.removeAll(Key(layerFile));
    if (smooth) smoothed.append(Key(layerFile));
    UserSettings()->setValue(kSmoothed, smoothed);
}

} // namespace tsy
