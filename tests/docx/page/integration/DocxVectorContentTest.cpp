// Painted paths through whole DOCX conversions: rules, boxes, curves, dashed and coloured strokes
// become VML shapes at their places; lines under and through text and boxes behind it become its
// underline, strike-through and highlight, a rule a little lower under larger type its underline; a white page background is not kept; colours of every
// colour space arrive in RGB; paths under a soft mask stay; each shape follows its own type;
// and LibreOffice shows the result like the source.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/EngineHarness.h"
#include "engine/KXDocuvane.h"
#include "exporters/ExporterTable.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/pdf/PDFDocument.h"
#include "support/ICCFixtures.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

namespace {

const std::string kCourier = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>";

// A page of shapes on a white background: a rule, a stroked and a filled box, a curve, a dashed
// and a thick coloured stroke.
std::string shapesContent() {
    return "1 1 1 rg 0 0 612 792 re f\n"
           "0 0 0 RG 1 w 72 700 m 540 700 l S\n"
           "0 0 1 RG 2 w 72 560 200 100 re S\n"
           "0 1 0 rg 320 560 200 100 re f\n"
           "1 0 0 RG 1.5 w 150 400 m 150 455 195 500 250 500 c 305 500 350 455 350 400 c S\n"
           "[6 3] 0 d 0 0 0 RG 1 w 72 300 m 540 300 l S [] 0 d\n"
           "1 0 1 RG 4 w 72 250 m 540 250 l S\n";
}

// Courier 12 (7.2 points a character): an underlined, a struck and a highlighted line of text.
std::string decoratedTextContent() {
    return "1 1 1 rg 0 0 612 792 re f\n"
           "0 g BT /F1 12 Tf 72 700 Td (Underlined words) Tj ET\n"
           "0 G 0.6 w 72 699.5 m 187.2 699.5 l S\n"
           "BT /F1 12 Tf 72 650 Td (Struck words here) Tj ET\n"
           "0.6 w 72 653.5 m 194.4 653.5 l S\n"
           "1 1 0 rg 71.5 596 116.2 16 re f\n"
           "0 g BT /F1 12 Tf 72 600 Td (Highlighted text) Tj ET\n";
}

std::string writeFixture(const std::string& name, const std::vector<std::pair<std::string, std::string>>& pages,
                         kx::test::PDFBuilder builder = {}) {
    for (const auto& [content, resources] : pages) builder.addPage(content, resources);
    return kx::test::writeTemp(name, builder.build());
}

struct Conversion {
    std::optional<KXError> error;
    std::string path;
    std::string document;  // word/document.xml
};

Conversion convert(const std::string& pdf, const std::string& name) {
    kx::installExporters();
    const std::string out = kx::pathJoin(kx::test::tempDir(), name + ".docx");
    kx::removeAll(out);
    const auto run =
        kx::test::runConversion(pdf, kx::test::everyPage(pdf), "docx", out, nullptr, std::chrono::seconds(120));
    EXPECT_TRUE(run.ended);
    Conversion c;
    c.path = out;
    c.error = run.error();
    kx::test::runCommand("unzip -p '" + out + "' word/document.xml", &c.document);
    return c;
}

void expectValid(const std::string& package) {
    std::optional<std::string> validator = kx::test::sharedTool("ooxml-validate");
    if (!validator || !kx::test::haveCommand("xmllint")) return;
    std::string report;
    EXPECT_EQ(kx::test::runCommand(*validator + " '" + package + "'", &report), 0) << report;
}

std::vector<std::string> all(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.push_back(it->size() > 1 ? (*it)[1].str() : it->str());
    return found;
}

// The w:r element that shows the text.
std::string runHolding(const std::string& xml, const std::string& text) {
    const size_t at = xml.find(text);
    if (at == std::string::npos) return {};
    const size_t begin = xml.rfind("<w:r>", at), end = xml.find("</w:r>", at);
    return begin == std::string::npos || end == std::string::npos ? std::string() : xml.substr(begin, end - begin);
}

// The VML shape of which the style starts at that place.
bool hasShapeAt(const std::string& xml, double left, double top) {
    return xml.find(kx::format("margin-left:%0.2fpt;margin-top:%0.2fpt;", left, top)) != std::string::npos;
}

}  // namespace

TEST(DocxVectorContent, ShapesAreVMLShapesAtTheirPlaces) {
    const Conversion c = convert(writeFixture("vector-shapes.pdf", {{shapesContent(), "<< >>"}}), "vector-shapes");
    ASSERT_FALSE(c.error) << c.error->failureReason;
    expectValid(c.path);
    const std::string& xml = c.document;
    EXPECT_EQ(all(xml, "<v:shape ").size(), 6u) << "rule, two boxes, curve, dashed and thick strokes";
    // The rule from (72, 92) to (540, 92) in display space, 1 point wide: its shape's box is the
    // band the stroke covers, no wider.
    EXPECT_TRUE(hasShapeAt(xml, 72, 91.5)) << xml;
    EXPECT_NE(xml.find("path=\"m1440,1840l10800,1840e\""), std::string::npos);
    // The stroked box (72, 132, 200, 100) and the filled one (320, 132, 200, 100).
    EXPECT_TRUE(hasShapeAt(xml, 72, 132));
    EXPECT_NE(xml.find("filled=\"t\" fillcolor=\"#00FF00\""), std::string::npos);
    EXPECT_NE(xml.find("strokeweight=\"2.00pt\" strokecolor=\"#0000FF\""), std::string::npos);
    // The curve keeps its curves (in the shape and its type); the dash is a dash; the thick stroke
    // has its colour and width.
    EXPECT_EQ(all(xml, "path=\"m3000,7840c[0-9,]+c[0-9,]+e\"").size(), 2u);
    EXPECT_NE(xml.find("dashstyle=\"longdash\""), std::string::npos);
    EXPECT_NE(xml.find("strokeweight=\"4.00pt\" strokecolor=\"#FF00FF\""), std::string::npos);
    // The white background is the page's, not a shape.
    EXPECT_EQ(xml.find("fillcolor=\"#FFFFFF\""), std::string::npos);
}

TEST(DocxVectorContent, LinesAndBoxesAroundTextBecomeItsRunProperties) {
    const Conversion c =
        convert(writeFixture("decorated-text.pdf", {{decoratedTextContent(), kCourier}}), "decorated-text");
    ASSERT_FALSE(c.error) << c.error->failureReason;
    expectValid(c.path);
    const std::string& xml = c.document;
    EXPECT_EQ(all(xml, "<v:shape ").size(), 0u) << "the lines and the box are taken into the text";
    // Each property belongs to the run of its words.
    EXPECT_NE(runHolding(xml, "Underlined").find("<w:u w:val=\"single\""), std::string::npos);
    EXPECT_NE(runHolding(xml, "Struck").find("<w:strike w:val=\"true\"/>"), std::string::npos);
    EXPECT_NE(runHolding(xml, "Highlighted").find("<w:highlight w:val=\"yellow\"/>"), std::string::npos);
    EXPECT_EQ(runHolding(xml, "Highlighted").find("<w:u "), std::string::npos) << "each only where its path was";
    EXPECT_EQ(runHolding(xml, "Struck").find("<w:u "), std::string::npos);
    EXPECT_EQ(runHolding(xml, "Underlined").find("<w:strike"), std::string::npos);
}

// A word processor sets the underline of its words as a filled rule a little under the baseline,
// lower the larger the type (1.2 points under 11-point type, 1.08 under 9.6-point). Taken for a
// shape it stays at its place on the page while the words flow a little lower, and the rule runs
// through them. Within 15 % of the size down and no thicker than an eighth of it, the rule is the
// words' underline; a point down it is one whatever its thickness.
TEST(DocxVectorContent, ARuleUnderTheWordsWithinAFractionOfTheirSizeIsTheirUnderline) {
    struct Case {
        const char* what;
        double size, depth, thickness;  // of the type; of the rule's top under the baseline; of the rule
        bool underline;
    };
    const Case cases[] = {
        {"1.2 under 11.04-point type, 0.72 thick", 11.04, 1.2, 0.72, true},
        {"1.08 under 9.6-point type, 0.96 thick", 9.6, 1.08, 0.96, true},
        {"14.6 % of the size down", 12, 1.75, 0.6, true},
        {"15.4 % of the size down", 12, 1.85, 0.6, false},
        {"12.1 % of the size thick", 12, 1.5, 1.45, true},
        {"12.9 % of the size thick", 12, 1.5, 1.55, false},
        {"a point down, as thick as a fifth of the size", 6, 0.9, 1.2, true},
        {"a quarter of the size down", 12, 3, 0.6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Courier: 0.6 of the size a character; the rule as long as the words.
        const double width = 16 * 0.6 * c.size;
        const std::string content = kx::format(
            "1 1 1 rg 0 0 612 792 re f\n0 g BT /F1 %g Tf 72 700 Td (Underlined words) Tj ET\n"
            "72 %.3f %.3f %.3f re f\n",
            c.size, 700 - c.depth - c.thickness, width, c.thickness);
        const Conversion conversion =
            convert(writeFixture("rule-under-words.pdf", {{content, kCourier}}), "rule-under-words");
        ASSERT_FALSE(conversion.error) << conversion.error->failureReason;
        const std::string& xml = conversion.document;
        EXPECT_EQ(runHolding(xml, "Underlined").find("<w:u w:val=\"single\"") != std::string::npos, c.underline);
        EXPECT_EQ(all(xml, "<v:shape ").size(), c.underline ? 0u : 1u) << "the rule is the underline or a shape";
    }
}

// A word processor draws the rule above the footnotes through a row of blanks: a filled rule 0.6
// thick, 2.9 points over the baseline of 12-point spaces, as long as they are. There it is no
// strike-through: a word processor draws none over blanks that end a paragraph, and the rule was
// lost. Over words, the same rule is still their strike-through.
TEST(DocxVectorContent, TheRuleThroughARowOfBlanksAboveTheFootnotesStaysARule) {
    struct Case {
        const char* what;
        const char* row;  // 20 Courier characters of 12 points: 144 points
        bool struck;
    };
    const Case cases[] = {
        {"spaces", "                    ", false},
        {"words", "Struck words in a row", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string content = kx::format(
            "1 1 1 rg 0 0 612 792 re f\n0 g BT /F1 12 Tf 72 700 Td (The body text of the page.) Tj ET\n"
            "BT /F1 12 Tf 72 140 Td (%s) Tj ET\n72 142.6 144 0.6 re f\n"
            "BT /F1 9 Tf 72 120 Td (1 The first footnote.) Tj ET\n",
            c.row);
        const Conversion conversion =
            convert(writeFixture("footnote-separator.pdf", {{content, kCourier}}), "footnote-separator");
        ASSERT_FALSE(conversion.error) << conversion.error->failureReason;
        const std::string& xml = conversion.document;
        EXPECT_EQ(xml.find("<w:strike") != std::string::npos, c.struck);
        const std::vector<std::string> shapes = all(xml, "<v:shape [^>]*style=\"([^\"]*)\"");
        if (c.struck) {
            EXPECT_EQ(shapes.size(), 0u);
            continue;
        }
        // The rule at its place: from x 72, 144 long, 16 points above the top of the note's
        // letters (792 - 143.2 down on the page), written with the note.
        ASSERT_EQ(shapes.size(), 1u) << xml;
        EXPECT_NE(shapes[0].find("margin-left:72.00pt;margin-top:-16.00pt;width:144.00pt;"), std::string::npos)
            << shapes[0];
        EXPECT_NE(shapes[0].find("mso-position-vertical-relative:paragraph"), std::string::npos) << shapes[0];
        const size_t at = xml.find("<v:shape id=\"WS_");
        EXPECT_NE(xml.substr(at, xml.find("</w:p>", at) - at).find("footnote"), std::string::npos);
    }
}

// A rule that stands alone beside text (the rule above the footnotes or over a page's foot, a dash
// drawn as a bar between two words) is written in the paragraph nearest it and placed against
// that paragraph's top: when a stand-in face sets the text higher or lower than the page, the rule
// keeps its place beside the words instead of running through them. A rule that meets another
// path is part of a drawing, and one far from all text stands alone on the page: both stay at
// their places on the page. So does a rule across the columns of a page under its head: held by
// the first paragraph of a later column, it was laid out at the foot of the column before.
TEST(DocxVectorContent, ALoneRuleMovesWithTheParagraphItStandsBeside) {
    struct Case {
        const char* what;
        std::string drawing;  // drawn after a line of body text at the top of the page
        const char* words;    // the paragraph the rule goes with; empty: the page holds it
        double above, below;  // how far above and below the paragraph's top it stands
        bool columns = false;  // the drawing sets the page in three columns
    };
    // Three columns of twenty lines under a rule across all three.
    std::string columns = "72 640 468 0.5 re f\n";
    for (int column = 0; column < 3; ++column)
        for (int line = 0; line < 20; ++line)
            columns += kx::format("BT /F1 9 Tf %d %d Td (Column %d, line %02d of it) Tj ET\n", 72 + 170 * column,
                                  624 - 14 * line, column + 1, line + 1);
    const Case cases[] = {
        {"the rule above the footnotes",
         "72 150 144 0.6 re f\nBT /F1 9 Tf 72 140 Td (1 The first footnote.) Tj ET\n", "footnote", 12, 0},
        {"a dash drawn as a bar between two words",
         "BT /F1 9 Tf 72 60 Td (24 IMAGES) Tj ET\n124 62.5 5 0.8 re f\nBT /F1 9 Tf 132 60 Td (No 189) Tj ET\n",
         "IMAGES", 0, 9},
        {"a rule that meets a frame's side",
         "72 150 144 0.6 re f\n0.6 w 216.3 100 m 216.3 150.6 l S\nBT /F1 9 Tf 72 140 Td (1 The first footnote.) Tj ET\n",
         "", 0, 0},
        {"a rule far from all text", "72 400 144 0.6 re f\n", "", 0, 0},
        {"a rule across three columns", columns, "", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string content =
            std::string("1 1 1 rg 0 0 612 792 re f\n0 g BT /F1 12 Tf 72 700 Td (The body text of the page.) Tj ET\n") +
            c.drawing;
        const Conversion conversion =
            convert(writeFixture("lone-rule.pdf", {{content, kCourier}}), "lone-rule");
        ASSERT_FALSE(conversion.error) << conversion.error->failureReason;
        const std::string& xml = conversion.document;
        if (c.columns) {
            EXPECT_NE(xml.find("<w:cols w:num=\"3\""), std::string::npos) << "a section of three columns";
        }
        const size_t at = xml.find("<v:shape id=\"WS_");
        ASSERT_NE(at, std::string::npos) << xml;
        const std::string style = all(xml.substr(at), "style=\"([^\"]*)\"").front();
        // The paragraph that holds the rule.
        const size_t begin = xml.rfind("<w:p>", at), end = xml.find("</w:p>", at);
        ASSERT_NE(begin, std::string::npos);
        const std::string paragraph = xml.substr(begin, end - begin);
        if (*c.words) {
            EXPECT_NE(paragraph.find(c.words), std::string::npos) << "written in the paragraph it goes with";
            EXPECT_NE(style.find("mso-position-vertical-relative:paragraph"), std::string::npos) << style;
            // Beside the words' top as on the page, not at its place on the page.
            const double top = std::stod(all(style, "margin-top:(-?[0-9.]+)pt").front());
            EXPECT_GE(top, -c.above) << style;
            EXPECT_LE(top, c.below) << style;
        } else {
            EXPECT_NE(style.find("mso-position-vertical-relative:page"), std::string::npos) << style;
        }
    }
}

TEST(DocxVectorContent, ColoursOfEveryColourSpaceArriveInRGB) {
    kx::test::PDFBuilder b;
    const int icc = b.addStream("/N 3", kx::test::iccRGBProfile(2.2));
    const std::string resources = kx::format(
        "<< /ColorSpace << /ICC [/ICCBased %d 0 R] /Lab [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>]"
        " /Spot [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>] >> >>",
        icc);
    const std::string content = "2 w 0 1 1 0 K 72 700 m 540 700 l S\n"
                                "/ICC CS 1 0 0 SC 72 650 m 540 650 l S\n"
                                "/Lab CS 53.2 80.1 67.2 SC 72 600 m 540 600 l S\n"
                                "/Spot CS 1 SC 72 550 m 540 550 l S\n"
                                "/Spot cs 1 sc 72 400 200 50 re f\n";
    const Conversion c = convert(writeFixture("colour-spaces.pdf", {{content, resources}}, b), "colour-spaces");
    ASSERT_FALSE(c.error) << c.error->failureReason;
    auto expectRed = [](const std::vector<std::string>& colours) {
        for (const std::string& hex : colours) {
            SCOPED_TRACE(hex);
            const int r = std::stoi(hex.substr(0, 2), nullptr, 16), g = std::stoi(hex.substr(2, 2), nullptr, 16),
                      bl = std::stoi(hex.substr(4, 2), nullptr, 16);
            EXPECT_GT(r, 180) << "red, not black";
            EXPECT_LT(g, 90);
            EXPECT_LT(bl, 90);
        }
    };
    const std::vector<std::string> colours = all(c.document, "(?:strokecolor|fillcolor)=\"#([0-9A-F]{6})\"");
    ASSERT_EQ(colours.size(), 5u) << c.document;
    expectRed(colours);

    // A table ruled in CMYK red with a cell shaded in it (CMYK red is EC1B24): its borders and its
    // shading are red as well.
    std::string table = "0 1 1 0 k 100 600 150 40 re f\n0 1 1 0 K 1 w\n";
    for (int y : {680, 640, 600}) table += kx::format("100 %d m 400 %d l S\n", y, y);
    for (int x : {100, 250, 400}) table += kx::format("%d 600 m %d 680 l S\n", x, x);
    table += "0 g BT /F1 10 Tf 110 655 Td (Name) Tj ET BT /F1 10 Tf 260 655 Td (Amount) Tj ET\n"
             "BT /F1 10 Tf 110 615 Td (Total) Tj ET BT /F1 10 Tf 260 615 Td (1234) Tj ET\n";
    const Conversion t = convert(writeFixture("colour-table.pdf", {{table, kCourier}}), "colour-table");
    ASSERT_FALSE(t.error) << t.error->failureReason;
    ASSERT_NE(t.document.find("<w:tbl>"), std::string::npos) << t.document;
    const std::vector<std::string> borders =
        all(t.document, "<w:(?:top|left|bottom|right|insideH|insideV) w:val=\"single\"[^>]* w:color=\"([0-9A-F]{6})\"");
    ASSERT_FALSE(borders.empty()) << t.document;
    expectRed(borders);
    const std::vector<std::string> shading = all(t.document, "<w:shd w:fill=\"([0-9A-F]{6})\"");
    ASSERT_EQ(shading.size(), 1u) << t.document;
    expectRed(shading);
}

TEST(DocxVectorContent, PathsUnderASoftMaskAreKept) {
    kx::test::PDFBuilder b;
    const int group = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Group << /S /Transparency >>",
                                  "0.5 g 0 0 612 792 re f");
    const std::string resources = kx::format(
        "<< /ExtGState << /Luminous << /SMask << /S /Luminosity /G %d 0 R >> >>"
        " /Unusable << /SMask << /G %d 0 R >> >> >> >>",
        group, group);
    const std::string content = "q /Luminous gs 0 0 1 rg 100 600 80 50 re f Q\n"
                                "q /Unusable gs 1 0 0 rg 300 600 80 50 re f Q\n";
    const Conversion c = convert(writeFixture("soft-masked-paths.pdf", {{content, resources}}, b), "soft-masked-paths");
    ASSERT_FALSE(c.error) << c.error->failureReason;
    expectValid(c.path);
    EXPECT_TRUE(hasShapeAt(c.document, 99, 141)) << c.document;
    EXPECT_TRUE(hasShapeAt(c.document, 299, 141));
    EXPECT_EQ(all(c.document, "<v:shape ").size(), 2u) << "the mask's own painting is not on the page";
}

TEST(DocxVectorContent, EachShapeFollowsItsOwnType) {
    const Conversion c = convert(
        writeFixture("vector-pages.pdf", {{shapesContent(), "<< >>"}, {shapesContent(), "<< >>"}, {shapesContent(), "<< >>"}}),
        "vector-pages");
    ASSERT_FALSE(c.error) << c.error->failureReason;
    expectValid(c.path);
    // Every page numbers its shapes after their reading positions; each shape refers to the type
    // written just before it and repeats its coordinate space and path.
    const std::regex pair("<v:shapetype id=\"([^\"]+)\" (coordorigin=\"[^\"]+\" coordsize=\"[^\"]+\") o:spt=\"12\" "
                          "(path=\"[^\"]+\")><v:stroke joinstyle=\"miter\"/></v:shapetype>(<v:shape [^>]+>)");
    size_t shapes = 0;
    for (auto it = std::sregex_iterator(c.document.begin(), c.document.end(), pair); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        ++shapes;
        EXPECT_EQ(m[4].str().find("<v:shape id=\"WS_" + m[1].str() + "\" type=\"" + m[1].str() + "\" " + m[2].str() +
                                  " " + m[3].str()),
                  0u)
            << m[0];
    }
    EXPECT_EQ(shapes, 18u);
}

// The shapes page and the decorated text through LibreOffice: the round trip has as many pages as
// the source, and its page images look like the source's (SSIM of 40 dpi grey images, as the shared
// fidelity tool scores them).
TEST(DocxVectorContent, LibreOfficeShowsTheRoundTripLikeTheSource) {
    const std::optional<std::string> fidelity = kx::test::sharedTool("fidelity/docx_fidelity.py");
    if (!fidelity || !kx::test::haveCommand("soffice") || !kx::test::haveCommand("pdftoppm"))
        GTEST_SKIP() << "LibreOffice, pdftoppm or the fidelity tool is missing";
    struct Fixture {
        const char* name;
        std::string content, resources;
        double minimumSimilarity;
    };
    const std::vector<Fixture> fixtures = {
        {"vector-shapes", shapesContent(), "<< >>", 0.97},  // 0.92 with no shape at all
        {"decorated-text", decoratedTextContent(), kCourier, 0.98},
    };
    const std::string folder = kx::pathJoin(kx::test::tempDir(), "vector-roundtrip");
    kx::createDirectories(folder);
    for (const Fixture& f : fixtures) {
        kx::test::PDFBuilder b;
        b.addPage(f.content, f.resources);
        ASSERT_TRUE(kx::writeFile(kx::pathJoin(folder, std::string(f.name) + ".pdf"), b.build()));
    }
    const std::string program = kx::pathJoin(kx::test::binDir(), "KXDocuvane");
    std::string table;
    ASSERT_EQ(kx::test::runCommand("/usr/bin/python3 '" + *fidelity + "' -j 2 '" + program +
                                       " -i {in} -o {out} -f docx' '" + folder + "'",
                                   &table),
              0)
        << table;
    // file, seconds, src_pages, rt_pages, opens, valid, text_f1, order, visual, pages
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const std::smatch row = [&] {
            std::smatch m;
            std::regex_search(table, m,
                              std::regex(std::string("\n") + f.name +
                                         "\\.pdf\\t[^\\t]+\\t([0-9]+)\\t([0-9]+)\\t(\\w+)\\t(\\w+)\\t[^\\t]+\\t[^\\t]+\\t([0-9.]+)\\t"));
            return m;
        }();
        ASSERT_FALSE(row.empty()) << table;
        EXPECT_EQ(row[4].str(), "True") << "LibreOffice opens it";
        EXPECT_EQ(row[1].str(), row[2].str()) << "pages of the source and of the round trip";
        EXPECT_GE(std::stod(row[5].str()), f.minimumSimilarity) << table;
    }
}
