// Text whose font is not installed, set in the face that stands in for it, keeps the widths the page
// gives it: a typewriter face wider than its stand-in is spaced out to its place word by word, and
// a face narrower than its stand-in is narrowed alike in every word of it, long and short.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "engine/EngineHarness.h"
#include "exporters/ExporterTable.h"
#include "fonts/KXPDFFontUtilities.h"
#include "platform/FileSystem.h"
#include "platform/FontCatalog.h"
#include "platform/Format.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

namespace {

// The document part of the package the PDF converts to; empty when the conversion fails.
std::string convertedDocument(const std::string& stem, const std::string& pdf) {
    kx::installExporters();
    const std::string source = kx::test::writeTemp(stem + ".pdf", pdf);
    const std::string out = kx::pathJoin(kx::test::tempDir(), stem + ".docx");
    kx::removeAll(out);
    const auto run = kx::test::runConversion(source, kx::test::everyPage(source), "docx", out, nullptr,
                                             std::chrono::seconds(120));
    EXPECT_TRUE(run.ended);
    EXPECT_FALSE(run.error());
    std::string xml;
    kx::test::runCommand("unzip -p '" + out + "' word/document.xml", &xml);
    return xml;
}

// A written run: its text, its character spacing (twentieths of a point) and its horizontal scale
// (percent, 100 when it has none).
struct WrittenRun {
    std::string text, properties;
    int spacing = 0, scale = 100;
};

std::vector<WrittenRun> writtenRuns(const std::string& xml) {
    static const std::regex run("<w:r>(<w:rPr>(?:(?!</w:rPr>).)*</w:rPr>)?<w:t[^>]*>([^<]*)</w:t></w:r>"),
        spacing("<w:spacing w:val=\"(-?\\d+)\"/>"), scale("<w:w w:val=\"(\\d+)\"/>");
    std::vector<WrittenRun> runs;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), run); it != std::sregex_iterator(); ++it) {
        WrittenRun r{(*it)[2], (*it)[1]};
        std::smatch m;
        if (std::regex_search(r.properties, m, spacing)) r.spacing = std::stoi(m[1]);
        if (std::regex_search(r.properties, m, scale)) r.scale = std::stoi(m[1]);
        runs.push_back(std::move(r));
    }
    return runs;
}

// Two letters or more.
bool isWord(const std::string& text) { return std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; }) >= 2; }

const std::vector<std::string> kLines = {"TOTAL TO SCHEDULE K-1, LINE 23 OF THE PARTNERSHIP RETURN",
                                         "A NEW SCHEDULE K-3, PARTNER'S SHARE OF INCOME, IS INCLUDED",
                                         "WITH YOUR SCHEDULES OF IT AS IN THE YEAR BEFORE"};

}  // namespace

// A typewriter face that advances 0.72 of its size a character, not installed, set in Courier New
// (0.6): every word is spaced out by the 1.2 points a character it is wider at 10 points. The
// joined run of a word kept the spacing of its first letter only, every line came out about a
// sixth short, and a paragraph of it rewrapped under the boxes that black out its words.
TEST(DocxStandInWidths, ATypewriterFaceWiderThanItsStandInIsSpacedOutInEveryWord) {
    if (!kx::FontCatalog::findFont("LiberationMono")) GTEST_SKIP() << "Liberation Mono is not installed";
    kx::test::PDFBuilder pdf;
    std::string widths;
    for (int c = 32; c <= 126; ++c) widths += " 720";
    const int descriptor = pdf.add("<< /Type /FontDescriptor /FontName /Courier10Pitch /Flags 33 "
                                   "/FontBBox [0 -250 720 800] /ItalicAngle 0 /Ascent 800 /Descent -250 "
                                   "/CapHeight 600 /StemV 80 >>");
    const int font = pdf.add(kx::format("<< /Type /Font /Subtype /TrueType /BaseFont /Courier10Pitch /FirstChar 32 "
                                        "/LastChar 126 /Widths [%s] /FontDescriptor %d 0 R /Encoding /WinAnsiEncoding >>",
                                        widths.c_str(), descriptor));
    std::string content;
    for (size_t i = 0; i < kLines.size(); ++i)
        content += kx::format("BT /T 10 Tf 72 %d Td (%s) Tj ET\n", 700 - 12 * static_cast<int>(i), kLines[i].c_str());
    pdf.addPage(content, kx::format("<< /Font << /T %d 0 R >> >>", font));
    const std::vector<WrittenRun> runs = writtenRuns(convertedDocument("typewriter-face", pdf.build()));
    // A word takes the rounding of the runs before it and the blank's share of a gap it ends at:
    // a few twentieths either way.
    int words = 0, spacing = 0;
    for (const WrittenRun& r : runs) {
        if (!isWord(r.text) || r.properties.find("Courier New") == std::string::npos) continue;
        ++words;
        spacing += r.spacing;
        EXPECT_GE(r.spacing, 20) << r.text << ": " << r.properties;
        EXPECT_LE(r.spacing, 32) << r.text << ": " << r.properties;
        EXPECT_EQ(r.scale, 100) << r.text;
    }
    ASSERT_GE(words, 20);
    EXPECT_NEAR(static_cast<double>(spacing) / words, 24, 2);
}

// A narrow bold face, not installed, whose letters are 82 % as wide as those of the bold face that
// stands in for it: a call-out of short words and long ones set in it. Every word is narrowed alike
// by one horizontal scale, and spacing makes up only the little by which its own letters differ.
// Decided word by word, the short words ("By", "of", "in") were scaled to 78 % and looked light
// while the long ones were condensed by spacing until their letters touched.
TEST(DocxStandInWidths, ANarrowFaceIsNarrowedAlikeInEveryWord) {
    const std::string standIn = "Liberation Sans Bold";
    if (!kx::FontCatalog::findFont("LiberationSans-Bold")) GTEST_SKIP() << "Liberation Sans Bold is not installed";
    kx::test::PDFBuilder pdf;
    std::string widths;
    for (char16_t c = 32; c <= 126; ++c) {
        const double width = KXPDFFontUtilities::SystemFontNameWidthOfString(standIn, 1000, std::u16string(1, c));
        widths += kx::format(" %d", static_cast<int>(std::lround(0.82 * width)));
    }
    const int descriptor = pdf.add("<< /Type /FontDescriptor /FontName /LOZXDG+Helvetica-Narrow-Bold /Flags 262176 "
                                   "/FontBBox [-140 -230 900 960] /ItalicAngle 0 /Ascent 720 /Descent -210 "
                                   "/CapHeight 720 /StemV 140 >>");
    const int font = pdf.add(kx::format("<< /Type /Font /Subtype /Type1 /BaseFont /LOZXDG+Helvetica-Narrow-Bold "
                                        "/FirstChar 32 /LastChar 126 /Widths [%s] /FontDescriptor %d 0 R "
                                        "/Encoding /WinAnsiEncoding >>",
                                        widths.c_str(), descriptor));
    const std::vector<std::string> callOut = {"By 2006, a total of 27 states had accountability requirements that",
                                              "went beyond, or were used in addition to, what is required of these"};
    std::string content = "0 0.44 0.73 rg\n";
    for (size_t i = 0; i < callOut.size(); ++i)
        content += kx::format("BT /N 12 Tf 90 %d Td (%s) Tj ET\n", 700 - 14 * static_cast<int>(i), callOut[i].c_str());
    pdf.addPage(content, kx::format("<< /Font << /N %d 0 R >> >>", font));
    const std::vector<WrittenRun> runs = writtenRuns(convertedDocument("narrow-face", pdf.build()));
    std::vector<int> scales;
    for (const WrittenRun& r : runs) {
        if (r.text.find_first_not_of(' ') == std::string::npos) continue;
        scales.push_back(r.scale);
        // Half a point a character at most (the blank a word ends in takes a little of its
        // share with it), where condensing by spacing alone took 1.3 to 2 points.
        EXPECT_LE(std::abs(r.spacing), 10) << r.text << ": " << r.properties;
    }
    ASSERT_GE(scales.size(), 20u);
    for (int scale : scales) EXPECT_EQ(scale, scales.front());
    EXPECT_NEAR(scales.front(), 82, 1);
}

// Lines of capitals in a typewriter face of 0.55 of its size a character, not installed, that a
// proportional face stands in for: its capitals set wider than their places, its figures about as
// wide. Each word condensed by more than a twentieth is narrowed by scale, none is condensed by
// spacing until its letters touch: "PLATDECOTE" was condensed by a point a character beside
// "CARTONS" scaled to 78 %.
TEST(DocxStandInWidths, CapitalsOfATypewriterFaceSetInAProportionalOneAreNarrowedByScale) {
    if (!kx::FontCatalog::findFont("LiberationSans")) GTEST_SKIP() << "Liberation Sans is not installed";
    kx::test::PDFBuilder pdf;
    std::string widths;
    for (int c = 32; c <= 126; ++c) widths += " 550";
    const int descriptor = pdf.add("<< /Type /FontDescriptor /FontName /Consolas /Flags 32 /FontBBox [-432 -302 677 1011] "
                                   "/ItalicAngle 0 /Ascent 1011 /Descent -302 /CapHeight 638 /StemV 84 >>");
    const int font = pdf.add(kx::format("<< /Type /Font /Subtype /TrueType /BaseFont /Consolas /FirstChar 32 /LastChar 126 "
                                        "/Widths [%s] /FontDescriptor %d 0 R /Encoding /WinAnsiEncoding >>",
                                        widths.c_str(), descriptor));
    // The lines of small letters of the same face keep the face as a whole about as wide as its
    // stand-in: no one scale fits it.
    const std::vector<std::string> goods = {"2500 BOXES OF FROZEN PORK MEATY RIBLET",
                                            "2500 CARTONS PLATDECOTE SE C10N CHN PORC CG",
                                            "26 160.00 kg gross weight, 25 000.00 kg net weight",
                                            "shipped in one container, sealed at the quay of loading",
                                            "invoice number, date and country of origin as stated"};
    std::string content;
    for (size_t i = 0; i < goods.size(); ++i)
        content += kx::format("BT /C 8.5 Tf 40 %d Td (%s) Tj ET\n", 500 - 10 * static_cast<int>(i), goods[i].c_str());
    pdf.addPage(content, kx::format("<< /Font << /C %d 0 R >> >>", font));
    const std::vector<WrittenRun> runs = writtenRuns(convertedDocument("typewriter-capitals", pdf.build()));
    int scaled = 0, words = 0;
    for (const WrittenRun& r : runs) {
        if (!isWord(r.text) || std::any_of(r.text.begin(), r.text.end(), [](char c) { return std::islower(c); })) continue;
        ++words;
        if (r.scale < 100) ++scaled;
        EXPECT_GE(r.spacing, -10) << r.text << ": " << r.properties;
    }
    EXPECT_GE(words, 12);
    EXPECT_GE(scaled, 10);
}
