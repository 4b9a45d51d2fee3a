// Text markup, squares and circles, ink and text notes: what they parse and the paths they report.

#include <gtest/gtest.h>

#include "pdf/annot/AnnotFixture.h"
#include "pdf/annot/KXPDFAnnotCircel.h"
#include "pdf/annot/KXPDFAnnotInk.h"
#include "pdf/annot/KXPDFAnnotSquiggly.h"
#include "pdf/annot/KXPDFAnnotText.h"
#include "pdf/annot/KXPDFAnnotTextMarkup.h"

using kx::PathElementType;
using kx::test::AnnotPage;
using kx::test::RecordingAnnotDelegate;
using kx::test::rgbColor;

namespace {

// Each call builds a fresh page holding only this annotation and replays it, so every report
// returned, in the order the delegate received it, comes from that one annotation.
std::vector<RecordingAnnotDelegate::Report> reportsOf(const std::string& annot) {
    AnnotPage page({annot});
    RecordingAnnotDelegate recorder;
    auto collection = replay(page, recorder);
    return recorder.reports;
}

// The segments of a path of moves and lines, as (from, to) pairs.
std::vector<std::pair<kx::Point, kx::Point>> segments(const kx::Path& path) {
    // Only paths of moves and lines are meant: any other element kind adds no segment and leaves
    // the current point where it was.
    std::vector<std::pair<kx::Point, kx::Point>> out;
    kx::Point at;
    for (const auto& e : path.elements()) {
        // The segment is taken before the current point moves on. A move to (0, 0) and lines to
        // (10, 10) and (20, 0) give (0,0)-(10,10) and (10,10)-(20,0), and a lone move gives none.
        if (e.type == PathElementType::AddLineToPoint) out.push_back({at, e.points[0]});
        if (e.type == PathElementType::MoveToPoint || e.type == PathElementType::AddLineToPoint) at = e.points[0];
    }
    return out;
}

}  // namespace

// Each quadrilateral takes eight numbers, four points. Sixteen numbers give the eight points and
// two rectangles checked here. A count that is not a multiple of eight (12), or a name among the
// numbers, leaves no quadrilaterals at all, while an empty array gives an empty list. The markup
// types seen are 0 for Highlight, 1 for StrikeOut and 2 for Underline.
TEST(KXPDFAnnotTextMarkup, QuadrilateralsParsed) {
    AnnotPage page({
        "<< /Type /Annot /Subtype /Highlight /QuadPoints [10 32 110 32 10 20 110 20 0 0 5 0 0 5 5 5] >>",
        "<< /Type /Annot /Subtype /Highlight /QuadPoints [1 2 3 4 5 6 7 8 9 10 11 12] >>",
        "<< /Type /Annot /Subtype /StrikeOut /QuadPoints [1 2 3 4 5 6 7 /x] >>",
        "<< /Type /Annot /Subtype /Underline /QuadPoints [] >>",
    });
    auto a = std::dynamic_pointer_cast<KXPDFAnnotTextMarkup>(page.annot(0));
    ASSERT_TRUE(a && a->quadrilateralPoints());
    EXPECT_EQ(a->quadrilateralPoints()->size(), 8u);
    // A rectangle is the bounds of its four points: x from 10 to 110 and y from 20 to 32 give (10,
    // 20, 100, 12).
    EXPECT_EQ(a->lineRects(), (std::vector<kx::Rect>{{10, 20, 100, 12}, {0, 0, 5, 5}}));
    EXPECT_EQ(a->markupType(), 0);
    auto b = std::dynamic_pointer_cast<KXPDFAnnotTextMarkup>(page.annot(1));
    EXPECT_FALSE(b->quadrilateralPoints());  // 12 entries: no quadrilaterals at all
    auto c = std::dynamic_pointer_cast<KXPDFAnnotTextMarkup>(page.annot(2));
    EXPECT_FALSE(c->quadrilateralPoints());
    EXPECT_EQ(c->markupType(), 1);
    auto d = std::dynamic_pointer_cast<KXPDFAnnotTextMarkup>(page.annot(3));
    ASSERT_TRUE(d->quadrilateralPoints());
    EXPECT_TRUE(d->quadrilateralPoints()->empty());
    EXPECT_EQ(d->markupType(), 2);
}

TEST(KXPDFAnnotTextMarkup, HighlightFillsUnderlineAndStrikeOutStroke) {
    // /C [1 1 0] comes back as components scaled to 0..255, the rgbColor(255, 255, 0) expected for
    // the fill below.
    const std::string quad = "/QuadPoints [10 32 110 32 10 20 110 20] /C [1 1 0]";
    // Also with an appearance stream: markup is drawn from its quadrilaterals.
    auto hl = reportsOf("<< /Type /Annot /Subtype /Highlight " + quad + " /AP << /N {AP} >> >>");
    ASSERT_EQ(hl.size(), 1u);
    kx::Rect r;
    EXPECT_TRUE(hl[0].path.isRect(&r));
    EXPECT_EQ(r, kx::Rect(10, 20, 100, 12));
    EXPECT_FALSE(hl[0].stroke);
    EXPECT_TRUE(hl[0].fill);
    EXPECT_EQ(hl[0].fillColor, rgbColor(255, 255, 0));

    struct Case {
        const char* subtype;
        const char* quads;
        std::pair<kx::Point, kx::Point> segment;
        double width;
    };
    // In these cases the underline lies 2 above the bottom of the bounds and the strike-out at
    // half the height (20 + 12 / 2 = 26, 0 + 50 / 2 = 25). The expected widths agree with 0.06 of
    // the height: 12 gives 0.72, kept as 1, 50 gives 3 and 100 gives 6.
    const Case cases[] = {
        {"Underline", "[10 32 110 32 10 20 110 20]", {{10, 22}, {110, 22}}, 1},  // 0.72 rounds up to 1
        {"StrikeOut", "[10 32 110 32 10 20 110 20]", {{10, 26}, {110, 26}}, 1},
        {"StrikeOut", "[0 50 200 50 0 0 200 0]", {{0, 25}, {200, 25}}, 3},
        {"Underline", "[0 100 200 100 0 0 200 0]", {{0, 2}, {200, 2}}, 6},
    };
    // All four cases share these assertions, so the trace names the subtype and quadrilaterals of
    // any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.subtype) + " " + c.quads);
        auto reports = reportsOf(std::string("<< /Type /Annot /Subtype /") + c.subtype + " /QuadPoints " + c.quads +
                                 " /C [0 0 1] >>");
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(segments(reports[0].path), (std::vector<std::pair<kx::Point, kx::Point>>{c.segment}));
        EXPECT_TRUE(reports[0].stroke);
        EXPECT_FALSE(reports[0].fill);
        EXPECT_EQ(reports[0].lineWidth, c.width);
        EXPECT_TRUE(reports[0].dash.empty());
        EXPECT_EQ(reports[0].strokeColor, rgbColor(0, 0, 255));
        EXPECT_EQ(reports[0].strokeSpaceKey, "KXPDFAnnotGeometry");
    }

    // Three numbers make no quadrilateral, yet one report still comes, with an empty path and
    // width 1.
    auto malformed = reportsOf("<< /Type /Annot /Subtype /Underline /QuadPoints [1 2 3] >>");
    ASSERT_EQ(malformed.size(), 1u);
    EXPECT_TRUE(malformed[0].path.isEmpty());
    EXPECT_EQ(malformed[0].lineWidth, 1);
}

// A squiggly annotation made as its own class is markup of type 3, stroked like an underline; the
// factory still makes a plain annotation of the same dictionary.
TEST(KXPDFAnnotTextMarkup, ASquigglyIsStrokedAsAnUnderline) {
    AnnotPage page({"<< /Type /Annot /Subtype /Squiggly /QuadPoints [10 32 110 32 10 20 110 20] /C [0 0 1] >>"});
    // The factory returns a plain KXPDFAnnot for /Squiggly, so the squiggly class is built here
    // straight from the page's first /Annots entry.
    EXPECT_EQ(typeid(*page.annot(0)), typeid(KXPDFAnnot));
    KXPDFAnnotSquiggly squiggly(page.annots().arrayAt(0));
    EXPECT_EQ(squiggly.markupType(), 3);
    EXPECT_EQ(squiggly.lineRects(), std::vector<kx::Rect>{kx::Rect(10, 20, 100, 12)});
    RecordingAnnotDelegate recorder;
    // The recorder is attached before startParser, the call after which the single stroke report
    // is found in it.
    squiggly.setDelegate(&recorder);
    squiggly.startParser();
    ASSERT_EQ(recorder.reports.size(), 1u);
    // This is the same line an underline of this quadrilateral gets, 2 above its bottom at y 20.
    EXPECT_EQ(segments(recorder.reports[0].path), (std::vector<std::pair<kx::Point, kx::Point>>{{{10, 22}, {110, 22}}}));
    EXPECT_TRUE(recorder.reports[0].stroke);
    EXPECT_EQ(recorder.reports[0].strokeColor, rgbColor(0, 0, 255));
}

TEST(KXPDFAnnotGeometry, SquareAndCircleStrokeAndFill) {
    // This circle has a fill from /IC but no /C. Its path is a curve, not a rectangle, and its
    // bounding box reaches the /Rect edges 0, 100 and 50 checked below.
    auto circle = reportsOf("<< /Type /Annot /Subtype /Circle /Rect [0 0 100 50] /IC [1 1 0] >>");
    ASSERT_EQ(circle.size(), 1u);
    EXPECT_FALSE(circle[0].path.isRect());
    kx::Rect box = circle[0].path.pathBoundingBox();
    EXPECT_NEAR(box.minX(), 0, 1e-9);
    EXPECT_NEAR(box.maxX(), 100, 1e-9);
    EXPECT_NEAR(box.maxY(), 50, 1e-9);
    EXPECT_FALSE(circle[0].stroke) << "no /C: no colour, no border";
    EXPECT_TRUE(circle[0].fill);
    EXPECT_EQ(circle[0].fillColor, rgbColor(255, 255, 0));

    // /CA 0.5 shows in both colours as a fourth component of 127, half of 255 with the fraction
    // dropped. /S /D with no /D array gives the dash [3], and /RD does not shrink the drawn path.
    auto square = reportsOf("<< /Type /Annot /Subtype /Square /Rect [10 10 30 40] /C [0 0 1] /CA 0.5 /IC [1 0 0] "
                            "/BS << /W 3 /S /D >> /RD [1 2 3 4] >>");
    ASSERT_EQ(square.size(), 1u);
    kx::Rect r;
    EXPECT_TRUE(square[0].path.isRect(&r));
    EXPECT_EQ(r, kx::Rect(10, 10, 20, 30));  // the bounds, not the inner rectangle
    EXPECT_EQ(square[0].lineWidth, 3);
    EXPECT_EQ(square[0].dash, (std::vector<double>{3}));
    KXPDFColor stroke = rgbColor(0, 0, 255), fill = rgbColor(255, 0, 0);
    stroke.length = fill.length = 4;  // the opacity rides along
    stroke.c[3] = fill.c[3] = 127;
    EXPECT_EQ(square[0].strokeColor, stroke);
    EXPECT_EQ(square[0].fillColor, fill);

    // A border style without /W is 1 wide; one with /C and no /BS has the default border, 1 wide.
    for (const char* annot : {"<< /Type /Annot /Subtype /Circle /Rect [0 0 100 50] /C [1 0 0] /BS << /S /S >> >>",
                              "<< /Type /Annot /Subtype /Square /Rect [0 0 100 50] /C [1 0 0] >>",
                              "<< /Type /Annot /Subtype /Square /Rect [0 0 100 50] /C [0.5] >>"}) {
        SCOPED_TRACE(annot);
        auto outlined = reportsOf(annot);
        ASSERT_EQ(outlined.size(), 1u);
        // Every outline here strokes at width 1 and, with no /IC, has no fill. A one-component /C
        // [0.5] still gives a stroke.
        EXPECT_TRUE(outlined[0].stroke);
        EXPECT_EQ(outlined[0].lineWidth, 1);
        EXPECT_FALSE(outlined[0].fill);
    }
    auto noColour = reportsOf("<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /C [] /IC [0 0 1] >>");
    ASSERT_EQ(noColour.size(), 1u);
    EXPECT_FALSE(noColour[0].stroke) << "an empty /C is no colour";
    EXPECT_TRUE(noColour[0].fill);

    // /W 0 removes the border, and with no /IC there is no fill either.
    auto bare = reportsOf("<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /BS << /W 0 >> >>");
    ASSERT_EQ(bare.size(), 1u);  // reported even with neither stroke nor fill
    EXPECT_FALSE(bare[0].stroke);
    EXPECT_FALSE(bare[0].fill);

    AnnotPage page({"<< /Type /Annot /Subtype /Circle /Rect [10 10 30 40] /RD [1 2 3 4] /BE << /S /C /I 2 >> >>"});
    auto c = std::dynamic_pointer_cast<KXPDFAnnotCircel>(page.annot(0));
    ASSERT_TRUE(c);
    // /RD [1 2 3 4] insets the left, top, right and bottom of [10 10 30 40]: x is 10 + 1 = 11,
    // width 20 - 1 - 3 = 16, y 10 + 4 = 14 and height 30 - 2 - 4 = 24. /BE with /S /C is effect
    // type 1.
    EXPECT_EQ(c->geometryRect(), kx::Rect(11, 14, 16, 24));
    EXPECT_EQ(c->borderEffect().effectType(), 1);
}

TEST(KXPDFAnnotInk, OneStrokedPathPerStroke) {
    // Each /InkList entry that is an array yields one report, in order. Three points give two
    // segments, two points a move and a line, and an odd count or a non-number gives an empty
    // path. The name /x yields no report at all, hence four.
    auto reports = reportsOf("<< /Type /Annot /Subtype /Ink /C [0 1 0] /InkList [[0 0 10 10 20 0] [5 5 6 6] [1 2 3] "
                             "/x [7 7 /y 8]] /BS << /W 2 >> >>");
    ASSERT_EQ(reports.size(), 4u);  // the name entry is not a stroke
    EXPECT_EQ(segments(reports[0].path), (std::vector<std::pair<kx::Point, kx::Point>>{{{0, 0}, {10, 10}},
                                                                                       {{10, 10}, {20, 0}}}));
    EXPECT_EQ(reports[1].path.elements().size(), 2u);
    EXPECT_TRUE(reports[2].path.isEmpty());  // an odd count
    EXPECT_TRUE(reports[3].path.isEmpty());  // a coordinate that is no number
    // All strokes share the annotation's /C colour and /BS width, and none is filled.
    for (const auto& r : reports) {
        EXPECT_TRUE(r.stroke);
        EXPECT_FALSE(r.fill);
        EXPECT_EQ(r.lineWidth, 2);
        EXPECT_EQ(r.strokeColor, rgbColor(0, 255, 0));
        EXPECT_EQ(r.strokeSpaceKey, "KXPDFAnnotInk");
    }
}

TEST(KXPDFAnnotText, NoteReportsNothingAndKeepsItsEntries) {
    // A text note reports nothing to the delegate, even with an appearance stream.
    EXPECT_TRUE(reportsOf("<< /Type /Annot /Subtype /Text /AP << /N {AP} >> >>").empty());

    struct Case {
        const char* entries;
        bool open;
        std::int64_t icon, state;
    };
    // Expected values as the table gives them: without /Name the icon is 2. Under /StateModel
    // /Review, /Accepted is 3 and no /State is 7. Under /Marked, /Unmarked is 2 and no /State is
    // 1. A state outside its model, an unknown model, or a state without a model gives 0.
    const Case cases[] = {
        {"/Open true /Name /Key", true, 1, 0},
        {"/Name /Circle /State /Accepted", false, 8, 0},  // a state without a model counts for nothing
        {"/Name /Star /StateModel /Review /State /Accepted", false, 2, 3},
        {"/StateModel /Review /State /Marked", false, 2, 0},
        {"/StateModel /Review", false, 2, 7},
        {"/StateModel /Marked /State /Unmarked", false, 2, 2},
        {"/StateModel /Marked /State /Rejected", false, 2, 0},
        {"/StateModel /Marked", false, 2, 1},
        {"/StateModel /Other /State /Marked", false, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        AnnotPage page({std::string("<< /Type /Annot /Subtype /Text ") + c.entries + " >>"});
        // The factory must make a KXPDFAnnotText for /Text, or the ASSERT stops this case.
        auto note = std::dynamic_pointer_cast<KXPDFAnnotText>(page.annot(0));
        ASSERT_TRUE(note);
        EXPECT_EQ(note->open(), c.open);
        EXPECT_EQ(note->iconType(), c.icon);
        EXPECT_EQ(note->state(), c.state);
    }
}
