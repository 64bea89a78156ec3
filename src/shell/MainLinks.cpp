// Following links: the map window hands over the chosen link, and once its double click has
// been handled the main window opens the world, note, view or picture the link points to.
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "controls/FramePlacement.h"
#include "images/Imager.h"
#include "links/LinkDatabase.h"
#include "mapwindow/Map.h"
#include "notes/MDIEdit.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "platform/qt/Application.h"
#include "shell/Main.h"
#include "shell/MainState.h"

namespace tsy {

static_assert(TMainForm::FollowLinkMessage == QEvent::User);

std::vector<TNoteWindowInfo> TMainForm::OpenNoteWindows() {
    std::vector<TNoteWindowInfo> notes;
    for (QMdiSubWindow* frame : DocumentFrames())
        if (auto* note = qobject_cast<TEditForm*>(DocumentOf(frame)))
            notes.push_back({note->Caption(), note->NoteNumber, note->Topic(), note->NewNoteMode});
    return notes;
}

void TMainForm::PostFollowLink(const TLinkObj& link) {
    shell::PendingLink = std::make_unique<TLinkObj>(link);
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(FollowLinkMessage)));
}

void TMainForm::customEvent(QEvent* e) {
    if (e->type() == static_cast<QEvent::Type>(FollowLinkMessage)) {
        Guarded([this] { FollowPendingLink(); });
        return;
    }
    QMainWindow::customEvent(e);
}

void TMainForm::FollowPendingLink() {
    if (!shell::PendingLink) return;
    const TLinkObj link = *shell::PendingLink;
    shell::PendingLink.reset();

    std::string file;
    if (link.LinkKind != lnkView) {
        file = ResolveLayerFile(TargetName(link.Target));
        if (file.empty()) return;
    }
    switch (link.LinkKind) {
    case lnkWorld: {
        const std::string temp = files::MakeTemp("TSY");
        shell::TempWorldFiles.push_back({temp, shell::WorldFileName, LayerSearchPath, WorldChanged()});
        // A file that does not hold the world is no way back, nor is one when the world
        // stayed because a window refused to close.
        auto dropWayBack = [&temp] {
            shell::TempWorldFiles.pop_back();
            files::Delete(temp);
        };
        try {
            // Not SaveWorld: the world's own file still lacks what the temporary one holds.
            SaveWorldFile(temp, world_, this);
        } catch (...) {
            dropWayBack();
            throw;
        }
        bool letGo = false;
        try {
            OpenWorld(file, &letGo);
        } catch (const EAbort&) {
            if (!letGo) dropWayBack();
            throw;
        }
        break;
    }
    case lnkNote:
        PresentNote(file, link.Value);
        break;
    case lnkView: {
        const TViewPlacement p = TargetView(link.Target);
        TMapperParams params;
        params.Restored = true;
        params.View = p.View;
        const QSize size = WithinScreen(QSize(std::max<int>(1, p.Width), std::max<int>(1, p.Height)), this);
        params.ClientWidth = size.width();
        params.ClientHeight = size.height();
        auto* map = new TMapper(*this, params);
        std::copy(link.ViewLayers.begin(), link.ViewLayers.end(), map->DisplayedLayers.Bits.begin());
        AddDocumentWindow(map, QSize(params.ClientWidth, params.ClientHeight));
        map->SetWindowPlacement({0, p.Height, p.Width, p.Left, p.Top});
        // Fitting the frame to its stored size rescaled the view; the stored view holds.
        if (p.View.ScaleNum > 0 && p.View.ScaleDen >= p.View.ScaleNum) {
            map->View = p.View;
            map->ExtraLevel = p.View.Level;
            map->ClampView();
            map->OrigView = map->View;
            map->ShowZoom();
            map->UpdateScrollBars();
        }
        map->UpdateCaption();
        map->InvalidateAll();
        break;
    }
    case lnkImage:
        // A picture already open as a layer of the world comes to the front.
        if (world_.OtherLayers.IndexOf(file) >= 0) {
            for (QMdiSubWindow* frame : DocumentFrames())
                if (auto* image = qobject_cast<TImager*>(DocumentOf(frame));
                    image && files::SameText(image->FileName(), file)) {
                    MdiArea()->setActiveSubWindow(frame);
                    return;
                }
        }
        if (ShowImageWindow(file)) world_.AddLayer(file, std::make_unique<TImageLayer>());
        UpdateDrawingTools();
        break;
    default:
        break;
    }
}

} // namespace tsy
