// Any MIF text into a fresh layer, and any file as the fractal seed file: no crash, no read
// outside a buffer, no endless loop; the import either works or stops with its own errors, and
// the drawing style and level are as before.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "import/MifImport.h"
#include "lineops/Fractal.h"
#include "mapstore/MapDatabase.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/RecordingCanvas.h"
#include "platform/System.h"
#include "world/World.h"

namespace {

// One folder serves the whole process, so files from one input are still there for the next and
// must be deleted or overwritten.
std::string Folder() {
    static std::string dir = [] {
        char templ[] = "/tmp/fuzz-mif-XXXXXX";
        if (!::mkdtemp(templ)) std::abort();
        return std::string(templ);
    }();
    return dir;
}

// Answers at once, so no dialog can halt the run: messages get OK, and queries and file choices
// behave as if cancelled.
class Quiet : public tsy::Dialogs {
  public:
    tsy::ModalResult MessageDlg(const std::string&, tsy::MsgKind, unsigned) override {
        return tsy::ModalResult::OK;
    }
    void ShowMessage(const std::string&) override {}
    bool InputQuery(const std::string&, const std::string&, std::string&, int) override { return false; }
    bool OpenFile(tsy::FileDialogSpec&) override { return false; }
    bool SaveFile(tsy::FileDialogSpec&) override { return false; }
    bool ChooseFont(tsy::Font&) override { return false; }
};

class FromBytes : public tsy::RandomSource {
  public:
    explicit FromBytes(uint8_t b) : b_(b) {}
    // The state steps to (b * 37 + 11) mod 256 and is scaled into [0, 1): a start of 1 gives 48,
    // then 48 / 256 = 0.1875. The same input therefore repeats the same sequence.
    double Next() override { return (b_ = static_cast<uint8_t>(b_ * 37 + 11)) / 256.0; }

  private:
    uint8_t b_;
};

void Put(const std::string& path, const uint8_t* p, size_t n) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (n) std::fwrite(p, 1, n, f);
    std::fclose(f);
}

void ImportText(std::string_view text) {
    const std::string layer = Folder() + "/import.lym";
    // The layer of the previous input has to go first; the abort on EAbort below relies on the
    // layer being fresh.
    tsy::files::Delete(layer);
    tsy::Tworld world;
    world.ScaleX = 0.001;
    tsy::RecordingCanvas canvas;
    const tsy::TViewTransform view;
    // Marker values, set anew for each input because these globals outlive the call. They are
    // compared after the import, whether it finished or stopped with ERangeError.
    tsy::CurrentStyle.Line.Width = 3;
    tsy::CurrentLevel = -9;
    try {
        // This database lives inside the try block, so it is destroyed, even after an exception,
        // before the file is opened again for reading back.
        tsy::TMapDatabase db(layer);
        tsy::ImportMifText(text, {}, db, world, view, canvas);
        db.Close();
    } catch (const tsy::ERangeError&) {
    } catch (const tsy::EAbort&) {
        std::abort(); // a fresh layer never refuses
    }
    if (tsy::CurrentStyle.Line.Width != 3 || tsy::CurrentLevel != -9) std::abort();
    // What was stored reads back.
    tsy::TMapDatabase db(layer, tsy::TMapDatabase::OpenMode::ReadOnly);
    // Object numbers start at 1, and Count() is itself a valid number.
    for (uint16_t n = 1; n <= db.Count(); ++n) {
        std::unique_ptr<tsy::TMapObj> obj;
        if (!db.LoadObject(n, obj)) std::abort();
        if (obj->NodeCount > tsy::MaxNodes) std::abort();
    }
}

// Byte 0 chooses the settings and the bytes after it become the seed file, so size must be at
// least 1; the caller passes 2 or more.
void Seed(const uint8_t* data, size_t size) {
    const std::string seed = Folder() + "/coast.lib";
    Put(seed, data + 1, size - 1);
    auto line = std::make_unique<tsy::TMapLine>();
    tsy::RecordingCanvas canvas;
    for (int i = 0; i < 6; ++i)
        line->AddPoint({i * 100000 + 5, (i % 3) * 70000 + 5}, canvas, {});
    tsy::TFractalSettings s;
    s.FractalPoints = data[0] % 120;
    s.FractalScale = data[0] % 5;
    FromBytes rng(data[0]);
    // The range runs from node 1 to 3 up to node 5 or 6, and the high bit reverses it. Byte 133
    // gives a = 2 and b = 5, swapped to a = 5 and b = 2.
    int a = 1 + data[0] % 3, b = 6 - data[0] % 2;
    if (data[0] & 0x80) std::swap(a, b);
    try {
        const tsy::FractalOutcome r = tsy::FractalInterpolate(*line, a, b, s, seed, rng);
        // Any outcome but Done must leave the six original nodes alone. After an exception only
        // the node limit below is checked.
        if (r != tsy::FractalOutcome::Done && line->NodeCount != 6) std::abort();
    } catch (const tsy::EAbort&) {
    } catch (const tsy::EError&) {
    }
    if (line->NodeCount > tsy::MaxNodes) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the object registered with SetDialogs stays alive between inputs.
    static Quiet quiet;
    tsy::SetDialogs(&quiet);
    if (size < 2) return 0;
    // Byte 0 'S' with the file behind it: a seed file; anything else is MIF text.
    if (data[0] == 'S' && size > 2)
        Seed(data + 1, size - 1);
    else
        ImportText(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
