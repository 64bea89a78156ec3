// The guard, the Qt dialogs and services. Runs under the program's own application object,
// so this test has its own main.
#include "platform/qt/Application.h"

#include <QClipboard>
#include <QEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/qt/Printer.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

// An object whose event handler throws what it is told to.
class Thrower : public QObject {
  public:
    // May be left empty; the event is then only counted.
    std::function<void()> Throw;
    int Handled = 0;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        // Counted before the throw, so the number includes events whose handling failed.
        ++Handled;
        if (Throw) Throw();
        return true;
    }
};

TEST(Guard, IgnoresAbortAndShowsEveryOtherErrorsText) {
    struct Case {
        std::function<void()> Throw;
        std::vector<std::string> Shown;
    };
    const Case cases[] = {
        {[] { throw EAbort(); }, {}},
        {[] { throw ERangeError(); }, {"Range check error"}},
        {[] { throw EStreamError::Read(); }, {"Stream read error"}},
        {[] { throw std::runtime_error("Caf\xE9"); }, {"Caf\xE9"}},
        {[] {}, {}},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so the texts of one do not run into the next.
        test::ScriptedDialogs ui;
        Thrower t;
        t.Throw = c.Throw;
        QEvent e(QEvent::User);
        // sendEvent calls the handler at once. The exception therefore has to be stopped between
        // the handler and this line, or the test itself would fail.
        QCoreApplication::sendEvent(&t, &e);
        EXPECT_EQ(ui.Texts(), c.Shown);
        for (const auto& m : ui.Messages) {
            EXPECT_EQ(m.Kind, MsgKind::Error);
            EXPECT_EQ(m.Buttons, unsigned(mbOK));
        }
    }
}

TEST(Guard, TheLoopGoesOnAfterAnError) {
    test::ScriptedDialogs ui;
    Thrower t;
    t.Throw = [] { throw ERangeError(); };
    // The queue takes ownership of a posted event and deletes it, so it must come from new, unlike
    // the local one sent above.
    QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    // The first event threw, and the second was still delivered.
    EXPECT_EQ(t.Handled, 2);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Range check error", "Range check error"}));
}

TEST(Guard, GuardedCommands) {
    test::ScriptedDialogs ui;
    int ran = 0;
    EXPECT_TRUE(Guarded([&] { ++ran; }));
    // An abort and a real error both return false; only the error leaves a text in the dialogs.
    EXPECT_FALSE(Guarded([] { throw EAbort(); }));
    EXPECT_FALSE(Guarded([] { throw EFOpenError::Open("x.lym"); }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Cannot open file x.lym"}));
}

// Runs `act` on the modal dialog that the next call opens.
void OnModal(std::function<void(QWidget*)> act) {
    // Must be called before the dialog is opened, since that call blocks until the dialog closes.
    // A timer of 0 waits for the next event loop, which is the dialog's own, and acts from there.
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        // Ends only this lambda, not the test that called OnModal.
        ASSERT_NE(w, nullptr);
        act(w);
    });
}

TEST(QtDialogs, MessageBoxesAnswerWithTheButtonPressed) {
    TApplication::SetTitle("Tessany");
    QtDialogs dlg;
    OnModal([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Confirm");
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        // The program's text has one byte per character, so \xB0 must arrive in the box as a
        // degree sign.
        EXPECT_EQ(box->text(), QString::fromUtf8("Save 10° map?"));
        EXPECT_EQ(box->buttons().size(), 3);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(dlg.MessageDlg("Save 10\xB0 map?", MsgKind::Confirmation, mbYes | mbNo | mbCancel),
              ModalResult::No);

    OnModal([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        // An information box carries the application title set above, where the other kinds tested
        // here have a title of their own.
        EXPECT_EQ(box->windowTitle(), "Tessany");
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &esc);
    });
    // Escape on a box with only an OK button counts as OK.
    EXPECT_EQ(dlg.MessageDlg("Done", MsgKind::Information, mbOK), ModalResult::OK);

    OnModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Warning");
        w->close();
    });
    // Closing a box that has No but no Cancel answers No.
    EXPECT_EQ(dlg.MessageDlg("Careful", MsgKind::Warning, mbYes | mbNo), ModalResult::No);

    EXPECT_EQ(QtDialogs::Title(MsgKind::Error), "Error");
}

TEST(QtDialogs, InputQueryKeepsToItsLength) {
    QtDialogs dlg;
    OnModal([](QWidget* w) {
        auto* in = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->labelText(), "Name");
        auto* edit = in->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString::fromUtf8("Tür"));
        // With everything selected, insert replaces "Tür" instead of adding to it. The limit of 5
        // then cuts the 8 letters to "abcde".
        edit->selectAll();
        edit->insert("abcdefgh");
        in->accept();
    });
    // Goes in as the starting value and comes out as the answer, one byte per character both ways.
    std::string text = "T\xFCr";
    ASSERT_TRUE(dlg.InputQuery("Object", "Name", text, 5));
    EXPECT_EQ(text, "abcde");
}

TEST(QtDialogs, FiltersBecomeQtNameFilters) {
    // Label and pattern alternate between the bars. Qt wants pairs joined by ";;" and patterns
    // parted by spaces instead of semicolons.
    EXPECT_EQ(QtDialogs::QtFilter("Map Layers|*.lym|Note Layers|*.lyn|Images|*.bmp;*.gif"),
              "Map Layers (*.lym);;Note Layers (*.lyn);;Images (*.bmp *.gif)");
    // A label that already names its pattern does not get it a second time.
    EXPECT_EQ(QtDialogs::QtFilter("World files (*.wld)|*.wld"), "World files (*.wld)");
}

TEST(QtServices, BusyCursorNests) {
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        BusyCursor outer;
        {
            BusyCursor inner;
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
        }
        // The inner cursor has gone, but the outer one must keep the wait cursor up.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtServices, ClipboardHoldsAPicture) {
    Bitmap b(3, 2, 0xFF112233u);
    // One odd pixel in a corner of a picture wider than it is high shows up a flip or swapped
    // sides.
    b.SetPixel(2, 1, 0xFFFF0000u);
    CopyBitmapToClipboard(b);
    const auto back = BitmapFromClipboard();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, b);
}

TEST(Printer, PrintsPagesIntoAPdfFile) {
    test::TempDir dir;
    const std::string path = dir.File("map.pdf");
    {
        // The block ends the job before the file is read, since its destructor is what finishes
        // the PDF.
        auto job = PrintJob::ToPdf(path, "Map");
        EXPECT_EQ(job->Dpi(), 300);
        EXPECT_GT(job->PageWidth(), 2000);
        EXPECT_GT(job->PageHeight(), 2000);
        job->Page().Rectangle(100, 100, 400, 300);
        // The job starts with a page of its own, so a single NewPage makes two.
        job->NewPage();
        job->Page().Ellipse(100, 100, 400, 300);
        // ended by the destructor
    }
    const std::string bytes = test::ReadFileBytes(path);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    size_t pages = 0;
    // The line break at the end keeps "/Type /Pages", the entry for the page tree, out of the
    // count.
    for (size_t at = bytes.find("/Type /Page\n"); at != std::string::npos;
         at = bytes.find("/Type /Page\n", at + 1))
        ++pages;
    EXPECT_EQ(pages, 2u);
}

} // namespace
} // namespace tsy

int main(int argc, char** argv) {
    // Qt reads this when the application object is made, so it must be set first. A value already
    // in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Built before any test runs, because widgets need an application object and the Guard tests
    // rely on this one to stop exceptions.
    tsy::TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
