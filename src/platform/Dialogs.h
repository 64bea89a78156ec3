#pragma once
// Modal dialogs the program shows. The GUI installs Qt dialogs; tests install a scripted
// responder; without either, messages go to standard error and questions are cancelled.
// All texts are Windows-1252 bytes.
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace tsy {

enum class MsgKind { Warning, Error, Information, Confirmation, Custom };

enum MsgButton : unsigned {
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
};

enum class ModalResult { None, OK, Cancel, Abort, Retry, Ignore, Yes, No };

struct FileDialogSpec {
    std::string Title;
    // Pairs of description and patterns: "Map layers (*.lym)|*.lym|All files (*.*)|*.*".
    std::string Filter;
    std::string DefaultExt; // without the dot
    std::string InitialDir;
    std::string FileName; // in: proposed name; out: the chosen file
    bool MustExist = false;
    bool OverwritePrompt = false; // save: ask before replacing an existing file
    bool RejectReadOnly = false;  // save: a read-only file is not accepted
    bool Folder = false;          // a folder is chosen (an existing one, or one made in the dialog)
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual ModalResult MessageDlg(const std::string& text, MsgKind kind, unsigned buttons) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // True when the user accepted; text holds the answer (at most maxLength characters, 0 = any).
    virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text,
                            int maxLength = 0) = 0;
    virtual bool OpenFile(FileDialogSpec& request) = 0;
    virtual bool SaveFile(FileDialogSpec& request) = 0;
    virtual bool ChooseFont(Font& font) = 0;
};

// The installed responder (never null).
Dialogs& UI();
// Installs d (not owned); nullptr restores the console responder.
void SetDialogs(Dialogs* d);

// A warning with an OK button.
void Warn(const std::string& text);
// The store's way to fail: a warning, then the whole user operation is abandoned.
[[noreturn]] void WarnAndAbort(const std::string& text);

// While one lives (the innermost, when they nest), Warn keeps its texts here instead of
// showing them, and so do the error reports of the GUI: an operation over many files tells
// the user once, at its end.
class WarningCollector {
  public:
    WarningCollector();
    ~WarningCollector();
    WarningCollector(const WarningCollector&) = delete;
    WarningCollector& operator=(const WarningCollector&) = delete;
    static bool Collecting();
    // The texts kept since the last call.
    std::vector<std::string> Take();

  private:
    friend void Warn(const std::string& text);
    std::vector<std::string> texts_;
    WarningCollector* outer_;
};

} // namespace tsy
