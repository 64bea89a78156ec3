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
} // namespace

bool SmoothBackdrop(const std::string& layerFile) {
    return UserSettings()->value(kSmoothed).toStringList().contains(Key(layerFile));
}

void SetSmoothBackdrop(const std::string& layerFile, bool smooth) {
    const auto settings = UserSettings();
    QStringList smoothed = settings->value(kSmoothed).toStringList();
    smoothed.removeAll(Key(layerFile));
    if (smooth) smoothed.append(Key(layerFile));
    settings->setValue(kSmoothed, smoothed);
}

} // namespace tsy
