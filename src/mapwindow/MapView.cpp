// The map window's view: conversions, the initial view, zoom, centre, scrolling, previous and
// original views, the world file record and the status line.
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "mapwindow/ToolState.h"
#include "mapwindow/MapHost.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/System.h"
#include "platform/qt/Text.h"
#include "world/World.h"

namespace tsy {

namespace {

// Saturates at the 32-bit ends, so a result far outside the world stays on its own side instead of
// wrapping to the other.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

// Degrees run anticlockwise from the right; screen y grows downwards, hence a.y - c.y. atan covers
// just half the circle, so the sign of dx picks the other half: from (0,0) to (10,10) t is -45 and
// the result 315. A level line to the right gives 360, not 0, and two equal points give 90.
double SegmentAngle(ScreenPoint a, ScreenPoint c) {
    const int dx = c.x - a.x;
    const int dy = c.y - a.y;
    if (dx == 0) return dy > 0 ? 270.0 : 90.0;
    const double t = std::atan(static_cast<double>(a.y - c.y) / dx) * 180.0 / M_PI;
    if (t > 0) return dx < 0 ? t + 180.0 : t;
    return dx > 0 ? t + 360.0 : t + 180.0;
}

std::string FormatNumber(double v, int decimals) {
    QLocale loc = QLocale::system();
    // The read-outs always group thousands, whatever the locale's own habit.
    loc.setNumberOptions(loc.numberOptions() & ~QLocale::OmitGroupSeparator);
    return ToCp1252(loc.toString(v, 'f', decimals));
}

void TMapper::InitNewView() {
    const Tworld& world = World();
    View = TViewTransform{};
    View.ScaleNum = std::max(width(), height());
    View.ScaleDen = 0;
    View.OriginX = View.OriginY = 0;
    View.Level = 0;
    PrevView = View;
    ExtraLevel = 0;
    DisplayedLayers = TDisplayedLayers{};
    for (int i = 0; i < world.MapLayers.Count() && i < 256; ++i) DisplayedLayers.Include(i);
    for (int i = world.MapLayers.Count() - 1; i >= 0; --i) {
        if (world.MapLayers.Objects(i)->Kind != lkMap) continue;
        TMapDatabase db(world.MapLayers.Strings(i), TMapDatabase::OpenMode::ReadOnly);
        const TLongRect e = db.Extent();
        db.Close();
        // Only the width counts; a layer's height never does.
        if (e.Left < WorldMax && static_cast<int64_t>(e.Right) - e.Left > View.ScaleDen) {
            View.ScaleDen = e.Right - e.Left;
            View.OriginX = e.Left;
            View.OriginY = e.Top;
        }
    }
    if (View.ScaleDen == 0) InitEmptyView();
}

void TMapper::InitEmptyView() {
    // Nothing to fit: a thousand of the world's units across, with the user coordinates'
    // origin in the corner where they grow from, rather than the whole world.
    const Tworld& world = World();
    const double across = std::abs(world.ScaleX) > 0 ? 1000.0 / std::abs(world.ScaleX) : WorldMax;
    View.ScaleDen = static_cast<int32_t>(std::clamp<double>(across, View.ScaleNum, WorldMax));
    const auto [x0, y0] = world.WorldFromUser(0, 0);
    const int64_t w = WorldLength(MapWidth(), View), h = WorldLength(MapHeight(), View);
    View.OriginX = Clamp32(world.ScaleX < 0 ? x0 - w : x0);
    View.OriginY = Clamp32(world.ScaleY < 0 ? y0 - h : y0);
}

void TMapper::ClampView() {
    if (View.ScaleDen > WorldMax) View.ScaleDen = WorldMax;
    // Shrinking a deeply zoomed window can round the scale down to nothing.
    if (View.ScaleDen < 1) View.ScaleDen = 1;
    if (View.OriginX < 0) View.OriginX = 0;
    if (View.OriginY < 0) View.OriginY = 0;
    const int64_t w = WorldLength(MapWidth(), View);
    const int64_t h = WorldLength(MapHeight(), View);
    if (View.OriginX > WorldMax - w) View.OriginX = Clamp32(WorldMax - w);
    if (View.OriginY > WorldMax - h) View.OriginY = Clamp32(WorldMax - h);
}

// Maps an origin of 0 to room, the distance the view can travel, onto 0 to ScrollRange; scPosition
// in Scroll does the reverse. With no room to travel the thumb stays at 0.
void TMapper::SetThumb(bool vertical, int32_t origin) {
    const int64_t e = WorldLength(vertical ? MapHeight() : MapWidth(), View);
    const int64_t room = WorldMax - e;
    // A loaded view is not clamped, so the thumb is held within the bar.
    int64_t pos = 0;
    if (room > 0) pos = (static_cast<int64_t>(ScrollRange) * origin + room / 2) / room;
    QScrollBar* bar = vertical ? VScrollbar : Hscrollbar;
    // Keeps the bar silent while it is set, so a thumb placed from the view is not reported back
    // as a scroll.
    const QSignalBlocker block(bar);
    const int p = static_cast<int>(std::clamp<int64_t>(pos, 0, ScrollRange));
    bar->setValue(p);
    bar->setSliderPosition(p);
}

void TMapper::UpdateScrollBars() {
    SetThumb(false, View.OriginX);
    SetThumb(true, View.OriginY);
}

void TMapper::ShowZoom() {
    // ScaleDen is the world width across ScaleNum pixels, so the read-out is that width in user
    // units and shrinks as the view zooms in.
    const double user = World().UserFromWorld(View.ScaleDen, 0).first;
    ZoomPanel->setText(FromCp1252(" Zoom: " + FormatNumber(user, 0) + " " + World().UnitAbbreviation()));
}

void TMapper::ShowCursor(int px, int py) {
    const TLongPoint w = ScreenToWorld(px, py);
    const auto [ux, uy] = World().UserFromWorld(w.X, w.Y);
    CoordsPanel->setText(FromCp1252(" x: " + FormatNumber(ux, 0) + ", y: " + FormatNumber(uy, 0)));
}

// With wholeLine the lengths between points[0..count-1] are summed, and fewer than two points give
// 0; the angle comes from a to c in both cases. The text takes the place of the zoom read-out
// until ShowZoom runs again.
void TMapper::ShowDistance(bool wholeLine, const ScreenPoint* points, int count, ScreenPoint a, ScreenPoint c) {
    auto segment = [](ScreenPoint p, ScreenPoint q) {
        const double dx = q.x - p.x, dy = q.y - p.y;
        // Rounded to whole pixels per segment, before the sum: three diagonal steps of one pixel
        // count 1 + 1 + 1 = 3, not 4.
        return static_cast<int64_t>(std::nearbyint(std::sqrt(dx * dx + dy * dy)));
    };
    int64_t d = 0;
    if (wholeLine) {
        for (int i = 1; i < count; ++i) d += segment(points[i - 1], points[i]);
    } else {
        d = segment(a, c);
    }
    const int64_t world = WorldLength(d, View);
    const double user = World().UserFromWorld(Clamp32(world), 0).first;
    const std::string text = " dist. = " + FormatNumber(user, 0) + " " + World().UnitAbbreviation() + ",  " +
                             FormatNumber(SegmentAngle(a, c), 1) + "\xB0";
    ZoomPanel->setText(FromCp1252(text));
}

void TMapper::UpdateCaption() {
    const Tworld& world = World();
    const int d = world.DrawingLayer;
    const bool drawing = d >= 0 && d < world.MapLayers.Count();
    const QString level = ", Level:" + QString::number(View.Level);
    // The layer's name as the file system has it.
    const QString text = drawing ? "Draw:" + FromFileName(files::FileName(world.MapLayers.Strings(d))) + level
                                 : "No drawing layer" + level;
    importAct_->setEnabled(drawing);
    setWindowTitle(text);
    emit CaptionChanged(text);
}

void TMapper::ZoomIn(ScreenPoint p, ScreenPoint r) {
    PrevView = View;
    const int x1 = std::min(p.x, r.x), x2 = std::max(p.x, r.x);
    const int y1 = std::min(p.y, r.y), y2 = std::max(p.y, r.y);
    // At one world unit per pixel or finer the view zooms no further. The test also keeps ScaleDen
    // positive below: a box covers at least 6 units and halving starts from 2 or more.
    if (View.ScaleDen > View.ScaleNum) {
        // A box of up to 5 pixels counts as a click.
        if (x2 - x1 > 5) {
            // Both corners are converted before View changes, since ScreenToWorld reads the
            // current origin and scale.
            const TLongPoint w1 = ScreenToWorld(x1, y1);
            const TLongPoint w2 = ScreenToWorld(x2, y2);
            View.OriginX = w1.X;
            View.OriginY = w1.Y;
            View.ScaleDen = w2.X - w1.X; // only the box width sets the scale
        } else {
            const int64_t cx = WorldLength(p.x, View) + View.OriginX;
            const int64_t cy = WorldLength(p.y, View) + View.OriginY;
            // Puts the clicked point in the centre of the halved view: half of the new width is a
            // quarter of the old. If the window spans 8000 units and the click is at 5000, the
            // origin becomes 3000 and the view covers 3000 to 7000. It has to come before the
            // scale is halved.
            View.OriginX = Clamp32(cx - WorldLength(ClientWidth(), View) / 4);
            View.OriginY = Clamp32(cy - WorldLength(ClientHeight(), View) / 4);
            View.ScaleDen /= 2;
        }
    }
    ClampView();
    ShowZoom();
    UpdateScrollBars();
    InvalidateAll();
    ToolActive = false;
}

void TMapper::ZoomOut(ScreenPoint p, ScreenPoint r) {
    PrevView = View;
    const int x1 = std::min(p.x, r.x), x2 = std::max(p.x, r.x);
    const int y1 = std::min(p.y, r.y);
    // 64-bit throughout: a small box at a far zoom asks for more than 32 bits of scale.
    int64_t den;
    int64_t ox, oy;
    if (x2 - x1 > 5) {
        // Shrinks the present view into the box: a window 800 pixels wide, a box of 200 and a
        // scale of 10000 give 40000.
        den = (static_cast<int64_t>(View.ScaleDen) * ClientWidth() + (x2 - x1) / 2) / (x2 - x1);
        const TViewTransform v{View.ScaleNum, Clamp32(den), 0, 0, 0};
        // Measured at the new scale, so that the old top left corner lands on the box's corner.
        ox = View.OriginX - WorldLength(x1, v);
        oy = View.OriginY - WorldLength(y1, v);
    } else {
        const int64_t cx = WorldLength(x1, View) + View.OriginX;
        const int64_t cy = WorldLength(y1, View) + View.OriginY;
        // The new view is twice as wide, so half of it is one old window width; that much before
        // the clicked point centres it.
        ox = cx - WorldLength(ClientWidth(), View);
        oy = cy - WorldLength(ClientHeight(), View);
        den = static_cast<int64_t>(View.ScaleDen) * 2;
    }
    if (den > WorldMax) den = WorldMax;
    // Zooming out ends no finer than one world unit per pixel, even when the view was finer
    // before.
    if (den < View.ScaleNum) den = View.ScaleNum;
    View.ScaleDen = static_cast<int32_t>(den);
    View.OriginX = Clamp32(ox);
    View.OriginY = Clamp32(oy);
    ClampView();
    ShowZoom();
    UpdateScrollBars();
    InvalidateAll();
    ToolActive = false;
}

void TMapper::CentreAt(int x, int y) {
    // The distance from the window's centre may have either sign. The scale and PrevView are left
    // as they are.
    View.OriginX = Clamp32(View.OriginX + WorldLength(x - ClientWidth() / 2, View));
    View.OriginY = Clamp32(View.OriginY + WorldLength(y - ClientHeight() / 2, View));
    ClampView();
    InvalidateAll();
}

void TMapper::PreviousView() {
    if (PrevView.ScaleDen > 0) {
        const TViewTransform back = PrevView;
        PrevView = View;
        ReturnToView(back);
    } else {
        host_.PerformBackJump();
    }
}

void TMapper::RestoreOriginal() { ReturnToView(OrigView); }

void TMapper::ReturnToView(const TViewTransform& v) {
    // Another level is entered as the level commands enter it, before the scale and origin
    // change, so that pending node edits are saved in the view they were made in.
    SetLevel(v.Level);
    View = v;
    ShowZoom();
    InvalidateAll();
}

void TMapper::Scroll(bool vertical, TScrollCode code, int pos) {
    EndMeasuring();
    const TViewTransform before = View;
    int32_t& o = vertical ? View.OriginY : View.OriginX;
    const int size = vertical ? MapHeight() : MapWidth();
    const int64_t e = WorldLength(size, View);
    switch (code) {
    case TScrollCode::scLineUp: ScrollByPixels(vertical, -8); break;
    case TScrollCode::scLineDown: ScrollByPixels(vertical, 8); break;
    case TScrollCode::scPageUp: ScrollByPixels(vertical, -(size / 8 * 8)); break;
    case TScrollCode::scPageDown: ScrollByPixels(vertical, size / 8 * 8); break;
    case TScrollCode::scPosition:
        o = Clamp32((std::max<int64_t>(0, WorldMax - e) * std::clamp(pos, 0, int(ScrollRange)) + ScrollRange / 2) /
                    ScrollRange);
        MoveGesture(before);
        InvalidateAll();
        break;
    case TScrollCode::scTop:
        o = 0;
        MoveGesture(before);
        InvalidateAll();
        break;
    case TScrollCode::scBottom:
        o = Clamp32(WorldMax - e);
        MoveGesture(before);
        InvalidateAll();
        break;
    case TScrollCode::scTrack:
    case TScrollCode::scEndScroll: return;
    }
    SetThumb(vertical, o);
    if (Selected) RecomputeSelection();
}

void TMapper::EndMeasuring() {
    // The measured path is held in window pixels, which a moving view leaves behind; taken
    // away first, it cannot be drawn back over the map where it no longer is.
    if (ToolActive && tools::Tool == tcDistance) EndTool();
}

// d < 0 towards the start, d > 0 towards the end.
void TMapper::ScrollByPixels(bool vertical, int d) {
    EndMeasuring();
    const TViewTransform before = View;
    int32_t& o = vertical ? View.OriginY : View.OriginX;
    const int64_t e = WorldLength(vertical ? MapHeight() : MapWidth(), View);
    const int64_t n = static_cast<int64_t>(o) + WorldLength(d, View);
    if (n < 0) {
        o = 0;
        MoveGesture(before);
        InvalidateAll();
    } else if (n > WorldMax - e) {
        o = Clamp32(WorldMax - e);
        MoveGesture(before);
        InvalidateAll();
    } else {
        o = static_cast<int32_t>(n);
        // The gesture's inverted pixels move with the map's.
        if (vertical) ShiftGesture(0, -d);
        else ShiftGesture(-d, 0);
        if (vertical) ShiftMapArea(0, -d);
        else ShiftMapArea(-d, 0);
    }
}

void TMapper::OnScrollAction(bool vertical, int action) {
    QScrollBar* bar = vertical ? VScrollbar : Hscrollbar;
    const int keep = bar->value(); // the bar's own arithmetic is not used
    TScrollCode code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = TScrollCode::scLineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: code = TScrollCode::scLineDown; break;
    case QAbstractSlider::SliderPageStepSub: code = TScrollCode::scPageUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = TScrollCode::scPageDown; break;
    case QAbstractSlider::SliderToMinimum: code = TScrollCode::scTop; break;
    case QAbstractSlider::SliderToMaximum: code = TScrollCode::scBottom; break;
    default: return; // tracking; the release reports the position
    }
    // Takes back the step the bar has proposed before Scroll sets the thumb from the view;
    // otherwise the bar would add its own step.
    bar->setSliderPosition(keep);
    Scroll(vertical, code);
}

void TMapper::WheelOverScrollBar(bool vertical, const QWheelEvent& e) {
    // Turned away from the user (or tilted left) the wheel scrolls towards the start, a
    // notch at a time in the user's number of lines; a fine wheel's steps add up to notches.
    const QPoint a = e.angleDelta();
    int delta = a.y() != 0 ? a.y() : a.x();
    if (e.inverted()) delta = -delta;
    wheelRest_ += delta;
    const int notches = wheelRest_ / QWheelEvent::DefaultDeltasPerStep;
    wheelRest_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    const int lines = std::abs(notches) * std::max(1, QApplication::wheelScrollLines());
    for (int i = 0; i < lines; ++i) Scroll(vertical, notches > 0 ? TScrollCode::scLineUp : TScrollCode::scLineDown);
}

// Derives SelRect afresh from the object's world bounds. The name and join rectangles are moved by
// the same shift and keep their size.
void TMapper::RecomputeSelection() {
    if (!SelObject) return;
    const TLongRect& b = SelObject->Entry.Bounds;
    const ScreenPoint tl = WorldToScreen(b.Left - View.OriginX, b.Top - View.OriginY, View);
    const ScreenPoint br = WorldToScreen(b.Right - View.OriginX, b.Bottom - View.OriginY, View);
    // Must be taken before SelRect is overwritten.
    const int dx = tl.x - SelRect.Left, dy = tl.y - SelRect.Top;
    SelRect = {tl.x, tl.y, br.x, br.y};
    SelNameRect = {SelNameRect.Left + dx, SelNameRect.Top + dy, SelNameRect.Right + dx, SelNameRect.Bottom + dy};
    if (NodeEditing) {
        // Nodes are read from index 1 on, hence the spare slots; the clamp on count keeps the copy
        // within the buffer. EditPoints itself starts at index 0.
        std::vector<ScreenPoint> buffer(MaxNodes + 2);
        int count = 0;
        SelObject->GetScreenNodes(View, buffer.data(), count);
        count = std::clamp(count, 0, MaxNodes + 1);
        EditPoints.assign(buffer.begin() + 1, buffer.begin() + 1 + count);
    }
    if (JoinMarked) JoinRect = {JoinRect.Left + dx, JoinRect.Top + dy, JoinRect.Right + dx, JoinRect.Bottom + dy};
}

TMapWindowData TMapper::SaveViewState() {
    TMapWindowData d;
    d.View = View;
    d.DisplayedLayers = DisplayedLayers.Bits;
    // Saving also makes this the view that RestoreOriginal returns to.
    OrigView = View;
    return d;
}

void TMapper::LoadViewState(const TMapWindowData& data) {
    // Outside input: a scale that is not positive would divide by zero in every conversion.
    if (data.View.ScaleNum <= 0 || data.View.ScaleDen <= 0) throw EFilerError::InvalidValue();
    View = data.View;
    ExtraLevel = View.Level;
    DisplayedLayers.Bits = data.DisplayedLayers;
    UpdateScrollBars();
    CurrentLevel = View.Level;
    OrigView = View;
    ShowZoom();
    InvalidateAll();
}

} // namespace tsy
