/*
 * Geometry helpers for reading drawn paths as lines, rectangles and dots. Path points are
 * flattened into point vectors, which are then tested for axis-aligned lines, rectangles and thin
 * quadrilaterals, and a thin rectangle can be turned into its centre line and width. Sub-paths
 * that draw but never move off their first point count as dots: forEachSubpath finds them,
 * DotsOfPath gathers their centres, PathDotsApart splits them from the rest, and PathOfDotCaps
 * turns their centres into filled circles. Most tests accept coordinates that differ by under one
 * unit, while several rectangle tests compare coordinates exactly.
 */
#include "docx/model/KXLineUtilites.h"

#include <algorithm>
#include <cmath>

namespace {

// Midpoint of two points, used for the centre line of a thin rectangle.
kx::Point middle(kx::Point a, kx::Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Squared length in single precision, from single-precision differences.
float squared(kx::Point a, kx::Point b) {
    // Both the differences and the sum are in float, so hasRightAngle's exact comparison runs on
    // values rounded the same way.
    float dx = static_cast<float>(a.x) - static_cast<float>(b.x);
    float dy = static_cast<float>(a.y) - static_cast<float>(b.y);
    return dx * dx + dy * dy;
}

// Pythagoras on the three squared sides, with exact equality: (0,0),(3,0),(0,4) gives ab 9, ac 16,
// bc 25, so ab + ac == bc and the right angle is at a.
bool hasRightAngle(kx::Point a, kx::Point b, kx::Point c) {
    float ab = squared(a, b), ac = squared(a, c), bc = squared(b, c);
    return ab + ac == bc || ab + bc == ac || ac + bc == ab;
}

// Each sub-path of the path, as `visit(first, end, dot, centre)` over its elements [first, end);
// `dot` as KXLineUtilites::DotsOfPath sees it.
template <typename Visit>
void forEachSubpath(const kx::Path& path, const kx::AffineTransform& t, Visit&& visit) {
    // Sub-paths are split at each MoveToPoint element; the element at index 0 always starts a
    // sub-path, whatever its type.
    const std::vector<kx::PathElement>& all = path.elements();
    for (size_t first = 0; first < all.size();) {
        size_t end = first + 1;
        while (end < all.size() && all[end].type != kx::PathElementType::MoveToPoint) ++end;
        // The transformed first point is the reference; a first element with no points yields the
        // origin and can never be a dot.
        const kx::Point at = all[first].pointCount() > 0 ? t.apply(all[first].points[0]) : kx::Point{};
        // draws records any element other than MoveToPoint, and nowhere stays true while every
        // transformed point lies within 0.001 of the first. The scan stops once nowhere turns
        // false, since the sub-path is then no dot.
        bool draws = false, nowhere = all[first].pointCount() > 0;
        for (size_t i = first; i < end && nowhere; ++i) {
            draws = draws || all[i].type != kx::PathElementType::MoveToPoint;
            for (int k = 0; k < all[i].pointCount(); ++k) {
                const kx::Point p = t.apply(all[i].points[static_cast<size_t>(k)]);
                if (std::fabs(p.x - at.x) >= 0.001 || std::fabs(p.y - at.y) >= 0.001) nowhere = false;
            }
        }
        // moveTo(5,5) lineTo(5,5) is a dot at (5,5); a lone moveTo draws nothing and is not one.
        visit(first, end, draws && nowhere, at);
        first = end;
    }
}

}  // namespace

double KXLineUtilites::LineWidthApplyTransform(double w, const kx::AffineTransform& t) {
    // Averages the widths scaled along each axis. A width of 2 under a scale of 3 (a = d = 3)
    // gives (6 + 6) / 2 = 6; under a quarter turn (a = 0, b = 1, c = -1, d = 0) it stays (2 + 2) /
    // 2 = 2.
    double width = (std::fabs(w * (t.a + t.c)) + std::fabs(w * (t.b + t.d))) / 2;
    // The result is never below 0.1, taken from a float literal, so zero or collapsing transforms
    // still give a visible width.
    return std::max(width, static_cast<double>(0.1f));
}

std::vector<kx::Point> KXLineUtilites::NSArrayFromCGPath(const kx::Path& path) {
    std::vector<kx::Point> points;
    for (const kx::PathElement& e : path.elements())
        for (int i = 0; i < e.pointCount(); ++i) points.push_back(e.points[static_cast<size_t>(i)]);
    return points;
}

std::optional<std::vector<kx::Point>> KXLineUtilites::NSArrayFromCGPath_NoCurve(const kx::Path& path) {
    std::vector<kx::Point> points;
    for (const kx::PathElement& e : path.elements()) {
        switch (e.type) {
            case kx::PathElementType::MoveToPoint:
            case kx::PathElementType::AddLineToPoint:
                // Each move and line element adds its first point; a close adds nothing, so a
                // closed polyline does not repeat its start.
                points.push_back(e.points[0]);
                break;
            case kx::PathElementType::AddQuadCurveToPoint:
            case kx::PathElementType::AddCurveToPoint:
                return std::nullopt;
            case kx::PathElementType::CloseSubpath:
                break;
        }
    }
    // Fewer than two points make no line; any curve has already returned empty above.
    if (points.size() < 2) return std::nullopt;
    for (size_t i = 1; i < points.size(); ++i)
        if (!IsRightAngleLineP1(points[i - 1], points[i])) return std::nullopt;
    return points;
}

double KXLineUtilites::DistanceBetweenP1(kx::Point p1, kx::Point p2) { return std::hypot(p1.x - p2.x, p1.y - p2.y); }

double KXLineUtilites::AngleForP1(kx::Point p1, kx::Point p2) {
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    // The factors of 100 cancel: the acos of dx over the length gives an angle in [0, π] from the
    // +x axis, negated when p2 is above p1. p1 (0,0) to p2 (0,-1) gives -π/2.
    const double angle = std::acos((dx * 100.0) / (std::hypot(dx, dy) * 100.0));
    return p2.y < p1.y ? -angle : angle;
}

bool KXLineUtilites::IsTableLineP1(kx::Point p1, kx::Point p2) {
    // True when exactly one axis changes by under one unit: a diagonal fails, and so do two points
    // less than a unit apart on both axes.
    return (std::fabs(p1.x - p2.x) < 1.0) != (std::fabs(p1.y - p2.y) < 1.0);
}

bool KXLineUtilites::IsVerticalLineP1(kx::Point p1, kx::Point p2) {
    return std::fabs(p1.x - p2.x) < 1.0 && std::fabs(p1.y - p2.y) >= 1.0;
}

bool KXLineUtilites::IsHorizontalLineP1(kx::Point p1, kx::Point p2) {
    return std::fabs(p1.y - p2.y) < 1.0 && std::fabs(p1.x - p2.x) >= 1.0;
}

bool KXLineUtilites::IsRightAngleLineP1(kx::Point p1, kx::Point p2) {
    // Unlike IsTableLineP1, this also accepts two points that nearly coincide.
    return std::fabs(p1.x - p2.x) < 1.0 || std::fabs(p1.y - p2.y) < 1.0;
}

bool KXLineUtilites::IsRectangeP1(kx::Point p1, kx::Point p2, kx::Point p3, kx::Point p4) {
    // Repeated corners are rejected first, then every triple of the four corners must contain a
    // right angle. The square (0,0),(1,0),(1,1),(0,1) passes.
    if (p1 == p2 || p1 == p4 || p2 == p3 || p2 == p4 || p3 == p4) return false;
    return hasRightAngle(p1, p2, p3) && hasRightAngle(p1, p2, p4) && hasRightAngle(p1, p3, p4) &&
           hasRightAngle(p3, p2, p4);
}

bool KXLineUtilites::IsRectange(const std::vector<kx::Point>& p) {
    // A fifth point, such as a closing repeat of the first, is allowed but only the first four are
    // checked.
    if (p.size() != 4 && p.size() != 5) return false;
    return IsRectangeP1(p[0], p[1], p[2], p[3]);
}

bool KXLineUtilites::IsRectangeLikeLine(const std::vector<kx::Point>& p, double maxWidth) {
    // With no usable maxWidth, a side of up to 3 counts as thin.
    const double m = maxWidth < 1.0 ? 3.0 : maxWidth;
    if (!IsRectange(p)) return false;
    const double a = DistanceBetweenP1(p[0], p[1]), b = DistanceBetweenP1(p[1], p[2]);
    // The shorter of the first two sides must be at most m and the longer more than twice it: 100
    // by 2 gives 2 ≤ 3 and 50 > 2, so true; equal sides fail both branches.
    return (a > b && b <= m && a / b > 2.0) || (b > a && a <= m && b / a > 2.0);
}

bool KXLineUtilites::IsHorizontalRectange(const std::vector<kx::Point>& p) {
    if (p.size() < 4 || p.size() > 6) return false;
    // Exact equality, with the first side either horizontal or vertical; only the first four of up
    // to six points are checked.
    return (p[3].x == p[0].x && p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y) ||
           (p[3].y == p[0].y && p[2].x == p[3].x && p[1].y == p[2].y && p[0].x == p[1].x);
}

bool KXLineUtilites::IsQuadrilateral2LinesParallel(const std::vector<kx::Point>& p) {
    if (p.size() < 4 || p.size() > 6) return false;
    // Some pair of opposite sides must both be exactly vertical or both exactly horizontal.
    return (p[0].x == p[1].x && p[2].x == p[3].x) || (p[0].y == p[1].y && p[2].y == p[3].y) ||
           (p[1].x == p[2].x && p[0].x == p[3].x) || (p[1].y == p[2].y && p[0].y == p[3].y);
}

bool KXLineUtilites::IsQuadrilateralLikeLine(const std::vector<kx::Point>& p, double maxWidth) {
    const double m = maxWidth < 1.0 ? 6.0 : maxWidth;
    if (!IsQuadrilateral2LinesParallel(p)) return false;
    const double sides[4] = {DistanceBetweenP1(p[0], p[1]), DistanceBetweenP1(p[1], p[2]),
                             DistanceBetweenP1(p[2], p[3]), DistanceBetweenP1(p[3], p[0])};
    // At least two of the four sides must be shorter than m, which defaults to 6.
    if (std::count_if(std::begin(sides), std::end(sides), [m](double s) { return s < m; }) < 2) return false;
    const double a = sides[0], b = sides[1];
    return (a > b && a / b > 2.0) || (b > a && b / a > 2.0);
}

std::optional<std::vector<kx::Point>> KXLineUtilites::ConvertRectangeToLine(const std::vector<kx::Point>& p,
                                                                             double* lineWidth) {
    if (p.size() != 4 && p.size() != 5) return std::nullopt;
    const double a = DistanceBetweenP1(p[0], p[1]), b = DistanceBetweenP1(p[1], p[2]);
    std::vector<kx::Point> line;
    double width;
    // The line runs along the longer side through the midpoints of the short sides.
    // (0,0),(100,0),(100,2),(0,2) gives a 100, b 2, so the line goes from (0,1) to (100,1) with
    // width 2; equal sides take the else branch.
    if (a > b) {
        width = b;
        line = {middle(p[0], p[3]), middle(p[1], p[2])};
    } else {
        width = a;
        line = {middle(p[0], p[1]), middle(p[2], p[3])};
    }
    // lineWidth may be null when only the line is wanted.
    if (lineWidth) *lineWidth = width;
    return line;
}

kx::Path KXLineUtilites::CGPathFromLinePointArray(const std::vector<kx::Point>& points) {
    kx::Path path;
    if (points.empty()) {
        // An empty point list still yields a path holding a single move to the origin.
        path.moveTo({0, 0});
        return path;
    }
    path.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    return path;
}

kx::Point KXLineUtilites::Get2LineIntersectionP1(kx::Point p1, kx::Point p2, kx::Point p3, kx::Point p4) {
    // Slope-intercept form of both infinite lines; the slope of a vertical line is computed but
    // only used in branches where that line is not vertical.
    const double k1 = (p1.y - p2.y) / (p1.x - p2.x), b1 = p1.y - k1 * p1.x;
    const double k2 = (p3.y - p4.y) / (p3.x - p4.x), b2 = p4.y - k2 * p4.x;
    const bool vertical1 = p1.x == p2.x, vertical2 = p3.x == p4.x;
    const bool horizontal1 = p1.y == p2.y, horizontal2 = p3.y == p4.y;
    if (vertical1 && !vertical2) return {p1.x, k2 * p1.x + b2};
    if (!vertical1 && vertical2) return {p4.x, k1 * p4.x + b1};
    // Lines that are both vertical, both horizontal or of equal slope have no single crossing, and
    // (0,0) is answered for them.
    if (vertical1 && vertical2) return {0, 0};
    if (horizontal1 && !horizontal2) return {(p1.y - b2) / k2, p1.y};
    if (!horizontal1 && horizontal2) return {(p4.y - b1) / k1, p4.y};
    if (horizontal1 && horizontal2) return {0, 0};
    if (k1 == k2) return {0, 0};
    const double x = (b2 - b1) / (k1 - k2);
    return {x, k2 * x + b2};
}

bool KXLineUtilites::Is2LineIntersectionP1(kx::Point p1, kx::Point p2, kx::Point p3, kx::Point p4) {
    const double den = (p2.x - p1.x) * (p4.y - p3.y) - (p2.y - p1.y) * (p4.x - p3.x);
    // A denominator near zero means parallel, collinear or degenerate segments, which count as
    // intersecting.
    if (den >= -1e-6 && den <= 1e-6) return true;
    const double ua = ((p4.x - p3.x) * (p1.y - p3.y) - (p4.y - p3.y) * (p1.x - p3.x)) / den;
    const double ub = ((p2.x - p1.x) * (p1.y - p3.y) - (p2.y - p1.y) * (p1.x - p3.x)) / den;
    // ua and ub place the crossing along each segment; both within [0, 1] means it lies on both,
    // endpoints included.
    return ua >= 0 && ua <= 1 && ub >= 0 && ub <= 1;
}

float KXPointDistance(double x1, double y1, double x2, double y2) {
    return static_cast<float>(std::hypot(x1 - x2, y1 - y2));
}

bool KXIsAxisAlignedLine(double x1, double y1, double x2, double y2) {
    return std::fabs(y1 - y2) < 1.0 || std::fabs(x1 - x2) < 1.0;
}

bool KXIsPointOnLineSegment(kx::Point p, kx::Point a, kx::Point b, double t) {
    const double pa = KXLineUtilites::DistanceBetweenP1(p, a), pb = KXLineUtilites::DistanceBetweenP1(p, b);
    const double ab = KXLineUtilites::DistanceBetweenP1(a, b);
    // On the segment when the two distances add up to its length within one unit.
    if (std::fabs(pa + pb - ab) < 1.0) return true;
    // Beyond a on the line, the point still counts when within t of a. With a (0,0), b (10,0), p
    // (-2,0) and t 3: pa 2, pb 12, ab 10, and 2 ≤ 3 gives true.
    if (std::fabs(pa + ab - pb) < t) return pa <= t;
    if (std::fabs(ab + pb - pa) < t) return pb <= t;
    return false;
}

float KXIntervalOverlapLength(double a1, double a2, double b1, double b2) {
    const double aMin = std::min(a1, a2), aMax = std::max(a1, a2);
    const double bMin = std::min(b1, b2), bMax = std::max(b1, b2);
    if (aMin > bMax || bMin > aMax) return 0;
    // The two lengths minus the span they cover together: [0,10] and [5,20] give 10 + 15 - 20 = 5;
    // intervals that only touch give 0.
    return static_cast<float>((aMax - aMin) + (bMax - bMin) - (std::max(aMax, bMax) - std::min(aMin, bMin)));
}

float KXParallelLinesOverlapLength(kx::Point a1, kx::Point a2, kx::Point b1, kx::Point b2, double t) {
    // Both segments must run within one unit of vertical and some pair of their endpoints lie
    // within t across them; the overlap is then taken along y.
    const bool vertical = std::fabs(a1.x - a2.x) < 1.0 && std::fabs(b1.x - b2.x) < 1.0;
    if (vertical) {
        const bool near = std::fabs(a1.x - b1.x) < t || std::fabs(a1.x - b2.x) < t || std::fabs(a2.x - b1.x) < t ||
                          std::fabs(a2.x - b2.x) < t;
        if (near) return KXIntervalOverlapLength(a1.y, a2.y, b1.y, b2.y);
    }
    // Reached also by vertical segments that are too far apart, which pass here only if they are
    // horizontal as well.
    const bool horizontal = std::fabs(a1.y - a2.y) < 1.0 && std::fabs(b1.y - b2.y) < 1.0;
    if (horizontal) {
        const bool near = std::fabs(a1.y - b1.y) < t || std::fabs(a1.y - b2.y) < t || std::fabs(a2.y - b1.y) < t ||
                          std::fabs(a2.y - b2.y) < t;
        if (near) return KXIntervalOverlapLength(a1.x, a2.x, b1.x, b2.x);
    }
    return 0;
}

KXLineUtilites::Dots KXLineUtilites::DotsOfPath(const kx::Path& path, const kx::AffineTransform& t) {
    Dots dots;
    forEachSubpath(path, t, [&](size_t first, size_t end, bool dot, kx::Point centre) {
        if (dot) dots.centres.push_back(centre);
        else if (end - first > 1) dots.drawsMore = true;
    });
    return dots;
}

std::pair<kx::Path, kx::Path> KXLineUtilites::PathDotsApart(const kx::Path& path, const kx::AffineTransform& t) {
    std::pair<kx::Path, kx::Path> apart;
    const std::vector<kx::PathElement>& all = path.elements();
    forEachSubpath(path, t, [&](size_t first, size_t end, bool dot, kx::Point) {
        // Dot sub-paths go to first and the rest to second, each keeping the elements in their
        // original order.
        for (size_t i = first; i < end; ++i) (dot ? apart.first : apart.second).addElement(all[i]);
    });
    return apart;
}

kx::Path KXLineUtilites::PathOfDotCaps(const std::vector<kx::Point>& centres, double width, int lineCap) {
    kx::Path caps;
    // A point stroked under projecting caps has no direction for its square to take, and page
    // renderers paint nothing there, as under butt caps.
    if (lineCap != 1) return caps;
    // Each dot becomes a filled circle of diameter width centred on it; only lineCap 1 reaches
    // here.
    for (const kx::Point& at : centres) caps.addEllipseInRect(kx::Rect(at.x - width / 2, at.y - width / 2, width, width));
    return caps;
}
