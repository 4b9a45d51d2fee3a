// The presentation exporter on PDFs built here: the slide of each page (size, rotation, crop box),
// text gathered into boxes, paragraphs and runs, paths as freeforms, pictures, and the order of
// shapes on the slide. The exporter runs as the engine runs it; each slide is read off its model
// just before it is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "engine/KXDocuvaneErrors.h"
#include "engine/KXPDFOptions.h"
#include "fonts/BuiltinFontManager.h"
#include "flowtext/FlowTextFixtures.h"
#include "pdf/xobject/KXPDFImageXObject.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/ImageDecoding.h"
#include "platform/LeftOut.h"
#include "platform/Unicode.h"
#include "platform/pdf/PDFDocument.h"
#include "pptx/KXPPTXFreeform.h"
#include "pptx/KXPPTXPDFExporter.h"
#include "pptx/KXPPTXPage.h"
#include "pptx/KXPPTXPicture.h"
#include "pptx/KXPPTXTextbox.h"
#include "pptx/KXPPTXWriter.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

namespace {

using kx::format;

// Every slide's shapes in order, one line each.
class SlideReader : public KXPPTXPDFExporter {
public:
    std::vector<std::vector<std::string>> slides;
    std::vector<KXPDFPageGeometry> geometries;
    // Each slide part as it was written.
    std::vector<std::string> slideParts;

    bool convertPDFPage(const kx::PDFPage& page) override {
        const KXPDFPageGeometry g = pageGeometryOf(page);
        geometries.push_back(g);
        beginPage(g, pageSizeOf(g));
        interpretPage(page);
        std::vector<std::string> shapes;
        for (const auto& shape : pdfWriter()->currentPage()->sharepsArr()) shapes.push_back(describe(*shape));
        slides.push_back(shapes);
        beforeSlideEnds();
        const std::string part = pdfWriter()->pathForPart(pdfWriter()->currentPage()->partName());
        endPage();
        slideParts.push_back(kx::readFile(part).value_or(""));
        return true;
    }

    // A look at the slide just before it is written.
    virtual void beforeSlideEnds() {}

    static std::string describe(const KXPPTXShape& shape) {
        if (auto* box = dynamic_cast<const KXPPTXTextbox*>(&shape)) {
            const KXPPTXTextBoxInfo& i = box->spInfo();
            std::string out = format("box %g at %.0f,%.0f:", i.rotation, i.displayX, i.displayY);
            for (const auto& p : box->paragraphs()) {
                if (p->runArray().empty()) continue;
                out += format(" [m%.0f", p->pProperty().marL);
                for (const auto& r : p->runArray()) {
                    std::string text;
                    for (char16_t c : r->text) text += c < 0x80 ? static_cast<char>(c) : '?';
                    out += " (" + text + (r->rProperty.b ? "|b" : "") + (r->rProperty.i ? "|i" : "") + ")";
                }
                out += "]";
            }
            return out;
        }
        if (auto* f = dynamic_cast<const KXPPTXFreeform*>(&shape)) {
            const KXPPTXFreeformInfo& i = f->spInfo();
            return format("freeform %.1f,%.1f %.1fx%.1f w%.1f%s%s", i.displayX(), i.displayY(), i.displayWidth(),
                          i.displayHeight(), i.strokeweight(), i.filled() ? " filled" : "", i.stroked() ? " stroked" : "");
        }
        if (auto* p = dynamic_cast<const KXPPTXPicture*>(&shape)) {
            const KXPPTXImageInfo& i = p->pictInfo();
            // A picture drawn anew (a cut-out, a shading) gives its size in pixels.
            return format("picture %s %.0f,%.0f %.0fx%.0f", p->runImageID().c_str(), i.displayX, i.displayY,
                          i.displayWidth, i.displayHeight) +
                   (i.pixelWidth > 0 ? format(" (%dx%d px)", i.pixelWidth, i.pixelHeight) : "");
        }
        return "shape";
    }
};

// Runs the exporter over every page of the document; the package goes to `out`.
void convert(SlideReader& reader, const std::string& pdf, const std::string& out, int annotations = 1) {
    auto document = kx::PDFDocument::openFromMemory(pdf);
    ASSERT_TRUE(document);
    auto options = std::make_shared<KXPDFOptions>();
    options->setIsParserAnnots(annotations);
    reader.setMoreOptions(options);
    reader.setNumberOfPagesToConvert(static_cast<std::uint64_t>(document->pageCount()));
    reader.begainConvertPDF(out, document);
    for (int i = 1; i <= document->pageCount(); ++i) reader.convertPDFPage(*document->page(i));
    reader.endConvertPDF(document);
}

const char* kFonts =
    "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
    "/F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> "
    "/F3 << /Type /Font /Subtype /Type1 /BaseFont /NarrowBlank /FirstChar 32 /LastChar 98 /Widths [5 "
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "0 0 0 0 0 0 0 0 0 0 556 556] >> "
    "/F4 << /Type /Font /Subtype /Type1 /BaseFont /CapitalsOnly /FirstChar 84 /LastChar 84 /Widths [611] >> >>";

// One page holding the content.
std::string page(const std::string& content, const std::string& extra = "/MediaBox [0 0 612 792]") {
    kx::test::PDFBuilder pdf;
    pdf.addPage(content, std::string("<< ") + kFonts + " >>", extra);
    return pdf.build();
}

// A string at (x, y) turned `degrees` counter-clockwise (PDF space), in font F1 or F2 at 12 points.
std::string shown(double x, double y, double degrees, const std::string& text, const char* font = "F1") {
    const double r = degrees * M_PI / 180.0;
    return format("BT /%s 12 Tf %.6f %.6f %.6f %.6f %.2f %.2f Tm (%s) Tj ET\n", font, std::cos(r), std::sin(r),
                  -std::sin(r), std::cos(r), x, y, text.c_str());
}

std::vector<std::string> slideOf(const std::string& content, const std::string& extra = "/MediaBox [0 0 612 792]") {
    SlideReader reader;
    convert(reader, page(content, extra), kx::pathJoin(kx::test::tempDir(), "slide.pptx"));
    return reader.slides.empty() ? std::vector<std::string>{} : reader.slides[0];
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
}

// The words of each slide written for `pdf`, in order of their text, joined by '|' (a slide's
// boxes stand in the order the page drew them, which need not be the order it is read in).
std::vector<std::string> slideWords(const std::string& pdf) {
    SlideReader reader;
    convert(reader, pdf, kx::pathJoin(kx::test::tempDir(), "words.pptx"));
    std::vector<std::string> slides;
    for (const std::string& part : reader.slideParts) {
        std::string text;
        for (size_t at = part.find("<a:t>"); at != std::string::npos; at = part.find("<a:t>", at)) {
            at += 5;
            text += part.substr(at, part.find("</a:t>", at) - at) + " ";
        }
        std::vector<std::string> words;
        for (const std::u16string& w : flowtest::wordsSplitAtAnyBlank(text)) words.push_back(kx::utf16ToUtf8(w));
        std::sort(words.begin(), words.end());
        std::string out;
        for (const std::string& w : words) out += (out.empty() ? "" : "|") + w;
        slides.push_back(out);
    }
    return slides;
}

std::string firstSlideWords(const std::string& pdf) {
    const std::vector<std::string> slides = slideWords(pdf);
    return slides.empty() ? "" : slides[0];
}

}  // namespace

// A page may show one part of a larger sheet: only what lies on the slide is its text. The whole
// sheet's text came out on every slide that shows a part of it, in boxes off the slide.
TEST(KXPPTXPDFExporter, TextOffThePageIsNotRead) {
    std::vector<flowtest::SheetWindowCase> cases = flowtest::sheetWindowCases();
    // A slide is the page as shown: its crop box.
    cases.push_back({"its upper left part as its crop box", "/MediaBox [0 0 612 792] /CropBox [0 482 361 792]", "E|Upper"});
    for (const flowtest::SheetWindowCase& c : cases)
        EXPECT_EQ(firstSlideWords(flowtest::onePage(flowtest::sheetContent(), c.extra)), c.sortedWords) << c.name;
    // A voucher of three pages, each a window onto the one sheet: each slide reads its own part
    // ("Edge" stands on both upper windows, its "E" across their border).
    kx::test::PDFBuilder pdf;
    const std::string fonts = flowtest::addFixtureFonts(pdf);
    for (const char* window : {"/MediaBox [0 482 361 792]", "/MediaBox [361 482 612 792]", "/MediaBox [0 0 612 482]"})
        pdf.addPage(flowtest::sheetContent(), fonts, window);
    EXPECT_EQ(slideWords(pdf.build()), (std::vector<std::string>{"E|Upper", "Edge|Right", "Lower"}));
}

// Text drawn over itself is read once: a block drawn a second time at its place came out twice, in
// a box over the first one, and a line printed twice a little apart as two paragraphs of one box.
TEST(KXPPTXPDFExporter, TextDrawnOverItselfIsReadOnce) {
    for (const flowtest::DrawnTwiceCase& c : flowtest::drawnTwiceCases())
        EXPECT_EQ(firstSlideWords(flowtest::onePage(c.content)), c.words) << c.name;
    // Each slide's text is compared with its own: the same word at the same place on the next page
    // is the next slide's word.
    kx::test::PDFBuilder pdf;
    const std::string fonts = flowtest::addFixtureFonts(pdf);
    for (int i = 0; i < 2; ++i)
        pdf.addPage(flowtest::printedLine("F1", 12, 72, 600, "Level"), fonts, "/MediaBox [0 0 612 792]");
    SlideReader reader;
    convert(reader, pdf.build(), kx::pathJoin(kx::test::tempDir(), "pages.pptx"));
    ASSERT_EQ(reader.slides.size(), 2u);
    for (const std::vector<std::string>& slide : reader.slides) EXPECT_EQ(joined(slide), "box 0 at 72,183: [m0 (Level)]");
    // A line drawn, covered by a box painted over it, and drawn again on the box (a flattened
    // transparency): the line shown is the second one, in front of the box. Left out, the line
    // vanished under the box. A table's rows drawn twice, the next row's band painted between the
    // two printings and reaching over the foot of the letters: each row once, in front of the
    // band. (Both printings had been kept, and every row read as bold.)
    const std::string line = flowtest::printedLine("F1", 12, 72, 600, "Level");
    const struct {
        const char* name;
        const char* paint;
        const char* under;
    } covering[] = {
        {"a box over the line", "0.8 g 60 590 100 30 re f 0 g\n", "freeform 60.0,172.0 100.0x30.0 w1.0 filled"},
        {"the next row's band over the foot of the letters", "0.9 g 60 588 300 12.7 re f 0 g\n",
         "freeform 60.0,191.3 300.0x12.7 w1.0 filled"},
    };
    for (const auto& c : covering)
        EXPECT_EQ(joined(slideOf(line + c.paint + line)), std::string(c.under) + "\nbox 0 at 72,183: [m0 (Level)]")
            << c.name;
    // A paint that leaves the line's place bare hides nothing of it: the line drawn again after it
    // is still a copy. (A form's comment printed twice for a bolder look, a rule under its first
    // printing: both printings had been written, and drawn side by side in the reader's face they
    // read as a smudge.)
    const struct {
        const char* name;
        const char* paint;
        const char* between;
    } elsewhere[] = {
        {"a rule under the line", "0 g 60 597 300 0.5 re f\n", "freeform 60.0,194.5 300.0x0.5 w1.0 filled"},
        {"a box beside the line", "0.8 g 200 590 100 30 re f 0 g\n", "freeform 200.0,172.0 100.0x30.0 w1.0 filled"},
        {"a box further down the page", "0.8 g 60 300 100 30 re f 0 g\n", "freeform 60.0,462.0 100.0x30.0 w1.0 filled"},
    };
    for (const auto& c : elsewhere)
        EXPECT_EQ(joined(slideOf(line + c.paint + line)), std::string("box 0 at 72,183: [m0 (Level)]\n") + c.between)
            << c.name;
}

TEST(KXPPTXPDFExporter, SlideOfEachPage) {
    struct Case {
        const char* what;
        std::string extra;
        kx::Size slide;
        kx::Point pdfPoint, slidePoint;
    };
    const Case cases[] = {
        {"letter", "/MediaBox [0 0 612 792]", {612, 792}, {0, 792}, {0, 0}},
        {"a page of 2000 by 1000 points is scaled down", "/MediaBox [0 0 2000 1000]", {1583, 791.5}, {2000, 0},
         {1583, 791.5}},
        {"a page of 50 by 30 points is scaled up to an inch", "/MediaBox [0 0 50 30]", {120, 72}, {50, 30}, {120, 0}},
        {"a page too long to scale up keeps its long side", "/MediaBox [0 0 1583 10]", {1583, 10}, {0, 0}, {0, 10}},
        {"turned a quarter", "/MediaBox [0 0 612 792] /Rotate 90", {792, 612}, {100, 50}, {50, 100}},
        {"turned three quarters", "/MediaBox [0 0 612 792] /Rotate 270", {792, 612}, {100, 50}, {742, 512}},
        {"turned by -90", "/MediaBox [0 0 612 792] /Rotate -90", {792, 612}, {100, 50}, {742, 512}},
        {"turned half", "/MediaBox [0 0 612 792] /Rotate 180", {612, 792}, {100, 50}, {512, 50}},
        {"a crop box away from the origin", "/MediaBox [0 0 612 792] /CropBox [100 200 400 500]", {300, 300},
         {100, 200}, {0, 300}},
        {"a media box away from the origin", "/MediaBox [50 60 350 460]", {300, 400}, {50, 460}, {0, 0}},
        {"an offset crop box on a turned page", "/MediaBox [0 0 612 792] /CropBox [100 200 400 600] /Rotate 90",
         {400, 300}, {100, 200}, {0, 0}},
    };
    for (const Case& c : cases) {
        SlideReader reader;
        convert(reader, page("", c.extra), kx::pathJoin(kx::test::tempDir(), "geometry.pptx"));
        ASSERT_EQ(reader.geometries.size(), 1u) << c.what;
        const KXPDFPageGeometry& g = reader.geometries[0];
        EXPECT_NEAR(g.cropBox.size.width, c.slide.width, 1e-6) << c.what;
        EXPECT_NEAR(g.cropBox.size.height, c.slide.height, 1e-6) << c.what;
        const kx::Point p = g.pageTransform.apply(c.pdfPoint);
        EXPECT_NEAR(p.x, c.slidePoint.x, 1e-6) << c.what;
        EXPECT_NEAR(p.y, c.slidePoint.y, 1e-6) << c.what;
    }
}

// A presentation has one size of slide, its first page's: a later page of another size is fitted
// into it whole, at its proportions, in its middle. A landscape page among portrait ones ran off
// the slide's right edge, a smaller page sat in the slide's upper left corner.
TEST(KXPPTXPDFExporter, APageOfAnotherSizeIsFittedIntoTheSlide) {
    struct Case {
        const char* what;
        std::string box;
        kx::Point pdfPoint, slidePoint;
        std::string text;
    };
    // A landscape letter page fits a portrait one at 612 / 792 of its size, 159.5 points down.
    const double fit = 612.0 / 792.0, down = (792 - 612 * fit) / 2;
    const Case cases[] = {
        {"the same size", "/MediaBox [0 0 612 792]", {0, 792}, {0, 0}, "box 0 at 36,583: [m0 (Second)]"},
        {"turned the other way", "/MediaBox [0 0 792 612]", {792, 0}, {612, 792 - down}, "box 0 at 28,471: [m0 (Second)]"},
        {"half the size", "/MediaBox [0 0 306 396]", {306, 0}, {612, 792}, "box 0 at 72,373: [m0 (Second)]"},
        {"a crop box of its lower left third", "/MediaBox [0 0 612 792] /CropBox [0 0 204 264]", {204, 0}, {612, 792},
         "box 0 at 108,164: [m0 (Second)]"},
    };
    for (const Case& c : cases) {
        kx::test::PDFBuilder pdf;
        pdf.addPage(shown(72, 500, 0, "First"), std::string("<< ") + kFonts + " >>", "/MediaBox [0 0 612 792]");
        pdf.addPage(shown(36, 200, 0, "Second"), std::string("<< ") + kFonts + " >>", c.box);
        SlideReader reader;
        convert(reader, pdf.build(), kx::pathJoin(kx::test::tempDir(), "sizes.pptx"));
        ASSERT_EQ(reader.geometries.size(), 2u) << c.what;
        const KXPDFPageGeometry& g = reader.geometries[1];
        EXPECT_NEAR(g.cropBox.size.width, 612, 1e-6) << c.what;
        EXPECT_NEAR(g.cropBox.size.height, 792, 1e-6) << c.what;
        const kx::Point p = g.pageTransform.apply(c.pdfPoint);
        EXPECT_NEAR(p.x, c.slidePoint.x, 1e-6) << c.what;
        EXPECT_NEAR(p.y, c.slidePoint.y, 1e-6) << c.what;
        ASSERT_EQ(reader.slides.size(), 2u) << c.what;
        EXPECT_EQ(joined(reader.slides[1]), c.text) << c.what;
    }
}

TEST(KXPPTXPDFExporter, TextGathersIntoBoxesParagraphsAndRuns) {
    // Helvetica's space is 0.278 of 12 points: 3.336 points; "first" is 19.332 points long.
    struct Case {
        const char* what;
        std::string content;
        std::string want;
        std::string page = "/MediaBox [0 0 612 792]";
    };
    const Case cases[] = {
        {"a lone blank opens nothing", shown(72, 700, 0, " "), ""},
        {"one line, blanks for the gap", shown(72, 700, 0, "first") + shown(72 + 19.332 + 3.4 * 3.336, 700, 0, "second"),
         "box 0 at 72,83: [m0 (first   second)]"},
        {"a gap of two thirds of a blank is a blank",
         shown(72, 700, 0, "first") + shown(72 + 19.332 + 0.67 * 3.336, 700, 0, "word"),
         "box 0 at 72,83: [m0 (first word)]"},
        {"a kern of a third of a blank is none",
         shown(72, 700, 0, "first") + shown(72 + 19.332 + 0.33 * 3.336, 700, 0, "word"),
         "box 0 at 72,83: [m0 (firstword)]"},
        // Slanted glyphs lean from the baseline: the box starts where the baseline does, not where
        // the first glyph's slanted top edge ends up (4.5 points further right here).
        {"a slanted line's box starts above where its baseline starts",
         "BT /F1 12 Tf 1 0 0.5 1 72 700 Tm (slanted) Tj 1 0 0.5 1 72 686 Tm (lines) Tj ET\n",
         "box 0 at 72,83: [m0 (slanted|i)] [m0 (lines|i)]"},
        {"a change of weight starts a run with the blanks in front",
         shown(72, 700, 0, "first") + shown(72 + 19.332 + 2.4 * 3.336, 700, 0, "bold", "F2"),
         "box 0 at 72,83: [m0 (first) (  bold|b)]"},
        {"the next line is the next paragraph, at its margin",
         shown(72, 700, 0, "one") + shown(90, 686, 0, "two"), "box 0 at 72,83: [m0 (one)] [m18 (two)]"},
        {"well left on the same line: a box of its own", shown(300, 700, 0, "right") + shown(72, 700, 0, "left"),
         "box 0 at 300,83: [m0 (right)]\nbox 0 at 72,83: [m0 (left)]"},
        {"far below: a new box", shown(72, 700, 0, "top") + shown(72, 500, 0, "bottom"),
         "box 0 at 72,83: [m0 (top)]\nbox 0 at 72,283: [m0 (bottom)]"},
        {"above: a new box", shown(72, 500, 0, "low") + shown(72, 700, 0, "high"),
         "box 0 at 72,283: [m0 (low)]\nbox 0 at 72,83: [m0 (high)]"},
        {"two columns, one box each",
         shown(72, 700, 0, "L1") + shown(72, 686, 0, "L2") + shown(320, 700, 0, "R1") + shown(320, 686, 0, "R2"),
         "box 0 at 72,83: [m0 (L1)] [m0 (L2)]\nbox 0 at 320,83: [m0 (R1)] [m0 (R2)]"},
        {"a column's gap on one line: a box of its own", shown(10, 700, 0, "a") + shown(10 + 6.672 + 18.1, 700, 0, "b"),
         "box 0 at 10,83: [m0 (a)]\nbox 0 at 35,83: [m0 (b)]"},
        {"an em and a half of white space is still blanks",
         shown(10, 700, 0, "a") + shown(10 + 6.672 + 17.9, 700, 0, "b"), "box 0 at 10,83: [m0 (a     b)]"},
        // F3's blank is a two-hundredth of its size: an em and a quarter holds 250 of them.
        {"a gap of many blanks is a bounded number of blanks",
         shown(10, 700, 0, "a", "F3") + shown(10 + 6.672 + 15, 700, 0, "b", "F3"),
         "box 0 at 10,83: [m0 (a" + std::string(200, ' ') + "b)]"},
        // Text running down the page turns the other way in PDF space; its lines follow to the left.
        // Text turned a quarter is measured along and across its own lines: each line of a
        // paragraph starts where the first did (measured across the slide, the margins would climb
        // line by line), a kern is not taken for a step back to a new line (the space measured
        // across the slide has no width), and a line drawn on the far side of the last one is not
        // the next line.
        {"turned text keeps its lines in one box",
         shown(300, 600, -90, "down") + shown(286, 600, -90, "next"),
         "box 90 at 309,192: [m0 (down)] [m0 (next)]"},
        {"upward lines all start where the first did",
         shown(300, 300, 90, "one") + shown(314, 300, 90, "two") + shown(328, 300, 90, "three"),
         "box 270 at 291,492: [m0 (one)] [m0 (two)] [m0 (three)]"},
        {"kerned letters of turned text are one word", "BT /F1 12 Tf 0 -1 1 0 300 600 Tm [(A) 80 (VATAR)] TJ ET\n",
         "box 90 at 309,192: [m0 (AVATAR)]"},
        {"downward lines drawn last first are two boxes",
         shown(286, 600, -90, "second") + shown(300, 600, -90, "first"),
         "box 90 at 295,192: [m0 (second)]\nbox 90 at 309,192: [m0 (first)]"},
        {"text turned the other way opens another box", shown(300, 600, -90, "down") + shown(300, 300, 90, "up"),
         "box 90 at 309,192: [m0 (down)]\nbox 270 at 291,492: [m0 (up)]"},
        // Shown character by character, a line at 2 degrees stays one box (a string at 2 degrees
        // does not open a box of its own after one opened at 0), and one at 358 degrees is a box
        // turned that way.
        {"a line falling slightly is one box, character by character",
         shown(72, 700, -2, "a") + shown(72 + 6.66, 700 - 0.233, -2, "b") + shown(72 + 13.32, 700 - 0.466, -2, "c"),
         "box 0 at 72,83: [m0 (abc)]"},
        {"a line rising slightly is one turned box, character by character",
         shown(72, 700, 2, "a") + shown(72 + 6.66, 700 + 0.233, 2, "b") + shown(72 + 13.32, 700 + 0.466, 2, "c"),
         "box 358 at 72,83: [m0 (abc)]"},
    };
    for (const Case& c : cases) EXPECT_EQ(joined(slideOf(c.content, c.page)), c.want) << c.what;
}

// The text boxes of a written slide, one line each: where the box stands (points, whole) and its
// paragraphs' text, parted by " / ".
std::string writtenBoxes(const std::string& part) {
    std::string out;
    for (size_t at = part.find("txBox=\"1\""); at != std::string::npos; at = part.find("txBox=\"1\"", at + 1)) {
        const size_t end = part.find("</p:sp>", at);
        const std::string box = part.substr(at, end - at);
        const size_t x = box.find("<a:off x=\""), y = box.find(" y=\"", x);
        std::string line = format("%.0f,%.0f", std::stod(box.substr(x + 10)) / 12700, std::stod(box.substr(y + 4)) / 12700);
        const char* parted = " ";
        for (size_t p = box.find("<a:p>"); p != std::string::npos; p = box.find("<a:p>", p + 1)) {
            const size_t pEnd = box.find("</a:p>", p);
            line += parted;
            parted = " / ";
            for (size_t t = box.find("<a:t>", p); t != std::string::npos && t < pEnd; t = box.find("<a:t>", t + 1))
                line += box.substr(t + 5, box.find("</a:t>", t) - t - 5);
        }
        out += (out.empty() ? "" : "\n") + line;
    }
    return out;
}

// Where each paragraph of each text box of a written slide starts: the top of its first line, in
// points on the slide. A box turns about its middle; its first line's top is its turned top-left
// corner (no inset), a paragraph starts its margin along the box's lines from there, and each line
// stands its exact spacing further across them than the one before.
std::vector<std::pair<std::string, kx::Point>> writtenLineStarts(const std::string& part) {
    std::vector<std::pair<std::string, kx::Point>> starts;
    const auto number = [](const std::string& text, const std::string& key, size_t from, double none) {
        const size_t at = text.find(key + "=\"", from);
        return at == std::string::npos ? none : std::stod(text.substr(at + key.size() + 2));
    };
    for (size_t at = part.find("txBox=\"1\""); at != std::string::npos; at = part.find("txBox=\"1\"", at + 1)) {
        const std::string box = part.substr(at, part.find("</p:sp>", at) - at);
        const size_t xfrm = box.find("<a:xfrm");
        const double rot = box.substr(xfrm, box.find('>', xfrm) - xfrm).find("rot=") != std::string::npos
                               ? number(box, "rot", xfrm, 0) / 60000 * M_PI / 180
                               : 0;
        const double x = number(box, "x", box.find("<a:off"), 0) / 12700, y = number(box, "y", box.find("<a:off"), 0) / 12700;
        const double cx = number(box, "cx", 0, 0) / 12700, cy = number(box, "cy", 0, 0) / 12700;
        const kx::Point along{std::cos(rot), std::sin(rot)}, across{-along.y, along.x};
        const kx::Point corner{x + cx / 2 - along.x * cx / 2 - across.x * cy / 2, y + cy / 2 - along.y * cx / 2 - across.y * cy / 2};
        double down = 0;
        bool first = true;
        for (size_t p = box.find("<a:p>"); p != std::string::npos; p = box.find("<a:p>", p + 1)) {
            const size_t end = box.find("</a:p>", p);
            const std::string paragraph = box.substr(p, end - p);
            if (!first) down += number(paragraph, "val", paragraph.find("<a:spcPts"), 0) / 100;
            first = false;
            const double margin = number(paragraph, "marL", 0, 0) / 12700;
            std::string text;
            for (size_t t = paragraph.find("<a:t>"); t != std::string::npos; t = paragraph.find("<a:t>", t + 1))
                text += paragraph.substr(t + 5, paragraph.find("</a:t>", t) - t - 5);
            starts.push_back({text, {corner.x + along.x * margin + across.x * down, corner.y + along.y * margin + across.y * down}});
        }
    }
    return starts;
}

// A chart's labels set at an angle, one after another in one text object, each a line further on
// (the pen moved along the line to the next bar and across it by a line): each label stands where
// the page puts it. Measured across the slide instead of across their lines, the labels at 45
// degrees were set apart by how far each stood below the last and indented by how far right, and
// slid up the slide onto the bars by more the further along the axis they stood.
TEST(KXPPTXPDFExporter, LinesAtAnAngleStandWhereThePagePutsThem) {
    struct Case {
        const char* what;
        double degrees;  // counter-clockwise on the page
        std::vector<std::pair<double, double>> steps;  // Td of each label after the first, in ems
    };
    // The steps of a plotting program's bar labels at 45 degrees: to the next bar along the line,
    // and a line and a half down.
    const std::vector<std::pair<double, double>> chart = {{4.538, -2.828}, {3.155, -2.828}, {4.056, -2.828}, {1.601, -2.828}};
    const Case cases[] = {
        {"rising at 45 degrees, as a chart's bar labels", 45, chart},
        {"falling at 30 degrees", -30, chart},
        {"rising at 60 degrees, set back along the line", 60, {{0.5, -1.5}, {2, -1.5}}},
    };
    const char* labels[] = {"NIHOVCAR3", "OVCAR4", "COV318", "HEY1", "COV504"};
    const double size = 9, ascent = 0.718;  // Helvetica's, as the slide's boxes take it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double r = c.degrees * M_PI / 180;
        const kx::AffineTransform m{size * std::cos(r), size * std::sin(r), -size * std::sin(r), size * std::cos(r), 0, 0};
        std::string content = format("BT /F1 1 Tf %.4f %.4f %.4f %.4f 100 500 Tm (%s) Tj", m.a, m.b, m.c, m.d, labels[0]);
        // Where each label's glyphs' top starts on the slide (y down).
        std::vector<kx::Point> want;
        kx::Point origin{100, 500};
        const auto top = [&](kx::Point o) { return kx::Point{o.x + m.c * ascent, 792 - (o.y + m.d * ascent)}; };
        want.push_back(top(origin));
        for (size_t k = 0; k < c.steps.size(); ++k) {
            content += format(" %.3f %.3f Td (%s) Tj", c.steps[k].first, c.steps[k].second, labels[k + 1]);
            origin = {origin.x + m.a * c.steps[k].first + m.c * c.steps[k].second,
                      origin.y + m.b * c.steps[k].first + m.d * c.steps[k].second};
            want.push_back(top(origin));
        }
        content += " ET\n";
        SlideReader reader;
        convert(reader, page(content), kx::pathJoin(kx::test::tempDir(), "labels.pptx"));
        ASSERT_EQ(reader.slideParts.size(), 1u);
        const auto starts = writtenLineStarts(reader.slideParts[0]);
        ASSERT_EQ(starts.size(), want.size()) << reader.slideParts[0];
        for (size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(starts[k].first, labels[k]);
            EXPECT_NEAR(starts[k].second.x, want[k].x, 0.5) << labels[k];
            EXPECT_NEAR(starts[k].second.y, want[k].y, 0.5) << labels[k];
        }
    }
}

// Pieces of one line stand where the page puts them. One that starts left of where the piece before
// it ended (a voter card's label written after the next card's, a footnote's text set back into the
// blanks after its number) went into a new paragraph of the box, set a line lower, over the card or
// the box below; the cells of a table row went into one string parted by runs of blanks, which put
// each figure as far right as the reader's face makes its blanks wide. Each such piece is a box of
// its own, at its place; the next row, back at the left, opens its own box too.
TEST(KXPPTXPDFExporter, PiecesOfOneLineStandWhereThePagePutsThem) {
    struct Case {
        const char* what;
        std::string content;
        std::string want;
    };
    const Case cases[] = {
        {"a label left of where the last piece ended",
         shown(262, 700, 0, "Sex : Male") + shown(209, 700, 0, "Age : 22") + shown(209, 680, 0, "Name :"),
         "262,83 Sex : Male\n209,83 Age : 22 / Name :"},
        {"a footnote's text set back into the blanks after its number",
         shown(85, 700, 0, "1.   ") + shown(91.4, 700, 0, "only data are shown"), "85,83 1.   \n91,83 only data are shown"},
        {"the cells of two rows of figures",
         shown(43, 700, 0, "Alabama") + shown(127, 700, 0, "18,870") + shown(190, 700, 0, "859") +
             shown(43, 686, 0, "Alaska") + shown(138, 686, 0, "209") + shown(183, 686, 0, "3,062"),
         "43,83 Alabama\n127,83 18,870\n190,83 859\n43,97 Alaska\n138,97 209\n183,97 3,062"},
        // Two columns whose lines lie a little apart: past a gutter narrower than the gap that parts
        // columns, a line of the next column four points lower is no word of this line. Joined
        // to it after blanks, it stood as far right as the reader's face set the blanks, and a
        // third of a line too high, over the next column's line above it.
        {"the next column's line past a narrow gutter, a little lower",
         shown(36, 700, 0, "dividends from") + shown(131, 695.6, 0, "diminished. See"),
         "36,83 dividends from\n131,87 diminished. See"},
        // A word raised or lowered right after the last one, or a blank after it, stays on the line.
        {"a figure raised after a blank", shown(36, 700, 0, "see note") + shown(85.5, 704, 0, "12"),
         "36,83 see note 12"},
        // A line shown in turns: its figures with blanks between them, and the letters that stand
        // in those blanks (a date's figures and the characters between them), either first. Each
        // piece is a box at its place: set by blanks as wide as the reader's face makes them, the
        // pieces of each turn stood on the other's.
        {"the letters shown into the blanks of a line of figures",
         shown(100, 700, 0, "2020  10  02") + shown(128.6, 700, 0, "i") + shown(148.6, 700, 0, "i") +
             shown(168.6, 700, 0, "i"),
         "100,83 2020\n133,83 10\n153,83 02\n129,83 i\n149,83 i\n169,83 i"},
        {"the figures shown into the blanks of a line of letters",
         shown(128.6, 700, 0, "i") + shown(148.6, 700, 0, "i") + shown(168.6, 700, 0, "i") +
             shown(100, 700, 0, "2020  10  02"),
         "129,83 i\n149,83 i\n169,83 i\n100,83 2020\n133,83 10\n153,83 02"},
        // Blanks that hold nothing shown stay blanks: one box.
        {"figures parted by blanks alone", shown(100, 700, 0, "2020  10  02") + shown(100, 680, 0, "i"),
         "100,83 2020  10  02 / i"},
        // A drop cap beside the byline above it, its baseline three of the byline's lines lower, in a
        // face that gives no width for a blank (half its size, so that the gap held less than two).
        // Joined to the byline, the box's first line took the capital's height, and the byline
        // stood three lines below its place.
        {"a drop cap beside the byline above it",
         "BT /F1 9 Tf 60.5 482.65 Td (Richard Henderson) Tj ET BT /F4 47.5682 Tf 165 453.7152 Td (T) Tj ET\n",
         "60,302 Richard Henderson\n165,304 T"},
        // A table's column rule in the gap between two cells of a row, drawn after the row or
        // before it, stroked or filled thin: the cell after it stands at its place. Joined after
        // blanks, a head set in a wider face crossed the rule ("C|ontract No.").
        {"a column rule stroked after the row", shown(72, 700, 0, "Name ") + shown(112, 700, 0, "Value") +
             "0.5 w 108 690 m 108 715 l S\n",
         "72,83 Name\n112,83 Value"},
        {"a thin column rule filled before the row",
         "107.8 690 0.48 25 re f\n" + shown(72, 700, 0, "Name ") + shown(112, 700, 0, "Value"),
         "72,83 Name\n112,83 Value"},
        {"the rules of a cell's stroked frame",
         "106 690 40 25 re S\n" + shown(72, 700, 0, "Name ") + shown(112, 700, 0, "Value"),
         "72,83 Name\n112,83 Value"},
        // A rule through a word, or too short to cross the line's type, parts nothing.
        {"a rule through a word", shown(72, 700, 0, "Name ") + shown(112, 700, 0, "Value") + "90 690 m 90 715 l S\n",
         "72,83 Name  Value"},
        {"a tick below the line", shown(72, 700, 0, "Name ") + shown(112, 700, 0, "Value") + "108 690 m 108 697 l S\n",
         "72,83 Name  Value"},
    };
    for (const Case& c : cases) {
        SlideReader reader;
        convert(reader, page(c.content), kx::pathJoin(kx::test::tempDir(), "pieces.pptx"));
        ASSERT_EQ(reader.slideParts.size(), 1u) << c.what;
        EXPECT_EQ(writtenBoxes(reader.slideParts[0]), c.want) << c.what;
    }
}

// Every gap that parts two words is a blank, whatever the font says a space is: lines justified
// tightly, lines set without space characters (TeX's words placed apart), and a step to the next
// line where lines lie closer than their height. Kerning and letters set a little apart stay one word.
TEST(KXPPTXPDFExporter, EveryGapBetweenWordsIsABlank) {
    // Helvetica's space is 3.336 points at 12; F3 gives no width for a space (the font's space is
    // then taken as half the font size, 6 points).
    const std::string noSpaceWidth =
        "/F3 << /Type /Font /Subtype /Type1 /BaseFont /SubsetSerif /FirstChar 97 /LastChar 122 "
        "/Widths [500 500 444 500 444 333 500 500 278 278 500 278 778 500 500 500 500 333 389 278 500 500 722 500 500 "
        "444] >>";
    struct Case {
        const char* what;
        std::string content;
        std::string want;
    };
    const Case cases[] = {
        {"a tightly justified line: words a seventh of the font size apart",
         "BT /F1 12 Tf 72 700 Td [(for) -140 (profit) -140 (or) -140 (commercial) -140 (advantage)] TJ ET",
         "(for profit or commercial advantage)"},
        {"words set apart in a font that gives no space width",
         "BT /F3 12 Tf 72 700 Td [(for) -220 (profit) -220 (or) -220 (commercial)] TJ ET",
         "(for profit or commercial)"},
        {"kerned letters are one word", "BT /F1 12 Tf 72 700 Td [(A) 80 (V) 60 (A) 40 (T)] TJ ET", "(AVAT)"},
        {"letters set a twentieth of the font size apart are one word",
         "BT /F1 12 Tf 72 700 Td [(w) -50 (o) -50 (r) -50 (d)] TJ ET", "(word)"},
        {"a space stretched by word spacing is one blank", "BT /F1 12 Tf 2 Tw 72 700 Td (for profit) Tj ET",
         "(for profit)"},
        {"a gap of three and a half spaces is three blanks",
         "BT /F1 12 Tf 72 700 Td [(for) -973 (profit)] TJ ET", "(for   profit)"},
        // The blank is measured along the baseline, where the pen moves: a slanted face's blank
        // measured from the top of its glyph box came out next to nothing, and the gap was 200 blanks.
        {"words of a slanted face placed four and four fifths spaces apart are four blanks apart",
         "BT /F1 12 Tf 1 0 0.35 1 72 700 Tm (for) Tj 1 0 0.35 1 102 700 Tm (profit) Tj ET", "(for    profit|i)"},
        {"the next line, closer than its height, starting where the last line ended",
         "BT /F1 10 Tf 100 700 Td (ab) Tj 11.12 -9.5 Td (cdefgh) Tj ET", "(ab cdefgh)"},
        {"a hyphen splitting a word at the end of such a line",
         "BT /F1 10 Tf 100 700 Td (exam-) Tj 27.8 -9.5 Td (ple) Tj ET", "(exam-ple)"},
        {"a raised figure stays on its line", "BT /F1 12 Tf 72 700 Td (mc) Tj /F1 7 Tf 4 Ts (2) Tj ET",
         "[m0 (mc) (2)]"},
        {"and so does a raised mark before the next word",
         "BT /F1 11 Tf 72 700 Td (tilaka ) Tj /F1 7 Tf 5 Ts (i) Tj /F1 11 Tf 0 Ts (or) Tj ET", "[m0 (tilaka ) (i) (or)]"},
    };
    for (const Case& c : cases) {
        kx::test::PDFBuilder pdf;
        pdf.addPage(c.content, std::string("<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> ") +
                                   noSpaceWidth + " >> >>");
        SlideReader reader;
        convert(reader, pdf.build(), kx::pathJoin(kx::test::tempDir(), "gaps.pptx"));
        ASSERT_EQ(reader.slides.size(), 1u) << c.what;
        const std::string slide = joined(reader.slides[0]);
        EXPECT_NE(slide.find(c.want), std::string::npos) << c.what << ": " << slide;
    }
}

namespace {

// An attribute's value in an element's text; empty when it has none.
std::string attributeOf(const std::string& element, const std::string& name) {
    const size_t at = element.find(" " + name + "=\"");
    if (at == std::string::npos) return {};
    const size_t from = at + name.size() + 3;
    return element.substr(from, element.find('"', from) - from);
}

// Where a reader sets each word of a slide part: from the box's left edge and the paragraph's
// margin, each character as wide as the face the run names makes it (Times New Roman, Arial and
// Courier New set text in the widths of Times, Helvetica and Courier) at the run's size, then the
// run's character spacing. Each word with the place of its first letter (points), in the order
// written.
std::vector<std::pair<std::string, double>> placesOfWords(const std::string& part) {
    std::vector<std::pair<std::string, double>> words;
    const auto& fonts = BuiltinFontManager::sharedManager().fontsSubstArray();
    for (size_t at = part.find("txBox=\"1\""); at != std::string::npos; at = part.find("txBox=\"1\"", at + 1)) {
        const std::string box = part.substr(at, part.find("</p:sp>", at) - at);
        const double left = std::stod(attributeOf(box.substr(box.find("<a:off ")), "x")) / 12700;
        for (size_t p = box.find("<a:p>"); p != std::string::npos; p = box.find("<a:p>", p + 1)) {
            const std::string paragraph = box.substr(p, box.find("</a:p>", p) - p);
            const std::string margin = attributeOf(paragraph.substr(0, paragraph.find('>', paragraph.find("<a:pPr"))), "marL");
            double x = left + (margin.empty() ? 0.0 : std::stod(margin) / 12700);
            bool inWord = false;
            for (size_t r = paragraph.find("<a:r>"); r != std::string::npos; r = paragraph.find("<a:r>", r + 1)) {
                const std::string run = paragraph.substr(r, paragraph.find("</a:r>", r) - r);
                const std::string properties = run.substr(run.find("<a:rPr"), run.find('>', run.find("<a:rPr")) - run.find("<a:rPr"));
                const std::string face = attributeOf(run.substr(run.find("<a:latin")), "typeface");
                const size_t family = face == "Times New Roman" ? 8 : face == "Arial" ? 4 : 0;
                const BuiltinFontWidths* widths =
                    fonts[family + (attributeOf(properties, "b") == "1" ? 2 : 0) + (attributeOf(properties, "i") == "1" ? 1 : 0)]
                        ->fontWidths();
                const double size = std::stod(attributeOf(properties, "sz")) / 100;
                const std::string spacing = attributeOf(properties, "spc");
                const double spc = spacing.empty() ? 0.0 : std::stod(spacing) / 100;
                const size_t t = run.find("<a:t>");
                for (char16_t c : kx::utf8ToUtf16(run.substr(t + 5, run.find("</a:t>", t) - t - 5))) {
                    if (c >= 0x0300 && c <= 0x036F) {
                        if (inWord) words.back().first += kx::utf16ToUtf8(std::u16string(1, c));
                        continue;
                    }
                    if (c != u' ' && !inWord) words.push_back({"", x});
                    inWord = c != u' ';
                    if (inWord) words.back().first += kx::utf16ToUtf8(std::u16string(1, c));
                    std::uint16_t width = 0;
                    widths->getCharacter(c, &width);
                    x += width * 0.001 * size + spc;
                }
            }
        }
    }
    return words;
}

// A TJ array of words set `gap` thousandths of the type apart, and where each word starts from the
// first, by the widths of the standard font `font` (display points at `size`).
std::pair<std::string, std::vector<double>> wordsApart(const std::vector<std::string>& words, double gap,
                                                       const char* font, double size) {
    const BuiltinFontWidths* widths = BuiltinFontManager::sharedManager().findBuildinFont(font)->fontWidths();
    std::string array = "[";
    std::vector<double> places;
    double x = 0;
    for (const std::string& w : words) {
        array += format("(%s) %g ", w.c_str(), -gap);
        places.push_back(x);
        for (char c : w) {
            std::uint16_t width = 0;
            widths->getCharacter(static_cast<char16_t>(c), &width);
            x += width * 0.001 * size;
        }
        x += gap * 0.001 * size;
    }
    return {array + "] TJ", places};
}

}  // namespace

// A line stands as long on the slide as on the page, each word at its place: the reader sets a run
// in the face it names, and a line the page sets tighter or looser than that face's widths (TeX's
// leaders of dots set apart, a justified line, the figures of a table row parted by gaps narrower
// than two blanks and written with one) came out shorter or longer, the page numbers of a table
// of contents standing mid-line and a row's last figures half a column off. A run is given the
// character spacing that makes it reach as far as on the page; a word that one spacing would set
// out of its place starts a run of its own. A run the page sets in a condensed face, too short for
// the closest spacing, is set in smaller type as well.
TEST(KXPPTXPDFExporter, ALineReachesAsFarAsOnThePage) {
    // F5 is a condensed face the slide names Arial: three fifths of Helvetica's widths.
    const BuiltinFontWidths* helvetica = BuiltinFontManager::sharedManager().findBuildinFont("Helvetica")->fontWidths();
    const auto condensed = [&](char16_t c) {
        std::uint16_t width = 0;
        helvetica->getCharacter(c, &width);
        return std::round(width * 0.6);
    };
    std::string condensedWidths;
    for (char16_t c = 32; c <= 122; ++c) condensedWidths += format("%g ", condensed(c));
    const std::string fonts =
        "<< /Font << /F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> "
        "/F4 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >> "
        "/F5 << /Type /Font /Subtype /Type1 /BaseFont /HelveticaCondensed /FirstChar 32 /LastChar 122 /Widths [" +
        condensedWidths + "] >> "
        "/F6 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /FirstChar 32 /LastChar 57 "
        "/Widths [777 0 0 0 0 0 0 0 0 0 0 0 250 333 250 278 500 500 500 500 500 500 500 500 500 500] >> >> >>";
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::pair<std::string, double>> places;  // words and where the page starts them
        double size;
    };
    std::vector<Case> cases;
    {
        // Dots 7.75 points apart, each drawn alone, as TeX sets its leaders.
        std::string content = "BT /F4 10 Tf 1 0 0 1 148.7 700 Tm (6.2) Tj 1 0 0 1 171.6 700 Tm (Throwing exceptions) Tj ";
        for (int k = 0; k < 25; ++k) content += format("1 0 0 1 %.2f 700 Tm (.) Tj ", 268.0 + 7.75 * k);
        content += "1 0 0 1 467.6 700 Tm (23) Tj ET";
        cases.push_back({"a line of contents with its leaders", content,
                         {{"6.2", 148.7}, {"Throwing", 171.6}, {".", 268.0}, {".", 275.75}, {"23", 467.6}}, 10});
    }
    {
        const auto [array, places] =
            wordsApart({"for", "profit", "or", "commercial", "advantage", "of", "the", "owners"}, 420, "Times-Roman", 10);
        std::vector<std::pair<std::string, double>> want;
        const char* words[] = {"for", "profit", "or", "commercial", "advantage", "of", "the", "owners"};
        for (size_t k = 0; k < places.size(); ++k) want.push_back({words[k], 72 + places[k]});
        cases.push_back({"a line justified loosely", "BT /F4 10 Tf 72 700 Td " + array + " ET", want, 10});
    }
    {
        // Figures parted by half a blank more than one blank of the bold face.
        const auto [array, places] = wordsApart({"2,753,438", "2,799,250", "2,815,544", "2,893,045", "3,001,337", "3,039,015"},
                                                500, "Helvetica-Bold", 9);
        std::vector<std::pair<std::string, double>> want{{"United", 43}};
        const char* words[] = {"2,753,438", "2,799,250", "2,815,544", "2,893,045", "3,001,337", "3,039,015"};
        for (size_t k = 0; k < places.size(); ++k) want.push_back({words[k], 110 + places[k]});
        cases.push_back({"a table row of figures",
                         "BT /F2 9 Tf 1 0 0 1 43 700 Tm (United States) Tj 1 0 0 1 110 700 Tm " + array + " ET", want, 9});
    }
    {
        // A footer in a condensed face, the page number after it: set in the face's own widths
        // with its letters as close as they go, the line ran over the number. Its type is made
        // smaller as well.
        std::vector<std::pair<std::string, double>> want;
        double x = 465;
        for (const char* word : {"Working", "Paper", "Series", "No", "1299"}) {
            want.push_back({word, x});
            for (const char* c = word; *c; ++c) x += condensed(static_cast<char16_t>(*c)) * 0.001 * 7.8;
            x += condensed(u' ') * 0.001 * 7.8;
        }
        cases.push_back({"a footer in a condensed face", "BT /F5 7.8 Tf 465 90 Td (Working Paper Series No 1299) Tj ET",
                         want, 7.8});
    }
    {
        // Two cells of a row parted by a column rule, in a face whose blank is three times the
        // reader's (the gap held one), the second cell's figures shown one by one. The row's one
        // spacing, made for what the blank left of the gap, set each cell wider than on the page,
        // across its rule, and the figure after it off its place. Each cell is spaced for itself.
        std::string content = "BT /F6 10.45 Tf 1 0 0 1 401.52 700 Tm (234,850.00) Tj ";
        const std::pair<const char*, double> glyphs[] = {{"9", 463.44},    {"5", 468.7197},  {",", 473.9994},
                                                         {"5", 476.63926}, {"8", 481.91896}, {"5", 487.07835},
                                                         {".", 492.35804}, {"3", 494.9979},  {"0", 500.2776}};
        for (const auto& [glyph, x] : glyphs) content += format("1 0 0 1 %g 700 Tm (%s) Tj ", x, glyph);
        content += "1 0 0 1 510 700 Tm (1.00) Tj ET 0.5 w 456 690 m 456 715 l S";
        cases.push_back({"two cells parted by a rule", content,
                         {{"234,850.00", 401.52}, {"95,585.30", 463.44}, {"1.00", 510}}, 10.45});
    }
    for (const Case& c : cases) {
        kx::test::PDFBuilder pdf;
        pdf.addPage(c.content, fonts);
        SlideReader reader;
        convert(reader, pdf.build(), kx::pathJoin(kx::test::tempDir(), "spacing.pptx"));
        ASSERT_EQ(reader.slideParts.size(), 1u) << c.what;
        const std::vector<std::pair<std::string, double>> words = placesOfWords(reader.slideParts[0]);
        size_t next = 0;
        for (const auto& [word, x] : c.places) {
            while (next < words.size() && words[next].first != word) ++next;
            ASSERT_LT(next, words.size()) << c.what << ": " << word << " in " << joined(reader.slides[0]);
            EXPECT_NEAR(words[next].second, x, 0.25 * c.size) << c.what << ": " << word;
            ++next;
        }
    }
    // The footer set in smaller type keeps its baseline: its box's line height shrinks with its type
    // (the reader puts a line height's slack above the type, and a page number sank below its band).
    // Beside it the same line in a face of Helvetica's own widths, set at its size.
    std::string helveticaWidths;
    for (char16_t c = 32; c <= 122; ++c) {
        std::uint16_t width = 0;
        helvetica->getCharacter(c, &width);
        helveticaWidths += format("%u ", static_cast<unsigned>(width));
    }
    const auto lineOf = [&](const std::string& widths) {
        kx::test::PDFBuilder pdf;
        pdf.addPage("BT /F5 7.8 Tf 465 90 Td (Working Paper Series No 1299) Tj ET",
                    "<< /Font << /F5 << /Type /Font /Subtype /Type1 /BaseFont /HelveticaCondensed /FirstChar 32 "
                    "/LastChar 122 /Widths [" + widths + "] >> >> >>");
        SlideReader reader;
        convert(reader, pdf.build(), kx::pathJoin(kx::test::tempDir(), "lineheight.pptx"));
        const std::string& part = reader.slideParts.at(0);
        const auto number = [&](const char* key) {
            const size_t at = part.find(key);
            return at == std::string::npos ? -1.0 : std::atof(part.c_str() + at + std::strlen(key));
        };
        return std::make_pair(number("<a:spcPts val=\""), number(" sz=\""));
    };
    const auto [fullHeight, fullSize] = lineOf(helveticaWidths);
    const auto [smallHeight, smallSize] = lineOf(condensedWidths);
    ASSERT_GT(fullHeight, 0);
    ASSERT_GT(fullSize, 0);
    ASSERT_LT(smallSize, fullSize - 1);
    EXPECT_NEAR(smallHeight, fullHeight * smallSize / fullSize, 2) << "line height " << smallHeight << " at size " << smallSize;
}

// Runs are numbered by one counter for the whole process: the numbers go on from page to page and
// from one conversion to the next.
TEST(KXPPTXPDFExporter, RunNumbersGoOnAcrossPagesAndConversions) {
    class NumberReader : public SlideReader {
    public:
        std::vector<std::uint64_t> numbers;
        void beforeSlideEnds() override {
            for (const auto& shape : pdfWriter()->currentPage()->sharepsArr())
                for (const auto& paragraph : shape->paragraphs())
                    for (const auto& run : paragraph->runArray()) numbers.push_back(run->pdfScanIndex);
        }
    };
    kx::test::PDFBuilder pdf;
    const std::string resources = std::string("<< ") + kFonts + " >>";
    pdf.addPage(shown(72, 700, 0, "one") + shown(200, 700, 0, "bold", "F2"), resources);
    pdf.addPage(shown(72, 700, 0, "two"), resources);
    const std::string document = pdf.build();
    NumberReader first, second;
    convert(first, document, kx::pathJoin(kx::test::tempDir(), "numbers1.pptx"));
    convert(second, document, kx::pathJoin(kx::test::tempDir(), "numbers2.pptx"));
    ASSERT_EQ(first.numbers.size(), 3u);
    ASSERT_EQ(second.numbers.size(), 3u);
    const std::uint64_t n = first.numbers[0];
    EXPECT_EQ(first.numbers, (std::vector<std::uint64_t>{n, n + 1, n + 2}));
    EXPECT_EQ(second.numbers, (std::vector<std::uint64_t>{n + 3, n + 4, n + 5}));
}

TEST(KXPPTXPDFExporter, BoldAndItalicFromTheTextState) {
    struct Case {
        const char* what;
        std::string content;
        std::string want;
    };
    const Case cases[] = {
        {"upright", "BT /F1 12 Tf 1 0 0 1 72 700 Tm (a) Tj ET", "(a)"},
        {"a bold font", "BT /F2 12 Tf 1 0 0 1 72 700 Tm (a) Tj ET", "(a|b)"},
        {"stroked text", "BT /F1 12 Tf 2 Tr 1 0 0 1 72 700 Tm (a) Tj ET", "(a|b)"},
        {"filled and stroked in one colour", "BT /F1 12 Tf 2 Tr 0 0 0.6 rg 0 0 0.6 RG 1 0 0 1 72 700 Tm (a) Tj ET", "(a|b)"},
        // A stroke of another colour draws a rim around the letters, not a bolder letter.
        {"filled black and stroked white", "BT /F1 12 Tf 2 Tr 0 g 1 G 0 w 1 0 0 1 72 700 Tm (a) Tj ET", "(a)"},
        {"slanted by a fifth", "BT /F1 12 Tf 1 0 0.2 1 72 700 Tm (a) Tj ET", "(a|i)"},
        // Condensed or widened type stands upright, however it is scaled: by the text matrix, by
        // a horizontal scaling, turned; only a slant is italic.
        {"scaled to 80 percent across", "BT /F1 12 Tf 0.8 0 0 1 72 700 Tm (a) Tj ET", "(a)"},
        {"a horizontal scaling of 50 percent", "BT /F1 12 Tf 50 Tz 1 0 0 1 72 700 Tm (a) Tj ET", "(a)"},
        {"widened to 150 percent", "BT /F1 12 Tf 1.5 0 0 1 72 700 Tm (a) Tj ET", "(a)"},
        {"condensed and turned 30 degrees", "BT /F1 12 Tf 0.4330 0.25 -0.5 0.8660 200 400 Tm (a) Tj ET", "(a)"},
        {"condensed and slanted by a fifth", "BT /F1 12 Tf 0.5 0 0.2 1 72 700 Tm (a) Tj ET", "(a|i)"},
        // Upright glyphs of a turned line stay upright: the ratio |(a + c) / (b + d)| of the
        // transform's sums would read them as italic at these turns (0 at 45 degrees, 0.27 at 30,
        // 3.7 at -30), and has no divisor at -45.
        {"turned 30 degrees, upright", "BT /F1 12 Tf 0.8660 0.5 -0.5 0.8660 200 400 Tm (a) Tj ET", "(a)"},
        {"turned 45 degrees, upright", "BT /F1 12 Tf 0.7071 0.7071 -0.7071 0.7071 200 400 Tm (a) Tj ET", "(a)"},
        {"turned -30 degrees, upright", "BT /F1 12 Tf 0.8660 -0.5 0.5 0.8660 200 400 Tm (a) Tj ET", "(a)"},
        {"turned -45 degrees, upright", "BT /F1 12 Tf 0.7071 -0.7071 0.7071 0.7071 200 400 Tm (a) Tj ET", "(a)"},
        {"turned 30 degrees and slanted by a fifth", "BT /F1 12 Tf 0.8660 0.5 -0.3268 0.9660 200 400 Tm (a) Tj ET",
         "(a|i)"},
    };
    for (const Case& c : cases) {
        std::string slide = joined(slideOf(c.content));
        EXPECT_NE(slide.find(c.want), std::string::npos) << c.what << ": " << slide;
    }
}

TEST(KXPPTXPDFExporter, PathsPicturesAndTheirOrder) {
    struct Case {
        const char* what;
        std::string content;
        std::string want;
    };
    const Case cases[] = {
        {"a vertical line stroked 2 points wide", "2 w 100 100 m 100 300 l S", "freeform 99.0,492.0 2.0x200.0 w2.0 stroked"},
        {"a horizontal line", "2 w 100 100 m 300 100 l S", "freeform 100.0,691.0 200.0x2.0 w2.0 stroked"},
        {"a dot is the disc its round caps paint", "4 w 1 J 100 100 m 100 100 l S", "freeform 98.0,690.0 4.0x4.0 w4.0 filled"},
        {"a filled path without width takes the line width too", "2 w 100 100 m 100 300 l f",
         "freeform 99.0,492.0 2.0x200.0 w2.0 filled"},
        {"the white page background is left out", "1 g 0 0 612 792 re f", ""},
        {"a white page stroked is kept", "1 g 1 G 0 0 612 792 re B", "freeform 0.0,0.0 612.0x792.0 w1.0 filled stroked"},
        {"a grey page is kept", "0.9 g 0 0 612 792 re f", "freeform 0.0,0.0 612.0x792.0 w1.0 filled"},
        {"a white area smaller by two points is kept", "1 g 0 0 610 792 re f", "freeform 0.0,0.0 610.0x792.0 w1.0 filled"},
        {"a path closes the open text box, which comes first",
         shown(72, 700, 0, "text") + "0 0 1 rg 72 600 100 50 re f\n" + shown(100, 700, 0, "more"),
         "box 0 at 72,83: [m0 (text)]\nfreeform 72.0,142.0 100.0x50.0 w1.0 filled\nbox 0 at 100,83: [m0 (more)]"},
        {"a clip that hides the path drops it", "10 10 20 20 re W n 300 300 50 50 re f", ""},
        // Dashes of no length show nothing with butt caps, a dot each with the other caps.
        {"dashes of no length with butt caps draw no line", "[0 100] 1 d 100 100 m 300 100 l S", ""},
        {"of a path filled and stroked so, the fill is left", "0 J [0 4 0 6] 0 d 100 100 50 50 re B",
         "freeform 100.0,642.0 50.0x50.0 w1.0 filled"},
        {"with round caps they are dots", "1 J [0 4] 0 d 100 100 m 300 100 l S",
         "freeform 100.0,691.5 200.0x1.0 w1.0 stroked"},
        {"a dash of some length is drawn", "[0 4 2 4] 0 d 100 100 m 300 100 l S",
         "freeform 100.0,691.5 200.0x1.0 w1.0 stroked"},
    };
    for (const Case& c : cases) EXPECT_EQ(joined(slideOf(c.content)), c.want) << c.what;
}

// A dotted rule stroked as one path, a dot to each sub-path that goes nowhere, is one freeform of the
// dots its caps paint, filled in the stroke's colour at its opacity, with no line: discs under round
// caps, nothing under projecting or butt caps, as on the page. The dots of a path that draws a line
// as well are a freeform beside the line, which stays as it was. (A freeform of lines of no length
// showed only what a reader makes of their caps: LibreOffice drew nothing of a square cap or of a
// point closed on itself, and a speck of a half-transparent round one.)
TEST(KXPPTXPDFExporter, TheDotsOfADottedRuleAreThePaintOfTheirCaps) {
    const struct {
        const char* what;
        const char* path;
        int caps;
        int dots;     // dots in the filled freeform (none: no such freeform)
        bool curved;  // discs, drawn with curves, or squares
        int lines;    // stroked freeforms of lines
    } cases[] = {
        {"three dots under round caps", "200 400 m 200 400 l 260 400 m 260 400 l 320 400 m 320 400 l", 1, 3, true, 0},
        {"three points closed on themselves", "200 400 m h 260 400 m h 320 400 m h", 1, 3, true, 0},
        {"three dots under projecting caps", "200 400 m 200 400 l 260 400 m 260 400 l 320 400 m 320 400 l", 2, 0, false, 0},
        {"three dots under butt caps", "200 400 m 200 400 l 260 400 m 260 400 l 320 400 m 320 400 l", 0, 0, false, 0},
        {"a rule and two dots after it", "100 400 m 180 400 l 200 400 m 200 400 l 260 400 m 260 400 l", 1, 2, true, 1},
        {"a rule and dots under butt caps", "100 400 m 180 400 l 200 400 m 200 400 l 260 400 m 260 400 l", 0, 0, false, 1},
    };
    for (const auto& c : cases) {
        kx::test::PDFBuilder pdf;
        pdf.addPage(shown(72, 700, 0, "A dotted rule") + format("q %d J 0 0 1 RG /Half gs 4 w %s S Q", c.caps, c.path),
                    std::string("<< ") + kFonts + " /ExtGState << /Half << /CA 0.5 >> >> >>");
        SlideReader reader;
        convert(reader, pdf.build(), kx::pathJoin(kx::test::tempDir(), "dots.pptx"));
        ASSERT_EQ(reader.slideParts.size(), 1u) << c.what;
        const std::string& part = reader.slideParts[0];
        auto count = [](const std::string& in, const std::string& what) {
            int n = 0;
            for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
            return n;
        };
        int dotShapes = 0, lineShapes = 0;
        for (size_t at = part.find("<p:sp>"); at != std::string::npos; at = part.find("<p:sp>", at + 1)) {
            const std::string shape = part.substr(at, part.find("</p:sp>", at) - at);
            if (shape.find("<a:custGeom>") == std::string::npos) continue;
            // The fill after the geometry, then the line.
            const size_t geometryEnd = shape.find("</a:custGeom>"), lineAt = shape.find("<a:ln ");
            ASSERT_LT(geometryEnd, lineAt) << c.what;
            const std::string fill = shape.substr(geometryEnd, lineAt - geometryEnd), ln = shape.substr(lineAt);
            if (count(ln, "<a:alpha val=\"0\"/>") == 0) {
                ++lineShapes;
                EXPECT_NE(ln.find("<a:srgbClr val=\"0000ff\">"), std::string::npos) << c.what << "\n" << ln;
                continue;
            }
            ++dotShapes;
            EXPECT_NE(fill.find("<a:srgbClr val=\"0000ff\">"), std::string::npos) << c.what << "\n" << fill;
            EXPECT_NE(fill.find("<a:alpha val=\"50000\"/>"), std::string::npos) << c.what << "\n" << fill;
            EXPECT_EQ(count(shape, "<a:moveTo>"), c.dots) << c.what;
            EXPECT_EQ(count(shape, "<a:close/>"), c.dots) << c.what;
            EXPECT_EQ(count(shape, "<a:cubicBezTo>") > 0, c.curved) << c.what;
        }
        EXPECT_EQ(dotShapes, c.dots ? 1 : 0) << c.what << "\n" << part;
        EXPECT_EQ(lineShapes, c.lines) << c.what;
    }
}

// A slide holds a thousand freeforms at most, with fifty thousand path elements in all, and 32,000
// in one freeform (LibreOffice draws nothing of one of more than 32,767 points): beyond any, all its
// paths are drawn into one picture of the slide, which stands where the first freeform stood (the
// text drawn before and after keeps its place around it). It holds five hundred pictures: the next
// ones are drawn into that picture too.
TEST(KXPPTXPDFExporter, CrowdedSlidesDrawTheirPathsIntoOnePicture) {
    auto rectangles = [](int count) {
        std::string out = "0 0 1 rg\n";
        for (int i = 0; i < count; ++i) out += format("%d %d 2 2 re f\n", 20 + (i % 100) * 5, 100 + (i / 100) * 5);
        return out;
    };
    auto pictures = [](int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += format("q 3 0 0 3 %d %d cm /Im1 Do Q\n", 20 + (i % 100) * 5, 400 + (i / 100) * 5);
        return out;
    };
    std::string longPath = "0 G 10 300 m\n";
    for (int i = 0; i < 30000; ++i) longPath += format("%g %d l %g %d l\n", 10 + i * 0.01, 310, 10 + i * 0.01 + 0.005, 300);
    longPath += "S\n";
    // A line of 35,000 points across the page: within the slide's elements, past one freeform's.
    std::string line = "0 G 10 300 m\n";
    for (int i = 1; i < 35000; ++i) line += format("%g %d l\n", 10 + i * 0.015, 300 + (i * 7919) % 200);
    line += "S\n";
    struct Case {
        const char* what;
        std::string paths;
        size_t freeforms, pictures;
        bool slidePicture;
    };
    const Case cases[] = {
        {"a thousand paths stay shapes", rectangles(1000), 1000, 0, false},
        {"one more makes them one picture", rectangles(1001), 0, 0, true},
        {"so does one path of sixty thousand elements", longPath, 0, 0, true},
        {"and one line of 35,000 points", line, 0, 0, true},
        {"five hundred pictures stay pictures of their own", pictures(500), 0, 500, false},
        {"the next one is drawn into a picture of the slide", pictures(501), 0, 500, true},
    };
    for (const Case& c : cases) {
        kx::test::PDFBuilder pdf;
        const int image = pdf.addStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
                                        "/BitsPerComponent 8",
                                        std::string("\xFF\x00\x00", 3));
        pdf.addPage(shown(72, 750, 0, "before") + c.paths + shown(72, 60, 0, "after"),
                    std::string("<< ") + kFonts + format(" /XObject << /Im1 %d 0 R >> >>", image));
        SlideReader reader;
        convert(reader, pdf.build(), kx::pathJoin(kx::test::tempDir(), "crowded.pptx"));
        ASSERT_EQ(reader.slideParts.size(), 1u) << c.what;
        const std::string& part = reader.slideParts[0];
        auto count = [&](const std::string& what) {
            size_t n = 0;
            for (size_t at = part.find(what); at != std::string::npos; at = part.find(what, at + 1)) ++n;
            return n;
        };
        // The picture of the slide covers it (612 by 792 points).
        const std::string covering = "<a:off x=\"0\" y=\"0\"/>";
        const size_t before = part.find(">before<"), after = part.find(">after<");
        const size_t picture = part.find(covering, part.find("</p:grpSpPr>"));
        EXPECT_EQ(count("<a:custGeom>"), c.freeforms) << c.what;
        EXPECT_EQ(count("<p:pic>"), c.pictures + (c.slidePicture ? 1 : 0)) << c.what;
        ASSERT_NE(before, std::string::npos) << c.what;
        ASSERT_NE(after, std::string::npos) << c.what;
        EXPECT_EQ(picture != std::string::npos, c.slidePicture) << c.what;
        if (picture == std::string::npos) continue;
        EXPECT_LT(before, picture) << c.what;
        EXPECT_LT(picture, after) << c.what;
        EXPECT_EQ(part.find("<a:ext cx=\"7772400\" cy=\"10058400\"/>", picture), part.find("<a:ext", picture))
            << c.what;
    }
}

// Two titles, each under a picture painted over it in Multiply, whose blend keeps black letters as
// they are, on a slide crowded with paths: each title's box goes in front of its picture, and the
// picture of the slide's paths, drawn before either picture, stays behind them both. Counted where
// it stood before the titles were lifted, it came in front of the first picture and hid it.
TEST(KXPPTXPDFExporter, ThePictureOfTheSlidesPathsStaysBehindPicturesItsTextWentInFrontOf) {
    std::string paths = "0 0 1 rg\n";
    for (int i = 0; i < 1001; ++i) paths += format("%d %d 2 2 re f\n", 20 + (i % 100) * 5, 100 + (i / 100) * 5);
    kx::test::PDFBuilder pdf;
    const int image = pdf.addStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
                                    "/BitsPerComponent 8",
                                    std::string("\xFF\xC0\x40", 3));
    pdf.addPage(shown(72, 700, 0, "North") + shown(72, 600, 0, "South") + paths +
                    "q /Multiply gs 200 0 0 40 60 690 cm /Im1 Do Q q /Multiply gs 200 0 0 40 60 590 cm /Im1 Do Q\n",
                std::string("<< ") + kFonts +
                    format(" /XObject << /Im1 %d 0 R >> /ExtGState << /Multiply << /BM /Multiply >> >> >>", image));
    SlideReader reader;
    convert(reader, pdf.build(), kx::pathJoin(kx::test::tempDir(), "lifted.pptx"));
    ASSERT_EQ(reader.slideParts.size(), 1u);
    const std::string& part = reader.slideParts[0];
    // The shapes in order: "paths" for the picture covering the slide, "picture" for another, and
    // the text of each box.
    std::vector<std::string> order;
    for (size_t at = part.find("</p:grpSpPr>"); at != std::string::npos;) {
        const size_t pic = part.find("<p:pic>", at), sp = part.find("<p:sp>", at);
        if (pic == std::string::npos && sp == std::string::npos) break;
        at = std::min(pic, sp);
        const size_t end = part.find(at == pic ? "</p:pic>" : "</p:sp>", at);
        const std::string shape = part.substr(at, end - at);
        if (at == pic) {
            order.push_back(shape.find("<a:off x=\"0\" y=\"0\"/>") != std::string::npos ? "paths" : "picture");
        } else {
            const size_t t = shape.find("<a:t>");
            order.push_back(t == std::string::npos ? "shape" : shape.substr(t + 5, shape.find("</a:t>", t) - t - 5));
        }
        at = end;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"paths", "picture", "North", "picture", "South"}));
}

// A string drawn again over itself is kept once, as long as the slide has not been painted over
// more than 4096 times since: a picture counts once. (Counted twice, the pictures of a slide
// crowded with them spent the count at half of them, and a title drawn again after them came twice.)
TEST(KXPPTXPDFExporter, APictureCountsOnceAmongThePaintsAStringDrawnAgainIsCheckedAgainst) {
    const struct {
        int pictures;
        std::vector<std::string> boxes;
    } cases[] = {
        {3700, {"box 0 at 72,83: [m0 (Again)]"}},
        {4200, {"box 0 at 72,83: [m0 (Again)]", "box 0 at 72,83: [m0 (Again)]"}},
    };
    for (const auto& c : cases) {
        std::string pictures;
        for (int i = 0; i < c.pictures; ++i)
            pictures += format("q 3 0 0 3 %d %d cm /Im1 Do Q\n", 20 + (i % 100) * 5, 100 + (i / 100) * 5 % 400);
        kx::test::PDFBuilder pdf;
        const int image = pdf.addStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
                                        "/BitsPerComponent 8",
                                        std::string("\xFF\x00\x00", 3));
        pdf.addPage(shown(72, 700, 0, "Again") + pictures + shown(72, 700, 0, "Again"),
                    std::string("<< ") + kFonts + format(" /XObject << /Im1 %d 0 R >> >>", image));
        SlideReader reader;
        convert(reader, pdf.build(), kx::pathJoin(kx::test::tempDir(), "drawn-again.pptx"));
        ASSERT_EQ(reader.slides.size(), 1u);
        std::vector<std::string> boxes;
        for (const std::string& shape : reader.slides[0])
            if (shape.rfind("box", 0) == 0) boxes.push_back(shape);
        EXPECT_EQ(boxes, c.boxes) << c.pictures << " pictures";
    }
}

// A page's annotations are drawn on its slide only when the job's annotation switch is on: here a
// square drawn from its appearance stream, beside the page's own text.
TEST(KXPPTXPDFExporter, AnnotationsFollowTheSwitch) {
    kx::test::PDFBuilder pdf;
    const int squareLook = pdf.addStream("/Type /XObject /Subtype /Form /BBox [0 0 50 50]", "1 0 0 RG 2 w 1 1 48 48 re S");
    const int square = pdf.add(format("<< /Type /Annot /Subtype /Square /Rect [100 100 150 150] /AP << /N %d 0 R >> >>",
                                      squareLook));
    pdf.addPage(shown(72, 700, 0, "Body"), std::string("<< ") + kFonts + " >>",
                format("/MediaBox [0 0 612 792] /Annots [%d 0 R]", square));
    const std::string document = pdf.build();
    const struct {
        int annotations;
        const char* want;
    } cases[] = {
        {0, "box 0 at 72,83: [m0 (Body)]"},
        {1, "box 0 at 72,83: [m0 (Body)]\nfreeform 101.0,643.0 48.0x48.0 w2.0 stroked"},
    };
    for (const auto& c : cases) {
        SlideReader reader;
        convert(reader, document, kx::pathJoin(kx::test::tempDir(), "annotations.pptx"), c.annotations);
        ASSERT_EQ(reader.slides.size(), 1u);
        EXPECT_EQ(joined(reader.slides[0]), c.want) << "annotations " << c.annotations;
    }
}

TEST(KXPPTXPDFExporter, ImagesShadingsAndTheirMedia) {
    kx::test::PDFBuilder pdf;
    // A 2 x 2 RGB image, a shading, and text around them.
    const int image = pdf.addStream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                                    "/BitsPerComponent 8",
                                    std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\x00", 12));
    const std::string resources =
        std::string("<< ") + kFonts + format(" /XObject << /Im1 %d 0 R >>", image) +
        " /Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> >>";
    pdf.addPage(shown(72, 700, 0, "before") + "q 200 0 0 100 72 400 cm /Im1 Do Q " + shown(72, 686, 0, "after") +
                    "q 72 100 100 100 re W n /Sh1 sh Q " + shown(72, 672, 0, "still") +
                    "q 300 0 0 100 300 400 cm /Im1 Do Q",
                pdf.reserve() ? resources : resources);
    SlideReader reader;
    const std::string out = kx::pathJoin(kx::test::tempDir(), "pictures.pptx");
    convert(reader, pdf.build(), out);
    ASSERT_EQ(reader.slides.size(), 1u);
    // An image closes the text box; a shading leaves it open and comes before it; the same image
    // drawn twice is one media part with one relationship.
    EXPECT_EQ(joined(reader.slides[0]),
              "box 0 at 72,83: [m0 (before)]\n"
              "picture rId2 72,292 200x100\n"
              "picture rId3 72,592 100x100 (200x200 px)\n"
              "box 0 at 72,97: [m0 (after)] [m0 (still)]\n"
              "picture rId2 300,292 300x100");
    EXPECT_TRUE(kx::isRegularFile(out));
}

TEST(KXPPTXPDFExporter, CancelledConversionsLeaveNothing) {
    SlideReader reader;
    const std::string out = kx::pathJoin(kx::test::tempDir(), "cancelled.pptx");
    auto document = kx::PDFDocument::openFromMemory(page(shown(72, 700, 0, "text")));
    ASSERT_TRUE(document);
    reader.setMoreOptions(std::make_shared<KXPDFOptions>());
    reader.setNumberOfPagesToConvert(1);
    reader.begainConvertPDF(out, document);
    reader.convertPDFPage(*document->page(1));
    ASSERT_TRUE(reader.pdfWriter());
    const std::string work = reader.pdfWriter()->savedWorkFolder();
    EXPECT_TRUE(kx::fileExists(work));
    reader.cancelConvertPDF();
    reader.cleanConvertPDF();
    EXPECT_FALSE(kx::fileExists(out));
    EXPECT_FALSE(kx::fileExists(work)) << "the work folder of the package stays behind";
}

// A slide whose part cannot be written fails the conversion, which leaves no package: completed
// without it, the package would lack that page and every word on it, and the conversion would
// report a success.
TEST(KXPPTXPDFExporter, ASlideThatCannotBeWrittenFailsTheConversion) {
    // A folder stands where the second slide's part is written, and is gone again before the
    // third slide ends: only that slide's part fails.
    class BlockingReader : public SlideReader {
    public:
        void beforeSlideEnds() override {
            const std::string part = pdfWriter()->pathForPart(pdfWriter()->currentPage()->partName());
            if (++slides_ == 2) {
                blocked_ = part;
                ASSERT_TRUE(kx::createDirectories(blocked_));
            } else if (slides_ == 3) {
                ASSERT_TRUE(kx::removeAll(blocked_));
            }
        }

    private:
        int slides_ = 0;
        std::string blocked_;
    };
    kx::test::PDFBuilder pdf;
    const std::string resources = std::string("<< ") + kFonts + " >>";
    for (const char* word : {"one", "two", "three"}) pdf.addPage(shown(72, 700, 0, word), resources);
    const std::string out = kx::pathJoin(kx::test::tempDir(), "unwritable-slide.pptx");
    std::remove(out.c_str());
    BlockingReader reader;
    convert(reader, pdf.build(), out);
    ASSERT_TRUE(reader.exportError().has_value());
    // The slide's part is a file of the conversion's temporary folder: that folder is named, with
    // the part, and the error's code tells it from the output's.
    EXPECT_EQ(reader.exportError()->failureReason, "Can't write the temporary files.");
    EXPECT_EQ(reader.exportError()->code, KXDocuvaneErrorTemporaryFiles);
    EXPECT_NE(reader.exportError()->underlyingReason.find("/ppt/slides/slide2.xml\""), std::string::npos)
        << reader.exportError()->underlyingReason;
    EXPECT_FALSE(kx::fileExists(out));
}

namespace {

// A 2 x 2 RGB image as Im1, beside the fonts.
std::string imagePage(const std::string& content) {
    kx::test::PDFBuilder pdf;
    const int image = pdf.addStream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                                    "/BitsPerComponent 8",
                                    std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\x00", 12));
    pdf.addPage(content, std::string("<< ") + kFonts + format(" /XObject << /Im1 %d 0 R >> >>", image));
    return pdf.build();
}

// Spoils the image's file once it has been placed, so that the image drawn again finds a file it
// cannot read; and says of every picture of the slide whether it shows anything at all.
class SpoilingReader : public SlideReader {
public:
    std::vector<bool> picturesShowSomething;

    void didScanXObjectImage(KXPDFConentParser& parser, const std::shared_ptr<KXPDFXObject>& object) override {
        SlideReader::didScanXObjectImage(parser, object);
        if (spoiled_) return;
        spoiled_ = true;
        const std::string& file = static_cast<const KXPDFImageXObject&>(*object).cachedImagePath();
        // A new file in its place: the package holds the old one under a second name.
        ASSERT_EQ(std::remove(file.c_str()), 0);
        ASSERT_TRUE(kx::writeFile(file, "no picture"));
    }
    void beforeSlideEnds() override {
        const std::vector<KXRelationship>& rels = pdfWriter()->currentPage()->pageRelsArr();
        for (size_t i = 1; i < rels.size(); ++i) {
            kx::ImageRef media = kx::readImageFile(pdfWriter()->pathForPart("/ppt/" + rels[i].Target.substr(3)));
            // A picture without alpha shows everything.
            bool shows = media && media->format != kx::PixelFormat::RGBA8;
            for (int y = 0; media && !shows && y < media->height; ++y)
                for (int x = 0; x < media->width; ++x) shows |= kx::test::pixelAt(*media, x, y)[3] != 0;
            picturesShowSomething.push_back(shows);
        }
    }

private:
    bool spoiled_ = false;
};

// Keeps the pictures of each slide's media, in the order of the slide's relationships.
class MediaReader : public SlideReader {
public:
    std::vector<kx::ImageRef> media;

    void beforeSlideEnds() override {
        const std::vector<KXRelationship>& rels = pdfWriter()->currentPage()->pageRelsArr();
        for (size_t i = 1; i < rels.size(); ++i)
            media.push_back(kx::toRGBA8(kx::readImageFile(pdfWriter()->pathForPart("/ppt/" + rels[i].Target.substr(3)))));
    }
};

}  // namespace

// Under a clip an image is placed from its own file when the clip holds it whole, and otherwise
// from a picture of what the clip lets show, drawn at 144 dpi ("Clip"): upright, at the clip's box.
TEST(KXPPTXPDFExporter, ImagesUnderClips) {
    SlideReader reader;
    convert(reader,
            imagePage(
                // A rectangle that holds the image whole, one that cuts its right half and top
                // quarter, one that misses it, and a round clip.
                "q 0 0 612 792 re W n q 200 0 0 100 72 400 cm /Im1 Do Q Q\n"
                "q 72 400 100 75 re W n q 200 0 0 100 72 400 cm /Im1 Do Q Q\n"
                "q 400 0 50 50 re W n q 200 0 0 100 72 400 cm /Im1 Do Q Q\n"
                "q 100 400 m 150 400 150 450 100 450 c h W n q 200 0 0 100 72 400 cm /Im1 Do Q Q\n"
                // Turned a quarter and cut: the cut-out stands upright.
                "q 72 500 50 50 re W n q 0 100 -100 0 172 500 cm /Im1 Do Q Q\n"),
            kx::pathJoin(kx::test::tempDir(), "clipped.pptx"));
    ASSERT_EQ(reader.slides.size(), 1u);
    EXPECT_EQ(joined(reader.slides[0]),
              "picture rId2 72,292 200x100\n"
              "picture rId3 72,317 100x75 (200x150 px)\n"
              "picture rId4 400,742 50x50 (100x100 px)\n"
              "picture rId5 100,342 38x50 (76x100 px)\n"
              "picture rId6 72,242 50x50 (100x100 px)");

    // A circle whose box holds a square image still hides its corners: the image is placed as a
    // cut-out whose corners are clear; a circle around the corners holds it whole.
    MediaReader round;
    convert(round,
            imagePage("q " + kx::test::circlePath(350, 450, 50) + " W n q 100 0 0 100 300 400 cm /Im1 Do Q Q\n" +
                      "q " + kx::test::circlePath(350, 450, 80) + " W n q 100 0 0 100 300 400 cm /Im1 Do Q Q\n"),
            kx::pathJoin(kx::test::tempDir(), "round.pptx"));
    ASSERT_EQ(round.slides.size(), 1u);
    EXPECT_EQ(joined(round.slides[0]),
              "picture rId2 300,292 100x100 (200x200 px)\n"
              "picture rId3 300,292 100x100");
    ASSERT_EQ(round.media.size(), 2u);
    const kx::ImageRef& picture = round.media[0];
    ASSERT_TRUE(picture);
    EXPECT_EQ(kx::test::pixelAt(*picture, 100, 100)[3], 255) << "the middle";
    EXPECT_EQ(kx::test::pixelAt(*picture, 3, 3)[3], 0) << "a corner";
    EXPECT_EQ(kx::test::pixelAt(*picture, 196, 196)[3], 0) << "a corner";

    // An image whose file cannot be read says so; cut by a clip it leaves a picture that shows
    // nothing, and under a clip that holds it whole its file is placed as it is.
    SpoilingReader spoiling;
    testing::internal::CaptureStderr();
    convert(spoiling,
            imagePage("q 200 0 0 100 72 400 cm /Im1 Do Q\n"
                      "q 72 400 100 75 re W n q 200 0 0 100 72 400 cm /Im1 Do Q Q\n"
                      "q 0 0 612 792 re W n q 200 0 0 100 72 400 cm /Im1 Do Q Q\n"),
            kx::pathJoin(kx::test::tempDir(), "unreadable.pptx"));
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_EQ(spoiling.slides.size(), 1u);
    EXPECT_EQ(joined(spoiling.slides[0]),
              "picture rId2 72,292 200x100\n"
              "picture rId3 72,317 100x75 (200x150 px)\n"
              "picture rId2 72,292 200x100");
    EXPECT_EQ(spoiling.picturesShowSomething, (std::vector<bool>{true, false}));
    size_t said = 0;
    for (size_t at = messages.find("didScanXObjectImage: image with path is null:"); at != std::string::npos;
         at = messages.find("didScanXObjectImage: image with path is null:", at + 1))
        ++said;
    EXPECT_EQ(said, 2u) << messages;
}

// A scan within the decode budget (a full page in grey at 1200 dpi) is placed as it is and the
// slide's record is empty; one beyond it (15,000 pixels square) is decoded at a lower resolution,
// which loses nothing over the page (7,500 pixels over 792 points keep 600 dpi), but over a
// larger one (1600 points) keeps less, and the slide's record says so.
TEST(KXPPTXPDFExporter, AScanDecodedSmallerThanItIsIsNoted) {
    const struct {
        int width, height;
        int pageWidth, pageHeight;
        std::string picture;
        std::string leftOut;
    } cases[] = {
        {9920, 14030, 612, 792, "picture rId2 0,0 612x792", ""},
        {15000, 15000, 612, 792, "picture rId2 0,0 612x792", ""},
        {15000, 15000, 1600, 1600, "", "1 images reduced below 600 dpi of their size on the page to fit the memory bound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        SCOPED_TRACE(c.pageWidth);
        kx::test::PDFBuilder pdf;
        const size_t row = (static_cast<size_t>(c.width) + 7) / 8;
        std::string samples(row * static_cast<size_t>(c.height), '\xff');
        std::fill_n(samples.begin() + static_cast<long>(row * static_cast<size_t>(c.height / 2)), row * 40, '\0');
        const int image = pdf.addFlateStream(format("/Type /XObject /Subtype /Image /Width %d /Height %d "
                                                    "/ColorSpace /DeviceGray /BitsPerComponent 1",
                                                    c.width, c.height),
                                             samples);
        pdf.addPage(format("q %d 0 0 %d 0 0 cm /Im Do Q", c.pageWidth, c.pageHeight),
                    format("<< /XObject << /Im %d 0 R >> >>", image),
                    format("/MediaBox [0 0 %d %d]", c.pageWidth, c.pageHeight));
        SlideReader reader;
        kx::LeftOut::begin();
        convert(reader, pdf.build(), kx::pathJoin(kx::test::tempDir(), "scan.pptx"));
        ASSERT_EQ(reader.slides.size(), 1u);
        if (!c.picture.empty()) {
            EXPECT_EQ(joined(reader.slides[0]), c.picture);
        }
        EXPECT_EQ(kx::LeftOut::describe(kx::LeftOut::take()), c.leftOut);
    }
}

namespace {

// The slide part written for `pdf`.
std::string slidePartOf(const std::string& pdf) {
    SlideReader reader;
    convert(reader, pdf, kx::pathJoin(kx::test::tempDir(), "shown.pptx"));
    return reader.slideParts.empty() ? std::string() : reader.slideParts[0];
}

// Each run of the slide part as "text:paint", its paint the colour of its fill or "none" without
// one, and for letters drawn as outlines, the colour of their line and " outlined"; in the order
// written.
std::vector<std::string> runsOf(const std::string& part) {
    std::vector<std::string> runs;
    for (size_t at = part.find("<a:r>"); at != std::string::npos; at = part.find("<a:r>", at + 1)) {
        const std::string run = part.substr(at, part.find("</a:r>", at) - at);
        const size_t t = run.find("<a:t>");
        const std::string text = t == std::string::npos ? "" : run.substr(t + 5, run.find("</a:t>", t) - t - 5);
        const size_t color = run.find("<a:srgbClr val=\"");
        const bool outlined = run.find("<a:ln") != std::string::npos;
        const std::string paint = run.find("<a:noFill/>") != std::string::npos && !outlined ? "none"
                                  : color == std::string::npos            ? "?"
                                                                          : run.substr(color + 16, 6);
        // A translucent run's opacity follows its colour.
        const size_t alpha = run.find("<a:alpha val=\"");
        runs.push_back(text + ":" + paint + (alpha == std::string::npos ? "" : "@" + run.substr(alpha + 14, run.find('"', alpha + 14) - alpha - 14)) +
                       (outlined ? " outlined" : ""));
    }
    return runs;
}

std::string shadingPattern(const char* c0, const char* c1) {
    return format("<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 612 0] "
                  "/Function << /FunctionType 2 /Domain [0 1] /C0 [%s] /C1 [%s] /N 1 >> /Extend [true true] >> >>",
                  c0, c1);
}

}  // namespace

// The colour text is seen in: a pattern paints it in its own colour where the text stands (the
// text was black), text the page does not paint (invisible, or clip only) is kept unseen, as
// on the page, searchable but without a fill (it stood in black over the scan it was laid over),
// and translucent text keeps its opacity (a watermark at a twentieth of its strength stood black
// across the slide).
TEST(KXPPTXPDFExporter, TextShowsInTheColourThePagePaintsItIn) {
    const std::string patterns = std::string("<< ") + kFonts + " /Pattern << /Red " + shadingPattern("1 0 0", "1 0 0") +
                                 " >> /ExtGState << /Half << /ca 0.5 >> /Faint << /ca 0.07 /CA 0.2 >> >> >>";
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        {"filled with a red gradient", "/Pattern cs /Red scn " + shown(72, 700, 0, "Title"), {"Title:ff0000"}},
        {"stroked with it only", "0 g /Pattern CS /Red SCN 1 Tr " + shown(72, 700, 0, "Outline"), {"Outline:ff0000 outlined"}},
        {"invisible over a scan", "3 Tr " + shown(72, 700, 0, "Scanned"), {"Scanned:none"}},
        {"adding to the clip only", "7 Tr " + shown(72, 700, 0, "Clipping"), {"Clipping:none"}},
        {"filled and added to the clip", "0 0 1 rg 4 Tr " + shown(72, 700, 0, "Shown"), {"Shown:0000ff"}},
        {"a watermark at half strength, then opaque text", "q /Half gs " + shown(72, 400, 45, "Draft") + "Q " +
             shown(72, 700, 0, "Body"), {"Draft:000000@50000", "Body:000000"}},
        {"filled at a fourteenth", "/Faint gs " + shown(72, 700, 0, "Sandbox"), {"Sandbox:000000@7000"}},
        {"stroked only at a fifth", "/Faint gs 1 0 0 RG 1 Tr " + shown(72, 700, 0, "Outline"), {"Outline:ff0000@20000 outlined"}},
    };
    for (const Case& c : cases) {
        kx::test::PDFBuilder pdf;
        pdf.addPage(c.content, patterns);
        EXPECT_EQ(runsOf(slidePartOf(pdf.build())), c.runs) << c.what;
    }
}

// Where the page sets every letter wider or narrower than the reader's face, the spacing stays
// within what still reads as a word: letters spread no further apart than 0.08 of their type
// (further apart, a text read off the slide parted "Wideset" into letters), and squeezed by no
// more than a quarter of their mean width (closer, they ran into one another).
TEST(KXPPTXPDFExporter, LettersSetWiderOrNarrowerThanTheReadersFaceStillReadAsWords) {
    const struct {
        int width;  // of every glyph of the page's font, thousandths of its size
        int least, most;  // of the spacing written, hundredths of a point
    } cases[] = {{900, 1, 112}, {300, -200, -1}};  // Helvetica's letters here: a mean 0.56 of their size at most
    for (const auto& c : cases) {
        std::string widths;
        for (int code = 32; code <= 126; ++code) widths += std::to_string(c.width) + " ";
        kx::test::PDFBuilder pdf;
        pdf.addPage("BT /F1 14 Tf 40 700 Td (Wideset letters) Tj ET\n",
                    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 "
                    "/Widths [" + widths + "] >> >> >>");
        const std::string part = slidePartOf(pdf.build());
        const size_t at = part.find(" spc=\"");
        ASSERT_NE(at, std::string::npos) << c.width << ": " << part;
        const int spc = std::stoi(part.substr(at + 6));
        EXPECT_GE(spc, c.least) << c.width;
        EXPECT_LE(spc, c.most) << c.width;
    }
}

// A run of East Asian writing stands as long on the slide as on the page. The standard fonts have
// no widths for its characters: the reader sets ideographs, kana, hangul and full-width forms a
// full em wide and half-width forms half of one, in any face, and the quotation marks among them
// as wide. Not measured, such runs were never
// spaced, and a line the page sets tighter than an em a character ran over its column's rule.
TEST(KXPPTXPDFExporter, ARunOfEastAsianWritingReachesAsFarAsOnThePage) {
    const struct {
        const char* what;
        const char* face;        // the font's name, which gives the face the slide names
        const char* characters;  // codes 1, 2, ... map to these
        int width;               // of each glyph on the page, thousandths of its size
        int spc;                 // the spacing written, hundredths of a point
    } cases[] = {
        // 8 characters, 10 points: the page sets 64 points, the reader 80.
        {"ideographs set at four fifths of an em", "Arial", "数字拟人品互动性", 800, -200},
        // 7 characters: the page's 73.5 points, the reader's 70.
        {"full-width forms and kana a little wider than an em", "SimHei", "ＡＢ，かなカナ", 1050, 50},
        // Half-width katakana: the page's 44 points, the reader's 40.
        {"half-width katakana", "SimHei", "ｱｲｳｴｵｶｷｸ", 550, 50},
        // "AB" as Helvetica sets them (6.67 points each), six ideographs at 0.9 of an em: the page's
        // 67.34 points, the reader's 73.34.
        {"Latin letters and ideographs in one run", "Arial", "AB数字拟人品互", 0, -75},
        // Quotation marks among ideographs are set an em wide as they are: 10 characters, the page's
        // 90 points, the reader's 100 (taken as the face's, 86.67).
        {"quotation marks among ideographs", "Arial", "“风光火储氢”一体化", 900, -100},
    };
    for (const auto& c : cases) {
        const std::u16string text = kx::utf8ToUtf16(c.characters);
        std::string widths, codes;
        for (std::size_t k = 0; k < text.size(); ++k) {
            const int width = c.width > 0 ? c.width : text[k] < 0x80 ? 667 : 900;
            widths += format("%d %d %d ", static_cast<int>(k + 1), static_cast<int>(k + 1), width);
            codes += format("%04X", static_cast<unsigned>(k + 1));
        }
        std::string map = format("%d beginbfchar\n", static_cast<int>(text.size()));
        for (std::size_t k = 0; k < text.size(); ++k)
            map += format("<%04X> <%04X>\n", static_cast<unsigned>(k + 1), static_cast<unsigned>(text[k]));
        kx::test::PDFBuilder pdf;
        const int descriptor =
            pdf.add(format("<< /Type /FontDescriptor /FontName /%s /Flags 32 /FontBBox [0 -200 1000 800] /ItalicAngle 0 "
                           "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>", c.face));
        const int cidFont = pdf.add(format("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /%s /CIDSystemInfo "
                                           "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                                           "/FontDescriptor %d 0 R /W [%s] >>", c.face, descriptor, widths.c_str()));
        const int toUnicode = pdf.addStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                                                "/CMapName /Codes def\n1 begincodespacerange <0000> <FFFF> endcodespacerange\n" +
                                                    map + "endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end");
        const int font = pdf.add(format("<< /Type /Font /Subtype /Type0 /BaseFont /%s /Encoding /Identity-H "
                                        "/DescendantFonts [%d 0 R] /ToUnicode %d 0 R >>", c.face, cidFont, toUnicode));
        pdf.addPage("BT /F1 10 Tf 72 700 Td <" + codes + "> Tj ET\n", format("<< /Font << /F1 %d 0 R >> >>", font));
        const std::string part = slidePartOf(pdf.build());
        ASSERT_NE(part.find("<a:t>" + std::string(c.characters) + "</a:t>"), std::string::npos) << c.what << ": " << part;
        const size_t at = part.find(" spc=\"");
        ASSERT_NE(at, std::string::npos) << c.what << ": " << part;
        EXPECT_NEAR(std::stoi(part.substr(at + 6)), c.spc, 2) << c.what;
    }
}

// An accent drawn as a glyph of its own over a letter, before it (as TeX draws "\"o") or after it,
// is the letter's combining mark: "Börsch" came out as "B¨" in one box and "orsch" in the next.
// An accent that stands over no letter stays a character of its own.
TEST(KXPPTXPDFExporter, AnAccentDrawnApartJoinsItsLetter) {
    // Times: "B" 6.67 points at 10, "o" 5, "A" 7.22, the dieresis 3.33, "say" 13.33.
    const struct {
        const char* what;
        std::string content;
        std::vector<std::string> runs;
    } cases[] = {
        {"the accent before its letter",
         "1 0 0 1 72 700 Tm (B) Tj 1 0 0 1 79.5 700 Tm (\\250) Tj 1 0 0 1 78.67 700 Tm (orsch) Tj",
         {"Bo\xCC\x88rsch:000000"}},
        {"the accent after its letter", "1 0 0 1 72 700 Tm (Bo) Tj 1 0 0 1 79.5 700 Tm (\\250) Tj 1 0 0 1 83.67 700 Tm (rsch) Tj",
         {"Bo\xCC\x88rsch:000000"}},
        {"a raised accent over a capital", "1 0 0 1 73.95 702.3 Tm (\\250) Tj 1 0 0 1 72 700 Tm (Arger) Tj",
         {"A\xCC\x88rger:000000"}},
        {"an accent beside a word", "1 0 0 1 72 700 Tm (say) Tj 1 0 0 1 88 700 Tm (\\250) Tj", {"say \xC2\xA8:000000"}},
    };
    for (const auto& c : cases) {
        kx::test::PDFBuilder pdf;
        pdf.addPage("BT /F5 10 Tf " + c.content + " ET\n",
                    "<< /Font << /F5 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >> >> >>");
        EXPECT_EQ(runsOf(slidePartOf(pdf.build())), c.runs) << c.what;
    }
}

// Text names the face presentation programs know for its font, so that they set it in that face's
// widths: the PDF's own PostScript name is known to none, and the text came out in the reader's
// default face, a wide sans serif that ran out of its box and off the slide ("TimesNewRomanPSMT"
// for a report's body text). The name is read from the PDF's font alone, whatever fonts the
// machine has: a font installed here (the Liberation and DejaVu faces) or not, or a replacement
// installed or not (Consolas, Arial Unicode MS), writes the same name on every machine.
TEST(KXPPTXPDFExporter, TextNamesTheFaceReadersKnowForItsFont) {
    const struct {
        const char* baseFont;
        int flags;  // of its font descriptor; -1: none
        const char* typeface;
    } cases[] = {
        {"TimesNewRomanPSMT", -1, "Times New Roman"},
        {"Arial-BoldMT", -1, "Arial"},
        {"CourierNewPSMT", -1, "Courier New"},
        {"ABCDEF+TimesNewRomanPS-ItalicMT", -1, "Times New Roman"},
        // Installed here: the face the list names for it, not the installed one's.
        {"LiberationSerif", -1, "Times New Roman"},
        {"LiberationMono-Bold", -1, "Courier New"},
        {"DejaVuSans-Bold", 32, "Arial"},
        {"DejaVuSansMono", 1 | 32, "Consolas"},
        // Neither it nor its replacement is installed here: the kind of face its descriptor says.
        {"LetterGothicStd", 1 | 32, "Consolas"},
        {"GaramondPremrPro", 2 | 32, "Times New Roman"},
        {"FrutigerLTStd-Roman", 32, "Arial"},
    };
    for (const auto& c : cases) {
        kx::test::PDFBuilder pdf;
        const std::string descriptor =
            c.flags < 0 ? std::string()
                        : format(" /FontDescriptor << /Type /FontDescriptor /FontName /%s /Flags %d /FontBBox [0 -200 1000 900] "
                                 "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>",
                                 c.baseFont, c.flags);
        pdf.addPage("BT /F9 12 Tf 72 700 Td (Body) Tj ET\n",
                    format("<< /Font << /F9 << /Type /Font /Subtype /TrueType /BaseFont /%s%s >> >> >>", c.baseFont,
                           descriptor.c_str()));
        const std::string part = slidePartOf(pdf.build());
        ASSERT_EQ(runsOf(part), std::vector<std::string>{"Body:000000"}) << c.baseFont;
        const size_t at = part.find("<a:latin typeface=\"");
        ASSERT_NE(at, std::string::npos) << c.baseFont;
        EXPECT_EQ(part.substr(at + 19, part.find('"', at + 19) - at - 19), c.typeface) << c.baseFont;
    }
}

// What the clip hides is not on the slide: a glyph wholly outside it is left out (one partly
// outside stays whole), and a path it cuts is a picture of the part it shows. A stamp's "PDF file"
// clipped to a circle around "file" showed whole, and a line through the stamp ran out of it
// across the page.
TEST(KXPPTXPDFExporter, WhatTheClipHidesIsNotOnTheSlide) {
    const std::string circle = kx::test::circlePath(165, 710, 22);
    struct Case {
        const char* what;
        std::string content;
        std::string want;
    };
    const Case cases[] = {
        // At 32 points "PDF " runs from 72 to 145 and "file" on to 186.
        {"a circle around the second word", "q " + circle + " W n BT /F1 32 Tf 72 700 Td (PDF file) Tj ET Q",
         "box 0 at 145,67: [m0 (file)]"},
        {"a clip away from the text", "q 300 300 100 100 re W n " + shown(72, 700, 0, "Away") + "Q", ""},
        // The clip ends in the "v" (90 to 96) of "Halved": its "ed" is left out.
        {"a clip that cuts a letter", "q 72 690 20 30 re W n " + shown(72, 700, 0, "Halved") + "Q",
         "box 0 at 72,83: [m0 (Halv)]"},
        // The line runs from 40 to 300 across the circle, which lets 143 to 187 of it show; the
        // picture is as tall as the line is wide, and a point more for its edges.
        {"a line the circle cuts", "q " + circle + " W n 2 w 40 710 m 300 710 l S Q", "picture rId2 143,80 44x4 (88x8 px)"},
        {"a line within the circle", "q " + circle + " W n 2 w 150 710 m 180 710 l S Q",
         "freeform 150.0,81.0 30.0x2.0 w2.0 stroked"},
        // A frame drawn on its clip's edge (a form's border on its box) reaches half its width past
        // the clip: it stays a shape, where it became a picture.
        {"a frame on its clip's edge", "q 100 100 100 100 re W n 4 w 100 100 100 100 re S Q",
         "freeform 100.0,592.0 100.0x100.0 w4.0 stroked"},
    };
    for (const Case& c : cases) EXPECT_EQ(joined(slideOf(c.content)), c.want) << c.what;
}

// What the page draws later stands in front of what it drew before, but for highlights: a
// shading drawn over the text of the box still open ends the box before its picture (the box
// stood after it, in front), and a highlight lies under the box of the words it marks, at its
// opacity (an opaque box after the text, hiding it).
TEST(KXPPTXPDFExporter, WhatIsDrawnLaterStandsInFrontButHighlightsLieUnder) {
    kx::test::PDFBuilder pdf;
    const int highlight = pdf.add(
        "<< /Type /Annot /Subtype /Highlight /Rect [72 596 112 612] /QuadPoints [72 612 112 612 72 596 112 596] "
        "/C [1 0.5 0] /CA 0.4 >>");
    const std::string resources =
        std::string("<< ") + kFonts +
        " /Shading << /Sh << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 612 0] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [1 1 0] /N 1 >> >> >> >>";
    pdf.addPage(shown(72, 700, 0, "Under") + "q 60 690 100 30 re W n /Sh sh Q " + shown(120, 700, 0, "Over") +
                    shown(72, 600, 0, "Marked"),
                resources, format("/MediaBox [0 0 612 792] /Annots [%d 0 R]", highlight));
    SlideReader reader;
    convert(reader, pdf.build(), kx::pathJoin(kx::test::tempDir(), "order.pptx"));
    ASSERT_EQ(reader.slides.size(), 1u);
    EXPECT_EQ(joined(reader.slides[0]),
              "box 0 at 72,83: [m0 (Under)]\n"
              "picture rId2 60,72 100x30 (200x60 px)\n"
              "box 0 at 120,83: [m0 (Over)]\n"
              "freeform 72.0,180.0 40.0x16.0 w1.0 filled\n"
              "box 0 at 72,183: [m0 (Marked)]");
    ASSERT_EQ(reader.slideParts.size(), 1u);
    const std::string part = reader.slideParts[0];
    // The highlight's orange at 40 %.
    const size_t orange = part.find("<a:srgbClr val=\"ff7f00\">");
    ASSERT_NE(orange, std::string::npos);
    const std::string alpha = "<a:alpha val=\"";
    const size_t at = part.find(alpha, orange);
    ASSERT_LT(at, part.find("</a:srgbClr>", orange));
    EXPECT_NEAR(std::atoi(part.c_str() + at + alpha.size()), 40000, 2);
}

// A label drawn first as a white halo and again in its colour reads once, in the colour of the
// copy painted last, also where the copy covers a part of the run it copies.
TEST(KXPPTXPDFExporter, OfTwoShowingsOfATextTheOnePaintedLastGivesItsColour) {
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        {"a white halo, then the label", "1 g " + shown(73, 699, 0, "LAC-BRETON") + "0.6 0.2 0.4 rg " + shown(72, 700, 0, "LAC-BRETON"),
         {"LAC-BRETON:993366"}},
        {"the label, then white over it", "0.6 0.2 0.4 rg " + shown(72, 700, 0, "LAC-BRETON") + "1 g " + shown(73, 699, 0, "LAC-BRETON"),
         {"LAC-BRETON:ffffff"}},
        {"a halo under a longer line, its first word drawn again",
         "1 g " + shown(72, 700, 0, "LAC BRETON") + "0.6 0.2 0.4 rg " + shown(72, 700, 0, "LAC"),
         {"LAC:993366", " BRETON:ffffff"}},
    };
    for (const Case& c : cases) EXPECT_EQ(runsOf(slidePartOf(page(c.content))), c.runs) << c.what;
}
