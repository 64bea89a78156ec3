#pragma once
// System services on Qt: the busy cursor, the beep and the clipboard for pictures.
#include <memory>

#include "platform/System.h"

namespace tsy {

class QtServices final : public Services {
  public:
    void SetBusy(bool busy) override;
    void Beep() override;
};

// Puts a copy of the picture on the system clipboard.
void CopyBitmapToClipboard(const Bitmap& picture);
// The picture on the clipboard, or nullptr when it holds none.
std::unique_ptr<Bitmap> BitmapFromClipboard();

} // namespace tsy
