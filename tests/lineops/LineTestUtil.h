#pragma once
// Small builders shared by the line operation tests.
#include <memory>
#include <vector>

#include "mapstore/MapObj.h"
#include "platform/RecordingCanvas.h"

namespace tsy::test {

template <class T = TMapLine> std::unique_ptr<T> MakeLine(const std::vector<TLongPoint>& pts) {
    auto obj = std::make_unique<T>();
    RecordingCanvas c;
    for (const auto& p : pts)
        obj->AddPoint(p, c, TViewTransform{});
    return obj;
}

// Points stored as given, repeats included (AddPoint would drop them).
template <class T = TMapLine> std::unique_ptr<T> MakeRaw(const std::vector<TLongPoint>& pts) {
    auto obj = std::make_unique<T>();
    obj->Normalized = false;
    obj->NodeCount = static_cast<int16_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        obj->Points[i + 1] = pts[i];
    return obj;
}

inline std::vector<TLongPoint> NodesOf(const TMapObj& obj) {
    std::vector<TLongPoint> v;
    for (int i = 1; i <= obj.NodeCount; ++i)
        v.push_back(obj.GetNode(i));
    return v;
}

} // namespace tsy::test

namespace tsy {
inline std::ostream& operator<<(std::ostream& os, const TLongPoint& p) {
    return os << "(" << p.X << "," << p.Y << ")";
}
} // namespace tsy
