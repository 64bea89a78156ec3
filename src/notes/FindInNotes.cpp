/*
 * Searches the notes of the host's note layers as the user types and lists the matches, each with
 * its line and the matching words marked. A change in the search field runs Search, which brings
 * the index up to date, fills hits_ and builds one row per hit in the same order. That shared
 * order is what lets OpenResult turn a row number back into a hit, so the rows must not be sorted
 * or filtered on their own. The event filter lets the keyboard move through the list and open a
 * note while the focus stays in the search field.
 */
#include "notes/FindInNotes.h"

#include <QAbstractTextDocumentLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "notes/MDIEdit.h"
#include "notes/NoteHost.h"
#include "platform/System.h"
#include "platform/qt/Application.h"
#include "platform/qt/Text.h"

namespace tsy {

namespace {

constexpr int kTextColumn = 2;
// The line of text as rich text with its match marked, kept in the entry for the painter.
constexpr int kMarkedRole = Qt::UserRole + 1;

// Cuts the line before and after the match and escapes each piece on its own, so that angle
// brackets in a note show as text while the marking still works. The offsets are held within the
// line: with 20 characters, a match at 15 of length 10 marks only the last 5.
QString MarkedLine(const TNoteHit& hit) {
    const std::string& line = hit.Line;
    const size_t at = std::min(hit.LineMatch, line.size());
    const size_t n = hit.Length ? std::min(hit.Length, line.size() - at) : 0;
    return FromCp1252(line.substr(0, at)).toHtmlEscaped() + "<b><u>" +
           FromCp1252(line.substr(at, n)).toHtmlEscaped() + "</u></b>" +
           FromCp1252(line.substr(at + n)).toHtmlEscaped();
}

// Draws the text column's rich text, so that the match stands out in its line.
class TMarkedLineDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString html = index.data(kMarkedRole).toString();
        // The style still draws the background and the selection, but no plain text that would
        // show through under the marked line.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        QTextDocument doc;
        doc.setDefaultFont(o.font);
        doc.setDocumentMargin(1);
        doc.setHtml(html);
        QAbstractTextDocumentLayout::PaintContext ctx;
        // The document layout takes its text colour from this context and not from the item's
        // option, so a selected row has to be given its highlighted colour here.
        ctx.palette.setColor(
            QPalette::Text,
            o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        p->save();
        // The layout draws from its own origin, so the painter is moved to the cell's corner and
        // the clip moved back by the same amount: a cell at (270, 40) is clipped from (0, 0).
        p->translate(o.rect.topLeft());
        p->setClipRect(o.rect.translated(-o.rect.topLeft()));
        doc.documentLayout()->draw(p, ctx);
        p->restore();
    }
};

} // namespace

TFindInNotes::TFindInNotes(TNoteHost& host, QWidget* parent) : QWidget(parent, Qt::Window), host_(host) {
    setObjectName("FindInNotes");
    setWindowTitle("Find in Notes");
    auto* column = new QVBoxLayout(this);
    auto* label = new QLabel("&Find notes with the words:", this);
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName("SearchEdit");
    SearchEdit->setClearButtonEnabled(true);
    label->setBuddy(SearchEdit);
    Results = new QTreeWidget(this);
    Results->setObjectName("Results");
    Results->setHeaderLabels({"Topic", "Note layer", "Text"});
    Results->setRootIsDecorated(false);
    Results->setUniformRowHeights(true);
    // A view does not take ownership of its delegate; having Results as parent is what frees it.
    Results->setItemDelegateForColumn(kTextColumn, new TMarkedLineDelegate(Results));
    Results->header()->setStretchLastSection(true);
    Results->setColumnWidth(0, 160);
    Results->setColumnWidth(1, 110);
    Status = new QLabel(this);
    Status->setObjectName("Status");
    column->addWidget(label);
    column->addWidget(SearchEdit);
    column->addWidget(Results, 1);
    column->addWidget(Status);
    resize(620, 360);

    connect(SearchEdit, &QLineEdit::textChanged, this, [this] { Guarded([this] { Search(); }); });
    connect(Results, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        Guarded([this, item] { OpenResult(Results->indexOfTopLevelItem(item)); });
    });
    SearchEdit->installEventFilter(this);
}

// Empty words keep the previous search text. The closing Search is needed because setText signals
// nothing when the text is the same, and the notes may have changed since the last run.
void TFindInNotes::Present(const QString& words) {
    if (!words.isEmpty()) SearchEdit->setText(words);
    show();
    raise();
    activateWindow();
    SearchEdit->setFocus();
    SearchEdit->selectAll();
    Search();
}

void TFindInNotes::Search() {
    index_.SetLayers(host_.NoteLayerFiles());
    index_.Refresh();
    size_t found = 0;
    // hits_ holds the listed notes and found the full count: with 250 found and 100 listed, the
    // status line names both numbers.
    hits_ = index_.Find(ToCp1252(SearchEdit->text()), ListLimit, &found);
    Results->clear();
    QList<QTreeWidgetItem*> items;
    for (const TNoteHit& h : hits_) {
        auto* item = new QTreeWidgetItem({FromCp1252(h.Topic),
                                          QString::fromLocal8Bit(files::FileName(h.Layer).c_str()),
                                          FromCp1252(h.Line)});
        item->setData(kTextColumn, kMarkedRole, MarkedLine(h));
        item->setToolTip(1, QString::fromLocal8Bit(h.Layer.c_str()));
        items.push_back(item);
    }
    Results->addTopLevelItems(items);
    // With the first hit current, Return opens it without a choice in the list.
    if (!items.isEmpty()) Results->setCurrentItem(items.front());
    const QString words = SearchEdit->text().trimmed();
    if (words.isEmpty())
        Status->clear();
    else if (hits_.empty())
        Status->setText("No note holds every word.");
    else if (found > hits_.size())
        Status->setText(QString("%1 notes found; the first %2 are listed.").arg(found).arg(hits_.size()));
    else
        Status->setText(found == 1 ? QString("1 note found.") : QString("%1 notes found.").arg(found));
    // Added last because the branches above replace the status text. After an empty search the
    // status is blank, and no leading space is put in.
    for (const auto& [file, problem] : index_.Problems())
        Status->setText(Status->text() + (Status->text().isEmpty() ? "" : " ") +
                        FromCp1252(files::FileName(file) + " was read only in part: " + problem + "."));
}

// An index of -1 arrives when the list has no current item, for instance when Return is pressed
// after a search without hits.
void TFindInNotes::OpenResult(int index) {
    if (index < 0 || index >= static_cast<int>(hits_.size())) return;
    // Held as a copy, so that it outlasts a new search that refills hits_ while the note is being
    // opened.
    const TNoteHit hit = hits_[static_cast<size_t>(index)];
    TEditForm* form = host_.ShowNote(hit.Layer, hit.Note);
    if (!form) return;
    if (hit.Length > 0) form->SelectStoredText(hit.Start, hit.Length);
    // The user reads on in the note; this window stays in view beside it.
    form->window()->activateWindow();
    form->Memo1->setFocus();
}

bool TFindInNotes::eventFilter(QObject* watched, QEvent* e) {
    if (watched == SearchEdit && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] { OpenResult(Results->indexOfTopLevelItem(Results->currentItem())); });
            return true;
        }
        // Up and Down choose in the list while the typing goes on.
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // The list handles the key without taking the focus, and returning true keeps it from
            // the search field.
            QCoreApplication::sendEvent(Results, e);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace tsy
