// Object getters, page boxes, the page transform, operand popping, images redrawn, the CMYK
// bitmap, the images of a page extracted, and the application's document checks.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <regex>

#include "pdf/KXCPDFUtilities.h"
#include "pdf/KXPDFUtilities.h"
#include "pdf/ObjectDoc.h"
#include "platform/FileSystem.h"
#include "platform/ImageDecoding.h"
#include "support/ImageFixtures.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

using namespace kx;
using kx::test::ObjectDoc;
using kx::test::PDFBuilder;

// A single parsed dictionary holds one value of each kind, so every getter is tried against
// numbers, names, strings, booleans, an array and a missing key.
TEST(KXPDFUtilities, NumberAndStringGetters) {
    std::shared_ptr<ObjectDoc> keep;
    PDFObject dict = ObjectDoc::parse(
        "<< /Int 42 /Big 16777217 /Real -2.5 /Name /Helvetica#20Bold /Str (plain) /Empty () "
        "/Utf16 <FEFF00480069> /Bool true /Arr [7 1.5 /N (s) ()] >>",
        &keep);
    // Each case gives the key, whether the getter reports success, and what `v` holds afterwards.
    // The 99 entries mean a failing call leaves its output as it was. Big is 2^24 + 1, which
    // single precision cannot hold, so it reads back as 16777216.
    struct NumberCase {
        const char* key;
        bool ok;
        double value;
    } numbers[] = {
        {"Int", true, 42},
        {"Big", true, 16777216},  // widened through single precision
        {"Real", true, -2.5},
        {"Name", false, 99},
        {"Str", false, 99},
        {"Bool", false, 99},
        {"Missing", false, 99},
    };
    // Each case resets `v` to 99 first, so the second expectation checks both the number read and
    // that a failure writes nothing.
    for (const NumberCase& c : numbers) {
        double v = 99;
        EXPECT_EQ(KXPDFUtilities::GetNumberWithPDFDictionary(dict, c.key, v), c.ok) << c.key;
        EXPECT_EQ(v, c.value) << c.key;
    }
    // `std::nullopt` marks no answer. The empty string `()` also gives none rather than an empty
    // text. The name's `#20` comes back as a space. The hex string opens with the UTF-16
    // byte-order mark and yields the expected two-letter text.
    struct StringCase {
        const char* key;
        std::optional<std::u16string> text;
    } strings[] = {
        {"Name", u"Helvetica Bold"}, {"Str", u"plain"}, {"Empty", std::nullopt},
        {"Utf16", u"Hi"},           {"Int", std::nullopt}, {"Missing", std::nullopt},
    };
    // The key is streamed on failure so the failing case can be told apart.
    for (const StringCase& c : strings) EXPECT_EQ(KXPDFUtilities::GetStringWithPDFDictionary(dict, c.key), c.text) << c.key;

    // The array holds 7, 1.5, a name, a string and an empty string at indices 0 to 4.
    PDFObject arr = dict.dictGet("Arr");
    double v = 0;
    // Index 1 is the real 1.5. Index 2 is a name, so the number getter fails there, and index 9
    // lies past the end.
    EXPECT_TRUE(KXPDFUtilities::GetNumberWithPDFArray(arr, 1, v));
    EXPECT_EQ(v, 1.5);
    EXPECT_FALSE(KXPDFUtilities::GetNumberWithPDFArray(arr, 2, v));
    EXPECT_FALSE(KXPDFUtilities::GetNumberWithPDFArray(arr, 9, v));
    // The array string getter accepts both a name (index 2) and a string (index 3). The empty
    // string at index 4 gives nothing, as it does in the dictionary, and so does an index far out
    // of range.
    EXPECT_EQ(KXPDFUtilities::GetStringWithPDFArray(arr, 2), u"N");
    EXPECT_EQ(KXPDFUtilities::GetStringWithPDFArray(arr, 3), u"s");
    EXPECT_EQ(KXPDFUtilities::GetStringWithPDFArray(arr, 4), std::nullopt);
    EXPECT_EQ(KXPDFUtilities::GetStringWithPDFArray(arr, 99), std::nullopt);
    // Getters on objects of the wrong kind answer nothing.
    EXPECT_FALSE(KXPDFUtilities::GetNumberWithPDFDictionary(arr, "Int", v));
    // The number getter for an array index also fails when it is handed the dictionary.
    EXPECT_FALSE(KXPDFUtilities::GetNumberWithPDFArray(dict, 0, v));
}

// Each case gives the page's own entries, the expected media and crop rectangles as (x, y, width,
// height), and entries set on the root of the page tree.
TEST(KXPDFUtilities, PageBoxesTurnWithTheRotation) {
    struct Case {
        const char* extra;
        Rect media;
        Rect crop;
        const char* inherited = "";  // entries of the root of the page tree
    } cases[] = {
        {"", Rect(0, 0, 400, 300), Rect(0, 0, 400, 300), "/MediaBox [0 0 300 400] /Rotate 90"},
        {"/Rotate 0", Rect(0, 0, 300, 400), Rect(0, 0, 300, 400), "/MediaBox [0 0 300 400] /Rotate 90"},
        {"/MediaBox [0 0 612 792]", Rect(0, 0, 612, 792), Rect(0, 0, 612, 792)},
        {"/MediaBox [0 0 612 792] /CropBox [10 20 310 420] /Rotate 90", Rect(0, 0, 792, 612), Rect(20, 10, 400, 300)},
        {"/MediaBox [0 0 612 792] /Rotate -90", Rect(0, 0, 792, 612), Rect(0, 0, 792, 612)},
        {"/MediaBox [0 0 612 792] /Rotate 180", Rect(0, 0, 612, 792), Rect(0, 0, 612, 792)},
        {"/MediaBox [0 0 0 0]", Rect(0, 0, 595, 842), Rect(0, 0, 595, 842)},
        {"/MediaBox [0 0 0 0] /Rotate 90", Rect(0, 0, 842, 595), Rect(0, 0, 842, 595)},
    };
    // A fresh one-page document is built per case. The first case inherits both its box and a
    // Rotate of 90 from the tree root, so 300 x 400 comes back as 400 x 300. The second case's own
    // Rotate 0 overrides the inherited 90 and leaves the box as it is. A quarter turn (90 or -90)
    // swaps origin and size: CropBox [10 20 310 420] is (10, 20, 300, 400), which turns into (20,
    // 10, 400, 300). A turn of 180 changes nothing. The crop box falls back to the media box. An
    // all-zero media box is replaced by 595 x 842, which is turned too.
    for (const Case& c : cases) {
        PDFBuilder b;
        b.setPagesExtra(c.inherited);
        b.addPage("", "<< >>", c.extra);
        auto doc = PDFDocument::openFromMemory(b.build());
        ASSERT_TRUE(doc) << c.extra;
        auto page = doc->page(1);
        ASSERT_TRUE(page) << c.extra;
        EXPECT_EQ(KXPDFUtilities::MediaBoxOfPDFPage(*page), c.media) << c.extra;
        EXPECT_EQ(KXPDFUtilities::CropBoxOfPDFPage(*page), c.crop) << c.extra;
    }
}

// The box is 600 x 800. At angle 0 only y flips: (10, 20) goes to (10, 800 - 20) = (10, 780). At
// 90 the axes swap to (20, 10). At 180, x becomes 600 - 10 = 590. At 270, (10, 20) goes to (600 -
// 20, 800 - 10) = (580, 790).
TEST(KXPDFUtilities, PageTransformMapsPageSpaceIntoTheTurnedDisplay) {
    const double w = 600, h = 800;
    struct Case {
        std::int64_t angle;
        Point in, out;
    } cases[] = {
        {0, {10, 20}, {10, 780}},  {45, {10, 20}, {10, 780}},    {90, {10, 20}, {20, 10}},
        {180, {10, 20}, {590, 20}}, {270, {10, 20}, {580, 790}}, {-90, {10, 20}, {580, 790}},
        {450, {10, 20}, {20, 10}},
    };
    // The 45 case matches 0, -90 matches 270, and 450 matches 90. Angles are thus taken modulo 360
    // and a turn that is not a multiple of 90 acts as none. Each coordinate is compared separately
    // and the angle is printed on failure.
    for (const Case& c : cases) {
        Point p = pageTransformForBox(c.angle, w, h).apply(c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-9) << c.angle;
        EXPECT_NEAR(p.y, c.out.y, 1e-9) << c.angle;
    }
}

namespace {

// Carries into the operator callback how many numbers to pop, and brings back what was popped. It
// travels through the scanner's info pointer.
struct PopProbe {
    int n = 0;
    std::vector<double> got;
};

// The info pointer must be the `PopProbe` given to the scanner's constructor, because it is cast
// back without a check.
void popProbe(PDFScanner& s, void* info) {
    auto* probe = static_cast<PopProbe*>(info);
    probe->got = popOperandNumbers(s, probe->n);
}

}  // namespace

// Only the operator X is registered, so every other token in a case is left as an operand for X to
// pop.
TEST(KXPDFUtilities, PopOperandNumbersFillsAsTheInterpreterExpects) {
    PDFBuilder b;
    b.addPage("");
    auto doc = PDFDocument::openFromMemory(b.build());
    ASSERT_TRUE(doc);
    PDFOperatorTable table;
    table.setCallback("X", popProbe);
    struct Case {
        const char* content;
        int n;
        // Results list the last operand first. "7 X" shows that a single number fills all n
        // entries. "/N 5 6 X" pops 6 and 5, then meets the name and leaves zeros for the remaining
        // two. An empty stack or a string gives n zeros, and n of 0 or below gives an empty
        // vector.
        std::vector<double> expected;  // last operand first
    } cases[] = {
        {"1 2 3 X", 3, {3, 2, 1}},
        {"7 X", 3, {7, 7, 7}},           // one number fills every entry
        {"/N 5 6 X", 4, {6, 5, 0, 0}},   // a later failure leaves zeros after it
        {"X", 2, {0, 0}},
        {"(s) X", 2, {0, 0}},
        {"1 2 X", 0, {}},
        {"1 2 X", -3, {}},
    };
    // Each case gets a new probe and a stream built straight from its bytes in the document's
    // session. The first `scan()` call runs X, which fills `probe.got`.
    for (const Case& c : cases) {
        PopProbe probe;
        probe.n = c.n;
        PDFContentStream stream = PDFContentStream::forBytes(doc->session(), c.content);
        PDFScanner scanner(stream, table, &probe);
        scanner.scan();
        EXPECT_EQ(probe.got, c.expected) << c.content;
    }
}

namespace {

// A 2 x 2 image of the format from its pixels, top row first.
ImageRef image2x2(PixelFormat format, std::vector<std::uint8_t> pixels) {
    // Pixels are row-major with the top row first, so for two pixels per row the third and fourth
    // pixels form the bottom row.
    return Image::withPixels(2, 2, format, std::move(pixels));
}

// Widens the bytes to ints so failures print numbers rather than characters. A null image gives an
// empty vector.
std::vector<int> asInts(const ImageRef& image) {
    return image ? std::vector<int>(image->pixels.begin(), image->pixels.end()) : std::vector<int>{};
}

}  // namespace

// Each image form in, the RGBA image out: redrawn upright, upside down (rows in reverse order) and
// as a colour negative (alpha kept). CMYK inks are taken off white; a half-transparent pixel
// comes back within a step of its colour.
TEST(KXPDFUtilities, ImagesRedrawnAsRGBAUprightUpsideDownAndInverted) {
    // `rgba` is the expected straight RGBA output. `keptByIfNeed` is true for every format except
    // CMYK: `ConvertToARGBImageIfNeed` hands gray, gray with alpha, RGB and RGBA back as the very
    // same reference. In the CMYK case each ink takes its colour off white: full cyan gives (0,
    // 255, 255), full black gives (0, 0, 0), and no ink gives white.
    struct Case {
        const char* name;
        ImageRef image;
        std::vector<int> rgba;  // the image as RGBA, top row first
        bool keptByIfNeed;      // ConvertToARGBImageIfNeed gives the image itself
    } cases[] = {
        {"gray", image2x2(PixelFormat::Gray8, {0, 64, 128, 255}),
         {0, 0, 0, 255, 64, 64, 64, 255, 128, 128, 128, 255, 255, 255, 255, 255}, true},
        {"gray with alpha", image2x2(PixelFormat::GrayAlpha8, {10, 255, 200, 255, 0, 0, 90, 255}),
         {10, 10, 10, 255, 200, 200, 200, 255, 0, 0, 0, 0, 90, 90, 90, 255}, true},
        {"RGB", image2x2(PixelFormat::RGB8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}),
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255}, true},
        {"RGBA", image2x2(PixelFormat::RGBA8, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 255}),
         {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 255}, true},
        {"CMYK", image2x2(PixelFormat::CMYK8, {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0}),
         {0, 255, 255, 255, 255, 0, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}, false},
    };
    for (const Case& c : cases) {
        // Each RGBA row is 2 pixels of 4 values, 8 ints in all. Moving the second row ahead of the
        // first gives the upside-down form for a 2 x 2 image.
        ASSERT_TRUE(c.image) << c.name;
        // Rows of 8 values: the upside-down image has the second row first.
        std::vector<int> upsideDown(c.rgba.begin() + 8, c.rgba.end());
        upsideDown.insert(upsideDown.end(), c.rgba.begin(), c.rgba.begin() + 8);
        // The negative flips each colour value to 255 minus itself and leaves alpha, every fourth
        // value, alone. Opaque red (255, 0, 0, 255) becomes (0, 255, 255, 255).
        std::vector<int> negative = c.rgba;
        for (size_t i = 0; i < negative.size(); ++i)
            if (i % 4 != 3) negative[i] = 255 - negative[i];
        // `want` refers to vectors local to this loop body. They outlive the inner loop that reads
        // them.
        struct Form {
            const char* name;
            ImageRef got;
            const std::vector<int>& want;
        } forms[] = {
            {"ConvertToARGBImage", KXPDFUtilities::ConvertToARGBImage(c.image), c.rgba},
            {"InvertSizeCGImage", KXPDFUtilities::InvertSizeCGImage(c.image), upsideDown},
            {"ColorInvertWithImage", KXPDFUtilities::ColorInvertWithImage(c.image), negative},
        };
        // Each of the three forms must come out as RGBA8 at the same 2 x 2 size, whatever the
        // input format was.
        for (const Form& f : forms) {
            ASSERT_TRUE(f.got) << c.name << ", " << f.name;
            EXPECT_EQ(f.got->format, PixelFormat::RGBA8) << c.name << ", " << f.name;
            EXPECT_EQ(f.got->width, 2);
            EXPECT_EQ(f.got->height, 2);
            std::vector<int> got = asInts(f.got);
            ASSERT_EQ(got.size(), f.want.size()) << c.name << ", " << f.name;
            for (size_t i = 0; i < got.size(); ++i) {
                // A colour under alpha 0 is none; one under partial alpha goes through premultiplying.
                const int alpha = f.want[i - i % 4 + 3];
                // Colour under zero alpha is skipped, so the transparent gray pixel and its
                // negative need no colour. An opaque value must match exactly. Any value of a
                // partly transparent pixel, alpha included, may be off by one after premultiplying
                // and back.
                if (alpha == 0 && i % 4 != 3) continue;
                EXPECT_NEAR(got[i], f.want[i], alpha == 255 ? 0 : 1) << c.name << ", " << f.name << ", value " << i;
            }
        }
        // `EXPECT_EQ` on the references compares identity, not pixels. The CMYK image instead must
        // come back as a new RGBA image with exactly the converted values.
        ImageRef ifNeed = KXPDFUtilities::ConvertToARGBImageIfNeed(c.image);
        if (c.keptByIfNeed) {
            EXPECT_EQ(ifNeed, c.image) << c.name;
        } else {
            ASSERT_TRUE(ifNeed) << c.name;
            EXPECT_EQ(ifNeed->format, PixelFormat::RGBA8) << c.name;
            EXPECT_EQ(asInts(ifNeed), c.rgba) << c.name;
        }
    }
    // Every conversion answers null when given a null image.
    EXPECT_FALSE(KXPDFUtilities::ConvertToARGBImageIfNeed(nullptr));
    EXPECT_FALSE(KXPDFUtilities::ConvertToARGBImage(nullptr));
    EXPECT_FALSE(KXPDFUtilities::InvertSizeCGImage(nullptr));
    EXPECT_FALSE(KXPDFUtilities::ColorInvertWithImage(nullptr));
}

// 64 bytes per row is 16 pixels of 4 bytes each, so the buffer is 16 * 64 = 1024 bytes. Every byte
// being zero means no ink in any channel.
TEST(KXPDFUtilities, TheCMYKBitmapIsSixteenPixelsSquareOfBarePaper) {
    auto context = KXPDFUtilities::CMYKBitmapContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(context->width(), 16);
    EXPECT_EQ(context->height(), 16);
    EXPECT_EQ(context->bytesPerRow(), 64u);
    EXPECT_EQ(context->data(), std::vector<std::uint8_t>(16 * 64, 0));
}

namespace {

// Builds raw stream data from byte values, each narrowed to `char`.
std::string bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

// `count` opaque pixels of one gray.
std::vector<int> grayRGBA(int gray, int count) {
    // Gives `count` repeats of (gray, gray, gray, 255), for example the 8 pixels of the 4 x 2 JPEG
    // 2000 image.
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.insert(v.end(), {gray, gray, gray, 255});
    return v;
}

// The straight RGBA of an extracted file; a pixel that shows nothing reads 0, 0, 0, 0.
std::vector<int> rgbaOfFile(const std::string& path) {
    // Zeroing the colour under alpha 0 makes comparisons independent of whatever colour a writer
    // leaves in invisible pixels. The bound i + 3 < size keeps a short final pixel from being read
    // past the end.
    std::vector<int> rgba = asInts(toRGBA8(readImageFile(path)));
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i + 3] == 0) rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
    return rgba;
}

}  // namespace

// Every image stream of a page's XObject resources becomes a file named by the page, the name and
// what it holds; forms, damaged images and what is no stream are left out of the answer.
TEST(KXPDFUtilities, ExtractsEveryImageOfAPageUnderItsName) {
    // The extracted files are expected directly in `root.path()`, which is checked for every file
    // below.
    ScopedTemporaryRoot root;
    PDFBuilder b;
    // A 2 x 1 RGB image: red, then blue.
    const int rgb = b.addStream("/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
                                bytes({255, 0, 0, 0, 0, 255}));
    // An 8 x 8 one-component JPEG of constant gray 200, kept as JPEG on extraction.
    const int jpeg = b.addStream("/Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                                 "/Filter /DCTDecode",
                                 test::encodeJPEG(std::vector<std::uint8_t>(64, 200), 8, 8, 1));
    // 4 x 2 pixels of 3 components make 24 bytes, all 90. The expected output is 8 opaque pixels
    // of gray 90, written as PNG.
    const int jpx = b.addStream("/Subtype /Image /Width 4 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                                "/Filter /JPXDecode",
                                test::encodeJPEG2000(std::vector<std::uint8_t>(24, 90), 4, 2, 3));
    // A stencil paints black where its bits are 0 (and is no image with a mask of its own).
    const int stencil = b.addStream("/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 1 /ImageMask true",
                                    bytes({0x40}));
    // The soft mask has no Subtype, so it is referenced only through /SMask. Its values 255 and 0
    // leave the first gray-40 pixel opaque and the second transparent. The masked image's file is
    // named with "Masked-".
    const int smask = b.addStream("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", bytes({255, 0}));
    const int masked = b.addStream("/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                                   "/SMask " + std::to_string(smask) + " 0 R",
                                   bytes({40, 40}));
    // A colour space named in the page's resources: an index into two colours.
    const int named = b.addStream("/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /CS0",
                                  bytes({1, 0}));
    // A form, an image without /Width, and the integer /NoStream are all resources that must not
    // appear in the result.
    const int form = b.addStream("/Subtype /Form /BBox [0 0 10 10]", "0 0 10 10 re f");
    const int damaged = b.addStream("/Subtype /Image /Height 1 /BitsPerComponent 8", bytes({1, 2, 3}));
    // Appended after an object number, this makes an indirect reference such as "5 0 R".
    const std::string ref = " 0 R";
    b.addPage("", "<< /XObject << /Im1 " + std::to_string(rgb) + ref + " /Jp " + std::to_string(jpeg) + ref +
                      " /Ms " + std::to_string(masked) + ref + " /Jx " + std::to_string(jpx) + ref + " /St " +
                      std::to_string(stencil) + ref + " /Cs " + std::to_string(named) + ref + " /Fm " +
                      std::to_string(form) + ref + " /Bad " + std::to_string(damaged) + ref +
                      " /NoStream 12 >> /ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <00FF00 0000FF>] >> >>");
    // The second page holds its images through the page tree.
    b.setPagesExtra("/Resources << /XObject << /Im1 " + std::to_string(rgb) + ref + " >> >>");
    // Page 2's resources are null, so its Im1 must come from the tree root's /Resources. Page 3
    // has its own empty dictionary, so it has no XObjects.
    b.addPage("", "null");
    b.addPage("", "<< >>");
    auto doc = PDFDocument::openFromMemory(b.build());
    ASSERT_TRUE(doc);

    // The second argument is the same 0.9 in every call in this file.
    auto first = KXPDFUtilities::extractJPEGFromPDFPage(*doc->page(1), 0.9f);
    ASSERT_TRUE(first);
    std::vector<std::string> names;
    // The expected names are in byte order, and the five excluded entries are absent.
    for (const auto& [name, path] : *first) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Cs", "Im1", "Jp", "Jx", "Ms", "St"}));
    // `file` is the page number, a dash, "Masked-" for a soft-masked image, and the XObject name.
    // Stripping the UUID leaves, for example, "1-Im1.png".
    struct Expected {
        const char* name;
        const char* file;  // the file name before the UUID
        ImageFileType type;
        std::vector<int> rgba;  // every pixel, or empty for the JPEG (lossy)
    } expected[] = {
        {"Im1", "1-Im1", ImageFileType::PNG, {255, 0, 0, 255, 0, 0, 255, 255}},
        {"Jp", "1-Jp", ImageFileType::JPEG, {}},
        {"Ms", "1-Masked-Ms", ImageFileType::PNG, {40, 40, 40, 255, 0, 0, 0, 0}},
        {"Cs", "1-Cs", ImageFileType::PNG, {0, 0, 255, 255, 0, 255, 0, 255}},
        // JPEG 2000 data is written as PNG, and named so.
        {"Jx", "1-Jx", ImageFileType::PNG, grayRGBA(90, 8)},
        {"St", "1-St", ImageFileType::PNG, {0, 0, 0, 255, 0, 0, 0, 0}},
    };
    // Matches a dash followed by an uppercase-hex UUID, so removing it leaves the predictable part
    // of a file name.
    const std::regex uuid("-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    for (const Expected& e : expected) {
        auto it = first->find(e.name);
        ASSERT_NE(it, first->end()) << e.name;
        const std::string& path = it->second;
        EXPECT_EQ(pathDirectory(path), root.path()) << path;
        const std::string extension = e.type == ImageFileType::JPEG ? "jpeg" : "png";
        EXPECT_EQ(std::regex_replace(pathFileName(path), uuid, ""), std::string(e.file) + "." + extension) << path;
        const std::string data = readFile(path).value_or("");
        // The type is detected from the file's bytes, so the JPEG 2000 image must really be PNG
        // data and not only be named so.
        EXPECT_EQ(detectImageType(data), e.type) << e.name;
        if (!e.rgba.empty()) {
            EXPECT_EQ(rgbaOfFile(path), e.rgba) << e.name;
        } else {
            // JPEG is lossy, so only pixel 27 is checked; at 8 per row that is row 3, column 3,
            // away from the edges. It must be within 3 of 200.
            ImageRef gray = toGray8(readImageFile(path));
            ASSERT_TRUE(gray) << e.name;
            EXPECT_NEAR(gray->pixels[27], 200, 3) << e.name;
        }
    }

    auto second = KXPDFUtilities::extractJPEGFromPDFPage(*doc->page(2), 0.9f);
    ASSERT_TRUE(second);
    ASSERT_EQ(second->size(), 1u);
    // Page 2's file carries prefix 2 even though its image is the same object as page 1's Im1.
    EXPECT_EQ(std::regex_replace(pathFileName(second->at("Im1")), uuid, ""), "2-Im1.png");
    EXPECT_EQ(rgbaOfFile(second->at("Im1")), (std::vector<int>{255, 0, 0, 255, 0, 0, 255, 255}));

    // A page without XObject resources answers nothing; the same image taken twice gives two files.
    EXPECT_EQ(KXPDFUtilities::extractJPEGFromPDFPage(*doc->page(3), 0.9f), std::nullopt);
    // A repeat extraction must give a fresh path, since each file name carries its own UUID.
    auto again = KXPDFUtilities::extractJPEGFromPDFPage(*doc->page(2), 0.9f);
    ASSERT_TRUE(again);
    EXPECT_NE(again->at("Im1"), second->at("Im1"));
}

// An XObject name is any bytes: one that spells a way out of the folder still names a file inside
// it, and every other name is kept as it is.
TEST(KXPDFUtilities, PageImageFilesStayInTheTemporaryFolderWhateverTheirNames) {
    // Every name maps to one 1 x 1 gray-7 image, so the names alone decide the file names.
    ScopedTemporaryRoot root;
    PDFBuilder b;
    const int image = b.addStream("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                                  bytes({7}));
    // Unlike the earlier `ref`, this one already holds the leading space and the object number.
    const std::string ref = " " + std::to_string(image) + " 0 R";
    // The `#2F` escapes give names containing '/', the `#C3#A9`, `#20` and `#09` escapes give a
    // multi-byte character, a space and a tab, and ".." stands alone.
    b.addPage("", "<< /XObject << /..#2F..#2F..#2Fescape" + ref + " /#2Fetc#2Fescape" + ref +
                      " /Caf#C3#A9#20au#09lait" + ref + " /.." + ref + " >> >>");
    auto doc = PDFDocument::openFromMemory(b.build());
    ASSERT_TRUE(doc);
    auto written = KXPDFUtilities::extractJPEGFromPDFPage(*doc->page(1), 0.9f);
    ASSERT_TRUE(written);
    const std::regex uuid("-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    // Each '/' becomes '_', while dots, spaces, tabs and multi-byte characters stay as they are.
    // The name ".." becomes "1-" + ".." + ".png", that is "1-...png".
    const std::map<std::string, std::string> files = {
        {"../../../escape", "1-.._.._.._escape.png"},
        {"/etc/escape", "1-_etc_escape.png"},
        {"Caf\xC3\xA9 au\tlait", "1-Caf\xC3\xA9 au\tlait.png"},
        {"..", "1-...png"},
    };
    std::map<std::string, std::string> got;
    // All four files must sit directly in the root and decode to the single opaque gray-7 pixel.
    for (const auto& [name, path] : *written) {
        EXPECT_EQ(pathDirectory(path), root.path()) << name;
        EXPECT_EQ(rgbaOfFile(path), (std::vector<int>{7, 7, 7, 255})) << name;
        got[name] = std::regex_replace(pathFileName(path), uuid, "");
    }
    EXPECT_EQ(got, files);
    // Nothing was written beside the folder.
    for (const std::string& file : listDirectory(pathDirectory(root.path())))
        EXPECT_NE(file.substr(0, 7), "escape-") << file;
}

// The last argument to `encryptPDF` sets the permissions; the file names say what each file
// withholds. The no-print file has an empty user password, so it opens without one.
TEST(KXCPDFUtilities, DocumentChecks) {
    PDFBuilder b;
    b.addPage("");
    const std::string plain = b.build();
    const std::string dir = test::tempDir();
    const std::string plainPath = test::writeTemp("plain.pdf", plain);
    const std::string lockedPath = test::writeTemp("locked.pdf", test::encryptPDF(plain, "user", "owner"));
    const std::string noPrintPath = test::writeTemp("noprint.pdf", test::encryptPDF(plain, "", "owner", -8));
    const std::string junkPath = test::writeTemp("junk.pdf", "this is not a PDF");

    // An encrypted file still counts as valid, while text, a directory or a missing path does not.
    EXPECT_TRUE(KXCPDFUtilities::isPDFDocumentValidAtPath(plainPath));
    EXPECT_TRUE(KXCPDFUtilities::isPDFDocumentValidAtPath(lockedPath));
    EXPECT_FALSE(KXCPDFUtilities::isPDFDocumentValidAtPath(junkPath));
    EXPECT_FALSE(KXCPDFUtilities::isPDFDocumentValidAtPath(dir));
    EXPECT_FALSE(KXCPDFUtilities::isPDFDocumentValidAtPath(dir + "/missing.pdf"));

    // "Locked" here means opening needs a password. The empty user password of the no-print file
    // does not count, but a file that is no PDF does.
    EXPECT_FALSE(KXCPDFUtilities::isPDFDocumentLockedAtPath(plainPath));
    EXPECT_TRUE(KXCPDFUtilities::isPDFDocumentLockedAtPath(lockedPath));
    EXPECT_FALSE(KXCPDFUtilities::isPDFDocumentLockedAtPath(noPrintPath));
    EXPECT_TRUE(KXCPDFUtilities::isPDFDocumentLockedAtPath(junkPath));

    // Print locking covers both the password-locked file and the no-print file.
    EXPECT_FALSE(KXCPDFUtilities::isPDFDocumentLockPritingAtPath(plainPath));
    EXPECT_TRUE(KXCPDFUtilities::isPDFDocumentLockPritingAtPath(lockedPath));
    EXPECT_TRUE(KXCPDFUtilities::isPDFDocumentLockPritingAtPath(noPrintPath));

    // Printing is allowed once the document opens with the given password and then permits
    // printing. The no-print file opens with "" but denies printing until the owner password is
    // given.
    EXPECT_TRUE(KXCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(plainPath, ""));
    EXPECT_TRUE(KXCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(lockedPath, "user"));
    EXPECT_TRUE(KXCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(lockedPath, "owner"));
    EXPECT_FALSE(KXCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(lockedPath, "wrong"));
    EXPECT_FALSE(KXCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(lockedPath, ""));
    EXPECT_FALSE(KXCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(noPrintPath, ""));
    EXPECT_TRUE(KXCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(noPrintPath, "owner"));
    EXPECT_FALSE(KXCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(junkPath, ""));

    // An empty password on the locked file returns an opened but still locked document, whereas a
    // wrong password returns nothing.
    auto opened = KXCPDFUtilities::initPDFDocumentAtPath(lockedPath, "");
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->isUnlocked());
    auto unlocked = KXCPDFUtilities::initPDFDocumentAtPath(lockedPath, "user");
    ASSERT_TRUE(unlocked);
    EXPECT_TRUE(unlocked->isUnlocked());
    EXPECT_EQ(unlocked->pageCount(), 1);
    EXPECT_FALSE(KXCPDFUtilities::initPDFDocumentAtPath(lockedPath, "wrong"));
    EXPECT_FALSE(KXCPDFUtilities::initPDFDocumentAtPath(junkPath, ""));
}

// The further document tests, of a file URL and of an opened document.
TEST(KXCPDFUtilities, FurtherDocumentTests) {
    PDFBuilder b;
    b.addPage("");
    const std::string plain = b.build();
    // The space in the name exercises the %20 escaping of the URL built below.
    const std::string plainPath = test::writeTemp("plain file.pdf", plain);
    const std::string lockedPath = test::writeTemp("locked.pdf", test::encryptPDF(plain, "user", "owner"));
    const std::string noCopyPath = test::writeTemp("nocopy.pdf", test::encryptPDF(plain, "", "owner", -20));

    std::string url = "file://";
    // Only spaces are escaped, enough for the temporary paths written here.
    for (char c : plainPath) url += c == ' ' ? std::string("%20") : std::string(1, c);
    EXPECT_TRUE(KXCPDFUtilities::isPDFDocumentValidAtFileURL(url));
    // A bare path and an https URL are both refused; only a file URL is accepted.
    EXPECT_FALSE(KXCPDFUtilities::isPDFDocumentValidAtFileURL(plainPath)) << "a path is no URL";
    EXPECT_FALSE(KXCPDFUtilities::isPDFDocumentValidAtFileURL("https://example.invalid/plain.pdf"));

    auto open = [](const std::string& path) { return PDFDocument::open(path); };
    auto plainDoc = open(plainPath), lockedDoc = open(lockedPath), noCopyDoc = open(noCopyPath);
    ASSERT_TRUE(plainDoc && lockedDoc && noCopyDoc);
    EXPECT_FALSE(KXCPDFUtilities::isPDFDocumentIsEncrypted(*plainDoc));
    EXPECT_TRUE(KXCPDFUtilities::isPDFDocumentIsUnlocked(*plainDoc));
    EXPECT_TRUE(KXCPDFUtilities::isPDFDocumentAllowsPrinting(*plainDoc));
    EXPECT_TRUE(KXCPDFUtilities::isPDFDocumentAllowsCopying(*plainDoc));
    // The owner-password-only file is encrypted and denies copying, yet still allows printing.
    EXPECT_TRUE(KXCPDFUtilities::isPDFDocumentIsEncrypted(*noCopyDoc));
    EXPECT_FALSE(KXCPDFUtilities::isPDFDocumentAllowsCopying(*noCopyDoc));
    EXPECT_TRUE(KXCPDFUtilities::isPDFDocumentAllowsPrinting(*noCopyDoc));

    EXPECT_TRUE(KXCPDFUtilities::isPDFDocumentIsEncrypted(*lockedDoc));
    // `isPDFDcoument` with the right password unlocks the document in place, as the following
    // check shows. This check must therefore run before it.
    EXPECT_FALSE(KXCPDFUtilities::isPDFDocumentIsUnlocked(*lockedDoc));
    EXPECT_FALSE(KXCPDFUtilities::isPDFDcoument(*lockedDoc, "wrong"));
    EXPECT_TRUE(KXCPDFUtilities::isPDFDcoument(*lockedDoc, "user"));
    EXPECT_TRUE(KXCPDFUtilities::isPDFDocumentIsUnlocked(*lockedDoc));

    // Both the owner and the user password unlock at a path, and a missing file answers false.
    EXPECT_TRUE(KXCPDFUtilities::isUnlockPDFDcoumentAtPath(lockedPath, "owner"));
    EXPECT_FALSE(KXCPDFUtilities::isUnlockPDFDcoumentAtPath(lockedPath, "wrong"));
    EXPECT_FALSE(KXCPDFUtilities::isUnlockPDFDcoumentAtPath(test::tempDir() + "/missing.pdf", "user"));

    // A password is asked for only where opening needs one: not for an owner password alone.
    struct PasswordCase {
        const char* name;
        std::string path;
        bool hasPassword;
    } passwords[] = {{"plain", plainPath, false}, {"owner password only", noCopyPath, false}, {"user password", lockedPath, true}};
    for (const PasswordCase& c : passwords) {
        // Each document is opened afresh, untouched by any unlocking done earlier.
        auto doc = open(c.path);
        ASSERT_TRUE(doc) << c.name;
        EXPECT_EQ(KXCPDFUtilities::PDFDocumentHasPassword(*doc), c.hasPassword) << c.name;
    }
}

TEST(KXPDFUtilities, ObjectTypeNames) {
    PDFBuilder b;
    // The builder turns the page content "0 0 m" into the page's Contents stream, which supplies
    // the Stream case.
    b.addPage("0 0 m");
    auto doc = PDFDocument::openFromMemory(b.build());
    ASSERT_TRUE(doc);
    std::shared_ptr<ObjectDoc> keep;
    PDFObject dict = ObjectDoc::parse("<< /B true /I 7 /R 1.5 /N /x /S (s) /A [1] /D << >> /Z null >>", &keep);
    const std::pair<PDFObject, const char*> cases[] = {
        {dict.dictGet("Z"), "Null"},        {dict.dictGet("B"), "Boolean"}, {dict.dictGet("I"), "Integer"},
        {dict.dictGet("R"), "Real"},        {dict.dictGet("N"), "Name"},    {dict.dictGet("S"), "String"},
        {dict.dictGet("A"), "Array"},       {dict.dictGet("D"), "Dictionary"},
        {doc->page(1)->dictionary().dictGet("Contents"), "Stream"},
    };
    // Each object's kind must come back as the exact name beside it.
    for (const auto& [object, name] : cases) EXPECT_EQ(KXPDFUtilities::LogCGPDFObjectType(object), name);
}

// Where content lands in a bitmap by scaling and alignment (y up), and what the page and image
// captures draw there.
TEST(KXCPDFUtilities, CapturesScaleAndAlignIntoTheBitmap) {
    using S = KXCPDFUtilities::CaptureScaling;
    using A = KXCPDFUtilities::CaptureAlignment;
    // Every case fits content into a 100 x 100 bitmap with y up; `expected` is (x, y, width,
    // height). Fit scales 200 x 100 by 0.5 to 100 x 50, centred at y = (100 - 50) / 2 = 25 or at
    // the top at y = 50. Fill scales by the larger ratio, 1, so aligning right puts x at 100 - 200
    // = -100. Keep leaves 20 x 10 at its size, centred at (40, 45).
    struct Case {
        const char* name;
        Size content;
        S scaling;
        A alignment;
        Rect expected;
    } cases[] = {
        {"fit a wide picture, centred", {200, 100}, S::Fit, A::Center, Rect(0, 25, 100, 50)},
        {"fit a wide picture, at the top", {200, 100}, S::Fit, A::Top, Rect(0, 50, 100, 50)},
        {"fit a wide picture, at the bottom", {200, 100}, S::Fit, A::BottomLeft, Rect(0, 0, 100, 50)},
        {"fit a tall picture, right", {50, 100}, S::Fit, A::Right, Rect(50, 0, 50, 100)},
        {"fill with a wide picture, left", {200, 100}, S::Fill, A::Left, Rect(0, 0, 200, 100)},
        {"fill with a wide picture, right", {200, 100}, S::Fill, A::TopRight, Rect(-100, 0, 200, 100)},
        {"keep a small picture, top left", {20, 10}, S::Keep, A::TopLeft, Rect(0, 90, 20, 10)},
        {"keep a small picture, bottom right", {20, 10}, S::Keep, A::BottomRight, Rect(80, 0, 20, 10)},
        {"keep a small picture, centred", {20, 10}, S::Keep, A::Center, Rect(40, 45, 20, 10)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KXCPDFUtilities::CaptureRect(c.content, {100, 100}, c.scaling, c.alignment), c.expected) << c.name;

    // A wide page black in its top half, fitted at the foot of a square bitmap: white above the
    // page, black in the upper half of the page's band, white below it.
    PDFBuilder b;
    // The black rectangle covers page y from 50 to 100, the top half of a 200 x 100 page.
    b.addPage("0 g 0 50 200 50 re f", "<< >>", "/MediaBox [0 0 200 100]");
    auto doc = PDFDocument::openFromMemory(b.build());
    ASSERT_TRUE(doc);
    // Fitted at the bottom, the page fills bitmap rows 50 to 99 counted from the top. Its black
    // half lands in rows 50 to 74, so row 20 is white, row 60 black and row 90 white.
    ImageRef page = KXCPDFUtilities::CapturePDFPage(*doc->page(1), {100, 100}, S::Fit, A::Bottom);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width, 100);
    EXPECT_EQ(page->height, 100);
    // Reads the first byte of pixel (x, y), with y counted from the top row.
    const auto red = [&](int x, int y) { return page->row(y)[x * bytesPerPixel(page->format)]; };
    EXPECT_EQ(red(50, 20), 255) << "above the page";
    EXPECT_EQ(red(50, 60), 0) << "the page's black top half";
    EXPECT_EQ(red(50, 90), 255) << "the page's white bottom half";
    // A bitmap of zero width gives no capture.
    EXPECT_FALSE(KXCPDFUtilities::CapturePDFPage(*doc->page(1), {0, 100}, S::Fit, A::Center));

    // A 2 x 1 red picture filled into 4 x 4 from the left: red on the left, nothing on the right.
    auto redPicture = Image::withPixels(2, 1, PixelFormat::RGBA8, std::vector<std::uint8_t>{255, 0, 0, 255, 255, 0, 0, 255});
    // This is Keep at top left into 4 x 2: the two red pixels stay at (0, 0) and (1, 0), and the
    // rest of the bitmap stays transparent.
    ImageRef picture = KXCPDFUtilities::CaptureImage(redPicture, {4, 2}, S::Keep, A::TopLeft);
    ASSERT_TRUE(picture);
    EXPECT_EQ(test::pixelAt(*picture, 0, 0), (test::RGBA{255, 0, 0, 255}));
    EXPECT_EQ(test::pixelAt(*picture, 1, 0), (test::RGBA{255, 0, 0, 255}));
    EXPECT_EQ(test::pixelAt(*picture, 3, 0)[3], 0) << "right of the picture";
    EXPECT_EQ(test::pixelAt(*picture, 0, 1)[3], 0) << "below the picture";
    // A null picture gives no capture.
    EXPECT_FALSE(KXCPDFUtilities::CaptureImage(nullptr, {4, 2}, S::Keep, A::TopLeft));
}
