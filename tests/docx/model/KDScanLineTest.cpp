// Crossings of ruling lines: the points a scan reports (crossings in the order the sweep finds them,
// ends, grid completion), how close points merge, and the cost of a page with thousands of lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "docx/model/KDScanLine.h"
#include "docx/model/KXCGPath.h"
#include "support/TestSupport.h"

namespace {

struct Expected {
    int type;
    float x, y;
};

std::string describe(const std::vector<KDScanPoint>& points) {
    std::ostringstream out;
    for (const KDScanPoint& p : points) out << "(" << int(p.type) << " " << p.x << "," << p.y << ") ";
    return out.str();
}

std::vector<KDScanPoint> scan(const std::vector<KDScanSegment>& segments, int tolerance = 15) {
    KDScanLine line(segments, tolerance);
    line.scan();
    return line.intersectionPoints();
}

}  // namespace

TEST(KDScanLine, PointsOfSegments) {
    struct Case {
        const char* what;
        std::vector<KDScanSegment> segments;
        std::vector<Expected> points;  // in the order reported
    };
    const Case cases[] = {
        {"a corner whose lines stop 10 short of each other: the ends within 15 join the crossing",
         {{0, 100, 100, 100}, {110, 0, 110, 90}},
         {{3, 110, 100}, {1, 0, 100}, {1, 110, 0}, {4, 0, 0}}},
        {"lines that do not meet even lengthened give nothing, ends included",
         {{0, 100, 100, 100}, {120, 0, 120, 80}},
         {}},
        {"a cross: its crossing, its four ends and the four corners of the grid",
         {{0, 50, 100, 50}, {50, 0, 50, 100}},
         {{3, 50, 50}, {1, 0, 50}, {1, 100, 50}, {1, 50, 0}, {1, 50, 100},
          {4, 0, 0}, {4, 0, 100}, {4, 100, 0}, {4, 100, 100}}},
        {"two crossings 5 apart are one point, at the first one met",
         {{0, 50, 100, 50}, {50, 0, 50, 100}, {55, 0, 55, 100}},
         {{3, 50, 50}, {1, 0, 50}, {1, 100, 50}, {1, 50, 0}, {1, 50, 100},
          {4, 0, 0}, {4, 0, 100}, {4, 100, 0}, {4, 100, 100}}},
        {"ends 7 apart stay two points; the crossings too",
         {{0, 50, 100, 50}, {50, 0, 50, 100}, {57, 0, 57, 100}},
         {{3, 50, 50}, {3, 57, 50}, {1, 0, 50}, {1, 100, 50}, {1, 50, 0}, {1, 50, 100}, {1, 57, 0}, {1, 57, 100},
          {4, 0, 0}, {4, 0, 100}, {4, 100, 0}, {4, 100, 100}}},
        {"a line drawn a hair off the level reaches only 15 further along itself",
         {{0, 100, 200, 100.5f}, {300, 0, 300, 200}},
         {}},
        {"two ends 5 apart are one point, at the one added first (and so are the crossings)",
         {{0, 50, 100, 50}, {0, 45, 100, 45}, {50, 0, 50, 100}},
         {{3, 50, 50}, {1, 0, 50}, {1, 100, 50}, {1, 50, 0}, {1, 50, 100},
          {4, 0, 0}, {4, 0, 100}, {4, 100, 0}, {4, 100, 100}}},
        {"two ends 7 apart stay two points",
         {{0, 50, 100, 50}, {0, 43, 100, 43}, {50, 0, 50, 100}},
         {{3, 50, 50}, {3, 50, 43}, {1, 0, 50}, {1, 100, 50}, {1, 0, 43}, {1, 100, 43}, {1, 50, 0}, {1, 50, 100},
          {4, 0, 0}, {4, 0, 100}, {4, 100, 0}, {4, 100, 100}}},
        {"a box of four lines: four crossings, every end merged into one of them",
         {{10, 10, 90, 10}, {10, 60, 90, 60}, {10, 10, 10, 60}, {90, 10, 90, 60}},
         {{3, 10, 60}, {3, 90, 60}, {3, 10, 10}, {3, 90, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KDScanPoint> got = scan(c.segments);
        ASSERT_EQ(got.size(), c.points.size()) << describe(got);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(int(got[i].type), c.points[i].type) << i << ": " << describe(got);
            EXPECT_NEAR(got[i].x, c.points[i].x, 1e-3) << i << ": " << describe(got);
            EXPECT_NEAR(got[i].y, c.points[i].y, 1e-3) << i << ": " << describe(got);
        }
    }
}

TEST(KDScanLine, EdgeInputs) {
    EXPECT_TRUE(scan({}).empty()) << "no segment";
    EXPECT_TRUE(scan({{0, 0, 100, 0}}).empty()) << "one segment crosses nothing";
    // A negative tolerance counts as none: lines 10 apart stay apart instead of aborting.
    EXPECT_TRUE(scan({{0, 100, 100, 100}, {110, 0, 110, 90}}, -5).empty());
    // A line with an end that is not a number crosses nothing and leaves the others' points alone.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<KDScanSegment> sound = {{70, 90, 100, 90}, {40, 40, 80, 40}, {40, 80, 40, 110},
                                              {50, 50, 50, 70}, {50, 30, 50, 100}};
    const std::string expected = describe(scan(sound));
    for (const KDScanSegment& broken : {KDScanSegment(0, nan, 100, 50), KDScanSegment(50, 0, 50, inf)}) {
        std::vector<KDScanSegment> with = sound;
        with.insert(with.begin() + 1, broken);
        EXPECT_EQ(describe(scan(with)), expected);
    }
    // Without tolerance, lines that touch still cross.
    EXPECT_EQ(scan({{0, 50, 100, 50}, {100, 0, 100, 100}}, 0).front().x, 100.0f);

    // A table of 4 rows and 3 columns drawn with full lines: every crossing once, no hidden point.
    std::vector<KDScanSegment> grid;
    for (int r = 0; r <= 4; ++r) grid.emplace_back(0.f, r * 20.f, 300.f, r * 20.f);
    for (int c = 0; c <= 3; ++c) grid.emplace_back(c * 100.f, 0.f, c * 100.f, 80.f);
    std::vector<KDScanPoint> points = scan(grid);
    EXPECT_EQ(points.size(), 20u) << describe(points);
    EXPECT_TRUE(std::all_of(points.begin(), points.end(), [](const KDScanPoint& p) { return p.type == 3; }))
        << describe(points);
}

TEST(KDScanSegment, LineThroughTheEnds) {
    KDScanSegment level(0, 100, 50, 100);
    EXPECT_EQ(level.a, -1);
    EXPECT_EQ(level.b, -100);
    KDScanSegment vertical(20, 0, 20, 50);
    EXPECT_EQ(vertical.a, 0);
    EXPECT_EQ(vertical.b, 20);
    KDScanSegment slanted(0, 0, 10, 20);  // x = y / 2
    EXPECT_FLOAT_EQ(slanted.a, 0.5f);
    EXPECT_FLOAT_EQ(slanted.b, 0.0f);
    EXPECT_EQ(level.p1.type, 1);
    EXPECT_EQ(level.p2.type, 1);
}

// The crossings come in the order the sweep finds them, not by position: a slanted line entering
// high up meets the vertical low down (found first); the level line below its start meets both later.
TEST(KDScanLine, CrossingsInTheOrderFound) {
    std::vector<KDScanPoint> points = scan({{50, 0, 50, 200}, {0, 150, 100, 0}, {-20, 100, 100, 100}});
    const Expected crossings[] = {{3, 50, 75}, {3, 100 / 3.0f, 100}, {3, 50, 100}};
    ASSERT_GE(points.size(), std::size(crossings)) << describe(points);
    for (size_t i = 0; i < std::size(crossings); ++i) {
        EXPECT_EQ(int(points[i].type), crossings[i].type) << i << ": " << describe(points);
        EXPECT_NEAR(points[i].x, crossings[i].x, 1e-3) << i << ": " << describe(points);
        EXPECT_NEAR(points[i].y, crossings[i].y, 1e-3) << i << ": " << describe(points);
    }
    EXPECT_EQ(int(points[std::size(crossings)].type), 1) << describe(points);
}

// Pages with thousands of lines (the table finder takes up to 12,000 per page) stay fast: the tree of
// active segments is not balanced and every look-up by segment walks all of it.
TEST(KDScanLine, ThousandsOfSegments) {
    struct Case {
        const char* what;
        std::vector<KDScanSegment> segments;
        size_t points;
    };
    std::vector<Case> cases;
    {
        // A table of 40 rows and 25 columns drawn cell by cell: 2,065 segments.
        Case c{"a table drawn cell by cell: every corner of a cell once", {}, 41 * 26};
        for (int r = 0; r <= 40; ++r)
            for (int k = 0; k < 25; ++k) c.segments.emplace_back(k * 20.f, r * 18.f, (k + 1) * 20.f, r * 18.f);
        for (int k = 0; k <= 25; ++k)
            for (int r = 0; r < 40; ++r) c.segments.emplace_back(k * 20.f, r * 18.f, k * 20.f, (r + 1) * 18.f);
        cases.push_back(std::move(c));
    }
    {
        // A table of 100 rows and 100 columns drawn with full lines: 10,000 crossings.
        Case c{"a table of full lines", {}, 101 * 101};
        for (int r = 0; r <= 100; ++r) c.segments.emplace_back(0.f, r * 8.f, 1000.f, r * 8.f);
        for (int k = 0; k <= 100; ++k) c.segments.emplace_back(k * 10.f, 0.f, k * 10.f, 800.f);
        cases.push_back(std::move(c));
    }
    {
        // 12,000 hairlines side by side over the same height: the tree degenerates into a list.
        Case c{"hatching", {}, 0};
        for (int k = 0; k < 12000; ++k) c.segments.emplace_back(k * 0.05f, 0.f, k * 0.05f, 700.f);
        cases.push_back(std::move(c));
    }
    {
        // 4,000 underlines that cross nothing.
        Case c{"underlines", {}, 0};
        for (int k = 0; k < 4000; ++k) c.segments.emplace_back((k % 4) * 150.f, k * 0.2f, (k % 4) * 150.f + 100, k * 0.2f);
        cases.push_back(std::move(c));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        std::vector<KDScanPoint> points = scan(c.segments);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %zu segments, %zu points, %.3f s\n", c.what, c.segments.size(), points.size(), seconds);
        EXPECT_EQ(points.size(), c.points);
        EXPECT_TRUE(std::all_of(points.begin(), points.end(), [](const KDScanPoint& p) { return p.type == 3; }));
        EXPECT_LT(seconds, kx::test::hangLimit(0.2).count());
    }
}

// Two lines along one slant: their lines meet, in single precision, at the lower end of one of them,
// just after it has left the sweep. The crossing finds no node to exchange; the queue and the error
// line go to standard output and the scan goes on.
TEST(KDScanLine, CrossingAfterItsSegmentLeft) {
    testing::internal::CaptureStdout();
    std::vector<KDScanPoint> points = scan({{90, 0, 120, 30}, {100, 10, 160, 70}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "switchScan()\n"
              "m_ordHead: 170.607 80.607 0 \n"
              "m_ordHead: 130.607 40.607 0 \n"
              "m_ordHead: 89.393 -0.607 1 \n"
              "m_ordHead: 89.393 -0.607 2 \n"
              "m_ordHead: 79.393 -10.607 1 \n"
              "Error, switchScan, m_ordHead is empty!\n");
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(int(points.front().type), 3) << describe(points);
}

// A crafted page of small crosses, each at an x and a y of its own: 1,200 positions across by 1,200
// down would complete into 1.44 million hidden points, and a page of 12,000 lines into hundreds of
// millions. Above 2^20 combinations the grid is left as found and standard error says so; a grid
// just within the bound is completed.
TEST(KDScanLine, GridCompletionIsBoundedOnCraftedInput) {
    struct Case {
        const char* what;
        int crosses;
        bool completed;
    };
    // Each cross gives 3 positions across and 3 down: its crossing and its four ends, 20 apart.
    const Case cases[] = {
        {"341 crosses: 1,023 x 1,023 positions", 341, true},
        {"400 crosses: 1,200 x 1,200 positions", 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KDScanSegment> segments;
        for (int k = 0; k < c.crosses; ++k) {
            const float x = 50.f * k, y = 50.f * k;
            segments.emplace_back(x - 20, y, x + 20, y);
            segments.emplace_back(x, y - 20, x, y + 20);
        }
        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        std::vector<KDScanPoint> points = scan(segments, 2);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string said = testing::internal::GetCapturedStderr();
        const size_t found = 5 * static_cast<size_t>(c.crosses);
        const size_t positions = 3 * static_cast<size_t>(c.crosses);
        if (c.completed) {
            EXPECT_EQ(points.size(), positions * positions) << "every combination";
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(points.size(), found) << "the crossings and ends only";
            EXPECT_EQ(said, "KDScanLine: grid not completed: 1200 x positions by 1200 y positions exceed 1048576 "
                            "points; no hidden grid points added to the 2000 points found\n");
        }
        EXPECT_LT(seconds, kx::test::hangLimit(0.5).count());
    }
}

TEST(KXCGPath, SplitsIntoTheSubPathsThatAreClosedOrEndedByAMove) {
    kx::Path path;
    path.moveTo({0, 0});  // closed
    path.lineTo({10, 0});
    path.lineTo({10, 10});
    path.closeSubpath();
    path.moveTo({20, 0});  // ended by the next move
    path.curveTo({22, 5}, {28, 5}, {30, 0});
    path.moveTo({40, 0});  // closed
    path.lineTo({50, 0});
    path.lineTo({50, 5});
    path.closeSubpath();
    path.moveTo({60, 0});  // open at the end: not a sub-path
    path.lineTo({70, 0});

    KXCGPath holder(path);
    holder.setSubCGPaths({std::make_shared<KXCGPath>()});
    holder._createSubCGPaths();
    ASSERT_EQ(holder.subCGPaths().size(), 3u) << "the earlier sub-paths are replaced";
    const std::vector<kx::PathElementType> closedTriangle = {kx::PathElementType::MoveToPoint,
                                                             kx::PathElementType::AddLineToPoint,
                                                             kx::PathElementType::AddLineToPoint,
                                                             kx::PathElementType::CloseSubpath};
    auto types = [](const kx::Path& p) {
        std::vector<kx::PathElementType> out;
        for (const kx::PathElement& e : p.elements()) out.push_back(e.type);
        return out;
    };
    EXPECT_EQ(types(holder.subCGPaths()[0]->CGPath()), closedTriangle);
    EXPECT_EQ(types(holder.subCGPaths()[1]->CGPath()),
              (std::vector<kx::PathElementType>{kx::PathElementType::MoveToPoint, kx::PathElementType::AddCurveToPoint}));
    EXPECT_EQ(types(holder.subCGPaths()[2]->CGPath()), closedTriangle);
    EXPECT_EQ(holder.subCGPaths()[2]->CGPath().elements().front().points[0], (kx::Point{40, 0}));
    EXPECT_EQ(holder.CGPath().elements().size(), path.elements().size()) << "the held path stays whole";

    // An empty path splits into nothing and leaves the sub-paths as they were.
    KXCGPath empty;
    empty.setSubCGPaths({std::make_shared<KXCGPath>(path)});
    empty._createSubCGPaths();
    EXPECT_EQ(empty.subCGPaths().size(), 1u);
}
