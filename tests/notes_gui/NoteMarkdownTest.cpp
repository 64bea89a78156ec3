// Layer > Export... and Import... in the note window: the choice of one file or a folder,
// the file dialogs and what the user is told.
#include <QAction>
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeNoteHost.h"
#include "notes/MDIEdit.h"
#include "notes/NoteMarkdown.h"
#include "notes/NoteStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

class NoteMarkdownWindowTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    test::ScriptedDialogs ui;
    test::FakeNoteHost host;
};

TEST_F(NoteMarkdownWindowTest, ExportThenImportIntoAnotherLayerGivesTheSameNotes) {
    const std::string town = dir.File("town.lyn");
    AppendNote(town, "Market", "Stalls.\r\n# not a heading");
    AppendNote(town, "Salt Inn", "Run by the innkeeper.");
    TEditForm from(host, town, 1, false);
    host.choices = {0};
    ui.FileNames = {dir.File("town.md")};
    from.Item("Export1")->trigger();
    EXPECT_EQ(host.listed, (std::vector<std::string>{"One Markdown file, a heading per note",
                                                     "A folder of Markdown files, one per note"}));
    ASSERT_EQ(ui.FileDialogs.size(), 1u);
    EXPECT_EQ(ui.FileDialogs[0].FileName, dir.File("town.md"));
    EXPECT_EQ(ui.Texts().back(), "Exported 2 notes to " + dir.File("town.md") + ".");
    // The note's CR LF becomes a single LF, and the leading # gets a backslash so that an import
    // does not start a new note at it.
    EXPECT_EQ(test::ReadFileBytes(dir.File("town.md")),
              "# Market\n\nStalls.\n\\# not a heading\n\n# Salt Inn\n\nRun by the innkeeper.\n\n");

    const std::string copy = dir.File("copy.lyn");
    AppendNote(copy, "Already here", "x");
    TEditForm to(host, copy, 0, false);
    host.choices = {0};
    ui.FileNames = {dir.File("town.md")};
    to.Item("Import1")->trigger();
    EXPECT_EQ(ui.Texts().back(), "Imported 2 notes.");
    EXPECT_EQ(to.NoteNumber, 1); // the first imported note is shown
    EXPECT_EQ(to.Topic(), "Market");
    const std::vector<TPlainNote> stored = ReadLayerNotes(copy);
    // The note that copy.lyn already had is skipped; the rest must equal the source, so the line
    // ends and the escaped # have been restored.
    EXPECT_EQ(std::vector<TPlainNote>(stored.begin() + 1, stored.end()), ReadLayerNotes(town));

    // A folder, and a file with characters the notes cannot hold and a text too long for one.
    std::filesystem::create_directory(dir.File("vault"));
    host.choices = {1};
    ui.FileNames = {dir.File("vault")};
    from.ExportNotes();
    EXPECT_TRUE(ui.FileDialogs.back().Folder);
    // File numbers count from 1: Salt Inn is note 1 and gets 0002.
    EXPECT_TRUE(std::filesystem::exists(dir.File("vault/0002 Salt Inn.md")));
    // Three Greek letters of two UTF-8 bytes each count as 3 lost characters, not 6, and the 40000
    // x's need two notes. With Market and Salt Inn from the same folder that makes 4 imported
    // notes.
    test::WriteFileBytes(dir.File("vault/0003 Greek.md"),
                         "# \xCE\x91lpha and \xCE\x92\xCE\xB5ta\n\n" + std::string(40000, 'x') + "\n");
    host.choices = {1};
    ui.FileNames = {dir.File("vault")};
    to.ImportNotes();
    EXPECT_EQ(ui.Texts().back(), "Imported 4 notes. 3 characters could not be stored and became \"?\". "
                                 "1 text was longer than a note holds and split into several notes.");
    EXPECT_EQ(ReadLayerNotes(copy).back().Topic, "?lpha and ??ta (2)");
}

TEST_F(NoteMarkdownWindowTest, NothingToExportOrImportIsSaid) {
    const std::string empty = dir.File("empty.lyn");
    TEditForm f(host, empty, 0, true);
    f.ExportNotes();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"No notes in layer"});
    test::WriteFileBytes(dir.File("blank.md"), "\n\n");
    host.choices = {0};
    ui.FileNames = {dir.File("blank.md")};
    f.ImportNotes();
    EXPECT_EQ(ui.Texts().back(), "No notes found in blank.md.");
    // Neither command had a note to work on, so no layer file may have been created.
    EXPECT_FALSE(std::filesystem::exists(empty));
}

} // namespace
} // namespace tsy
