// Whole DOCX conversions of generated pages of ruled boxes and tables, each read back by LibreOffice
// (when installed) with as many pages as the PDF: a quiz whose answers stand beside a column of check
// boxes keeps every answer; a landscape page that is one ruled table filling the page stays one
// page; so does a form whose label column stands beside a column of ruled amount boxes, most of
// them empty, and a form of boxes within boxes whose labels all come back on its one page; the lines
// beside a table nested in a cell stay beside it and are seen; each row of a table on a page scaled
// down to the largest Word shows is a paragraph of its own; rules closer together than a double
// rule's strokes with words between them part rows; a report of shaded rows drawn in
// clipped strips keeps each row's values whole on its one page; the rules of rows framed with a
// chart beside them stay where the page draws them; two tables set close one under the other stay
// two tables; a page of rows filled to its foot keeps its last row; the text beside a table that
// floats in a text box stays out of the paragraph that holds the box and the one after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "engine/EngineHarness.h"
#include "exporters/ExporterTable.h"
#include "flowtext/FlowTextFixtures.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "support/TestSupport.h"

namespace {

using flowtest::Show;

Show raw(std::string content) { return {nullptr, 0, 0, 0, 0, std::move(content), 0, true}; }

// The converted package, or "" when the conversion failed.
std::string convert(const std::string& name, const std::string& pdf) {
    kx::installExporters();
    const std::string in = kx::test::writeTemp(name + ".pdf", pdf);
    const std::string out = kx::pathJoin(kx::test::tempDir(), name + ".docx");
    kx::removeAll(out);
    const auto run = kx::test::runConversion(in, kx::test::everyPage(in), "docx", out, nullptr, std::chrono::seconds(120));
    EXPECT_TRUE(run.ended);
    return run.error() ? std::string() : out;
}

// The text of the document part, its paragraphs one after another.
std::string documentText(const std::string& package) {
    std::string xml, text;
    kx::test::runCommand("unzip -p '" + package + "' word/document.xml", &xml);
    const std::regex piece("<w:t(?: [^>]*)?>([^<]*)</w:t>|</w:p>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), piece); it != std::sregex_iterator(); ++it)
        text += (*it)[1].matched ? (*it)[1].str() : std::string(" ");
    return text;
}

// The pages LibreOffice makes of the package; -1 when it is not installed or fails.
int pagesReadBack(const std::string& package) {
    if (!kx::test::haveCommand("soffice") || !kx::test::haveCommand("pdfinfo")) return -1;
    const std::string stem = kx::pathWithoutExtension(kx::pathFileName(package));
    const std::string folder = kx::pathJoin(kx::test::tempDir(), "lo-" + stem);
    kx::createDirectories(folder);
    std::string log;
    if (kx::test::runCommand("cd '" + folder + "' && timeout 240 soffice --headless -env:UserInstallation=file://" +
                                 folder + "/profile --convert-to pdf '" + package + "'",
                             &log) != 0)
        return -1;
    std::string info;
    kx::test::runCommand("pdfinfo '" + kx::pathJoin(folder, stem + ".pdf") + "'", &info);
    std::smatch m;
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

// Every line is in the text (blanks aside: a word processor may lay the words of lines out anew).
void expectLines(const std::string& text, const std::vector<std::string>& lines) {
    auto squeezed = [](const std::string& s) { return std::regex_replace(s, std::regex("\\s+"), ""); };
    const std::string all = squeezed(text);
    for (const std::string& line : lines) EXPECT_NE(all.find(squeezed(line)), std::string::npos) << line << "\n" << text;
}

// The text of the PDF LibreOffice made of the package in pagesReadBack.
std::string textReadBack(const std::string& package) {
    const std::string stem = kx::pathWithoutExtension(kx::pathFileName(package));
    std::string text;
    kx::test::runCommand("pdftotext '" + kx::pathJoin(kx::pathJoin(kx::test::tempDir(), "lo-" + stem), stem + ".pdf") +
                             "' -",
                         &text);
    return text;
}

void expectOnePageReadBack(const std::string& package) {
    const int pages = pagesReadBack(package);
    if (pages < 0) GTEST_SKIP() << "LibreOffice is not there to read the package back";
    EXPECT_EQ(pages, 1);
}

}  // namespace

// Six check boxes of 8 pt, 3 pt apart, each drawn as four strokes, an answer beside each: the boxes
// make a table of one column, and the answers stay on the page.
TEST(DocxTablePages, AnswersBesideAColumnOfCheckBoxesAreKept) {
    std::vector<Show> page{{"F1", 12, 72, 740, 0, "Question 1. Which of these are prime numbers?"},
                           raw("0 G 0.5 w")};
    std::vector<std::string> answers;
    const char* names[] = {"Two", "Four", "Seven", "Nine", "Eleven", "Fifteen"};
    for (int i = 0; i < 6; ++i) {
        const double y = 715 - 11 * i;
        page.push_back(raw(kx::format("80 %g m 88 %g l S 80 %g m 88 %g l S 80 %g m 80 %g l S 88 %g m 88 %g l S", y, y,
                                      y + 8, y + 8, y, y + 8, y, y + 8)));
        answers.push_back(kx::format("%s is the answer number %d", names[i], i + 1));
        page.push_back({"F1", 8, 94, y + 1, 0, answers.back()});
    }
    page.push_back({"F1", 12, 72, 620, 0, "Question 2. Write your name below."});
    const std::string docx = convert("check-boxes", flowtest::textDocument({page}));
    ASSERT_FALSE(docx.empty());
    answers.push_back("Question 2. Write your name below.");
    expectLines(documentText(docx), answers);
    expectOnePageReadBack(docx);
}

// A landscape page that is one table of 45 ruled rows, from 20 pt below the top of the page to 20 pt
// above its bottom, a number in 8 pt type in every cell.
TEST(DocxTablePages, ALandscapeTableFillingThePageStaysOnePage) {
    const double height = 612, top = 20, rows = 45, row = (height - 2 * top) / rows;
    const double xs[] = {36, 150, 260, 370, 480, 590, 756};
    std::vector<Show> page{raw("0 G 0.5 w")};
    for (int r = 0; r <= rows; ++r) {
        const double y = height - top - r * row;
        page.push_back(raw(kx::format("%g %g m %g %g l S", xs[0], y, xs[6], y)));
    }
    for (double x : xs) page.push_back(raw(kx::format("%g %g m %g %g l S", x, height - top, x, top)));
    std::vector<std::string> cells;
    for (int r = 0; r < rows; ++r) {
        const double y = height - top - (r + 1) * row + 3.5;
        cells.push_back(kx::format("Region %d", r));
        page.push_back({"F1", 8, xs[0] + 3, y, 0, cells.back()});
        for (int c = 1; c < 6; ++c) page.push_back({"F1", 8, xs[c] + 3, y, 0, kx::format("%d.%02d", r + 1, c)});
    }
    const std::string docx =
        convert("landscape-table", flowtest::textDocument({page}, "/MediaBox [0 0 792 612]"));
    ASSERT_FALSE(docx.empty());
    expectLines(documentText(docx), cells);
    expectOnePageReadBack(docx);
}

// A ruled box: a column of 30 numbered labels with leaders, and beside them a column of line-number
// boxes and amount boxes of 15 pt, one amount in three filled in.
TEST(DocxTablePages, AFormOfLabelsBesideEmptyAmountBoxesStaysOnePage) {
    const double top = 732, rows = 30, row = 15;
    std::vector<Show> page{raw("0 G 0.5 w"), raw(kx::format("36 %g 540 %g re S", top - rows * row, rows * row)),
                           raw(kx::format("456 %g m 456 %g l S 476 %g m 476 %g l S", top, top - rows * row, top,
                                          top - rows * row))};
    std::vector<std::string> labels;
    for (int i = 0; i < rows; ++i) {
        const double y = top - i * row;
        page.push_back(raw(kx::format("456 %g m 576 %g l S", y, y)));
        labels.push_back(kx::format("Line %d of the form, its label and a leader . . . . . .", i + 1));
        page.push_back({"F1", 7, 40, y - 10, 0, std::to_string(i + 1)});
        page.push_back({"F1", 7, 60, y - 10, 0, labels.back()});
        page.push_back({"F1", 7, 460, y - 10, 0, std::to_string(i + 1)});
        if (i % 3 == 0) page.push_back({"F1", 8, 520, y - 11, 0, kx::format("%d,%03d", i * 7 + 3, i * 131 % 1000)});
    }
    const std::string docx = convert("form-amount-boxes", flowtest::textDocument({page}));
    ASSERT_FALSE(docx.empty());
    expectLines(documentText(docx), labels);
    expectOnePageReadBack(docx);
}

// A tax form of six parts, each a heading strip over three rows of boxes within the frame of the
// page: a box holding a comb of nine digit boxes under its label, a grid of labelled cells whose
// lower lines stop short of the rows' (so they make no consistent table with them), and a box of
// two check boxes over an amount. Whatever becomes a table and whatever stays positioned text,
// every label is kept, and the page stays one page.
TEST(DocxTablePages, AFormOfBoxesWithinBoxesKeepsEveryLabelOnOnePage) {
    std::vector<Show> page{raw("0 G 0.5 w"), raw("36 40 540 712 re S")};
    std::vector<std::string> labels;
    auto box = [&](double x, double y, double w, double h) {
        page.push_back(raw(kx::format("%g %g %g %g re S", x, y, w, h)));
    };
    auto label = [&](double size, double x, double y, std::string text) {
        page.push_back({"F1", size, x, y, 0, text});
        labels.push_back(std::move(text));
    };
    const double partHeight = 112, strip = 14, row = (partHeight - strip) / 3;
    for (int part = 1; part <= 6; ++part) {
        const double top = 752 - (part - 1) * (partHeight + 6);
        box(36, top - strip, 540, strip);
        label(8, 40, top - 10, kx::format("Part %d heading of the return", part));
        for (int r = 1; r <= 3; ++r) {
            const double y = top - strip - r * row;
            box(36, y, 200, row);
            label(6, 40, y + row - 8, kx::format("Line %d%d identifying number", part, r));
            for (int digit = 0; digit < 9; ++digit) box(60 + digit * 14, y + 3, 14, 14);
            for (int column = 0; column < 3; ++column)
                for (int half = 0; half < 2; ++half) {
                    const double x = 236 + column * 60 + (half ? 5 : 0), cellY = y + half * row / 2;
                    box(x, cellY, half ? 55 : 60, row / 2);
                    label(6, x + 3, cellY + row / 2 - 7, kx::format("Cell %d%d%d%d", part, r, column, half));
                }
            box(416, y, 160, row);
            box(420, y + row - 14, 8, 8);
            label(6, 432, y + row - 13, kx::format("Yes %d%d", part, r));
            box(470, y + row - 14, 8, 8);
            label(6, 482, y + row - 13, kx::format("No %d%d", part, r));
            label(6, 430, y + 4, kx::format("Amount %d%d in dollars", part, r));
        }
    }
    const std::string docx = convert("form-nested-boxes", flowtest::textDocument({page}));
    ASSERT_FALSE(docx.empty());
    expectLines(documentText(docx), labels);
    expectOnePageReadBack(docx);
    if (!testing::Test::IsSkipped()) expectLines(textReadBack(docx), labels);
}

// A table of ruled rows down one side of the page and another across its foot, 4 pt apart, so that
// they make one table whose bounds hold the corner between them; there, well apart from both, a
// ruled box of three columns, and a column of lines beside the box, on the side away from the first
// table or on the side towards it. The box is a table nested in the cell of that corner, and the
// lines are that cell's: each must stay beside the box on the page, not under it, where the cell
// would pass the foot of its row and of the text box that holds the table, and be hidden.
TEST(DocxTablePages, LinesBesideATableNestedInACellAreKept) {
    struct Case {
        const char* stem;
        bool linesToTheRight;  // of the box, the first table on the left; else mirrored
    };
    for (const Case& c : {Case{"lines-right-of-a-nested-table", true}, Case{"lines-left-of-a-nested-table", false}}) {
        SCOPED_TRACE(c.stem);
        // x as on a page whose first table is on the left, for a rule or the left end of a line.
        auto at = [&](double x, double width = 0) { return c.linesToTheRight ? x : 600 - x - width; };
        std::vector<Show> page{raw("0 G 0.5 w")};
        auto rule = [&](double x0, double y0, double x1, double y1) {
            page.push_back(raw(kx::format("%g %g m %g %g l S", at(x0), y0, at(x1), y1)));
        };
        std::vector<std::string> lines;
        for (double y = 60; y <= 780; y += 80) rule(60, y, 200, y);
        for (double x : {60, 130, 200}) rule(x, 60, x, 780);
        for (double y = 60; y <= 380; y += 80) rule(204, y, 540, y);
        for (double x : {204, 372, 540}) rule(x, 60, x, 380);
        for (double y : {420, 770}) rule(230, y, 350, y);
        for (double x : {230, 270, 310, 350}) rule(x, 420, x, 770);
        for (int i = 0; i < 28; ++i)
            for (int column = 0; column < 3; ++column)
                page.push_back({"F1", 9, at(235 + 40 * column, 12), 755.0 - 12 * i, 0, kx::format("%c%d", 'a' + column, i)});
        for (int i = 0; i < 30; ++i) {
            lines.push_back(kx::format("Beside the box, line %d of 30", i + 1));
            page.push_back({"F1", 8, at(364, 120), 765.0 - 12 * i, 0, lines.back()});
        }
        for (int r = 0; r < 9; ++r)
            for (int k = 0; k < 5; ++k)
                page.push_back({"F1", 9, at(65, 40), 766.0 - 80 * r - 12 * k, 0, kx::format("A%d.%d", r, k)});
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 5; ++k) {
                page.push_back({"F1", 9, at(210, 60), 366.0 - 80 * r - 12 * k, 0, kx::format("B%d.%d left", r, k)});
                page.push_back({"F1", 9, at(378, 60), 366.0 - 80 * r - 12 * k, 0, kx::format("B%d.%d right", r, k)});
            }
        const std::string docx = convert(c.stem, flowtest::textDocument({page}));
        ASSERT_FALSE(docx.empty());
        expectLines(documentText(docx), lines);
        expectOnePageReadBack(docx);
        if (!testing::Test::IsSkipped()) expectLines(textReadBack(docx), lines);
    }
}

// A ruled table of three rows and two columns; in its top row words set in 10 pt Helvetica, each
// drawn by one string of letters that the table's left edge or the rule between the columns passes
// through (the edge through the second letter of "Department", the rule through the "n" of
// "dilution"), beside "acide" in the next cell and two numbers that stand 4 pt on either side of
// that rule; once more with the two cells right of the rule merged into one, the rule between the
// rows stopping at the rule between the columns. A word crossed by an edge or a rule stays whole,
// in the cell that holds most of it: cut letter by letter it came out as "De" on the page and
// "partment" in the cell, or as "dilutio" in one cell and "n acide" in the next, and beside the
// merged cell the "n" came twice, in the word and before "acide"; the numbers, apart, stay in their
// own cells.
TEST(DocxTablePages, AWordCrossedByATableEdgeOrARuleStaysWhole) {
    struct Case {
        const char* stem;
        double x;          // where the word starts
        const char* word;  // on the baseline at 686
        double rule;       // where the rule between the columns stands
        bool merged;       // the two cells right of the rule are one
        std::vector<std::string> whole;  // words of the document, each a word of its own
    };
    const Case cases[] = {
        {"word-across-a-table-edge", 92, "Department", 236, false, {"Department", "Treasury"}},
        {"word-across-a-rule", 208, "dilution", 236, false, {"dilution", "acide"}},
        {"word-across-a-rule-beside-a-merged-cell", 208, "dilution", 235, true, {"dilution", "acide"}},
        {"numbers-either-side-of-a-rule", 220.9, "12", 236, false, {"12", "34"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        std::vector<Show> page{raw("0 G 0.5 w")};
        for (double y : {700, 660, 640}) page.push_back(raw(kx::format("100 %g m 400 %g l S", y, y)));
        page.push_back(raw(kx::format("100 680 m %g 680 l S", c.merged ? c.rule : 400)));
        for (double x : {100.0, c.rule, 400.0}) page.push_back(raw(kx::format("%g 700 m %g 640 l S", x, x)));
        page.push_back({"F1", 10, c.x, 686, 0, c.word});
        page.push_back({"F1", 10, 160, 666, 0, "Treasury"});
        page.push_back({"F1", 10, 244, 686, 0, "acide"});
        page.push_back({"F1", 10, 240, 666, 0, "34"});
        const std::string docx = convert(c.stem, flowtest::textDocument({page}));
        ASSERT_FALSE(docx.empty());
        const std::string text = documentText(docx);
        for (const std::string& w : c.whole)
            EXPECT_TRUE(std::regex_search(text, std::regex("(^|\\s)" + w + "(\\s|$)"))) << w << " in:\n" << text;
    }
}

// A market report: rows of prices in blocks parted by rules, framed with a chart beside them whose
// dashed gridlines run 14 points apart, one of them 5 points above a rule and past its end. Taken
// for pieces of one rule, the gridline and the rule became one row border at the gridline's height:
// the table cut the last row of the block above the rule, and the rule crossed its words. Each
// rule stays where the page draws it: a shape there, or a table's row border within a point of it.
TEST(DocxTablePages, TheRulesOfRowsBesideAChartStayWhereThePageDrawsThem) {
    // A frame of bars round the rows and the chart, a bar between them.
    std::vector<Show> page{
        raw("0 g 50 300 500 1.8 re f 50 698.2 500 1.8 re f 50 300 1.8 400 re f "
            "548.2 300 1.8 400 re f 330 300 1.8 400 re f")};
    const double rules[] = {680, 600, 520, 440};
    for (double y : rules) page.push_back(raw(kx::format("51.8 %g 278.2 0.96 re f", y)));
    for (double top : {680.0, 600.0, 520.0})
        for (int row = 0; row < 6; ++row) {
            const double y = top - 11 - 12.6 * row;
            page.push_back({"F1", 9, 60, y, 0, kx::format("Plants of the state %d", row)});
            page.push_back({"F1", 9, 250, y, 0, kx::format("1.%d2", row)});
        }
    std::string chart = "q 0.24 w 0.502 G [0.72 0.24] 0 d";
    for (double y = 535.1; y < 680; y += 14) chart += kx::format(" 370 %g m 530.7 %g l", y, y);
    page.push_back(raw(chart + " S Q 0.96 w 0.502 G 370 521.1 160 154 re S"));
    const std::string docx = convert("rules-beside-a-chart", flowtest::textDocument({page}));
    ASSERT_FALSE(docx.empty());
    std::string xml;
    kx::test::runCommand("unzip -p '" + docx + "' word/document.xml", &xml);
    // Where the page draws things, down from its top edge: the middle of each rule, and the borders
    // of a table's rows from its top, the frame's top bar.
    std::vector<double> drawn;
    if (xml.find("<w:tbl>") != std::string::npos) {
        const std::string table = xml.substr(xml.find("<w:tbl>"), xml.find("</w:tbl>") - xml.find("<w:tbl>"));
        double border = 792 - 699.1;
        const std::regex row("<w:trHeight w:val=\"(\\d+)\"");
        for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it)
            drawn.push_back(border += std::stod((*it)[1]) / 20);
    }
    const std::regex shape("margin-top:([0-9.]+)pt;width:[0-9.]+pt;height:([0-9.]+)pt");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), shape); it != std::sregex_iterator(); ++it)
        drawn.push_back(std::stod((*it)[1]) + std::stod((*it)[2]) / 2);
    for (double y : rules) {
        const double middle = 792 - y - 0.48;
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](double at) { return std::fabs(at - middle) < 1; }))
            << "the rule at " << y;
    }
}

// A table of 30 rows of four cells at the top of one page 14,072 points tall, 7 points apart, in
// 6-point type, each character drawn on its own, the cells of a row labelled by the row and column
// ("R9C1"), and figures ("53.10"). Scaled to the largest page Word shows, the rows come 0.79 apart:
// taken within a point of each other for one line, each two rows came out as one paragraph, a
// row's cells each followed by those of the next ("R9C1R10C1", "53.1060.11"). Each row is a
// paragraph of its own, holding all of that row and nothing of another.
TEST(DocxTablePages, EachRowOfATableOnAVeryTallPageIsAParagraphOfItsOwn) {
    const int rows = 30;
    std::string content = "BT /F1 6 Tf\n";
    auto cellOf = [](int row, int column) {
        return column < 3 ? kx::format("R%dC%d", row, column + 1) : kx::format("%d.%02d", 7 * row - 10, row + 1);
    };
    for (int row = 1; row <= rows; ++row)
        for (int column = 0; column < 4; ++column) {
            const std::string cell = cellOf(row, column);
            for (size_t k = 0; k < cell.size(); ++k)
                content += kx::format("1 0 0 1 %.2f %.2f Tm (%c) Tj\n", 40.0 + 120 * column + 3.5 * static_cast<double>(k),
                                      14050.0 - 7.0 * row, cell[k]);
        }
    content += "ET\n";
    const std::string docx = convert("tall-table", flowtest::textDocument({{raw(content)}}, "/MediaBox [0 0 612 14072]"));
    ASSERT_FALSE(docx.empty());
    std::string xml;
    kx::test::runCommand("unzip -p '" + docx + "' word/document.xml", &xml);
    // The text of each paragraph that holds text.
    std::vector<std::string> paragraphs;
    const std::regex paragraph("<w:p[ >][\\s\\S]*?</w:p>"), piece("<w:t(?: [^>]*)?>([^<]*)</w:t>");
    for (auto p = std::sregex_iterator(xml.begin(), xml.end(), paragraph); p != std::sregex_iterator(); ++p) {
        const std::string body = p->str();
        std::string text;
        for (auto t = std::sregex_iterator(body.begin(), body.end(), piece); t != std::sregex_iterator(); ++t) text += (*t)[1].str();
        if (!text.empty()) paragraphs.push_back(text);
    }
    ASSERT_EQ(paragraphs.size(), static_cast<size_t>(rows)) << documentText(docx);
    for (int row = 1; row <= rows; ++row) {
        std::string cells;
        for (int column = 0; column < 4; ++column) cells += cellOf(row, column);
        EXPECT_EQ(std::regex_replace(paragraphs[static_cast<size_t>(row - 1)], std::regex("\\s+"), ""), cells);
    }
}

// A seed yield report as a report writer draws it: 52 rows of 7 pt values in bands shaded white and
// blue (the yield column a shade darker), no rules, a frame with round corners around the bands and
// a box of hairlines round it all (which make no table: the frame is taken for a chart's), the page
// drawn in horizontal strips, each clipped to itself. Two rows in every five are crossed by the line
// between two strips 2 pt above their baseline, so their text is drawn twice, once clipped to each
// strip; the writer leaves out of the upper copy the letters lying wholly below that strip (the
// points and commas) and sets the letters after them on by their width. Each row reads whole, its
// values in order, one paragraph, and LibreOffice reads the page back as one page. The points and
// commas only the lower copy shows read after the whole upper copy, so two such rows broke their
// reading order at the same places and the page set them as a section of columns: "HeftyK3-1614RR2Y1."
// over "DairylandK1-1621RR2Y2.", then "6RCMB56.47." over "9RCMB56.17.", a column's line drawn down
// through the values, the rows grown, and the page spilling onto a second.
TEST(DocxTablePages, AReportDrawnInStripsKeepsEachRowsValuesWhole) {
    struct Cell {
        double x;
        std::string text;
    };
    // The upper copy of a value: its points and commas left out, the letters after them moved on
    // by their width (278 thousandths of the type size in Helvetica).
    auto upper = [](const std::string& text) {
        std::string pieces = "(";
        for (char ch : text) pieces += ch == '.' || ch == ',' ? std::string(")-278(") : std::string(1, ch);
        return "[" + pieces + ")]";
    };
    const double top = 740, pitch = 12.2, rows = 52;
    const double left = 80.9, right = 540.3, yieldLeft = 360.7, yieldRight = 398.4;
    auto baseline = [&](int r) { return top - pitch * (r + 1) + 3; };
    auto rowCells = [](int r) {
        static const char* companies[] = {"Kruger", "Channel", "Hefty", "Dairyland", "Stine", "Asgrow"};
        return std::vector<Cell>{{82.5, companies[r % 6]},
                                 {153.7, kx::format("K%d-%04d", r % 3 + 1, 1600 + r * 7)},
                                 {229.6, "RR2Y"},
                                 {271.9, kx::format("%d.%d", 1 + r % 2, (r * 3) % 10)},
                                 {298.3, "R"},
                                 {326.0, (r / 5) % 2 ? "Ac,PV" : "CMB"},
                                 {373.7, kx::format("%d.%d", 56 - r / 4, (r * 7) % 10)},
                                 {412.7, kx::format("7.%d", (r * 3) % 10)},
                                 {447.9, "0"},
                                 {472.1, kx::format("1%d.%d", 20 + r % 8, (r * 9) % 10)},
                                 {512.0, kx::format("$%d", 846 - 3 * r)}};
    };
    // The strips: from the table's top down to 2 pt above the baseline of two rows in every five.
    std::vector<double> cuts{top};
    for (int r = 0; r < rows; ++r)
        if (r % 5 == 2 || r % 5 == 3) cuts.push_back(baseline(r) + 2);
    cuts.push_back(top - pitch * rows);
    // A frame with round corners around the table, a ring 0.5 pt wide.
    auto rounded = [](double x0, double y0, double x1, double y1, double r) {
        const double k = 0.45 * r;  // the corners' control points
        return kx::format("%g %g m %g %g l %g %g %g %g %g %g c %g %g l %g %g %g %g %g %g c %g %g l %g %g %g %g %g %g c "
                          "%g %g l %g %g %g %g %g %g c h ",
                          x0 + r, y0, x1 - r, y0, x1 - k, y0, x1, y0 + k, x1, y0 + r, x1, y1 - r, x1, y1 - k, x1 - k, y1,
                          x1 - r, y1, x0 + r, y1, x0 + k, y1, x0, y1 - k, x0, y1 - r, x0, y0 + r, x0, y0 + k, x0 + k,
                          y0, x0 + r, y0);
    };
    const double bottom = top - pitch * rows;
    const std::string frame = "0 g " + rounded(left - 0.6, bottom - 0.6, right + 0.6, top + 0.6, 5) +
                              rounded(left - 0.1, bottom - 0.1, right + 0.1, top + 0.1, 4.5) + "f*";
    std::vector<Show> page;
    std::vector<std::string> lines;
    for (int r = 0; r < rows; ++r) {
        std::string line;
        for (const Cell& c : rowCells(r)) line += c.text + " ";
        lines.push_back(line);
    }
    for (size_t s = 0; s + 1 < cuts.size(); ++s) {
        const double hi = cuts[s], lo = cuts[s + 1];
        page.push_back(raw(kx::format("q %g %g %g %g re W n", left - 20, lo, right - left + 40, hi - lo)));
        for (int r = 0; r < rows; ++r) {
            const double rowTop = top - pitch * r, rowBottom = rowTop - pitch;
            if (rowBottom >= hi || rowTop <= lo) continue;
            const bool blue = (r / 3) % 2 == 1;
            page.push_back(raw(kx::format("%s %g %g %g %g re f %s %g %g %g %g re f %s %g %g %g %g re f",
                                          blue ? ".8 .925 1 rg" : "1 g", left, rowBottom, yieldLeft - left, pitch,
                                          blue ? ".6 .8 1 rg" : ".754 g", yieldLeft, rowBottom, yieldRight - yieldLeft,
                                          pitch, blue ? ".8 .925 1 rg" : "1 g", yieldRight, rowBottom,
                                          right - yieldRight, pitch)));
        }
        for (int r = 0; r < rows; ++r) {
            const double y = baseline(r);
            if (y + 6 <= lo || y - 2 >= hi) continue;
            const bool crossedBelow = y - 2 < lo;  // this strip holds the row's upper part only
            for (const Cell& c : rowCells(r))
                page.push_back(raw(kx::format("BT 0 g /F1 7 Tf %g %g Td %s TJ ET", c.x, y,
                                              (crossedBelow ? upper(c.text) : "[(" + c.text + ")]").c_str())));
        }
        page.push_back(raw("Q"));
    }
    page.push_back(raw(frame));
    // A box of hairlines round it all, 17 pt out at the sides, along the top and bottom of the bands.
    const double bx0 = left - 17, bx1 = right + 17, by0 = bottom, by1 = top;
    page.push_back(raw(kx::format("%g %g .02 %g re f %g %g .02 %g re f %g %g %g .02 re f %g %g %g .02 re f", bx0, by0,
                                  by1 - by0, bx1, by0, by1 - by0, bx0, by0, bx1 - bx0, bx0, by1, bx1 - bx0)));
    const std::string docx = convert("report-drawn-in-strips", flowtest::textDocument({page}));
    ASSERT_FALSE(docx.empty());
    // Each row one line of the text, its values in order (blanks aside).
    const std::string text = documentText(docx);
    auto squeezed = [](const std::string& s) { return std::regex_replace(s, std::regex("\\s+"), ""); };
    std::vector<std::string> broken;
    for (const std::string& line : lines)
        if (squeezed(text).find(squeezed(line)) == std::string::npos) broken.push_back(line);
    EXPECT_TRUE(broken.empty()) << broken.size() << " rows broken, the first: " << broken.front() << "\n" << text;
    std::string xml;
    kx::test::runCommand("unzip -p '" + docx + "' word/document.xml", &xml);
    EXPECT_EQ(xml.find("w:type=\"column\""), std::string::npos) << "a row's values were set in columns";
    expectOnePageReadBack(docx);
}

// A compliance report's table in 6-point type: a heading row and five rows of a category each, 7.2
// points apart, ruled across the whole table (the rules drawn as thin fills or as strokes), the
// category written in the first column only. Rules less than 8.1 apart were taken for the strokes of
// one double or triple rule, and two or three rows became one, their words in one cell. Rules with
// words between them part rows: each category is a row of its own.
TEST(DocxTablePages, RulesCloseTogetherWithWordsBetweenThemPartRows) {
    const char* labels[] = {"FLA Code", "1. Code Awareness", "2. Forced Labor", "3. Child Labor",
                            "4. Harassment or Abuse", "5. Nondiscrimination"};
    for (const bool filledRules : {true, false}) {
        SCOPED_TRACE(filledRules ? "rules drawn as thin fills" : "rules stroked");
        std::vector<Show> page{{"F1", 12, 30, 700, 0, "FLA Audit Profile"}};
        const double xs[] = {30, 130, 230, 340}, top = 420;
        std::vector<double> ys{top};
        for (int r = 0; r < 6; ++r) ys.push_back(ys.back() - (r == 0 ? 6.48 : 7.2));
        page.push_back(raw(kx::format("0.6 0.8 0 rg 30 %g 310 %g re f", ys.back(), ys[1] - ys.back())));
        for (double y : ys)
            page.push_back(raw(filledRules ? kx::format("0 g 30 %g 310 0.24 re f", y - 0.12)
                                           : kx::format("0 G 0.5 w 30 %g m 340 %g l S", y, y)));
        for (double x : xs)
            page.push_back(raw(filledRules ? kx::format("0 g %g %g 0.24 %g re f", x - 0.12, ys.back(), top - ys.back())
                                           : kx::format("0 G 0.5 w %g %g m %g %g l S", x, ys.back(), x, top)));
        for (int r = 0; r < 6; ++r) page.push_back({"F1", 6, 32, ys[r + 1] + 1.5, 0, labels[r]});
        page.push_back({"F1", 12, 30, 300, 0, "The text after the table"});
        const std::string docx = convert("rules-close-together", flowtest::textDocument({page}));
        ASSERT_FALSE(docx.empty());
        std::string xml;
        kx::test::runCommand("unzip -p '" + docx + "' word/document.xml", &xml);
        const size_t begin = xml.find("<w:tbl>"), end = xml.find("</w:tbl>");
        ASSERT_NE(begin, std::string::npos);
        const std::string table = xml.substr(begin, end - begin);
        std::vector<std::string> rows;
        static const std::regex tr("<w:tr>([\\s\\S]*?)</w:tr>"), t("<w:t[^>]*>([^<]*)</w:t>");
        for (auto r = std::sregex_iterator(table.begin(), table.end(), tr); r != std::sregex_iterator(); ++r) {
            const std::string row = (*r)[1];
            std::string text;
            for (auto x = std::sregex_iterator(row.begin(), row.end(), t); x != std::sregex_iterator(); ++x)
                text += (*x)[1];
            rows.push_back(text);
        }
        ASSERT_EQ(rows.size(), 6u) << table;
        for (int r = 0; r < 6; ++r) EXPECT_EQ(rows[r], labels[r]);
    }
}

// Two ruled tables of three rows in the blank space between two lines of text, the second 2 pt
// below the first and to its right. Written one right after the other, a word processor reads them
// as one table: the second table's rows went into the first, on its grid. An empty paragraph keeps
// them apart, and LibreOffice, saving the package anew, keeps two tables.
TEST(DocxTablePages, TwoTablesSetCloseOneUnderTheOtherStayTwoTables) {
    std::vector<Show> page{{"F1", 12, 72, 740, 0, "Prices of the week, two tables"}, raw("0 G 0.5 w")};
    auto table = [&](double top, const std::vector<int>& columns, const std::string& tag) {
        const double row = 16;
        for (int r = 0; r <= 3; ++r) {
            const double y = top - row * r;
            page.push_back(raw(kx::format("%d %g m %d %g l S", columns.front(), y, columns.back(), y)));
        }
        for (int x : columns) page.push_back(raw(kx::format("%d %g m %d %g l S", x, top, x, top - 3 * row)));
        for (int r = 0; r < 3; ++r)
            for (size_t c = 0; c + 1 < columns.size(); ++c)
                page.push_back({"F1", 9, columns[c] + 4.0, top - row * r - 11, 0,
                                kx::format("%s%d%c", tag.c_str(), r + 1, static_cast<char>('a' + c))});
    };
    table(720, {72, 150, 250}, "North");
    table(720 - 48 - 2, {260, 350, 450, 540}, "South");
    page.push_back({"F1", 12, 72, 600, 0, "The text after the tables"});
    const std::string docx = convert("two-close-tables", flowtest::textDocument({page}));
    ASSERT_FALSE(docx.empty());
    std::string xml;
    kx::test::runCommand("unzip -p '" + docx + "' word/document.xml", &xml);
    const size_t first = xml.find("<w:tbl>"), firstEnd = xml.find("</w:tbl>"), second = xml.find("<w:tbl>", first + 1);
    ASSERT_NE(second, std::string::npos) << "two tables";
    EXPECT_EQ(xml.find("<w:tbl>", second + 1), std::string::npos) << "two tables, no more";
    EXPECT_NE(xml.substr(firstEnd, second - firstEnd).find("<w:p>"), std::string::npos) << "a paragraph between them";

    if (!kx::test::haveCommand("soffice")) GTEST_SKIP() << "LibreOffice is not there to read the package back";
    const std::string folder = kx::pathJoin(kx::test::tempDir(), "lo-two-close-tables");
    kx::removeAll(folder);
    kx::createDirectories(folder);
    std::string log, back;
    ASSERT_EQ(kx::test::runCommand("cd '" + folder + "' && timeout 240 soffice --headless " +
                                       "-env:UserInstallation=file://" + folder + "/profile --convert-to odt '" + docx +
                                       "'",
                                   &log),
              0)
        << log;
    kx::test::runCommand("unzip -p '" + kx::pathJoin(folder, "two-close-tables.odt") + "' content.xml", &back);
    size_t tables = 0;
    for (size_t at = back.find("<table:table "); at != std::string::npos; at = back.find("<table:table ", at + 1))
        ++tables;
    EXPECT_EQ(tables, 2u) << "LibreOffice reads two tables";
}


namespace {

// The height of the first page's flow as the package writes it, in points: the body-level paragraphs
// of exact line height with their spacing and the rows of the tables, beside the height of its body.
struct WrittenFlow {
    double flow = 0, body = 0;
};

WrittenFlow writtenFlow(const std::string& package) {
    std::string xml;
    kx::test::runCommand("unzip -p '" + package + "' word/document.xml", &xml);
    xml = xml.substr(0, xml.find("</w:sectPr>"));  // the first page's section
    WrittenFlow written;
    std::smatch m;
    if (std::regex_search(xml, m, std::regex("<w:pgSz [^>]*w:h=\"(\\d+)\"")))
        written.body = std::stod(m[1]) / 20;
    if (std::regex_search(xml, m, std::regex("<w:pgMar [^>]*w:top=\"(-?\\d+)\"")))
        written.body -= std::stod(m[1]) / 20;
    if (std::regex_search(xml, m, std::regex("<w:pgMar [^>]*w:bottom=\"(-?\\d+)\"")))
        written.body -= std::stod(m[1]) / 20;
    const std::regex row("<w:trHeight w:val=\"(\\d+)\"");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), row); it != std::sregex_iterator(); ++it)
        written.flow += std::stod((*it)[1]) / 20;
    std::string body;  // the package less its tables (none is nested in the fixtures)
    for (size_t at = 0; at < xml.size();) {
        const size_t open = xml.find("<w:tbl>", at);
        body += xml.substr(at, open == std::string::npos ? std::string::npos : open - at);
        const size_t close = open == std::string::npos ? open : xml.find("</w:tbl>", open);
        at = close == std::string::npos ? xml.size() : close + 8;
    }
    const std::regex spacing("<w:spacing w:before=\"(\\d+)\" w:after=\"(\\d+)\" w:line=\"(\\d+)\" w:lineRule=\"exact\"/>");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), spacing); it != std::sregex_iterator(); ++it)
        written.flow += (std::stod((*it)[1]) + std::stod((*it)[2]) + std::stod((*it)[3])) / 20;
    return written;
}

}  // namespace

// Pages whose content runs down to the foot of the page: a landscape report of a heading over 45
// ruled rows, and a form of ruled boxes whose last box holds a remark high above its foot. The
// word processor draws a page that fills its body to the last twentieth of a point a little
// taller than written, and the last row went onto a page of its own; the flow as written leaves
// room at the foot, taken out of the rows' height, and each page stays one page.
TEST(DocxTablePages, APageFilledToItsFootKeepsItsLastRow) {
    struct Case {
        const char* stem;
        double width, height, top, bottom;
        int rows;
        bool heading, tallLast;
    };
    const Case cases[] = {
        {"report-to-the-foot", 792, 612, 548, 20, 45, true, false},
        {"form-to-the-foot", 612, 792, 752, 20, 12, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        std::vector<Show> page{raw("0 G 0.5 w")};
        page.push_back({"F1", 14, c.width / 2 - 60, c.height - 34, 0, "Report of the week"});
        if (c.heading) {
            page.push_back({"F1", 9, c.width / 2 - 80, c.height - 46, 0, "Summary by the date received"});
            page.push_back({"F1", 6, 40, c.top + 4, 0, "A note over the table, in small print, as it came."});
        }
        const double tall = c.tallLast ? 140 : 0, row = (c.top - c.bottom - tall) / c.rows;
        std::vector<double> ys;
        for (int r = 0; r <= c.rows; ++r) ys.push_back(c.top - r * row);
        if (c.tallLast) ys.push_back(c.bottom);
        const double xs[] = {36, 150, 260, 370, 480, c.width - 36};
        for (double y : ys) page.push_back(raw(kx::format("%g %g m %g %g l S", xs[0], y, xs[5], y)));
        for (double x : xs) page.push_back(raw(kx::format("%g %g m %g %g l S", x, c.top, x, c.bottom)));
        std::vector<std::string> cells;
        for (size_t r = 0; r + 1 < ys.size(); ++r) {
            const double y = ys[r] - (c.tallLast && r + 2 == ys.size() ? 12 : row - 3.5);
            cells.push_back(kx::format("Region %zu", r));
            page.push_back({"F1", 8, xs[0] + 3, y, 0, cells.back()});
            for (int k = 1; k < 5; ++k) page.push_back({"F1", 8, xs[k] + 3, y, 0, kx::format("%zu.%02d", r + 1, k)});
        }
        const std::vector<Show> next{{"F1", 12, 72, c.height - 72, 0, "The page after it"}};
        const std::string docx = convert(c.stem, flowtest::textDocument({page, next}, kx::format("/MediaBox [0 0 %g %g]",
                                                                                                 c.width, c.height)));
        ASSERT_FALSE(docx.empty());
        expectLines(documentText(docx), cells);
        const WrittenFlow written = writtenFlow(docx);
        EXPECT_GT(written.flow, written.body - 20) << "the flow fills the body";
        EXPECT_LE(written.flow, written.body - 0.9) << "and leaves room at its foot";
        const int pages = pagesReadBack(docx);
        if (pages < 0) GTEST_SKIP() << "LibreOffice is not there to read the package back";
        EXPECT_EQ(pages, 2);
    }
}

namespace {

// A ruled table after the pattern of a traffic report: a heading row, a band of three months whose
// rows the page does not rule apart (each cell holds three lines, 15 pt apart, in 9 pt type), and
// a total row. The labels stand at the left of their cells, the figures at the right, their last
// glyph's advance 0.9 pt short of the 1 pt rule.
struct BandedFigures {
    std::vector<Show> page{raw("0 G 1 w")};
    std::vector<std::string> labels{"Apr-2015", "May-2015", "Jun-2015"};
    std::vector<std::vector<std::string>> figures{{"653,278", "686,908", "667,181"},
                                                  {"107.5", "110.9", "108.0"},
                                                  {"2,958,643", "3,201,403", "3,198,199"}};

    // The advance of a string of digits, commas and points in Helvetica at 9 pt.
    static double widthOf(const std::string& s) {
        double em = 0;
        for (char c : s) em += (c == ',' || c == '.') ? 0.278 : 0.556;
        return 9 * em;
    }

    BandedFigures() {
        const double xs[] = {72, 160, 230, 320, 410};
        const double ys[] = {700, 684, 636, 620};
        for (double y : ys) page.push_back(raw(kx::format("%g %g m %g %g l S", xs[0], y, xs[4], y)));
        for (double x : xs) page.push_back(raw(kx::format("%g %g m %g %g l S", x, ys[0], x, ys[3])));
        auto right = [&](int column, double y, const std::string& text) {
            page.push_back({"F1", 9, xs[column + 2] - 0.9 - widthOf(text), y, 0, text});
        };
        page.push_back({"F1", 9, 75, 688, 0, "Month"});
        const char* heads[] = {"Pax", "yoy", "RPK"};
        for (int c = 0; c < 3; ++c) page.push_back({"F1", 9, xs[c + 1] + 4, 688, 0, heads[c]});
        for (int r = 0; r < 3; ++r) {
            const double y = 672 - 15 * r;
            page.push_back({"F1", 9, 75, y, 0, labels[r]});
            for (int c = 0; c < 3; ++c) right(c, y, figures[c][r]);
        }
        page.push_back({"F1", 9, 75, 624, 0, "Quarter"});
        right(0, 624, "2,007,367");
        right(1, 624, "108.8");
        right(2, 624, "9,358,245");
    }
};

// The paragraphs of the document part: each one's alignment, right indent (twips) and text.
struct WrittenParagraph {
    std::string jc, text;
    int right = 0;
};

std::vector<WrittenParagraph> writtenParagraphs(const std::string& package) {
    std::string xml;
    kx::test::runCommand("unzip -p '" + package + "' word/document.xml", &xml);
    std::vector<WrittenParagraph> out;
    const std::regex paragraph("<w:p>(.*?)</w:p>"), jc("<w:jc w:val=\"(\\w+)\""), right("<w:ind [^>]*w:right=\"(-?\\d+)\""),
        text("<w:t(?: [^>]*)?>([^<]*)</w:t>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), paragraph); it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[1].str();
        WrittenParagraph p;
        std::smatch m;
        if (std::regex_search(body, m, jc)) p.jc = m[1];
        if (std::regex_search(body, m, right)) p.right = std::stoi(m[1]);
        for (auto t = std::sregex_iterator(body.begin(), body.end(), text); t != std::sregex_iterator(); ++t)
            p.text += (*t)[1].str();
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

// A figure set against its cell's right rule is written to end where the page ends it: a right
// indent below nothing would set its last digit on the rule, struck through or cut off by it.
TEST(DocxTablePages, FiguresAgainstTheRightRuleStayInsideTheirCells) {
    const BandedFigures table;
    const std::string docx = convert("figures-at-the-rule", flowtest::textDocument({table.page}));
    ASSERT_FALSE(docx.empty());
    int rightAligned = 0;
    for (const WrittenParagraph& p : writtenParagraphs(docx)) {
        if (p.jc != "right" || p.text.empty()) continue;
        ++rightAligned;
        EXPECT_GE(p.right, 0) << p.text;
    }
    EXPECT_GE(rightAligned, 6) << "the figures are right-aligned";
}

// Rows a page does not rule apart share a cell, one line of it each. Every label and figure of
// them is a paragraph of its own: joined, a cell's first line went down by the gap between its
// lines (no space above it to take it from), off the baseline of the cells beside it, and the
// word processor broke the figures where its face let it.
TEST(DocxTablePages, EachLineOfACellHoldingSeveralRowsIsAParagraphOfItsOwn) {
    const BandedFigures table;
    const std::string docx = convert("rows-in-one-cell", flowtest::textDocument({table.page}));
    ASSERT_FALSE(docx.empty());
    std::vector<std::string> texts;
    for (const WrittenParagraph& p : writtenParagraphs(docx)) {
        std::string t = std::regex_replace(p.text, std::regex("^\\s+|\\s+$"), "");
        if (!t.empty()) texts.push_back(t);
    }
    std::vector<std::string> lines = table.labels;
    for (const auto& column : table.figures) lines.insert(lines.end(), column.begin(), column.end());
    for (const std::string& line : lines)
        EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line << " is not a paragraph alone";
}

// A ruled table beside a chart's tick labels floats in a text box, and the paragraph that holds the
// box holds no text, nor does the paragraph after it: LibreOffice sets the text of those two at the
// margin, its indent left out, and the labels stood left of the table, off their axis.
TEST(DocxTablePages, TheTextBesideAFloatingTableIsNotInTheParagraphsAroundItsBox) {
    std::vector<Show> page{raw("0 G 0.5 w")};
    auto rule = [&](double x0, double y0, double x1, double y1) {
        page.push_back(raw(kx::format("%g %g m %g %g l S", x0, y0, x1, y1)));
    };
    for (double y : {700, 660, 620, 580, 540}) rule(40, y, 320, y);
    for (double x : {40, 120, 220, 320}) rule(x, 540, x, 700);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3; ++k)
            page.push_back({"F1", 9, 45.0 + 100 * k, 685.0 - 40 * r, 0, kx::format("R%dC%d", r, k)});
    page.push_back({"F1", 12, 40, 740, 0, "B"});
    page.push_back({"F1", 12, 360, 740, 0, "C"});
    // The chart: its axis and ticks, the tick labels beside them, and the title beside the first.
    rule(400, 540, 400, 705);
    for (int i = 0; i < 5; ++i) {
        rule(396, 545.0 + 40 * i, 400, 545.0 + 40 * i);
        page.push_back({"F1", 9, 380, 542.0 + 40 * i, 0, kx::format("%d", 10 * (i + 1))});
    }
    page.push_back({"F1", 9, 440, 702, 0, "r=0.786, p<0.0001"});
    const std::string docx = convert("ticks-beside-a-floating-table", flowtest::textDocument({page}));
    ASSERT_FALSE(docx.empty());
    std::string xml;
    kx::test::runCommand("unzip -p '" + docx + "' word/document.xml", &xml);
    // The body's paragraphs, the text boxes' stories taken out of them.
    const std::string body = std::regex_replace(xml, std::regex("<w:txbxContent>.*?</w:txbxContent>"), "[box]");
    std::vector<std::string> paragraphs;
    const std::regex paragraph("<w:p>.*?</w:p>|<w:p .*?</w:p>");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), paragraph); it != std::sregex_iterator(); ++it)
        paragraphs.push_back(it->str());
    const std::regex text("<w:t[ >]");
    size_t boxes = 0;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (paragraphs[i].find("[box]") == std::string::npos) continue;
        ++boxes;
        EXPECT_FALSE(std::regex_search(paragraphs[i], text)) << "text beside the box: " << paragraphs[i];
        if (i + 1 < paragraphs.size()) {
            EXPECT_FALSE(std::regex_search(paragraphs[i + 1], text)) << "text after the box: " << paragraphs[i + 1];
        }
    }
    EXPECT_GT(boxes, 0u) << "the table floats in a box";
    expectLines(documentText(docx), {"10", "20", "30", "40", "50", "R0C0", "R3C2"});
}
