// What the page shows, the document shows: the colour text is painted in when a pattern paints
// it, text the page does not paint or its clip hides, text an opaque paint covers after it, the
// stacking of shapes against turned text drawn over them, the copy of a label the page shows when
// it draws the label twice, and annotations at their opacity, under the words they mark.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "docx/page/KXDocxPDFExporter.h"
#include "engine/KXPDFOptions.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/pdf/PDFDocument.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

namespace {

using kx::format;

const char* kFont = "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// The document part of the package written for `pdf`.
std::string documentOf(const std::string& pdf) {
    auto document = kx::PDFDocument::openFromMemory(pdf);
    EXPECT_TRUE(document);
    if (!document) return {};
    static int n = 0;
    const std::string out = kx::pathJoin(kx::test::tempDir(), "visibility" + std::to_string(++n) + ".docx");
    KXDocxPDFExporter exporter;
    exporter.setMoreOptions(std::make_shared<KXPDFOptions>());
    exporter.setNumberOfPagesToConvert(1);
    exporter.begainConvertPDF(out, document);
    EXPECT_TRUE(exporter.convertPDFPage(*document->page(1)));
    exporter.endConvertPDF(document);
    std::string xml;
    kx::test::runCommand("unzip -p '" + out + "' word/document.xml", &xml);
    return xml;
}

// One page of `content` over Helvetica as F1 and the resource entries `resources`.
std::string onePage(const std::string& content, const std::string& resources = "") {
    kx::test::PDFBuilder pdf;
    pdf.addPage(content, std::string("<< /Font << ") + kFont + " >> " + resources + " >>");
    return pdf.build();
}

std::string line(double x, double y, const std::string& text, double size = 12) {
    return format("BT /F1 %g Tf %g %g Td (%s) Tj ET\n", size, x, y, text.c_str());
}

// The text of every run of the part, in order.
std::string textOf(const std::string& xml) {
    std::string text;
    const std::regex t("<w:t(?: [^>]*)?>([^<]*)</w:t>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), t); it != std::sregex_iterator(); ++it)
        text += (*it)[1].str();
    return text;
}

bool holds(const std::string& xml, const std::string& word) { return textOf(xml).find(word) != std::string::npos; }

// The colour (w:color) of the run that holds `word`; empty when none does.
std::string colorOfRunWith(const std::string& xml, const std::string& word) {
    const std::regex run("<w:r>(.*?)</w:r>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), run); it != std::sregex_iterator(); ++it) {
        const std::string r = (*it)[1].str();
        if (textOf(r).find(word) == std::string::npos) continue;
        std::smatch m;
        if (std::regex_search(r, m, std::regex("<w:color w:val=\"([0-9A-F]{6})\"/>"))) return m[1].str();
    }
    return {};
}

// The shading (w:shd fill) of the run that holds `word`; empty when it has none.
std::string shadingOfRunWith(const std::string& xml, const std::string& word) {
    const std::regex run("<w:r>(.*?)</w:r>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), run); it != std::sregex_iterator(); ++it) {
        const std::string r = (*it)[1].str();
        if (textOf(r).find(word) == std::string::npos) continue;
        std::smatch m;
        if (std::regex_search(r, m, std::regex("<w:shd w:fill=\"([0-9A-F]{6})\""))) return m[1].str();
    }
    return {};
}

// The stacking value of the first shape filled with `fill` ("#FFFF00"), and of the first text box.
long long zIndexOfShapeFilled(const std::string& xml, const std::string& fill) {
    std::smatch m;
    if (!std::regex_search(xml, m, std::regex("<v:shape [^>]*z-index:(-?[0-9]+)[^>]*fillcolor=\"" + fill + "\"")))
        return 0;
    return std::atoll(m[1].str().c_str());
}

long long zIndexOfTextBox(const std::string& xml) {
    std::smatch m;
    if (!std::regex_search(xml, m, std::regex("<v:shape [^>]*type=\"#_x0000_t202\"[^>]*z-index:(-?[0-9]+)"))) return 0;
    return std::atoll(m[1].str().c_str());
}

int channel(const std::string& hex, int k) { return std::stoi(hex.substr(2 * static_cast<size_t>(k), 2), nullptr, 16); }

// A shading pattern of an axial gradient across x from `x0` to `x1`, from colour `c0` to `c1`.
std::string gradient(double x0, double x1, const char* c0, const char* c1) {
    return format("<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [%g 0 %g 0] "
                  "/Function << /FunctionType 2 /Domain [0 1] /C0 [%s] /C1 [%s] /N 1 >> /Extend [true true] >> >>",
                  x0, x1, c0, c1);
}

}  // namespace

// Text filled (or stroked) with a pattern takes the colour the pattern paints where the text
// stands; the pattern colour space has no colour of its own, and such text was written black.
TEST(KXDocxPDFExporterVisibility, TextPaintedWithAPatternTakesThePatternsColour) {
    struct Case {
        const char* what;
        std::string content;
        const char* word;
        int red, green, blue;
    };
    const Case cases[] = {
        {"filled and stroked with a red gradient (a title in bold)",
         "/Pattern cs /Red scn /Pattern CS /Red SCN 2 Tr " + line(72, 700, "Title"), "Title", 255, 0, 0},
        {"at the blue end of a gradient to green", "/Pattern cs /BlueToGreen scn " + line(72, 700, "Blue", 10), "Blue", 0, 0, 255},
        {"at the green end of it", "/Pattern cs /BlueToGreen scn " + line(440, 700, "Green", 10), "Green", 0, 255, 0},
        {"stroked only, with the pattern as the stroke", "0 g /Pattern CS /Red SCN 1 Tr " + line(72, 700, "Outline"),
         "Outline", 255, 0, 0},
        {"filled with a tiling pattern of green cells", "/Pattern cs /Cells scn " + line(72, 700, "Tiled"), "Tiled", 0, 128, 0},
    };
    for (const Case& c : cases) {
        kx::test::PDFBuilder pdf;
        const int cells = pdf.addStream(
            "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 /Resources << >>",
            "0 0.5 0 rg 0 0 4 4 re f");
        pdf.addPage(c.content, format("<< /Font << %s >> /Pattern << /Red %s /BlueToGreen %s /Cells %d 0 R >> >>", kFont,
                                      gradient(0, 612, "1 0 0", "1 0 0").c_str(),
                                      gradient(72, 472, "0 0 1", "0 1 0").c_str(), cells));
        const std::string xml = documentOf(pdf.build());
        // Along a gradient each letter has a colour of its own: the first letter's is looked at.
        const std::string color = colorOfRunWith(xml, std::string(1, c.word[0]));
        ASSERT_EQ(color.size(), 6u) << c.what << ": " << textOf(xml);
        EXPECT_NEAR(channel(color, 0), c.red, 24) << c.what << ": " << color;
        EXPECT_NEAR(channel(color, 1), c.green, 24) << c.what << ": " << color;
        EXPECT_NEAR(channel(color, 2), c.blue, 24) << c.what << ": " << color;
    }
}

// Text the page does not paint is not written: invisible text (the text layer over a scan) and
// text that only adds to the clip. Text painted and then added to the clip shows.
TEST(KXDocxPDFExporterVisibility, TextThePageDoesNotPaintIsNotWritten) {
    struct Case {
        int mode;
        bool shown;
    };
    const Case cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, true}, {6, true}, {7, false}};
    for (const Case& c : cases) {
        const std::string xml =
            documentOf(onePage(format("BT /F1 12 Tf 72 700 Td %d Tr (Moded) Tj 0 Tr 0 -20 Td (Plain) Tj ET", c.mode)));
        EXPECT_EQ(holds(xml, "Moded"), c.shown) << "render mode " << c.mode;
        EXPECT_TRUE(holds(xml, "Plain")) << "render mode " << c.mode;
    }
}

// A glyph whose box lies wholly outside the clip is not written; one the clip cuts is written
// whole. A stamp's "PDF file" clipped to a circle around "file" was written whole.
TEST(KXDocxPDFExporterVisibility, TextWhollyOutsideItsClipIsNotWritten) {
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> shown, hidden;
    };
    const Case cases[] = {
        {"a clip away from the text", "q 300 300 100 100 re W n " + line(72, 700, "Away") + "Q " + line(72, 600, "Free"),
         {"Free"}, {"Away"}},
        // At 32 points "PDF " runs from 72 to 145 and "file" on to 186.
        {"a circle around the second word", "q " + kx::test::circlePath(165, 710, 22) + " W n " +
                                                line(72, 700, "PDF file", 32) + "Q",
         {"file"}, {"PDF"}},
        // "Halved" at 12 points: the clip ends in the "v" (90 to 96) and leaves "ed" out.
        {"a clip that cuts a letter", "q 72 690 20 30 re W n " + line(72, 700, "Halved") + "Q", {"Halv"}, {"Halve"}},
        {"the hole of a ring clipped even-odd",
         "q 50 650 300 100 re 60 690 100 30 re W* n " + line(72, 700, "Hole") + line(200, 660, "Ring") + "Q",
         {"Ring"}, {"Hole"}},
    };
    for (const Case& c : cases) {
        const std::string xml = documentOf(onePage(c.content));
        for (const std::string& w : c.shown) EXPECT_TRUE(holds(xml, w)) << c.what << ": " << w << " in " << textOf(xml);
        for (const std::string& w : c.hidden) EXPECT_FALSE(holds(xml, w)) << c.what << ": " << w << " in " << textOf(xml);
    }
}

// Text wholly covered by an opaque paint drawn after it is hidden: a running head drawn, covered
// by its bar and drawn anew read "EXECUTIVE APPENDIX SUMMARY A". A paint that lets the text show
// (translucent, multiplied, clipped off it, or covering only part of it) hides nothing.
TEST(KXDocxPDFExporterVisibility, TextUnderALaterOpaquePaintIsHidden) {
    const std::string covered = "1 g " + line(72, 700, "Covered") + "0 g ";
    const std::string bar = "60 690 200 30 re f\n";
    struct Case {
        const char* what;
        std::string content;
        bool hidden;
    };
    const Case cases[] = {
        {"a grey bar painted over it", covered + "0.5 g " + bar, true},
        {"a white box painted over it", "0.9 0.9 1 rg 40 680 300 60 re f " + covered + "1 g " + bar, true},
        {"a bar at half opacity", covered + "/Half gs 0.5 g " + bar, false},
        {"a bar that multiplies", covered + "/Multiply gs 0.5 g " + bar, false},
        {"a bar over its upper half only", covered + "0.5 g 60 706 200 30 re f", false},
        {"a bar clipped away from it", covered + "q 60 715 200 10 re W n 0.5 g " + bar + "Q", false},
        {"a bar painted before it", "0.5 g " + bar + covered, false},
        {"an opaque picture drawn over it", covered + "q 200 0 0 30 60 690 cm /Grey Do Q", true},
        {"a picture with a soft mask drawn over it", covered + "q 200 0 0 30 60 690 cm /Masked Do Q", false},
        // A figure's white ground reaching far out of its box (a figure page placed whole).
        {"a form's ground reaching out of its box", covered + "q 1 0 0 1 400 400 cm /Ground Do Q", false},
        {"a form's ground within its box", covered + "q 1 0 0 1 50 680 cm /Ground Do Q", true},
    };
    for (const Case& c : cases) {
        kx::test::PDFBuilder pdf;
        const int mask = pdf.addStream(
            "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
            "/Filter /ASCIIHexDecode",
            "FF00>");
        const int grey = pdf.addStream(
            "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
            "/Filter /ASCIIHexDecode",
            "808080808080>");
        const int masked = pdf.addStream(format("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB "
                                                "/BitsPerComponent 8 /Filter /ASCIIHexDecode /SMask %d 0 R",
                                                mask),
                                         "808080808080>");
        const int ground = pdf.addStream("/Type /XObject /Subtype /Form /BBox [0 0 250 50]",
                                         "1 g -1000 -1000 3000 3000 re f 0 0 1 rg 10 10 20 20 re f");
        pdf.addPage(c.content + "\n" + line(72, 600, "Shown"),
                    format("<< /Font << %s >> /ExtGState << /Half << /ca 0.5 >> /Multiply << /BM /Multiply >> >> "
                           "/XObject << /Grey %d 0 R /Masked %d 0 R /Ground %d 0 R >> >>",
                           kFont, grey, masked, ground));
        const std::string xml = documentOf(pdf.build());
        EXPECT_EQ(holds(xml, "Covered"), !c.hidden) << c.what << ": " << textOf(xml);
        EXPECT_TRUE(holds(xml, "Shown")) << c.what << ": " << textOf(xml);
    }
}

// What the page draws later stands in front: a fill painted before a turned text box that is
// drawn over it stays behind the box, and one painted after the box stands in front of it. The
// box was taken to stand where its record starts, not where its text runs (up the page from
// there), and the fill before it came in front of it.
TEST(KXDocxPDFExporterVisibility, AFillStandsBehindTheTurnedTextDrawnOverIt) {
    // Turned a quarter counter-clockwise, the text runs up the page from (300, 500).
    const std::string turned = "BT /F1 12 Tf 0 1 -1 0 300 500 Tm (Sample Vertical Text From Bottom) Tj ET\n";
    const std::string yellow = "1 1 0 rg 288 560 15 60 re f 0 g\n";
    const std::string behind = documentOf(onePage(yellow + turned + line(72, 300, "Body")));
    EXPECT_LT(zIndexOfShapeFilled(behind, "#FFFF00"), 0);
    EXPECT_GT(zIndexOfTextBox(behind), 0);
    const std::string before = documentOf(onePage(turned + yellow + line(72, 300, "Body")));
    EXPECT_GT(zIndexOfShapeFilled(before, "#FFFF00"), zIndexOfTextBox(before));
}

// The fills (w:shd) of the table cells of the part, in order.
std::vector<std::string> cellFillsOf(const std::string& xml) {
    std::vector<std::string> fills;
    const std::regex cell("<w:tcPr>(.*?)</w:tcPr>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), cell); it != std::sregex_iterator(); ++it) {
        std::smatch m;
        const std::string p = (*it)[1].str();
        if (std::regex_search(p, m, std::regex("<w:shd w:fill=\"([0-9A-F]{6})\""))) fills.push_back(m[1].str());
    }
    return fills;
}

// A form's grey box drawn with a point written twice over (its first corner again, or a corner
// drawn to itself) shades the cell it fills, as one drawn as a plain rectangle does: the repeated
// point hid the rectangle, the cell took no shading from it, and the box was lost from the form.
TEST(KXDocxPDFExporterVisibility, ABoxDrawnWithAPointRepeatedShadesItsCell) {
    // Three rows of three ruled cells; the grey box fills the middle of the last column.
    std::string rules = "0 G 0.5 w ";
    for (double y : {700.0, 676.0, 652.0, 628.0}) rules += format("72 %g m 472 %g l S ", y, y);
    for (double x : {72.0, 272.0, 432.0, 472.0}) rules += format("%g 628 m %g 700 l S ", x, x);
    struct Case {
        const char* what;
        const char* box;
    };
    const Case cases[] = {
        {"a plain rectangle", "432 652 40 24 re"},
        {"its first corner twice", "432 652 m 432 652 l 472 652 l 472 676 l 432 676 l 432 652 l h"},
        {"a corner drawn to itself", "432 652 m 472 652 l 472 652 l 472 676 l 432 676 l h"},
    };
    for (const Case& c : cases) {
        const std::string box = std::string(c.box) + " ";
        const std::string content = "q " + box + "W n 0.7 g " + box + "f Q " + rules + line(80, 682, "Wages", 9) +
                                    line(80, 658, "Taxable interest", 9) + line(80, 634, "Dividends", 9);
        const std::string xml = documentOf(onePage(content));
        EXPECT_EQ(cellFillsOf(xml), std::vector<std::string>{"B2B2B2"}) << c.what;
        EXPECT_TRUE(holds(xml, "Taxable interest")) << c.what;
    }
}

// A dot, a path of nothing but lines that go nowhere stroked with round caps (a list's bullet, the
// dot of a dotted rule), is the disc its caps paint, as wide as its line, in its stroke's colour:
// such lines are dropped from a path only where it draws more than them, as a box drawn with a
// point written twice over does. Butt and projecting caps paint nothing, as on the page. (A path
// of no length had no box, and the dot was dropped.)
TEST(KXDocxPDFExporterVisibility, ADotOfLinesThatGoNowhereIsThePaintOfItsCaps) {
    const struct {
        const char* what;
        const char* dot;
        int caps;
        bool kept;
    } cases[] = {
        {"a line to its own point", "300 400 m 300 400 l", 1, true},
        {"two lines to it", "300 400 m 300 400 l 300 400 l", 1, true},
        {"a line to it, closed", "300 400 m 300 400 l h", 1, true},
        {"under projecting caps", "300 400 m 300 400 l", 2, false},
        {"under butt caps", "300 400 m 300 400 l", 0, false},
    };
    for (const auto& c : cases) {
        const std::string xml = documentOf(
            onePage(line(72, 700, "A list of one item") + format("q %d J 0 0 1 RG 8 w %s S Q", c.caps, c.dot)));
        std::smatch m;
        const bool found = std::regex_search(xml, m, std::regex("<v:shape [^>]*margin-left:([0-9.]+)pt;margin-top:([0-9.]+)pt;"
                                                                "width:([0-9.]+)pt;height:([0-9.]+)pt;[^>]*>"));
        ASSERT_EQ(found, c.kept) << c.what;
        if (!found) continue;
        EXPECT_EQ(m[1].str() + "," + m[2].str() + " " + m[3].str() + "x" + m[4].str(), "296.00,388.00 8.00x8.00") << c.what;
        EXPECT_NE(m[0].str().find("fillcolor=\"#0000FF\""), std::string::npos) << c.what << "\n" << m[0].str();
        EXPECT_NE(m[0].str().find("stroked=\"f\""), std::string::npos) << c.what << "\n" << m[0].str();
    }
}

// A dotted rule stroked as one path, a dot to each sub-path that goes nowhere, is one shape of the
// dots its caps paint, filled in the stroke's colour at its opacity: discs under round caps,
// nothing under projecting or butt caps, as on the page. The dots of a path that draws a line as
// well are a shape beside the line, which stays as it was. (A shape of lines that go nowhere
// showed nothing, and the dotted rule was gone.)
TEST(KXDocxPDFExporterVisibility, TheDotsOfADottedRuleAreThePaintOfTheirCaps) {
    const struct {
        const char* what;
        const char* path;
        int caps;
        int dots;      // dots in the filled shape (none: no such shape)
        bool curved;   // discs, drawn with curves, or squares
        int lines;     // stroked shapes of lines
    } cases[] = {
        {"three dots under round caps", "200 400 m 200 400 l 260 400 m 260 400 l 320 400 m 320 400 l", 1, 3, true, 0},
        {"three points closed on themselves", "200 400 m h 260 400 m h 320 400 m h", 1, 3, true, 0},
        {"three dots under projecting caps", "200 400 m 200 400 l 260 400 m 260 400 l 320 400 m 320 400 l", 2, 0, false, 0},
        {"three dots under butt caps", "200 400 m 200 400 l 260 400 m 260 400 l 320 400 m 320 400 l", 0, 0, false, 0},
        {"a rule and two dots after it", "100 400 m 180 400 l 200 400 m 200 400 l 260 400 m 260 400 l", 1, 2, true, 1},
        {"a rule and dots under butt caps", "100 400 m 180 400 l 200 400 m 200 400 l 260 400 m 260 400 l", 0, 0, false, 1},
    };
    for (const auto& c : cases) {
        const std::string xml = documentOf(onePage(line(72, 700, "A dotted rule") +
                                                   format("q %d J 0 0 1 RG /Half gs 4 w %s S Q", c.caps, c.path),
                                                   "/ExtGState << /Half << /CA 0.5 >> >>"));
        int dotShapes = 0, lineShapes = 0;
        const std::regex shape("<v:shape id=\"[^\"]*\"[^>]* path=\"([^\"]*)\"[^>]*>(.*?)</v:shape>");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), shape); it != std::sregex_iterator(); ++it) {
            const std::string whole = (*it)[0].str(), path = (*it)[1].str();
            if (whole.find("stroked=\"t\"") != std::string::npos) {
                ++lineShapes;
                EXPECT_NE(whole.find("strokecolor=\"#0000FF\""), std::string::npos) << c.what << "\n" << whole;
                continue;
            }
            ++dotShapes;
            EXPECT_NE(whole.find("filled=\"t\""), std::string::npos) << c.what << "\n" << whole;
            EXPECT_NE(whole.find("fillcolor=\"#0000FF\""), std::string::npos) << c.what << "\n" << whole;
            EXPECT_NE(whole.find("opacity=\"32896f\""), std::string::npos) << c.what << "\n" << whole;
            EXPECT_EQ(std::count(path.begin(), path.end(), 'm'), c.dots) << c.what << "\n" << path;
            EXPECT_EQ(std::count(path.begin(), path.end(), 'x'), c.dots) << c.what << "\n" << path;
            EXPECT_EQ(path.find('c') != std::string::npos, c.curved) << c.what << "\n" << path;
        }
        EXPECT_EQ(dotShapes, c.dots ? 1 : 0) << c.what << "\n" << xml;
        EXPECT_EQ(lineShapes, c.lines) << c.what;
    }
}

// A shape painted before the text written over it in a table's cell stands behind that text, as
// one under the page's own text does; one painted after it stands in front. A table stood where its
// first rule was drawn, the shape came in front of the cell's text, and a form's white title on a
// coloured oval could not be seen.
TEST(KXDocxPDFExporterVisibility, AShapeStandsBehindTheCellTextDrawnOverIt) {
    // A ruled table of two rows of two cells; the oval lies in the first cell.
    std::string rules = "0 G 0.5 w ";
    for (double y : {700.0, 660.0, 620.0}) rules += format("72 %g m 472 %g l S ", y, y);
    for (double x : {72.0, 200.0, 472.0}) rules += format("%g 620 m %g 700 l S ", x, x);
    const std::string oval = "0.6 0.2 0.4 rg " + kx::test::circlePath(110, 680, 15) + " f 0 g ";
    const std::string title = "1 g " + line(90, 676, "cerfa") + "0 g ";
    const std::string cells = line(210, 676, "DEMANDE") + line(80, 636, "NOM") + line(210, 636, "PRENOM");
    struct Case {
        const char* what;
        std::string content;
        bool behind;
    };
    const Case cases[] = {
        {"oval, then its title", rules + oval + title + cells, true},
        {"title, then the oval over it", rules + title + oval + cells, false},
    };
    for (const Case& c : cases) {
        const std::string xml = documentOf(onePage(c.content));
        ASSERT_NE(xml.find("<w:tbl>"), std::string::npos) << c.what;
        const long long z = zIndexOfShapeFilled(xml, "#993366");
        ASSERT_NE(z, 0) << c.what << ": no oval";
        EXPECT_EQ(z < 0, c.behind) << c.what << ": z-index " << z;
    }
}

// A cell's fill that the page paints a shape over, inside the cell, stands under the shape: the
// cell's shading stands over every shape behind the text, and a list of headlines lost the red
// disc of each numbered row drawn on a grey band (only its white digit showed). A fill that nothing
// is painted over stays the cell's shading.
TEST(KXDocxPDFExporterVisibility, AShapePaintedOverACellsFillStandsOverIt) {
    // A ruled table of two rows of two cells; the grey fill and the disc lie in the first cell.
    std::string rules = "0 G 0.5 w ";
    for (double y : {700.0, 660.0, 620.0}) rules += format("72 %g m 472 %g l S ", y, y);
    for (double x : {72.0, 200.0, 472.0}) rules += format("%g 620 m %g 700 l S ", x, x);
    const std::string grey = "0.95 g 72 660 128 40 re f 0 g ";
    const std::string disc = "1 0 0 rg " + kx::test::circlePath(110, 680, 15) + " f 0 g ";
    const std::string digit = "1 g " + line(106, 676, "1") + "0 g ";
    const std::string cells = line(140, 676, "EU") + line(210, 676, "Windfall") + line(80, 636, "PM") +
                              line(210, 636, "Watchdog");
    struct Case {
        const char* what;
        std::string content;
        bool shaded;  // the first cell keeps the grey as its shading
    };
    const Case cases[] = {
        {"a disc painted over the grey", grey + rules + disc + digit + cells, false},
        {"the grey alone", grey + rules + cells, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string xml = documentOf(onePage(c.content));
        ASSERT_NE(xml.find("<w:tbl>"), std::string::npos);
        const std::vector<std::string> fills = cellFillsOf(xml);
        EXPECT_EQ(std::count(fills.begin(), fills.end(), "F2F2F2"), c.shaded ? 1 : 0);
        if (c.shaded) continue;
        const long long greyZ = zIndexOfShapeFilled(xml, "#F2F2F2"), discZ = zIndexOfShapeFilled(xml, "#FF0000");
        ASSERT_NE(greyZ, 0) << "no grey shape";
        ASSERT_NE(discZ, 0) << "no disc";
        EXPECT_LT(greyZ, discZ);
        EXPECT_TRUE(holds(xml, "Windfall"));
    }
}

// The visible borders of the table cells and tables of the part, as "style colour" ("single 000000").
std::vector<std::string> bordersOf(const std::string& xml) {
    std::vector<std::string> borders;
    const std::regex side("<w:(?:top|left|bottom|right|insideH|insideV) w:val=\"([a-zA-Z]+)\"[^>]*w:color=\"([0-9A-F]{6})\"");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), side); it != std::sregex_iterator(); ++it)
        if ((*it)[1].str() != "nil" && (*it)[1].str() != "none") borders.push_back((*it)[1].str() + " " + (*it)[2].str());
    return borders;
}

// A table's rules drawn twice at the same places, first in faint grey dashes and then in solid
// black lines over them (as a plot draws its grid), are the black lines the page shows: the lines
// painted first gave the borders, and the grid of the figure came out as faint dashes.
TEST(KXDocxPDFExporterVisibility, RulesPaintedOverOthersAtTheirPlaceGiveTheBorders) {
    std::string dashes = "0.85 G 0.4 w [3 3] 0 d ", solid = "0 G 0.4 w [] 0 d ";
    for (double y : {700.0, 660.0, 620.0}) {
        dashes += format("72 %g m 472 %g l S ", y, y);
        solid += format("72 %g m 472 %g l S ", y, y);
    }
    for (double x : {72.0, 272.0, 472.0}) {
        dashes += format("%g 620 m %g 700 l S ", x, x);
        solid += format("%g 620 m %g 700 l S ", x, x);
    }
    const std::string cells = line(80, 676, "Zone") + line(280, 676, "Flooded") + line(80, 636, "Lake") +
                              line(280, 636, "Water");
    struct Case {
        const char* what;
        std::string content;
        std::string border;
    };
    const Case cases[] = {
        {"solid lines over the dashes", dashes + solid + cells, "single 000000"},
        {"the dashes alone", dashes + cells, "dashed D8D8D8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string xml = documentOf(onePage(c.content));
        ASSERT_NE(xml.find("<w:tbl>"), std::string::npos);
        const std::vector<std::string> borders = bordersOf(xml);
        ASSERT_FALSE(borders.empty());
        for (const std::string& border : borders) EXPECT_EQ(border, c.border);
    }
}

// The paths of a crowded page drawn into pictures stand as the page paints them against its
// pictures: the lines painted over a picture stand over it, those under it under it. A figure's
// lines, some painted before a shaded face and its grid over it, went into one picture that stood
// where the first line stood, and the face hid its grid.
TEST(KXDocxPDFExporterVisibility, LinesDrawnIntoPicturesStandOverThePicturePaintedUnderThem) {
    // Crossing slanted lines (no table's rules), forty of them after the face, one or none before.
    std::string grid = "0 G 0.5 w ";
    for (int i = 0; i < 20; ++i) {
        grid += format("%d 400 m %d 600 l S ", 100 + 10 * i, 120 + 10 * i);
        grid += format("100 %d m 300 %d l S ", 405 + 10 * i, 395 + 10 * i);
    }
    const std::string face = "q 200 0 0 200 100 400 cm /Face Do Q ";
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"a line under the face, the grid over it", "0 G 1 w 90 390 m 310 610 l S " + face + grid},
        {"the grid alone over the face", face + grid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kx::test::PDFBuilder pdf;
        const int image = pdf.addStream(
            "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
            "/Filter /ASCIIHexDecode",
            "BFBFBF7F7F7F>");
        pdf.addPage(c.content + line(72, 300, "Figure"),
                    format("<< /Font << %s >> /XObject << /Face %d 0 R >> >>", kFont, image));
        const std::string xml = documentOf(pdf.build());
        long long faceZ = 0, topLines = 0;
        bool lines = false;
        const std::regex picture("<v:shape [^>]*z-index:(-?[0-9]+);[^>]*><v:imagedata [^>]*o:title=\"([^\"]*)\"");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), picture); it != std::sregex_iterator(); ++it) {
            const long long z = std::atoll((*it)[1].str().c_str());
            if ((*it)[2].str().find("ShapesImage") == std::string::npos) {
                faceZ = z;
            } else {
                topLines = lines ? std::max(topLines, z) : z;
                lines = true;
            }
        }
        ASSERT_NE(faceZ, 0) << "no face";
        ASSERT_TRUE(lines) << "no picture of the lines";
        EXPECT_GT(topLines, faceZ);
    }
}

// A table drawn on a white box over a picture (a map's legend) keeps the box's white in its cells:
// white was taken for the paper whenever no other fill lay under the table, and the picture showed
// through the table.
TEST(KXDocxPDFExporterVisibility, ATableOnAWhiteBoxOverAPictureKeepsItsWhite) {
    std::string rules = "0 G 0.5 w ";
    for (double y : {700.0, 676.0, 652.0}) rules += format("100 %g m 400 %g l S ", y, y);
    for (double x : {100.0, 250.0, 400.0}) rules += format("%g 652 m %g 700 l S ", x, x);
    const std::string texts = line(110, 682, "Zone", 9) + line(260, 682, "Flooded", 9) + line(110, 658, "Lake", 9) +
                              line(260, 658, "Water", 9);
    const std::string box = "1 g 90 640 320 70 re f 0 g ";
    struct Case {
        const char* what;
        std::string under;
        bool white;  // every cell shaded white (the box's edges rule cells of their own)
    };
    const Case cases[] = {
        {"over a picture", "q 500 0 0 400 50 400 cm /Map Do Q ", true},
        {"on the paper", "", false},
    };
    for (const Case& c : cases) {
        kx::test::PDFBuilder pdf;
        const int map = pdf.addStream(
            "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
            "/Filter /ASCIIHexDecode",
            "3366FF3366FF>");
        pdf.addPage(c.under + box + rules + texts + line(72, 300, "Legend"),
                    format("<< /Font << %s >> /XObject << /Map %d 0 R >> >>", kFont, map));
        const std::string xml = documentOf(pdf.build());
        ASSERT_NE(xml.find("<w:tbl>"), std::string::npos) << c.what;
        const std::vector<std::string> fills = cellFillsOf(xml);
        size_t cells = 0;
        for (size_t at = xml.find("<w:tc>"); at != std::string::npos; at = xml.find("<w:tc>", at + 1)) ++cells;
        EXPECT_EQ(fills, c.white ? std::vector<std::string>(cells, "FFFFFF") : std::vector<std::string>{}) << c.what;
    }
}

// A label drawn first as a white halo and again in its colour (a map's place names) reads once,
// in the colour of the copy painted last: the copy kept was the first, and the labels were white.
TEST(KXDocxPDFExporterVisibility, OfTwoShowingsOfATextTheOnePaintedLastGivesItsColour) {
    struct Case {
        const char* what;
        std::string content;
        const char* color;
    };
    const Case cases[] = {
        {"a white halo, then the label", "1 g " + line(73, 699, "LAC-BRETON") + "0.6 0.2 0.4 rg " + line(72, 700, "LAC-BRETON"),
         "993366"},
        {"the label, then white over it", "0.6 0.2 0.4 rg " + line(72, 700, "LAC-BRETON") + "1 g " + line(73, 699, "LAC-BRETON"),
         "FFFFFF"},
    };
    for (const Case& c : cases) {
        const std::string xml = documentOf(onePage(c.content));
        EXPECT_EQ(textOf(xml), "LAC-BRETON") << c.what;
        EXPECT_EQ(colorOfRunWith(xml, "LAC-BRETON"), c.color) << c.what;
    }
}

// An annotation keeps its opacity and a highlight lies under the words it marks: a highlight at
// 40 % became the words' background at full strength, and a square whose appearance multiplies
// stood in front of the paragraph under it.
TEST(KXDocxPDFExporterVisibility, AnnotationsKeepTheirOpacityUnderTheWordsTheyMark) {
    kx::test::PDFBuilder pdf;
    const int appearance = pdf.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 200 30] /Resources << /ExtGState << /M << /BM /Multiply >> >> >>",
        "/M gs 1 1 0 rg 0 0 200 30 re f");
    const int highlight = pdf.add(
        "<< /Type /Annot /Subtype /Highlight /Rect [72 596 112 612] /QuadPoints [72 612 112 612 72 596 112 596] "
        "/C [1 0.5 0] /CA 0.4 >>");
    const int square = pdf.add(format("<< /Type /Annot /Subtype /Square /Rect [60 690 260 720] /C [1 1 0] /AP << /N %d 0 R >> >>",
                                      appearance));
    pdf.addPage(line(72, 700, "Squared") + line(72, 600, "Marked"), std::string("<< /Font << ") + kFont + " >> >>",
                format("/MediaBox [0 0 612 792] /Annots [%d 0 R %d 0 R]", highlight, square));
    const std::string xml = documentOf(pdf.build());
    // Orange at 40 % over white paper.
    EXPECT_EQ(shadingOfRunWith(xml, "Marked"), "FFCC99");
    EXPECT_TRUE(holds(xml, "Squared"));
    EXPECT_LT(zIndexOfShapeFilled(xml, "#FFFF00"), 0);
}

// A paint that lies under the text (multiplied over the page, or an annotation's) is read first,
// before the page's first string: it took that string's place in the reading order and stood
// between its first letter and the rest, and a title "SAMPLE" was written as "S" and "AMPLE",
// each set to its own width, which a reader took for two words.
TEST(KXDocxPDFExporterVisibility, APaintUnderTheTextLeavesThePagesFirstWordWhole) {
    struct Case {
        const char* name;
        std::string content;
        std::string annotation;  // the page's one annotation, if any
        bool shape;              // whether the paint stays a shape (a highlight shades the run)
    };
    const std::string word = "BT /F1 12 Tf 72 700 Td (SAMPLE) Tj ET\n";
    const std::vector<Case> cases = {
        {"page fill multiplied", word + "/M gs 1 0.75 0.6 rg 70 696 60 14 re f\n", "", true},
        {"square annotation multiplied", word,
         "<< /Type /Annot /Subtype /Square /Rect [70 696 130 710] /C [1 0.75 0.6] /AP << /N APPEARANCE >> >>", true},
        {"highlight annotation", word,
         "<< /Type /Annot /Subtype /Highlight /Rect [70 696 130 712] /QuadPoints [70 712 130 712 70 696 130 696] "
         "/C [1 0.75 0.6] >>",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx::test::PDFBuilder pdf;
        const std::string resources =
            std::string("<< /Font << ") + kFont + " >> /ExtGState << /M << /BM /Multiply >> >> >>";
        std::string page = "/MediaBox [0 0 612 792]";
        if (!c.annotation.empty()) {
            const int appearance = pdf.addStream(
                "/Type /XObject /Subtype /Form /BBox [0 0 60 14] "
                "/Resources << /ExtGState << /M << /BM /Multiply >> >> >>",
                "/M gs 1 0.75 0.6 rg 0 0 60 14 re f");
            std::string annotation = c.annotation;
            if (const size_t at = annotation.find("APPEARANCE"); at != std::string::npos)
                annotation.replace(at, 10, format("%d 0 R", appearance));
            page += format(" /Annots [%d 0 R]", pdf.add(annotation));
        }
        pdf.addPage(c.content, resources, page);
        const std::string xml = documentOf(pdf.build());
        if (c.shape) {
            EXPECT_LT(zIndexOfShapeFilled(xml, "#FFBF99"), 0);
        }
        EXPECT_TRUE(std::regex_search(xml, std::regex("<w:t(?: [^>]*)?>SAMPLE</w:t>"))) << textOf(xml);
    }
}
