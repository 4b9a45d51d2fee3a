// Table lines: which pieces merge into one line, which lines group together, when a frame round the
// page is a frame, and the border style the lines under a cell edge draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>

#include "TableFixtures.h"
#include "docx/page/layout/KXDocxTableBorder.h"
#include "docx/page/layout/KXDocxTableLine.h"
#include "docx/page/layout/KXDocxTableManager.h"

using namespace kx::tabletest;

namespace {

// Builds a table line from one straight run path drawn from (x1,y1) to (x2,y2) with a stroke of
// the given weight. The scan value is handed on to lineRun unchanged. The two points become the
// line's ends, and the path becomes its initial run path.
std::shared_ptr<KXDocxTableLine> cutLine(double x1, double y1, double x2, double y2, double weight = 0.5,
                                         std::uint64_t scan = 0) {
    auto path = lineRun(x1, y1, x2, y2, scan, strokeOf(weight));
    return std::make_shared<KXDocxTableLine>(kx::Point{x1, y1}, kx::Point{x2, y2}, path);
}

}  // namespace

// Each case gives input lines, the count MergeParallelLinesIfNeed returns with isLengthExtend
// true, and how many sub lines the first result holds. A count of 0 means the first result is a
// line that was not merged.
TEST(KXDocxTableLine, ParallelPiecesMerge) {
    struct Case {
        const char* what;
        KXDocxTableLineArray lines;
        size_t merged;       // lines after merging
        size_t firstPieces;  // pieces of the first result
    };
    // In the 100/105/110/117 case the first three strokes span 10, but adding the fourth makes the
    // band at least 17 thick, over 15.1. In the chain case 114 is 14 from 100 but only 7 from 107,
    // and the whole band spans 14, within 15.1.
    const Case cases[] = {
        {"two strokes 5 apart: one line", {cutLine(0, 100, 100, 100), cutLine(0, 105, 100, 105)}, 1, 2},
        {"two strokes 20 apart: two lines", {cutLine(0, 100, 100, 100), cutLine(0, 120, 100, 120)}, 2, 0},
        {"pieces along one rule anywhere on it: one line", {cutLine(0, 100, 100, 100), cutLine(300, 100, 400, 100)}, 1, 2},
        {"a piece 1.5 off the rule far along it: one line", {cutLine(0, 100, 100, 100), cutLine(300, 101.5, 400, 101.5)},
         1, 2},
        {"a stroke 5 off past the end of another, 41 further on: two lines (a chart's gridline beside a rule)",
         {cutLine(0, 100, 100, 100), cutLine(141, 95, 300, 95)}, 2, 0},
        {"a line of 8 never joins", {cutLine(0, 100, 100, 100), cutLine(10, 103, 18, 103)}, 2, 0},
        {"no thicker than 15.1: the fourth stroke starts a line of its own",
         {cutLine(0, 100, 100, 100), cutLine(0, 105, 100, 105), cutLine(0, 110, 100, 110), cutLine(0, 117, 100, 117)},
         2, 3},
        {"vertical strokes likewise", {cutLine(50, 0, 50, 80), cutLine(53, 0, 53, 80)}, 1, 2},
        {"a chain: the third stroke, far from the first, joins through the second",
         {cutLine(0, 100, 100, 100), cutLine(0, 107, 100, 107), cutLine(0, 114, 100, 114)}, 1, 3},
        {"a stroke far away in between is passed over, the near one after it joins",
         {cutLine(0, 100, 100, 100), cutLine(0, 300, 100, 300), cutLine(0, 104, 100, 104)}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocxTableLineArray merged = KXDocxTableLine::MergeParallelLinesIfNeed(c.lines, true);
        // An assert rather than an expect, so that front() is never reached on an empty result.
        ASSERT_EQ(merged.size(), c.merged);
        EXPECT_EQ(merged.front()->subLineArray().size(), c.firstPieces);
    }
    // The merged line spans its pieces and lies on the first long one.
    auto merged = KXDocxTableLine::MergeParallelLinesIfNeed({cutLine(10, 105, 60, 105), cutLine(0, 100, 100, 100)}, true);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0]->startPoint(), (kx::Point{0, 100}));
    EXPECT_EQ(merged[0]->endPoint(), (kx::Point{100, 100}));
    // The merged line gathers the run paths of both pieces. It has no initial run path of its own,
    // which isBorderEqualToInitLine relies on further down.
    EXPECT_EQ(merged[0]->allRunPathArray().size(), 2u);
    EXPECT_FALSE(merged[0]->initRunPath());
}

TEST(KXDocxTableLine, TouchingLinesGroup) {
    struct Case {
        const char* what;
        KXDocxTableLineArray lines;
        bool together;
    };
    // The cutoff lies between 3.1 and 3.2: the same 3.1 by which the brute-force check below grows
    // each box.
    const Case cases[] = {
        {"ends 3.1 apart", {cutLine(0, 0, 100, 0), cutLine(103.1, 0, 103.1, 50)}, true},
        {"ends 3.2 apart", {cutLine(0, 0, 100, 0), cutLine(103.2, 0, 103.2, 50)}, false},
        {"a line crossing another", {cutLine(0, 50, 100, 50), cutLine(50, 0, 50, 100)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // FindIntersectLines returns the group of the first line given, so the count is 2 when the
        // second line joins it and 1 when only the first line is left.
        EXPECT_EQ(KXDocxTableLine::IsIntersect(*c.lines[0], *c.lines[1]), c.together);
        EXPECT_EQ(KXDocxTableLine::FindIntersectLines(c.lines).size(), c.together ? 2u : 1u);
    }
    // A group of two lines makes no area and its lines become invalid; a group of three or more
    // with a third line crossing does.
    KXDocxTableLineArray two{cutLine(0, 0, 100, 0), cutLine(103.1, 0, 103.1, 50)};
    // The pair is found as a group but not returned, and both of its lines are marked invalid as a
    // side effect.
    EXPECT_TRUE(KXDocxTableLine::FindIntersectLinesGroups(two).empty());
    EXPECT_TRUE(two[0]->isInvalid() && two[1]->isInvalid());
}

// The lines grouped by brute force: each time the first remaining line whose box, grown by 3.1,
// meets the box of a member joins. FindIntersectLines, asked again and again for the lines not yet
// grouped, must give the same groups in the same order, however the lines lie: in dense tables,
// spread far apart, exactly 3.1 apart, or with ends that are not finite.
TEST(KXDocxTableLine, TouchingGroupsMatchBruteForce) {
    // Two lines touch when their boxes, one grown by 3.1 on each side, still meet. Any comparison
    // with NaN is false, so a NaN box edge never holds two lines apart in this check.
    auto touch = [](const KXDocxTableLine& a, const KXDocxTableLine& b) {
        const float t = 3.1f;
        return !(b.min_x() - t > a.max_x() || a.min_x() - t > b.max_x() || b.min_y() - t > a.max_y() ||
                 a.min_y() - t > b.max_y());
    };
    // After each join the scan restarts from the first remaining line. A line added late can
    // therefore pull in a line that sat earlier in the list, and lines join in that first-found
    // order.
    auto bruteGroups = [&](KXDocxTableLineArray rest) {
        std::vector<KXDocxTableLineArray> groups;
        while (!rest.empty()) {
            KXDocxTableLineArray group{rest.front()};
            rest.erase(rest.begin());
            for (bool grew = true; grew;) {
                grew = false;
                for (size_t i = 0; i < rest.size() && !grew; ++i)
                    for (const auto& member : group)
                        if (touch(*member, *rest[i])) {
                            group.push_back(rest[i]);
                            // The index is cast to the signed type that iterator arithmetic takes.
                            rest.erase(rest.begin() + static_cast<long>(i));
                            grew = true;
                            break;
                        }
            }
            groups.push_back(group);
        }
        return groups;
    };
    // Each group starts from the first line not yet grouped. Its members are then removed by
    // pointer identity before the next call.
    auto indexedGroups = [](KXDocxTableLineArray rest) {
        std::vector<KXDocxTableLineArray> groups;
        while (!rest.empty()) {
            KXDocxTableLineArray group = KXDocxTableLine::FindIntersectLines(rest);
            std::erase_if(rest, [&](const auto& l) { return std::find(group.begin(), group.end(), l) != group.end(); });
            groups.push_back(group);
        }
        return groups;
    };
    // A fixed seed makes every round repeatable.
    std::mt19937 random(7);
    // Returns low + step·k with k uniform from 0 to the truncated (high−low)/step. For example,
    // pick(2, 12, 3.1) gives k from 0 to 3, so the value is 2, 5.1, 8.2 or 11.3.
    auto pick = [&](double low, double high, double step) {
        return low + step * std::uniform_int_distribution<int>(0, static_cast<int>((high - low) / step))(random);
    };
    struct Layout {
        const char* what;
        int count;
        double extent;  // lines start within [0, extent) both ways
        double step;    // on a grid of this step
        double longest;
    };
    const Layout layouts[] = {
        {"a dense table", 400, 500, 0.5, 200},
        {"short strokes just touching or not", 300, 200, 3.1, 12},
        {"lines spread far apart", 200, 1e6, 1, 5e4},
        {"a page of long rules", 150, 800, 2, 800},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        for (int round = 0; round < 5; ++round) {
            KXDocxTableLineArray lines;
            for (int i = 0; i < layout.count; ++i) {
                const double x = pick(0, layout.extent, layout.step), y = pick(0, layout.extent, layout.step);
                const double length = pick(2, layout.longest, layout.step);
                // Odd lines run right from (x,y); even lines run up from it, towards smaller y.
                lines.push_back(i % 2 ? cutLine(x, y, x + length, y) : cutLine(x, y, x, y - length));
            }
            // Round 4 adds a line with an infinite end, one with a NaN start, and a slanted one.
            // They are inserted at 10 and 20 so they are neither the first seed nor the last line.
            if (round == 4) {
                lines.insert(lines.begin() + 10, cutLine(0, 50, HUGE_VAL, 50));
                lines.push_back(cutLine(std::nan(""), 20, 40, 20));
                // A slanted rule whose box covers the whole grid.
                lines.insert(lines.begin() + 20, cutLine(0, 0, layout.extent, layout.extent));
            }
            // Groups must match in number, membership and the order of both groups and members.
            const auto expected = bruteGroups(lines);
            const auto got = indexedGroups(lines);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t g = 0; g < got.size(); ++g) ASSERT_EQ(got[g], expected[g]) << "group " << g;
        }
    }
}

// Merging parallel pieces, which looks only at the lines near a group, must give the groups that
// trying every remaining line each time gives: longest first, each group from the first line left,
// growing by the first line beside one of its members while it stays no thicker than 15.1. Dense
// tables drawn in pieces, double rules, thick bars, lines spread far apart, ends that are not finite.
TEST(KXDocxTableLine, ParallelMergeMatchesBruteForce) {
    // Horizontal and vertical lines are grouped apart, and every horizontal group comes before
    // every vertical one. Within a direction, lines go longest first, then by start y (horizontal)
    // or start x (vertical). The stable sort keeps input order for full ties.
    auto bruteGroups = [](const KXDocxTableLineArray& lines, bool isLengthExtend) {
        KXDocxTableLineArray horizontal, vertical;
        for (const auto& line : lines) (line->isHorizontalLine() ? horizontal : vertical).push_back(line);
        auto longestFirst = [](bool across) {
            return [across](const auto& a, const auto& b) {
                if (a->lineLength() != b->lineLength()) return a->lineLength() > b->lineLength();
                return across ? a->startPoint().y < b->startPoint().y : a->startPoint().x < b->startPoint().x;
            };
        };
        std::stable_sort(horizontal.begin(), horizontal.end(), longestFirst(true));
        std::stable_sort(vertical.begin(), vertical.end(), longestFirst(false));
        std::vector<KXDocxTableLineArray> groups;
        // Each direction is copied, so erasing from rest leaves the sorted arrays intact.
        for (KXDocxTableLineArray rest : {horizontal, vertical}) {
            while (!rest.empty()) {
                KXDocxTableLineArray group{rest.front()};
                rest.erase(rest.begin());
                // Only a group whose first line has its own initial run path is grown; any other
                // line stays a group of one.
                while (group.front()->initRunPath()) {
                    // Returns the next line in rest that may join the group, or null when none
                    // may.
                    auto next = KXDocxTableLine::ContinuFindMergeParallelLines(rest, group, isLengthExtend);
                    if (!next) break;
                    KXDocxTableLineArray grown = group;
                    grown.push_back(next);
                    // Thickness is measured across the lines: box height for horizontal, box width
                    // for vertical. When it passes 15.1 the candidate stays in rest and seeds a
                    // later group.
                    const kx::Rect box = KXDocxTableLine::BoundsOfTableLines(grown);
                    if ((next->isHorizontalLine() ? box.height() : box.width()) > 15.1f) break;
                    group = grown;
                    rest.erase(std::find(rest.begin(), rest.end(), next));
                }
                groups.push_back(group);
            }
        }
        return groups;
    };
    // A fixed seed, different from the grouping check, makes rounds repeatable.
    std::mt19937 random(11);
    auto pick = [&](double low, double high, double step) {
        return low + step * std::uniform_int_distribution<int>(0, static_cast<int>((high - low) / step))(random);
    };
    struct Layout {
        const char* what;
        int count;
        double extent;   // lines start within [0, extent) both ways
        double step;     // on a grid of this step
        double longest;  // and are at most this long
        double heaviest; // with strokes up to this weight
    };
    const Layout layouts[] = {
        {"a dense table drawn in pieces", 400, 300, 4, 60, 1},
        {"double rules and thick bars", 300, 400, 0.5, 300, 6},
        {"short strokes, most never joining", 300, 200, 1, 12, 2},
        {"lines spread far apart", 200, 1e6, 1, 5e4, 1},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        for (int round = 0; round < 6; ++round) {
            KXDocxTableLineArray lines;
            for (int i = 0; i < layout.count; ++i) {
                const double x = pick(0, layout.extent, layout.step), y = pick(0, layout.extent, layout.step);
                // Weights run from 0.1 in steps of 0.1. With heaviest 1, that gives the ten values
                // 0.1 to 1.0.
                const double length = pick(2, layout.longest, layout.step), weight = pick(0.1, layout.heaviest, 0.1);
                // Two lines in three are horizontal, running right; the third runs down the page
                // towards larger y.
                lines.push_back(i % 3 ? cutLine(x, y, x + length, y, weight) : cutLine(x, y, x, y + length, weight));
            }
            // Round 4 adds ends that are NaN or infinite, in both directions and on both
            // coordinates.
            if (round == 4) {
                lines.insert(lines.begin() + 10, cutLine(0, 50, HUGE_VAL, 50));
                lines.push_back(cutLine(std::nan(""), 20, 40, 20));
                lines.push_back(cutLine(30, std::nan(""), 30, 90));
                lines.push_back(cutLine(0, -HUGE_VAL, 0, 40));
                lines.push_back(cutLine(0, std::nan(""), 500, std::nan("")));
                lines.push_back(cutLine(HUGE_VAL, 0, HUGE_VAL, 30));
            }
            // Round 5 checks empty input: no groups and an empty merge result.
            if (round == 5) lines.clear();
            for (bool isLengthExtend : {true, false}) {
                SCOPED_TRACE(isLengthExtend ? "lengths may extend" : "lengths overlap");
                const auto expected = bruteGroups(lines, isLengthExtend);
                const KXDocxTableLineArray merged = KXDocxTableLine::MergeParallelLinesIfNeed(lines, isLengthExtend);
                ASSERT_EQ(merged.size(), expected.size());
                for (size_t g = 0; g < merged.size(); ++g) {
                    // A group of one must come back as the very same line object. A larger group
                    // comes back as a merged line whose sub lines are the group in joining order.
                    if (expected[g].size() == 1) {
                        EXPECT_EQ(merged[g], expected[g].front()) << "line " << g;
                    } else {
                        EXPECT_EQ(merged[g]->subLineArray(), expected[g]) << "group " << g;
                    }
                }
            }
        }
    }
}

// A merged line holds each of its pieces and each run path under them once, where it first comes,
// however many there are: the same as adding them one by one after looking through all those held.
TEST(KXDocxTableLine, MergedLinesHoldEachPieceAndRunPathOnce) {
    // Appends each non-null item not already in to, keeping the first occurrence in place.
    auto bruteAppend = [](KXDocxRunPathArray to, const KXDocxRunPathArray& from) {
        for (const auto& item : from)
            if (item && std::find(to.begin(), to.end(), item) == to.end()) to.push_back(item);
        return to;
    };
    std::mt19937 random(5);
    // Draws a uniform index from 0 to n−1, so n must not be zero; the pool below always holds 120.
    auto index = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    KXDocxRunPathArray pool;
    // A pool of 120 distinct run paths, one for each y from 0 to 119, handed out with repeats.
    for (std::uint64_t i = 0; i < 120; ++i) pool.push_back(lineRun(0, double(i), 100, double(i), i));
    struct Case {
        const char* what;
        size_t held, added;  // run paths already held, and handed over (drawn from the pool with repeats)
    };
    const Case cases[] = {
        {"a few", 3, 6}, {"just within the few", 10, 22}, {"many into none", 0, 200},
        {"many into many", 60, 150}, {"one into many", 80, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 4; ++round) {
            KXDocxRunPathArray held, added;
            for (size_t i = 0; i < c.held; ++i) held.push_back(pool[index(pool.size())]);
            // Every seventeenth handed-over entry (i % 17 == 5) is null, so nulls must be skipped.
            for (size_t i = 0; i < c.added; ++i) added.push_back(i % 17 == 5 ? nullptr : pool[index(pool.size())]);
            auto line = cutLine(0, 0, 100, 0);
            // The run path the line was built with comes first in the expected order.
            const KXDocxRunPathArray start = line->allRunPathArray();
            line->add2AllRunPathArray(held);
            line->add2AllRunPathArray(added);
            EXPECT_EQ(line->allRunPathArray(), bruteAppend(bruteAppend(start, held), added));
        }
    }
    // Forty pieces along one rule, each a piece or a merged line of pieces sharing run paths.
    KXDocxTableLineArray group;
    for (int i = 0; i < 40; ++i) {
        // Each piece is 30 long and starts 10 after the one before, so it overlaps its neighbour
        // by 20.
        auto piece = cutLine(10.0 * i, 100, 10.0 * i + 30, 100);
        // Each piece gets two paths from the pool, which may be the same path or shared with other
        // pieces.
        piece->add2AllRunPathArray({pool[index(pool.size())], pool[index(pool.size())]});
        group.push_back(piece);
    }
    // Piece 7 is given a second time. The expected run paths are gathered over all 41 entries, yet
    // the merged line must hold piece 7 among its sub lines only once.
    group.push_back(group[7]);
    KXDocxRunPathArray expected;
    for (const auto& line : group) expected = bruteAppend(expected, line->allRunPathArray());
    auto merged = KXDocxTableLine::MergeParallelLines(group);
    EXPECT_EQ(merged->allRunPathArray(), expected);
    KXDocxTableLineArray pieces(group.begin(), group.end() - 1);
    EXPECT_EQ(merged->subLineArray(), pieces);
}

TEST(KXDocxTableLine, PageFrame) {
    // Builds a 500 by 700 rectangle from (50,50) to (550,750), ordered top, left, right, bottom. A
    // positive inset adds a second rectangle that many points inside it.
    auto frame = [](double inset) {
        KXDocxTableLineArray lines{cutLine(50, 50, 550, 50), cutLine(50, 50, 50, 750), cutLine(550, 50, 550, 750),
                                   cutLine(50, 750, 550, 750)};
        if (inset > 0)
            for (auto l : {cutLine(50 + inset, 50 + inset, 550 - inset, 50 + inset),
                           cutLine(50 + inset, 50 + inset, 50 + inset, 750 - inset),
                           cutLine(550 - inset, 50 + inset, 550 - inset, 750 - inset),
                           cutLine(50 + inset, 750 - inset, 550 - inset, 750 - inset)})
                lines.push_back(l);
        return lines;
    };
    // When the lines form a frame, the result holds the frame lines; here it starts with the top
    // edge.
    const auto single = KXDocxTableLine::FindRemoveFrameLinesIfNeed(frame(0));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->at(0)->startPoint(), (kx::Point{50, 50})) << "top edge first";
    EXPECT_FALSE(KXDocxTableLine::FindRemoveFrameLinesIfNeed(frame(4))) << "an inner frame 4 inside: a double border";
    // A rule that reaches the left edge without being closed off by a line beside it: a table.
    KXDocxTableLineArray withRule = frame(0);
    // A rule from the left edge at y 300, ending at x 300 short of the right edge.
    withRule.push_back(cutLine(50, 300, 300, 300));
    EXPECT_FALSE(KXDocxTableLine::FindRemoveFrameLinesIfNeed(withRule));
}

TEST(KXDocxTableLine, BorderStyleOfLinesUnderAnEdge) {
    // A horizontal cell edge from (0,100) to (100,100), with a white background color passed in.
    const kx::Point a{0, 100}, b{100, 100};
    const KXDocx_Color white{255, 255, 255, 255};
    auto invisible = [] {
        Paint p = strokeOf(0.5);
        p.strokeColor = {1, 1, 1, 1};  // white on white
        return p;
    };
    // A line at y 102, drawn with the stroke from invisible().
    auto whiteLine = std::make_shared<KXDocxTableLine>(kx::Point{0, 102}, kx::Point{100, 102},
                                                       lineRun(0, 102, 100, 102, 0, invisible()));
    // A merged line from pieces at y 104 and 106, used as a single line in the two-line case.
    auto mergedLine = KXDocxTableLine::MergeParallelLines({cutLine(0, 104, 100, 104), cutLine(0, 106, 100, 106)});
    struct Case {
        const char* what;
        KXDocxTableLineArray lines;
        int style;
    };
    // By the cases, no counted line gives 1, one gives 2, two give 15 and three give 23. A
    // crossing line of the other orientation and the lines drawn with invisible() do not count,
    // and any four lines give 23.
    const Case cases[] = {
        {"no line", {}, 1},
        {"one stroke", {cutLine(0, 100, 100, 100)}, 2},
        {"two strokes 2 apart", {cutLine(0, 100, 100, 100), cutLine(0, 102, 100, 102)}, 15},
        {"two visible lines of different orientation", {cutLine(0, 100, 100, 100), cutLine(50, 90, 50, 110)}, 2},
        {"two visible lines, one merged from pieces", {cutLine(0, 100, 100, 100), mergedLine}, 15},
        {"only the second visible", {whiteLine, cutLine(0, 100, 100, 100)}, 2},
        {"neither visible", {whiteLine, whiteLine}, 1},
        {"three strokes 1.5 apart", {cutLine(0, 100, 100, 100), cutLine(0, 101.5, 100, 101.5), cutLine(0, 103, 100, 103)}, 23},
        {"four lines whatever they are", {whiteLine, whiteLine, whiteLine, whiteLine}, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The gap is written through the pointer but not checked here.
        double gap = 0;
        EXPECT_EQ(KXDocxTableLine::BorderStyleForTableLines(c.lines, a, b, white, &gap), c.style);
    }
    // One line per position: of two strokes at one place the heavier stays; of equal ones the first.
    auto thin = cutLine(0, 100, 100, 100, 1), thick = cutLine(0, 100.1, 100, 100.1, 2);
    EXPECT_EQ(KXDocxTableLine::FilterParalleStylelLines({thin, thick}), (KXDocxTableLineArray{thick}));
    // At 0.2 apart with equal weight 1, the two still share a position, and the first given, thin,
    // stays.
    auto other = cutLine(0, 100.2, 100, 100.2, 1);
    EXPECT_EQ(KXDocxTableLine::FilterParalleStylelLines({thin, other}), (KXDocxTableLineArray{thin}));
}

// An edge of a cell looks up the pieces of a long merged rule in an index instead of measuring
// them all: it must keep the same pieces, in the same order, with the same paths and style lines.
// Rules of many pieces along an edge and across it, edges long and tiny, drawn either way round,
// pieces and edge ends that are not finite.
TEST(KXDocxTableBorder, IndexedPiecesMatchMeasuringEveryPiece) {
    // A fixed seed makes all 40 rounds repeatable.
    std::mt19937 random(3);
    auto pick = [&](double low, double high, double step) {
        return low + step * std::uniform_int_distribution<int>(0, static_cast<int>((high - low) / step))(random);
    };
    // A table point at (x,y) that carries both merged rules as its lines.
    auto point = [](double x, double y, const KXDocxTableLineArray& lines) {
        auto p = std::make_shared<KXDocxTablePoint>();
        p->setPoint({x, y});
        p->setTableLines(lines);
        return p;
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // A horizontal rule at y 100 and a vertical one at x 100, each of many pieces, some a little
        // off the rule, a few of the other direction, one at times much longer than the others.
        KXDocxTableLineArray rules;
        for (bool horizontal : {true, false}) {
            KXDocxTableLineArray pieces;
            // Rules get more pieces each round: 20, 23, 26 and so on.
            const int count = 20 + round * 3;
            for (int i = 0; i < count; ++i) {
                // Piece 7 may be up to 500 long in every third round; the others are up to 40
                // long.
                const double start = pick(-20, 600, 0.5), length = pick(2, i == 7 && round % 3 == 0 ? 500 : 40, 0.5);
                // Pieces lie from 2 before to 2 past the rule at 100, in steps of 0.5.
                const double off = 100 + pick(-2, 2, 0.5);
                // Pieces 5, 16, 27 and so on cross the rule, 30 long.
                if (i % 11 == 5) {
                    pieces.push_back(horizontal ? cutLine(start, off, start, off + 30) : cutLine(off, start, off + 30, start));
                } else {
                    pieces.push_back(horizontal ? cutLine(start, off, start + length, off)
                                                : cutLine(off, start, off, start + length));
                }
            }
            // Rounds 1, 5, 9 and so on add pieces with a NaN end and with an infinite end.
            if (round % 4 == 1) {
                pieces.push_back(horizontal ? cutLine(std::nan(""), 100, 50, 100) : cutLine(100, std::nan(""), 100, 50));
                pieces.push_back(horizontal ? cutLine(-HUGE_VAL, 100, 300, 100) : cutLine(100, 10, 100, HUGE_VAL));
            }
            // rules[0] is the merged horizontal rule and rules[1] the merged vertical one.
            rules.push_back(KXDocxTableLine::MergeParallelLines(pieces));
        }
        // One index is handed to every edge of the round, against the same two rules.
        KXDocxTableBorder::PieceIndex index;
        size_t kept = 0;
        for (int edge = 0; edge < 30; ++edge) {
            for (bool horizontal : {true, false}) {
                // b runs from 60 before a to 120 past it, so edges are drawn either way round.
                double a = pick(-30, 620, 0.5), b = a + pick(-60, 120, 0.5);
                if (edge == 3) b = a + 0.5;                // tiny
                if (edge == 4 && round % 4 == 2) b = std::nan("");
                if (edge == 5 && round % 4 == 2) a = HUGE_VAL;
                // On the rule, where its merged line lies.
                const double on = horizontal ? rules[0]->startPoint().y : rules[1]->startPoint().x;
                auto p1 = horizontal ? point(a, on, rules) : point(on, a, rules);
                auto p2 = horizontal ? point(b, on, rules) : point(on, b, rules);
                KXDocxTableBorder measured(p1, p2, horizontal), looked(p1, p2, horizontal);
                // Both points carry both rules, yet the border takes exactly one of them.
                ASSERT_EQ(measured.tableLines().size(), 1u);
                measured.initProcessTableLines();
                looked.initProcessTableLines(&index);
                ASSERT_EQ(looked.childLineArray(), measured.childLineArray()) << "edge " << edge;
                EXPECT_EQ(looked.allRunPaths(), measured.allRunPaths());
                EXPECT_EQ(looked.styleLineArray(), measured.styleLineArray());
                kept += measured.childLineArray().size();
            }
        }
        // Summed over the round, so that the comparisons are not all between empty results.
        EXPECT_GT(kept, 0u) << "the edges keep pieces";
    }
}

// The two cells on either side of an edge share its border and both ask for its record, which is
// worked out once; lines taken off the edge afterwards, or worked out again, give a new record.
TEST(KXDocxTableBorder, RecordFollowsTheLinesUnderTheEdge) {
    // Two full-width strokes 2 apart: the double case from the style checks above.
    const KXDocxTableLineArray lines{cutLine(0, 100, 100, 100), cutLine(0, 102, 100, 102)};
    auto point = [&](double x) {
        auto p = std::make_shared<KXDocxTablePoint>();
        p->setPoint({x, 100});
        p->setTableLines(lines);
        return p;
    };
    // The third argument true makes the edge horizontal, as in the index check above.
    KXDocxTableBorder border(point(0), point(100), true);
    border.initProcessTableLines();
    EXPECT_EQ(border.borderProperty().val, 15) << "two strokes 2 apart: double";
    // tableLines() gives write access, so the border's own lines shrink to one stroke.
    border.tableLines().pop_back();
    border.initProcessTableLines();
    EXPECT_EQ(border.borderProperty().val, 2) << "one stroke left";
    // initProcessTableLines is not called again here; borderProperty alone must notice that the
    // lines are gone.
    border.tableLines().clear();
    EXPECT_EQ(border.borderProperty().val, 1) << "no line: no border";
}

TEST(KXDocxTableManager, CandidatesAndLines) {
    struct Case {
        const char* what;
        std::shared_ptr<KXDocxRunPath> path;
        bool candidate;
        size_t lines;
    };
    // A path with a curve segment; the next path ends in a slanted straight segment. The cases
    // expect neither to give a line.
    kx::Path rounded;
    rounded.moveTo({0, 0});
    rounded.lineTo({50, 0});
    rounded.curveTo({60, 0}, {60, 10}, {60, 20});
    kx::Path diagonal;
    diagonal.moveTo({0, 0});
    diagonal.lineTo({50, 0});
    diagonal.lineTo({80, 30});
    // Stroke width is cut off between 6.25 and 6.3. A filled bar 0.5 thick gives only its long
    // edges, and a 1 pt stroke is taken as a candidate but yields no line.
    const Case cases[] = {
        {"a rectangle: four lines", rectRun({10, 10, 100, 40}, 0, strokeOf(0.5)), true, 4},
        {"a filled bar 1.4 pt thick: its four edges", rectRun({10, 10, 100, 1.4}, 0, fillOf({0, 0, 0, 1})), true, 4},
        {"a filled bar 0.5 pt thick: its two long edges, the ends being no longer than 1 pt",
         rectRun({10, 10, 100, 0.5}, 0, fillOf({0, 0, 0, 1})), true, 2},
        {"a stroke 6.25 wide", lineRun(0, 0, 100, 0, 0, strokeOf(6.25)), true, 1},
        {"a stroke 6.3 wide", lineRun(0, 0, 100, 0, 0, strokeOf(6.3)), false, 0},
        {"a curve", pathRun(rounded, strokeOf(0.5), 0), false, 0},
        {"a slanted piece", pathRun(diagonal, strokeOf(0.5), 0), false, 0},
        {"a piece of 1 pt", lineRun(0, 0, 1, 0, 0), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh manager for each case, so candidates do not carry over.
        KXDocxTableManager finder;
        finder.addRunPathIfNeed(c.path);
        EXPECT_EQ(finder.allSampleRunPaths().size(), c.candidate ? 1u : 0u);
        EXPECT_EQ(finder.creatTableLines().size(), c.lines);
        // A path is marked as a table line only when at least one line was cut from it.
        EXPECT_EQ(c.path->isTableLine(), c.lines > 0) << "a path that gives no line stays a drawing";
    }
}

TEST(KXDocxTableManager, WalksOfSeparateFindersDoNotMeet) {
    // Two finders cutting lines at the same time, on two threads, each get exactly their own lines:
    // the walk over a path keeps no state outside the call.
    auto work = [](double offset, size_t* lines) {
        for (int round = 0; round < 200; ++round) {
            KXDocxTableManager finder;
            for (int k = 0; k < 20; ++k) finder.addRunPathIfNeed(rectRun({offset + k * 10, 10, 8.0 + k, 30}, 0, strokeOf(0.5)));
            *lines += finder.creatTableLines().size();
        }
    };
    size_t a = 0, b = 0;
    // Each thread adds into its own counter, so the counts are not shared.
    std::thread one(work, 0.0, &a), two(work, 1000.0, &b);
    one.join();
    two.join();
    // 200 rounds times 20 rectangles times 4 lines.
    EXPECT_EQ(a, 200u * 20 * 4);
    EXPECT_EQ(b, 200u * 20 * 4);
}

TEST(KXDocxTableLine, WidthStrokesAndBordersOfALine) {
    // A line with no ends of its own, carrying only the given paths.
    auto fromPaths = [](KXDocxRunPathArray paths) {
        auto line = std::make_shared<KXDocxTableLine>();
        line->add2AllRunPathArray(paths);
        return line;
    };
    struct Case {
        const char* what;
        KXDocxRunPathArray paths;
        double width;
    };
    // Widths are rounded to the nearest 1/25. 4.01/0.04 = 100.25 rounds to 100, giving 4.0;
    // 2.03/0.04 = 50.75 rounds to 51, giving 2.04. A filled box gives no width, so a later path
    // gives it instead.
    const Case cases[] = {
        {"a hairline rule: as thick as its stroke", {lineRun(0, 100, 100, 100, 0, strokeOf(0.6))}, 0.6},
        {"a thin bar down the page: its width", {rectRun({50, 0, 2.4, 80}, 0, fillOf({0, 0, 0, 1}))}, 2.4},
        {"a filled bar across, 4.01 high: to 1/25", {rectRun({0, 100, 100, 4.01}, 0, fillOf({0, 0, 0, 1}))}, 4.0},
        {"an outlined box: its stroke, to 1/25", {rectRun({0, 0, 100, 50}, 0, strokeOf(2.03))}, 2.04},
        {"a filled box gives none; the rule after it does",
         {rectRun({0, 0, 100, 50}, 0, fillOf({0, 0, 0, 1})), lineRun(0, 100, 100, 100, 1, strokeOf(1))}, 1},
        {"only a filled box", {rectRun({0, 0, 100, 50}, 0, fillOf({0, 0, 0, 1}))}, 0},
        {"no path", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected values are reached through rounding, so a tiny tolerance is enough.
        EXPECT_NEAR(fromPaths(c.paths)->tablelLineWidth(), c.width, 1e-9);
    }

    auto stroked = cutLine(0, 100, 100, 100, 0.5), sameStroke = cutLine(0, 200, 100, 200, 0.5);
    auto heavier = cutLine(0, 300, 100, 300, 1.5);
    // A line at y 102 through the middle of a filled bar from y 100 to 104.
    auto bar = std::make_shared<KXDocxTableLine>(kx::Point{0, 102}, kx::Point{100, 102},
                                                 rectRun({0, 100, 100, 4}, 0, fillOf({0, 0, 0, 1})));
    EXPECT_TRUE(stroked->isOnlyStroked());
    EXPECT_FALSE(bar->isOnlyStroked());
    // A default-constructed line has no path, so nothing in it is filled.
    EXPECT_TRUE(KXDocxTableLine().isOnlyStroked()) << "no path: nothing filled";
    auto merged = KXDocxTableLine::MergeParallelLines({cutLine(0, 100, 100, 100), bar});
    ASSERT_TRUE(merged);
    EXPECT_FALSE(merged->isOnlyStroked()) << "a filled piece";

    // Only the initial paths are compared: the same 0.5 stroke at another position is equal, while
    // another weight or a filled bar is not.
    EXPECT_TRUE(stroked->isBorderEqualToInitLine(*sameStroke));
    EXPECT_FALSE(stroked->isBorderEqualToInitLine(*heavier));
    EXPECT_FALSE(stroked->isBorderEqualToInitLine(*bar));
    EXPECT_FALSE(merged->isBorderEqualToInitLine(*stroked)) << "a merged line has no path of its own";
    EXPECT_FALSE(stroked->isBorderEqualToInitLine(*merged));
}

TEST(KXDocxTableLine, WidestGapBetweenParallelLines) {
    struct Case {
        const char* what;
        KXDocxTableLineArray lines;
        double gap;
    };
    // Lines are ordered by position before neighbours are compared. Rows 100, 110 and 130 give
    // gaps 10 and 20, so 20. Vertical lines compare by start x: 53.5 − 50 = 3.5. Mixed or slanted
    // lines, or a single line, give 0.
    const Case cases[] = {
        {"rows given out of order", {cutLine(0, 100, 100, 100), cutLine(0, 130, 100, 130), cutLine(0, 110, 100, 110)}, 20},
        {"by where each starts", {cutLine(50, 0, 50, 80), cutLine(53.5, 10, 53.5, 90)}, 3.5},
        {"across and down", {cutLine(0, 100, 100, 100), cutLine(50, 0, 50, 80)}, 0},
        {"slanted", {cutLine(0, 0, 100, 100), cutLine(0, 20, 100, 120)}, 0},
        {"one line", {cutLine(0, 100, 100, 100)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The double-precision expect allows a difference of a few units in the last place.
        EXPECT_DOUBLE_EQ(KXDocxTableLine::MaxGrapOfParallelLines(c.lines), c.gap);
    }
}

TEST(KXDocxTableLine, PrintsTheEndsOfLines) {
    // Standard output is captured with gtest's internal helpers, so the printed text can be
    // compared.
    testing::internal::CaptureStdout();
    // Each end prints to one decimal, so the exactly representable 100.25 comes out as 100.2. The
    // vertical line stops at y 80, below the horizontal at 100.25, so they do not meet and the
    // intersection count is 0.
    KXDocxTableLine::FindLinesPoints({cutLine(0, 100.25, 100, 100.25), cutLine(50, 0, 50, 80)});
    // Empty input still prints both counts, each as zero.
    KXDocxTableLine::FindLinesPoints({});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Line Count: 2\nLine: [0.0, 100.2] ~ [100.0, 100.2]\nLine: [50.0, 0.0] ~ [50.0, 80.0]\n"
              "Intersection Count: 0\nLine Count: 0\nIntersection Count: 0\n");
}

TEST(KXDocxTableLine, AStrokedLineRecord) {
    // A default record has alpha 1, weight 0 and no dash pattern.
    KXTabeLine line;
    EXPECT_EQ(line.strokeAlpha, 1.0f);
    EXPECT_EQ(line.strokeWeight, 0);
    EXPECT_TRUE(line.strokeDashPattern.empty());
    line.strokePoint1 = {10, 20};
    line.strokePoint2 = {110, 20};
    line.strokeDashPattern = {3, 2};
    line.strokeDashPhase = 1;
    // The copy keeps the second point, the dash pattern and the phase.
    const KXTabeLine copy = line;
    EXPECT_EQ(copy.strokePoint2, (kx::Point{110, 20}));
    EXPECT_EQ(copy.strokeDashPattern, (std::vector<double>{3, 2}));
    EXPECT_EQ(copy.strokeDashPhase, 1);
}

// The small comparisons, in single precision, at the edges of their tolerances.
TEST(KXDocxTableLine, SmallComparisonsAtTheirTolerances) {
    // A 3-4-5 right triangle: distance 5, squared 25.
    EXPECT_FLOAT_EQ(KXTableLinePointDistance({1, 1}, {4, 5}), 5.0f);
    EXPECT_FLOAT_EQ(KXTableLinePointDistanceSquared({1, 1}, {4, 5}), 25.0f);
    EXPECT_FLOAT_EQ(KXTableLinePointDistance({0.1, 0}, {0.1, 0}), 0.0f);
    const struct {
        const char* name;
        float a, b;
        bool equal;
    } equals[] = {
        {"same", 3, 3, true}, {"0.25 apart", 3, 3.25f, true}, {"0.3 apart", 3, 3.3f, false}, {"below", 3, 2.8f, true},
    };
    for (const auto& c : equals) EXPECT_EQ(KXTableLineFloatEqual(c.a, c.b), c.equal) << c.name;
    // A difference of exactly 2 counts as within 2; 2.5 does not.
    EXPECT_TRUE(KXTableLineFloatEqualWithin(10, 12, 2));
    EXPECT_FALSE(KXTableLineFloatEqualWithin(10, 12.5f, 2));
    const struct {
        const char* name;
        float a1, a2, b1, b2, tolerance;
        bool overlap;
    } ranges[] = {
        {"crossing", 0, 10, 5, 15, 0, true},
        {"touching", 0, 10, 10, 20, 0, true},
        {"a gap of 2, tolerance 3", 0, 10, 12, 20, 3, true},
        {"a gap of 2, tolerance 1", 0, 10, 12, 20, 1, false},
        {"ends in either order", 10, 0, 20, 12, 3, true},
        {"the second before the first", 12, 20, 0, 10, 1, false},
        {"one inside the other", 0, 100, 40, 50, 0, true},
    };
    for (const auto& c : ranges)
        EXPECT_EQ(KXTableLineRangesOverlap(c.a1, c.a2, c.b1, c.b2, c.tolerance), c.overlap) << c.name;
}
