// The help file reader and the help commands.
#include "shell/Help.h"

#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/Dialogs.h"
#include "platform/System.h"
#include "platform/qt/Application.h"
#include "shell/HelpViewer.h"

namespace tsy {

namespace {

constexpr const char* HelpMark = "TESSANY HELP 1";
constexpr const char* DefaultHelpName = "TESSANY.HLP";

std::string Lower(std::string s) {
    // The cast to unsigned char is required: tolower is undefined for the negative values that
    // UTF-8 bytes can have in a plain char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    // A shorter s compares unequal, so no length check is needed. An empty prefix matches
    // everything, which KeywordsStartingWith relies on.
    return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

bool THelpFile::Load(const std::string& path) {
    pages_.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(text);
}

// Works as a small state machine: group is the current heading and page the page being filled, or
// null outside one. Text before the first page, or between a group line and the next page, is
// dropped.
bool THelpFile::Parse(const std::string& text) {
    pages_.clear();
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line)) return false;
    // A UTF-8 byte order mark, which some editors write, would otherwise make the comparison with
    // the help mark fail.
    if (StartsWith(line, "\xEF\xBB\xBF")) line.erase(0, 3);
    if (Trim(line) != HelpMark) return false;

    THelpPage* page = nullptr;
    std::string group;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (StartsWith(line, "@group ")) {
            group = Trim(line.substr(7));
            page = nullptr;
        } else if (StartsWith(line, "@page ")) {
            const std::string rest = Trim(line.substr(6));
            const auto space = rest.find_first_of(" \t");
            THelpPage p;
            // With "@page intro Getting started" the id is "intro" and the title "Getting
            // started". Without a space the whole rest is the id and serves as the title too.
            p.Id = rest.substr(0, space);
            p.Title = space == std::string::npos ? p.Id : Trim(rest.substr(space));
            p.Group = group;
            pages_.push_back(std::move(p));
            // Taken anew after each push_back, since growth of the vector may move the pages and
            // leave an older pointer dangling.
            page = &pages_.back();
        } else if (page && StartsWith(line, "@keywords ")) {
            std::istringstream words(line.substr(10));
            std::string word;
            while (std::getline(words, word, ';')) {
                // Empty entries are skipped: "map; ; grid;" yields "map" and "grid".
                word = Trim(word);
                if (!word.empty()) page->Keywords.push_back(word);
            }
        } else if (page) {
            page->Body += line;
            page->Body += '\n';
        }
    }
    // Text with the mark but no pages still counts as parsed; THelpViewer::LoadFile makes its own
    // check for that.
    return true;
}

// If two pages share an id the first one wins. The pointer stays valid only until the pages are
// next loaded or parsed.
const THelpPage* THelpFile::Find(const std::string& id) const {
    const std::string key = Lower(id);
    for (const auto& p : pages_)
        if (Lower(p.Id) == key) return &p;
    return nullptr;
}

std::vector<std::string> THelpFile::Keywords() const {
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& p : pages_)
        for (const auto& k : p.Keywords) all.emplace_back(Lower(k), k);
    // Stable, so of spellings that differ only in case the one earliest in the file is kept: "Map"
    // before "map" yields "Map".
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (size_t i = 0; i < all.size(); ++i)
        if (i == 0 || all[i].first != all[i - 1].first) out.push_back(all[i].second);
    return out;
}

std::vector<const THelpPage*> THelpFile::PagesFor(const std::string& keyword) const {
    const std::string key = Lower(Trim(keyword));
    std::vector<const THelpPage*> out;
    for (const auto& p : pages_)
        for (const auto& k : p.Keywords)
            if (Lower(k) == key) {
                out.push_back(&p);
                break;
            }
    return out;
}

std::vector<std::string> THelpFile::KeywordsStartingWith(const std::string& prefix) const {
    const std::string key = Lower(Trim(prefix));
    std::vector<std::string> out;
    for (auto& k : Keywords())
        if (StartsWith(Lower(k), key)) out.push_back(k);
    return out;
}

std::string HelpFilePath() {
    std::string name = DefaultHelpName;
    if (auto* app = dynamic_cast<TApplication*>(QCoreApplication::instance()))
        if (!app->HelpFile().empty()) name = app->HelpFile();
    const std::string dir = files::ProgramDir();
    const std::string found = files::FindIgnoreCase(dir, name);
    // When nothing is found the plain path is still returned, so the warning can name the file.
    return found.empty() ? files::Join(dir, name) : found;
}

namespace {

// The viewer with the help file loaded, or nullptr after telling the user it cannot be read.
THelpViewer* Viewer() {
    THelpViewer* v = THelpViewer::Instance();
    // A loaded file is kept for later calls. After a failure there are no pages, so the next help
    // command tries to load again.
    if (!v->File().Pages().empty()) return v;
    const std::string path = HelpFilePath();
    if (!v->LoadFile(path)) {
        Warn("Cannot open help file " + path);
        return nullptr;
    }
    return v;
}

void Raise(THelpViewer* v) {
    v->show();
    v->raise();
    v->activateWindow();
}

} // namespace

void HelpContents() { HelpTopic(HelpContentsPage); }

void HelpSearch(const std::string& keyword) {
    if (THelpViewer* v = Viewer()) {
        // Only a viewer that shows nothing yet gets the contents page; otherwise the page being
        // read stays beside the search.
        if (v->CurrentPage().empty()) v->ShowPage(HelpContentsPage);
        v->ShowSearch(keyword);
        Raise(v);
    }
}

void HelpOnHelp() { HelpTopic(HelpOnHelpPage); }

void HelpTopic(const std::string& id) {
    if (THelpViewer* v = Viewer()) {
        if (!v->ShowPage(id)) v->ShowPage(HelpContentsPage);
        Raise(v);
    }
}

} // namespace tsy
