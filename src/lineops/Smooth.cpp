/*
 * Inserts a curved midpoint into each segment of a line or region. SmoothPoints works on plain
 * points: it takes the segment vectors, derives a unit tangent at each point from the segments
 * around it, and evaluates a cubic halfway along each segment. SmoothObject collects the object's
 * points, closes a region for the calculation, and refills the object with the result.
 */
#include "lineops/Smooth.h"

#include <cmath>

#include "platform/Errors.h"
#include "platform/RecordingCanvas.h"

namespace tsy {

namespace {

struct Vec {
    double x = 0, y = 0;
};
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(double s, Vec a) {
    return {s * a.x, s * a.y};
}
// Zero when the two vectors are parallel, which is how straight runs are recognised.
double Cross(Vec a, Vec b) {
    return a.x * b.y - b.x * a.y;
}

// Lengths are taken from components rounded to single precision, as the weights always were.
double Length(Vec a) {
    const double x = static_cast<float>(a.x);
    const double y = static_cast<float>(a.y);
    return std::sqrt(x * x + y * y);
}

int32_t TruncToInt32(double v) {
    // Written as a negated test so that NaN throws too.
    if (!(v > -2147483649.0 && v < 2147483648.0)) throw ERangeError();
    return static_cast<int32_t>(v); // truncates toward zero
}

} // namespace

std::vector<TLongPoint> SmoothPoints(const std::vector<TLongPoint>& q) {
    const int n = static_cast<int>(q.size());
    if (n < 2) return q;
    // d[j + 1] holds segment vector d_j for j = -1..N+1.
    std::vector<Vec> d(static_cast<size_t>(n + 3));
    auto D = [&](int j) -> Vec& { return d[static_cast<size_t>(j + 1)]; };
    for (int j = 1; j <= n - 1; ++j)
        D(j) = {static_cast<double>(q[j].X) - q[j - 1].X, static_cast<double>(q[j].Y) - q[j - 1].Y};
    if (n == 2) {
        // One segment gives nothing to extrapolate from; with equal vectors the new point falls on
        // the chord.
        for (int j = -1; j <= n + 1; ++j)
            D(j) = D(1);
    } else {
        // Two segments are extrapolated beyond each end, the nearer first because the farther
        // builds on it. Vectors (4,0) and (6,2) give D(0) = (2,-2) and D(-1) = (0,-4).
        D(0) = 2.0 * D(1) - D(2);
        D(-1) = 2.0 * D(0) - D(1);
        D(n) = 2.0 * D(n - 1) - D(n - 2);
        D(n + 1) = 2.0 * D(n) - D(n - 1);
    }

    std::vector<Vec> t(static_cast<size_t>(n + 1)); // t[j], j = 1..N
    for (int j = 1; j <= n; ++j) {
        // Each side is weighted by the bend on the other. If the segments ahead run straight, w1
        // is 0 and the tangent follows D(j).
        double w1 = std::fabs(Cross(D(j), D(j + 1)));
        double w2 = std::fabs(Cross(D(j - 2), D(j - 1)));
        if (w1 + w2 == 0) {
            // With no bend on either side, swapped lengths give the bisector: (3,0) then (0,4)
            // gives (12,12).
            w1 = Length(D(j));
            w2 = Length(D(j - 1));
        }
        Vec tj = w1 * D(j - 1) + w2 * D(j);
        const double len = std::sqrt(tj.x * tj.x + tj.y * tj.y);
        // Coinciding points can leave a zero vector, which must not be divided.
        if (len != 0) tj = {tj.x / len, tj.y / len};
        t[j] = tj;
    }

    std::vector<TLongPoint> out;
    out.reserve(static_cast<size_t>(2 * n - 1));
    out.push_back(q[0]);
    for (int j = 2; j <= n; ++j) {
        const Vec dv = D(j - 1);
        const double len = Length(dv);
        const Vec a = t[j - 1], b = t[j];
        const Vec bb = len * a;
        // bb, c2 and c3 are the cubic's coefficients for a parameter from 0 to 1, hence the
        // factors 1/2, 1/4 and 1/8 at its middle.
        const Vec c2 = 3.0 * dv - len * (2.0 * a + b);
        const Vec c3 = dv - bb - c2;
        const double mx = q[j - 2].X + bb.x / 2 + c2.x / 4 + c3.x / 8;
        const double my = q[j - 2].Y + bb.y / 2 + c2.y / 4 + c3.y / 8;
        out.push_back({TruncToInt32(mx), TruncToInt32(my)});
        out.push_back(q[j - 1]);
    }
    return out;
}

bool SmoothObject(TMapObj& obj) {
    if (obj.Kind() != okLine && obj.Kind() != okRegion) return false;
    const int n0 = obj.NodeCount;
    // 4095 points give 8189 and pass; 4096 give 8191 and are refused.
    if (2 * n0 - 1 > 2 * MaxSmoothPoints) return false;
    if (n0 < 2) return false;

    std::vector<TLongPoint> q;
    q.reserve(static_cast<size_t>(n0 + 1));
    for (int i = 1; i <= n0; ++i)
        q.push_back(obj.GetNode(i)); // absolute, anchor added
    const bool region = obj.Kind() == okRegion;
    // Repeating the first point gives the closing edge a midpoint as well.
    if (region && !(q.back() == q.front())) q.push_back(q.front());

    // Computed in full before the object is touched, so a failure leaves it as it was.
    std::vector<TLongPoint> out = SmoothPoints(q);
    // Drops the repeated first point again: 4 distinct corners become 5, then 9, and end as 8.
    if (region) out.pop_back();

    auto& line = static_cast<TMapLine&>(obj);
    RecordingCanvas unused;
    const TViewTransform view;
    line.Normalized = false;
    line.NodeCount = 0;
    for (const TLongPoint& p : out)
        line.AddPoint(p, unused, view);
    return true;
}

} // namespace tsy
