#pragma once
// The tool palette: the twelve drawing and view tools and a row of fog tools in a small
// always-on-top window. A click chooses the tool every map window works with, ends the work
// under way in them and turns the style palette to the tool's page. The window never takes
// the activation from a map window.
#include <QString>
#include <array>

#include "controls/Liltitle.h"
#include "mapwindow/ToolState.h"

class QButtonGroup;
class QToolButton;

namespace tsy {

class TToolsHost;

class TTools : public TLilTitle {
    Q_OBJECT
  public:
    static constexpr int ButtonSize = 25;

    explicit TTools(TToolsHost& host, QWidget* parent = nullptr);
    // Frees the point buffer.
    ~TTools() override;

    TToolCode Tool() const { return tools::Tool; }
    bool PointTool() const { return tools::PointTool; }
    // What a click on the tool's button does.
    void ChooseTool(TToolCode tool);
    // Enables the buttons of the tools that create or edit objects in the drawing layer:
    // node, label, symbol, line, polygon and rectangle.
    void ToolCheck(bool enabled);

    QToolButton* Button(TToolCode tool) const { return buttons_[tool]; }
    // The tool's hint and its button's picture.
    static QString HintOf(TToolCode tool);
    static QPixmap PictureOf(TToolCode tool);

    QToolButton* SelectButton;
    QToolButton* ZoomInButton;
    QToolButton* ZoomOutButton;
    QToolButton* NodeButton;
    QToolButton* SymbolButton;
    QToolButton* LabelButton;
    QToolButton* LineButton;
    QToolButton* PolygonButton;
    QToolButton* CentreButton;
    QToolButton* RectangleButton;
    QToolButton* DistanceButton;
    QToolButton* MarkerButton;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    TToolsHost& host_;
    QButtonGroup* group_ = nullptr;
    std::array<QToolButton*, ToolCount> buttons_{};
};

} // namespace tsy
