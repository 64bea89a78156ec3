#pragma once
// A main window stand-in for note windows under test: it answers the layer chooser from a
// queue and remembers what the windows asked of it.
#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "notes/MDIEdit.h"
#include "notes/NoteHost.h"
#include "world/World.h"

namespace tsy::test {

class FakeNoteHost final : public TNoteHost {
  public:
    Tworld& World() override { return world; }
    void RunFileCommand(TNoteFileCommand c) override { commands.push_back(c); }
    bool FileCommandEnabled(TNoteFileCommand c) override { return c != TNoteFileCommand::RemoveLayer; }
    int ChooseFromList(const std::string& caption, const std::string& prompt,
                       const std::vector<std::string>& entries, int selected) override {
        chooserCaption = caption + "|" + prompt;
        listed = entries;
        preselected = selected;
        ++chooserShown;
        if (choices.empty()) return -1;
        const int c = choices.front();
        choices.pop_front();
        return c;
    }
    void NoteWindowClosed(TEditForm*) override { ++closed; }
    // A note window of its own for every note shown in another layer.
    TEditForm* ShowNote(const std::string& file, int32_t number) override {
        shown.push_back(file + "#" + std::to_string(number));
        opened.push_back(
            std::make_unique<TEditForm>(*this, file, static_cast<uint16_t>(std::max(number, 0)), number < 0));
        return opened.back().get();
    }

    Tworld world;
    std::vector<TNoteFileCommand> commands;
    std::deque<int> choices;
    std::string chooserCaption;
    std::vector<std::string> listed;
    int preselected = -2;
    int chooserShown = 0;
    int closed = 0;
    std::vector<std::string> shown;
    std::vector<std::unique_ptr<TEditForm>> opened;
};

} // namespace tsy::test
