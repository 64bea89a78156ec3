// Links between notes in the note window: how they look, and following them with the mouse.
#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "FakeNoteHost.h"
#include "notes/MDIEdit.h"
#include "notes/NoteStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

// Drives a note window with synthetic mouse events and checks where its [[topic]] and
// [[file#topic]] links lead. SetUp writes two layer files and shows the window on note 0 of the
// first, whose text links to a note in the same layer, to one in the other layer and to a topic
// without a note. PointOf turns a piece of text into a viewport point for Click. What the window
// asks of its host is read from host.shown and host.opened; question boxes take their replies from
// ui.Answers.
class NoteLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AppendNote(town, "Market", "Ask [[innkeeper]], or see [[coast.lyn#Gull]] and [[Smithy]].");
        AppendNote(town, "Innkeeper", "Bram. Back to the [[Market]].");
        AppendNote(coast, "Gull", "An inn by the sea.");
        form = std::make_unique<TEditForm>(host, town, 0, false);
        form->resize(500, 200);
        form->show();
    }
    // Where the middle of the text's first occurrence of piece is drawn, in the field's viewport.
    QPoint PointOf(const QString& piece) {
        // The step of 2 passes the "[[" so that the point lies on the link's name. The piece must
        // occur in the text: a failed indexOf gives -1 and so position 1.
        QTextCursor c(form->Memo1->document());
        c.setPosition(static_cast<int>(form->Memo1->toPlainText().indexOf(piece)) + 2);
        return form->Memo1->cursorRect(c).center();
    }
    void Click(const QPoint& at, Qt::KeyboardModifiers mods, bool twice = false) {
        QWidget* v = form->Memo1->viewport();
        const QPointF global = v->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(v, &press);
        if (twice) {
            QMouseEvent dbl(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, mods);
            QApplication::sendEvent(v, &dbl);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, mods);
        QApplication::sendEvent(v, &release);
    }

    // Order matters: the paths need dir before them, and form, which works on host, comes last so
    // that it is destroyed first.
    test::TempDir dir;
    std::string town = dir.File("town.lyn"), coast = dir.File("coast.lyn");
    test::ScriptedDialogs ui;
    test::FakeNoteHost host;
    std::unique_ptr<TEditForm> form;
};

TEST_F(NoteLinkTest, LinksAreUnderlinedInTheLinkColourAndTheTextStaysPlain) {
    // The layout's extra formats are drawn over the text without being part of it, so styling
    // links this way leaves the document's content alone.
    const QTextLayout* layout = form->Memo1->document()->firstBlock().layout();
    std::vector<std::pair<int, int>> underlined;
    for (const QTextLayout::FormatRange& r : layout->formats()) {
        EXPECT_EQ(r.format.foreground().color(), form->Memo1->palette().color(QPalette::Link));
        if (r.format.fontUnderline()) underlined.emplace_back(r.start, r.length);
    }
    // Start and length include the brackets: "Ask " takes 0 to 3, so the first link starts at 4
    // and spans 2 + 9 + 2 = 13.
    EXPECT_EQ(underlined, (std::vector<std::pair<int, int>>{{4, 13}, {26, 18}, {49, 10}}));
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(form->Text(), "Ask [[innkeeper]], or see [[coast.lyn#Gull]] and [[Smithy]].");
}

TEST_F(NoteLinkTest, CtrlClickOrDoubleClickFollowsALink) {
    // With Ctrl held the pointer shows that a link can be followed.
    QWidget* v = form->Memo1->viewport();
    auto hover = [&](const QPoint& at, Qt::KeyboardModifiers mods) {
        QMouseEvent move(QEvent::MouseMove, at, v->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         mods);
        QApplication::sendEvent(v, &move);
        return v->cursor().shape();
    };
    EXPECT_EQ(hover(PointOf("[[innkeeper"), Qt::ControlModifier), Qt::PointingHandCursor);
    EXPECT_EQ(hover(PointOf("[[innkeeper"), Qt::NoModifier), Qt::IBeamCursor);
    EXPECT_EQ(hover(PointOf("Ask"), Qt::ControlModifier), Qt::IBeamCursor);

    Click(PointOf("[[innkeeper"), Qt::NoModifier); // a plain click only moves the cursor
    EXPECT_EQ(form->NoteNumber, 0);
    Click(PointOf("[[innkeeper"), Qt::ControlModifier);
    EXPECT_EQ(form->NoteNumber, 1);
    EXPECT_EQ(form->Topic(), "Innkeeper");
    Click(PointOf("[[Market"), Qt::NoModifier, true);
    EXPECT_EQ(form->NoteNumber, 0);
    EXPECT_TRUE(host.shown.empty());

    // Another layer's note opens through the main window.
    Click(PointOf("[[coast"), Qt::ControlModifier);
    // The link says just coast.lyn, which is resolved to the file beside town.lyn; Gull is note 0
    // there.
    ASSERT_EQ(host.shown, std::vector<std::string>{coast + "#0"});
    EXPECT_EQ(host.opened.back()->Topic(), "Gull");
    EXPECT_EQ(form->NoteNumber, 0);
}

TEST_F(NoteLinkTest, ANameWithoutANoteOffersToCreateIt) {
    ui.Answers = {ModalResult::No};
    // The link counts as followed even when the user declines to create the note.
    EXPECT_TRUE(form->FollowLinkAt(static_cast<int>(form->Memo1->toPlainText().indexOf("[[Smithy"))));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "No note has the topic 'Smithy'. Create it?");
    EXPECT_EQ(form->NoteNumber, 0);
    EXPECT_FALSE(form->NewNoteMode);

    ui.Answers = {ModalResult::Yes};
    form->FollowLinkAt(static_cast<int>(form->Memo1->toPlainText().indexOf("[[Smithy")));
    EXPECT_TRUE(form->NewNoteMode);
    EXPECT_EQ(form->Topic(), "Smithy");
    form->Memo1->setPlainText("Hammers.");
    // setPlainText leaves the document unmodified, so the flag is set as typing would set it.
    form->Memo1->document()->setModified(true);
    ASSERT_TRUE(form->Save());
    std::string topic, text;
    EXPECT_EQ(ReadNote(town, 2, topic, text), 0);
    EXPECT_EQ(topic, "Smithy");

    // In another layer the note window the main window opens gets the topic.
    AppendNote(town, "Harbour", "[[coast.lyn#Lighthouse]]");
    form->ShowNote(3);
    ui.Answers = {ModalResult::Yes};
    // Position 3 lies inside the link's name, which starts at 2, after the brackets.
    form->FollowLinkAt(3);
    EXPECT_EQ(ui.Messages.back().Text, "No note in coast.lyn has the topic 'Lighthouse'. Create it?");
    // -1 asks the host for a window on a new note; the topic is then put into the window it
    // returns.
    ASSERT_EQ(host.shown, std::vector<std::string>{coast + "#-1"});
    EXPECT_TRUE(host.opened.back()->NewNoteMode);
    EXPECT_EQ(host.opened.back()->Topic(), "Lighthouse");
}

} // namespace
} // namespace tsy
