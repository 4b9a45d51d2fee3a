#pragma once
// Small PDFs for the flow-text conversions, written as content streams over the standard fonts, so
// that every position, angle and style is exactly what the case needs.

#include <cmath>
#include <string>
#include <vector>

#include "platform/Format.h"
#include "platform/Unicode.h"
#include "support/PDFBuilder.h"

namespace flowtest {

struct Show {
    const char* font;  // resource name: F1 Helvetica, F2 bold, F3 oblique, F4 bold oblique, F5 with a
                       // ToUnicode map (A: U+4E2D, B: U+1F600), F6 a hostile name
    double size;
    double x, y;       // PDF space, y up
    double degrees;    // direction of the baseline in PDF space (counter-clockwise)
    std::string text;  // a PDF string literal body (escaped as PDF needs)
    int renderMode = 0;
    // When set, `text` is written into the content stream as it is (and the other fields unused).
    bool raw = false;
};

inline std::string content(const std::vector<Show>& shows) {
    std::string out;
    for (const Show& s : shows) {
        if (s.raw) {
            out += s.text + "\n";
            continue;
        }
        const double r = s.degrees * M_PI / 180.0;
        out += kx::format("BT %d Tr /%s %.2f Tf %.6f %.6f %.6f %.6f %.2f %.2f Tm (%s) Tj ET\n", s.renderMode, s.font,
                          s.size, std::cos(r), std::sin(r), -std::sin(r), std::cos(r), s.x, s.y, s.text.c_str());
    }
    return out;
}

// Adds the fixtures' fonts to the document and returns its resource dictionary.
inline std::string addFixtureFonts(kx::test::PDFBuilder& pdf) {
    auto font = [&](const char* base) {
        return pdf.add(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + base + " /Encoding /WinAnsiEncoding >>");
    };
    int f1 = font("Helvetica"), f2 = font("Helvetica-Bold"), f3 = font("Helvetica-Oblique"),
        f4 = font("Helvetica-BoldOblique");
    int cmap = pdf.addStream("",
                             "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                             "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                             "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
                             "1 begincodespacerange <00> <FF> endcodespacerange\n"
                             "2 beginbfchar <41> <4E2D> <42> <D83DDE00> endbfchar\n"
                             "endcmap CMapName currentdict /CMap defineresource pop end end\n");
    int f5 = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /ToUnicode " +
                     std::to_string(cmap) + " 0 R >>");
    // </style><script>{\};'"  and a trailing "x".
    int f6 = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Evil#3C#2Fstyle#3E#3Cscript#3E#7B#5C#7D#3B#27#22x "
                     "/Encoding /WinAnsiEncoding >>");
    return kx::format("<< /Font << /F1 %d 0 R /F2 %d 0 R /F3 %d 0 R /F4 %d 0 R /F5 %d 0 R /F6 %d 0 R >> >>", f1, f2, f3,
                      f4, f5, f6);
}

// A document whose pages show the given strings.
inline std::string textDocument(const std::vector<std::vector<Show>>& pages,
                                const std::string& pageExtra = "/MediaBox [0 0 612 792]") {
    kx::test::PDFBuilder pdf;
    const std::string resources = addFixtureFonts(pdf);
    for (const auto& page : pages) pdf.addPage(content(page), resources, pageExtra);
    return pdf.build();
}

// A sheet larger than the pages that show parts of it: words near its corners and one ("Edge")
// across the right edge of its upper left part, /MediaBox [0 482 361 792].
inline std::string sheetContent() {
    return "BT /F1 10 Tf 40 700 Td (Upper) Tj ET\n"
           "BT /F1 10 Tf 40 300 Td (Lower) Tj ET\n"
           "BT /F1 10 Tf 400 700 Td (Right) Tj ET\n"
           "BT /F1 10 Tf 355 650 Td (Edge) Tj ET\n";
}

// One page of `content` over the fixture fonts, with the page dictionary's `extra` entries.
inline std::string onePage(const std::string& content, const std::string& extra = "/MediaBox [0 0 612 792]") {
    kx::test::PDFBuilder pdf;
    pdf.addPage(content, addFixtureFonts(pdf), extra);
    return pdf.build();
}

// A line of text in one string, in a fixture font, its baseline starting at (x, y).
inline std::string printedLine(const char* font, double size, double x, double y, const char* text) {
    return kx::format("BT /%s %.2f Tf %.2f %.2f Td (%s) Tj ET\n", font, size, x, y, text);
}


// Lines of one script that go on in one paragraph: writing that sets no blank between its words
// runs on from one line into the next, every other script (Korean included) keeps a blank at the
// line break. The lines are shown in a font whose codes A, B, C and D stand for the script's
// `letters` (and code 32 for a blank); they read the same both ways, so that right-to-left text
// gives the same text in either order.
struct ScriptJoinCase {
    const char* script;
    std::vector<char32_t> letters;
    bool blank;  // whether the join takes a blank
    // The lines as codes: no blank inside a line of writing that sets none.
    std::string firstLine() const { return blank ? "ABCD DCBA" : "ABCDDCBA"; }
    std::string secondLine() const { return blank ? "BADC CDAB" : "BADCCDAB"; }
    // The text of the codes.
    std::string textOf(const std::string& codes) const {
        std::u16string text;
        for (char c : codes) kx::appendUtf16(text, c == ' ' ? U' ' : letters[static_cast<size_t>(c - 'A')]);
        return kx::utf16ToUtf8(text);
    }
    // The two lines as one paragraph.
    std::string joined() const { return textOf(firstLine()) + (blank ? " " : "") + textOf(secondLine()); }
};
inline std::vector<ScriptJoinCase> scriptJoinCases() {
    return {
        {"Han", {0x4E2D, 0x6587, 0x5B57, 0x56FD}, false},
        // A line that ends with an ideograph outside the first plane, the next one starting with
        // one inside it.
        {"Han beyond the first plane", {0x20000, 0x4E2D, 0x20001, 0x6587}, false},
        {"Hiragana", {0x3042, 0x3044, 0x3046, 0x3048}, false},
        {"Katakana", {0x30A2, 0x30A4, 0x30A6, 0x30A8}, false},
        {"Thai", {0x0E01, 0x0E02, 0x0E04, 0x0E07}, false},
        {"Lao", {0x0E81, 0x0E82, 0x0E84, 0x0E87}, false},
        {"Khmer", {0x1780, 0x1781, 0x1782, 0x1783}, false},
        {"Myanmar", {0x1000, 0x1001, 0x1002, 0x1003}, false},
        {"Hangul", {0xD55C, 0xAD6D, 0xC5B4, 0xB9D0}, true},
        {"Latin", {U'a', U'b', U'c', U'd'}, true},
        {"Cyrillic", {0x0441, 0x043B, 0x043E, 0x0432}, true},
        {"Arabic", {0x0643, 0x062A, 0x0628, 0x0645}, true},
    };
}
// A Helvetica whose codes A to D show the case's letters (code 32 a blank); returns the object
// number of the font.
inline int addScriptFont(kx::test::PDFBuilder& pdf, const ScriptJoinCase& c) {
    std::string chars = "<20> <0020>";
    for (size_t i = 0; i < c.letters.size(); ++i) {
        std::u16string units;
        kx::appendUtf16(units, c.letters[i]);
        std::string hex;
        for (char16_t u : units) hex += kx::format("%04X", static_cast<unsigned>(u));
        chars += kx::format(" <%02X> <%s>", static_cast<unsigned>('A' + i), hex.c_str());
    }
    const int map = pdf.addStream("", kx::format("/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                                 "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                                                 "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
                                                 "1 begincodespacerange <00> <FF> endcodespacerange\n"
                                                 "%zu beginbfchar %s endbfchar\n"
                                                 "endcmap CMapName currentdict /CMap defineresource pop end end\n",
                                                 c.letters.size() + 1, chars.c_str()));
    return pdf.add(kx::format("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
                              "/ToUnicode %d 0 R >>",
                              map));
}

// An upright table of two columns and lines drawn at other angles that start where its cells
// stand: "sloping note" at 30 degrees in the second column of the second row, "rising words" at 45
// degrees in the first column of the third, and "mirrored" drawn mirrored right of the first row.
inline std::vector<Show> turnedLinesBesideATable() {
    return {
        {"F1", 10, 72, 700, 0, "Item"},
        {"F1", 10, 200, 700, 0, "Qty"},
        {"F1", 10, 72, 680, 0, "Tea"},
        {"F1", 10, 200, 680, 30, "sloping note"},
        {"F1", 10, 72, 660, 45, "rising words"},
        {"F1", 10, 200, 660, 0, "5"},
        {nullptr, 0, 0, 0, 0, "BT /F1 10 Tf -1 0 0 1 330 700 Tm (mirrored) Tj ET", 0, true},
    };
}

// Windows onto the sheet of `sheetContent` as page boxes, with the words each shows, sorted and
// joined by "|" ("Edge" crosses the right edge of the upper left window: only its "E" is on it).
struct SheetWindowCase {
    const char* name;
    const char* extra;
    const char* sortedWords;
};
inline std::vector<SheetWindowCase> sheetWindowCases() {
    return {
        {"the whole sheet", "/MediaBox [0 0 612 792]", "Edge|Lower|Right|Upper"},
        {"its upper left part", "/MediaBox [0 482 361 792]", "E|Upper"},
        {"its lower part", "/MediaBox [0 0 612 482]", "Lower"},
        {"its upper left part, turned", "/MediaBox [0 482 361 792] /Rotate 90", "E|Upper"},
    };
}

// Pages of text drawn over itself (a block drawn a second time at its place, in its colour or in
// another, a bold face made by printing a line twice a little apart) and of text that only looks so, with the words each must
// read as, joined by "|".
struct DrawnTwiceCase {
    const char* name;
    std::string content;
    const char* words;
};
inline std::vector<DrawnTwiceCase> drawnTwiceCases() {
    const auto line = printedLine;
    return {
        {"a line drawn twice at its place",
         line("F2", 8, 36, 138, "Before redeeming this voucher") + line("F2", 8, 36, 138, "Before redeeming this voucher"),
         "Before|redeeming|this|voucher"},
        // A flattened transparency draws the line again in the colour it shows over a tint.
        {"a line drawn again in another colour at its place",
         line("F2", 8, 36, 138, "Before redeeming this voucher") + "0.2 0.4 0.8 rg\n" +
             line("F2", 8, 36, 138, "Before redeeming this voucher"),
         "Before|redeeming|this|voucher"},
        {"a line printed twice a little apart", line("F1", 12, 72, 600, "Heading") + line("F1", 12, 72.4, 600.3, "Heading"),
         "Heading"},
        {"the same word twice on a line", line("F1", 12, 72, 600, "again") + line("F1", 12, 200, 600, "again"),
         "again|again"},
        {"the same letters in a row in small type", line("F1", 3, 72, 600, "iiii llll"), "iiii|llll"},
        {"the same word in another face below it", line("F1", 12, 72, 600, "word") + line("F2", 12, 72, 500, "word"),
         "word|word"},
    };
}

// Lines of body text under a layer of other text that crosses them: a light-grey 4-point "COPY"
// tiled every 14 points along rows 8 points apart (as watermarks tile a page), drawn over the text
// or under it, the same tile set closer, every 9 to 10 points, so that each copy's last letter and
// the next copy's first stand over each other (11.3 points wide), and rows of invisible 2-point
// text every 2.5 points (a text layer over printed text). Some rows of a layer share a line's
// bottom or baseline, others cross its letters. The body's lines each read whole, their words
// apart, whatever the layer's rows do.
inline const std::vector<std::string>& bodyLinesUnderALayer() {
    static const std::vector<std::string> lines = {
        "tango india xray lima zulu whiskey body uniform", "quebec alpha oscar yankee hotel bravo text foxtrot",
        "delta papa line mike romeo sierra golf november", "juliet kilo charlie echo victor word seven eight",
        "alpha bravo golf hotel lima tango delta xray",    "nine ten eleven twelve lima romeo mike papa",
    };
    return lines;
}
struct LayerCase {
    const char* name;
    std::string content;
};
inline std::vector<LayerCase> linesUnderALayerCases() {
    std::string body;
    for (size_t i = 0; i < bodyLinesUnderALayer().size(); ++i)
        body += printedLine("F1", 12, 72, 700 - 14.5 * static_cast<double>(i), bodyLinesUnderALayer()[i].c_str());
    auto tiled = [](double step) {
        std::string tile = "0.8 g\n";
        for (double y = 606.3; y < 720; y += 8) {
            tile += "BT /F1 4 Tf";
            for (double x = 60; x < 500; x += step) tile += kx::format(" 1 0 0 1 %g %g Tm (COPY) Tj", x, y);
            tile += " ET\n";
        }
        return tile + "0 g\n";
    };
    const std::string tile = tiled(14);
    std::string hidden;
    for (double y = 606.3; y < 720; y += 2.5) {
        hidden += kx::format("q BT 3 Tr /F1 2 Tf 60 %g Td (", y);
        for (int k = 0; k < 70; ++k) hidden += "hidden ";
        hidden += ") Tj ET Q\n";
    }
    return {{"a light-grey tile over the text", body + tile},
            {"a light-grey tile under the text", tile + body},
            {"rows of invisible small text over the text", body + hidden},
            {"a light-grey tile every 9 points, each copy over the next", body + tiled(9)},
            {"a light-grey tile every 9.5 points, each copy over the next", body + tiled(9.5)},
            {"a light-grey tile every 10 points, each copy over the next", tiled(10) + body}};
}

// The words of a text, split at any kind of blank (LibreOffice keeps runs of blanks as thin spaces
// when it writes a document back as text).
inline std::vector<std::u16string> wordsSplitAtAnyBlank(const std::string& text) {
    std::vector<std::u16string> words;
    std::u16string current;
    for (char16_t ch : kx::utf8ToUtf16(text)) {
        const bool blank = ch == u' ' || ch == u'\n' || ch == u'\r' || ch == u'\t' || ch == 0xA0 ||
                           (ch >= 0x2000 && ch <= 0x200B) || ch == 0x3000 || ch == 0xFEFF;
        if (!blank) {
            current += ch;
        } else if (!current.empty()) {
            words.push_back(current);
            current.clear();
        }
    }
    if (!current.empty()) words.push_back(current);
    return words;
}

}  // namespace flowtest
