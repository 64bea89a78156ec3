// Any link file, then reads, additions and deletions on chains starting anywhere: no crash, no
// read outside a buffer, no endless walk; each operation works or fails with a store's error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "links/LinkDatabase.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "world/World.h"

namespace {

class Silent final : public tsy::Dialogs {
public:
    tsy::ModalResult MessageDlg(const std::string&, tsy::MsgKind, unsigned) override { return tsy::ModalResult::OK; }
    void ShowMessage(const std::string&) override {}
    bool InputQuery(const std::string&, const std::string&, std::string&, int) override { return false; }
    bool OpenFile(tsy::FileDialogSpec&) override { return false; }
    bool SaveFile(tsy::FileDialogSpec&) override { return false; }
    bool ChooseFont(tsy::Font&) override { return false; }
};

struct Setup {
    std::string dir;
    tsy::Tworld world;
    Silent silent;
    Setup() {
        char templ[] = "/tmp/fuzz-links-XXXXXX";
        if (!::mkdtemp(templ)) std::abort();
        dir = templ;
        // Two layers that exist, so that view lists naming them resolve.
        for (const char* name : {"/a.lym", "/b.lym"}) {
            const std::string path = dir + name;
            if (FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
            world.MapLayers.Add(path, std::make_unique<tsy::TMapLayer>());
        }
        tsy::SetDialogs(&silent);
    }
};

int32_t I32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < 2) return 0;
    // Byte 0 and 1: the link file's size; then the file; the rest are operations of 6 bytes.
    const size_t fileSize = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
    const std::string lnk = setup.dir + "/f.LNK";
    if (FILE* f = std::fopen(lnk.c_str(), "wb")) {
        if (fileSize) std::fwrite(data + 2, 1, fileSize, f);
        std::fclose(f);
    }
    const uint8_t* p = data + 2 + fileSize;
    const uint8_t* end = data + size;
    while (end - p >= 6) {
        const uint8_t op = p[0], arg = p[1];
        int32_t head = I32(p + 2);
        p += 6;
        try {
            tsy::TLinkDatabase db(lnk);
            switch (op % 3) {
            case 0: {
                std::vector<std::unique_ptr<tsy::TLinkObj>> list;
                db.ReadLinks(head, list, setup.world);
                for (const auto& l : list)
                    if (l->LinkKind == tsy::lnkDeleted) std::abort();
                break;
            }
            case 1: {
                tsy::TMapLayerSet layers{};
                layers[0] = arg;
                const auto kind = static_cast<tsy::TLinkKind>(1 + arg % 4);
                const int32_t before = head;
                db.AddLink(kind, tsy::NameTarget("x.lyn"), arg, layers, head, setup.world);
                if (before != 0 && head != before) std::abort();
                // The new link is the last one of its chain.
                std::vector<std::unique_ptr<tsy::TLinkObj>> list;
                db.ReadLinks(head, list, setup.world);
                if (list.empty() || list.back()->LinkKind != kind || list.back()->Next != 0) std::abort();
                break;
            }
            default:
                db.DeleteLink(head, arg);
                break;
            }
        } catch (const tsy::EAbort&) {
        } catch (const tsy::EError&) {
        }
    }
    ::unlink(lnk.c_str());
    return 0;
}
