// Going from note to note: by number for Find in Notes, and by the links between notes that
// a text names as "[[Topic]]" or "[[other.lyn#Topic]]", shown underlined in the link colour
// and followed with Ctrl+click or a double click.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>

#include "notes/MDIEdit.h"
#include "notes/NoteHost.h"
#include "notes/NoteLinks.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "platform/qt/Application.h"
#include "platform/qt/Text.h"

namespace tsy {

namespace {

class TNoteLinkHighlighter final : public QSyntaxHighlighter {
  public:
    TNoteLinkHighlighter(QTextDocument* doc, QColor colour) : QSyntaxHighlighter(doc) {
        format_.setForeground(colour);
        format_.setFontUnderline(true);
    }

  protected:
    void highlightBlock(const QString& text) override {
        for (const TNoteLinkRef& link : FindNoteLinks(ToCp1252Units(text)))
            setFormat(static_cast<int>(link.Start), static_cast<int>(link.Length), format_);
    }

  private:
    QTextCharFormat format_;
};

// Ctrl+click and double clicks on the text field's links; with Ctrl held the pointer over a
// link becomes a hand.
class TNoteLinkClicks final : public QObject {
  public:
    explicit TNoteLinkClicks(TEditForm& form) : QObject(form.Memo1->viewport()), form_(form) {}

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseMove) {
            ShowPointer(*static_cast<QMouseEvent*>(e));
            return false;
        }
        const bool release = e->type() == QEvent::MouseButtonRelease;
        if (!release && e->type() != QEvent::MouseButtonDblClick) return false;
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton || (release && !(m->modifiers() & Qt::ControlModifier)))
            return false;
        const int at = form_.Memo1->cursorForPosition(m->position().toPoint()).position();
        bool followed = false;
        // The window may go on to another note; the field's own handling must not see it.
        Guarded([&] { followed = form_.FollowLinkAt(at); });
        return followed;
    }

  private:
    void ShowPointer(const QMouseEvent& m) const {
        bool onLink = false;
        if (m.modifiers() & Qt::ControlModifier) {
            const int at = form_.Memo1->cursorForPosition(m.position().toPoint()).position();
            onLink =
                NoteLinkAt(ToCp1252Units(form_.Memo1->toPlainText()), static_cast<size_t>(at)).has_value();
        }
        form_.Memo1->viewport()->setCursor(onLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }

    TEditForm& form_;
};

} // namespace

void TEditForm::InstallLinks() {
    new TNoteLinkHighlighter(Memo1->document(), Memo1->palette().color(QPalette::Link));
    Memo1->viewport()->setMouseTracking(true);
    Memo1->viewport()->installEventFilter(new TNoteLinkClicks(*this));
}

bool TEditForm::ShowNote(int32_t number) {
    if (number >= 0 && !NewNoteMode && number == NoteNumber) return true;
    if (!CloseQuery()) return false;
    NewNoteMode = number < 0;
    if (number >= 0) NoteNumber = static_cast<uint16_t>(number);
    Load();
    return true;
}

bool TEditForm::FollowLinkAt(int position) {
    const QString text = Memo1->toPlainText();
    const auto link = NoteLinkAt(ToCp1252Units(text), static_cast<size_t>(position));
    if (!link) return false;
    const bool here = link->Layer.empty();
    const std::string file = here ? caption_ : LinkedLayerFile(caption_, link->Layer);
    const int32_t number = FindNoteByTopic(file, link->Topic);
    if (number < 0) {
        const std::string where = here ? "" : " in " + link->Layer;
        if (UI().MessageDlg("No note" + where + " has the topic '" + link->Topic + "'. Create it?",
                            MsgKind::Confirmation, mbYes | mbNo) != ModalResult::Yes)
            return true;
    }
    if (here || files::Absolute(file) == files::Absolute(caption_)) {
        if (ShowNote(number) && number < 0) SetTopic(link->Topic);
    } else if (TEditForm* other = host_.ShowNote(file, number); other && number < 0) {
        other->SetTopic(link->Topic);
    }
    return true;
}

} // namespace tsy
