// The sample campaign with one of its files damaged at a time: the world opens through the
// main window with the rest, and every message names the damaged file.
#include <QApplication>
#include <filesystem>
#include <random>

#include "MainFixture.h"
#include "support/GuiDriver.h"
#include "world/Backdrop.h"
#include "world/WorldFile.h"

namespace tsy::test {
namespace {

namespace fs = std::filesystem;

// A seeded damage: a cut, bytes changed in the first block, bytes changed anywhere, or an
// empty file.
std::string Damaged(std::string bytes, std::mt19937& rng) {
    auto below = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(rng() % n); };
    switch (rng() % 4) {
    case 0:
        bytes.resize(below(bytes.size()));
        break;
    case 1:
        for (int i = 0, n = 1 + static_cast<int>(below(8)); i < n && !bytes.empty(); ++i)
            bytes[below(std::min<size_t>(bytes.size(), 128))] = static_cast<char>(rng());
        break;
    case 2:
        for (int i = 0, n = 1 + static_cast<int>(below(32)); i < n && !bytes.empty(); ++i)
            bytes[below(bytes.size())] = static_cast<char>(rng());
        break;
    default:
        bytes.clear();
    }
    return bytes;
}

class DamagedWorld : public MainFixture {
  protected:
    void SetUp() override {
        MainFixture::SetUp();
        for (const auto& e : fs::directory_iterator(SourceDir() + "/examples"))
            if (e.path().extension() != ".md") fs::copy_file(e.path(), File(e.path().filename().string()));
        // Windows on a note and on the chart as well, so that opening reads every file.
        form->OpenWorld(File("saltmarch.wld"));
        form->CreateDocumentWindow(TNoteWindowData{File("saltmarch.lyn"), 1});
        form->CreateDocumentWindow(TImageWindowData{File("oldchart.BMP")});
        form->SaveWorld(File("saltmarch.wld"));
        EXPECT_TRUE(ui.Messages.empty()) << ui.Texts().front();
        form->NewWorld1Click();
    }

    // Opens the world as the Open World command does, paints every map window and lets the
    // reports that wait for the paint come.
    void OpenThroughTheMenu() {
        ui.FileNames = {File("saltmarch.wld")};
        form->Item("OpenWorld1")->trigger();
        for (TMapper* map : Maps()) {
            map->InvalidateAll();
            GuiDriver(*map).Surface();
        }
        QApplication::processEvents();
    }

    std::vector<std::string> LayerFiles() {
        std::vector<std::string> names;
        for (const TLayerList* list : {&World().MapLayers, &World().OtherLayers})
            for (int i = 0; i < list->Count(); ++i)
                names.push_back(list->Strings(i));
        return names;
    }
};

TEST_F(DamagedWorld, EachDamagedFileIsNamedAndTheRestOpens) {
    OpenThroughTheMenu();
    ASSERT_TRUE(ui.Messages.empty()) << ui.Texts().front();
    const std::vector<std::string> layers = LayerFiles();
    ASSERT_EQ(layers.size(), 4u);
    const size_t windows = form->DocumentFrames().size();
    ASSERT_EQ(windows, 3u);

    std::mt19937 rng(19);
    int told = 0;
    for (const char* name : {"saltmarch.lym", "brackwater.lym", "oldchart.lyb", "oldchart.BMP",
                             "saltmarch.lyn", "saltmarch.CNT"}) {
        const std::string file = File(name);
        const std::string good = ReadFileBytes(file);
        for (int run = 0; run < 12; ++run) {
            WriteFileBytes(file, Damaged(good, rng));
            ui.Messages.clear();
            OpenThroughTheMenu();
            const std::string at = std::string(name) + " run " + std::to_string(run);
            EXPECT_EQ(shell::WorldFileName, File("saltmarch.wld")) << at;
            // Every layer but the damaged one is there; a picture or contents file only
            // costs its layer the picture or the note window.
            std::vector<std::string> expected;
            for (const std::string& layer : layers)
                if (layer != file) expected.push_back(layer);
            std::vector<std::string> opened = LayerFiles();
            std::erase(opened, file);
            EXPECT_EQ(opened, expected) << at;
            EXPECT_GE(form->DocumentFrames().size(), windows - 1) << at;
            EXPECT_LE(ui.Messages.size(), 1u) << at << ": " << ui.Texts().front();
            for (const auto& m : ui.Messages)
                EXPECT_NE(m.Text.find(file), std::string::npos) << at << ": " << m.Text;
            told += ui.Messages.empty() ? 0 : 1;
        }
        WriteFileBytes(file, good);
    }
    EXPECT_GT(told, 30) << "most damage is found and told";
}

} // namespace
} // namespace tsy::test
