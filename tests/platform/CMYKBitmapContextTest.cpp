// The CMYK drawing context: four inks a pixel and no alpha, shapes filled in y-up user space with
// their edges mixed into what lies under them.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "platform/CMYKBitmapContext.h"

using namespace kx;

namespace {

using Inks = std::array<int, 4>;

// The inks of the pixel `x` columns from the left and `y` rows from the top.
Inks inksAt(const CMYKBitmapContext& context, int x, int y) {
    const std::uint8_t* p = context.data().data() + static_cast<size_t>(y) * context.bytesPerRow() + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

Path rectPath(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}

std::string show(const Inks& v) {
    return std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "," + std::to_string(v[3]);
}

}  // namespace

TEST(CMYKBitmapContext, SizesAndTheBarePaper) {
    auto context = CMYKBitmapContext::create(16, 16);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->bytesPerRow(), 64u);
    EXPECT_EQ(context->data().size(), 16u * 64u);
    for (std::uint8_t v : context->data()) ASSERT_EQ(v, 0);
    ImageRef image = context->makeImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, PixelFormat::CMYK8);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 16);
    EXPECT_EQ(image->pixels, context->data());

    using Size = std::pair<std::int64_t, std::int64_t>;
    for (auto [w, h] : {Size{0, 16}, Size{16, -1}, Size{kMaxBitmapSide + 1, 1}, Size{20000, 20000}})
        EXPECT_FALSE(CMYKBitmapContext::create(w, h)) << w << " x " << h;
}

// One fill a case on bare paper, and the pixels that show it: y-up space puts the bottom-left
// square of the user space in the last rows of the bitmap.
TEST(CMYKBitmapContext, FillsPaintTheirInksWhereTheyCover) {
    Path nested;  // a square with a square inside it, both drawn the same way round
    nested.addRect(Rect(0, 0, 8, 8));
    nested.addRect(Rect(2, 2, 4, 4));
    Path notANumber;
    notANumber.addRect(Rect(0, 0, 8, std::nan("")));
    struct Probe {
        int x, y;  // from the top-left corner
        Inks inks;
    };
    struct Case {
        const char* name;
        std::array<double, 4> color;
        Path path;
        FillRule rule = FillRule::NonZero;
        AffineTransform ctm = {};
        std::vector<Probe> probes;
    } cases[] = {
        {"bottom-left square", {1, 0, 0, 0.5}, rectPath(Rect(0, 0, 8, 8)),
         FillRule::NonZero, {}, {{0, 15, {255, 0, 0, 128}}, {7, 8, {255, 0, 0, 128}}, {8, 8, {0, 0, 0, 0}},
                                 {0, 7, {0, 0, 0, 0}}}},
        {"half a column covered", {0, 1, 0, 0}, rectPath(Rect(3, 0, 0.5, 16)),
         FillRule::NonZero, {}, {{3, 0, {0, 128, 0, 0}}, {3, 15, {0, 128, 0, 0}}, {4, 8, {0, 0, 0, 0}}}},
        {"nonzero fills the inner square", {0, 0, 1, 0}, nested, FillRule::NonZero, {}, {{3, 12, {0, 0, 255, 0}}}},
        {"even-odd leaves it bare", {0, 0, 1, 0}, nested, FillRule::EvenOdd, {},
         {{3, 12, {0, 0, 0, 0}}, {0, 15, {0, 0, 255, 0}}}},
        {"moved by the transform", {0, 0, 0, 1}, rectPath(Rect(0, 0, 1, 1)),
         FillRule::NonZero, AffineTransform::makeTranslation(10, 12), {{10, 3, {0, 0, 0, 255}}, {0, 15, {0, 0, 0, 0}}}},
        {"inks beyond their range are clamped, no number is no ink", {2, -1, std::nan(""), 0.2},
         rectPath(Rect(0, 0, 16, 16)), FillRule::NonZero, {}, {{5, 5, {255, 0, 0, 51}}}},
        {"a coordinate that is no number paints nothing", {1, 1, 1, 1}, notANumber, FillRule::NonZero, {},
         {{0, 15, {0, 0, 0, 0}}, {4, 10, {0, 0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        auto context = CMYKBitmapContext::create(16, 16);
        ASSERT_TRUE(context);
        context->concatCTM(c.ctm);
        context->setFillColor(c.color[0], c.color[1], c.color[2], c.color[3]);
        context->fillPath(c.path, c.rule);
        for (const Probe& p : c.probes)
            EXPECT_EQ(show(inksAt(*context, p.x, p.y)), show(p.inks)) << c.name << " at " << p.x << "," << p.y;
    }
}

// A second fill covers the first where it is whole, and mixes with it by its share at its edge.
TEST(CMYKBitmapContext, LaterFillsCoverAndMixAtTheirEdges) {
    auto context = CMYKBitmapContext::create(16, 16);
    ASSERT_TRUE(context);
    context->setFillColor(1, 0, 0, 0);
    context->fillRect(Rect(0, 0, 16, 16));
    context->setFillColor(0, 0, 0, 1);
    context->fillRect(Rect(0, 0, 4.5, 16));
    EXPECT_EQ(show(inksAt(*context, 2, 5)), show({0, 0, 0, 255}));
    EXPECT_EQ(show(inksAt(*context, 4, 5)), show({127, 0, 0, 128}));
    EXPECT_EQ(show(inksAt(*context, 9, 5)), show({255, 0, 0, 0}));
}
