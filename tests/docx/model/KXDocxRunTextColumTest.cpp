// Column blocks from synthetic lines: the white strips common to all lines, the columns cut along
// them, the strips that do not separate columns, blank columns, merging blocks, the space below a
// block, and every word landing in exactly one column.

#include <gtest/gtest.h>

#include <algorithm>

#include "DocxModelFixtures.h"
#include "docx/model/KXDocxRunTextColum.h"

using kx::test::makeRun;
using kx::test::RunSample;

namespace {

struct Flow {
    double x, width;
    std::u16string text;
    std::uint64_t scan;  // reading and text position: flows of one line do not continue each other
};

// One line 10 high with its top at `top`, made of text flows.
std::shared_ptr<KXDocxRunTextLine> flowLine(double top, std::initializer_list<Flow> flows, double lineHeight = 0) {
    KXDocxRunTextArray runs;
    for (const Flow& f : flows) {
        RunSample s;
        s.text = f.text;
        s.x = f.x;
        s.width = f.width;
        s.yBase = top + 8;
        s.scan = f.scan;
        s.lineHeight = lineHeight;
        runs.push_back(makeRun(s));
    }
    return KXDocxRunTextLine::initWithRunTextArray(runs);
}

// A block through every step of column detection.
std::shared_ptr<KXDocxRunTextColum> columns(const KXDocxRunTextLineArray& lines) {
    auto block = KXDocxRunTextColum::CreateRunTextColum(lines, true);
    block->createColumGroup();
    block->optimizeColumnSpaces();
    block->createColumGroup();
    block->optimizeColumnGroups();
    return block;
}

std::vector<std::u16string> wordsOf(const KXDocxRunTextColum& block) {
    std::vector<std::u16string> words;
    for (const auto& group : block.columGroupArray())
        for (const auto& line : group)
            for (const auto& run : line->runTextArray()) words.push_back(run->runText());
    std::sort(words.begin(), words.end());
    return words;
}

std::vector<std::u16string> columnTexts(const KXDocxRunTextColum& block) {
    std::vector<std::u16string> out;
    for (const auto& group : block.columGroupArray()) {
        std::u16string text;
        for (const auto& line : group) {
            if (!text.empty()) text.push_back(u'/');
            text += line->lineText();
        }
        out.push_back(text);
    }
    return out;
}

}  // namespace

TEST(KXDocxRunTextColum, StripsCommonToAllLinesCutTheBlockIntoColumns) {
    struct Case {
        const char* what;
        double secondLeftEnd;  // the second line's left flow ends here, its right flow starts 50 later
        size_t strips;
        std::vector<std::u16string> columns;
    };
    const Case cases[] = {
        {"inner gaps overlapping by 10: two columns", 290, 3, {u"L1/L2", u"R1/R2"}},
        {"inner gaps apart: one column", 310, 2, {u"L1 | R1/L2 | R2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocxRunTextLineArray lines{
            flowLine(100, {{50, 200, u"L1", 0}, {300, 200, u"R1", 10}}),
            flowLine(112, {{50, c.secondLeftEnd - 50, u"L2", 1}, {c.secondLeftEnd + 50, 140, u"R2", 11}}),
        };
        auto block = KXDocxRunTextColum::CreateRunTextColum(lines, true);
        ASSERT_EQ(block->spaceColumArray().size(), c.strips);
        if (c.strips == 3) {
            const kx::Rect& inner = block->spaceColumArray()[1];
            EXPECT_DOUBLE_EQ(inner.origin.x, 290);
            EXPECT_DOUBLE_EQ(inner.size.width, 10);
            EXPECT_DOUBLE_EQ(inner.origin.y, 100);
            EXPECT_DOUBLE_EQ(inner.size.height, 22);
            EXPECT_DOUBLE_EQ(inner.midX(), 295) << "the columns meet in the middle of the common gap";
        }
        EXPECT_EQ(columnTexts(*columns(lines)), c.columns);
    }
}

// Lines whose runs overlap (the glyphs of two rows of a table brought onto one line, a page scaled
// to Word's largest) have gaps that overlap: slivers at the glyphs' starts and the margin before
// them. Each strip narrowed by such gaps became several overlapping strips, twice as many with
// every line (two million after these 20 lines; past 20 GB for a table of two thousand rows).
// Strips that overlap are one strip, whatever the number of lines: the margin with the slivers at
// its end, the gap before the far word, and the right margin.
TEST(KXDocxRunTextColum, OverlappingGapsKeepTheStripsFew) {
    KXDocxRunTextLineArray lines;
    for (std::uint64_t l = 0; l < 20; ++l) {
        const std::uint64_t scan = l * 100;
        lines.push_back(flowLine(100 + 12 * static_cast<double>(l),
                                 {{100, 10, u"a", scan}, {100.05, 10, u"b", scan + 10}, {100.1, 10, u"c", scan + 20},
                                  {300, 20, u"far", scan + 30}}));
    }
    auto block = KXDocxRunTextColum::CreateRunTextColum(lines, true);
    ASSERT_EQ(block->spaceColumArray().size(), 3u);
    EXPECT_DOUBLE_EQ(block->spaceColumArray()[0].minX(), 0);
    EXPECT_NEAR(block->spaceColumArray()[0].maxX(), 100.2, 1e-9);
    EXPECT_NEAR(block->spaceColumArray()[1].minX(), 110.1, 1e-9);
    EXPECT_DOUBLE_EQ(block->spaceColumArray()[1].maxX(), 300);
    EXPECT_DOUBLE_EQ(block->spaceColumArray()[2].minX(), 320);
}

TEST(KXDocxRunTextColum, StripsThatDoNotSeparateColumnsAreDropped) {
    struct Case {
        const char* what;
        KXDocxRunTextLineArray lines;
        size_t columns;
    };
    const Case cases[] = {
        {"a block of one line", {flowLine(100, {{50, 200, u"L", 0}, {300, 200, u"R", 10}})}, 1},
        {"a right column 35.9 wide",
         {flowLine(100, {{50, 200, u"L1", 0}, {300, 35.9, u"R1", 10}}),
          flowLine(112, {{50, 200, u"L2", 1}, {300, 35.9, u"R2", 11}})},
         1},
        {"a right column 36.0 wide",
         {flowLine(100, {{50, 200, u"L1", 0}, {300, 36, u"R1", 10}}),
          flowLine(112, {{50, 200, u"L2", 1}, {300, 36, u"R2", 11}})},
         2},
        {"a label lined up with one line of the other column",
         {flowLine(100, {{50, 50, u"Name:", 0}, {300, 100, u"value", 10}}), flowLine(112, {{300, 100, u"more", 11}})},
         1},
        {"columns that never share a line's height",
         {flowLine(100, {{50, 200, u"L1", 0}}), flowLine(112, {{300, 200, u"R1", 10}})},
         1},
        {"a column of blanks",
         {flowLine(100, {{50, 200, u"L1", 0}, {300, 100, u"   ", 10}}),
          flowLine(112, {{50, 200, u"L2", 1}, {300, 100, u"  ", 11}})},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto block = columns(c.lines);
        EXPECT_EQ(block->columGroupArray().size(), c.columns);
    }
}

TEST(KXDocxRunTextColum, EveryWordLandsInExactlyOneColumn) {
    struct Case {
        const char* what;
        KXDocxRunTextLineArray lines;
    };
    const Case cases[] = {
        {"a strip that is a sliver round runs overlapping at a reading-order break",
         {flowLine(100, {{100, 100, u"a", 0}, {195, 100, u"b", 10}}),
          flowLine(112, {{100, 100, u"c", 1}, {195, 100, u"d", 11}})}},
        {"text that starts at the page's left edge",
         {flowLine(100, {{0, 100, u"a", 0}, {200, 100, u"b", 10}, {400, 100, u"e", 20}}),
          flowLine(112, {{0, 100, u"c", 1}, {200, 100, u"d", 11}, {400, 100, u"f", 21}})}},
        {"a narrow first column",
         {flowLine(100, {{10, 20, u"1", 0}, {60, 200, u"a", 10}}), flowLine(112, {{10, 20, u"2", 1}, {60, 200, u"b", 11}})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::u16string> want;
        for (const auto& line : c.lines)
            for (const auto& run : line->runTextArray()) want.push_back(run->runText());
        std::sort(want.begin(), want.end());
        auto block = KXDocxRunTextColum::CreateRunTextColum(c.lines, true);
        block->createColumGroup();
        EXPECT_EQ(wordsOf(*block), want) << "as first cut";
        EXPECT_EQ(wordsOf(*columns(c.lines)), want) << "after the clean-up";
    }
}

TEST(KXDocxRunTextColum, BlocksMergeWhenCloseAndKeepingTheirStrips) {
    struct Case {
        const char* what;
        double height;  // of every line
        double gap;     // between the blocks
        size_t merged;
    };
    const Case cases[] = {
        {"2-point lines 6 apart (limit 5)", 2, 6, 1},
        {"10-point lines 6 apart (limit 20)", 10, 6, 2},
        {"10-point lines 21 apart", 10, 21, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto line = [&](double top, std::uint64_t scan) {
            RunSample s;
            s.x = 50;
            s.width = 100;
            s.height = c.height;
            s.yBase = top + 0.8 * c.height;
            s.scan = scan;
            return kx::test::makeLine({s});
        };
        auto a = KXDocxRunTextColum::CreateRunTextColum({line(100, 0)}, true);
        auto b = KXDocxRunTextColum::CreateRunTextColum({line(100 + c.height + c.gap, 1)}, true);
        EXPECT_EQ(KXDocxRunTextColum::FindMergeRunTextColumArray({a, b}).size(), c.merged);
    }
}

TEST(KXDocxRunTextColum, ColumnsOfAPageSetRowByRow) {
    // Lines of two columns set row by row: the text goes on from a line of the left column to the
    // line beside it in the right column (their reading positions follow each other), 18 points
    // of white space between them. The gutter is found where one line of each row runs on; the
    // white space between a table's cells is not a gutter.
    const std::u16string running = u"words of a line of running text";
    auto row = [](double top, std::uint64_t scan, std::u16string left, std::u16string right, double leftWidth = 150) {
        return flowLine(top, {{50, leftWidth, std::move(left), scan}, {218, 150, std::move(right), scan + 1}});
    };
    struct Case {
        const char* what;
        KXDocxRunTextLineArray lines;
        std::vector<std::u16string> columns;
    };
    const Case cases[] = {
        {"three rows of running text",
         {row(100, 0, running, running), row(112, 2, running, running), row(124, 4, running, running)},
         {running + u"/" + running + u"/" + running, running + u"/" + running + u"/" + running}},
        {"a row of two short ends of paragraphs among them",
         {row(100, 0, running, running), row(112, 2, u"2007.", u"this tax.", 30), row(124, 4, running, running)},
         {running + u"/2007./" + running, running + u"/this tax./" + running}},
        {"rows of a table",
         {row(100, 0, u"Kerala", u"2400"), row(112, 2, u"Tamil Nadu", u"2400"), row(124, 4, u"Gujarat", u"2390")},
         {u"Kerala\t2400/Tamil Nadu\t2400/Gujarat\t2390"}},
        {"a table's header above a row of its cells",
         {flowLine(100, {{50, 40, u"State", 0}}), flowLine(106, {{218, 60, u"Literacy", 1}}),
          row(118, 2, u"Kerala", u"2400", 40)},
         {u"State/Literacy/Kerala\t2400"}},
        // Lines that stand wholly on one side of the white space between the cells (headings at
        // the left, a chart's labels far to the right) say nothing of where the rows part; they
        // outnumbered the rows, and a title read right to left made the space a gutter.
        {"rows of a table under headings and a title, beside a chart's labels",
         {flowLine(80, {{50, 40, u"Weekly", 1}, {218, 60, u"Fri, Oct 02", 0}}), flowLine(92, {{50, 40, u"Ethanol", 2}}),
          row(104, 3, u"Iowa", u"1.27", 40), flowLine(116, {{420, 40, u"1.60", 20}}),
          flowLine(128, {{50, 40, u"Biomass", 5}}), row(140, 6, u"Straw", u"93.33", 40),
          flowLine(152, {{420, 40, u"1.50", 21}}), row(164, 8, u"Grass", u"61.82", 40)},
         {u"Weekly | Fri, Oct 02/Ethanol/Iowa\t1.27/1.60/Biomass/Straw\t93.33/1.50/Grass\t61.82"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(columnTexts(*columns(c.lines)), c.columns);
    }
}

TEST(KXDocxRunTextColum, ABlockJoinsTheBandAboveWhereItLosesOnlyStripsOfItsOwn) {
    // Rows of two columns 18 points apart, each column's line a text flow of its own. The row
    // below a band may part one column once more (a heading run into its paragraph, a sign beside
    // a column's lines): merged into the band it loses that strip and keeps the band's, and unless
    // the rows below it part there too it goes on in the band. A row of two columns under a band
    // of one column starts the columns the rows below it go on in.
    std::uint64_t scan = 0;
    auto twoColumns = [&](double top) {
        scan += 10;
        return flowLine(top, {{50, 150, u"left column words", scan}, {218, 150, u"right column words", scan + 5}});
    };
    auto partedOnceMore = [&](double top) {
        scan += 10;
        return flowLine(top, {{50, 150, u"left column words", scan},
                              {218, 60, u"Run-in heading.", scan + 3},
                              {288, 80, u"its paragraph", scan + 5}});
    };
    auto across = [&](double top) {
        scan += 10;
        return flowLine(top, {{50, 318, u"a line across both columns of the page", scan}});
    };
    auto block = [](std::initializer_list<std::shared_ptr<KXDocxRunTextLine>> lines) {
        return KXDocxRunTextColum::CreateRunTextColum(lines, true);
    };
    struct Case {
        const char* what;
        KXDocxRunTextColumArray blocks;
        size_t merged;
    };
    const Case cases[] = {
        {"a row parted once more between rows of the band's columns",
         {block({twoColumns(100), twoColumns(112)}), block({partedOnceMore(124)}), block({twoColumns(136)})},
         3},
        {"a last row parted once more", {block({twoColumns(100), twoColumns(112)}), block({partedOnceMore(124)})}, 2},
        {"two rows parted once more, and the rows below too",
         {block({twoColumns(100), twoColumns(112)}), block({partedOnceMore(124), partedOnceMore(136)}),
          block({partedOnceMore(148)})},
         1},
        {"a row of two columns under a band of one, more rows of two below",
         {block({across(100), across(112)}), block({twoColumns(124)}), block({twoColumns(136)})},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KXDocxRunTextColum::FindMergeRunTextColumArray(c.blocks).size(), c.merged);
    }
}

TEST(KXDocxRunTextColum, SpaceBelowTheBlock) {
    auto one = columns({flowLine(100, {{50, 100, u"a", 0}}, 13.8)});
    EXPECT_NEAR(one->bottomNeedSpace(), 3.8, 1e-6);
    auto two = columns({flowLine(100, {{50, 100, u"a", 0}}), flowLine(114, {{50, 100, u"b", 1}})});
    EXPECT_DOUBLE_EQ(two->bottomNeedSpace(), 4);
    EXPECT_DOUBLE_EQ(KXDocxRunTextColum().bottomNeedSpace(), 0);
}

TEST(KXDocxRunTextColum, ReadingOrderInsideColumns) {
    auto block = KXDocxRunTextColum::CreateRunTextColum(
        {flowLine(100, {{50, 200, u"L1", 0}, {300, 200, u"R1", 2}}), flowLine(112, {{50, 200, u"L2", 1}, {300, 200, u"R2", 3}})},
        true);
    EXPECT_TRUE(block->isPDFScanIndexContinuousRunTextInEveryColum());
    auto mixed = KXDocxRunTextColum::CreateRunTextColum(
        {flowLine(100, {{50, 200, u"L1", 0}, {300, 200, u"R1", 5}}), flowLine(112, {{50, 200, u"L2", 2}, {300, 200, u"R2", 6}})},
        true);
    EXPECT_FALSE(mixed->isPDFScanIndexContinuousRunTextInEveryColum());
}

namespace {

// A line that covers the reading positions [first, end) and nothing else.
std::shared_ptr<KXDocxRunTextLine> scanRange(std::uint64_t first, std::uint64_t end) {
    auto line = std::make_shared<KXDocxRunTextLine>();
    line->setMinPDFScanIndex(first);
    line->setMaxPDFScanIndex(end);
    return line;
}

// A line of one-position runs at the given reading positions.
std::shared_ptr<KXDocxRunTextLine> runsAt(std::initializer_list<std::uint64_t> scans) {
    KXDocxRunTextArray runs;
    double x = 0;
    for (std::uint64_t scan : scans) {
        RunSample s;
        s.x = x += 10;
        s.scan = scan;
        auto run = makeRun(s);
        run->setPdfScanLength(1);
        runs.push_back(run);
    }
    auto line = std::make_shared<KXDocxRunTextLine>();
    line->setRunTextArray(runs);
    return line;
}

}  // namespace

TEST(KXDocxRunTextColum, EveryLineOfEveryColumnReadsOn) {
    KXDocxRunTextColum block;
    EXPECT_TRUE(block.isPDFScanIndexContinuousLineInEveryColum());  // no columns
    block.setColumGroupArray({{runsAt({0, 1, 2}), runsAt({7, 8})}, {runsAt({3, 4})}});
    EXPECT_TRUE(block.isPDFScanIndexContinuousLineInEveryColum());  // lines may jump between each other
    block.setColumGroupArray({{runsAt({0, 1, 2})}, {runsAt({3, 5})}});
    EXPECT_FALSE(block.isPDFScanIndexContinuousLineInEveryColum());
}

TEST(KXDocxRunTextColum, ColumnsReadOneAfterAnother) {
    struct Case {
        const char* what;
        std::vector<KXDocxRunTextLineArray> groups;
        bool match;
    };
    const Case cases[] = {
        {"left then right", {{scanRange(0, 5), scanRange(5, 9)}, {scanRange(9, 20)}}, true},
        {"right read first", {{scanRange(9, 20)}, {scanRange(0, 9)}}, false},
        // The left column starts where the right one ends: not below it.
        {"starts at the next one's end", {{scanRange(20, 30)}, {scanRange(0, 20)}}, false},
        {"interleaved but starting earlier", {{scanRange(0, 2), scanRange(6, 8)}, {scanRange(2, 6)}}, true},
        {"an empty column is passed over", {{scanRange(9, 20)}, {}, {scanRange(0, 9)}}, false},
        {"an empty column between good ones", {{scanRange(0, 9)}, {}, {scanRange(9, 20)}}, true},
        {"one column", {{scanRange(9, 20), scanRange(0, 9)}}, true},
        {"no columns", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocxRunTextColum block;
        block.setColumGroupArray(c.groups);
        EXPECT_EQ(block.isPDFScanIndexMatchBetweenColum(), c.match);
    }
}

TEST(KXDocxRunTextColum, StripsOfAnotherBlockInsideThisBlocksStrips) {
    KXDocxRunTextColum block;
    block.setSpaceColumArray({kx::Rect(0, 100, 50, 40), kx::Rect(290, 100, 20, 40), kx::Rect(550, 100, 99999.9, 40)});
    struct Case {
        const char* what;
        std::vector<kx::Rect> strips;
        bool contained;
    };
    const Case cases[] = {
        // Heights do not matter: the other block's strips are taken over this block's height.
        {"narrower strips lower down", {kx::Rect(10, 300, 40, 80), kx::Rect(295, 300, 10, 80), kx::Rect(560, 300, 500, 80)}, true},
        {"the same strips", block.spaceColumArray(), true},
        {"a strip reaching 1 past", {kx::Rect(0, 300, 50, 80), kx::Rect(289, 300, 21, 80), kx::Rect(560, 300, 500, 80)}, false},
        {"fewer strips", {kx::Rect(0, 300, 50, 80), kx::Rect(560, 300, 500, 80)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocxRunTextColum other;
        other.setSpaceColumArray(c.strips);
        EXPECT_EQ(block.isSpaceContainsColum(other), c.contained);
    }
    EXPECT_TRUE(KXDocxRunTextColum().isSpaceContainsColum(KXDocxRunTextColum()));
}
