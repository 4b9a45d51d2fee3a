#pragma once
// Geometry of painted paths for the DOCX page: a path as a list of points, lines that run across or
// down the page, rectangles and thin quadrilaterals that stand for a ruled line, the centre line of
// such a shape, a stroke width under a transform, and the dots of a stroke with what their caps
// paint. Coordinates are PDF device-space points. Two
// coordinates lie on one line when they differ by less than 1.0; the rectangle and parallel-side
// tests compare coordinates exactly.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Path.h"

class KXLineUtilites {
public:
    KXLineUtilites() = delete;

    // (|w(a + c)| + |w(b + d)|) / 2, at least 0.1.
    static double LineWidthApplyTransform(double width, const kx::AffineTransform& transform);
    // Every point of the path in order, control points included, no close markers.
    static std::vector<kx::Point> NSArrayFromCGPath(const kx::Path& path);
    // The points of a path of straight, axis-aligned segments; none when it has a curve, fewer than
    // two points, or a step that is neither horizontal nor vertical.
    static std::optional<std::vector<kx::Point>> NSArrayFromCGPath_NoCurve(const kx::Path& path);
    static double DistanceBetweenP1(kx::Point p1, kx::Point p2);
    // The direction from p1 to p2 against the x axis, in radians: [0, π] when p2 is not above p1
    // (y not smaller), else negated; not a number when the points coincide.
    static double AngleForP1(kx::Point p1, kx::Point p2);
    static bool IsVerticalLineP1(kx::Point p1, kx::Point p2);
    static bool IsHorizontalLineP1(kx::Point p1, kx::Point p2);
    // x or y within 1.0 (a point counts).
    static bool IsRightAngleLineP1(kx::Point p1, kx::Point p2);
    // Exactly one of x and y within 1.0: a line across or down the page, not a point.
    static bool IsTableLineP1(kx::Point p1, kx::Point p2);
    // Four corners with a right angle in each of the four triangles they make.
    static bool IsRectangeP1(kx::Point p1, kx::Point p2, kx::Point p3, kx::Point p4);
    // 4 or 5 points, the first four a rectangle.
    static bool IsRectange(const std::vector<kx::Point>& points);
    // A rectangle with one side at most maxWidth (3.0 below 1.0) and the other more than twice as long.
    static bool IsRectangeLikeLine(const std::vector<kx::Point>& points, double maxWidth);
    // 4 to 6 points whose first four are an axis-aligned rectangle, in either winding.
    static bool IsHorizontalRectange(const std::vector<kx::Point>& points);
    // 4 to 6 points with two opposite sides both vertical or both horizontal.
    static bool IsQuadrilateral2LinesParallel(const std::vector<kx::Point>& points);
    // Such a quadrilateral with two sides shorter than maxWidth (6.0 below 1.0) and one side more
    // than twice the other.
    static bool IsQuadrilateralLikeLine(const std::vector<kx::Point>& points, double maxWidth);
    // The centre line of a 4- or 5-point outline along its longer side, and its width.
    static std::optional<std::vector<kx::Point>> ConvertRectangeToLine(const std::vector<kx::Point>& points,
                                                                      double* lineWidth);
    // Move to the first point, lines to the others; a move to (0, 0) for no points.
    static kx::Path CGPathFromLinePointArray(const std::vector<kx::Point>& points);
    // Where the line through p1 and p2 crosses the line through p3 and p4; (0, 0) when both are
    // vertical, both horizontal, or parallel.
    static kx::Point Get2LineIntersectionP1(kx::Point p1, kx::Point p2, kx::Point p3, kx::Point p4);
    // Whether the segments p1 p2 and p3 p4 meet; parallel segments count as meeting.
    static bool Is2LineIntersectionP1(kx::Point p1, kx::Point p2, kx::Point p3, kx::Point p4);

    // The dots of a path: its sub-paths that go nowhere (lines or curves back to the point they
    // start at, or a point closed on itself), of which a stroke paints only the caps; and whether
    // it draws anything else (a move alone draws nothing). A sub-path goes nowhere when it strays
    // less than 0.001 from its start through `t`, where it is drawn; a dot's centre is given there.
    struct Dots {
        std::vector<kx::Point> centres;
        bool drawsMore = false;
    };
    static Dots DotsOfPath(const kx::Path& path, const kx::AffineTransform& t);
    // The path in two, as DotsOfPath sees it: its dots, and the rest.
    static std::pair<kx::Path, kx::Path> PathDotsApart(const kx::Path& path, const kx::AffineTransform& t);
    // What the caps of dots `width` wide paint, one closed sub-path to each: a disc under round caps
    // (1); nothing under butt (0) or projecting (2) caps, as page renderers draw a point.
    static kx::Path PathOfDotCaps(const std::vector<kx::Point>& centres, double width, int lineCap);
    // The most elements PathOfDotCaps takes for a dot: a disc's move, four curves and close.
    static constexpr size_t kDotCapElements = 6;
};

float KXPointDistance(double x1, double y1, double x2, double y2);
bool KXIsAxisAlignedLine(double x1, double y1, double x2, double y2);
// Whether P lies on the segment AB, or beyond an end by at most t.
bool KXIsPointOnLineSegment(kx::Point p, kx::Point a, kx::Point b, double t);
// The overlap of two parallel axis-aligned segments that lie within t of each other; else 0.
float KXParallelLinesOverlapLength(kx::Point a1, kx::Point a2, kx::Point b1, kx::Point b2, double t);
// The length of the common part of two intervals; 0 when they are apart.
float KXIntervalOverlapLength(double a1, double a2, double b1, double b2);
