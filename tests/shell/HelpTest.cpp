// The help file beside the program and its viewer.
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QShortcut>
#include <gtest/gtest.h>
#include <regex>
#include <set>

#include "platform/System.h"
#include "shell/Fractdlg.h"
#include "shell/Help.h"
#include "shell/HelpViewer.h"
#include "shell/Usercdlg.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

// Checks the help file parser on small texts, the shipped help file for complete contents, and the
// viewer for navigation, search and closing. The shipped file is loaded once, on first use, and
// shared read-only by the tests that need it. The viewer is a single instance that outlives a
// test, so its tests begin with a help command that puts it on a known page. The last test deletes
// that instance to force a fresh load from another folder.
const THelpFile& Shipped() {
    static THelpFile file = [] {
        THelpFile f;
        // EXPECT, as ASSERT needs a function returning void. A failed load is reported once, in
        // the test that asks first; later tests get the same object without another try.
        EXPECT_TRUE(f.Load(HelpFilePath())) << HelpFilePath();
        return f;
    }();
    return file;
}

TEST(HelpFile, ParsesPagesKeywordsAndBodies) {
    THelpFile f;
    // Mixes both kinds of line end on purpose: the bodies must come out with plain "\n" either
    // way. Text between the header and the first @page belongs to no page.
    ASSERT_TRUE(f.Parse("TESSANY HELP 1\r\n"
                        "ignored before the first page\r\n"
                        "@page contents The Contents\r\n"
                        "@keywords contents;  Index ;;\r\n"
                        "<p>See <a href=\"#b\">B</a>.</p>\r\n"
                        "@group Second\n"
                        "@page b\n"
                        "@keywords Index; Bee\n"
                        "<p>bee</p>\n"));
    ASSERT_EQ(f.Pages().size(), 2u);
    EXPECT_EQ(f.Pages()[0].Id, "contents");
    EXPECT_EQ(f.Pages()[0].Title, "The Contents");
    // The list is split at semicolons, trimmed, and empty pieces are dropped, so "contents;  Index
    // ;;" gives two keywords.
    EXPECT_EQ(f.Pages()[0].Keywords, (std::vector<std::string>{"contents", "Index"}));
    EXPECT_EQ(f.Pages()[0].Body, "<p>See <a href=\"#b\">B</a>.</p>\n");
    EXPECT_EQ(f.Pages()[1].Title, "b"); // no title: the id
    // A @group line holds for the pages after it, so the first page stays without one.
    EXPECT_EQ(f.Pages()[0].Group, "");
    EXPECT_EQ(f.Pages()[1].Group, "Second");
    // Ids are found whatever their case, but only whole: "c" doesn't find "contents".
    EXPECT_EQ(f.Find("B"), &f.Pages()[1]);
    EXPECT_EQ(f.Find("c"), nullptr);

    // Index stands on both pages but is listed once. The order ignores case; by bytes "contents"
    // would come last.
    EXPECT_EQ(f.Keywords(), (std::vector<std::string>{"Bee", "contents", "Index"}));
    EXPECT_EQ(f.PagesFor("INDEX").size(), 2u);
    EXPECT_EQ(f.KeywordsStartingWith("b"), (std::vector<std::string>{"Bee"}));
    // An empty start matches every keyword.
    EXPECT_EQ(f.KeywordsStartingWith("").size(), 3u);
}

TEST(HelpFile, RefusesWhatIsNoHelpFile) {
    THelpFile f;
    EXPECT_FALSE(f.Parse(""));
    // A valid @page line doesn't help when the first line isn't the header, and the refused text
    // leaves no pages behind.
    EXPECT_FALSE(f.Parse("<html>\n@page a A\n"));
    EXPECT_TRUE(f.Pages().empty());
    EXPECT_FALSE(f.Load("/no/such/TESSANY.HLP"));
}

// Every command of the main window's menus, as the user reads it.
const char* const MenuCommands[] = {
    "New World", "Open World", "Save World As", "Back Jump", "Add Layer to World", "New Layer",
    "Remove Layer", "Save Layer As", "Print", "Print Setup", "Exit", "Set User Coordinates",
    "Preferences", "Name Objects as created", "Tile", "Cascade", "Arrange All", "Find in Notes", "New Window",
    "Contents", "Search for Help On", "How to Use Help", "About",
};

TEST(HelpFile, EveryMainMenuCommandHasAPageFoundByKeyword) {
    const THelpFile& f = Shipped();
    for (const char* command : MenuCommands) {
        const auto pages = f.PagesFor(command);
        // ASSERT, because the checks below need a page; it ends the test at the first command
        // without one.
        ASSERT_FALSE(pages.empty()) << command;
        // The page about the command names it in its title.
        bool titled = false;
        for (const THelpPage* p : pages) titled |= p->Title.find(command) != std::string::npos;
        EXPECT_TRUE(titled) << command;
        // Typing the first letters finds the keyword.
        bool listed = false;
        // Four letters may take in a space: "New World" is looked up as "New ", which other
        // commands share, so the whole result is searched for the command.
        for (const auto& k : f.KeywordsStartingWith(std::string(command).substr(0, 4)))
            listed |= QString::fromStdString(k).compare(command, Qt::CaseInsensitive) == 0;
        EXPECT_TRUE(listed) << command;
    }
}

TEST(HelpFile, CoversToolsPalettesAndDialogs) {
    const THelpFile& f = Shipped();
    for (const char* k : {"Select tool", "Zoom in tool", "Zoom out tool", "Node tool", "Symbol tool",
                          "Label tool", "Line tool", "Polygon tool", "Centre tool", "Rectangle tool",
                          "Distance tool", "Marker tool", "tool palette", "style palette",
                          "Layer Control dialog", "Set User Coordinates dialog", "Gridding dialog",
                          "Interpolation parameters dialog", "chooser", "Register bitmap dialog",
                          "About box", "Filter", "Import", "Pack", "Player View", "Grid"})
        EXPECT_FALSE(f.PagesFor(k).empty()) << k;
}

TEST(HelpFile, LinksLeadToPagesAndIdsAreUnique) {
    const THelpFile& f = Shipped();
    ASSERT_NE(f.Find(HelpContentsPage), nullptr);
    ASSERT_NE(f.Find(HelpOnHelpPage), nullptr);
    std::set<std::string> ids;
    for (const auto& p : f.Pages()) {
        // insert reports false in second when the id is already in the set.
        EXPECT_TRUE(ids.insert(p.Id).second) << "twice: " << p.Id;
        EXPECT_FALSE(p.Keywords.empty()) << p.Id;
    }
    // Captures the id after the "#": href="#file.exit" gives "file.exit".
    const std::regex link("href=\"#([^\"]*)\"");
    std::set<std::string> linked;
    for (const auto& p : f.Pages())
        for (std::sregex_iterator it(p.Body.begin(), p.Body.end(), link), end; it != end; ++it) {
            EXPECT_NE(f.Find((*it)[1]), nullptr) << p.Id << " links to " << (*it)[1];
            linked.insert((*it)[1]);
        }
    // No page is out of reach of the links.
    for (const auto& p : f.Pages())
        if (p.Id != HelpContentsPage) {
            // The contents page is exempt as the starting point. For the others, a link from any
            // page counts.
            EXPECT_TRUE(linked.count(p.Id)) << "no link to " << p.Id;
        }
    EXPECT_LT(test::ReadFileBytes(HelpFilePath()).size(), 200u * 1024);
}

// Fetches the viewer that a help command has opened before; it fails the test if there is none.
THelpViewer& Viewer() {
    THelpViewer* v = THelpViewer::Instance(false);
    EXPECT_NE(v, nullptr);
    return *v;
}

TEST(HelpViewer, TheThreeHelpCommandsOpenTheirPages) {
    test::ScriptedDialogs ui;
    HelpContents();
    EXPECT_TRUE(Viewer().isVisible());
    EXPECT_EQ(Viewer().CurrentPage(), "contents");
    EXPECT_EQ(Viewer().Topics().size(), Shipped().Pages().size());

    HelpOnHelp();
    EXPECT_EQ(Viewer().CurrentPage(), "howtouse");
    EXPECT_TRUE(Viewer().Browser->toHtml().contains("Topics found"));

    // An empty search opens the second tab, index 1, with the keyword list unfiltered.
    HelpSearch("");
    EXPECT_EQ(Viewer().Tabs->currentIndex(), 1);
    EXPECT_TRUE(Viewer().KeywordEdit->text().isEmpty());
    EXPECT_EQ(Viewer().KeywordList->count(), static_cast<int>(Shipped().Keywords().size()));
    EXPECT_TRUE(ui.Messages.empty());
}

TEST(HelpViewer, SearchListsKeywordsAndTheirPages) {
    HelpSearch("back j");
    THelpViewer& v = Viewer();
    ASSERT_GE(v.KeywordList->count(), 1);
    EXPECT_EQ(v.KeywordList->item(0)->text().toStdString(), "Back Jump");
    ASSERT_GE(v.FoundList->count(), 1);
    // The signal is emitted directly in place of a double click. The first entry must lead to the
    // first page that PagesFor gives, so both keep the same order.
    emit v.FoundList->itemActivated(v.FoundList->item(0));
    EXPECT_EQ(v.CurrentPage(), Shipped().PagesFor("Back Jump")[0]->Id);
}

TEST(HelpViewer, LinksAndBack) {
    HelpContents();
    THelpViewer& v = Viewer();
    emit v.Browser->anchorClicked(QUrl("#file.newworld"));
    EXPECT_EQ(v.CurrentPage(), "file.newworld");
    emit v.Browser->anchorClicked(QUrl("https://example.org/#file.exit")); // never leaves the file
    // The refused link must leave no trace in the history either: the two steps back below go from
    // "usercoords" to "file.newworld" and then to "contents".
    EXPECT_EQ(v.CurrentPage(), "file.newworld");
    HelpTopic("usercoords");
    EXPECT_EQ(v.CurrentPage(), "usercoords");
    v.GoBack();
    EXPECT_EQ(v.CurrentPage(), "file.newworld");
    v.GoBack();
    EXPECT_EQ(v.CurrentPage(), "contents");
    HelpTopic("no such page");
    // An unknown page leaves the shown one in place.
    EXPECT_EQ(v.CurrentPage(), "contents");
}

TEST(HelpViewer, CloseButtonAndEscapeCloseIt) {
    HelpContents();
    THelpViewer& v = Viewer();
    v.CloseBtn->click();
    // Closing only hides the viewer: the reference v is used again after the next HelpContents, so
    // the object must live on.
    EXPECT_FALSE(v.isVisible());
    HelpContents();
    ASSERT_TRUE(v.isVisible());
    // Sent key events do not trigger shortcuts, so the Esc shortcut is found and fired.
    for (QShortcut* s : v.findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::Key_Escape)) emit s->activated();
    EXPECT_FALSE(v.isVisible());
}

TEST(HelpViewer, DialogHelpButtonsShowTheirPages) {
    QWidget owner;
    TUserCoordsDlg coords(&owner);
    // Modal to its owner only, so the help stays usable beside it.
    EXPECT_EQ(coords.windowModality(), Qt::WindowModal);
    // click() runs the button's handler at once, though the dialog was never shown.
    coords.HelpBtn->click();
    EXPECT_EQ(Viewer().CurrentPage(), "usercoords");
    TFractalDlg fractal(&owner);
    fractal.HelpBtn->click();
    EXPECT_EQ(Viewer().CurrentPage(), "fractaldlg");
}

TEST(HelpViewer, AMissingHelpFileIsReported) {
    // A viewer left from an earlier test already has its pages, so it has to go before the missing
    // file can be noticed. Deleting null does no harm when there is none.
    delete THelpViewer::Instance(false);
    test::TempDir dir;
    files::SetProgramDir(dir.Path());
    test::ScriptedDialogs ui;
    HelpContents();
    // Put back before the first ASSERT: a failure there leaves the test at once, and later tests
    // would look for their files in the empty folder.
    files::SetProgramDir("");
    ASSERT_EQ(ui.Messages.size(), 1u);
    // rfind with position 0 tests for a beginning, so the message may go on after the folder.
    EXPECT_EQ(ui.Messages[0].Text.rfind("Cannot open help file " + dir.Path(), 0), 0u) << ui.Messages[0].Text;
    EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Warning);
    // The file is read again on the next command, once it is there.
    delete THelpViewer::Instance(false);
    HelpContents();
    EXPECT_EQ(Viewer().CurrentPage(), "contents");
    // Still the one message from before: the second try opened without a complaint.
    EXPECT_EQ(ui.Messages.size(), 1u);
}

} // namespace
} // namespace tsy
