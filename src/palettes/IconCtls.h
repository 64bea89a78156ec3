#pragma once
// The icon list `TIconComboBox` (the icons of one library, or of every "*.ico" file in a
// folder) and the marker chooser of the style palette: the library list and the icon list,
// whose changes set `CurrentStyle.Marker` and `CurrentStyle.MarkerIcon`.
#include <QComboBox>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mapstore/Types.h"
#include "platform/Bitmap.h"

class QPainter;

namespace tsy {

class TIconComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit TIconComboBox(QWidget* parent = nullptr);
    ~TIconComboBox() override;

    // A library file, or a folder path (ending in a separator) whose "*.ico" files are listed.
    const std::string& IconSource() const { return iconSource_; }
    // Reloads when the name differs from the current one.
    void SetIconSource(const std::string& name);
    // Disabled unless IconSource names an existing file (applied at each reload).
    bool AutoDisable() const { return autoDisable_; }
    void SetAutoDisable(bool on);
    // On: icons are read when an entry is first drawn. Off: all are read at load.
    bool EnableCaching = true;
    // The last load scanned a folder and found at least one icon file.
    bool IsDirectory() const { return isDirectory_; }
    // Entries of the last load; -1 before the first.
    int16_t NumberOfIcons() const { return numberOfIcons_; }
    // In folder mode, the full path of each entry's file.
    const std::vector<std::string>& FileList() const { return fileList_; }

    // Frees the icons, clears FileList, loads, applies AutoDisable, selects entry 0.
    void Reload();
    // The picture of entry i, read now if caching left it unread; nullptr when it has none.
    const Bitmap* EntryIcon(int i);
    // The entry's text: its number in a library, its file's path in folder mode.
    std::string EntryText(int i) const;
    // Paints entry i into r: the background, then the icon centred.
    void DrawEntry(QPainter& painter, int i, const QRect& r, bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Item {
        std::unique_ptr<Bitmap> Icon;
        bool Read = false;
    };
    void Load();
    void ApplyAutoDisable();
    std::unique_ptr<Bitmap> ReadIcon(int i) const;

    std::string iconSource_;
    bool autoDisable_ = true;
    bool isDirectory_ = false;
    int16_t numberOfIcons_ = -1;
    std::vector<std::string> fileList_;
    std::vector<Item> items_;
};

// The library list ("Mapping" .. "Other", "Custom") over the icon list: what the "Markers"
// page of the style palette holds.
class TMarkerChooser : public QWidget {
    Q_OBJECT
  public:
    explicit TMarkerChooser(QWidget* parent = nullptr);

    QComboBox* LibraryComboBox;
    TIconComboBox* IconComboBox;
    // While set, changes update CurrentStyle only.
    bool Syncing = false;
    // Applies the current style to the selected object; run after each change unless Syncing.
    std::function<void()> ApplyCurrentStyle;

    // The first library, both lists at entry 0, Marker reset to 0/0 and MarkerIcon its icon.
    void LoadFirstLibrary();
    // Shows `marker` in both lists (reloading the icon list when the library differs) without
    // changing CurrentStyle.
    void ShowMarker(const TMarkerStyle& marker);

    // The user chose a library or an icon.
    void LibraryComboBoxChange();
    void IconComboBoxChange();

    // The source of library list entry k: its file, or the program's folder for "Custom".
    static std::string LibrarySource(int k);
    static constexpr int CustomEntry = 5;
};

} // namespace tsy
