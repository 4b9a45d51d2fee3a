// Page sections through LibreOffice's reading of the DOCX package: pages whose text reaches to the
// foot of the page come back as one page each (the page's margins, its bands of columns and their
// paragraphs' spacing add up to no more than the page; a paragraph after a section break keeps
// its own indents; a line keeps the width it has on the page), and rows set apart like the cells
// of a table stay rows where the reader's font sets their text wider.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "BarsInTheBleed.h"
#include "BulletedColumns.h"
#include "engine/EngineHarness.h"
#include "exporters/ExporterTable.h"
#include "flowtext/FlowTextFixtures.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

namespace {

int pdfPageCount(const std::string& pdf) {
    std::string info;
    kx::test::runCommand("pdfinfo '" + pdf + "'", &info);
    std::smatch m;
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

// LibreOffice's PDFs of the DOCX conversions of the PDFs (stem and bytes each), in a folder of the
// given name: the reader reads them all in one run, whose start with a new profile costs more than
// reading a page.
std::vector<std::string> roundTrips(const std::string& name,
                                    const std::vector<std::pair<std::string, std::string>>& pdfs) {
    kx::installExporters();
    const std::string folder = kx::pathJoin(kx::test::tempDir(), name);
    kx::removeAll(folder);
    kx::createDirectories(folder);
    std::string docxs;
    std::vector<std::string> out;
    for (const auto& [stem, bytes] : pdfs) {
        const std::string pdf = kx::test::writeTemp(stem + ".pdf", bytes);
        const std::string docx = kx::pathJoin(folder, stem + ".docx");
        const auto run =
            kx::test::runConversion(pdf, kx::test::everyPage(pdf), "docx", docx, nullptr, std::chrono::seconds(120));
        EXPECT_TRUE(run.ended && !run.error()) << stem;
        docxs += " '" + docx + "'";
        out.push_back(kx::pathJoin(folder, stem + ".pdf"));
    }
    std::string log;
    EXPECT_EQ(kx::test::runCommand("cd '" + folder + "' && timeout " + std::to_string(240 + 15 * pdfs.size()) +
                                       " soffice --headless -env:UserInstallation=file://" + folder +
                                       "/profile --convert-to pdf" + docxs,
                                   &log),
              0)
        << log;
    return out;
}

std::string roundTrip(const std::string& stem, const std::string& pdfBytes) {
    return roundTrips("fit-" + stem, {{stem, pdfBytes}}).front();
}

// A TrueType font that the reader does not have, every character of the one width, in WinAnsi; its
// descriptor says what kind of face it is (flags 32 sans, 34 serif). Returns its object number.
int addUninstalledFont(kx::test::PDFBuilder& pdf, const char* name, int flags, int width, int descent, int capHeight) {
    std::string widths;
    for (int c = 32; c <= 126; ++c) widths += kx::format(" %d", width);
    const int descriptor = pdf.add(kx::format("<< /Type /FontDescriptor /FontName /%s /Flags %d /FontBBox [0 %d 1000 900] "
                                              "/ItalicAngle 0 /Ascent 900 /Descent %d /CapHeight %d /StemV 80 >>",
                                              name, flags, descent, descent, capHeight));
    return pdf.add(kx::format("<< /Type /Font /Subtype /TrueType /BaseFont /%s /FirstChar 32 /LastChar 126 ", name) +
                   kx::format("/Widths [%s] /FontDescriptor %d 0 R /Encoding /WinAnsiEncoding >>", widths.c_str(), descriptor));
}

}  // namespace

TEST(DocxSections, EveryPageComesBackAsOnePage) {
    if (!kx::test::haveCommand("soffice") || !kx::test::haveCommand("pdfinfo")) GTEST_SKIP();
    struct Case {
        const char* stem;
        std::vector<flowtest::Show> page;
        std::string document = {};  // when set, the page is this document's
        int pages = 1;               // of the document
    };
    std::vector<Case> cases;

    // Four columns of lines down to the foot of the page, standing where an equal grid of columns
    // would nearly be: the text of each column must stay inside its Word column, or the word
    // processor wraps every line of it and the columns run onto a second page.
    Case fourColumns{"four-columns", {}};
    for (double x : {40.0, 170.0, 300.0, 430.0})
        for (double y = 750; y > 40; y -= 11) fourColumns.page.push_back({"F1", 9, x, y, 0, "xxxxxx xxxxxx xxxxxx xxxxxx"});
    cases.push_back(fourColumns);

    // A band of one column whose lines end halfway across the page (a figure's labels stand to the
    // right of its first lines), then two columns down to the foot of the page, the first beginning
    // with a short line of its own. The break between them is an empty paragraph, which the reader
    // folds into that short line: unless the line says its own right indent, it takes the band's,
    // wider than its column, and is set a letter to a line.
    const std::vector<std::string> words{"the",   "quick", "brown", "fox",   "jumps", "over",   "a",
                                         "lazy",  "dog",   "while", "seven", "tired", "bears",  "watch",
                                         "from",  "behind", "the",  "old",   "wooden", "fence"};
    auto sentence = [&](size_t from) {
        std::string s;
        for (size_t k = 0; k < 9; ++k) s += (k ? " " : "") + words[(3 * from + k) % words.size()];
        return s;
    };
    Case narrowBand{"short-line-after-a-narrow-band", {}};
    double y = 740;
    for (size_t i = 0; i < 12; ++i, y -= 11) {
        narrowBand.page.push_back({"F1", 9, 54, y, 0, sentence(i)});
        if (i < 6 && i % 2 == 0) narrowBand.page.push_back({"F1", 9, 470, y, 0, kx::format("Label %zu", i)});
    }
    const double top = y - 14;
    narrowBand.page.push_back({"F1", 9, 54, top, 0, "the end of a sentence."});
    for (size_t column = 0; column < 2; ++column) {
        size_t i = 0;
        for (double line = top - (column == 0 ? 20 : 0); line > 50; line -= 11, ++i)
            narrowBand.page.push_back({"F1", 9, column == 0 ? 54.0 : 318.0, line, 0, sentence(i + 7 * column)});
    }
    cases.push_back(narrowBand);

    // Four columns of words shown a letter at a time, each letter touching the next, the words
    // closer together than a blank of their font. Each word is one run joined from its letters,
    // and the blank between two words a run of its own, set narrower than its font's blank. A
    // reader that does not narrow the last character of a run sets every such blank at its full
    // width, and the lines wrap.
    Case letterByLetter{"words-shown-a-letter-at-a-time-closer-than-a-blank", {}};
    for (double x : {40.0, 170.0, 300.0, 430.0})
        for (double y = 750; y > 40; y -= 11)
            for (int letter = 0; letter < 20; ++letter)
                letterByLetter.page.push_back({"F1", 9, x + letter * 4.5 + (letter / 5) * 1.0, y, 0, "x"});
    cases.push_back(letterByLetter);

    // Four columns down to the foot of the page in a font that is not installed, narrower than the
    // installed stand-in it is measured in. Each line is shown a word and its blank at a time, the
    // pieces touching: they are joined into runs, which must take the width their pieces have on
    // the page. Counted at the stand-in's wider widths, the lines wrap.
    {
        kx::test::PDFBuilder pdf;
        const int font = addUninstalledFont(pdf, "Garamond", 34, 470, -250, 650);
        std::string content;
        for (double x : {40.0, 170.0, 300.0, 430.0})
            for (double y = 750; y > 40; y -= 11)
                for (int word = 0; word < 4; ++word)
                    content += kx::format("BT /G 9 Tf %.2f %.2f Td (%s) Tj ET\n", x + word * 7 * 4.23, y,
                                          word < 3 ? "xxxxxx " : "xxxxxx");
        pdf.addPage(content, kx::format("<< /Font << /G %d 0 R >> >>", font));
        cases.push_back({"joined-words-in-a-narrower-font", {}, pdf.build()});
    }

    // A quiz: a ruled box for the name at the head of each page, questions down the page and the
    // page number at its foot, in a band of its own. From the second page on, the head band closes
    // with a break (the section that begins on a new page): an empty paragraph that the layout
    // gives no height. Of the height of the paragraph it closes, it pushes the page number off
    // the page onto a page of its own.
    {
        std::vector<std::vector<flowtest::Show>> pages;
        for (int number = 1; number <= 2; ++number) {
            std::vector<flowtest::Show> page;
            page.push_back({"", 0, 0, 0, 0,
                            "1 w 72 720 m 540 720 l S 72 740 m 540 740 l S 72 760 m 540 760 l S "
                            "72 720 m 72 760 l S 306 720 m 306 760 l S 540 720 m 540 760 l S",
                            0, true});
            page.push_back({"F1", 10, 76, 746, 0, "Name"});
            page.push_back({"F1", 10, 310, 746, 0, "Date"});
            page.push_back({"F1", 10, 76, 726, 0, "Class"});
            page.push_back({"F1", 10, 310, 726, 0, "Mark"});
            int question = 1;
            for (double y = 690; y > 50; y -= 14, ++question)
                page.push_back({"F1", 10, 72, y, 0,
                                kx::format("%d. Which of these statements about the topic is true? Tick one box.", question)});
            page.push_back({"F1", 9, 290, 30, 0, kx::format("Page %d of 12", number)});
            pages.push_back(page);
        }
        cases.push_back({"quiz-with-a-page-number-at-the-foot", {}, flowtest::textDocument(pages), 2});
    }

    // Two columns from the head of the page to its foot, the first beginning 2 pt lower than the
    // second: less than its font size, but still space above the first column's first paragraph.
    // A word processor lays that space above the whole band of columns, so the second column
    // starts that much lower too and its last line goes onto a page of its own, unless the space
    // is written as blank paragraphs in the first column.
    Case firstColumnLower{"first-of-two-columns-a-little-lower", {}};
    for (double y = 744; y > 30; y -= 11) firstColumnLower.page.push_back({"F1", 9, 320, y, 0, "right column text down to the foot"});
    for (double y = 742; y > 100; y -= 11) firstColumnLower.page.push_back({"F1", 9, 72, y, 0, "left column a little lower"});
    cases.push_back(firstColumnLower);

    // A last page of two columns whose text begins well below the page's top margin: the blank
    // space above them closes as a section of one column that begins the page, and the columns
    // must go on on that page, not begin another.
    {
        std::vector<flowtest::Show> first, last;
        for (double y = 700; y > 100; y -= 14)
            first.push_back({"F1", 10, 72, y, 0, "A line of the first page, one column of text across it."});
        for (double x : {72.0, 320.0})
            for (double y = 680; y > 100; y -= 13) last.push_back({"F1", 9, x, y, 0, "two columns of text down the page"});
        cases.push_back({"last-page-of-columns-below-blank-space", {}, flowtest::textDocument({first, last}), 2});
    }

    // A first page of nothing but a small ruled table of two cells at its top left corner, at the
    // top edge: the table takes the place of the page's only paragraph in the flow, and the break
    // that closes the page has no paragraph to take its section from. Closed as a section of no
    // size, the reader drops the page and its table.
    {
        std::vector<flowtest::Show> first, second;
        first.push_back({"", 0, 0, 0, 0,
                         "0.5 w 36 781 m 56 781 l S 36 791 m 56 791 l S "
                         "36 781 m 36 791 l S 46 781 m 46 791 l S 56 781 m 56 791 l S",
                         0, true});
        second.push_back({"F1", 10, 72, 700, 0, "A line of the second page."});
        cases.push_back({"a-small-table-alone-at-the-top-of-a-page", {}, flowtest::textDocument({first, second}), 2});
    }

    // Lines down to the foot of the page as a flattener of transparency leaves them: each drawn,
    // then drawn again in another colour through a clip over a tinted box. The two copies are one
    // line of text; kept both, they stood as two lines on one baseline, laid out as lines reaching
    // into each other, each line's paragraph taller than the line.
    Case drawnTwice{"lines-drawn-again-in-another-colour-over-a-tint", {}};
    {
        int line = 0;
        for (double y = 750; y > 60; y -= 12, ++line) {
            const std::string text = kx::format("Line %d of the text, drawn twice over itself", line);
            drawnTwice.page.push_back({"F1", 9, 72, y, 0, text});
            drawnTwice.page.push_back(
                {"", 0, 0, 0, 0,
                 kx::format("q 72 %.2f 300 12 re W n 0.7 0.9 0.9 rg 72 %.2f 300 12 re f 0.1 0.1 0.1 rg "
                            "BT /F1 9 Tf 72 %.2f Td (%s) Tj ET Q",
                            y - 3, y - 3, y, text.c_str()),
                 0, true});
        }
        drawnTwice.page.push_back({"F1", 9, 290, 30, 0, "Page 1"});
    }
    cases.push_back(drawnTwice);

    // A line whose letters the top edge cuts (its baseline 3.9 pt below it), lines down the page,
    // and one whose descenders the bottom edge cuts: both edge lines are shown on the page and
    // kept, and keeping them must not push the page's last lines onto a second page.
    Case cutByTheEdges{"lines-cut-by-the-top-and-bottom-edges", {}};
    cutByTheEdges.page.push_back({"F1", 12, 36, 788.1, 0, "A heading whose tops the page cuts"});
    for (double y = 760; y > 30; y -= 11) cutByTheEdges.page.push_back({"F1", 9, 72, y, 0, "a line of the body down the page"});
    cutByTheEdges.page.push_back({"F1", 9, 72, 1, 0, "a foot whose descenders the page cuts"});
    cases.push_back(cutByTheEdges);

    // A book's proof page: lines down to near the foot of the page as cropped, and a row of bars
    // 51 pt tall at the foot, standing mostly in the bleed below the crop box, their middles 3 pt
    // inside it. The row is kept, and what of it stands past the edge takes no room: moved in
    // whole, it reached over the page's last line, was joined with it into one line that wrapped,
    // and the page became two.
    cases.push_back({"a-row-of-tall-bars-in-the-bleed-at-the-foot", {}, kx::test::barsInTheBleedDocument()});

    // The same proof page as a typesetter leaves it: the bars of a font of ornaments the reader
    // lacks, each set apart, reaching the page's right edge, below a dedication high on the page.
    // Each bar kept the fallback face's width (LibreOffice condenses no lone character), and the
    // row wrapped onto a page of its own; kept to one line, the twentieth of a point of the break
    // between the page's two bands still sent it there, the page being filled to its foot.
    cases.push_back({"a-row-of-ornament-bars-in-the-bleed-at-the-foot", {}, kx::test::ornamentBarsInTheBleedDocument()});

    // Lines of small print down the page in a condensed face that is not installed, set in a normal
    // one that is half again as wide: each line must be condensed by more than a sixth of its size
    // a character, which LibreOffice does not apply; unless the glyphs are set narrower, every line
    // wraps and the page becomes two.
    {
        kx::test::PDFBuilder pdf;
        const int font = addUninstalledFont(pdf, "Helvetica-Condensed", 32, 280, -200, 700);
        const std::vector<std::string> print{"condensed", "type", "set", "narrow", "on", "a", "page", "of", "small",
                                             "print"};
        std::string content;
        size_t next = 0;
        for (double y = 750; y > 40; y -= 9) {
            std::string line;
            while (line.size() < 240) line += (line.empty() ? "" : "-") + print[next++ % print.size()];
            content += kx::format("BT /C 7 Tf 40 %.2f Td (%s) Tj ET\n", y, line.c_str());
        }
        pdf.addPage(content, kx::format("<< /Font << /C %d 0 R >> >>", font));
        cases.push_back({"small-print-in-a-condensed-face", {}, pdf.build()});
    }

    // Four columns of words down to the foot of the page, each word shown on its own and the blanks
    // between them a little wider than the font's, in a face that is not installed and that its
    // stand-in sets a quarter wider: each word is a run of its own, condensed within what every
    // reader applies. LibreOffice condenses every character of a run but its last; unless the
    // condensing is spread over those, each word keeps one character's share of its width and the
    // lines wrap.
    {
        kx::test::PDFBuilder pdf;
        const int font = addUninstalledFont(pdf, "Helvetica-Condensed", 32, 400, -200, 700);
        std::string content;
        for (double x : {40.0, 170.0, 300.0, 430.0})
            for (double y = 750; y > 40; y -= 11)
                for (int word = 0; word < 5; ++word)
                    content += kx::format("BT /C 9 Tf %.2f %.2f Td (xxxxx) Tj ET\n", x + word * (5 * 3.6 + 4.5), y);
        pdf.addPage(content, kx::format("<< /Font << /C %d 0 R >> >>", font));
        cases.push_back({"words-each-condensed-on-its-own", {}, pdf.build()});
    }

    // Lines across the page of letters that each carry a mark (an accent written apart, as Thai
    // writes its vowels and tones over and under its letters), in a face that is not installed
    // and that its stand-in sets a fifth wider. A reader spaces a letter and its mark as one
    // character: condensing spread over every unit, marks too, is applied only in part, and
    // every line wraps.
    {
        kx::test::PDFBuilder pdf;
        std::string widths;
        for (int c = 32; c <= 126; ++c) widths += " 420";
        const int descriptor = pdf.add("<< /Type /FontDescriptor /FontName /Helvetica-Condensed /Flags 32 "
                                       "/FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 "
                                       "/CapHeight 700 /StemV 80 >>");
        const int font = pdf.add(kx::format("<< /Type /Font /Subtype /TrueType /BaseFont /Helvetica-Condensed "
                                            "/FirstChar 32 /LastChar 127 /Widths [%s 0] /FontDescriptor %d 0 R "
                                            "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [127 /acutecomb] >> >>",
                                            widths.c_str(), descriptor));
        std::string line;
        while (line.size() < 4 * 118) line += "x\\177x\\177x\\177 ";
        line.pop_back();
        std::string content;
        for (double y = 750; y > 40; y -= 11) content += kx::format("BT /C 9 Tf 40 %.2f Td (%s) Tj ET\n", y, line.c_str());
        pdf.addPage(content, kx::format("<< /Font << /C %d 0 R >> >>", font));
        cases.push_back({"letters-with-marks-in-a-condensed-face", {}, pdf.build()});
    }

    // An invoice: a ruled table on the left beside lines of totals on the right that reach further
    // down than the table, then signatures and a printer's line at the foot of the page. The table
    // goes into the blank space below the totals; the space left under it must be shorter by as
    // much as the table moved down, or the foot of the page moves onto a page of its own.
    Case tableBesideText{"table-beside-text-moved-below-it", {}};
    tableBesideText.page.push_back({"F1", 12, 300, 740, 0, "Invoice number 1 of 2021"});
    for (int i = 0; i < 5; ++i)
        tableBesideText.page.push_back({"F1", 9, 50, 700.0 - 12 * i, 0, kx::format("Seller line %d with an address", i)});
    {
        std::string rules;
        for (int row = 0; row <= 3; ++row) rules += kx::format("50 %d m 280 %d l S\n", 560 - 14 * row, 560 - 14 * row);
        for (int x : {50, 130, 200, 280}) rules += kx::format("%d 560 m %d 518 l S\n", x, x);
        tableBesideText.page.push_back({"F1", 0, 0, 0, 0, rules, 0, true});
    }
    for (int row = 0; row < 3; ++row)
        for (int cell = 0; cell < 3; ++cell)
            tableBesideText.page.push_back({"F1", 9, 55.0 + 80 * cell - 5 * (cell == 2), 550.0 - 14 * row, 0,
                                            kx::format("%s %d", cell == 0 ? "Rate" : cell == 1 ? "Net" : "Tax", row)});
    for (int i = 0; i < 7; ++i)
        tableBesideText.page.push_back({"F1", 9, 420, 562 - 12.4 * i, 0, kx::format("Total line %d: 148,83", i)});
    tableBesideText.page.push_back({"F1", 9, 60, 70, 0, "Signature of the seller"});
    tableBesideText.page.push_back({"F1", 9, 420, 70, 0, "Signature of the buyer"});
    tableBesideText.page.push_back({"F1", 7, 230, 22, 0, "Printed by the invoicing system, version 21.2"});
    cases.push_back(tableBesideText);

    // A paper's middle page in two columns, the first three quarters down, the second opening
    // with a small ruled table and its caption and ending halfway down; pages of text before and
    // after it. The table floats, and the break that closes the columns is the page's last: a
    // second break after it, beginning a page of its own, left an empty page after this one.
    {
        std::vector<flowtest::Show> text, columns;
        for (int i = 0; i < 40; ++i) text.push_back({"F1", 10, 72, 740.0 - 14 * i, 0, sentence(i)});
        int i = 0;
        for (double y = 740; y > 200; y -= 11) columns.push_back({"F1", 9, 54, y, 0, sentence(i++)});
        std::string rules = "0.5 w 318 748 m 540 748 l S 318 748 m 318 692 l S 540 748 m 540 692 l S\n";
        for (int row = 0; row < 4; ++row) {
            const double bottom = 748 - 14 * (row + 1);
            rules += kx::format("318 %.2f m 540 %.2f l S\n", bottom, bottom);
            columns.push_back({"F1", 9, 322, bottom + 4, 0, kx::format("Label %d", row)});
            columns.push_back({"F1", 9, 500, bottom + 4, 0, kx::format("%d,%03d", row + 1, 7 * row)});
        }
        columns.push_back({"", 0, 0, 0, 0, rules, 0, true});
        columns.push_back({"F1", 9, 340, 676, 0, "Table 2: Counts and labels."});
        i = 5;
        for (double y = 654; y > 300; y -= 11) columns.push_back({"F1", 9, 318, y, 0, sentence(i++)});
        cases.push_back({"columns-under-a-floating-table-then-a-page-of-text", {},
                         flowtest::textDocument({text, columns, text}), 3});
    }

    // Lines down half the page and its number at the foot, in a band of its own, and something
    // painted well below the foot, off the page (a page that shows part of a larger sheet): a
    // filled box, or a picture. Nothing of it is seen on the page; written as an object standing
    // below the page, the word processor gives it a page of its own after the page.
    for (const char* what : {"box", "picture"}) {
        kx::test::PDFBuilder pdf;
        const std::string fonts = flowtest::addFixtureFonts(pdf);
        const int image = pdf.addStream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray "
                                        "/BitsPerComponent 8",
                                        std::string(16, '\x80'));
        std::string content;
        for (double y = 740; y > 400; y -= 14)
            content += flowtest::printedLine("F1", 10, 72, y, "A line of the page, one column of text across it.");
        content += what == std::string("box") ? "0.2 0.4 0.8 rg 72 -300 468 40 re f\n"
                                              : "q 468 0 0 40 72 -300 cm /Im1 Do Q\n";
        content += flowtest::printedLine("F1", 9, 290, 30, "Page 1");
        pdf.addPage(content, fonts.substr(0, fonts.size() - 2) + kx::format("/XObject << /Im1 %d 0 R >> >>", image));
        cases.push_back({what == std::string("box") ? "box-painted-below-the-page" : "picture-painted-below-the-page", {},
                         pdf.build()});
    }

    // The fonts of vertical Japanese set a character at a time down columns: a horizontal font, H,
    // for the characters and a font of vertical writing, V, whose code <0267> is a comma. Returns
    // the page's resources.
    auto addVerticalWritingFonts = [](kx::test::PDFBuilder& pdf) {
        const int helvetica = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        const int descriptor = pdf.add("<< /Type /FontDescriptor /FontName /Ryumin-Light /Flags 6 /FontBBox [-170 -331 1024 903] "
                                       "/ItalicAngle 0 /Ascent 723 /Descent -241 /CapHeight 709 /StemV 69 >>");
        const int cidFont = pdf.add(kx::format("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Ryumin-Light /CIDSystemInfo "
                                               "<< /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> /FontDescriptor %d 0 R "
                                               "/DW 1000 >>",
                                               descriptor));
        const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Comma def\n"
                                 "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                                 "1 beginbfchar <0267> <3001> endbfchar\n"
                                 "endcmap CMapName currentdict /CMap defineresource pop end end";
        const int toUnicode = pdf.addStream("", cmap);
        const int vertical = pdf.add(kx::format("<< /Type /Font /Subtype /Type0 /BaseFont /Ryumin-Light-Identity-V /Encoding "
                                                "/Identity-V /DescendantFonts [%d 0 R] /ToUnicode %d 0 R >>",
                                                cidFont, toUnicode));
        return kx::format("<< /Font << /H %d 0 R /V %d 0 R >> >>", helvetica, vertical);
    };

    // Thirty columns 8 pt apart of rows 8 pt apart from `top` down, in 7-pt type, with a comma of
    // vertical writing `commaRise` above a row's baseline in about one place in eleven, in place
    // of that row's letter or beside it; `letter` gives the letter of a row and column.
    auto columnsOfVerticalWriting = [&](double top, double commaRise, bool commaReplacesTheLetter, auto letter) {
        kx::test::PDFBuilder pdf;
        const std::string resources = addVerticalWritingFonts(pdf);
        std::string content;
        for (int column = 0; column < 30; ++column) {
            const double x = 40 + 8 * column;
            int row = 0;
            for (double y = top; y > 40; y -= 8, ++row) {
                const bool comma = row > 0 && (row + 7 * column) % 11 == 0;
                if (!comma || !commaReplacesTheLetter)
                    content += kx::format("BT /H 7 Tf %.2f %.2f Td (%c) Tj ET\n", x, y, letter(row, column));
                if (comma) content += kx::format("BT /V 7 Tf %.2f %.2f Td <0267> Tj ET\n", x + 3.5, y + commaRise);
            }
        }
        pdf.addPage(content, resources);
        return pdf.build();
    };


    // Vertical Japanese set a character at a time down columns in a horizontal font, its
    // punctuation in a font of vertical writing, here columns of W with a comma of such a font in
    // about one place in eleven. The comma's glyph hangs from its text position, below and astride
    // it, into the place of the row below the W above it. Placed as if it stood on its text
    // position, it joined the row above and sat on that W with a spacing of less than its width,
    // which LibreOffice does not apply: the rows wrapped and the page became two.
    cases.push_back({"punctuation-of-vertical-writing-hanging-in-columns", {},
                     columnsOfVerticalWriting(800, 7, true, [](int, int) { return 'W'; })});

    // The same columns, of letters that change from place to place, with punctuation set closer
    // than a whole character: a comma half a row below the letter above it, between two rows, in
    // about one place in eleven. The comma's line reaches into both rows, and the walk that
    // gathers the pieces of a row into one line went on through it into the row below, found
    // letters over letters there and gave back the row's first piece alone. Every piece of such a
    // row became a paragraph of its own, the pieces of one row laid out one under another, and
    // the page became twenty.
    cases.push_back({"punctuation-of-vertical-writing-between-two-rows", {},
                     columnsOfVerticalWriting(760, 3, false, [](int row, int column) {
                         return static_cast<char>('A' + (7 * row + 3 * column) % 26);
                     })});

    // Three columns of 8.5-point lines 9.5 apart down to the foot of the page, every third line an
    // item of a list whose bullet, set at 16 points, reaches up into the line above. The walk that
    // gathers the pieces of a row into one line went on from the line above into the bulleted one,
    // and the bullet, as tall as the two, made them one line by its height: each pair of lines
    // came out as one, twice as tall, its words set in among each other, and the page became two.
    cases.push_back({"three-dense-columns-of-bulleted-items", kx::test::bulletedColumns({36, 228, 420}, 75)});

    // Items of a list down to the foot of the page, each line set half a point closer to the next
    // than its box is tall: too little for the two to share their height, so each keeps its own,
    // the next line starting half a point inside it. Written as a space after below 0, which the
    // format does not have, every line stood half a point lower than the one above it should and
    // the last lines went onto a page of their own.
    Case closeSetItems{"items-set-a-little-closer-than-their-height", {}};
    for (int item = 0; item < 79; ++item)
        closeSetItems.page.push_back({"F1", 10, 72, 780 - 9.5 * item, 0,
                                      kx::format("Item %d: a line of text set a little closer than its height", item)});
    cases.push_back(closeSetItems);

    // Two columns of lines down to the foot of the page, `pitch` apart, in a composite font `name`
    // with no character map, so that its glyph numbers are the text: each line's codes (hex) come
    // from `line`. `widths` is the descendant font's /DW and /W.
    auto columnsOfGlyphNumbers = [](const char* name, const char* widths, double size, double pitch, auto line) {
        kx::test::PDFBuilder pdf;
        const int descriptor = pdf.add(kx::format("<< /Type /FontDescriptor /FontName /%s /Flags 4 /FontBBox [0 -250 1000 900] "
                                                  "/ItalicAngle 0 /Ascent 900 /Descent -250 /CapHeight 650 /StemV 80 >>",
                                                  name));
        const int font = pdf.add(kx::format(
            "<< /Type /Font /Subtype /Type0 /BaseFont /%s /Encoding /Identity-H /DescendantFonts [<< /Type /Font "
            "/Subtype /CIDFontType2 /BaseFont /%s /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
            "/Supplement 0 >> /FontDescriptor %d 0 R %s >>] >>",
            name, name, descriptor, widths));
        std::string content;
        for (double x : {40.0, 310.0})
            for (double y = 750; y > 40; y -= pitch)
                content += kx::format("BT /G %.2f Tf %.2f %.2f Td <%s> Tj ET\n", size, x, y, line().c_str());
        pdf.addPage(content, kx::format("<< /Font << /G %d 0 R >> >>", font));
        return pdf.build();
    };

    // Glyph numbers that fall among letters (Armenian here) that the word processor's font lacks
    // and a fallback font sets much wider than the page's glyphs stand. Unless the runs are
    // measured in the font that will draw them, every line wraps.
    {
        int glyph = 0;
        cases.push_back({"glyph-numbers-drawn-in-a-wider-fallback-font", {},
                         columnsOfGlyphNumbers("Sirat", "/DW 450 /W [32 [250]]", 9, 11, [&] {
                             std::string codes;
                             for (int word = 0; word < 9; ++word) {
                                 if (word) codes += "0020";
                                 for (int letter = 0; letter < 5; ++letter) codes += kx::format("%04X", 0x0531 + glyph++ % 38);
                             }
                             return codes;
                         })});
    }

    // Thai in a narrow face the reader does not have (its glyph numbers are the characters, the
    // vowels and tone marks set over and under the letters taking no width). The word processor
    // sets Thai in whatever installed face has it: with none, each character becomes a box far
    // wider than its place and every line wraps.
    {
        // "ภาษาไทย", "เป็นภาษา", "ของประเทศ", "ที่ใช้", "การเขียน"
        const std::vector<std::string> phrases{"0E200E320E290E320E440E170E22", "0E400E1B0E470E190E200E320E290E32",
                                               "0E020E2D0E070E1B0E230E300E400E170E28", "0E170E350E480E430E0A0E49",
                                               "0E010E320E230E400E020E350E220E19"};
        size_t phrase = 0;
        cases.push_back({"thai-in-a-face-the-reader-lacks", {},
                         columnsOfGlyphNumbers("Kinnari", "/DW 400 /W [32 [250] 3633 [0] 3636 3642 0 3655 3662 0]", 11, 14, [&] {
                             std::string codes;
                             for (int k = 0; k < 8; ++k) codes += (k ? "0020" : "") + phrases[phrase++ % phrases.size()];
                             return codes;
                         })});
    }

    std::vector<std::pair<std::string, std::string>> pdfs;
    for (const Case& c : cases)
        pdfs.emplace_back(c.stem, c.document.empty() ? flowtest::textDocument({c.page}) : c.document);
    const std::vector<std::string> back = roundTrips("fit-one-page", pdfs);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].stem);
        EXPECT_EQ(pdfPageCount(back[i]), cases[i].pages);
    }
}

TEST(DocxSections, RowsSetApartLikeCellsKeepTheirLastCellWhereTheReadersFontIsWider) {
    if (!kx::test::haveCommand("soffice") || !kx::test::haveCommand("pdftotext")) GTEST_SKIP();
    // A price list in a font the reader does not have, whose widths are narrower than those of the
    // font it is set in there: each row's text is wider in the round trip than on the page.
    kx::test::PDFBuilder pdf;
    const int font = addUninstalledFont(pdf, "Verdana", 32, 450, -200, 700);
    std::string content;
    const char* items[] = {"Apples", "Oranges", "Pears", "Bananas", "Cherries", "Grapes", "Lemons", "Plums"};
    for (int i = 0; i < 8; ++i) {
        const double y = 700 - 13.0 * i;
        const std::string price = kx::format("$%d.%02d", i + 1, (i * 37) % 100);
        content += kx::format("BT /V 10 Tf 72 %.2f Td (%s of the season) Tj ET\n", y, items[i]);
        content += kx::format("BT /V 10 Tf %.2f %.2f Td (%s) Tj ET\n", 540 - 4.5 * price.size(), y, price.c_str());
    }
    pdf.addPage(content, kx::format("<< /Font << /V %d 0 R >> >>", font));
    const std::string back = roundTrip("price-rows", pdf.build());
    std::string text;
    kx::test::runCommand("pdftotext -layout '" + back + "' -", &text);
    // Every price on the row of its item.
    for (int i = 0; i < 8; ++i) {
        const std::string price = kx::format("$%d.%02d", i + 1, (i * 37) % 100);
        const size_t at = text.find(price);
        ASSERT_NE(at, std::string::npos) << text;
        const size_t rowStart = text.rfind('\n', at) + 1;
        EXPECT_NE(text.substr(rowStart, at - rowStart).find(items[i]), std::string::npos) << text;
    }
}

namespace {

// The words of a PDF's first page (of LibreOffice's PDF of a round trip) that occur once there, with
// the middles of their boxes, in the crop box's space.
std::map<std::string, double> wordMiddles(const std::string& pdf) {
    std::string out;
    kx::test::runCommand("pdftotext -cropbox -bbox -f 1 -l 1 '" + pdf + "' -", &out);
    const std::regex word("<word xMin=\"[-0-9.]+\" yMin=\"([-0-9.]+)\" xMax=\"[-0-9.]+\" yMax=\"([-0-9.]+)\">([^<]*)</word>");
    std::map<std::string, double> middles;
    std::map<std::string, int> seen;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), word); it != std::sregex_iterator(); ++it) {
        const std::string w = (*it)[3];
        ++seen[w];
        middles[w] = (std::stod((*it)[1]) + std::stod((*it)[2])) / 2;
    }
    std::erase_if(middles, [&](const auto& entry) { return seen[entry.first] > 1; });
    return middles;
}

}  // namespace

// Rows of text with rules drawn between them stay on their rules through LibreOffice's reading:
// the words of every row stand where the page sets them, within 2.5 pt. A table's head set as a
// band of two columns, 6 pt above rows set as paragraphs, with rules between them as shapes (the
// space below the columns was the space after a column's last paragraph, which a word processor
// drops: every row stood 6 pt higher, the rules through the text); and a ruled table of forty rows
// (each row was written less its top rule: the rows crept up half a point a row), in a blank area 2 pt
// taller than the table (its free space was shared out among its rows: they crept down again).
TEST(DocxSections, RowsStayOnTheRulesThatPartThem) {
    if (!kx::test::haveCommand("soffice") || !kx::test::haveCommand("pdftotext")) GTEST_SKIP();
    std::vector<std::pair<std::string, std::string>> pdfs;
    {
        std::string content = "BT /F2 11 Tf 150 760 Td (TABLE 125: COMPOSITION OF LIABILITIES) Tj ET\n";
        const char* head[] = {"States", "Internal", "Debt", "Banks"};
        for (int i = 0; i < 4; ++i) content += kx::format("BT /F1 9 Tf 60 %d Td (%s) Tj ET\n", 720 - 11 * i, head[i]);
        const char* right[] = {"Loans", "from", "NCDC"};
        for (int i = 0; i < 3; ++i) content += kx::format("BT /F1 9 Tf 520 %d Td (%s) Tj ET\n", 720 - 11 * i, right[i]);
        content += "0.5 w 50 678 m 560 678 l S\n";
        for (int row = 0; row < 30; ++row) {
            const double y = 664 - 16.5 * row;
            content += kx::format("BT /F1 9 Tf 60 %.2f Td (State%02d) Tj ET\n", y, row);
            for (int cell = 0; cell < 6; ++cell)
                content += kx::format("BT /F1 9 Tf %d %.2f Td (%d.%02d) Tj ET\n", 200 + 60 * cell, y, row + cell, row * 7 % 100);
            content += kx::format("50 %.2f m 560 %.2f l S\n", y - 5.25, y - 5.25);
        }
        kx::test::PDFBuilder pdf;
        pdf.addPage(content, flowtest::addFixtureFonts(pdf));
        pdfs.emplace_back("rows-under-a-head-of-two-columns", pdf.build());
    }
    {
        std::string content = "BT /F1 10 Tf 72 770 Td (A long table of rows) Tj ET\n0.45 w\n";
        const double top = 745, pitch = 14.7;
        for (int row = 0; row <= 40; ++row) content += kx::format("72 %.2f m 540 %.2f l S\n", top - pitch * row, top - pitch * row);
        for (int x : {72, 200, 540}) content += kx::format("%d %.2f m %d %.2f l S\n", x, top, x, top - pitch * 40);
        for (int row = 0; row < 40; ++row) {
            const double base = top - pitch * row - 10.5;
            content += kx::format("BT /F1 8 Tf 80 %.2f Td (Year%02d) Tj ET\n", base, row);
            content += kx::format("BT /F1 8 Tf 210 %.2f Td (%d) Tj ET\n", base, 126762 + 977 * row);
        }
        content += kx::format("BT /F1 9 Tf 290 %.2f Td (\\(xx\\)) Tj ET\n", top - pitch * 40 - 14);
        kx::test::PDFBuilder pdf;
        pdf.addPage(content, flowtest::addFixtureFonts(pdf));
        pdfs.emplace_back("a-long-ruled-table", pdf.build());
    }
    const std::vector<std::string> back = roundTrips("rows-on-their-rules", pdfs);
    for (size_t i = 0; i < pdfs.size(); ++i) {
        SCOPED_TRACE(pdfs[i].first);
        const std::string source = kx::test::writeTemp(pdfs[i].first + ".pdf", pdfs[i].second);
        const std::map<std::string, double> want = wordMiddles(source), got = wordMiddles(back[i]);
        std::vector<double> offsets;
        std::string far;
        for (const auto& [w, y] : want) {
            const auto at = got.find(w);
            if (at == got.end()) continue;
            offsets.push_back(at->second - y);
            if (std::fabs(at->second - y) > 2.5) far += kx::format(" %s %+.1f", w.c_str(), at->second - y);
        }
        ASSERT_GT(offsets.size(), want.size() / 2) << "the words are found again";
        std::sort(offsets.begin(), offsets.end());
        EXPECT_LT(std::fabs(offsets[offsets.size() / 2]), 2.5) << "the median offset";
        EXPECT_TRUE(far.empty()) << "words off their rows:" << far;
    }
}
