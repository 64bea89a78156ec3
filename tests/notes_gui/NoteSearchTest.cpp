// Search, Search again and Replace in the note window, through its menu items and dialog.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <gtest/gtest.h>

#include "FakeNoteHost.h"
#include "notes/MDIEdit.h"
#include "notes/NoteStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

// Works the search dialog's fields and buttons by object name and checks the note's selection,
// text and notices as it goes. Open writes a one-note layer and returns a window on it; Part needs
// the dialog to exist, so the tests first trigger a menu item that opens it. A search goes on from
// the current selection and the window remembers the last one, so the steps within a test depend
// on their order.
class NoteSearchTest : public ::testing::Test {
  protected:
    std::unique_ptr<TEditForm> Open(const std::string& text) {
        const std::string file = dir.File("notes.lyn");
        AppendNote(file, "Inn", text);
        auto f = std::make_unique<TEditForm>(host, file, 0, false);
        f->resize(300, 120);
        return f;
    }
    static QString Selected(TEditForm& f) { return f.Memo1->textCursor().selectedText(); }
    static int SelectionStart(TEditForm& f) { return f.Memo1->textCursor().selectionStart(); }
    // Gives null when the dialog has no child of that type and name.
    template <class W> static W* Part(TEditForm& f, const char* name) {
        return f.SearchDialog()->findChild<W*>(name);
    }

    test::TempDir dir;
    test::ScriptedDialogs ui;
    test::FakeNoteHost host;
};

TEST_F(NoteSearchTest, TheDialogFindsOnFromTheCursorAndWrapsWithANotice) {
    auto f = Open("Innkeeper Bram.\r\nThe innkeeper's wife.");
    f->Item("Search1")->trigger();
    ASSERT_TRUE(f->SearchDialog() && f->SearchDialog()->isVisible());
    EXPECT_EQ(f->SearchDialog()->windowTitle(), "Search");
    EXPECT_FALSE(Part<QLineEdit>(*f, "ReplaceEdit")->isVisible());
    Part<QLineEdit>(*f, "FindEdit")->setText("innkeeper");
    QPushButton* next = Part<QPushButton>(*f, "FindNextBtn");
    next->click();
    EXPECT_EQ(SelectionStart(*f), 0);
    EXPECT_EQ(Selected(*f), "Innkeeper");
    next->click();
    // A line break is one position in the editor although the note holds CR LF: 15 characters, the
    // break and "The " put the match at 20.
    EXPECT_EQ(SelectionStart(*f), 20);
    EXPECT_TRUE(f->SearchNotice().isEmpty());
    next->click();
    EXPECT_EQ(SelectionStart(*f), 0);
    EXPECT_EQ(Part<QLabel>(*f, "Notice")->text(), "Passed the end of the note; searched on from the top.");

    Part<QCheckBox>(*f, "MatchCase")->setChecked(true);
    next->click();
    EXPECT_EQ(SelectionStart(*f), 20);

    // Search again repeats the last search without the dialog.
    f->SearchDialog()->hide();
    f->Item("Searchagain1")->trigger();
    // With Match case still on, 20 is the only match: the search moves past it, wraps and comes
    // back to it, which is why there is a notice.
    EXPECT_EQ(SelectionStart(*f), 20);
    EXPECT_FALSE(f->SearchNotice().isEmpty());

    EXPECT_FALSE(f->FindNext("barkeep", {}));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Search string 'barkeep' not found.");
    EXPECT_EQ(SelectionStart(*f), 20); // the selection stays
}

TEST_F(NoteSearchTest, SearchAgainWithoutAnEarlierSearchOpensTheDialogOnTheSelection) {
    auto f = Open("a caf\xE9 by the road");
    // Start 2 and length 4 cover the whole word; the note's single byte E9 must arrive in the
    // field as the character é.
    f->SelectInText(2, 4);
    f->Item("Searchagain1")->trigger();
    ASSERT_TRUE(f->SearchDialog() && f->SearchDialog()->isVisible());
    EXPECT_EQ(Part<QLineEdit>(*f, "FindEdit")->text(), QString::fromUtf8("café"));
    EXPECT_EQ(f->Item("Search1")->shortcut(), QKeySequence("Ctrl+F"));
    EXPECT_EQ(f->Item("Searchagain1")->shortcut(), QKeySequence("F3"));
    EXPECT_EQ(f->Item("Replace1")->shortcut(), QKeySequence("Ctrl+H"));
}

TEST_F(NoteSearchTest, ReplaceTakesTheMatchUnderTheSelectionAndReplaceAllIsOneUndo) {
    auto f = Open("inn Inn innkeeper inn");
    f->Item("Replace1")->trigger();
    EXPECT_EQ(f->SearchDialog()->windowTitle(), "Replace");
    Part<QLineEdit>(*f, "FindEdit")->setText("inn");
    Part<QLineEdit>(*f, "ReplaceEdit")->setText("tavern");
    // Keeps the "inn" in "innkeeper" from being matched.
    Part<QCheckBox>(*f, "WholeWord")->setChecked(true);
    QPushButton* replace = Part<QPushButton>(*f, "ReplaceBtn");
    replace->click(); // finds the first
    EXPECT_EQ(f->Memo1->toPlainText(), "inn Inn innkeeper inn");
    EXPECT_EQ(SelectionStart(*f), 0);
    replace->click(); // replaces it and finds the next
    EXPECT_EQ(f->Memo1->toPlainText(), "tavern Inn innkeeper inn");
    EXPECT_EQ(Selected(*f), "Inn");

    // Drops the undo step of the single replacement, so that what can be undone afterwards belongs
    // to Replace All alone.
    f->Memo1->document()->clearUndoRedoStacks();
    Part<QPushButton>(*f, "ReplaceAllBtn")->click();
    EXPECT_EQ(f->Memo1->toPlainText(), "tavern tavern innkeeper tavern");
    EXPECT_EQ(Part<QLabel>(*f, "Notice")->text(), "Replaced 2 occurrences.");
    EXPECT_TRUE(f->Modified());
    f->Memo1->undo();
    EXPECT_EQ(f->Memo1->toPlainText(), "tavern Inn innkeeper inn");
    // One undo brought back both words and nothing is left to undo, so the two replacements formed
    // a single step.
    EXPECT_FALSE(f->Memo1->document()->isUndoAvailable());
}

} // namespace
} // namespace tsy
