#pragma once
// The font dialog: face, size, style and effects from Qt's font dialog, with a colour row
// beside it, because the program's fonts carry a colour (labels take it) and Qt's has none.
#include <QDialog>

#include "platform/Canvas.h"

class QFontDialog;
class QButtonGroup;
class QToolButton;

namespace tsy {

class FontDialog final : public QDialog {
  public:
    explicit FontDialog(const Font& start, QWidget* parent = nullptr);
    // The chosen font; meaningful after the dialog was accepted.
    Font Chosen() const;
    Color32 ChosenColour() const { return colour_; }
    // Picks a colour as a click on the colour row would (for tests and the "Other..." button).
    void SelectColour(Color32 c);

    // The colours of the row, in its order.
    static const Color32 kColours[16];

  private:
    QFontDialog* fonts_;
    QButtonGroup* swatches_;
    QToolButton* other_;
    Color32 colour_;
    void ChooseOtherColour();
};

} // namespace tsy
