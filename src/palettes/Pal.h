#pragma once
// The style palette: the editor of CurrentStyle, a small always-on-top window with the pages
// "Solids", "Lines", "Symbol/Text" and "Markers". Each change of a control goes into
// CurrentStyle and, unless the palette is syncing, restyles the active map window's
// selected object. Choosing a tool or selecting an object turns it to the matching page.
#include <QComboBox>
#include <QSpinBox>
#include <functional>
#include <string>

#include "controls/Liltitle.h"
#include "mapwindow/ToolState.h"
#include "platform/Canvas.h"

class QCheckBox;
class QLabel;
class QPainter;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace tsy {

class TColourGrid;
class TIconComboBox;
class TMapObj;
class TMarkerChooser;
class TPaletteHost;

// A spin number field whose typed text is at most MaxTyped characters; the arrows reach the
// whole range. A text that is no number counts as the minimum.
class TSpinField : public QSpinBox {
    Q_OBJECT
  public:
    TSpinField(int minimum, int maximum, int maxTyped, QWidget* parent = nullptr);
    int MaxTyped() const { return maxTyped_; }

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

  private:
    int maxTyped_;
};

// A drop-down list whose entries draw themselves: the draw function paints entry i into a
// rectangle of a canvas, in the list and in the closed field alike.
class TOwnerDrawList : public QComboBox {
    Q_OBJECT
  public:
    using DrawEntryFn = std::function<void(Canvas& canvas, int index, const ScreenRect& rect)>;
    TOwnerDrawList(int itemHeight, DrawEntryFn draw, QWidget* parent = nullptr);

    int ItemHeight() const { return itemHeight_; }
    // Paints entry i into r of the painter: the background, then the entry's own drawing.
    void DrawEntry(QPainter& painter, int i, const QRect& r, bool selected) const;
    // The entry as it is drawn, on a white background (tests and screenshots).
    QImage EntryImage(int i, int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    int itemHeight_;
    DrawEntryFn draw_;
};

// The lists' entries, drawn on any canvas into rect r.
// Pen styles 0..4 as a line across the middle; 5 as the text "clear".
void DrawPenStyleEntry(Canvas& canvas, int index, const ScreenRect& r);
// Brush styles 0..7 in the fill colour of CurrentStyle; 8 as the text "Bitmap".
void DrawFillStyleEntry(Canvas& canvas, int index, const ScreenRect& r);
// Pattern 601 + index.
void DrawPatternEntry(Canvas& canvas, int index, const ScreenRect& r);
// Circle, square, cross, xcross and flag in red.
void DrawSymbolEntry(Canvas& canvas, int index, const ScreenRect& r);

class TStylePalette : public TLilTitle, public TStylePaletteLink {
    Q_OBJECT
  public:
    // host may be null (nothing to restyle, PaletteShown left alone) and set later.
    explicit TStylePalette(TPaletteHost* host = nullptr, QWidget* parent = nullptr);
    // Frees the icon list's pictures and clears PaletteShown.
    ~TStylePalette() override;
    void SetHost(TPaletteHost* host) { host_ = host; }

    // While set, control changes update CurrentStyle only.
    bool Syncing = false;

    // Turns to the page with this caption and moves the tab strip to it.
    void ShowPage(const std::string& caption) override;
    // The caption of the page shown.
    std::string CurrentPage() const;
    // Copies CurrentStyle into every control (the window's activation handler).
    void Refresh();
    // The selected object's style made current, its page shown and the controls loaded
    // without writing back into the object.
    void FollowSelection(TMapObj& obj);

    // TStylePaletteLink.
    void ShowPalette() override;
    void HidePalette() override;
    bool PaletteVisible() const override { return isVisible(); }
    void RefreshSynced() override;

    static constexpr const char* PageNames[4] = {"Solids", "Lines", "Symbol/Text", "Markers"};

    // Controls.
    QTabBar* TabSet = nullptr;
    QStackedWidget* Notebook = nullptr;
    // "Solids"
    TColourGrid* PLineColour = nullptr;
    TSpinField* PlineWidth = nullptr;
    TOwnerDrawList* PlineStyle = nullptr;
    TOwnerDrawList* FillStyle = nullptr;
    TOwnerDrawList* BitmapCombobox = nullptr;
    TColourGrid* FillColour = nullptr;
    // "Lines"
    TColourGrid* LineColour = nullptr;
    TSpinField* LineWidth = nullptr;
    TOwnerDrawList* LineStyle = nullptr;
    // "Symbol/Text"
    QPushButton* FontButton = nullptr;
    TOwnerDrawList* Symbolbox = nullptr;
    TSpinField* SymbolHeight = nullptr;
    TColourGrid* SymbolColour = nullptr;
    QCheckBox* SymbolScaled = nullptr;
    // "Markers"
    TMarkerChooser* MarkerChooser = nullptr;
    QComboBox* LibraryComboBox = nullptr;
    TIconComboBox* IconComboBox = nullptr;
    QCheckBox* Scaled = nullptr;

    // Change handlers: each stores its control's value into CurrentStyle, then applies it.
    void PLineColourChange();
    void PlineWidthChange();
    void PlineStyleChange();
    void FillStyleChange();
    void BitmapComboboxChange();
    void FillColourChange();
    void LineColourChange();
    void LineWidthChange();
    void LineStyleChange();
    void FontButtonClick();
    void SymbolboxChange();
    void SymbolHeightChange();
    void SymbolColourChange();
    void ScaledClick();

  protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    // The palette becomes the active window for typing into a spin field, and only then.
    void TakeKeyboard();
    void CreateControls();
    void FormCreate();
    // Restyles the active window's selection unless Syncing.
    void Apply();
    void ShowFontOnButton();

    TPaletteHost* host_ = nullptr;
    bool loading_ = false; // Refresh is setting the controls
};

} // namespace tsy
