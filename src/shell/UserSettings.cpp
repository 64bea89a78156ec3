#include "shell/UserSettings.h"

#include <QSettings>

namespace tsy::settings {

namespace {
QSettings Store() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "Tessany", "Tessany"); }
constexpr const char* kGridColour = "Map/GridColour";
} // namespace

TColorRef32 StoredGridColour(TColorRef32 fallback) {
    bool ok = false;
    const int v = Store().value(kGridColour, fallback).toInt(&ok);
    // Only a colour: a hand-edited value outside 0x00BBGGRR is not taken.
    return ok && v >= 0 && v <= 0xFFFFFF ? v : fallback;
}

void StoreGridColour(TColorRef32 colour) { Store().setValue(kGridColour, colour); }

} // namespace tsy::settings
