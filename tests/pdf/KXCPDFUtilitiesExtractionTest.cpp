// The application's older copy of the image extraction: where it parts from the engine's.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pdf/KXCPDFUtilities.h"
#include "pdf/xobject/ImageTestSupport.h"
#include "platform/FileSystem.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

using namespace kx;
using kx::test::bytes;
using kx::test::PDFBuilder;

TEST(KXCPDFUtilities, TheOlderExtractionMasksRawImagesOnlyAndKeepsTheCodecsFormats) {
    // 16 x 8 red, as JPEG and JPEG 2000.
    std::vector<std::uint8_t> red;
    for (int i = 0; i < 16 * 8; ++i) red.insert(red.end(), {255, 0, 0});
    struct Case {
        const char* name;
        // Adds what the image needs and returns its dictionary entries.
        std::function<std::string(PDFBuilder&)> dict;
        std::string data;
        bool withResources;       // the page's colour spaces given
        ImageFileType written;    // Unknown: nothing written
        std::vector<int> pixel0;  // the first pixel, RGBA
    };
    const std::string jpeg = test::encodeJPEG(red, 16, 8, 3, 100);
    const Case cases[] = {
        {"raw and unmasked: JPEG", [](PDFBuilder&) { return std::string("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB"); },
         bytes({0, 0, 255, 0, 0, 255}), false, ImageFileType::JPEG, {0, 0, 255, 255}},
        // The canvas is the mask's size: one pixel for a 2 x 1 image under a 1 x 1 mask.
        {"raw under a soft mask: PNG of the mask's size",
         [](PDFBuilder& b) {
             int smask = b.addStream("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", bytes({255}));
             return "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask " + std::to_string(smask) + " 0 R";
         },
         bytes({0, 255, 0, 0, 255, 0}), false, ImageFileType::PNG, {0, 255, 0, 255}},
        {"raw with a colour key: PNG, the keyed pixel clear",
         [](PDFBuilder&) { return std::string("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Mask [0 10]"); },
         bytes({5}), false, ImageFileType::PNG, {5, 5, 5, 0}},
        {"JPEG under a soft mask stays an unmasked JPEG",
         [](PDFBuilder& b) {
             int smask = b.addStream("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", bytes({0}));
             return "/Width 16 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode /SMask " +
                    std::to_string(smask) + " 0 R";
         },
         jpeg, false, ImageFileType::JPEG, {255, 0, 0, 255}},
        {"JPEG read without its decode array",
         [](PDFBuilder&) { return std::string("/Width 16 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode /Decode [1 0 1 0 1 0]"); },
         jpeg, false, ImageFileType::JPEG, {255, 0, 0, 255}},
        {"JPEG 2000 stays JPEG 2000",
         [](PDFBuilder&) { return std::string("/Width 16 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /JPXDecode"); },
         test::encodeJPEG2000(red, 16, 8, 3), false, ImageFileType::JPEG2000, {255, 0, 0, 255}},
        {"a colour space named in the resources", [](PDFBuilder&) { return std::string("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /CS0"); },
         bytes({0}), true, ImageFileType::JPEG, {0, 0, 0, 255}},
        {"without the resources a named colour space is none",
         [](PDFBuilder&) { return std::string("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /CS0"); }, bytes({0}),
         false, ImageFileType::Unknown, {}},
        {"no colour space", [](PDFBuilder&) { return std::string("/Width 1 /Height 1 /BitsPerComponent 8"); }, bytes({0}),
         false, ImageFileType::Unknown, {}},
        {"a stencil mask (no colour space)",
         [](PDFBuilder&) { return std::string("/Width 1 /Height 1 /BitsPerComponent 1 /ImageMask true"); }, bytes({0}),
         false, ImageFileType::Unknown, {}},
        {"undecodable JPEG", [](PDFBuilder&) { return std::string("/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode"); },
         std::string("\xFF\xD8\xFF\xE0 not a JPEG", 16), false, ImageFileType::Unknown, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTemporaryRoot root;
        PDFBuilder b;
        int image = b.addStream("/Type /XObject /Subtype /Image " + c.dict(b), c.data);
        b.addPage("", "<< /XObject << /Im0 " + std::to_string(image) + " 0 R >> /ColorSpace << /CS0 /DeviceGray >> >>");
        auto doc = PDFDocument::openFromMemory(b.build());
        ASSERT_TRUE(doc);
        PDFObject resources = doc->page(1)->resources();
        PDFObject stream = resources.dictGet("XObject").dictGet("Im0");
        const std::string path = pathJoin(temporaryRoot(), "out/image.file");
        const bool written = c.withResources
                                 ? KXCPDFUtilities::extractPDFStream(stream, resources.dictGet("ColorSpace"), path, 0.92f)
                                 : KXCPDFUtilities::extractPDFStreamToFile(stream, path, 0.92f);
        EXPECT_EQ(written, c.written != ImageFileType::Unknown);
        EXPECT_EQ(test::countTempFiles("SMask"), 0u) << "a mask file is removed after use";
        if (!written) {
            EXPECT_FALSE(fileExists(path));
            continue;
        }
        EXPECT_EQ(detectImageType(readFile(path).value_or("")), c.written);
        const std::vector<int> pixels = test::rgbaPixels(path);
        ASSERT_GE(pixels.size(), 4u);
        EXPECT_LE(test::maxDifference({pixels.begin(), pixels.begin() + 4}, c.pixel0), 8);
        if (c.written == ImageFileType::PNG && c.data.size() == 6) {
            EXPECT_EQ(pixels.size(), 4u) << "the mask's size";
        }
    }
}

TEST(KXCPDFUtilities, TheOlderMaskingCanvasIsTheMasksSize) {
    ImageRef image = Image::withPixels(2, 2, PixelFormat::RGB8, std::vector<std::uint8_t>(12, 200));
    ImageRef mask = Image::withPixels(1, 1, PixelFormat::Gray8, {128});
    ImageRef masked = KXCPDFUtilities::maskCGImage(image, mask, AffineTransform::identity());
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->width, 1);
    EXPECT_EQ(masked->height, 1);
    EXPECT_EQ(std::vector<int>(masked->pixels.begin(), masked->pixels.end()), (std::vector<int>{200, 200, 200, 128}));
    ImageRef unmasked = KXCPDFUtilities::maskCGImage(image, nullptr, AffineTransform::identity());
    ASSERT_TRUE(unmasked);
    EXPECT_EQ(unmasked->width, 2);
    EXPECT_EQ(unmasked->format, PixelFormat::RGBA8);
    EXPECT_FALSE(KXCPDFUtilities::maskCGImage(nullptr, mask, AffineTransform::identity()));
}
