#include "platform/qt/FontDialog.h"

#include <QButtonGroup>
#include <cstdlib>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/qt/Colors.h"
#include "platform/qt/Fonts.h"

namespace tsy {

// The sixteen colours of the classic colour grid, 0x00BBGGRR.
const Color32 FontDialog::kColours[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

namespace {
// Qt's dialog looks a font's style up by a generic name ("Normal"); faces that call their
// upright style "Book" would come up as their first style, often an oblique one. Name the
// face's own style that matches: of those with the font's slant and boldness and a weight
// nearest the plain or bold one, the shortest name ("Bold" rather than "Condensed Bold").
QFont WithStyleName(QFont f) {
    const QString family = f.family();
    const int wanted = f.bold() ? QFont::Bold : QFont::Normal;
    QString best;
    int bestDistance = 0;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont q = QFontDatabase::font(family, style, 12);
        if (q.italic() != f.italic()) continue;
        const int distance = std::abs(q.weight() - wanted);
        if (best.isEmpty() || distance < bestDistance ||
            (distance == bestDistance && style.size() < best.size())) {
            best = style;
            bestDistance = distance;
        }
    }
    if (!best.isEmpty()) f.setStyleName(best);
    return f;
}

QIcon Swatch(Color32 c) {
    QPixmap p(16, 16);
    p.fill(ToQColor(c));
    return QIcon(p);
}
} // namespace

FontDialog::FontDialog(const Font& start, QWidget* parent)
    : QDialog(parent), fonts_(new QFontDialog(this)), swatches_(new QButtonGroup(this)),
      other_(new QToolButton(this)), colour_(start.Color) {
    setWindowTitle("Font");
    fonts_->setOptions(QFontDialog::NoButtons);
    fonts_->setWindowFlags(Qt::Widget);
    fonts_->setCurrentFont(WithStyleName(ToQFont(start, false)));

    auto* row = new QHBoxLayout;
    auto* label = new QLabel("&Colour:", this);
    row->addWidget(label);
    for (int i = 0; i < 16; ++i) {
        auto* b = new QToolButton(this);
        if (i == 0) label->setBuddy(b);
        b->setCheckable(true);
        b->setIcon(Swatch(kColours[i]));
        b->setAutoRaise(true);
        swatches_->addButton(b, i);
        row->addWidget(b);
    }
    swatches_->setExclusive(false);
    other_->setText("Other...");
    other_->setCheckable(true);
    row->addWidget(other_);
    row->addStretch();
    connect(swatches_, &QButtonGroup::idClicked, this, [this](int i) { SelectColour(kColours[i]); });
    connect(other_, &QToolButton::clicked, this, [this] { ChooseOtherColour(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fonts_);
    layout->addLayout(row);
    layout->addWidget(buttons);
    SelectColour(colour_);
}

void FontDialog::SelectColour(Color32 c) {
    colour_ = c;
    bool inRow = false;
    for (int i = 0; i < 16; ++i) {
        const bool here = PixelOf(kColours[i]) == PixelOf(c);
        swatches_->button(i)->setChecked(here);
        inRow = inRow || here;
    }
    other_->setChecked(!inRow);
    other_->setIcon(inRow ? QIcon() : Swatch(c));
    other_->setToolButtonStyle(inRow ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
}

void FontDialog::ChooseOtherColour() {
    const QColor c = QColorDialog::getColor(ToQColor(colour_), this, "Colour");
    SelectColour(c.isValid() ? FromQColor(c) : colour_);
}

Font FontDialog::Chosen() const {
    Font f;
    FromQFont(fonts_->currentFont(), f);
    f.Color = colour_;
    return f;
}

} // namespace tsy
