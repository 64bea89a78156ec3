// Every read and write of the world file and of the backdrop file fails once in turn, or the
// program is killed before it: each failure is reported and closes its files; a world file is
// never changed by a failed save and a backdrop file still reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "support/FaultInjection.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "world/Backdrop.h"
#include "world/WorldFile.h"

namespace tsy {
namespace {

using test::FaultRun;
using test::Transfer;

// Plays a document window with no screen behind it: a save gets back exactly the data and
// placement handed in at construction, so what lands in the world file depends on the test alone.
class Window final : public TWorldWindow {
  public:
    Window(TWindowData data, TWindowPlacement p) : Data(std::move(data)), Placement(p) {}
    TWindowData SaveWindowData() override { return Data; }
    TWindowPlacement WindowPlacement() const override { return Placement; }
    void SetWindowPlacement(const TWindowPlacement& p) override { Placement = p; }
    TWindowData Data;
    TWindowPlacement Placement;
};

class Host final : public TWorldWindowHost {
  public:
    // The pointers are borrowed. Windows keeps ownership, so they dangle once CloseDocumentWindows
    // clears it.
    std::vector<TWorldWindow*> DocumentWindows() override {
        std::vector<TWorldWindow*> out;
        for (auto& w : Windows) out.push_back(w.get());
        return out;
    }
    void CloseDocumentWindows() override { Windows.clear(); }
    TWorldWindow* CreateDocumentWindow(const TWindowData& data) override {
        // A new window goes in front, so DocumentWindows lists the latest created first, whereas
        // SetUp appends. The order counts: AFailedOpenIsReportedAndChangesNoFile saves reopened
        // windows again and compares the bytes.
        Windows.insert(Windows.begin(), std::make_unique<Window>(data, TWindowPlacement{}));
        return Windows.front().get();
    }
    std::vector<std::unique_ptr<Window>> Windows;
};

class WorldFaults : public ::testing::Test {
  protected:
    // Order matters here. The layer files must exist before Fill, which builds a backdrop layer
    // from plan.lyb, and both baselines are taken last, once the world file and its layers are
    // complete.
    void SetUp() override {
        ResetLayerSearchPath();
        files::SetProgramDir(prog.Path());
        {
            TMapDatabase db(dir.File("castle.lym"));
            db.SetMinZoom(50);
            db.Close();
        }
        WriteBackdropFile(dir.File("plan.lyb"), 100, 10, 200, 20, 0, 5000, -1);
        test::WriteFileBytes(dir.File("notes.lyn"), "");
        test::WriteFileBytes(dir.File("pic.gif"), "");
        Fill(world, 0);
        TMapWindowData map;
        map.View = {1, 1000, 10, 20, 0};
        // 3 has bits 0 and 1 set, matching the two map layers that ExpectOpens counts.
        map.DisplayedLayers[0] = 3;
        host.Windows.push_back(std::make_unique<Window>(map, TWindowPlacement{0, 300, 400, 10, 5}));
        host.Windows.push_back(std::make_unique<Window>(TNoteWindowData{dir.File("notes.lyn"), 2},
                                                        TWindowPlacement{0, 200, 150, 0, 0}));
        SaveWorldFile(world_, world, &host);
        before = test::ReadFileBytes(world_);
        layerBytes = Snapshot();
    }
    // The fail counters, the search path and the program folder belong to no fixture object, so
    // without this reset a test that ended early would pass its settings on to the next one.
    void TearDown() override {
        FileStream::FailNthRead(0);
        FileStream::FailNthWrite(0);
        ResetLayerSearchPath();
        files::SetProgramDir("");
    }
    // Both variants name the same four files and differ only in settings: 0 gives "hex" and 1000,
    // 1 gives "leagues" and 1001. The unit name therefore tells which save a reopened world came
    // from.
    void Fill(Tworld& w, int variant) {
        w.UnitKind = 9;
        w.UnitName = variant ? "leagues" : "hex";
        w.GridSize = 1000 + variant;
        w.AddLayer(dir.File("castle.lym"), std::make_unique<TMapLayer>());
        w.AddLayer(dir.File("plan.lyb"), std::make_unique<TBackdropLayer>(dir.File("plan.lyb"), w));
        w.AddLayer(dir.File("notes.lyn"), std::make_unique<TNoteLayer>());
        w.AddLayer(dir.File("pic.gif"), std::make_unique<TImageLayer>());
    }
    // Every file in the folder but the world file, with its bytes.
    std::vector<std::pair<std::string, std::string>> Snapshot() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            if (e.path() != world_) out.emplace_back(e.path().filename(), test::ReadFileBytes(e.path()));
        // directory_iterator promises no order, so two snapshots can be compared only after
        // sorting. As names are kept with the bytes, a stray, missing or renamed file shows up as
        // well as a changed one.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The world file opens whole: its layers, settings and windows.
    void ExpectOpens(const std::string& unitName) {
        // Messages pile up over a whole test, so only those added by this opening count.
        const size_t shown = dialogs.Messages.size();
        Tworld back;
        Host windows;
        EXPECT_NO_THROW(OpenWorldFile(world_, back, &windows));
        EXPECT_EQ(dialogs.Messages.size(), shown);
        EXPECT_EQ(back.UnitName, unitName);
        EXPECT_EQ(back.MapLayers.Count(), 2);
        EXPECT_EQ(back.OtherLayers.Count(), 2);
        EXPECT_EQ(windows.Windows.size(), 2u);
    }
    test::TempDir dir, prog;
    test::ScriptedDialogs dialogs;
    // Initialised from dir, so it has to stay declared after it.
    std::string world_ = dir.File("w.wld");
    Tworld world;
    Host host;
    std::string before;
    std::vector<std::pair<std::string, std::string>> layerBytes;
};

TEST_F(WorldFaults, AFailedSaveLeavesTheWorldFileAsItWas) {
    Tworld changed;
    Fill(changed, 1);
    for (Transfer kind : {Transfer::Write, Transfer::Read}) {
        SCOPED_TRACE(kind == Transfer::Read ? "read" : "write");
        const int failures = test::ForEachFailure(
            kind, dialogs, [&] { SaveWorldFile(world_, changed, &host); },
            [&](const FaultRun& run) {
                // A run that did not throw may have replaced the file, so the old bytes are
                // expected only after a throw. Nothing restores the file between runs; the
                // baseline comes back only after the loop over failures.
                if (!run.Threw) return;
                EXPECT_EQ(test::ReadFileBytes(world_), before) << "n = " << run.Nth << ": " << run.Shown;
                // No temporary file is left beside it, and no layer file was touched.
                EXPECT_EQ(Snapshot(), layerBytes) << "n = " << run.Nth;
                ExpectOpens("hex");
            });
        // Saving has to write, but it need not read anything, so the read pass may count no
        // failures.
        if (kind == Transfer::Write) {
            EXPECT_GT(failures, 0);
        }
        // The last run met no failure, so the changed world is now on disk. Saving the first world
        // again must give the very same bytes, which also resets the file for the next kind.
        ExpectOpens("leagues");
        SaveWorldFile(world_, world, &host);
        EXPECT_EQ(test::ReadFileBytes(world_), before);
    }
}

TEST_F(WorldFaults, AKillAtAnyWriteOfSaveWorldAsLeavesTheOldWorldOrTheNew) {
    Tworld changed;
    Fill(changed, 1);
    const int kills = test::ForEachKill(
        [&] {
            // What an earlier kill left behind goes first, as the user would clear it.
            for (const std::string& temp : files::Find(dir.Path(), "TSY*")) files::Delete(temp);
            test::WriteFileBytes(world_, before);
            SaveWorldFile(world_, changed, &host);
        },
        [&](int k) {
            SCOPED_TRACE("k = " + std::to_string(k));
            // Snapshot lists everything but the world file, so a leftover temporary file would
            // count as a difference.
            for (const std::string& temp : files::Find(dir.Path(), "TSY*")) files::Delete(temp);
            EXPECT_EQ(Snapshot(), layerBytes);
            // Bytes equal to the baseline must open as the old world; anything else has to open
            // whole as the new one, so a half-written file fails either way.
            ExpectOpens(test::ReadFileBytes(world_) == before ? "hex" : "leagues");
        });
    EXPECT_GT(kills, 1);
    ExpectOpens("leagues");
}

TEST_F(WorldFaults, AKillWhileTheBackdropFileIsWrittenLeavesTheOldRegistrationOrTheNew) {
    const std::string lyb = dir.File("plan.lyb");
    const TBackdropHeader old = ReadBackdropHeader(lyb, world);
    const std::string oldBytes = test::ReadFileBytes(lyb);
    const int kills = test::ForEachKill(
        [&] {
            test::WriteFileBytes(lyb, oldBytes);
            WriteBackdropFile(lyb, 300, 30, 400, 40, 7, 9000, 2);
        },
        [&](int k) { EXPECT_EQ(ReadBackdropHeader(lyb, world), old) << "k = " << k; });
    EXPECT_EQ(kills, 1) << "the registration goes out in one write";
    // 9000 replaces the 5000 from SetUp, which shows that the final run, not killed, got through.
    EXPECT_EQ(ReadBackdropHeader(lyb, world).MaxZoom, 9000);

    // A new backdrop file is there whole or not at all.
    const std::string fresh = dir.File("new.lyb");
    EXPECT_GT(test::ForEachKill(
                  [&] {
                      std::remove(fresh.c_str());
                      WriteBackdropFile(fresh, 300, 30, 400, 40, 7, 9000, 2);
                  },
                  [&](int k) { EXPECT_FALSE(files::Exists(fresh)) << "k = " << k; }),
              0);
    EXPECT_EQ(ReadBackdropHeader(fresh, world).MaxZoom, 9000);
}

TEST_F(WorldFaults, AFailedOpenIsReportedAndChangesNoFile) {
    std::string opened, leftOut;
    const int failures = test::ForEachFailure(
        Transfer::Read, dialogs,
        [&] {
            // A run that throws leaves early, so without clearing, the check would see the
            // previous run's results.
            opened.clear();
            leftOut.clear();
            Tworld back;
            Host windows;
            const size_t shown = dialogs.Messages.size();
            OpenWorldFile(world_, back, &windows);
            if (dialogs.Messages.size() > shown) leftOut = dialogs.Messages.back().Text;
            // What was read, as a save would write it.
            SaveWorldFile(dir.File("again.wld"), back, &windows);
            opened = test::ReadFileBytes(dir.File("again.wld"));
            // The copy lies in the folder that Snapshot lists, so it has to go before the check.
            std::remove(dir.File("again.wld").c_str());
        },
        [&](const FaultRun& run) {
            EXPECT_EQ(test::ReadFileBytes(world_), before) << "n = " << run.Nth;
            EXPECT_EQ(Snapshot(), layerBytes) << "n = " << run.Nth;
            // A layer or window file that failed to read is left out, and said so.
            if (!run.Threw && leftOut.empty()) {
                EXPECT_EQ(opened, before) << "n = " << run.Nth;
            }
            if (!run.Threw && !leftOut.empty()) {
                EXPECT_EQ(leftOut.rfind("Left out", 0), 0u) << leftOut;
                EXPECT_NE(opened, before) << "n = " << run.Nth;
            }
        });
    EXPECT_GT(failures, 1);
    ExpectOpens("hex");
}

TEST_F(WorldFaults, BackdropFileKeepsItsRegistrationOrTakesTheNewOne) {
    const std::string lyb = dir.File("plan.lyb");
    const TBackdropHeader old = ReadBackdropHeader(lyb, world);
    const std::string oldBytes = test::ReadFileBytes(lyb);
    WriteBackdropFile(lyb, 300, 30, 400, 40, 7, 9000, 2);
    const TBackdropHeader fresh = ReadBackdropHeader(lyb, world);
    // If both headers were equal, the either-or check below would prove nothing.
    ASSERT_NE(fresh, old);

    for (Transfer kind : {Transfer::Write, Transfer::Read}) {
        test::ForEachFailure(
            kind, dialogs,
            [&] {
                // Start from the old registration every time, or a header left by an earlier run
                // could pass for this one's.
                test::WriteFileBytes(lyb, oldBytes);
                WriteBackdropFile(lyb, 300, 30, 400, 40, 7, 9000, 2);
            },
            [&](const FaultRun& run) {
                const TBackdropHeader h = ReadBackdropHeader(lyb, world);
                EXPECT_TRUE(h == old || h == fresh) << "n = " << run.Nth << ": " << run.Shown;
                if (!run.Threw) {
                    EXPECT_EQ(h, fresh);
                }
            });
    }
    // Reading the registration, alone or into a layer, fails cleanly and writes nothing.
    test::WriteFileBytes(lyb, oldBytes);
    test::ForEachFailure(
        Transfer::Read, dialogs,
        [&] {
            ReadBackdropHeader(lyb, world);
            TBackdropLayer layer(lyb, world);
        },
        [&](const FaultRun& run) { EXPECT_EQ(test::ReadFileBytes(lyb), oldBytes) << "n = " << run.Nth; });
    EXPECT_EQ(ReadBackdropHeader(lyb, world), old);
}

} // namespace
} // namespace tsy
