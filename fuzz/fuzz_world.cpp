// The world file reader, the window list and the backdrop header on arbitrary bytes; also
// checks the extended-float conversion against the machine's own 80-bit arithmetic.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "world/Backdrop.h"
#include "world/ValueStream.h"
#include "world/World.h"
#include "world/WorldFile.h"

namespace {

// Answers at once so that no input waits for a user: messages get OK, and queries and choosers
// report a cancel.
class QuietDialogs final : public tsy::Dialogs {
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

class Window final : public tsy::TWorldWindow {
  public:
    tsy::TWindowData Data;
    tsy::TWindowPlacement Placement;
    tsy::TWindowData SaveWindowData() override { return Data; }
    tsy::TWindowPlacement WindowPlacement() const override { return Placement; }
    void SetWindowPlacement(const tsy::TWindowPlacement& p) override { Placement = p; }
};

// Holds its windows in a fixed array, so the pointers it hands out stay valid for the host's
// lifetime. Closing only resets the count, and later windows reuse the slots.
class Host final : public tsy::TWorldWindowHost {
  public:
    Window windows[64];
    int count = 0;
    std::vector<tsy::TWorldWindow*> DocumentWindows() override { return {}; }
    void CloseDocumentWindows() override { count = 0; }
    tsy::TWorldWindow* CreateDocumentWindow(const tsy::TWindowData& data) override {
        // A window list may ask for any number of windows; from the 65th on the caller gets null.
        if (count == 64) return nullptr;
        windows[count].Data = data;
        return &windows[count++];
    }
};

// Needs 10 readable bytes: a 64-bit mantissa with its integer bit stored, then the sign and a
// 15-bit exponent, low byte first. The value 1.0 has mantissa 0x8000000000000000 and exponent
// 0x3FFF. The comparison relies on long double having this same layout.
void CheckExtended(const uint8_t* b) {
    const double ours = tsy::ExtendedToDouble(b);
    uint64_t mant;
    std::memcpy(&mant, b, 8);
    const int e = (b[8] | (b[9] << 8)) & 0x7FFF;
    const bool integerBit = mant >> 63;
    if (integerBit != (e != 0)) return; // unnormals and pseudo-denormals: no hardware meaning
    long double ld = 0;
    std::memcpy(&ld, b, 10);
    const double hw = static_cast<double>(ld);
    // Comparing the bytes also tells -0.0 from 0.0. For a NaN it is enough that both are NaN, as
    // their payload bits may differ.
    if (std::isnan(hw) ? !std::isnan(ours) : std::memcmp(&hw, &ours, 8) != 0) std::abort();
    // Each double fits exactly in the extended format, so writing it and reading it back must
    // return the same value. NaN is left out because it compares unequal even to itself.
    uint8_t back[10];
    tsy::DoubleToExtended(hw, back);
    long double ld2 = 0;
    std::memcpy(&ld2, back, 10);
    if (!std::isnan(hw) && static_cast<double>(ld2) != hw) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QuietDialogs dialogs;
    tsy::SetDialogs(&dialogs);
    // Relative file names now resolve in a new, empty folder. The search path is reset only after
    // the directory change has succeeded.
    char dir[] = "/tmp/fuzz_worldXXXXXX";
    if (::mkdtemp(dir) && ::chdir(dir) == 0) tsy::ResetLayerSearchPath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Remainder 0 reads a world file, 1 a backdrop header and 2 checks the float conversion; a
    // first byte of 5 gives 2.
    const uint8_t mode = data[0] % 3;
    ++data, --size;
    if (mode == 2) {
        if (size >= 10) CheckExtended(data);
        return 0;
    }
    tsy::Tworld world;
    try {
        if (mode == 0) {
            tsy::TValueReader r(data, size);
            Host host;
            // Signature, world and window list come from one reader, each part starting where the
            // last one stopped, so the order is fixed. An exception in one skips those after it.
            r.ReadSignature();
            tsy::TOpenReport report;
            world.Load(r, report);
            tsy::ReadWindowList(r, &host, report);
        } else {
            tsy::ByteReader r(data, size);
            tsy::ParseBackdropHeader(r, world);
        }
    } catch (const tsy::EAbort&) {
    } catch (const tsy::EError&) {
    }
    return 0;
}
