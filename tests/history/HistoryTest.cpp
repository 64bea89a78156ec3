/*
 * Checks undo and redo of changes to layer files and their link files, and of actions held in
 * memory. The stores report what they write to the installed recorder, here the fixture's
 * THistory, and a THistoryStep gathers whatever is reported during its lifetime into one step.
 * Most checks compare snapshots of the layers taken before and after; the longest test makes
 * random changes and follows them with a simple list of states. The others cover step names, the
 * limit on steps, changes made behind the history's back, forgetting files and the memory held.
 */
#include "history/History.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "links/LinkDatabase.h"
#include "mapstore/MapDatabase.h"
#include "platform/FileStream.h"
#include "support/LayerState.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "world/World.h"

namespace tsy {
namespace {

using test::LayerState;

class HistoryTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    Tworld world;
    // Uses dir, so it has to be declared after it.
    std::vector<std::string> layers{dir.File("north.LYM"), dir.File("south.LYM")};
    THistory history;
    // A fixed seed, so that a failing run can be repeated with the same sequence of changes.
    std::mt19937 rng{20};

    HistoryTest() { recorder::Install(&history); }
    // Uninstalls the recorder before the members go, so nothing can report to a history that no
    // longer exists.
    ~HistoryTest() override { recorder::Install(nullptr); }

    // Returns a number from 0 to n - 1; n must be at least 1, since the distribution needs a range
    // that is not reversed.
    int Rand(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    LayerState Snap(const std::string& layer) {
        return test::ReadLayerState(layer, world, dir.File("scratch"));
    }
    // Takes both layers, even when a change meant to touch one, so that an undo that disturbs the
    // other layer is noticed too.
    std::vector<LayerState> SnapAll() { return {Snap(layers[0]), Snap(layers[1])}; }

    // Makes an object of a random kind with a name of zero to three equal letters, such as "ccc".
    // Kinds built on TMapLine also get two to seven nodes, given as absolute coordinates up to 399
    // units from the anchor.
    std::unique_ptr<TMapObj> NewObject() {
        static const uint8_t kinds[] = {okSymbol, okRect, okLabel, okMarker, okLine, okRegion};
        auto obj = CreateByKind(kinds[Rand(6)]);
        const TLongPoint at{1000 + Rand(5000), 1000 + Rand(5000)};
        obj->Name = std::string(static_cast<size_t>(Rand(4)), 'a' + static_cast<char>(Rand(26)));
        obj->Entry.Anchor = at;
        obj->Entry.Bounds = {at.X - 5, at.Y - 5, at.X + 5, at.Y + 5};
        if (auto* line = dynamic_cast<TMapLine*>(obj.get())) {
            line->Normalized = false;
            for (int i = 1, n = 2 + Rand(6); i <= n; ++i)
                line->InsertNode(i, {at.X + Rand(400), at.Y + Rand(400)});
        }
        return obj;
    }

    // A live entry of db picked at random, 0 when there is none.
    uint16_t LiveEntry(TMapDatabase& db, bool withLinks = false) {
        std::vector<uint16_t> live;
        for (int n = 1; n <= db.Count(); ++n) {
            TObjEntry e;
            if (db.ReadEntry(static_cast<uint16_t>(n), e) && e.Live() && (!withLinks || e.LinkPos > 0))
                live.push_back(static_cast<uint16_t>(n));
        }
        // 0 can stand for "none" because entries are numbered from 1.
        return live.empty() ? 0 : live[static_cast<size_t>(Rand(static_cast<int>(live.size())))];
    }

    // Adds a link to entry n of the first layer; the link file name is fixed to layers[0], so db
    // must be that layer.
    void AddLink(TMapDatabase& db, uint16_t n) {
        std::unique_ptr<TMapObj> obj;
        db.LoadObject(n, obj);
        // Read before the call below, which fills in LinkPos when the object gets its first link.
        // Only then does the entry have to be written back; afterwards it already points at its
        // links.
        const bool had = obj->Entry.LinkPos != 0;
        {
            TLinkDatabase ldb(LinkFileName(layers[0]));
            ldb.AddLink(lnkWorld, NameTarget("other.wld"), static_cast<uint16_t>(Rand(100)), {},
                        obj->Entry.LinkPos, world);
        }
        if (!had) db.WriteEntry(n, obj->Entry);
        db.Dirty = true;
    }

    // Deletes a random link of entry n in the first layer. The entry must have a link: with an
    // empty list, Rand would be called with 0. RandomChange sees to this by picking the entry with
    // withLinks set.
    void DeleteLink(TMapDatabase& db, uint16_t n) {
        std::unique_ptr<TMapObj> obj;
        db.LoadObject(n, obj);
        TLinkDatabase ldb(LinkFileName(layers[0]));
        std::vector<std::unique_ptr<TLinkObj>> list;
        ldb.ReadLinks(obj->Entry.LinkPos, list, world);
        ldb.DeleteLink(obj->Entry.LinkPos, static_cast<uint16_t>(Rand(static_cast<int>(list.size()))));
        // The list was read before the deletion, so a size of 1 means that the last link has just
        // gone. LinkPos is then cleared, or the entry would go on pointing at links that no longer
        // exist.
        if (list.size() == 1) {
            obj->Entry.LinkPos = 0;
            db.WriteEntry(n, obj->Entry);
            db.Dirty = true;
        }
    }

    // One random change, as one step: every kind of rewrite the stores make.
    void RandomChange() {
        const int layer = Rand(2);
        const int what = Rand(11);
        // Declared before db, so that db is destroyed first and whatever it still writes on
        // closing falls inside the step.
        THistoryStep step(&history, "Change " + std::to_string(what));
        TMapDatabase db(layers[static_cast<size_t>(layer)]);
        const uint16_t n = LiveEntry(db, what == 8);
        std::unique_ptr<TMapObj> obj;
        // When the layer has no suitable entry, n is 0 and obj stays null. The cases that need an
        // object then do nothing, the step ends empty, and the callers check that no step was
        // added for it.
        if (n) db.LoadObject(n, obj);
        switch (what) {
        case 0: { // create, paste
            auto o = NewObject();
            db.AddObject(*o);
            break;
        }
        case 1: // move: the record keeps its size and is rewritten in place
            if (!n) break;
            obj->Entry.Anchor.X += 10 + Rand(90);
            obj->Entry.Bounds.Left += 3;
            obj->Entry.Bounds.Right += 3;
            db.UpdateObject(n, *obj, false);
            break;
        case 2: // restyle, rename to a name of the same length, GM-only toggle
            if (!n) break;
            // NewObject also makes empty names, which have no first letter to replace.
            if (!obj->Name.empty()) obj->Name[0] = static_cast<char>('A' + Rand(26));
            if (auto* line = dynamic_cast<TMapLine*>(obj.get()))
                line->Pen.Color = static_cast<uint32_t>(Rand(1 << 24));
            // Flips the flag whatever it was, so this case changes the layer even when the letter
            // and colour drawn happen to equal the old ones.
            obj->Entry.GMOnly ^= 1;
            db.UpdateObject(n, *obj, false);
            break;
        case 3: // saved node edits, filter, smooth, fractal: the record may grow and is appended
            if (!n) break;
            obj->Name += "xyz";
            if (auto* line = dynamic_cast<TMapLine*>(obj.get())) {
                line->InsertNode(line->NodeCount + 1, {2000 + Rand(3000), 2000 + Rand(3000)});
                line->Normalize();
            }
            db.UpdateObject(n, *obj, true);
            break;
        case 4: // delete, cut
            if (n) db.DeleteObject(n);
            break;
        case 5: // bring to front
            if (n) {
                uint16_t m = n;
                db.BringToFront(m, *obj);
            }
            break;
        case 6: // a header field (import sets the zoom range)
            db.SetMinZoom(Rand(1000));
            break;
        case 7: // add link (the first makes the object a hot spot)
            // The link helpers work on the link file of layers[0], so the second layer is left
            // alone here and in the next case.
            if (n && layer == 0) AddLink(db, n);
            break;
        case 8: // delete link
            if (n && layer == 0) DeleteLink(db, n);
            break;
        case 9: { // import: many objects, two of them past a block boundary
            for (int i = 0; i < 70; ++i) {
                auto o = NewObject();
                db.AddObject(*o);
            }
            break;
        }
        case 10: { // a step over both layers: cut here, paste in the other
            if (!n) break;
            db.DeleteObject(n);
            // The object is already in memory, so the first layer can be closed before the second
            // is opened; both writes still belong to the one step.
            db.Close();
            TMapDatabase other(layers[static_cast<size_t>(1 - layer)]);
            other.AddObject(*obj);
            break;
        }
        }
    }
};

TEST_F(HistoryTest, UndoAllGivesTheStartAndRedoAllTheEndAndInterleavingsFollowAModel) {
    // The starting objects are made without a recorder. They are thus no step, and undoing
    // everything leads back to this state and not to empty layers.
    recorder::Install(nullptr);
    for (const std::string& layer : layers) {
        TMapDatabase db(layer);
        for (int i = 0; i < 5; ++i)
            db.AddObject(*NewObject());
    }
    recorder::Install(&history);

    std::vector<std::vector<LayerState>> states{SnapAll()};
    for (int i = 0; i < 120; ++i) {
        const size_t before = history.UndoCount();
        RandomChange();
        auto now = SnapAll();
        const bool changed = now != states.back();
        // The history must grow by one exactly when the content changed. The 120 changes here and
        // at most 200 below stay under the limit of 1000 steps, so the count is not disturbed by
        // old steps being dropped.
        ASSERT_EQ(history.UndoCount(), before + (changed ? 1 : 0)) << "change " << i;
        if (changed) states.push_back(std::move(now));
    }
    // Guards the test itself: if most of the random changes came to nothing, the loops below would
    // prove little.
    ASSERT_GT(states.size(), 80u);

    for (size_t i = states.size() - 1; i > 0; --i) {
        const THistoryResult r = history.Undo();
        ASSERT_TRUE(r.Done) << r.Refusal;
        ASSERT_EQ(SnapAll(), states[i - 1]) << "after undoing to state " << i - 1;
    }
    EXPECT_FALSE(history.CanUndo());
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(history.Redo().Done);
        ASSERT_EQ(SnapAll(), states[i]) << "after redoing to state " << i;
    }
    EXPECT_FALSE(history.CanRedo());

    // The model: a list of states and the index of the one the files are in.
    size_t at = states.size() - 1;
    for (int i = 0; i < 200; ++i) {
        const int what = Rand(3);
        if (what == 0) {
            EXPECT_EQ(history.Undo().Done, at > 0);
            if (at > 0) --at;
        } else if (what == 1) {
            EXPECT_EQ(history.Redo().Done, at + 1 < states.size());
            if (at + 1 < states.size()) ++at;
        } else {
            RandomChange();
            auto now = SnapAll();
            if (now != states[at]) {
                // Keeps the states up to the old position and drops the ones that could have been
                // redone. With ten states and at = 5, at becomes 6, the list is cut to the states
                // 0 to 5, and the new state is appended as number 6.
                states.resize(++at);
                states.push_back(std::move(now));
                EXPECT_FALSE(history.CanRedo());
            }
        }
        ASSERT_EQ(SnapAll(), states[at]) << "operation " << i;
        ASSERT_EQ(history.UndoCount(), at);
    }
}

TEST_F(HistoryTest, StepsAreNamedAndOnlyChangesAreKept) {
    EXPECT_EQ(history.UndoName(), "");
    {
        THistoryStep outer(&history, "Import");
        THistoryStep inner(&history, "Create");
        TMapDatabase db(layers[0]);
        db.AddObject(*NewObject());
    }
    { THistoryStep nothing(&history, "Rename"); }
    // The inner step merges into the outer one, whose name is kept, and the Rename step wrote
    // nothing and left no trace.
    EXPECT_EQ(history.StepCount(), 1u);
    EXPECT_EQ(history.UndoName(), "Import");
    history.Undo();
    EXPECT_EQ(history.RedoName(), "Import");
    EXPECT_EQ(history.UndoName(), "");
}

TEST_F(HistoryTest, KeepsAThousandStepsAndANewChangeDropsRedo) {
    {
        // Made outside a step, so this object does not count towards the thousand.
        TMapDatabase db(layers[0]);
        db.AddObject(*NewObject());
    }
    for (int i = 0; i < 1005; ++i) {
        THistoryStep step(&history, "Move");
        TMapDatabase db(layers[0]);
        std::unique_ptr<TMapObj> obj;
        db.LoadObject(1, obj);
        obj->Entry.Anchor.X += 1;
        db.UpdateObject(1, *obj, false);
    }
    EXPECT_EQ(history.StepCount(), 1000u);
    history.Undo();
    history.Undo();
    {
        THistoryStep step(&history, "Delete");
        TMapDatabase db(layers[0]);
        db.DeleteObject(1);
    }
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.UndoName(), "Delete");
    // After two undos 998 steps can be undone and two redone. The deletion drops those two and
    // adds itself, which gives 999.
    EXPECT_EQ(history.StepCount(), 999u);
}

TEST_F(HistoryTest, AnOutsideChangeRefusesTheUndoAndDropsThatLayersHistoryOnly) {
    for (const std::string& layer : layers) {
        THistoryStep step(&history, "Create");
        TMapDatabase db(layer);
        db.AddObject(*NewObject());
    }
    const std::string south = test::ReadFileBytes(layers[1]);
    // Extra bytes at the end stand for another program's write. South holds the newest step, so
    // the next undo runs into them.
    test::WriteFileBytes(layers[1], south + "outside");
    const THistoryResult r = history.Undo();
    EXPECT_FALSE(r.Done);
    EXPECT_EQ(
        r.Refusal,
        "Cannot undo Create: south.LYM was changed by another program. Its undo history has been cleared.");
    EXPECT_EQ(test::ReadFileBytes(layers[1]), south + "outside");
    // The step on the other layer survives and can still be undone and redone below.
    ASSERT_EQ(history.StepCount(), 1u);
    const auto north = Snap(layers[0]);
    EXPECT_TRUE(history.Undo().Done);
    EXPECT_EQ(Snap(layers[0]).Header.Count, 0);
    EXPECT_TRUE(history.Redo().Done);
    EXPECT_EQ(Snap(layers[0]), north);
}

TEST_F(HistoryTest, ANewStepOverAnOutsideChangeDropsTheStepsBeforeIt) {
    for (int i = 0; i < 2; ++i) {
        THistoryStep step(&history, "Create");
        TMapDatabase db(layers[0]);
        db.AddObject(*NewObject());
    }
    test::WriteFileBytes(layers[0], test::ReadFileBytes(layers[0]) + "outside");
    {
        THistoryStep step(&history, "Delete");
        // The temporary database is destroyed at the end of the statement, still inside the step.
        TMapDatabase(layers[0]).DeleteObject(1);
    }
    // The two Create steps led to a file that is no longer there in that form, so they cannot be
    // undone any more; only the new step remains.
    EXPECT_EQ(history.StepCount(), 1u);
    EXPECT_EQ(history.UndoName(), "Delete");
}

TEST_F(HistoryTest, ForgettingALayerTakesTheStepsThatShareFilesWithIt) {
    auto add = [&](std::initializer_list<int> which) {
        THistoryStep step(&history, "Paste");
        for (int l : which) {
            TMapDatabase db(layers[static_cast<size_t>(l)]);
            db.AddObject(*NewObject());
        }
    };
    // The steps touch layer 0, both layers, layer 1 and layer 0, and the last is undone, so it
    // waits for redo. Forgetting layer 1 removes the second and third. Without the second, the
    // steps on layer 0 no longer form an unbroken chain, so the first and the undone fourth go as
    // well.
    add({0});
    add({0, 1}); // ties the layers together
    add({1});
    add({0});
    history.Undo();
    history.ForgetLayer(layers[1]);
    EXPECT_EQ(history.StepCount(), 0u);

    add({0});
    add({1});
    history.ForgetFile(layers[1]);
    // Here no step ties the layers together, so the one on layer 0 stays usable.
    EXPECT_EQ(history.StepCount(), 1u);
    EXPECT_TRUE(history.Undo().Done);
}

TEST_F(HistoryTest, ARewriteOutsideAStepDropsTheHistoryOfThatFile) {
    {
        THistoryStep step(&history, "Create");
        TMapDatabase db(layers[0]);
        db.AddObject(*NewObject());
    }
    // No step is open, but the recorder is still installed and sees the write. The recorded step
    // no longer fits the file.
    TMapDatabase(layers[0]).DeleteObject(1);
    EXPECT_EQ(history.StepCount(), 0u);
}

// Moving and restyling long lines keeps no point buffers: a move rewrites the record with the
// same bytes (its points are relative to the anchor) and a restyle changes one colour.
TEST_F(HistoryTest, AThousandStepsOverLongLinesHoldOnlyEntriesAndChangedBytes) {
    constexpr int kLines = 10, kPoints = 8000;
    {
        TMapDatabase db(layers[0]);
        for (int l = 0; l < kLines; ++l) {
            TMapLine line;
            line.Normalized = false;
            for (int i = 1; i <= kPoints; ++i)
                line.InsertNode(i, {i * 10, l * 1000 + (i % 7)});
            db.AddObject(line);
        }
    }
    for (int i = 0; i < 1000; ++i) {
        THistoryStep step(&history, i % 2 ? "Move" : "Restyle");
        TMapDatabase db(layers[0]);
        // Walks through entries 1 to 10 again and again. As i and i % 10 are both odd or both
        // even, the even entries are moved and the odd ones restyled, a hundred times each.
        const uint16_t n = static_cast<uint16_t>(1 + i % kLines);
        std::unique_ptr<TMapObj> obj;
        db.LoadObject(n, obj);
        auto& line = static_cast<TMapLine&>(*obj);
        if (i % 2) {
            line.Entry.Anchor.X += 5;
            line.Entry.Bounds.Left += 5;
            line.Entry.Bounds.Right += 5;
        } else {
            // Differs from the colour the same line got ten steps earlier, so no restyle comes out
            // as an empty step.
            line.Pen.Color = static_cast<uint32_t>(i + 1);
        }
        db.UpdateObject(n, line, false);
    }
    ASSERT_EQ(history.StepCount(), 1000u);
    const size_t held = history.HeldBytes();
    std::printf("1000 steps over lines of %d points hold %zu bytes (%.1f per step)\n", kPoints, held,
                held / 1000.0);
    // Allows 300 bytes a step on average, which a history keeping whole records would exceed more
    // than two hundred times over.
    EXPECT_LT(held, 1000u * 300u); // one line's record alone is over 64,000 bytes
}

// A change held in memory: a counter the action moves from one value to another.
struct CounterAction final : THistoryAction {
    int& counter;
    int before, after;
    CounterAction(int& c, int b, int a) : counter(c), before(b), after(a) {}
    void Apply(bool undo) override { counter = undo ? before : after; }
};

TEST_F(HistoryTest, ActionStepsUndoAndRedoBesideFileStepsAndOnlyInsideAStep) {
    int counter = 0;
    auto change = [&](int to, const char* name) {
        THistoryStep step(&history, name);
        // Recorded before the assignment, while counter still has the old value; the other way
        // round, before and after would be equal.
        history.Record(std::make_shared<CounterAction>(counter, counter, to));
        counter = to;
    };
    change(1, "Reveal");
    {
        THistoryStep step(&history, "Add");
        TMapDatabase db(layers[0]);
        db.AddObject(*NewObject());
    }
    change(2, "Hide");
    const LayerState withObject = Snap(layers[0]);
    history.Record(std::make_shared<CounterAction>(counter, 2, 3)); // outside a step: not kept
    ASSERT_EQ(history.StepCount(), 3u);

    EXPECT_EQ(history.UndoName(), "Hide");
    EXPECT_TRUE(history.Undo().Done);
    EXPECT_EQ(counter, 1);
    // The counter takes no part in this step, so it stays at 1 until the next undo brings it to 0.
    EXPECT_TRUE(history.Undo().Done); // the file step
    EXPECT_TRUE(history.Undo().Done);
    EXPECT_EQ(counter, 0);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(history.Redo().Done);
    EXPECT_EQ(counter, 1);
    EXPECT_TRUE(history.Redo().Done);
    EXPECT_TRUE(history.Redo().Done);
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(Snap(layers[0]), withObject);

    // Forgetting a layer leaves the steps that wrote no file.
    history.ForgetLayer(layers[0]);
    // Of the three steps only Add wrote the layer. Reveal and Hide remain, and the undo below
    // takes Hide back, from 2 to 1.
    EXPECT_EQ(history.StepCount(), 2u);
    EXPECT_TRUE(history.Undo().Done);
    EXPECT_EQ(counter, 1);
}

} // namespace
} // namespace tsy
