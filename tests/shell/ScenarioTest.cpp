// A game master's session on the sample campaign, played through the main window and the
// map window's events: drawing on two levels, a note linked and followed, a jump to the
// dungeon and back, the player view, a printed page, and the world saved and opened again;
// the read-me's tour; and every menu item with its dialog cancelled.
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "MainFixture.h"
#include "images/Imager.h"
#include "mapwindow/ToolState.h"
#include "notes/MDIEdit.h"
#include "notes/NoteStore.h"
#include "platform/System.h"
#include "shell/Layerdlg.h"
#include "shell/Printdlg.h"
#include "support/GuiDriver.h"

namespace tsy::test {
namespace {

namespace fs = std::filesystem;

class Scenario : public MainFixture {
  protected:
    void SetUp() override {
        MainFixture::SetUp();
        ResetDrawingState();
        tools::ResetToolState();
        const fs::path examples = fs::path(SourceDir()) / "examples";
        for (const auto& e : fs::directory_iterator(examples))
            if (e.path().filename() != "README.md") fs::copy_file(e.path(), File(e.path().filename().string()));
    }
    void TearDown() override {
        tools::ResetToolState();
        ResetDrawingState();
        MainFixture::TearDown();
    }

    TMapper& Front() {
        TMapper* m = TMainForm::MapperOf(form->ActiveDocument());
        if (!m) throw std::runtime_error("the active window is no map window");
        return *m;
    }
    // From now on a chooser takes its first entry that starts with prefix ("" takes the first).
    void AnswerWith(const std::string& prefix) {
        SetModalRunner([this, prefix](QDialog& dlg) {
            auto* sel = dynamic_cast<TLayerSelect*>(&dlg);
            if (!sel) return int(QDialog::Rejected);
            chooserEntries.clear();
            for (int i = 0; i < sel->LayerList->count(); ++i)
                chooserEntries.push_back(sel->LayerList->item(i)->text().toStdString());
            for (int i = 0; i < int(chooserEntries.size()); ++i)
                if (chooserEntries[i].rfind(prefix, 0) == 0) {
                    sel->SetCurrent(i);
                    return int(QDialog::Accepted);
                }
            return int(QDialog::Rejected);
        });
    }
    // The window pixel at the middle of a world rectangle.
    static ScreenPoint Middle(const TMapper& m, const TLongRect& r) {
        return WorldToScreen((r.Left + r.Right) / 2 - m.View.OriginX, (r.Top + r.Bottom) / 2 - m.View.OriginY,
                             m.View);
    }
    // The live object of a layer file named name.
    static std::unique_ptr<TMapObj> Named(const std::string& file, const std::string& name) {
        for (auto& o : ReadLayerObjects(file))
            if (o->Entry.Live() && o->Name == name) return std::move(o);
        return nullptr;
    }
    static std::vector<std::unique_ptr<TMapObj>> RectsOfColour(const std::string& file, TColorRef32 c) {
        std::vector<std::unique_ptr<TMapObj>> v;
        for (auto& o : ReadLayerObjects(file))
            if (o->Entry.Live() && o->Kind() == okRect) {
                auto* r = dynamic_cast<TMapRect*>(o.get());
                if (r && r->Fill.Color == c) v.push_back(std::move(o));
            }
        return v;
    }
    // A rectangle dragged out with the rectangle tool.
    static void DrawRect(GuiDriver& gui, int x1, int y1, int x2, int y2) {
        SetCurrentTool(tcRectangle);
        gui.Move(x1, y1);
        gui.Press(x1, y1);
        gui.Move((x1 + x2) / 2, (y1 + y2) / 2, Qt::LeftButton);
        gui.Move(x2, y2, Qt::LeftButton);
        gui.Release(x2, y2);
    }
    void Follow() { QCoreApplication::sendPostedEvents(form.get()); }
    // Double-clicks the middle of the object named name with the select tool and follows its
    // links; a chooser of several links takes the entry starting with choice, and so do the
    // choosers after it until the runner is changed.
    bool DoubleClickNamed(TMapper& w, const std::string& file, const std::string& name,
                          const std::string& choice = "") {
        auto o = Named(file, name);
        if (!o) return false;
        o->ScaleExtent(w.View);
        const ScreenPoint at = Middle(w, o->Entry.Bounds);
        if (at.x <= 0 || at.x >= w.width() || at.y <= 0 || at.y >= w.height()) return false;
        chooserEntries.clear();
        AnswerWith(choice);
        SetCurrentTool(tcSelect);
        GuiDriver g(w);
        g.Move(at.x, at.y);
        g.DoubleClick(at.x, at.y);
        Follow();
        return true;
    }

    // The window pixels of the object named name.
    static QRect PixelsOf(const TMapper& w, const std::string& file, const std::string& name) {
        auto o = Named(file, name);
        if (!o) return {};
        o->ScaleExtent(w.View);
        const TLongRect& b = o->Entry.Bounds;
        const ScreenPoint a = WorldToScreen(b.Left - w.View.OriginX, b.Top - w.View.OriginY, w.View);
        const ScreenPoint c = WorldToScreen(b.Right - w.View.OriginX, b.Bottom - w.View.OriginY, w.View);
        return QRect(QPoint(std::min(a.x, c.x), std::min(a.y, c.y)), QPoint(std::max(a.x, c.x), std::max(a.y, c.y)));
    }
    static int CountColour(const QImage& img, QRgb c) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF);
        return n;
    }

    std::vector<std::string> chooserEntries;
};

constexpr TColorRef32 Gold = 0x0000D7FF;   // 0x00BBGGRR
constexpr TColorRef32 Violet = 0x00C0208F;

TEST_F(Scenario, AGameMastersSessionOnTheSampleCampaign) {
    const std::string region = File("saltmarch.lym");
    const std::string barrow = File("barrow.lym");

    // Open the region.
    form->OpenWorld(File("saltmarch.wld"));
    ASSERT_EQ(Maps().size(), 1u);
    TMapper& m = Front();
    EXPECT_EQ(m.windowTitle().toStdString(), "Draw:saltmarch.lym, Level:0");
    EXPECT_TRUE(ui.Messages.empty());
    GuiDriver gui(m);
    const QImage before = gui.Surface();
    ASSERT_FALSE(before.isNull());

    // A gold rectangle on the surface level, in the map's top-left quarter.
    const int regionObjects = int(ReadLayerObjects(region).size());
    CurrentStyle.Fill = {bsSolid, 0, Gold};
    DrawRect(gui, 40, 40, 90, 80);
    auto gold = RectsOfColour(region, Gold);
    ASSERT_EQ(gold.size(), 1u);
    EXPECT_EQ(gold[0]->Entry.Level, 0);
    EXPECT_EQ(int(ReadLayerObjects(region).size()), regionObjects + 1);
    EXPECT_EQ(gui.Color(65, 60), int32_t(Gold));

    // One level down with the speed bar: the caption says so and a violet rectangle goes on
    // level -1.
    QToolButton* down = form->SpeedButton("DownLevelBtn");
    QToolButton* up = form->SpeedButton("UpLevelBtn");
    ASSERT_TRUE(down && up);
    QCoreApplication::processEvents(); // the bar lays its buttons out
    ASSERT_TRUE(down->isVisible() && down->isEnabled());
    down->click();
    EXPECT_EQ(m.View.Level, -1);
    EXPECT_EQ(m.windowTitle().toStdString(), "Draw:saltmarch.lym, Level:-1");
    CurrentStyle.Fill = {bsSolid, 0, Violet};
    DrawRect(gui, 120, 40, 170, 80);
    auto violet = RectsOfColour(region, Violet);
    ASSERT_EQ(violet.size(), 1u);
    EXPECT_EQ(violet[0]->Entry.Level, -1);
    EXPECT_EQ(gui.Color(145, 60), int32_t(Violet));
    // Back on the surface the crypt's rectangle is not drawn; the gold one is.
    up->click();
    EXPECT_EQ(m.windowTitle().toStdString(), "Draw:saltmarch.lym, Level:0");
    EXPECT_NE(gui.Color(145, 60), int32_t(Violet));
    EXPECT_EQ(gui.Color(65, 60), int32_t(Gold));

    // Greyhallow's hot spot opens the note window on its note.
    ASSERT_TRUE(DoubleClickNamed(m, region, "Greyhallow"));
    auto* note = qobject_cast<TEditForm*>(TMainForm::DocumentOf(form->ActiveDocument()));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Topic(), "Greyhallow");

    // Select the gold rectangle and link it to that note.
    SetCurrentTool(tcSelect);
    gui.Move(65, 60);
    gui.Click(65, 60);
    ASSERT_TRUE(m.Selected);
    ASSERT_EQ(m.SelObject->Kind(), okRect);
    EXPECT_EQ(m.SelObject->Entry.Bounds, gold[0]->Entry.Bounds);
    // Every note of the campaign is offered; typing narrows the list.
    std::vector<std::string> listed;
    SetModalRunner([&listed](QDialog& dlg) {
        auto* sel = dynamic_cast<TLayerSelect*>(&dlg);
        if (!sel || !sel->Filter) return int(QDialog::Rejected);
        sel->Filter->setText("grey");
        for (int i = 0; i < sel->LayerList->count(); ++i)
            if (!sel->LayerList->item(i)->isHidden()) listed.push_back(sel->LayerList->item(i)->text().toStdString());
        sel->OkButton->click();
        return dlg.result();
    });
    m.LinkToNote();
    EXPECT_EQ(listed, (std::vector<std::string>{"New Note...", "Greyhallow  (saltmarch.lyn)"}));
    ASSERT_GT(RectsOfColour(region, Gold).at(0)->Entry.LinkPos, 0);
    note->parentWidget()->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->DocumentFrames().size(), 1u);

    // A double click on the rectangle opens the note again.
    gui.DoubleClick(65, 60);
    Follow();
    note = qobject_cast<TEditForm*>(TMainForm::DocumentOf(form->ActiveDocument()));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Topic(), "Greyhallow");
    note->parentWidget()->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(Maps().size(), 1u);

    // Nothing to jump back to yet.
    form->File1Click();
    EXPECT_FALSE(form->Item("BackJump1")->isEnabled());

    // The Barrow's marker: its world link takes the session into the dungeon.
    TMapper& r = Front();
    const TViewTransform regionView = r.View;
    ASSERT_TRUE(DoubleClickNamed(r, region, "Barrow of the Drowned King", "[World]"));
    EXPECT_EQ(chooserEntries, (std::vector<std::string>{"[World] barrow.wld", "[Note]  Barrow of the Drowned King"}));
    ASSERT_EQ(World().MapLayers.Count(), 1);
    EXPECT_EQ(World().MapLayers.Strings(0), barrow);
    ASSERT_EQ(Maps().size(), 1u);
    TMapper& b = Front();
    EXPECT_EQ(b.windowTitle().toStdString(), "Draw:barrow.lym, Level:0");
    form->File1Click();
    EXPECT_TRUE(form->Item("BackJump1")->isEnabled());

    // Draw in the crypt, level -1 of the dungeon.
    GuiDriver bg(b);
    form->SpeedButton("DownLevelBtn")->click();
    EXPECT_EQ(b.windowTitle().toStdString(), "Draw:barrow.lym, Level:-1");
    CurrentStyle.Fill = {bsSolid, 0, Gold};
    DrawRect(bg, 20, 20, 50, 50);
    auto cryptGold = RectsOfColour(barrow, Gold);
    ASSERT_EQ(cryptGold.size(), 1u);
    EXPECT_EQ(cryptGold[0]->Entry.Level, -1);
    EXPECT_EQ(bg.Color(35, 35), int32_t(Gold));

    // Player View hides the GM-only objects of the crypt, and the item shows its state.
    int gmOnly = 0;
    for (const auto& o : ReadLayerObjects(barrow)) gmOnly += o->Entry.Live() && o->Entry.GMOnly != 0;
    ASSERT_GT(gmOnly, 0);
    const QImage gmSees = bg.Surface();
    EXPECT_FALSE(b.PlayerViewAction()->isChecked());
    b.PlayerViewAction()->trigger();
    EXPECT_TRUE(b.PlayerViewAction()->isChecked());
    EXPECT_TRUE(b.PlayerViewOn);
    const QImage playersSee = bg.Surface();
    EXPECT_NE(gmSees, playersSee);
    EXPECT_EQ(bg.Color(35, 35), int32_t(Gold)); // our own rectangle is no secret

    // Print the players' map: the print dialog offers a handout, and the PDF file the user names.
    const std::string pdf = File("crypt.pdf");
    ui.FileNames.push_back(pdf);
    SetModalRunner([](QDialog& dlg) {
        auto* d = dynamic_cast<TPrintMapDlg*>(&dlg);
        if (!d) return int(QDialog::Rejected);
        EXPECT_TRUE(d->HandoutBtn->isChecked()) << "player view prints a handout";
        d->PrinterBox->setCurrentIndex(d->PrinterBox->count() - 1);
        return int(QDialog::Accepted);
    });
    form->Print1Click();
    SetModalRunner(nullptr);
    ASSERT_TRUE(fs::exists(pdf));
    {
        std::ifstream in(pdf, std::ios::binary);
        std::string head(5, '\0');
        in.read(head.data(), 5);
        EXPECT_EQ(head, "%PDF-");
        EXPECT_GT(fs::file_size(pdf), 1000u);
    }
    b.PlayerViewAction()->trigger();
    EXPECT_FALSE(b.PlayerViewOn);

    // Back Jump: the region as it was left, with its window's view.
    form->File1Click();
    form->Item("BackJump1")->trigger();
    ASSERT_EQ(World().MapLayers.Count(), 3);
    EXPECT_EQ(World().MapLayers.Strings(1), region);
    ASSERT_EQ(Maps().size(), 1u);
    TMapper& back = Front();
    EXPECT_EQ(back.View, regionView);
    EXPECT_EQ(back.windowTitle().toStdString(), "Draw:saltmarch.lym, Level:0");
    GuiDriver backGui(back);
    EXPECT_EQ(backGui.Color(65, 60), int32_t(Gold));
    form->File1Click();
    EXPECT_FALSE(form->Item("BackJump1")->isEnabled());
    EXPECT_TRUE(shell::TempWorldFiles.empty());

    // Save under a new name, close the program, start again and open what was saved.
    const std::string saved = File("session.wld");
    ui.FileNames.push_back(saved);
    form->SaveWorldAs1Click();
    ASSERT_TRUE(fs::exists(saved));
    const TViewTransform savedView = back.View;
    const TWindowPlacement savedPlace = back.WindowPlacement();
    std::vector<bool> shown;
    for (int i = 0; i < World().MapLayers.Count(); ++i) shown.push_back(back.DisplayedLayers.Has(i));
    std::vector<std::string> layers;
    for (int i = 0; i < World().MapLayers.Count(); ++i) layers.push_back(World().MapLayers.Strings(i));
    form->close();
    form.reset();
    shell::Reset();
    ResetLayerSearchPath();
    EXPECT_TRUE(ui.Messages.empty());

    form = std::make_unique<TMainForm>();
    form->SetPalettes(std::make_unique<FakePalettes>());
    form->show();
    form->OpenWorld(saved);
    std::vector<std::string> again;
    for (int i = 0; i < World().MapLayers.Count(); ++i) again.push_back(World().MapLayers.Strings(i));
    EXPECT_EQ(again, layers);
    EXPECT_EQ(World().DrawingLayer, 1);
    ASSERT_EQ(Maps().size(), 1u);
    TMapper& reopened = Front();
    EXPECT_EQ(reopened.View, savedView);
    EXPECT_EQ(reopened.WindowPlacement(), savedPlace);
    for (int i = 0; i < int(shown.size()); ++i) EXPECT_EQ(reopened.DisplayedLayers.Has(i), shown[i]) << i;
    EXPECT_EQ(reopened.windowTitle().toStdString(), "Draw:saltmarch.lym, Level:0");
    GuiDriver reGui(reopened);
    EXPECT_EQ(reGui.Color(65, 60), int32_t(Gold));
    EXPECT_EQ(RectsOfColour(region, Gold).size(), 1u);
    EXPECT_EQ(RectsOfColour(region, Violet).size(), 1u);
    EXPECT_EQ(RectsOfColour(barrow, Gold).size(), 1u);
    // The link still leads to Greyhallow.
    SetCurrentTool(tcSelect);
    reGui.Move(65, 60);
    reGui.DoubleClick(65, 60);
    Follow();
    auto* again_note = qobject_cast<TEditForm*>(TMainForm::DocumentOf(form->ActiveDocument()));
    ASSERT_NE(again_note, nullptr);
    EXPECT_EQ(again_note->Topic(), "Greyhallow");
    EXPECT_TRUE(ui.Messages.empty()) << ui.Texts().front();
}

// The quick tour of the campaign's read-me, through the menus a new user finds.
TEST_F(Scenario, TheReadmeTourOfTheRegion) {
    const std::string region = File("saltmarch.lym");
    const std::string town = File("brackwater.lym");

    // File > Open World... and the file dialog's answer.
    ui.FileNames.push_back(File("saltmarch.wld"));
    form->Item("OpenWorld1")->trigger();
    ASSERT_EQ(Maps().size(), 1u);
    TMapper& m = Front();
    EXPECT_EQ(m.windowTitle().toStdString(), "Draw:saltmarch.lym, Level:0");
    GuiDriver gui(m);

    // View > Show Hot Spots frames the linked objects in red.
    const int redBefore = CountColour(gui.Surface(), qRgb(255, 0, 0));
    EXPECT_FALSE(m.ShowHotSpotsAction()->isChecked());
    m.ShowHotSpotsAction()->trigger();
    EXPECT_TRUE(m.ShowHotSpotsAction()->isChecked());
    EXPECT_GT(CountColour(gui.Surface(), qRgb(255, 0, 0)), redBefore + 50);

    // Brackwater has two links: the chooser offers its note and the town plan's view.
    ASSERT_TRUE(DoubleClickNamed(m, region, "Brackwater", "[View]"));
    EXPECT_EQ(chooserEntries, (std::vector<std::string>{"[Note]  Brackwater", "[View]"}));
    ASSERT_EQ(Maps().size(), 2u);
    TMapper& plan = Front();
    EXPECT_NE(&plan, &m);
    EXPECT_LT(plan.View.ScaleDen, m.View.ScaleDen / 10);
    EXPECT_EQ(plan.windowTitle().toStdString(), "Draw:saltmarch.lym, Level:0");

    // The tavern on the plan has its note.
    ASSERT_TRUE(DoubleClickNamed(plan, town, "The Salt Dog"));
    auto* note = qobject_cast<TEditForm*>(TMainForm::DocumentOf(form->ActiveDocument()));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Topic(), "The Salt Dog");
    note->parentWidget()->close();
    QCoreApplication::processEvents();

    // Zoomed out, the plan gives way to the region and its old chart, which cover the
    // bare surface round the town.
    GuiDriver pg(plan);
    const QRgb bare = qRgb(128, 150, 160);
    EXPECT_GT(CountColour(pg.Surface(), bare), plan.width() * plan.height() / 4);
    const int32_t planScale = plan.View.ScaleDen;
    SetCurrentTool(tcZoomOut);
    pg.Move(200, 150);
    pg.Click(200, 150);
    EXPECT_EQ(plan.View.ScaleDen, 2 * planScale);
    EXPECT_LT(CountColour(pg.Surface(), bare), plan.width() * plan.height() / 50);
    plan.parentWidget()->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(Maps().size(), 1u);

    // Fenn's Tower shows the old chart in an image window.
    ASSERT_TRUE(DoubleClickNamed(m, region, "Fenn's Tower", "[Image]"));
    auto* chart = qobject_cast<TImager*>(TMainForm::DocumentOf(form->ActiveDocument()));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(files::FileName(chart->FileName()), "oldchart.BMP");
    chart->parentWidget()->close();
    QCoreApplication::processEvents();

    // Player View: the outlaw camp goes from the players' map; the towns stay.
    m.ShowHotSpotsAction()->trigger();
    const QRect camp = PixelsOf(m, region, "Wren's outlaw camp");
    const QRect village = PixelsOf(m, region, "Greyhallow");
    ASSERT_TRUE(QRect(0, 0, m.width(), m.height()).contains(camp)) << camp.x() << "," << camp.y();
    const QImage gm = gui.Surface();
    m.PlayerViewAction()->trigger();
    const QImage players = gui.Surface();
    EXPECT_NE(gm.copy(camp), players.copy(camp));
    EXPECT_EQ(gm.copy(village), players.copy(village));
    EXPECT_TRUE(ui.Messages.empty()) << ui.Texts().front();
}

// Every item of every menu, with the map window, a note window or no window in front and
// every dialog cancelled: nothing breaks, nothing is lost, and the only messages are the
// plain ones of the unfinished commands.
TEST_F(Scenario, EveryMenuItemWithItsDialogCancelled) {
    const auto cancelAll = [] { SetModalRunner([](QDialog&) { return int(QDialog::Rejected); }); };
    cancelAll();
    // Dialogs that run their own loop are closed as soon as they are up.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    closer.start(0);
    form->OpenWorld(File("saltmarch.wld"));
    const std::string region = File("saltmarch.lym"), town = File("brackwater.lym");
    const size_t regionObjects = ReadLayerObjects(region).size(), townObjects = ReadLayerObjects(town).size();
    const auto topics = [this] {
        std::vector<std::string> v;
        std::string t;
        for (int i = 0; ReadTopic(File("saltmarch.lyn"), i, t) == 0; ++i) v.push_back(t);
        return v;
    };
    const std::vector<std::string> notes = topics();
    ASSERT_EQ(notes.size(), 17u);
    std::vector<std::string> unexpected;
    auto sweep = [&](const std::string& state) {
        std::vector<std::pair<std::string, QPointer<QAction>>> items;
        for (QMenu* menu : form->MenuBarMenus())
            for (QAction* a : menu->findChildren<QAction*>())
                if (!a->isSeparator() && !a->menu() && a->objectName() != "Exit1" && a->objectName() != "NewWorld1")
                    items.emplace_back(menu->title().toStdString() + " " + a->text().toStdString(), a);
        ASSERT_GT(items.size(), 20u) << state;
        for (auto& [name, a] : items) {
            form->File1Click();
            if (!a || !a->isEnabled()) continue;
            ui.Messages.clear();
            a->trigger();
            QCoreApplication::processEvents();
            for (const std::string& t : ui.Texts())
                // Following a link opened a note window, which the world file has not seen.
                if (t != "Not yet implemented" && t.rfind("Save changes to ", 0) != 0)
                    unexpected.push_back(state + ": " + name + ": " + t);
        }
    };
    sweep("map");
    // New Window > Note left a note window in front.
    for (QMdiSubWindow* frame : form->DocumentFrames())
        if (TMainForm::MapperOf(frame)) {
            form->MdiArea()->setActiveSubWindow(frame);
            break;
        }
    ASSERT_TRUE(DoubleClickNamed(Front(), region, "Greyhallow"));
    ASSERT_NE(qobject_cast<TEditForm*>(TMainForm::DocumentOf(form->ActiveDocument())), nullptr);
    cancelAll();
    sweep("note");
    while (!form->DocumentFrames().isEmpty()) {
        form->DocumentFrames().front()->close();
        QCoreApplication::processEvents();
    }
    sweep("no window");
    EXPECT_TRUE(unexpected.empty()) << unexpected.front();
    EXPECT_EQ(World().MapLayers.Count(), 3);
    EXPECT_EQ(ReadLayerObjects(region).size(), regionObjects);
    EXPECT_EQ(ReadLayerObjects(town).size(), townObjects);
    EXPECT_EQ(topics(), notes);
}

} // namespace
} // namespace tsy::test
