/*
 * Thins lines and regions by dropping points that lie close to the straight chord between their
 * neighbours. Widths and distances are compared as squares, so FilterObject expects the value
 * FilterWidth2 returns, not the width itself.
 */
#include "lineops/Filter.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/Errors.h"
#include "world/World.h"

namespace tsy {

namespace {
// Marks a candidate that must stay: its projection falls outside the chord.
constexpr double NeverRemoved = 9.0E27;

bool IsLineKind(const TMapObj& obj) {
    return obj.Kind() == okLine || obj.Kind() == okRegion;
}
} // namespace

double FilterWidth2(const Tworld& world, double userWidth) {
    const int32_t w = world.WorldFromUser(userWidth, 0).first;
    // Squared as double because the product soon leaves int32_t: 100000 squared is 10000000000.
    return static_cast<double>(w) * static_cast<double>(w);
}

double ParseFilterWidth(const std::string& text) {
    // The whole text must be a number, surrounding blanks allowed.
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would refuse a
    // good number.
    errno = 0;
    const double v = std::strtod(begin, &end);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (end == begin || !end || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        throw EConvertError("'" + text + "' is not a valid floating point value");
    return v;
}

FilterResult FilterObject(TMapObj& obj, double filterWidth2) {
    FilterResult r;
    r.Before = obj.NodeCount;
    if (!IsLineKind(obj)) {
        r.After = r.Before;
        return r;
    }
    // Node i is the anchor and i + 1 the candidate, so the first and last nodes are never removed.
    int i = 1;
    while (i < obj.NodeCount - 1) {
        const TLongPoint p = obj.GetNode(i);
        const TLongPoint cand = obj.GetNode(i + 1);
        const TLongPoint q = obj.GetNode(i + 2);
        const double dx = static_cast<double>(q.X) - p.X;
        const double dy = static_cast<double>(q.Y) - p.Y;
        const double rx = static_cast<double>(cand.X) - p.X;
        const double ry = static_cast<double>(cand.Y) - p.Y;
        const double l2 = dx * dx + dy * dy;
        double d = NeverRemoved;
        // When both neighbours coincide there is no chord to measure against, and the candidate
        // stays.
        if (l2 > 0) {
            const double t = (rx * dx + ry * dy) / l2;
            if (t >= 0 && t <= 1) {
                // The squared cross product over the squared chord length is the squared distance.
                // For (0,0), (5,3), (10,0) c is 30 and d is 900 / 100 = 9, so a width of 3 removes
                // the point.
                const double c = ry * dx - rx * dy;
                d = c * c / l2;
            }
        }
        if (d <= filterWidth2)
            obj.DeleteNode(i + 1); // the same anchor meets the next neighbours
        else
            ++i;
    }
    r.After = obj.NodeCount;
    return r;
}

std::string FilterMessage(const FilterResult& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "No. points thinned from %d to %d", r.Before, r.After);
    return buf;
}

} // namespace tsy
