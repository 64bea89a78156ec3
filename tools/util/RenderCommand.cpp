// tessany-util render WORLD.wld OUT.{png,pdf,svg} [--dpi N | --size WxH] [--player]: draws a
// world's map with the map window's own painter, without a window: the layers and level of the
// world's first saved map window (every map layer on the surface level when it has none), the
// whole map in view.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Printing.h"
#include "mappaint/MapPainter.h"
#include "platform/Errors.h"
#include "platform/qt/PictureFile.h"
#include "world/World.h"
#include "world/WorldFile.h"

namespace tsy::util {
namespace {

constexpr const char* Usage = "render WORLD.wld OUT.{png,pdf,svg} [--dpi N | --size WxH] [--player]";
constexpr int MaxSide = 16000, DefaultWidth = 1024;

// Keeps the first map window the world file holds; makes no windows.
class FirstMapWindow final : public TWorldWindowHost {
  public:
    std::vector<TWorldWindow*> DocumentWindows() override { return {}; }
    void CloseDocumentWindows() override {}
    TWorldWindow* CreateDocumentWindow(const TWindowData& data) override {
        if (const auto* m = std::get_if<TMapWindowData>(&data); m && !Found) {
            Found = true;
            Window = *m;
        }
        return nullptr;
    }
    bool Found = false;
    TMapWindowData Window;
};

int Run(const std::vector<std::string>& args) {
    if (args.size() < 2 || !IsPictureFile(args[1])) return UsageError(Usage);
    int dpi = 0, width = 0, height = 0;
    bool player = false;
    for (size_t i = 2; i < args.size(); ++i) {
        std::istringstream in(i + 1 < args.size() ? args[i + 1] : "");
        char x = 0;
        if (args[i] == "--player") {
            player = true;
        } else if (args[i] == "--dpi" && !dpi && !width && in >> dpi && in.peek() == EOF && dpi > 0) {
            ++i;
        } else if (args[i] == "--size" && !dpi && !width && in >> width >> x >> height && x == 'x' &&
                   in.peek() == EOF && width > 0 && height > 0) {
            ++i;
        } else {
            return UsageError(Usage);
        }
    }
    CountingDialogs dialogs;
    SetDialogs(&dialogs);
    Tworld world;
    FirstMapWindow host;
    try {
        OpenWorldFile(args[0], world, &host);
    } catch (...) {
        SetDialogs(nullptr);
        throw;
    }
    SetDialogs(nullptr);
    // Fonts and drawing need the platform's GUI layer, though nothing is shown.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "tessany-util";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    TMapPaint p;
    p.PlayerView = player;
    p.ExtraLevel = 0;
    int8_t level = 0;
    if (host.Found) {
        const auto bits = host.Window.DisplayedLayers;
        p.Displayed = [bits](int i) { return i >= 0 && i < 256 && ((bits[i / 8] >> (i % 8)) & 1); };
        level = host.Window.View.Level;
    }
    const TLongRect ext = DisplayedExtent(world, p.Displayed);
    const double ew = static_cast<double>(ext.Right) - ext.Left,
                 eh = static_cast<double>(ext.Bottom) - ext.Top;
    double s = 0;
    if (!width) {
        // 96 dpi: the whole map 1024 pixels wide (or as the saved window showed it); --dpi scales that.
        s = host.Found ? static_cast<double>(host.Window.View.ScaleDen) / host.Window.View.ScaleNum
                       : std::max(ew, eh) / DefaultWidth;
        if (dpi) s = s * 96.0 / dpi;
        width = static_cast<int>(std::min<double>(MaxSide + 1, std::ceil(ew / s)));
        height = static_cast<int>(std::min<double>(MaxSide + 1, std::ceil(eh / s)));
    }
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide) {
        std::fprintf(stderr, "tessany-util: the picture would be %d x %d pixels; a side can be 1 to %d\n",
                     width, height, MaxSide);
        return 1;
    }
    p.View = ViewOfExtent(ext, width, height, s, level);
    WritePictureFile(args[1], width, height, dpi ? dpi : 96, BackgroundColourOf(world, level),
                     [&](Canvas& canvas) {
                         PaintWorldMap(world, canvas, {0, 0, width, height}, p);
                     });
    std::printf("rendered %s as %d x %d pixels to %s\n", args[0].c_str(), width, height, args[1].c_str());
    return dialogs.Warnings ? 1 : 0;
}

const RegisterCommand reg("render", Usage, Run);

} // namespace
} // namespace tsy::util
