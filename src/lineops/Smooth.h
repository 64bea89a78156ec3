#pragma once
// Doubles the resolution of a line or region: a new vertex between every two on a piecewise
// cubic whose tangents follow Akima's rule for plane curves.
#include <vector>

#include "mapstore/MapObj.h"

namespace tsy {

// Largest input that still fits: 2N - 1 points must stay within 8190.
constexpr int MaxSmoothPoints = 4095;

// The 2N - 1 points Q1, M2, Q2, ..., MN, QN for absolute world points q (N >= 2).
// Throws ERangeError when a new point falls outside 32-bit coordinates.
std::vector<TLongPoint> SmoothPoints(const std::vector<TLongPoint>& q);

// Smooths obj in place; false (and obj unchanged) when it is not a line or region, has fewer
// than two points, or more than MaxSmoothPoints. On success obj holds absolute points.
bool SmoothObject(TMapObj& obj);

} // namespace tsy
