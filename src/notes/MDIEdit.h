#pragma once
// The note window: one note of one note layer at a time, a topic line over a text field.
// Browsing, writing, deleting and saving go through the note store; the window keeps no
// file open. Its caption is the layer's block file (".lyn").
#include <QWidget>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "notes/NoteSearch.h"
#include "world/WorldFile.h"

class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QPlainTextEdit;

namespace tsy {

class Canvas;
class PrintJob;
class TNoteHost;
class TNoteSearchDialog;

class TEditForm : public QWidget, public TWorldWindow {
    Q_OBJECT
  public:
    // Fixed looks of the window.
    static constexpr int TextPixels = 13;   // both fields' font
    static constexpr int MarginX = 3;       // the text's margin left and right
    static constexpr int MarginY = 2;       // and top and bottom
    static constexpr int ContentsLimit = 801; // notes listed by the table of contents

    // Shows note noteNumber of fileName (a new, empty note when newNoteMode is set or the
    // note cannot be read).
    TEditForm(TNoteHost& host, const std::string& fileName, uint16_t noteNumber, bool newNoteMode,
              QWidget* parent = nullptr);
    ~TEditForm() override;

    TNoteHost& Host() const { return host_; }

    // The note layer's block file, as given (never cut short); the window title.
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& fileName);

    uint16_t NoteNumber = 0;
    bool NewNoteMode = false;

    // The fields' contents (Windows-1252; line breaks in the text are "\r\n").
    std::string Topic() const;
    void SetTopic(const std::string& topic);
    std::string Text() const;
    void SetText(const std::string& text);
    // The text field's modified flag, or the topic's for a stored note (a user's edit, not
    // SetTopic).
    bool Modified() const;
    void SetModified(bool modified);
    bool WordWrap() const;

    // Shows note NoteNumber, or an empty new note in new-note mode or when it cannot be read.
    void Load();
    // Offers to save a modified text; false when the user cancels (or a save did not happen).
    Q_INVOKABLE bool CloseQuery();
    // False when nothing could be stored that should have been (the user cancelled Save As,
    // or a new note with text has no topic).
    bool Save();
    bool SaveAs();
    void NewNote();
    void DeleteNote();
    void NextNote();
    void PrevNote();
    void Contents();
    // Switches word wrap; the Character menu's WordWrap.
    void SetWordWrap();
    // The font dialog for the text field; the Character menu's Font.
    void SetFont();

    // Shows note number (a new note when -1) after the close question; false when the user
    // cancelled it.
    bool ShowNote(int32_t number);
    // Follows the link between notes at a position of the text field: shows the note it
    // names (in this window for this layer, through the host for another), or offers to
    // create it. False when there is no link there.
    bool FollowLinkAt(int position);

    // --- Search and replace in the text (MDIEditSearch.cpp) ---
    // Edit > Search... and Replace...: the dialog, with the selection as the term.
    void Search();
    void Replace();
    // The host's Find in Notes, on the selected words.
    void FindInNotes();
    // The last search again from the cursor (the dialog when there was none).
    void SearchAgain();
    // The next match from the cursor on, going on from the top when needed, selected and
    // scrolled into view; false (after a message) when there is none.
    bool FindNext(const QString& term, const TSearchOptions& options);
    // Replaces the selection when it is a match, then finds the next one.
    bool ReplaceNext(const QString& term, const QString& replacement, const TSearchOptions& options);
    // Every match replaced as one step of the text's undo; the number replaced.
    int ReplaceAll(const QString& term, const QString& replacement, const TSearchOptions& options);
    // What the last search or replacement has to say beyond its selection ("" nothing).
    QString SearchNotice() const;
    QDialog* SearchDialog() const;
    // Selects length characters of the text field from start and scrolls them into view.
    void SelectInText(int start, int length);
    // The same for a piece of the stored text (where a line break is "\r\n").
    void SelectStoredText(size_t start, size_t length);

    // --- Markdown (MDIEditMarkdown.cpp) ---
    // Layer > Export...: every stored note of the layer to one Markdown file or a folder.
    void ExportNotes();
    // Layer > Import...: the notes of a Markdown file or folder appended to the layer; the
    // window then shows the first of them.
    void ImportNotes();

    // The print dialog, then the text (not the topic) in the text field's font.
    void PrintNote();
    void PrintNoteTo(PrintJob& job);
    // The printed lines of the text: each of its lines, broken at spaces where it is wider
    // than width in canvas's current font.
    std::vector<std::string> PrintedLines(Canvas& canvas, int width) const;

    // TWorldWindow: the placement is that of the frame around the window.
    TWindowData SaveWindowData() override;
    TWindowPlacement WindowPlacement() const override;
    void SetWindowPlacement(const TWindowPlacement& p) override;

    // The window's menus with their group numbers, for the main window to merge: File (0,
    // standing in for the main window's), Edit (1), Character (2) and Layer (3). Each menu
    // also carries its number as the property "GroupIndex".
    std::vector<std::pair<int, QMenu*>> Menus() const;
    // A menu item by object name ("SaveLayerAs1", "Cut1", "DeleteNote1", "WordWrap1",
    // "Contents1", "Nextnote1", "PrevNote1", "NewWorld1", ...), or nullptr.
    QAction* Item(const QString& name) const;
    // Item enabling as when the Edit menu or the text field's pop-up opens.
    void UpdateEditItems();
    void UpdateFileItems();

    QLabel* TopicLabel = nullptr;
    QLineEdit* TopicEdit = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void CreateControls();
    void InstallLinks();
    void CreateMenus();
    void ResetMargins();
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption, void (TEditForm::*command)(),
                     const QKeySequence& shortcut = {});
    QAction* AddFileItem(QMenu* menu, const char* name, const QString& caption, int command);
    // Stores the fields as a new note and shows it.
    void AppendShown(const std::string& topic, const std::string& text);
    // Stores the fields over note NoteNumber; when another program changed it since it was
    // read here, asks whether to store them as a new note or overwrite. False: cancelled.
    bool RewriteShown(const std::string& topic, const std::string& text);
    // Shows a note as read from the store, which a later save checks the store against.
    void ShowRead(const std::string& topic, const std::string& text);
    // True when the fields hold only characters a note can store, or the user agrees that
    // the others become '?'.
    bool StorableOrConfirmed();

    TNoteSearchDialog& SearchDialogFor(bool replacing);
    // One file or a folder: false when the user cancelled.
    bool AskMarkdownFolder(const std::string& caption, const std::string& file, const std::string& folder,
                           bool& toFolder);

    TNoteHost& host_;
    std::string caption_;
    // Search and replace.
    TNoteSearchDialog* searchDialog_ = nullptr;
    QString searchTerm_;
    TSearchOptions searchOptions_;
    QString searchNotice_;
    std::string readTopic_, readText_; // the note as last read or stored here
    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* characterMenu_ = nullptr;
    QMenu* layerMenu_ = nullptr;
    QAction* wordWrapAct_ = nullptr;
};

// Makes a note window on fileName showing noteNumber (or an empty new note). With an area,
// the window gets a frame of its own there, in front and shown; without one the caller puts
// it into a frame (the main window's document frames).
TEditForm* OpenNoteWindow(TNoteHost& host, QMdiArea* area, const std::string& fileName, uint16_t noteNumber,
                          bool newNoteMode);
// The main window's Print while a note window is active; nothing for any other window.
void PrintNoteWindow(QWidget* window);

} // namespace tsy
