/*
 * Shows and edits one note of a layer at a time, as a topic line over a text field, and turns menu
 * commands into calls on the note store. A note travels from the store through Load and ShowRead
 * into the fields, and back through Save, which appends a new note or rewrites the stored one. The
 * caption, NoteNumber and NewNoteMode together say which note the fields stand for, so commands
 * that move to another note set these first and then refill the fields. ShowRead also keeps a copy
 * of what was read, so that a later save can tell whether the stored note has changed. Commands
 * that leave the current note by browsing or starting a new one ask CloseQuery first and stop when
 * it returns false.
 */
#include "notes/MDIEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/FramePlacement.h"
#include "notes/NoteHost.h"
#include "notes/NoteStore.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "platform/qt/Application.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Printer.h"
#include "platform/qt/Text.h"

namespace tsy {

namespace {

const char* const kNoteFilter = "Note layers (*.lyn)|*.lyn";
// Set by the main window on a window it has already asked (and which must not ask again).
const char* const kCloseQueried = "CloseQueried";
const char* const kGroupIndex = "GroupIndex";
const char* const kNeedsTopic = "Give the note a topic before saving it.";
// The meaning given to each button here must match the cases in RewriteShown: Yes appends, No
// overwrites, Cancel stores nothing.
const char* const kChangedElsewhere =
    "Another program has changed this note since it was opened here.\n\n"
    "Yes: save your text as a new note.\nNo: overwrite the other program's version.";

// These numbers leave this code through Menus() and the "GroupIndex" property, so the code that
// merges the menus depends on their values.
constexpr int kFileGroup = 0;
constexpr int kEditGroup = 1;
constexpr int kCharacterGroup = 2;
constexpr int kLayerGroup = 3;

// The text field: a plain text box whose text keeps a margin from its edges.
class TNoteMemo final : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;
    // A method of its own is needed because setViewportMargins is protected in the Qt base class.
    void SetMargins(int x, int y) { setViewportMargins(x, y, x, y); }
};

// The size of 10 given to ToQFont is only a start: setPixelSize replaces it, so the fields have
// the same pixel height whatever the screen's dpi.
QFont PixelFont(const char* face, bool bold) {
    QFont f = ToQFont(Font{face, 10, static_cast<uint8_t>(bold ? fsBold : 0), 0}, false);
    f.setPixelSize(TEditForm::TextPixels);
    return f;
}

// Text held by the store keeps the line ends of the platform the files come from.
std::string ToStoredText(const QString& shown) {
    // The shown text has bare "\n" line ends, so each one gains a "\r": "a\nb" becomes "a\r\nb".
    // The conversion to Windows-1252 comes first, so the loop sees one byte per character.
    std::string in = ToCp1252(shown), out;
    // Room for one line break in every sixteen characters, which spares most notes a second
    // allocation; more breaks only make the string grow.
    out.reserve(in.size() + in.size() / 16);
    for (char c : in) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Undoes ToStoredText and also accepts a lone "\r" as a line end. "a\r\nb\rc" becomes "a\nb\nc":
// the first "\r" is dropped because its "\n" follows, the second is turned into "\n".
QString FromStoredText(const std::string& stored) {
    std::string out;
    out.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\r') {
            if (i + 1 < stored.size() && stored[i + 1] == '\n') continue;
            out += '\n';
        } else {
            out += stored[i];
        }
    }
    return FromCp1252(out);
}

// Accepts "\r\n", "\r" and "\n" as line ends and keeps empty lines: "a\r\n\r\nb" gives "a", "" and
// "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    // A line end at the very end of the text adds no empty line after it, so "a\r\n" gives just
    // "a". Empty text still gives one empty line, so the result has at least one entry.
    if (!cur.empty() || lines.empty()) lines.push_back(cur);
    return lines;
}

// The contents file beside a block file: copied along with it so that the copy keeps every
// note under its number.
bool CopyLayerFiles(const std::string& from, const std::string& to) {
    // QFile::copy refuses to write over an existing file, so whatever stands at the target is
    // removed first.
    auto copy = [](const std::string& a, const std::string& b) {
        const QString qa = QString::fromLocal8Bit(a.c_str()), qb = QString::fromLocal8Bit(b.c_str());
        QFile::remove(qb);
        if (!QFile::copy(qa, qb)) return false;
        // A copy of a read-only layer is the user's own new file.
        QFile::setPermissions(qb, QFile::permissions(qb) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
        return true;
    };
    // A missing source is an ordinary answer, false, which SaveAs takes to mean that there is
    // nothing to copy. A copy that fails is an exception instead.
    if (!files::Exists(from)) return false;
    if (!copy(from, to)) throw EFOpenError::Create(to);
    const std::string contents = NoteContentsFile(from);
    // A layer without a contents file is copied as its block file alone.
    if (files::Exists(contents) && !copy(contents, NoteContentsFile(to)))
        throw EFOpenError::Create(NoteContentsFile(to));
    return true;
}

} // namespace

// The order matters. CreateMenus connects items to Memo1, so the controls must exist by then, and
// Load comes last because it reads from the caption's file and fills the fields.
TEditForm::TEditForm(TNoteHost& host, const std::string& fileName, uint16_t noteNumber, bool newNoteMode,
                     QWidget* parent)
    : QWidget(parent), NoteNumber(noteNumber), NewNoteMode(newNoteMode), host_(host) {
    setObjectName("EditForm");
    CreateControls();
    CreateMenus();
    resize(440, 320);
    SetCaption(fileName);
    Load();
}

// The host is told while the fields still exist, since Qt deletes the child widgets later, in the
// QWidget destructor.
TEditForm::~TEditForm() {
    host_.NoteWindowClosed(this);
}

void TEditForm::CreateControls() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* topicBar = new QWidget(this);
    topicBar->setObjectName("TopicPanel");
    auto* row = new QHBoxLayout(topicBar);
    row->setContentsMargins(6, 4, 4, 4);
    row->setSpacing(6);
    TopicLabel = new QLabel("Topic:", topicBar);
    TopicLabel->setFont(PixelFont("MS Sans Serif", true));
    TopicEdit = new QLineEdit(topicBar);
    TopicEdit->setObjectName("TopicEdit");
    TopicEdit->setFont(PixelFont("MS Sans Serif", true));
    // The limit holds for SetTopic as well as for typing: QLineEdit cuts a longer text to this
    // length.
    TopicEdit->setMaxLength(static_cast<int>(NoteTopicMax));
    TopicLabel->setBuddy(TopicEdit);
    row->addWidget(TopicLabel);
    row->addWidget(TopicEdit, 1);
    column->addWidget(topicBar);

    // Memo1 is declared as a plain text box, but ResetMargins casts it to TNoteMemo, so the object
    // made here must be of that type.
    auto* memo = new TNoteMemo(this);
    Memo1 = memo;
    Memo1->setObjectName("Memo1");
    Memo1->setFont(PixelFont("Arial", false));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A long note can be scrolled; the bar shows only when the text needs it.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->document()->setDocumentMargin(0);
    // The margin around the text is part of the text box, in its colour.
    Memo1->setBackgroundRole(QPalette::Base);
    Memo1->setAutoFillBackground(true);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(Memo1, 1);
    ResetMargins();
    InstallLinks();

    // Giving the window the focus puts the cursor in the text, not in the topic.
    setFocusProxy(Memo1);
    setTabOrder(TopicEdit, Memo1);
}

// Makes a menu item that runs a method of this window, with its exceptions handled by Guarded.
// With a null command the item does nothing until the caller connects it.
QAction* TEditForm::AddItem(QMenu* menu, const char* name, const QString& caption, void (TEditForm::*command)(),
                            const QKeySequence& shortcut) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    // Every command works on the window's note layer, which its errors name.
    if (command)
        connect(a, &QAction::triggered, this,
                [this, command] { Guarded([this, command] { NamingFile(caption_, [&] { (this->*command)(); }); }); });
    return a;
}

QAction* TEditForm::AddFileItem(QMenu* menu, const char* name, const QString& caption, int command) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    // The queued call holds the host and not this window, because the window may be gone by the
    // time it runs. The host must therefore outlive the event queue's turn.
    TNoteHost* host = &host_;
    connect(a, &QAction::triggered, this, [host, command] {
        // The command may close this window, so it runs once the menu has let go of it.
        QMetaObject::invokeMethod(
            qApp, [host, command] { host->RunFileCommand(static_cast<TNoteFileCommand>(command)); },
            Qt::QueuedConnection);
    });
    // UpdateFileItems finds the host's commands by this property; an item without it, such as
    // Print, keeps its enabled state.
    a->setProperty("FileCommand", command);
    return a;
}

void TEditForm::CreateMenus() {
    auto cmd = [](TNoteFileCommand c) { return static_cast<int>(c); };

    fileMenu_ = new QMenu("&File", this);
    fileMenu_->setObjectName("File1");
    AddFileItem(fileMenu_, "NewWorld1", "&New World...", cmd(TNoteFileCommand::NewWorld));
    AddFileItem(fileMenu_, "OpenWorld1", "&Open World...", cmd(TNoteFileCommand::OpenWorld));
    AddFileItem(fileMenu_, "SaveWorld1", "Save &World", cmd(TNoteFileCommand::SaveWorld))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    AddFileItem(fileMenu_, "SaveWorldAs1", "&Save World As...", cmd(TNoteFileCommand::SaveWorldAs));
    fileMenu_->addSeparator();
    AddFileItem(fileMenu_, "AddLayertoWorld1", "&Add Layer to World...", cmd(TNoteFileCommand::AddLayer));
    AddFileItem(fileMenu_, "NewLayer1", "New &Layer...", cmd(TNoteFileCommand::NewLayer));
    AddFileItem(fileMenu_, "RemoveLayer1", "&Remove Layer...", cmd(TNoteFileCommand::RemoveLayer));
    // SaveAs returns a bool and so does not fit AddItem's command type; it is connected by hand.
    // It also runs without NamingFile, as it may change the caption on its way.
    QAction* saveAs = AddItem(fileMenu_, "SaveLayerAs1", "Sa&ve Layer As...", nullptr);
    connect(saveAs, &QAction::triggered, this, [this] { Guarded([this] { SaveAs(); }); });
    fileMenu_->addSeparator();
    AddItem(fileMenu_, "Print1", "Print", &TEditForm::PrintNote);
    AddFileItem(fileMenu_, "PrintSetup1", "P&rint Setup...", cmd(TNoteFileCommand::PrintSetup));
    fileMenu_->addSeparator();
    AddFileItem(fileMenu_, "Exit1", "E&xit", cmd(TNoteFileCommand::Exit));
    connect(fileMenu_, &QMenu::aboutToShow, this, &TEditForm::UpdateFileItems);

    editMenu_ = new QMenu("&Edit", this);
    editMenu_->setObjectName("Edit1");
    AddItem(editMenu_, "Cut1", "Cu&t", nullptr, QKeySequence(Qt::CTRL | Qt::Key_X));
    AddItem(editMenu_, "Copy1", "&Copy", nullptr, QKeySequence(Qt::CTRL | Qt::Key_C));
    AddItem(editMenu_, "Paste1", "&Paste", nullptr, QKeySequence(Qt::CTRL | Qt::Key_V));
    AddItem(editMenu_, "Delete1", "De&lete", nullptr, QKeySequence(Qt::Key_Delete));
    AddItem(editMenu_, "SelectAll1", "Select &All", nullptr);
    editMenu_->addSeparator();
    AddItem(editMenu_, "Search1", "Search...", &TEditForm::Search, QKeySequence(Qt::CTRL | Qt::Key_F));
    AddItem(editMenu_, "Searchagain1", "Search again...", &TEditForm::SearchAgain, QKeySequence(Qt::Key_F3));
    AddItem(editMenu_, "Replace1", "Replace...", &TEditForm::Replace, QKeySequence(Qt::CTRL | Qt::Key_H));
    AddItem(editMenu_, "FindinNotes1", "Find in Notes...", &TEditForm::FindInNotes);
    editMenu_->addSeparator();
    AddItem(editMenu_, "NewNote1", "New Note", &TEditForm::NewNote);
    AddItem(editMenu_, "DeleteNote1", "Delete Note", &TEditForm::DeleteNote);
    connect(editMenu_, &QMenu::aboutToShow, this, &TEditForm::UpdateEditItems);

    characterMenu_ = new QMenu("&Character", this);
    characterMenu_->setObjectName("Character1");
    wordWrapAct_ = AddItem(characterMenu_, "WordWrap1", "&WordWrap", &TEditForm::SetWordWrap);
    wordWrapAct_->setCheckable(true);
    wordWrapAct_->setChecked(true);
    AddItem(characterMenu_, "Font1", "&Font...", &TEditForm::SetFont);

    layerMenu_ = new QMenu("Layer", this);
    layerMenu_->setObjectName("Layer1");
    AddItem(layerMenu_, "Contents1", "Contents", &TEditForm::Contents);
    AddItem(layerMenu_, "Nextnote1", "Next note", &TEditForm::NextNote);
    AddItem(layerMenu_, "PrevNote1", "Prev Note", &TEditForm::PrevNote);
    layerMenu_->addSeparator();
    AddItem(layerMenu_, "Import1", "Import...", &TEditForm::ImportNotes);
    AddItem(layerMenu_, "Export1", "Export...", &TEditForm::ExportNotes);

    // Menus() hands out the four menu pointers as they are, so this loop has to come after all
    // four have been made.
    for (const auto& [group, menu] : Menus())
        menu->setProperty(kGroupIndex, group);

    // The clipboard items act on the text field.
    connect(Item("Cut1"), &QAction::triggered, Memo1, &QPlainTextEdit::cut);
    // PopupMenu1 is still null at this point and Item() turns to it when the four menus hold no
    // match, so the names looked up here must be found in those menus.
    connect(Item("Copy1"), &QAction::triggered, Memo1, &QPlainTextEdit::copy);
    connect(Item("Paste1"), &QAction::triggered, Memo1, &QPlainTextEdit::paste);
    // QPlainTextEdit has no slot that deletes without copying, so this goes through the cursor and
    // leaves the clipboard as it was.
    connect(Item("Delete1"), &QAction::triggered, Memo1, [this] { Memo1->textCursor().removeSelectedText(); });
    connect(Item("SelectAll1"), &QAction::triggered, Memo1, &QPlainTextEdit::selectAll);
    // The menu shows the keys, but they belong to whichever field has the focus, so that
    // Del and Ctrl+C in the topic act on the topic.
    for (const char* name : {"Cut1", "Copy1", "Paste1", "Delete1"})
        Item(name)->setShortcutContext(Qt::WidgetShortcut);

    PopupMenu1 = new QMenu(Memo1);
    PopupMenu1->setObjectName("PopupMenu1");
    QAction* cut = PopupMenu1->addAction("Cut");
    cut->setObjectName("PopupCut1");
    QAction* copy = PopupMenu1->addAction("Copy");
    copy->setObjectName("PopupCopy1");
    QAction* paste = PopupMenu1->addAction("Paste");
    paste->setObjectName("PopupPaste1");
    connect(cut, &QAction::triggered, Memo1, &QPlainTextEdit::cut);
    connect(copy, &QAction::triggered, Memo1, &QPlainTextEdit::copy);
    connect(paste, &QAction::triggered, Memo1, &QPlainTextEdit::paste);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TEditForm::UpdateEditItems);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->exec(Memo1->viewport()->mapToGlobal(at)); });
}

// Valid once CreateMenus has made the menus. Item() searches them in this order.
std::vector<std::pair<int, QMenu*>> TEditForm::Menus() const {
    return {{kFileGroup, fileMenu_}, {kEditGroup, editMenu_}, {kCharacterGroup, characterMenu_}, {kLayerGroup, layerMenu_}};
}

// Looks at the direct entries of each menu and then at the pop-up, and does not go into submenus.
// Callers here use the result without a null check, so a renamed item must be renamed in their
// lists too.
QAction* TEditForm::Item(const QString& name) const {
    for (const auto& m : Menus())
        for (QAction* a : m.second->actions())
            if (a->objectName() == name) return a;
    for (QAction* a : PopupMenu1->actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

// Runs each time the Edit menu or the pop-up is about to open, so both follow the same clipboard
// and selection. Only the text field's selection counts, not the topic's.
void TEditForm::UpdateEditItems() {
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    const bool canPaste = clip && clip->hasText();
    const bool selected = Memo1->textCursor().hasSelection();
    for (const char* name : {"Paste1", "PopupPaste1"})
        Item(name)->setEnabled(canPaste);
    for (const char* name : {"Cut1", "Copy1", "Delete1", "PopupCut1", "PopupCopy1"})
        Item(name)->setEnabled(selected);
    // An unsaved new note has nothing stored to delete.
    Item("DeleteNote1")->setEnabled(!NewNoteMode);
}

void TEditForm::UpdateFileItems() {
    for (QAction* a : fileMenu_->actions()) {
        const QVariant command = a->property("FileCommand");
        if (command.isValid()) a->setEnabled(host_.FileCommandEnabled(static_cast<TNoteFileCommand>(command.toInt())));
    }
}

void TEditForm::ResetMargins() {
    static_cast<TNoteMemo*>(Memo1)->SetMargins(MarginX, MarginY);
}

void TEditForm::SetCaption(const std::string& fileName) {
    // The name is kept byte for byte for the file calls, and only the title is converted for
    // display. Since the store is always addressed by caption_, a new caption also redirects the
    // next load or save.
    caption_ = fileName;
    setWindowTitle(FromFileName(fileName));
}

std::string TEditForm::Topic() const {
    return ToCp1252(TopicEdit->text());
}

void TEditForm::SetTopic(const std::string& topic) {
    TopicEdit->setText(FromCp1252(topic));
}

std::string TEditForm::Text() const {
    return ToStoredText(Memo1->toPlainText());
}

void TEditForm::SetText(const std::string& text) {
    Memo1->setPlainText(FromStoredText(text));
}

bool TEditForm::Modified() const {
    // A new topic for a stored note is worth asking about; a new note's topic alone can
    // never be stored, so it is not.
    return Memo1->document()->isModified() || (TopicEdit->isModified() && !NewNoteMode);
}

// Setting the flag marks the text alone, while clearing it clears both fields, so that Modified()
// is false afterwards.
void TEditForm::SetModified(bool modified) {
    Memo1->document()->setModified(modified);
    if (!modified) TopicEdit->setModified(false);
}

bool TEditForm::WordWrap() const {
    return Memo1->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TEditForm::Load() {
    std::string topic, text;
    // In new-note mode nothing is read, and this starting value leads to the same empty note as a
    // failed read.
    int status = 1;
    try {
        if (!NewNoteMode) status = ReadNote(caption_, NoteNumber, topic, text);
    } catch (...) {
        // Left showing the previous note, a save would copy it over the unreadable one.
        NewNoteMode = true;
        SetTopic("");
        SetText("");
        SetModified(false);
        throw;
    }
    // Any status but 0 means there is no note to show. The window turns to new-note mode, so that
    // a save appends instead of rewriting NoteNumber.
    if (status != 0) {
        NewNoteMode = true;
        topic.clear();
        text.clear();
    }
    ShowRead(topic, text);
}

void TEditForm::ShowRead(const std::string& topic, const std::string& text) {
    // This copy is what RewriteShown compares with the store. It has to be exactly the stored
    // text, which is why it is taken from the arguments and not from the fields.
    readTopic_ = topic;
    readText_ = text;
    SetTopic(topic);
    SetText(text);
    // This comes last, because filling the fields must not count as an edit by the user.
    SetModified(false);
}

bool TEditForm::StorableOrConfirmed() {
    const QString topic = TopicEdit->text(), text = Memo1->toPlainText();
    const std::string lost = UnstorableCharacters(topic + text);
    if (lost.empty()) return true;
    // The first of them is selected, so the user sees what the message means.
    const qsizetype inTopic = FirstUnstorable(topic), inText = FirstUnstorable(text);
    // The topic is looked at first; a character in the text is selected only when the topic has
    // none.
    if (inTopic >= 0) {
        TopicEdit->setSelection(static_cast<int>(inTopic), 1);
    } else if (inText >= 0) {
        QTextCursor c = Memo1->textCursor();
        c.setPosition(static_cast<int>(inText));
        // Moving by a character instead of adding one to the position also takes in characters
        // that fill two UTF-16 units.
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        Memo1->setTextCursor(c);
    }
    return UI().MessageDlg("A note cannot hold these characters: " + lost + ".\nSave them as \"?\"?",
                           MsgKind::Warning, mbYes | mbNo) == ModalResult::Yes;
}

bool TEditForm::CloseQuery() {
    if (!Modified()) return true;
    try {
        switch (UI().MessageDlg("Save Changes to '" + caption_ + "'?", MsgKind::Confirmation, mbYes | mbNo | mbCancel)) {
        case ModalResult::Yes:
            // The answer Yes is not enough for closing: Save can still return false, for instance
            // when the dialog for a new name is cancelled, and then the window stays.
            return NamingFile(caption_, [this] { return Save(); });
        case ModalResult::No:
            return true;
        default:
            return false;
        }
    } catch (...) {
        // A save that failed keeps the window and its text.
        ShowException(std::current_exception());
        return false;
    }
}

void TEditForm::AppendShown(const std::string& topic, const std::string& text) {
    // If AppendNote throws, neither member has changed and the fields still count as a new note.
    // After success the next save rewrites the number given here.
    NoteNumber = AppendNote(caption_, topic, text);
    NewNoteMode = false;
}

bool TEditForm::RewriteShown(const std::string& topic, const std::string& text) {
    // The store gets both the note as it was read and the new one. Status 0 means it was
    // rewritten, 3 that it no longer matches what was read; other values end in an append.
    switch (RewriteNoteIfUnchanged(caption_, NoteNumber, readTopic_, readText_, topic, text)) {
    case 0:
        return true;
    case 3:
        switch (UI().MessageDlg(kChangedElsewhere, MsgKind::Warning, mbYes | mbNo | mbCancel)) {
        case ModalResult::Yes:
            AppendShown(topic, text);
            return true;
        case ModalResult::No:
            // The overwrite compares nothing. Should the number be gone by now, the note is
            // appended, so the text is stored either way.
            if (RewriteNote(caption_, NoteNumber, topic, text) != 0) AppendShown(topic, text);
            return true;
        default:
            return false;
        }
    default:
        // The layer does not hold the note's number (a layer file chosen with Save As, or
        // one removed meanwhile): the note is kept as a new note there.
        AppendShown(topic, text);
        return true;
    }
}

// Stores the fields and returns true when the caller may go on. Without a writable layer it hands
// over to SaveAs, which sets a new caption and calls Save again.
bool TEditForm::Save() {
    if (caption_.empty()) return SaveAs();
    if (files::Exists(caption_) && files::IsReadOnly(caption_)) {
        Warn(files::FileName(caption_) + " is read only.");
        return SaveAs();
    }
    // Asked before Topic() and Text() convert the fields, because the conversion is where
    // characters are lost.
    if (!StorableOrConfirmed()) return false;
    const std::string topic = Topic();
    const std::string text = Text();
    if (NewNoteMode) {
        if (topic.empty() && !text.empty()) {
            // Stored without a topic the text would be lost; the user is told and keeps it.
            Warn(kNeedsTopic);
            return false;
        }
        // A new note is stored only when it has both topic and text. Otherwise nothing is written,
        // NewNoteMode stays set and the result is still true.
        if (!topic.empty() && !text.empty()) AppendShown(topic, text);
    } else if (!RewriteShown(topic, text)) {
        return false;
    }
    // What was just stored becomes the version to compare with. Without this, a second save would
    // take the window's own change for one by another program.
    readTopic_ = topic;
    readText_ = text;
    SetModified(false);
    return true;
}

bool TEditForm::SaveAs() {
    FileDialogSpec request;
    request.Filter = kNoteFilter;
    request.DefaultExt = "lyn";
    request.FileName = caption_;
    request.RejectReadOnly = true;
    if (!UI().SaveFile(request)) return false;
    const std::string old = caption_;
    // Naming the same file in another way, such as by a relative path, is no new layer: the copy
    // is skipped and the note is saved in place.
    if (!old.empty() && request.FileName != old &&
        files::Absolute(request.FileName) != files::Absolute(old)) {
        // A new name gets a copy of the whole layer, so that every note keeps its number
        // there; an existing layer gets the shown note as a new note of its own, so that none
        // of its notes is overwritten.
        if (files::Exists(request.FileName)) {
            NewNoteMode = true;
        } else if (!CopyLayerFiles(old, request.FileName)) {
            // The old layer has no file yet, so there is no numbered note to rewrite and the
            // fields go in as a new one.
            NewNoteMode = true;
        }
    }
    // Save works on caption_, so the new name has to be set first. After a copy, NoteNumber still
    // fits and Save rewrites that note in the new layer.
    SetCaption(request.FileName);
    return Save();
}

void TEditForm::NewNote() {
    if (!CloseQuery()) return;
    // NoteNumber is left alone, so Next note and Prev Note go on from the note shown before.
    NewNoteMode = true;
    Load();
}

void TEditForm::DeleteNote() {
    if (NewNoteMode) return;
    // This question stands in for CloseQuery: edits not yet saved go together with the note.
    if (UI().MessageDlg("Really delete this note?", MsgKind::Confirmation, mbYes | mbNo) != ModalResult::Yes) return;
    // The member of the same name hides the store's function, hence the namespace.
    tsy::DeleteNote(caption_, NoteNumber);
    std::string topic, text;
    int32_t n = NoteNumber;
    int status = 2;
    // Moves on to the next note that can be shown, as long as ReadNote returns 2. With note 4
    // deleted, 5 giving 2 and 6 giving 0, the window shows 6. Any other status, or the end of the
    // numbers, leaves an empty new note.
    while (status == 2 && n < static_cast<int32_t>(NoteNumberLimit) - 1) {
        ++n;
        status = ReadNote(caption_, n, topic, text);
    }
    NoteNumber = static_cast<uint16_t>(n);
    NewNoteMode = status != 0;
    if (NewNoteMode) {
        topic.clear();
        text.clear();
    }
    ShowRead(topic, text);
}

void TEditForm::NextNote() {
    if (!CloseQuery()) return;
    std::string topic;
    int32_t n = NoteNumber;
    int status = 3;
    // Numbers for which ReadTopic returns 3 are passed over. From note 4, with 5 giving 3 and 6
    // giving 0, the window goes to 6.
    while (status == 3) {
        if (n + 1 >= static_cast<int32_t>(NoteNumberLimit)) {
            status = 2;
            break;
        }
        ++n;
        status = ReadTopic(caption_, n, topic);
    }
    NoteNumber = static_cast<uint16_t>(n);
    // Going past the last note opens an empty new one. If 7 is the last and 8 gives neither 0 nor
    // 3, NoteNumber becomes 8, and Prev Note then starts at 7 again.
    NewNoteMode = status != 0;
    Load();
}

void TEditForm::PrevNote() {
    if (!CloseQuery()) return;
    std::string topic;
    // The signed counter lets note 0 give -1, which ends the loop at once. Every number that
    // cannot be read is skipped, and when none is left the window keeps showing what it has.
    for (int32_t n = NoteNumber - 1; n >= 0; --n) {
        if (ReadTopic(caption_, n, topic) == 0) {
            NoteNumber = static_cast<uint16_t>(n);
            NewNoteMode = false;
            Load();
            return;
        }
    }
}

void TEditForm::Contents() {
    std::vector<std::string> entries;
    std::vector<uint16_t> numbers;
    int selected = -1;
    std::string topic;
    for (int32_t n = 0; n < static_cast<int32_t>(NoteNumberLimit) && static_cast<int>(entries.size()) < ContentsLimit; ++n) {
        const int status = ReadTopic(caption_, n, topic);
        // Statuses 1 and 2 end the listing, while other failures skip one number. Positions and
        // note numbers can therefore differ, which is why numbers is filled alongside entries.
        if (status == 1 || status == 2) break;
        if (status != 0) continue;
        if (!NewNoteMode && n == NoteNumber) selected = static_cast<int>(entries.size());
        entries.push_back(topic);
        numbers.push_back(static_cast<uint16_t>(n));
    }
    // Counted before the unsaved note is added. That note gets an entry but no number, so only
    // positions below stored may be used with numbers.
    const int stored = static_cast<int>(entries.size());
    if (NewNoteMode && !Topic().empty() && stored < ContentsLimit) {
        selected = stored;
        entries.push_back(Topic());
    }
    if (stored == 0) {
        Warn("No notes in layer");
        return;
    }
    const int chosen = host_.ChooseFromList("Table of Contents", "Select note to view", entries, selected);
    if (chosen < 0 || chosen >= stored) return; // cancelled, or the unsaved new note
    // Choosing the note already shown changes nothing, so edits stay and no question is asked.
    if (!NewNoteMode && numbers[chosen] == NoteNumber) return;
    if (!CloseQuery()) return;
    NoteNumber = numbers[chosen];
    NewNoteMode = false;
    Load();
}

void TEditForm::SetWordWrap() {
    const bool wrap = !WordWrap();
    Memo1->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // A click has already flipped the item's check mark, but a call from code has not; setting it
    // here makes it follow the text field in both cases.
    wordWrapAct_->setChecked(wrap);
    ResetMargins();
}

void TEditForm::SetFont() {
    Font f;
    FromQFont(Memo1->font(), f);
    if (!UI().ChooseFont(f)) return;
    Memo1->setFont(ToQFont(f, false));
    ResetMargins();
}

// Measures with the canvas's current font, so the caller must set that font first. Text() holds
// one byte per character, so a line can be cut at any index.
std::vector<std::string> TEditForm::PrintedLines(Canvas& canvas, int width) const {
    std::vector<std::string> out;
    for (const std::string& line : SplitLines(Text())) {
        if (canvas.TextWidth(line) <= width) {
            out.push_back(line);
            continue;
        }
        // Greedy breaking at spaces; a word wider than the page is broken where it must be.
        std::string cur;
        size_t i = 0;
        while (i < line.size()) {
            size_t end = line.find(' ', i);
            if (end == std::string::npos) end = line.size();
            std::string word = line.substr(i, end - i);
            // With room for 10 equal characters, "the quick brownies" grows to "the quick" (9).
            // Adding the next word would make 18, so "the quick" is put out and "brownies" starts
            // the next line.
            const std::string tried = cur.empty() ? word : cur + " " + word;
            if (canvas.TextWidth(tried) <= width) {
                cur = tried;
            } else {
                if (!cur.empty()) out.push_back(cur);
                cur.clear();
                while (!word.empty() && canvas.TextWidth(word) > width) {
                    // At least one character is taken even if it is wider than the page, or the
                    // loop would never end. With room for 5, "abcdefgh" gives "abcde", and "fgh"
                    // stays to be joined by the next word.
                    size_t k = 1;
                    while (k < word.size() && canvas.TextWidth(word.substr(0, k + 1)) <= width) ++k;
                    out.push_back(word.substr(0, k));
                    word.erase(0, k);
                }
                cur = word;
            }
            // Steps over the space. For the last word end is line.size(), so this goes past it and
            // ends the loop.
            i = end + 1;
        }
        out.push_back(cur);
    }
    return out;
}

void TEditForm::PrintNoteTo(PrintJob& job) {
    // The text field's font at the printer's resolution (fonts are sized for 96 dpi).
    Font f;
    FromQFont(Memo1->font(), f);
    // Adding 48, half of 96, rounds to the nearest whole size: 10 at 600 dpi is 62.5 and becomes
    // 63, at 300 dpi it is 31.25 and becomes 31.
    f.Size = std::max(1, (f.Size * job.Dpi() + 48) / 96);
    f.Color = 0;
    Canvas* page = &job.Page();
    page->Font = f;
    page->TransparentBackground = true;
    // The lines are broken only now, since their widths depend on the font set on the page above.
    const std::vector<std::string> lines = PrintedLines(*page, job.PageWidth());
    const int lineHeight = std::max(1, page->TextHeight("Xy"));
    int y = 0;
    for (const std::string& line : lines) {
        // With a page height of 100 and lines of 30, lines go to 0, 30 and 60; the next would end
        // at 120 and starts a new page. The test for y > 0 keeps a line taller than the page from
        // giving blank pages without end.
        if (y > 0 && y + lineHeight > job.PageHeight()) {
            job.NewPage();
            // The page is fetched again after NewPage, and its font and background are set anew,
            // so that every page prints like the first.
            page = &job.Page();
            page->Font = f;
            page->TransparentBackground = true;
            y = 0;
        }
        page->TextOut(0, y, line);
        y += lineHeight;
    }
}

void TEditForm::PrintNote() {
    std::unique_ptr<PrintJob> job = PrintJob::Start(caption_, this);
    // Without a job, as when the print dialog is cancelled, nothing is printed and no message is
    // shown.
    if (!job) return;
    PrintNoteTo(*job);
    job->End();
}

TWindowData TEditForm::SaveWindowData() {
    // Only the layer and the note's number are handed over; text not yet saved is not part of it.
    return TNoteWindowData{caption_, NoteNumber};
}

TWindowPlacement TEditForm::WindowPlacement() const { return FramePlacement(this); }

void TEditForm::SetWindowPlacement(const TWindowPlacement& p) { SetFramePlacement(this, p); }

void TEditForm::closeEvent(QCloseEvent* e) {
    // A window the main window has already asked does not ask again.
    if (!property(kCloseQueried).toBool() && !CloseQuery()) {
        // Ignoring the event is what keeps a Qt window open.
        e->ignore();
        return;
    }
    e->accept();
}

void TEditForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Sets the margins again after the base class has handled the new size.
    ResetMargins();
}

TEditForm* OpenNoteWindow(TNoteHost& host, QMdiArea* area, const std::string& fileName, uint16_t noteNumber,
                          bool newNoteMode) {
    // Without an area the form has no parent, and the caller has to take it over.
    auto* form = new TEditForm(host, fileName, noteNumber, newNoteMode);
    if (!area) return form;
    // Taken before the form goes into the frame, which may give it another size.
    const QSize size = form->size();
    QMdiSubWindow* frame = area->addSubWindow(form);
    // Closing the frame deletes it together with the form, whose destructor then tells the host.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // The form set its title in its constructor, before the connection below exists, so the first
    // title is copied by hand.
    frame->setWindowTitle(form->windowTitle());
    QObject::connect(form, &QWidget::windowTitleChanged, frame, &QWidget::setWindowTitle);
    frame->show();
    const QMargins m = frame->contentsMargins();
    // The frame's borders are added so that the form keeps its own size: 440 by 320 with borders
    // of 4 left, right and below and 24 above needs a frame of 448 by 348.
    frame->resize(size.width() + m.left() + m.right(), size.height() + m.top() + m.bottom());
    area->setActiveSubWindow(frame);
    return form;
}

void PrintNoteWindow(QWidget* window) {
    // The cast gives null for a null pointer and for windows of other types, and then nothing
    // happens.
    if (auto* form = qobject_cast<TEditForm*>(window)) form->PrintNote();
}

} // namespace tsy
