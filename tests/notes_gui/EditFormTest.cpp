// The note window driven as a user would: browsing, saving, deleting, the table of contents
// and the close question; every outcome is checked in the layer's files through the store.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "notes/MDIEdit.h"
#include "notes/NoteHost.h"
#include "notes/NoteStore.h"
#include "platform/Errors.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/ImageCanvas.h"
#include "platform/qt/Printer.h"
#include "support/ScriptedDialogs.h"
#include "FakeNoteHost.h"
#include "support/TempDir.h"
#include "world/World.h"

namespace tsy {
namespace {

using test::ScriptedDialogs;
using test::TempDir;

using FakeHost = test::FakeNoteHost;

// Status is the store's result code: 0 for a note that can be read, 2 for a number that holds no
// note, whether it was deleted or never appended. The tests look at topic and text only when
// status should be 0.
struct Stored {
    int status;
    std::string topic, text;
};

// Tests drive a window through its methods, menu items and fields, then read the layer back with
// ReadNote and ReadTopic, so what the window claims and what the files hold are checked
// separately. Windows made by Open are local to the test body and are therefore gone before host,
// ui and dir are destroyed.
class EditFormTest : public ::testing::Test {
  protected:
    // A layer with one note per topic; an empty topic stands for a note deleted afterwards.
    std::string Layer(const std::vector<std::string>& topics, const std::string& name = "notes.lyn") {
        const std::string file = dir.File(name);
        // The text carries the index, so a test can tell which note it got: note 1 holds "text of
        // 1" whatever its topic is.
        for (size_t i = 0; i < topics.size(); ++i)
            AppendNote(file, topics[i].empty() ? "gone" : topics[i], "text of " + std::to_string(i));
        // Deleting waits until the whole list is appended, so an index in topics is also the note
        // number. {"A", "", "", "D"} leaves A as 0 and D as 3, with two deleted numbers between
        // them. This holds for a file name not used before in the test; on an existing layer the
        // notes would be added behind the old ones.
        for (size_t i = 0; i < topics.size(); ++i)
            if (topics[i].empty()) DeleteNote(file, static_cast<int32_t>(i));
        return file;
    }
    std::unique_ptr<TEditForm> Open(const std::string& file, uint16_t n, bool newNote = false) {
        return std::make_unique<TEditForm>(host, file, n, newNote);
    }
    // Both strings start out empty and are filled by ReadNote, so the status has to be checked
    // before an empty text is taken as the note's own.
    Stored Read(const std::string& file, int n) {
        Stored s;
        s.status = ReadNote(file, n, s.topic, s.text);
        return s;
    }
    int TopicStatus(const std::string& file, int n) {
        std::string t;
        return ReadTopic(file, n, t);
    }
    // What the user sees typed into the fields: the text field is modified, the topic not.
    static void Type(TEditForm& f, const QString& topic, const QString& text) {
        // QLineEdit::setText clears the field's modified flag. A test in which the topic itself
        // must count as edited calls setModified(true) on it afterwards.
        f.TopicEdit->setText(topic);
        f.Memo1->setPlainText(text);
        // setPlainText resets the document's modified flag, as if the text had just been loaded,
        // so it has to be raised by hand and after the text is set. Without this line Modified()
        // would stay false and the save questions would not come up.
        f.Memo1->document()->setModified(true);
    }

    // Declared first and so destroyed last, after the dialogs and the host.
    TempDir dir;
    // Answers, FileNames and Fonts are the replies a test prepares before the call that asks;
    // Messages and FileDialogs record what was asked. The records pile up across calls, which is
    // why tests clear Messages before they count again.
    ScriptedDialogs ui;
    FakeHost host;
};

TEST_F(EditFormTest, OpensOnTheNoteWithTopicAndTextAndUnmodified) {
    const std::string file = Layer({"Castle", "Cave"});
    auto f = Open(file, 1);
    EXPECT_EQ(f->Caption(), file);
    EXPECT_EQ(f->windowTitle().toStdString(), file);
    EXPECT_EQ(f->Topic(), "Cave");
    EXPECT_EQ(f->Text(), "text of 1");
    EXPECT_FALSE(f->NewNoteMode);
    EXPECT_FALSE(f->Modified());
}

TEST_F(EditFormTest, NextFromTheLastNoteShowsANewNoteThatSavesUnderTheNextNumber) {
    const std::string file = Layer({"Castle", "Cave"});
    auto f = Open(file, 1);
    // Note 1 is the last one, so moving on finds nothing to load and switches the window to an
    // empty new note. The loaded note was not edited, so no question is expected.
    f->NextNote();
    EXPECT_TRUE(f->NewNoteMode);
    EXPECT_EQ(f->Topic(), "");
    EXPECT_EQ(f->Text(), "");
    EXPECT_TRUE(ui.Messages.empty());

    Type(*f, "Tower", "Three floors\nand a roof");
    ASSERT_TRUE(f->Save());
    EXPECT_FALSE(f->NewNoteMode);
    // The number comes from appending: notes 0 and 1 exist, so the new one becomes 2.
    EXPECT_EQ(f->NoteNumber, 2);
    EXPECT_FALSE(f->Modified());
    const Stored s = Read(file, 2);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.topic, "Tower");
    // The text field separates lines with \n alone, while the layer stores \r\n.
    EXPECT_EQ(s.text, "Three floors\r\nand a roof");
    // Number 3 is still free, so the save added one note and not two.
    EXPECT_EQ(TopicStatus(file, 3), 2);
    // The earlier notes are as they were.
    EXPECT_EQ(Read(file, 1).topic, "Cave");
}

TEST_F(EditFormTest, NextAndPreviousSkipDeletedNotes) {
    const std::string file = Layer({"A", "", "", "D"});
    auto f = Open(file, 0);
    // Numbers 1 and 2 are deleted, so one step leads from 0 to 3, and one step back leads from 3
    // to 0.
    f->NextNote();
    EXPECT_EQ(f->NoteNumber, 3);
    EXPECT_EQ(f->Topic(), "D");
    EXPECT_FALSE(f->NewNoteMode);
    f->PrevNote();
    EXPECT_EQ(f->NoteNumber, 0);
    EXPECT_EQ(f->Topic(), "A");
}

TEST_F(EditFormTest, AFileErrorOfACommandNamesTheLayer) {
    const std::string file = Layer({"A", "B"});
    auto f = Open(file, 0);
    // Note 1's first block is cut off the block file.
    std::filesystem::resize_file(file, 2 * NoteBlockSize);
    // Two short notes take three blocks, with note 0 in block 1 and note 1 in block 2. Cutting the
    // file to two blocks leaves note 0 intact and makes reading note 1 fail. The step goes through
    // the menu item because that path turns the error into a message; a direct call of NextNote
    // lets the exception out.
    f->Item("Nextnote1")->trigger();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Read beyond end of file\n" + file});
}

TEST_F(EditFormTest, NextInALayerWithoutFilesShowsANewNoteAndWritesNothing) {
    const std::string file = dir.File("fresh.lyn");
    // The window is not asked for a new note here; it falls back to one because note 0 does not
    // exist.
    auto f = Open(file, 0);
    EXPECT_TRUE(f->NewNoteMode);
    f->NextNote();
    EXPECT_TRUE(f->NewNoteMode);
    EXPECT_EQ(f->Topic(), "");
    EXPECT_EQ(f->Text(), "");
    // Neither the block file nor the contents file may appear from opening and browsing. This has
    // to be checked before Save below, which creates the layer.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(NoteContentsFile(file)));

    Type(*f, "First", "The very first note");
    ASSERT_TRUE(f->Save());
    EXPECT_EQ(f->NoteNumber, 0); // appending numbers from the contents, not from the window
    EXPECT_EQ(Read(file, 0).topic, "First");
}

TEST_F(EditFormTest, PreviousWithNoLiveNoteBeforeChangesNothing) {
    struct Case {
        std::vector<std::string> topics;
        uint16_t start;
    };
    // The first case starts on the first note, the second on a note whose predecessors are both
    // deleted. Both must leave the window where it is instead of going to a new note, as NextNote
    // does at the other end.
    for (const Case& c : {Case{{"A", "B"}, 0}, Case{{"", "", "C"}, 2}}) {
        SCOPED_TRACE(c.start);
        // The start number makes the file name unique. With a shared name the second case would
        // append to the first case's notes and its numbers would be off.
        const std::string file = Layer(c.topics, "prev" + std::to_string(c.start) + ".lyn");
        auto f = Open(file, c.start);
        const std::string topic = f->Topic();
        f->PrevNote();
        EXPECT_EQ(f->NoteNumber, c.start);
        EXPECT_EQ(f->Topic(), topic);
        EXPECT_FALSE(f->NewNoteMode);
        EXPECT_TRUE(ui.Messages.empty());
    }
}

TEST_F(EditFormTest, SavingANewNoteWithoutATopicStoresNothingAndKeepsTheText) {
    const std::string file = Layer({"A"});
    auto f = Open(file, 0, true);
    Type(*f, "", "words worth keeping");
    EXPECT_FALSE(f->Save());
    EXPECT_TRUE(f->NewNoteMode);
    EXPECT_TRUE(f->Modified());
    // Number 1 would be the next to be appended, so status 2 there shows that nothing was written.
    EXPECT_EQ(TopicStatus(file, 1), 2);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Warning);

    // Answering Yes to the close question cannot save it either, so the window stays.
    ui.Answers = {ModalResult::Yes};
    // Yes runs the same save, which fails again for want of a topic. The close is refused so that
    // the text is not lost.
    EXPECT_FALSE(f->close());
    EXPECT_EQ(f->Text(), "words worth keeping");

    // A topic alone is no note: nothing is stored and nothing is said.
    ui.Messages.clear();
    Type(*f, "Only a topic", "");
    // True here means that nothing stands in the way of going on, not that a note was written.
    // NewNoteMode staying true is what tells the two apart.
    EXPECT_TRUE(f->Save());
    EXPECT_TRUE(f->NewNoteMode);
    EXPECT_EQ(TopicStatus(file, 1), 2);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(EditFormTest, DeleteNoteAsksThenShowsTheNextLiveNoteOrANewOne) {
    const std::string file = Layer({"A", "B", "", "D"});
    auto f = Open(file, 1);
    ui.Answers = {ModalResult::No};
    f->DeleteNote();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Really delete this note?"});
    EXPECT_EQ(ui.Messages[0].Buttons, unsigned(mbYes | mbNo));
    // After No the note must still be readable, and the window still stands on it for the second
    // attempt.
    EXPECT_EQ(Read(file, 1).status, 0);

    ui.Answers = {ModalResult::Yes};
    f->DeleteNote();
    EXPECT_EQ(Read(file, 1).status, 2);
    // Number 2 was deleted when the layer was set up, so the window passes over it to 3.
    EXPECT_EQ(f->NoteNumber, 3);
    EXPECT_EQ(f->Topic(), "D");
    EXPECT_FALSE(f->NewNoteMode);

    // The last note: an empty new note follows.
    ui.Answers = {ModalResult::Yes};
    f->DeleteNote();
    EXPECT_EQ(Read(file, 3).status, 2);
    // Note 0 is still alive, but the search after a deletion runs forward only, so the window ends
    // on a new note and not on A.
    EXPECT_TRUE(f->NewNoteMode);
    EXPECT_EQ(f->Topic(), "");
    EXPECT_EQ(f->Text(), "");
    EXPECT_FALSE(f->Modified());
    EXPECT_EQ(Read(file, 0).topic, "A");
}

TEST_F(EditFormTest, DeleteNoteOnAnUnsavedNewNoteDeletesNothing) {
    const std::string file = Layer({"A", "B"});
    auto f = Open(file, 1);
    // The window came from note 1, so a deletion that went by the old number would hit a stored
    // note. Both notes are checked at the end for that reason.
    f->NewNote();
    ASSERT_TRUE(f->NewNoteMode);
    f->UpdateEditItems();
    EXPECT_FALSE(f->Item("DeleteNote1")->isEnabled());
    // A Yes is kept ready so that a question asked by mistake would lead to a real deletion. The
    // method is called directly because the disabled menu item alone does not prove that the
    // method refuses.
    ui.Answers = {ModalResult::Yes};
    f->DeleteNote();
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(Read(file, 1).status, 0);
    EXPECT_EQ(Read(file, 0).status, 0);
}

TEST_F(EditFormTest, ContentsOfALayerWhoseNotesAreAllDeletedSaysSo) {
    for (const bool newNote : {false, true}) {
        const std::string file = Layer({"", ""}, newNote ? "new.lyn" : "old.lyn");
        auto f = Open(file, 0, newNote);
        // In new note mode this is a draft with a topic, which Contents would list next to live
        // notes. With no live note in the layer it does not bring up the chooser on its own.
        Type(*f, "Unsaved", "text");
        ui.Messages.clear();
        f->Contents();
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{"No notes in layer"});
        EXPECT_EQ(host.chooserShown, 0);
    }
}

TEST_F(EditFormTest, ContentsListsLiveNotesAndShowsTheChosenOne) {
    const std::string file = Layer({"A", "", "C", "D"});
    auto f = Open(file, 2);
    // Choices are positions in the displayed list, not note numbers. The list A, C, D stands for
    // notes 0, 2 and 3, so position 2 opens note 3, and the open note 2 is preselected as position
    // 1.
    host.choices = {2};
    f->Contents();
    EXPECT_EQ(host.chooserCaption, "Table of Contents|Select note to view");
    EXPECT_EQ(host.listed, (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(host.preselected, 1);
    EXPECT_EQ(f->NoteNumber, 3);
    EXPECT_EQ(f->Topic(), "D");

    // An unsaved new note with a topic stands at the end, chosen; choosing it does nothing.
    f->NewNote();
    Type(*f, "Draft", "unsaved words");
    // Position 3 is the draft's own entry, behind the three live notes. Picking it must neither
    // reload the window nor ask about saving.
    host.choices = {3};
    f->Contents();
    EXPECT_EQ(host.listed, (std::vector<std::string>{"A", "C", "D", "Draft"}));
    EXPECT_EQ(host.preselected, 3);
    EXPECT_TRUE(f->NewNoteMode);
    EXPECT_EQ(f->Text(), "unsaved words");
    EXPECT_TRUE(ui.Messages.empty());

    // Leaving it for another note asks first; No discards it.
    ui.Answers = {ModalResult::No};
    host.choices = {0};
    f->Contents();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Save Changes to '" + file + "'?"});
    EXPECT_EQ(f->NoteNumber, 0);
    EXPECT_EQ(f->Topic(), "A");
    // The draft would have become number 4, so it was discarded and not stored on the way out.
    EXPECT_EQ(TopicStatus(file, 4), 2);
}

TEST_F(EditFormTest, ContentsListsAtMost801Notes) {
    const std::string file = dir.File("many.lyn");
    // Numbers 0 to 801 exist, one more than the list takes. The last one shown is n800 and n801 is
    // left out.
    for (int i = 0; i < 802; ++i) AppendNote(file, "n" + std::to_string(i), "x");
    auto f = Open(file, 0);
    f->Contents();
    ASSERT_EQ(host.listed.size(), 801u);
    EXPECT_EQ(host.listed.back(), "n800");
}

TEST_F(EditFormTest, CloseQuestionYesSavesNoDiscardsCancelKeepsTheWindow) {
    struct Case {
        ModalResult answer;
        bool closes;
        std::string stored;
    };
    for (const Case& c : {Case{ModalResult::Yes, true, "edited"}, Case{ModalResult::No, true, "text of 0"},
                          Case{ModalResult::Cancel, false, "text of 0"}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        const std::string file = Layer({"A"}, "close" + std::to_string(static_cast<int>(c.answer)) + ".lyn");
        QMdiArea area;
        TEditForm* f = OpenNoteWindow(host, &area, file, 0, false);
        // The QPointer becomes null when the frame is deleted, which is how the test sees that the
        // window is gone. The plain pointer f dangles from then on and is used only in the case
        // where the window stays.
        QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(f->parentWidget());
        ASSERT_TRUE(frame);
        Type(*f, "A", "edited");
        ui.Messages.clear();
        ui.Answers = {c.answer};
        // The host's counter runs on over the three cases, so only its growth within one case says
        // anything.
        const int closedBefore = host.closed;
        frame->close();
        // Deletion after a close is deferred to the event loop, which does not run in this test.
        // Delivering the posted deletions by hand makes the result visible to the checks below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Text, "Save Changes to '" + file + "'?");
        EXPECT_EQ(ui.Messages[0].Buttons, unsigned(mbYes | mbNo | mbCancel));
        EXPECT_EQ(frame.isNull(), c.closes);
        EXPECT_EQ(host.closed - closedBefore, c.closes ? 1 : 0);
        EXPECT_EQ(Read(file, 0).text, c.stored);
        if (!c.closes) {
            EXPECT_EQ(f->Text(), "edited");
            EXPECT_TRUE(f->Modified());
            // After Cancel the edit is still pending. Dropping the flag leaves nothing to ask
            // about when area takes the window down at the end of this round.
            f->SetModified(false);
        }
    }
}

TEST_F(EditFormTest, AWindowTheMainWindowAlreadyAskedClosesWithoutAsking) {
    const std::string file = Layer({"A"});
    auto f = Open(file, 0);
    Type(*f, "A", "edited");
    // The property makes close() skip the question, and skipping it also means not saving: the
    // layer keeps the old text. Whoever sets it must have settled the edit beforehand.
    f->setProperty("CloseQueried", true);
    EXPECT_TRUE(f->close());
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(Read(file, 0).text, "text of 0");
}

TEST_F(EditFormTest, BrowsingAsksFirstAndCancelStaysOnTheNote) {
    const std::string file = Layer({"A", "B"});
    auto f = Open(file, 0);
    Type(*f, "A", "edited");
    // One answer for each step that would leave the edited note: the two Cancels stop NextNote and
    // NewNote, and the Yes lets the second NextNote save note 0 and move on to note 1.
    ui.Answers = {ModalResult::Cancel, ModalResult::Cancel, ModalResult::Yes};
    f->NextNote();
    f->NewNote();
    EXPECT_EQ(f->NoteNumber, 0);
    EXPECT_EQ(f->Text(), "edited");
    f->NextNote();
    EXPECT_EQ(f->NoteNumber, 1);
    EXPECT_EQ(Read(file, 0).text, "edited");
    EXPECT_EQ(ui.Messages.size(), 3u);
    // A new topic for a stored note is a change too.
    ui.Messages.clear();
    f->TopicEdit->setText("Renamed");
    f->TopicEdit->setModified(true);
    EXPECT_TRUE(f->Modified());
    ui.Answers = {ModalResult::Yes};
    f->PrevNote();
    EXPECT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(f->NoteNumber, 0);
    EXPECT_EQ(Read(file, 1).topic, "Renamed");
    // Saving a changed topic writes the loaded text back as it was.
    EXPECT_EQ(Read(file, 1).text, "text of 1");
    // A new note's topic alone is not: it could not be stored.
    ui.Messages.clear();
    f->NewNote();
    f->TopicEdit->setText("Draft");
    f->TopicEdit->setModified(true);
    EXPECT_FALSE(f->Modified());
    // The draft has a topic but no text, so Modified() is false and the window leaves it without a
    // question.
    f->PrevNote();
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(EditFormTest, SavingARewriteKeepsTheNumberAndTextBytes) {
    const std::string file = dir.File("bytes.lyn");
    // Both strings hold single bytes above 0x7F, as the layer stores them. They pass through
    // Unicode in the fields and must come back as the same bytes, and so must the \r\n pair.
    AppendNote(file, "Caf\xE9", "line one\r\n50\xB0 north");
    auto f = Open(file, 0);
    EXPECT_EQ(f->Topic(), "Caf\xE9");
    EXPECT_EQ(f->Text(), "line one\r\n50\xB0 north");
    f->TopicEdit->setText("Inn");
    // The topic was set without raising its modified flag, so an explicit Save stores the fields
    // whatever the flags say.
    ASSERT_TRUE(f->Save());
    const Stored s = Read(file, 0);
    EXPECT_EQ(s.topic, "Inn");
    EXPECT_EQ(s.text, "line one\r\n50\xB0 north");
    // The note was rewritten under its own number; an append would have filled number 1.
    EXPECT_EQ(TopicStatus(file, 1), 2);
}

// Two windows (as of two programs) on one note: the second save finds the note changed.
TEST_F(EditFormTest, ANoteChangedByAnotherProgramIsNeverOverwrittenUnasked) {
    const struct {
        const char* what;
        ModalResult answer;
        bool saved;
        Stored note0; // note 0 afterwards
        int notes;    // live notes afterwards
    } cases[] = {
        {"saved as a new note", ModalResult::Yes, true, {0, "Gate", "first program"}, 2},
        {"overwritten", ModalResult::No, true, {0, "Gate", "second program"}, 1},
        {"cancelled", ModalResult::Cancel, false, {0, "Gate", "first program"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.File(std::string(c.what) + ".lyn");
        AppendNote(file, "Gate", "as it was");
        // Both windows load the note before either saves, so the second one still compares against
        // "as it was" when it stores.
        auto first = Open(file, 0), second = Open(file, 0);
        Type(*first, "Gate", "first program");
        ASSERT_TRUE(first->Save());
        ui.Messages.clear();
        ui.Answers = {c.answer};
        Type(*second, "Gate", "second program");
        EXPECT_EQ(second->Save(), c.saved);
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_NE(ui.Messages[0].Text.find("Another program has changed this note"), std::string::npos);
        const Stored s = Read(file, 0);
        EXPECT_EQ(s.text, c.note0.text);
        // Only the Yes case creates a second note, because there the window's text is appended and
        // note 0 keeps what the first window wrote.
        EXPECT_EQ(TopicStatus(file, 1), c.notes == 2 ? 0 : 2);
        if (c.notes == 2) {
            EXPECT_EQ(Read(file, 1).text, "second program");
            EXPECT_EQ(second->NoteNumber, 1);
        }
        // What this window stored is what it checks against next time: no question.
        if (c.saved) {
            ui.Messages.clear();
            Type(*second, "Gate", "again");
            EXPECT_TRUE(second->Save());
            EXPECT_TRUE(ui.Messages.empty());
        }
    }
}

TEST_F(EditFormTest, CharactersANoteCannotHoldAreNamedBeforeSaving) {
    const std::string file = Layer({"Gate"});
    auto f = Open(file, 0);
    // Two characters lie outside the code page: U+0416, which occurs twice, and U+1F642, which
    // QString holds as two surrogate units. The message must name each once, in order of
    // appearance, and the second must turn into one question mark, not two. The accented e is
    // storable and is not named.
    Type(*f, "Gate", QString::fromUtf8("Stadt \xD0\x96 and \xF0\x9F\x99\x82, \xD0\x96 again, caf\xC3\xA9"));
    ui.Answers = {ModalResult::No};
    EXPECT_FALSE(f->Save());
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "A note cannot hold these characters: U+0416, U+1F642.\nSave them as \"?\"?");
    EXPECT_EQ(Read(file, 0).text, "text of 0") << "nothing is stored";
    EXPECT_EQ(f->Memo1->textCursor().selectedText(), QString::fromUtf8("\xD0\x96")) << "the first one is shown";
    ui.Answers = {ModalResult::Yes};
    EXPECT_TRUE(f->Save());
    EXPECT_EQ(Read(file, 0).text, "Stadt ? and ?, ? again, caf\xE9");
    // Text the code page holds asks nothing.
    ui.Messages.clear();
    // The degree and euro signs are in the code page, and a question mark the user typed is not
    // taken for a replaced character.
    Type(*f, "Gate", QString::fromUtf8("50\xC2\xB0 north, \xE2\x82\xAC 5, a question?"));
    EXPECT_TRUE(f->Save());
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(EditFormTest, ACaptionShowsTheFileNameAsTheFileSystemHasIt) {
    const std::string file = dir.File("Stadt \xC3\xBC.lyn"); // UTF-8, as the file system holds it
    AppendNote(file, "Gate", "text");
    auto f = Open(file, 0);
    // File names are decoded as UTF-8, unlike note texts, which are bytes of a code page. Only the
    // end is compared because the temporary directory comes before the name.
    EXPECT_TRUE(f->windowTitle().endsWith(QString::fromUtf8("Stadt \xC3\xBC.lyn")));
}

TEST_F(EditFormTest, AReadOnlyLayerIsReportedAndSavedAsAnotherFile) {
    const std::string file = Layer({"A", "B"});
    ::chmod(file.c_str(), 0444);
    // Some users, root above all, may write in spite of the file mode. The read-only path cannot
    // be reached then, so the test is skipped instead of failing.
    if (::access(file.c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write read-only files";
    const std::string copy = dir.File("copy.lyn");
    auto f = Open(file, 1);
    Type(*f, "B", "changed");
    // Save itself moves on to the file dialog once the layer proves read only, so the reply has to
    // be ready before the call.
    ui.FileNames = {copy};
    ASSERT_TRUE(f->Save());
    ::chmod(file.c_str(), 0644);
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages[0].Text, "notes.lyn is read only.");
    ASSERT_EQ(ui.FileDialogs.size(), 1u);
    EXPECT_EQ(ui.FileDialogs[0].Filter, "Note layers (*.lyn)|*.lyn");
    EXPECT_EQ(ui.FileDialogs[0].FileName, file);
    EXPECT_TRUE(ui.FileDialogs[0].RejectReadOnly);
    EXPECT_EQ(f->Caption(), copy);
    // The copy holds the whole layer under the same numbers, with the change.
    EXPECT_EQ(Read(copy, 0).topic, "A");
    EXPECT_EQ(Read(copy, 1).text, "changed");
    EXPECT_EQ(f->NoteNumber, 1);
    EXPECT_EQ(Read(file, 1).text, "text of 1");
}

TEST_F(EditFormTest, SaveAsToANewNameCopiesTheLayerWithTheChange) {
    const std::string file = Layer({"A", "", "C"});
    const std::string copy = dir.File("copy.lyn");
    auto f = Open(file, 2);
    Type(*f, "C", "changed");
    ui.FileNames = {copy};
    f->Item("SaveLayerAs1")->trigger();
    EXPECT_EQ(f->Caption(), copy);
    EXPECT_EQ(f->windowTitle().toStdString(), copy);
    EXPECT_EQ(f->NoteNumber, 2);
    EXPECT_FALSE(f->Modified());
    EXPECT_EQ(Read(copy, 0).topic, "A");
    // The deleted note is carried over as deleted. Leaving it out would shift C from number 2 to 1
    // in the copy.
    EXPECT_EQ(Read(copy, 1).status, 2);
    EXPECT_EQ(Read(copy, 2).text, "changed");
    EXPECT_EQ(TopicStatus(copy, 3), 2);
    EXPECT_EQ(Read(file, 2).text, "text of 2");
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(EditFormTest, SaveAsIntoAnotherExistingLayerAddsTheNoteWithoutOverwritingOne) {
    const std::string file = Layer({"A", "B"});
    const std::string other = Layer({"X", "Y"}, "other.lyn");
    auto f = Open(file, 1);
    ui.FileNames = {other};
    ASSERT_TRUE(f->SaveAs());
    // The window's note is number 1 in its own layer, and the other layer already has a number 1.
    // The note is appended as 2 and Y survives.
    EXPECT_EQ(Read(other, 1).topic, "Y");
    EXPECT_EQ(Read(other, 2).topic, "B");
    EXPECT_EQ(f->NoteNumber, 2);
    EXPECT_FALSE(f->NewNoteMode);
    EXPECT_EQ(f->Caption(), other);

    // Cancelling the dialog stores nothing and keeps the caption.
    EXPECT_FALSE(f->SaveAs());
    EXPECT_EQ(f->Caption(), other);
}

TEST_F(EditFormTest, WorldFileEntryIsTheCaptionNoteNumberAndFramePlacement) {
    const std::string file = Layer({"A", "B"});
    QMdiArea area;
    area.resize(800, 600);
    TEditForm* f = OpenNoteWindow(host, &area, file, 1, false);
    EXPECT_EQ(WindowClassName(f->SaveWindowData()), std::string("TEditForm"));
    EXPECT_EQ(std::get<TNoteWindowData>(f->SaveWindowData()), (TNoteWindowData{file, 1}));
    // After the first value come height, width, left and top, so these numbers give the frame a
    // QRect of (40, 30, 330, 250). The placement applies to the surrounding frame, not to the form
    // inside it.
    const TWindowPlacement p{0, 250, 330, 40, 30};
    f->SetWindowPlacement(p);
    EXPECT_EQ(f->WindowPlacement(), p);
    EXPECT_EQ(f->parentWidget()->geometry(), QRect(40, 30, 330, 250));
}

// A frame of windows as the world file sees the main window.
class NoteFrame final : public TWorldWindowHost {
  public:
    explicit NoteFrame(TNoteHost& h) : host(h) { area.resize(900, 700); }
    std::vector<TWorldWindow*> DocumentWindows() override {
        std::vector<TWorldWindow*> out;
        // Qt lists the windows from the bottom of the stack to the top. Inserting each at the
        // front turns this round, so the topmost window comes first.
        for (QMdiSubWindow* w : area.subWindowList(QMdiArea::StackingOrder))
            out.insert(out.begin(), qobject_cast<TEditForm*>(w->widget()));
        return out;
    }
    void CloseDocumentWindows() override {
        // Deleting a frame directly bypasses close(), so no window asks about unsaved text. The
        // loop runs over a copy of the list and is not disturbed by the deletions.
        for (QMdiSubWindow* w : area.subWindowList()) delete w;
    }
    TWorldWindow* CreateDocumentWindow(const TWindowData& data) override {
        // A world entry of another window type would make std::get throw; these tests save note
        // windows only.
        const auto& note = std::get<TNoteWindowData>(data);
        return OpenNoteWindow(host, &area, note.FileName, note.NoteNumber, false);
    }
    // Borrowed from the fixture, which outlives the frame.
    TNoteHost& host;
    QMdiArea area;
};

TEST_F(EditFormTest, AWorldFileBringsBackTheNoteWindowsOnTheirNotes) {
    const std::string file = Layer({"A", "B", "C"});
    const std::string world = dir.File("w.wld");
    {
        // The inner scope destroys the first frame and its windows before the file is read, so
        // what appears later can only come from the world file.
        NoteFrame frame(host);
        OpenNoteWindow(host, &frame.area, file, 2, false)->SetWindowPlacement({0, 200, 300, 10, 20});
        TEditForm* fresh = OpenNoteWindow(host, &frame.area, file, 2, false);
        fresh->NextNote(); // a new note after the last: number 3, not stored
        fresh->SetWindowPlacement({0, 210, 310, 50, 60});
        SaveWorldFile(world, host.world, &frame);
    }
    NoteFrame frame(host);
    Tworld reopened;
    // Reading into a separate world object keeps the host's world out of the result.
    OpenWorldFile(world, reopened, &frame);
    const std::vector<TWorldWindow*> windows = frame.DocumentWindows();
    ASSERT_EQ(windows.size(), 2u);
    // The window opened last was on top when the world was saved and must be first again, which
    // shows that the stacking order survives the round trip.
    auto* front = static_cast<TEditForm*>(windows[0]);
    auto* back = static_cast<TEditForm*>(windows[1]);
    EXPECT_EQ(front->WindowPlacement(), (TWindowPlacement{0, 210, 310, 50, 60}));
    EXPECT_TRUE(front->NewNoteMode); // note 3 does not exist
    EXPECT_EQ(front->NoteNumber, 3);
    EXPECT_EQ(back->Topic(), "C");
    EXPECT_FALSE(back->NewNoteMode);
    EXPECT_EQ(back->Caption(), file);
}

TEST_F(EditFormTest, MenusCarryTheirGroupsAndFileItemsGoToTheMainWindow) {
    const std::string file = Layer({"A"});
    auto f = Open(file, 0);
    const auto menus = f->Menus();
    ASSERT_EQ(menus.size(), 4u);
    std::vector<std::pair<int, QString>> seen;
    for (const auto& [group, menu] : menus) {
        seen.emplace_back(group, menu->title());
        EXPECT_EQ(menu->property("GroupIndex").toInt(), group);
        EXPECT_EQ(menu->parent(), f.get());
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, QString>>{{0, "&File"}, {1, "&Edit"}, {2, "&Character"}, {3, "Layer"}}));
    EXPECT_EQ(f->Item("SaveLayerAs1")->text(), "Sa&ve Layer As...");
    EXPECT_EQ(f->Item("Cut1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_EQ(f->Item("Delete1")->shortcut(), QKeySequence(Qt::Key_Delete));

    f->UpdateFileItems();
    EXPECT_FALSE(f->Item("RemoveLayer1")->isEnabled());
    EXPECT_TRUE(f->Item("NewWorld1")->isEnabled());
    for (const char* name : {"NewWorld1", "OpenWorld1", "Exit1"})
        f->Item(name)->trigger();
    EXPECT_TRUE(host.commands.empty()); // they run once the menu has let go
    // The three commands were only posted by the menu items. Delivering the events runs them in
    // the order of triggering.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(host.commands, (std::vector<TNoteFileCommand>{TNoteFileCommand::NewWorld, TNoteFileCommand::OpenWorld,
                                                             TNoteFileCommand::Exit}));
}

TEST_F(EditFormTest, EditItemsFollowTheSelectionAndTheClipboard) {
    const std::string file = Layer({"A"});
    auto f = Open(file, 0);
    // The clipboard belongs to the whole application, so text left by something else would enable
    // the Paste items.
    QApplication::clipboard()->clear();
    f->UpdateEditItems();
    for (const char* name : {"Cut1", "Copy1", "Delete1", "PopupCut1", "PopupCopy1", "Paste1", "PopupPaste1"})
        EXPECT_FALSE(f->Item(name)->isEnabled()) << name;
    // This item depends on the window showing a stored note, not on a selection.
    EXPECT_TRUE(f->Item("DeleteNote1")->isEnabled());
    f->Memo1->selectAll();
    // The item states are refreshed by this call, so the test repeats it after each change of
    // selection or clipboard.
    f->UpdateEditItems();
    EXPECT_TRUE(f->Item("Copy1")->isEnabled());
    f->Item("Cut1")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "text of 0");
    EXPECT_EQ(f->Text(), "");
    EXPECT_TRUE(f->Modified());
    f->UpdateEditItems();
    EXPECT_TRUE(f->Item("PopupPaste1")->isEnabled());
    f->Item("PopupPaste1")->trigger();
    EXPECT_EQ(f->Text(), "text of 0");
}

TEST_F(EditFormTest, WordWrapAndFontItemsSwitchTheTextField) {
    const std::string file = Layer({"A"});
    auto f = Open(file, 0);
    QAction* wrap = f->Item("WordWrap1");
    EXPECT_TRUE(f->WordWrap());
    EXPECT_TRUE(wrap->isChecked());
    EXPECT_EQ(f->Memo1->font().pixelSize(), TEditForm::TextPixels);
    EXPECT_TRUE(f->TopicEdit->font().bold());
    wrap->trigger();
    EXPECT_FALSE(f->WordWrap());
    EXPECT_FALSE(wrap->isChecked());
    EXPECT_EQ(f->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    wrap->trigger();
    EXPECT_TRUE(f->WordWrap());

    ui.Fonts = {Font{"Courier New", 14, fsItalic, 0}};
    f->Item("Font1")->trigger();
    EXPECT_TRUE(f->Memo1->font().italic());
    Font shown;
    // Converting the field's font back checks the size in the dialog's own units, although the
    // field starts with a size in pixels.
    FromQFont(f->Memo1->font(), shown);
    EXPECT_EQ(shown.Size, 14);
    EXPECT_EQ(shown.Style, fsItalic);
}

TEST_F(EditFormTest, PrintingBreaksLongLinesToThePageAndSkipsTheTopic) {
    const std::string file = dir.File("print.lyn");
    std::string longLine;
    for (int i = 0; i < 60; ++i) longLine += "word" + std::to_string(i) + " ";
    AppendNote(file, "Not printed", "short\r\n\r\n" + longLine);
    auto f = Open(file, 0);
    // The canvas serves only to measure text; the line width is passed separately, so its own
    // small size does not matter.
    ImageCanvas canvas(10, 10);
    canvas.Font = Font{"Arial", 10, 0, 0};
    const int width = 300;
    const std::vector<std::string> lines = f->PrintedLines(canvas, width);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0], "short");
    EXPECT_EQ(lines[1], "");
    std::string joined;
    for (size_t i = 2; i < lines.size(); ++i) {
        EXPECT_LE(canvas.TextWidth(lines[i]), width) << lines[i];
        // A break consumes the space at which the line was split. Putting one space back after
        // each piece must give the original, which itself ends in a space, so no word was lost,
        // doubled or cut.
        joined += lines[i] + " ";
    }
    EXPECT_EQ(joined, longLine);

    const std::string pdf = dir.File("note.pdf");
    {
        auto job = PrintJob::ToPdf(pdf, "note");
        f->PrintNoteTo(*job);
        // The job has to be ended before the file size is looked at. The size is only a rough sign
        // that a page was written.
        job->End();
    }
    EXPECT_GT(std::filesystem::file_size(pdf), 500u);
}

TEST_F(EditFormTest, AnUnreadableNoteLeavesANewNoteInsteadOfThePreviousOne) {
    const std::string file = Layer({"A", "B"});
    // Note 1's first block claims a negative text length.
    std::string bytes = test::ReadFileBytes(file);
    ASSERT_EQ(bytes.size(), 3 * NoteBlockSize);
    // Two 0xFF bytes read as -1 in a signed 16-bit field. Block 2 belongs to note 1, so note 0
    // still opens normally.
    bytes[2 * NoteBlockSize] = '\xFF';
    bytes[2 * NoteBlockSize + 1] = '\xFF';
    test::WriteFileBytes(file, bytes);
    auto f = Open(file, 0);
    EXPECT_THROW(f->NextNote(), EError);
    // The exception leaves the window in a defined state: it no longer shows note 0 and does not
    // claim to stand on note 1.
    EXPECT_TRUE(f->NewNoteMode);
    EXPECT_EQ(f->Topic(), "");
    EXPECT_EQ(f->Text(), "");
    // Saving now stores a new note rather than note 0's text over note 1.
    Type(*f, "C", "fresh");
    ASSERT_TRUE(f->Save());
    EXPECT_EQ(f->NoteNumber, 2);
    std::string topic;
    // The damage is in the block file only, so the topic of note 1 can still be read, and the new
    // note went behind it as number 2.
    EXPECT_EQ(ReadTopic(file, 1, topic), 0);
    EXPECT_EQ(topic, "B");
}

TEST_F(EditFormTest, OpeningInNewNoteModeShowsAnEmptyNote) {
    const std::string file = Layer({"A"});
    // Number 0 is passed along with the new note flag and must not load or overwrite note 0; the
    // save appends as 1.
    auto f = Open(file, 0, true);
    EXPECT_TRUE(f->NewNoteMode);
    EXPECT_EQ(f->Topic(), "");
    Type(*f, "B", "second");
    ASSERT_TRUE(f->Save());
    EXPECT_EQ(f->NoteNumber, 1);
    EXPECT_EQ(Read(file, 1).topic, "B");
    EXPECT_EQ(Read(file, 0).topic, "A");
}

} // namespace
} // namespace tsy
