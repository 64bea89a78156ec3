#pragma once
// A main window stand-in for note windows under test: it answers the layer chooser from a
// queue and remembers what the windows asked of it.
#include <deque>
#include <string>
#include <vector>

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

    Tworld world;
    std::vector<TNoteFileCommand> commands;
    std::deque<int> choices;
    std::string chooserCaption;
    std::vector<std::string> listed;
    int preselected = -2;
    int chooserShown = 0;
    int closed = 0;
};

} // namespace tsy::test
