#pragma once
// The layer chooser: a list of names (layer files, note topics, links, windows) with a prompt
// under it, from which the user picks one. Also the one place where the shell's small dialogs
// are run modally, so tests can answer them without a user.
#include <QDialog>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "world/World.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tsy {

// Runs dlg modally and returns its result (QDialog::Accepted or Rejected). Tests install a
// runner that sets fields and presses buttons instead of waiting for a user; an empty runner
// restores exec().
using TModalRunner = std::function<int(QDialog&)>;
int RunModal(QDialog& dlg);
void SetModalRunner(TModalRunner runner);

class TLayerSelect : public QDialog {
    Q_OBJECT
  public:
    // caption and prompt are Windows-1252 texts.
    TLayerSelect(const std::string& caption, const std::string& prompt, QWidget* parent = nullptr);

    // Adds the file name of every layer whose kind is in kinds: MapLayers first, then
    // OtherLayers, each in list order; then selects the first entry if there is one.
    void FillFromWorld(const Tworld& world, std::initializer_list<TLayerKind> kinds);
    // For callers that fill the list themselves (Windows-1252 text).
    void AddEntry(const std::string& text);
    // Selects entry i (-1: none).
    void SetCurrent(int i);
    // Puts a line over the list that narrows it, as the user types, to the entries holding
    // every word typed (case ignored); the first `kept` entries stay listed.
    void AddFilter(int kept);

    // Closes with the OK result when an entry is chosen; does nothing otherwise.
    void OkButtonClick();
    // After OK: the chosen entry's text; "" when none is chosen.
    std::string SelectedName() const;
    // The chosen entry's index, or -1.
    int SelectedIndex() const;

    QListWidget* LayerList;
    QLineEdit* Filter = nullptr;
    QLabel* Prompt;
    QPushButton* OkButton;
    QPushButton* CancelButton;

    // Shows a chooser filled from the world; the chosen name after OK, nothing after Cancel.
    static std::optional<std::string> Execute(const std::string& caption, const std::string& prompt,
                                              const Tworld& world,
                                              std::initializer_list<TLayerKind> kinds,
                                              QWidget* parent = nullptr);
    // Shows a chooser of the caller's entries; the chosen index after OK, -1 after Cancel.
    static int ExecuteIndex(const std::string& caption, const std::string& prompt,
                            const std::vector<std::string>& entries, QWidget* parent = nullptr);

  private:
    void Narrow(const QString& words, int kept);
    void LayerListDblClick(QListWidgetItem* item);
};

} // namespace tsy
