// The KXDocuvane program on pages made to exhaust memory: content that is short to say, or shorter
// still behind Flate, and costly to keep when kept naively. Each page is converted to every output
// format by the program in a child process whose address space is limited to 1 GiB; the run must
// end with its output, a resident peak below 300 MB and within seconds: as a success, or with
// status 3 where a bound left something out of the page and standard error says what.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "CommandLineHarness.h"
#include "platform/FileSystem.h"
#include "platform/ImageDecoding.h"
#include "platform/Format.h"
#include "support/CraftedPages.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

using namespace kx;
using namespace kx::test;

namespace {

// The most a run may hold. The page image of a five-megabyte string holds its five million glyphs:
// 250 to 310 MB, by where the allocator happens to place them (the same page and program took 252 MB
// writing into one folder and 309 MB writing into another, with longer paths).
constexpr long kMostResidentKB = 330 * 1024;
// A hang guard: ten times the slowest run (11 s, 22 s on a busy machine).
constexpr double kMostSeconds = 240;

const char* const kFormats[] = {"docx", "xlsx", "csv", "pptx", "txt", "html", "rtf", "png"};

std::string repeated(const std::string& piece, size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
}

// One page whose content stream is Flate-compressed, with the resources given.
std::string pageOf(const std::string& content, const std::string& resources = "<< >>") {
    PDFBuilder b;
    const int pages = b.reserve();
    const int stream = b.addFlateStream("", content);
    const int page =
        b.add("<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [0 0 612 792] /Contents " +
              std::to_string(stream) + " 0 R /Resources " + resources + " >>");
    b.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    return b.buildWithRoot(b.add("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>"));
}

// Clip rectangles, each inside the last and each in a state of its own, then a square painted
// under all of them.
std::string nestedClips(int depth) {
    std::string content;
    for (int i = 0; i < depth; ++i) {
        const double inset = 250.0 * i / depth;
        content += "q " + std::to_string(inset) + " " + std::to_string(inset) + " " + std::to_string(612 - 2 * inset) +
                   " " + std::to_string(792 - 2 * inset) + " re W n\n";
    }
    content += "0 0 1 rg 280 300 40 40 re f\n";
    return pageOf(content + repeated("Q\n", depth));
}

// One string of `length` characters shown by one Tj in a standard font.
std::string oneLongString(size_t length) {
    const std::string words = "Lorem ipsum dolor sit amet ";
    const std::string text = repeated(words, length / words.size() + 1).substr(0, length);
    return pageOf("BT /F1 10 Tf 20 700 Td (" + text + ") Tj ET\n",
                  "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
}

// The same string in Hebrew: the font's ToUnicode map gives a Hebrew letter for each small Latin
// letter, so the whole string is right-to-left text shown in visual order; `start` sets its size and
// place (in type small enough, the whole of it stands on the page).
std::string oneLongRightToLeftString(size_t length, const std::string& start = "/F1 10 Tf 20 700 Td") {
    const std::string words = "lorem ipsum dolor sit amet ";
    const std::string text = repeated(words, length / words.size() + 1).substr(0, length);
    PDFBuilder b;
    const int map =
        b.addStream("",
                    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange "
                    "<00> <FF> endcodespacerange 1 beginbfrange <61> <7A> <05D0> endbfrange endcmap end end");
    const int font =
        b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode " + std::to_string(map) + " 0 R >>");
    const int pages = b.reserve();
    const int stream = b.addFlateStream("", "BT " + start + " (" + text + ") Tj ET\n");
    const int page =
        b.add("<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [0 0 612 792] /Contents " +
              std::to_string(stream) + " 0 R /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >> >>");
    b.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    return b.buildWithRoot(b.add("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>"));
}

// One string of `length` characters shown by one Tj in type so small that the whole of it stands
// on the page, in one line; `matrix` places the line (its text matrix).
std::string oneLineOfTinyGlyphs(size_t length, const std::string& matrix = "1 0 0 1 5 400") {
    return pageOf("BT /F1 0.002 Tf " + matrix + " Tm (" + repeated("abcdefghij", length / 10) + ") Tj ET\n",
                  "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
}

// One path of `segments` line segments from (300, 400), through the first 2000 points of `point`
// over and over (Flate keeps the file small), then painted with `paint`.
template <typename PointAt>
std::string pathContent(size_t segments, PointAt point, const std::string& paint) {
    std::string block;
    for (size_t i = 0; i < 2000; ++i) {
        const auto [x, y] = point(i);
        block += std::to_string(x) + " " + std::to_string(y) + " l\n";
    }
    return "300 400 m\n" + repeated(block, segments / 2000) + paint;
}

// A stroked zigzag of short steps across the page.
std::pair<int, int> zigzagPoint(size_t i) {
    return {10 + static_cast<int>(i % 590), 10 + static_cast<int>(i * 7 % 770)};
}

// Points all over the page in no order: each segment crosses a third of the page and thousands of
// the others.
std::pair<int, int> scatteredPoint(size_t i) {
    const std::uint64_t h = (i + 1) * 0x9E3779B97F4A7C15ull;
    return {static_cast<int>((h >> 20) % 613), static_cast<int>((h >> 40) % 793)};
}

// A text matrix that turns the line `degrees` counter-clockwise from (5, 100).
std::string turnedBy(double degrees) {
    const double r = degrees * M_PI / 180;
    return kx::format("%.6f %.6f %.6f %.6f 5 100", std::cos(r), std::sin(r), -std::sin(r), std::cos(r));
}

// `layers` stroked paths of `lines` short lines each (a move and a line for each), repeating a
// block of 1000 lines (Flate keeps the file small): CAD layers, each a sub-path a line.
std::string cadLayers(int layers, size_t lines) {
    std::string block;
    for (size_t i = 0; i < 1000; ++i) {
        const int x = 10 + static_cast<int>(i * 37 % 570), y = 10 + static_cast<int>(i / 3 % 770);
        block += kx::format("%d %d m %d %d l\n", x, y, x + 3, y + 2);
    }
    return repeated(repeated(block, lines / 1000) + "S\n", static_cast<size_t>(layers));
}

// A shading from red at the bottom-left of the page to blue at its top-right.
const std::string kPageShading =
    "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 612 792] /Function << /FunctionType 2 /Domain [0 1] "
    "/C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true true] >>";

// A page painted by one free-form triangle mesh of `triangles` small triangles in RGB (each corner a
// flag, two 16-bit coordinates and three 8-bit components) along the page's diagonal, a few
// kilobytes behind Flate.
std::string meshPage(int triangles) {
    std::string corners;
    for (int i = 0; i < triangles; ++i) {
        const char at = static_cast<char>(i % 200);
        corners += std::string{'\0', at, 0, at, 0, '\xff', 0, 0};
        corners += std::string{'\0', at, '\xff', at, 0, 0, '\xff', 0};
        corners += std::string{'\0', at, 0, at, '\xff', 0, 0, '\xff'};
    }
    PDFBuilder b;
    const int pages = b.reserve();
    const int mesh = b.addFlateStream(
        "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
        "/BitsPerFlag 8 /Decode [0 612 0 792 0 1 0 1 0 1]",
        corners);
    const int stream = b.addFlateStream("", "/Sh sh\n");
    const int page =
        b.add("<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [0 0 612 792] /Contents " +
              std::to_string(stream) + " 0 R /Resources << /Shading << /Sh " + std::to_string(mesh) + " 0 R >> >> >>");
    b.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    return b.buildWithRoot(b.add("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>"));
}

// `paint` under a clip of a quarter of a million segments crossing each other all over the page.
std::string underSelfCrossingClip(const std::string& paint, const std::string& resources = "<< >>") {
    return pageOf("q " + pathContent(262'000, scatteredPoint, "W n\n" + paint) + "Q\n", resources);
}

// `count` small blue squares, twenty to a row, up the page.
std::string squares(int count) {
    std::string s = "0 0 1 rg\n";
    for (int i = 0; i < count; ++i)
        s += std::to_string(10 + i % 20 * 29) + " " + std::to_string(10 + i / 20 * 50) + " 20 20 re f\n";
    return s;
}

}  // namespace

// Each case is a page that the program once could not convert within 1 GiB: nested clips copied
// whole into each saved state, a stream of moves kept as an ever longer path, a string of
// megabytes kept as a text run per character, level or turned, or held whole to be put in reading
// order when it is right-to-left text, one path of millions of segments,
// paths of a quarter of a million segments each kept whole by the page until it is done and drawn
// into its image one after another (or of as many short lines, each a sub-path of its own), and one filled path whose
// segments cross each other all over the page, which a picture of the page's paths took minutes to draw, alone or as a
// clip paid for again by every paint under it; and three million q never closed, each a saved graphics state that the
// page image's renderer kept; and a mesh of 600,000 triangles, whose half a million read took 400 MB, each corner kept
// with room for 32 colour components.
TEST(CommandLineHostile, PagesMadeToExhaustMemoryConvertInBoundedMemory) {
#if defined(KX_TEST_UNDER_ASAN)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
    struct Case {
        const char* name;
        std::string pdf;
    };
    const Case cases[] = {
        {"ten-thousand-nested-clips", nestedClips(10000)},
        {"sixteen-million-moves", pageOf(repeated("1 1 m\n", 16'000'000))},
        {"five-megabyte-string", oneLongString(5'000'000)},
        {"five-megabyte-right-to-left-string", oneLongRightToLeftString(5'000'000)},
        {"five-megabyte-right-to-left-string-on-the-page",
         oneLongRightToLeftString(5'000'000, "/F1 0.0002 Tf 5 400 Td")},
        {"three-hundred-thousand-glyphs-in-one-line", oneLineOfTinyGlyphs(300'000)},
        {"one-and-a-half-million-glyphs-in-one-line", oneLineOfTinyGlyphs(1'500'000)},
        {"four-million-segment-stroke", pageOf(pathContent(4'000'000, zigzagPoint, "S\n"))},
        {"sixteen-strokes-of-250000-segments", pageOf(repeated(pathContent(250'000, zigzagPoint, "S\n"), 16))},
        {"eight-cad-layers-of-130000-lines", pageOf("0.1 w\n" + cadLayers(8, 130'000))},
        {"a-cad-layer-of-250000-lines", pageOf("0.1 w\n" + cadLayers(1, 250'000))},
        {"self-crossing-fill", pageOf(pathContent(262'000, scatteredPoint, "0.5 g f\n"))},
        {"one-and-a-half-million-glyphs-in-a-turned-line", oneLineOfTinyGlyphs(1'500'000, turnedBy(30))},
        {"squares-under-a-self-crossing-clip", underSelfCrossingClip(squares(300))},
        {"shading-under-a-self-crossing-clip",
         underSelfCrossingClip("/Sh0 sh\n", "<< /Shading << /Sh0 " + kPageShading + " >> >>")},
        {"three-million-unbalanced-q", pageOf(repeated("q ", 3'000'000) + squares(1))},
        {"six-hundred-thousand-triangle-mesh", meshPage(600'000)},
        {"self-crossing-fill-with-a-shading-pattern",
         pageOf("/Pattern cs /P0 scn\n" + pathContent(262'000, scatteredPoint, "f\n"),
                "<< /Pattern << /P0 << /PatternType 2 /Shading " + kPageShading + " >> >> >>")},
    };
    for (const Case& c : cases) {
        const std::string input = writeTemp(std::string(c.name) + ".pdf", c.pdf);
        // The page is small; only what it says is large.
        EXPECT_LT(c.pdf.size(), 400'000u) << c.name;
        for (const char* format : kFormats) {
            SCOPED_TRACE(std::string(c.name) + " as " + format);
            const std::string dest = freshFolder(std::string(c.name) + "-" + format);
            const LimitedRun run = runLimited({"-i", input, "-o", pathJoin(dest, "out"), "-f", format});
            // A bound that leaves something out of the page says so: status 3, the page named
            // with what it lost. Anything else is a success; the output is there either way.
            if (run.status == 3) {
                EXPECT_NE(run.errors.find("Conversion Page Incomplete: \"Left out of page 1: "), std::string::npos)
                    << run.errors;
                EXPECT_EQ(run.errors.find("Conversion Page Failed"), std::string::npos) << run.errors;
            } else {
                EXPECT_EQ(run.status, 0) << run.errors;
            }
            EXPECT_FALSE(listDirectory(dest).empty());
            EXPECT_LT(run.peakKilobytes, kMostResidentKB);
            EXPECT_LT(run.seconds, kMostSeconds);
            std::printf("%s %s: %ld MB, %.1f s%s\n", c.name, format, run.peakKilobytes / 1024, run.seconds,
                        run.status == 3 ? ", something left out" : "");
            removeAll(dest);
        }
        removeFile(input);
    }
}

// A page whose contents name one large part a thousand times and more is drawn from its parts read
// one after another and kept compressed: 288 MB of content that compresses is drawn whole in some
// 20 MB, where the content held as it was took 415 MB; of a part of noise, which does not
// compress, 64 MiB is kept, and what lies past it is said to be left out (it was kept whole,
// 415 MB, without a word).
TEST(CommandLineHostile, ManyLargeContentPartsAreHeldCompressedToABound) {
#if defined(KX_TEST_UNDER_ASAN)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
    std::string noise;
    std::uint32_t seed = 12345;
    while (noise.size() < 256 * 1024) {
        noise += "% ";
        for (int i = 0; i < 126; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const char c = static_cast<char>(seed >> 24);
            noise += (c == '\n' || c == '\r') ? ' ' : c;
        }
        noise += '\n';
    }
    struct Case {
        const char* name;
        std::string part;
        const char* leftOut;  // the note on standard error, or null for a page drawn whole
    } cases[] = {
        {"content-that-compresses", repeated("0 g\n", 64 * 1024), nullptr},
        {"noise", noise,
         "Left out of page 1: 1 content past the 67,108,864 bytes a page image holds, compressed, of the parts of "
         "its contents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDFBuilder b;
        const int pages = b.reserve();
        const int square = b.addStream("", "0 0 1 rg 100 100 200 200 re f\n");
        const int large = b.addFlateStream("", c.part);
        std::string parts = std::to_string(square) + " 0 R";
        for (int i = 0; i < 1100; ++i) parts += " " + std::to_string(large) + " 0 R";
        const int page = b.add("<< /Type /Page /Parent " + std::to_string(pages) +
                               " 0 R /MediaBox [0 0 612 792] /Contents [" + parts + "] >>");
        b.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
        const std::string input =
            writeTemp(std::string("large-parts-") + c.name + ".pdf",
                      b.buildWithRoot(b.add("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>")));
        const std::string dest = freshFolder(std::string("large-parts-") + c.name);
        const LimitedRun run = runLimited({"-i", input, "-o", pathJoin(dest, "out"), "-f", "png"});
        if (c.leftOut) {
            EXPECT_EQ(run.status, 3) << run.errors;
            EXPECT_NE(run.errors.find(c.leftOut), std::string::npos) << run.errors;
        } else {
            EXPECT_EQ(run.status, 0) << run.errors;
        }
        EXPECT_LT(run.peakKilobytes, kMostResidentKB);
        EXPECT_LT(run.seconds, kMostSeconds);
        std::printf("%s: %ld MB, %.1f s\n", c.name, run.peakKilobytes / 1024, run.seconds);
        // The square of the first part, at 144 dpi.
        ImageRef image = readImageFile(pathJoin(dest, "out/IMG_00001.png"));
        ASSERT_TRUE(image);
        ASSERT_GE(bytesPerPixel(image->format), 3);
        const std::uint8_t* p = image->row(1584 - 400) + 400 * static_cast<size_t>(bytesPerPixel(image->format));
        EXPECT_TRUE(p[0] < 40 && p[1] < 40 && p[2] > 200);
        removeAll(dest);
        removeFile(input);
    }
}

// A page whose contents list one small stream 400,000 times, then a part with a line of text and a
// drawn line: the parts are read one after another, each opened when the reading reaches it, in
// the memory of one of them. Opened all at once (some 13 KB each, 5 GB in all), they failed under
// the limit from some point on and were left out without a word: the line after them was missing,
// and the run ended with success.
TEST(CommandLineHostile, HundredsOfThousandsOfContentPartsAreReadOneAfterAnother) {
#if defined(KX_TEST_UNDER_ASAN)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
    PDFBuilder b;
    const int pages = b.reserve();
    const int before = b.addStream("", "BT /F1 12 Tf 20 700 Td (Before the parts) Tj ET\n");
    const int small = b.addFlateStream("", "0 g\n");
    const int after =
        b.addStream("", "BT /F1 12 Tf 20 400 Td (After the parts) Tj ET\n0 0 1 RG 6 w 20 300 m 590 300 l S\n");
    std::string parts = std::to_string(before) + " 0 R ";
    for (int i = 0; i < 400'000; ++i) parts += std::to_string(small) + " 0 R ";
    parts += std::to_string(after) + " 0 R";
    const int page =
        b.add("<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [0 0 612 792] /Contents [" + parts +
              "] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>");
    b.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    const std::string input = writeTemp(
        "content-parts.pdf", b.buildWithRoot(b.add("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>")));
    for (const char* format : {"txt", "docx", "png"}) {
        SCOPED_TRACE(format);
        const std::string dest = freshFolder(std::string("content-parts-") + format);
        const LimitedRun run = runLimited({"-i", input, "-o", pathJoin(dest, "out"), "-f", format});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_LT(run.peakKilobytes, kMostResidentKB);
        EXPECT_LT(run.seconds, kMostSeconds);
        if (std::string(format) == "png") {
            // The blue line across the page at 144 dpi: y = 300 pt is row 1584 - 600 from the top.
            ImageRef image = readImageFile(pathJoin(dest, "out/IMG_00001.png"));
            ASSERT_TRUE(image);
            ASSERT_EQ(image->height, 1584);
            ASSERT_GE(bytesPerPixel(image->format), 3);
            const std::uint8_t* p = image->row(1584 - 600) + 600 * static_cast<size_t>(bytesPerPixel(image->format));
            EXPECT_TRUE(p[0] < 40 && p[1] < 40 && p[2] > 200) << "the line after the parts";
            removeAll(dest);
            continue;
        }
        std::string text;
        if (std::string(format) == "txt") {
            text = readFile(pathJoin(dest, "out")).value_or("");
        } else {
            std::string xml;
            ASSERT_EQ(runCommand("unzip -p " + shellQuoted(pathJoin(dest, "out")) + " word/document.xml", &xml), 0);
            text = std::regex_replace(xml, std::regex("<[^>]*>"), "");
        }
        EXPECT_NE(text.find("Before the parts"), std::string::npos);
        EXPECT_NE(text.find("After the parts"), std::string::npos) << "the text after the parts";
        removeAll(dest);
    }
}

namespace {

// Whether the page image shows the crafted pages' marker: the blue square, and the dark pixels of
// the line of text (at 144 dpi, two pixels a point, rows from the top).
void expectTheMarker(const Image& image) {
    ASSERT_GE(bytesPerPixel(image.format), 3);
    const size_t bytes = static_cast<size_t>(bytesPerPixel(image.format));
    const int x = static_cast<int>(2 * kCraftedSquare.midX()), y = static_cast<int>(2 * (792 - kCraftedSquare.midY()));
    const std::uint8_t* square = image.row(y) + static_cast<size_t>(x) * bytes;
    EXPECT_TRUE(square[0] < 40 && square[1] < 40 && square[2] > 200) << "the blue square";
    int dark = 0;
    for (int row = 2 * (792 - 734); row < 2 * (792 - 716); ++row)
        for (int col = 144; col < 600; ++col) dark += image.row(row)[static_cast<size_t>(col) * bytes] < 100;
    EXPECT_GT(dark, 500) << "the line of text";
}

// Converts `pdf` (written as `name`.pdf) into every format in a folder of its own, printing each
// run's status, memory and time, and hands each run to `check`; the files are removed after.
template <typename Check>
void convertInEveryFormat(const char* name, const std::string& pdf, const Check& check) {
    const std::string input = writeTemp(std::string(name) + ".pdf", pdf);
    for (const char* format : kFormats) {
        SCOPED_TRACE(std::string(name) + " as " + format);
        const std::string dest = freshFolder(std::string(name) + "-" + format);
        const std::string out = pathJoin(dest, "out");
        const LimitedRun run = runLimited({"-i", input, "-o", out, "-f", format});
        std::printf("%s %s: status %d, %ld MB, %.1f s\n", name, format, run.status, run.peakKilobytes / 1024,
                    run.seconds);
        check(format, out, run);
        removeAll(dest);
    }
    removeFile(input);
}

}  // namespace

// Pages that nest without a cycle far past what a real page does, each beside a line of text and a
// square: forms inside forms (with a soft mask each, as translucent groups, and plain), a soft mask
// whose group sets the next soft mask, a tiling pattern whose cell paints with the pattern itself,
// and one shading of 20,000 patches each over the page. Every output keeps to the same bound of
// nesting (32 levels), draws the rest of the page, text and square included, and says what it left
// out (status 3). The page image gave up the whole page: 1.67 GB and a stack overflow, or its time
// limit. A page 30,000 levels down its page tree, or whose chain of parents runs in a cycle, is an
// ordinary page once found: the page image draws it whole as the other outputs convert it.
TEST(CommandLineHostile, WhatIsNestedPastItsBoundIsLeftOutOfThePageAndTheRestConverted) {
#if defined(KX_TEST_UNDER_ASAN)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
    struct Case {
        const char* name;
        std::string pdf;
        const char* leftOut;  // what the page image says it left out; null: nothing
    };
    const Case cases[] = {
        {"300-nested-forms-with-soft-masks", nestedFormsWithSoftMasks(300), "nested deeper than the 32 levels"},
        {"400-nested-translucent-groups", nestedTranslucentGroups(400), "nested deeper than the 32 levels"},
        {"20000-nested-forms", nestedForms(20000), "nested deeper than the 32 levels"},
        {"3000-deep-soft-mask-chain", softMaskChain(3000), "nested deeper than the 32 levels"},
        // MuPDF refuses the cell's use of its own pattern as a cycle, as the other outputs do: nothing
        // is nested past the bound, and nothing is left out.
        {"pattern-cell-paints-with-itself", patternCellPaintsWithItself(), nullptr},
        {"20000-coons-patches", coonsPatchesOverThePage(20000), "past the drawing budget of a picture"},
        // An ordinary page once found: every output, the page image too, converts it whole.
        {"page-30000-levels-down-its-tree", pageDeepInItsTree(30000), nullptr},
        {"page-whose-parents-run-in-a-cycle", pageWhoseParentsRunInACycle(), nullptr},
    };
    for (const Case& c : cases)
        convertInEveryFormat(c.name, c.pdf, [&](const char* format, const std::string& out, const LimitedRun& run) {
            EXPECT_EQ(run.errors.find("Conversion Page Failed"), std::string::npos) << run.errors;
            if (run.status == 3) {
                EXPECT_NE(run.errors.find("Conversion Page Incomplete: \"Left out of page 1: "), std::string::npos)
                    << run.errors;
            } else {
                EXPECT_EQ(run.status, 0) << run.errors;
            }
            EXPECT_LT(run.peakKilobytes, kMostResidentKB);
            EXPECT_LT(run.seconds, kMostSeconds);
            if (std::string(format) == "png") {
                if (c.leftOut) {
                    EXPECT_EQ(run.status, 3);
                    EXPECT_NE(run.errors.find(c.leftOut), std::string::npos) << run.errors;
                } else {
                    EXPECT_EQ(run.status, 0) << run.errors;
                }
                ImageRef image = readImageFile(pathJoin(out, "IMG_00001.png"));
                ASSERT_TRUE(image);
                expectTheMarker(*image);
            } else if (std::string(format) == "txt") {
                EXPECT_NE(readFile(out).value_or("").find(kCraftedMarkerText), std::string::npos);
            }
        });
}

// Content that decodes to gigabytes from a few megabytes of file: 1,100 parts of 8 MB of deflated
// blanks each (8.8 GB read in every office format for a minute and more, nothing said), and a
// JBIG2 part whose page is 200,000 pixels square (decoded whole before its first byte, 5 GB). Every
// output reads a page's content to its bound and no further, leaves a stream that decodes past
// its bound unread, says what it left out (status 3) and keeps the rest of the page, within
// seconds.
TEST(CommandLineHostile, ContentThatDecodesPastItsBoundsIsLeftOutAndSaidWithinSeconds) {
#if defined(KX_TEST_UNDER_ASAN)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
    struct Case {
        const char* name;
        std::string pdf;
        const char* leftOut;
    };
    const Case cases[] = {
        {"1100-parts-of-deflated-blanks", manyPartsOfDeflatedBlanks(1100, 8'000'000),
         "content past the 536,870,912 bytes a page reads of its content"},
        {"a-jbig2-part-of-five-gigabytes", contentOfAHugeJBIG2Page(200'000),
         "streams that decode past the 201,326,592 bytes a stream may decode to"},
    };
    for (const Case& c : cases)
        convertInEveryFormat(c.name, c.pdf, [&](const char* format, const std::string& out, const LimitedRun& run) {
            EXPECT_EQ(run.status, 3) << run.errors;
            EXPECT_NE(run.errors.find("Conversion Page Incomplete: \"Left out of page 1: "), std::string::npos)
                << run.errors;
            if (std::string(format) != "png") {
                EXPECT_NE(run.errors.find(c.leftOut), std::string::npos) << run.errors;
            }
            EXPECT_LT(run.peakKilobytes, kMostResidentKB);
            EXPECT_LT(run.seconds, kMostSeconds);
            if (std::string(format) == "txt") {
                EXPECT_NE(readFile(out).value_or("").find(kCraftedMarkerText), std::string::npos);
            }
        });
}
