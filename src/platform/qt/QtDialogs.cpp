/*
 * Shows the program's questions as modal Qt dialogs over the active window and carries the answers
 * back in the program's own types. The message box maps buttons and results through one table,
 * whose order also decides the default button. InputQuery leans on the message box to ask about
 * characters that would be lost. Opening and saving share FileDialog, and a cancelled query, file
 * or font dialog leaves the caller's value as it was.
 */
#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

#include "platform/qt/FontDialog.h"
#include "platform/qt/Text.h"

namespace tsy {

namespace {
struct ButtonMap {
    unsigned Ours;
    QMessageBox::StandardButton Qt;
    ModalResult Result;
};
// The order counts: the first row whose bit is requested becomes the default button, so Yes is the
// default for mbYes | mbNo and Abort for mbAbort | mbRetry.
constexpr ButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, ModalResult::Yes},
    {mbNo, QMessageBox::No, ModalResult::No},
    {mbOK, QMessageBox::Ok, ModalResult::OK},
    {mbCancel, QMessageBox::Cancel, ModalResult::Cancel},
    {mbAbort, QMessageBox::Abort, ModalResult::Abort},
    {mbRetry, QMessageBox::Retry, ModalResult::Retry},
    {mbIgnore, QMessageBox::Ignore, ModalResult::Ignore},
};

QMessageBox::Icon IconOf(MsgKind kind) {
    switch (kind) {
    case MsgKind::Warning:
        return QMessageBox::Warning;
    case MsgKind::Error:
        return QMessageBox::Critical;
    case MsgKind::Information:
        return QMessageBox::Information;
    case MsgKind::Confirmation:
        return QMessageBox::Question;
    case MsgKind::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

std::string LocalName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
} // namespace

// Null while no window of the program is active; the dialog then opens without a parent.
QWidget* QtDialogs::Parent() {
    return QApplication::activeWindow();
}

QString QtDialogs::Title(MsgKind kind) {
    switch (kind) {
    case MsgKind::Warning:
        return "Warning";
    case MsgKind::Error:
        return "Error";
    case MsgKind::Confirmation:
        return "Confirm";
    case MsgKind::Information:
    case MsgKind::Custom:
        break;
    }
    return QCoreApplication::applicationName();
}

ModalResult QtDialogs::MessageDlg(const std::string& text, MsgKind kind, unsigned buttons) {
    // A mask with none of the known bits would leave a box with no button to press, so it gets OK.
    if ((buttons & (mbYes | mbNo | mbOK | mbCancel | mbAbort | mbRetry | mbIgnore)) == 0) buttons = mbOK;
    QMessageBox box(IconOf(kind), Title(kind), FromCp1252(text), QMessageBox::NoButton, Parent());
    QMessageBox::StandardButton first = QMessageBox::NoButton;
    for (const ButtonMap& b : kButtons)
        if (buttons & b.Ours) {
            box.addButton(b.Qt);
            if (first == QMessageBox::NoButton) first = b.Qt;
        }
    box.setDefaultButton(first);
    // Escape, and closing the box, answer Cancel, else No, else OK, as the classic message
    // box does.
    QMessageBox::StandardButton escape = QMessageBox::NoButton;
    // The first of these three that the box has is taken: mbYes | mbNo gives No, while Abort,
    // Retry and Ignore alone give none and leave the choice to Qt.
    for (unsigned esc : {unsigned(mbCancel), unsigned(mbNo), unsigned(mbOK)})
        if (buttons & esc) {
            for (const ButtonMap& b : kButtons)
                if (b.Ours == esc) escape = b.Qt;
            break;
        }
    if (escape != QMessageBox::NoButton) box.setEscapeButton(escape);
    box.exec();
    QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    // Without a usable clicked button the answer is the escape button's; if there is none either,
    // the table finds no row and the result is Cancel.
    if (clicked == QMessageBox::NoButton) clicked = escape;
    for (const ButtonMap& b : kButtons)
        if (b.Qt == clicked) return b.Result;
    return ModalResult::Cancel;
}

void QtDialogs::ShowMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), FromCp1252(text),
                    QMessageBox::Ok, Parent());
    box.exec();
}

bool QtDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& text,
                           int maxLength) {
    QInputDialog dlg(Parent());
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setWindowTitle(FromCp1252(caption));
    dlg.setLabelText(FromCp1252(prompt));
    dlg.setTextValue(FromCp1252(text));
    // QInputDialog has no length limit of its own, so the limit goes onto its edit field, which
    // also cuts a longer starting text. Zero or less means no limit.
    if (maxLength > 0)
        if (auto* edit = dlg.findChild<QLineEdit*>()) edit->setMaxLength(maxLength);
    // Characters the files cannot hold are named before the answer is taken; the user may
    // change them or let them become '?'.
    for (;;) {
        // Answering No to the warning comes round to here: the same dialog opens again with the
        // typed text still in it.
        if (dlg.exec() != QDialog::Accepted) return false;
        const std::string lost = UnstorableCharacters(dlg.textValue());
        if (lost.empty()) break;
        if (MessageDlg("These characters cannot be stored: " + lost + ".\nStore them as \"?\"?", MsgKind::Warning,
                       mbYes | mbNo) == ModalResult::Yes)
            break;
    }
    text = ToCp1252(dlg.textValue());
    // ToCp1252 makes one byte of each character, so bytes and characters agree here, and the limit
    // holds even if no edit field was found above.
    if (maxLength > 0 && static_cast<int>(text.size()) > maxLength)
        text.resize(static_cast<size_t>(maxLength));
    return true;
}

// Takes the parts in pairs, so "Maps|*.lym;*.bak|All|*.*" becomes "Maps (*.lym *.bak);;All (*.*)".
// A last part without a partner is dropped.
QString QtDialogs::QtFilter(const std::string& filter) {
    const QStringList parts = FromCp1252(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ');
        // Qt reads the patterns from the parentheses at the end of each entry.
        if (!desc.endsWith("(" + patterns + ")")) desc += " (" + patterns + ")";
        out << desc;
    }
    return out.join(";;");
}

bool QtDialogs::FileDialog(FileDialogSpec& request, bool save) {
    QFileDialog dlg(Parent(), FromCp1252(request.Title), QString::fromLocal8Bit(request.InitialDir.c_str()),
                    QtFilter(request.Filter));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // MustExist has an effect only when opening; a file to be saved may be new.
    dlg.setFileMode(!save && request.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The extension is added when the user typed none.
    if (!request.DefaultExt.empty()) dlg.setDefaultSuffix(FromCp1252(request.DefaultExt));
    if (!request.FileName.empty()) dlg.selectFile(QFile::decodeName(request.FileName.c_str()));
    if (save) dlg.setOption(QFileDialog::DontConfirmOverwrite, !request.OverwritePrompt);
    // These settings come last because they replace the modes set above, even when save is set.
    if (request.Folder) {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
    }
    for (;;) {
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
        const QFileInfo chosen(dlg.selectedFiles().front());
        // A name that does not exist yet passes; after the warning the dialog opens again for
        // another choice.
        if (save && request.RejectReadOnly && chosen.exists() && !chosen.isWritable()) {
            QMessageBox::warning(&dlg, dlg.windowTitle(), chosen.fileName() + "\nThis file is read-only.");
            continue;
        }
        request.FileName = LocalName(chosen.filePath());
        return true;
    }
}

bool QtDialogs::OpenFile(FileDialogSpec& request) {
    return FileDialog(request, false);
}
bool QtDialogs::SaveFile(FileDialogSpec& request) {
    return FileDialog(request, true);
}

bool QtDialogs::ChooseFont(Font& font) {
    FontDialog dlg(font, Parent());
    if (dlg.exec() != QDialog::Accepted) return false;
    font = dlg.Chosen();
    return true;
}

} // namespace tsy
