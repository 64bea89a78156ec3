/*
 * Stands in for the user: each object registers itself as the program's dialogs when built and
 * withdraws when destroyed. Messages, prompts and file requests are recorded before an answer is
 * looked for, so a cancelled one is recorded too. Tests fill the queues before running the code
 * that asks.
 */
#include "support/ScriptedDialogs.h"

namespace tsy::test {

ScriptedDialogs::ScriptedDialogs() { SetDialogs(this); }
ScriptedDialogs::~ScriptedDialogs() { SetDialogs(nullptr); }

ModalResult ScriptedDialogs::MessageDlg(const std::string& text, MsgKind kind, unsigned buttons) {
    Messages.push_back({text, kind, buttons});
    if (!Answers.empty()) {
        const ModalResult r = Answers.front();
        Answers.pop_front();
        return r;
    }
    if (buttons & mbOK) return ModalResult::OK;
    return (buttons & mbCancel) ? ModalResult::Cancel : ModalResult::No;
}

void ScriptedDialogs::ShowMessage(const std::string& text) { Messages.push_back({text, MsgKind::Information, mbOK}); }

bool ScriptedDialogs::InputQuery(const std::string&, const std::string& prompt, std::string& text, int maxLength) {
    Prompts.push_back(prompt);
    if (Inputs.empty()) return false;
    text = Inputs.front();
    Inputs.pop_front();
    // Cuts the answer to maxLength bytes, so a limit of 3 turns "castle" into "cas"; zero or less
    // means no limit.
    if (maxLength > 0 && static_cast<int>(text.size()) > maxLength) text.resize(maxLength);
    return true;
}

static bool TakeName(std::deque<std::string>& names, FileDialogSpec& request) {
    if (names.empty()) return false;
    request.FileName = names.front();
    names.pop_front();
    return true;
}

bool ScriptedDialogs::OpenFile(FileDialogSpec& request) {
    // Recorded before TakeName overwrites FileName, so the record keeps the name the program
    // proposed.
    FileDialogs.push_back(request);
    return TakeName(FileNames, request);
}

bool ScriptedDialogs::SaveFile(FileDialogSpec& request) {
    FileDialogs.push_back(request);
    return TakeName(FileNames, request);
}

// Font requests leave no record.
bool ScriptedDialogs::ChooseFont(Font& font) {
    if (Fonts.empty()) return false;
    font = Fonts.front();
    Fonts.pop_front();
    return true;
}

std::vector<std::string> ScriptedDialogs::Texts() const {
    std::vector<std::string> out;
    for (const Shown& m : Messages) out.push_back(m.Text);
    return out;
}

} // namespace tsy::test
