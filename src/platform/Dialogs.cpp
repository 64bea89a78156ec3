/*
 * Routes messages and questions to one installed responder, falling back to a console one that
 * never waits for an answer. Warnings go first to the innermost living collector, and reach the
 * responder only when there is none. Responder and collector are plain global pointers shared by
 * all callers.
 */
#include "platform/Dialogs.h"

#include <cstdio>
#include <utility>

#include "platform/Errors.h"

namespace tsy {

namespace {
class ConsoleDialogs final : public Dialogs {
public:
    ModalResult MessageDlg(const std::string& text, MsgKind, unsigned buttons) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        // OK wins over Cancel, and a question offering neither is answered No, as with mbYes |
        // mbNo.
        if (buttons & mbOK) return ModalResult::OK;
        return (buttons & mbCancel) ? ModalResult::Cancel : ModalResult::No;
    }
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    bool InputQuery(const std::string&, const std::string&, std::string&, int) override { return false; }
    bool OpenFile(FileDialogSpec&) override { return false; }
    bool SaveFile(FileDialogSpec&) override { return false; }
    bool ChooseFont(Font&) override { return false; }
};

ConsoleDialogs console;
Dialogs* installed = &console;
} // namespace

Dialogs& UI() { return *installed; }
void SetDialogs(Dialogs* d) { installed = d ? d : &console; }

namespace {
WarningCollector* collector = nullptr;
}

WarningCollector::WarningCollector() : outer_(collector) {
    collector = this;
}
WarningCollector::~WarningCollector() {
    // Restores the collector that was active before, so nested collectors must end in reverse
    // order of their creation.
    collector = outer_;
}
bool WarningCollector::Collecting() {
    return collector != nullptr;
}

std::vector<std::string> WarningCollector::Take() {
    return std::exchange(texts_, {});
}

void Warn(const std::string& text) {
    if (collector)
        collector->texts_.push_back(text);
    else
        UI().MessageDlg(text, MsgKind::Warning, mbOK);
}

void WarnAndAbort(const std::string& text) {
    // The warning goes first because EAbort itself ends the operation silently.
    Warn(text);
    throw EAbort();
}

} // namespace tsy
