// tessany-util world FILE.wld: prints a world file's settings, layers and windows as the
// program opens them. The format is described in tools/README.md.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "Printing.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "world/Backdrop.h"
#include "world/World.h"
#include "world/WorldFile.h"

namespace tsy::util {
namespace {

// Takes the place of a real window: it holds the data it was made with and the last placement set
// on it, so PrintWindow can read both once loading is over.
class Record final : public TWorldWindow {
  public:
    explicit Record(TWindowData d) : Data(std::move(d)) {}
    TWindowData SaveWindowData() override { return Data; }
    TWindowPlacement WindowPlacement() const override { return Placement; }
    void SetWindowPlacement(const TWindowPlacement& p) override { Placement = p; }
    TWindowData Data;
    TWindowPlacement Placement;
};

// Keeps the windows in the main window's order: a new one in front.
class RecordingHost final : public TWorldWindowHost {
  public:
    std::vector<TWorldWindow*> DocumentWindows() override { return {}; }
    void CloseDocumentWindows() override {}
    TWorldWindow* CreateDocumentWindow(const TWindowData& data) override {
        // The newest goes to index 0, so windows created as A, B, C print as C, B, A. The host
        // owns the records, and since each is held by pointer, the address returned here stays
        // good when later inserts shift the vector.
        Windows.insert(Windows.begin(), std::make_unique<Record>(data));
        return Windows.front().get();
    }
    std::vector<std::unique_ptr<Record>> Windows;
};

const char* KindName(TLayerKind k) {
    switch (k) {
    case lkMap:
        return "map";
    case lkNote:
        return "note";
    case lkImage:
        return "image";
    case lkBackdrop:
        return "backdrop";
    }
    // Reached only by a value outside the four cases, so the result is never null for printf's %s.
    return "unknown";
}

void PrintLayer(int index, const std::string& name, const TLayer& layer) {
    std::printf("layer %d %s %s\n", index, KindName(layer.Kind), Quoted(name).c_str());
    // The detail line follows the object's real type, not Kind; a layer of neither type gets only
    // the line above.
    if (const auto* m = dynamic_cast<const TMapLayer*>(&layer)) {
        std::printf("  zoom %d %d autolabel %d font %s height %d style %u color %s\n", m->MinZoom, m->MaxZoom,
                    m->AutoLabel ? 1 : 0, Quoted(m->LabelFont.Name).c_str(), m->LabelFont.Height,
                    m->LabelFont.Style, Color(m->LabelFont.Color).c_str());
    }
    if (const auto* b = dynamic_cast<const TBackdropLayer*>(&layer)) {
        std::printf("  corners %d %d %d %d level %d picture %dx%d\n", b->TopLeftX, b->TopLeftY,
                    b->BottomRightX, b->BottomRightY, b->Level, b->Bitmap->Width(), b->Bitmap->Height());
    }
}

// Builds one output line from several printf calls; only the placement part at the end closes it.
void PrintWindow(int index, const Record& w) {
    std::printf("window %d %s", index, WindowClassName(w.Data));
    if (const auto* m = std::get_if<TMapWindowData>(&w.Data)) {
        const TViewTransform& v = m->View;
        std::printf(" view %d %d %d %d level %d layers", v.ScaleNum, v.ScaleDen, v.OriginX, v.OriginY,
                    v.Level);
        bool any = false;
        for (int i = 0; i < 256; ++i) {
            // One bit per layer, lowest bit first: layer 10 is bit 2 of byte 1.
            if ((m->DisplayedLayers[i / 8] >> (i % 8)) & 1) {
                std::printf(" %d", i);
                any = true;
            }
        }
        if (!any) std::printf(" none");
    } else if (const auto* n = std::get_if<TNoteWindowData>(&w.Data)) {
        std::printf(" file %s note %u", Quoted(n->FileName).c_str(), n->NoteNumber);
    } else {
        // With map and note ruled out, the data has to be an image window's; std::get throws
        // std::bad_variant_access for anything else.
        std::printf(" file %s", Quoted(std::get<TImageWindowData>(w.Data).FileName).c_str());
    }
    const TWindowPlacement& p = w.Placement;
    std::printf(" placement state %d height %d width %d left %d top %d\n", p.State, p.Height, p.Width, p.Left,
                p.Top);
}

// Loads through the recording host, then prints what world and host hold. Some failures end the
// command at once; others are kept in failure, so that whatever was loaded before the error is
// still printed and the status becomes 1.
int Run(const std::vector<std::string>& args) {
    if (args.size() != 1) return UsageError("world FILE.wld");
    CountingDialogs dialogs;
    SetDialogs(&dialogs);
    Tworld world;
    RecordingHost host;
    std::string failure;
    // Stays as the printed name when OpenWorldFile throws before returning one.
    std::string name = args[0];
    bool opened = true;
    try {
        name = OpenWorldFile(args[0], world, &host);
    } catch (const EAbort&) {
        // Any non-empty text makes the status 1; the dash tells the end of Run that there is no
        // message left to print.
        failure = "-"; // the store's warning is out already
    } catch (const EFOpenError&) {
        // dialogs is local to Run, so the pointer handed to SetDialogs is cleared before the
        // exception leaves.
        SetDialogs(nullptr);
        throw;
    } catch (const EFilerError& e) {
        failure = e.what();
        // Only this exact text counts as not opened, and then nothing is listed; any other filer
        // error still lets the loaded part be printed.
        opened = std::string(e.what()) != "Invalid stream format";
    } catch (const EError& e) {
        failure = e.what();
    }
    SetDialogs(nullptr);
    if (!opened) throw EFilerError::InvalidFormat();

    std::printf("world %s\n", name.c_str());
    // 17 significant digits are enough to read a double back exactly.
    std::printf("scale %.17g %.17g\n", world.ScaleX, world.ScaleY);
    std::printf("offset %.17g %.17g\n", world.OffsetX, world.OffsetY);
    std::printf("unit %u %s\n", world.UnitKind, Quoted(world.UnitAbbreviation()).c_str());
    std::printf("colours %s %s %s\n", Color(world.SurfaceColour).c_str(), Color(world.AboveColour).c_str(),
                Color(world.BelowColour).c_str());
    std::printf("drawing-layer %d\n", world.DrawingLayer);
    std::printf("grid size %d type %u on %d\n", world.GridSize, world.GridType, world.GridOn ? 1 : 0);
    std::printf("map-layers %d\n", world.MapLayers.Count());
    for (int i = 0; i < world.MapLayers.Count(); ++i)
        PrintLayer(i, world.MapLayers.Strings(i), *world.MapLayers.Objects(i));
    std::printf("other-layers %d\n", world.OtherLayers.Count());
    for (int i = 0; i < world.OtherLayers.Count(); ++i)
        PrintLayer(i, world.OtherLayers.Strings(i), *world.OtherLayers.Objects(i));
    std::printf("windows %zu\n", host.Windows.size());
    for (size_t i = 0; i < host.Windows.size(); ++i)
        PrintWindow(static_cast<int>(i), *host.Windows[i]);

    if (!failure.empty()) {
        if (failure != "-") std::fprintf(stderr, "tessany-util: %s\n", failure.c_str());
        return DamagedUnlessZero(args[0], 1);
    }
    // Warnings alone also give status 1, but without the message that the file is damaged.
    return dialogs.Warnings == 0 ? 0 : 1;
}

const RegisterCommand reg("world", "FILE.wld   print a world's settings, layers and windows", Run);

} // namespace
} // namespace tsy::util
