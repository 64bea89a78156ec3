/*
 * Runs QtDialogs::InputQuery against real modal dialogs and answers them from a timer. InputQuery
 * does not return until its dialogs are closed, so a ModalScript must be set up before the call;
 * its timer then fires inside the dialogs' own event loop and plays the user. The tests check the
 * returned bytes, the warning about characters that cannot be stored, and that all the planned
 * steps took place.
 */
#include "platform/qt/QtDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <vector>

namespace tsy {
namespace {

// Answers the modal dialogs as they come up, one step each, in order.
class ModalScript {
public:
    explicit ModalScript(std::vector<std::function<bool(QWidget*)>> steps) : steps_(std::move(steps)) {
        // The lambda holds `this`, so the script has to outlive the call it answers. The
        // connection ends with timer_, which is a member.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            // A step that returns false has not met its dialog yet and is tried again on the next
            // tick. Once the steps run out, further dialogs get no answer from here.
            if (w && next_ < steps_.size() && steps_[next_](w)) ++next_;
        });
        timer_.start(0);
    }
    size_t Done() const { return next_; }

private:
    std::vector<std::function<bool(QWidget*)>> steps_;
    size_t next_ = 0;
    QTimer timer_;
};

bool Answer(QWidget* w, const QString& text) {
    auto* dlg = qobject_cast<QInputDialog*>(w);
    if (!dlg) return false;
    dlg->setTextValue(text);
    dlg->accept();
    return true;
}

TEST(QtDialogs, APromptNamesTheCharactersItCannotStoreAndLetsThemBeChanged) {
    QtDialogs dialogs;
    QString shown;
    ModalScript script({
        [](QWidget* w) { return Answer(w, QString::fromUtf8("\xD0\x96 gate")); },
        [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) return false;
            // Read before the click, since the box may be gone once it is answered.
            shown = box->text();
            box->button(QMessageBox::No)->click();
            return true;
        },
        [](QWidget* w) {
            auto* dlg = qobject_cast<QInputDialog*>(w);
            if (dlg) {
                EXPECT_EQ(dlg->textValue(), QString::fromUtf8("\xD0\x96 gate")) << "the answer is kept to change";
            }
            return Answer(w, "gate");
        },
    });
    std::string text = "old";
    EXPECT_TRUE(dialogs.InputQuery("Name", "Name of the object", text));
    EXPECT_EQ(text, "gate");
    // Three steps done means that refusing the replacement brought the prompt back instead of
    // ending the query.
    EXPECT_EQ(script.Done(), 3u);
    EXPECT_EQ(shown, "These characters cannot be stored: U+0416.\nStore them as \"?\"?");
}

TEST(QtDialogs, APromptStoresQuestionMarksWhenTheUserAgrees) {
    QtDialogs dialogs;
    ModalScript script({
        [](QWidget* w) { return Answer(w, QString::fromUtf8("\xE4\xB8\xAD caf\xC3\xA9")); },
        [](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box) box->button(QMessageBox::Yes)->click();
            return box != nullptr;
        },
    });
    std::string text;
    EXPECT_TRUE(dialogs.InputQuery("Name", "Name of the object", text));
    // Just the Chinese character is replaced; the accented letter exists in Windows-1252 and is
    // stored as the single byte E9.
    EXPECT_EQ(text, "? caf\xE9");
    EXPECT_EQ(script.Done(), 2u);
}

} // namespace
} // namespace tsy
