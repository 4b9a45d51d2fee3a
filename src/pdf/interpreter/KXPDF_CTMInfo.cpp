/*
 * Turns a text-to-display transform, a font size and a font's ascent and descent into a
 * KXPDF_CTMInfo, and adds angle, rectangle and tolerance helpers. The metrics are first scaled so
 * that ascent minus descent is one. The transform then places the top and bottom points above and
 * below the baseline origin (tx, ty). Rotation and font size come from a per-thread memo, so
 * glyphs that differ only by translation reuse them.
 */
#include "pdf/interpreter/KXPDF_CTMInfo.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "pdf/page/KXPDFPageGeometry.h"

namespace {

struct Metrics {
    double ascent, descent;
};

// Ascent and descent scaled to span one unit. Equal metrics (fonts without any) would divide by
// zero; they take the proportions of a typical text face instead.
Metrics normalized(double ascent, double descent) {
    // Example: ascent 750 and descent -250 give h = 1000 and the metrics 0.75 and -0.25; metrics
    // that already span one unit come back unchanged.
    double h = ascent - descent;
    if (h == 1.0) return {ascent, descent};
    if (!std::isfinite(h) || h == 0) return {0.8, -0.2};
    return {ascent / h, descent / h};
}

double angleOfVector(double dx, double dy) {
    // atan2 and the rounding work in single precision; (-1, 0) gives 180, and (0, -1) gives -90,
    // which is wrapped to 270.
    double deg = static_cast<double>(std::atan2(static_cast<float>(dy), static_cast<float>(dx))) * 180.0 /
                 std::numbers::pi;
    if (!std::isfinite(deg)) return 0;
    while (deg < 0) deg += 360;
    while (deg >= 360) deg -= 360;
    return static_cast<double>(std::round(static_cast<float>(deg)));
}

double atLeastFive(double v) {
    // A size of 3.2 or NaN reads 5, while 12.5 stays 12.5.
    float f = static_cast<float>(v);
    if (std::isnan(f) || f < 5.0f) return 5.0;
    return static_cast<double>(f);
}

// The angle and the displayed font size of the last transform, by the exact bits of what they
// depend on. Text shows character after character under one matrix that only moves, so the
// trigonometry is done once a run of text instead of once a character.
struct ShapeMemo {
    std::array<std::uint64_t, 8> key{};
    bool valid = false;
    float rotation = 0;
    kx::Size fontSize;
};

// Comparing bit patterns makes the match exact; tx and ty are left out, so a matrix that only
// moves keeps hitting the memo.
std::array<std::uint64_t, 8> shapeKey(const kx::AffineTransform& t, double s, double ascent, double descent,
                                      double drawnShare) {
    return {std::bit_cast<std::uint64_t>(t.a),     std::bit_cast<std::uint64_t>(t.b),
            std::bit_cast<std::uint64_t>(t.c),     std::bit_cast<std::uint64_t>(t.d),
            std::bit_cast<std::uint64_t>(s),       std::bit_cast<std::uint64_t>(ascent),
            std::bit_cast<std::uint64_t>(descent), std::bit_cast<std::uint64_t>(drawnShare)};
}

}  // namespace

kx::Size KXTransformedFontSize(const kx::AffineTransform& t, double s, double a, double d) {
    // Width is the size times the length of the transformed x axis; height is the size times the
    // metric span times the length of the transformed y axis. A uniform scale of 2 with s = 12 and
    // span 1 gives 24 by 24.
    return {s * std::hypot(t.a, t.b), s * std::fabs(a - d) * std::hypot(t.c, t.d)};
}

KXPDF_CTMInfo KXMakeCTMInfo(const kx::AffineTransform& t, double s, double ascent, double descent, double drawnShare) {
    Metrics m = normalized(ascent, descent);
    KXPDF_CTMInfo info;
    // The key holds the raw metrics, which fully determine the normalized ones.
    thread_local ShapeMemo memo;
    const std::array<std::uint64_t, 8> key = shapeKey(t, s, ascent, descent, drawnShare);
    if (!memo.valid || memo.key != key) {
        memo.rotation = static_cast<float>(angleOfVector(t.a, t.b));
        kx::Size size = KXTransformedFontSize(t, s, m.ascent, m.descent);
        // Example: a width of 10 at a drawn share of 0.5 gives 5; at 0.3 the 3 is raised to 5.
        memo.fontSize = {atLeastFive(size.width * std::fabs(drawnShare)), atLeastFive(size.height)};
        memo.key = key;
        memo.valid = true;
    }
    info.rotation = memo.rotation;
    // Both points go through the full transform, so a rotated or sheared string keeps them on its
    // own vertical.
    kx::Point top = t.apply(kx::Point{0, m.ascent * s});
    kx::Point bottom = t.apply(kx::Point{0, m.descent * s});
    info.yTop = info.yAscent = top.y;
    info.yBase = t.ty;
    info.yDescent = info.yBottom = bottom.y;
    info.xTop = info.xAscent = top.x;
    info.xBase = t.tx;
    info.xDescent = info.xBottom = bottom.x;
    info.xLeft = t.tx;
    // The right edge is the baseline point at u = 1, so the frame's width is t.a.
    info.xRight = t.a + t.tx;
    info.yLeft = t.ty;
    info.yRight = t.b + t.ty;
    info.frame = kx::Rect(t.tx, top.y, (t.a + t.tx) - t.tx, bottom.y - top.y);
    info.topLeft = {t.tx, top.y};
    info.bottomLeft = {t.tx, bottom.y};
    info.fontSize = memo.fontSize;
    return info;
}

kx::AffineTransform KXPageRotationTransform(long angle, double width, double height) {
    return pageTransformForBox(angle, width, height);
}

double KXAngleOfLine(kx::Point p1, kx::Point p2) { return angleOfVector(p2.x - p1.x, p2.y - p1.y); }

double KXTransformDownAngle(const kx::AffineTransform& t) { return angleOfVector(-t.c, -t.d); }

kx::Rect KXDisplaySpaceRect(const kx::AffineTransform& t1, const kx::AffineTransform& t2, double s, double ascent,
                            double descent) {
    Metrics m = normalized(ascent, descent);
    kx::Point origin = t1.apply(kx::Point{0, m.ascent * s});
    // Width runs from T1's top point to T2's origin; height runs from that top to T1's descent
    // point. Both are absolute values.
    double width = std::fabs(t2.tx - origin.x);
    double height = std::fabs((t1.ty + t1.d * m.descent * s) - origin.y);
    return kx::Rect(origin, kx::Size{width, height});
}

KXPDF_CTMInfo KXCTMInfoWidenLeftToWidth(KXPDF_CTMInfo r, double w) {
    // Example: a frame 10 wide widened to 14 moves its left edge and left corners 4 leftwards; a
    // smaller w narrows it.
    double e = w - r.frame.size.width;
    r.frame.origin.x -= e;
    r.xLeft -= e;
    r.topLeft.x -= e;
    r.bottomLeft.x -= e;
    r.frame.size.width = w;
    return r;
}

KXPDF_CTMInfo KXCTMInfoWidenRight(KXPDF_CTMInfo r, double e) {
    r.frame.size.width += e;
    // xRight is recomputed from xLeft and the new width, not shifted by e.
    r.xRight = r.xLeft + r.frame.size.width;
    return r;
}

bool KXFloatIsNearFloat(float a, float b) { return std::fabs(a - b) < 2.0f; }

bool KXPointIsNearPoint(kx::Point p1, kx::Point p2) {
    return std::fabs(p1.x - p2.x) < 2.0 && std::fabs(p1.y - p2.y) < 2.0;
}
