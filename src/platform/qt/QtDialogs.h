#pragma once
// The program's dialogs as Qt dialogs. Texts arrive and leave as Windows-1252; file names
// leave in the file system's own encoding, so that they can be opened as they stand.
#include <QString>

#include "platform/Dialogs.h"

class QWidget;

namespace tsy {

class QtDialogs final : public Dialogs {
  public:
    ModalResult MessageDlg(const std::string& text, MsgKind kind, unsigned buttons) override;
    void ShowMessage(const std::string& text) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text,
                    int maxLength = 0) override;
    bool OpenFile(FileDialogSpec& request) override;
    bool SaveFile(FileDialogSpec& request) override;
    bool ChooseFont(Font& font) override;

    // "Map layers|*.lym|All files|*.*" as a Qt name filter list.
    static QString QtFilter(const std::string& filter);
    // The title of a message box of this kind.
    static QString Title(MsgKind kind);

  private:
    static QWidget* Parent();
    bool FileDialog(FileDialogSpec& request, bool save);
};

} // namespace tsy
