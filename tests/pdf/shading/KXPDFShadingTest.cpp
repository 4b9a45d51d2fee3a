// Shadings: what the factory reads, and axial and radial gradients rasterised into bitmaps.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "pdf/ObjectDoc.h"
#include "pdf/shading/KXPDFShading.h"
#include "pdf/shading/KXPDFShadingAxial.h"
#include "pdf/shading/KXPDFShadingCollection.h"
#include "pdf/shading/KXPDFShadingRadial.h"
#include "platform/BitmapContext.h"
#include "support/TestSupport.h"

using kx::test::ObjectDoc;

namespace {

using kx::test::RGBA;
using kx::test::pixelAt;

// Each of the four channels is checked on its own, so one failure report per channel appears, each
// naming the probe, its position and the full colour actually drawn; a tolerance of 0 demands an
// exact match.
void expectPixel(const kx::Image& img, int x, int y, RGBA want, int tolerance, const std::string& what) {
    RGBA got = pixelAt(img, x, y);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " at (" << x << ", " << y << ") channel " << i << ": "
                                                << got[0] << "," << got[1] << "," << got[2] << "," << got[3];
}

// Fully transparent black is what the bitmap holds where nothing was painted, which is how "no
// paint" is told apart from a painted colour.
const RGBA kClear{0, 0, 0, 0};
const RGBA kRed{255, 0, 0, 255};
const RGBA kBlue{0, 0, 255, 255};

// A type 2 function with N 1 interpolates linearly from C0 to C1, so input t gives the colour (1 -
// t, 0, t): red at 0, blue at 1, and about 127 in both red and blue at 0.5.
const char* kRedToBlue = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";

// The entries are wrapped in dictionary brackets here, so callers pass bare key-value pairs; every
// shading built this way gets the key "Sh0".
std::shared_ptr<KXPDFShading> shadingFrom(const std::string& entries) {
    return KXPDFShading::ShadingWithObject(ObjectDoc::parse("<< " + entries + " >>"), "Sh0");
}

// The identity transform keeps shading coordinates equal to bitmap pixels, which is what lets the
// tests probe pixel positions taken straight from /Coords.
kx::ImageRef render(const KXPDFShading& shading, int w, int h) {
    auto ctx = kx::BitmapContext::create(w, h);
    shading.drawInContext(*ctx, kx::AffineTransform::identity());
    return ctx->makeImage();
}

}  // namespace

TEST(KXPDFShading, AxialShadingRasterisedWithAndWithoutExtend) {
    // before is expected left of the axis start (x 10 < 25) and after right of its end (x 90 >
    // 75); those pixels are painted only when the matching Extend entry is true.
    struct Case { const char* extend; RGBA before, after; };
    // The empty Extend case checks that a missing /Extend behaves like [false false].
    const Case cases[] = {
        {"", kClear, kClear},
        {"/Extend [false false]", kClear, kClear},
        {"/Extend [true true]", kRed, kBlue},
        {"/Extend [true false]", kRed, kClear},
        {"/Extend [false true]", kClear, kBlue},
    };
    for (const Case& c : cases) {
        auto shading = shadingFrom(std::string("/ShadingType 2 /ColorSpace /DeviceRGB /Coords [25 0 75 0] /Function ") +
                                   kRedToBlue + " " + c.extend);
        ASSERT_TRUE(shading) << c.extend;
        kx::ImageRef img = render(*shading, 100, 4);
        std::string what = std::string("axial ") + c.extend;
        expectPixel(*img, 10, 2, c.before, 0, what);
        expectPixel(*img, 90, 2, c.after, 0, what);
        expectPixel(*img, 25, 2, kRed, 4, what + " start");
        // At x 50, t = (50 - 25) / 50 = 0.5, so the function gives about 127 red and 127 blue,
        // within 4 of 125 and 130.
        expectPixel(*img, 50, 2, RGBA{125, 0, 130, 255}, 4, what + " middle");
        // At x 74, t is about 0.98, leaving roughly 5 red and 250 blue, which is why this probe
        // allows a tolerance of 6 rather than 4.
        expectPixel(*img, 74, 2, kBlue, 6, what + " end");
    }
}

TEST(KXPDFShading, RadialShadingRasterisedWithAndWithoutExtend) {
    // Circles around (50, 50) from radius 10 (red) to radius 40 (blue).
    struct Case { const char* extend; RGBA centre, outside; };
    const Case cases[] = {
        {"/Extend [false false]", kClear, kClear},
        {"/Extend [true true]", kRed, kBlue},
        {"/Extend [true false]", kRed, kClear},
        {"/Extend [false true]", kClear, kBlue},
    };
    for (const Case& c : cases) {
        auto shading = shadingFrom(std::string("/ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 50 10 50 50 40] "
                                               "/Function ") + kRedToBlue + " " + c.extend);
        ASSERT_TRUE(shading) << c.extend;
        EXPECT_EQ(shading->type(), 3);
        kx::ImageRef img = render(*shading, 100, 100);
        std::string what = std::string("radial ") + c.extend;
        // The centre lies inside the radius-10 start circle, so it is red only when the start is
        // extended and clear otherwise.
        expectPixel(*img, 50, 50, c.centre, 0, what + " centre");
        // Pixel (97, 50) is 47 from the centre, beyond the radius-40 end circle, so it shows blue
        // only with the end extended.
        expectPixel(*img, 97, 50, c.outside, 0, what + " outside");
        // Pixel (75, 49) is about 25 from the centre, giving t = (25 - 10) / 30 = 0.5, the same
        // half red, half blue mix as the axial midpoint.
        expectPixel(*img, 75, 49, RGBA{125, 0, 130, 255}, 8, what + " halfway ring");
    }
}

TEST(KXPDFShading, GradientFollowsTheDomainAndSpreadsComponentFunctions) {
    // Domain [0.5 1]: the axis starts at the function's midpoint colour.
    auto half = shadingFrom(std::string("/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Domain [0.5 1] "
                                        "/Function ") + kRedToBlue);
    ASSERT_TRUE(half);
    // With the axis over x 0 to 100 and a domain of [0.5 1], pixel x 0 maps to t 0.5, where the
    // red-to-blue function gives about 127 in red and blue.
    expectPixel(*render(*half, 100, 2), 0, 1, RGBA{127, 0, 127, 255}, 4, "domain start");

    // Three one-output functions give the three components.
    auto split = shadingFrom("/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function ["
                             "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [1] /N 1 >> "
                             "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> "
                             "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1 >>]");
    ASSERT_TRUE(split);
    // The cast throws std::bad_cast if type 2 did not produce an axial shading, so the test also
    // checks which subclass the factory chose.
    auto& axial = dynamic_cast<KXPDFShadingAxial&>(*split);
    EXPECT_EQ(axial.funcs().size(), 3u);
    // Near x 99, t is about 0.99: red stays at 1, green reaches about 0.99 (252) and blue stays 0,
    // showing each one-output function feeds its own component in order.
    expectPixel(*render(*split, 100, 2), 99, 1, RGBA{255, 252, 0, 255}, 4, "red plus green at the end");

    // Through a CMYK space.
    auto cmyk = shadingFrom("/ShadingType 2 /ColorSpace /DeviceCMYK /Coords [0 0 100 0] /Extend [true true] "
                            "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0 0] /C1 [1 0 0 0] /N 1 >>");
    ASSERT_TRUE(cmyk);
    // The expected value is the colour this CMYK to RGB conversion gives for pure cyan; the
    // constant function and Extend keep every pixel at that ink.
    expectPixel(*render(*cmyk, 100, 2), 50, 1, RGBA{0, 172, 239, 255}, 1, "cyan ink");
}

TEST(KXPDFShading, FactoryReadsTheCommonEntries) {
    auto noCoords = shadingFrom(std::string("/ShadingType 2 /ColorSpace /DeviceRGB /Function ") + kRedToBlue);
    ASSERT_TRUE(noCoords);
    auto& axial = dynamic_cast<KXPDFShadingAxial&>(*noCoords);
    // With no /Coords the axial shading falls back to the axis from (0, 0) to (100, 100).
    EXPECT_EQ(axial.coordsStart(), (kx::Point{0, 0}));
    EXPECT_EQ(axial.coordsEnd(), (kx::Point{100, 100}));
    EXPECT_EQ(noCoords->objectKey(), "Sh0");
    EXPECT_EQ(noCoords->colorSpace()->objectKey(), "KXPDFShading");

    auto withBackground = shadingFrom(std::string("/ShadingType 2 /ColorSpace /DeviceRGB /Background [1 0 0] "
                                                  "/BBox [0 0 10 20] /Function ") + kRedToBlue);
    ASSERT_TRUE(withBackground);
    EXPECT_TRUE(withBackground->hasBackground());
    // The background's first component, 1 in the document, is stored as 255 on a 0 to 255 scale.
    EXPECT_EQ(withBackground->background().c[0], 255);
    EXPECT_TRUE(withBackground->hasBBox());
    // yMax comes from the fourth number of /BBox [0 0 10 20].
    EXPECT_EQ(withBackground->yMax(), 20);
    auto wrongCount = shadingFrom(std::string("/ShadingType 2 /ColorSpace /DeviceRGB /Background [1 0] /Function ") +
                                  kRedToBlue);
    // A background with two numbers in an RGB space is dropped rather than padded, so the shading
    // reports none.
    EXPECT_FALSE(wrongCount->hasBackground());

    // The base drawing fills the clip with the background; an axial shading paints only its gradient.
    KXPDFShading base;
    // The base class is built directly from a dictionary without a ShadingType, so this exercises
    // its own drawing, which fills with the background.
    ASSERT_TRUE(base.initWithDictionary(ObjectDoc::parse("<< /ColorSpace /DeviceRGB /Background [1 0 0] >>"), "B"));
    expectPixel(*render(base, 4, 4), 1, 1, kRed, 0, "background");
    auto gradient = shadingFrom(std::string("/ShadingType 2 /ColorSpace /DeviceRGB /Background [0 1 0] "
                                            "/Coords [0 0 4 0] /Function ") + kRedToBlue);
    // With the axis over x 0 to 4, pixel x 0 lies near t 0.125, so red is around 223; the
    // tolerance of 40 accepts that but would fail if the green background showed through.
    expectPixel(*render(*gradient, 4, 4), 0, 1, kRed, 40, "no background under the gradient");

    std::string tooMany = "[";
    // Thirty-three copies of the function make one more than the 32 the factory accepts.
    for (int i = 0; i < 33; ++i) tooMany += std::string(kRedToBlue) + " ";
    tooMany += "]";
    // stream selects whether the entries are stored as a stream's dictionary with an empty body,
    // or as a plain dictionary.
    struct Refused { const char* what; std::string entries; bool stream; };
    const std::vector<Refused> refused = {
        {"no ColorSpace", std::string("/ShadingType 2 /Function ") + kRedToBlue, false},
        {"no usable Function", "/ShadingType 2 /ColorSpace /DeviceRGB /Function << /FunctionType 1 >>", false},
        {"more than 32 functions", "/ShadingType 2 /ColorSpace /DeviceRGB /Function " + tooMany, false},
        {"ShadingType 8", "/ShadingType 8 /ColorSpace /DeviceRGB", false},
        {"no ShadingType", "/ColorSpace /DeviceRGB", false},
        {"a mesh shading without its sample sizes and ranges", "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8",
         true},
        {"a mesh shading that is no stream",
         "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
         "/Decode [0 1 0 1 0 1 0 1 0 1]",
         false},
        {"an axial shading stored as a stream", std::string("/ShadingType 2 /ColorSpace /DeviceRGB /Function ") + kRedToBlue,
         true},
    };
    for (const Refused& r : refused) {
        ObjectDoc doc;
        int n = r.stream ? doc.addStream(r.entries, "") : doc.add("<< " + r.entries + " >>");
        // Each case must make the factory return null rather than a partly built shading.
        EXPECT_FALSE(KXPDFShading::ShadingWithObject(doc.get(n), "Sh")) << r.what;
    }

    // The types that keep only their common entries draw nothing, not even their background.
    auto functionBased = shadingFrom("/ShadingType 1 /ColorSpace /DeviceRGB /Background [1 0 0]");
    ASSERT_TRUE(functionBased);
    // Type 1 is accepted by the factory, yet its background is not painted either, unlike the base
    // class above.
    expectPixel(*render(*functionBased, 4, 4), 1, 1, kClear, 0, "function-based shading");
}

TEST(KXPDFShading, CollectionKeepsTheUsableEntries) {
    ObjectDoc doc;
    int dict = doc.add(std::string("<< /Good << /ShadingType 2 /ColorSpace /DeviceRGB /Function ") + kRedToBlue +
                       " >> /Bad << /ShadingType 2 /ColorSpace /DeviceRGB >> /Radial << /ShadingType 3 "
                       "/ColorSpace /DeviceGray /Coords [0 0 0 0 0 1] /Function << /FunctionType 2 /Domain [0 1] /N 1 >> >> >>");
    KXPDFShadingCollection collection(doc.get(dict));
    // Good has every required entry and is kept.
    EXPECT_TRUE(collection.objectNamed("Good"));
    // Bad lacks /Function, so the collection leaves it out rather than holding a null.
    EXPECT_FALSE(collection.objectNamed("Bad"));
    // The gray radial shading is kept even though its function has no C0 or C1 and its start
    // circle has radius 0.
    EXPECT_TRUE(collection.objectNamed("Radial"));
    // Each kept shading takes its dictionary key as its object key.
    EXPECT_EQ(collection.objectNamed("Good")->objectKey(), "Good");
    EXPECT_EQ(collection.collectObjectsByName().size(), 2u);
    // An empty object yields an empty collection rather than a failure.
    EXPECT_TRUE(KXPDFShadingCollection(kx::PDFObject()).collectObjectsByName().empty());
}

namespace {

// Each int is narrowed to char, so values 0 to 255 become the raw bytes of a stream body.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

}  // namespace

// Mesh shadings: triangles listed corner by corner (a flag before each), in rows of a lattice, and
// Coons and tensor-product patches, each corner with its colour or with a parameter the function
// colours. Drawn into a bitmap of 100 x 100 over the square their Decode ranges span, each shows
// its corners' colours at its corners and blends them in between; what lies outside its triangles
// is left clear.
TEST(KXPDFShading, MeshShadingsPaintTheirTrianglesAndPatches) {
    // These two colours are needed only by the mesh probes.
    const RGBA kGreen{0, 255, 0, 255}, kYellow{255, 255, 0, 255};
    // Corners on a 0 to 255 grid of 8-bit coordinates, over Decode [0 100 0 100].
    const std::string rgbRanges = "/Decode [0 100 0 100 0 1 0 1 0 1]";
    // Function-coloured meshes have one decoded parameter per vertex in place of three colour
    // components, so this Decode array holds six numbers.
    const std::string tRange = "/Decode [0 100 0 100 0 1] /Function " + std::string(kRedToBlue);
    struct Case {
        const char* what;
        std::string entries;
        std::string data;
        std::vector<std::pair<kx::Point, RGBA>> probes;  // pixels, y down from the top row
        // Cases that do not cover the whole square set this to false to skip the blended-middle
        // check.
        bool fillsTheSquare = true;
    };
    // The square as two triangles: red at the foot's left, green at its right, blue at the top's
    // left, yellow at its right.
    const std::string freeForm = bytes({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 1, 255, 255, 255, 255, 0});
    const std::string lattice = bytes({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0});
    // A patch over the square whose edges are straight (control points a third of the way along),
    // red at (0, 0), then green, yellow and blue at its corners: as 12 points, or 16 for a tensor.
    std::string edges;
    // Each pair becomes two 8-bit coordinates, so the 12 edge points take 24 bytes.
    for (auto [x, y] : std::initializer_list<std::pair<int, int>>{{0, 0}, {0, 85}, {0, 170}, {0, 255}, {85, 255}, {170, 255},
                                                                  {255, 255}, {255, 170}, {255, 85}, {255, 0}, {170, 0}, {85, 0}})
        edges += bytes({x, y});
    // The tensor-product patch needs four more control points after the 12 edge points, added only
    // in its case.
    const std::string inner = bytes({85, 85, 85, 170, 170, 170, 170, 85});
    const std::string patchColours = bytes({255, 0, 0, 0, 255, 0, 255, 255, 0, 0, 0, 255});
    const std::vector<std::pair<kx::Point, RGBA>> squareProbes = {
        {{1, 98}, kRed}, {{98, 98}, kGreen}, {{1, 1}, kBlue}, {{98, 1}, kYellow}};
    const std::vector<Case> cases = {
        {"free-form triangles", "/ShadingType 4 /BitsPerFlag 8 " + rgbRanges, freeForm, squareProbes},
        {"a lattice of two rows", "/ShadingType 5 /VerticesPerRow 2 " + rgbRanges, lattice, squareProbes},
        {"a Coons patch", "/ShadingType 6 /BitsPerFlag 8 " + rgbRanges, bytes({0}) + edges + patchColours,
         {{{1, 98}, kRed}, {{1, 1}, kGreen}, {{98, 1}, kYellow}, {{98, 98}, kBlue}}},
        {"a tensor-product patch", "/ShadingType 7 /BitsPerFlag 8 " + rgbRanges, bytes({0}) + edges + inner + patchColours,
         {{{1, 98}, kRed}, {{1, 1}, kGreen}, {{98, 1}, kYellow}, {{98, 98}, kBlue}}},
        {"a triangle coloured by its function", "/ShadingType 4 /BitsPerFlag 8 " + tRange,
         bytes({0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 255}),
         {{{1, 98}, kRed}, {{90, 98}, kRed}, {{1, 5}, {14, 0, 241, 255}}, {{90, 8}, kClear}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectDoc doc;
        // Every case shares the colour space and 8-bit sizes appended here, and its vertex bytes
        // become the stream body.
        const int n = doc.addStream(c.entries + " /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8", c.data);
        auto shading = KXPDFShading::ShadingWithObject(doc.get(n), "Sh");
        ASSERT_TRUE(shading);
        const kx::ImageRef drawn = render(*shading, 100, 100);
        // Probe coordinates are read as whole pixels; the tolerance of 12 allows for blending near
        // the corners.
        for (const auto& [at, colour] : c.probes)
            expectPixel(*drawn, static_cast<int>(at.x), static_cast<int>(at.y), colour, 12, c.what);
        // Midway, the corners' colours blend.
        if (c.fillsTheSquare) {
            const RGBA middle = pixelAt(*drawn, 50, 50);
            // An opaque pixel at the centre shows the mesh covered it; a sum above 200 shows it
            // was painted with a blend rather than left black.
            EXPECT_EQ(middle[3], 255);
            EXPECT_GT(middle[0] + middle[1] + middle[2], 200) << "blended";
        }
    }
}
