#include "capture/PaintedRegion.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

// Rectangles are looked at a hair inside their edges: a glyph whose box touches the edge of a bar
// it stands in is inside the bar, and one that only touches a clip's edge shows nothing.
constexpr double kInset = 0.01;

kx::Rect insetOf(const kx::Rect& rect) {
    kx::Rect r = rect.standardized();
    const double dx = std::min(kInset, r.size.width / 2), dy = std::min(kInset, r.size.height / 2);
    return kx::Rect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

bool isFinite(const kx::Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

}  // namespace

PaintedRegion::PaintedRegion(const kx::Path& path, bool evenOdd) : evenOdd_(evenOdd) {
    polygons_ = path.flattened();
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const auto& polygon : polygons_)
        for (const kx::Point& p : polygon) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    if (x0 < x1 && y0 < y1 && std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))
        box_ = kx::Rect(x0, y0, x1 - x0, y1 - y0);
}

bool PaintedRegion::contains(kx::Point p) const { return kx::polygonsContainPoint(polygons_, p, evenOdd_); }

bool PaintedRegion::crosses(const kx::Rect& r) const {
    const double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    if (!(x0 < x1) || !(y0 < y1)) return false;
    for (const auto& polygon : polygons_) {
        const size_t n = polygon.size();
        if (n < 2) continue;
        for (size_t i = 0; i < n; ++i) {
            const kx::Point a = polygon[i], b = polygon[(i + 1) % n];
            // The part of the edge within the rectangle (Liang and Barsky's clipping), then whether
            // its middle lies inside: an edge along the rectangle's side, or through a corner only,
            // does not pass through it.
            double t0 = 0, t1 = 1;
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double p[4] = {-dx, dx, -dy, dy};
            const double q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
            bool outside = false;
            for (int k = 0; k < 4 && !outside; ++k) {
                if (p[k] == 0) {
                    outside = q[k] < 0;
                } else {
                    const double t = q[k] / p[k];
                    if (p[k] < 0)
                        t0 = std::max(t0, t);
                    else
                        t1 = std::min(t1, t);
                    outside = t0 > t1;
                }
            }
            if (outside) continue;
            const double t = (t0 + t1) / 2;
            const double mx = a.x + t * dx, my = a.y + t * dy;
            if (mx > x0 && mx < x1 && my > y0 && my < y1) return true;
        }
    }
    return false;
}

bool PaintedRegion::covers(const kx::Rect& rect) const {
    if (box_.isNull() || !isFinite(rect)) return false;
    const kx::Rect r = insetOf(rect);
    if (!box_.contains(r)) return false;
    const kx::Point corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    for (const kx::Point& c : corners)
        if (!contains(c)) return false;
    return !crosses(r);
}

bool PaintedRegion::meets(const kx::Rect& rect) const {
    if (box_.isNull() || !isFinite(rect)) return false;
    const kx::Rect r = insetOf(rect);
    if (!(r.minX() <= box_.maxX() && box_.minX() <= r.maxX() && r.minY() <= box_.maxY() && box_.minY() <= r.maxY()))
        return false;
    const kx::Point corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    for (const kx::Point& c : corners)
        if (contains(c)) return true;
    return crosses(r);
}

}  // namespace kx
