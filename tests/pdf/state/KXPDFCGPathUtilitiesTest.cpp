// Path-element arrays and the geometry description strings.

#include <gtest/gtest.h>

#include <cstdint>

#include "pdf/state/KXPDFCGPathUtilities.h"
#include "support/TestSupport.h"
#include "util/KXGeometryStrings.h"

using namespace kx;

// An empty path must still give a valid array with no elements, and that array must convert back
// to an empty path rather than to no path at all.
TEST(KXPDFCGPathUtilities, PathsRoundTripThroughElementArrays) {
    Path empty;
    auto emptyArray = KXPDFCGPathUtilities::NSArrayWithCGPath(empty);
    ASSERT_TRUE(emptyArray);
    EXPECT_TRUE(emptyArray->valid);
    EXPECT_TRUE(emptyArray->elements.empty());
    auto back = KXPDFCGPathUtilities::CGPathWithNSArray(*emptyArray);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEmpty());

    Path p;
    p.moveTo({1, 2});
    p.curveTo({3, 4}, {5, 6}, {7, 8});
    p.quadTo({9, 10}, {11, 12});
    p.lineTo({13, 14});
    p.closeSubpath();
    auto array = KXPDFCGPathUtilities::NSArrayWithCGPath(p);
    ASSERT_TRUE(array);
    std::vector<int> types;
    std::vector<size_t> points;
    for (auto& e : array->elements) {
        types.push_back(e.type);
        points.push_back(e.points.size());
    }
    EXPECT_EQ(types, (std::vector<int>{0, 3, 2, 1, 4}));
    // Point counts follow the kind: one for a move or line, two for a quad (control and end),
    // three for a curve, none for a close.
    EXPECT_EQ(points, (std::vector<size_t>{1, 3, 2, 1, 0}));
    auto rebuilt = KXPDFCGPathUtilities::CGPathWithNSArray(*array);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(*rebuilt, p);
}

// One bad element makes the whole conversion fail, even after a valid move: a type code past the
// known range (7), a negative one, or a curve given two points instead of three.
TEST(KXPDFCGPathUtilities, ArraysWithUnknownOrShortElementsGiveNoPath) {
    KXPDFPathElementArray unknown{true, {{0, {{0, 0}}}, {7, {{1, 1}}}}};
    EXPECT_FALSE(KXPDFCGPathUtilities::CGPathWithNSArray(unknown));
    KXPDFPathElementArray negative{true, {{-1, {}}}};
    EXPECT_FALSE(KXPDFCGPathUtilities::CGPathWithNSArray(negative));
    KXPDFPathElementArray shortCurve{true, {{0, {{0, 0}}}, {3, {{1, 1}, {2, 2}}}}};
    EXPECT_FALSE(KXPDFCGPathUtilities::CGPathWithNSArray(shortCurve));
}

TEST(KXGeometryStrings, PrintAndReadBackWhateverTheLocale) {
    // The German locale writes decimals with a comma, so these checks show that printing and
    // reading use a point regardless.
    test::ScopedLocale german("de_DE.UTF-8");
    EXPECT_EQ(KXStringFromCGPoint({1, 2}), "[1.000000, 2.000000]");
    EXPECT_EQ(KXStringFromCGSize({3.5, -4}), "[3.500000, -4.000000]");
    EXPECT_EQ(KXStringFromCGRect(Rect(1, 2, 3, 4)), "[1.000000, 2.000000, 3.000000, 4.000000]");

    EXPECT_EQ(KXPointFromString(KXStringFromCGPoint({1, 2})), (Point{1, 2}));
    Point tenth = KXPointFromString(KXStringFromCGPoint({0.1, -7.25}));
    // 0.1 comes back as the nearest float widened to double, so the reader parses at float
    // precision; -7.25 is exact in a float and comes back unchanged.
    EXPECT_EQ(tenth.x, static_cast<double>(0.1f));
    EXPECT_EQ(tenth.y, -7.25);
    EXPECT_EQ(KXRectFromString(KXStringFromCGRect(Rect(10, 20, 30, 40))), Rect(10, 20, 30, 40));
    // Fewer numbers than expected: the missing ones read as 0.
    EXPECT_EQ(KXRectFromString("[1.0, 2.0]"), Rect(1, 2, 0, 0));
    // An empty string reads as the origin, and an unreadable number reads as 0 without stopping
    // the numbers after it.
    EXPECT_EQ(KXPointFromString(""), (Point{0, 0}));
    EXPECT_EQ(KXPointFromString("[x, 2]"), (Point{0, 2}));
}

TEST(KXGeometryStrings, TransformsSizesAndIntegerPoints) {
    test::ScopedLocale german("de_DE.UTF-8");
    const AffineTransform t{1, 0.5, -2, 3, 10.25, -7};
    EXPECT_EQ(KXStringFromCGAffineTransform(t), "[1.000000, 0.500000, -2.000000, 3.000000, 10.250000, -7.000000]");
    EXPECT_EQ(KXAffineTransformFromString(KXStringFromCGAffineTransform(t)), t);
    EXPECT_EQ(KXAffineTransformFromString(KXStringFromCGAffineTransform({0.1, 0, 0, 1, 0, 0})).a, static_cast<double>(0.1f));
    EXPECT_EQ(KXSizeFromString(KXStringFromCGSize({3.5, -4})), (Size{3.5, -4}));
    EXPECT_EQ(KXAffineTransformFromString("[2, 0]"), (AffineTransform{2, 0, 0, 0, 0, 0}));

    struct Case {
        KXIntegerPoint point;
        const char* text;
    } cases[] = {{{3, 4}, "3,4"}, {{-12, 0}, "-12,0"}, {{INT64_MAX, INT64_MIN}, "9223372036854775807,-9223372036854775808"}};
    for (const Case& c : cases) {
        EXPECT_EQ(KXStringFromIntegerPoint(c.point), c.text);
        EXPECT_EQ(KXIntegerPointFromString(c.text), c.point) << c.text;
    }
    // A missing y reads as 0, as does an unreadable x.
    EXPECT_EQ(KXIntegerPointFromString("7"), (KXIntegerPoint{7, 0}));
    EXPECT_EQ(KXIntegerPointFromString("x,5"), (KXIntegerPoint{0, 5}));
    EXPECT_EQ(KXIntegerPointFromString(""), (KXIntegerPoint{0, 0}));
}

TEST(KXPDFCGPathUtilities, ACirclePathOfHalfTheWidthAboutTheCentre) {
    struct Case {
        Rect rect;
        Point centre;
        double radius;
    } cases[] = {{Rect(0, 0, 20, 20), {10, 10}, 10}, {Rect(10, 0, 40, 10), {30, 5}, 20}, {Rect(50, 50, -20, -20), {40, 40}, 10}};
    for (const Case& c : cases) {
        const Path path = KXPDFCGPathUtilities::CreateCirclePathRefForRect(c.rect);
        const auto& e = path.elements();
        ASSERT_EQ(e.size(), 6u);  // a move, four arcs, a close
        EXPECT_EQ(e[0].type, PathElementType::MoveToPoint);
        EXPECT_EQ(e[5].type, PathElementType::CloseSubpath);
        const Point ends[] = {e[0].points[0], e[1].points[2], e[2].points[2], e[3].points[2], e[4].points[2]};
        // Starting at the rightmost point, each arc ends a quarter turn on: y + r above the
        // centre, then the left, then y − r, then back to the start.
        const Point expected[] = {{c.centre.x + c.radius, c.centre.y}, {c.centre.x, c.centre.y + c.radius},
                                  {c.centre.x - c.radius, c.centre.y}, {c.centre.x, c.centre.y - c.radius},
                                  {c.centre.x + c.radius, c.centre.y}};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_NEAR(ends[i].x, expected[i].x, 1e-9) << i;
            EXPECT_NEAR(ends[i].y, expected[i].y, 1e-9) << i;
        }
        for (size_t i = 1; i < 5; ++i) EXPECT_EQ(e[i].type, PathElementType::AddCurveToPoint);
    }
}
