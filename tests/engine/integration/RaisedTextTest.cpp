// Text raised or lowered on its line in smaller type (an exponent, a subscript) keeps its raise in
// every format that writes runs: a document's run property (w:position, or a superscript or
// subscript), a slide run's baseline, an HTML span's vertical-align, RTF's \up and \dn. Written on
// the line, "10⁹ s⁻¹" read as "10₉ s₋₁".

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "engine/EngineHarness.h"
#include "exporters/ExporterTable.h"
#include "platform/FileSystem.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

namespace {

// Lines of Times at 9.96 points with, set at 6.97 points where the text before them ends, the
// exponents "9" and "-1" raised 3.61 points and the index "2" lowered 2.04 points, one text object
// of a column as a paper's page sets them.
std::string raisedTextPage() {
    kx::test::PDFBuilder b;
    const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    b.addPage("BT /F1 1 Tf 9.9626 0 0 9.9626 320 376.4 Tm 1.15 TL (The rates of a short pulse are very high and) Tj\n"
              "T* [(strain)-294.1(rates)-294.9(\\()-.4(up)-294.1(to)-294.1(10)]TJ\n"
              "6.9738 0 0 6.9738 395.196 368.553 Tm (9) Tj\n"
              "9.9626 0 0 9.9626 401.955 364.9441 Tm (s) Tj\n"
              "6.9738 0 0 6.9738 405.834 368.553 Tm (-1) Tj\n"
              "9.9626 0 0 9.9626 414.2 364.9441 Tm (of water, H) Tj\n"
              "6.9738 0 0 6.9738 461.8 362.9 Tm (2) Tj\n"
              "9.9626 0 0 9.9626 465.3 364.9441 Tm (O.) Tj\n"
              "9.9626 0 0 9.9626 320 353.5 Tm (and the lines go on below them.) Tj ET\n",
              "<< /Font << /F1 " + std::to_string(font) + " 0 R >> >>");
    return b.build();
}

std::string partOf(const std::string& package, const std::string& part) {
    std::string xml;
    EXPECT_EQ(kx::test::runCommand("unzip -p '" + package + "' " + part, &xml), 0) << part;
    return xml;
}

// The inside of the run (element `runTag`, its text in `textTag`) whose text is `text` with no
// more than blanks around it; empty when there is none.
std::string propertiesOfRun(const std::string& xml, const std::string& runTag, const std::string& textTag,
                            const std::string& text) {
    const std::regex run("<" + runTag + ">([\\s\\S]*?)</" + runTag + ">");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), run); it != std::sregex_iterator(); ++it) {
        const std::string inner = (*it)[1];
        std::smatch shown;
        if (!std::regex_search(inner, shown, std::regex("<" + textTag + "[^>]*>([^<]*)</" + textTag + ">"))) continue;
        std::string shownText = shown[1];
        shownText.erase(0, shownText.find_first_not_of(' '));
        shownText.erase(shownText.find_last_not_of(' ') + 1);
        if (shownText == text) return inner;
    }
    return {};
}

}  // namespace

TEST(RaisedText, EveryFormatKeepsTheRaiseOfARunOnItsLine) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    const std::string pdf = kx::test::writeTemp("raised.pdf", raisedTextPage());
    kx::installExporters();
    auto convert = [&](const std::string& type) {
        const std::string out = kx::pathJoin(kx::test::tempDir(), "raised." + type);
        const auto run = kx::test::runConversion(pdf, kx::test::everyPage(pdf), type, out);
        EXPECT_TRUE(run.ended && !run.error()) << type;
        return out;
    };
    struct Expected {
        std::string text;
        double raise;  // points, raised (positive) or lowered
        int halfPoints;
    };
    const Expected raised[] = {{"9", 3.609, 7}, {"-1", 3.609, 7}, {"2", -2.044, -4}};

    // The document: each raised run says how far it stands off the line, and the line's own text
    // stands on it.
    const std::string document = partOf(convert("docx"), "word/document.xml");
    for (const Expected& e : raised) {
        const std::string r = propertiesOfRun(document, "w:r", "w:t", e.text);
        ASSERT_FALSE(r.empty()) << e.text << " in\n" << document;
        std::smatch position;
        ASSERT_TRUE(std::regex_search(r, position, std::regex("<w:position w:val=\"(-?[0-9]+)\"/>"))) << e.text << ": " << r;
        EXPECT_NEAR(std::stoi(position[1]), e.halfPoints, 1) << e.text;
    }
    EXPECT_EQ(document.find("<w:position w:val=\"0\""), std::string::npos);
    const std::string line = propertiesOfRun(document, "w:r", "w:t", "10");
    ASSERT_FALSE(line.empty()) << document;
    EXPECT_EQ(line.find("w:position"), std::string::npos) << line;

    // The slide: the raised run is set in the line's size, raised by its share of it.
    const std::string slide = partOf(convert("pptx"), "ppt/slides/slide1.xml");
    for (const Expected& e : raised) {
        const std::string r = propertiesOfRun(slide, "a:r", "a:t", e.text);
        ASSERT_FALSE(r.empty()) << e.text << " in\n" << slide;
        std::smatch baseline;
        ASSERT_TRUE(std::regex_search(r, baseline, std::regex("baseline=\"(-?[0-9]+)\""))) << e.text << ": " << r;
        EXPECT_NEAR(std::stoi(baseline[1]), e.raise / 9.9626 * 100000, 500) << e.text;
        EXPECT_NE(r.find("sz=\"996\""), std::string::npos) << r;
    }

    // HTML: the span's class raises it, in the pixels its size is given in (1.2 a point).
    const std::string html = kx::readFile(convert("html")).value_or("");
    for (const Expected& e : raised) {
        std::smatch span;
        ASSERT_TRUE(std::regex_search(html, span, std::regex("<span class=\"(s[0-9]+)\">" + std::regex_replace(e.text, std::regex("-"), "\\-") + " ?</span>")))
            << e.text << " in\n" << html;
        std::smatch style;
        ASSERT_TRUE(std::regex_search(html, style, std::regex("\\." + std::string(span[1]) + " \\{[^}]*vertical-align: (-?[0-9.]+)px;")))
            << e.text;
        EXPECT_NEAR(std::stod(style[1]), e.raise * 1.2, 0.1) << e.text;
    }

    // RTF: \up or \dn before the run, \up0 after it.
    const std::string rtf = kx::readFile(convert("rtf")).value_or("");
    for (const Expected& e : raised) {
        const std::string word = e.halfPoints > 0 ? "\\\\up" + std::to_string(e.halfPoints) : "\\\\dn" + std::to_string(-e.halfPoints);
        EXPECT_TRUE(std::regex_search(rtf, std::regex(word + " [^ ]*?" + e.text))) << e.text << " in\n" << rtf;
    }
    EXPECT_TRUE(std::regex_search(rtf, std::regex("\\\\up0 s"))) << rtf;
}
