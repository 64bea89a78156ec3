/*
 * Turns a map object into a string, so two objects can be compared as text. Describe writes the
 * fields every kind has, adds the points NodesOf gathers in index order, then appends the style of
 * the object's kind. Both functions only read the object.
 */
#pragma once
// One comparable line of text for a map object: kind, name, level, GM-only flag, nodes and style.
#include <string>
#include <vector>

#include "mapstore/MapObj.h"

namespace tsy {

inline std::vector<TLongPoint> NodesOf(const TMapObj& obj) {
    std::vector<TLongPoint> v;
    // Nodes are numbered from 1 to NodeCount inclusive; a count of 0 gives an empty vector.
    for (int i = 1; i <= obj.NodeCount; ++i)
        v.push_back(obj.GetNode(i));
    return v;
}

inline std::string Describe(const TMapObj& o) {
    // A line named Road with nodes (0,0) and (10,5) gives its kind number, then 'Road' L0 G0: 0,0
    // 10,5 pen 1/0/255.
    std::string s = std::to_string(o.Kind()) + " '" + o.Name + "' L" + std::to_string(o.Entry.Level) + " G" +
                    std::to_string(o.Entry.GMOnly) + ":";
    for (const TLongPoint& p : NodesOf(o))
        s += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
    auto pen = [](const TLineStyle& p) {
        return " pen " + std::to_string(p.Width) + "/" + std::to_string(p.Style) + "/" +
               std::to_string(p.Color);
    };
    auto fill = [](const TFillStyle& f) {
        return " fill " + std::to_string(f.Style) + "/" + std::to_string(f.Pattern) + "/" +
               std::to_string(f.Color);
    };
    // Each static_cast relies on Kind matching the object's real class; a kind without a case ends
    // after its nodes.
    switch (o.Kind()) {
    case okLine:
        s += pen(static_cast<const TMapLine&>(o).Pen);
        break;
    case okRegion:
        s += pen(static_cast<const TMapRegion&>(o).Pen) + fill(static_cast<const TMapRegion&>(o).Fill);
        break;
    case okRect:
        s += pen(static_cast<const TMapRect&>(o).Pen) + fill(static_cast<const TMapRect&>(o).Fill);
        break;
    case okSymbol: {
        const auto& y = static_cast<const TMapSymbol&>(o);
        s += " sym " + std::to_string(y.Shape) + "/" + std::to_string(y.Size) + "/" + std::to_string(y.Color);
        break;
    }
    case okLabel: {
        const auto& l = static_cast<const TMapLabel&>(o);
        s += " font " + l.FontName + "/" + std::to_string(l.FontSize) + "/" + std::to_string(l.FontStyle) +
             "/" + std::to_string(l.FontColor);
        break;
    }
    case okMarker:
    case okMarkerScaled: {
        const auto& m = static_cast<const TMapMarker&>(o);
        s += " icon " + std::to_string(m.LibIndex) + "/" + std::to_string(m.IconIndex) + "/" + m.IconFile;
        // Bounds are written for the two marker kinds alone, so other kinds' bounds never affect a
        // comparison.
        s += " box " + std::to_string(o.Entry.Bounds.Left) + "," + std::to_string(o.Entry.Bounds.Top) + "," +
             std::to_string(o.Entry.Bounds.Right) + "," + std::to_string(o.Entry.Bounds.Bottom);
        break;
    }
    }
    return s;
}

} // namespace tsy
