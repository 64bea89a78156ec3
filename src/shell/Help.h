#pragma once
// The help file "TESSANY.HLP" beside the program and the commands that open its viewer.
//
// The file is text (UTF-8): a first line "TESSANY HELP 1", then pages. A page starts with a
// line "@page ID Title", may have a line "@keywords word; word; ..." and its body is HTML up
// to the next "@page". A line "@group Title" puts the pages after it under that heading of the
// contents. Pages link to each other with <a href="#ID">.
#include <string>
#include <vector>

class QWidget;

namespace tsy {

struct THelpPage {
    std::string Id;
    std::string Title;
    std::string Group; // heading in the contents; "" for none
    std::vector<std::string> Keywords;
    std::string Body; // HTML
};

class THelpFile {
  public:
    // Reads and parses the file; false (and no pages) when it cannot be read or is not a
    // help file.
    bool Load(const std::string& path);
    // Parses text; false when the first line is not the help file's mark.
    bool Parse(const std::string& text);

    const std::vector<THelpPage>& Pages() const { return pages_; }
    // The page with that id (case ignored), or nullptr.
    const THelpPage* Find(const std::string& id) const;
    // Every keyword once, sorted with case ignored.
    std::vector<std::string> Keywords() const;
    // The pages that carry keyword (case ignored), in file order.
    std::vector<const THelpPage*> PagesFor(const std::string& keyword) const;
    // The keywords that begin with prefix (case ignored), sorted; all of them for "".
    std::vector<std::string> KeywordsStartingWith(const std::string& prefix) const;

  private:
    std::vector<THelpPage> pages_;
};

// The help file's path: the program's folder and the application's help file name
// ("TESSANY.HLP" unless the application names another), found with case ignored.
std::string HelpFilePath();

// Page ids every help file has.
constexpr const char* HelpContentsPage = "contents";
constexpr const char* HelpOnHelpPage = "howtouse";

// The three Help menu commands and the Help buttons of dialogs. Each opens the one help
// viewer window (creating it when needed) and brings it to the front. A missing or damaged
// help file shows "Cannot open help file NAME".
void HelpContents();
// The keyword search with keyword in the search field ("" for the Help menu's command).
void HelpSearch(const std::string& keyword = "");
void HelpOnHelp();
// Shows the page with that id (the contents when there is none).
void HelpTopic(const std::string& id);

} // namespace tsy
