#include "shell/UserSettings.h"

#include "platform/qt/UserSettings.h"

namespace tsy::settings {

namespace {
constexpr const char* kGridColour = "Map/GridColour";
} // namespace

TColorRef32 StoredGridColour(TColorRef32 fallback) {
    bool ok = false;
    const int v = UserSettings()->value(kGridColour, fallback).toInt(&ok);
    // Only a colour: a hand-edited value outside 0x00BBGGRR is not taken.
    return ok && v >= 0 && v <= 0xFFFFFF ? v : fallback;
}

void StoreGridColour(TColorRef32 colour) { UserSettings()->setValue(kGridColour, colour); }

} // namespace tsy::settings
