/*
 * Builds the pieces the shell's dialogs share. A dialog makes its buttons, puts them into a row or
 * column, and can hand that layout with its fields to the outer layout, which fixes the size.
 * Typed numbers are read in before a dialog accepts.
 */
#include "shell/DialogParts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/numedit.h"

namespace tsy {

// Without a parent there is no window to block, so the modality is left as it was.
void ModalBesideHelp(QDialog& dlg) {
    if (dlg.parentWidget()) dlg.setWindowModality(Qt::WindowModal);
}

QPushButton* DialogButton(QWidget* parent, const char* caption, const char* name, bool isDefault) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (isDefault) b->setDefault(true);
    return b;
}

QVBoxLayout* ButtonColumn(std::initializer_list<QPushButton*> buttons) {
    auto* column = new QVBoxLayout;
    for (QPushButton* b : buttons)
        column->addWidget(b);
    column->addStretch();
    return column;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addStretch();
    return row;
}

void LayOutBesideButtons(QDialog& dlg, QLayout* fields, QLayout* buttons) {
    auto* layout = new QHBoxLayout(&dlg);
    layout->addLayout(fields);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ReadTypedText(std::initializer_list<TNumberEdit*> fields) {
    for (TNumberEdit* e : fields)
        if (e->isModified()) e->ReadText();
}

} // namespace tsy
