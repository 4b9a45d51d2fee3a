// Line utilities: lines across and down the page, rectangles and thin shapes that stand for a ruled
// line, path points, stroke widths and segment tests.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "docx/model/KXLineUtilites.h"

using P = kx::Point;

// Each case pins all four tests on one pair of points. A drift of 0.9 across over a run of 50
// still counts as down or across the page. Points 0.5 apart both ways count as a right angle, yet
// as neither direction and as no table line.
TEST(KXLineUtilites, LineKinds) {
    struct Case {
        const char* what;
        P a, b;
        bool vertical, horizontal, rightAngle, tableLine;
    };
    const Case cases[] = {
        {"0.5 apart both ways: a point", {0, 0}, {0.5, 0.5}, false, false, true, false},
        {"down the page", {10, 0}, {10.9, 50}, true, false, true, true},
        {"across the page", {0, 10}, {50, 10.9}, false, true, true, true},
        {"slanted", {0, 0}, {10, 10}, false, false, false, false},
    };
    // SCOPED_TRACE adds the case's label to any failure, so the loop reports which case failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KXLineUtilites::IsVerticalLineP1(c.a, c.b), c.vertical);
        EXPECT_EQ(KXLineUtilites::IsHorizontalLineP1(c.a, c.b), c.horizontal);
        EXPECT_EQ(KXLineUtilites::IsRightAngleLineP1(c.a, c.b), c.rightAngle);
        EXPECT_EQ(KXLineUtilites::IsTableLineP1(c.a, c.b), c.tableLine);
    }
}

// A rectangle's outline flattens to its four corners, but a single curve makes the no-curve
// reading give nothing. The full reading returns 7 points: the 4 corners plus the curve's two
// control points and its end.
TEST(KXLineUtilites, PathPoints) {
    kx::Path rect;
    rect.addRect(kx::Rect(0, 0, 100, 4));
    auto points = KXLineUtilites::NSArrayFromCGPath_NoCurve(rect);
    ASSERT_TRUE(points);
    EXPECT_EQ(points->size(), 4u);
    // The curve is added to a copy, so `rect` keeps its four straight sides for later use.
    kx::Path curved = rect;
    curved.curveTo({1, 1}, {2, 2}, {3, 3});
    EXPECT_FALSE(KXLineUtilites::NSArrayFromCGPath_NoCurve(curved));
    EXPECT_EQ(KXLineUtilites::NSArrayFromCGPath(curved).size(), 7u) << "control points included";
    kx::Path slanted;
    slanted.moveTo({0, 0});
    slanted.lineTo({10, 10});
    // A slanted straight segment is refused just as a curve is.
    EXPECT_FALSE(KXLineUtilites::NSArrayFromCGPath_NoCurve(slanted));
    kx::Path line = KXLineUtilites::CGPathFromLinePointArray({{0, 2}, {100, 2}});
    EXPECT_EQ(line.elements().size(), 2u);
}

// A corner listed twice fails the rectangle test even with four points. The across-the-page test
// takes either winding but needs exactly four points.
TEST(KXLineUtilites, RectanglesAndLineLikeShapes) {
    const std::vector<P> rect{{0, 0}, {100, 0}, {100, 4}, {0, 4}};
    EXPECT_TRUE(KXLineUtilites::IsRectange(rect));
    EXPECT_FALSE(KXLineUtilites::IsRectange({{0, 0}, {0, 0}, {100, 4}, {0, 4}})) << "a corner listed twice";
    EXPECT_TRUE(KXLineUtilites::IsHorizontalRectange(rect));
    EXPECT_TRUE(KXLineUtilites::IsHorizontalRectange({{0, 0}, {0, 4}, {100, 4}, {100, 0}})) << "other winding";
    EXPECT_FALSE(KXLineUtilites::IsHorizontalRectange({{0, 0}, {100, 0}, {100, 4}})) << "three points";

    struct Case {
        const char* what;
        std::vector<P> outline;
        bool likeLine;
    };
    // With 0.5 passed, the case labels tie "like a line" to a side under 6: 100 by 5 passes, 100
    // by 7 does not, and a 5 by 5 square fails although its sides are short.
    const Case cases[] = {
        {"100 by 5: sides under 6", {{0, 0}, {100, 0}, {100, 5}, {0, 5}}, true},
        {"100 by 7: no side under 6", {{0, 0}, {100, 0}, {100, 7}, {0, 7}}, false},
        {"a square", {{0, 0}, {5, 0}, {5, 5}, {0, 5}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KXLineUtilites::IsQuadrilateralLikeLine(c.outline, 0.5), c.likeLine);
    }

    // The 100 by 4 rectangle becomes its midline, from (0, 2) to (100, 2), and its short side of 4
    // is written out as the stroke width. Two points give no line.
    double width = 0;
    auto line = KXLineUtilites::ConvertRectangeToLine(rect, &width);
    ASSERT_TRUE(line);
    EXPECT_EQ((*line)[0], (P{0, 2}));
    EXPECT_EQ((*line)[1], (P{100, 2}));
    EXPECT_DOUBLE_EQ(width, 4);
    EXPECT_FALSE(KXLineUtilites::ConvertRectangeToLine({{0, 0}, {1, 1}}, &width));
}

// Under the identity a width of 1 comes back unchanged, but 0.01 comes back as 0.1.
TEST(KXLineUtilites, WidthsAndSegments) {
    EXPECT_DOUBLE_EQ(KXLineUtilites::LineWidthApplyTransform(1, kx::AffineTransform::identity()), 1.0);
    EXPECT_FLOAT_EQ(static_cast<float>(KXLineUtilites::LineWidthApplyTransform(0.01, kx::AffineTransform::identity())),
                    0.1f);
    // The tolerance is 15.1 rounded to float and then widened to double, and the same value serves
    // both the segment and the overlap checks.
    const double t = static_cast<double>(15.1f);
    struct Case {
        const char* what;
        P p;
        bool on;
    };
    const Case cases[] = {
        {"10 beyond an end", {110, 0}, true},
        {"20 beyond an end", {120, 0}, false},
        {"0.5 off the middle", {50, 0.5}, true},
        {"far off the middle", {50, 30}, false},
    };
    // A point lies on the segment if it is within the tolerance of it, whether past an end (10
    // passes, 20 fails) or to the side (0.5 passes, 30 fails).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KXIsPointOnLineSegment(c.p, {0, 0}, {100, 0}, t), c.on);
    }
    // [0, 10] and [5, 20] share 5 units, while [0, 10] and [11, 20] share none.
    EXPECT_FLOAT_EQ(KXIntervalOverlapLength(0, 10, 5, 20), 5);
    EXPECT_FLOAT_EQ(KXIntervalOverlapLength(0, 10, 11, 20), 0);
    EXPECT_FLOAT_EQ(KXParallelLinesOverlapLength({0, 0}, {100, 0}, {50, 10}, {150, 10}, t), 50);
    EXPECT_FLOAT_EQ(KXParallelLinesOverlapLength({0, 0}, {100, 0}, {50, 20}, {150, 20}, t), 0);
}

// A direction to a larger y gives a positive angle. Left gives pi, and a point with itself gives
// NaN.
TEST(KXLineUtilites, AngleOfADirection) {
    const double pi = std::acos(-1.0);
    struct Case {
        const char* what;
        P a, b;
        double angle;
    };
    // y grows down the page: a direction to a smaller y has a negative angle.
    const Case cases[] = {
        {"right", {10, 10}, {20, 10}, 0},
        {"left", {10, 10}, {0, 10}, pi},
        {"to a larger y", {10, 10}, {10, 30}, pi / 2},
        {"to a smaller y", {10, 10}, {10, -5}, -pi / 2},
        {"diagonal to a smaller y", {0, 0}, {-3, -3}, -3 * pi / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(KXLineUtilites::AngleForP1(c.a, c.b), c.angle, 1e-12);
    }
    EXPECT_TRUE(std::isnan(KXLineUtilites::AngleForP1({5, 5}, {5, 5})));
}

// With 0.5 passed, a thickness of 3 passes and 3.5 fails, while with 4 passed 3.5 passes. A
// closing fifth point is accepted but six points are not. A long side exactly twice the short one
// (6 by 3) is still refused.
TEST(KXLineUtilites, RectanglesThatStandForALine) {
    struct Case {
        const char* what;
        std::vector<P> points;
        double maxWidth;
        bool like;
    };
    const Case cases[] = {
        {"3 high, 100 wide, at most 3 (below 1)", {{0, 0}, {100, 0}, {100, 3}, {0, 3}}, 0.5, true},
        {"3.5 high is too thick for 3", {{0, 0}, {100, 0}, {100, 3.5}, {0, 3.5}}, 0.5, false},
        {"3.5 high with at most 4", {{0, 0}, {100, 0}, {100, 3.5}, {0, 3.5}}, 4, true},
        {"down the page, closed", {{0, 0}, {2, 0}, {2, 50}, {0, 50}, {0, 0}}, 0, true},
        {"exactly twice as long", {{0, 0}, {6, 0}, {6, 3}, {0, 3}}, 0, false},
        {"a square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0, false},
        {"not a rectangle", {{0, 0}, {100, 0}, {100, 3}, {1, 4}}, 0, false},
        {"six points", {{0, 0}, {100, 0}, {100, 3}, {0, 3}, {0, 0}, {0, 0}}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KXLineUtilites::IsRectangeLikeLine(c.points, c.maxWidth), c.like);
    }
}

// Lines are taken as unbounded. Traced: x = 3 meets y = 2x at (3, 6), and y = 4 meets it at (2,
// 4). Two lines down the page, two across it, or two parallel slanted lines all give (0, 0).
TEST(KXLineUtilites, WhereTwoLinesCross) {
    struct Case {
        const char* what;
        P p1, p2, p3, p4;
        P at;
    };
    // The lines run on past the points given.
    const Case cases[] = {
        {"slanted lines", {0, 0}, {1, 1}, {0, 4}, {1, 3}, {2, 2}},
        {"the first down the page", {3, 0}, {3, 1}, {0, 0}, {1, 2}, {3, 6}},
        {"the second down the page", {0, 0}, {1, 2}, {5, 7}, {5, 9}, {5, 10}},
        {"both down the page", {3, 0}, {3, 1}, {5, 0}, {5, 1}, {0, 0}},
        {"the first across the page", {0, 4}, {1, 4}, {0, 0}, {1, 2}, {2, 4}},
        {"the second across the page", {0, 0}, {1, 2}, {7, 6}, {9, 6}, {3, 6}},
        {"both across the page", {0, 4}, {1, 4}, {0, 6}, {1, 6}, {0, 0}},
        {"parallel", {0, 0}, {1, 1}, {0, 2}, {1, 3}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const P at = KXLineUtilites::Get2LineIntersectionP1(c.p1, c.p2, c.p3, c.p4);
        EXPECT_NEAR(at.x, c.at.x, 1e-9);
        EXPECT_NEAR(at.y, c.at.y, 1e-9);
    }
}

// Segments are bounded: a shared end counts, but a crossing that only the extended lines would
// reach does not.
TEST(KXLineUtilites, WhetherTwoSegmentsMeet) {
    struct Case {
        const char* what;
        P p1, p2, p3, p4;
        bool meet;
    };
    const Case cases[] = {
        {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {"touching at an end", {0, 0}, {10, 0}, {10, 0}, {10, 10}, true},
        {"would cross further on", {0, 0}, {4, 4}, {0, 10}, {10, 0}, false},
        {"a T short of the bar", {0, 0}, {10, 0}, {5, 1}, {5, 10}, false},
        {"parallel and apart count as meeting", {0, 0}, {10, 0}, {0, 5}, {10, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KXLineUtilites::Is2LineIntersectionP1(c.p1, c.p2, c.p3, c.p4), c.meet);
    }
}
