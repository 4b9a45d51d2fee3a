// Whole conversions to DOCX through the engine: the pages of the text corpus become packages that
// the schema checker accepts and LibreOffice reads back with as many pages; the first page of a
// two-column paper keeps the words of each column in order; text placed by a hostile matrix puts no
// number that is not one into the document, nor do lines of no height among overlapping lines
// squeeze the others; a brace drawn over two rows of a form does not join the rows into one line, nor
// does a line as tall as two rows set the words of two lines in among each other; a row of tall bars
// standing mostly in the bleed at the foot of a page stays a line of its own below the body; rows
// of words keep the figure or value far to their right; the rows of a listing stay rows where its
// cells wrap; a title with a letter set over it keeps its size; a file that cannot be written fails
// the conversion and leaves nothing behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BarsInTheBleed.h"
#include "BulletedColumns.h"
#include "RowByRowColumns.h"
#include "engine/EngineHarness.h"
#include "engine/KXDocuvane.h"
#include "exporters/ExporterTable.h"
#include "flowtext/FlowTextFixtures.h"
#include "platform/FileSystem.h"
#include "platform/FontCatalog.h"
#include "platform/Format.h"
#include "platform/Unicode.h"
#include "platform/pdf/PDFDocument.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

namespace {

const std::string kValidator = kx::test::sharedTool("ooxml-validate").value_or("");

struct Conversion {
    std::optional<KXError> error;
    std::string path;
};

Conversion convert(const std::string& pdfPath, const std::string& outPath, std::vector<std::uint64_t> pages = {}) {
    kx::installExporters();
    if (pages.empty()) pages = kx::test::everyPage(pdfPath);
    const auto run = kx::test::runConversion(pdfPath, pages, "docx", outPath, nullptr, std::chrono::seconds(120));
    EXPECT_TRUE(run.ended);
    Conversion result;
    result.error = run.error();
    result.path = outPath;
    return result;
}

std::string output(const std::string& name) {
    std::string path = kx::pathJoin(kx::test::tempDir(), name);
    kx::removeAll(path);
    return path;
}

std::string documentPart(const std::string& package) {
    std::string xml;
    kx::test::runCommand("unzip -p '" + package + "' word/document.xml", &xml);
    return xml;
}

// Lower-case words of letters and digits only, in order; a word hyphenated at a line end is one word.
std::vector<std::string> wordsOf(std::string text) {
    text = std::regex_replace(text, std::regex("-\\s+"), "");
    std::vector<std::string> words;
    std::string current;
    auto flush = [&] {
        if (!current.empty()) words.push_back(current);
        current.clear();
    };
    for (unsigned char c : text) {
        if (std::isalnum(c))
            current.push_back(static_cast<char>(std::tolower(c)));
        else if (c < 0x80)
            flush();
    }
    flush();
    return words;
}

// The text of the document part's paragraphs, from the first paragraph after `from` on; blanks
// and tabs as blanks.
std::string textOf(const std::string& xml) {
    std::string out;
    std::regex piece("<w:t(?: [^>]*)?>([^<]*)</w:t>|<w:tab/>|</w:p>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), piece); it != std::sregex_iterator(); ++it)
        out += (*it)[1].matched ? (*it)[1].str() : std::string(" ");
    return out;
}

// The document text of `pdf` converted (as `name`.pdf to `name`.docx), each run of blanks and
// line ends one blank; empty when the conversion failed.
std::string convertedText(const std::string& pdf, const std::string& name) {
    Conversion c = convert(kx::test::writeTemp(name + ".pdf", pdf), output(name + ".docx"));
    EXPECT_FALSE(c.error);
    if (c.error) return {};
    const std::string text = std::regex_replace(textOf(documentPart(c.path)), std::regex("\\s+"), " ");
    return std::regex_replace(text, std::regex("^ | $"), "");
}

// The texts of the document part's paragraphs that hold any, blanks at their ends taken off.
std::vector<std::string> paragraphTexts(const std::string& xml) {
    std::vector<std::string> paragraphs;
    for (size_t at = 0, end; (end = xml.find("</w:p>", at)) != std::string::npos; at = end + 6)
        if (std::string text = std::regex_replace(textOf(xml.substr(at, end - at)), std::regex("^ +| +$"), "");
            !text.empty())
            paragraphs.push_back(text);
    return paragraphs;
}

size_t longestCommonSubsequence(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<size_t> row(b.size() + 1, 0), prev(b.size() + 1, 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j)
            row[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], row[j - 1]);
        std::swap(row, prev);
    }
    return prev[b.size()];
}

int pdfPageCount(const std::string& pdf) {
    std::string info;
    kx::test::runCommand("pdfinfo '" + pdf + "'", &info);
    std::smatch m;
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

}  // namespace

TEST(DocxConversion, AFirstPageOfTwoColumnsKeepsEachColumnsWordsInOrder) {
    auto pdf = kx::test::corpusPath("text/tracemonkey.pdf");
    KX_REQUIRE_CORPUS(pdf);
    if (!kx::test::haveCommand("pdftotext") || !kx::test::haveCommand("unzip")) GTEST_SKIP();
    Conversion c = convert(*pdf, output("tracemonkey-1.docx"), {1});
    ASSERT_FALSE(c.error) << c.error->failureReason;
    const std::string xml = documentPart(c.path);
    // The columns follow the one-column band of the title; the second starts at its column break.
    const size_t columns = xml.find("<w:type w:val=\"continuous\"/>");
    const size_t columnBreak = xml.find("<w:br w:type=\"column\"/>");
    ASSERT_NE(columns, std::string::npos);
    ASSERT_NE(columnBreak, std::string::npos);
    ASSERT_LT(columns, columnBreak);
    EXPECT_NE(xml.find("w:num=\"2\""), std::string::npos) << "a section of two columns";
    // The page draws no line between its columns, so neither does the document.
    for (const char* drawn : {"w:sep=\"true\"", "w:sep=\"1\"", "w:sep=\"on\""})
        EXPECT_EQ(xml.find(drawn), std::string::npos) << "a line between the columns: " << drawn;
    const std::vector<std::string> left = wordsOf(textOf(xml.substr(columns, columnBreak - columns)));
    const std::vector<std::string> right = wordsOf(textOf(xml.substr(columnBreak)));

    auto column = [&](int x) {
        std::string text;
        kx::test::runCommand("pdftotext -f 1 -l 1 -x " + std::to_string(x) + " -y 245 -W 306 -H 600 '" + *pdf + "' -",
                             &text);
        return wordsOf(text);
    };
    const std::vector<std::string> wantLeft = column(0), wantRight = column(306);
    ASSERT_GT(wantLeft.size(), 300u);
    ASSERT_GT(wantRight.size(), 300u);
    for (auto [got, want, name] : {std::tuple{&left, &wantLeft, "left"}, std::tuple{&right, &wantRight, "right"}}) {
        SCOPED_TRACE(name);
        const size_t common = longestCommonSubsequence(*got, *want);
        EXPECT_GE(static_cast<double>(common), 0.97 * static_cast<double>(want->size())) << "in order";
        EXPECT_LE(got->size(), want->size() + want->size() / 50) << "and nothing of the other column";
    }
}

TEST(DocxConversion, TextCorpusPackagesAreValid) {
    const bool validate = !kValidator.empty();
    int converted = 0;
    for (const std::string& pdf : kx::test::corpusPDFs()) {
        if (pdf.find("/text/") == std::string::npos) continue;
        SCOPED_TRACE(pdf);
        Conversion c = convert(pdf, output(kx::pathFileName(pdf) + ".docx"));
        ASSERT_FALSE(c.error) << c.error->failureReason;
        ASSERT_TRUE(std::filesystem::exists(c.path));
        const std::string xml = documentPart(c.path);
        EXPECT_FALSE(std::regex_search(xml, std::regex("\"-?(nan|inf)", std::regex::icase)));
        if (validate) {
            std::string report;
            EXPECT_EQ(kx::test::runCommand(kValidator + " '" + c.path + "'", &report), 0) << report;
        }
        ++converted;
    }
    KX_REQUIRE_CORPUS(converted > 0);
}

TEST(DocxConversion, LibreOfficeReadsThemBackWithAsManyPages) {
    if (!kx::test::haveCommand("soffice") || !kx::test::haveCommand("pdfinfo")) GTEST_SKIP();
    for (const char* name : {"text/tracemonkey.pdf", "text/why3-manual.pdf", "text/rotation.pdf"}) {
        SCOPED_TRACE(name);
        auto pdf = kx::test::corpusPath(name);
        if (!pdf) continue;
        const std::string stem = kx::pathFileName(*pdf);
        Conversion c = convert(*pdf, output(stem + ".docx"));
        ASSERT_FALSE(c.error);
        const std::string folder = kx::pathJoin(kx::test::tempDir(), "lo-" + stem);
        kx::createDirectories(folder);
        std::string log;
        ASSERT_EQ(kx::test::runCommand("cd '" + folder + "' && timeout 240 soffice --headless -env:UserInstallation=file://" +
                                           folder + "/profile --convert-to pdf '" + c.path + "'",
                                       &log),
                  0)
            << log;
        const std::string back = kx::pathJoin(folder, stem + ".pdf");
        EXPECT_EQ(pdfPageCount(back), pdfPageCount(*pdf));
    }
}

TEST(DocxConversion, TextPlacedByAHostileMatrixLeavesNoBrokenNumbers) {
    // Strings under matrices that put them nowhere, or at huge sizes, around ordinary text.
    const std::string pdf = kx::test::writeTemp(
        "hostile-matrix.pdf",
        flowtest::textDocument({{{"F1", 12, 72, 700, 0, "Ordinary text"},
                                 {nullptr, 0, 0, 0, 0, "BT /F1 12 Tf 1e300 0 0 1e300 10 10 Tm (huge) Tj ET", 0, true},
                                 {nullptr, 0, 0, 0, 0, "BT /F1 12 Tf 0 0 0 0 100 100 Tm (flat) Tj ET", 0, true},
                                 {nullptr, 0, 0, 0, 0, "BT /F1 1e-30 Tf 72 600 Td (tiny) Tj ET", 0, true},
                                 {"F1", 12, 72, 500, 0, "More ordinary text"}}}));
    Conversion c = convert(pdf, output("hostile-matrix.docx"));
    ASSERT_FALSE(c.error);
    const std::string xml = documentPart(c.path);
    EXPECT_NE(xml.find("Ordinary"), std::string::npos);
    EXPECT_NE(xml.find("More"), std::string::npos);
    EXPECT_FALSE(std::regex_search(xml, std::regex("\"-?(nan|inf)", std::regex::icase)));
    if (std::filesystem::exists(kValidator)) {
        std::string report;
        EXPECT_EQ(kx::test::runCommand(kValidator + " '" + c.path + "'", &report), 0) << report;
    }
}

TEST(DocxConversion, ABraceOverTwoRowsOfAFormKeepsTheRowsApart) {
    // Rows of small type 12 points apart; twice, a brace 30 points high is drawn over a pair of rows
    // on a baseline of its own between them, with a note to its right.
    std::vector<flowtest::Show> page;
    double y = 720;
    for (int row = 0; row < 40; ++row, y -= 12) {
        if (row == 10 || row == 20) {
            const std::string tag = row == 10 ? "6" : "7";
            page.push_back({"F1", 8, 72, y, 0, tag + "a Yourself. If someone can claim you as a dependent, do not check"});
            page.push_back({"F1", 8, 72, y - 12, 0, "b Spouse and the rest of the second row of the form"});
            page.push_back({"F1", 30, 420, y - 8, 0, "}"});
            page.push_back({"F1", 8, 440, y - 6, 0, "Boxes checked on " + tag + "a and " + tag + "b"});
            y -= 12;
            continue;
        }
        page.push_back({"F1", 8, 72, y, 0, kx::format("Row %d of the form with some words in it", row)});
    }
    const std::string pdf = kx::test::writeTemp("brace-rows.pdf", flowtest::textDocument({page}));
    Conversion c = convert(pdf, output("brace-rows.docx"));
    ASSERT_FALSE(c.error);
    const std::string xml = documentPart(c.path);
    std::vector<std::string> paragraphs;
    for (size_t at = 0, end; (end = xml.find("</w:p>", at)) != std::string::npos; at = end + 6)
        paragraphs.push_back(textOf(xml.substr(at, end - at)));
    int rowsFound = 0;
    for (const std::string& text : paragraphs) {
        if (text.find("Yourself.") == std::string::npos) continue;
        ++rowsFound;
        EXPECT_EQ(text.find("Spouse"), std::string::npos) << "two rows in one line: " << text;
        EXPECT_NE(text.find("If someone can claim you as a dependent, do not check"), std::string::npos) << text;
    }
    EXPECT_EQ(rowsFound, 2);
    size_t spouse = 0;
    for (const std::string& text : paragraphs)
        if (text.find("b Spouse and the rest of the second row of the form") != std::string::npos) ++spouse;
    EXPECT_EQ(spouse, 2u) << "the second row of each pair, whole, in a paragraph of its own";
}

// A book's proof page whose foot carries a row of bars 51 pt tall standing mostly in the bleed,
// their middles 3 pt inside the crop box, below lines of text down to near the foot: the row is
// kept, and what of it stands past the edge takes no room. It stays a line of its own below the
// page's last line, and every line of the body is whole. (Moved in whole, the row reached over the
// last line, and the two became one line, its words run together: "||||alineofthebody…".)
TEST(DocxConversion, ARowOfTallBarsInTheBleedAtTheFootStaysALineOfItsOwnBelowTheBody) {
    const std::string pdf = kx::test::writeTemp("bars-in-the-bleed.pdf", kx::test::barsInTheBleedDocument());
    Conversion c = convert(pdf, output("bars-in-the-bleed.docx"));
    ASSERT_FALSE(c.error);
    const std::string xml = documentPart(c.path);
    auto squeezed = [](const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), ""); };
    std::vector<std::string> paragraphs;
    for (size_t at = 0, end; (end = xml.find("</w:p>", at)) != std::string::npos; at = end + 6) {
        const std::string text = squeezed(textOf(xml.substr(at, end - at)));
        if (!text.empty()) paragraphs.push_back(text);
    }
    ASSERT_FALSE(paragraphs.empty());
    EXPECT_EQ(paragraphs.back(), kx::test::kBarsInTheBleed) << "the last paragraph is the row of bars alone";
    std::string body;
    for (size_t i = 0; i + 1 < paragraphs.size(); ++i) {
        EXPECT_EQ(paragraphs[i].find('|'), std::string::npos) << paragraphs[i];
        body += paragraphs[i];
    }
    for (const std::string& line : kx::test::bleedPageLines())
        EXPECT_NE(body.find(squeezed(line)), std::string::npos) << line << " in:\n" << body;
}

// The rows of bars of a font of ornaments at the foot of a book's proof page, each bar a run of
// its own set apart by character spacing, drawn by the word processor in a fallback face wider than
// the page sets them: each bar is scaled to its place. Condensed by spacing, which LibreOffice does
// not apply to a run's last character, each bar kept the fallback face's width, the row came out
// twice as long as on the page, wrapped into four lines and took a page of its own.
TEST(DocxConversion, BarsOfAFontOfOrnamentsAreScaledToTheirPlaces) {
    const std::string pdf = kx::test::writeTemp("ornament-bars.pdf", kx::test::ornamentBarsInTheBleedDocument());
    Conversion c = convert(pdf, output("ornament-bars.docx"));
    ASSERT_FALSE(c.error);
    const std::string xml = documentPart(c.path);
    const std::regex run("<w:r>(.*?)</w:r>"), size("<w:sz w:val=\"(\\d+)\"/>"), spacing("<w:spacing w:val=\"(-?\\d+)\"/>"),
        text("<w:t[^>]*>([^<]*)</w:t>");
    int bars = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), run); it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[1];
        std::smatch t, z, sp;
        if (!std::regex_search(body, t, text)) continue;
        const std::u16string chars = kx::utf8ToUtf16(t[1].str());
        if (chars.empty() || std::any_of(chars.begin(), chars.end(), [](char16_t ch) { return ch < u'\u2758' || ch > u'\u275A'; }))
            continue;
        bars += static_cast<int>(chars.size());
        if (chars.size() != 1 || !std::regex_search(body, z, size) || !std::regex_search(body, sp, spacing)) continue;
        // A sixth of the size a character is as far as LibreOffice condenses (in twentieths of a
        // point, of a size in half points).
        EXPECT_GE(std::stod(sp[1]), -std::stod(z[1]) * 10.0 / 6.0) << body;
    }
    EXPECT_GT(bars, 40) << xml;
}

// A slide's items, each a line of 32-point text beside a bullet set in type twice as large: the
// line keeps its own type. Taken for a superscript of the bullet, it was written at twice the
// bullet's share of its height and raised, set wider than on the slide, and wrapped.
TEST(DocxConversion, ALineBesideABulletSetLargerKeepsItsType) {
    std::string content;
    for (int item = 0; item < 6; ++item) {
        const double base = 480 - 80.0 * item;
        content += kx::format("BT /F1 61.5 Tf 60 %.2f Td (\\225) Tj ET\n", base - 12);
        content += kx::format("BT /F1 32 Tf 100 %.2f Td (Item %d of the slide, one line) Tj ET\n", base, item);
    }
    kx::test::PDFBuilder b;
    b.addPage(content, "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >> >>",
              "/MediaBox [0 0 800 600]");
    Conversion c = convert(kx::test::writeTemp("bulleted-slide.pdf", b.build()), output("bulleted-slide.docx"));
    ASSERT_FALSE(c.error);
    const std::string xml = documentPart(c.path);
    EXPECT_EQ(xml.find("w:vertAlign"), std::string::npos) << "no line is raised" << xml;
    const std::regex run("<w:r><w:rPr>((?:(?!</w:rPr>).)*)</w:rPr><w:t[^>]*>([^<]*Item[^<]*)</w:t>");
    int items = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), run); it != std::sregex_iterator(); ++it, ++items)
        EXPECT_NE((*it)[1].str().find("<w:sz w:val=\"64\"/>"), std::string::npos) << (*it)[2] << ": " << (*it)[1];
    EXPECT_GE(items, 6) << xml;
}

// A booklet's page of three columns set row by row (the text going on from a line of one column
// to the line beside it in the next) stays three columns under its title: one section of three
// columns whose each column reads its own lines in order, where a heading set into a column, run-in
// headings, two short ends of paragraphs on one row and a warning sign beside a column stand.
TEST(DocxConversion, ThreeColumnsSetRowByRowReadDownEachColumn) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP();
    const kx::test::RowByRowPage page = kx::test::rowByRowColumns();
    Conversion c = convert(kx::test::writeTemp("row-by-row.pdf", page.pdf), output("row-by-row.docx"));
    ASSERT_FALSE(c.error) << c.error->failureReason;
    const std::string xml = documentPart(c.path);
    const std::string columnBreak = "<w:br w:type=\"column\"/>";
    // The title's band closes with the first section break; the columns follow it.
    const size_t columns = xml.find("<w:type w:val=\"continuous\"/>");
    ASSERT_NE(columns, std::string::npos);
    std::vector<size_t> cuts{columns};
    for (size_t at = xml.find(columnBreak, columns); at != std::string::npos; at = xml.find(columnBreak, at + 1))
        cuts.push_back(at);
    size_t sections = 0;
    for (size_t at = xml.find("<w:sectPr"); at != std::string::npos; at = xml.find("<w:sectPr", at + 1)) ++sections;
    EXPECT_EQ(sections, 2u) << "the title's band and the columns' band";
    EXPECT_NE(xml.find("w:num=\"3\""), std::string::npos) << "a section of three columns";
    ASSERT_EQ(cuts.size(), 3u) << "two column breaks after the title";
    cuts.push_back(xml.size());
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(kx::format("column %zu", k + 1));
        std::string text;
        for (const std::string& line : page.columns[k]) text += line + " ";
        const std::vector<std::string> want = wordsOf(text);
        const std::vector<std::string> got = wordsOf(textOf(xml.substr(cuts[k], cuts[k + 1] - cuts[k])));
        const size_t common = longestCommonSubsequence(got, want);
        EXPECT_GE(static_cast<double>(common), 0.97 * static_cast<double>(want.size())) << "in order";
        EXPECT_LE(got.size(), want.size() + want.size() / 50) << "and nothing of the other columns";
    }
}

// Rows of a few words of running text and, far to their right, a figure or a short value of their
// own, each row drawn after the one above: an invoice's services and amounts, an income
// statement's items and sums, a form's labels and what was filled in. White space an em wide or
// more parts each row in one text flow, as a booklet's gutter parts its columns set row by row;
// beside a figure or a short value it is a tab of the row. The document was one section of two
// newspaper columns, the descriptions in one paragraph and all the amounts in the next column,
// each amount beside the wrong words.
TEST(DocxConversion, EachRowOfWordsKeepsTheFigureOrValueFarToItsRight) {
    struct Row {
        std::string words, figure;
        double figureX;
    };
    struct Case {
        const char* name;
        std::vector<Row> rows;
    };
    // Amounts set flush right at 540, about 5.56 points a digit or sign in 10-point Helvetica.
    auto flushRight = [](const std::string& figure) { return 540 - 5.56 * static_cast<double>(figure.size()); };
    const Case cases[] = {
        {"an invoice",
         {{"Consulting services for the month of May", "$1,200.00", 470},
          {"Design of the new company logo and letterhead", "$850.00", 470},
          {"Hosting of the web site for one full year", "$240.00", 470},
          {"Travel to the client site and back again", "$310.50", 470},
          {"Training of the support staff in two sessions", "$600.00", 470},
          {"Licence for the reporting software per seat", "$99.00", 470},
          {"Data migration from the old system to the new", "$1,450.00", 470},
          {"Support hours beyond the agreed monthly amount", "$375.00", 470}}},
        {"an income statement",
         {{"Revenue from the sale of goods and services", "1,254,300", 0},
          {"Cost of the goods sold during the year", "(712,840)", 0},
          {"Gross profit on the sales of the year", "541,460", 0},
          {"Selling and general administrative expenses paid", "(312,450)", 0},
          {"Depreciation of the plant and the equipment", "(48,200)", 0},
          {"Interest paid on the loans of the company", "(12,310)", 0},
          {"Net income for the year before taxes", "168,500", 0}}},
        {"a form's labels and their values",
         {{"Name of the person who files this return", "Jane Example", 400},
          {"Date of birth of the person named above", "12 March 1985", 400},
          {"Address where the person lives at present", "14 Elm Street", 400},
          {"Telephone number at which to call by day", "555 0142", 400},
          {"Number of the children who live with you", "2", 400},
          {"Name of the bank that holds the account", "First Bank", 400}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<flowtest::Show> page;
        double y = 700;
        for (const Row& row : k.rows) {
            page.push_back({"F1", 10, 72, y, 0, row.words});
            page.push_back({"F1", 10, row.figureX > 0 ? row.figureX : flushRight(row.figure), y, 0, row.figure});
            y -= 18;
        }
        Conversion c = convert(kx::test::writeTemp("rows-and-figures.pdf", flowtest::textDocument({page})),
                               output("rows-and-figures.docx"));
        ASSERT_FALSE(c.error);
        const std::string xml = documentPart(c.path);
        EXPECT_EQ(xml.find("<w:cols w:num="), std::string::npos) << "no section of columns";
        EXPECT_EQ(xml.find("<w:br w:type=\"column\"/>"), std::string::npos);
        std::vector<std::string> paragraphs;
        for (const std::string& text : paragraphTexts(xml))
            paragraphs.push_back(std::regex_replace(text, std::regex("\\s+"), " "));
        for (const Row& row : k.rows) {
            const std::string whole = row.words + " " + row.figure;
            EXPECT_EQ(std::count(paragraphs.begin(), paragraphs.end(), whole), 1)
                << whole << " as a paragraph of its own";
        }
    }
}

// The rows of a listing without rules, drawn row after row, stay rows: each row's cells stand in
// one paragraph, never in columns that flow apart. A cell that wraps is drawn a line at a time, its
// first line above the row's own, before the rest of the row: the row's next cell then follows the
// wrapped cell's line above in the page's text, a break in reading order only in appearance, and a
// row of two wrapped cells goes down to the row's own line and back up between them. Cells of four
// words are cells where white space parts a row into more of them than a page has columns. The
// listing had become bands of newspaper columns, a wrapped cell moving every cell below it in its
// column a row down.
TEST(DocxConversion, RowsOfAListingStayRowsWhereItsCellsWrap) {
    struct Cell {
        double x;
        std::string text, above;  // above: the cell's first line, a line over the row's own
    };
    struct Case {
        const char* name;
        std::vector<std::vector<Cell>> rows;
    };
    // Number, type, name, licensee, address, city, state, zip: the columns of a licence listing.
    const double x[] = {40, 78, 100, 210, 320, 430, 500, 525};
    auto row = [&](std::vector<std::string> texts, std::vector<std::pair<size_t, std::string>> wrapped = {}) {
        std::vector<Cell> cells;
        for (size_t i = 0; i < texts.size(); ++i) cells.push_back({x[i], texts[i], ""});
        for (const auto& [column, above] : wrapped) cells[column].above = above;
        return cells;
    };
    const Case cases[] = {
        {"an address wrapped onto the line above",
         {row({"648765", "AAA", "ALLEGIANT AIR", "ALLEGIANT LLC", "7100 TERMINAL DRIVE", "OKLAHOMA", "OK", "73159"}),
          row({"648766", "AAA", "ALLEGIANT AIR", "ALLEGIANT LLC", "STREET", "TULSA", "OK", "74115"},
              {{4, "7777 EAST APACHE"}}),
          row({"82030", "AAA", "AMERICAN", "AMERICAN INC", "7100 TERMINAL DRIVE", "OKLAHOMA", "OK", "73159"}),
          row({"509609", "AAA", "EAGLE", "AIRLINES INC", "7100 TERMINAL DRIVE", "OKLAHOMA", "OK", "73159"},
              {{3, "AMERICAN EAGLE"}}),
          row({"402986", "AAA", "EAGLE", "AIRLINES INC", "7777 EAST DRIVE", "TULSA", "OK", "74115"},
              {{3, "AMERICAN EAGLE"}}),
          row({"79145", "AAA", "DELTA", "DELTA INC", "BOX 59975", "OKLAHOMA", "OK", "73159"},
              {{4, "WILL ROGERS AIRPORT"}})}},
        {"two cells of a row wrapped",
         {row({"625422", "BAW", "RESTAURANT", "PARTNERSHIP", "AVENUE SUITE", "TULSA", "OK", "74133"},
              {{2, "A SENSU JAPANESE"}, {4, "7123 SOUTH 92ND EAST"}}),
          row({"464828", "BAW", "ITALIAN VILLA", "TADJ INC", "BOULEVARD", "CLINTON", "OK", "73601"},
              {{2, "ADAMO'S ROUTE 66"}, {4, "2132 WEST GARY"}}),
          row({"184066", "BAW", "AJANTA", "CABAB INC", "PENNSYLVANIA", "OKLAHOMA", "OK", "73120"},
              {{4, "12215 NORTH"}}),
          row({"547693", "BAW", "AMERICINN", "ENTERPRISES", "2405 CAMINO", "SAYRE", "OK", "73662"},
              {{3, "SAYRE LODGING"}})}},
        {"cells of four words",
         {row({"598515", "BAW", "BAMBOO THAI BISTRO", "BAMBOO THAI BISTRO INC", "5079 YALE AVENUE", "TULSA", "OK",
               "74135"}),
          row({"618693", "BAW", "STEAKHOUSE", "BRADSHAW, STEVE", "37808 HIGHWAY", "SHAWNEE", "OK", "74804"},
              {{2, "BANDANA RED'S"}}),
          row({"632575", "BAW", "BASHU LEGENDS", "HYH HE CHUANG", "STREET", "NORMAN", "OK", "73069"},
              {{4, "1522 WEST LINDSEY"}})}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<flowtest::Show> page;
        double y = 730;
        for (size_t r = 0; r < k.rows.size(); ++r) {
            // A row with a wrapped cell stands a line lower, its cell's first line over it.
            if (std::any_of(k.rows[r].begin(), k.rows[r].end(), [](const Cell& c) { return !c.above.empty(); }))
                y -= 9.6;
            for (const Cell& cell : k.rows[r]) {
                if (!cell.above.empty()) page.push_back({"F1", 8, cell.x, y + 9.6, 0, cell.above});
                page.push_back({"F1", 8, cell.x, y, 0, cell.text});
            }
            y -= 12;
        }
        Conversion c = convert(kx::test::writeTemp("listing-rows.pdf", flowtest::textDocument({page})),
                               output("listing-rows.docx"));
        ASSERT_FALSE(c.error);
        const std::string xml = documentPart(c.path);
        std::vector<std::string> paragraphs;
        for (const std::string& text : paragraphTexts(xml))
            paragraphs.push_back(std::regex_replace(text, std::regex("\\s+"), " "));
        EXPECT_EQ(xml.find("<w:cols w:num="), std::string::npos) << "no section of columns";
        for (const auto& cells : k.rows) {
            std::string own;
            for (const Cell& cell : cells) own += (own.empty() ? "" : " ") + cell.text;
            EXPECT_EQ(std::count(paragraphs.begin(), paragraphs.end(), own), 1) << own << " as a paragraph of its own";
        }
    }
}

// A title with a letter of a stamp set over it, the letter's baseline a little above or below the
// title's: the two lines reach into each other, and the title's line was given a share of their
// height a quarter of its type, to which the writer cut its type (a 20-point title written at 5 or
// 11 points). Every run keeps its size, and the line after them stands where the page has it.
TEST(DocxConversion, ATitleWithALetterSetOverItKeepsItsSize) {
    // The space down to the paragraph that holds `text`, in twips: what every paragraph before it
    // takes and its own space before (all set at exact heights); -1 when that cannot be told.
    auto offsetOf = [](const std::string& xml, const std::string& text) {
        const std::regex spacing(
            "<w:spacing w:before=\"(-?\\d+)\" w:after=\"(-?\\d+)\" w:line=\"(\\d+)\" "
            "w:lineRule=\"exact\"/>");
        long offset = 0;
        for (size_t at = 0, end; (end = xml.find("</w:p>", at)) != std::string::npos; at = end + 6) {
            const std::string p = xml.substr(at, end - at);
            std::smatch m;
            if (!std::regex_search(p, m, spacing)) return -1L;
            if (textOf(p).find(text) != std::string::npos) return offset + std::stol(m[1]);
            offset += std::stol(m[1]) + std::stol(m[2]) + std::stol(m[3]);
        }
        return -1L;
    };
    // The line after: 10-point Helvetica on the baseline y = 660, its glyphs' box reaching up
    // 718 / (718 + 207) of the size; the page's top margin is an inch.
    const double bodyTop = 792 - 72 - (660 + 10 * 718.0 / 925.0);
    struct Case {
        const char* name;
        double letterBaseline;
    };
    for (const Case& k : {Case{"a letter 3.4 points higher", 703.4}, Case{"a letter 3 points lower", 697}}) {
        SCOPED_TRACE(k.name);
        const std::string content = "BT /F1 20 Tf 100 700 Td (Monthly Statement) Tj ET\n" +
                                    kx::format("1 0 0 rg BT /F1 7 Tf 180 %g Td (S) Tj ET 0 g\n", k.letterBaseline) +
                                    "BT /F1 10 Tf 100 660 Td (Account number and the period of this statement) Tj ET\n";
        Conversion c = convert(kx::test::writeTemp("title-and-letter.pdf", flowtest::onePage(content)),
                               output("title-and-letter.docx"));
        ASSERT_FALSE(c.error);
        const std::string xml = documentPart(c.path);
        const size_t at = xml.find("Monthly");
        ASSERT_NE(at, std::string::npos);
        const size_t begin = xml.rfind("<w:p>", at);
        const std::string paragraph = xml.substr(begin, xml.find("</w:p>", at) - begin);
        std::vector<std::string> sizes;
        const std::regex run("<w:r><w:rPr>.*?<w:sz w:val=\"(\\d+)\"/>.*?</w:r>");
        for (auto it = std::sregex_iterator(paragraph.begin(), paragraph.end(), run); it != std::sregex_iterator();
             ++it)
            sizes.push_back((*it)[1]);
        EXPECT_FALSE(sizes.empty());
        EXPECT_EQ(sizes, std::vector<std::string>(sizes.size(), "40")) << paragraph;
        EXPECT_NEAR(static_cast<double>(offsetOf(xml, "Account number")), 20 * bodyTop, 20)
            << "within a point of its place";
    }
}

namespace {

// The run of document.xml that holds a word, from its start up to the word; empty when no run does.
std::string runUpTo(const std::string& xml, const std::string& word) {
    const size_t at = xml.find(word);
    const size_t start = at == std::string::npos ? std::string::npos : xml.rfind("<w:r>", at);
    return start == std::string::npos ? std::string() : xml.substr(start, at - start);
}

// The type size a run states, in half points; 0 when it states none.
int halfPointsOf(const std::string& run) {
    std::smatch m;
    return std::regex_search(run, m, std::regex("<w:sz w:val=\"(\\d+)\"/>")) ? std::stoi(m[1]) : 0;
}

}  // namespace

// A footer of three lines of 7.8-point type 8.6 points apart, beside a page number of 19.5 points
// on the baseline of its last line: the number's box reaches up into the two lines above, which
// were cut down with it to the least text line, and the footer was written at 5 points. The lines
// keep their type where only the number's line cannot.
TEST(DocxConversion, TheLinesBesideALargePageNumberKeepTheirType) {
    const std::string content = "BT /F1 10 Tf 72 700 Td (The last line of the body text of the page.) Tj ET\n"
                                "BT /F1 7.8 Tf 53 40 Td (ECB) Tj ET\n"
                                "BT /F1 7.8 Tf 53 31.4 Td (Working Paper Series No 1299) Tj ET\n"
                                "BT /F1 7.8 Tf 53 22.8 Td (February 2011) Tj ET\n"
                                "BT /F1 19.5 Tf 28 22.8 Td (14) Tj ET\n";
    Conversion c =
        convert(kx::test::writeTemp("footer-number.pdf", flowtest::onePage(content)), output("footer-number.docx"));
    ASSERT_FALSE(c.error);
    const std::string xml = documentPart(c.path);
    for (const char* word : {"ECB", "Working", "February"}) {
        SCOPED_TRACE(word);
        const std::string run = runUpTo(xml, word);
        EXPECT_GE(halfPointsOf(run), 15) << "7.8-point type, written in half points";
        EXPECT_EQ(run.find("<w:vertAlign"), std::string::npos);
    }
}

// A page number of 19.5 points in a coloured box, on the baseline of the last of three footer
// lines of 7.8 points set 8.6 points apart, beside them to the right or to the left: its type reaches
// up into the two lines above. Laid out with them, it was cut down to their line (7.5 points, at the
// foot of its box). It keeps its type in a text box at its place, and the footer lines keep theirs.
TEST(DocxConversion, ALargePageNumberBesideTheFooterKeepsItsTypeAndPlace) {
    struct Case {
        const char* side;
        double box, number, lines;  // x of the coloured box, of the number, of the footer lines
    };
    const Case cases[] = {{"right", 544.4, 553.8, 465}, {"left", 25, 28, 53}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const std::string content = kx::format(
            "BT /F1 10 Tf 72 700 Td (The last line of the body text of the page.) Tj ET\n"
            "0.7 0.55 0.1 rg %.1f 22.7 22.7 22.7 re f\n1 1 1 rg BT /F1 19.5 Tf %.1f 22.8 Td (13) Tj ET\n"
            "0 g BT /F1 7.8 Tf %.1f 40 Td (ECB) Tj ET\nBT /F1 7.8 Tf %.1f 31.4 Td (Working Paper Series) Tj ET\n"
            "BT /F1 7.8 Tf %.1f 22.8 Td (February 2011) Tj ET\n",
            c.box, c.number, c.lines, c.lines, c.lines);
        Conversion conversion = convert(kx::test::writeTemp("footer-number-box.pdf", flowtest::onePage(content)),
                                        output("footer-number-box.docx"));
        ASSERT_FALSE(conversion.error);
        const std::string xml = documentPart(conversion.path);
        std::smatch box;
        ASSERT_TRUE(std::regex_search(
            xml, box, std::regex("<v:shape id=\"TextBox[^>]*margin-left:(\\d+)pt;margin-top:(\\d+)pt;[^>]*>.*?</v:shape>")))
            << "no text box";
        EXPECT_NEAR(std::stoi(box[1]), c.number, 1.5);
        // Its top the type's ascent above the baseline, where a reader sets the baseline of its line.
        EXPECT_NEAR(std::stoi(box[2]), 792 - 22.8 - 0.9 * 19.5, 1.0);
        const std::string inBox = box[0];
        std::smatch size;
        ASSERT_TRUE(std::regex_search(inBox, size, std::regex("<w:sz w:val=\"(\\d+)\"/>(?:(?!</w:r>).)*<w:t>13</w:t>")))
            << inBox;
        EXPECT_EQ(std::stoi(size[1]), 39) << "19.5-point type, in half points";
        EXPECT_EQ(xml.find("<w:t>13</w:t>"), xml.find("<w:t>13</w:t>", box.position(0)))
            << "the number stands in the box alone";
        for (const char* word : {"ECB", "Working", "February"}) {
            SCOPED_TRACE(word);
            EXPECT_GE(halfPointsOf(runUpTo(xml, word)), 15) << "7.8-point type, written in half points";
        }
    }
}

namespace {

// The width of a line of Helvetica (the fixtures' F1) at a size, from the face's advances of the
// characters the footers below use.
double helveticaWidth(const std::string& text, double size) {
    static const std::map<char, int> advances = {
        {' ', 278}, {'0', 556}, {'1', 556}, {'2', 556}, {'B', 667}, {'C', 722}, {'E', 667}, {'F', 611},
        {'P', 667}, {'S', 667}, {'W', 944}, {'a', 556}, {'b', 556}, {'e', 556}, {'g', 556}, {'i', 222},
        {'k', 500}, {'n', 556}, {'o', 556}, {'p', 556}, {'r', 333}, {'s', 500}, {'u', 556}, {'y', 500}};
    double width = 0;
    for (char c : text) width += advances.at(c);
    return width * size / 1000;
}

// The text box whose content holds a word, whole; empty when none does.
std::string textBoxHolding(const std::string& xml, const std::string& word) {
    const size_t at = xml.find(word);
    const size_t start = at == std::string::npos ? std::string::npos : xml.rfind("<v:shape ", at);
    const size_t end = start == std::string::npos ? std::string::npos : xml.find("</v:shape>", start);
    return end == std::string::npos || end < at ? std::string() : xml.substr(start, end - start);
}

}  // namespace

// The lines of a footer beside a large page number in its coloured box keep their places and their
// pitch whatever the text above them does: left in the flow, they stood where the body above them
// ended in the reader's faces, while the number kept its place in its box, and the body's paragraphs,
// rewrapped a line shorter, set the footer two thirds of the box's height above it. They stand in a
// box of their own at their place, each line a paragraph of the page's pitch, and flush-right lines
// end where the page ends them, off the coloured box. Lines beside a drop cap that go on under it
// stay in the flow.
TEST(DocxConversion, TheLinesBesideALargePageNumberKeepTheirPlaces) {
    struct Case {
        const char* name;
        bool flushRight;  // the footer's lines end at x = 542, left of the number; else start at 53, right of it
        double box, number;
    };
    const Case cases[] = {{"a footer to the left of its page number", true, 544.4, 553.8},
                          {"a footer to the right of its page number", false, 25, 28}};
    const char* lines[] = {"ECB", "Working Paper Series", "February 2011"};
    const double baselines[] = {40, 31.4, 22.8}, size = 7.8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string content = kx::format(
            "BT /F1 10 Tf 72 700 Td (The last line of the body text of the page.) Tj ET\n"
            "0.7 0.55 0.1 rg %.1f 22.7 22.7 22.7 re f\n"
            "1 1 1 rg BT /F1 19.5 Tf %.1f 22.8 Td (13) Tj ET 0 g\n",
            c.box, c.number);
        for (int i = 0; i < 3; ++i) {
            const double x = c.flushRight ? 542 - helveticaWidth(lines[i], size) : 53;
            content += kx::format("BT /F1 %.1f Tf %.2f %.1f Td (%s) Tj ET\n", size, x, baselines[i], lines[i]);
        }
        Conversion conversion =
            convert(kx::test::writeTemp("footer-places.pdf", flowtest::onePage(content)), output("footer-places.docx"));
        ASSERT_FALSE(conversion.error);
        const std::string xml = documentPart(conversion.path);
        const std::string box = textBoxHolding(xml, "Working");
        ASSERT_FALSE(box.empty()) << "the footer is not in a box of its own";
        std::smatch place;
        ASSERT_TRUE(
            std::regex_search(box, place, std::regex("margin-left:(-?\\d+)pt;margin-top:(-?\\d+)pt;width:(\\d+)pt")));
        const double left = std::stod(place[1]), top = std::stod(place[2]), width = std::stod(place[3]);
        // Its top at the top of the first line's letters, the face's ascent above its baseline; its left
        // where its widest line starts.
        EXPECT_NEAR(top, 792 - baselines[0] - 0.718 * size, 1.0);
        EXPECT_NEAR(left, c.flushRight ? 542 - helveticaWidth(lines[1], size) : 53, 1.0);
        const std::regex paragraph(
            "<w:p><w:pPr><w:spacing w:before=\"(\\d+)\" w:after=\"(\\d+)\" w:line=\"(\\d+)\" "
            "w:lineRule=\"exact\"/><w:ind [^>]*w:right=\"(-?\\d+)\"/><w:jc w:val=\"(\\w+)\"/>"
            "(?:(?!</w:p>).)*</w:p>");
        std::vector<std::smatch> written;
        for (auto it = std::sregex_iterator(box.begin(), box.end(), paragraph); it != std::sregex_iterator(); ++it)
            written.push_back(*it);
        ASSERT_EQ(written.size(), 3u) << "each line a paragraph of its own of an exact height\n" << box;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(lines[i]);
            const std::smatch& p = written[static_cast<size_t>(i)];
            EXPECT_NE(textOf(p[0]).find(lines[i]), std::string::npos) << p[0];
            if (i < 2) {
                const double pitch = (std::stod(p[1]) + std::stod(p[2]) + std::stod(p[3])) / 20;
                EXPECT_NEAR(pitch, baselines[i] - baselines[i + 1], 0.3) << "the page's pitch";
            }
            // The shorter lines flush right end where the page ends them (the widest fills the box).
            if (c.flushRight && i != 1) {
                EXPECT_EQ(p[5], "right");
                EXPECT_NEAR(left + width - std::stod(p[4]) / 20, 542, 1.0) << "where the page ends the line";
            }
        }
    }
    // A drop cap three lines high beside the first lines of a paragraph that goes on under it.
    std::string content = "BT /F1 36 Tf 72 600 Td (T) Tj ET\n";
    for (int i = 0; i < 6; ++i)
        content += kx::format("BT /F1 10 Tf %d %d Td (%s line of the paragraph the large letter begins) Tj ET\n",
                              i < 3 ? 100 : 72, 624 - 12 * i, std::to_string(i + 1).c_str());
    Conversion dropCap =
        convert(kx::test::writeTemp("drop-cap-lines.pdf", flowtest::onePage(content)), output("drop-cap-lines.docx"));
    ASSERT_FALSE(dropCap.error);
    EXPECT_TRUE(textBoxHolding(documentPart(dropCap.path), "1 line").empty()) << "the paragraph left the flow";
}

// A form's year in large type a third of the page across from the two lines of the form's title,
// its type reaching up beside both, and a caption under it: laid out in the flow, the year shared a
// line with the title's second line, a line as high as the year's type, and the title's lines stood
// 10 points further apart than on the page, the second one a line low. The year stands in a box of
// its own at its place (a page number's few figures, or a word of four letters), the title's lines
// keep the page's pitch.
TEST(DocxConversion, AFormsYearInLargeTypeAcrossTheRowLeavesTheTitlesLinesTheirPitch) {
    const std::string content =
        "BT /F1 10 Tf 36 760 Td (A line above the form.) Tj ET\n"
        "BT /F1 8.9 Tf 36.4 722.2 Td (Schedule K-1) Tj ET\n"
        "BT /F1 8.9 Tf 36.4 713.8 Td (\\(Form 1065\\)) Tj ET\n"
        "BT /F1 23.9 Tf 263.2 712.1 Td (2022) Tj ET\n"
        "BT /F1 6.9 Tf 36.4 705.1 Td (Department of the Treasury) Tj ET\n"
        "BT /F1 5.9 Tf 230.8 702 Td (For calendar year 2022, or tax year) Tj ET\n"
        "BT /F1 6.9 Tf 36.4 697.9 Td (Internal Revenue Service) Tj ET\n";
    Conversion conversion =
        convert(kx::test::writeTemp("form-year.pdf", flowtest::onePage(content)), output("form-year.docx"));
    ASSERT_FALSE(conversion.error);
    const std::string xml = documentPart(conversion.path);
    const std::string box = textBoxHolding(xml, "<w:t>2022</w:t>");
    ASSERT_FALSE(box.empty()) << "the year is not in a box of its own";
    std::smatch place;
    ASSERT_TRUE(std::regex_search(box, place, std::regex("margin-left:(-?\\d+)pt")));
    EXPECT_NEAR(std::stod(place[1]), 263.2, 1.5);
    // The title's two lines, each a paragraph of the flow: the first one's height and space after
    // reach from its baseline to the second's.
    const std::regex paragraph(
        "<w:p><w:pPr>(?:(?!</w:pPr>).)*<w:spacing w:before=\"(\\d+)\" w:after=\"(\\d+)\" w:line=\"(\\d+)\" "
        "w:lineRule=\"exact\"/>(?:(?!</w:p>).)*</w:p>");
    std::vector<std::smatch> title;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), paragraph); it != std::sregex_iterator(); ++it)
        if (textOf((*it)[0]).find("Schedule") != std::string::npos || textOf((*it)[0]).find("(Form") != std::string::npos)
            title.push_back(*it);
    ASSERT_EQ(title.size(), 2u) << xml;
    EXPECT_EQ(textOf(title[1][0]).find("2022"), std::string::npos) << "the year left in the title's line";
    const double pitch = (std::stod(title[0][2]) + std::stod(title[0][3]) + std::stod(title[1][1])) / 20;
    EXPECT_NEAR(pitch, 722.2 - 713.8, 1.0) << "the page's pitch between the title's lines";
}

// Lines of a form or of a column a line apart stay lines of their own, each with its words together
// and in their order, where a line as tall as two rows stands among them: a brace over two rows of
// check boxes with a label set between the rows, a bullet set larger than its line.
TEST(DocxConversion, TheWordsOfEachLineStayTogetherInTheirOrder) {
    struct Case {
        const char* name;
        std::vector<flowtest::Show> page;
        std::vector<std::string> lines;  // each to be found whole in the document's text
    };
    std::vector<Case> cases;
    cases.push_back({"two rows of check boxes, a label between them and a brace over both",
                     {{"F1", 8, 100, 716, 0, "Check if:"},
                      {"F1", 24, 140, 707, 0, "{"},
                      {nullptr, 0, 0, 0, 0,
                       "0.5 w 152 721 6 6 re S 152 709 6 6 re S 302 721 6 6 re S 302 709 6 6 re S", 0, true},
                      {"F1", 8, 162, 722, 0, "You were born before January 2, 1946,"},
                      {"F1", 8, 312, 722, 0, "Blind."},
                      {"F1", 8, 162, 710, 0, "Spouse was born before January 2, 1946,"},
                      {"F1", 8, 312, 710, 0, "Blind."}},
                     {"You were born before January 2, 1946,", "Spouse was born before January 2, 1946,"}});
    // Columns whose lines are every show but the bullets.
    auto columns = [](const char* name, std::vector<flowtest::Show> page) {
        Case c{name, std::move(page), {}};
        for (const flowtest::Show& show : c.page)
            if (show.text != "\\225") c.lines.push_back(show.text);
        return c;
    };
    cases.push_back(columns("two lines of a dense narrow column, the second a bulleted item",
                            kx::test::bulletedColumns({72}, 8)));
    cases.push_back(columns("a page of three dense columns of bulleted items", kx::test::bulletedColumns({36, 228, 420}, 75)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = "lines-apart-" + std::to_string(&c - cases.data());
        Conversion conversion =
            convert(kx::test::writeTemp(stem + ".pdf", flowtest::textDocument({c.page})), output(stem + ".docx"));
        ASSERT_FALSE(conversion.error);
        const std::string text = std::regex_replace(textOf(documentPart(conversion.path)), std::regex("\\s+"), " ");
        std::vector<std::string> broken;
        for (const std::string& line : c.lines)
            if (text.find(line) == std::string::npos) broken.push_back(line);
        EXPECT_TRUE(broken.empty()) << broken.size() << " of " << c.lines.size() << " lines not whole, the first: \""
                                    << (broken.empty() ? "" : broken.front()) << "\"\nin: " << text.substr(0, 2000);
    }
}

// Lines of no height (text under a flat matrix, text of size 0) inside a cluster of lines that
// overlap give no share of the cluster's height: the ordinary line of the cluster keeps the height
// and size of its text, and no number that is not one reaches the document.
TEST(DocxConversion, LinesOfNoHeightInAnOverlapClusterLeaveTheOtherLinesWhole) {
    const std::vector<flowtest::Show> noHeight = {
        {nullptr, 0, 0, 0, 0, "BT /F1 12 Tf 1 0 0 0 80 703 Tm (Flat) Tj ET", 0, true},
        {nullptr, 0, 0, 0, 0, "BT /F1 0 Tf 90 702 Td (Zero) Tj ET", 0, true},
    };
    struct Case {
        const char* name;
        std::vector<flowtest::Show> after;  // the lines below "First ordinary line" (baseline 700)
    } cases[] = {
        {"within one line", {}},
        {"between overlapping lines", {{"F1", 12, 72, 694, 0, "Overlapping line"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<flowtest::Show> shows{{"F1", 12, 72, 700, 0, "First ordinary line"}};
        shows.insert(shows.end(), noHeight.begin(), noHeight.end());
        shows.insert(shows.end(), c.after.begin(), c.after.end());
        shows.push_back({"F1", 12, 72, 600, 0, "Last line"});
        const std::string stem = "no-height-" + std::to_string(&c - cases);
        Conversion conversion = convert(kx::test::writeTemp(stem + ".pdf", flowtest::textDocument({shows})),
                                        output(stem + ".docx"));
        ASSERT_FALSE(conversion.error) << conversion.error->failureReason;
        const std::string xml = documentPart(conversion.path);
        EXPECT_FALSE(std::regex_search(xml, std::regex("\"-?(nan|inf)", std::regex::icase)));
        if (!kValidator.empty()) {
            std::string report;
            EXPECT_EQ(kx::test::runCommand(kValidator + " '" + conversion.path + "'", &report), 0) << report;
        }
        EXPECT_NE(textOf(xml).find("Last line"), std::string::npos) << textOf(xml);
        // "ordinary" stays in a 12-point run (with the words beside it or on its own), on a line of
        // at least 12 points.
        const size_t at = xml.find("ordinary");
        ASSERT_NE(at, std::string::npos) << textOf(xml);
        const size_t run = xml.rfind("<w:r>", at), paragraph = xml.rfind("<w:p>", at);
        ASSERT_TRUE(run != std::string::npos && paragraph != std::string::npos);
        EXPECT_NE(xml.substr(run, at - run).find("<w:sz w:val=\"24\"/>"), std::string::npos) << xml.substr(run, at - run);
        std::smatch line;
        const std::string properties = xml.substr(paragraph, xml.find("</w:pPr>", paragraph) - paragraph);
        ASSERT_TRUE(std::regex_search(properties, line, std::regex("w:line=\"(\\d+)\""))) << properties;
        EXPECT_GE(std::stoi(line[1]), 240) << properties;
    }
}

TEST(DocxConversion, AnUnwritableDestinationFailsAndLeavesNothing) {
    const std::string pdf = kx::test::writeTemp("plain.pdf", flowtest::textDocument({{{"F1", 12, 72, 700, 0, "Text"}}}));
    const std::string blocker = kx::test::writeTemp("a-file", "x");
    Conversion c = convert(pdf, kx::pathJoin(blocker, "out.docx"));
    ASSERT_TRUE(c.error);
    EXPECT_FALSE(std::filesystem::exists(kx::pathJoin(blocker, "out.docx")));
}

// A writer may set the next word so close after a word space that it is drawn over the blank's far
// end, and draw blanks back over the last letter besides: the words touch, and only the word space
// parts them. With the line's blanks trimmed it came out as one word ("LIREATTENTIVEMENT"). The
// blanks of a line just above, drawn among a word's letters, cut no word; nor does a blank that a
// letter set right after the word covers from its start, or that the word covers to its end: a
// form's "15a" drawn as "15 " with the "a" moved back onto the blank came out as "15 a", its digits
// condensed to make room for the blank. A blank spelled between two words in one string parts
// them however little word spacing lets it advance.
TEST(DocxConversion, AWordSpaceDrawnUnderTheNextWordStillPartsTheWords) {
    struct Case {
        const char* name;
        const char* content;
        const char* text;
    } cases[] = {
        {"a word space with the next word drawn over its end",
         "BT /F1 12 Tf 72 600 Td [(DE LIRE ) 611 ( ) 195 ( ) -39 (ATTENTIVEMENT LA)] TJ ET", "DE LIRE ATTENTIVEMENT LA"},
        {"blanks of the line above among a word's letters",
         "BT /F1 12 Tf 72 600 Td (aux prestations) Tj ET BT /F1 12 Tf 133 605.5 Td ( ) Tj 8 0 Td ( ) Tj 8 0 Td ( ) Tj ET",
         "aux prestations"},
        {"a blank after a number drawn over its first digit",
         "BT /F1 9 Tf 31 600 Td (24) Tj ET BT /F1 9 Tf 31 599.1 Td ( ) Tj ET", "24"},
        {"a letter set right after a number over the blank shown with it",
         "BT /F2 8 Tf 113.504 326.288 Td (15 ) Tj 8.896 0 Td (a) Tj ET BT /F1 8 Tf 136.8 326.288 Td (IRA) Tj ET",
         "15a IRA"},
        {"a blank shown before a letter and drawn over the number it follows",
         "BT /F2 8 Tf 113.504 326.288 Td (15) Tj ET BT /F2 8 Tf 120.176 326.288 Td ( a) Tj ET", "15a"},
        {"a no-break space between two words of one string that word spacing gives no advance",
         "BT /F1 12 Tf -3.336 Tw 72 600 Td (equation\\240de) Tj ET", "equation de"},
        {"a no-break space that word spacing gives no advance among the small kerns of an array",
         "BT /F1 12 Tf -3.336 Tw 72 600 Td [(equatio) -2.8 (n) 1 (\\240) -4 (de)] TJ ET", "equation de"},
        {"a blank of one string set back under the letters before it by a kern, the next letter set on its end",
         "BT /F1 10 Tf 72 600 Td [(d\\351fi) 246 ( ) 23.9 (nir)] TJ ET", "d\xc3\xa9" "finir"},
        {"a blank of one string set back by a kern, whose advance word spacing and a kern take back",
         "BT /F1 10 Tf -0.8 Tw 72 600 Td [(d\\351fi) 241 ( ) -51 (nir)] TJ ET", "d\xc3\xa9" "finir"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(convertedText(flowtest::onePage(k.content), "word-space"), k.text);
    }
}

// A font whose word space is far narrower than the blank of the face the word processor sets it in
// (here a twelfth of an em against Helvetica's 0.278): the blank fills the gap from one word to the
// next, a gap the paragraph reads as letters that touch, and only the blank parts them. The line
// came out as one word ("Forcustomerswhoqualify"), whether the blank was shown right after the one
// word or right before the other.
TEST(DocxConversion, ANarrowWordSpaceThatFillsTheGapBetweenTwoWordsPartsThem) {
    struct Case {
        const char* name;
        const char* content;
        const char* text;
    } cases[] = {
        {"blanks of one string", "BT /N 12 Tf 72 600 Td (For customers who qualify) Tj ET", "For customers who qualify"},
        // "For" advances 12 x 1.5 = 18 points. (A blank shown before anything else on the page
        // starts no line.)
        {"a blank shown before the next word, the word before it shown last",
         "BT /N 12 Tf 72 700 Td (Above) Tj 18 -100 Td ( customers) Tj -18 0 Td (For) Tj ET", "Above For customers"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        kx::test::PDFBuilder b;
        std::string widths;
        for (int code = 32; code <= 126; ++code) widths += code == 32 ? "80 " : "500 ";
        const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
                               "/FirstChar 32 /LastChar 126 /Widths [" + widths + "] >>");
        b.addPage(k.content, kx::format("<< /Font << /N %d 0 R >> >>", font));
        EXPECT_EQ(convertedText(b.build(), "narrow-word-space"), k.text);
    }
}

// A one-letter word set in a face whose blank is wide (an oblique "x" in Courier, a blank of 0.6 em)
// and the word after it, a string of its own, at a gap of 0.15 or 0.25 em and no blank between
// them: the gap is narrower than the face's blank, and the document read "xin slot". Letters of one
// word set apart by the same gap, each a string of its own (tracking), stay one word.
TEST(DocxConversion, AOneLetterWordAndTheNextWordSetCloserThanABlankStayTwoWords) {
    struct Case {
        const char* name;
        const char* content;
        const char* text;
    } cases[] = {
        // "x" advances 12 x 0.6 = 7.2 points.
        {"a gap of 0.15 em", "BT /C 12 Tf 72 600 Td (x) Tj ET BT /R 12 Tf 81 600 Td (in slot) Tj ET", "x in slot"},
        {"a gap of 0.25 em", "BT /C 12 Tf 72 600 Td (o) Tj ET BT /R 12 Tf 82.2 600 Td (and all) Tj ET", "o and all"},
        {"letters tracked by 0.15 em", "BT /C 12 Tf 1.8 Tc 72 600 Td (TRACKED) Tj ET", "TRACKED"},
        {"letters tracked by 0.25 em", "BT /C 12 Tf 3 Tc 72 600 Td (TRACKED) Tj ET", "TRACKED"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        kx::test::PDFBuilder b;
        const int roman = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
        const int oblique =
            b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Oblique /Encoding /WinAnsiEncoding >>");
        b.addPage(k.content, kx::format("<< /Font << /R %d 0 R /C %d 0 R >> >>", roman, oblique));
        EXPECT_EQ(convertedText(b.build(), "one-letter-word"), k.text);
    }
}

// Letters of another size and colour that share a line's baseline (a watermark's tiles across the
// lines) are no part of it: each body line stands in a paragraph whole, its words apart, and no
// word of the layer is set into a word of the body. Its words lost their blanks ("indiaxray") and
// its letters were set in next to no width among the tile's; where each copy of the tile stands
// over the next, the tile's copies were set in among the body's words ("COPYCOPYtangoCOPYCOPY").
TEST(DocxConversion, LinesUnderALayerOfOtherTextKeepTheirWordsApart) {
    std::set<std::string> bodyWords;
    for (const std::string& body : flowtest::bodyLinesUnderALayer()) {
        std::istringstream words(body);
        for (std::string w; words >> w;) bodyWords.insert(w);
    }
    // A word of the layer is made of its letters only.
    const std::regex layerWord("[COPY]+|[hiden]+");
    int n = 0;
    for (const flowtest::LayerCase& c : flowtest::linesUnderALayerCases()) {
        SCOPED_TRACE(c.name);
        Conversion converted = convert(kx::test::writeTemp("layer.pdf", flowtest::onePage(c.content)),
                                       output("layer-" + std::to_string(++n) + ".docx"));
        ASSERT_FALSE(converted.error);
        const std::string xml = documentPart(converted.path);
        const std::vector<std::string> paragraphs = paragraphTexts(xml);
        for (const std::string& body : flowtest::bodyLinesUnderALayer()) {
            EXPECT_TRUE(std::any_of(paragraphs.begin(), paragraphs.end(), [&](const std::string& p) {
                return p.find(body) != std::string::npos;
            })) << body;
        }
        for (const std::string& p : paragraphs) {
            std::istringstream words(p);
            for (std::string w; words >> w;)
                EXPECT_TRUE(bodyWords.count(w) || std::regex_match(w, layerWord)) << "\"" << w << "\" in\n" << p;
        }
        // No run is squeezed to next to nothing among the tile's letters.
        std::regex scale("<w:w w:val=\"(\\d+)\"/>");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), scale); it != std::sregex_iterator(); ++it)
            EXPECT_GE(std::stoi((*it)[1].str()), 50);
    }
}

// Lines joined into one paragraph keep a blank at each line break between words of every script
// that parts its words with blanks, and none between lines of writing that sets none. Korean parts
// its words with blanks: its lines ran together, the last word of a line glued to the first of the
// next.
TEST(DocxConversion, JoinedLinesGoOnWithABlankOrWithoutByTheirScript) {
    for (const flowtest::ScriptJoinCase& k : flowtest::scriptJoinCases()) {
        SCOPED_TRACE(k.script);
        kx::test::PDFBuilder builder;
        const int font = flowtest::addScriptFont(builder, k);
        builder.addPage(kx::format("BT /S 10 Tf 72 700 Td (%s) Tj 0 -14 Td (%s) Tj 0 -14 Td (%s) Tj ET\n",
                                   k.firstLine().c_str(), k.secondLine().c_str(), k.firstLine().c_str()),
                        kx::format("<< /Font << /S %d 0 R >> >>", font), "/MediaBox [0 0 612 792]");
        const std::string pdf = kx::test::writeTemp("script-join.pdf", builder.build());
        Conversion c = convert(pdf, output("script-join.docx"));
        ASSERT_FALSE(c.error);
        // The paragraphs that hold text: the three lines make one.
        const std::string separator = k.blank ? " " : "";
        EXPECT_EQ(paragraphTexts(documentPart(c.path)),
                  std::vector<std::string>{k.joined() + separator + k.textOf(k.firstLine())});
    }
}

// Whether a line's first word would have fitted at the end of the line before is read from the
// page: the word processor's face, or the face that stands in for it, measures how wide a run is
// written, but not where the page broke its lines, and the same PDF gives the same paragraphs on
// any machine. The first line is set half a point a letter closer and ends 4 points short of the
// others; the next line's first letter, 6.7 points wide on the page, would not have fitted there.
// Ideographs and kana, measured in a fallback face at a full em against 0.7 em on the page, took
// their first letter for 4.4 points wide, and the lines stayed three paragraphs where a face for
// them was installed (and were joined where none was).
TEST(DocxConversion, ALineBreakTheColumnForcedJoinsTheLinesWhateverFaceMeasuresThem) {
    for (const flowtest::ScriptJoinCase& k : flowtest::scriptJoinCases()) {
        SCOPED_TRACE(k.script);
        kx::test::PDFBuilder builder;
        const int font = flowtest::addScriptFont(builder, k);
        builder.addPage(kx::format("BT /S 10 Tf 72 700 Td -0.5 Tc (%s) Tj 0 Tc 0 -14 Td (%s) Tj 0 -14 Td (%s) Tj ET\n",
                                   k.firstLine().c_str(), k.secondLine().c_str(), k.firstLine().c_str()),
                        kx::format("<< /Font << /S %d 0 R >> >>", font), "/MediaBox [0 0 612 792]");
        const std::string pdf = kx::test::writeTemp("script-join-short.pdf", builder.build());
        Conversion c = convert(pdf, output("script-join-short.docx"));
        ASSERT_FALSE(c.error);
        const std::string separator = k.blank ? " " : "";
        EXPECT_EQ(paragraphTexts(documentPart(c.path)),
                  std::vector<std::string>{k.joined() + separator + k.textOf(k.firstLine())});
    }
}

// Whether lines join into one paragraph, and whether a gap between two words is a blank or a tab,
// is read from the page, not from the faces the machine has. The faces that set the word
// processor's fonts, or stand in for them, may set a run wider or narrower and give its line a
// height and its blank a width of their own, but the same PDF gives the same paragraphs with every
// face installed, without the faces that stand in for Helvetica, and with no face at all: the
// program is run under each font configuration.
// - Three lines 14 points apart in 10-point type, in every script and in Helvetica, Times and
//   Courier, are one paragraph each time. Where no face gave the word processor's line height for
//   the font, lines set more than two points apart were never joined: three paragraphs for every
//   script.
// - A font that shows no blank (as the subsets of TeX's fonts are embedded) sets its words 3
//   points apart on a line of its own, and 4.5 points apart on three lines. Where no face gave it
//   a blank, it had none: the gap on the line of its own was a tab, and the three lines, their
//   words set more than four of no blank apart, stayed three paragraphs.
// - A bold line goes on in regular type of its family (Helvetica, Arial named the PostScript way)
//   as one paragraph; a line in another family (Times after Helvetica, Courier after Times) starts
//   a paragraph of its own. Whether two lines were of one font was read from the names written into
//   the document: with the faces, bold and regular Helvetica were both written "Arial" and joined;
//   with none, each kept its PDF name and the bold line stayed a paragraph of its own.
TEST(DocxConversion, TheSameLinesAndWordsJoinWhateverFacesTheMachineHas) {
    kx::test::PDFBuilder builder;
    std::vector<std::string> expected;
    for (const flowtest::ScriptJoinCase& k : flowtest::scriptJoinCases()) {
        const int font = flowtest::addScriptFont(builder, k);
        builder.addPage(kx::format("BT /S 10 Tf 72 700 Td (%s) Tj 0 -14 Td (%s) Tj 0 -14 Td (%s) Tj ET\n",
                                   k.firstLine().c_str(), k.secondLine().c_str(), k.firstLine().c_str()),
                        kx::format("<< /Font << /S %d 0 R >> >>", font), "/MediaBox [0 0 612 792]");
        expected.push_back(k.joined() + (k.blank ? " " : "") + k.textOf(k.firstLine()));
    }
    for (const char* face : {"Times-Roman", "Courier"}) {
        const int font =
            builder.add(kx::format("<< /Type /Font /Subtype /Type1 /BaseFont /%s /Encoding /WinAnsiEncoding >>", face));
        builder.addPage("BT /S 10 Tf 72 700 Td (abcd dcba) Tj 0 -14 Td (badc cdab) Tj 0 -14 Td (abcd dcba) Tj ET\n",
                        kx::format("<< /Font << /S %d 0 R >> >>", font), "/MediaBox [0 0 612 792]");
        expected.push_back("abcd dcba badc cdab abcd dcba");
    }
    {
        // Letters half an em wide: a word of four is 20 points, the next one starts `gap` after it.
        const int font = builder.add(
            "<< /Type /Font /Subtype /Type1 /BaseFont /CMR10 /FirstChar 97 /LastChar 100 /Widths [500 500 500 500] >>");
        std::string content;
        auto line = [&](double y, double gap, const char* first, const char* second) {
            content += kx::format("BT /S 10 Tf 72 %.1f Td (%s) Tj ET BT /S 10 Tf %.1f %.1f Td (%s) Tj ET\n", y, first,
                                  92 + gap, y, second);
        };
        line(700, 3, "abcd", "dcba");
        line(650, 4.5, "abcd", "dcba");
        line(636, 4.5, "badc", "cdab");
        line(622, 4.5, "abcd", "dcba");
        builder.addPage(content, kx::format("<< /Font << /S %d 0 R >> >>", font), "/MediaBox [0 0 612 792]");
        expected.push_back("abcd dcba");
        expected.push_back("abcd dcba badc cdab abcd dcba");
    }
    struct FontLines {
        const char* fonts[3];
        std::vector<std::string> paragraphs;
    };
    for (const FontLines& k :
         {FontLines{{"Helvetica-Bold", "Helvetica", "Helvetica"}, {"abcd dcba badc cdab abcd dcba"}},
          FontLines{{"Arial-BoldMT", "ArialMT", "ArialMT"}, {"abcd dcba badc cdab abcd dcba"}},
          FontLines{{"Helvetica", "Times-Roman", "Times-Roman"}, {"abcd dcba", "badc cdab abcd dcba"}},
          FontLines{{"Times-Bold", "Courier", "Courier"}, {"abcd dcba", "badc cdab abcd dcba"}}}) {
        std::string fonts;
        for (int i = 0; i < 3; ++i)
            fonts += kx::format(" /F%d %d 0 R", i,
                                builder.add(kx::format("<< /Type /Font /Subtype /Type1 /BaseFont /%s /Encoding "
                                                       "/WinAnsiEncoding >>",
                                                       k.fonts[i])));
        builder.addPage("BT /F0 10 Tf 72 700 Td (abcd dcba) Tj /F1 10 Tf 0 -14 Td (badc cdab) Tj "
                        "/F2 10 Tf 0 -14 Td (abcd dcba) Tj ET\n",
                        "<< /Font <<" + fonts + " >> >>", "/MediaBox [0 0 612 792]");
        expected.insert(expected.end(), k.paragraphs.begin(), k.paragraphs.end());
    }
    const std::string pdf = kx::test::writeTemp("faces-join.pdf", builder.build());

    const std::string withoutSans = kx::test::writeTemp(
        "fonts-without-sans.conf",
        "<?xml version=\"1.0\"?>\n<fontconfig>\n"
        "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
        "  <selectfont><rejectfont><glob>*Liberation*</glob><glob>*Nimbus*</glob><glob>*Arimo*</glob>"
        "<glob>*FreeSans*</glob><glob>*texgyreheros*</glob></rejectfont></selectfont>\n"
        "</fontconfig>\n");
    const std::string none = kx::test::writeTemp("fonts-none.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    // The paragraphs of the document the program writes under a font configuration (the machine's
    // own when none is given), a tab written as a tab character.
    auto paragraphsWith = [&](const std::string& configuration) {
        const std::string out = output("faces-join.docx");
        const std::string environment = configuration.empty() ? "" : "FONTCONFIG_FILE='" + configuration + "' ";
        std::string log;
        const int status = kx::test::runCommand(
            environment + "timeout " + std::to_string(static_cast<int>(kx::test::hangLimit(1.0).count())) + " '" +
                kx::pathJoin(kx::test::binDir(), "KXDocuvane") + "' -i '" + pdf + "' -o '" + out + "' -f docx",
            &log);
        EXPECT_EQ(status, 0) << log;
        return paragraphTexts(std::regex_replace(documentPart(out), std::regex("<w:tab/>"), "<w:t>\t</w:t>"));
    };
    const std::vector<std::string> installed = paragraphsWith("");
    EXPECT_EQ(installed, expected);
    struct Case {
        const char* name;
        std::string configuration;
    } cases[] = {{"without the faces that stand in for Helvetica", withoutSans}, {"with no face at all", none}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(paragraphsWith(k.configuration), installed);
    }
}

namespace {

// A font of letters 5 points wide at 10 points, named for a face the reader stands another in for.
int addEvenFont(kx::test::PDFBuilder& pdf) {
    std::string widths;
    for (int c = 32; c <= 126; ++c) widths += " 500";
    return pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 /Widths [" + widths +
                   "] /Encoding /WinAnsiEncoding >>");
}

std::string show(double x, double y, const std::string& text) {
    return kx::format("BT /S 10 Tf %.1f %.1f Td (%s) Tj ET\n", x, y, text.c_str());
}

}  // namespace

// Lines join into one paragraph only where the line before runs to the right edge of the block they
// stand in. Two options of a form one under the other, the first the longer, below a paragraph that
// fills the column: the first option ends 60 points short of the column's edge, and the second's
// first word would have fitted there. Measured against the two options' own right edge, which the
// longer always reaches, they were joined; in the narrower face that stands in for the font, the
// second option's first word went up onto the first option's line.
TEST(DocxConversion, OptionsOfAFormThatEndShortOfTheColumnStayParagraphsOfTheirOwn) {
    kx::test::PDFBuilder builder;
    const int font = addEvenFont(builder);
    const std::string fill = "Medicare will not process a request for payment for test strips, drugs or items paid for";
    const std::string first = "The provider or supplier is unable to file a claim for the covered services";
    const std::string second = "The provider or supplier is not enrolled";
    std::string content = show(72, 720, fill) + show(72, 706, fill) + show(72, 692, "under the bidding program.") +
                          show(72, 664, "Your reason for submitting this claim: check one box only") +
                          show(90, 640, first) + show(90, 626, second);
    for (double y : {643.0, 629.0}) content += "0.5 w " + kx::test::circlePath(80, y, 4) + " S\n";
    builder.addPage(content, kx::format("<< /Font << /S %d 0 R >> >>", font), "/MediaBox [0 0 612 792]");
    const std::string pdf = kx::test::writeTemp("form-options.pdf", builder.build());
    Conversion c = convert(pdf, output("form-options.docx"));
    ASSERT_FALSE(c.error);
    const std::vector<std::string> paragraphs = paragraphTexts(documentPart(c.path));
    EXPECT_NE(std::find(paragraphs.begin(), paragraphs.end(), first), paragraphs.end()) << "the first option alone";
    EXPECT_NE(std::find(paragraphs.begin(), paragraphs.end(), second), paragraphs.end()) << "the second option alone";
    EXPECT_NE(std::find(paragraphs.begin(), paragraphs.end(), fill + " " + fill + " under the bidding program."),
              paragraphs.end())
        << "the lines that fill the column are still one paragraph";
}

// A form whose cells are drawn by rules placed on the page, its labels flowing as text (the divider
// of its last row is drawn on past the rule it starts at, and the grid makes no table): a label of
// two lines, the first running to the cell's right rule, over an address, the next cell's label
// under a rule below. Joined, the label was set again in the reader's face; in a narrower one it
// took a line less, and the address and every cell below rose a line, each label struck by the rule
// above it. Each line in a ruled cell is a paragraph of its own; where no rules frame the lines,
// the same lines join.
TEST(DocxConversion, TheLinesOfACellThatRulesPlacedOnThePageFrameStayWhereTheyStand) {
    const std::string label = "Shipper (complete name and address) of the goods, shipper";
    const std::string labelEnd = "and agent";
    auto page = [&](bool ruled) {
        kx::test::PDFBuilder builder;
        const int font = addEvenFont(builder);
        std::string content;
        if (ruled) {
            content += "0.24 w 36 780 m 36 520 l S 330 780 m 330 520 l S 183 570 m 183 520 l S\n";
            for (int y : {780, 700, 620, 560, 520}) content += kx::format("36 %d m 330 %d l S\n", y, y);
        }
        content += show(40, 768, label) + show(40, 754, labelEnd) + show(40, 736, "ACME TRADING LIMITED") +
                   show(40, 722, "12 HARBOUR ROAD, SHANTOU");
        content += show(40, 688, "Consignee (complete name and address)") + show(40, 674, "AFRICAN LOGISTIC SERVICES");
        content += show(40, 608, "Notify party") + show(40, 594, "Same as consignee");
        for (int row = 0; row < 12; ++row) content += show(350, 768 - 18 * row, kx::format("Order %d: 88570%03d", row, row));
        builder.addPage(content, kx::format("<< /Font << /S %d 0 R >> >>", font), "/MediaBox [0 0 612 792]");
        const std::string stem = ruled ? "ruled-cells" : "unruled-cells";
        Conversion c = convert(kx::test::writeTemp(stem + ".pdf", builder.build()), output(stem + ".docx"));
        EXPECT_FALSE(c.error);
        if (c.error) return std::vector<std::string>{};
        const std::string xml = documentPart(c.path);
        EXPECT_EQ(xml.find("<w:tbl>"), std::string::npos) << "the rules make no table";
        return paragraphTexts(xml);
    };
    auto has = [](const std::vector<std::string>& paragraphs, const std::string& text) {
        return std::find(paragraphs.begin(), paragraphs.end(), text) != paragraphs.end();
    };
    const std::vector<std::string> ruled = page(true);
    std::string written;
    for (const std::string& p : ruled) written += "\n  " + p;
    EXPECT_TRUE(has(ruled, label)) << "the label's first line alone; written:" << written;
    EXPECT_TRUE(has(ruled, labelEnd)) << "the label's second line alone";
    EXPECT_TRUE(has(page(false), label + " " + labelEnd)) << "without the rules, the label's lines join";
}

TEST(DocxConversion, WhatTextIsKeptAndTheRunPropertiesItGets) {
    kx::test::PDFBuilder pdf;
    const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    // A font whose name is longer than a name field holds, with a two-byte character at the cut.
    std::string longName(125, 'N');
    longName += "#C3#A9#C3#A9";
    const int named = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /" + longName + " /Encoding /WinAnsiEncoding >>");
    const int faint = pdf.add("<< /Type /ExtGState /ca 0.005 >>");
    const int light = pdf.add("<< /Type /ExtGState /ca 0.01 >>");
    const std::string resources = kx::format("<< /Font << /F1 %d 0 R /F9 %d 0 R >> /ExtGState << /G1 %d 0 R /G2 %d 0 R >> >>",
                                             font, named, faint, light);
    pdf.addPage("BT /F1 12 Tf 72 700 Td (Kept) Tj ET\n"
                "q /G1 gs BT /F1 12 Tf 72 680 Td (Faint) Tj ET Q\n"
                "q /G2 gs BT /F1 12 Tf 72 660 Td (Light) Tj ET Q\n"
                "BT 3 Tr /F1 12 Tf 72 640 Td (Invisible) Tj ET\n"
                "BT 2 Tr /F1 12 Tf 72 620 Td (Stroked) Tj ET\n"
                "BT /F1 3 Tf 72 600 Td (Small) Tj ET\n"
                "BT /F9 12 Tf 72 580 Td (Named) Tj ET\n"
                "q BT 2 Tr 0 g 1 G /F1 12 Tf 72 540 Td (Outlined) Tj ET Q\n"
                "q BT 2 Tr 0.8 0 0 rg 0.8 0 0 RG /F1 12 Tf 72 500 Td (Widened) Tj ET Q\n",
                resources);
    const std::string file = kx::test::writeTemp("run-properties.pdf", pdf.build());
    Conversion c = convert(file, output("run-properties.docx"));
    ASSERT_FALSE(c.error);
    const std::string xml = documentPart(c.path);
    struct Case {
        const char* word;
        bool kept;
    };
    for (const Case& k : {Case{"Kept", true}, Case{"Faint", false}, Case{"Light", true}, Case{"Invisible", false},
                          Case{"Stroked", true}, Case{"Small", true}, Case{"Named", true}}) {
        SCOPED_TRACE(k.word);
        EXPECT_EQ(xml.find(std::string(">") + k.word + "<") != std::string::npos, k.kept) << textOf(xml);
    }
    auto runOf = [&](const std::string& word) {
        const size_t at = xml.find(">" + word);
        const size_t start = xml.rfind("<w:r>", at);
        return at == std::string::npos || start == std::string::npos ? std::string() : xml.substr(start, at - start);
    };
    EXPECT_NE(runOf("Stroked").find("<w:b/>"), std::string::npos) << "filled and stroked text is bold";
    EXPECT_NE(runOf("Widened").find("<w:b/>"), std::string::npos) << "a stroke in the fill's colour makes it bold";
    ASSERT_NE(xml.find(">Outlined"), std::string::npos);
    EXPECT_EQ(runOf("Outlined").find("<w:b/>"), std::string::npos)
        << "black letters outlined in white keep their weight: " << runOf("Outlined");
    EXPECT_NE(runOf("Small").find("<w:sz w:val=\"10\"/>"), std::string::npos) << "no size below 5 points";
    std::smatch m;
    const std::string namedRun = runOf("Named");
    ASSERT_TRUE(std::regex_search(namedRun, m, std::regex("w:ascii=\"([^\"]*)\"")));
    const std::string name = m[1];
    EXPECT_LE(name.size(), 127u);
    EXPECT_TRUE(kx::isValidUtf8(name)) << "cut where a character begins";
}

// Glyph numbers of a font that gives no characters for them, read as code points Unicode gives no
// character (U+0E60 on): every reader draws its face's missing glyph for each, three times as wide
// as the glyphs of the page. Left at the page's widths, the line came out three times as long as
// its place and wrapped onto lines of its own; scaled to its place, it stays one line.
TEST(DocxConversion, ALineOfCodePointsNoCharacterHasIsScaledToItsPlace) {
    if (!kx::FontCatalog::findFont("LiberationSans")) GTEST_SKIP() << "Liberation Sans is not installed";
    kx::test::PDFBuilder pdf;
    const int descriptor = pdf.add("<< /Type /FontDescriptor /FontName /GlyphNumbers /Flags 4 /FontBBox [0 -200 1000 800] "
                                   "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>");
    const int cidFont = pdf.add(kx::format("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /GlyphNumbers /CIDSystemInfo "
                                           "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                                           "/FontDescriptor %d 0 R /DW 250 >>",
                                           descriptor));
    const int toUnicode = pdf.addStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                                            "/CMapName /Glyphs def\n1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                                            "1 beginbfrange <0001> <0010> <0E60> endbfrange\n"
                                            "endcmap CMapName currentdict /CMap defineresource pop end end");
    const int font = pdf.add(kx::format("<< /Type /Font /Subtype /Type0 /BaseFont /GlyphNumbers /Encoding /Identity-H "
                                        "/DescendantFonts [%d 0 R] /ToUnicode %d 0 R >>",
                                        cidFont, toUnicode));
    std::string codes;
    for (int i = 0; i < 60; ++i) codes += kx::format("%04X", 1 + i % 16);
    pdf.addPage("BT /F1 12 Tf 72 700 Td <" + codes + "> Tj ET\n", kx::format("<< /Font << /F1 %d 0 R >> >>", font));
    Conversion c = convert(kx::test::writeTemp("glyph-numbers.pdf", pdf.build()), output("glyph-numbers.docx"));
    ASSERT_FALSE(c.error);
    const std::string xml = documentPart(c.path);
    // 60 glyphs a quarter of 12 points wide, 180 points; Liberation Sans's missing glyph is three
    // quarters of its size, and 60 of them (540 points) are wider than the body (468 points).
    const std::regex scaled("<w:w w:val=\"(\\d+)\"/><w:noProof/></w:rPr><w:t>\u0e60");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(xml, m, scaled)) << xml.substr(0, 3000);
    EXPECT_NEAR(std::stod(m[1]), 100.0 / 3, 3);
}
