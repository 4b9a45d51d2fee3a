#pragma once
// The page as it is shown: its media box in display space. A page may be a window onto content drawn
// for a larger sheet; what lies wholly outside this box is not on the page.

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "pdf/page/KXPDFPageGeometry.h"
#include "platform/Geometry.h"

namespace kx {

// The page's media box in display space; nullopt when the page has no usable one.
inline std::optional<kx::Rect> shownMediaBox(const KXPDFPageGeometry& geometry) {
    // The box as the page gives it: the geometry holds it turned with the page.
    const kx::Rect& m = geometry.mediaBox;
    const bool quarter = geometry.rotationAngle == 90 || geometry.rotationAngle == 270;
    const kx::Rect c = quarter ? kx::Rect(m.origin.y, m.origin.x, m.size.height, m.size.width) : m;
    if (c.isNull() || c.isInfinite() || c.isEmpty()) return std::nullopt;
    const kx::Rect shown = geometry.pageTransform.apply(c);
    if (!std::isfinite(shown.minX()) || !std::isfinite(shown.maxX()) || !std::isfinite(shown.minY()) ||
        !std::isfinite(shown.maxY()))
        return std::nullopt;
    return shown;
}

// The smallest upright rectangle holding every one of `points` (at least one): a glyph's box from
// its corners, a turned frame's from its four.
inline kx::Rect boundsOfPoints(std::span<const kx::Point> points) {
    double x0 = points.front().x, x1 = x0, y0 = points.front().y, y1 = y0;
    for (const kx::Point& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return kx::Rect(x0, y0, x1 - x0, y1 - y0);
}

// Whether a display-space box lies wholly outside `shown` (a null or empty `shown` shows nothing).
inline bool isOutsideShown(const kx::Rect& box, const kx::Rect& shown) {
    if (shown.isNull() || shown.isEmpty()) return true;
    return box.maxX() <= shown.minX() || box.minX() >= shown.maxX() || box.maxY() <= shown.minY() ||
           box.minY() >= shown.maxY();
}

// Whether a glyph lies wholly outside `shown` (display space): its box runs from its top and foot
// where it starts (`top`, `foot`) to the top and foot where the next glyph starts.
inline bool isGlyphOutsideShown(kx::Point top, kx::Point foot, kx::Point nextTop, kx::Point nextFoot,
                                const kx::Rect& shown) {
    const kx::Point corners[] = {top, foot, nextTop, nextFoot};
    return isOutsideShown(boundsOfPoints(corners), shown);
}

}  // namespace kx
