#pragma once
// Find in Notes: a window that searches every note layer the host names as the user types,
// lists the notes found (best topics first) and opens one in a note window with the match
// selected.
#include <QWidget>
#include <string>
#include <vector>

#include "notes/NoteFinder.h"

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tsy {

class TNoteHost;

class TFindInNotes final : public QWidget {
    Q_OBJECT
  public:
    // At most this many notes are listed.
    static constexpr size_t ListLimit = NoteHitsListed;

    explicit TFindInNotes(TNoteHost& host, QWidget* parent = nullptr);

    // Shows the window in front with words in its field (kept when words is empty).
    void Present(const QString& words = {});
    // Searches the host's note layers for the field's words and lists what is found.
    void Search();
    // Opens the note of a list entry (its index) with the match selected.
    void OpenResult(int index);
    const std::vector<TNoteHit>& Hits() const { return hits_; }

    QLineEdit* SearchEdit = nullptr;
    QTreeWidget* Results = nullptr;
    QLabel* Status = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    TNoteHost& host_;
    TNoteIndex index_;
    std::vector<TNoteHit> hits_;
};

} // namespace tsy
