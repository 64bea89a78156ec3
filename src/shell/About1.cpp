// The about box and splash screen.
#include "shell/About1.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "platform/System.h"
#include "shell/DialogParts.h"

namespace tsy {

namespace {

constexpr const char* OwnContributors = "The Tessany developers";
constexpr const char* CreditsFile = "CREDITS";

// The program's icon: the application's window icon when it has one, otherwise a small map
// drawn here (sea, an island, a marker).
QPixmap ProgramPixmap() {
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) return icon.pixmap(32, 32);
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 96), 1));
    p.setBrush(QColor(64, 128, 224));
    // Inset by half a pixel so that the one pixel pen, centred on the edge, exactly fills the
    // outermost rows and columns, 0 and 31, and nothing is cut off at the border.
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 4, 4);
    QPainterPath land;
    // The last curve ends on the starting point (6, 20), so outline and fill meet without a
    // separate closing step.
    land.moveTo(6, 20);
    land.cubicTo(6, 10, 14, 6, 20, 9);
    land.cubicTo(27, 12, 28, 20, 24, 24);
    land.cubicTo(19, 28, 8, 28, 6, 20);
    p.setPen(QPen(QColor(96, 64, 0), 1));
    p.setBrush(QColor(96, 176, 64));
    p.drawPath(land);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(208, 0, 0));
    p.drawEllipse(QPointF(17, 17), 3, 3);
    return pm;
}

QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

// Reads line by line, gathering a paragraph until a blank line or the end of the file hands it to
// flush. Without the file the result is just the program's own line, so the roll is not empty in
// either case.
std::vector<std::string> TAboutBox::ContributorLines() {
    std::vector<std::string> lines{OwnContributors};
    std::ifstream in(files::Join(files::ProgramDir(), CreditsFile), std::ios::binary);
    if (!in) return lines;
    // A credit is a paragraph that starts "what: ..."; the file's heading is not one.
    std::string line, paragraph;
    // True until the first paragraph is either dropped as the heading or recognised as a credit.
    // For the lines "Credits", "", "Coasts: survey", "  data" the heading is dropped and "Coasts:
    // survey data" is added.
    bool first = true;
    const auto flush = [&] {
        // The heading is skipped here and then counted as seen. An empty paragraph changes
        // nothing, so blank lines above the heading, or several in a row, have no effect.
        if (!paragraph.empty() && !first) lines.push_back(paragraph);
        if (!paragraph.empty()) first = false;
        paragraph.clear();
    };
    while (std::getline(in, line)) {
        // The stream is binary, so the carriage return of a CRLF line end is still there. Left in,
        // a blank line would not count as blank and paragraphs would run together.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos) {
            flush();
            continue;
        }
        if (paragraph.empty()) {
            // The heading is the first paragraph only when it is no credit itself.
            if (first && line.find(": ") != std::string::npos) first = false;
        } else {
            paragraph += ' ';
        }
        paragraph += line.substr(start);
    }
    // The last paragraph may end with the file instead of a blank line.
    flush();
    return lines;
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent, DialogWindowFlags) {
    setWindowTitle("About");

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName("ProgramIcon");
    ProgramIcon->setPixmap(ProgramPixmap());
    ProgramIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    ProductName = new QLabel("TESSANY", this);
    ProductName->setObjectName("ProductName");
    QFont big = ProductName->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    ProductName->setFont(big);

    Version = new QLabel("Version 0.2 Alpha", this);
    Version->setObjectName("Version");

    Copyright = new QLabel(
        "Tessany may be copied and given to others freely, provided it is passed on whole and "
        "unchanged, with its help file and data files, and not sold.",
        this);
    Copyright->setObjectName("Copyright");
    Copyright->setWordWrap(true);

    Comments = new QLabel("Contributors Roll of Honour", this);
    Comments->setObjectName("Comments");
    QFont bold = Comments->font();
    bold.setBold(true);
    Comments->setFont(bold);

    Contributors = new QListWidget(this);
    Contributors->setObjectName("Contributors");
    Contributors->setWordWrap(true);
    Contributors->setSelectionMode(QAbstractItemView::NoSelection);
    Contributors->setFocusPolicy(Qt::NoFocus);
    Contributors->setSpacing(2);
    for (const auto& line : ContributorLines()) Contributors->addItem(Text(line));
    Contributors->setFixedSize(360, 170);

    OKButton = DialogButton(this, "OK", "OKButton", true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(Version);
    texts->addSpacing(6);
    texts->addWidget(Copyright);
    texts->addSpacing(6);
    texts->addWidget(Comments);
    texts->addWidget(Contributors);

    auto* top = new QHBoxLayout;
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addLayout(texts);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(ButtonRow({OKButton}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The label wraps, so its height depends on its width; fixing it to the width of the
    // contributors list gives the fixed-size layout a definite height to work with.
    Copyright->setFixedWidth(360);
}

// Unlike Execute this returns while the box is still up, so the caller has to keep the object
// alive and decide when it goes.
void TAboutBox::ShowAsSplash() {
    OKButton->hide();
    setModal(false);
    show();
    raise();
    // Painted now: the main window is built before the event loop runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // User input stays queued during the event pass above; this call then draws at once instead of
    // waiting for a paint event.
    repaint();
}

void TAboutBox::Execute(QWidget* parent) {
    TAboutBox box(parent);
    RunModal(box);
}

} // namespace tsy
