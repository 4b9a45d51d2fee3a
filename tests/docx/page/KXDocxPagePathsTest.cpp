// The page's painted paths: underscore, underline, strike-through and highlight taken from them, the clean-up
// of the page's paths (specks, background, duplicates, pieces), the white background under a table
// and the stacking of shapes against the text.

#include <gtest/gtest.h>

#include <optional>

#include "docx/model/DocxModelFixtures.h"
#include "docx/model/PathRunFixtures.h"
#include "docx/page/KXDocxPage.h"

using namespace kx::test;

namespace {

// Colours as red, green, blue and alpha from 0 to 1; the highlight case below reads (1, 1, 0, 1)
// back as 255, 255, 0, 255.
const kx::Color kRed{1, 0, 0, 1};
const kx::Color kWhite{1, 1, 1, 1};
const kx::Color kGrey{0.85, 0.85, 0.85, 1};

// A word of 12-point text from x = 100 to 160 on the baseline y = 200: glyph box 190.4 to 202.4.
RunSample word(std::uint64_t scan = 0) {
    // scan is the run's painting position; each test sets it against the painting positions given
    // to its paths.
    RunSample s;
    s.text = u"word";
    s.x = 100;
    s.width = 60;
    s.yBase = 200;
    s.height = 12;
    s.scan = scan;
    return s;
}

// A 612 by 792 page with one text run and the given paths; text keeps a handle to that run, so a
// test reads its properties after the page's pass has changed them.
struct PageWith {
    KXDocxPage page{nullptr, {612, 792}, true, true};
    std::shared_ptr<KXDocxRunText> text;

    // The paths replace the page's path array whole; nothing else is on the page.
    PageWith(const RunSample& sample, KXDocxRunPathArray paths) {
        text = makeRun(sample);
        page.allRunTextArray().push_back(text);
        page.allRunPathArray() = std::move(paths);
    }
};

}  // namespace

TEST(KXDocxPagePaths, LinesUnderAndThroughTextBecomeRunProperties) {
    struct Case {
        const char* name;
        std::shared_ptr<KXDocxRunPath> line;
        int u, strike;
        bool lineStays;
        // The last two cases give the word only blanks, and then neither an underline nor a
        // strike-through is taken.
        std::u16string text = u"word";
    };
    const Case cases[] = {
        {"0.5 below the baseline, as long as the text", pathRun(linePath(100, 200.5, 160, 200.5), stroked(0.6), 1), 1,
         0, false},
        {"a little longer than the text", pathRun(linePath(95, 200.5, 166, 200.5), stroked(0.6), 1), 1, 0, false},
        {"in another colour", pathRun(linePath(100, 200.5, 160, 200.5), stroked(0.6, kRed), 1), 0, 0, true},
        {"through the middle", pathRun(linePath(100, 196, 160, 196), stroked(0.6), 1), 0, 1, false},
        {"at the top of the ascenders, as a table's rule over a row",
         pathRun(linePath(100, 191.5, 160, 191.5), stroked(0.6), 1), 0, 0, true},
        {"longer by more than the text's height", pathRun(linePath(80, 200.5, 180, 200.5), stroked(0.6), 1), 0, 0,
         true},
        {"three points below", pathRun(linePath(100, 203, 160, 203), stroked(0.6), 1), 0, 0, true},
        {"thicker than 10", pathRun(linePath(100, 196, 160, 196), stroked(11), 1), 0, 0, true},
        {"through a row of blanks", pathRun(linePath(100, 196, 160, 196), stroked(0.6), 1), 0, 0, true, u"\u00A0    \t"},
        {"under a row of blanks", pathRun(linePath(100, 200.5, 160, 200.5), stroked(0.6), 1), 0, 0, true, u"     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSample sample = word();
        sample.text = c.text;
        PageWith p(sample, {c.line});
        // The pass either turns the line into u or strikethrough on the run and removes it from
        // the page, or leaves both untouched.
        p.page.convertPathsForUnderLineIfNeed();
        EXPECT_EQ(p.text->rProperty().u, c.u);
        EXPECT_EQ(p.text->rProperty().strikethrough, c.strike);
        // A line that became a property is gone from the page's paths; one that did not stays as
        // the only path.
        EXPECT_EQ(p.page.allRunPathArray().size(), c.lineStays ? 1u : 0u);
    }
}

// A typesetter draws its underscore as a short rule on the baseline, a third of the size long, right
// after the letter before it (TeX's "\_" in "fz_var" or a URL). Left a shape it stays at its place
// on the page while the word moves, and reads "fz _var"; it is the word's "_".
TEST(KXDocxPagePaths, AShortRuleOnTheBaselineAfterAWordIsItsUnderscore) {
    // Every case puts the word from x 100 to 160 on the baseline 200 and one rule after or under
    // it.
    struct Case {
        const char* name;
        std::shared_ptr<KXDocxRunPath> rule;
        std::u16string text;  // the word's text after the pass
    };
    // The word of 12-point type ends at x = 160 on the baseline y = 200.
    const Case cases[] = {
        {"a 0.4 stroke on the baseline, 0.6 after the word",
         pathRun(linePath(160.6, 199.8, 164.4, 199.8), stroked(0.4), 1), u"word_"},
        {"a filled bar just under the baseline", pathRun(rectPath(160.5, 200.2, 5, 0.6), filled(), 1), u"word_"},
        {"under the word's last letters: its underline", pathRun(linePath(150, 200.5, 164, 200.5), stroked(0.4), 1),
         u"word"},
        {"as long as a word", pathRun(linePath(160.6, 199.8, 190, 199.8), stroked(0.4), 1), u"word"},
        {"at the middle of the letters: a dash", pathRun(linePath(160.6, 196, 164.4, 196), stroked(0.4), 1), u"word"},
        {"half the size after the word", pathRun(linePath(166, 199.8, 170, 199.8), stroked(0.4), 1), u"word"},
        {"in another colour", pathRun(linePath(160.6, 199.8, 164.4, 199.8), stroked(0.4, kRed), 1), u"word"},
        {"two points thick", pathRun(rectPath(160.5, 199, 5, 2), filled(), 1), u"word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageWith p(word(), {c.rule});
        // Read before the pass from the rule's display box; the case's rule object stays alive
        // through c even when the page drops it.
        const double right = c.rule->displayRect().maxX();
        p.page.convertPathsForUnderscoreIfNeed();
        // Any case expecting text other than "word" is one where the rule became the word's "_".
        const bool taken = c.text != u"word";
        EXPECT_EQ(p.text->runText(), c.text);
        EXPECT_EQ(p.page.allRunPathArray().size(), taken ? 0u : 1u);
        // The word reaches to the rule's end, where the letter after the underscore follows it.
        EXPECT_DOUBLE_EQ(p.text->ctmInfo().xRight, taken ? right : 160.0);
        // In the first case right is 164.4, so the word's width grows from 60 to 64.4, measured
        // from its start at x 100.
        EXPECT_DOUBLE_EQ(p.text->textWidth(), taken ? right - 100 : 60.0);
    }
}

TEST(KXDocxPagePaths, FilledRectanglesAroundTextBecomeItsBackground) {
    struct Case {
        const char* name;
        std::shared_ptr<KXDocxRunPath> box;
        bool highlighted;
        // An annotation may reach past the word's end over the blank after it (99 to 164), but not
        // over half of the next word (99 to 174).
        bool annotation = false;  // drawn by a highlight annotation over a selection of the words
    };
    // Filled and also stroked: a framed box, which is never taken as a background.
    Paint framed = filled({1, 1, 0, 1});
    framed.stroke = true;
    // A highlight annotation's appearance: its ends rounded off 2.5 past the mark's straight part.
    kx::Path rounded;
    rounded.moveTo({99, 203.4});
    rounded.curveTo({96.5, 201}, {96.5, 192}, {99, 189.4});
    rounded.lineTo({165, 189.4});
    rounded.curveTo({167.5, 192}, {167.5, 201}, {165, 203.4});
    rounded.closeSubpath();
    const Case cases[] = {
        {"around the word", pathRun(rectPath(99, 189.4, 62, 14), filled({1, 1, 0, 1}), 0), true},
        {"wider than the word by 4", pathRun(rectPath(98, 189.4, 64, 14), filled({1, 1, 0, 1}), 0), false},
        {"not around all of it", pathRun(rectPath(110, 189.4, 62, 14), filled({1, 1, 0, 1}), 0), false},
        {"taller than 100", pathRun(rectPath(99, 100, 62, 101), filled({1, 1, 0, 1}), 0), false},
        {"stroked too", pathRun(rectPath(99, 189.4, 62, 14), framed, 0), false},
        {"an annotation over the word and the blank after it",
         pathRun(rectPath(99, 189.4, 65, 14), filled({1, 1, 0, 1}), 0), true, true},
        {"an annotation with rounded ends", pathRun(rounded, filled({1, 1, 0, 1}), 0), true, true},
        {"an annotation over the word and the next word's half",
         pathRun(rectPath(99, 189.4, 75, 14), filled({1, 1, 0, 1}), 0), false, true},
        {"a rounded shape that is no annotation", pathRun(rounded, filled({1, 1, 0, 1}), 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on the shared path before the page is built, since the case's pointer is const but
        // what it points to is not.
        c.box->setIsAnnotion(c.annotation);
        // The word is painted at position 1, after the box at 0.
        PageWith p(word(1), {c.box});
        p.page.convertPathsForHighLightIfNeed();
        EXPECT_EQ(p.text->rProperty().background, c.highlighted);
        EXPECT_EQ(p.page.allRunPathArray().size(), c.highlighted ? 0u : 1u);
        if (c.highlighted) {
            const KXDocx_Color b = p.text->rProperty().backgroundcolor;
            // The yellow fill (1, 1, 0, 1) is written as 0 to 255 components.
            EXPECT_EQ(std::vector<int>({b.red, b.green, b.blue, b.alpha}), std::vector<int>({255, 255, 0, 255}));
        }
    }
}

// Each case counts the paths left after filtering; the 200-point black line is the path meant to
// survive in most cases.
TEST(KXDocxPagePaths, FilteringDropsSpecksBackgroundsAndRepeats) {
    struct Case {
        const char* name;
        KXDocxRunPathArray paths;
        size_t kept;
        std::optional<kx::Rect> image = std::nullopt;  // a picture on the page
    };
    auto blackLine = [](std::uint64_t scan) { return pathRun(linePath(100, 500, 300, 500), stroked(1), scan); };
    const Case cases[] = {
        {"a speck", {pathRun(rectPath(10, 10, 0.5, 0.5), filled(), 0), blackLine(1)}, 1},
        {"a short line", {pathRun(linePath(10, 10, 12, 10), stroked(0.5), 0)}, 1},
        {"white page with a white repeat",
         {pathRun(rectPath(0, 0, 612, 792), filled(kWhite), 0), pathRun(rectPath(50, 50, 100, 100), filled(kWhite), 1),
          blackLine(2)},
         1},
        {"white page alone", {pathRun(rectPath(0, 0, 612, 792), filled(kWhite), 0), blackLine(1)}, 2},
        // A repeat drawn as a line (rectangles of one colour that overlap would become one).
        {"white page with a white repeat over a picture of the page",
         {pathRun(rectPath(0, 0, 612, 792), filled(kWhite), 0), pathRun(linePath(50, 50, 150, 50), stroked(1, kWhite), 1),
          blackLine(2)},
         3, kx::Rect(0, 0, 612, 792)},
        {"white page with a white repeat over a picture of the page's middle only",
         {pathRun(rectPath(0, 0, 612, 792), filled(kWhite), 0), pathRun(linePath(50, 50, 150, 50), stroked(1, kWhite), 1),
          blackLine(2)},
         1, kx::Rect(153, 198, 306, 396)},
        // The middle of a page is a quarter of its width in from every side: on a page 612 wide,
        // from 153 to 639 down the page.
        {"grey band over the page's middle, a quarter of its height in, with a grey repeat",
         {pathRun(rectPath(0, 190, 612, 412), filled(kGrey), 0), pathRun(linePath(50, 250, 150, 250), stroked(1, kGrey), 1),
          blackLine(2)},
         3},
        {"grey band over the page's middle, a quarter of its width in, with a grey repeat",
         {pathRun(rectPath(0, 150, 612, 492), filled(kGrey), 0), pathRun(linePath(50, 250, 150, 250), stroked(1, kGrey), 1),
          blackLine(2)},
         2},
        {"grey page with a grey repeat",
         {pathRun(rectPath(0, 0, 612, 792), filled(kGrey), 0), pathRun(rectPath(50, 50, 100, 100), filled(kGrey), 1),
          blackLine(2)},
         2},
        {"line in three pieces",
         {pathRun(linePath(10, 100, 50, 100), stroked(0.5), 0), pathRun(linePath(49, 100, 90, 100), stroked(0.5), 1),
          pathRun(linePath(89, 100, 130, 100), stroked(0.5), 2)},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KXDocxPage page(nullptr, {612, 792}, true, true);
        page.allRunPathArray() = c.paths;
        // A picture over the whole page keeps the white page and its repeat; one over the page's
        // middle only does not.
        if (c.image) {
            auto image = std::make_shared<KXDocxRunImage>();
            KXDocxImageInfo info;
            info.setDisplayFrame(*c.image);
            image->setPictInfo(info);
            page.allRunImageArray().push_back(image);
        }
        // The white page with a white repeat keeps 1 path, the white page alone 2; the three
        // pieces overlap by 1 point and become one line.
        page.filterAllRunPathArray();
        EXPECT_EQ(page.allRunPathArray().size(), c.kept);
    }
}

TEST(KXDocxPagePaths, WhiteBackgroundUnderATable) {
    // The table spans 100 to 300 across and 100 to 200 down; its rule is painted at position 5.
    const kx::Rect table(100, 100, 200, 100);
    auto rule = pathRun(linePath(100, 100, 300, 100), stroked(1), 5);
    struct Case {
        const char* name;
        KXDocxRunPathArray under;
        bool white;
    };
    // Only fills painted before position 5 and covering most of the table count: a 50 by 50 corner
    // does not, grey at 6 does not, and white painted at 2 over grey at 1 makes it white again.
    const Case cases[] = {
        {"nothing under it", {}, true},
        {"light grey under most of it", {pathRun(rectPath(90, 90, 220, 120), filled(kGrey), 1)}, false},
        {"white over grey", {pathRun(rectPath(90, 90, 220, 120), filled(kGrey), 1), pathRun(rectPath(95, 95, 210, 110), filled(kWhite), 2)},
         true},
        {"grey under a corner only", {pathRun(rectPath(90, 90, 50, 50), filled(kGrey), 1)}, true},
        {"grey painted after the table", {pathRun(rectPath(90, 90, 220, 120), filled(kGrey), 6)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KXDocxPage page(nullptr, {612, 792}, true, true);
        page.allRunPathArray() = c.under;
        // The rule is on the page as well, last, as the table's own path.
        page.allRunPathArray().push_back(rule);
        // The rule is passed as the table's path so it is not weighed as a background under it.
        EXPECT_EQ(page.isPageWhiteBackground(table, {rule}, 5), c.white);
    }
}

// covered overlaps the word's box and is painted at 0, before the word at 1; the other three touch
// no text.
TEST(KXDocxPagePaths, ShapesNothingCoversComeInFront) {
    auto covered = pathRun(rectPath(90, 180, 100, 40), filled(kGrey), 0);
    covered->setPictZIndex(-251657498);
    auto last = pathRun(rectPath(300, 300, 50, 50), filled(kGrey), 2);
    last->setPictZIndex(-251657497);
    auto underShape = pathRun(rectPath(300, 500, 50, 50), filled(kGrey), 3);
    underShape->setPictZIndex(-251657496);
    auto overShape = pathRun(rectPath(310, 510, 50, 50), filled(kRed), 4);
    overShape->setPictZIndex(-251657495);
    PageWith p(word(1), {covered, last, underShape, overShape});
    p.page._insertFloatRunPicts();
    EXPECT_EQ(covered->pictZIndex(), -251657498) << "the text painted after it stays in front";
    // A shape nothing covers moves in front: its index becomes 251660288 plus its old one, here
    // 251660288 - 251657497 = 2791.
    EXPECT_EQ(last->pictZIndex(), 251660288 - 251657497);
    // underShape and overShape overlap each other, yet both move, because only text is weighed.
    EXPECT_EQ(underShape->pictZIndex(), 251660288 - 251657496) << "shapes are not weighed against shapes";
    EXPECT_EQ(overShape->pictZIndex(), 251660288 - 251657495);
    // The word was painted at 1; asking from position 1 still finds it, from 2 it does not.
    EXPECT_TRUE(p.page.haveTextUpperInRect({100, 195, 5, 5}, 1)) << "painted at the same moment counts";
    EXPECT_FALSE(p.page.haveTextUpperInRect({100, 195, 5, 5}, 2));
}

// With no position given, any text meeting or holding the rectangle counts, whenever it was
// painted.
TEST(KXDocxPagePaths, TextMeetingARectangleWheneverItWasPainted) {
    // The word's glyph box is (100, 190.4, 60, 12); it was painted fifth.
    PageWith p(word(5), {});
    struct Case {
        const char* what;
        kx::Rect rect;
        bool text;
    };
    // The word ends at x 160, so a rectangle from 150 crosses it and one from 161 lies beside it.
    const Case cases[] = {
        {"crossing the word", {150, 180, 20, 20}, true},
        {"round the word", {50, 150, 200, 100}, true},
        {"beside the word", {161, 180, 20, 20}, false},
        // Only meeting or holding counts: a word holding a point does not.
        {"a point inside the word", {120, 195, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(p.page.haveTextUpperInRect(c.rect), c.text);
    }
    // From position 0 the word, painted at 5, counts even for a point inside it.
    EXPECT_TRUE(p.page.haveTextUpperInRect({120, 195, 0, 0}, 0)) << "the test after a painting holds it";
    // From position 6 the word, painted at 5, is no longer in front.
    EXPECT_FALSE(p.page.haveTextUpperInRect({150, 180, 20, 20}, 6));
    // A page with no text run finds none, even over the whole page.
    EXPECT_FALSE(KXDocxPage(nullptr, {612, 792}, true, true).haveTextUpperInRect({0, 0, 612, 792}));
}
