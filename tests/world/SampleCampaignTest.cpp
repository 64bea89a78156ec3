// The sample campaign in examples/: it opens from wherever it lies, every hot spot leads
// somewhere real, the barrow keeps its secrets from the players, and the committed files are
// exactly what tools/campaign makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "Campaign.h"
#include "links/LinkDatabase.h"
#include "mapstore/MapDatabase.h"
#include "notes/NoteStore.h"
#include "platform/BmpFile.h"
#include "platform/System.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "world/Backdrop.h"
#include "world/World.h"
#include "world/WorldFile.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

std::string ExamplesDir() { return test::SourceDir() + "/examples"; }

// The main window's part: records the windows the world asks for.
class RecordingHost final : public TWorldWindowHost {
  public:
    // Reports no open windows and ignores the request to close them, so what a test sees in
    // Created comes from the open alone.
    std::vector<TWorldWindow*> DocumentWindows() override { return {}; }
    void CloseDocumentWindows() override {}
    // Keeps a copy of the data and returns null: opening a world here has to manage without a
    // window to place.
    TWorldWindow* CreateDocumentWindow(const TWindowData& data) override {
        Created.push_back(data);
        return nullptr;
    }
    std::vector<TWindowData> Created;
};

// A copy of the committed campaign in a folder of its own, so the test shows it opens away
// from where it was made and never touches the source tree.
class SampleCampaign : public ::testing::Test {
  protected:
    void SetUp() override {
        // copy_file throws when a listed file is missing, so a gap in the committed campaign
        // already fails here, before a test body runs.
        for (const std::string& f : campaign::CampaignFiles())
            fs::copy_file(ExamplesDir() + "/" + f, dir.File(f));
    }
    // Opening a world points the search path at its folder, which goes away with dir, so the path
    // must not stay set for later tests.
    void TearDown() override { ResetLayerSearchPath(); }

    // Opens a world of the copy and checks it opened without a word.
    std::string Open(const std::string& name, Tworld& world, RecordingHost* host = nullptr) {
        // The message after EXPECT_TRUE is evaluated only when the check fails, and then Texts has
        // at least one entry, so front() is not called on an empty list. Texts gathers over the
        // whole test: a message from an earlier step fails a later Open too.
        const std::string opened = OpenWorldFile(dir.File(name), world, host);
        EXPECT_TRUE(dialogs.Texts().empty()) << name << ": " << dialogs.Texts().front();
        return opened;
    }

    test::TempDir dir;
    test::ScriptedDialogs dialogs;
};

// The chart made into a few bytes of run-length data claiming 40000 x 40000 pixels: the world
// opens without it, and the message names the picture.
TEST_F(SampleCampaign, AChartClaimingAnImpossibleSizeIsNamedAndLeftOut) {
    const std::string chart = dir.File("oldchart.BMP");
    std::string bytes = test::ReadFileBytes(chart);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    };
    put32(18, 40000);
    put32(22, 40000);
    put32(30, 1); // run-length, 8 bits a pixel
    const uint32_t pixelsAt = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
    bytes.resize(pixelsAt);
    bytes += std::string("\x00\x01", 2); // end of the picture
    test::WriteFileBytes(chart, bytes);

    Tworld world;
    EXPECT_NO_THROW(OpenWorldFile(dir.File("saltmarch.wld"), world, nullptr));
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    EXPECT_EQ(dialogs.Texts()[0], "This picture claims 40000 x 40000 pixels, more than the 100 megapixels a picture may "
                                  "have\n" + chart);
    bool backdrop = false;
    for (int i = 0; i < world.MapLayers.Count(); ++i)
        if (auto* b = dynamic_cast<TBackdropLayer*>(world.MapLayers.Objects(i))) {
            backdrop = true;
            EXPECT_TRUE(b->Bitmap->Empty());
            EXPECT_TRUE(b->Placed());
        }
    EXPECT_TRUE(backdrop);
}

// The copy lies in a temporary folder, so a layer that resolved to the place where the campaign
// was made would show a different folder from the world file's and fail.
TEST_F(SampleCampaign, EveryLayerOfBothWorldsResolvesNextToTheWorld) {
    for (const char* name : {campaign::RegionWorldName, campaign::DungeonWorldName}) {
        Tworld world;
        RecordingHost host;
        Open(name, world, &host);
        ASSERT_GT(world.MapLayers.Count(), 0) << name;
        for (const TLayerList* list : {&world.MapLayers, &world.OtherLayers})
            for (int i = 0; i < list->Count(); ++i)
                EXPECT_EQ(files::FilePath(list->Strings(i)), files::FilePath(dir.File(name)))
                    << name << " layer " << list->Strings(i);
        // Asserted rather than expected, because DrawingLayer is used as an index on the next line
        // and a negative value would reach outside the list.
        ASSERT_GE(world.DrawingLayer, 0);
        EXPECT_EQ(world.MapLayers.Objects(world.DrawingLayer)->Kind, lkMap);

        // Opening the world opens one map window on it, showing all its map layers.
        ASSERT_EQ(host.Created.size(), 1u) << name;
        // The window data is a variant. get_if gives null when the window asked for is of another
        // kind, and the assertion stops the test before the pointer is used.
        const auto* map = std::get_if<TMapWindowData>(&host.Created[0]);
        ASSERT_NE(map, nullptr);
        for (int i = 0; i < world.MapLayers.Count(); ++i) EXPECT_TRUE(LayerSetHas(map->DisplayedLayers, i));
        // A denominator larger than the numerator means the view draws the world reduced, as 720
        // to 25000 does.
        EXPECT_GT(map->View.ScaleDen, map->View.ScaleNum);
    }
}

TEST_F(SampleCampaign, RegionHasItsChartRegisteredUnderTheMapAndTheTownPlanCloseUp) {
    Tworld world;
    RecordingHost host;
    Open(campaign::RegionWorldName, world, &host);
    const TBackdropLayer* chart = nullptr;
    const TMapLayer* region = nullptr;
    const TMapLayer* town = nullptr;
    // The layers are found by kind and by bare file name rather than by position. The kind
    // lkBackdrop is tested before the cast to TBackdropLayer; the two map layers are told apart by
    // name.
    for (int i = 0; i < world.MapLayers.Count(); ++i) {
        const std::string bare = files::FileName(world.MapLayers.Strings(i));
        if (world.MapLayers.Objects(i)->Kind == lkBackdrop) chart = static_cast<const TBackdropLayer*>(world.MapLayers.Objects(i));
        else if (bare == "saltmarch.lym") region = static_cast<const TMapLayer*>(world.MapLayers.Objects(i));
        else if (bare == "brackwater.lym") town = static_cast<const TMapLayer*>(world.MapLayers.Objects(i));
    }
    // The checks below use all three pointers, so a layer that was not found has to end the test
    // here.
    ASSERT_TRUE(chart && region && town);
    // Drawn first, so under everything else.
    EXPECT_EQ(world.MapLayers.IndexOfObject(chart), world.MapLayers.Count() - 1);
    EXPECT_TRUE(chart->Placed());
    EXPECT_FALSE(chart->Bitmap->Empty());
    EXPECT_EQ(chart->Level, 0);

    // The region map lies on the chart.
    TMapDatabase db(world.MapLayers.Strings(world.MapLayers.IndexOfObject(region)), TMapDatabase::OpenMode::ReadOnly);
    const TLongRect e = db.Extent();
    // The chart has to cover the map's extent with one unit of slack on each side. With e.Left at
    // 1000, a TopLeftX of 1001 passes and one of 1002 fails.
    EXPECT_LE(chart->TopLeftX, e.Left + 1);
    EXPECT_LE(chart->TopLeftY, e.Top + 1);
    EXPECT_GE(chart->BottomRightX, e.Right - 1);
    EXPECT_GE(chart->BottomRightY, e.Bottom - 1);

    // The saved window shows the region; no zoom shows both the region and the town plan.
    const auto& view = std::get<TMapWindowData>(host.Created.at(0)).View;
    // The zoom tested against the layers' ranges is the view's ScaleDen, the same number the
    // window was saved with.
    EXPECT_TRUE(region->ShownAtZoom(view.ScaleDen));
    EXPECT_FALSE(town->ShownAtZoom(view.ScaleDen));
    EXPECT_TRUE(chart->ShownAtZoom(view.ScaleDen));
    // The two ranges do not overlap: a zoom low enough for the town plan is below the region's
    // minimum. If the town ended at 5000, the region could start at 5001 at the earliest.
    EXPECT_LT(town->MaxZoom, region->MinZoom);
}

// HotSpots counts map entries and Kinds counts links. One hot spot may carry several links, so the
// two need not add up to the same number. Asking Kinds for a kind that was not met gives 0.
struct LinkCount {
    std::map<TLinkKind, int> Kinds;
    int HotSpots = 0;
};

// Follows every link of every hot spot of the world's map layers as the main window would
// find its target, and counts them.
LinkCount CheckLinks(const Tworld& world, const std::string& worldFile) {
    const std::string worldDir = files::FilePath(worldFile);
    LinkCount count;
    for (int i = 0; i < world.MapLayers.Count(); ++i) {
        if (world.MapLayers.Objects(i)->Kind != lkMap) continue;
        const std::string layer = world.MapLayers.Strings(i);
        TMapDatabase db(layer, TMapDatabase::OpenMode::ReadOnly);
        TObjEntry e;
        // Entries are numbered from 1, and the first number ReadEntry refuses ends the loop.
        // Entries that are not live still take up a number, so they are skipped, not taken for the
        // end.
        for (uint16_t n = 1; db.ReadEntry(n, e); ++n) {
            // A LinkPos of 0 means the entry has no links; any other value is where ReadLinks
            // starts in the layer's link file.
            if (!e.Live() || e.LinkPos == 0) continue;
            ++count.HotSpots;
            std::vector<std::unique_ptr<TLinkObj>> links;
            TLinkDatabase(LinkFileName(layer)).ReadLinks(e.LinkPos, links, world);
            EXPECT_FALSE(links.empty()) << layer << " entry " << n;
            for (const auto& link : links) {
                ++count.Kinds[link->LinkKind];
                SCOPED_TRACE(layer + " entry " + std::to_string(n));
                if (link->LinkKind == lnkView) {
                    const TViewPlacement p = TargetView(link->Target);
                    EXPECT_GT(p.View.ScaleNum, 0);
                    EXPECT_GT(p.View.ScaleDen, 0);
                    EXPECT_GT(p.Width, 0);
                    EXPECT_GT(p.Height, 0);
                    // Every layer the view shows is still in the world.
                    int shown = 0;
                    // LayerSetHas adds 1 for each index in the set, over all 256 possible ones. In
                    // a world with three map layers the sum has to be 3, so a view saved with
                    // fewer or more layers fails.
                    for (int k = 0; k < 256; ++k) shown += LayerSetHas(link->ViewLayers, k);
                    EXPECT_EQ(shown, world.MapLayers.Count());
                    // A view link points into the world itself, so there is no file to resolve.
                    continue;
                }
                const std::string name = TargetName(link->Target);
                // A name with a folder in it would be shortened by FileName and no longer equal
                // itself. Bare names are what let the campaign open from any folder.
                EXPECT_EQ(name, files::FileName(name)) << "a link names a bare file";
                const std::string found = ResolveLayerFile(name);
                EXPECT_FALSE(found.empty()) << name;
                // EXPECT_FALSE lets the test run on, so the empty path has to be skipped here
                // before something tries to open it.
                if (found.empty()) continue;
                EXPECT_EQ(files::FilePath(found), worldDir);
                if (link->LinkKind == lnkNote) {
                    std::string topic, text;
                    // ReadNote returns 0 when the note was read; the link's Value is the number of
                    // the note in that file.
                    EXPECT_EQ(ReadNote(found, link->Value, topic, text), 0) << name << " note " << link->Value;
                    EXPECT_FALSE(topic.empty());
                } else if (link->LinkKind == lnkImage) {
                    EXPECT_FALSE(ReadBmpFile(found)->Empty());
                } else if (link->LinkKind == lnkWorld) {
                    Tworld target;
                    // Opened with no host, as only the world's layers are of interest and no
                    // windows are wanted.
                    EXPECT_NO_THROW(OpenWorldFile(found, target, nullptr));
                    EXPECT_GT(target.MapLayers.Count(), 0);
                    // Opening the target moved the search path to the target. Without this call
                    // the remaining links would be resolved from there.
                    SetLayerSearchPathFor(worldFile); // back to the world being checked
                } else {
                    ADD_FAILURE() << "link of kind " << int(link->LinkKind);
                }
            }
        }
    }
    return count;
}

TEST_F(SampleCampaign, EveryHotSpotLeadsToAnExistingNoteWorldViewOrPicture) {
    Tworld region;
    Open(campaign::RegionWorldName, region);
    LinkCount r = CheckLinks(region, dir.File(campaign::RegionWorldName));
    EXPECT_GE(r.HotSpots, 10);
    EXPECT_GE(r.Kinds[lnkNote], 10);
    EXPECT_EQ(r.Kinds[lnkView], 1);
    EXPECT_EQ(r.Kinds[lnkWorld], 1);
    EXPECT_EQ(r.Kinds[lnkImage], 1);

    // The barrow is opened only after the region's links have been followed, since opening it
    // changes the search path that CheckLinks depends on.
    Tworld barrow;
    Open(campaign::DungeonWorldName, barrow);
    LinkCount b = CheckLinks(barrow, dir.File(campaign::DungeonWorldName));
    EXPECT_GE(b.Kinds[lnkNote], 4);
    EXPECT_TRUE(dialogs.Texts().empty());
}

TEST_F(SampleCampaign, NotesHaveShortTopicsAndText) {
    const std::string notes = dir.File("saltmarch.lyn");
    std::string topic, text;
    int n = 0;
    // Notes are numbered from 0 and the first one that cannot be read ends the loop, so n finishes
    // as the number of notes read: notes 0 to 11 give 12.
    for (; ReadNote(notes, n, topic, text) == 0; ++n) {
        EXPECT_LE(topic.size(), NoteTopicMax);
        EXPECT_GT(text.size(), 80u) << topic;
    }
    EXPECT_GE(n, 12);
}

// Objects of one level of the barrow that painting finds, with and without the player view.
int PaintedObjects(const std::string& layer, int8_t level, bool playerView) {
    TMapDatabase db(layer, TMapDatabase::OpenMode::ReadOnly);
    const TViewTransform view{720, 25000, 0, 0, level};
    db.BeginScan({0, 0, WorldMax, WorldMax}, view, level, playerView, false, nullptr);
    int count = 0;
    uint16_t n = 0;
    std::unique_ptr<TMapObj> obj;
    while (db.NextPaintObject(view, n, obj)) ++count;
    return count;
}

TEST_F(SampleCampaign, BarrowHasTwoLevelsWithGameMasterOnlySecrets) {
    const std::string layer = dir.File("barrow.lym");
    std::map<int, int> perLevel, gmPerLevel;
    std::set<std::string> gmNames;
    {
        // The block closes this database before PaintedObjects opens the same layer for itself.
        // Objects are numbered from 1 until LoadObject finds no more.
        TMapDatabase db(layer, TMapDatabase::OpenMode::ReadOnly);
        std::unique_ptr<TMapObj> obj;
        for (uint16_t n = 1; db.LoadObject(n, obj); ++n) {
            ++perLevel[obj->Entry.Level];
            if (obj->Entry.GMOnly) {
                ++gmPerLevel[obj->Entry.Level];
                gmNames.insert(obj->Name);
            }
        }
    }
    // Checked before the loop, because perLevel[level] adds a missing level with a count of 0 and
    // would make the map look complete.
    EXPECT_EQ(perLevel.size(), 2u);
    for (int level : {0, -1}) {
        SCOPED_TRACE(level);
        EXPECT_GT(perLevel[level], 10);
        EXPECT_GT(gmPerLevel[level], 2);
        // The player view hides exactly the game master's objects.
        const int gm = PaintedObjects(layer, static_cast<int8_t>(level), false);
        const int player = PaintedObjects(layer, static_cast<int8_t>(level), true);
        // Painting without the player view has to find as many objects as were loaded for the
        // level, so the zoom hides none. The difference to the player's count is then due to the
        // game master's objects alone: 40 painted against 36 means 4 hidden.
        EXPECT_EQ(gm, perLevel[level]);
        EXPECT_EQ(gm - player, gmPerLevel[level]);
    }
    // gmNames takes names from game master objects only, so finding a name here also shows that
    // such an object is hidden from the players.
    EXPECT_TRUE(gmNames.count("Secret door"));
    EXPECT_TRUE(gmNames.count("Pit trap"));
    EXPECT_TRUE(gmNames.count("Sinking floor"));
}

// Works on the source tree's files directly and needs no copy, so it does without the
// SampleCampaign fixture.
TEST(SampleCampaignFiles, MakingTheCampaignAgainGivesTheCommittedFiles) {
    test::TempDir out;
    test::ScriptedDialogs dialogs;
    campaign::WriteCampaign(out.Path(), test::SourceDir() + "/data/coast.lib");
    EXPECT_TRUE(dialogs.Texts().empty());

    std::set<std::string> made, committed;
    for (const auto& f : fs::directory_iterator(out.Path())) made.insert(f.path().filename().string());
    // README.md lies in the same folder but is not produced by WriteCampaign, so it is left out of
    // the comparison.
    for (const auto& f : fs::directory_iterator(ExamplesDir()))
        if (f.path().filename() != "README.md") committed.insert(f.path().filename().string());
    EXPECT_EQ(made, committed);
    const auto listed = campaign::CampaignFiles();
    // CampaignFiles also decides what the fixture copies. A file that is made but not listed there
    // would be missing from the other tests' folders.
    EXPECT_EQ(made, std::set<std::string>(listed.begin(), listed.end()));

    uintmax_t total = 0;
    for (const std::string& f : made) {
        const std::string bytes = test::ReadFileBytes(out.File(f));
        total += bytes.size();
        EXPECT_EQ(bytes, test::ReadFileBytes(ExamplesDir() + "/" + f))
            << f << " differs from examples/: run tools/campaign/make-examples.sh";
    }
    EXPECT_LT(total, 1000000u);

    // A second run over the first replaces its files rather than adding to them.
    campaign::WriteCampaign(out.Path(), test::SourceDir() + "/data/coast.lib");
    for (const std::string& f : made)
        EXPECT_EQ(test::ReadFileBytes(out.File(f)), test::ReadFileBytes(ExamplesDir() + "/" + f)) << f;
}

} // namespace
} // namespace tsy
