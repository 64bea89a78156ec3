// The note window's Search, Search again and Replace: one dialog for both, which stays open
// beside the note while the user goes from match to match.
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "notes/MDIEdit.h"
#include "notes/NoteHost.h"
#include "platform/Dialogs.h"
#include "platform/qt/Application.h"
#include "platform/qt/Text.h"

namespace tsy {

namespace {
// FindNext puts this into searchNotice_ when the match lies behind the wrap; the dialog or a
// tooltip then shows it.
const char* const kWrapped = "Passed the end of the note; searched on from the top.";
} // namespace

// Holds only the input fields and the notice line. The searching is done by the form, which also
// remembers term, options and notice, so that Search again works with the dialog hidden or never
// opened.
class TNoteSearchDialog final : public QDialog {
  public:
    // The form is the Qt parent, so the dialog is deleted with it and form_ stays valid for as
    // long as the buttons can be pressed.
    explicit TNoteSearchDialog(TEditForm& form)
        : QDialog(&form,
                  Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
          form_(form) {
        setObjectName("SearchDialog");
        auto* grid = new QGridLayout;
        FindEdit = new QLineEdit(this);
        FindEdit->setObjectName("FindEdit");
        ReplaceEdit = new QLineEdit(this);
        ReplaceEdit->setObjectName("ReplaceEdit");
        replaceLabel_ = new QLabel("Re&place with:", this);
        replaceLabel_->setBuddy(ReplaceEdit);
        auto* findLabel = new QLabel("Fi&nd what:", this);
        findLabel->setBuddy(FindEdit);
        grid->addWidget(findLabel, 0, 0);
        grid->addWidget(FindEdit, 0, 1);
        grid->addWidget(replaceLabel_, 1, 0);
        grid->addWidget(ReplaceEdit, 1, 1);
        MatchCase = new QCheckBox("Match &case", this);
        MatchCase->setObjectName("MatchCase");
        WholeWord = new QCheckBox("&Whole word", this);
        WholeWord->setObjectName("WholeWord");
        grid->addWidget(MatchCase, 2, 1);
        grid->addWidget(WholeWord, 3, 1);
        Notice = new QLabel(this);
        Notice->setObjectName("Notice");
        grid->addWidget(Notice, 4, 0, 1, 2);

        auto* buttons = new QVBoxLayout;
        auto button = [&](const char* caption, const char* name) {
            auto* b = new QPushButton(caption, this);
            b->setObjectName(name);
            // Push buttons in a QDialog are auto-default unless told otherwise, and would take
            // over Enter when focused. Turning that off leaves Find Next as the one default
            // button, so Enter in either text field searches.
            b->setAutoDefault(false);
            buttons->addWidget(b);
            return b;
        };
        QPushButton* findNext = button("&Find Next", "FindNextBtn");
        findNext->setDefault(true);
        replace_ = button("&Replace", "ReplaceBtn");
        replaceAll_ = button("Replace &All", "ReplaceAllBtn");
        QPushButton* close = button("Close", "CloseBtn");
        buttons->addStretch(1);
        auto* row = new QHBoxLayout(this);
        row->addLayout(grid, 1);
        row->addLayout(buttons);

        connect(findNext, &QPushButton::clicked, this,
                [this] { Run([this] { form_.FindNext(FindEdit->text(), Options()); }); });
        connect(replace_, &QPushButton::clicked, this, [this] {
            Run([this] { form_.ReplaceNext(FindEdit->text(), ReplaceEdit->text(), Options()); });
        });
        connect(replaceAll_, &QPushButton::clicked, this, [this] {
            Run([this] { form_.ReplaceAll(FindEdit->text(), ReplaceEdit->text(), Options()); });
        });
        // Hiding instead of deleting keeps the texts and check boxes for the next time, and keeps
        // the form's pointer to the dialog valid.
        connect(close, &QPushButton::clicked, this, &QDialog::hide);
    }

    // Switches the one dialog between its two uses by showing or hiding the replace widgets. It
    // also serves a dialog that is already open, which is then brought to the front.
    void ShowFor(bool replacing) {
        setWindowTitle(replacing ? "Replace" : "Search");
        for (QWidget* w : {static_cast<QWidget*>(replaceLabel_), static_cast<QWidget*>(ReplaceEdit),
                           static_cast<QWidget*>(replace_), static_cast<QWidget*>(replaceAll_)})
            w->setVisible(replacing);
        // A selection on one line is what the user most likely wants to find.
        const QString selected = form_.Memo1->textCursor().selectedText();
        // Qt returns a line break within selected text as U+2029, not "\n", hence the test for
        // ParagraphSeparator. With no usable selection the previous term stays in the field.
        if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) FindEdit->setText(selected);
        Notice->clear();
        // Has to follow the visibility changes, since the size that fits depends on whether the
        // replace row is shown.
        adjustSize();
        show();
        raise();
        activateWindow();
        FindEdit->setFocus();
        FindEdit->selectAll();
    }

    // The values are filled in by position, so their order must match the fields of
    // TSearchOptions.
    TSearchOptions Options() const { return {MatchCase->isChecked(), WholeWord->isChecked()}; }

    QLineEdit* FindEdit;
    QLineEdit* ReplaceEdit;
    QCheckBox* MatchCase;
    QCheckBox* WholeWord;
    QLabel* Notice;

  private:
    // Each button goes through here: the old notice is cleared first, so it can't stand beside a
    // message box from the command, and the form's new one is fetched afterwards.
    void Run(const std::function<void()>& command) {
        Notice->clear();
        Guarded(command);
        Notice->setText(form_.SearchNotice());
    }

    TEditForm& form_;
    QLabel* replaceLabel_;
    QPushButton* replace_;
    QPushButton* replaceAll_;
};

// Creates the dialog on first use and reuses it from then on, whichever of the two commands asked
// for it.
TNoteSearchDialog& TEditForm::SearchDialogFor(bool replacing) {
    if (!searchDialog_) searchDialog_ = new TNoteSearchDialog(*this);
    searchDialog_->ShowFor(replacing);
    return *searchDialog_;
}

// Null until Search or Replace has been used once; after that it may point to a hidden dialog.
QDialog* TEditForm::SearchDialog() const {
    return searchDialog_;
}

void TEditForm::Search() {
    SearchDialogFor(false);
}

void TEditForm::Replace() {
    SearchDialogFor(true);
}

void TEditForm::FindInNotes() {
    const QString selected = Memo1->textCursor().selectedText();
    // A selection over several lines is passed on as an empty string, not as a search text.
    host_.ShowFindInNotes(selected.contains(QChar::ParagraphSeparator) ? std::string() : ToCp1252(selected));
}

void TEditForm::SearchAgain() {
    // No term is remembered yet, or the last one was empty, so the dialog opens to ask for one.
    if (searchTerm_.isEmpty()) {
        Search();
        return;
    }
    FindNext(searchTerm_, searchOptions_);
    // Without the dialog in view the notice appears where the user is looking.
    if (!searchNotice_.isEmpty() && !(searchDialog_ && searchDialog_->isVisible()))
        QToolTip::showText(Memo1->viewport()->mapToGlobal(Memo1->cursorRect().bottomLeft()), searchNotice_,
                           Memo1);
}

bool TEditForm::FindNext(const QString& term, const TSearchOptions& options) {
    // Term and options are stored before the search, so Search again repeats them even when
    // nothing was found.
    searchTerm_ = term;
    searchOptions_ = options;
    searchNotice_.clear();
    const QTextCursor at = Memo1->textCursor();
    // The search starts at the far end of the selection, whichever way it was made. With a match
    // selected from 4 to 7 it goes on at 7, so repeated calls move forward instead of finding the
    // same match again.
    const auto found = FindInText(ToCp1252Units(Memo1->toPlainText()), ToCp1252Units(term),
                                  static_cast<size_t>(std::max(at.position(), at.anchor())), options);
    if (!found) {
        if (!term.isEmpty()) UI().ShowMessage("Search string '" + ToCp1252(term) + "' not found.");
        return false;
    }
    if (found->Wrapped) searchNotice_ = kWrapped;
    SelectInText(static_cast<int>(found->Start), static_cast<int>(found->Length));
    return true;
}

void TEditForm::SelectInText(int start, int length) {
    QTextCursor c = Memo1->textCursor();
    c.setPosition(start);
    // The anchor stays at the start and the cursor goes to the end. textCursor returns a copy, so
    // the selection takes effect only with setTextCursor.
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    Memo1->setTextCursor(c);
    Memo1->ensureCursorVisible();
}

// Selects a range given in offsets of the stored text, after converting both ends to positions in
// the field.
void TEditForm::SelectStoredText(size_t start, size_t length) {
    // The text field holds each stored "\r\n" as one line break.
    const std::string stored = Text();
    // Subtracts one for each "\r\n" that lies wholly before the offset. In "a\r\nb" the b is at
    // stored offset 3, with one pair before it, so its position in the field is 2. Offsets past
    // the end are cut to the text's length.
    auto shown = [&](size_t at) {
        size_t pairs = 0;
        for (size_t i = 0; i + 1 < std::min(at, stored.size()); ++i)
            if (stored[i] == '\r' && stored[i + 1] == '\n') ++pairs;
        return static_cast<int>(std::min(at, stored.size()) - pairs);
    };
    const int from = shown(start);
    SelectInText(from, shown(start + length) - from);
}

bool TEditForm::ReplaceNext(const QString& term, const QString& replacement, const TSearchOptions& options) {
    QTextCursor c = Memo1->textCursor();
    // Only a selection that is itself a match, judged in its place (a whole word must stand
    // alone in the text), is replaced; otherwise the first press finds one.
    if (c.hasSelection() && std::abs(c.position() - c.anchor()) == term.size()) {
        const int start = std::min(c.position(), c.anchor());
        // Searching from the selection's start tells whether it is a match in its surroundings.
        // With whole word on, "cat" selected inside "cats" has the right length, but the search
        // finds a later place, wraps or fails, and nothing is replaced.
        const auto match = FindInText(ToCp1252Units(Memo1->toPlainText()), ToCp1252Units(term),
                                      static_cast<size_t>(start), options);
        if (match && !match->Wrapped && match->Start == static_cast<size_t>(start)) c.insertText(replacement);
    }
    // The field's own cursor moves along with the edit, so the search goes on behind the inserted
    // text and doesn't look into the replacement.
    return FindNext(term, options);
}

// Finds all matches in the unchanged text first and then edits them, so text that a replacement
// brings in is never searched. Returns the number replaced, 0 when there was no match.
int TEditForm::ReplaceAll(const QString& term, const QString& replacement, const TSearchOptions& options) {
    searchTerm_ = term;
    searchOptions_ = options;
    searchNotice_.clear();
    const std::vector<size_t> starts =
        FindAllInText(ToCp1252Units(Memo1->toPlainText()), ToCp1252Units(term), options);
    if (starts.empty()) {
        if (!term.isEmpty()) UI().ShowMessage("Search string '" + ToCp1252(term) + "' not found.");
        return 0;
    }
    // One edit block, so that one Undo takes back every replacement.
    QTextCursor c(Memo1->document());
    c.beginEditBlock();
    // Goes from the last match to the first, because an edit shifts everything behind it. With
    // matches at 2 and 10 and a replacement three characters longer, starting at 2 would move the
    // second match to 13.
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        c.setPosition(static_cast<int>(*it));
        c.setPosition(static_cast<int>(*it) + static_cast<int>(term.size()), QTextCursor::KeepAnchor);
        c.insertText(replacement);
    }
    c.endEditBlock();
    const int count = static_cast<int>(starts.size());
    searchNotice_ =
        count == 1 ? QString("Replaced 1 occurrence.") : QString("Replaced %1 occurrences.").arg(count);
    return count;
}

// Holds the notice of the latest search or replacement, empty if there was nothing to tell.
QString TEditForm::SearchNotice() const {
    return searchNotice_;
}

} // namespace tsy
