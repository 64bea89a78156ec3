#include "shell/Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMdiArea>
#include <QPointer>
#include <QMdiSubWindow>
#include <QMetaMethod>
#include <QWindow>
#include <algorithm>

#include "controls/FramePlacement.h"
#include "links/LinkDatabase.h"
#include "mapwindow/Map.h"
#include "notes/MDIEdit.h"
#include "player/PlayerControl.h"
#include "player/PlayerHost.h"
#include "platform/Errors.h"
#include "platform/qt/Application.h"
#include "platform/qt/Colors.h"
#include "platform/qt/Text.h"
#include "shell/MainState.h"
#include "shell/UserSettings.h"
#include "world/WorldGrid.h"

namespace tsy {

namespace {
constexpr Color32 clAppWorkSpace = -13;

// Tools 0, 4, 5, 6, 7 and 9 select or draw; the style palette comes up with them.
bool ToolUsesStyles(int tool) {
    return tool == 0 || tool == 4 || tool == 5 || tool == 6 || tool == 7 || tool == 9;
}
} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), mdi_(new QMdiArea(this)), palettes_(std::make_unique<TPalettes>()) {
    setObjectName("MainForm");
    setWindowTitle("Tessany");
    setAttribute(Qt::WA_AlwaysShowToolTips);

    shell::ToolsShown = true;
    shell::PaletteShown = true;
    shell::ClipObject.reset();
    shell::DrawGridStep = 6;
    GridColour = settings::StoredGridColour(GridColour);
    recorder::Install(&history_);

    mdi_->setBackground(ToQColor(clAppWorkSpace));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        // The area reports no window while another top-level window has the focus; the
        // current frame stays what the menus and the speed bar follow.
        DocumentChanged(ActiveDocument());
    });
    connect(qApp, &QApplication::focusChanged, this, [this] { ActiveFormChange(); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { ActiveFormChange(); });
    Factory.NoteWindow = [](TMainForm& form) -> QWidget* {
        return OpenNoteWindow(form, nullptr, shell::NoteFileName, shell::NoteNumber, shell::NewNoteMode);
    };
    Factory.ImageWindow = [](TMainForm& form, const std::string& fileName) -> QWidget* {
        return OpenImageWindow(form, fileName);
    };
    Factory.PrintNote = PrintNoteWindow;
    CreatePlayerDisplay();
    CreateCommands();
    resize(1024, 720);
    MarkWorldSaved();
}

TMainForm::~TMainForm() {
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(mdi_, nullptr, this, nullptr);
    // The document windows go before the world and host they use; frames the area no longer
    // lists (a window being closed) are children all the same.
    QList<QPointer<QMdiSubWindow>> frames;
    for (QMdiSubWindow* frame : mdi_->findChildren<QMdiSubWindow*>())
        frames.append(frame);
    for (const QPointer<QMdiSubWindow>& frame : frames)
        delete frame.data();
    currentMap_ = nullptr;
    shell::DeleteTempWorldFiles();
    shell::ClipObject.reset();
    shell::PendingLink.reset();
    if (recorder::Installed() == &history_) recorder::Install(nullptr);
}

void TMainForm::closeEvent(QCloseEvent* e) {
    // Leaving the program closes the documents as the user would, so a note window can ask
    // whether to save; a refusal keeps the program running.
    if (!Guarded([this] {
            AskToSaveChangedWorld();
            CloseDocumentWindows();
        })) {
        e->ignore();
        return;
    }
    if (!mdi_->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    palettes_->HideTools();
    palettes_->HideStyles();
    SaveFrameSettings();
    e->accept();
}

QList<QMdiSubWindow*> TMainForm::DocumentFrames() const {
    QList<QMdiSubWindow*> list = mdi_->subWindowList(QMdiArea::StackingOrder);
    std::reverse(list.begin(), list.end());
    return list;
}

QMdiSubWindow* TMainForm::ActiveDocument() const {
    return mdi_->currentSubWindow();
}

QWidget* TMainForm::DocumentOf(const QMdiSubWindow* frame) {
    return frame ? frame->widget() : nullptr;
}

TMapper* TMainForm::MapperOf(const QMdiSubWindow* frame) {
    return qobject_cast<TMapper*>(DocumentOf(frame));
}

std::vector<TMapper*> TMainForm::MapWindows() const {
    std::vector<TMapper*> maps;
    for (QMdiSubWindow* frame : DocumentFrames())
        if (TMapper* m = MapperOf(frame)) maps.push_back(m);
    return maps;
}

QMdiSubWindow* TMainForm::AddDocumentWindow(QWidget* window, QSize clientSize) {
    // The frame fits around the size the window gave itself (or asks for).
    if (!clientSize.isValid())
        clientSize = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    QMdiSubWindow* frame = mdi_->addSubWindow(window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle(window->windowTitle());
    connect(window, &QWidget::windowTitleChanged, frame, &QWidget::setWindowTitle);
    if (auto* map = qobject_cast<TMapper*>(window))
        connect(map, &TMapper::CaptionChanged, frame, &QWidget::setWindowTitle);
    frame->show();
    if (clientSize.isValid()) {
        clientSize = WithinScreen(clientSize, this);
        const QMargins m = frame->contentsMargins();
        frame->resize(clientSize.width() + m.left() + m.right(), clientSize.height() + m.top() + m.bottom());
    }
    // The area found a free place for the frame's first, smaller size; the grown frame is
    // pulled back so that it is seen whole where it fits.
    KeepFrameInside(frame);
    mdi_->setActiveSubWindow(frame);
    return frame;
}

TMapper* TMainForm::NewMapWindow() {
    TMapperParams params;
    const QSize area = mdi_->viewport()->size();
    params.ClientWidth = std::max(200, area.width() * 3 / 4);
    params.ClientHeight = std::max(150, area.height() * 3 / 4);
    auto* map = new TMapper(*this, params);
    AddDocumentWindow(map, QSize(params.ClientWidth, params.ClientHeight));
    map->UpdateCaption();
    return map;
}

std::vector<TWorldWindow*> TMainForm::DocumentWindows() {
    std::vector<TWorldWindow*> windows;
    for (QMdiSubWindow* frame : DocumentFrames())
        if (auto* w = dynamic_cast<TWorldWindow*>(DocumentOf(frame))) windows.push_back(w);
    return windows;
}

void TMainForm::CloseDocumentWindows() {
    const QList<QMdiSubWindow*> frames = DocumentFrames();
    // Every window that may refuse is asked before any closes, so that a refusal leaves
    // the world and all its windows as they were.
    for (QMdiSubWindow* frame : frames) {
        QWidget* w = DocumentOf(frame);
        if (!w || w->metaObject()->indexOfMethod(CloseQueryMethod) < 0) continue;
        bool mayClose = true;
        QMetaObject::invokeMethod(w, "CloseQuery", Qt::DirectConnection, Q_RETURN_ARG(bool, mayClose));
        if (!mayClose) throw EAbort();
    }
    for (QMdiSubWindow* frame : frames) {
        if (QWidget* w = DocumentOf(frame)) w->setProperty(CloseQueriedProperty, true);
        if (!frame->close()) {
            if (QWidget* w = DocumentOf(frame)) w->setProperty(CloseQueriedProperty, QVariant());
            throw EAbort();
        }
        // Gone at once, so that the windows of the next world start from an empty frame.
        mdi_->removeSubWindow(frame);
        delete frame;
    }
}

TWorldWindow* TMainForm::CreateDocumentWindow(const TWindowData& data) {
    if (const auto* map = std::get_if<TMapWindowData>(&data)) {
        TMapper* mapper = NewMapWindow();
        mapper->LoadViewState(*map);
        mapper->UpdateCaption();
        mapper->InvalidateAll();
        return mapper;
    }
    QWidget* w = nullptr;
    if (const auto* note = std::get_if<TNoteWindowData>(&data)) {
        shell::NoteFileName = note->FileName;
        shell::NoteNumber = note->NoteNumber;
        shell::NewNoteMode = false;
        if (Factory.NoteWindow) w = Factory.NoteWindow(*this);
    } else if (const auto* image = std::get_if<TImageWindowData>(&data)) {
        if (Factory.ImageWindow) w = Factory.ImageWindow(*this, image->FileName);
    }
    if (!w) return nullptr;
    AddDocumentWindow(w);
    return dynamic_cast<TWorldWindow*>(w);
}

void TMainForm::MapperActivated(TMapper* mapper) {
    currentMap_ = mapper;
}

void TMainForm::MapperDeactivated(TMapper*) {}

void TMainForm::MapperClosed(TMapper* mapper) {
    if (currentMap_ == mapper) currentMap_ = nullptr;
}

void TMainForm::SetPalettes(std::unique_ptr<TPalettes> palettes) {
    palettes_ = palettes ? std::move(palettes) : std::make_unique<TPalettes>();
}

void TMainForm::ActiveFormChange() {
    QWidget* active = QApplication::activeWindow();
    if (active == this) {
        QMdiSubWindow* frame = ActiveDocument();
        active = frame ? DocumentOf(frame) : static_cast<QWidget*>(this);
    }
    ActiveFormChangeTo(active);
}

void TMainForm::ActiveFormChangeTo(QWidget* active) {
    TPalettes& pal = *palettes_;
    if (!active) {
        pal.HideTools();
        pal.HideStyles();
        return;
    }
    if (qobject_cast<TMapper*>(active)) {
        if (!shell::ToolsShown || pal.ToolsVisible()) return;
        pal.ShowTools();
        if (shell::PaletteShown && ToolUsesStyles(pal.CurrentTool())) pal.ShowStyles();
        return;
    }
    if (active == this || active->inherits("tsy::TEditForm") || active->inherits("tsy::TImager")) {
        pal.HideTools();
        pal.HideStyles();
    }
    // A palette, a dialog or any other window changes nothing.
}

} // namespace tsy
