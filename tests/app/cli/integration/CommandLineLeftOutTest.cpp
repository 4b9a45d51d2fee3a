// The KXDocuvane program on a page past a bound against crafted input: what the bound leaves out
// is never a silent success. The page stays in the output, standard error names the page and what
// it lost, and the run ends with status 3 as for a page that could not be converted.

#include <gtest/gtest.h>

#include <algorithm>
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
