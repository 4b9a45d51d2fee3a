// Text set condensed with the horizontal scaling (Tz below 100), as report generators fit text into
// table cells, through every output format. Each glyph of such text advances less than its width
// says: measured at its full width, the glyphs overlapped one another, and the DOCX lost every blank
// ("KillswitchEngage16:35-17:15(40min)"), the PPTX cut a line into boxes ("Killsw" / "itch ..."),
// the spreadsheet put "in" of "(40min)" into a cell of its own and the plain text lost a letter
// ("Kilswitch", taken for a copy of the letter before it).

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/EngineHarness.h"
#include "engine/integration/OutputText.h"
#include "exporters/ExporterTable.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

namespace {

const char* const kHelvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                               "/Encoding /WinAnsiEncoding >> >> >>";

// A string of 8-point Helvetica at `scale` percent, its blanks drawn as glyphs.
std::string condensed(int scale, double x, double y, const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return kx::format("BT /F1 8 Tf %d Tz %g %g Td (%s) Tj ET\n", scale, x, y, escaped.c_str());
}

// One line at each scale from 100 down to 50, one under the other.
std::string lineAtEachScale() {
    std::string content;
    double y = 700;
    for (int scale : {100, 90, 80, 74, 60, 50}) {
        content += condensed(scale, 42, y, "Killswitch Engage 16:35 - 17:15 (40min)");
        y -= 20;
    }
    return content;
}

// "Condensed heading set apart" in Helvetica of `size` points at `scale` percent, each word shown
// on its own and placed 0.6 of a drawn blank after the word before it, as some writers set a line
// without blank characters. Upright, its baseline is at height `line`; turned a quarter (reading
// upwards), at x = `line`.
std::string headingSetApart(double size, int scale, double line, bool turned = false) {
    // Helvetica's widths of the letters used, in thousandths of an em; its blank is 278.
    const std::map<char, int> widths = {{'C', 722}, {'a', 556}, {'d', 556}, {'e', 556}, {'g', 556},
                                        {'h', 556}, {'i', 222}, {'n', 556}, {'o', 556}, {'p', 556}, {'r', 333},
                                        {'s', 500}, {'t', 278}};
    std::string content;
    double x = turned ? 200 : 42;
    for (const std::string word : {"Condensed", "heading", "set", "apart"}) {
        const std::string place = turned ? kx::format("0 1 -1 0 %g %g Tm", line, x) : kx::format("%g %g Td", x, line);
        content += kx::format("BT /F1 %g Tf %d Tz %s (%s) Tj ET\n", size, scale, place.c_str(), word.c_str());
        int ems = 0;
        for (char c : word) ems += widths.at(c);
        x += (ems + 0.6 * 278) / 1000.0 * size * scale / 100.0;
    }
    return content;
}

// A ruled table of three rows and three columns 60 points wide, each cell's text condensed to fit.
std::string condensedTable(const std::vector<std::vector<std::pair<int, std::string>>>& rows) {
    const double left = 40, width = 60, top = 700, height = 14;
    std::string content = "0.5 w 0 G\n";
    for (size_t row = 0; row <= rows.size(); ++row)
        content += kx::format("%g %g m %g %g l S\n", left, top - height * row, left + 3 * width, top - height * row);
    for (int column = 0; column <= 3; ++column)
        content += kx::format("%g %g m %g %g l S\n", left + width * column, top, left + width * column,
                              top - height * rows.size());
    for (size_t row = 0; row < rows.size(); ++row)
        for (size_t column = 0; column < rows[row].size(); ++column)
            content += condensed(rows[row][column].first, left + width * column + 2, top - height * row - 10,
                                 rows[row][column].second);
    return content;
}

}  // namespace

TEST(CondensedText, EveryFormatKeepsTheBlanksWordsAndLettersOfCondensedText) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    kx::installExporters();
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> phrases;
    } cases[] = {
        {"one line at 100, 90, 80, 74, 60 and 50 percent", lineAtEachScale(),
         std::vector<std::string>(6, "Killswitch Engage 16:35 - 17:15 (40min)")},
        {"the cells of a timetable and an invoice condensed to fit their columns",
         condensedTable({{{70, "Hollywood Undead"}, {65, "18:05 - 18:50 (45min)"}, {60, "Main Stage, Field 2"}},
                         {{80, "Killswitch Engage"}, {62, "16:35 - 17:15 (40min)"}, {74, "Second Stage 4"}},
                         {{66, "Invoice No. 2024-0173"}, {60, "1,234.56 EUR net"}, {72, "due 15.03.2024"}}}),
         {"Hollywood Undead", "18:05 - 18:50 (45min)", "Main Stage, Field 2", "Killswitch Engage",
          "16:35 - 17:15 (40min)", "Second Stage 4", "Invoice No. 2024-0173", "1,234.56 EUR net", "due 15.03.2024"}},
        // The gap that parts two words is measured against the type's size along the line as drawn:
        // measured against the full size, the condensed headings ran their words together.
        {"a heading of 24 points at 100 and 50 percent, its words placed apart", headingSetApart(24, 100, 700) +
         headingSetApart(24, 50, 600), std::vector<std::string>(2, "Condensed heading set apart")},
        {"a heading of 20 points at 100 and 50 percent, its words placed apart", headingSetApart(20, 100, 700) +
         headingSetApart(20, 50, 600), std::vector<std::string>(2, "Condensed heading set apart")},
        {"a heading of 24 points turned a quarter, at 100 and 50 percent", headingSetApart(24, 100, 300, true) +
         headingSetApart(24, 50, 400, true), std::vector<std::string>(2, "Condensed heading set apart")},
    };
    int index = 0;
    for (const Case& c : cases) {
        kx::test::PDFBuilder b;
        b.addPage(c.content, kHelvetica);
        const std::string pdf = kx::test::writeTemp(kx::format("condensed-%d.pdf", index), b.build());
        for (const std::string type : {"txt", "html", "rtf", "docx", "xlsx", "csv", "pptx"}) {
            const std::string out = kx::pathJoin(kx::test::tempDir(), kx::format("condensed-%d.", index) + type);
            const auto run = kx::test::runConversion(pdf, kx::test::everyPage(pdf), type, out);
            ASSERT_TRUE(run.ended) << c.name << " " << type;
            ASSERT_FALSE(run.error()) << c.name << " " << type << ": " << run.error()->failureReason;
            const std::vector<std::string> lines = kx::test::linesOfOutput(type, out);
            std::string all;
            for (const std::string& line : lines) all += "  " + line + "\n";
            // Each phrase stands within a line (a paragraph, a cell or a line of text may hold more)
            // as many times as the page shows it.
            std::map<std::string, int> times;
            for (const std::string& phrase : c.phrases) ++times[phrase];
            for (const auto& [phrase, shown] : times) {
                int found = 0;
                for (const std::string& line : lines)
                    for (size_t at = line.find(phrase); at != std::string::npos; at = line.find(phrase, at + 1)) ++found;
                EXPECT_EQ(found, shown) << c.name << ", " << type << ": \"" << phrase << "\" in\n" << all;
            }
        }
        ++index;
    }
}

// The text boxes of a slide part, each as its text and where it starts along the slide (points).
std::vector<std::pair<std::string, double>> slideBoxes(const std::string& xml) {
    std::vector<std::pair<std::string, double>> boxes;
    for (size_t at = xml.find("txBox=\"1\""); at != std::string::npos; at = xml.find("txBox=\"1\"", at + 1)) {
        const std::string box = xml.substr(at, xml.find("</p:sp>", at) - at);
        std::string text;
        for (size_t t = box.find("<a:t>"); t != std::string::npos; t = box.find("<a:t>", t + 1))
            text += box.substr(t + 5, box.find("</a:t>", t) - t - 5);
        boxes.emplace_back(text, std::stod(box.substr(box.find("<a:off x=\"") + 10)) / 12700);
    }
    return boxes;
}

// Words set apart by moves of the pen read with as many blanks at 50 percent as at full width: the
// blank they are measured in is condensed with them. Measured in the blank of the full width, a
// condensed line's slide text had half its blanks, and its columns closed up. Words a column's gap
// apart stand in boxes of their own, where the page shows them, at either width.
TEST(CondensedText, WordsSetApartKeepTheirBlanksInTheSlideWhenCondensed) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    kx::installExporters();
    // Helvetica's widths of the words, and its blank: 278 thousandths of an em.
    const std::pair<const char*, double> words[] = {{"Name", 2.667}, {"total", 1.89}, {"12.40", 2.502}};
    const struct {
        double blanks;
        std::string text;
    } gaps[] = {{2.5, "Name  total  12.40"}, {4.5, "Name    total    12.40"}, {8.5, "Name|total|12.40"}};
    for (int scale : {100, 50}) {
        kx::test::PDFBuilder b;
        for (const auto& gap : gaps) {
            std::string content;
            double x = 72;
            for (const auto& [word, ems] : words) {
                content += condensed(scale, x, 700, word);
                x += (ems + gap.blanks * 0.278) * 8 * scale / 100.0;
            }
            b.addPage(content, kHelvetica);
        }
        const std::string pdf = kx::test::writeTemp(kx::format("condensed-gaps-%d.pdf", scale), b.build());
        const std::string out = kx::pathJoin(kx::test::tempDir(), kx::format("condensed-gaps-%d.pptx", scale));
        const auto run = kx::test::runConversion(pdf, kx::test::everyPage(pdf), "pptx", out);
        ASSERT_TRUE(run.ended) << scale;
        ASSERT_FALSE(run.error()) << scale << ": " << run.error()->failureReason;
        for (size_t slide = 0; slide < std::size(gaps); ++slide) {
            std::string xml;
            ASSERT_EQ(kx::test::runCommand(kx::format("unzip -p '%s' ppt/slides/slide%zu.xml", out.c_str(), slide + 1), &xml), 0);
            // The slide's text, its runs joined, its blanks as they are, its boxes parted by "|";
            // each box where the page shows its first word.
            std::string text;
            double x = 72;
            size_t word = 0;
            for (const auto& [boxText, left] : slideBoxes(xml)) {
                text += (text.empty() ? "" : "|") + boxText;
                while (word < std::size(words) && boxText.find(words[word].first) != 0) {
                    x += (words[word].second + gaps[slide].blanks * 0.278) * 8 * scale / 100.0;
                    ++word;
                }
                EXPECT_NEAR(left, x, 0.5) << boxText << " at " << scale << " percent";
            }
            EXPECT_EQ(text, gaps[slide].text) << "at " << scale << " percent, words " << gaps[slide].blanks
                                              << " blanks apart";
        }
    }
}

// Words set apart by the numbers of a TJ array in a line condensed to half its width stand where the
// page draws them: a number moves the pen by thousandths of the font size condensed with the glyphs,
// as every viewer draws it. Moved at full width, "total" stood 22.24 points after "Name" where the
// page shows it 11.12 points after, and the DOCX's tab stops and the slide's blanks put every word
// after a number twice as far on as the page does.
TEST(CondensedText, WordsSetApartByTJNumbersStandWhereThePageShowsThem) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    kx::installExporters();
    // Helvetica's widths of "Name" and "total", in ems, and the numbers after each.
    const double nameWidth = 2.667, totalWidth = 1.89, afterName = 2780, afterTotal = 20000;
    for (int scale : {100, 50}) {
        SCOPED_TRACE(kx::format("at %d percent", scale));
        const double size = 8, left = 42, s = scale / 100.0;
        kx::test::PDFBuilder b;
        b.addPage(kx::format("BT /F1 8 Tf %d Tz %g 700 Td [(Name) -%g (total) -%g (12.40)] TJ ET\n", scale, left, afterName,
                             afterTotal),
                  kHelvetica);
        const std::string pdf = kx::test::writeTemp(kx::format("condensed-tj-%d.pdf", scale), b.build());
        // Where the page draws "total" and "12.40".
        const double total = left + (nameWidth + afterName / 1000) * size * s;
        const double figure = total + (totalWidth + afterTotal / 1000) * size * s;

        const std::string docx = kx::pathJoin(kx::test::tempDir(), kx::format("condensed-tj-%d.docx", scale));
        auto run = kx::test::runConversion(pdf, kx::test::everyPage(pdf), "docx", docx);
        ASSERT_TRUE(run.ended);
        ASSERT_FALSE(run.error()) << run.error()->failureReason;
        std::string xml;
        ASSERT_EQ(kx::test::runCommand(kx::format("unzip -p '%s' word/document.xml", docx.c_str()), &xml), 0);
        // The line's words are apart by tabs, whose stops count from the page's left margin (twips).
        const size_t margin = xml.find("<w:pgMar ");
        ASSERT_NE(margin, std::string::npos);
        const double marginLeft = std::stod(xml.substr(xml.find("w:left=\"", margin) + 8)) / 20;
        std::vector<double> stops;
        for (size_t at = xml.find("<w:tab w:val=\"left\" w:pos=\""); at != std::string::npos;
             at = xml.find("<w:tab w:val=\"left\" w:pos=\"", at + 1))
            stops.push_back(marginLeft + std::stod(xml.substr(at + 27)) / 20);
        ASSERT_EQ(stops.size(), 2u) << xml;
        EXPECT_NEAR(stops[0], total, 0.5) << "the tab stop before \"total\"";
        EXPECT_NEAR(stops[1], figure, 0.5) << "the tab stop before \"12.40\"";

        const std::string pptx = kx::pathJoin(kx::test::tempDir(), kx::format("condensed-tj-%d.pptx", scale));
        run = kx::test::runConversion(pdf, kx::test::everyPage(pdf), "pptx", pptx);
        ASSERT_TRUE(run.ended);
        ASSERT_FALSE(run.error()) << run.error()->failureReason;
        ASSERT_EQ(kx::test::runCommand(kx::format("unzip -p '%s' ppt/slides/slide1.xml", pptx.c_str()), &xml), 0);
        // The gaps are a column's wide: each word is a box of its own, where the page draws it.
        const std::vector<std::pair<std::string, double>> boxes = slideBoxes(xml);
        ASSERT_EQ(boxes.size(), 3u) << xml;
        EXPECT_EQ(boxes[0].first + "|" + boxes[1].first + "|" + boxes[2].first, "Name|total|12.40");
        EXPECT_NEAR(boxes[0].second, left, 0.5) << "the box of \"Name\"";
        EXPECT_NEAR(boxes[1].second, total, 0.5) << "the box of \"total\"";
        EXPECT_NEAR(boxes[2].second, figure, 0.5) << "the box of \"12.40\"";
    }
}

// In the DOCX, the gap between two words is read in blanks of the type as the page draws it, also
// once the text is measured in the word processor's face: words set two and a half blanks apart
// (numbers of a TJ array, no blank glyph) stand apart by a tab at any width. Read against the
// face's blank at full width, a line condensed to half its width had half as many blanks in each
// gap, and its words stood a blank apart where the same line at full width has tab stops.
TEST(CondensedText, TheDocumentReadsAGapInBlanksOfTheTypeAsDrawn) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    kx::installExporters();
    // Helvetica's blank is 278 thousandths of an em.
    for (double blanks : {2.0, 2.5}) {
        std::map<int, std::string> shape;
        for (int scale : {100, 50}) {
            kx::test::PDFBuilder b;
            const double number = blanks * 278;
            b.addPage(kx::format("BT /F1 8 Tf %d Tz 42 700 Td [(Name) -%g (total) -%g (12.40)] TJ ET\n", scale, number,
                                 number),
                      kHelvetica);
            const std::string pdf = kx::test::writeTemp(kx::format("condensed-blanks-%d.pdf", scale), b.build());
            const std::string docx = kx::pathJoin(kx::test::tempDir(), kx::format("condensed-blanks-%d.docx", scale));
            const auto run = kx::test::runConversion(pdf, kx::test::everyPage(pdf), "docx", docx);
            ASSERT_TRUE(run.ended);
            ASSERT_FALSE(run.error()) << run.error()->failureReason;
            std::string xml;
            ASSERT_EQ(kx::test::runCommand(kx::format("unzip -p '%s' word/document.xml", docx.c_str()), &xml), 0);
            // The body's texts and tabs in their order ("<w:tab/>" in a run; the stops are apart).
            for (size_t at = xml.find("<w:"); at != std::string::npos; at = xml.find("<w:", at + 1)) {
                if (xml.compare(at, 8, "<w:tab/>") == 0) shape[scale] += "[tab]";
                if (xml.compare(at, 4, "<w:t") == 0 && (xml[at + 4] == '>' || xml[at + 4] == ' ')) {
                    const size_t from = xml.find('>', at) + 1;
                    shape[scale] += xml.substr(from, xml.find("</w:t>", from) - from);
                }
            }
        }
        EXPECT_EQ(shape[100], "Name[tab]total[tab]12.40") << blanks << " blanks apart";
        EXPECT_EQ(shape[50], shape[100]) << blanks << " blanks apart";
    }
}
