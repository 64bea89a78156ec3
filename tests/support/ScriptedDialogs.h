#pragma once
// A dialog responder for tests: records every text shown and answers from queues.
// Installed for its lifetime.
#include <deque>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace tsy::test {

class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    struct Shown {
        std::string Text;
        MsgKind Kind = MsgKind::Information;
        unsigned Buttons = 0;
    };
    std::vector<Shown> Messages;        // MessageDlg and ShowMessage, in order
    std::vector<std::string> Prompts;   // InputQuery prompts
    std::vector<FileDialogSpec> FileDialogs;

    // Answers, taken from the front; when a queue is empty the dialog is cancelled
    // (MessageDlg answers OK when it offers OK, else Cancel, else No).
    std::deque<ModalResult> Answers;
    std::deque<std::string> Inputs;     // InputQuery texts; an empty queue cancels
    std::deque<std::string> FileNames;  // Open/Save file names; an empty queue cancels
    std::deque<Font> Fonts;

    ModalResult MessageDlg(const std::string& text, MsgKind kind, unsigned buttons) override;
    void ShowMessage(const std::string& text) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text,
                    int maxLength) override;
    bool OpenFile(FileDialogSpec& request) override;
    bool SaveFile(FileDialogSpec& request) override;
    bool ChooseFont(Font& font) override;

    // The texts of all messages shown, in order.
    std::vector<std::string> Texts() const;
};

} // namespace tsy::test
