/*
 * Reads and writes the registration of a backdrop and finds the picture that belongs to it. Making
 * a layer from a file name loads the picture first, then reads the header and copies its corners,
 * zoom range and level into the layer. Without a backdrop file the layer is marked as not placed,
 * and LoadSettings then takes the corners and level from the world file instead. Corners in user
 * coordinates are converted on reading, so the world's scales and offsets must be set before a
 * layer is made.
 */
#include "world/Backdrop.h"

#include <cstring>
#include <tuple>

#include "images/GifDecoder.h"
#include "platform/BmpFile.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/System.h"
#include "world/ValueStream.h"

namespace tsy {

namespace {
// A length byte and the 22 bytes it counts (0x16 is 22). The arrays have one more element for the
// literal's terminating zero, which is neither compared nor written.
constexpr size_t kSignatureSize = 23;
const char kCurrentSignature[kSignatureSize + 1] = "\x16Tessany Backdrop v1.0\x1A";
const char kOldSignature[kSignatureSize + 1] = "\x16Tessany Backdrop file\x1A";

// The eight bytes go straight into the double, so the file holds it in the machine's own byte
// order.
double ReadF64(ByteReader& r) {
    double v;
    r.Raw(&v, 8);
    return v;
}
void WriteF64(ByteWriter& w, double v) {
    w.Raw(&v, 8);
}
} // namespace

TBackdropLayer::TBackdropLayer() : TMapLayer(lkBackdrop), Bitmap(std::make_unique<tsy::Bitmap>()) {}

// Delegating to the plain constructor first gives the layer an empty bitmap and zero corners, so
// the early return for an empty name leaves it complete.
TBackdropLayer::TBackdropLayer(const std::string& fileName, const Tworld& world) : TBackdropLayer() {
    if (fileName.empty()) return;
    Bitmap = LoadBackdropPicture(fileName);
    if (!files::Exists(fileName)) {
        // The picture is kept. Only the corners are marked, which makes Placed() false and lets
        // LoadSettings fill them in.
        MarkNotPlaced();
        return;
    }
    const TBackdropHeader h = ReadBackdropHeader(fileName, world);
    TopLeftX = h.TopLeftX;
    TopLeftY = h.TopLeftY;
    BottomRightX = h.BottomRightX;
    BottomRightY = h.BottomRightY;
    MinZoom = h.MinZoom;
    MaxZoom = h.MaxZoom;
    Level = h.Level;
}

void TBackdropLayer::SaveSettings(TValueWriter& w) const {
    TMapLayer::SaveSettings(w);
    // Both X values come before both Y values, and LoadSettings has to read them in this order.
    w.WriteInteger(TopLeftX);
    w.WriteInteger(BottomRightX);
    w.WriteInteger(TopLeftY);
    w.WriteInteger(BottomRightY);
    w.WriteInteger(Level);
}

// Every value is read before Placed() is asked, as the reader must stand behind this layer's data
// whichever corners win. The zoom range read by TMapLayer::LoadSettings replaces the header's in
// either case.
void TBackdropLayer::LoadSettings(TValueReader& r) {
    TMapLayer::LoadSettings(r);
    const int32_t tlx = r.ReadInteger();
    const int32_t brx = r.ReadInteger();
    const int32_t tly = r.ReadInteger();
    const int32_t bry = r.ReadInteger();
    const int8_t level = static_cast<int8_t>(r.ReadInteger(-127, 127));
    if (Placed()) return; // the backdrop file's own registration wins
    TopLeftX = tlx;
    BottomRightX = brx;
    TopLeftY = tly;
    BottomRightY = bry;
    Level = level;
}

TBackdropHeader ParseBackdropHeader(ByteReader& r, const Tworld& world) {
    char sig[kSignatureSize];
    r.Raw(sig, kSignatureSize);
    TBackdropHeader h;
    if (std::memcmp(sig, kCurrentSignature, kSignatureSize) == 0) {
        // The top left corner is stored Y first, the bottom right one X first, matching
        // WriteBackdropFile. The sizes add up to BackdropFileSize: 23 + 4 * 8 + 4 + 4 + 1 = 64.
        h.UserTopLeftY = ReadF64(r);
        h.UserTopLeftX = ReadF64(r);
        h.UserBottomRightX = ReadF64(r);
        h.UserBottomRightY = ReadF64(r);
        std::tie(h.TopLeftX, h.TopLeftY) = world.WorldFromUser(h.UserTopLeftX, h.UserTopLeftY);
        std::tie(h.BottomRightX, h.BottomRightY) =
            world.WorldFromUser(h.UserBottomRightX, h.UserBottomRightY);
    } else if (std::memcmp(sig, kOldSignature, kSignatureSize) == 0) {
        h.OldForm = true;
        // These are world coordinates already, X first, and need no conversion. Four bytes each
        // make the older form 23 + 16 + 9 = 48 bytes long.
        h.TopLeftX = r.I32();
        h.TopLeftY = r.I32();
        h.BottomRightX = r.I32();
        h.BottomRightY = r.I32();
    } else {
        WarnAndAbort("This file is NOT a Tessany backdrop file");
    }
    h.MinZoom = r.I32();
    h.MaxZoom = r.I32();
    h.Level = r.I8();
    return h;
}

TBackdropHeader ReadBackdropHeader(const std::string& fileName, const Tworld& world) {
    uint8_t bytes[BackdropFileSize];
    size_t got;
    {
        // Read-only: reading needs no write access, so read-only backdrops open too.
        FileStream f(fileName, FileStream::Mode::Read);
        // A file of the older form gives only 48 bytes, so a count below 64 is no error here. The
        // parser is given the true count and fails if it needs more.
        got = f.ReadSome(bytes, sizeof bytes);
    }
    ByteReader r(bytes, got);
    return ParseBackdropHeader(r, world);
}

void WriteBackdropFile(const std::string& fileName, double topLeftY, double topLeftX, double bottomRightX,
                       double bottomRightY, int32_t minZoom, int32_t maxZoom, int8_t level) {
    ByteWriter w;
    w.Raw(kCurrentSignature, kSignatureSize);
    WriteF64(w, topLeftY);
    WriteF64(w, topLeftX);
    WriteF64(w, bottomRightX);
    WriteF64(w, bottomRightY);
    w.I32(minZoom);
    w.I32(maxZoom);
    w.I8(level);
    // The failure is only noted inside the handler. The warning is shown after it, when the stream
    // has been destroyed and the file closed.
    bool failed = false;
    try {
        // A new file appears whole; an old one takes the registration in one write.
        if (files::Exists(fileName) || !files::CreateWholeFile(fileName, w.bytes.data(), w.bytes.size())) {
            FileStream f(fileName, FileStream::Mode::ReadWrite);
            f.Seek(0);
            f.Write(w);
            f.Flush();
        }
    } catch (const EStreamError&) {
        failed = true;
    }
    if (failed) WarnAndAbort("Cannot write to this Tessany backdrop file");
}

std::unique_ptr<tsy::Bitmap> LoadBackdropPicture(const std::string& fileName) {
    // A picture that cannot be read, or is too large to be real, is named and left out; the
    // layer stays without one.
    std::string picture;
    // The name is declared outside the try block so that the handler can tell which picture
    // failed.
    try {
        picture = files::FindSibling(fileName, ".BMP");
        if (!picture.empty()) {
            // A ".BMP" sibling settles the choice: when it yields no bitmap the result is an empty
            // one, and the ".GIF" is not tried.
            if (auto bitmap = ReadBmpFile(picture)) return bitmap;
            return std::make_unique<tsy::Bitmap>();
        }
        auto bitmap = std::make_unique<tsy::Bitmap>();
        picture = files::FindSibling(fileName, ".GIF");
        if (!picture.empty())
            DecodeGifToBitmap(picture, *bitmap); // keeps what decoded; the code is not shown
        return bitmap;
    } catch (const EError& e) {
        Warn(ErrorMessage(InFile(e, picture)));
        return std::make_unique<tsy::Bitmap>();
    }
}

} // namespace tsy
