// Images of generated pages reach the delegate as files holding exactly the right pixels: every
// bit depth, colour space, codec and mask, compared pixel by pixel with what the page shows.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <lcms2.h>

#include "pdf/KXPDFUtilities.h"
#include "pdf/xobject/ImageTestSupport.h"
#include "platform/FileSystem.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

using namespace kx;
using kx::test::bytes;
using kx::test::PDFBuilder;

namespace {

// A gray profile with a linear tone curve: 50 % gray is shown as sRGB 188, not 128.
std::string linearGrayProfile() {
    // A gamma of 1.0 makes the curve linear, so the samples are taken as linear light. The sRGB
    // curve added on output is what moves the value, and the ICCBased case allows 1 of rounding.
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    cmsUInt32Number size = 0;
    // The first call has no buffer and only reports the size of the serialised profile. The second
    // call writes into a string of exactly that size.
    cmsSaveProfileToMem(p, nullptr, &size);
    std::string data(size, '\0');
    cmsSaveProfileToMem(p, data.data(), &size);
    // Once serialised, the profile and the curve are released. Only the returned bytes are used,
    // as the ICCBased case's profile stream.
    cmsCloseProfile(p);
    cmsFreeToneCurve(linear);
    return data;
}

// Two halves of a 16 × 8 picture in two colours (interleaved samples of `comps` components).
std::vector<std::uint8_t> halves(const std::vector<int>& left, const std::vector<int>& right) {
    // Rows are stored one after another with the components interleaved. In each of the 8 rows,
    // columns 0 to 7 take `left` and columns 8 to 15 take `right`. The result holds 128 times the
    // component count (384 bytes for RGB), and the two colours meet between columns 7 and 8.
    std::vector<std::uint8_t> v;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c : (x < 8 ? left : right)) v.push_back(static_cast<std::uint8_t>(c));
    return v;
}

// Runs of four pixels alternate along a row, and the pattern shifts by one run on each row: (0,0)
// is black, (4,0) white, (0,1) white, (4,1) black.
bool checkerBlack(int x, int y) { return ((x / 4) + y) % 2 == 0; }

// Expected RGBA of a bilevel picture: black where set, white elsewhere.
std::vector<int> bilevelRGBA(const test::Bilevel& b) {
    // Pixels go row by row, four values each, with alpha always 255. This is the order
    // `rgbaPixels` gives for a decoded file, so the two compare directly.
    std::vector<int> v;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            int g = b.black(x, y) ? 0 : 255;
            v.insert(v.end(), {g, g, g, 255});
        }
    return v;
}

// One pixel to check in a lossy image, at column x and row y counted from the top of the written
// file.
struct Probe {
    int x, y;
    std::vector<int> rgba;
};

// One row of the table: the image's dictionary and stream bytes, the pixels the written file must
// hold, and the kind and name that file must have.
struct ImageCase {
    const char* name;
    // Adds what the image needs and returns its dictionary entries (without Length).
    std::function<std::string(PDFBuilder&)> dict;
    // The stream's bytes as stored, already encoded for whatever filter the dictionary names.
    std::string data;
    std::vector<int> rgba;       // every pixel, or
    std::vector<Probe> probes = {};  // a few pixels (lossy codecs)
    // The largest difference allowed on any channel of any compared pixel, as measured by
    // maxDifference.
    int tolerance = 0;
    // The format detected from the file's bytes. It also sets the extension: "jpeg" for JPEG and
    // "png" for everything else.
    ImageFileType fileType = ImageFileType::PNG;
    // How the file's name must begin. Stencil, soft-masked, explicitly masked and colour-keyed
    // images are expected under "IMG_Masked_".
    std::string prefix = "IMG_";
    std::string paint = "";  // content before the image is drawn (a fill colour for stencils)
};

// Wraps fixed entries for cases that need no other object. The lambda captures the entries by
// value, so it outlives the argument.
std::function<std::string(PDFBuilder&)> plain(std::string entries) {
    return [entries](PDFBuilder&) { return entries; };
}

}  // namespace

// Each case builds a one-page document that paints the image once, then runs the pages and checks
// the single report: its CTM, name, file type, extension and prefix, and then every pixel or the
// probes.
TEST(ImageExtraction, EveryDepthColourSpaceCodecAndMaskGivesTheRightPixels) {
    // One 16 × 4 checker serves both the CCITT and the JBIG2 cases, so the two codecs are held to
    // the same expected pixels.
    const test::Bilevel fax = test::makeBilevel(16, 4, checkerBlack);
    auto rgbHalves = halves({255, 0, 0}, {0, 0, 255});
    auto grayHalves = halves({40}, {220});
    // The left half carries no ink and the right half full cyan. The halves should therefore come
    // out white and the same cyan as the 8-bit CMYK case, (0, 173, 239).
    auto cmykHalves = halves({0, 0, 0, 0}, {255, 0, 0, 0});
    // Eight RGB triples form a 4 × 2 picture that goes losslessly through JPEG 2000, so the
    // expected pixels are exactly these samples with alpha 255.
    std::vector<std::uint8_t> jpxSamples = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30,
                                            1, 2, 3, 250, 240, 230, 0, 0, 0, 255, 255, 255};
    std::vector<int> jpxRGBA;
    for (size_t i = 0; i < jpxSamples.size(); i += 3) jpxRGBA.insert(jpxRGBA.end(), {jpxSamples[i], jpxSamples[i + 1], jpxSamples[i + 2], 255});
    // The probes sit at columns 2 and 13, away from columns 7 and 8 where JPEG blends the two
    // colours. The cases allow 24 for the remaining ringing.
    const std::vector<Probe> rgbProbes = {{2, 3, {255, 0, 0, 255}}, {13, 4, {0, 0, 255, 255}}};
    const std::vector<Probe> cmykProbes = {{2, 3, {255, 255, 255, 255}}, {13, 4, {0, 173, 239, 255}}};

    // Each row starts on a new byte, and samples are scaled to 0–255 by their depth. 1-bit 0xA0
    // gives 1010 (white, black, white, black) and 0x50 gives 0101. 2-bit 0x1B is 00 01 10 11,
    // which gives 0, 85, 170, 255. 4-bit 0x0F 0x80 is 0, 15, 8, 0, which gives 0, 255, 136, 0.
    // 16-bit 0x8000 keeps its high byte, 128. Indexed 0x18 is 00 01 10: red, green, blue. The
    // colour key [0 10] keys G and B at 0, so (5,0,0) is hidden and (5,1,0) shown.
    std::vector<ImageCase> cases = {
        {"1-bit gray", plain("/Width 4 /Height 2 /BitsPerComponent 1 /ColorSpace /DeviceGray"), bytes({0xA0, 0x50}),
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255,
          0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"1-bit gray inverted by Decode", plain("/Width 4 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray /Decode [1 0]"),
         bytes({0xA0}), {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"2-bit gray", plain("/Width 4 /Height 1 /BitsPerComponent 2 /ColorSpace /DeviceGray"), bytes({0x1B}),
         {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
        {"4-bit gray", plain("/Width 4 /Height 1 /BitsPerComponent 4 /ColorSpace /DeviceGray"), bytes({0x0F, 0x80}),
         {0, 0, 0, 255, 255, 255, 255, 255, 136, 136, 136, 255, 0, 0, 0, 255}},
        {"8-bit gray", plain("/Width 4 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray"), bytes({0, 64, 128, 255}),
         {0, 0, 0, 255, 64, 64, 64, 255, 128, 128, 128, 255, 255, 255, 255, 255}},
        {"16-bit gray", plain("/Width 2 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceGray"), bytes({0x80, 0x00, 0xFF, 0xFF}),
         {128, 128, 128, 255, 255, 255, 255, 255}},
        {"8-bit RGB", plain("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB"), bytes({255, 0, 0, 0, 0, 255}),
         {255, 0, 0, 255, 0, 0, 255, 255}},
        {"8-bit CMYK", plain("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceCMYK"), bytes({0, 0, 0, 0, 255, 0, 0, 0}),
         {255, 255, 255, 255, 0, 173, 239, 255}},
        {"Indexed 2-bit", plain("/Width 3 /Height 1 /BitsPerComponent 2 /ColorSpace [/Indexed /DeviceRGB 2 <FF000000FF000000FF>]"),
         bytes({0x18}), {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}},
        {"ICCBased through its profile",
         [](PDFBuilder& b) {
             // The profile stream declares one component and a DeviceGray alternate. The image
             // refers to it by object number, so it is added before the image dictionary is
             // written. Sample 128 comes out at 188 and 255 stays white.
             int icc = b.addStream("/N 1 /Alternate /DeviceGray", linearGrayProfile());
             return "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased " + std::to_string(icc) + " 0 R]";
         },
         bytes({128, 255}), {188, 188, 188, 255, 255, 255, 255, 255}, {}, 1},
        {"DCT RGB", plain("/Width 16 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode"),
         test::encodeJPEG(rgbHalves, 16, 8, 3, 100), {}, rgbProbes, 24, ImageFileType::JPEG},
        {"DCT gray", plain("/Width 16 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /DCTDecode"),
         test::encodeJPEG(grayHalves, 16, 8, 1, 100), {},
         {{2, 3, {40, 40, 40, 255}}, {13, 4, {220, 220, 220, 255}}}, 8, ImageFileType::JPEG},
        {"DCT CMYK", plain("/Width 16 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Filter /DCTDecode"),
         test::encodeJPEG(cmykHalves, 16, 8, 4, 100), {}, cmykProbes, 24, ImageFileType::JPEG},
        // A PDF's samples are the inks as stored, Adobe marker or not: stored inverted, only the
        // Decode array reads them back.
        {"DCT CMYK stored inverted behind an Adobe marker",
         plain("/Width 16 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Filter /DCTDecode"),
         test::encodeJPEG(cmykHalves, 16, 8, 4, 100, true), {}, {{2, 3, {0, 0, 0, 255}}, {13, 4, {34, 0, 0, 255}}}, 24,
         ImageFileType::JPEG},
        {"DCT CMYK stored inverted behind an Adobe marker, read back by Decode",
         plain("/Width 16 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Filter /DCTDecode "
               "/Decode [1 0 1 0 1 0 1 0]"),
         test::encodeJPEG(cmykHalves, 16, 8, 4, 100, true), {}, cmykProbes, 24, ImageFileType::JPEG},
        {"JPX codestream without depth or colour space", plain("/Width 4 /Height 2 /Filter /JPXDecode"),
         test::encodeJPEG2000(jpxSamples, 4, 2, 3), jpxRGBA},
        {"JPX file with a colour space", plain("/Width 4 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /JPXDecode"),
         test::encodeJPEG2000(jpxSamples, 4, 2, 3, true), jpxRGBA},
        {"CCITT Group 4",
         plain("/Width 16 /Height 4 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode "
               "/DecodeParms << /K -1 /Columns 16 /Rows 4 >>"),
         test::encodeCCITTG4(fax), bilevelRGBA(fax)},
        {"JBIG2", plain("/Width 16 /Height 4 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /JBIG2Decode"),
         test::encodeJBIG2(fax), bilevelRGBA(fax)},
        {"stencil mask in the fill colour", plain("/Width 4 /Height 1 /ImageMask true /BitsPerComponent 1"), bytes({0x50}),
         {0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0, 255, 0}, {}, 0, ImageFileType::PNG, "IMG_Masked_", "0 0 1 rg"},
        {"SMask as alpha",
         [](PDFBuilder& b) {
             // The soft mask's gray samples become the alpha of the image's pixels: 64 for the red
             // pixel and 255 for the green one.
             int smask = b.addStream("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", bytes({64, 255}));
             return "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask " + std::to_string(smask) + " 0 R";
         },
         bytes({255, 0, 0, 0, 255, 0}), {255, 0, 0, 64, 0, 255, 0, 255}, {}, 0, ImageFileType::PNG, "IMG_Masked_"},
        {"explicit mask hides where it is 1",
         [](PDFBuilder& b) {
             // The mask bits are 01 (0x40). The first pixel's 0 leaves it shown and the second
             // pixel's 1 hides it, so the alphas are 255 then 0.
             int mask = b.addStream("/Width 2 /Height 1 /ImageMask true /BitsPerComponent 1", bytes({0x40}));
             return "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask " + std::to_string(mask) + " 0 R";
         },
         bytes({255, 0, 0, 0, 255, 0}), {255, 0, 0, 255, 0, 255, 0, 0}, {}, 0, ImageFileType::PNG, "IMG_Masked_"},
        // An array is no soft mask: black stays black (read as a colour key of zeros, it went).
        {"SMask array masks nothing",
         plain("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask [0 0 0 0 0 0]"),
         bytes({0, 0, 0, 255, 0, 0}), {0, 0, 0, 255, 255, 0, 0, 255}, {}, 0, ImageFileType::PNG, "IMG_Masked_"},
        {"1-bit without a colour space reads as gray", plain("/Width 2 /Height 1 /BitsPerComponent 1"), bytes({0x80}),
         {255, 255, 255, 255, 0, 0, 0, 255}},
        {"8-bit without a colour space reads as RGB", plain("/Width 2 /Height 1 /BitsPerComponent 8"), bytes({1, 2, 3, 4, 5, 6}),
         {1, 2, 3, 255, 4, 5, 6, 255}},
        {"colour key shorter than the components keys the rest at 0",
         plain("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask [0 10]"), bytes({5, 0, 0, 5, 1, 0}),
         {5, 0, 0, 0, 5, 1, 0, 255}, {}, 0, ImageFileType::PNG, "IMG_Masked_"},
        {"colour key on raw samples",
         plain("/Width 4 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [1 0] /Mask [60 130]"),
         bytes({0, 64, 128, 255}), {255, 255, 255, 255, 191, 191, 191, 0, 127, 127, 127, 0, 0, 0, 0, 255}, {}, 0,
         ImageFileType::PNG, "IMG_Masked_"},
    };

    // Each case gets its own temporary root, so the name and file checks see only that case's
    // output.
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTemporaryRoot root;
        PDFBuilder b;
        // The dictionary callback runs first. It adds any stream the image refers to (a profile or
        // a mask) and returns the entries that name it.
        std::string entries = c.dict(b);
        int image = b.addStream("/Type /XObject /Subtype /Image " + entries, c.data);
        // The paint comes before the q so that a stencil picks up its fill colour. The cm maps the
        // image's unit square onto a 10 × 10 square, which the reported CTM must match.
        b.addPage(c.paint + " q 10 0 0 10 0 0 cm /Im0 Do Q",
                  "<< /XObject << /Im0 " + std::to_string(image) + " 0 R >> >>");
        auto run = test::runPages(b);
        ASSERT_EQ(run->recorder.images.size(), 1u);
        const test::ReportedImage& r = run->recorder.images[0];
        // A report without a path is an image that was not decoded, and every case in this table
        // must decode.
        ASSERT_FALSE(r.path.empty());
        EXPECT_EQ(r.ctm, (AffineTransform{10, 0, 0, 10, 0, 0}));
        EXPECT_EQ(r.objectID, "Im0");
        // The name says what the file holds.
        std::string data = readFile(r.path).value_or("");
        // readFile falls back to an empty string, so a missing file fails the type check instead
        // of stopping the loop.
        EXPECT_EQ(detectImageType(data), c.fileType);
        EXPECT_EQ(pathExtension(r.path), c.fileType == ImageFileType::JPEG ? "jpeg" : "png");
        // rfind from position 0 only tests whether the name begins with the prefix. The name is
        // printed when it does not.
        EXPECT_EQ(pathFileName(r.path).rfind(c.prefix, 0), 0u) << pathFileName(r.path);
        std::vector<int> got = test::rgbaPixels(r.path);
        // Lossless cases compare every pixel. Cases with probes leave `rgba` empty and take the
        // probe branch.
        if (!c.rgba.empty()) {
            EXPECT_LE(test::maxDifference(got, c.rgba), c.tolerance);
        } else {
            // The file is read again only for its width, which the probe offset needs.
            ImageRef img = readImageFile(r.path);
            ASSERT_TRUE(img);
            for (const Probe& p : c.probes) {
                // Pixels are stored row by row as RGBA. Probe (13, 4) in a 16-wide file starts at
                // (4 × 16 + 13) × 4 = 308.
                size_t at = (static_cast<size_t>(p.y) * img->width + p.x) * 4;
                // This bound is checked before the four values are sliced out, so a file smaller
                // than expected fails here rather than reading past the vector.
                ASSERT_LE(at + 4, got.size());
                EXPECT_LE(test::maxDifference({got.begin() + at, got.begin() + at + 4}, p.rgba), c.tolerance)
                    << "pixel " << p.x << "," << p.y;
            }
        }
    }
}

// An inline image with abbreviated keys takes its colour space, by name, from the page's resources
// and its data through the ASCIIHex filter.
TEST(ImageExtraction, InlineImagesAreDecodedWithTheResourcesColourSpaces) {
    ScopedTemporaryRoot root;
    PDFBuilder b;
    // Abbreviated keys, a named colour space from the resources, and an abbreviated filter.
    std::string content = "q 2 0 0 1 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /CS0 /F /AHx ID 00FF> EI Q";
    // The palette maps index 0 to green and index 1 to red. The hex data 00FF> gives indices 0 and
    // 255, and the expected pixels show index 255 painted with the last entry, red.
    b.addPage(content, "<< /ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <00FF00FF0000>] >> >>");
    auto run = test::runPages(b);
    ASSERT_EQ(run->recorder.images.size(), 1u);
    const test::ReportedImage& r = run->recorder.images[0];
    // An inline image has no resource name, so its reported ID begins with "EI-".
    EXPECT_EQ(r.objectID.rfind("EI-", 0), 0u);
    EXPECT_EQ(r.pixelSize, (Size{2, 1}));
    EXPECT_EQ(test::rgbaPixels(r.path), (std::vector<int>{0, 255, 0, 255, 255, 0, 0, 255}));
}

// Each case is a stream that cannot be decoded: a JPEG or JPEG 2000 that is only a header and
// text, a row of 5,000,000 gray samples, a missing depth, or a depth of 3.
TEST(ImageExtraction, ImagesThatCannotBeDecodedAreNotPlaced) {
    struct Case {
        const char* name;
        std::string entries;
        std::string data;
    } cases[] = {
        {"undecodable JPEG", "/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode",
         std::string("\xFF\xD8\xFF\xE0 this is not really a JPEG", 30)},
        {"undecodable JPEG 2000", "/Width 8 /Height 8 /Filter /JPXDecode", std::string("\xFF\x4F\xFF\x51 broken", 11)},
        {"a row beyond what a decode holds", "/Width 5000000 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "x"},
        {"no BitsPerComponent", "/Width 2 /Height 1 /ColorSpace /DeviceGray", "ab"},
        {"unsupported depth", "/Width 2 /Height 1 /BitsPerComponent 3 /ColorSpace /DeviceGray", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTemporaryRoot root;
        PDFBuilder b;
        // Only /Subtype is given, without /Type, and the stream is still taken as an image and
        // reported.
        int image = b.addStream("/Subtype /Image " + c.entries, c.data);
        b.addPage("/Im0 Do", "<< /XObject << /Im0 " + std::to_string(image) + " 0 R >> >>");
        auto run = test::runPages(b);
        // Reported, but without a file: the exporters place nothing.
        ASSERT_EQ(run->recorder.images.size(), 1u);
        EXPECT_TRUE(run->recorder.images[0].path.empty());
        // No partial file may be left: no file beginning "IMG_" exists in the case's temporary
        // root.
        EXPECT_EQ(test::countTempFiles("IMG_"), 0u);
    }
}

// An image beyond the decode budget is decoded reduced, by whole factors, as far as it keeps the
// pixels it is shown with at 600 dpi (and never beyond the budget); its samples are read as they
// inflate, so a few kilobytes that inflate to hundreds of megabytes cost the reduced image only.
// The budget is one of bytes: a grey image (a byte a pixel) is kept to three times the pixels of a
// colour one, so a full page scanned at 1200 dpi stays whole. What no reduction brings within the
// budget is marked so, with no file.
TEST(ImageExtraction, ImagesBeyondTheDecodeBudgetAreDecodedReduced) {
    // Zeros deflated twice stay small even for 18000 × 18000 one-bit pixels. They match the two
    // FlateDecode filters that the raw cases declare.
    const auto zeros = [](size_t n) { return test::deflate(test::deflate(std::string(n, '\0'))); };
    // 8200 x 8200 in colour, every sample 200: just beyond the budget, for the JPEG codec.
    const std::string jpeg = test::encodeJPEG(std::vector<std::uint8_t>(size_t(8200) * 8200 * 3, 200), 8200, 8200, 3, 90);
    // One-bit grey rows of zeros (black), `width` pixels wide.
    const auto blackRows = [&](size_t width, size_t height) { return zeros((width + 7) / 8 * height); };
    // Each case gives a dictionary and its data, the CTM they are painted with, and the size and
    // middle gray the written file must have.
    struct Case {
        const char* name;
        std::string entries;
        std::string data;
        std::string shown;  // the CTM the image is painted with
        int width, height;  // of the file; 0: refused as beyond the budget
        int gray;           // of its middle pixel
    } cases[] = {
        {"raw, shown small: down to 600 dpi of 100 points", "/Width 18000 /Height 18000 /BitsPerComponent 1 "
         "/ColorSpace /DeviceGray /Filter [/FlateDecode /FlateDecode]", blackRows(18000, 18000),
         "100 0 0 100 0 0 cm", 858, 858, 0},
        {"raw grey, shown over the page: down to the budget", "/Width 18000 /Height 16000 /BitsPerComponent 1 "
         "/ColorSpace /DeviceGray /Filter [/FlateDecode /FlateDecode]", blackRows(18000, 16000),
         "612 0 0 792 0 0 cm", 9000, 8000, 0},
        {"raw grey, a page scanned at 1200 dpi: whole", "/Width 9920 /Height 14030 /BitsPerComponent 1 "
         "/ColorSpace /DeviceGray /Filter [/FlateDecode /FlateDecode]", blackRows(9920, 14030),
         "612 0 0 792 0 0 cm", 9920, 14030, 0},
        {"raw colour, shown over the page: down to the budget", "/Width 9000 /Height 8000 /BitsPerComponent 1 "
         "/ColorSpace /DeviceRGB /Filter [/FlateDecode /FlateDecode]", blackRows(9000 * 3, 8000),
         "612 0 0 792 0 0 cm", 4500, 4000, 0},
        {"raw, short data pads the declared height cheaply", "/Width 20000 /Height 2000000 /BitsPerComponent 1 "
         "/ColorSpace /DeviceGray /Decode [1 0]", "x", "10 0 0 10 0 0 cm", 85, 8404, 255},
        {"JPEG: the codec's own scaling", "/Width 8200 /Height 8200 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
         "/Filter /DCTDecode", jpeg, "100 0 0 100 0 0 cm", 1025, 1025, 200},
        {"JPEG 2000 is decoded whole only", "/Width 9000 /Height 9000 /Filter /JPXDecode", "not read",
         "100 0 0 100 0 0 cm", 0, 0, 0},
        {"a row beyond what a decode holds", "/Width 3000000 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
         "x", "1 0 0 1 0 0 cm", 0, 0, 0},
    };
    // For the first case, 100 points at 600 dpi is 100 / 72 × 600 ≈ 833 pixels. 18000 divided by
    // 21 and rounded up is 858, but divided by 22 it is only 819, so 21 is the largest whole
    // factor that keeps 833.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTemporaryRoot root;
        PDFBuilder b;
        int image = b.addStream("/Subtype /Image " + c.entries, c.data);
        b.addPage(c.shown + " /Im0 Do", "<< /XObject << /Im0 " + std::to_string(image) + " 0 R >> >>");
        auto run = test::runPages(b);
        ASSERT_EQ(run->recorder.images.size(), 1u);
        const test::ReportedImage& r = run->recorder.images[0];
        // A width of 0 marks a refusal. It must be flagged as over the budget, with no path and no
        // file left.
        if (c.width == 0) {
            EXPECT_TRUE(r.overPixelBudget);
            EXPECT_TRUE(r.path.empty());
            EXPECT_EQ(test::countTempFiles("IMG_"), 0u);
            continue;
        }
        // The cases place the budget. A 9920 × 14030 grey page, about 139 million bytes, stays
        // whole. 9000 × 8000 in colour (216 million bytes) and the 8200 × 8200 JPEG (202 million)
        // exceed it, and halving the colour image to 4500 × 4000 brings it within.
        EXPECT_FALSE(r.overPixelBudget);
        // Converting to RGBA8 gives grey and colour files the same four channels, so pixelAt reads
        // them alike.
        ImageRef file = toRGBA8(readImageFile(r.path));
        ASSERT_TRUE(file) << r.path;
        // For the JPEG case the codec scales by 1/8: 8200 / 8 = 1025, still above the 833 pixels
        // that 100 points need at 600 dpi.
        EXPECT_EQ(file->width, c.width);
        EXPECT_EQ(file->height, c.height);
        const test::RGBA middle = test::pixelAt(*file, file->width / 2, file->height / 2);
        // The gray is checked within 2, which covers JPEG's error around 200. The short-data case
        // expects white because its padding zeros are inverted by Decode [1 0].
        EXPECT_NEAR(middle[0], c.gray, 2);
        // Red equal to blue keeps the decoded colour neutral, since every sample in these cases is
        // equal across channels.
        EXPECT_EQ(middle[0], middle[2]);
    }
}

// Two bytes are given for four 8-bit pixels. The first two pixels are white, and the two missing
// samples read as 0, which is black.
TEST(ImageExtraction, ShortDataIsPaddedWithZeros) {
    ScopedTemporaryRoot root;
    PDFBuilder b;
    int image = b.addStream("/Subtype /Image /Width 4 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", bytes({255, 255}));
    b.addPage("/Im0 Do", "<< /XObject << /Im0 " + std::to_string(image) + " 0 R >> >>");
    auto run = test::runPages(b);
    ASSERT_EQ(run->recorder.images.size(), 1u);
    EXPECT_EQ(test::rgbaPixels(run->recorder.images[0].path),
              (std::vector<int>{255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
}

// One image is reached four times: twice directly, once from a form that names it /Im in its own
// resources, and once on the second page. All four must share one file, so the file follows the
// object, not the name or the page.
TEST(ImageExtraction, EachImageIsDecodedOncePerConversion) {
    ScopedTemporaryRoot root;
    PDFBuilder b;
    int image = b.addStream("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", bytes({7}));
    int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Im " +
                               std::to_string(image) + " 0 R >> >>",
                           "/Im Do");
    std::string resources = "<< /XObject << /Im0 " + std::to_string(image) + " 0 R /Fm " + std::to_string(form) + " 0 R >> >>";
    // The same image twice on a page, through a form, and again on a second page.
    b.addPage("/Im0 Do /Im0 Do /Fm Do", resources);
    b.addPage("/Im0 Do", resources);
    auto run = test::runPages(b);
    ASSERT_EQ(run->recorder.images.size(), 4u);
    // Every report carries the first report's path, and only one IMG_ file exists.
    for (const auto& r : run->recorder.images) EXPECT_EQ(r.path, run->recorder.images[0].path);
    EXPECT_EQ(test::countTempFiles("IMG_"), 1u);
}

// A 1 × 1 stencil whose bit 0 paints is used once in red and once in green. Each use must produce
// its own file in its own colour, so a stencil's file is not shared across fill colours.
TEST(ImageExtraction, StencilMasksTakeTheFillColourOfEachUse) {
    ScopedTemporaryRoot root;
    PDFBuilder b;
    int image = b.addStream("/Subtype /Image /Width 1 /Height 1 /ImageMask true", bytes({0x00}));
    b.addPage("1 0 0 rg /Im0 Do 0 1 0 rg /Im0 Do", "<< /XObject << /Im0 " + std::to_string(image) + " 0 R >> >>");
    auto run = test::runPages(b);
    ASSERT_EQ(run->recorder.images.size(), 2u);
    EXPECT_EQ(test::rgbaPixels(run->recorder.images[0].path), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(test::rgbaPixels(run->recorder.images[1].path), (std::vector<int>{0, 255, 0, 255}));
}

// In the Separation case, tint 0 gives C0 (no ink, white) and tint 255 gives C1 (full cyan, drawn
// as 0, 173, 239). In the DeviceN case, (255,0) must come out red and (0,255) green.
TEST(ImageExtraction, SeparationAndDeviceNImagesGoThroughTheirTintTransforms) {
    struct Case {
        const char* name;
        std::string colorSpace;
        std::string data;
        std::vector<int> rgba;
    } cases[] = {
        // Tint 1 of a cyan spot colour printed through the CMYK table.
        {"Separation to CMYK", "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>]",
         bytes({0, 255}), {255, 255, 255, 255, 0, 173, 239, 255}},
        {"DeviceN to RGB through a calculator",
         "[/DeviceN [/A /B] /DeviceRGB << /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Length 20 >>]",
         bytes({255, 0, 0, 255}), {255, 0, 0, 255, 0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTemporaryRoot root;
        PDFBuilder b;
        std::string cs = c.colorSpace;
        // A type 4 function must be a stream, so the case's inline dictionary is replaced by a
        // reference to a stream built here.
        if (cs.find("FunctionType 4") != std::string::npos) {
            // The calculator needs a stream: {a b} -> {a b 0}.
            int fn = b.addStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ 0 }");
            cs = "[/DeviceN [/A /B] /DeviceRGB " + std::to_string(fn) + " 0 R]";
        }
        // The DeviceN space has 2 components per pixel and the Separation space 1, so each case's
        // data holds 2 pixels.
        int n = cs.find("DeviceN") != std::string::npos ? 2 : 1;
        int image = b.addStream("/Subtype /Image /Width " + std::to_string(c.data.size() / n) + " /Height 1 /BitsPerComponent 8 /ColorSpace " + cs,
                                c.data);
        b.addPage("/Im0 Do", "<< /XObject << /Im0 " + std::to_string(image) + " 0 R >> >>");
        auto run = test::runPages(b);
        ASSERT_EQ(run->recorder.images.size(), 1u);
        // A tolerance of 1 allows for rounding in the tint transform and the CMYK conversion.
        EXPECT_LE(test::maxDifference(test::rgbaPixels(run->recorder.images[0].path), c.rgba), 1);
    }
}

// Colour spaces are parsed directly from PDF objects kept under a /Test entry of the page
// dictionary, without running any page.
TEST(ImageExtraction, ColourSpacesFromObjects) {
    PDFBuilder b;
    // A lookup stream of two RGB entries, red and green, for the abbreviated [/I /RGB ...] form.
    int lookup = b.addStream("", bytes({255, 0, 0, 0, 255, 0}));
    // The third argument adds entries to the page dictionary itself, and /Test is read back from
    // there.
    b.addPage("", "<< >>",
              "/MediaBox [0 0 10 10] /Test << "
              "/IndexedString [/Indexed /DeviceRGB 1 <FF000000FF00>] "
              "/IndexedStream [/I /RGB 1 " + std::to_string(lookup) + " 0 R] "
              "/IndexedOtherBase [/Indexed /Spot 1 <FF000000FF00>] "
              "/CalRGB [/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [1 1 1] >>] "
              "/CalGray [/CalGray << /WhitePoint [0.9505 1 1.089] >>] "
              "/Lab [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-50 50 -60 60] >>] "
              "/NotAName [1 2 3] /Unknown [/Foo] /Pattern [/Pattern /DeviceRGB] /PatternBase [/Pattern /P0 [/DeviceCMYK]] "
              "/Device /DeviceCMYK >>");
    auto doc = PDFDocument::openFromMemory(b.build());
    ASSERT_TRUE(doc);
    PDFObject t = doc->page(1)->dictionary().dictGet("Test");
    auto cs = [&](const char* key) { return KXPDFUtilities::ColorSpaceWithPDFObject(t.dictGet(key)); };

    // The string lookup and the stream lookup, with full and abbreviated names, must give the same
    // two-entry palette.
    for (const char* key : {"IndexedString", "IndexedStream"}) {
        SCOPED_TRACE(key);
        auto indexed = cs(key);
        ASSERT_TRUE(indexed);
        EXPECT_EQ(indexed->kind(), ColorSpace::Kind::Indexed);
        EXPECT_EQ(indexed->lastIndex(), 1);
        // Indices are passed as floats, one component per pixel, and each comes out as three
        // bytes.
        float idx[2] = {0, 1};
        std::uint8_t rgb[6];
        ASSERT_TRUE(indexed->convertToRGB8(idx, 2, rgb));
        EXPECT_EQ(std::vector<int>(rgb, rgb + 6), (std::vector<int>{255, 0, 0, 0, 255, 0}));
    }
    // With /Spot as its base, the Indexed space is refused.
    EXPECT_FALSE(cs("IndexedOtherBase"));
    EXPECT_EQ(cs("CalRGB")->kind(), ColorSpace::Kind::CalRGB);
    EXPECT_EQ(cs("CalGray")->kind(), ColorSpace::Kind::CalGray);
    auto lab = cs("Lab");
    ASSERT_TRUE(lab);
    // Range indices count the a and b components: index 1 is a, which starts at -50, and index 2
    // is b, which ends at 60.
    EXPECT_EQ(lab->rangeMin(1), -50);
    EXPECT_EQ(lab->rangeMax(2), 60);
    EXPECT_FALSE(cs("NotAName"));
    EXPECT_FALSE(cs("Unknown"));
    EXPECT_EQ(cs("Pattern")->kind(), ColorSpace::Kind::Pattern);
    // A pattern space's base is an array at entry 2; the name at entry 1 is none.
    EXPECT_FALSE(cs("Pattern")->base());
    ASSERT_TRUE(cs("PatternBase")->base());
    EXPECT_EQ(cs("PatternBase")->base()->kind(), ColorSpace::Kind::DeviceCMYK);
    EXPECT_EQ(cs("Device")->kind(), ColorSpace::Kind::DeviceCMYK);
    // Names are read with their abbreviations (G for DeviceGray). /Pattern on its own is refused
    // by name, although a [/Pattern ...] array gives a pattern space.
    EXPECT_EQ(KXPDFUtilities::ColorSpaceFromName("G"), ColorSpace::deviceGray());
    EXPECT_FALSE(KXPDFUtilities::ColorSpaceFromName("Pattern"));
    EXPECT_EQ(KXPDFUtilities::DefaultColorSpace(), ColorSpace::deviceGray());
    // A family parser refuses another family's array.
    EXPECT_FALSE(KXPDFUtilities::ParserLab(t.dictGet("CalRGB")));
    EXPECT_FALSE(KXPDFUtilities::ParserIndexed(t.dictGet("CalRGB")));
    // The Indexed parser is there to be called (it was declared without a body).
    ASSERT_TRUE(KXPDFUtilities::ParserIndexed(t.dictGet("IndexedString")));
    EXPECT_EQ(KXPDFUtilities::ParserIndexed(t.dictGet("IndexedString"))->lastIndex(), 1);
}

TEST(ImageExtraction, ICCBasedWithoutAUsableProfile) {
    PDFBuilder b;
    // Three streams whose bytes are not a profile: N 3 with no alternate, N 2 with none, and N 4
    // with a three-component DeviceRGB alternate.
    int n3 = b.addStream("/N 3", "not a profile");
    int n2 = b.addStream("/N 2", "not a profile");
    int alt = b.addStream("/N 4 /Alternate /DeviceRGB", "not a profile");
    b.addPage("", "<< >>",
              "/Test << /N3 [/ICCBased " + std::to_string(n3) + " 0 R] /N2 [/ICCBased " + std::to_string(n2) +
                  " 0 R] /Mismatch [/ICCBased " + std::to_string(alt) + " 0 R] >>");
    auto doc = PDFDocument::openFromMemory(b.build());
    PDFObject t = doc->page(1)->dictionary().dictGet("Test");
    // N 3 without an alternate converts as DeviceRGB; N 2 has none; an alternate with another
    // component count would misread the samples and is not used.
    EXPECT_EQ(KXPDFUtilities::ColorSpaceWithPDFObject(t.dictGet("N3")), ColorSpace::deviceRGB());
    EXPECT_FALSE(KXPDFUtilities::ColorSpaceWithPDFObject(t.dictGet("N2")));
    EXPECT_FALSE(KXPDFUtilities::ColorSpaceWithPDFObject(t.dictGet("Mismatch")));
}

// A soft-mask stream extracted on its own comes out as a PNG that reads back as one 8-bit gray
// channel holding the stored samples.
TEST(ImageExtraction, MaskStreamsAreWrittenAsGrayPNG) {
    ScopedTemporaryRoot root;
    PDFBuilder b;
    int smask = b.addStream("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", bytes({10, 200}));
    b.addPage("", "<< >>", "/Test " + std::to_string(smask) + " 0 R");
    auto doc = PDFDocument::openFromMemory(b.build());
    std::string path = KXPDFUtilities::extractPDFMaskStream(doc->page(1)->dictionary().dictGet("Test"));
    EXPECT_EQ(pathExtension(path), "png");
    EXPECT_EQ(detectImageType(readFile(path).value_or("")), ImageFileType::PNG);
    ImageRef gray = KXPDFUtilities::CGImageWithContentsOfFile_DeviceGray(path);
    ASSERT_TRUE(gray);
    EXPECT_EQ(gray->format, PixelFormat::Gray8);
    EXPECT_EQ(gray->pixels, (std::vector<std::uint8_t>{10, 200}));
}

TEST(ImageExtraction, DamagedImagesNeverCrash) {
    // Random dictionaries and data, deterministic seed: each either decodes or is refused.
    std::mt19937 rng(20261209);
    // There are ten colour spaces, several of them malformed: an empty Lab dictionary, gammas of
    // -1 and 1e300, a DeviceN whose function is the number 0, and a nested Indexed.
    const char* spaces[] = {"/DeviceGray", "/DeviceRGB", "/DeviceCMYK", "[/Indexed /DeviceRGB 255 <00>]",
                            "[/Lab << >>]", "[/CalRGB << /Gamma [0 -1 1e300] >>]", "/Pattern", "[/DeviceN [/A] /DeviceGray 0]",
                            "[/Indexed [/Indexed /DeviceRGB 1 <00>] 1 <00>]", "/NoSuchSpace"};
    const char* filters[] = {"", "/Filter /DCTDecode", "/Filter /JPXDecode", "/Filter /JBIG2Decode",
                             "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 9 >>", "/Filter /FlateDecode"};
    // The depths include 0, 3 and 32, none of which PDF allows for images.
    const int depths[] = {0, 1, 2, 3, 4, 8, 16, 32};
    // Valid 8 × 8 JPEG bytes serve as raw material. Cut and corrupted, they are handed to every
    // filter, including no filter at all.
    std::string jpeg = test::encodeJPEG(std::vector<std::uint8_t>(64 * 3, 90), 8, 8, 3);
    ScopedTemporaryRoot root;
    PDFBuilder b;
    std::string resources = "<< /XObject << ";
    std::string content;
    for (int i = 0; i < 300; ++i) {
        std::uniform_int_distribution<int> small(0, 40);
        // `small` gives 0 to 40, so widths and heights run from -2 to 38, including zero and
        // negative sizes.
        std::string entries = "/Subtype /Image /Width " + std::to_string(small(rng) - 2) + " /Height " + std::to_string(small(rng) - 2) +
                              " /BitsPerComponent " + std::to_string(depths[rng() % 8]) + " /ColorSpace " + spaces[rng() % 10] +
                              " " + filters[rng() % 6];
        if (rng() % 4 == 0) entries += " /Decode [1 0 0.5]";
        if (rng() % 5 == 0) entries += " /Mask [0 3 7]";
        if (rng() % 6 == 0) entries += " /ImageMask true";
        // The data is cut to a random length below the JPEG's full size, possibly to nothing.
        std::string data = jpeg.substr(0, rng() % jpeg.size());
        // About one byte in twenty is replaced by random bits.
        for (char& c : data)
            if (rng() % 20 == 0) c = static_cast<char>(rng());
        int image = b.addStream(entries, data);
        std::string name = "/I" + std::to_string(i);
        resources += name + " " + std::to_string(image) + " 0 R ";
        content += name + " Do ";
    }
    b.addPage(content, resources + ">> >>");
    auto run = test::runPages(b);
    // Every Do is reported, whether its image decodes or not.
    EXPECT_EQ(run->recorder.images.size(), 300u);
    for (const auto& r : run->recorder.images) {
        // A refused image has no path, and any file that was written must open as an image.
        if (r.path.empty()) continue;
        EXPECT_TRUE(readImageFile(r.path)) << r.objectID;
    }
}

// Each document is run and closed before the next, in the same root. The second document's image
// has the same object number, yet it must show 220, not the first document's 30.
TEST(ImageExtraction, DecodedFilesOfAClosedDocumentAreNotReusedForTheNext) {
    // Two documents with the same object numbers, one after the other in one temporary folder.
    ScopedTemporaryRoot root;
    std::vector<std::vector<int>> pixels;
    for (int grayValue : {30, 220}) {
        PDFBuilder b;
        int image = b.addStream("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                                bytes({grayValue}));
        b.addPage("/Im0 Do", "<< /XObject << /Im0 " + std::to_string(image) + " 0 R >> >>");
        auto run = test::runPages(b);
        ASSERT_EQ(run->recorder.images.size(), 1u);
        pixels.push_back(test::rgbaPixels(run->recorder.images[0].path));
    }
    EXPECT_EQ(pixels[0], (std::vector<int>{30, 30, 30, 255}));
    EXPECT_EQ(pixels[1], (std::vector<int>{220, 220, 220, 255}));
}
