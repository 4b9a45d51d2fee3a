// The KXDocuvane program on a page past a bound against crafted input: what the bound leaves out
// is never a silent success. The page stays in the output, standard error names the page and what
// it lost, and the run ends with status 3 as for a page that could not be converted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>

#include "CommandLineHarness.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

using namespace kx;
using namespace kx::test;

namespace {

// A DOCX page takes at most this many images; the ones painted after them are left out.
constexpr int kImagesAPageHolds = 20000;

// `count` paintings of one small grey image, each over a square of two points of its own, row
// after row up the page; with `turnedText`, lines of text turned a quarter turn, which make the
// DOCX exporter read the page a second time turned upright.
std::string pageOfImages(int count, bool turnedText) {
    std::string content;
    content.reserve(static_cast<size_t>(count) * 40);
    for (int i = 0; i < count; ++i)
        content += format("q 2 0 0 2 %d %d cm /Im1 Do Q\n", 6 + i % 150 * 4, 6 + i / 150 * 4);
    if (turnedText)
        for (int line = 0; line < 6; ++line)
            content += format("BT /F1 12 Tf 0 1 -1 0 %d 100 Tm (A line of turned text) Tj ET\n", 300 + line * 20);
    return content;
}

std::string documentOf(const std::vector<std::string>& pages) {
    PDFBuilder b;
    const int image = b.addStream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                                  "/BitsPerComponent 8",
                                  std::string("\x40\x80\xC0\xF0", 4));
    const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (const std::string& content : pages)
        b.addPage(content, format("<< /XObject << /Im1 %d 0 R >> /Font << /F1 %d 0 R >> >>", image, font));
    return b.build();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// A DOCX page of five images more than a page holds: converted with the others left out, and said.
// The output is written (also when that page is the only one: it is no "No page could be
// converted"), standard error names the page and what it lost, and the status is 3. A page read
// twice (its text turned) says what its final reading lost, not what both readings did.
TEST(CommandLineLeftOut, APagePastABoundIsNamedWithWhatItLost) {
    const std::string ordinary = "BT /F1 12 Tf 72 700 Td (An ordinary page) Tj ET\n";
    struct Case {
        const char* name;
        std::vector<std::string> pages;
        const char* pageLine;  // the start of the page's line on standard error
        const char* endLine;
    } cases[] = {
        {"the only page", {pageOfImages(kImagesAPageHolds + 5, false)},
         "Conversion Page Incomplete: \"Left out of page 1: 5 images ",
         "Conversion end Failed: \"1 of 1 pages could not be converted in full.\""},
        {"the second of three, read twice", {ordinary, pageOfImages(kImagesAPageHolds + 5, true), ordinary},
         "Conversion Page Incomplete: \"Left out of page 2: 5 images ",
         "Conversion end Failed: \"1 of 3 pages could not be converted in full.\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = writeTemp("left-out.pdf", documentOf(c.pages));
        const std::string out = pathJoin(freshFolder("left-out"), "out.docx");
        const Outcome r = runSplit("-i " + shellQuoted(input) + " -o " + shellQuoted(out) + " -f docx");
        EXPECT_EQ(r.status, 3) << r.errors;
        EXPECT_TRUE(contains(r.errors, c.pageLine)) << r.errors;
        EXPECT_TRUE(contains(r.errors, c.endLine)) << r.errors;
        EXPECT_FALSE(contains(r.errors, "Conversion Page Failed")) << r.errors;
        EXPECT_FALSE(contains(r.output, "Conversion end Success")) << r.output;
        EXPECT_TRUE(isRegularFile(out)) << r.errors;
    }
}

namespace {

// One line of text beside a stroked line of `elements` points across the page (each a few
// hundredths of a point from the one before, as a long sensor log is drawn).
std::string textBesideALongPath(size_t elements) {
    std::string content = "BT /F1 12 Tf 72 740 Td (One line of text beside a long path) Tj ET\n0.5 w 72 300 m\n";
    content.reserve(elements * 24);
    for (size_t i = 1; i < elements; ++i)
        content += format("%.4f %.2f l\n", 72 + 468.0 * static_cast<double>(i) / static_cast<double>(elements),
                          300 + static_cast<double>(i % 40));
    content += "S\n";
    PDFBuilder b;
    const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addPage(content, format("<< /Font << /F1 %d 0 R >> >>", font));
    return b.build();
}

// One line of text, then a chain of `depth` forms, each drawing the next; the last draws a square
// and a line of text of its own.
std::string chainOfForms(int depth) {
    PDFBuilder b;
    const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    int next = b.addStream(format("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 %d 0 R "
                                  ">> >>",
                                  font),
                           "0 0 1 rg 100 100 200 200 re f BT /F1 14 Tf 100 320 Td (The end of the chain) Tj ET");
    for (int i = 1; i < depth; ++i)
        next = b.addStream(format("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /XObject << /Fm0 %d "
                                  "0 R >> >>",
                                  next),
                           "/Fm0 Do");
    b.addPage("BT /F1 12 Tf 72 740 Td (A chain of forms) Tj ET /Fm0 Do",
              format("<< /XObject << /Fm0 %d 0 R >> /Font << /F1 %d 0 R >> >>", next, font));
    return b.build();
}

}  // namespace

// Status 3 means that the output lacks something of the page, every time: a bound names what it
// leaves out only where the output would have held it. A path cut at the elements a path holds is
// lost to the formats that keep drawings, and nothing to those that keep text alone; a chain of
// forms deeper than the interpreter nests loses what its end draws, text included, in every format.
TEST(CommandLineLeftOut, ABoundIsSaidOnlyWhereTheOutputWouldHaveHeldWhatItLeftOut) {
    const std::string longPath = writeTemp("left-out-long-path.pdf", textBesideALongPath(524288 + 1000));
    const std::string chain = writeTemp("left-out-chain.pdf", chainOfForms(40));
    const std::string cut = "Left out of page 1: 1000 path elements past the 524288 a path holds";
    const std::string tooDeep = "Left out of page 1: 1 forms nested deeper than the 32 levels a page runs";
    struct Case {
        const std::string* input;
        const char* format;
        const char* output;
        const std::string* said;  // null: nothing left out
    } cases[] = {
        {&longPath, "docx", "out.docx", &cut}, {&longPath, "pptx", "out.pptx", &cut}, {&longPath, "txt", "out.txt", nullptr},
        {&longPath, "html", "out.html", nullptr}, {&longPath, "rtf", "out.rtf", nullptr},
        {&longPath, "xlsx", "out.xlsx", nullptr}, {&longPath, "csv", "out", nullptr},
        {&chain, "docx", "out.docx", &tooDeep}, {&chain, "txt", "out.txt", &tooDeep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.input + " as " + c.format);
        const std::string out = pathJoin(freshFolder(std::string("bound-said-") + c.format), c.output);
        const Outcome r = runSplit("-i " + shellQuoted(*c.input) + " -o " + shellQuoted(out) + " -f " + c.format);
        EXPECT_EQ(r.status, c.said ? 3 : 0) << r.errors;
        if (c.said) {
            EXPECT_TRUE(contains(r.errors, *c.said)) << r.errors;
        } else {
            EXPECT_FALSE(contains(r.errors, "Left out of page")) << r.errors;
        }
        EXPECT_TRUE(fileExists(out)) << r.errors;
        if (std::string(c.format) == "txt") {
            const std::string text = readFile(out).value_or("");
            EXPECT_TRUE(contains(text, c.input == &longPath ? "One line of text beside a long path" : "A chain of forms"))
                << text;
        }
    }
}

namespace {

// The text of a package's part (its text elements' contents, in order).
std::string packageText(const std::string& package, const std::string& part, const std::string& element) {
    std::string xml;
    test::runCommand("unzip -p " + shellQuoted(package) + " " + shellQuoted(part), &xml);
    std::string text;
    const std::string open = "<" + element, close = "</" + element + ">";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const size_t start = xml.find('>', at);
        if (start == std::string::npos || xml[start - 1] == '/') continue;
        if (xml.compare(at + open.size(), 1, ">") != 0 && xml.compare(at + open.size(), 1, " ") != 0) continue;
        const size_t end = xml.find(close, start);
        if (end == std::string::npos) break;
        text += xml.substr(start + 1, end - start - 1);
    }
    return text;
}

// The characters of a text but its blanks, sorted: what it holds, wherever it holds it.
std::string charactersOf(std::string text) {
    std::erase(text, ' ');
    std::sort(text.begin(), text.end());
    return text;
}

}  // namespace

// A table of 1,900 rows of four cells on one page 14,000 points tall, each character drawn at its
// place as some producers write tables. Scaled to the largest page Word and PowerPoint show, its
// rows come within a point of each other, and the rule for text drawn over itself took a row's
// letters for copies of those of the row above ("R2C1" came out "2"): in the page's own points
// they are 7 apart. Every character of the table is in both outputs, and nothing is said lost.
TEST(CommandLineLeftOut, ATableOnAVeryTallPageKeepsEveryCharacter) {
    if (!test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    std::string content = "BT /F1 6 Tf\n", cells;
    for (int row = 1; row <= 1900; ++row)
        for (int column = 1; column <= 4; ++column) {
            const std::string cell = format("R%dC%d", row, column);
            cells += cell;
            for (size_t k = 0; k < cell.size(); ++k)
                content += format("1 0 0 1 %.2f %.2f Tm (%c) Tj\n", 40.0 + (column - 1) * 120 + 3.5 * static_cast<double>(k),
                                  13980.0 - 7.0 * row, cell[k]);
        }
    content += "ET\n";
    PDFBuilder b;
    const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addPage(content, format("<< /Font << /F1 %d 0 R >> >>", font), "/MediaBox [0 0 612 14000]");
    const std::string input = writeTemp("tall-table.pdf", b.build());
    struct Case {
        const char* format;
        const char* part;
        const char* element;
    } cases[] = {{"docx", "word/document.xml", "w:t"}, {"pptx", "ppt/slides/slide1.xml", "a:t"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string out = pathJoin(freshFolder(std::string("tall-table-") + c.format), std::string("out.") + c.format);
        const Outcome r = runSplit("-i " + shellQuoted(input) + " -o " + shellQuoted(out) + " -f " + c.format);
        EXPECT_EQ(r.status, 0) << r.errors;
        const std::string kept = charactersOf(packageText(out, c.part, c.element)), drawn = charactersOf(cells);
        EXPECT_EQ(kept.size(), drawn.size()) << "characters kept of those drawn";
        EXPECT_EQ(kept, drawn);
    }
}

namespace {

// Lines of text, "<name> line 0", "<name> line 1", ..., down the page from `top`.
std::string linesOfText(const std::string& name, int lines, int top) {
    std::string content;
    for (int i = 0; i < lines; ++i)
        content += format("BT /F1 10 Tf 72 %d Td (%s line %d) Tj ET\n", top - 12 * i, name.c_str(), i);
    return content;
}

// Flate data of `content` broken part way: twenty bytes in the middle turned over.
std::string damagedFlate(const std::string& content) {
    std::string data = deflate(content);
    for (size_t i = data.size() / 2; i < data.size() / 2 + 20 && i < data.size(); ++i)
        data[i] = static_cast<char>(data[i] ^ 0x5a);
    return data;
}

// A page whose /Contents is the streams given (an array of them when there is more than one), each
// the body of a stream object written as it stands: `dict` entries without << >>, then the data.
struct RawStream {
    std::string dict;
    std::string data;
};
std::string pageOfStreams(const std::vector<RawStream>& streams, const std::vector<size_t>& order) {
    PDFBuilder b;
    const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::vector<int> numbers;
    for (const RawStream& s : streams)
        numbers.push_back(b.add("<< " + s.dict + " >>\nstream\n" + s.data + "\nendstream"));
    std::string contents;
    for (size_t i : order) contents += format("%d 0 R ", numbers[i]);
    if (order.size() > 1) contents = "[" + contents + "]";
    const int pages = b.reserve();
    const int page =
        b.add(format("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents %s /Resources << "
                     "/Font << /F1 %d 0 R >> >> >>",
                     pages, contents.c_str(), font));
    b.set(pages, format("<< /Type /Pages /Kids [%d 0 R] /Count 1 >>", page));
    return b.buildWithRoot(b.add(format("<< /Type /Catalog /Pages %d 0 R >>", pages)));
}

RawStream flateStream(const std::string& data) {
    return {format("/Filter /FlateDecode /Length %zu", data.size()), data};
}

}  // namespace

// A content stream whose data breaks off part way (Flate data damaged in the middle, or cut short)
// is read by MuPDF up to the break, and what follows it is lost: the page is converted with what
// came before the break (and the parts after it), and says what it lost, in the formats made of
// its text and in its image. Data that decodes whole is no break: Flate data without its checksum,
// or a /Length that misses the data's end.
TEST(CommandLineLeftOut, AContentStreamThatBreaksOffIsSaid) {
    const std::string said = "Left out of page 1: 1 content streams cut off where their data is broken";
    const std::string first = linesOfText("First", 30, 760), second = linesOfText("Second", 30, 400);
    const std::string whole = first + second;
    const std::string compressed = deflate(whole);
    const std::string cutShort = compressed.substr(0, compressed.size() / 2);
    const std::string noChecksum = compressed.substr(0, compressed.size() - 4);
    // Parts: text, a broken part, text after it; and the same with more parts than are joined.
    const std::vector<RawStream> parts = {flateStream(deflate(first)),
                                          flateStream(damagedFlate(linesOfText("Lost", 60, 740))),
                                          flateStream(deflate(second)), flateStream(deflate("q Q\n"))};
    std::vector<size_t> manyParts = {0, 1};
    manyParts.insert(manyParts.end(), 1100, 3);
    manyParts.push_back(2);
    struct Case {
        const char* name;
        std::string pdf;
        bool broken;
        std::vector<const char*> kept;  // text the txt output holds
    } cases[] = {
        {"damaged half way",
         pageOfStreams({flateStream(damagedFlate(whole + linesOfText("More", 200, 760)))}, {0}),
         true,
         {}},
        {"cut short", pageOfStreams({flateStream(cutShort)}, {0}), true, {"First line 0"}},
        {"one broken part of three", pageOfStreams(parts, {0, 1, 2}), true, {"First line 29", "Second line 29"}},
        {"one broken part of 1103", pageOfStreams(parts, manyParts), true, {"First line 29", "Second line 29"}},
        {"whole", pageOfStreams({flateStream(compressed)}, {0}), false, {"First line 0", "Second line 29"}},
        {"without its checksum",
         pageOfStreams({flateStream(noChecksum)}, {0}),
         false,
         {"First line 0", "Second line 29"}},
        {"a /Length short of its data",
         pageOfStreams({{format("/Filter /FlateDecode /Length %zu", compressed.size() - 30), compressed}}, {0}),
         false,
         {"First line 0", "Second line 29"}},
        {"a /Length past its data",
         pageOfStreams({{format("/Filter /FlateDecode /Length %zu", compressed.size() + 300), compressed}}, {0}),
         false,
         {"First line 0", "Second line 29"}},
    };
    for (const Case& c : cases) {
        const std::string input = writeTemp("broken-content.pdf", c.pdf);
        for (const char* fmt : {"docx", "txt", "png"}) {
            SCOPED_TRACE(std::string(c.name) + " as " + fmt);
            const std::string folder = freshFolder(std::string("broken-content-") + fmt);
            const std::string out = pathJoin(folder, std::string(fmt) == "png" ? "out" : std::string("out.") + fmt);
            const Outcome r = runSplit("-i " + shellQuoted(input) + " -o " + shellQuoted(out) + " -f " + fmt);
            EXPECT_EQ(r.status, c.broken ? 3 : 0) << r.errors;
            if (c.broken) {
                EXPECT_TRUE(contains(r.errors, "Conversion Page Incomplete: \"" + said)) << r.errors;
                EXPECT_FALSE(contains(r.output, "Conversion end Success")) << r.output;
            } else {
                EXPECT_FALSE(contains(r.errors, "Left out of page")) << r.errors;
            }
            EXPECT_TRUE(fileExists(std::string(fmt) == "png" ? pathJoin(out, "IMG_00001.png") : out)) << r.errors;
            if (std::string(fmt) == "txt") {
                const std::string text = readFile(out).value_or("");
                for (const char* kept : c.kept) EXPECT_TRUE(contains(text, kept)) << text;
            }
            removeAll(folder);
        }
    }
}

namespace {

// A one-page document: a line of page text, then `content` run with the resources given (the font
// F1, object 3, and `fonts`). Objects are written as they stand (`objects`, each the body of its
// number, 4 onwards), so that streams may carry damaged data.
std::string pageRunning(const std::string& content, const std::string& resources, const std::vector<std::string>& objects,
                        const std::string& annots = "", const std::string& fonts = "") {
    std::string pdf = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [" + std::to_string(objects.size() + 5) + " 0 R] /Count 1 >>",
                                       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    bodies.insert(bodies.end(), objects.begin(), objects.end());
    const std::string page = "BT /F1 12 Tf 72 760 Td (The page's own line) Tj ET\n" + content;
    bodies.push_back(format("<< /Length %zu >>\nstream\n", page.size()) + page + "\nendstream");
    bodies.push_back(format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %zu 0 R /Resources << "
                            "/Font << /F1 3 0 R %s >> %s >> %s >>",
                            objects.size() + 4, fonts.c_str(), resources.c_str(), annots.c_str()));
    for (size_t i = 0; i < bodies.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += format("%zu 0 obj\n", i + 1) + bodies[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += format("xref\n0 %zu\n0000000000 65535 f \n", bodies.size() + 1);
    for (size_t offset : offsets) pdf += format("%010zu 00000 n \n", offset);
    pdf += format("trailer\n<< /Size %zu /Root 1 0 R >>\nstartxref\n%zu\n%%%%EOF\n", bodies.size() + 1, xref);
    return pdf;
}

// A stream object of Flate data (a form, an appearance, a glyph procedure), damaged part way or
// whole.
std::string flateObject(const std::string& entries, const std::string& content, bool damaged) {
    const std::string data = damaged ? damagedFlate(content) : deflate(content);
    return format("<< %s /Filter /FlateDecode /Length %zu >>\nstream\n", entries.c_str(), data.size()) + data +
           "\nendstream";
}

const char* const kForm = "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >>";

}  // namespace

// What a page runs inside it breaks off as its own content can: a form, an annotation's appearance,
// a glyph procedure of a Type 3 font whose Flate data is damaged part way. What follows the break is
// lost, and said for the page as a broken page stream is, each stream once however often the page
// runs it (a form drawn twice is one stream; two forms are two), in every format that would have
// held it: the text of a form or an appearance in every format, the drawing of a glyph (its text
// comes from its code) only in page images. A stream whose data decodes whole loses nothing.
TEST(CommandLineLeftOut, AStreamThatBreaksOffInsideThePageIsSaidOnce) {
    const std::string formText = linesOfText("Form", 60, 700), second = linesOfText("Second", 60, 690);
    std::string glyphPaths = "500 0 0 0 500 700 d1\n";
    for (int i = 0; i < 2000; i += 3) glyphPaths += format("%d %d m %d %d l\n", i % 500, i % 700, i % 500 + 5, i % 700 + 5);
    glyphPaths += "0 0 500 700 re f\n";
    const std::string type3 =
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 700] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /a 4 0 "
        "R /b 5 0 R >> /Encoding << /Type /Encoding /Differences [97 /a /b] >> /FirstChar 97 /LastChar 98 /Widths [500 "
        "500] >>";
    struct Case {
        const char* name;
        std::string pdf;
        std::vector<const char*> saying;  // the formats that say the loss
        int streams;                      // how many streams the line counts
    } cases[] = {
        {"a broken form drawn twice", pageRunning("/Fm Do q 1 0 0 1 0 -20 cm /Fm Do Q", "/XObject << /Fm 4 0 R >>",
                                                  {flateObject(kForm, formText, true)}),
         {"txt", "docx", "png"}, 1},
        {"two broken forms", pageRunning("/Fm Do /Fn Do", "/XObject << /Fm 4 0 R /Fn 5 0 R >>",
                                         {flateObject(kForm, formText, true), flateObject(kForm, second, true)}),
         {"txt", "docx", "png"}, 2},
        {"a broken annotation appearance", pageRunning("", "", {flateObject(kForm, formText, true),
                                                                "<< /Type /Annot /Subtype /FreeText /Rect [0 0 612 792] "
                                                                "/Contents (An annotation) /AP << /N 4 0 R >> >>"},
                                                       "/Annots [5 0 R]"),
         {"txt", "docx", "png"}, 1},
        {"a broken glyph", pageRunning("BT /T3 20 Tf 72 600 Td (ab) Tj ET", "",
                                       {flateObject("", glyphPaths, true),
                                        flateObject("", "500 0 0 0 500 700 d1 0 0 500 700 re f", false), type3},
                                       "", "/T3 6 0 R"),
         {"png"}, 1},
        {"a whole form", pageRunning("/Fm Do", "/XObject << /Fm 4 0 R >>", {flateObject(kForm, formText, false)}), {}, 0},
    };
    for (const Case& c : cases) {
        const std::string input = writeTemp("broken-inside.pdf", c.pdf);
        for (const char* fmt : {"txt", "docx", "png"}) {
            SCOPED_TRACE(std::string(c.name) + " as " + fmt);
            const bool says = std::find_if(c.saying.begin(), c.saying.end(), [&](const char* f) {
                                  return std::string(f) == fmt;
                              }) != c.saying.end();
            const std::string folder = freshFolder(std::string("broken-inside-") + fmt);
            const std::string out = pathJoin(folder, std::string(fmt) == "png" ? "out" : std::string("out.") + fmt);
            const Outcome r = runSplit("-i " + shellQuoted(input) + " -o " + shellQuoted(out) + " -f " + fmt);
            EXPECT_EQ(r.status, says ? 3 : 0) << r.errors;
            if (says) {
                EXPECT_TRUE(contains(r.errors, format("Conversion Page Incomplete: \"Left out of page 1: %d content streams "
                                                      "cut off where their data is broken\"",
                                                      c.streams)))
                    << r.errors;
            } else {
                EXPECT_FALSE(contains(r.errors, "Left out of page")) << r.errors;
            }
            if (std::string(fmt) == "txt") {
                EXPECT_TRUE(contains(readFile(out).value_or(""), "The page's own line")) << readFile(out).value_or("");
            }
            removeAll(folder);
        }
    }
}

namespace {

// A mesh shading (type 4) of `triangles` triangles, each over half the page, painted on page 1; page
// 2 holds a line of text.
std::string meshOfTriangles(int triangles) {
    auto big = [](std::uint32_t v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xff)}; };
    auto vertex = [&](std::uint32_t x, std::uint32_t y, int t) { return '\0' + big(x) + big(y) + static_cast<char>(t); };
    const std::string triangle = vertex(0, 0, 0) + vertex(65535, 0, 128) + vertex(0, 65535, 255);
    std::string mesh;
    for (int i = 0; i < triangles; ++i) mesh += triangle;
    PDFBuilder b;
    const int shading = b.addFlateStream(
        "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 "
        "/Decode [0 612 0 792 0 1] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>",
        mesh);
    const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addPage("/Sh sh", format("<< /Shading << /Sh %d 0 R >> >>", shading));
    b.addPage("BT /F1 12 Tf 72 700 Td (The second page) Tj ET", format("<< /Font << /F1 %d 0 R >> >>", font));
    return b.build();
}

// An inline image whose size says 2e9 x 2e9 pixels (with four bytes of data) on page 1, beside its
// text; page 2 holds a line of text.
std::string hugeInlineImage() {
    PDFBuilder b;
    const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const std::string resources = format("<< /Font << /F1 %d 0 R >> >>", font);
    b.addPage("BT /F1 12 Tf 72 700 Td (Text beside the image) Tj ET q 200 0 0 200 100 100 cm BI /W 2000000000 /H "
              "2000000000 /CS /G /BPC 8 ID \x01\x02\x03\x04 EI Q",
              resources);
    b.addPage("BT /F1 12 Tf 72 700 Td (The second page) Tj ET", resources);
    return b.build();
}

}  // namespace

// A loss is said as what it is. A mesh of 100,000 triangles each over half the page passes the
// drawing budget of its picture after a few of them: the rest are said as the triangles they are
// (the line said "1 triangles", one for the shading). An inline image of 2e9 x 2e9 pixels cannot be
// read: the formats that place pictures fail its page, as they do for an image object of that size
// (DOCX and PPTX dropped it without a word); the text formats, which hold no picture, lose nothing.
TEST(CommandLineLeftOut, ALossIsSaidAsWhatItIs) {
    const std::string mesh = writeTemp("mesh-of-triangles.pdf", meshOfTriangles(100000));
    const std::string inlineImage = writeTemp("huge-inline-image.pdf", hugeInlineImage());
    const std::regex triangles("Left out of page 1: ([0-9]+) triangles of mesh shadings past the drawing budget of a "
                               "picture\"");
    struct Case {
        const std::string* input;
        const char* format;
        int status;
        const char* said;  // the start of the page's line on standard error; null: nothing said
    } cases[] = {
        {&mesh, "docx", 3, "Conversion Page Incomplete: \"Left out of page 1: "},
        {&mesh, "pptx", 3, "Conversion Page Incomplete: \"Left out of page 1: "},
        {&mesh, "txt", 0, nullptr},
        {&inlineImage, "docx", 3, "Conversion Page Failed: \"Can't convert the PDF Page.(1)\""},
        {&inlineImage, "pptx", 3, "Conversion Page Failed: \"Can't convert the PDF Page.(1)\""},
        {&inlineImage, "png", 3, "Conversion Page Failed: \"Can't convert the PDF Page.(1)\""},
        {&inlineImage, "txt", 0, nullptr},
        {&inlineImage, "xlsx", 0, nullptr},
        {&inlineImage, "html", 0, nullptr},
        {&inlineImage, "rtf", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.input + " as " + c.format);
        const std::string folder = freshFolder(std::string("loss-said-") + c.format);
        const std::string out = pathJoin(folder, std::string("out") + (std::string(c.format) == "png" ? "" : std::string(".") + c.format));
        const Outcome r = runSplit("-i " + shellQuoted(*c.input) + " -o " + shellQuoted(out) + " -f " + c.format);
        EXPECT_EQ(r.status, c.status) << r.errors;
        if (!c.said) {
            EXPECT_FALSE(contains(r.errors, "Conversion Page")) << r.errors;
        } else {
            EXPECT_TRUE(contains(r.errors, c.said)) << r.errors;
        }
        if (c.input == &inlineImage && c.said && std::string(c.format) != "png") {
            EXPECT_TRUE(contains(r.errors, "Image is too large to decode:")) << r.errors;
        }
        if (c.input == &mesh && c.said) {
            std::smatch found;
            ASSERT_TRUE(std::regex_search(r.errors, found, triangles)) << r.errors;
            const long count = std::stol(found[1]);
            // All but the few drawn before the budget ran out.
            EXPECT_GE(count, 99000);
            EXPECT_LT(count, 100000);
        }
        if (std::string(c.format) == "txt") {
            EXPECT_TRUE(contains(readFile(out).value_or(""), c.input == &mesh ? "The second page" : "Text beside the image"));
        }
        removeAll(folder);
    }
}
