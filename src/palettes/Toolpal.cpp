// The tool palette: the buttons, their pictures and what choosing a tool does.
#include "palettes/Toolpal.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QShowEvent>
#include <QToolButton>

#include "palettes/ToolsHost.h"

namespace tsy {

namespace {

// The mouse pointer, a white arrow outlined in black, through its corners.
void DrawPointer(QPainter& p, std::initializer_list<QPointF> corners) {
    // Sets the painter's pen and brush and does not put them back, so a caller that draws
    // afterwards has to set its own. drawPolygon joins the last corner to the first.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF(QList<QPointF>(corners)));
}

// Buttons in rows of six, top row first; the fog tools and the players' area below.
constexpr std::array<TToolCode, ToolCount> kLayout = {
    tcSelect,     tcZoomIn,        tcZoomOut,  tcCentre,      tcNode,         tcDistance,
    tcLabel,      tcSymbol,        tcLine,     tcPolygon,     tcRectangle,    tcMarker,
    tcRevealRect, tcRevealPolygon, tcHideRect, tcHidePolygon, tcRevealObject, tcShowArea,
};
// Whole division: the eighteen tools of kLayout give 3 rows. A count that is not a multiple of six
// would leave the last, partly filled row out of the window's height.
constexpr int kRows = ToolCount / 6;

// Side of a button picture in pixels. The drawing code below has its coordinates written for this
// size, with the middle at 9.5, so changing it means redrawing the pictures. In a button of 25 it
// leaves 3 pixels on each side.
constexpr int kPicture = 19;

// ToolCheck greys out exactly these tools. tcMarker is not among them, so it stays usable in a
// world without a drawing layer.
bool EditsDrawingLayer(TToolCode t) {
    return t == tcNode || t == tcLabel || t == tcSymbol || t == tcLine || t == tcPolygon || t == tcRectangle;
}

// Fog as a grey cloud; the area revealed (clear) or hidden (cloud over it) is its shape.
void DrawFogTool(QPainter& p, TToolCode tool) {
    // The other fog tools hide; this flag picks the colours of the shape below.
    const bool reveal = tool == tcRevealRect || tool == tcRevealPolygon || tool == tcRevealObject;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 110, 120));
    p.drawRoundedRect(QRectF(0.5, 0.5, 18, 18), 3, 3);
    QPainterPath shape;
    if (tool == tcRevealRect || tool == tcHideRect) {
        shape.addRect(QRectF(4, 5, 11, 9));
    } else if (tool == tcRevealObject) {
        shape.addRect(QRectF(3, 4, 13, 11));
    } else {
        // Reached by both polygon tools, since PictureOf passes only the five fog tools here.
        const QPointF pts[5] = {{3.5, 8}, {9.5, 3}, {16, 7}, {14, 16}, {5, 15}};
        shape.addPolygon(QPolygonF(QList<QPointF>(pts, pts + 5)));
        shape.closeSubpath();
    }
    // A pale shape with a golden edge means revealed, a dark one with a white edge means hidden.
    p.setBrush(reveal ? QColor(250, 245, 225) : QColor(40, 40, 48));
    p.setPen(QPen(reveal ? QColor(200, 150, 0) : Qt::white, 1.2));
    p.drawPath(shape);
    // Drawn last so that the pointer lies on top of the room.
    if (tool == tcRevealObject)
        DrawPointer(p, {{8, 6}, {8, 16}, {10.5, 13.5}, {12.5, 17.5}, {14, 16.8}, {12, 12.8}, {15.5, 12.8}});
}

// The level bar is drawn for both zoom tools and makes the minus sign; plus adds the upright one.
// The handle starts at 11.5 because the rim of the lens, 7.5 + 5.5 * 0.707, crosses the diagonal
// at about 11.4.
void DrawMagnifier(QPainter& p, bool plus) {
    p.setPen(QPen(Qt::black, 1.6));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QPointF(7.5, 7.5), 5.5, 5.5);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11.5, 11.5), QPointF(17, 17));
    p.setPen(QPen(Qt::black, 1.4));
    p.drawLine(QPointF(5, 7.5), QPointF(10, 7.5));
    if (plus) p.drawLine(QPointF(7.5, 5), QPointF(7.5, 10));
}

} // namespace

// The switch has no default, so a compiler that checks enum switches can point out a tool added
// without a hint.
QString TTools::HintOf(TToolCode tool) {
    switch (tool) {
    case tcSelect: return "Select objects";
    case tcZoomIn: return "Zoom in";
    case tcZoomOut: return "Zoom Out";
    case tcNode: return "Edit Object nodes";
    case tcSymbol: return "Draw Symbol";
    case tcLabel: return "Draw text label";
    case tcLine: return "Draw Line";
    case tcPolygon: return "Draw Polygon";
    case tcCentre: return "Move  window centre";
    case tcRectangle: return "Draw Rectangle";
    case tcDistance: return "Measure distance";
    case tcMarker: return "Draw marker";
    case tcRevealRect: return "Reveal a rectangle to the players";
    case tcRevealPolygon: return "Reveal a polygon to the players";
    case tcHideRect: return "Hide a rectangle from the players";
    case tcHidePolygon: return "Hide a polygon from the players";
    case tcRevealObject: return "Reveal the room under the pointer to the players";
    case tcShowArea: return "Show this area on the player display";
    }
    // Reached only by a value that matches no case; the hint is then an empty string.
    return {};
}

// Paints into a QImage and converts it at the end. A tool without a case gives a fully transparent
// picture.
QPixmap TTools::PictureOf(TToolCode tool) {
    QImage img(kPicture, kPicture, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this the background would be random.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    switch (tool) {
    case tcSelect:
        DrawPointer(p, {{4, 2}, {4, 16}, {7.5, 12.5}, {10.5, 18}, {12.5, 17}, {9.5, 11.5}, {14.5, 11.5}});
        break;
    case tcZoomIn: DrawMagnifier(p, true); break;
    case tcZoomOut: DrawMagnifier(p, false); break;
    case tcCentre:
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(9.5, 9.5), 6, 6);
        p.drawLine(QPointF(9.5, 1), QPointF(9.5, 18));
        p.drawLine(QPointF(1, 9.5), QPointF(18, 9.5));
        p.setBrush(Qt::red);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(9.5, 9.5), 2, 2);
        break;
    case tcNode: {
        const QPointF pts[4] = {{2.5, 15.5}, {7.5, 4.5}, {12.5, 12.5}, {16.5, 3.5}};
        p.setPen(QPen(Qt::darkBlue, 1.2));
        p.drawPolyline(pts, 4);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        for (const QPointF& q : pts) p.drawRect(QRectF(q.x() - 2, q.y() - 2, 4, 4));
        p.setBrush(Qt::black);
        // Paints the third node again in black over its white square, so it looks like the
        // selected one.
        p.drawRect(QRectF(pts[2].x() - 2, pts[2].y() - 2, 4, 4));
        break;
    }
    case tcDistance:
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(QColor(250, 220, 120));
        p.drawRect(QRectF(1.5, 9.5, 16, 6));
        // Ruler marks at x = 4, 7, 10, 13 and 16: the odd ones, 7 and 13, end at 12.5 and the even
        // ones run longer, to 13.5.
        for (int x = 4; x <= 16; x += 3) p.drawLine(QPointF(x, 9.5), QPointF(x, x % 2 ? 12.5 : 13.5));
        p.drawLine(QPointF(2, 5), QPointF(17, 5));
        p.drawLine(QPointF(2, 5), QPointF(5, 3));
        p.drawLine(QPointF(2, 5), QPointF(5, 7));
        p.drawLine(QPointF(17, 5), QPointF(14, 3));
        p.drawLine(QPointF(17, 5), QPointF(14, 7));
        break;
    case tcLabel: {
        QFont f("Serif");
        f.setStyleHint(QFont::Serif);
        // A size in pixels, not points, keeps the letter inside the picture whatever the screen's
        // resolution.
        f.setPixelSize(17);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::red);
        p.drawText(QRect(0, 0, kPicture, kPicture), Qt::AlignCenter, "A");
        break;
    }
    case tcSymbol:
        p.setPen(QPen(Qt::red, 2));
        p.setBrush(Qt::red);
        p.drawEllipse(QPointF(9.5, 9.5), 5, 5);
        break;
    case tcLine: {
        const QPointF pts[4] = {{2, 15}, {7, 5}, {12, 14}, {17, 4}};
        p.setPen(QPen(Qt::darkGreen, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(pts, 4);
        break;
    }
    case tcPolygon: {
        const QPointF pts[5] = {{2, 8}, {9, 2}, {17, 6}, {15, 17}, {5, 15}};
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(QColor(120, 180, 90));
        p.drawPolygon(pts, 5);
        break;
    }
    case tcRectangle:
        // Whole coordinates with a one-pixel pen give sharp edges only without antialiasing, which
        // would spread each edge over two pixels.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(120, 160, 220));
        p.drawRect(2, 4, 14, 10);
        break;
    case tcMarker: {
        p.setPen(QPen(Qt::black, 1.5));
        p.drawLine(QPointF(5, 2), QPointF(5, 18));
        QPainterPath flag;
        flag.moveTo(5.5, 2.5);
        flag.lineTo(16, 6);
        flag.lineTo(5.5, 10);
        flag.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 90, 200));
        p.drawPath(flag);
        break;
    }
    case tcRevealRect:
    case tcRevealPolygon:
    case tcHideRect:
    case tcHidePolygon:
    case tcRevealObject: DrawFogTool(p, tool); break;
    case tcShowArea:
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(QColor(60, 60, 70));
        p.drawRoundedRect(QRectF(1.5, 3.5, 16, 11), 1.5, 1.5);
        p.setPen(QPen(QColor(255, 190, 0), 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4.5, 6, 10, 6));
        p.setPen(QPen(Qt::black, 1.5));
        p.drawLine(QPointF(9.5, 14.5), QPointF(9.5, 17.5));
        p.drawLine(QPointF(5.5, 17.5), QPointF(13.5, 17.5));
        break;
    }
    // The painter has to let go of the image before it is converted, so that all drawing is
    // finished and nothing is still painting on it.
    p.end();
    return QPixmap::fromImage(img);
}

// Builds the buttons from kLayout, then resets the shared tool state and marks select as chosen.
// The host is kept by reference and must outlive the palette; nothing is called on it here.
TTools::TTools(TToolsHost& host, QWidget* parent) : TLilTitle(parent), host_(host) {
    setObjectName("Tools");
    setWindowTitle("Tools");
    setToolTip("Select tool to use");
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    SetBorderIcons(true, false, false);
    SetFrameKind(TFrameKind::fkThin);
    SetNoActivate(true);

    group_ = new QButtonGroup(this);
    // Checking one button unchecks the one before, so the palette shows a single chosen tool.
    group_->setExclusive(true);
    auto* grid = new QGridLayout(Client());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int i = 0; i < ToolCount; ++i) {
        // i is the place in the grid and tool the code; the two orders differ. Place 13, for
        // instance, is row 2, column 1 and holds tcRevealPolygon.
        const TToolCode tool = kLayout[static_cast<size_t>(i)];
        auto* b = new QToolButton(Client());
        b->setFixedSize(ButtonSize, ButtonSize);
        b->setCheckable(true);
        b->setAutoRaise(false);
        // Keeps a click on a button from taking the keyboard focus.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIcon(QIcon(PictureOf(tool)));
        b->setIconSize(QSize(kPicture, kPicture));
        b->setToolTip(HintOf(tool));
        group_->addButton(b, tool);
        grid->addWidget(b, i / 6, i % 6);
        // Indexed by tool code, not by place, so the codes must run from 0 to ToolCount - 1.
        buttons_[tool] = b;
        // clicked is sent for a user's click but not by setChecked, so the setChecked calls in
        // ChooseTool and below do not lead back into ChooseTool.
        connect(b, &QToolButton::clicked, this, [this, tool] { ChooseTool(tool); });
    }
    // Second names for buttons that Client() owns as their parent. The fog tools and tcShowArea
    // have none and are reached through Button().
    SelectButton = buttons_[tcSelect];
    ZoomInButton = buttons_[tcZoomIn];
    ZoomOutButton = buttons_[tcZoomOut];
    NodeButton = buttons_[tcNode];
    SymbolButton = buttons_[tcSymbol];
    LabelButton = buttons_[tcLabel];
    LineButton = buttons_[tcLine];
    PolygonButton = buttons_[tcPolygon];
    CentreButton = buttons_[tcCentre];
    RectangleButton = buttons_[tcRectangle];
    DistanceButton = buttons_[tcDistance];
    MarkerButton = buttons_[tcMarker];
    // In the order of the tool codes, not of kLayout: the loop below pairs names[t] with
    // buttons_[t]. A new tool code needs its name at the matching position.
    const char* names[ToolCount] = {"SelectButton",  "ZoomInButton",    "ZoomOutButton",  "NodeButton",
                                    "SymbolButton",  "LabelButton",     "LineButton",     "PolygonButton",
                                    "CentreButton",  "RectangleButton", "DistanceButton", "MarkerButton",
                                    "RevealRectButton", "RevealPolygonButton", "HideRectButton",
                                    "HidePolygonButton", "RevealObjectButton", "ShowAreaButton"};
    // Every slot is used without a null check, so kLayout must hold each tool code once; a code
    // left out would crash here.
    for (int t = 0; t < ToolCount; ++t) buttons_[t]->setObjectName(names[t]);

    // Six columns of 25 by three rows of 25 make a client area of 150 x 75.
    SetClientSize(6 * ButtonSize, kRows * ButtonSize);
    tools::ResetToolState();
    SelectButton->setChecked(true);
}

// The buffer belongs to the tools namespace, not to this object, and would otherwise outlive the
// palette.
TTools::~TTools() { tools::ToolVar.reset(); }

// Runs for a button click and for calls from other code. The order matters: the work in the map
// windows is ended before SetCurrentTool puts the new tool in place, and the style palette follows
// last.
void TTools::ChooseTool(TToolCode tool) {
    // 1. The work under way in the map windows ends (for select only while a buffer exists).
    if (tool != tcSelect || tools::ToolVar) host_.EndEditsInAllMapWindows();
    // 2 and 3. The buffer and the tool.
    SetCurrentTool(tool);
    // After a click the button is already checked; this is for calls from code, where the group
    // then unchecks the previous tool's button.
    if (QToolButton* b = buttons_[tool]; b && !b->isChecked()) b->setChecked(true);
    // 4. The style palette.
    TStylePaletteLink* styles = host_.StylePalette();
    // Without a style palette the tool is still fully chosen; only the steps below fall away.
    if (!styles) return;
    switch (tool) {
    case tcSymbol:
    case tcLabel:
    case tcLine:
    case tcPolygon:
    case tcRectangle:
    case tcMarker:
        // The page is turned even if the user does not want the palette shown, so it fits the tool
        // if the palette appears later.
        styles->ShowPage(StylePageOfTool(tool));
        if (host_.PaletteShown()) styles->ShowPalette();
        break;
    case tcSelect:
        // The page stays as it was, since select has none of its own.
        if (host_.PaletteShown()) styles->ShowPalette();
        break;
    // Moving the centre leaves the style palette as it is, shown or hidden.
    case tcCentre: break;
    // The fog tools and tcShowArea end up here too.
    default: styles->HidePalette(); break; // zoom, node, distance
    }
}

// Changes only whether the buttons can be clicked. A drawing tool already chosen stays the current
// tool, and its button stays checked.
void TTools::ToolCheck(bool enabled) {
    for (int t = 0; t < ToolCount; ++t)
        if (EditsDrawingLayer(static_cast<TToolCode>(t))) buttons_[t]->setEnabled(enabled);
}

// Asks the host afresh at each showing, because the drawing layer may have come or gone while the
// palette was hidden.
void TTools::showEvent(QShowEvent* e) {
    ToolCheck(host_.HasDrawingLayer());
    TLilTitle::showEvent(e);
}

// The base class handles the event first and may refuse it; then the palette stays open and
// neither the edits nor the host are touched. The chosen tool is not changed by closing.
void TTools::closeEvent(QCloseEvent* e) {
    TLilTitle::closeEvent(e);
    if (!e->isAccepted()) return;
    host_.EndEditsInAllMapWindows();
    host_.ToolPaletteClosed();
}

} // namespace tsy
