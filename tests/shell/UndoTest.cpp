// Undo and Redo through the map windows as a user gives them: menu items, keys and speed
// buttons, over one history that every window of the world shares.
#include <QAction>
#include <QToolButton>
#include <functional>

#include "MainFixture.h"
#include "mapwindow/ToolState.h"
#include "support/GuiDriver.h"
#include "support/LayerState.h"

namespace tsy::test {
namespace {

class UndoTest : public MainFixture {
  protected:
    void SetUp() override {
        MainFixture::SetUp();
        ResetDrawingState();
        tools::ResetToolState();
        file = File("a.lym");
        {
            TMapDatabase db(file);
            TMapLine line;
            line.Normalized = false;
            for (TLongPoint p : std::vector<TLongPoint>{{20, 20}, {60, 20}, {100, 20}, {140, 20}})
                line.InsertNode(line.NodeCount + 1, p);
            db.AddObject(line);
        }
        form->AddLayerFile(file);
        a = Maps().at(0);
        b = form->NewMapWindow();
        for (TMapper* m : {a, b}) {
            m->View = {400, 400, 0, 0, 0}; // a pixel is a world unit
            m->InvalidateAll();
        }
    }
    void TearDown() override {
        tools::ResetToolState();
        MainFixture::TearDown();
    }

    static void DrawRect(TMapper& m, int x1, int y1, int x2, int y2) {
        GuiDriver g(m);
        SetCurrentTool(tcRectangle);
        g.Move(x1, y1);
        g.Press(x1, y1);
        g.Move((x1 + x2) / 2, (y1 + y2) / 2, Qt::LeftButton);
        g.Move(x2, y2, Qt::LeftButton);
        g.Release(x2, y2);
    }
    // The bounds of the live rectangles of the layer.
    std::vector<TLongRect> Rects() const {
        std::vector<TLongRect> v;
        for (auto& o : ReadLayerObjects(file))
            if (o->Kind() == okRect) v.push_back(o->Entry.Bounds);
        return v;
    }
    static QString UndoText(TMapper& m) {
        m.Edit1Click();
        return m.UndoAction()->isEnabled() ? m.UndoAction()->text() : "(" + m.UndoAction()->text() + ")";
    }
    static QString RedoText(TMapper& m) {
        m.Edit1Click();
        return m.RedoAction()->isEnabled() ? m.RedoAction()->text() : "(" + m.RedoAction()->text() + ")";
    }

    LayerState State() { return ReadLayerState(file, World(), File("scratch")); }
    void Select(int x, int y) {
        SetCurrentTool(tcSelect);
        GuiDriver(*a).Click(x, y);
        ASSERT_TRUE(a->Selected) << "nothing at " << x << ", " << y;
    }
    // Node editing with node i of the line (1..4) current.
    void PickNode(int i) {
        SetCurrentTool(tcNode);
        GuiDriver(*a).Click(20 + 40 * (i - 1), 20);
        ASSERT_TRUE(a->NodeEditing);
    }

    std::string file;
    TMapper* a = nullptr;
    TMapper* b = nullptr;
};

// Every command that changes a layer or its links, each made as a user makes it: the line
// runs through (20, 20), (60, 20), (100, 20), (140, 20), a rectangle covers (100, 100)-(200, 160)
// and a second line runs from (200, 60) to (260, 60).
TEST_F(UndoTest, EveryCommandIsOneNamedStepThatUndoesAndRedoesExactly) {
    AddRectObject(file, {100, 100, 200, 160}, 0x00FF00);
    {
        TMapDatabase db(file);
        TMapLine other;
        other.Normalized = false;
        other.InsertNode(1, {200, 60});
        other.InsertNode(2, {260, 60});
        db.AddObject(other);
    }
    const std::string otherWorld = File("other.wld");
    WriteFileBytes(otherWorld, "");
    const std::string mif = File("roads.mif");
    WriteFileBytes(mif,
                   "Version 300\nZoom\n 1000 500000\nColumns 1\n  name Char(10)\nData\n\nPline 2\n10 10\n90 "
                   "90\n");
    auto linkRect = [&] {
        Select(150, 130);
        ui.FileNames.push_back(otherWorld);
        a->LinkToWorld();
    };
    struct Case {
        const char* Step;
        std::function<void()> Prepare, Run;
    };
    const std::vector<Case> cases = {
        {"Create", [] {}, [&] { DrawRect(*a, 250, 200, 300, 250); }},
        {"Move", [&] { Select(150, 130); },
         [&] {
             GuiDriver g(*a);
             g.Press(150, 130);
             g.Move(152, 132, Qt::LeftButton);
             g.Move(160, 140, Qt::LeftButton);
             g.Release(160, 140);
         }},
        {"Delete", [&] { Select(150, 130); }, [&] { GuiDriver(*a).Key(Qt::Key_Delete); }},
        {"Cut", [&] { Select(150, 130); }, [&] { a->Cut1Click(); }},
        {"Paste", [&] { Select(150, 130); },
         [&] {
             a->Copy1Click();
             a->Paste1Click();
         }},
        {"Bring to Front", [&] { Select(40, 20); }, [&] { a->BringToFront1Click(); }},
        {"GM Only", [&] { Select(150, 130); }, [&] { a->GMOnlyToggle1Click(); }},
        {"Rename", [&] { Select(150, 130); },
         [&] {
             ui.Inputs.push_back("Gatehouse");
             a->EditObjectName1Click();
         }},
        {"Restyle", [&] { Select(150, 130); },
         [&] {
             CurrentStyle.Fill.Color = 0x0000FF;
             a->ApplyCurrentStyle();
         }},
        {"Filter", [&] { Select(40, 20); },
         [&] {
             ui.Inputs.push_back("1");
             a->Filter1Click();
         }},
        {"Smooth", [&] { Select(40, 20); }, [&] { a->Smooth1Click(); }},
        {"Convert", [&] { Select(150, 130); }, [&] { a->ToPolygonClick(); }},
        {"Node Edits", [&] { PickNode(2); },
         [&] {
             GuiDriver g(*a);
             g.Press(60, 20);
             g.Move(62, 30, Qt::LeftButton);
             g.Move(64, 40, Qt::LeftButton);
             g.Release(64, 40);
             a->SaveEdits1Click();
         }},
        {"Break", [&] { PickNode(3); }, [&] { a->Break1Click(); }},
        {"Join",
         [&] {
             PickNode(4);
             GuiDriver(*a).Click(200, 60, Qt::LeftButton, Qt::AltModifier);
             ASSERT_TRUE(a->JoinMarked);
         },
         [&] { a->Join1Click(); }},
        {"Add Link", [] {}, linkRect},
        {"Delete Link", linkRect,
         [&] {
             AnswerChooser("[World] " + otherWorld);
             a->DeleteLink();
         }},
        {"Import", [] {},
         [&] {
             ui.FileNames.push_back(mif);
             a->Import1Click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Step);
        c.Prepare();
        const LayerState before = State();
        c.Run();
        const LayerState after = State();
        ASSERT_NE(after, before);
        EXPECT_EQ(UndoText(*b), QString("&Undo ") + c.Step);
        a->Undo1Click();
        EXPECT_EQ(State(), before);
        EXPECT_EQ(RedoText(*b), QString("&Redo ") + c.Step);
        b->Redo1Click();
        EXPECT_EQ(State(), after);
        b->Undo1Click(); // the next case starts from the same objects
        ASSERT_EQ(State(), before);
        CurrentStyle.Fill.Color = TCurrentStyle{}.Fill.Color;
    }

    // The world's copy of the zoom range an import read follows the layer file.
    const auto& layer = static_cast<const TMapLayer&>(*World().MapLayers.Objects(0));
    b->Redo1Click();
    EXPECT_EQ(layer.MinZoom, 1000);
    b->Undo1Click();
    EXPECT_EQ(layer.MinZoom, 0);
    EXPECT_EQ(layer.MaxZoom, WorldMax);
}

TEST_F(UndoTest, DrawMoveAndDeleteAreTakenBackAndRedoneFromEitherWindow) {
    EXPECT_EQ(UndoText(*a), "(&Undo)");
    EXPECT_EQ(RedoText(*a), "(&Redo)");
    const TLongRect drawn{100, 100, 200, 160}, moved{110, 110, 210, 170};
    DrawRect(*a, 100, 100, 200, 160);
    ASSERT_EQ(Rects(), std::vector<TLongRect>{drawn});
    EXPECT_EQ(UndoText(*b), "&Undo Create");

    GuiDriver gb(*b), ga(*a);
    const int32_t paper = gb.Color(205, 165);
    const int32_t ink = gb.Color(150, 130);
    ASSERT_NE(ink, paper);
    SetCurrentTool(tcSelect);
    gb.Click(150, 130);
    ASSERT_TRUE(b->Selected);
    gb.Press(150, 130);
    gb.Move(152, 132, Qt::LeftButton);
    gb.Move(160, 140, Qt::LeftButton);
    gb.Release(160, 140);
    ASSERT_EQ(Rects(), std::vector<TLongRect>{moved});
    EXPECT_EQ(UndoText(*a), "&Undo Move");

    ga.Click(150, 130);
    ASSERT_TRUE(a->Selected);
    ga.Key(Qt::Key_Delete);
    ASSERT_TRUE(Rects().empty());
    EXPECT_EQ(UndoText(*b), "&Undo Delete");

    // Undo from the other window, by menu, key and speed button; each window shows it.
    gb.Click(30, 250); // nothing there: the selection goes
    b->UndoAction()->trigger();
    EXPECT_EQ(Rects(), std::vector<TLongRect>{moved});
    EXPECT_EQ(ga.Color(205, 165), ink);
    EXPECT_EQ(gb.Color(205, 165), ink);
    EXPECT_EQ(RedoText(*a), "&Redo Delete");
    ga.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Rects(), std::vector<TLongRect>{drawn});
    EXPECT_EQ(ga.Color(205, 165), paper);
    form->SpeedButton("UndoBtn")->click();
    EXPECT_TRUE(Rects().empty());
    EXPECT_EQ(gb.Color(150, 130), paper);
    EXPECT_EQ(UndoText(*a), "(&Undo)");
    EXPECT_EQ(RedoText(*b), "&Redo Create");
    for (TMapper* m : {a, b})
        EXPECT_FALSE(m->Selected);

    ga.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Rects(), std::vector<TLongRect>{drawn});
    gb.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Rects(), std::vector<TLongRect>{moved});
    form->SpeedButton("RedoBtn")->click();
    EXPECT_TRUE(Rects().empty());
    EXPECT_EQ(RedoText(*a), "(&Redo)");
    EXPECT_EQ(UndoText(*a), "&Undo Delete");
}

TEST_F(UndoTest, CtrlZAbandonsPendingNodeEditsFirstAndThenUndoes) {
    DrawRect(*a, 100, 100, 200, 160);
    SetCurrentTool(tcNode);
    GuiDriver g(*a);
    g.Press(60, 20);
    g.Release(60, 20);
    g.Press(60, 20);
    g.Move(62, 30, Qt::LeftButton);
    g.Move(64, 40, Qt::LeftButton);
    g.Release(64, 40);
    ASSERT_TRUE(a->EditsPending);
    EXPECT_EQ(UndoText(*a), "&Undo Pending Edits");
    EXPECT_EQ(RedoText(*a), "(&Redo)");

    g.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(a->EditsPending);
    EXPECT_EQ(a->EditPoints[1], (ScreenPoint{60, 20}));
    EXPECT_EQ(Rects().size(), 1u);
    EXPECT_EQ(UndoText(*a), "&Undo Create");

    g.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Rects().empty());
    EXPECT_EQ(NodesOf(*ReadLayerObjects(file).at(0)),
              (std::vector<TLongPoint>{{20, 20}, {60, 20}, {100, 20}, {140, 20}}));
}

TEST_F(UndoTest, SavedNodeEditsAreOneStep) {
    SetCurrentTool(tcNode);
    GuiDriver g(*a);
    g.Press(60, 20);
    g.Release(60, 20);
    g.Press(60, 20);
    g.Move(62, 30, Qt::LeftButton);
    g.Move(64, 40, Qt::LeftButton);
    g.Release(64, 40);
    a->SaveEdits1Click();
    EXPECT_EQ(NodesOf(*ReadLayerObjects(file).at(0))[1], (TLongPoint{64, 40}));
    EXPECT_EQ(UndoText(*b), "&Undo Node Edits");
    b->Undo1Click();
    EXPECT_EQ(NodesOf(*ReadLayerObjects(file).at(0))[1], (TLongPoint{60, 20}));
    EXPECT_FALSE(a->Selected);
    EXPECT_FALSE(a->NodeEditing);
}

TEST_F(UndoTest, AnUndoAfterAnOutsideChangeIsRefusedAndWritesNothing) {
    DrawRect(*a, 100, 100, 200, 160);
    const std::string changed = ReadFileBytes(file) + "another program";
    WriteFileBytes(file, changed);
    a->Undo1Click();
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().Text,
              "Cannot undo Create: a.lym was changed by another program. Its undo history has been cleared.");
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Warning);
    EXPECT_EQ(ReadFileBytes(file), changed);
    EXPECT_EQ(UndoText(*a), "(&Undo)");
}

TEST_F(UndoTest, PackAsksBeforeItClearsTheLayersStepsAndRemovingItOrTheWorldClearsThem) {
    DrawRect(*a, 100, 100, 200, 160);
    AnswerChooser(file);
    ui.Answers.push_back(ModalResult::No);
    a->Pack1Click();
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().Text,
              "Packing a.lym clears the Undo and Redo steps of this layer. Pack it?");
    EXPECT_EQ(UndoText(*a), "&Undo Create");

    AnswerChooser(file);
    ui.Answers.push_back(ModalResult::Yes);
    a->Pack1Click();
    EXPECT_EQ(UndoText(*a), "(&Undo)");
    EXPECT_EQ(Rects().size(), 1u);

    DrawRect(*a, 100, 100, 200, 160);
    EXPECT_EQ(UndoText(*a), "&Undo Create");
    form->RemoveLayerFile(file);
    EXPECT_FALSE(form->History()->CanUndo());

    form->AddLayerFile(file);
    DrawRect(*Maps().at(0), 100, 100, 200, 160);
    EXPECT_TRUE(form->History()->CanUndo());
    ui.Answers.push_back(ModalResult::No); // "Save changes to the new world?"
    form->NewWorld1Click();
    EXPECT_FALSE(form->History()->CanUndo());
}

} // namespace
} // namespace tsy::test
