// The band steps on synthetic runs: text drawn over itself taken out of rows and columns of the
// same letter, and the letters that only a later showing of a text draws read where they stand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "docx/model/DocxModelFixtures.h"
#include "docx/page/layout/KXDocxBands.h"
#include "platform/Unicode.h"

using kx::test::makeRun;
using kx::test::RunSample;

namespace {

// Reading positions of the runs drawn again start here.
constexpr std::uint64_t kAgain = 100000;

// `count` runs of `text`, each `step` to the right of (or, with `down`, below) the one before.
std::vector<RunSample> repeatedRuns(const char16_t* text, size_t count, double step, bool down, double width = 10) {
    std::vector<RunSample> placed;
    for (size_t i = 0; i < count; ++i) {
        RunSample s;
        s.text = text;
        s.width = width;
        s.x = down ? 100 : 100 + step * static_cast<double>(i);
        s.yBase = down ? 100 + step * static_cast<double>(i) : 100;
        s.scan = i;
        placed.push_back(s);
    }
    return placed;
}

// The runs again, moved by (dx, dy), each read after all of the first.
std::vector<RunSample> drawnAgain(std::vector<RunSample> placed, double dx, double dy) {
    for (RunSample& s : placed) {
        s.x += dx;
        s.yBase += dy;
        s.scan += kAgain;
    }
    return placed;
}

// The runs on a page shown at `scale` of its size (a page scaled to the largest Word shows).
std::vector<RunSample> onPageShownAt(std::vector<RunSample> placed, double scale) {
    for (RunSample& s : placed) s.pagePoint = scale;
    return placed;
}

std::vector<RunSample> operator+(std::vector<RunSample> a, const std::vector<RunSample>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Each case's runs drawn again (read after the first) are the ones to go, and only they: the first
// of each pair stays, whether the same letter fills its row, its column or both.
TEST(KXDocxBands, TextDrawnOverItselfGoesFromRowsAndColumnsOfTheSameLetter) {
    const std::vector<RunSample> row = repeatedRuns(u"x", 40, 12, false), column = repeatedRuns(u"x", 40, 12, true);
    // Letters a thousandth of a point wide, each a letter on, as in type of 0.002 points.
    const std::vector<RunSample> tiny = repeatedRuns(u"a", 3000, 0.001, false, 0.001);
    RunSample other = row[5];
    other.sz = 12;
    other.scan = kAgain;
    RunSample nowhere = row[7];
    nowhere.x = NAN;
    nowhere.scan = kAgain + 1;
    struct Case {
        const char* what;
        std::vector<RunSample> runs;
        size_t again;  // how many of the runs drawn again are duplicates
    };
    const Case cases[] = {
        {"a row drawn again 1.4 on and 0.9 lower", row + drawnAgain(row, 1.4, 0.9), 40},
        {"a row drawn again 1.6 on", row + drawnAgain(row, 1.6, 0), 0},
        {"a row drawn again 1.1 lower", row + drawnAgain(row, 0, 1.1), 0},
        {"a column drawn again 1.4 on and 0.9 lower", column + drawnAgain(column, 1.4, 0.9), 40},
        {"a column drawn again 1.6 on", column + drawnAgain(column, 1.6, 0), 0},
        {"a column drawn again 1.1 higher", column + drawnAgain(column, 0, -1.1), 0},
        {"one letter of a row drawn again in another size", row + std::vector<RunSample>{other}, 0},
        {"a letter with no place in a row", row + std::vector<RunSample>{nowhere}, 0},
        {"tiny letters, each a letter on", tiny, 0},
        {"tiny letters drawn again a tenth of a letter on", tiny + drawnAgain(tiny, 0.0001, 0), 3000},
        {"tiny letters drawn again 1.1 lower", tiny + drawnAgain(tiny, 0.0001, 1.1), 0},
        // The distances are the page's points: on a page shown at a tenth of its size, a row 0.8
        // lower on the display (the next row of a long table, 8 points lower on the page) is no
        // copy, and one 0.08 lower is.
        {"a row drawn again 0.8 lower, the page shown at a tenth", onPageShownAt(row + drawnAgain(row, 0, 0.8), 0.1), 0},
        {"a row drawn again 0.08 lower, the page shown at a tenth", onPageShownAt(row + drawnAgain(row, 0, 0.08), 0.1),
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocxRunTextArray runs;
        for (const RunSample& s : c.runs) runs.push_back(makeRun(s));
        const size_t firsts = std::count_if(c.runs.begin(), c.runs.end(), [](const RunSample& s) { return s.scan < kAgain; });
        EXPECT_EQ(kx::detail::removeDuplicateRunTexts(runs), c.again);
        EXPECT_EQ(runs.size(), c.runs.size() - c.again);
        EXPECT_EQ(std::count_if(runs.begin(), runs.end(), [](const auto& r) { return r->pdfScanIndex() < kAgain; }),
                  static_cast<std::ptrdiff_t>(firsts))
            << "the first of each pair stays";
    }
}

// The runs within a point of a baseline are one line, and the point is the page's: on a page shown
// at a ninth of its size (a table of two thousand rows on one page 14,072 points tall, scaled to the
// largest Word shows), the rows of a table set 7 points apart come 0.79 apart on the display, and
// each is a line of its own; the letters of one row set a little up or down stay on its line.
TEST(KXDocxBands, RunsAreOneLineWithinAPointOfThePageOfTheirBaseline) {
    const double ninth = 1583.0 / 14072.0;
    // `rows` rows of four cells, `pitch` apart down the display, each cell "R" and the row's last
    // digit, its second letter set `rise` up from the row's baseline; each letter a run.
    auto table = [](size_t rows, double pitch, double rise, double pagePoint) {
        std::vector<RunSample> placed;
        std::uint64_t scan = 0;
        for (size_t r = 0; r < rows; ++r)
            for (size_t c = 0; c < 4; ++c)
                for (size_t k = 0; k < 2; ++k) {
                    RunSample s;
                    s.text = k == 0 ? u"R" : std::u16string(1, static_cast<char16_t>(u'0' + r % 10));
                    s.x = 40 + 120 * static_cast<double>(c) + 3.5 * static_cast<double>(k);
                    s.width = 3.5;
                    s.height = 0.67;
                    s.yBase = 100 + pitch * static_cast<double>(r) - (k == 1 ? rise : 0);
                    s.scan = scan++;
                    s.pagePoint = pagePoint;
                    placed.push_back(s);
                }
        return placed;
    };
    struct Case {
        const char* what;
        std::vector<RunSample> runs;
        size_t lines;
    };
    const Case cases[] = {
        {"ten rows 0.79 apart, the page shown at a ninth", table(10, 7 * ninth, 0, ninth), 10},
        {"ten rows 0.79 apart, a letter of each 0.05 up, the page shown at a ninth", table(10, 7 * ninth, 0.05, ninth), 10},
        {"ten rows 7 apart, a letter of each 0.6 up, the page at its size", table(10, 7, 0.6, 1), 10},
        // At its own size, a page's baselines less than a point apart are one line: the rows
        // 0.79 apart are lines of two rows.
        {"ten rows 0.79 apart, the page at its size", table(10, 7 * ninth, 0, 1), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocxRunTextArray runs;
        for (const RunSample& s : c.runs) runs.push_back(makeRun(s));
        const KXDocxRunTextLineArray lines = kx::detail::linesByBaseline(runs, false);
        EXPECT_EQ(lines.size(), c.lines);
    }
}

namespace {

// A string shown one letter a run, 5 wide each, from x = 100 on the baseline y: '_' is a letter the
// writer left out (the letters after it keep their places), ' ' a gap. Reading positions from scan.
std::vector<RunSample> shownLetters(const std::u16string& text, std::uint64_t scan, double y = 100) {
    std::vector<RunSample> placed;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' || text[i] == u' ') continue;
        RunSample s;
        s.text = text.substr(i, 1);
        s.width = 5;
        s.x = 100 + 5 * static_cast<double>(i);
        s.yBase = y;
        s.scan = scan++;
        placed.push_back(s);
    }
    return placed;
}

}  // namespace

// A text drawn twice, first clipped so that its writer left out the letters it would not show (a
// point, a comma), then whole: the copies go, and the letters only the second showing draws read
// where they stand among the first showing's letters. They read after the whole first showing, and
// the line holding them broke its reading order at each: the page set it as columns, "2." over "0".
// Text that does not go on from a copy keeps its place.
TEST(KXDocxBands, LettersOnlyALaterShowingDrawsReadWhereTheyStand) {
    struct Case {
        const char* what;
        std::vector<RunSample> runs;
        const char* reading;  // the runs' texts in reading order once the copies are gone
    };
    const Case cases[] = {
        {"a point", shownLetters(u"2_0", 0) + shownLetters(u"2.0", kAgain), "2.0"},
        {"a comma and a point in two words", shownLetters(u"Ac_PV 52_4", 0) + shownLetters(u"Ac,PV 52.4", kAgain),
         "Ac,PV52.4"},
        {"two letters one after the other", shownLetters(u"a__b", 0) + shownLetters(u"a--b", kAgain), "a--b"},
        {"the same letters twice", shownLetters(u"2.0", 0) + shownLetters(u"2.0", kAgain), "2.0"},
        {"a word after them further along the line",
         shownLetters(u"2_0", 0) + shownLetters(u"2.0", kAgain) + shownLetters(u"      x", 2 * kAgain), "2.0x"},
        {"a word after them on the next line, where the last copy ends",
         shownLetters(u"2_0", 0) + shownLetters(u"2.0", kAgain) + shownLetters(u"   K", 2 * kAgain, 112), "2.0K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocxRunTextArray runs;
        for (const RunSample& s : c.runs) runs.push_back(makeRun(s));
        kx::detail::removeDuplicateRunTexts(runs);
        KXDocxRun::UpdateRunArrayPDFScanIndex(runs);
        std::string reading;
        for (const auto& run : runs) reading += kx::utf16ToUtf8(run->runText());
        EXPECT_EQ(reading, c.reading);
    }
}

// A row drawn again over itself a little to the right (a fake bold, 2 points on: no duplicate) is
// a line for each showing, each with its own letters. As one line of the baseline, the two
// showings' letters read in turn, each letter twice ("WWWW..." of "WW"), and the line as wide as
// both showings.
TEST(KXDocxBands, ARowDrawnTwiceOnItsBaselineIsALineForEachShowing) {
    const std::vector<RunSample> row = repeatedRuns(u"W", 6, 12, false);
    struct Case {
        const char* what;
        std::vector<RunSample> runs;
        std::vector<size_t> runsOfLines;
    };
    const Case cases[] = {
        {"a row drawn again 2 points to the right", row + drawnAgain(row, 2, 0), {6, 6}},
        {"a row drawn once", row, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocxRunTextArray runs;
        for (const RunSample& s : c.runs) runs.push_back(makeRun(s));
        std::vector<size_t> runsOfLines;
        for (const auto& line : kx::detail::linesByBaseline(runs, false)) runsOfLines.push_back(line->runTextArray().size());
        EXPECT_EQ(runsOfLines, c.runsOfLines);
    }
}
