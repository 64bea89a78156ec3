#pragma once
// The help viewer window: contents, keyword search and the pages of the help file.
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

#include "shell/Help.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;

namespace tsy {

class THelpViewer : public QWidget {
    Q_OBJECT
  public:
    explicit THelpViewer(QWidget* parent = nullptr);

    // Reads the help file; false (and the viewer stays empty) when it cannot.
    bool LoadFile(const std::string& path);
    const THelpFile& File() const { return file_; }

    // Shows the page with that id; false when there is none.
    bool ShowPage(const std::string& id);
    // The search tab with text in the keyword field and the matching keywords listed.
    void ShowSearch(const std::string& text);
    // The id of the page shown, "" when none.
    const std::string& CurrentPage() const { return current_; }
    // The page entries of the contents tab, in file order.
    const std::vector<QTreeWidgetItem*>& Topics() const { return topics_; }
    void GoBack();

    // The one viewer of the program, created on first use (nullptr when create is false and
    // there is none yet).
    static THelpViewer* Instance(bool create = true);

    QPushButton* ContentsBtn;
    QPushButton* SearchBtn;
    QPushButton* BackBtn;
    QPushButton* HelpOnHelpBtn;
    QPushButton* CloseBtn;
    QTabWidget* Tabs;
    QTreeWidget* TopicList;     // every page, in file order, under its group
    QLineEdit* KeywordEdit;
    QListWidget* KeywordList;   // the keywords that begin with the typed text
    QListWidget* FoundList;     // the pages of the chosen keyword
    QTextBrowser* Browser;

  private:
    void FillTopics();
    void KeywordTextChanged(const QString& text);
    void KeywordChosen();
    void AnchorClicked(const QUrl& url);
    void Display(const THelpPage& page);

    THelpFile file_;
    std::string current_;
    QStringList history_;
    std::vector<QTreeWidgetItem*> topics_; // the page items of TopicList
};

} // namespace tsy
