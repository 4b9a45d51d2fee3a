// Writing an image a band of rows at a time: the file is the one the whole image gives, byte for
// byte, in every format; GIF's palette is giflib's own quantiser's; JPEG 2000 beyond its whole-image
// size is tiled without changing a pixel; a writer holds a band, not the image; sizes a format cannot
// hold are refused before anything is written, saying why.

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/ImageDecoding.h"
#include "platform/image/ImageWriter.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

// An RGB image with what page images hold: flat white, flat colour, a gradient, thin lines and a
// noisy patch (many colours, so that GIF's palette has to choose).
std::shared_ptr<Image> pageLikeImage(int width, int height) {
    auto image = Image::make(width, height, PixelFormat::RGB8);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image->row(y) + 3 * static_cast<size_t>(x);
            noise = noise * 1664525u + 1013904223u;
            if (y < height / 4) {
                p[0] = p[1] = p[2] = 255;
            } else if (y < height / 2) {
                p[0] = static_cast<std::uint8_t>(x * 255 / width), p[1] = 40, p[2] = static_cast<std::uint8_t>(y);
            } else if (x % 9 == 0) {
                p[0] = p[1] = p[2] = 0;
            } else if (x < width / 2) {
                p[0] = 20, p[1] = 90, p[2] = 200;
            } else {
                p[0] = static_cast<std::uint8_t>(noise >> 24), p[1] = static_cast<std::uint8_t>(noise >> 16),
                p[2] = static_cast<std::uint8_t>(noise >> 8);
            }
        }
    return image;
}

// Writes the image through a row writer in uneven bands (1, 7, 13, ... rows); false when any step
// fails.
bool writeInBands(const Image& image, const std::string& path, ImageFileType type, const ImageWriteOptions& options) {
    ImageWriteStatus status;
    std::string why;
    auto writer = ImageRowWriter::open(path, type, image.width, image.height, options, &status, &why);
    if (!writer) return false;
    for (int pass = 0; pass < writer->passes(); ++pass) {
        int band = 1;
        for (int top = 0; top < image.height; top += band, band += 6) {
            const int count = std::min(band, image.height - top);
            if (!writer->writeRows(image.row(top), image.stride(), count)) return false;
        }
        if (!writer->endPass()) return false;
    }
    return true;
}

struct FormatCase {
    const char* name;
    ImageFileType type;
};

const FormatCase kFormats[] = {
    {"PNG", ImageFileType::PNG}, {"JPEG", ImageFileType::JPEG}, {"BMP", ImageFileType::BMP},
    {"GIF", ImageFileType::GIF}, {"TIFF", ImageFileType::TIFF}, {"TGA", ImageFileType::TGA},
    {"JPEG2000", ImageFileType::JPEG2000},
};

// A line of the process's memory status, in bytes: "VmHWM:" the most it has held since the peak
// was last reset (resetResidentPeak), "VmRSS:" what it holds now; nullopt where the status has none.
std::optional<std::int64_t> residentBytes(const char* field) {
    const std::string status = readFile("/proc/self/status").value_or("");
    const size_t at = status.find(field);
    if (at == std::string::npos) return std::nullopt;
    return std::atoll(status.c_str() + at + std::strlen(field)) * 1024;
}

bool resetResidentPeak() { return writeFile("/proc/self/clear_refs", "5"); }

}  // namespace

TEST(ImageRowWriter, BandsMakeTheFileTheWholeImageMakes) {
    auto image = pageLikeImage(203, 97);
    const ImageWriteOptions options{150, 150, 0.8f};
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        const std::string whole = pathJoin(test::tempDir(), std::string("whole-") + c.name);
        const std::string banded = pathJoin(test::tempDir(), std::string("banded-") + c.name);
        ASSERT_EQ(writeImageFile(*image, whole, c.type, options), ImageWriteStatus::Written);
        ASSERT_TRUE(writeInBands(*image, banded, c.type, options));
        const std::optional<std::string> a = readFile(whole), b = readFile(banded);
        ASSERT_TRUE(a && b);
        EXPECT_GT(a->size(), 100u);
        EXPECT_TRUE(*a == *b) << a->size() << " bytes whole, " << b->size() << " in bands";
    }
}

// The palette and each pixel's index are those GifQuantizeBuffer gives for the whole image, which
// the writer no longer calls (it would need every pixel at once).
TEST(ImageRowWriter, GIFColoursAreGiflibsQuantiser) {
    struct Case {
        const char* name;
        int width, height;
    } cases[] = {{"page-like", 203, 97}, {"one pixel", 1, 1}, {"one row", 300, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = pageLikeImage(c.width, c.height);
        const size_t n = static_cast<size_t>(c.width) * static_cast<size_t>(c.height);
        std::vector<GifByteType> red(n), green(n), blue(n), indices(n);
        for (size_t i = 0; i < n; ++i) {
            red[i] = image->pixels[3 * i];
            green[i] = image->pixels[3 * i + 1];
            blue[i] = image->pixels[3 * i + 2];
        }
        int colours = 256;
        std::vector<GifColorType> palette(256);
        ASSERT_EQ(GifQuantizeBuffer(static_cast<unsigned>(c.width), static_cast<unsigned>(c.height), &colours, red.data(),
                                    green.data(), blue.data(), indices.data(), palette.data()),
                  GIF_OK);

        const std::string path = pathJoin(test::tempDir(), std::string("quantised-") + c.name + ".gif");
        ASSERT_TRUE(writeInBands(*image, path, ImageFileType::GIF, {}));
        int error = 0;
        GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
        ASSERT_TRUE(gif);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        ASSERT_TRUE(gif->SColorMap);
        ASSERT_EQ(gif->ImageCount, 1);
        const GifByteType* written = gif->SavedImages[0].RasterBits;
        size_t differentIndices = 0, differentColours = 0;
        for (size_t i = 0; i < n; ++i) differentIndices += written[i] != indices[i];
        for (int k = 0; k < colours; ++k) {
            const GifColorType& ours = gif->SColorMap->Colors[k];
            differentColours += ours.Red != palette[static_cast<size_t>(k)].Red ||
                                ours.Green != palette[static_cast<size_t>(k)].Green ||
                                ours.Blue != palette[static_cast<size_t>(k)].Blue;
        }
        EXPECT_EQ(differentIndices, 0u);
        EXPECT_EQ(differentColours, 0u) << "of " << colours;
        DGifCloseFile(gif, &error);
    }
}

// A writer holds a band of rows, not the image: a page image of 3000 x 6000 pixels (54 MB of RGB
// samples, 72 MB as a bitmap with alpha) is written from one band of 64 rows, given again and again,
// in every format, and the process's memory grows by a small part of what the whole image would take
// (JPEG 2000 holds a row of its tiles).
TEST(ImageRowWriter, AnImageIsWrittenInTheMemoryOfABandNotOfTheWholeImage) {
    constexpr int kWidth = 3000, kHeight = 6000, kBandRows = 64;
    const std::int64_t whole = std::int64_t{kWidth} * kHeight * 3;
    if (!resetResidentPeak() || !residentBytes("VmHWM:")) GTEST_SKIP() << "the resident peak cannot be reset here";
    auto band = pageLikeImage(kWidth, kBandRows);
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        const std::string path = pathJoin(test::tempDir(), std::string("large-") + c.name);
        ASSERT_TRUE(resetResidentPeak());
        const std::int64_t before = residentBytes("VmRSS:").value_or(0);
        {
            ImageWriteStatus status;
            std::string why;
            auto writer = ImageRowWriter::open(path, c.type, kWidth, kHeight, {}, &status, &why);
            ASSERT_TRUE(writer) << why;
            for (int pass = 0; pass < writer->passes(); ++pass) {
                for (int top = 0; top < kHeight; top += kBandRows)
                    ASSERT_TRUE(writer->writeRows(band->pixels.data(), band->stride(), std::min(kBandRows, kHeight - top)));
                ASSERT_TRUE(writer->endPass()) << writer->why();
            }
        }
        const std::int64_t grown = residentBytes("VmHWM:").value_or(0) - before;
        EXPECT_LT(grown, whole / 4) << grown / (1024 * 1024) << " MB held to write an image of "
                                    << whole / (1024 * 1024) << " MB";
        EXPECT_GT(fileSize(path).value_or(0), 0u);
        removeFile(path);
    }
}

// Past its whole-image size JPEG 2000 is coded in tiles (whole tiles, and cut ones at the right and
// bottom edges); the pixels read back are the image's own.
TEST(ImageRowWriter, JPEG2000InTilesKeepsEveryPixel) {
    auto image = pageLikeImage(2 * kJPEG2000TileSide + 77, kJPEG2000TileSide + 31);
    ImageWriteOptions options;
    options.jpeg2000WholePixels = 1000;
    const std::string tiled = pathJoin(test::tempDir(), "tiled.jp2");
    ASSERT_TRUE(writeInBands(*image, tiled, ImageFileType::JPEG2000, options));
    ImageRef back = readImageFile(tiled);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width, image->width);
    ASSERT_EQ(back->height, image->height);
    ASSERT_EQ(back->format, PixelFormat::RGB8);
    EXPECT_TRUE(back->pixels == image->pixels);

    const std::string whole = pathJoin(test::tempDir(), "untiled.jp2");
    ASSERT_EQ(writeImageFile(*image, whole, ImageFileType::JPEG2000), ImageWriteStatus::Written);
    EXPECT_NE(readFile(whole), readFile(tiled)) << "the coding is not the same";
}

// Sizes beyond what a format holds are refused at once, with the reason, and nothing is left; a
// writer dropped before its last pass ends takes its file away.
TEST(ImageRowWriter, SizesAFormatCannotHoldAreRefusedSayingWhy) {
    struct Case {
        const char* name;
        ImageFileType type;
        int width, height;
        const char* said;
    } cases[] = {
        {"JPEG", ImageFileType::JPEG, 65501, 10, "a JPEG image holds at most 65500 pixels a side"},
        {"GIF", ImageFileType::GIF, 10, 65536, "a GIF image holds at most 65535 pixels a side"},
        {"TGA", ImageFileType::TGA, 65536, 10, "a TGA image holds at most 65535 pixels a side"},
        {"BMP", ImageFileType::BMP, 40000, 40000, "a BMP file holds at most 4 GB; 40000 x 40000 pixels take 4.8 GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = pathJoin(test::tempDir(), std::string("refused-") + c.name);
        ImageWriteStatus status = ImageWriteStatus::Written;
        std::string why;
        EXPECT_FALSE(ImageRowWriter::open(path, c.type, c.width, c.height, {}, &status, &why));
        EXPECT_EQ(status, ImageWriteStatus::CannotEncode);
        EXPECT_EQ(why.rfind(c.said, 0), 0u) << why;
        EXPECT_FALSE(fileExists(path));
    }

    const std::string path = pathJoin(test::tempDir(), "unfinished.png");
    auto image = pageLikeImage(20, 20);
    {
        ImageWriteStatus status;
        std::string why;
        auto writer = ImageRowWriter::open(path, ImageFileType::PNG, 20, 20, {}, &status, &why);
        ASSERT_TRUE(writer);
        EXPECT_TRUE(writer->writeRows(image->row(0), image->stride(), 10));
        EXPECT_FALSE(writer->endPass()) << "half the rows";
        EXPECT_TRUE(fileExists(path));
    }
    EXPECT_FALSE(fileExists(path));
}
