/*
 * Shows icons as a drop-down list of pictures and turns a chosen library and icon into the current
 * marker style. Setting a source fills the list from one icon file or a folder scan; the popup and
 * the closed box both paint through DrawEntry, which gets its bitmaps from EntryIcon. Choosing a
 * library reloads the icons and goes on into the icon handler, which writes the shared
 * CurrentStyle and then calls ApplyCurrentStyle. LoadFirstLibrary has to come before ShowMarker,
 * which loads icons only when the library entry changes.
 */
#include "palettes/IconCtls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QVBoxLayout>

#include "mapstore/MapObj.h"
#include "platform/Dialogs.h"
#include "platform/System.h"

namespace tsy {

namespace {

// Wraps the bitmap's pixels without copying them, so the image must not outlive the icon. The rows
// must lie top-down without gaps, four bytes per pixel.
QImage ViewOf(const Bitmap& icon) {
    return QImage(reinterpret_cast<const uchar*>(icon.ScanLine(0)), icon.Width(), icon.Height(), icon.Width() * 4,
                  QImage::Format_ARGB32);
}

// Entries are pictures only: their texts (numbers and paths) are never shown.
class IconDelegate final : public QStyledItemDelegate {
  public:
    explicit IconDelegate(TIconComboBox* owner) : QStyledItemDelegate(owner), owner_(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The row doubles as the entry number; with caching on, this paint may be what first reads
        // the icon.
        owner_->DrawEntry(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {IconWidth, IconHeight + 6};
    }

  private:
    TIconComboBox* owner_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TIconComboBox

TIconComboBox::TIconComboBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new IconDelegate(this));
    setMaxVisibleItems(5);
    // Some styles open the list over the whole screen; this one keeps it to five entries.
    setStyleSheet("QComboBox { combobox-popup: 0; }");
}

TIconComboBox::~TIconComboBox() = default;

void TIconComboBox::SetIconSource(const std::string& name) {
    // The count is -1 before the first load, so even a first name equal to the initial empty one
    // gets loaded. The same folder set again is not rescanned; Reload does that.
    if (name == iconSource_ && numberOfIcons_ >= 0) return;
    iconSource_ = name;
    Reload();
}

void TIconComboBox::SetAutoDisable(bool on) {
    autoDisable_ = on;
    ApplyAutoDisable();
}

void TIconComboBox::ApplyAutoDisable() {
    setEnabled(!autoDisable_ || files::Exists(iconSource_));
}

// Both lists are emptied before Load, which fills fileList_ only for a folder; paths from an
// earlier folder would otherwise stay behind when a library follows.
void TIconComboBox::Reload() {
    items_.clear();
    fileList_.clear();
    Load();
    ApplyAutoDisable();
    setCurrentIndex(count() > 0 ? 0 : -1);
}

void TIconComboBox::Load() {
    clear();
    std::unique_ptr<BusyCursor> busy;
    if (!EnableCaching) busy = std::make_unique<BusyCursor>();
    int n = 0;
    if (files::Exists(iconSource_)) {
        n = std::max(0, Platform().IconCount(iconSource_));
        isDirectory_ = false;
    } else {
        // Taken as a folder path: the name part, if any, starts the pattern.
        std::string dir = files::FilePath(iconSource_);
        if (dir.empty()) dir = "./";
        // A source "icons/ar" lists the files matching "ar*.ico" in that folder; "icons/" lists
        // every "*.ico" there.
        fileList_ = files::Find(dir, files::FileName(iconSource_) + "*.ico");
        n = static_cast<int>(fileList_.size());
        isDirectory_ = n > 0;
    }
    // The entry count is a 16-bit field; a longer list is not shown beyond it.
    n = std::min(n, 32767);
    if (static_cast<size_t>(n) < fileList_.size()) fileList_.resize(static_cast<size_t>(n));
    // Sized before the loop because EntryText and EntryIcon check their index against items_ and
    // return nothing beyond it.
    items_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        addItem(QString::fromStdString(EntryText(i)));
        if (!EnableCaching) {
            items_[static_cast<size_t>(i)].Icon = ReadIcon(i);
            // Set even when no icon came back, so a failed read is not repeated at each paint.
            items_[static_cast<size_t>(i)].Read = true;
        }
    }
    numberOfIcons_ = static_cast<int16_t>(n);
}

std::string TIconComboBox::EntryText(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= items_.size()) return {};
    return isDirectory_ ? fileList_[static_cast<size_t>(i)] : std::to_string(i);
}

// In folder mode each file stands for one entry and gives its first icon; in a library the entry
// number is the icon's index. The index is not checked here, so callers must do it.
std::unique_ptr<Bitmap> TIconComboBox::ReadIcon(int i) const {
    if (isDirectory_) return Platform().ExtractIcon(fileList_[static_cast<size_t>(i)], 0);
    return Platform().ExtractIcon(iconSource_, i);
}

// The bitmap stays owned by items_ and dies at the next Reload; whoever keeps it longer must copy
// it, as the chooser does.
const Bitmap* TIconComboBox::EntryIcon(int i) {
    if (i < 0 || static_cast<size_t>(i) >= items_.size()) return nullptr;
    Item& item = items_[static_cast<size_t>(i)];
    if (!item.Read) {
        item.Icon = ReadIcon(i);
        item.Read = true;
    }
    return item.Icon.get();
}

void TIconComboBox::DrawEntry(QPainter& painter, int i, const QRect& r, bool selected) {
    painter.fillRect(r, palette().brush(selected ? QPalette::Highlight : QPalette::Base));
    const Bitmap* icon = EntryIcon(i);
    if (!icon || icon->Empty()) return;
    // Half of the spare room goes on each side: a 32-pixel icon in a field 50 wide starts 9 pixels
    // in.
    const int x = r.left() + (r.width() - icon->Width()) / 2;
    const int y = r.top() + (r.height() - icon->Height()) / 2;
    painter.drawImage(x, y, ViewOf(*icon));
}

QSize TIconComboBox::sizeHint() const {
    // Leaves room for the popup's scroll bar beside the icon; the size does not depend on the
    // entries.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return {IconWidth + scrollBar + 10, IconHeight + 6};
}

QSize TIconComboBox::minimumSizeHint() const { return sizeHint(); }

void TIconComboBox::paintEvent(QPaintEvent*) {
    // The frame and the arrow as usual; the chosen entry's picture where the text would be.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (currentIndex() >= 0) DrawEntry(painter, currentIndex(), field, false);
}

// ---------------------------------------------------------------------------------------------
// TMarkerChooser

TMarkerChooser::TMarkerChooser(QWidget* parent) : QWidget(parent) {
    LibraryComboBox = new QComboBox(this);
    LibraryComboBox->setObjectName("LibraryComboBox");
    for (const char* name : IconLibraryNames) LibraryComboBox->addItem(name);
    // Entry positions serve as library numbers, so "Custom" matches CustomEntry (5) only with
    // exactly five names added before it.
    LibraryComboBox->addItem("Custom");
    IconComboBox = new TIconComboBox(this);
    IconComboBox->setObjectName("IconComboBox");
    // The palette's settings: always usable, every icon read before the list is shown.
    IconComboBox->SetAutoDisable(false);
    // Must be set before the first source, since Load looks at it while filling the list.
    IconComboBox->EnableCaching = false;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(LibraryComboBox);
    layout->addWidget(IconComboBox);
    // Only the user's choices run the handlers, not the lists set from code.
    connect(LibraryComboBox, &QComboBox::activated, this, [this] { LibraryComboBoxChange(); });
    // Qt also sends activated when the entry already shown is chosen again, so that choice is
    // applied once more.
    connect(IconComboBox, &QComboBox::activated, this, [this] { IconComboBoxChange(); });
}

std::string TMarkerChooser::LibrarySource(int k) {
    if (k >= 0 && k < CustomEntry) return MarkerIconPath(static_cast<uint8_t>(k), "");
    return files::ProgramDir();
}

void TMarkerChooser::LoadFirstLibrary() {
    LibraryComboBox->setCurrentIndex(0);
    IconComboBox->SetIconSource(LibrarySource(0));
    // SetIconSource does nothing when this library is already loaded, so entry 0 is selected
    // explicitly.
    IconComboBox->setCurrentIndex(IconComboBox->count() > 0 ? 0 : -1);
    CurrentStyle.Marker.LibIndex = 0;
    CurrentStyle.Marker.IconIndex = 0;
    const Bitmap* icon = IconComboBox->EntryIcon(0);
    CurrentStyle.MarkerIcon = icon ? std::make_unique<Bitmap>(*icon) : nullptr;
}

void TMarkerChooser::ShowMarker(const TMarkerStyle& marker) {
    const int entry = marker.LibIndex == CustomIconLib ? CustomEntry : marker.LibIndex;
    if (entry > CustomEntry) return;
    // The library list stands at entry 0 from construction, so a marker of library 0 loads no
    // icons here; they must be loaded already.
    if (LibraryComboBox->currentIndex() != entry) {
        LibraryComboBox->setCurrentIndex(entry);
        IconComboBox->SetIconSource(LibrarySource(entry));
    }
    int icon = marker.IconIndex;
    if (entry == CustomEntry) {
        // The position is that of the list when the icon was chosen; the file tells it now.
        const auto& list = IconComboBox->FileList();
        // With a stored index of 2 and the file now at position 4, entry 4 is shown; if the file
        // is gone, the stored index stands.
        for (size_t i = 0; i < list.size(); ++i)
            if (files::FileName(list[i]) == marker.IconFile) icon = static_cast<int>(i);
    }
    IconComboBox->setCurrentIndex(icon < IconComboBox->count() ? icon : -1);
}

// When the new source has no icons, the icon handler returns early and CurrentStyle keeps its
// former marker.
void TMarkerChooser::LibraryComboBoxChange() {
    const int k = LibraryComboBox->currentIndex();
    if (k < 0) return;
    IconComboBox->SetIconSource(LibrarySource(k));
    IconComboBox->setCurrentIndex(IconComboBox->count() > 0 ? 0 : -1);
    IconComboBoxChange();
}

void TMarkerChooser::IconComboBoxChange() {
    const int i = IconComboBox->currentIndex();
    if (IconComboBox->count() == 0 || i < 0) return;
    const bool custom = LibraryComboBox->currentIndex() == CustomEntry;
    std::string file;
    if (custom) {
        // Checked before anything is written, so a refused name leaves CurrentStyle as it was.
        file = files::FileName(IconComboBox->FileList()[static_cast<size_t>(i)]);
        // A marker keeps at most 79 characters of the name; a longer one would not be found again.
        if (file.size() > 79) {
            Warn("The name of the icon file " + file + " is longer than 79 characters");
            return;
        }
    }
    TMarkerStyle& marker = CurrentStyle.Marker;
    marker.IconIndex = static_cast<uint8_t>(i);
    const Bitmap* icon = IconComboBox->EntryIcon(i);
    // A copy, because the list frees its own bitmaps when another library is loaded.
    CurrentStyle.MarkerIcon = icon ? std::make_unique<Bitmap>(*icon) : nullptr;
    marker.LibIndex = custom ? CustomIconLib : static_cast<uint8_t>(LibraryComboBox->currentIndex());
    // A library choice leaves the earlier file name in place; ShowMarker looks at it only for
    // custom markers.
    if (custom) marker.IconFile = file;
    if (!Syncing && ApplyCurrentStyle) ApplyCurrentStyle();
}

} // namespace tsy
