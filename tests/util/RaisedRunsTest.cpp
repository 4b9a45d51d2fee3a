// Which runs of a line stand raised or lowered against it: an exponent or a footnote mark in
// smaller type off the line's baseline, and not the text beside a drop cap or after a large icon.

#include <gtest/gtest.h>

#include <vector>

#include "util/RaisedRuns.h"

TEST(RaisedRuns, OnlySmallerTypeOffTheBaselineOfTheLinesWordsIsRaised) {
    struct Case {
        const char* what;
        std::vector<kx::RunOnLine> line;  // size, baseline (down the page), length, ink, words
        std::vector<double> raises;
    };
    const Case cases[] = {
        {"an exponent and an index",
         {{10, 100, 8, true, true}, {7, 96.4, 1, true, true}, {10, 100, 3, true, true}, {7, 102, 1, true, true}},
         {0, 3.6, 0, -2}},
        {"a run of smaller type drawn a hair lower stands on the line",
         {{10, 100, 8, true, true}, {8, 100.5, 4, true, true}},
         {0, 0}},
        // Written as a raised run at the drop cap's size, the byline stood four times its height.
        {"a byline beside a drop cap",
         {{9, 70, 17, true, true}, {47.6, 99, 1, true, true}},
         {0, 0}},
        // The icon set the line's baseline: the words after it were written as a superscript.
        {"words after a larger icon",
         {{18, 100, 1, true, false}, {12, 97.75, 14, true, true}},
         {0, 0}},
        {"a footnote mark before its note",
         {{6, 96, 1, true, true}, {9, 100, 40, true, true}},
         {4, 0}},
        // Lowered under the label, the line was written half a line down, over the next one.
        {"a line of the body beside a margin note in larger type",
         {{12.5, 100, 4, true, true}, {9.5, 106, 9, true, true}, {9.5, 106, 1, false, false},
          {9.5, 106, 6, true, true}, {9.5, 106, 2, true, true}, {9.5, 106, 12, true, true}},
         {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> raises = kx::raisesOnLine(c.line);
        ASSERT_EQ(raises.size(), c.raises.size());
        for (size_t k = 0; k < raises.size(); ++k) EXPECT_NEAR(raises[k], c.raises[k], 1e-9) << k;
    }
}

// Raised at its own type (a document's raised run), text set above the line's baseline stays there
// whatever it holds; set smaller as a script (a slide's), text that holds more than the line stands
// on it. Lowered text that holds more stands on the line either way: the line is laid out on it.
TEST(RaisedRuns, TextRaisedAboveALabelStaysRaisedWhereTheRaiseKeepsItsType) {
    struct Case {
        const char* what;
        std::vector<kx::RunOnLine> line;
        std::vector<double> kept, scripted;  // raises at their own type, and as scripts
    };
    const Case cases[] = {
        // Written on the label's baseline, the caption dropped onto the rule of the box below it.
        {"a form's caption a row above the label beside it",
         {{6.9, 94.1, 24, true, true}, {5.9, 90.0, 35, true, true}},
         {0, 4.1},
         {0, 0}},
        {"a line of the body under a margin note in larger type",
         {{12.5, 100, 4, true, true}, {9.5, 106, 30, true, true}},
         {0, 0},
         {0, 0}},
        {"an exponent", {{10, 100, 8, true, true}, {7, 96.4, 1, true, true}}, {0, 3.6}, {0, 3.6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool keep : {true, false}) {
            const std::vector<double> raises = kx::raisesOnLine(c.line, keep);
            const std::vector<double>& want = keep ? c.kept : c.scripted;
            ASSERT_EQ(raises.size(), want.size());
            for (size_t k = 0; k < raises.size(); ++k) EXPECT_NEAR(raises[k], want[k], 1e-9) << keep << " " << k;
        }
    }
}
