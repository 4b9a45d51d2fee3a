// What the fonts of a page say of its text, through every output format: the words of a font whose
// ToUnicode map leaves codes out, the characters of glyph names with a variant suffix, and the size
// of a Type 3 font whose glyph space is not the usual one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "docx/page/Type3Fixtures.h"
#include "engine/EngineHarness.h"
#include "engine/integration/OutputText.h"
#include "exporters/ExporterTable.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

namespace {

const char* const kFormats[] = {"txt", "html", "rtf", "docx", "xlsx", "csv", "pptx"};

// The output of every page of `pdf` in the format; empty when the conversion failed.
std::string convert(const std::string& pdf, const std::string& name, const std::string& type) {
    kx::installExporters();
    const std::string in = kx::test::writeTemp(name + ".pdf", pdf);
    const std::string out = kx::pathJoin(kx::test::tempDir(), name + "." + type);
    const auto run = kx::test::runConversion(in, kx::test::everyPage(in), type, out);
    EXPECT_TRUE(run.ended) << name << " " << type;
    EXPECT_FALSE(run.error()) << name << " " << type << ": " << (run.error() ? run.error()->failureReason : "");
    return run.ended && !run.error() ? out : std::string();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// Every phrase stands in some line of the output (a line, a paragraph or a cell may hold more).
void expectPhrases(const std::string& type, const std::vector<std::string>& lines,
                   const std::vector<std::string>& phrases) {
    for (const std::string& phrase : phrases) {
        const bool found = std::any_of(lines.begin(), lines.end(),
                                       [&](const std::string& line) { return line.find(phrase) != std::string::npos; });
        EXPECT_TRUE(found) << type << ": no line holds \"" << phrase << "\" in\n" << joined(lines);
    }
}

std::string ref(int n) { return std::to_string(n) + " 0 R"; }

// A page of words one under another, 40 points apart from the top: each in a Type 1 font of its
// own named `baseFont`, whose other entries are `entries`, whose descriptor holds `descriptor`,
// and whose glyphs are all `width` wide.
struct WordInFont {
    std::string word, baseFont, descriptor;
    // A compact font program embedded for the font (/FontFile3), when not empty.
    std::string program = {};
};
std::string pageOfWordsInFonts(const std::vector<WordInFont>& words, const std::string& entries, int width) {
    std::string widths;
    for (int code = 32; code <= 126; ++code) widths += std::to_string(width) + " ";
    kx::test::PDFBuilder b;
    std::string resources, content;
    for (size_t i = 0; i < words.size(); ++i) {
        const WordInFont& w = words[i];
        std::string descriptor = w.descriptor;
        if (!w.program.empty()) descriptor += kx::format(" /FontFile3 %d 0 R", b.addStream("/Subtype /Type1C", w.program));
        const int font = b.add(kx::format("<< /Type /Font /Subtype /Type1 /BaseFont /%s %s/FirstChar 32 /LastChar 126 "
                                          "/Widths [ %s] /FontDescriptor << /Type /FontDescriptor /FontName /%s %s >> >>",
                                          w.baseFont.c_str(), entries.c_str(), widths.c_str(), w.baseFont.c_str(),
                                          descriptor.c_str()));
        resources += kx::format("/F%zu %d 0 R ", i, font);
        content += kx::format("BT /F%zu 14 Tf 72 %zu Td (%s) Tj ET ", i, 740 - 40 * i, w.word.c_str());
    }
    b.addPage(content, "<< /Font << " + resources + ">> >>");
    return b.build();
}

std::string toUnicode(const std::string& entries) {
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Adobe-Identity-UCS def "
           "1 begincodespacerange <00> <ff> endcodespacerange " + entries + " endcmap end end";
}

}  // namespace

// The TrueType fonts of a voucher are named by strings (/BaseFont <feff0041...>) and carry ToUnicode
// maps with no entry at all; every word shown in them was lost in every format, and the conversion
// said it succeeded. A map that leaves out some codes lost those letters the same way.
TEST(FontText, EveryFormatReadsTheWordsAToUnicodeMapLeavesOut) {
    kx::test::PDFBuilder b;
    const std::string widths = "/FirstChar 32 /LastChar 126 /Widths [" + [] {
        std::string w;
        for (int code = 32; code <= 126; ++code) w += code == 32 ? "278 " : "556 ";
        return w;
    }() + "]";
    const std::string descriptor = "/FontDescriptor << /Type /FontDescriptor /Flags 4 /FontBBox [-627 -376 2000 1010] "
                                   "/Ascent 905 /Descent -212 /CapHeight 716 /ItalicAngle 0 /StemV 80 "
                                   "/FontName <FEFF004100410043004100440053002B0041> >>";
    const int empty = b.addStream("", toUnicode("0 beginbfchar endbfchar"));
    const int partial = b.addStream("", toUnicode("2 beginbfchar <4d> <004d> <20> <0020> endbfchar"));
    const int bold = b.add("<< /Type /Font /Subtype /TrueType /BaseFont <FEFF004100410043004100440053002B0041> " +
                           widths + " " + descriptor + " /ToUnicode " + ref(empty) + " >>");
    const int plain = b.add("<< /Type /Font /Subtype /TrueType /BaseFont <FEFF0041> " + widths + " " + descriptor +
                            " /ToUnicode " + ref(partial) + " >>");
    b.addPage("BT /F2.0 14 Tf 43 700 Td (MetroRock Climbing) Tj ET "
              "BT /F2.0 10 Tf 43 680 Td (What you get) Tj ET "
              "BT /F1.0 10 Tf 43 660 Td (Membership for one month, unlimited rentals) Tj ET",
              "<< /Font << /F2.0 " + ref(bold) + " /F1.0 " + ref(plain) + " >> >>");
    const std::string pdf = b.build();
    for (const std::string type : kFormats) {
        const std::string out = convert(pdf, "voucher", type);
        if (out.empty()) continue;
        expectPhrases(type, kx::test::linesOfOutput(type, out),
                      {"MetroRock Climbing", "What you get", "Membership for one month, unlimited rentals"});
    }
}

// Old-style figures, tabular figures, small capitals and ligatures are glyphs named by suffixes
// ("one.os", "zero.tf", "a.sc", "f_f_i.liga"); their names were written as text: "Version
// one.os.one.os" for "Version 1.1".
TEST(FontText, EveryFormatWritesVariantGlyphNamesAsTheirCharacters) {
    kx::test::PDFBuilder b;
    std::string widths;
    for (int code = 32; code <= 131; ++code) widths += code == 32 ? "278 " : code >= 128 ? "833 " : "556 ";
    const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
                           "/WinAnsiEncoding /Differences [ 48 /zero.tf /one.os /two.os /three.os 97 /a.sc "
                           "128 /f_f_i.liga /T_h /uni00660069 /orn.ss01 ] >> /FirstChar 32 /LastChar 131 /Widths [" +
                           widths + "] >>");
    b.addPage("BT /F1 12 Tf 72 700 Td (Version 1.1 of 2023) Tj ET "
              "BT /F1 12 Tf 72 680 Td (\\201e o\\200ce \\202nds a tree\\203) Tj ET",
              "<< /Font << /F1 " + ref(font) + " >> >>");
    const std::string pdf = b.build();
    for (const std::string type : kFormats) {
        const std::string out = convert(pdf, "variants", type);
        if (out.empty()) continue;
        const std::vector<std::string> lines = kx::test::linesOfOutput(type, out);
        expectPhrases(type, lines, {"Version 1.1 of 2023", "The office finds a tree"});
        for (const char* name : {".os", ".tf", ".sc", "liga", "uni", "orn", "ss01"})
            EXPECT_EQ(joined(lines).find(name), std::string::npos) << type << ": " << name << " in\n" << joined(lines);
    }
}

// A Type 3 font whose glyph space draws an em as a tenth of a text space unit, shown at ten times
// the size its glyphs stand at: every format wrote it at ten times its size (the word processor
// then pulled the letters together over each other). So did a font of bitmaps shown at 58 points
// whose letters stand at 10, upright or mirrored, where only the boxes its glyph procedures declare
// say how tall its glyphs are. Each format sets them at the size it sets the same page in the usual
// glyph space, and reads the same words.
TEST(FontText, EveryFormatSetsAType3FontAtTheSizeItsGlyphsStandAt) {
    const std::vector<kx::test::Type3Line> lines = {{"Account messages", true},
                                                    {"For customers who qualify for benefits", false}};
    const std::vector<std::string> texts = {lines[0].text, lines[1].text};
    const std::string usual = kx::test::type3StatementPDF(lines);
    struct Page {
        const char* name;
        std::string pdf;
    };
    const Page pages[] = {
        {"type3-em-of-10-units", kx::test::type3StatementPDF(lines, 14, {0.01, 10})},
        {"type3-bitmaps", kx::test::type3BitmapStatementPDF(texts)},
        {"type3-bitmaps-mirrored",
         kx::test::type3BitmapStatementPDF(texts, {.fontBBox = "/FontBBox [0 0 0 0]", .mirrored = true})},
    };
    // The largest text size the output sets: in pixels (HTML), half points (RTF, DOCX), hundredths of
    // a point (PPTX) or points (XLSX).
    auto largestSize = [](const std::string& type, const std::string& path) {
        std::string text;
        if (type == "html" || type == "rtf") text = kx::readFile(path).value_or("");
        else kx::test::runCommand("unzip -p '" + path + "'", &text);
        const std::regex size(type == "html"   ? R"re(font: ([0-9.]+)px)re"
                              : type == "rtf"  ? R"re(\\fs([0-9]+))re"
                              : type == "docx" ? R"re(<w:sz w:val="([0-9.]+)")re"
                              : type == "pptx" ? R"re( sz="([0-9]+)")re"
                                               : R"re(<sz val="([0-9.]+)")re");
        double largest = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), size); it != std::sregex_iterator(); ++it)
            largest = std::max(largest, std::stod((*it)[1]));
        return largest;
    };
    for (const std::string type : kFormats) {
        const std::string usualOut = convert(usual, "type3-usual", type);
        if (usualOut.empty()) continue;
        for (const Page& page : pages) {
            SCOPED_TRACE(page.name);
            const std::string scaledOut = convert(page.pdf, page.name, type);
            if (scaledOut.empty()) continue;
            EXPECT_EQ(kx::test::linesOfOutput(type, scaledOut), kx::test::linesOfOutput(type, usualOut)) << type;
            if (type == "txt" || type == "csv") continue;
            const double expected = largestSize(type, usualOut), got = largestSize(type, scaledOut);
            ASSERT_GT(expected, 0) << type;
            EXPECT_GT(got / expected, 0.8) << type << ": " << got << " for " << expected;
            EXPECT_LT(got / expected, 1.25) << type << ": " << got << " for " << expected;
        }
    }
}

// Some writers draw a Type 3 font's glyph procedures y-down (their boxes hang below the glyph-space
// baseline) under a font matrix that mirrors them upright, and show them under upright text
// matrices, beside an ordinary font on the same baselines. Taken as mirrored glyphs, every piece
// of such text was written upside down in the DOCX (a text path of its own, flip:y), and the text
// formats read it after the rest of the page, as if on other lines. Every format reads its words;
// the text formats and the DOCX read each line whole, the ordinary font's word first, and the DOCX
// writes no mirrored text.
TEST(FontText, EveryFormatReadsAType3FontWhoseMatrixStandsGlyphsDrawnYDownUpright) {
    const std::vector<std::string> lines = {"Account messages", "For customers who qualify for benefits"};
    const std::string pdf = kx::test::type3BitmapStatementPDF(
        lines, {.fontBBox = "/FontBBox [0 0 1000 1000]", .mirrored = true, .drawnDown = true, .lead = "Plan"});
    for (const std::string type : kFormats) {
        const std::string out = convert(pdf, "type3-drawn-y-down", type);
        if (out.empty()) continue;
        // A sheet and a slide keep the two fonts' pieces of a line apart, as they do upright glyphs.
        if (type == "xlsx" || type == "pptx")
            expectPhrases(type, kx::test::linesOfOutput(type, out), lines);
        else
            expectPhrases(type, kx::test::linesOfOutput(type, out), {"Plan " + lines[0], "Plan " + lines[1]});
        if (type != "docx") continue;
        std::string xml;
        kx::test::runCommand("unzip -p '" + out + "' word/document.xml", &xml);
        EXPECT_EQ(xml.find("flip:y"), std::string::npos) << xml;
    }
}

// What a font dictionary and its maps say of the text, read as they say it in every format: a font
// without /Type (its text was lost), the standard encoding (read as Latin-1: an O with a stroke
// became an e with an acute accent), a ToUnicode map with a byte in a comment that is no UTF-8 (the
// map was dropped: "AB" for "ZY"), and a map that sends codes to <0000> (each CID became its text,
// letters of the Syriac script, and the line was turned around).
TEST(FontText, EveryFormatReadsTheTextAFontAndItsMapGive) {
    struct Case {
        const char* name;
        std::string font;  // the font's dictionary; "%d" stands for the number of the map's stream
        std::string map;   // the /ToUnicode map, "" for none
        std::string shown;
        std::vector<std::string> phrases;
        std::string absent;  // no line holds it
    };
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange ";
    const Case cases[] = {
        {"font-without-type",
         "<< /Subtype /Type1 /BaseFont /Helvetica >>",
         "",
         "(Quarterly report)",
         {"Quarterly report"},
         ""},
        {"standard-encoding",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /StandardEncoding >>",
         "",
         "(It\\047s \\140q\\047 \\351 \\341 \\372 \\256fi)",
         {"It\u2019s \u2018q\u2019 \u00D8 \u00C6 \u0153 fifi"},
         "\u00E9"},
        {"map-with-a-latin1-comment",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /ToUnicode %d 0 R >>",
         "% Erstellt von M\xFCller\n" + cmap +
             "<00> <FF> endcodespacerange 2 beginbfchar <41> <005A> <42> <0059> "
             "endbfchar endcmap end end",
         "(AB)",
         {"ZY"},
         "AB"},
        {"map-to-nothing",
         "<< /Type /Font /Subtype /Type0 /BaseFont /Foo /Encoding /Identity-H /ToUnicode %d 0 R "
         "/DescendantFonts [ << /Type /Font /Subtype /CIDFontType2 /BaseFont /Foo /CIDSystemInfo << /Registry (Adobe) "
         "/Ordering (Identity) /Supplement 0 >> /DW 600 >> ] >>",
         cmap + "<0000> <FFFF> endcodespacerange 6 beginbfchar <0001> <2218> <0002> <2220> <0723> <0000> "
                "<0724> <0000> <0005> <2212> <0006> <25B3> endbfchar endcmap end end",
         // The glyphs without text leave the gap they take on the page.
         "<000100020723072400050006>",
         {"\u2218\u2220", "\u2212\u25B3"},
         "\u0723"},
    };
    for (const Case& c : cases) {
        kx::test::PDFBuilder b;
        const int map = c.map.empty() ? 0 : b.addStream("", c.map);
        std::string dictionary = c.font;
        if (size_t at = dictionary.find("%d"); at != std::string::npos) dictionary.replace(at, 2, std::to_string(map));
        const int font = b.add(dictionary);
        b.addPage("BT /F1 12 Tf 72 700 Td " + c.shown + " Tj ET", "<< /Font << /F1 " + ref(font) + " >> >>");
        const std::string pdf = b.build();
        for (const std::string type : kFormats) {
            const std::string out = convert(pdf, c.name, type);
            if (out.empty()) continue;
            const std::vector<std::string> lines = kx::test::linesOfOutput(type, out);
            expectPhrases(type + " " + c.name, lines, c.phrases);
            if (!c.absent.empty()) {
                EXPECT_EQ(joined(lines).find(c.absent), std::string::npos) << type << " " << c.name << ":\n"
                                                                           << joined(lines);
            }
        }
    }
}

// A statement shows each column of a row on its own, a little apart from the one before, with no
// blank between them. Set in a Type 3 font of bitmaps at 58 points, the word space that half the
// font's em gives (29 points, where its own blank is under 4) was wider than the gaps, and a sheet
// read a row as one cell ("Date Description Amount"). Every format reads the columns, upright or
// mirrored, as it reads them in Helvetica at the 10 points the bitmaps' letters stand at.
TEST(FontText, EveryFormatKeepsTheColumnsOfAType3FontApartAsInAnOrdinaryFont) {
    const std::vector<std::string> rows = {"Date\tDescription\tAmount", "Monday\tAccount fee waived\tTwelve"};
    // The same rows in Helvetica, each column 12 points after the end of the one before.
    kx::test::PDFBuilder b;
    const int helvetica = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::string content = "BT /F1 10 Tf\n";
    double y = 720;
    for (const std::string& row : rows) {
        double x = 72;
        for (size_t start = 0; start <= row.size();) {
            const size_t end = std::min(row.find('\t', start), row.size());
            const std::string column = row.substr(start, end - start);
            content += kx::format("1 0 0 1 %g %g Tm (%s) Tj\n", x, y, column.c_str());
            for (char c : column) x += kx::test::type3Advance(c) * 0.01;
            x += 12;
            start = end + 1;
        }
        y -= 14;
    }
    b.addPage(content + "ET", "<< /Font << /F1 " + ref(helvetica) + " >> >>");
    const std::string usual = b.build();
    struct Page {
        const char* name;
        std::string pdf;
    };
    const Page pages[] = {
        {"columns-type3-bitmaps", kx::test::type3BitmapStatementPDF(rows)},
        {"columns-type3-bitmaps-mirrored",
         kx::test::type3BitmapStatementPDF(rows, {.fontBBox = "/FontBBox [0 0 0 0]", .mirrored = true})},
    };
    for (const std::string type : kFormats) {
        const std::string usualOut = convert(usual, "columns-helvetica", type);
        if (usualOut.empty()) continue;
        for (const Page& page : pages) {
            const std::string bitmapsOut = convert(page.pdf, page.name, type);
            if (bitmapsOut.empty()) continue;
            EXPECT_EQ(kx::test::linesOfOutput(type, bitmapsOut), kx::test::linesOfOutput(type, usualOut))
                << type << " " << page.name;
        }
    }
}

// A form set in a composite font justifies its labels with word spacing and places each piece of a
// label with a move of its own. The blanks of such a font are codes of two bytes, which the spacing
// does not widen, so the words stay before the piece placed after them. Every format had them
// pushed over it: "PRESTATIOANSSSURANCEDSES" in the text formats, the words out of order in DOCX.
TEST(FontText, EveryFormatKeepsJustifiedTextOfACompositeFontInItsPlace) {
    auto hex = [](const std::string& text) {
        std::string out = "<";
        for (char c : text) out += kx::format("%04X", static_cast<unsigned char>(c));
        return out + ">";
    };
    kx::test::PDFBuilder b;
    const int map = b.addStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange "
                                    "<0000> <FFFF> endcodespacerange 1 beginbfrange <0000> <00FF> <0000> endbfrange "
                                    "endcmap end end");
    const int font = b.add("<< /Type /Font /Subtype /Type0 /BaseFont /Foo /Encoding /Identity-H /ToUnicode " + ref(map) +
                           " /DescendantFonts [ << /Type /Font /Subtype /CIDFontType2 /BaseFont /Foo /CIDSystemInfo "
                           "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 500 >> ] >>");
    // Glyphs half an em wide at 10 points: the first piece ends 130 points from its start and the
    // second is placed 135 points from it.
    b.addPage("BT /C1 1 Tf 2.25 Tw 10 0 0 10 72 700 Tm " + hex("REGLE VOS PRESTATIONS DES ") + " Tj 13.5 0 Td " +
                  hex("ASSURANCES MALADIE") + " Tj ET",
              "<< /Font << /C1 " + ref(font) + " >> >>");
    const std::string pdf = b.build();
    for (const std::string type : kFormats) {
        const std::string out = convert(pdf, "justified-composite", type);
        if (out.empty()) continue;
        expectPhrases(type, kx::test::linesOfOutput(type, out), {"REGLE VOS PRESTATIONS DES", "ASSURANCES MALADIE"});
    }
}

// A blank is as wide as the pen moves for it along the baseline, whatever the slant of the glyphs
// (12-point Helvetica: 3.336 points). Measured from the top of the first glyph's box to where the
// pen stands after the blank, a face slanted forward a third of its height had a blank of a tenth
// of a point, and slanted back one of twice its width: the sheet put two words one blank apart into
// cells of their own, and the slide read a gap of 3.5 blanks as a row of dozens of blanks, or as one.
TEST(FontText, EveryFormatMeasuresTheBlankOfSlantedTypeAlongItsBaseline) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    // Helvetica: "for" is 14.004 points wide at 12 points, "net" 16.68, the blank 3.336.
    auto page = [](const char* slant) {
        const std::string m = kx::format("1 0 %s 1", slant);
        kx::test::PDFBuilder b;
        b.addPage(kx::format("BT /F1 12 Tf %s 72 700 Tm (for) Tj %s %.3f 700 Tm (profit) Tj "
                             "%s 72 650 Tm (net) Tj %s %.3f 650 Tm (income) Tj ET",
                             m.c_str(), m.c_str(), 72 + 14.004 + 3.336, m.c_str(), m.c_str(),
                             72 + 16.68 + 3.5 * 3.336),
                  "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
        return b.build();
    };
    // The sheet joins words one blank apart into a cell; the slide puts the whole blanks a gap holds
    // before the next word.
    struct Case {
        const char* type;
        const char* expected;
    } cases[] = {{"xlsx", "for profit"}, {"pptx", "net   income"}};
    for (const char* slant : {"0", "0.35", "-0.35"}) {
        SCOPED_TRACE(std::string("slant ") + slant);
        for (const Case& c : cases) {
            const std::string out = convert(page(slant), std::string("slanted-blank-") + slant, c.type);
            if (out.empty()) continue;
            std::string text;
            if (c.type == std::string("pptx")) {
                std::string xml;
                kx::test::runCommand("unzip -p '" + out + "' ppt/slides/slide1.xml", &xml);
                text = kx::test::textOfMarkup(xml);
            } else {
                text = joined(kx::test::linesOfOutput(c.type, out));
            }
            EXPECT_NE(text.find(c.expected), std::string::npos) << c.type << ": \"" << c.expected << "\" in\n" << text;
        }
        // HTML and RTF join pieces of one line with as many blanks as their gap holds, rounded up:
        // four for three and a half. Measured from the top of the glyphs' box, a face slanted forward
        // got a hundred, one slanted back two. (Plain text sets such pieces a tab apart.)
        for (const char* type : {"html", "rtf"}) {
            const std::string out = convert(page(slant), std::string("slanted-blank-") + slant, type);
            if (out.empty()) continue;
            const std::string text = kx::readFile(out).value_or("");
            EXPECT_NE(text.find("net    income"), std::string::npos) << type << ": \"net    income\" in\n" << text;
        }
    }
}

namespace {

struct Face {
    bool bold = false, italic = false;
    bool operator==(const Face&) const = default;
};

// The face each word of the output is written in (the first time it is written), read from the
// markup of the format: the runs of a document, a slide or a sheet's shared strings, the inline tags
// of HTML, the control words of RTF.
std::map<std::string, Face> facesOfWords(const std::string& type, const std::string& path) {
    std::map<std::string, Face> faces;
    auto addWords = [&](const std::string& text, Face face) {
        std::string word;
        for (char c : text + " ") {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
                word += c;
            } else if (!word.empty()) {
                faces.emplace(word, face);
                word.clear();
            }
        }
    };
    auto unzip = [&](const std::string& part) {
        std::string xml;
        kx::test::runCommand("unzip -p '" + path + "' " + part, &xml);
        return xml;
    };
    auto runs = [&](const std::string& xml, const std::string& run, const std::regex& bold, const std::regex& italic,
                    const std::regex& text) {
        const std::regex each("<" + run + "[ >]([\\s\\S]*?)</" + run + ">");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), each); it != std::sregex_iterator(); ++it) {
            const std::string inner = (*it)[1];
            std::string words;
            for (auto t = std::sregex_iterator(inner.begin(), inner.end(), text); t != std::sregex_iterator(); ++t)
                words += std::string((*t)[1]) + " ";
            addWords(words, {std::regex_search(inner, bold), std::regex_search(inner, italic)});
        }
    };
    if (type == "docx") {
        runs(unzip("word/document.xml"), "w:r", std::regex(R"re(<w:b( w:val="(1|true|on)")?/>)re"),
             std::regex(R"re(<w:i( w:val="(1|true|on)")?/>)re"), std::regex(R"(<w:t[^>]*>([^<]*)</w:t>)"));
    } else if (type == "pptx") {
        runs(unzip("ppt/slides/slide1.xml"), "a:r", std::regex(R"(<a:rPr[^>]* b="1")"),
             std::regex(R"(<a:rPr[^>]* i="1")"), std::regex(R"(<a:t>([^<]*)</a:t>)"));
    } else if (type == "xlsx") {
        runs(unzip("xl/sharedStrings.xml"), "r", std::regex(R"(<b val="1"/>)"), std::regex(R"(<i val="1"/>)"),
             std::regex(R"(<t[^>]*>([^<]*)</t>)"));
    } else if (type == "html") {
        const std::string html = kx::readFile(path).value_or("");
        Face face;
        std::string text;
        for (size_t i = 0; i < html.size();) {
            if (html[i] != '<') {
                text += html[i++];
                continue;
            }
            addWords(text, face);
            text.clear();
            const size_t end = std::min(html.find('>', i), html.size() - 1);
            const std::string tag = html.substr(i, end - i + 1);
            if (tag == "<b>" || tag == "</b>") face.bold = tag == "<b>";
            if (tag == "<i>" || tag == "</i>") face.italic = tag == "<i>";
            i = end + 1;
        }
    } else if (type == "rtf") {
        const std::string rtf = kx::readFile(path).value_or("");
        std::vector<Face> groups(1);
        std::string text;
        for (size_t i = 0; i < rtf.size();) {
            const char c = rtf[i];
            if (c != '\\' && c != '{' && c != '}') {
                if (c != '\n' && c != '\r') text += c;
                ++i;
                continue;
            }
            addWords(text, groups.back());
            text.clear();
            if (c == '{' || c == '}') {
                if (c == '{') groups.push_back(groups.back());
                else if (groups.size() > 1) groups.pop_back();
                ++i;
                continue;
            }
            size_t j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
            const std::string word = rtf.substr(i + 1, j - i - 1);
            size_t k = j;
            while (k < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf[k])) || rtf[k] == '-')) ++k;
            const std::string number = rtf.substr(j, k - j);
            if (word == "b") groups.back().bold = number != "0";
            if (word == "i") groups.back().italic = number != "0";
            if (word == "plain") groups.back() = {};
            if (word.empty()) ++k;           // an escaped symbol
            else if (k < rtf.size() && rtf[k] == ' ') ++k;  // the blank that ends a control word
            i = k;
        }
    }
    return faces;
}

}  // namespace

// Papers set with LaTeX's times package name their bold NimbusRomNo9L-Medi, TeX's headings come in
// CMBX12, other faces say "Demi" or "Semibold", or state their weight only in /FontWeight, and
// none of them sets the descriptor's bold flag: every heading was written regular, in every format.
// Each format writes the face the font says it is, and no regular face turns bold (a wide /StemV
// beside a name that says Roman or Regu) nor upright symbols italic.
TEST(FontText, EveryFormatWritesTheFaceTheFontSaysItIs) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    struct Line {
        const char* word;
        const char* baseFont;
        const char* descriptor;
        Face face;
    };
    const Line lines[] = {
        {"Medium", "QPUURD+NimbusRomNo9L-Medi", "/StemV 140 /CapHeight 690", {true, false}},
        {"Heading", "CMBX12", "/StemV 109 /CapHeight 686", {true, false}},
        {"Demibold", "URWGothicL-Demi", "", {true, false}},
        {"Weighty", "F1", "/FontWeight 700", {true, false}},
        {"Slanted", "NimbusRomNo9L-ReguItal", "/ItalicAngle -15", {false, true}},
        {"Leaning", "F2", "/ItalicAngle -12", {false, true}},
        {"Regular", "NimbusRomNo9L-Regu", "/StemV 200 /CapHeight 660", {false, false}},
        {"Roman", "Times-Roman", "/StemV 200 /CapHeight 662", {false, false}},
        // Its capitals are calligraphic letters, other characters: the word is in its small ones.
        {"symbols", "CMSY10", "/ItalicAngle -14", {false, false}},
    };
    std::vector<WordInFont> words;
    for (const Line& l : lines)
        words.push_back({l.word, l.baseFont, std::string("/Flags 34 /Ascent 690 /Descent -210 ") + l.descriptor});
    const std::string pdf = pageOfWordsInFonts(words, "", 500);
    for (const char* type : {"docx", "pptx", "xlsx", "html", "rtf"}) {
        const std::string out = convert(pdf, "faces", type);
        if (out.empty()) continue;
        const std::map<std::string, Face> faces = facesOfWords(type, out);
        for (const Line& l : lines) {
            auto it = faces.find(l.word);
            ASSERT_NE(it, faces.end()) << type << ": no run of \"" << l.word << "\"";
            EXPECT_EQ(it->second.bold, l.face.bold) << type << ": " << l.word << " in " << l.baseFont;
            EXPECT_EQ(it->second.italic, l.face.italic) << type << ": " << l.word << " in " << l.baseFont;
        }
    }
}

// A paper set in a compact subset whose glyphs are named only by their numbers (/Differences of
// /g18 /g152 ..., no ToUnicode) showed nothing of its body in the document: no text can be read
// from such glyphs, and they were left out. The document and the slide draw them where the page
// shows them, in their colour (shapes of their outlines, one for each run of them); no format
// writes letters for them.
TEST(FontText, GlyphsNoTextCanBeReadFromAreDrawnWhereThePageShowsThem) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    const auto font = kx::test::fixtureFont("make-numbered-glyph-fonts.py", "numbered-glyphs.cff", "--cff");
    if (!font) GTEST_SKIP() << "python3-fonttools is needed to make the fixture font";
    kx::test::PDFBuilder b;
    const int program = b.addStream("/Subtype /Type1C", *font);
    const int numbered = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Cambria /FirstChar 65 /LastChar 67 "
                               "/Widths [ 600 600 600 ] /Encoding << /Type /Encoding /Differences [ 65 /g1 /g2 /g3 ] >> "
                               "/FontDescriptor << /Type /FontDescriptor /FontName /ABCDEF+Cambria /Flags 4 "
                               "/FontBBox [0 0 600 700] /Ascent 700 /Descent -200 /CapHeight 700 /StemV 80 /FontFile3 " +
                               ref(program) + " >> >>");
    const int helvetica = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addPage("BT /F2 14 Tf 72 740 Td (Caption in Helvetica) Tj ET "
              "BT 0 0 1 rg /F1 12 Tf 72 700 Td (ABCABCABC) Tj 0 -16 Td (CCBBAA) Tj ET",
              "<< /Font << /F1 " + ref(numbered) + " /F2 " + ref(helvetica) + " >> >>");
    const std::string pdf = b.build();
    for (const std::string type : kFormats) {
        const std::string out = convert(pdf, "numbered-glyphs", type);
        if (out.empty()) continue;
        const std::vector<std::string> lines = kx::test::linesOfOutput(type, out);
        std::string letters;
        for (const std::string& line : lines)
            for (char c : line)
                if (std::isalpha(static_cast<unsigned char>(c))) letters += c;
        EXPECT_EQ(letters, "CaptioninHelvetica") << type << ":\n" << joined(lines);
        if (type != "docx" && type != "pptx") continue;
        // The two lines of glyphs, each one shape in the text's blue.
        std::string xml;
        kx::test::runCommand("unzip -p '" + out + "' " + (type == "docx" ? "word/document.xml" : "ppt/slides/slide1.xml"),
                             &xml);
        const std::regex blue(type == "docx" ? R"(fillcolor="#0000FF")"
                                             : R"(</a:custGeom>\s*<a:solidFill>\s*<a:srgbClr val="0000[fF][fF]")");
        const auto shapes = std::distance(std::sregex_iterator(xml.begin(), xml.end(), blue), std::sregex_iterator());
        EXPECT_EQ(shapes, 2) << type;
    }
}

// A tax form draws its check boxes with a glyph of a pi face whose map reads it as a no-break
// space; the marks are set over them in the typewriter face. Read as blanks, the boxes were left
// out of every page and the "X" marks stood alone. The document and the slide draw each box where
// the page shows it, in its colour; the words beside it read as before.
TEST(FontText, CheckBoxesReadAsBlanksAreDrawnWhereThePageShowsThem) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    const auto font = kx::test::fixtureFont("make-numbered-glyph-fonts.py", "numbered-glyphs.cff", "--cff");
    if (!font) GTEST_SKIP() << "python3-fonttools is needed to make the fixture font";
    kx::test::PDFBuilder b;
    const int program = b.addStream("/Subtype /Type1C", *font);
    const int map = b.addStream("", toUnicode("1 beginbfchar <43> <00A0> endbfchar"));
    const int boxes = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+SymbolOne /FirstChar 67 /LastChar 67 "
                            "/Widths [ 600 ] /Encoding << /Type /Encoding /Differences [ 67 /g4 ] >> "
                            "/FontDescriptor << /Type /FontDescriptor /FontName /ABCDEF+SymbolOne /Flags 4 "
                            "/FontBBox [0 0 600 700] /Ascent 700 /Descent 0 /CapHeight 700 /StemV 80 /FontFile3 " +
                            ref(program) + " >> /ToUnicode " + ref(map) + " >>");
    const int courier = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    const int helvetica = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addPage("BT /F2 12 Tf 72 740 Td (Schedule of a partner) Tj ET "
              "BT 0 0 1 rg /F1 20 Tf 72 700 Td (C) Tj 0 -30 Td (C) Tj ET "
              "BT /F3 9 Tf 76 704 Td (X) Tj ET "
              "BT /F2 9 Tf 90 704 Td (Final return) Tj 0 -30 Td (Amended return) Tj ET",
              "<< /Font << /F1 " + ref(boxes) + " /F2 " + ref(helvetica) + " /F3 " + ref(courier) + " >> >>");
    const std::string pdf = b.build();
    for (const char* type : {"docx", "pptx"}) {
        const std::string out = convert(pdf, "check-boxes", type);
        if (out.empty()) continue;
        expectPhrases(type, kx::test::linesOfOutput(type, out), {"Final return", "Amended return", "X"});
        // The two boxes, each a shape in the text's blue.
        std::string xml;
        kx::test::runCommand("unzip -p '" + out + "' " +
                                 (std::string(type) == "docx" ? "word/document.xml" : "ppt/slides/slide1.xml"),
                             &xml);
        const std::regex blue(std::string(type) == "docx" ? R"(fillcolor="#0000FF")"
                                                           : R"(</a:custGeom>\s*<a:solidFill>\s*<a:srgbClr val="0000[fF][fF]")");
        const auto shapes = std::distance(std::sregex_iterator(xml.begin(), xml.end(), blue), std::sregex_iterator());
        EXPECT_EQ(shapes, 2) << type;
    }
}

// A tax form sets the year's first figures in an outline face ("HelveticaNeueLTStd-BdOu") beside
// the others in a black one, and a title may be only stroked (render modes 1 and 5): written as
// plain runs in a stand-in face, the hollow letters came out solid. The document writes such runs
// outlined, the slide as a line round letters without a fill; text filled, or filled and stroked,
// stays solid.
TEST(FontText, OutlinedLettersStayOutlines) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    struct Line {
        const char* word;
        const char* font;
        int mode;
        bool outlined;
    };
    const Line lines[] = {
        {"Filled", "/F1", 0, false},
        {"Stroked", "/F1", 1, true},
        {"Clipping", "/F1", 5, true},
        {"Bolder", "/F1", 2, false},
        {"Hollow", "/F2", 0, true},
    };
    kx::test::PDFBuilder b;
    const int helvetica = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int outlineFace = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /HelveticaNeueLTStd-BdOu >>");
    std::string content;
    double y = 740;
    for (const Line& l : lines) {
        content += kx::format("BT %s 14 Tf %d Tr 72 %.0f Td (%s) Tj ET ", l.font, l.mode, y, l.word);
        y -= 30;
    }
    b.addPage(content, "<< /Font << /F1 " + ref(helvetica) + " /F2 " + ref(outlineFace) + " >> >>");
    const std::string pdf = b.build();
    for (const std::string type : {"docx", "pptx"}) {
        const std::string out = convert(pdf, "outlined", type);
        if (out.empty()) continue;
        std::string xml;
        kx::test::runCommand("unzip -p '" + out + "' " + (type == "docx" ? "word/document.xml" : "ppt/slides/slide1.xml"),
                             &xml);
        const std::regex run(type == "docx" ? R"(<w:r>([\s\S]*?)</w:r>)" : R"(<a:r>([\s\S]*?)</a:r>)");
        const std::regex outlined(type == "docx" ? R"(<w:outline/>)" : R"(<a:ln [^>]*>[\s\S]*</a:ln>\s*<a:noFill/>)");
        std::map<std::string, bool> outlinedWords;
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), run); it != std::sregex_iterator(); ++it) {
            const std::string inner = (*it)[1];
            for (const Line& l : lines)
                if (inner.find(std::string(">") + l.word) != std::string::npos)
                    outlinedWords[l.word] = std::regex_search(inner, outlined);
        }
        for (const Line& l : lines) {
            auto it = outlinedWords.find(l.word);
            ASSERT_NE(it, outlinedWords.end()) << type << ": no run of \"" << l.word << "\"";
            EXPECT_EQ(it->second, l.outlined) << type << ": " << l.word;
        }
    }
}

// A book's typesetter embeds its Georgia as a subset shown by glyph number, with no ToUnicode and a
// program that has neither a character map nor glyph names. Its glyphs were drawn where the page
// shows them while the line's other words flowed as text, so that they overprinted and parted the
// words ('mqaéé' for "marquée"). The family numbers its glyphs in the standard order: every format
// writes the words as text, and the document and the slide draw nothing for them.
TEST(FontText, GlyphsOfASubsetWithoutAMapAreReadByTheFamilysGlyphOrder) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    const auto font = kx::test::fixtureFont("make-numbered-glyph-fonts.py", "bare.ttf", "--bare-truetype");
    if (!font) GTEST_SKIP() << "python3-fonttools is needed to make the fixture font";
    kx::test::PDFBuilder b;
    const int program = b.addStream("", *font);
    const int georgia = b.add("<< /Type /Font /Subtype /Type0 /BaseFont /DKGAFH+Georgia /Encoding /Identity-H "
                              "/DescendantFonts [ << /Type /Font /Subtype /CIDFontType2 /BaseFont /DKGAFH+Georgia "
                              "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                              "/CIDToGIDMap /Identity /DW 600 /FontDescriptor << /Type /FontDescriptor "
                              "/FontName /DKGAFH+Georgia /Flags 4 /FontBBox [0 -200 600 800] /Ascent 800 /Descent -200 "
                              "/CapHeight 700 /StemV 80 /FontFile2 " + ref(program) + " >> >> ] >>");
    const int helvetica = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // "Amén" in the Georgia subset (glyphs 36, 80, 112 and 81) between words in Helvetica.
    b.addPage("BT /F2 12 Tf 72 700 Td (Say ) Tj /F1 12 Tf <0024005000700051> Tj /F2 12 Tf ( twice) Tj ET",
              "<< /Font << /F1 " + ref(georgia) + " /F2 " + ref(helvetica) + " >> >>");
    const std::string pdf = b.build();
    for (const std::string type : kFormats) {
        const std::string out = convert(pdf, "unmapped-subset", type);
        if (out.empty()) continue;
        expectPhrases(type, kx::test::linesOfOutput(type, out), {"Am\u00E9n"});
        if (type != "docx" && type != "pptx") continue;
        std::string xml;
        kx::test::runCommand("unzip -p '" + out + "' " + (type == "docx" ? "word/document.xml" : "ppt/slides/slide1.xml"),
                             &xml);
        const std::regex shape(type == "docx" ? R"(<v:shape )" : R"(<a:custGeom>)");
        EXPECT_FALSE(std::regex_search(xml, shape)) << type << " draws glyphs whose text the order gives";
    }
}

// A journal's subset keeps neither map nor names, and its family's order tells only the ASCII
// letters: its accented letters are composites of a letter and a mark, its ligatures glyphs of
// their own. They had no text and were drawn apart from their words, which the document flowed
// with gaps ("et o   rant", "Af nit s") while the glyphs floated below the lines. Every format
// writes the words whole, and the document and the slide draw nothing for them.
TEST(FontText, AccentedLettersAndLigaturesOfASubsetWithoutAMapAreWrittenInTheirWords) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    const auto font = kx::test::fixtureFont("make-numbered-glyph-fonts.py", "composed.ttf", "--composed-truetype");
    if (!font) GTEST_SKIP() << "python3-fonttools is needed to make the fixture font";
    kx::test::PDFBuilder b;
    const int program = b.addStream("", *font);
    const int subset = b.add("<< /Type /Font /Subtype /Type0 /BaseFont /DKGFHK+PTSans-Bold /Encoding /Identity-H "
                             "/DescendantFonts [ << /Type /Font /Subtype /CIDFontType2 /BaseFont /DKGFHK+PTSans-Bold "
                             "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                             "/CIDToGIDMap /Identity /DW 500 /W [ 73 [ 300 ] 76 [ 200 ] 79 [ 200 ] 321 [ 800 ] ] "
                             "/FontDescriptor << /Type /FontDescriptor /FontName /DKGFHK+PTSans-Bold /Flags 4 "
                             "/FontBBox [0 -200 800 950] /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 "
                             "/FontFile2 " + ref(program) + " >> >> ] >>");
    const int helvetica = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // "effilé" (e, the ffi ligature, l, e with a mark) and "Éléa" (E with a mark, l, é, a).
    b.addPage("BT /F2 12 Tf 72 700 Td (Un fil ) Tj /F1 12 Tf <00480141004f0136> Tj /F2 12 Tf ( pour ) Tj "
              "/F1 12 Tf <0137004f01360044> Tj /F2 12 Tf ( ce soir) Tj ET",
              "<< /Font << /F1 " + ref(subset) + " /F2 " + ref(helvetica) + " >> >>");
    const std::string pdf = b.build();
    for (const std::string type : kFormats) {
        const std::string out = convert(pdf, "composed-subset", type);
        if (out.empty()) continue;
        expectPhrases(type, kx::test::linesOfOutput(type, out), {"effil\u00E9", "\u00C9l\u00E9a"});
        if (type != "docx" && type != "pptx") continue;
        std::string xml;
        kx::test::runCommand("unzip -p '" + out + "' " + (type == "docx" ? "word/document.xml" : "ppt/slides/slide1.xml"),
                             &xml);
        const std::regex shape(type == "docx" ? R"(<v:shape )" : R"(<a:custGeom>)");
        EXPECT_FALSE(std::regex_search(xml, shape)) << type << " draws glyphs whose text their parts give";
    }
}

// A list set with SymbolMT's bullet (mapped to U+F0B7) and Wingdings' square (U+F06E) lost its
// bullets or showed empty boxes, and SymbolMT's micro sign, a real character, was named in the
// face "Symbol": the reader re-encodes text of that face as the symbol font's and showed "10∝M"
// for "10µM". Every format writes the signs as their characters, and the document and the slide
// name them in a text face, never the pi font's.
TEST(FontText, EveryFormatWritesThePiFontsSignsAsCharactersOfATextFace) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    kx::test::PDFBuilder b;
    const int symbolMap = b.addStream("", toUnicode("6 beginbfchar <01> <F0B7> <02> <00B5> <20> <0020> <30> <0030> "
                                                    "<31> <0031> <4D> <004D> endbfchar"));
    const int wingdingsMap = b.addStream("", toUnicode("1 beginbfchar <6E> <F06E> endbfchar"));
    const std::string descriptor = "/FontDescriptor << /Type /FontDescriptor /Flags 4 /FontBBox [0 -200 1000 800] "
                                   "/Ascent 800 /Descent -200 /CapHeight 700 /ItalicAngle 0 /StemV 80 >>";
    std::string widths;
    for (int code = 1; code <= 77; ++code) widths += code == 1 ? "460 " : code == 2 ? "576 " : "500 ";
    const int symbol = b.add("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+SymbolMT /FirstChar 1 /LastChar 77 "
                             "/Widths [ " + widths + "] " + descriptor + " /ToUnicode " + ref(symbolMap) + " >>");
    const int wingdings = b.add("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Wingdings-Regular /FirstChar 110 "
                                "/LastChar 110 /Widths [ 750 ] " + descriptor + " /ToUnicode " + ref(wingdingsMap) + " >>");
    const int helvetica = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addPage("BT /F1 12 Tf 72 740 Td <01> Tj /F3 12 Tf 20 0 Td (Dose of) Tj /F1 12 Tf 50 0 Td (10) Tj <02> Tj "
              "(M) Tj ET BT /F2 12 Tf 72 700 Td (n) Tj /F3 12 Tf 20 0 Td (Second item) Tj ET",
              "<< /Font << /F1 " + ref(symbol) + " /F2 " + ref(wingdings) + " /F3 " + ref(helvetica) + " >> >>");
    const std::string pdf = b.build();
    for (const std::string type : kFormats) {
        const std::string out = convert(pdf, "pi-fonts", type);
        if (out.empty()) continue;
        const std::vector<std::string> lines = kx::test::linesOfOutput(type, out);
        std::string all = joined(lines);
        all.erase(std::remove_if(all.begin(), all.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; }),
                  all.end());
        // A workbook puts the signs in cells of their own.
        for (const char* phrase : {"\u2022", "10\u00B5M", "\u25A0", "Seconditem"})
            EXPECT_NE(all.find(phrase), std::string::npos) << type << ": no \"" << phrase << "\" in\n" << joined(lines);
        // U+E000 to U+F8FF: EE 80 80 to EF A3 BF in UTF-8.
        for (size_t i = 0; i + 1 < all.size(); ++i) {
            const auto lead = static_cast<unsigned char>(all[i]), next = static_cast<unsigned char>(all[i + 1]);
            EXPECT_FALSE(lead == 0xEE || (lead == 0xEF && next >= 0x80 && next <= 0xA3))
                << type << " writes a private-use character";
        }
        if (type != "docx" && type != "pptx") continue;
        std::string xml;
        kx::test::runCommand("unzip -p '" + out + "' " + (type == "docx" ? "word/document.xml" : "ppt/slides/slide1.xml"),
                             &xml);
        const std::regex piFace(R"((ascii|typeface)="[^"]*(Symbol|Wingdings|Dingbats)[^"]*")");
        EXPECT_FALSE(std::regex_search(xml, piFace)) << type << " names a pi font's face";
    }
}

// A ligature mapped to a private-use character has no text of its own; where a span's ActualText
// gives its words ("ft"), the words stand for the glyph and it is not drawn as well: drawn beside
// them, it parted "after" into "aft er" on a slide.
TEST(FontText, GlyphsASpansWordsStandForAreReadNotDrawn) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    const auto font = kx::test::fixtureFont("make-numbered-glyph-fonts.py", "numbered-glyphs.cff", "--cff");
    if (!font) GTEST_SKIP() << "python3-fonttools is needed to make the fixture font";
    kx::test::PDFBuilder b;
    const int program = b.addStream("/Subtype /Type1C", *font);
    // Its A and B read "a" and "e"; its C, no text of its own, is the ligature.
    const int map = b.addStream("", toUnicode("2 beginbfchar <41> <0061> <42> <0065> endbfchar"));
    const int numbered = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Cambria /FirstChar 65 /LastChar 67 "
                               "/Widths [ 600 600 600 ] /Encoding << /Type /Encoding /Differences [ 65 /g1 /g2 /g3 ] >> "
                               "/FontDescriptor << /Type /FontDescriptor /FontName /ABCDEF+Cambria /Flags 4 "
                               "/FontBBox [0 0 600 700] /Ascent 700 /Descent -200 /CapHeight 700 /StemV 80 /FontFile3 " +
                               ref(program) + " >> /ToUnicode " + ref(map) + " >>");
    b.addPage("BT 0 0 1 rg /F1 14 Tf 72 740 Td (A) Tj /Span << /ActualText (ft) >> BDC (C) Tj EMC (BB) Tj ET",
              "<< /Font << /F1 " + ref(numbered) + " >> >>");
    const std::string pdf = b.build();
    for (const char* type : {"docx", "pptx"}) {
        const std::string out = convert(pdf, "spanned-ligature", type);
        if (out.empty()) continue;
        const std::vector<std::string> lines = kx::test::linesOfOutput(type, out);
        expectPhrases(type, lines, {"aftee"});
        std::string xml;
        kx::test::runCommand("unzip -p '" + out + "' " +
                                 (std::string(type) == "docx" ? "word/document.xml" : "ppt/slides/slide1.xml"),
                             &xml);
        const std::regex shape(std::string(type) == "docx" ? R"(<v:shape )" : R"(<a:custGeom>)");
        EXPECT_FALSE(std::regex_search(xml, shape)) << type << " draws the glyph its span's words stand for";
    }
}

// A tax form rules its sections and leads its lines with glyphs of its typewriter face: a rule's
// piece (a bar across the whole advance), a double rule's and a leader's (a row of dots), whose map
// reads them as '}' and '~', the characters whose places they took in the face. Every format wrote
// rows of brackets and tildes where the page shows lines and dots. The pieces are drawn where the
// page shows them (in the document and the slide) and read as no characters; a flat glyph that
// keeps its side bearings (a tilde, a dash) and two dots high on the line (a diaeresis) read as
// their map says.
TEST(FontText, GlyphsThatDrawAPieceOfARuleAreDrawnNotReadAsTheMapsCharacters) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    const auto font = kx::test::fixtureFont("make-numbered-glyph-fonts.py", "rule-glyphs.ttf", "--rule-truetype");
    if (!font) GTEST_SKIP() << "python3-fonttools is needed to make the fixture font";
    kx::test::PDFBuilder b;
    const int program = b.addStream("", *font);
    const int map = b.addStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                                    "/CMapName /Adobe-Identity-UCS def 1 begincodespacerange <0000> <FFFF> "
                                    "endcodespacerange 7 beginbfchar <0001> <0020> <0002> <0041> <0003> <007D> "
                                    "<0004> <007E> <0005> <007E> <0006> <007E> <0007> <00A8> endbfchar "
                                    "endcmap end end");
    const int typewriter = b.add("<< /Type /Font /Subtype /Type0 /BaseFont /IXEJCU+Typewriter10 /Encoding /Identity-H "
                                 "/DescendantFonts [ << /Type /Font /Subtype /CIDFontType2 /BaseFont /IXEJCU+Typewriter10 "
                                 "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                                 "/CIDToGIDMap /Identity /DW 720 /FontDescriptor << /Type /FontDescriptor "
                                 "/FontName /IXEJCU+Typewriter10 /Flags 32 /FontBBox [-83 -196 1016 1050] /Ascent 1050 "
                                 "/Descent -196 /CapHeight 1050 /StemV 0 /FontFile2 " + ref(program) +
                                 " >> >> ] /ToUnicode " + ref(map) + " >>");
    const int helvetica = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::string rule, doubleRule;
    for (int i = 0; i < 30; ++i) rule += "0003", doubleRule += "0004";
    b.addPage("BT /F2 10 Tf 72 720 Td (Schedule of income) Tj ET\n"
              "BT /F1 7.3 Tf 72 706 Td <" + doubleRule + "> Tj 0 -14 Td <0002000500020001000200050002> Tj "
              "0 -14 Td <" + rule + "> Tj 0 -14 Td <0002000200010006000600060006000600060006> Tj "
              "0 -14 Td <000200070002> Tj ET\n"
              "BT /F2 10 Tf 72 620 Td (Totals) Tj ET",
              "<< /Font << /F1 " + ref(typewriter) + " /F2 " + ref(helvetica) + " >> >>");
    const std::string pdf = b.build();
    for (const std::string type : kFormats) {
        const std::string out = convert(pdf, "rule-glyphs", type);
        if (out.empty()) continue;
        const std::vector<std::string> lines = kx::test::linesOfOutput(type, out);
        expectPhrases(type, lines, {"Schedule of income", "A~A A~A", "A\u00A8A", "Totals"});
        const std::string all = joined(lines);
        EXPECT_EQ(all.find('}'), std::string::npos) << type << ":\n" << all;
        EXPECT_EQ(all.find("~~"), std::string::npos) << type << ":\n" << all;
        if (type != "docx" && type != "pptx") continue;
        // The two rules and the leader, each one shape of the pieces' outlines.
        std::string xml;
        kx::test::runCommand("unzip -p '" + out + "' " + (type == "docx" ? "word/document.xml" : "ppt/slides/slide1.xml"),
                             &xml);
        const std::regex shape(type == "docx" ? R"(<v:shape )" : R"(<a:custGeom>)");
        const auto shapes = std::distance(std::sregex_iterator(xml.begin(), xml.end(), shape), std::sregex_iterator());
        EXPECT_EQ(shapes, 3) << type;
        if (type != "pptx") continue;
        // Each rule's pieces meet edge to edge, from one glyph's place to the next (31 edges along
        // the 30 pieces): the overlaps of the glyphs as drawn, filled by the even-odd rule in the
        // slide's reader, were holes that dashed the line.
        size_t rules = 0;
        for (size_t at = xml.find("<a:custGeom>"); at != std::string::npos && rules++ < 2;
             at = xml.find("<a:custGeom>", at + 1)) {
            const std::string geometry = xml.substr(at, xml.find("</a:custGeom>", at) - at);
            std::set<std::string> edges;
            const std::regex x(R"(connsiteX[0-9]+" fmla="\*/ ([0-9]+) w)");
            for (auto it = std::sregex_iterator(geometry.begin(), geometry.end(), x); it != std::sregex_iterator(); ++it)
                edges.insert((*it)[1]);
            EXPECT_EQ(edges.size(), 31u) << geometry.substr(0, 2000);
        }
    }
}

// A page of TeX's mathematics: "𝔗 Produkttopologie auf ℝ²" was written "T Produkttopologie auf R²"
// in a text face, and "x ≠ y" as "x = y" with the slash drawn apart from the "=". The letters of
// the blackboard and fraktur fonts (which name their glyphs as plain letters and carry no map) and
// the calligraphic capitals of the symbol font are written as the alphabets' characters, in the
// face of mathematics, and "≠" as one character, in every format.
TEST(FontText, EveryFormatWritesTeXsMathematicsAsThePageShowsIt) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    kx::test::PDFBuilder b;
    std::string widths;
    for (int code = 0x21; code <= 0x7A; ++code) widths += code == 0x36 ? "0 " : "722 ";
    auto tex = [&](const std::string& name, const std::string& encoding) {
        return b.add("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+" + name + " /FirstChar 33 /LastChar 122 /Widths [ " +
                     widths + "] " + encoding + "/FontDescriptor << /Type /FontDescriptor /FontName /ABCDEF+" + name +
                     " /Flags 4 /FontBBox [0 -200 1000 800] /Ascent 800 /Descent -200 /CapHeight 700 /ItalicAngle 0 "
                     "/StemV 80 >> >>");
    };
    const int blackboard = tex("MSBM10", "");
    const int fraktur = tex("EUFM10", "");
    const int symbols = tex("CMSY10", "/Encoding << /Type /Encoding /Differences [ 54 /negationslash ] >> ");
    const int roman = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    b.addPage("BT /F2 11 Tf 72 700 Td (T) Tj /F4 11 Tf 10 0 Td ( Produkttopologie auf ) Tj /F1 11 Tf 100 0 Td (R) Tj "
              "/F4 8 Tf 8 4 Td (2) Tj ET "
              "BT /F4 11 Tf 72 660 Td (Ist x) Tj /F3 11 Tf 24 0 Td (6) Tj /F4 11 Tf (=) Tj 10 0 Td (y in P) Tj "
              "/F3 11 Tf 36 0 Td (P) Tj /F4 11 Tf 9 0 Td (?) Tj ET",
              "<< /Font << /F1 " + ref(blackboard) + " /F2 " + ref(fraktur) + " /F3 " + ref(symbols) + " /F4 " +
                  ref(roman) + " >> >>");
    const std::string pdf = b.build();
    for (const std::string type : kFormats) {
        const std::string out = convert(pdf, "tex-mathematics", type);
        if (out.empty()) continue;
        std::string all = joined(kx::test::linesOfOutput(type, out));
        all.erase(std::remove_if(all.begin(), all.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; }),
                  all.end());
        // 𝔗 U+1D517, ℝ U+211D, ≠ U+2260, 𝒫 U+1D4AB; a workbook puts the texts in cells of their own.
        const bool cells = type == "xlsx" || type == "csv";
        for (const char* phrase : {"\U0001D517", "\u211D", cells ? "\u2260y" : "x\u2260y", "\U0001D4AB?"})
            EXPECT_NE(all.find(phrase), std::string::npos) << type << ": no \"" << phrase << "\" in\n" << all;
        EXPECT_EQ(all.find("x=y"), std::string::npos) << type;
        if (type != "docx" && type != "pptx") continue;
        std::string xml;
        kx::test::runCommand("unzip -p '" + out + "' " + (type == "docx" ? "word/document.xml" : "ppt/slides/slide1.xml"),
                             &xml);
        // Each letter of mathematics stands in a run that names the face of mathematics.
        const std::string face = type == "docx" ? R"(<w:rFonts w:ascii="Cambria Math")" : R"(<a:latin typeface="Cambria Math")";
        const std::string text = type == "docx" ? "<w:t" : "<a:t>";
        for (const char* letter : {"\U0001D517", "\u211D", "\U0001D4AB"}) {
            const size_t at = xml.find(letter);
            ASSERT_NE(at, std::string::npos) << type << ": " << letter;
            const size_t run = xml.rfind(type == "docx" ? "<w:r>" : "<a:r>", at);
            ASSERT_NE(run, std::string::npos) << type;
            EXPECT_NE(xml.substr(run, at - run).find(face), std::string::npos)
                << type << ": " << letter << " in " << xml.substr(run, at - run);
            EXPECT_NE(xml.substr(run, at - run).find(text), std::string::npos) << type;
        }
        EXPECT_EQ(xml.find(type == "docx" ? "<v:shape " : "<a:custGeom>"), std::string::npos) << type << " draws the slash";
    }
}

// A magazine's layout program set its running heads in capitals: it drew the capitals' glyphs and
// its ToUnicode map gave back the small letters typed, so that "FLIGHT" above the page was written
// "flight" in every format. A code whose glyph (drawn by its name, in a compact program) is the
// capital of the letter the map reads is written as that capital; a small letter drawn as itself
// stays small.
TEST(FontText, CapitalsAFontDrawsForSmallLettersAreWrittenAsCapitals) {
    const auto font = kx::test::fixtureFont("make-stem-letters.py", "stem-letters.cff", "--cff");
    if (!font) GTEST_SKIP() << "python3-fonttools is needed to make the fixture font";
    kx::test::PDFBuilder b;
    const int program = b.addStream("/Subtype /Type1C", *font);
    const int map = b.addStream("", toUnicode("6 beginbfchar <48> <0068> <49> <0069> <4B> <006B> <4E> <006E> "
                                              "<6C> <006C> <20> <0020> endbfchar"));
    const int caps = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Untitled /Encoding /WinAnsiEncoding "
                           "/ToUnicode " + ref(map) + " /FirstChar 32 /LastChar 108 /Widths [ 250 " +
                           [] {
                               std::string w;
                               for (int code = 33; code <= 108; ++code) w += "600 ";
                               return w;
                           }() + "] /FontDescriptor << /Type /FontDescriptor /FontName /ABCDEF+Untitled /Flags 32 "
                                 "/FontBBox [0 0 600 720] /Ascent 720 /Descent -200 /CapHeight 700 /StemV 90 "
                                 "/FontFile3 " + ref(program) + " >> >>");
    b.addPage("BT /F1 14 Tf 72 700 Td (NIHIK l) Tj ET", "<< /Font << /F1 " + ref(caps) + " >> >>");
    const std::string pdf = b.build();
    for (const std::string type : kFormats) {
        const std::string out = convert(pdf, "drawn-capitals", type);
        if (out.empty()) continue;
        expectPhrases(type, kx::test::linesOfOutput(type, out), {"NIHIK l"});
    }
}

// TeX's CMCSC10 and faces whose descriptor sets the small-capitals flag draw their small letters as
// small capitals: the words typed stay small letters, and the heading "A section" showed as
// "A section" in every writer's output where the page shows "A SECTION" in small capitals. Each
// format that has the property shows such a face's text in small capitals, and no other text. The
// flag is not believed against the letters the font draws: a report's bold Garamond, flagged so by
// the program that wrote it, had its "Exhibit reads:" in small capitals where the page has small
// letters.
TEST(FontText, EveryFormatShowsASmallCapitalsFaceInSmallCapitals) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    const auto plainLetters = kx::test::fixtureFont("make-stem-letters.py", "stem-letters.cff", "--cff");
    const auto smallCapitals =
        kx::test::fixtureFont("make-stem-letters.py", "small-capital-letters.cff", "--cff --small-capitals");
    if (!plainLetters || !smallCapitals) GTEST_SKIP() << "python3-fonttools is needed to make the fixture fonts";
    struct Line {
        const char* word;
        const char* baseFont;
        int flags;
        bool smallCaps;
        std::string program = {};
    };
    const Line lines[] = {
        {"section", "QCYPOE+CMCSC10", 32, true},
        {"flagged", "ABCDEF+Minion", 32 | (1 << 17), true},
        {"plain", "Times-Roman", 34, false},
        {"lol", "ABCDEF+Untitled", 32 | (1 << 17), false, *plainLetters},
        {"loll", "GHIJKL+Untitled", 32 | (1 << 17), true, *smallCapitals},
    };
    std::vector<WordInFont> words;
    for (const Line& l : lines)
        words.push_back({l.word, l.baseFont,
                         kx::format("/Flags %d /Ascent 716 /Descent -14 /CapHeight 716 /StemV 80", l.flags),
                         l.program});
    const std::string pdf = pageOfWordsInFonts(words, "/Encoding /WinAnsiEncoding ", 600);
    auto unzip = [](const std::string& path, const std::string& part) {
        std::string xml;
        kx::test::runCommand("unzip -p '" + path + "' " + part, &xml);
        return xml;
    };
    // The markup of the run (or, for HTML and RTF, all that comes before the word) that shows `word`.
    auto runOf = [](const std::string& markup, const std::string& word, const std::string& runStart) {
        const size_t at = markup.find(">" + word + "<");
        if (at == std::string::npos) return std::string();
        const size_t start = markup.rfind(runStart, at);
        return start == std::string::npos ? std::string() : markup.substr(start, at - start);
    };
    for (const char* type : {"docx", "pptx", "html", "rtf", "txt"}) {
        const std::string out = convert(pdf, "small-capitals", type);
        if (out.empty()) continue;
        // The words are the letters typed.
        expectPhrases(type, kx::test::linesOfOutput(type, out), {"section", "flagged", "plain"});
        for (const Line& l : lines) {
            SCOPED_TRACE(std::string(type) + ": " + l.word);
            const std::string type_(type);
            if (type_ == "docx") {
                const std::string run = runOf(unzip(out, "word/document.xml"), l.word, "<w:r>");
                ASSERT_FALSE(run.empty());
                EXPECT_EQ(run.find("<w:smallCaps/>") != std::string::npos, l.smallCaps) << run;
            } else if (type_ == "pptx") {
                const std::string run = runOf(unzip(out, "ppt/slides/slide1.xml"), l.word, "<a:r>");
                ASSERT_FALSE(run.empty());
                EXPECT_EQ(run.find("cap=\"small\"") != std::string::npos, l.smallCaps) << run;
            } else if (type_ == "html") {
                // The word's span names a class; the style sheet says how the class shows.
                const std::string html = kx::readFile(out).value_or("");
                const std::string before = runOf(html, l.word, "<span class=\"");
                ASSERT_FALSE(before.empty());
                const std::string name = before.substr(13, before.find('"', 13) - 13);
                const size_t rule = html.find("span." + name + " {");
                ASSERT_NE(rule, std::string::npos) << name;
                const std::string css = html.substr(rule, html.find('}', rule) - rule);
                EXPECT_EQ(css.find("font-variant: small-caps") != std::string::npos, l.smallCaps) << css;
            } else if (type_ == "rtf") {
                const std::string rtf = kx::readFile(out).value_or("");
                const size_t at = rtf.find(l.word);
                ASSERT_NE(at, std::string::npos);
                // The last word of the property before the text: "\\scaps" on, "\\scaps0" off.
                const size_t last = rtf.rfind("\\scaps", at);
                EXPECT_EQ(last != std::string::npos && rtf[last + 6] != '0', l.smallCaps);
            }
        }
    }
}
