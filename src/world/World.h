#pragma once
// The world: the ordered layer lists, the user coordinates and the settings every map window
// of the world shares. The main window holds the one world; the world owns its layers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mapstore/Types.h"
#include "platform/Dialogs.h"

namespace tsy {

class TValueReader;
class TValueWriter;

enum TLayerKind : uint8_t {
    lkMap = 1,
    lkNote = 2,
    lkImage = 3,
    lkBackdrop = 5,
};

class TLayer {
  public:
    explicit TLayer(TLayerKind kind) : Kind(kind) {}
    virtual ~TLayer() = default;
    TLayer(const TLayer&) = delete;
    TLayer& operator=(const TLayer&) = delete;

    // The layer's own settings in its world file entry, read back in the same order.
    virtual void SaveSettings(TValueWriter& w) const = 0;
    virtual void LoadSettings(TValueReader& r) = 0;

    const TLayerKind Kind;
};

class TNoteLayer : public TLayer {
  public:
    TNoteLayer() : TLayer(lkNote) {}
    void SaveSettings(TValueWriter&) const override {}
    void LoadSettings(TValueReader&) override {}
};

class TImageLayer : public TLayer {
  public:
    TImageLayer() : TLayer(lkImage) {}
    void SaveSettings(TValueWriter&) const override {}
    void LoadSettings(TValueReader&) override {}
};

// The font of a map layer's automatic labels. Height is the platform's font height in
// logical units, not a point size.
struct TLayerFont {
    std::string Name;
    int16_t Height = 10;
    uint8_t Style = 0; // fsBold | fsItalic | fsUnderline | fsStrikeOut
    TColorRef32 Color = 0;
    bool operator==(const TLayerFont&) const = default;
};

class TMapLayer : public TLayer {
  public:
    // Label font from CurrentStyle.Text, height 10.
    TMapLayer() : TMapLayer(lkMap) {}
    void SaveSettings(TValueWriter& w) const override;
    void LoadSettings(TValueReader& r) override;

    // Drawn when MinZoom <= the view's ScaleDen <= MaxZoom.
    bool ShownAtZoom(int32_t scaleDen) const { return MinZoom <= scaleDen && scaleDen <= MaxZoom; }

    int32_t MinZoom = 0;
    int32_t MaxZoom = WorldMax;
    bool AutoLabel = false;
    TLayerFont LabelFont;

  protected:
    explicit TMapLayer(TLayerKind kind);
};

// An ordered list of file names, each with the layer object it owns.
class TLayerList {
  public:
    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& Strings(int i) const { return items_.at(i).first; }
    TLayer* Objects(int i) const { return items_.at(i).second.get(); }
    // First entry whose name equals name, case ignored; -1 if none.
    int IndexOf(const std::string& name) const;
    int IndexOfObject(const TLayer* layer) const;
    void Insert(int i, std::string name, std::unique_ptr<TLayer> layer);
    int Add(std::string name, std::unique_ptr<TLayer> layer);
    // Frees the entry's layer.
    void Delete(int i);
    void Move(int from, int to);
    // Frees the layers from the last entry to the first.
    void Clear();

  private:
    std::vector<std::pair<std::string, std::unique_ptr<TLayer>>> items_;
};

// What opening a world left out, told in one warning at its end: the layer files not found,
// the files that could not be read with what is wrong with each, and what the stores warned
// of meanwhile (their warnings are kept while the report lives).
class TOpenReport {
  public:
    TOpenReport() = default;
    TOpenReport(const TOpenReport&) = delete;
    TOpenReport& operator=(const TOpenReport&) = delete;

    void Missing(const std::string& storedName) { missing_.push_back(storedName); }
    // Runs work on fileName; when an error of the program's own model or a store's warning
    // and abandon ends it, the file is noted as left out with the store's text: false.
    bool Read(const std::string& fileName, const std::function<void()>& work);
    // The whole text; "" when nothing was left out or warned of.
    std::string Text();
    // Shows Text as one warning when there is one, and starts afresh.
    void Show();

  private:
    void KeepWarnings();
    WarningCollector warnings_;
    std::vector<std::string> missing_;
    std::vector<std::pair<std::string, std::string>> leftOut_;
    std::vector<std::string> notes_;
};

class Tworld {
  public:
    Tworld() = default;
    Tworld(const Tworld&) = delete;
    Tworld& operator=(const Tworld&) = delete;

    // Frees every layer and sets DrawingLayer to -1; the other settings stay.
    void Clear();
    // True when either list holds this file, under this name (case ignored) or another.
    bool HasLayerFile(const std::string& fileName) const;
    // Takes the layer. A map layer goes first and becomes the drawing layer (its zoom range
    // comes from its file's header when the file exists); a backdrop goes last of MapLayers;
    // notes and images go last of OtherLayers. Returns the index in the list that took it;
    // 0 after the warning "This Layer already part of the world" (same object or same file),
    // when nothing is added.
    int16_t AddLayer(const std::string& fileName, std::unique_ptr<TLayer> layer);
    // Frees the layer of that file (case ignored; MapLayers first) and returns its index,
    // or -1 when neither list holds it.
    int16_t RemoveLayer(const std::string& fileName);

    // World to user coordinates.
    std::pair<double, double> UserFromWorld(int32_t worldX, int32_t worldY) const;
    // User to world coordinates, rounded to nearest with ties to even and held within the
    // 32-bit range. An axis whose scale is 0 (or not a number) maps every value to 0.
    std::pair<int32_t, int32_t> WorldFromUser(double userX, double userY) const;
    // User coordinates running from (minX, minY) to (maxX, maxY) over the world, Y growing
    // upwards when yUp.
    void SetUserCoordinates(double minX, double minY, double maxX, double maxY, bool yUp);
    // "m", "km", ... for UnitKind 0..8, UnitName for 9, "" otherwise.
    std::string UnitAbbreviation() const;

    // The world record of the world file: settings and layer entries. worldDir is the
    // folder of the world file (with its separator), used when a layer's name is too long
    // to store in full.
    void Save(TValueWriter& w, const std::string& worldDir = "") const;
    // Appends the layers found and readable. Tells report of each that is not found ("Couldnt
    // find file NAME") and of each map layer or backdrop whose file cannot be read; those are
    // left out and the rest goes on.
    void Load(TValueReader& r, TOpenReport& report);

    // Index of the first kind-1 entry of MapLayers, or -1.
    int16_t FirstMapLayer() const;

    TLayerList MapLayers;
    TLayerList OtherLayers;
    double ScaleX = 1.0;
    double ScaleY = -1.0;
    double OffsetX = 0.0;
    double OffsetY = WorldMax;
    uint8_t UnitKind = 0;
    std::string UnitName; // up to 255 characters; the unit when UnitKind is 9
    int16_t DrawingLayer = -1;
    TColorRef32 SurfaceColour = 0x00FF0000;
    TColorRef32 AboveColour = 0x00FFFFFF;
    TColorRef32 BelowColour = 0x00808080;
    int32_t GridSize = WorldMax / 10;
    uint8_t GridType = 0; // 0 square, 1 hex
    bool GridOn = false;
};

// The units list: long names of UnitKind 0..8 (the user coordinates dialog) and their
// abbreviations.
extern const char* const UnitLongNames[9];
extern const char* const UnitAbbreviations[9];

// Folders searched for layer files named in a world: "dir/" or "dir/;progdir/".
extern std::string LayerSearchPath;
void ResetLayerSearchPath();
// The world file's folder, then the program's folder when it differs.
void SetLayerSearchPathFor(const std::string& worldFileName);
// The name itself when such a file exists; else the bare name (after the last ':', '\' or
// '/') found, case ignored, in a folder of LayerSearchPath; else "".
std::string ResolveLayerFile(const std::string& name);

} // namespace tsy
