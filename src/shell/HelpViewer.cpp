// The help viewer window.
#include "shell/HelpViewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace tsy {

namespace {

QString Html(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

// Tree and list items show a title and carry the page id under this role. The id is what goes to
// ShowPage, since titles need not be unique.
constexpr int PageIdRole = Qt::UserRole;

} // namespace

THelpViewer::THelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("Tessany Help");
    setObjectName("HelpViewer");
    // The viewer never keeps the program running after the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    ContentsBtn = new QPushButton("&Contents", this);
    SearchBtn = new QPushButton("&Search", this);
    BackBtn = new QPushButton("&Back", this);
    HelpOnHelpBtn = new QPushButton("&How to Use Help", this);
    CloseBtn = new QPushButton("Close", this);
    BackBtn->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ContentsBtn);
    buttons->addWidget(SearchBtn);
    buttons->addWidget(BackBtn);
    buttons->addWidget(HelpOnHelpBtn);
    buttons->addStretch();
    buttons->addWidget(CloseBtn);

    TopicList = new QTreeWidget;
    TopicList->setObjectName("TopicList");
    TopicList->setHeaderHidden(true);
    TopicList->setRootIsDecorated(true);
    TopicList->setIndentation(14);

    auto* searchPage = new QWidget;
    KeywordEdit = new QLineEdit;
    KeywordEdit->setObjectName("KeywordEdit");
    KeywordEdit->setPlaceholderText("Type a word");
    KeywordList = new QListWidget;
    KeywordList->setObjectName("KeywordList");
    FoundList = new QListWidget;
    FoundList->setObjectName("FoundList");
    auto* showBtn = new QPushButton("Show &Topics", searchPage);
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(new QLabel("Type a word, or choose one from the list:", searchPage));
    searchLayout->addWidget(KeywordEdit);
    searchLayout->addWidget(KeywordList, 3);
    searchLayout->addWidget(showBtn);
    searchLayout->addWidget(new QLabel("Topics found (double-click one to go to it):", searchPage));
    searchLayout->addWidget(FoundList, 1);

    Tabs = new QTabWidget;
    Tabs->addTab(TopicList, "Contents");
    Tabs->addTab(searchPage, "Search");
    Tabs->setMinimumWidth(270);

    Browser = new QTextBrowser;
    Browser->setObjectName("Browser");
    // The browser must not load links itself. With this off it still sends anchorClicked, and
    // AnchorClicked picks the page from the loaded help file.
    Browser->setOpenLinks(false);

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(Tabs);
    split->addWidget(Browser);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 500});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(split, 1);
    resize(780, 520);

    connect(ContentsBtn, &QPushButton::clicked, this, [this] {
        Tabs->setCurrentIndex(0);
        ShowPage(HelpContentsPage);
    });
    connect(SearchBtn, &QPushButton::clicked, this, [this] { ShowSearch(Utf8(KeywordEdit->text())); });
    connect(BackBtn, &QPushButton::clicked, this, [this] { GoBack(); });
    connect(HelpOnHelpBtn, &QPushButton::clicked, this, [this] { ShowPage(HelpOnHelpPage); });
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    // Esc closes the viewer also where no window manager offers a close box.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // Group headings carry no id and are ignored. One mouse action may arrive through both signals
    // connected below; the second ShowPage then finds the page already current and adds no
    // history.
    const auto topicChosen = [this](QTreeWidgetItem* item) {
        const QString id = item->data(0, PageIdRole).toString();
        if (!id.isEmpty()) ShowPage(Utf8(id));
    };
    connect(TopicList, &QTreeWidget::itemActivated, this, topicChosen);
    connect(TopicList, &QTreeWidget::itemClicked, this, topicChosen);
    // textEdited reports typing but not setText, so ShowSearch has to call KeywordTextChanged
    // itself.
    connect(KeywordEdit, &QLineEdit::textEdited, this, [this](const QString& t) { KeywordTextChanged(t); });
    connect(KeywordEdit, &QLineEdit::returnPressed, this, [this] { KeywordChosen(); });
    connect(KeywordList, &QListWidget::itemActivated, this, [this] { KeywordChosen(); });
    connect(KeywordList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) KeywordChosen();
    });
    connect(showBtn, &QPushButton::clicked, this, [this] {
        KeywordChosen();
        if (FoundList->count() > 0) ShowPage(Utf8(FoundList->item(0)->data(PageIdRole).toString()));
    });
    connect(FoundList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ShowPage(Utf8(item->data(PageIdRole).toString())); });
    connect(FoundList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ShowPage(Utf8(item->data(PageIdRole).toString())); });
    connect(Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { AnchorClicked(url); });
}

bool THelpViewer::LoadFile(const std::string& path) {
    // A file without pages counts as a failure, because the help commands take an empty page list
    // to mean that nothing is loaded.
    const bool ok = file_.Load(path) && !file_.Pages().empty();
    if (!ok) file_ = THelpFile();
    // The current page and the history hold ids of the previous file, so they are dropped before
    // the lists are rebuilt.
    current_.clear();
    history_.clear();
    BackBtn->setEnabled(false);
    FillTopics();
    KeywordTextChanged(KeywordEdit->text());
    return ok;
}

void THelpViewer::FillTopics() {
    TopicList->clear();
    // The tree owns the items and its clear deletes them, so these pointers must go at the same
    // time.
    topics_.clear();
    QTreeWidgetItem* group = nullptr;
    std::string groupName;
    for (const auto& p : file_.Pages()) {
        // A heading is made whenever the group changes from one page to the next, so the pages of
        // a group must be adjacent: groups A, B, A give two headings A. Pages with an empty group
        // go to the top level.
        if (p.Group != groupName) {
            groupName = p.Group;
            group = nullptr;
            if (!groupName.empty()) {
                group = new QTreeWidgetItem(TopicList, QStringList(Html(groupName)));
                QFont bold = group->font(0);
                bold.setBold(true);
                group->setFont(0, bold);
                group->setFlags(Qt::ItemIsEnabled);
            }
        }
        auto* item = group ? new QTreeWidgetItem(group, QStringList(Html(p.Title)))
                           : new QTreeWidgetItem(TopicList, QStringList(Html(p.Title)));
        item->setData(0, PageIdRole, Html(p.Id));
        topics_.push_back(item);
    }
    TopicList->expandAll();
}

bool THelpViewer::ShowPage(const std::string& id) {
    const THelpPage* page = file_.Find(id);
    if (!page) return false;
    // Compared with the found page's own id because Find ignores case: asking for "CONTENTS" while
    // "contents" is shown redraws it without a history entry. Going from A to B to C leaves A and
    // B in the history.
    if (!current_.empty() && current_ != page->Id) {
        history_.append(Html(current_));
        BackBtn->setEnabled(true);
    }
    Display(*page);
    return true;
}

// Leaves the history alone, so that ShowPage can record a step and GoBack can take one back
// through the same drawing code.
void THelpViewer::Display(const THelpPage& page) {
    current_ = page.Id;
    // The title is plain text and is escaped, so a "<" in it shows as typed; the body is HTML
    // already and goes in unchanged.
    Browser->setHtml("<h2>" + Html(page.Title).toHtmlEscaped() + "</h2>\n" + Html(page.Body));
    setWindowTitle("Tessany Help - " + Html(page.Title));
    for (QTreeWidgetItem* item : topics_)
        if (item->data(0, PageIdRole).toString() == Html(page.Id)) {
            const QSignalBlocker block(TopicList);
            TopicList->setCurrentItem(item);
            TopicList->scrollToItem(item);
        }
}

void THelpViewer::GoBack() {
    if (history_.isEmpty()) return;
    // The entry is removed as it is read and the page being left is not recorded, so there is no
    // way forward. With A and B stored, C goes back to B, then to A, where the button is disabled.
    const std::string id = Utf8(history_.takeLast());
    BackBtn->setEnabled(!history_.isEmpty());
    if (const THelpPage* page = file_.Find(id)) Display(*page);
}

void THelpViewer::ShowSearch(const std::string& text) {
    Tabs->setCurrentIndex(1);
    KeywordEdit->setText(Html(text));
    KeywordTextChanged(Html(text));
    KeywordEdit->setFocus();
    KeywordEdit->selectAll();
}

void THelpViewer::KeywordTextChanged(const QString& text) {
    // Without this, setCurrentRow below could send currentRowChanged and run KeywordChosen a
    // second time; the direct call runs it once.
    const QSignalBlocker block(KeywordList);
    KeywordList->clear();
    FoundList->clear();
    for (const auto& k : file_.KeywordsStartingWith(Utf8(text))) KeywordList->addItem(Html(k));
    // With empty text all keywords are listed, but none is chosen and the found list stays empty.
    if (!text.isEmpty() && KeywordList->count() > 0) {
        KeywordList->setCurrentRow(0);
        KeywordList->scrollToItem(KeywordList->item(0), QAbstractItemView::PositionAtTop);
        KeywordChosen();
    }
}

void THelpViewer::KeywordChosen() {
    FoundList->clear();
    QListWidgetItem* item = KeywordList->currentItem();
    // Return or the topics button can come with no current row, as after an empty search text; the
    // first keyword then stands in.
    if (!item && KeywordList->count() > 0) item = KeywordList->item(0);
    if (!item) return;
    for (const THelpPage* p : file_.PagesFor(Utf8(item->text()))) {
        auto* found = new QListWidgetItem(Html(p->Title), FoundList);
        found->setData(PageIdRole, Html(p->Id));
    }
}

void THelpViewer::AnchorClicked(const QUrl& url) {
    // Links between pages are "#id"; anything else is not followed.
    if (!url.fragment().isEmpty() && (url.path().isEmpty() || url.scheme().isEmpty()))
        ShowPage(Utf8(url.fragment()));
}

THelpViewer* THelpViewer::Instance(bool create) {
    // A QPointer turns null when the viewer is deleted, so a later call can build a new one
    // instead of returning a dangling pointer. Closing the window only hides it, which keeps the
    // loaded file and the history.
    static QPointer<THelpViewer> viewer;
    if (!viewer && create) {
        viewer = new THelpViewer;
        // The viewer has no parent to delete it, so it is deleted here while the application
        // object still exists. Being the context object, it also ends this connection if it is
        // deleted earlier.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, viewer.data(), [] { delete viewer.data(); });
    }
    return viewer.data();
}

} // namespace tsy
