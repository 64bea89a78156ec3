// The player display, which the main window keeps for the world and its map windows.
#include <QAction>
#include <QMdiSubWindow>

#include "mapwindow/Map.h"
#include "player/PlayerControl.h"
#include "player/PlayerHost.h"
#include "shell/Main.h"

namespace tsy {

namespace {
// Passes the player control's questions straight on to the main form. It holds the form by
// reference only, so it must not outlive it.
class PlayerHost final : public TPlayerHost {
  public:
    explicit PlayerHost(TMainForm& form) : form_(form) {}
    TMapHost& MapHost() override { return form_; }
    TMapper* ActiveMapWindow() override { return form_.CurrentMapWindow(); }

  private:
    TMainForm& form_;
};
} // namespace

void TMainForm::CreatePlayerDisplay() {
    playerHost_ = std::make_unique<PlayerHost>(*this);
    player_ = std::make_unique<TPlayerControl>(*playerHost_);
    // The menu's check mark follows this signal; PlayerDisplay1Click only toggles the display and
    // never touches the item. With no such menu item, the signal is ignored.
    connect(player_.get(), &TPlayerControl::DisplayShownChanged, this, [this](bool shown) {
        if (QAction* item = Item("PlayerDisplay1")) item->setChecked(shown);
    });
}

TMapExtension* TMainForm::MapExtension() {
    return player_.get();
}

void TMainForm::PlayerDisplay1Click() {
    player_->TogglePlayerDisplay();
}

} // namespace tsy
