#pragma once
// The attribute fields the export writes beside each object's geometry, read back by the import.
namespace tsy::gis {

inline constexpr const char* NameField = "name";
inline constexpr const char* LevelField = "level";
inline constexpr const char* GMOnlyField = "gm_only";
// "symbol", "rect", "label", "line", "polygon", "marker" or "scaled_marker"
inline constexpr const char* KindField = "kind";
// A marker's icon: "LIB,ICON" or "255,ICON,FILE"
inline constexpr const char* IconField = "icon";
// OGR style string; the library also takes a field of this name as the feature's style
inline constexpr const char* StyleField = "OGR_STYLE";

} // namespace tsy::gis
