/*
 * Stores each drawing call with a copy of the pen, brush and font at that moment, so later state
 * changes leave earlier records intact.
 */
#include "platform/RecordingCanvas.h"

namespace tsy {

std::vector<RecordingCanvas::Call> RecordingCanvas::Only(const std::string& op) const {
    std::vector<Call> out;
    for (const Call& c : Calls)
        if (c.Op == op) out.push_back(c);
    return out;
}

std::vector<int> RecordingCanvas::Flatten(const ScreenPoint* p, int n) {
    std::vector<int> v;
    v.reserve(static_cast<size_t>(n) * 2);
    // Points (1, 2) and (3, 4) become 1, 2, 3, 4.
    for (int i = 0; i < n; ++i) v.insert(v.end(), {p[i].x, p[i].y});
    return v;
}

void RecordingCanvas::Add(const char* op, std::vector<int> args, std::string text) {
    Calls.push_back(Call{op, std::move(args), std::move(text), Pen, Brush, Font, TransparentBackground});
}

} // namespace tsy
