#pragma once
// The colour grid: the sixteen basic colours as cells, picked with the mouse or the keyboard.
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

namespace tsy {

// Columns x rows: value g gives 16 >> g columns and 1 << g rows.
enum TGridOrdering : uint8_t { go16x1, go8x2, go4x4, go2x8, go1x16 };

class TColourGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int CellCount = 16;
    // Cell colours as 0x00BBGGRR.
    static const std::array<int32_t, CellCount> Colours;

    explicit TColourGrid(QWidget* parent = nullptr);

    bool ClickEnablesColor() const { return clickEnablesColor_; }
    void SetClickEnablesColor(bool on) { clickEnablesColor_ = on; }
    TGridOrdering GridOrdering() const { return ordering_; }
    void SetGridOrdering(TGridOrdering g);
    // The picked cell, -1 for none. Reports a change when the value differs.
    int ForegroundIndex() const { return foreground_; }
    void SetForegroundIndex(int index);
    // The cell with the keyboard cursor.
    int Selection() const { return selection_; }
    void SetSelection(int index);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool on);
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool on) { setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus); }

    int Columns() const { return 16 >> ordering_; }
    int Rows() const { return 1 << ordering_; }
    int CellWidth() const { return width() / Columns(); }
    int CellHeight() const { return height() / Rows(); }
    QRect CellRect(int index) const;
    // The cell under a point of the control, clamped to the control.
    int CellAt(QPoint p) const;

    // The colour of a cell; black for a cell out of range.
    static int32_t ColorOf(int index);
    // Moves Selection to the cell nearest in colour; ForegroundIndex stays and nothing is reported.
    void SelectNearest(int32_t colour);

    std::function<void()> OnChange;
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void TrimToCells();
    void Pick(int index, bool again);

    bool clickEnablesColor_ = false;
    TGridOrdering ordering_ = go4x4;
    int foreground_ = 0;
    int selection_ = 0;
    bool ctl3D_ = true;
    Qt::MouseButton dragButton_ = Qt::NoButton;
};

} // namespace tsy
