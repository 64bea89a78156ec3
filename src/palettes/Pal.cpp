/*
 * Carries style settings both ways between the palette's controls and the shared CurrentStyle. A
 * user's change runs a handler that writes one value into CurrentStyle and then calls Apply, which
 * restyles the selected object of the active map window. Refresh goes the other way and loads the
 * controls from CurrentStyle. Two flags keep the directions apart: loading_ silences the spin
 * fields while Refresh sets them, and Syncing makes Apply return before it reaches the map. The
 * drop-down lists paint their rows through free drawing functions, and a row's index is in most
 * cases the very number stored as the style.
 */
#include "palettes/Pal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "controls/Pgsctls.h"
#include "mapstore/MapObj.h"
#include "mapstore/Types.h"
#include "mapwindow/Map.h"
#include "palettes/IconCtls.h"
#include "palettes/PaletteHost.h"
#include "platform/Dialogs.h"
#include "platform/qt/Application.h"
#include "platform/qt/Colors.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/ImageCanvas.h"
#include "platform/qt/Text.h"

namespace tsy {

// ---------------------------------------------------------------------------------------------
// TSpinField

TSpinField::TSpinField(int minimum, int maximum, int maxTyped, QWidget* parent)
    : QSpinBox(parent), maxTyped_(maxTyped) {
    setRange(minimum, maximum);
    setAccelerated(false);
}

// Works out the length the text would have once the key has replaced any selection. With a limit
// of 1 and "5" in the field, typing 3 gives 1 - 0 + 1 = 2 and is refused with a beep; with the "5"
// selected it gives 1 - 1 + 1 = 1 and passes. Keys without printable text, such as Backspace, and
// Ctrl or Alt combinations skip the test, so editing and shortcuts keep working.
void TSpinField::keyPressEvent(QKeyEvent* e) {
    const QString typed = e->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QLineEdit* edit = lineEdit();
        const int length = edit->text().length() - edit->selectedText().length() + typed.length();
        if (length > maxTyped_ || !typed.at(0).isDigit()) {
            QApplication::beep();
            return;
        }
    }
    QSpinBox::keyPressEvent(e);
}

// A number outside the range is pulled to the nearer end, so 150 in a 0 to 99 field reads as 99.
// Text that toInt cannot convert, including a number too large for an int, reads as the minimum.
int TSpinField::valueFromText(const QString& text) const {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::clamp(v, minimum(), maximum()) : minimum();
}

// An empty field counts as unfinished rather than wrong, so the user can clear it before typing a
// new digit. Qt calls fixup if the field is left in that state.
QValidator::State TSpinField::validate(QString& input, int& pos) const {
    if (input.trimmed().isEmpty()) return QValidator::Intermediate;
    return QSpinBox::validate(input, pos);
}

// Qt's default correction would bring back the previous value; writing the minimum makes an
// emptied field agree with valueFromText.
void TSpinField::fixup(QString& input) const {
    if (input.trimmed().isEmpty()) input = QString::number(minimum());
}

// ---------------------------------------------------------------------------------------------
// Entry drawing

void DrawPenStyleEntry(Canvas& c, int index, const ScreenRect& r) {
    // The row index is used directly as the pen style, and the change handlers store the same
    // index in CurrentStyle, so the rows must stay in the order of the ps constants.
    c.Pen = Pen{clBlack, 1, psSolid, PenMode::Copy};
    if (index == psClear) {
        c.Font.Color = clBlack;
        c.TextOut(r.Left, r.Top, "clear");
        return;
    }
    c.Pen.Style = index;
    const int y = (r.Top + r.Bottom) / 2;
    c.MoveTo(r.Left, y);
    c.LineTo(r.Right, y);
}

// Reads the fill colour at paint time, so a list showing these entries has to be repainted
// whenever CurrentStyle.Fill.Color changes.
void DrawFillStyleEntry(Canvas& c, int index, const ScreenRect& r) {
    c.Brush = Brush{CurrentStyle.Fill.Color, index, nullptr};
    // The clear brush paints no interior, so its box gets a dotted outline to set it apart from
    // the filled styles.
    c.Pen = Pen{clBlack, 1, index == bsClear ? psDot : psSolid, PenMode::Copy};
    // Row 8 is no brush style: it stands for "use a pattern", and the pattern itself is chosen in
    // BitmapCombobox.
    if (index == 8) {
        c.TransparentBackground = true;
        c.Font.Color = clBlack;
        c.TextOut(r.Left, r.Top, "Bitmap");
        return;
    }
    c.Rectangle(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
}

void DrawPatternEntry(Canvas& c, int index, const ScreenRect& r) {
    c.Pen = Pen{clBlack, 1, psSolid, PenMode::Copy};
    c.Brush.Pattern = PatternBitmap(FirstPattern + index);
    c.Rectangle(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    // Dropping the pattern keeps later fills on the same canvas from using it.
    c.Brush.Pattern.reset();
}

void DrawSymbolEntry(Canvas& c, int index, const ScreenRect& rect) {
    c.Pen = Pen{clRed, 2, psSolid, PenMode::Copy};
    c.Brush = Brush{clRed, bsSolid, nullptr};
    // The radius stops one pixel short of half the height to leave room for the two-pixel pen. A
    // 16-pixel row gives r = 7 around cy = 8, so the shape runs from 1 to 15.
    const int r = (rect.Bottom - rect.Top) / 2 - 1;
    const int cx = (rect.Left + rect.Right) / 2, cy = (rect.Top + rect.Bottom) / 2;
    switch (index) {
    case shCircle: c.Ellipse(cx - r, cy - r, cx + r, cy + r); break;
    case shSquare: c.Rectangle(cx - r, cy - r, cx + r, cy + r); break;
    case shCross:
        c.MoveTo(cx, cy - r);
        c.LineTo(cx, cy + r);
        c.MoveTo(cx - r, cy);
        c.LineTo(cx + r, cy);
        break;
    case shXCross:
        c.MoveTo(cx - r, cy - r);
        c.LineTo(cx + r, cy + r);
        c.MoveTo(cx - r, cy + r);
        c.LineTo(cx + r, cy - r);
        break;
    case shFlag: {
        // The cloth is a triangle on the upper half of the pole. With cy = 8 and r = 7 its corners
        // lie at heights 8, 5 and 1, while the pole runs from 1 to 15.
        const ScreenPoint flag[3] = {{static_cast<int16_t>(cx), static_cast<int16_t>(cy)},
                                     {static_cast<int16_t>(cx + r), static_cast<int16_t>(cy - r / 2)},
                                     {static_cast<int16_t>(cx), static_cast<int16_t>(cy - r)}};
        c.Polygon(flag, 3);
        c.Brush.Color = clBlack;
        c.MoveTo(cx, cy - r);
        c.LineTo(cx, cy + r);
        break;
    }
    // An unknown shape leaves the row blank.
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// TOwnerDrawList

namespace {

// Hands the painting of each popup row to the owning list, so that popup and closed field share
// DrawEntry. The list is also the delegate's QObject parent, which deletes it along with the list
// and keeps owner_ valid for the delegate's lifetime.
class EntryDelegate final : public QStyledItemDelegate {
  public:
    explicit EntryDelegate(TOwnerDrawList* owner) : QStyledItemDelegate(owner), owner_(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        owner_->DrawEntry(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {owner_->width(), owner_->ItemHeight()};
    }

  private:
    TOwnerDrawList* owner_;
};

uint32_t Argb(const QColor& c) { return c.rgba(); }

} // namespace

TOwnerDrawList::TOwnerDrawList(int itemHeight, DrawEntryFn draw, QWidget* parent)
    : QComboBox(parent), itemHeight_(itemHeight), draw_(std::move(draw)) {
    setItemDelegate(new EntryDelegate(this));
    // Some styles open the list over the whole screen; this keeps it to maxVisibleItems.
    setStyleSheet("QComboBox { combobox-popup: 0; }");
}

// The drawing functions work on a Canvas rather than a QPainter, so the entry is first drawn into
// an image whose origin is 0,0 and then copied to r. An empty rectangle draws nothing, and a
// negative index gives the background alone. Selection changes only the background colour; the
// drawing functions are not told about it.
void TOwnerDrawList::DrawEntry(QPainter& painter, int i, const QRect& r, bool selected) const {
    if (r.width() <= 0 || r.height() <= 0) return;
    const QColor bg = palette().color(selected ? QPalette::Highlight : QPalette::Base);
    ImageCanvas canvas(r.width(), r.height(), Argb(bg));
    canvas.BackgroundColor = FromQColor(bg);
    if (draw_ && i >= 0) draw_(canvas, i, ScreenRect{0, 0, r.width(), r.height()});
    painter.drawImage(r.topLeft(), canvas.Image());
}

// Unlike DrawEntry, this passes i on unchecked, so the caller must give a valid row. The deep copy
// gives the result its own pixels, independent of the local canvas.
QImage TOwnerDrawList::EntryImage(int i, int width) const {
    ImageCanvas canvas(width, itemHeight_, 0xFFFFFFFFu);
    if (draw_) draw_(canvas, i, ScreenRect{0, 0, width, itemHeight_});
    return canvas.Image().copy();
}

// The item texts say nothing about the width of the drawings, so the style is asked to add its
// frame and arrow to a fixed field of 60 pixels by one entry height.
QSize TOwnerDrawList::sizeHint() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize field(60, itemHeight_);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, field, this);
}

QSize TOwnerDrawList::minimumSizeHint() const { return sizeHint(); }

void TOwnerDrawList::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Symbolbox's items carry names such as "Circle"; text and icon are cleared so that only the
    // drawn entry appears in the field.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // For a field 20 pixels high and 12-pixel entries, the adjustment below moves the top down by
    // (20 - 12) / 2 = 4. A field lower than the entry is left as it is.
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The entry at its own height, centred in the field.
    if (field.height() > itemHeight_) field.adjust(0, (field.height() - itemHeight_) / 2, 0, 0), field.setHeight(itemHeight_);
    // With no current row the field stays empty. A disabled list, such as BitmapCombobox while no
    // pattern is in use, is drawn faded.
    if (currentIndex() >= 0) {
        if (!isEnabled()) painter.setOpacity(0.4);
        DrawEntry(painter, currentIndex(), field, false);
    }
}

// ---------------------------------------------------------------------------------------------
// TStylePalette

namespace {

TColourGrid* NewGrid(QWidget* parent, const char* name, const char* hint) {
    auto* g = new TColourGrid(parent);
    g->setObjectName(name);
    g->setToolTip(hint);
    g->SetGridOrdering(go4x4);
    // Every pick counts, so that an object's colour outside the sixteen can be replaced by
    // the cell that shows as nearest.
    g->SetClickEnablesColor(true);
    g->setFixedSize(64, 48);
    return g;
}

// The typing limit is one digit whatever the maximum, so in a field that goes up to 99 the values
// from 10 upwards are reached by stepping.
TSpinField* NewSpin(QWidget* parent, const char* name, const char* hint, int maximum) {
    auto* s = new TSpinField(0, maximum, 1, parent);
    s->setObjectName(name);
    s->setToolTip(hint);
    s->setFixedWidth(44);
    return s;
}

// Rows get a blank placeholder text because the drawing function needs only the index. Pass 0
// entries to add named rows afterwards, and a null hint for no tooltip.
TOwnerDrawList* NewList(QWidget* parent, const char* name, const char* hint, int itemHeight,
                        TOwnerDrawList::DrawEntryFn draw, int entries) {
    auto* l = new TOwnerDrawList(itemHeight, std::move(draw), parent);
    l->setObjectName(name);
    if (hint) l->setToolTip(hint);
    for (int i = 0; i < entries; ++i) l->addItem(" ");
    return l;
}

Font TextFont() {
    const TLabelStyle& t = CurrentStyle.Text;
    return Font{t.FontName, t.FontSize, t.FontStyle, t.FontColor};
}

} // namespace

TStylePalette::TStylePalette(TPaletteHost* host, QWidget* parent) : TLilTitle(parent), host_(host) {
    setObjectName("StylePalette");
    setWindowTitle("Palette");
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    SetBorderIcons(true, false, false);
    SetFrameKind(TFrameKind::fkDialog);
    SetNoActivate(true);
    // The order matters: CreateControls makes the layout and the controls, FormCreate then fills
    // them, and the size below is taken from that layout.
    CreateControls();
    FormCreate();
    // Room for the largest page and the tab strip under it.
    const QSize want = Client()->layout()->sizeHint().expandedTo(QSize(176, 150));
    SetClientSize(want.width(), want.height());
}

// host_ is not owned, so the host must outlive the palette or be detached first with
// SetHost(nullptr).
TStylePalette::~TStylePalette() {
    if (host_) host_->SetPaletteShown(false);
}

// Builds the pages, then connects the controls. Tabs and pages are matched by index alone, so the
// pages must be created in the order of PageNames.
void TStylePalette::CreateControls() {
    QWidget* client = Client();
    Notebook = new QStackedWidget(client);
    Notebook->setObjectName("Notebook");
    // Taking focus on a click lets eventFilter see the FocusIn event and reload the controls from
    // CurrentStyle.
    Notebook->setFocusPolicy(Qt::ClickFocus);
    Notebook->installEventFilter(this);
    TabSet = new QTabBar(client);
    TabSet->setObjectName("TabSet");
    TabSet->setShape(QTabBar::RoundedSouth);
    TabSet->setDrawBase(false);
    TabSet->setExpanding(false);
    TabSet->setUsesScrollButtons(false);
    QFont small = TabSet->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    TabSet->setFont(small);

    auto* outer = new QVBoxLayout(client);
    outer->setContentsMargins(2, 2, 2, 0);
    outer->setSpacing(0);
    outer->addWidget(Notebook);
    outer->addWidget(TabSet);

    auto page = [this](const char* name) {
        auto* w = new QWidget(Notebook);
        w->setObjectName(name);
        Notebook->addWidget(w);
        auto* grid = new QGridLayout(w);
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(3);
        return std::pair{w, grid};
    };

    // "Solids"
    {
        auto [w, g] = page("SolidsPage");
        auto* lineLabel = new QLabel("Line", w);
        auto* fillLabel = new QLabel("Fill", w);
        PLineColour = NewGrid(w, "PLineColour", "Colour of border line");
        PlineWidth = NewSpin(w, "PlineWidth", "Width of border line", 9);
        PlineStyle = NewList(w, "PlineStyle", "Select style of border line", 12, DrawPenStyleEntry, 6);
        PlineStyle->setMaxVisibleItems(5);
        FillColour = NewGrid(w, "FillColour", "Colour of polygon fill");
        // Nine rows: 0 to 7 are brush styles and 8 switches to the patterns listed in
        // BitmapCombobox.
        FillStyle = NewList(w, "FillStyle", "Select type of polygon fill", 24, DrawFillStyleEntry, 9);
        BitmapCombobox = NewList(w, "BitmapCombobox", nullptr, 16, DrawPatternEntry, 10);
        g->addWidget(lineLabel, 0, 0);
        g->addWidget(PLineColour, 1, 0, 2, 1, Qt::AlignTop);
        g->addWidget(PlineWidth, 1, 1, Qt::AlignLeft);
        g->addWidget(PlineStyle, 2, 1);
        g->addWidget(fillLabel, 3, 0);
        g->addWidget(FillColour, 4, 0, 2, 1, Qt::AlignTop);
        g->addWidget(FillStyle, 4, 1);
        g->addWidget(BitmapCombobox, 5, 1);
        g->setRowStretch(6, 1);
        g->setColumnStretch(1, 1);
    }
    // "Lines"
    {
        auto [w, g] = page("LinesPage");
        LineColour = NewGrid(w, "LineColour", "Colour of lines");
        LineWidth = NewSpin(w, "LineWidth", "Width of lines", 9);
        LineStyle = NewList(w, "LineStyle", "Select style of Line", 12, DrawPenStyleEntry, 6);
        LineStyle->setMaxVisibleItems(5);
        g->addWidget(LineColour, 0, 0, 2, 1, Qt::AlignTop);
        g->addWidget(LineWidth, 0, 1, Qt::AlignLeft);
        g->addWidget(LineStyle, 1, 1);
        g->setRowStretch(2, 1);
        g->setColumnStretch(1, 1);
    }
    // "Symbol/Text"
    {
        auto [w, g] = page("SymbolTextPage");
        FontButton = new QPushButton("Font", w);
        FontButton->setObjectName("FontButton");
        FontButton->setToolTip("Press to select font");
        FontButton->setFocusPolicy(Qt::NoFocus);
        FontButton->setMinimumHeight(40);
        Symbolbox = NewList(w, "Symbolbox", "Choose symbol type", 16, DrawSymbolEntry, 0);
        // These rows must follow the order of the sh constants, because the row index is both what
        // DrawSymbolEntry switches on and what SymbolboxChange stores.
        for (const char* s : {"Circle", "square", "cross", "xcross", "flag"}) Symbolbox->addItem(s);
        SymbolHeight = NewSpin(w, "SymbolHeight", "Height of symbol", 99);
        SymbolColour = NewGrid(w, "SymbolColour", "Select symbol colour");
        SymbolScaled = new QCheckBox("Scaled?", w);
        SymbolScaled->setObjectName("SymbolScaled");
        g->addWidget(FontButton, 0, 0, 1, 2);
        g->addWidget(Symbolbox, 1, 0);
        g->addWidget(SymbolHeight, 1, 1, Qt::AlignLeft);
        g->addWidget(SymbolColour, 2, 0, Qt::AlignTop);
        g->addWidget(SymbolScaled, 2, 1, Qt::AlignTop);
        g->setRowStretch(3, 1);
    }
    // "Markers"
    {
        auto [w, g] = page("MarkersPage");
        MarkerChooser = new TMarkerChooser(w);
        // Both pointers are shortcuts to controls held by MarkerChooser, not separate widgets.
        LibraryComboBox = MarkerChooser->LibraryComboBox;
        IconComboBox = MarkerChooser->IconComboBox;
        if (auto* column = qobject_cast<QVBoxLayout*>(MarkerChooser->layout())) {
            auto* label = new QLabel("Library", MarkerChooser);
            column->insertWidget(0, label);
            column->setSpacing(3);
        }
        Scaled = new QCheckBox("Scaled?", w);
        Scaled->setObjectName("Scaled");
        g->addWidget(MarkerChooser, 0, 0, Qt::AlignTop | Qt::AlignLeft);
        g->addWidget(Scaled, 1, 0, Qt::AlignTop);
        g->setRowStretch(2, 1);
        g->setColumnStretch(1, 1);
    }

    // Only the user's changes run the handlers; Refresh sets the controls quietly.
    PLineColour->OnChange = [this] { PLineColourChange(); };
    FillColour->OnChange = [this] { FillColourChange(); };
    LineColour->OnChange = [this] { LineColourChange(); };
    SymbolColour->OnChange = [this] { SymbolColourChange(); };
    // valueChanged also fires when the program calls setValue, hence the test of loading_. The
    // signals activated and clicked used below come only from the user, so those handlers need no
    // such test.
    connect(PlineWidth, &QSpinBox::valueChanged, this, [this] { if (!loading_) PlineWidthChange(); });
    connect(LineWidth, &QSpinBox::valueChanged, this, [this] { if (!loading_) LineWidthChange(); });
    connect(SymbolHeight, &QSpinBox::valueChanged, this, [this] { if (!loading_) SymbolHeightChange(); });
    connect(PlineStyle, &QComboBox::activated, this, [this] { PlineStyleChange(); });
    connect(LineStyle, &QComboBox::activated, this, [this] { LineStyleChange(); });
    connect(FillStyle, &QComboBox::activated, this, [this] { FillStyleChange(); });
    connect(BitmapCombobox, &QComboBox::activated, this, [this] { BitmapComboboxChange(); });
    connect(Symbolbox, &QComboBox::activated, this, [this] { SymbolboxChange(); });
    connect(FontButton, &QPushButton::clicked, this, [this] { FontButtonClick(); });
    connect(Scaled, &QCheckBox::clicked, this, [this] { ScaledClick(); });
    // Clicking a tab turns the page; ShowPage sets both sides itself.
    connect(TabSet, &QTabBar::currentChanged, Notebook, &QStackedWidget::setCurrentIndex);
    // Marker choices take the same route as the other controls and so respect Syncing too.
    MarkerChooser->ApplyCurrentStyle = [this] { Apply(); };
    // A click in a spin field lands on its inner line edit, so the filter has to sit there rather
    // than on the spin box.
    for (QSpinBox* spin : {PlineWidth, LineWidth, SymbolHeight})
        if (auto* text = spin->findChild<QLineEdit*>()) text->installEventFilter(this);

}

// Tabs must exist before ShowPage can select one. Refresh comes last so that the controls end up
// showing CurrentStyle rather than the starting values set here.
void TStylePalette::FormCreate() {
    Syncing = false;
    for (const char* name : PageNames) TabSet->addTab(name);
    // Gives the pattern list a valid row, so that choosing "Bitmap" for the first time has a
    // pattern to use.
    BitmapCombobox->setCurrentIndex(0);
    MarkerChooser->LoadFirstLibrary();
    ShowPage("Symbol/Text");
    Refresh();
}

std::string TStylePalette::CurrentPage() const {
    const int i = TabSet->currentIndex();
    return i >= 0 && i < 4 ? PageNames[i] : std::string();
}

// A caption that matches no page leaves the current one showing. Notebook is set directly because
// the tab strip sends no signal when its index does not change.
void TStylePalette::ShowPage(const std::string& caption) {
    for (int i = 0; i < 4; ++i)
        if (caption == PageNames[i]) {
            Notebook->setCurrentIndex(i);
            TabSet->setCurrentIndex(i);
            return;
        }
}

// Values a control cannot show are only limited on screen; CurrentStyle keeps them. A border width
// of 12, for example, appears as 9 in the spin field, and since loading_ is set the handler does
// not write the 9 back.
void TStylePalette::Refresh() {
    const TCurrentStyle& s = CurrentStyle;
    loading_ = true;
    PLineColour->SelectNearest(s.Border.Color);
    LineColour->SelectNearest(s.Line.Color);
    FillColour->SelectNearest(s.Fill.Color);
    SymbolColour->SelectNearest(s.Symbol.Color);

    PlineWidth->setValue(s.Border.Width);
    // A style beyond the list shows as its last row: with six rows, style 7 selects row 5.
    LineStyle->setCurrentIndex(std::min<int>(s.Line.Style, LineStyle->count() - 1));
    LineWidth->setValue(s.Line.Width);
    SymbolHeight->setValue(s.Symbol.Size);
    PlineStyle->setCurrentIndex(std::min<int>(s.Border.Style, PlineStyle->count() - 1));

    MarkerChooser->ShowMarker(s.Marker);

    // A nonzero pattern takes precedence over the brush style. With the first pattern at 601,
    // pattern 603 selects row 2; a number outside the list selects no row and leaves the field
    // blank.
    if (s.Fill.Pattern != 0) {
        FillStyle->setCurrentIndex(8);
        const int p = s.Fill.Pattern - FirstPattern;
        BitmapCombobox->setCurrentIndex(p >= 0 && p < BitmapCombobox->count() ? p : -1);
        BitmapCombobox->setEnabled(true);
    } else {
        BitmapCombobox->setEnabled(false);
        // Limited to 7 because row 8 would claim that a pattern is in use.
        FillStyle->setCurrentIndex(std::min<int>(s.Fill.Style, 7));
    }
    // The fill list's entries show the fill colour.
    FillStyle->update();

    ShowFontOnButton();

    Symbolbox->setCurrentIndex(s.Symbol.Shape < Symbolbox->count() ? s.Symbol.Shape : -1);
    Scaled->setChecked(s.MarkerScaled);
    loading_ = false;
}

void TStylePalette::ShowFontOnButton() {
    const Font f = TextFont();
    FontButton->setFont(ToQFont(f, false));
    QPalette p = FontButton->palette();
    p.setColor(QPalette::ButtonText, ToQColor(f.Color));
    FontButton->setPalette(p);
    FontButton->update();
}

// Syncing is held during the refresh so that nothing it sets off can restyle the selected object.
// The former value is put back rather than false, so a caller that had already set the flag keeps
// it.
void TStylePalette::RefreshSynced() {
    const bool was = Syncing;
    Syncing = true;
    Refresh();
    Syncing = was;
}

// The object's style has to become current first, since the refresh reads CurrentStyle and would
// otherwise show the style that was there before.
void TStylePalette::FollowSelection(TMapObj& obj) {
    obj.MakeStyleCurrent();
    ShowPage(StylePageOfKind(obj.Kind()));
    RefreshSynced();
}

// Showing a hidden palette reloads its controls through showEvent; one that is already visible is
// left untouched.
void TStylePalette::ShowPalette() {
    if (!isVisible()) show();
}

void TStylePalette::HidePalette() { hide(); }

// Handlers have already written CurrentStyle when they call this, so with no host, active map
// window or selected object the change simply stays there.
void TStylePalette::Apply() {
    if (Syncing || !host_) return;
    TMapper* map = host_->ActiveMapWindow();
    if (!map || !map->Selected || !map->SelObject) return;
    Guarded([map] { map->ApplyCurrentStyle(); });
}

// --- Change handlers ---

void TStylePalette::PLineColourChange() {
    CurrentStyle.Border.Color = TColourGrid::ColorOf(PLineColour->ForegroundIndex());
    Apply();
}

void TStylePalette::PlineWidthChange() {
    CurrentStyle.Border.Width = static_cast<int16_t>(PlineWidth->value());
    Apply();
}

void TStylePalette::PlineStyleChange() {
    const int i = PlineStyle->currentIndex();
    if (i < 0) return;
    CurrentStyle.Border.Style = static_cast<uint8_t>(i);
    Apply();
}

// Rows 0 to 7 store a brush style and clear the pattern, which would otherwise still take
// precedence in Refresh. Row 8 leaves the brush style alone and stores a pattern: row 3 of
// BitmapCombobox gives 601 + 3 = 604, and having no row selected counts as row 0.
void TStylePalette::FillStyleChange() {
    const int i = FillStyle->currentIndex();
    if (i < 0) return;
    TFillStyle& fill = CurrentStyle.Fill;
    if (i <= 7) {
        fill.Style = static_cast<uint8_t>(i);
        fill.Pattern = 0;
        BitmapCombobox->setEnabled(false);
    } else {
        fill.Pattern = static_cast<uint16_t>(FirstPattern + std::max(0, BitmapCombobox->currentIndex()));
        BitmapCombobox->setEnabled(true);
    }
    Apply();
}

void TStylePalette::BitmapComboboxChange() {
    const int i = BitmapCombobox->currentIndex();
    if (i < 0) return;
    CurrentStyle.Fill.Pattern = static_cast<uint16_t>(FirstPattern + i);
    Apply();
}

void TStylePalette::FillColourChange() {
    CurrentStyle.Fill.Color = TColourGrid::ColorOf(FillColour->ForegroundIndex());
    // The closed field is drawn in the fill colour, so it needs repainting once the new colour is
    // stored.
    FillStyle->update();
    Apply();
}

void TStylePalette::LineColourChange() {
    CurrentStyle.Line.Color = TColourGrid::ColorOf(LineColour->ForegroundIndex());
    Apply();
}

void TStylePalette::LineWidthChange() {
    CurrentStyle.Line.Width = static_cast<int16_t>(LineWidth->value());
    Apply();
}

void TStylePalette::LineStyleChange() {
    const int i = LineStyle->currentIndex();
    if (i < 0) return;
    CurrentStyle.Line.Style = static_cast<uint8_t>(i);
    Apply();
}

// The dialog starts from the current text font and edits the local copy, so cancelling leaves
// CurrentStyle as it was.
void TStylePalette::FontButtonClick() {
    Font f = TextFont();
    if (!UI().ChooseFont(f)) return;
    TLabelStyle& t = CurrentStyle.Text;
    // A label keeps 31 characters of its face name.
    t.FontName = f.Name.substr(0, 31);
    // The size is kept positive and within 16 bits before the cast: 0 becomes 1 and 40000 becomes
    // 32767.
    t.FontSize = static_cast<int16_t>(std::clamp(f.Size, 1, 32767));
    t.FontStyle = f.Style;
    t.FontColor = f.Color;
    ShowFontOnButton();
    Apply();
}

void TStylePalette::SymbolboxChange() {
    const int i = Symbolbox->currentIndex();
    if (i < 0) return;
    CurrentStyle.Symbol.Shape = static_cast<uint16_t>(i);
    Apply();
}

void TStylePalette::SymbolHeightChange() {
    CurrentStyle.Symbol.Size = static_cast<int16_t>(SymbolHeight->value());
    Apply();
}

void TStylePalette::SymbolColourChange() {
    CurrentStyle.Symbol.Color = TColourGrid::ColorOf(SymbolColour->ForegroundIndex());
    Apply();
}

void TStylePalette::ScaledClick() {
    // clicked arrives after the box has changed, so isChecked already gives the new state.
    CurrentStyle.MarkerScaled = Scaled->isChecked();
    Apply();
}

// --- Window ---

void TStylePalette::closeEvent(QCloseEvent* e) {
    // Closing only hides; the wish for the palette stays, so the next tool brings it back.
    e->accept();
    if (host_) host_->StylePaletteClosed();
}

// CurrentStyle can change while the palette is hidden, so the controls are loaded afresh each time
// it appears.
void TStylePalette::showEvent(QShowEvent* e) {
    TLilTitle::showEvent(e);
    Refresh();
}

void TStylePalette::changeEvent(QEvent* e) {
    TLilTitle::changeEvent(e);
    // Refusing activation again once the typing is over.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && windowHandle())
        windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, true);
}

void TStylePalette::TakeKeyboard() {
    // The palette refuses activation so that the map window keeps the keys; typed digits
    // reach a spin field only in the active window, so a click into one asks for it.
    if (isActiveWindow() || !windowHandle()) return;
    // The flag has to be lifted before the window asks for activation. changeEvent sets it again
    // as soon as the palette stops being the active window.
    windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    activateWindow();
}

// The events are only observed: each goes on to the base class, so a click that brings the
// keyboard here still reaches the line edit and places the cursor.
bool TStylePalette::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Notebook && e->type() == QEvent::FocusIn) Refresh();
    if (e->type() == QEvent::MouseButtonPress && qobject_cast<QLineEdit*>(watched) &&
        qobject_cast<TSpinField*>(watched->parent()))
        TakeKeyboard();
    return TLilTitle::eventFilter(watched, e);
}

} // namespace tsy
