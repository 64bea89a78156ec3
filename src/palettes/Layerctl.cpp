/*
 * Shows a modal dialog that edits the layers of the world: their order, zoom range, labels,
 * display and drawing layer. Each control writes its change straight into the world, the owning
 * map window or the layer's file, so no edits are held back until a button is pressed. The row
 * number in the list is also the index into MapLayers, and handlers find their layer through
 * SelectedLayer. Because filling the controls also raises list signals, loading_ mutes the row
 * handler while that happens. Execute is the way in: it runs the dialog and afterwards repaints
 * the map windows.
 */
#include "palettes/Layerctl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/numedit.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/BackdropLooks.h"
#include "mapwindow/Map.h"
#include "palettes/PaletteHost.h"
#include "platform/Dialogs.h"
#include "platform/qt/Application.h"
#include "platform/qt/Text.h"
#include "world/World.h"

namespace tsy {

namespace {

// A label font's height is in logical units at 96 pixels per inch; the dialog speaks points.
Font DialogFontOf(const TLayerFont& f) {
    // The sign is dropped, so a positive and a negative height give the same size. Adding 48
    // before dividing by 96 rounds to the nearest point: height -13 gives (936 + 48) / 96 = 10. A
    // height of 0 would give 0 points, which the lower bound raises to 1. Widening to int first
    // keeps abs in range for -32768.
    const int h = std::abs(static_cast<int>(f.Height));
    return Font{f.Name, std::max(1, (h * 72 + 48) / 96), f.Style, f.Color};
}

// The reverse of DialogFontOf, rounding to the nearest unit: 10 points give (960 + 36) / 72 = 13,
// stored as -13. The clamp keeps the height from becoming 0 and lets it fit in 16 bits.
TLayerFont LayerFontOf(const Font& f) {
    TLayerFont l;
    l.Name = f.Name;
    // Negative: the height of the characters, as a point size gives it.
    l.Height = static_cast<int16_t>(-std::clamp((f.Size * 96 + 36) / 72, 1, 32767));
    l.Style = f.Style;
    l.Color = f.Color;
    return l;
}

} // namespace

TLayerControl::TLayerControl(TMapper& owner, TPaletteHost& host, QWidget* parent)
    : QDialog(parent ? parent : &owner), owner_(owner), host_(host) {
    setObjectName("LayerControl");
    setWindowTitle("Layer Control");
    setModal(true);
    CreateControls();
}

Tworld& TLayerControl::World() const { return host_.World(); }

void TLayerControl::CreateControls() {
    Layerlist = new QListWidget(this);
    Layerlist->setObjectName("Layerlist");
    Layerlist->setSelectionMode(QAbstractItemView::SingleSelection);
    Layerlist->setMinimumSize(300, 120);

    UpArrow = new QToolButton(this);
    UpArrow->setObjectName("UpArrow");
    UpArrow->setArrowType(Qt::UpArrow);
    UpArrow->setToolTip("Move selected layer up display order");
    DownArrow = new QToolButton(this);
    DownArrow->setObjectName("DownArrow");
    DownArrow->setArrowType(Qt::DownArrow);
    DownArrow->setToolTip("Move selected layer down display order");
    for (QToolButton* b : {UpArrow, DownArrow}) b->setFixedSize(26, 26);

    auto zoomField = [this](const char* name, const char* hint) {
        auto* z = new TNumberEdit(this);
        z->setObjectName(name);
        z->SetEntryRequired(TNumberEditType::floatingpointvalue);
        z->SetDisplayFormat("0.;(0.)");
        z->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        z->setToolTip(hint);
        z->setFixedWidth(110);
        return z;
    };
    ZoomLower = zoomField("ZoomLower", "Enter lowest zoom at which layer becomes visible");
    ZoomUpper = zoomField("ZoomUpper", "Enter highest zoom at which layer is visible");

    AutolabelCheck = new QCheckBox("Auto-label layer?", this);
    AutolabelCheck->setObjectName("AutolabelCheck");
    AutolabelCheck->setToolTip("Label all named objects?");
    LabelBtn = new QPushButton("Label Font", this);
    LabelBtn->setObjectName("LabelBtn");
    LabelBtn->setToolTip("Setup font for auto-labels in this layer");
    LabelBtn->setAutoDefault(false);
    DisplayCheck = new QCheckBox("Display in current mapper?", this);
    DisplayCheck->setObjectName("DisplayCheck");
    DisplayCheck->setToolTip("Display this layer in mapper");
    DrawingCheck = new QCheckBox("Drawing Layer?", this);
    DrawingCheck->setObjectName("DrawingCheck");
    DrawingCheck->setToolTip("Make this layer drawing layer");
    SmoothCheck = new QCheckBox("Smooth magnified picture?", this);
    SmoothCheck->setObjectName("SmoothCheck");
    SmoothCheck->setToolTip("Blend the backdrop's pixels where it is drawn larger than it is (kept in your settings)");

    OKBtn = new QPushButton("Done", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setToolTip("Exit, not saved to file.");
    // Enter presses Done. The other push buttons give up auto-default, since in a dialog a focused
    // auto-default button would otherwise take over the Enter key.
    OKBtn->setDefault(true);
    Donesave = new QPushButton("Done && save", this);
    Donesave->setObjectName("Donesave");
    Donesave->setToolTip("Save the changes to current world file");
    Donesave->setAutoDefault(false);

    auto* order = new QVBoxLayout;
    auto* orderLabel = new QLabel("Change display order ", this);
    orderLabel->setWordWrap(true);
    orderLabel->setFixedWidth(70);
    order->addWidget(orderLabel);
    order->addWidget(UpArrow, 0, Qt::AlignHCenter);
    order->addWidget(DownArrow, 0, Qt::AlignHCenter);
    order->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(Layerlist, 1);
    top->addLayout(order);

    auto* zoom = new QHBoxLayout;
    zoom->addWidget(new QLabel("Display in zoom range  from: ", this));
    zoom->addWidget(ZoomLower);
    zoom->addWidget(new QLabel("to", this));
    zoom->addWidget(ZoomUpper);
    zoom->addStretch(1);

    auto* checks = new QGridLayout;
    checks->addWidget(AutolabelCheck, 0, 0);
    checks->addWidget(LabelBtn, 0, 1, Qt::AlignLeft);
    checks->addWidget(DisplayCheck, 1, 0);
    checks->addWidget(DrawingCheck, 2, 0);
    checks->addWidget(SmoothCheck, 3, 0);
    checks->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(Donesave);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(zoom);
    all->addLayout(checks);
    all->addSpacing(6);
    all->addLayout(buttons);

    // A click on the row that is already current changes no row, so itemClicked is needed as well
    // as currentRowChanged, which covers the keyboard. A click on another row may run the handler
    // twice, which is harmless because it just reloads the controls.
    connect(Layerlist, &QListWidget::itemClicked, this, [this] { LayerlistClick(); });
    connect(Layerlist, &QListWidget::currentRowChanged, this, [this] {
        if (!loading_) LayerlistClick();
    });
    connect(UpArrow, &QToolButton::clicked, this, [this] { Guarded([this] { UpArrowClick(); }); });
    connect(DownArrow, &QToolButton::clicked, this, [this] { Guarded([this] { DownArrowClick(); }); });
    ZoomLower->OnExit = [this] { Guarded([this] { ZoomLowerExit(); }); };
    ZoomUpper->OnExit = [this] { Guarded([this] { ZoomUpperExit(); }); };
    // The boxes are connected to clicked, not toggled: setChecked does not emit clicked, so
    // showing a layer's state in LayerlistClick never writes it back.
    connect(AutolabelCheck, &QCheckBox::clicked, this, [this] { AutolabelCheckClick(); });
    connect(LabelBtn, &QPushButton::clicked, this, [this] { LabelBtnClick(); });
    connect(DisplayCheck, &QCheckBox::clicked, this, [this] { DisplayCheckClick(); });
    connect(DrawingCheck, &QCheckBox::clicked, this, [this] { DrawingCheckClick(); });
    connect(SmoothCheck, &QCheckBox::clicked, this, [this] { SmoothCheckClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(Donesave, &QPushButton::clicked, this, [this] { Guarded([this] { DonesaveClick(); }); });
}

void TLayerControl::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

// Refills the list from the world each time the dialog is shown and starts at the first layer.
// With no layers the controls keep their state, and the handlers return early because
// SelectedLayer gives -1.
void TLayerControl::FormShow() {
    const Tworld& world = World();
    loading_ = true;
    Layerlist->clear();
    for (int i = 0; i < world.MapLayers.Count(); ++i) Layerlist->addItem(FromCp1252(world.MapLayers.Strings(i)));
    loading_ = false;
    if (Layerlist->count() > 0) {
        // The row signal is muted here and LayerlistClick called directly, so the controls load
        // once and even when the row does not change.
        loading_ = true;
        Layerlist->setCurrentRow(0);
        loading_ = false;
        LayerlistClick();
    }
    // Saving needs a world file that already has a name.
    Donesave->setEnabled(!host_.WorldFileName().empty());
}

// Returns -1 when there is no usable selection, and every caller must test for it. A list can have
// a current row that is not selected, so both are checked, and the row must also lie within
// MapLayers.
int TLayerControl::SelectedLayer() const {
    const int i = Layerlist->currentRow();
    if (i < 0 || i >= World().MapLayers.Count() || !Layerlist->item(i) || !Layerlist->item(i)->isSelected()) return -1;
    return i;
}

// Loads the selected layer into the controls and decides which of them apply to its kind. A
// backdrop has no label settings or drawing role here, while smoothing is for backdrops alone.
void TLayerControl::LayerlistClick() {
    const int i = SelectedLayer();
    if (i < 0) return;
    const Tworld& world = World();
    const auto* layer = static_cast<const TMapLayer*>(world.MapLayers.Objects(i));
    loading_ = true;
    const bool backdrop = layer->Kind == lkBackdrop;
    AutolabelCheck->setEnabled(!backdrop);
    LabelBtn->setEnabled(!backdrop);
    if (!backdrop) AutolabelCheck->setChecked(layer->AutoLabel);
    SmoothCheck->setEnabled(backdrop);
    // The smoothing setting is looked up by the layer's name, and only for a backdrop; other
    // layers show the box cleared.
    SmoothCheck->setChecked(backdrop && SmoothBackdrop(world.MapLayers.Strings(i)));
    DisplayCheck->setChecked(owner_.DisplayedLayers.Has(i));
    // Zooms are kept in world units and shown in user units. Only the first coordinate of the
    // conversion is used, with 0 passed for the second; StoreZoom converts back the same way.
    ZoomLower->SetValue(world.UserFromWorld(layer->MinZoom, 0).first);
    ZoomUpper->SetValue(world.UserFromWorld(layer->MaxZoom, 0).first);
    // New objects go into map layer files only; a backdrop cannot take them.
    DrawingCheck->setEnabled(!backdrop);
    DrawingCheck->setChecked(i == world.DrawingLayer);
    loading_ = false;
}

// Stores one end of the zoom range, the upper or the lower, for the selected layer. The two ends
// are not compared with each other.
void TLayerControl::StoreZoom(bool upper) {
    const int i = SelectedLayer();
    if (i < 0) return;
    Tworld& world = World();
    auto* layer = static_cast<TMapLayer*>(world.MapLayers.Objects(i));
    const TNumberEdit* field = upper ? ZoomUpper : ZoomLower;
    const int32_t zoom = world.WorldFromUser(static_cast<double>(field->Value()), 0).first;
    (upper ? layer->MaxZoom : layer->MinZoom) = zoom;
    // For other kinds the zoom lives in the world's layer entry alone. A map layer also carries it
    // in its own file, which is opened by the layer's name and updated now, independently of
    // saving the world.
    if (layer->Kind != lkMap) return;
    TMapDatabase db(world.MapLayers.Strings(i));
    if (upper) db.SetMaxZoom(zoom);
    else db.SetMinZoom(zoom);
    db.Dirty = true;
    db.Close();
}

void TLayerControl::ZoomLowerExit() { StoreZoom(false); }
void TLayerControl::ZoomUpperExit() { StoreZoom(true); }

void TLayerControl::AutolabelCheckClick() {
    const int i = SelectedLayer();
    if (i < 0) return;
    auto* layer = static_cast<TMapLayer*>(World().MapLayers.Objects(i));
    if (layer->Kind == lkBackdrop) return;
    layer->AutoLabel = AutolabelCheck->isChecked();
}

void TLayerControl::SmoothCheckClick() {
    const int i = SelectedLayer();
    if (i < 0 || World().MapLayers.Objects(i)->Kind != lkBackdrop) return;
    SetSmoothBackdrop(World().MapLayers.Strings(i), SmoothCheck->isChecked());
}

void TLayerControl::LabelBtnClick() {
    const int i = SelectedLayer();
    if (i < 0) return;
    auto* layer = static_cast<TMapLayer*>(World().MapLayers.Objects(i));
    Font f = DialogFontOf(layer->LabelFont);
    // Cancelling the font dialog leaves the layer's font untouched, including its exact height,
    // which would otherwise pass through rounding to points.
    if (!UI().ChooseFont(f)) return;
    layer->LabelFont = LayerFontOf(f);
}

void TLayerControl::DisplayCheckClick() {
    const int i = SelectedLayer();
    if (i < 0) return;
    // Display is a property of the map window that owns the dialog, so other windows keep their
    // own choice.
    if (DisplayCheck->isChecked()) owner_.DisplayedLayers.Include(i);
    else owner_.DisplayedLayers.Exclude(i);
}

void TLayerControl::DrawingCheckClick() {
    const int i = SelectedLayer();
    if (i < 0) return;
    Tworld& world = World();
    // Tests for lkMap, which is stricter than the enabling in LayerlistClick, where only a
    // backdrop is shut out. A layer of any other kind gets its check mark taken back.
    if (world.MapLayers.Objects(i)->Kind != lkMap) {
        DrawingCheck->setChecked(false);
        return;
    }
    // Clearing the box hands the role to FirstMapLayer. If that is this same layer, the role does
    // not move.
    if (DrawingCheck->isChecked()) world.DrawingLayer = static_cast<int16_t>(i);
    else if (world.DrawingLayer == i) world.DrawingLayer = world.FirstMapLayer();
    // The box tells the truth: a layer that stays the drawing layer stays checked.
    DrawingCheck->setChecked(world.DrawingLayer == i);
}

// Swaps layers i and i + 1, for both arrows. The caller must ensure that both exist. Everything
// that refers to a layer by index has to follow the swap: the list row, the drawing layer, each
// window's displayed set and the selection.
void TLayerControl::Exchange(int i) {
    Tworld& world = World();
    const int j = i + 1;
    // The drawing layer is remembered by name, since its index may change, and looked up again
    // after the move. An index outside the list leaves the name empty, and DrawingLayer is then
    // not touched.
    const std::string drawing = world.DrawingLayer >= 0 && world.DrawingLayer < world.MapLayers.Count()
                                    ? world.MapLayers.Strings(world.DrawingLayer)
                                    : std::string();
    // Must be read before the row is taken out, which can change the current row.
    const int selected = SelectedLayer();
    // Selections and node edits name their layer by index, which is about to change.
    for (TMapper* m : host_.MapWindows()) m->EndNodeEditing();
    // Between takeItem and Move the list and MapLayers disagree, so a row signal in that time
    // would load the wrong layer. takeItem passes ownership of the item to this code, and
    // insertItem gives it back to the list.
    loading_ = true;
    QListWidgetItem* item = Layerlist->takeItem(j);
    Layerlist->insertItem(i, item);
    world.MapLayers.Move(j, i);
    if (!drawing.empty()) world.DrawingLayer = static_cast<int16_t>(world.MapLayers.IndexOf(drawing));
    for (TMapper* m : host_.MapWindows()) {
        TDisplayedLayers& d = m->DisplayedLayers;
        // Both flags are read before either is written, or the second would see the first one's
        // new value. If layer 2 is shown and 3 is hidden, then after the swap 3 is shown and 2 is
        // hidden.
        const bool a = d.Has(i), b = d.Has(j);
        if (b) d.Include(i);
        else d.Exclude(i);
        if (a) d.Include(j);
        else d.Exclude(j);
    }
    // The selection stays with the layer the user moved. Moving row 3 up calls Exchange(2) and
    // selects 2; moving row 2 down also calls Exchange(2) but selects 3.
    const int now = selected == i ? j : i;
    Layerlist->setCurrentRow(now);
    loading_ = false;
    LayerlistClick();
}

void TLayerControl::UpArrowClick() {
    const int i = SelectedLayer();
    if (i <= 0) return;
    Exchange(i - 1);
}

void TLayerControl::DownArrowClick() {
    const int i = SelectedLayer();
    if (i < 0 || i >= World().MapLayers.Count() - 1) return;
    Exchange(i);
}

void TLayerControl::TakeTypedZoom() {
    // Leaving with Enter or a click on a button that takes no focus never leaves the field.
    for (TNumberEdit* z : {ZoomLower, ZoomUpper})
        if (z->hasFocus()) {
            // StoreZoom takes the field's Value, so the typed text has to be read into it first.
            z->ReadText();
            StoreZoom(z == ZoomUpper);
        }
}

void TLayerControl::OKBtnClick() {
    // Runs before accept, because hiding the dialog takes the focus that TakeTypedZoom looks for.
    Guarded([this] { TakeTypedZoom(); });
    accept();
}

void TLayerControl::DonesaveClick() {
    Guarded([this] { TakeTypedZoom(); });
    // accept hides the dialog but exec returns only after this handler does, so the dialog still
    // exists while the world is being saved.
    accept();
    host_.SaveWorld();
}

void TLayerControl::Execute(TMapper& owner, TPaletteHost& host) {
    {
        TLayerControl dlg(owner, host);
        dlg.exec();
    }
    // The inner block destroys the dialog first. Then all map windows are refreshed, whichever way
    // it was closed, because order, zoom and drawing layer belong to the shared world.
    for (TMapper* m : host.MapWindows()) {
        m->InvalidateAll();
        m->UpdateCaption();
    }
}

} // namespace tsy
