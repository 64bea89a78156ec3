#pragma once
// System services on Qt: the busy cursor, the beep, icon extraction and the clipboard for pictures.
#include <memory>
#include <string>

#include "platform/System.h"

namespace tsy {

class QtServices final : public Services {
  public:
    void SetBusy(bool busy) override;
    void Beep() override;
    // Icon files in the ICO layout; a ".ilb" library holds one icon per directory entry.
    int IconCount(const std::string& path) override;
    std::unique_ptr<Bitmap> ExtractIcon(const std::string& path, int index) override;
};

// Puts a copy of the picture on the system clipboard.
void CopyBitmapToClipboard(const Bitmap& picture);
// The picture on the clipboard, or nullptr when it holds none.
std::unique_ptr<Bitmap> BitmapFromClipboard();

} // namespace tsy
