// The image window.
#include "images/Imager.h"

#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <exception>

#include "controls/FramePlacement.h"
#include "images/GifDecoder.h"
#include "images/ImageHost.h"
#include "images/Regdlg.h"
#include "platform/BmpFile.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "platform/qt/Application.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/Text.h"
#include "world/Backdrop.h"
#include "world/World.h"

namespace tsy {

namespace {

// The main window finds a document's menus by this property (their group number).
constexpr const char* GroupProperty = "GroupIndex";

// Copies row by row through both ScanLine calls, so neither side's row padding or storage order
// matters. Format_ARGB32 takes 4 bytes a pixel, which is where the width * 4 comes from. The image
// owns its pixels and stays valid after b has gone.
QImage ImageFromBitmap(const Bitmap& b) {
    QImage image(b.Width(), b.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < b.Height(); ++y)
        std::memcpy(image.scanLine(y), b.ScanLine(y), static_cast<size_t>(b.Width()) * 4);
    return image;
}

} // namespace

// The longer side gets WorldMax and the other is scaled by the ratio of the sides: 800 x 400 gives
// the full width and half of WorldMax as the bottom, 400 x 800 the reverse. A square picture takes
// the last return, where the ratio is 1. Negative sizes count as 0.
TLongRect DefaultBackdropCorners(int width, int height) {
    const uint32_t w = static_cast<uint32_t>(std::max(width, 0));
    const uint32_t h = static_cast<uint32_t>(std::max(height, 0));
    // Without this case the last return would divide by zero; past it, the side used as divisor is
    // at least 1.
    if (w == 0 && h == 0) return {0, 0, WorldMax, WorldMax};
    if (w > h) return {0, 0, WorldMax, static_cast<int32_t>(MulDivRound(WorldMax, h, w))};
    return {0, 0, static_cast<int32_t>(MulDivRound(WorldMax, w, h)), WorldMax};
}

// picture_ starts as an empty Bitmap, not a null pointer, because sizeHint, ShowPicture and the
// menu commands read it without a test.
TImager::TImager(TImageHost& host, QWidget* parent)
    : QWidget(parent), host_(host), picture_(std::make_unique<Bitmap>()) {
    setObjectName("Imager");
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName("ScrollBox");
    // The label keeps the size ShowPicture gives it. If the scroll area could resize it, the label
    // would follow the viewport and not the picture.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox->setBackgroundRole(QPalette::Dark);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    Image = new QLabel;
    Image->setObjectName("Image");
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image->resize(0, 0);
    ScrollBox->setWidget(Image);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox);
    CreateMenus();
}

TImager::~TImager() = default;

// The menus are children of the window itself, which is where the main window looks for them, and
// they go when the window goes.
void TImager::CreateMenus() {
    editMenu_ = new QMenu("&Edit", this);
    editMenu_->setObjectName("Edit1");
    editMenu_->setProperty(GroupProperty, 1);
    copyAct_ = editMenu_->addAction("&Copy");
    copyAct_->setObjectName("Copy1");
    copyAct_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(copyAct_, &QAction::triggered, this, [this] { Guarded([this] { Copy1Click(); }); });
    // Nothing can be pasted into a picture shown from its file.
    pasteAct_ = editMenu_->addAction("&Paste");
    pasteAct_->setObjectName("Paste1");
    pasteAct_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    pasteAct_->setEnabled(false);

    layerMenu_ = new QMenu("&Layer", this);
    layerMenu_->setObjectName("Layer1");
    layerMenu_->setProperty(GroupProperty, 2);
    registerAct_ = layerMenu_->addAction("&Register as backdrop...");
    registerAct_->setObjectName("Registerasbackdrop1");
    connect(registerAct_, &QAction::triggered, this,
            [this] { Guarded([this] { RegisterAsBackdrop1Click(); }); });
}

// These numbers must match the GroupIndex properties set in CreateMenus.
std::vector<std::pair<int, QMenu*>> TImager::Menus() const {
    return {{1, editMenu_}, {2, layerMenu_}};
}

// The name and caption are set before the file is read, so they hold even when reading throws. An
// empty name skips loading and shows an empty window.
void TImager::OpenPicture(const std::string& fileName) {
    fileName_ = fileName;
    setWindowTitle(FromFileName(fileName));
    picture_ = std::make_unique<Bitmap>();
    if (!fileName.empty()) {
        try {
            if (files::SameText(files::FileExt(fileName), ".BMP")) {
                picture_ = ReadBmpFile(fileName);
            } else {
                // The decoder's recorded faults are not reported: what it decoded is shown.
                auto decoded = std::make_unique<Bitmap>();
                DecodeGifToBitmap(fileName, *decoded);
                picture_ = std::move(decoded);
            }
        } catch (...) {
            // The label is cleared as well as the picture before the error goes on to the caller;
            // OpenImageWindow is the one that shows it.
            picture_ = std::make_unique<Bitmap>();
            ShowPicture();
            throw;
        }
    }
    ShowPicture();
}

// Must follow each change of picture_, since the label shows its own pixmap and does not look at
// the bitmap again.
void TImager::ShowPicture() {
    if (picture_->Empty()) {
        Image->clear();
        Image->resize(0, 0);
    } else {
        Image->setPixmap(QPixmap::fromImage(ImageFromBitmap(*picture_)));
        // The scroll area leaves the label's size alone, so it is set here; the scroll bars depend
        // on it.
        Image->resize(picture_->Width(), picture_->Height());
    }
    update();
}

QSize TImager::sizeHint() const {
    // Room for the whole picture within reason; the scroll bars show the rest.
    const int frame = 2 * ScrollBox->frameWidth();
    // With a frame of 1 pixel on each side, a 1000 x 100 picture asks for 1002 x 102 and gets 640
    // x 150.
    const int w = std::clamp(picture_->Width() + frame, 200, 640);
    const int h = std::clamp(picture_->Height() + frame, 150, 480);
    return {w, h};
}

void TImager::Copy1Click() {
    if (!picture_->Empty()) CopyBitmapToClipboard(*picture_);
}

// The layer joins the world first, and its file is written only once the world has accepted it. A
// failure after that takes the layer out again, so the world does not keep a layer whose file
// could not be written or read back.
void TImager::RegisterAsBackdrop1Click() {
    if (picture_->Empty()) {
        Warn("The picture is empty and cannot be registered as a backdrop");
        return;
    }
    Tworld& world = host_.World();
    const TLongRect corners = DefaultBackdropCorners(picture_->Width(), picture_->Height());
    // The dialog works in user coordinates, so the proposed world corners are converted first.
    const auto [tlx, tly] = world.UserFromWorld(corners.Left, corners.Top);
    const auto [brx, bry] = world.UserFromWorld(corners.Right, corners.Bottom);
    TRegisterDlg dlg(tlx, tly, brx, bry, this);
    dlg.OnHelp = [this] { host_.ShowHelpTopic("registerdlg"); };
    if (TRegisterDlg::Run(dlg) != QDialog::Accepted) return;
    const TRegistration v = dlg.Values;

    // An existing backdrop file beside the picture is written over whatever the case of its
    // extension; a new one gets ".LYB".
    std::string name = files::FindSibling(fileName_, ".LYB");
    if (name.empty()) name = files::ChangeExt(fileName_, ".LYB");

    auto layer = std::make_unique<TBackdropLayer>(name, world);
    // AddLayer takes over the ownership, so this pointer is kept for filling in the layer
    // afterwards. It may be used only after the count check below has shown that the layer was
    // accepted.
    TBackdropLayer* backdrop = layer.get();
    backdrop->Level = static_cast<int8_t>(v.Level);
    // An unchanged count after AddLayer is how a refused layer is recognised.
    const int count = world.MapLayers.Count();
    world.AddLayer(name, std::move(layer));
    // Already part of the world: the warning has been shown and the file stays as it was.
    if (world.MapLayers.Count() == count) return;
    try {
        WriteBackdropFile(name, v.TopLeftY, v.TopLeftX, v.BottomRightX, v.BottomRightY, backdrop->MinZoom,
                          backdrop->MaxZoom, backdrop->Level);
        // The layer takes its corners, zoom limits and level from the file just written, so it
        // matches what reading that file gives and not the dialog's user coordinates.
        const TBackdropHeader h = ReadBackdropHeader(name, world);
        backdrop->TopLeftX = h.TopLeftX;
        backdrop->TopLeftY = h.TopLeftY;
        backdrop->BottomRightX = h.BottomRightX;
        backdrop->BottomRightY = h.BottomRightY;
        backdrop->MinZoom = h.MinZoom;
        backdrop->MaxZoom = h.MaxZoom;
        backdrop->Level = h.Level;
    } catch (...) {
        // The layer went last and no window displays it yet: taking it out moves nothing
        // and leaves the drawing layer as it was.
        const int i = world.MapLayers.IndexOfObject(backdrop);
        if (i >= 0) world.MapLayers.Delete(i);
        throw;
    }
    host_.RepaintMapWindows();
}

TWindowPlacement TImager::WindowPlacement() const { return FramePlacement(this); }

void TImager::SetWindowPlacement(const TWindowPlacement& p) { SetFramePlacement(this, p); }

// A widget can receive more than one close event, and closed_ makes the host hear of the first
// accepted one only. It is set before the host is called, so a close arriving during that call
// does nothing more. The picture is dropped here, but fileName_ stays because the host finds the
// layer by it.
void TImager::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    if (!e->isAccepted() || closed_) return;
    closed_ = true;
    picture_ = std::make_unique<Bitmap>();
    ShowPicture();
    host_.ImageWindowClosed(fileName_);
}

// Returns a window even when loading fails. With a null parent, the caller has to give it an
// owner.
QWidget* OpenImageWindow(TImageHost& host, const std::string& fileName, QWidget* parent) {
    auto* window = new TImager(host, parent);
    try {
        window->OpenPicture(fileName);
    } catch (...) {
        // The window stays, empty, under the picture's name.
        ShowException(std::current_exception());
    }
    return window;
}

} // namespace tsy
