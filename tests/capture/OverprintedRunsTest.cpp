// The search for text drawn over itself that every family shares: which runs copy one drawn
// before, at the edges of a point across the baseline and of the first run's reach along it, in
// ordinary type and in type so small that its runs are filed in narrower cells, across the borders
// of the cells they are filed in.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture/OverprintedRuns.h"

namespace {

struct DrawnRun {
    std::u16string text;
    kx::Point base;
    double width;
    int face = 0;
};

// The texts of `runs` left when the copies are dropped, joined by '|'.
std::string keptOf(std::vector<DrawnRun> runs) {
    kx::dropOverprintedRuns(
        runs, [](const DrawnRun& r) -> const std::u16string& { return r.text; }, [](const DrawnRun& r) { return r.base; },
        [](const DrawnRun& r) { return r.width; }, [](const DrawnRun& a, const DrawnRun& b) { return a.face == b.face; });
    std::string out;
    for (const DrawnRun& r : runs) out += (out.empty() ? "" : "|") + std::string(r.text.begin(), r.text.end());
    return out;
}

}  // namespace

TEST(OverprintedRuns, ARunIsACopyWithinAPointAcrossAndItsFirstsReachAlong) {
    struct Case {
        const char* name;
        std::vector<DrawnRun> runs;
        const char* kept;
    } cases[] = {
        {"drawn again at its place", {{u"word", {100, 100}, 20}, {u"word", {100, 100}, 20}}, "word"},
        {"a point up and 1.5 points right", {{u"word", {100, 100}, 20}, {u"word", {101.5, 99}, 20}}, "word"},
        {"a little more than a point up", {{u"word", {100, 100}, 20}, {u"word", {100, 98.99}, 20}}, "word|word"},
        {"a little more than 1.5 points left", {{u"word", {100, 100}, 20}, {u"word", {98.49, 100}, 20}}, "word|word"},
        // Cells of ordinary type are 3 points wide and 2 high, the first from 0.
        {"across the border of two cells", {{u"word", {2.99, 1.99}, 20}, {u"word", {4.4, 2.9}, 20}}, "word"},
        {"across the borders from the other side", {{u"word", {3.01, 2.01}, 20}, {u"word", {1.6, 1.1}, 20}}, "word"},
        {"across borders below zero", {{u"word", {-0.01, -0.01}, 20}, {u"word", {0.01, 0.01}, 20}}, "word"},
        {"another text at the place", {{u"word", {100, 100}, 20}, {u"ward", {100, 100}, 20}}, "word|ward"},
        {"another look at the place", {{u"word", {100, 100}, 20, 0}, {u"word", {100, 100}, 20, 1}}, "word|word"},
        {"a copy of a copy goes too",
         {{u"word", {100, 100}, 20}, {u"word", {100.4, 100.3}, 20}, {u"word", {100.8, 100.6}, 20}},
         "word"},
        // A narrow run reaches half its width: "ll" in small type stands a whole letter further on.
        {"a narrow letter half its width on", {{u"l", {100, 100}, 0.6}, {u"l", {100.3, 100}, 0.6}}, "l"},
        {"a narrow letter a little more than half its width on", {{u"l", {100, 100}, 0.6}, {u"l", {100.31, 100}, 0.6}},
         "l|l"},
        // Type a thousandth of a point wide: its runs are filed in cells of their own reach.
        {"a tiny letter at its place", {{u"a", {300, 100}, 0.001}, {u"a", {300.0004, 100.5}, 0.001}}, "a"},
        {"a tiny letter its width on", {{u"a", {300, 100}, 0.001}, {u"a", {300.001, 100}, 0.001}}, "a|a"},
        {"a tiny letter across the border of two narrow cells",
         {{u"a", {1.5 * 0.999999, 100}, 0.001}, {u"a", {1.5 * 1.000001, 100}, 0.001}},
         "a"},
        {"copies of a wide run and of a tiny one on one page",
         {{u"a", {300, 100}, 10}, {u"a", {500, 100}, 0.001}, {u"a", {301.4, 100}, 10}, {u"a", {500.0004, 100}, 0.001}},
         "a|a"},
        {"no width: nothing copies it", {{u"dot", {100, 100}, 0}, {u"dot", {100, 100}, 0}}, "dot|dot"},
        {"no place: copies nothing", {{u"far", {1e300, 100}, 5}, {u"far", {1e300, 100}, 5}}, "far|far"},
    };
    for (const Case& c : cases) EXPECT_EQ(keptOf(c.runs), c.kept) << c.name;
}

// A line of a quarter of a million tiny glyphs, each its width after the last, and the same line
// drawn again a hundredth of their width further on: each glyph of the second line copies the one
// under it, and no glyph of the first copies one before it.
TEST(OverprintedRuns, ALineOfTinyGlyphsDrawnAgainIsFoundGlyphByGlyph) {
    const int count = 250'000;
    const double width = 0.002;
    std::vector<DrawnRun> runs;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < count; ++i)
            runs.push_back({std::u16string(1, static_cast<char16_t>(u'a' + i % 10)),
                            {5 + i * width + pass * width / 100, 400}, width});
    EXPECT_EQ(kx::dropOverprintedRuns(
                  runs, [](const DrawnRun& r) -> const std::u16string& { return r.text; }, [](const DrawnRun& r) { return r.base; },
                  [](const DrawnRun& r) { return r.width; }, [](const DrawnRun&, const DrawnRun&) { return true; }),
              static_cast<size_t>(count));
    ASSERT_EQ(runs.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; i += 997) EXPECT_EQ(runs[i].base.x, 5 + i * width) << i;
}

// A crafted page of more runs than the search keeps: the runs past the most it keeps are neither
// kept nor looked for, and standard error says so; the page keeps all its text.
TEST(OverprintedRuns, PastTheMostRunsItKeepsTheSearchStopsAndSaysSo) {
    using Index = kx::OverprintIndex<std::uint32_t>;
    Index index;
    const std::size_t key = Index::textKey(u"a");
    const auto any = [](std::uint32_t) { return true; };
    testing::internal::CaptureStderr();
    for (std::size_t i = 0; i < Index::kMostKept; ++i) {
        const kx::Point at{static_cast<double>(i % 500) * 2, static_cast<double>(i / 500) * 2};
        ASSERT_FALSE(index.isCopy(key, at, any)) << i;
        index.keep(key, at, 1, static_cast<std::uint32_t>(i));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "text drawn over itself not looked for past 524288 runs of a page; the runs after them stay as drawn\n");
    EXPECT_EQ(index.size(), Index::kMostKept);
    EXPECT_FALSE(index.isCopy(key, {0, 0}, any));
    index.clear();
    index.keep(key, {0, 0}, 1, 0);
    EXPECT_TRUE(index.isCopy(key, {0, 0}, any));
}
