// The KXDocuvane program writing page images of sheets whose bitmap would not fit in the budget of
// a bitmap held whole: each is drawn a band of rows at a time and each band written as it is drawn,
// in a process whose address space is held to 1 GiB, within a few hundred megabytes; a page larger
// than a PDF page may be fails, saying why.

#include <gtest/gtest.h>

#include <string>

#include "CommandLineHarness.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

using namespace kx;
using namespace kx::test;

namespace {

// One page of the given size in points: a blue field over most of it, a diagonal line, a line of
// text and a red square near each corner.
std::string sheet(int width, int height) {
    PDFBuilder b;
    const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::string content = format("0.2 0.4 0.8 rg 50 50 %d %d re f 0 G 4 w 100 100 m %d %d l S ", width - 100,
                                 height / 3, width - 100, height - 100);
    content += format("BT /F1 96 Tf 200 %d Td (A large sheet) Tj ET 1 0 0 rg ", height - 300);
    for (const auto& [x, y] : {std::pair{10, 10}, {width - 40, 10}, {10, height - 40}, {width - 40, height - 40}})
        content += format("%d %d 30 30 re f ", x, y);
    b.addPage(content, "<< /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
              format("/MediaBox [0 0 %d %d]", width, height));
    return b.build();
}

// The width and height a PNG file's header gives; -1 when it is no PNG.
std::pair<long, long> pngSize(const std::string& path) {
    const std::string d = readFile(path).value_or("");
    if (d.size() < 24 || d.compare(1, 3, "PNG") != 0) return {-1, -1};
    auto word = [&](size_t i) {
        long v = 0;
        for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(d[i + k]);
        return v;
    };
    return {word(16), word(20)};
}

}  // namespace

// A sheet of 14,400 x 4,700 points is 28,800 x 9,400 pixels at the program's 144 dpi: 812 MB as a
// bitmap, more than the budget of one (the page failed with "Context not created!"). Every format
// writes it, each with a peak far below what the bitmap alone would take; the PNG has the page's
// size.
TEST(CommandLinePageImages, ASheetPastTheBitmapBudgetIsWrittenABandAtATime) {
#if defined(KX_TEST_UNDER_ASAN)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
    const std::string input = writeTemp("cli-large-sheet.pdf", sheet(14400, 4700));
    for (const char* type : {"png", "jpg", "gif", "tiff", "tga", "jp2"}) {
        SCOPED_TRACE(type);
        const std::string dest = pathJoin(freshFolder(std::string("large-sheet-") + type), "out");
        const LimitedRun r = runLimited({"-i", input, "-o", dest, "-f", type});
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_LT(r.peakKilobytes, 300 * 1024) << r.errors;
        const std::string image = pathJoin(dest, std::string("IMG_00001.") + type);
        ASSERT_TRUE(fileExists(image)) << r.errors;
        EXPECT_GT(readFile(image).value_or("").size(), 10000u);
        if (std::string(type) == "png") {
            EXPECT_EQ(pngSize(image), (std::pair<long, long>{28800, 9400}));
        }
        removeAll(dest);
    }
}

// A page box of a million points would be drawn and written for days at any resolution: a page
// larger than a PDF page may be fails at once, the reason on standard error.
TEST(CommandLinePageImages, APageLargerThanAPDFPageFailsSayingWhy) {
    const std::string input = writeTemp("cli-huge-page-box.pdf", sheet(1000000, 800));
    const std::string dest = pathJoin(freshFolder("huge-page-box"), "out");
    const LimitedRun r = runLimited({"-i", input, "-o", dest, "-f", "png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("Context not created!"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("Conversion Page Failed: \"Can't convert the PDF Page.(1)\" (the page is 1000000 x 800 "
                            "points; a PDF page is at most 14400 points a side)"),
              std::string::npos)
        << r.errors;
}
