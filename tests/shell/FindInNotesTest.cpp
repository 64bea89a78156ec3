// Find in Notes from the main window over two note layers of the world: typed into, its list
// follows the words, and Enter opens the note with the match selected.
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "MainFixture.h"
#include "notes/FindInNotes.h"
#include "notes/MDIEdit.h"
#include "notes/NoteStore.h"

namespace tsy::test {
namespace {

// Drives the Find in Notes window as a user would and checks what it lists, opens and selects.
// SetUp writes three notes into two layer files and adds both layers to the world without opening
// a window, so a note window seen later comes from the search or from the test itself. Keys and
// mouse events go straight to the widgets, the result list is flattened to strings for comparing,
// and the active document is then read back as a note window. The steps of the long test build on
// each other and can't be reordered.
class FindInNotesTest : public MainFixture {
  protected:
    void SetUp() override {
        MainFixture::SetUp();
        AppendNote(File("town.lyn"), "Market", "Stalls,\r\nand the innkeeper's cousin.");
        AppendNote(File("town.lyn"), "Salt Inn", "A quiet inn.");
        AppendNote(File("coast.lyn"), "Innkeeper of the Gull", "Mara, who hears everything.");
        world().AddLayer(File("town.lyn"), std::make_unique<TNoteLayer>());
        world().AddLayer(File("coast.lyn"), std::make_unique<TNoteLayer>());
    }
    Tworld& world() { return form->World(); }
    // The key code is 0 because the line edit inserts the event's text. Each character is its own
    // event, so the list is refreshed between letters, and a second call adds to what stands
    // there: "inn" then "keeper" makes "innkeeper".
    static void Type(QWidget* w, const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    static void Key(QWidget* w, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    static std::vector<std::string> Listed(TFindInNotes& f) {
        std::vector<std::string> rows;
        for (int i = 0; i < f.Results->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = f.Results->topLevelItem(i);
            rows.push_back((item->text(0) + " | " + item->text(1) + " | " + item->text(2)).toStdString());
        }
        return rows;
    }
    // Null when the document in front is no note window, so callers assert on it before use.
    TEditForm* ActiveNote() {
        return qobject_cast<TEditForm*>(TMainForm::DocumentOf(form->ActiveDocument()));
    }
};

TEST_F(FindInNotesTest, TheListFollowsTheTypingAndEnterOpensTheNoteWithTheMatchSelected) {
    EXPECT_EQ(form->Item("FindinNotes1")->shortcut(), QKeySequence("Ctrl+Shift+F"));
    ASSERT_TRUE(form->SpeedButton("FindInNotesBtn"));
    form->SpeedButton("FindInNotesBtn")->click();
    TFindInNotes* find = form->FindInNotesWindow();
    ASSERT_TRUE(find);
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(find->windowTitle(), "Find in Notes");

    Type(find->SearchEdit, "inn");
    // The rows don't follow the order of the files: the hit in coast.lyn stands between two from
    // town.lyn. A note found by its title shows a line of its text even without the word, while
    // Market shows its second line, where the match is.
    EXPECT_EQ(Listed(*find), (std::vector<std::string>{
                                 "Salt Inn | town.lyn | A quiet inn.",
                                 "Innkeeper of the Gull | coast.lyn | Mara, who hears everything.",
                                 "Market | town.lyn | and the innkeeper's cousin.",
                             }));
    Type(find->SearchEdit, "keeper");
    EXPECT_EQ(Listed(*find), (std::vector<std::string>{
                                 "Innkeeper of the Gull | coast.lyn | Mara, who hears everything.",
                                 "Market | town.lyn | and the innkeeper's cousin.",
                             }));
    EXPECT_EQ(find->Status->text(), "2 notes found.");

    // Down to the second entry, then Enter from the field.
    Key(find->SearchEdit, Qt::Key_Down);
    Key(find->SearchEdit, Qt::Key_Return);
    TEditForm* note = ActiveNote();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Caption(), File("town.lyn"));
    EXPECT_EQ(note->Topic(), "Market");
    EXPECT_EQ(note->Memo1->textCursor().selectedText(), "innkeeper");
    // "Stalls," is 7 characters, the break counts as one although the file holds two bytes for it,
    // and "and the " adds 8: 7 + 1 + 8 = 16.
    EXPECT_EQ(note->Memo1->textCursor().selectionStart(), 16); // one line break before it

    // The open window is reused for another note of its layer, and a saved change is found.
    note->Memo1->setPlainText("Only fish now.");
    // setPlainText clears the document's modified flag, so it is set by hand as an edit by the
    // user would.
    note->Memo1->document()->setModified(true);
    ASSERT_TRUE(note->Save());
    find->SearchEdit->setText("fish");
    EXPECT_EQ(Listed(*find), std::vector<std::string>{"Market | town.lyn | Only fish now."});
    // A double click on an entry opens it too.
    find->SearchEdit->setText("quiet");
    QWidget* rows = find->Results->viewport();
    const QPoint at = find->Results->visualItemRect(find->Results->topLevelItem(0)).center();
    // A real double click arrives as these four events in this order. They go to the viewport,
    // since that is where an item view takes its mouse input and what visualItemRect measures in.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, rows->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rows, &e);
    }
    EXPECT_EQ(ActiveNote(), note);
    EXPECT_EQ(note->Topic(), "Salt Inn");
    EXPECT_EQ(note->Memo1->textCursor().selectedText(), "quiet");

    find->SearchEdit->setText("dragon");
    EXPECT_EQ(find->Results->topLevelItemCount(), 0);
    EXPECT_EQ(find->Status->text(), "No note holds every word.");
}

TEST_F(FindInNotesTest, TheNoteWindowOpensItOnTheSelectedWords) {
    form->AddLayerFile(File("town.lyn")); // the layer is in the world already: a window only
    TEditForm* note = ActiveNote();
    ASSERT_TRUE(note);
    // Characters 0 to 5 are "Stalls", without the comma.
    note->SelectInText(0, 6);
    note->Item("FindinNotes1")->trigger();
    TFindInNotes* find = form->FindInNotesWindow();
    ASSERT_TRUE(find);
    EXPECT_EQ(find->SearchEdit->text(), "Stalls");
    EXPECT_EQ(Listed(*find).size(), 1u);
}

} // namespace
} // namespace tsy::test
