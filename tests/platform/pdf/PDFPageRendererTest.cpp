// Drawing whole pages with the renderer: pages that would make it read outside its tables, exhaust
// its stack or run without end are refused or abandoned, and the page fails instead of the
// process.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Format.h"
#include "platform/LeftOut.h"
#include "platform/pdf/PDFContentScanner.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/pdf/PDFPageRenderer.h"
#include "support/DensePages.h"
#include "support/PDFBuilder.h"
#include "support/PageDrawingTimeLimit.h"
#include "support/TestSupport.h"

using namespace kx;
using kx::test::PDFBuilder;

namespace {

std::string ref(int n) { return std::to_string(n) + " 0 R"; }

// A page whose axial shading (painted with sh) and Separation tint transform use the function.
std::string pageWithFunction(PDFBuilder& b, int function) {
    int shading = b.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " + ref(function) +
                        " >>");
    b.addPage("/Sh sh /CS cs 0.5 sc 0 0 10 10 re f",
              "<< /Shading << /Sh " + ref(shading) + " >> /ColorSpace << /CS [/Separation /X /DeviceRGB " +
                  ref(function) + "] >> >>",
              "/MediaBox [0 0 100 100]");
    return b.build();
}

ImageRef draw(const std::string& pdf) {
    auto doc = PDFDocument::openFromMemory(pdf);
    if (!doc) return nullptr;
    auto page = doc->page(1);
    if (!page) return nullptr;
    return renderPDFPage(*page, AffineTransform(), 100, 100);
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Forms that each draw the next one eight times, twelve deep (100 operators), drawn after `before`:
// no cycle, and work without end.
std::string formsDrawingForms(const std::string& before = "") {
    PDFBuilder b;
    int below = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 m 1 1 l S");
    for (int level = 0; level < 12; ++level)
        below = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /N " +
                                ref(below) + " >> >>",
                            repeat("/N Do ", 8));
    b.addPage(before + "/Fm Do", "<< /XObject << /Fm " + ref(below) + " >> >>", "/MediaBox [0 0 100 100]");
    return b.build();
}

}  // namespace

TEST(PDFPageRenderer, PagesWithFunctionsTheRendererCannotEvaluateSafelyFail) {
    struct Case {
        const char* name;
        std::string dict;  // a stream's entries when `program` is set, else a dictionary
        std::string program;
        bool drawn;
    } cases[] = {
        {"sane sampled function", "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 8",
         "\x00\x00\x00\xff\xff\xff", true},
        {"sane calculator function", "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]",
         "{ dup 0.5 gt { 1 exch sub } if dup dup }", true},
        // 2147483647 x 2147483647 x 3 wraps to 3 in 32-bit arithmetic: a table of three samples
        // indexed as if it held them all.
        {"sample count that overflows",
         "/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [2147483647 2147483647] /BitsPerSample 32",
         std::string(64, '\x10'), false},
        {"sample count beyond the table limit",
         "/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [4096 4096] /BitsPerSample 8",
         std::string(64, '\x10'), false},
        {"calculator nested a hundred thousand deep", "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]",
         repeat("{", 100000) + repeat("}", 100000), false},
        {"calculator program of a million operators", "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]",
         "{ " + repeat("1 add 2 mul pop ", 250000) + "}", false},
    };
    for (const Case& c : cases) {
        PDFBuilder b;
        int function = b.addStream(c.dict, c.program);
        const auto start = std::chrono::steady_clock::now();
        ImageRef image = draw(pageWithFunction(b, function));
        EXPECT_EQ(image != nullptr, c.drawn) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, kx::test::hangLimit(0.05)) << c.name;
    }
}

TEST(PDFPageRenderer, FunctionsAreFoundThroughFormsPatternsAndGraphicsStates) {
    const std::string bad = "/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [2147483647 2147483647] "
                            "/BitsPerSample 32";
    struct Case {
        const char* name;
        std::string (*make)(PDFBuilder& b, int function);
    } cases[] = {
        {"shading in a form",
         [](PDFBuilder& b, int f) {
             int sh = b.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function " + ref(f) + " >>");
             int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /Shading << /S " +
                                        ref(sh) + " >> >>",
                                    "/S sh");
             b.addPage("/Fm Do", "<< /XObject << /Fm " + ref(form) + " >> >>", "/MediaBox [0 0 100 100]");
             return b.build();
         }},
        {"shading pattern",
         [](PDFBuilder& b, int f) {
             int sh = b.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function " + ref(f) + " >>");
             b.addPage("/Pattern cs /P scn 0 0 10 10 re f",
                       "<< /Pattern << /P << /PatternType 2 /Shading " + ref(sh) + " >> >> >>",
                       "/MediaBox [0 0 100 100]");
             return b.build();
         }},
        {"transfer function of a soft mask",
         [](PDFBuilder& b, int f) {
             int group = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Group << /S /Transparency >>",
                                     "0 0 10 10 re f");
             b.addPage("/G gs 0 0 10 10 re f",
                       "<< /ExtGState << /G << /SMask << /S /Luminosity /G " + ref(group) + " /TR " + ref(f) +
                           " >> >> >> >>",
                       "/MediaBox [0 0 100 100]");
             return b.build();
         }},
        {"appearance stream of an annotation",
         [](PDFBuilder& b, int f) {
             int sh = b.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function " + ref(f) + " >>");
             int ap = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /Shading << /S " +
                                      ref(sh) + " >> >>",
                                  "/S sh");
             int annot = b.add("<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /AP << /N " + ref(ap) + " >> >>");
             b.addPage("", "<< >>", "/MediaBox [0 0 100 100] /Annots [" + ref(annot) + "]");
             return b.build();
         }},
    };
    for (const Case& c : cases) {
        PDFBuilder b;
        int function = b.addStream(bad, std::string(64, '\x10'));
        EXPECT_EQ(draw(c.make(b, function)), nullptr) << c.name;
    }
}

TEST(PDFPageRenderer, DrawingThatOutrunsTheTimeLimitIsAbandoned) {
    // No cycle, 8^12 leaf forms.
    const std::string pdf = formsDrawingForms();

    const auto previous = pageDrawingTimeLimit();
    setPageDrawingTimeLimit(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    ImageRef image = draw(pdf);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    setPageDrawingTimeLimit(previous);
    EXPECT_EQ(image, nullptr);
    EXPECT_LT(elapsed, kx::test::hangLimit(0.31));
    EXPECT_EQ(previous, std::chrono::seconds(30));
}

TEST(PDFPageRenderer, TilingPatternsRepeatedBeyondReasonAreDrawnOnceInsteadOfWithoutEnd) {
    // A red 5 x 5 square in a 10 x 10 period; the page maps one unit to one pixel.
    auto drawPattern = [](const std::string& step) {
        PDFBuilder b;
        int pattern = b.addStream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep " +
                                      step + " /YStep " + step + " /Resources << >>",
                                  "1 0 0 rg 0 0 5 5 re f");
        b.addPage("/Pattern cs /P scn 0 0 100 100 re f", "<< /Pattern << /P " + ref(pattern) + " >> >>",
                  "/MediaBox [0 0 100 100]");
        return draw(b.build());
    };
    auto red = [](const ImageRef& image, int x, int yUp) {
        const std::uint8_t* p = &image->pixels[image->stride() * static_cast<size_t>(99 - yUp) + static_cast<size_t>(x) * 3];
        return p[0] > 200 && p[1] < 60 && p[2] < 60;
    };

    ImageRef tiled = drawPattern("10");
    ASSERT_NE(tiled, nullptr);
    EXPECT_TRUE(red(tiled, 2, 2));
    EXPECT_TRUE(red(tiled, 52, 72));
    EXPECT_FALSE(red(tiled, 7, 7));

    // A step of a thousandth of a unit would repeat the tile ten billion times over the page.
    const auto start = std::chrono::steady_clock::now();
    ImageRef crowded = drawPattern("0.001");
    EXPECT_LT(std::chrono::steady_clock::now() - start, kx::test::hangLimit(0.05));
    ASSERT_NE(crowded, nullptr);
    EXPECT_TRUE(red(crowded, 2, 2));  // the cell where it stands
}

// Every page the tree holds is drawn, also where the root's /Count says fewer: the pages beyond the
// declared count are pages like the others.
TEST(PDFPageRenderer, PagesBeyondADeclaredCountThatIsTooSmallAreDrawn) {
    PDFBuilder b;
    std::vector<int> pages;
    for (int i = 0; i < 3; ++i) pages.push_back(b.add("<< /Type /Page /MediaBox [0 0 100 100] >>"));
    const int root = b.add("<< /Type /Pages /Kids [" + ref(pages[0]) + " " + ref(pages[1]) + " " + ref(pages[2]) +
                           "] /Count 1 >>");
    auto doc = PDFDocument::openFromMemory(b.buildWithRoot(b.add("<< /Type /Catalog /Pages " + ref(root) + " >>")));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 3);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        auto page = doc->page(n);
        ASSERT_TRUE(page);
        EXPECT_TRUE(renderPDFPage(*page, AffineTransform(), 100, 100));
    }
}

// Each dense page is drawn at 144 and at 600 dpi; at each sampled mark's centre the page shows ink:
// markers under the page's clip or each in a clip of its own, the polygons of a map under the
// plot's clip, the segments of a chart each in a clip of its own, a line of 50,000 points, and the
// fields of a form, each filling a rectangle larger than the page within the strip of its group
// (counted as the rows of the page it spans, such fills ran past the budget at 144 dpi). Nothing is
// said to be left out.
TEST(PDFPageRenderer, DensePagesAreDrawnWhole) {
    struct Case {
        const char* name;
        test::DensePage page;
    };
    const Case cases[] = {
        {"scatter of 20,000 markers under the page clip", test::denseScatter(20000, false)},
        {"scatter of 20,000 markers each in its own clip", test::denseScatter(20000, true)},
        {"map of 30,000 polygons under the plot clip", test::denseMap(30000, false)},
        {"chart of 20,000 segments each in its own clip", test::denseChart(20000)},
        {"line of 50,000 points", test::denseLine(50000)},
        {"form of 6,000 fields, each a group over a strip that fills far past the page", test::denseBands(6000)},
    };
    // Drawn to their end, however busy the machine: a user's time limit would abandon them first.
    const test::PageDrawingTimeLimit unhurried(test::hangLimit(6.9));
    for (const Case& c : cases) {
        auto doc = PDFDocument::openFromMemory(c.page.pdf);
        ASSERT_TRUE(doc);
        for (int dpi : {144, 600}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpi) + " dpi");
            const double s = dpi / 72.0;
            const int w = static_cast<int>(612 * s), h = static_cast<int>(792 * s);
            LeftOut::begin();
            const auto start = std::chrono::steady_clock::now();
            ImageRef image = renderPDFPage(*doc->page(1), AffineTransform::makeScale(s, s), w, h);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ASSERT_TRUE(image);
            EXPECT_LT(seconds, kx::test::hangLimit(6.9).count());
            EXPECT_EQ(LeftOut::describe(LeftOut::take()), "");
            int missing = 0, sampled = 0;
            const auto& marks = c.page.marks;
            for (size_t i = 0; i < marks.size(); i += std::max<size_t>(1, marks.size() / 2000)) {
                ++sampled;
                const int x = static_cast<int>(marks[i].x * s), y = h - 1 - static_cast<int>(marks[i].y * s);
                const std::uint8_t* p = image->row(y) + 3 * x;
                if (p[0] > 230 && p[1] > 230 && p[2] > 230) ++missing;
            }
            EXPECT_EQ(missing, 0) << "of " << sampled << " sampled marks";
            std::printf("%s at %d dpi: %.2f s, %d of %d sampled marks shown\n", c.name, dpi, seconds, sampled - missing,
                        sampled);
        }
    }
}

// A crafted page past the budget: a fill of a quarter of a million segments crossing each other all
// over the page is drawn as far as the budget goes, within seconds, and the rest is said to be
// left out, as is a clip of it; a square painted after it still shows.
TEST(PDFPageRenderer, CraftedPathsPastTheBudgetSayWhatTheyLeaveOut) {
    std::string block;
    for (std::uint64_t i = 0; i < 2000; ++i) {
        const std::uint64_t h = (i + 1) * 0x9E3779B97F4A7C15ull;
        block += std::to_string((h >> 20) % 613) + " " + std::to_string((h >> 40) % 793) + " l\n";
    }
    const std::string scattered = "300 400 m\n" + repeat(block, 131);
    struct Case {
        const char* name;
        std::string content;
        const char* said;
    };
    const Case cases[] = {
        // Some of the fill's 262,000 segments drawn, the rest said, as a share of them.
        {"the fill", scattered + "f\n", "[1-9][0-9]* of 262000 path segments past the drawing budget of a picture"},
        {"a clip of it", "q " + scattered + "W n 0 0 612 792 re f Q\n", "1 clips past the drawing budget of a picture"},
    };
    const test::PageDrawingTimeLimit unhurried(test::hangLimit(1.5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDFBuilder b;
        b.addPage(c.content + "1 0 0 rg 20 20 10 10 re f\n", "<< >>", "/MediaBox [0 0 612 792]");
        auto doc = PDFDocument::openFromMemory(b.build());
        ASSERT_TRUE(doc);
        LeftOut::begin();
        const auto start = std::chrono::steady_clock::now();
        ImageRef image = renderPDFPage(*doc->page(1), AffineTransform::makeScale(2, 2), 1224, 1584);
        ASSERT_TRUE(image);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kx::test::hangLimit(1.5));
        const std::string said = LeftOut::describe(LeftOut::take());
        EXPECT_TRUE(std::regex_match(said, std::regex(c.said))) << said;
        const std::uint8_t* square = image->row(1584 - 1 - 50) + 3 * 50;
        EXPECT_EQ(square[0], 255);
        EXPECT_LT(square[1], 10) << "the square";
    }
}

namespace {

// A page with what pages hold: text, fills and strokes, a clip, an image, a shading, a tiling
// pattern and translucent paint.
std::string everydayPage() {
    PDFBuilder b;
    const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int image = b.addStream("/Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceRGB "
                                  "/BitsPerComponent 8",
                                  std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\x00"
                                              "\x00\x00\x00\x80\x80\x80\xFF\x00\xFF\x00\xFF\xFF",
                                              24));
    const int pattern = b.addStream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] "
                                    "/XStep 12 /YStep 12 /Resources << >>",
                                    "0 0.5 0 rg 0 0 6 6 re f");
    const int shading = b.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 300 0] /Function << "
                              "/FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0 1] /N 1 >> >>");
    const int translucent = b.add("<< /ca 0.4 /CA 0.4 >>");
    b.addPage("BT /F1 24 Tf 40 720 Td (Bands of a page) Tj ET\n"
              "0 0 1 RG 3 w 30 650 m 580 610 l 300 500 l h S\n"
              "q 100 300 200 150 re W n /Sh sh Q\n"
              "q 400 300 120 90 cm /Im Do Q\n"
              "/Pattern cs /P scn 50 80 250 180 re f\n"
              "q /GS gs 1 0 0 rg 200 150 300 300 re f 0 g 8 w 220 160 m 480 440 l S Q\n",
              "<< /Font << /F1 " + ref(font) + " >> /XObject << /Im " + ref(image) + " >> /Pattern << /P " +
                  ref(pattern) + " >> /Shading << /Sh " + ref(shading) + " >> /ExtGState << /GS " + ref(translucent) +
                  " >> >>",
              "/MediaBox [0 0 612 792]");
    return b.build();
}

// Restores the band size when a test ends.
struct BandBytes {
    std::size_t previous = pageBandBytes();
    explicit BandBytes(std::size_t bytes) { setPageBandBytes(bytes); }
    ~BandBytes() { setPageBandBytes(previous); }
};

// The rows of a page drawn band by band, with the height of each band.
struct Banded {
    bool drawn = false;
    std::vector<std::uint8_t> pixels;
    std::vector<int> bands;
    std::string why;
};

Banded drawInBands(const PDFPage& page, const AffineTransform& transform, int width, int height) {
    Banded out;
    PDFPageBands bands(page, transform, width, height);
    out.drawn = bands.draw([&](const std::uint8_t* rows, std::size_t stride, int count) {
        for (int i = 0; i < count; ++i)
            out.pixels.insert(out.pixels.end(), rows + static_cast<size_t>(i) * stride,
                              rows + static_cast<size_t>(i) * stride + static_cast<size_t>(width) * 3);
        out.bands.push_back(count);
        return true;
    });
    out.why = bands.why();
    return out;
}

}  // namespace

// A page too large to draw whole is drawn in bands from one record of the page: every row once, top
// first, the same picture as the page drawn whole but for a shading a level off here and there and
// a few anti-aliased pixels at the edges of paths, by a few levels. Within four bands' bytes the
// page is drawn whole, pixel for pixel.
TEST(PDFPageRenderer, PagesDrawnInBandsAreThePagesDrawnWhole) {
    auto doc = PDFDocument::openFromMemory(everydayPage());
    ASSERT_TRUE(doc);
    const int width = 1224, height = 1584;
    const AffineTransform transform = AffineTransform::makeScale(2, 2);
    ImageRef whole = renderPDFPage(*doc->page(1), transform, width, height);
    ASSERT_TRUE(whole);

    // 37 rows a band: bands end at rows that cross the text, the clip, the image and the pattern.
    BandBytes small(static_cast<std::size_t>(width) * 3 * 37);
    Banded banded = drawInBands(*doc->page(1), transform, width, height);
    ASSERT_TRUE(banded.drawn) << banded.why;
    ASSERT_EQ(banded.bands.size(), static_cast<size_t>((height + 36) / 37));
    EXPECT_EQ(banded.bands.back(), height % 37);
    ASSERT_EQ(banded.pixels.size(), whole->pixels.size());
    size_t differing = 0;
    int most = 0;
    for (size_t i = 0; i < banded.pixels.size(); i += 3) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(banded.pixels[i + c] - whole->pixels[i + c]));
        differing += d > 2;
        most = std::max(most, d);
    }
    EXPECT_LT(differing, static_cast<size_t>(width) * height / 1000) << "pixels of " << width * height;
    EXPECT_LE(most, 16);

    BandBytes fourBands(static_cast<std::size_t>(width) * 3 * height / 4);
    Banded inOnePiece = drawInBands(*doc->page(1), transform, width, height);
    ASSERT_TRUE(inOnePiece.drawn);
    EXPECT_EQ(inOnePiece.bands, std::vector<int>{height});
    EXPECT_TRUE(inOnePiece.pixels == whole->pixels);
}

namespace {

// The colour at (x, y) of a bitmap whose rows run down from the top, y counted up from the bottom.
const std::uint8_t* pixelAt(const Image& image, int x, int yUp) {
    return image.row(image.height - 1 - yUp) + 3 * static_cast<size_t>(x);
}

bool isBlue(const std::uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] > 200; }

}  // namespace

// Each saved graphics state costs the renderer a few hundred bytes until its Q: a page of millions
// of q took gigabytes. Past 16,384 nested states a q saves nothing and its Q restores nothing (as
// the interpreter of the other formats does); a page that draws after such a Q, in the state it
// should have left, says so. One that never closes its q, or closes them all before it draws again,
// is drawn whole without a word.
TEST(PDFPageRenderer, StatesNestedPastTheBoundAreNotKept) {
    const std::string square = "0 0 1 rg 40 40 20 20 re f\n";
    PDFBuilder formPage;
    const int form = formPage.addFlateStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]",
                                             repeat("q ", 20000) + "0 1 0 rg 0 0 5 5 re f " + repeat("Q ", 20000));
    formPage.addFlateStream("", "");  // keeps the page's own number apart from the form's
    formPage.addPage(repeat("q ", 20000) + "/Fm Do\n" + square, "<< /XObject << /Fm " + ref(form) + " >> >>",
                     "/MediaBox [0 0 100 100]");
    PDFBuilder open, closed, drawnInside;
    open.addPage(repeat("q ", 20000) + square, "<< >>", "/MediaBox [0 0 100 100]");
    closed.addPage(repeat("q 1 0 0 1 1 0 cm ", 20000) + repeat("Q ", 20000) + square, "<< >>",
                   "/MediaBox [0 0 100 100]");
    drawnInside.addPage(repeat("q ", 16384) + "q 1 0 0 1 30 0 cm Q " + square + repeat("Q ", 16384), "<< >>",
                        "/MediaBox [0 0 100 100]");
    struct Case {
        const char* name;
        std::string pdf;
        bool squareInPlace;
        const char* said;
    } cases[] = {
        {"20,000 states never closed", open.build(), true, ""},
        {"20,000 states never closed, then a form that nests 20,000 and closes them", formPage.build(), true, ""},
        {"20,000 states, each moving the origin a unit, all closed before the square", closed.build(), true, ""},
        {"a state past 16,384 moving the origin, closed, then the square inside the others", drawnInside.build(),
         false, "1 graphics states nested past 16384 levels and not restored: what was drawn after them keeps their "
                "changes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LeftOut::begin();
        ImageRef image = draw(c.pdf);
        ASSERT_TRUE(image);
        EXPECT_EQ(isBlue(pixelAt(*image, 50, 50)), c.squareInPlace);
        EXPECT_EQ(LeftOut::describe(LeftOut::take()), c.said);
    }
}


// The least time every page gets is a floor: a page of thousands of forms (a plot's markers, each
// drawn by q cm Do Q) gets more for its operators and is drawn, while work that its content does not
// explain (forms drawing forms many times over) is still stopped, saying why.
TEST(PDFPageRenderer, TheTimeLimitGrowsWithTheContent) {
    PDFBuilder b;
    const int marker = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 4 4]", "0 0 1 rg 0 0 m 3 0 l 1.5 3 l f");
    std::string markers;
    for (int i = 0; i < 4000; ++i) markers += kx::format("q 1 0 0 1 %d %d cm /M Do Q\n", 5 + i % 60, 5 + i / 60);
    b.addPage(markers, "<< /XObject << /M " + ref(marker) + " >> >>", "/MediaBox [0 0 100 100]");
    const std::string plot = b.build();

    const auto previous = pageDrawingTimeLimit();
    setPageDrawingTimeLimit(std::chrono::milliseconds(1));
    ImageRef drawn = draw(plot);
    auto doc = PDFDocument::openFromMemory(formsDrawingForms());
    ASSERT_TRUE(doc);
    Banded stopped = drawInBands(*doc->page(1), AffineTransform(), 100, 100);
    setPageDrawingTimeLimit(previous);

    ASSERT_TRUE(drawn);
    EXPECT_TRUE(isBlue(pixelAt(*drawn, 6, 5)));
    EXPECT_FALSE(stopped.drawn);
    EXPECT_EQ(stopped.why.rfind("drawing the page took longer than the 0.", 0), 0u) << stopped.why;
    EXPECT_NE(stopped.why.find(" s allowed for its 100 content operators on 100 x 100 pixels"), std::string::npos)
        << stopped.why;
}

// The operators that buy a page its time are read one by one, whatever stands between them: a q in a
// string, a name, a comment or an image's data is no operator (nor a saved state), and neither is
// anything inside a dictionary or an array.
TEST(PDFPageRenderer, ContentIsReadOperatorByOperator) {
    struct Case {
        const char* name;
        std::string content;
        int operators;  // before the forms' 100
    } cases[] = {
        {"strings, with nested and escaped brackets", "BT /F1 12 Tf (q Q (q) \\) q) Tj [(q) -20 (Q)] TJ ET\n", 5},
        {"a hexadecimal string", "BT <7120 71> Tj ET\n", 3},
        {"names and numbers", "/q /Q 1 -2 +3 .5 pop q/GS0 gs Q\n", 4},
        {"a comment", "% q q q\rq Q\n", 2},
        {"a dictionary", "/Tag << /q 1 /Q [2 (q)] /D << /q 3 >> >> BDC EMC\n", 2},
        {"an inline image", "BI /W 2 /H 1 /CS /G /BPC 8 ID q\x01 EI q Q\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = PDFDocument::openFromMemory(formsDrawingForms(c.content));
        ASSERT_TRUE(doc);
        const auto previous = pageDrawingTimeLimit();
        setPageDrawingTimeLimit(std::chrono::milliseconds(1));
        Banded stopped = drawInBands(*doc->page(1), AffineTransform(), 100, 100);
        setPageDrawingTimeLimit(previous);
        EXPECT_FALSE(stopped.drawn);
        EXPECT_NE(stopped.why.find(kx::format(" allowed for its %d content operators", 100 + c.operators)),
                  std::string::npos)
            << stopped.why;
    }
}

namespace {

// The names of the page's marked points (MP), in order, as the page's text is read.
std::vector<std::string> markedPoints(const PDFPage& page) {
    std::vector<std::string> names;
    PDFContentStream contents = PDFContentStream::forPage(page);
    PDFOperatorTable table;
    table.setCallback("MP", [](PDFScanner& scanner, void* info) {
        PDFOperand name;
        if (scanner.popObject(name)) static_cast<std::vector<std::string>*>(info)->push_back(name.text);
    });
    PDFScanner scanner(contents, table, &names);
    scanner.scan();
    return names;
}

}  // namespace

// A content stream whose /Length misses its "endstream" keyword is drawn from the bytes its text is
// read from (up to that keyword), whichever is read first. A length past the keyword ran on through
// the next object (here a red page) to a later keyword; drawn, the content stopped at the first
// keyword met, so that every part after it was lost to the page image; and the bytes a part is held
// by once read were those read without the repair, which the text of the page then read too.
TEST(PDFPageRenderer, AContentLengthThatMissesItsKeywordIsDrawnAsTheTextIsRead) {
    const std::string first = "0 0 1 rg 10 10 30 30 re f /first MP";
    struct Case {
        const char* name;
        int overshoot;  // the /Length less the data's
        int after;      // parts after the first (each drawing a green square)
    } cases[] = {
        {"one stream, a length past its keyword", 60, 0},
        {"one stream, a length short of it", -20, 0},
        {"two parts, the first's length past its keyword", 60, 1},
        {"two parts, the first's length short of it", -20, 1},
        {"1,100 parts (read one after another), the first's length past its keyword", 60, 1099},
    };
    for (const Case& c : cases) {
        PDFBuilder b;
        const int part = b.add("<< /Length " + std::to_string(static_cast<int>(first.size()) + c.overshoot) +
                               " >>\nstream\n" + first + "\nendstream");
        b.addStream("", "1 0 0 rg 0 0 100 100 re f /stray MP");  // the next object in the file
        std::string contents = ref(part);
        if (c.after > 0) {
            const int second = b.addStream("", "0 1 0 rg 60 60 30 30 re f /second MP");
            for (int i = 0; i < c.after; ++i) contents += " " + ref(second);
            contents = "[" + contents + "]";
        }
        const int pages = b.reserve();
        const int page =
            b.add("<< /Type /Page /Parent " + ref(pages) + " /MediaBox [0 0 100 100] /Contents " + contents + " >>");
        b.set(pages, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1 >>");
        const std::string pdf = b.buildWithRoot(b.add("<< /Type /Catalog /Pages " + ref(pages) + " >>"));
        for (const bool drawnFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (drawnFirst ? ", drawn first" : ", text read first"));
            auto doc = PDFDocument::openFromMemory(pdf);
            ASSERT_TRUE(doc && doc->page(1));
            std::vector<std::string> names;
            if (!drawnFirst) names = markedPoints(*doc->page(1));
            ImageRef image = renderPDFPage(*doc->page(1), AffineTransform(), 100, 100);
            if (drawnFirst) names = markedPoints(*doc->page(1));
            std::vector<std::string> expected{"first"};
            expected.resize(1 + static_cast<size_t>(c.after), "second");
            EXPECT_EQ(names, expected);
            ASSERT_TRUE(image);
            EXPECT_TRUE(isBlue(pixelAt(*image, 25, 25)));
            const std::uint8_t* green = pixelAt(*image, 75, 75);
            EXPECT_EQ(green[0] < 40 && green[1] > 200 && green[2] < 40, c.after > 0) << "the parts after the first";
            const std::uint8_t* paper = pixelAt(*image, 5, 95);
            EXPECT_TRUE(paper[0] > 240 && paper[1] > 240 && paper[2] > 240) << "the next object is no content";
        }
    }
}

// A stroke whose dash pattern would cut it into millions of pieces (a hundred thousand dashes of a
// ten-thousandth of a point each, over a line of 800 points) is drawn solid, as such dashes look,
// and said to be: MuPDF held a piece of outline for each dash, some hundreds of megabytes here and
// gigabytes for a longer line. Dashes as real pages draw them are drawn as they are, without a word.
TEST(PDFPageRenderer, DashesFinerThanTheBudgetAreDrawnSolid) {
    std::string line = "0 50 m 100 50 l";  // and seven more lines of 100 points over the page's top
    for (int y = 65; y < 100; y += 5) line += " 0 " + std::to_string(y) + " m 100 " + std::to_string(y) + " l";
    line += " S\n";
    struct Case {
        const char* name;
        std::string dashes;
        bool gapAtFifteen;  // the pixel at (15, 50) left white
        const char* said;
    } cases[] = {
        {"100,000 dashes of 0.0001", "[" + repeat("0.0001 ", 100000) + "] 0 d", false,
         "1 dash patterns too fine for the drawing budget of a picture, drawn solid"},
        {"dashes of 10 points", "[10 10] 0 d", true, ""},
        {"one entry of 10 points", "[10] 0 d", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDFBuilder b;
        b.addPage("0 0 1 RG 4 w " + c.dashes + "\n" + line, "<< >>", "/MediaBox [0 0 100 100]");
        LeftOut::begin();
        ImageRef image = draw(b.build());
        ASSERT_TRUE(image);
        EXPECT_EQ(LeftOut::describe(LeftOut::take()), c.said);
        EXPECT_TRUE(isBlue(pixelAt(*image, 5, 50))) << "a dash, or the solid line";
        const std::uint8_t* gap = pixelAt(*image, 15, 50);
        EXPECT_EQ(gap[0] > 240 && gap[1] > 240, c.gapAtFifteen);
    }
}

namespace {

// 200,001 empty arrays: one more than the function check used to look at before it gave up.
std::string emptyArrays() { return "[" + repeat("[] ", 200001) + "]"; }

// A sampled function that claims 65536 x 65536 samples of 32 bits with 16 bytes of them: the
// renderer reads far outside its table.
const char* const kHugeSampledFunction =
    "/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [65536 65536] /BitsPerSample 32";

}  // namespace

// The check of the page's functions looks at what the page draws with (its shadings, patterns,
// colour spaces, graphics states, forms and fonts) and not at entries the renderer never reads, of
// any size; where what it has to look at is more than it can, the page is refused, not drawn
// unchecked. The check used to walk every array and dictionary the resources hold and pass the page
// after 200,000 of them: empty arrays ahead of a shading with a function the renderer cannot take
// ended the process.
TEST(PDFPageRenderer, TheFunctionCheckLooksAtWhatThePageUsesAndRefusesWhatItCannotFinish) {
    struct Case {
        const char* name;
        std::string functionDict;
        bool padUsed;  // the arrays stand where the renderer reads (a stitching function's parts)
        bool drawn;
        const char* why;
    } cases[] = {
        {"arrays in an entry nothing reads, a function the renderer cannot take", kHugeSampledFunction, false, false,
         "the page holds a function the renderer cannot evaluate safely"},
        {"arrays in an entry nothing reads, a sound function",
         "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 8", false, true, ""},
        {"arrays among the parts of a function, one the renderer cannot take", kHugeSampledFunction, true, false,
         "the page uses more than 200,000 objects: too many to make sure the renderer can evaluate its functions "
         "safely"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDFBuilder b;
        const int function = b.addStream(c.functionDict, std::string(16, '\x10'));
        const std::string used =
            c.padUsed ? "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [" + ref(function) + " " +
                            emptyArrays().substr(1) + " >>"
                      : ref(function);
        const int shading =
            b.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " + used + " >>");
        // The shading comes first: the unused entry is what a walk from the last entry reaches first.
        b.addPage("/Sh sh", "<< /Shading << /Sh " + ref(shading) + " >> /Pad " + emptyArrays() + " >>",
                  "/MediaBox [0 0 100 100]");
        auto doc = PDFDocument::openFromMemory(b.build());
        ASSERT_TRUE(doc);
        const auto start = std::chrono::steady_clock::now();
        PDFPageBands bands(*doc->page(1), AffineTransform(), 100, 100);
        const bool drawn = bands.draw([](const std::uint8_t*, std::size_t, int) { return true; });
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(bands.why(), c.why);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kx::test::hangLimit(1));
    }
}

namespace {

// Big-endian bytes of a value.
std::string bytesOf(std::uint32_t value, int count) {
    std::string out;
    for (int shift = 8 * (count - 1); shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
    return out;
}

// A free-form triangle mesh over a page of `side` x `side` units: 16-bit coordinates over the page,
// 8-bit colour components (one for a function, else three RGB); `triangles` gives each triangle's
// corners as (x, y, colour...) in page units and 0..255.
struct MeshVertex {
    double x, y;
    std::vector<int> colour;
};

std::string meshData(const std::vector<MeshVertex>& vertices, double side) {
    std::string data;
    for (const MeshVertex& v : vertices) {
        data += '\0';  // each triangle on its own
        data += bytesOf(static_cast<std::uint32_t>(std::lround(v.x / side * 65535)), 2);
        data += bytesOf(static_cast<std::uint32_t>(std::lround(v.y / side * 65535)), 2);
        for (int c : v.colour) data += static_cast<char>(c);
    }
    return data;
}

// The shading dictionary's entries of such a mesh (RGB, or through a red-to-blue function).
std::string meshEntries(double side, bool function) {
    const std::string range = kx::format("0 %g 0 %g", side, side);
    return "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 " +
           std::string(function ? "/Decode [" + range + " 0 1] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] "
                                                        "/C1 [0 0 1] /N 1 >>"
                                : "/Decode [" + range + " 0 1 0 1 0 1]");
}

// `count` triangles each covering the whole page, through the function.
std::string pageCoveringTriangles(PDFBuilder& b, int count, double side) {
    const std::string one = meshData({{0, 0, {0}}, {side, 0, {128}}, {0, side, {255}}}, side) +
                            meshData({{side, side, {255}}, {side, 0, {128}}, {0, side, {0}}}, side);
    return ref(b.addFlateStream(meshEntries(side, true), repeat(one, count / 2)));
}

}  // namespace

// The draw device paints a mesh shading without looking at the time or at a cancel; a mesh of a
// few million triangles drew for minutes past the page's time limit, and a cancel waited as long.
// Drawn a piece at a time, the page fails at its time limit, whole or in bands, and soon after a
// cancel. (The triangles are small: a mesh that covers the page over and over is cut at its
// drawing budget before its time runs out.)
TEST(PDFPageRenderer, AMeshShadingStopsAtTheTimeLimitAndAtACancel) {
    PDFBuilder b;
    const std::string mesh = pageCoveringTriangles(b, 6000000, 2);
    b.addPage("/Sh sh", "<< /Shading << /Sh " + mesh + " >> >>", "/MediaBox [0 0 1000 1000]");
    auto doc = PDFDocument::openFromMemory(b.build());
    ASSERT_TRUE(doc);
    const PDFPage page = *doc->page(1);
    auto drawIt = [&](const std::atomic<bool>* cancel) {
        PDFPageBands bands(page, AffineTransform(), 1000, 1000, cancel);
        const bool drawn = bands.draw([](const std::uint8_t*, std::size_t, int) { return true; });
        return std::make_pair(drawn, bands.why());
    };
    {
        // The least time a page gets, a quarter of a second, and a second for its million pixels.
        kx::test::PageDrawingTimeLimit limit(std::chrono::milliseconds(250));
        for (const std::size_t bandBytes : {pageBandBytes(), std::size_t(1000) * 3 * 100}) {
            SCOPED_TRACE(bandBytes < pageBandBytes() ? "in bands" : "whole");
            BandBytes bandsOf(bandBytes);
            const auto start = std::chrono::steady_clock::now();
            const auto [drawn, why] = drawIt(nullptr);
            EXPECT_FALSE(drawn);
            EXPECT_NE(why.find("drawing the page took longer than the 1.25 s allowed"), std::string::npos) << why;
            EXPECT_LT(std::chrono::steady_clock::now() - start, kx::test::hangLimit(1.5));
        }
    }
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const auto [drawn, why] = drawIt(&cancel);
    canceller.join();
    EXPECT_FALSE(drawn);
    EXPECT_EQ(why, "the drawing was stopped: the conversion was cancelled");
    EXPECT_LT(std::chrono::steady_clock::now() - start, kx::test::hangLimit(0.3));
}

// Meshes drawn a piece at a time look as they did drawn in one piece: colours interpolated across
// each triangle (Gouraud) or through the shading's function, the triangles of every piece in
// place, a translucent mesh laid on the page once (where its triangles overlap, the later covers,
// as within one piece), and a pattern's background painted once, under the first piece.
TEST(PDFPageRenderer, MeshShadingsDrawnInPiecesLookAsTheyDid) {
    const double side = 100;
    // 50 x 50 squares of two triangles each (5,000 triangles: five pieces): red where x + y of the
    // square is even, blue where it is odd.
    std::vector<MeshVertex> checks;
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 50; ++j) {
            const std::vector<int> c = (i + j) % 2 ? std::vector<int>{0, 0, 255} : std::vector<int>{255, 0, 0};
            const double x = i * 2, y = j * 2;
            for (const MeshVertex& v : std::vector<MeshVertex>{{x, y, c}, {x + 2, y, c}, {x, y + 2, c},
                                                              {x + 2, y + 2, c}, {x + 2, y, c}, {x, y + 2, c}})
                checks.push_back(v);
        }
    // The left half of the page in 1,100 thin red triangles (two pieces).
    std::vector<MeshVertex> leftHalf;
    for (int i = 0; i < 1100; ++i) {
        const double y0 = 100.0 * i / 1100, y1 = 100.0 * (i + 1) / 1100;
        for (const MeshVertex& v : std::vector<MeshVertex>{{0, y0, {255, 0, 0}}, {50, y0, {255, 0, 0}}, {0, y1, {255, 0, 0}}})
            leftHalf.push_back(v);
        for (const MeshVertex& v : std::vector<MeshVertex>{{50, y1, {255, 0, 0}}, {50, y0, {255, 0, 0}}, {0, y1, {255, 0, 0}}})
            leftHalf.push_back(v);
    }
    // The page in two red triangles 600 times over: two pieces over each other.
    std::vector<MeshVertex> overlapping;
    const std::vector<int> red = {255, 0, 0};
    for (int i = 0; i < 600; ++i)
        for (const MeshVertex& v : std::vector<MeshVertex>{{0, 0, red}, {100, 0, red}, {0, 100, red},
                                                          {100, 100, red}, {100, 0, red}, {0, 100, red}})
            overlapping.push_back(v);
    struct Probe {
        int x, y;
        std::array<int, 3> rgb;
    };
    struct Case {
        const char* name;
        std::string content;
        std::string resources;  // %s: the mesh
        std::vector<MeshVertex> vertices;
        bool function;
        std::vector<Probe> probes;
    } cases[] = {
        {"red at the left, blue at the right, in two triangles", "/Sh sh", "<< /Shading << /Sh %s >> >>",
         {{0, 0, {255, 0, 0}}, {100, 0, {0, 0, 255}}, {0, 100, {255, 0, 0}},
          {100, 100, {0, 0, 255}}, {100, 0, {0, 0, 255}}, {0, 100, {255, 0, 0}}},
         false, {{25, 10, {191, 0, 64}}, {25, 90, {191, 0, 64}}, {75, 50, {64, 0, 191}}}},
        {"through the function", "/Sh sh", "<< /Shading << /Sh %s >> >>",
         {{0, 0, {0}}, {100, 0, {255}}, {0, 100, {0}}, {100, 100, {255}}, {100, 0, {255}}, {0, 100, {0}}},
         true, {{25, 10, {191, 0, 64}}, {75, 90, {64, 0, 191}}}},
        {"squares in five pieces", "/Sh sh", "<< /Shading << /Sh %s >> >>", checks, false,
         {{1, 1, {255, 0, 0}}, {3, 1, {0, 0, 255}}, {51, 51, {255, 0, 0}}, {97, 99, {0, 0, 255}}, {99, 99, {255, 0, 0}}}},
        {"translucent over green", "0 1 0 rg 0 0 100 100 re f /GS gs /Sh sh",
         "<< /Shading << /Sh %s >> /ExtGState << /GS << /ca 0.5 >> >> >>", overlapping, false,
         {{20, 20, {128, 128, 0}}, {80, 80, {128, 128, 0}}}},
        {"a pattern's background under the first piece", "/Pattern cs /P scn 0 0 100 100 re f",
         "<< /Pattern << /P << /PatternType 2 /Shading %s >> >> >>", leftHalf, false,
         {{10, 2, {255, 0, 0}}, {40, 98, {255, 0, 0}}, {75, 50, {0, 255, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDFBuilder b;
        std::string entries = meshEntries(side, c.function);
        if (c.content.find("/P scn") != std::string::npos) entries += " /Background [0 1 0]";
        // Followed by 65,536 triangles of no area, so that the mesh is too large to be drawn whole.
        std::vector<MeshVertex> vertices = c.vertices;
        vertices.insert(vertices.end(), 3 * 65536, MeshVertex{0, 0, c.vertices.front().colour});
        const int mesh = b.addFlateStream(entries, meshData(vertices, side));
        b.addPage(c.content, kx::format(c.resources.c_str(), ref(mesh).c_str()), "/MediaBox [0 0 100 100]");
        // Four pixels a unit: each probe stands a unit or more inside its square.
        auto doc = PDFDocument::openFromMemory(b.build());
        ASSERT_TRUE(doc);
        ImageRef image = renderPDFPage(*doc->page(1), AffineTransform::makeScale(4, 4), 400, 400);
        ASSERT_NE(image, nullptr);
        for (const Probe& p : c.probes) {
            const std::uint8_t* px = pixelAt(*image, 4 * p.x, 4 * p.y);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(px[k], p.rgb[k], 4) << "at " << p.x << ", " << p.y << " channel " << k;
        }
    }
}

// A mesh that the device draws in a few hundredths of a second is given to it whole. Drawn in
// pieces (each piece's corners written in the shading's bounds and read back), a map's mesh of some
// thousands of Gouraud triangles came out a level of colour or a pixel off at hundreds of places.
TEST(PDFPageRenderer, AMeshOfSomeThousandTrianglesIsDrawnAsMuPDFDrawsIt) {
    // 30 x 30 squares of two triangles each over a page of 100 units, their inner corners moved off
    // the grid, each corner a colour of its own.
    const int n = 30;
    auto corner = [&](int i, int j) {
        const bool inner = i > 0 && i < n && j > 0 && j < n;
        const double x = i * 100.0 / n + (inner ? std::sin(i * 7.0 + j * 3.0) : 0);
        const double y = j * 100.0 / n + (inner ? std::cos(i * 5.0 - j * 2.0) : 0);
        return MeshVertex{x, y, {i * 37 % 256, j * 53 % 256, (i + j) * 17 % 256}};
    };
    std::vector<MeshVertex> vertices;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (const auto& [a, b] : std::vector<std::pair<int, int>>{{i, j}, {i + 1, j}, {i, j + 1},
                                                                      {i + 1, j + 1}, {i + 1, j}, {i, j + 1}})
                vertices.push_back(corner(a, b));
    PDFBuilder b;
    const int mesh = b.addFlateStream(meshEntries(100, false), meshData(vertices, 100));
    b.addPage("/Sh sh", "<< /Shading << /Sh " + ref(mesh) + " >> >>", "/MediaBox [0 0 100 100]");
    const std::string pdf = b.build();
    int width = 0, height = 0;
    const std::vector<unsigned char> theirs = kx::test::drawnByMuPDF(pdf, 2, width, height);
    ASSERT_EQ(width, 200);
    ASSERT_EQ(height, 200);
    auto doc = PDFDocument::openFromMemory(pdf);
    ASSERT_TRUE(doc);
    ImageRef ours = renderPDFPage(*doc->page(1), AffineTransform::makeScale(2, 2), width, height);
    ASSERT_NE(ours, nullptr);
    ASSERT_EQ(ours->pixels.size(), theirs.size());
    int differing = 0;
    for (size_t k = 0; k < theirs.size(); k += 3)
        differing += !std::equal(theirs.begin() + k, theirs.begin() + k + 3, ours->pixels.begin() + k);
    EXPECT_EQ(differing, 0) << "pixels of " << width * height;
}
