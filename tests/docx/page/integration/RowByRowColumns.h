#pragma once
// A page of an instruction booklet as its typesetter drew it: a title across the page, then three
// columns of 9.5-point text set row by row, each row's lines of the three columns one after
// another in the page's text, so that the text goes on from a line of one column to the line of
// the next column beside it. What such a page holds: a heading set into the first column that puts
// its lines between those of the other two, run-in headings whose text follows an em further on,
// two columns ending a paragraph with a few words on one row, and a warning sign beside three lines
// of the second column with its label under it.

#include <algorithm>
#include <string>
#include <vector>

#include "flowtext/FlowTextFixtures.h"
#include "platform/Format.h"
#include "support/PDFBuilder.h"

namespace kx::test {

struct RowByRowPage {
    std::string pdf;
    // The text of each column, line after line (a run-in heading and its line's text as one).
    std::vector<std::vector<std::string>> columns;
};

inline RowByRowPage rowByRowColumns() {
    static const char* const words[] = {
        "you",    "may",   "be",       "able",   "to",      "deduct", "up",     "an",  "amount", "if",
        "were",   "a",     "person",   "of",     "the",     "state",  "for",    "any", "part",   "year",
        "enter",  "total", "on",       "line",   "seven",   "your",   "return", "and", "keep",   "copy",
        "income", "from",  "services", "treaty", "benefit", "file",   "form",   "tax", "under",  "section"};
    constexpr size_t kWords = sizeof(words) / sizeof(words[0]);
    // Helvetica's advance widths (thousandths of an em) of the lower-case letters; the blank and
    // the full stop are 278. Lines are filled to the column's width as a typesetter fills them.
    auto width = [](const std::string& text) {
        static const int advance[26] = {556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833,
                                        556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500};
        double units = 0;
        for (char c : text) units += c >= 'a' && c <= 'z' ? advance[c - 'a'] : 278;
        return units * 9.5 / 1000.0;
    };
    size_t next = 0;
    // Words in turn as far as `room` points of 9.5-point text take them.
    auto lineOfWords = [&](double room) {
        std::string line;
        while (true) {
            const std::string word = words[next % kWords];
            const std::string longer = line.empty() ? word : line + " " + word;
            if (!line.empty() && width(longer) > room) break;
            line = longer;
            ++next;
        }
        return line;
    };
    auto fewWords = [&](size_t count) {
        std::string line;
        for (size_t i = 0; i < count; ++i) line += (i ? " " : "") + std::string(words[next++ % kWords]);
        return line + ".";
    };
    // Each column is 165 points wide and 15 points from the next.
    constexpr double kColumn = 165;

    // What the page shows, each a line placed at its baseline (PDF space) with its content; drawn
    // from the top down, left to right along each row.
    struct Placed {
        double y, x;
        std::string show;  // content stream operators between BT and ET
        int column;        // -1: not a column's line
        std::string text;
    };
    std::vector<Placed> placed;
    RowByRowPage page;
    page.columns.resize(3);
    auto line = [&](int column, double x, double y, const std::string& text, const char* font = "F1",
                    double size = 9.5) {
        placed.push_back(
            {y, x, kx::format("/%s %.2f Tf %.2f %.2f Td (%s) Tj", font, size, x, y, text.c_str()), column, text});
    };

    line(-1, 42, 740, "Instructions for the Booklet", "F1", 24);
    line(-1, 42, 716, "A Return of Three Columns", "F2", 12);

    const double top = 690, bottom = 30;
    // First column: a paragraph, the heading set into the column, and paragraphs of nine lines
    // with 4 points between them.
    {
        double y = top;
        for (int i = 0; i < 6; ++i, y -= 10) line(0, 42, y, i == 5 ? fewWords(1) : lineOfWords(kColumn));
        y -= 8;
        line(0, 42, y, "General Instructions", "F2", 14);
        y -= 16;
        for (int i = 0; y > bottom; ++i, y -= 10) {
            line(0, 42, y, i % 9 == 8 ? fewWords(2) : lineOfWords(kColumn));
            if (i % 9 == 8) y -= 4;
        }
    }
    // Second column: paragraphs of eight lines with 3 points between them, the first ending on the
    // first column's paragraph end's row (both a few words), two of them beginning with a run-in
    // heading, and a warning sign at its left beside three lines.
    double signY = 0;
    {
        double y = top;
        for (int row = 0; y > bottom; ++row, y -= 10) {
            if (row == 5 || row % 8 == 5) {
                line(1, 222, y, fewWords(2));
                y -= 3;
            } else if (row == 14 || row == 30) {
                // A run-in heading in bold, its text an em further on.
                const std::string head = row == 14 ? "Telephone tax credit." : "Elective deferrals.";
                const std::string rest = "If you are";
                placed.push_back({y, 222,
                                  kx::format("/F2 9.50 Tf 222.00 %.2f Td (%s) Tj /F1 9.50 Tf [-1050 (%s)] TJ", y,
                                             head.c_str(), rest.c_str()),
                                  1, head + " " + rest});
            } else if (row >= 22 && row <= 24) {
                if (row == 23) signY = y;
                line(1, 246, y, lineOfWords(kColumn - 24));
            } else {
                line(1, 222, y, lineOfWords(kColumn));
            }
        }
    }
    // Third column: paragraphs of eleven lines on the rows' grid and a run-in heading.
    {
        double y = top;
        for (int row = 0; y > bottom; ++row, y -= 10) {
            if (row == 27) {
                const std::string rest = "For these purposes";
                placed.push_back(
                    {y, 402,
                     kx::format("/F2 9.50 Tf 402.00 %.2f Td (Exempt individual.) Tj /F1 9.50 Tf [-1050 (%s)] TJ", y,
                                rest.c_str()),
                     2, "Exempt individual. " + rest});
            } else {
                line(2, 402, y, row % 11 == 10 ? fewWords(3) : lineOfWords(kColumn));
            }
        }
    }

    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.y != b.y ? a.y > b.y : a.x < b.x; });
    std::string content;
    for (const Placed& p : placed) {
        content += "BT " + p.show + " ET\n";
        if (p.column >= 0) page.columns[static_cast<size_t>(p.column)].push_back(p.text);
    }
    // The sign beside the second column's rows 22 and 23 and its label beside row 24, drawn after
    // the text, as a picture of glyphs.
    content += kx::format("BT /F2 20.00 Tf 228.00 %.2f Td (!) Tj ET\n", signY - 1);
    content += kx::format("BT /F2 4.00 Tf 223.00 %.2f Td (CAUTION) Tj ET\n", signY - 9);
    kx::test::PDFBuilder pdf;
    pdf.addPage(content, flowtest::addFixtureFonts(pdf), "/MediaBox [0 0 612 792]");
    page.pdf = pdf.build();
    return page;
}

}  // namespace kx::test
