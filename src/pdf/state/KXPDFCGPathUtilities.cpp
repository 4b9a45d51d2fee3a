/*
 * Converts between kx::Path and an array of numbered path elements, and makes a circle path from a
 * rectangle. Going to the array, each element keeps the kx element type as an int and only the
 * points that element counts. Going back, types 0 to 4 become a move, line, quadratic, cubic or
 * close.
 */
#include "pdf/state/KXPDFCGPathUtilities.h"

std::optional<KXPDFPathElementArray> KXPDFCGPathUtilities::NSArrayWithCGPath(const kx::Path& path) {
    KXPDFPathElementArray array;
    array.elements.reserve(path.elements().size());
    for (const kx::PathElement& e : path.elements()) {
        int type = static_cast<int>(e.type);
        // An element of another type is skipped and marks the array invalid, so the whole
        // conversion gives nullopt.
        if (type < 0 || type > 4) {
            array.valid = false;
            continue;
        }
        KXPDFPathElement out;
        out.type = type;
        out.points.assign(e.points.begin(), e.points.begin() + e.pointCount());
        array.elements.push_back(std::move(out));
    }
    if (!array.valid) return std::nullopt;
    return array;
}

std::optional<kx::Path> KXPDFCGPathUtilities::CGPathWithNSArray(const KXPDFPathElementArray& array) {
    static constexpr size_t kPointsOfType[5] = {1, 1, 2, 3, 0};
    kx::Path path;
    for (const KXPDFPathElement& e : array.elements) {
        if (e.type < 0 || e.type > 4) return std::nullopt;
        // A cubic (3) with only two points gives nullopt; points beyond what the type needs are
        // ignored.
        if (e.points.size() < kPointsOfType[e.type]) return std::nullopt;
        const auto& p = e.points;
        switch (e.type) {
            case 0: path.moveTo(p[0]); break;
            case 1: path.lineTo(p[0]); break;
            case 2: path.quadTo(p[0], p[1]); break;
            case 3: path.curveTo(p[0], p[1], p[2]); break;
            case 4: path.closeSubpath(); break;
        }
    }
    return path;
}

kx::Path KXPDFCGPathUtilities::CreateCirclePathRefForRect(const kx::Rect& rect) {
    const kx::Rect r = rect.standardized();
    // Only the width sets the radius: a 10 by 4 rectangle gives a circle of radius 5 about its
    // centre, reaching past its top and bottom.
    const double radius = r.width() / 2;
    kx::Path path;
    path.addEllipseInRect(kx::Rect(r.midX() - radius, r.midY() - radius, 2 * radius, 2 * radius));
    return path;
}
