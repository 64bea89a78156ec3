// Opens arbitrary bytes as a map layer file and runs every scan, every load and the editing
// operations over it. Only the program's own errors may come out.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "mapstore/MapDatabase.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/RecordingCanvas.h"

namespace {

// Writes the input to a file in a temporary directory and drives the layer store over it in two
// rounds. The first opens the file read-only, loads the entries one by one and runs Scans with
// three views; the second reopens it for editing, copies it, changes and deletes objects and adds
// a line. Guarded swallows the two expected error types around each step, while these dialogs
// answer at once so that nothing waits for a user. The dialogs and the directory last for the
// whole process; the files are renewed for each input.
class SilentDialogs final : public tsy::Dialogs {
public:
    tsy::ModalResult MessageDlg(const std::string&, tsy::MsgKind, unsigned) override { return tsy::ModalResult::OK; }
    void ShowMessage(const std::string&) override {}
    bool InputQuery(const std::string&, const std::string&, std::string&, int) override { return false; }
    bool OpenFile(tsy::FileDialogSpec&) override { return false; }
    bool SaveFile(tsy::FileDialogSpec&) override { return false; }
    bool ChooseFont(tsy::Font&) override { return false; }
};

// An expected error ends only the step inside f, and the caller goes on with the next one. An
// exception of another type passes through and stops the fuzzer, which is how it gets reported.
template <class F> void Guarded(F&& f) {
    try {
        f();
    } catch (const tsy::EError&) {
    } catch (const tsy::EAbort&) {
    }
}

// Runs painting, hit testing and nearest-node search over one query. Each starts with its own
// BeginScan, since the pass before it has used up the scan or stopped partway with an error.
void Scans(tsy::TMapDatabase& db, const tsy::TViewTransform& view, const tsy::TLongRect& query, int8_t otherLevel,
           bool playerView) {
    tsy::RecordingCanvas canvas;
    Guarded([&] {
        db.BeginScan(query, view, otherLevel, playerView, true, &canvas);
        uint16_t n;
        std::unique_ptr<tsy::TMapObj> obj;
        int guard = 0;
        while (db.NextPaintObject(view, n, obj))
            if (++guard > 70000) __builtin_trap(); // a pass never returns more than the index holds
    });
    Guarded([&] {
        db.BeginScan(query, view, otherLevel, playerView, false, nullptr);
        int32_t best = view.ScaleDen;
        uint16_t n = 0;
        db.HitTest(view, best, n);
    });
    for (bool points : {false, true}) {
        Guarded([&] {
            db.BeginScan(query, view, otherLevel, playerView, false, nullptr);
            int32_t best = tsy::WorldMax;
            uint16_t n = 0, index = 0;
            tsy::TObjEntry e;
            tsy::TLongPoint node;
            db.NearestNode(view, points, best, n, e, node, index);
        });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentDialogs dialogs;
    tsy::SetDialogs(&dialogs);
    // The lambda runs once per process, so all inputs share one directory.
    static const std::string dir = [] {
        char tmpl[] = "/tmp/fuzz_layer_XXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    const std::string path = dir + "/in.lym", copy = dir + "/copy.lym";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    // The copy left by the previous input must go, or CopyAllTo would add to old content.
    std::remove(copy.c_str());

    Guarded([&] {
        tsy::TMapDatabase db(path, tsy::TMapDatabase::OpenMode::ReadOnly);
        int8_t level = 0;
        for (int n = 1; n <= db.Count(); ++n) {
            Guarded([&] {
                tsy::TObjEntry e;
                // The first entry's level is used for the scans below, so that they look at a
                // level the file really uses. If the entry can't be read, level stays 0.
                if (db.ReadEntry(static_cast<uint16_t>(n), e) && n == 1) level = e.Level;
                std::unique_ptr<tsy::TMapObj> obj;
                db.LoadObject(static_cast<uint16_t>(n), obj);
            });
        }
        const tsy::TLongRect all{0, 0, tsy::WorldMax, tsy::WorldMax};
        const tsy::TLongRect extent = db.Extent();
        const tsy::TLongRect small{extent.Left, extent.Top, extent.Left + 8, extent.Top + 8};
        Scans(db, {1, 1, 0, 0, 0}, all, level, false);
        Scans(db, {1, 1000, extent.Left, extent.Top, level}, small, 0, true);
        Scans(db, {4, 1, 0, 0, 0}, extent, level, false);
    });

    Guarded([&] {
        tsy::TMapDatabase db(path);
        tsy::TMapDatabase dest(copy);
        Guarded([&] { db.CopyAllTo(dest); });
        // The count is taken before the edits. It is 0 for an empty layer, and the steps that need
        // an existing object are then skipped.
        const auto last = static_cast<uint16_t>(db.Count());
        std::unique_ptr<tsy::TMapObj> obj;
        Guarded([&] {
            if (last > 0 && db.LoadObject(last, obj)) {
                uint16_t n = last;
                db.BringToFront(n, *obj);
                db.UpdateObject(n, *obj, false);
            }
        });
        Guarded([&] { if (last > 0) db.DeleteObject(1); });
        Guarded([&] {
            tsy::TMapLine line;
            // Nodes are numbered from 1, so a line of two nodes fills Points[1] and Points[2].
            line.Points[1] = {10, 10};
            line.Points[2] = {20, 30};
            line.NodeCount = 2;
            line.Normalized = false;
            db.AddObject(line);
        });
        // Closing inside the guard lets an expected error from it be caught like the others.
        db.Close();
    });
    return 0;
}
