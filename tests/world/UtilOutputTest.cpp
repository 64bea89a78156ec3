// tessany-util's output is read by scripts: these pin its lines and exit statuses on small
// files, so that a change to how a subcommand prints shows up here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/System.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;

// Status stays -1 when the shell could not be started or did not exit normally, so a failed launch
// cannot pass for one of the exit statuses 0, 1 or 2 that the tests expect.
struct Result {
    int Status = -1;
    // Split at newlines, which are dropped; a last line without a newline is kept as a line too,
    // so the two forms look the same here.
    std::vector<std::string> Lines; // standard output
    std::string Errors;             // standard error
};

// Puts s in single quotes, where a POSIX shell takes each character as it stands. A quote inside s
// closes the string, adds an escaped quote and opens the string again: it's becomes 'it'\''s'. An
// empty s still gives '', so an empty argument is not lost.
std::string ShellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs tessany-util in dir with args; standard error is kept in a file there.
Result RunUtil(const test::TempDir& dir, const std::vector<std::string>& args) {
    // The cd lets tests name files relative to dir, and the tool then prints them back in that
    // short form. With && the tool does not run at all if the cd fails, and the shell's status
    // shows the failure.
    std::string command = "cd " + ShellQuoted(dir.Path()) + " && " +
                          ShellQuoted(files::Join(files::ProgramDir(), "tessany-util"));
    for (const auto& a : args)
        command += " " + ShellQuoted(a);
    // popen hands back standard output only, so standard error goes to a file. The redirection
    // belongs to the command after &&, and it empties the file first, so no text of an earlier run
    // in the same dir is left in it.
    command += " 2>" + ShellQuoted(dir.File("stderr.txt"));
    Result r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::string out;
    std::array<char, 4096> buf;
    // Reads until the pipe is at its end, which must come before pclose so that long output does
    // not block or break the child. The explicit length keeps zero bytes.
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;)
        out.append(buf.data(), n);
    // pclose waits for the shell and returns a wait status, not the exit code; the macros take the
    // code out of it. The shell's own code is that of the last command it ran.
    const int w = pclose(p);
    r.Status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        r.Lines.push_back(line);
    // Read only after pclose, when the tool has ended and the file is complete.
    r.Errors = test::ReadFileBytes(dir.File("stderr.txt"));
    return r;
}

// Path of a sample file. It is built from the source folder because the tool runs with the
// temporary folder as its current one.
std::string Example(const std::string& name) {
    return test::SourceDir() + "/examples/" + name;
}

// A line, a region with a name that needs quoting, and a point, in a new world's coordinates.
constexpr const char* SmallMif = "Version 300\n"
                                 "Zoom\n"
                                 "10 20000\n"
                                 "Data\n"
                                 "Pen (3,2,16711680)\n"
                                 "Pline 3\n"
                                 "1000 249999000\n"
                                 "2000 249998000\n"
                                 "3000 249999000\n"
                                 "Region 1\n"
                                 "  4\n"
                                 "100 249999900\n"
                                 "200 249999900\n"
                                 "200 249999800\n"
                                 "100 249999900\n"
                                 "Name (Say \"hi\" \\ caf\xE9)\n"
                                 "Brush (2,65280)\n"
                                 "Point 500 249999500\n"
                                 "Symbol (34,255,12)\n";

// Follows three objects from MIF text to the layer listing. Heights are flipped: 249999000 in the
// text is 250000000 - 249999000 = 1000 in the layer. Red and blue change places in colours, so pen
// 16711680 (0xFF0000) is listed as 0x000000FF and symbol colour 255 as 0x00FF0000.
TEST(UtilOutput, ImportedLayerPrintsHeaderEntriesStylesAndPoints) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File("small.mif"), SmallMif);
    const Result imported = RunUtil(dir, {"import", "small.mif", "small.lym"});
    EXPECT_EQ(imported.Status, 0) << imported.Errors;
    EXPECT_THAT(imported.Lines, ElementsAre("Imported 3 objects from small.mif."));

    // Reads the file that the import above has just written, so the two runs must stay in this
    // order and share dir.
    const Result r = RunUtil(dir, {"layer", "small.lym"});
    EXPECT_EQ(r.Status, 0) << r.Errors;
    EXPECT_EQ(r.Errors, "");
    // ElementsAre pins the lines, their order and their number. Points are listed relative to the
    // anchor: the line's first point is 2500 - 1500 = 1000 and 1500 - 500 = 1000. That anchor is
    // the middle of the second segment, not of the bounds. In names a quote and a backslash get a
    // backslash, and byte E9 is printed as \xE9.
    EXPECT_THAT(
        r.Lines,
        ElementsAre(
            "layer small.lym", "count 3", "extent 100 100 3000 2000", "zoom 10 20000", "blocks 1",
            "block 0 at 4148",
            "entry 1 live kind 3 line level 0 anchor 2500 1500 bounds 1000 1000 3000 2000 link 0 gm 0 "
            "data 6900 name-offset 2 0",
            "  name \"\"", "  line pen width 3 style 0 color 0x000000FF nodes 3", "  point 1 -1500 -500",
            "  point 2 -500 500", "  point 3 500 -500",
            "entry 2 live kind 5 region level 0 anchor 200 150 bounds 100 100 200 200 link 0 gm 0 "
            "data 6934 name-offset 2 0",
            "  name \"Say \\\"hi\\\" \\\\ caf\\xE9\"",
            "  region pen width 1 style 0 color 0x00000000 fill style 0 pattern 0 color 0x0000FF00 "
            "nodes 4",
            "  point 1 -100 -50", "  point 2 0 -50", "  point 3 0 50", "  point 4 -100 -50",
            "entry 3 live kind 0 symbol level 0 anchor 500 500 bounds 494 494 506 506 link 0 gm 0 "
            "data 6998 name-offset 8 -12",
            "  name \"\"", "  symbol shape 2 size 6 color 0x00FF0000 spare 0"));
}

// Picks a few telling lines from each sample. Names of layers, pictures and contents files are
// expected with the samples' folder in front.
TEST(UtilOutput, SampleFilesPrintKeyLines) {
    test::TempDir dir;
    struct Case {
        std::vector<std::string> Args;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {{"world", Example("barrow.wld")}, {"world " + Example("barrow.wld"), "map-layers 1"}},
        {{"world", Example("saltmarch.wld")},
         {"unit 0 \"m\"", "colours 0x00A09680 0x00FFFFFF 0x00808080", "map-layers 3",
          "layer 0 map \"" + Example("brackwater.lym") + "\""}},
        {{"backdrop", Example("oldchart.lyb")},
         {"backdrop " + Example("oldchart.lyb"), "form current", "level 0",
          "picture \"" + Example("oldchart.BMP") + "\" 256x192"}},
        {{"notes", Example("saltmarch.lyn")},
         {"notes " + Example("saltmarch.lyn"), "contents \"" + Example("saltmarch.CNT") + "\" notes 17",
          "note 0 live length 348 topic \"The Saltmarch Coast\" blocks 1 2 3", "free-list none"}},
        {{"links", Example("barrow.LNK")}, {"links " + Example("barrow.LNK"), "size 367"}},
    };
    for (const Case& c : cases) {
        // Adds the subcommand to a failure message, which would otherwise not tell which row of
        // the table failed.
        SCOPED_TRACE(c.Args[0]);
        const Result r = RunUtil(dir, c.Args);
        EXPECT_EQ(r.Status, 0) << r.Errors;
        // The expected lines may come in any order and among others, so this test leaves room for
        // lines it does not list; the import test pins a whole listing.
        EXPECT_THAT(r.Lines, IsSupersetOf(c.Lines));
    }
}

// Damage gives status 1, apart from the 2 of a wrong command line. What was read before the fault
// must still reach standard output, while the complaint goes to standard error.
TEST(UtilOutput, DamagedFilesPrintWhatTheyCanAndExitWithOne) {
    test::TempDir dir;
    // Writes the first size bytes of a sample into dir under another name; the sample itself is
    // left alone.
    const auto cut = [&](const std::string& from, const std::string& to, size_t size) {
        test::WriteFileBytes(dir.File(to), test::ReadFileBytes(Example(from)).substr(0, size));
    };
    cut("barrow.lym", "cut.lym", 8000);
    cut("saltmarch.wld", "cut.wld", 200);
    cut("saltmarch.lyn", "cut.lyn", 1000);
    // The notes listing names a contents file with the same stem as the notes file, so this one
    // goes beside cut.lyn under the matching name.
    cut("saltmarch.CNT", "cut.CNT", 731);
    cut("barrow.LNK", "cut.LNK", 150);
    cut("oldchart.lyb", "cut.lyb", 30);
    struct Case {
        std::vector<std::string> Args;
        std::string Line;  // a line printed before or at the fault ("": none)
        std::string Error; // on standard error
    };
    // The last row is not a cut file but a world file given to gif, which finds no picture in it.
    // In the notes row 1000 bytes are kept and 104 belong to the broken block, so the whole part
    // ends at byte 896.
    const Case cases[] = {
        {{"layer", "cut.lym"},
         "  record unreadable: Stream read error",
         "tessany-util: cut.lym is damaged\n"},
        {{"world", "cut.wld"},
         "grid size 10000 type 0 on 0",
         "tessany-util: Stream read error\ntessany-util: cut.wld is damaged\n"},
        {{"notes", "cut.lyn"},
         "  block file ends with 104 bytes of a cut-off block",
         "tessany-util: cut.lyn is damaged\n"},
        {{"links", "cut.LNK"}, "links cut.LNK", "tessany-util: cut.LNK is damaged\n"},
        {{"backdrop", "cut.lyb"}, "", "tessany-util: Stream read error\n"},
        {{"gif", Example("saltmarch.wld"), "out.ppm"}, "", "no picture decoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args[0]);
        const Result r = RunUtil(dir, c.Args);
        EXPECT_EQ(r.Status, 1);
        // An empty Line only skips this check; it does not claim that nothing was printed.
        if (!c.Line.empty()) {
            EXPECT_THAT(r.Lines, Contains(c.Line));
        }
        EXPECT_THAT(r.Errors, HasSubstr(c.Error));
    }
}

// A search ignores case and wants every given word in the same line: innkeeper alone finds one
// line, but innkeeper with dragon finds none. Finding nothing is no error, so the status is still
// 0.
TEST(UtilOutput, NotesAreFoundByTheirWordsAndGoToMarkdownAndBack) {
    test::TempDir dir;
    const Result found = RunUtil(dir, {"find", Example("saltmarch.lyn"), "INNKEEPER", "bess"});
    EXPECT_EQ(found.Status, 0) << found.Errors;
    // Stops the test here if the count is wrong, since the next checks index into Lines.
    ASSERT_EQ(found.Lines.size(), 2u);
    EXPECT_THAT(found.Lines[0], AllOf(::testing::StartsWith("note 10 topic \"The Salt Dog\" line \"\\x85a sagging"),
                                      HasSubstr("The innkeeper, Bess")));
    EXPECT_EQ(found.Lines[1], "found 1");
    const Result none = RunUtil(dir, {"find", Example("saltmarch.lyn"), "innkeeper", "dragon"});
    EXPECT_EQ(none.Status, 0);
    EXPECT_THAT(none.Lines, ElementsAre("found 0"));

    const Result exported = RunUtil(dir, {"notes-export", Example("saltmarch.lyn"), "notes.md"});
    EXPECT_EQ(exported.Status, 0) << exported.Errors;
    EXPECT_THAT(exported.Lines, ElementsAre("exported 17 notes to notes.md"));
    // The topic of the first note becomes a heading; with its mark and newline it is 22 bytes
    // long.
    EXPECT_EQ(test::ReadFileBytes(dir.File("notes.md")).substr(0, 22), "# The Saltmarch Coast\n");
    const Result imported = RunUtil(dir, {"notes-import", "notes.md", "copy.lyn"});
    EXPECT_EQ(imported.Status, 0) << imported.Errors;
    EXPECT_THAT(imported.Lines, ElementsAre("imported 17 notes into copy.lyn"));
    // Compares whole lines, note number included, so the trip through Markdown must keep the order
    // of the notes as well as their text.
    EXPECT_EQ(RunUtil(dir, {"find", "copy.lyn", "innkeeper"}).Lines, found.Lines);

    // The two bytes CE B1 are one Greek letter in UTF-8, hence one replaced character and not two.
    // The file has a single heading, but its 40000 characters of text are split, which makes two
    // notes.
    test::WriteFileBytes(dir.File("greek.md"), "# \xCE\xB1\n\n" + std::string(40000, 'x') + "\n");
    EXPECT_THAT(RunUtil(dir, {"notes-import", "greek.md", "greek.lyn"}).Lines,
                ElementsAre("imported 2 notes into greek.lyn", "replaced-characters 1", "split-texts 1"));
    EXPECT_EQ(RunUtil(dir, {"find", "nosuch.lyn", "x"}).Errors, "tessany-util: File not found\n");
}

// The output format follows the extension of the output name: the same world goes to a PNG and
// then to an SVG.
TEST(UtilOutput, RenderDrawsAWorldWithoutAWindow) {
    test::TempDir dir;
    const std::string world = test::SourceDir() + "/examples/saltmarch.wld";
    Result r = RunUtil(dir, {"render", world, "map.png", "--size", "300x200"});
    EXPECT_EQ(r.Status, 0) << r.Errors;
    EXPECT_THAT(r.Lines, ElementsAre("rendered " + world + " as 300 x 200 pixels to map.png"));
    const std::string png = test::ReadFileBytes(dir.File("map.png"));
    // The size fields checked below end at byte 24, so a shorter file must stop the test first.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // A PNG holds its width at byte 16 and its height at byte 20, high byte first: 01 2C is 256 +
    // 44 = 300 and C8 is 200. The length 8 is given because the literal starts with zero bytes.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\x2C\0\0\0\xC8", 8)) << "300 x 200";
    r = RunUtil(dir, {"render", world, "map.svg", "--dpi", "192", "--player"});
    EXPECT_EQ(r.Status, 0) << r.Errors;
    const std::string svg = test::ReadFileBytes(dir.File("map.svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // Place names must stay text elements in the SVG and not be turned into outlines.
    EXPECT_NE(svg.find(">Thornwood</text>"), std::string::npos) << "labels as text";
    // This command line gives both --dpi and --size and must end with the usage status.
    EXPECT_EQ(RunUtil(dir, {"render", world, "map.png", "--dpi", "96", "--size", "3x3"}).Status, 2);
}

// Takes one point through import, rescale and export, each step working on the file the last one
// left. The field is asked for as town although the property is Town, so its case does not matter.
TEST(UtilOutput, ImportExportAndRescaleAGisFile) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File("towns.geojson"),
                         R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"Town":"Oakham"},)"
                         R"("geometry":{"type":"Point","coordinates":[1000,2000]}}]})");
    Result r = RunUtil(dir, {"import", "towns.geojson", "towns.lym", "--name-field", "town"});
    EXPECT_EQ(r.Status, 0) << r.Errors;
    EXPECT_THAT(r.Lines, ElementsAre("Imported 1 object from towns.geojson."));
    // Changes towns.lym in place. The scaling comes before the move: 1000 x 2 + 10 = 2010 and 2000
    // x 2 - 20 = 3980. Moving first would give 2020 and 3960.
    r = RunUtil(dir, {"rescale", "towns.lym", "2", "--about", "0,0", "--move", "10,-20"});
    EXPECT_THAT(r.Lines, ElementsAre("rescaled 1 objects in towns.lym"));
    r = RunUtil(dir, {"export", "towns.lym", "out.geojson"});
    EXPECT_EQ(r.Status, 0) << r.Errors;
    EXPECT_THAT(r.Lines, ElementsAre("exported 1 objects to out.geojson"));
    const std::string json = test::ReadFileBytes(dir.File("out.geojson"));
    EXPECT_NE(json.find("\"name\": \"Oakham\""), std::string::npos) << json;
    EXPECT_NE(json.find("[ 2010.0, 3980.0 ]"), std::string::npos) << json;
}

TEST(UtilOutput, APlayerDisplayFilePrintsItsSettingsAndAreasAndADamagedOneExitsWithOne) {
    test::TempDir dir;
    // Built from pieces whose lengths are given, as they hold zero bytes. Numbers are stored low
    // byte first: 80 07 00 00 is 1920, and 20 30 40 00 is the colour 0x00403020. The screen name
    // has its length, 2, in front.
    test::WriteFileBytes(dir.File("keep.FOG"),
                         std::string("TFOG\x01\x00\x03\x20\x30\x40\x00", 11) +
                             std::string("\x80\x07\0\0\x88\x13\0\0\x64\0\0\0\xC8\0\0\0\x01", 17) +
                             std::string("\x0A\0\0\0\x14\0\0\0\x20\x03\0\0\x58\x02\0\0", 16) + "\x02TV" +
                             std::string("\x01\0\x01\x01\0\x01\x00\x02\x00", 9) +
                             std::string("\x64\0\0\0\xC8\0\0\0\x2C\x01\0\0\x90\x01\0\0", 16));
    const Result r = RunUtil(dir, {"fog", "keep.FOG"});
    EXPECT_EQ(r.Status, 0) << r.Errors;
    EXPECT_THAT(r.Lines, ElementsAre("fog keep.FOG", "display open 1 pinned 1 full-screen 0 grid 0",
                                     "fog-colour 0x00403020", "pinned-view 1920 5000 100 200 level 1",
                                     "window 10 20 800 600", "screen \"TV\"", "levels 1", "level 1 areas 1",
                                     "  area 1 reveal rectangle corners 2: 100 200 300 400"));
    // The pieces before the corners take 11 + 17 + 16 + 3 + 9 = 56 bytes, so a cut at 60 leaves
    // one of the four corner numbers and falls inside the area.
    test::WriteFileBytes(dir.File("cut.FOG"), test::ReadFileBytes(dir.File("keep.FOG")).substr(0, 60));
    const Result cut = RunUtil(dir, {"fog", "cut.FOG"});
    EXPECT_EQ(cut.Status, 1);
    EXPECT_EQ(cut.Errors, "tessany-util: the file ends inside an area\ntessany-util: cut.FOG is damaged\n");
}

// None of the files named here exist in dir, so a status of 2 also shows that the command line is
// judged before a file is opened. The rows have missing or extra arguments, an unknown option,
// output types that are not accepted and malformed numbers.
TEST(UtilOutput, WrongCommandLinesExitWithTwo) {
    test::TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"nosuch"},
        {"layer"},
        {"world", "a", "b"},
        {"backdrop"},
        {"notes"},
        {"links", "a", "b"},
        {"gif", "a.gif"},
        {"import", "a.mif"},
        {"import", "a.mif", "b.lym", "--user", "0,0,4"},
        {"import", "a.mif", "b.lym", "--names", "x"},
        {"export", "a.lym"},
        {"export", "a.lym", "b.txt"},
        {"find", "a.lyn"},
        {"notes-export", "a.lyn"},
        {"notes-import", "a.md", "b.lyn", "c"},
        {"rescale", "a.lym"},
        {"render", "a.wld"},
        {"render", "a.wld", "b.bmp"},
        {"render", "a.wld", "b.png", "--size", "3"},
        {"rescale", "a.lym", "0"},
        {"rescale", "a.lym", "2", "--about", "1"},
        {"fog"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.empty() ? std::string("(none)") : args[0]);
        const Result r = RunUtil(dir, args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_TRUE(r.Lines.empty());
        // With no subcommand or an unknown one the general usage line is expected; otherwise the
        // line must name the subcommand at fault.
        const std::string usage = args.empty() || args[0] == "nosuch" ? "COMMAND" : args[0];
        EXPECT_THAT(r.Errors, AllOf(HasSubstr("usage: tessany-util "), HasSubstr(usage)));
    }
    // The loop looks only for parts of the usage text; these two pin it whole, once without and
    // once with options.
    EXPECT_EQ(RunUtil(dir, {"layer"}).Errors, "usage: tessany-util layer FILE.lym\n");
    EXPECT_EQ(RunUtil(dir, {"import", "a.mif", "b.lym", "--user", "x"}).Errors,
              "usage: tessany-util import FILE OUT.lym [--user minx,miny,maxx,maxy] [--name-field F]\n");
}

} // namespace
} // namespace tsy
