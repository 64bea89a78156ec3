/*
 * Builds the font dialog from a starting font, sets a colour from code and reads the result with
 * Chosen(), without showing the dialog. Colours hold red in the low byte and blue in the high one,
 * so 0x0000FF is red and 0x800000 is navy.
 */
#include "platform/qt/FontDialog.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace tsy {
namespace {

Font Start() {
    Font f;
    f.Name = "DejaVu Sans";
    f.Size = 14;
    f.Style = fsBold | fsItalic;
    f.Color = 0x0000FF; // red, the program's first label colour
    return f;
}

TEST(FontDialog, ReturnsTheFaceSizeStyleAndTheColourPicked) {
    for (uint8_t style : {uint8_t(0), uint8_t(fsBold), uint8_t(fsItalic | fsUnderline), uint8_t(fsStrikeOut)}) {
        Font f = Start();
        f.Style = style;
        EXPECT_EQ(FontDialog(f).Chosen(), f) << "opening and confirming changes nothing, style " << int(style);
    }

    FontDialog dlg(Start());

    dlg.SelectColour(0x800000); // navy
    const Font chosen = dlg.Chosen();
    EXPECT_EQ(chosen.Color, 0x800000u);
    EXPECT_EQ(chosen.Name, "DejaVu Sans");
    EXPECT_EQ(chosen.Size, 14);
    EXPECT_EQ(chosen.Style, fsBold | fsItalic);
}

TEST(FontDialog, TheRowMarksTheCurrentColourOrOtherForOneOutsideIt) {
    FontDialog dlg(Start());
    auto checked = [&] {
        std::vector<std::string> on;
        // A button without text counts as a swatch, so the list tells that one swatch is on but
        // not which. A single entry also shows that nothing else is checked.
        for (QToolButton* b : dlg.findChildren<QToolButton*>())
            if (b->isChecked()) on.push_back(b->text().isEmpty() ? "swatch" : b->text().toStdString());
        return on;
    };
    EXPECT_EQ(checked(), std::vector<std::string>{"swatch"});
    dlg.SelectColour(0x3366CC);
    EXPECT_EQ(checked(), std::vector<std::string>{"Other..."});
    EXPECT_EQ(dlg.Chosen().Color, 0x3366CCu);
}

} // namespace
} // namespace tsy
