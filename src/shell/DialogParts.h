#pragma once
// What the shell's small dialogs are built from alike: their window, their buttons and where
// the buttons stand, how typed numbers are taken in, and how a dialog is shown on a value.
#include <QDialog>
#include <initializer_list>

#include "shell/Layerdlg.h"

class QHBoxLayout;
class QLayout;
class QPushButton;
class QVBoxLayout;

namespace tsy {

class TNumberEdit;

// A title bar and no other window buttons.
inline constexpr Qt::WindowFlags DialogWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Modal to the main window only, so that the help its Help button opens can be used beside it.
void ModalBesideHelp(QDialog& dlg);

// A push button with its object name; the one Enter presses when isDefault.
QPushButton* DialogButton(QWidget* parent, const char* caption, const char* name, bool isDefault = false);

// The buttons one above the other, any room left below them.
QVBoxLayout* ButtonColumn(std::initializer_list<QPushButton*> buttons);
// The buttons side by side in the middle of the row.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

// The fields on the left and the buttons beside them; the dialog takes the size they need.
void LayOutBesideButtons(QDialog& dlg, QLayout* fields, QLayout* buttons);

// What was typed into the fields counts; a field the user has not touched keeps its exact
// value, not the rounded one it shows.
void ReadTypedText(std::initializer_list<TNumberEdit*> fields);

// Shows a Dlg on value (LoadFrom, then ApplyTo after OK); true after OK.
template <class Dlg, class T> bool ExecuteOn(T& value, QWidget* parent) {
    Dlg dlg(parent);
    dlg.LoadFrom(value);
    if (RunModal(dlg) != QDialog::Accepted) return false;
    dlg.ApplyTo(value);
    return true;
}

} // namespace tsy
