// Arabic as writers of it put it in a PDF: shown in visual order (each glyph left of the one before
// it in reading order) with the glyphs of its presentation forms, in a font embedded by cairo. Every
// output format writes it in the order it is read, with the ordinary letters, each line and cell in
// its place. It came out reversed and unjoined: "مرحباً" as "ﺎًﺒﺣﺮﻣ".

#include <gtest/gtest.h>

#include <regex>

#include <string>
#include <vector>

#include "engine/EngineHarness.h"
#include "engine/integration/OutputText.h"
#include "exporters/ExporterTable.h"
#include "platform/FileSystem.h"
#include "platform/Unicode.h"
#include "support/CairoFixtures.h"
#include "support/TestSupport.h"

namespace {

// The page: a line of two words, and a table of three rows whose right-hand cells are read first.
// Each string is given as it stands on the page, left to right, in presentation forms.
std::string arabicPage() {
    const std::string marhaban = "\uFE8E\u064B\uFE92\uFEA3\uFEAE\uFEE3";  // مرحباً
    const std::string bikum = "\uFEE2\uFEDC\uFE91";                       // بكم
    const std::string alism = "\uFEE2\uFEB3\uFEFB\uFE8D";                 // الاسم
    const std::string aladad = "\uFEA9\uFEAA\uFECC\uFEDF\uFE8D";          // العدد
    std::vector<kx::test::CairoText> texts = {{"DejaVu Sans", false, false, 14, 380, 100, bikum + " " + marhaban}};
    const std::string right[] = {alism, marhaban, bikum}, left[] = {aladad, "25", "25 " + bikum};
    for (int row = 0; row < 3; ++row) {
        texts.push_back({"DejaVu Sans", false, false, 14, 330, 180.0 + 24 * row, right[row]});
        texts.push_back({"DejaVu Sans", false, false, 14, 200, 180.0 + 24 * row, left[row]});
    }
    return kx::test::cairoTextPDF(texts);
}

bool holdsPresentationForm(const std::string& utf8) {
    for (char16_t u : kx::utf8ToUtf16(utf8))
        if ((u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF)) return true;
    return false;
}

}  // namespace

TEST(RightToLeftText, EveryFormatWritesItInReadingOrder) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    const std::string bytes = arabicPage();
    ASSERT_FALSE(bytes.empty());
    if (bytes.find("DejaVu") == std::string::npos) GTEST_SKIP() << "DejaVu Sans is not installed";
    const std::string pdf = kx::test::writeTemp("arabic.pdf", bytes);
    kx::installExporters();
    // Each phrase stands on a line (a paragraph, a cell or a line of text) of its own or beside the
    // cell next to it, its words in reading order.
    const std::vector<std::string> phrases = {"مرحباً بكم", "الاسم", "العدد", "مرحباً", "بكم 25"};
    for (const std::string type : {"txt", "html", "rtf", "docx", "xlsx", "pptx"}) {
        const std::string out = kx::pathJoin(kx::test::tempDir(), "arabic." + type);
        const auto run = kx::test::runConversion(pdf, kx::test::everyPage(pdf), type, out);
        ASSERT_TRUE(run.ended) << type;
        ASSERT_FALSE(run.error()) << type << ": " << run.error()->failureReason;
        const std::vector<std::string> lines = kx::test::linesOfOutput(type, out);
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        for (const std::string& phrase : phrases) {
            const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return line == phrase || line.rfind(phrase + " ", 0) == 0 ||
                       (line.size() > phrase.size() && line.compare(line.size() - phrase.size() - 1, std::string::npos, " " + phrase) == 0);
            });
            EXPECT_TRUE(found) << type << ": no line reads " << phrase << " in\n" << all;
        }
        EXPECT_FALSE(holdsPresentationForm(all)) << type << ":\n" << all;
    }
}

namespace {

// The piece of `text` between two of `boundary` (or its ends) that holds `needle`; empty when none.
std::string pieceHolding(const std::string& text, const std::string& boundary, const std::string& needle) {
    const size_t at = text.find(needle);
    if (at == std::string::npos) return {};
    const size_t from = text.rfind(boundary, at);
    const size_t to = text.find(boundary, at);
    return text.substr(from == std::string::npos ? 0 : from, to == std::string::npos ? std::string::npos : to - from);
}

}  // namespace

// A line mainly in Hebrew is read right to left in every format that has a direction: its
// paragraph (a paragraph of a document, of a slide, of a page of HTML or RTF) says so, and so a
// sign at its end stands at its left end and its brackets face its words. A line of English that
// holds an Arabic word keeps its own direction and its words in order. No format wrote a
// paragraph's direction: a closing colon came out at the right end of its Hebrew line.
TEST(RightToLeftText, EveryFormatMarksTheParagraphsReadRightToLeft) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    // As they stand on the page, left to right: "סך הכל (ללא יהלומים) לנפש" and an English line
    // whose Arabic word, "مرحبا", is drawn from its last letter on.
    const std::string hebrew =
        "\u05E9\u05E4\u05E0\u05DC (\u05DD\u05D9\u05DE\u05D5\u05DC\u05D4\u05D9 \u05D0\u05DC\u05DC) \u05DC\u05DB\u05D4 \u05DA\u05E1";
    const std::string mixed = "The word \u0627\u0628\u062D\u0631\u0645 means welcome";
    // And "שלום עולם" at the left margin.
    const std::string label = "\u05DD\u05DC\u05D5\u05E2 \u05DD\u05D5\u05DC\u05E9";
    const std::string bytes = kx::test::cairoTextPDF({{"DejaVu Sans", false, false, 14, 330, 100, hebrew},
                                                      {"DejaVu Sans", false, false, 14, 72, 200, mixed},
                                                      {"DejaVu Sans", false, false, 14, 72, 300, label}});
    ASSERT_FALSE(bytes.empty());
    if (bytes.find("DejaVu") == std::string::npos) GTEST_SKIP() << "DejaVu Sans is not installed";
    const std::string pdf = kx::test::writeTemp("hebrew-line.pdf", bytes);
    kx::installExporters();
    const std::string readHebrew =
        "\u05E1\u05DA \u05D4\u05DB\u05DC (\u05DC\u05DC\u05D0 \u05D9\u05D4\u05DC\u05D5\u05DE\u05D9\u05DD) \u05DC\u05E0\u05E4\u05E9";
    const std::string readMixed = "The word \u0645\u0631\u062D\u0628\u0627 means welcome";
    struct Case {
        const char* type;
        const char* boundary;  // what starts a paragraph in the file
        const char* marked;    // what marks one read right to left
        const char* hebrewWord;  // "יהלומים" as the file holds it
    };
    for (const Case& c : {Case{"docx", "<w:p>", "<w:bidi/>", "\u05D9\u05D4\u05DC\u05D5\u05DE\u05D9\u05DD"},
                          Case{"pptx", "<a:p>", "rtl=\"1\"", "\u05D9\u05D4\u05DC\u05D5\u05DE\u05D9\u05DD"},
                          Case{"html", "<p ", "dir=\"rtl\"", "\u05D9\u05D4\u05DC\u05D5\u05DE\u05D9\u05DD"},
                          Case{"rtf", "\\pard", "\\rtlpar", "\\u1497"}}) {
        const std::string type = c.type;
        const std::string out = kx::pathJoin(kx::test::tempDir(), "hebrew-line." + type);
        const auto run = kx::test::runConversion(pdf, kx::test::everyPage(pdf), type, out);
        ASSERT_TRUE(run.ended) << type;
        ASSERT_FALSE(run.error()) << type << ": " << run.error()->failureReason;
        std::string file;
        if (type == "docx" || type == "pptx")
            ASSERT_EQ(kx::test::runCommand("unzip -p '" + out + "' " +
                                               (type == "docx" ? "word/document.xml" : "ppt/slides/slide1.xml"),
                                           &file),
                      0);
        else
            file = kx::readFile(out).value_or("");
        const std::string right = pieceHolding(file, c.boundary, c.hebrewWord);
        const std::string left = pieceHolding(file, c.boundary, "welcome");
        ASSERT_FALSE(right.empty()) << type << ":\n" << file;
        ASSERT_FALSE(left.empty()) << type << ":\n" << file;
        EXPECT_NE(right.find(c.marked), std::string::npos) << type << ": " << right;
        EXPECT_EQ(left.find(c.marked), std::string::npos) << type << ": " << left;
        if (type == "docx") {
            EXPECT_NE(right.find("<w:rtl/>"), std::string::npos) << right;
            EXPECT_EQ(left.find("<w:rtl/>"), std::string::npos) << left;
            // A Hebrew line set at the left margin stands from its start, its right end, as far in
            // as on the page: a wider face runs on to the left, into the room before it, not past
            // the right end of the line's place.
            const std::string atTheLeft = pieceHolding(file, c.boundary, "\u05E9\u05DC\u05D5\u05DD");
            std::smatch indent;
            ASSERT_TRUE(std::regex_search(
                atTheLeft, indent,
                std::regex(R"re(<w:ind w:firstLine="0" w:left="(\d+)" w:right="0"/><w:jc w:val="left"/>)re")))
                << atTheLeft;
            // From the line's right end (about 155 points in) to the right margin (540).
            EXPECT_NEAR(std::stoi(indent[1]) / 20.0, 540 - 155, 30) << atTheLeft;
        }
        const std::vector<std::string> lines = kx::test::linesOfOutput(type, out);
        for (const std::string& phrase : {readHebrew, readMixed})
            EXPECT_NE(std::find(lines.begin(), lines.end(), phrase), lines.end())
                << type << ": no line reads " << phrase << " in\n" << ::testing::PrintToString(lines);
    }
}
