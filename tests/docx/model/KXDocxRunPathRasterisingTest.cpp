// Path runs drawn into pictures: what a group draws and where, the density rule, neighbours.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "PathRunFixtures.h"
#include "docx/model/KXDocxPathCanvas.h"
#include "docx/model/KXDocxRunImage.h"
#include "pdf/state/KXPDFCGPathUtilities.h"
#include "platform/BitmapContext.h"
#include "platform/FileSystem.h"
#include "platform/ImageDecoding.h"
#include "platform/LeftOut.h"
#include "support/TestSupport.h"
#include "util/KXPictureStore.h"

using namespace kx::test;

namespace {

const kx::Size kPage{612, 792};

kx::ImageRef readPicture(const std::optional<std::string>& path) {
    if (!path) return nullptr;
    kx::ImageRef image = kx::toRGBA8(kx::readImageFile(*path));
    kx::removeFile(*path);
    return image;
}

std::shared_ptr<KXDocxRunPath> runWithPoints(double x, double width, int points) {
    kx::Path p;
    p.moveTo({x, 10});
    for (int i = 1; i < points; ++i) p.lineTo({x + width * i / (points - 1), 10.0 + (i % 2) * 5});
    return pathRun(p, stroked(1));
}

// `count` plot markers (triangles a point and a bit wide, dark blue) at places a fraction of a
// point apart over (x, y, 150, 120) of the page, each a path run, scattered by `seed`.
KXDocxRunPathArray markers(int count, unsigned seed, double x, double y) {
    KXDocxRunPathArray runs;
    unsigned r = seed;
    auto next = [&r] {
        r = r * 1103515245u + 12345u;
        return static_cast<double>((r >> 8) & 0xffff) / 65536.0;
    };
    for (int i = 0; i < count; ++i) {
        const double cx = x + 1 + 148 * next(), cy = y + 1 + 118 * next();
        kx::Path triangle;
        triangle.moveTo({cx - 0.6, cy + 0.5});
        triangle.lineTo({cx + 0.6, cy + 0.5});
        triangle.lineTo({cx, cy - 0.6});
        triangle.closeSubpath();
        runs.push_back(pathRun(triangle, filled({0.12, 0.25, 0.7, 1}), static_cast<std::uint64_t>(i)));
    }
    return runs;
}

// An image run of the picture of the runs, as a page places it: over the frame the picture answers.
std::shared_ptr<KXDocxRunImage> pictureOf(const KXDocxRunPathArray& runs, int dpi) {
    kx::Rect frame;
    std::optional<std::string> file = KXDocxRunPath::CreateImageFromRunPaths(runs, kPage, {}, dpi, true, &frame);
    if (!file) return nullptr;
    auto run = std::make_shared<KXDocxRunImage>();
    KXDocxImageInfo info;
    info.setDisplayFrame(frame);
    info.opacity = 1;
    run->setPictInfo(info);
    run->setImagePath(*file);
    return run;
}

// A channel with its alpha applied (what a pixel shows over white, less the white).
int shown(const RGBA& p, int channel) { return (p[static_cast<size_t>(channel)] * p[3] + 127) / 255; }

}  // namespace

TEST(KXDocxRunPathRasterising, DrawsOnlyTheGroupsBoxAtTheResolution) {
    auto red = pathRun(rectPath(100, 100, 20, 20), filled({1, 0, 0, 1}), 0);
    auto blue = pathRun(linePath(130, 110, 150, 110), stroked(2, {0, 0, 1, 1}), 1);
    kx::Rect clipRect(1, 2, 3, 4);
    kx::ImageRef picture = readPicture(
        KXDocxRunPath::CreateImageFromRunPaths({red, blue}, kPage, kx::AffineTransform(), 144, true, &clipRect));
    ASSERT_TRUE(picture);
    // The union (100, 100, 50, 20) at 2 pixels a point.
    EXPECT_EQ(picture->width, 100);
    EXPECT_EQ(picture->height, 40);
    EXPECT_EQ(clipRect, kx::Rect(100, 100, 50, 20));
    EXPECT_EQ(pixelAt(*picture, 20, 20), (RGBA{255, 0, 0, 255})) << "inside the red square";
    EXPECT_EQ(pixelAt(*picture, 80, 20), (RGBA{0, 0, 255, 255})) << "on the blue line";
    EXPECT_EQ(pixelAt(*picture, 80, 35)[3], 0) << "below the line nothing is drawn";

    // Without the clip the whole page is drawn and the rectangle is left alone.
    kx::Rect untouched(1, 2, 3, 4);
    kx::ImageRef page = readPicture(
        KXDocxRunPath::CreateImageFromRunPaths({red}, kPage, kx::AffineTransform(), 72, false, &untouched));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width, 612);
    EXPECT_EQ(page->height, 792);
    EXPECT_EQ(untouched, kx::Rect(1, 2, 3, 4));
    EXPECT_EQ(pixelAt(*page, 110, 110), (RGBA{255, 0, 0, 255}));
}

TEST(KXDocxRunPathRasterising, ClipsFillsAndFailures) {
    // A filled square under a clip that keeps its left half (the clip in page space, taken into
    // display space by the page transform, here a flip of a 200-point page).
    const kx::AffineTransform flip{1, 0, 0, -1, 0, 200};
    kx::Path clip = rectPath(0, 200 - 60, 15, 60);  // display (0, 0, 15, 60)
    auto square = pathRun(rectPath(10, 10, 10, 10), filled(), 0);
    square->setClipBezierPaths(
        kx::ClipPathChain({KXPDFClipPath::NewClipPathArray(*KXPDFCGPathUtilities::NSArrayWithCGPath(clip), 1)}));
    kx::ImageRef clipped =
        readPicture(KXDocxRunPath::CreateImageFromRunPaths({square}, {200, 200}, flip, 72, true, nullptr));
    ASSERT_TRUE(clipped);
    EXPECT_EQ(pixelAt(*clipped, 2, 5)[3], 255);
    EXPECT_EQ(pixelAt(*clipped, 7, 5)[3], 0) << "right of the clip";

    // A hairline without thickness has nothing to draw.
    auto hairline = pathRun(rectPath(10, 10, 50, 0.005), filled(), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(KXDocxRunPath::CreateImageFromRunPaths({hairline}, kPage, {}, 72, true, nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error, Context Size Zero!"), std::string::npos);
    EXPECT_FALSE(KXDocxRunPath::CreateImageFromRunPaths({}, kPage, {}, 72, true, nullptr));

    Paint invisible = filled();
    invisible.fillAlpha = 0;
    auto clear = pathRun(rectPath(0, 0, 10, 10), invisible);
    auto context = kx::BitmapContext::create(20, 20);
    EXPECT_TRUE(clear->drawInContext(context.get(), {}, false)) << "nothing drawn, but the run drew itself";
    EXPECT_EQ(pixelAt(*context->makeImage(), 5, 15)[3], 0);
    EXPECT_FALSE(clear->drawInContext(nullptr, {}, false));
    EXPECT_FALSE(KXDocxRunPath().drawInContext(context.get(), {}, false));
}

TEST(KXDocxRunPathRasterising, DensityAndNeighbours) {
    struct Case {
        const char* name;
        KXDocxRunPathArray runs;
        bool dense;
    };
    // 3 runs of 10 points over 100 points: 30 > 100 / 8.1 + 6.
    const Case cases[] = {
        {"thirty points over 100", {runWithPoints(0, 30, 10), runWithPoints(35, 30, 10), runWithPoints(70, 30, 10)},
         true},
        {"eight points over 100", {runWithPoints(0, 40, 4), runWithPoints(60, 40, 4)}, false},
        {"none", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KXDocxRunPath::IsVaildImageRunPaths(c.runs), c.dense);
    }
    EXPECT_EQ(KXDocxRunPath::CountOfPoints(cases[0].runs), 30);
    EXPECT_EQ(KXDocxRunPath::BoundsOfRunPaths({}), kx::Rect::zero());

    auto a = pathRun(rectPath(0, 0, 10, 10), filled());
    auto b = pathRun(rectPath(80, 0, 10, 10), filled());
    auto c = pathRun(rectPath(200, 0, 10, 10), filled());
    EXPECT_TRUE(b->isIntersectRunPaths({a}, {-78, -26})) << "within 78 to the side";
    EXPECT_FALSE(c->isIntersectRunPaths({a}, {-78, -26}));
    EXPECT_TRUE(pathRun(rectPath(5, 5, 50, 50), filled())->isIntersectRunPaths({a, c}, {0, 0}))
        << "meets the group's box";
}

// A picture draws a path whole while the rows of pixels its edges cross stay within the budget, and
// simplified to its pixels past it: a filled zigzag of teeth from the top of the page to its bottom,
// then a red square. At 2 pixels a point each tooth crosses about 3080 rows; 4000 teeth stay below
// the budget, 20,000 go far past it (several teeth to a column of pixels) and are still drawn, and
// so is the square after them. Nothing is left out.
TEST(KXDocxRunPathRasterising, APathPastTheEdgeRowBudgetIsDrawnSimplifiedToThePixels) {
    for (int teethCount : {4000, 20000}) {
        SCOPED_TRACE(teethCount);
        kx::LeftOut::begin();
        kx::Path zigzag;
        zigzag.moveTo({200, 10});
        for (int i = 1; i <= 2 * teethCount; ++i) zigzag.lineTo({200 + 400.0 * i / (2 * teethCount), i % 2 ? 780.0 : 10.0});
        auto teeth = pathRun(zigzag, filled({0, 0, 1, 1}), 0);
        auto red = pathRun(rectPath(20, 20, 20, 20), filled({1, 0, 0, 1}), 1);
        kx::ImageRef page = readPicture(
            KXDocxRunPath::CreateImageFromRunPaths({teeth, red}, kPage, kx::AffineTransform(), 144, false, nullptr));
        ASSERT_TRUE(page);
        EXPECT_EQ(pixelAt(*page, 60, 60), (RGBA{255, 0, 0, 255})) << "the square after the zigzag";
        EXPECT_GT(pixelAt(*page, 800, 790)[3], 0) << "amid the teeth";
        EXPECT_TRUE(kx::LeftOut::take().empty());
    }
}

// A picture of paths stands over exactly the pixels it holds, on the page's grid of pixels at its
// resolution (the page's corner at a pixel's corner): its frame is its whole pixels, at least the
// paths' common box. Shown over a frame a fraction of a pixel off its own, a picture is stretched,
// and a reader or a merge draws every pixel across two.
TEST(KXDocxRunPathRasterising, APictureOfPathsStandsOverThePixelsItHolds) {
    struct Case {
        const char* name;
        kx::Rect box;
        int dpi;
    } cases[] = {
        {"whole points", {100, 100, 50, 20}, 144},
        {"fractions of a point", {100.3, 100.7, 20.2, 10.1}, 144},
        {"fractions of a point at 150 dpi", {49.85, 79.85, 512.3, 190.16}, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto square = pathRun(rectPath(c.box.minX(), c.box.minY(), c.box.width(), c.box.height()), filled(), 0);
        kx::Rect frame;
        kx::ImageRef picture =
            readPicture(KXDocxRunPath::CreateImageFromRunPaths({square}, kPage, {}, c.dpi, true, &frame));
        ASSERT_TRUE(picture);
        const double s = static_cast<float>(c.dpi) / 72.0f;
        EXPECT_NEAR(frame.width() * s, picture->width, 1e-6);
        EXPECT_NEAR(frame.height() * s, picture->height, 1e-6);
        EXPECT_NEAR(frame.minX() * s, std::round(frame.minX() * s), 1e-6) << "on the page's pixels";
        EXPECT_NEAR(frame.minY() * s, std::round(frame.minY() * s), 1e-6);
        EXPECT_TRUE(frame.insetBy(-1e-9, -1e-9).contains(c.box)) << "the paths' box is in the frame";
        EXPECT_LT(frame.width() - c.box.width(), 2 / s);
    }
}

// Pictures of paths merged into one (a page's layers of plot markers, each drawn into a picture when
// the page passed what it keeps at once) keep every mark as sharp as one picture of all the paths
// shows it: the merged picture holds the pixels of that picture, whether or not a picture a fraction
// of a pixel off the page's grid (a photo) joins the group.
TEST(KXDocxRunPathRasterising, PicturesOfPathsMergeIntoThePixelsOfOnePictureOfThemAll) {
    struct Case {
        const char* name;
        int dpi;
        bool withPhoto;
    } cases[] = {
        {"two layers, 144 dpi", 144, false},
        {"two layers, 150 dpi", 150, false},
        {"two layers and a photo off the grid", 144, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KXDocxRunPathArray first = markers(400, 7, 50.3, 60.2), second = markers(400, 11, 50.9, 61.7);
        KXDocxRunPathArray all = first;
        all.insert(all.end(), second.begin(), second.end());
        KXDocxRunImageArray layers = {pictureOf(first, c.dpi), pictureOf(second, c.dpi)};
        ASSERT_TRUE(layers[0] && layers[1]);
        if (c.withPhoto) {
            // A grey picture right of the markers, overlapping the layers' frames, at a fraction of a pixel.
            auto canvas = kx::BitmapContext::create(40, 40);
            ASSERT_TRUE(canvas);
            canvas->setFillColor(kx::Color{0.5, 0.5, 0.5, 1});
            canvas->fillRect(kx::Rect(0, 0, 40, 40));
            const std::string photo = kx::pathJoin(tempDir(), "photo-off-the-grid.png");
            ASSERT_TRUE(KXWriteOrDeferCGImageToURL(canvas->makeImage(), photo, kx::ImageFileType::PNG, 72, 72, 1.0f));
            auto run = std::make_shared<KXDocxRunImage>();
            KXDocxImageInfo info;
            info.setDisplayFrame(kx::Rect(190.37, 40.61, 20, 20));
            info.opacity = 1;
            run->setPictInfo(info);
            run->setImagePath(photo);
            layers.push_back(run);
        }
        std::shared_ptr<KXDocxRunImage> merged = KXDocxRunImage::MergeRunImageArray(layers, kPage, c.dpi);
        ASSERT_TRUE(merged);
        kx::ImageRef picture = readPicture(merged->imagePath());
        kx::ImageRef whole = readPicture(KXDocxRunPath::CreateImageFromRunPaths(all, kPage, {}, c.dpi, false, nullptr));
        ASSERT_TRUE(picture && whole);
        const double s = static_cast<double>(picture->width) / merged->pictInfo().displayWidth;
        const kx::Rect frame = merged->pictInfo().displayFrame();
        EXPECT_NEAR(frame.minX() * s, std::round(frame.minX() * s), 1e-3) << "the merged picture is on the page's pixels";
        const int dx = static_cast<int>(std::round(frame.minX() * s)), dy = static_cast<int>(std::round(frame.minY() * s));
        // Every pixel of the markers' area, left of the photo.
        int compared = 0, differing = 0, worst = 0;
        for (int y = static_cast<int>(61 * s); y < static_cast<int>(181 * s); ++y)
            for (int x = static_cast<int>(51 * s); x < static_cast<int>(189 * s); ++x) {
                const RGBA a = pixelAt(*picture, x - dx, y - dy), b = pixelAt(*whole, x, y);
                int d = std::abs(a[3] - b[3]);
                for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(shown(a, k) - shown(b, k)));
                ++compared;
                worst = std::max(worst, d);
                if (d > 2) ++differing;
            }
        EXPECT_GT(compared, 50000);
        EXPECT_EQ(differing, 0) << "of " << compared << " pixels; the worst by " << worst;
        for (const auto& layer : layers) kx::removeFile(layer->imagePath());
    }
}

// A picture of paths is held to the pixels a picture may have: a drawing 1,100 points across, red
// squares at two corners, takes 4.8 million pixels at 144 dpi and 84 million at 600 dpi (more than a
// page of tabloid or A3 paper), which it is drawn at less than, saying so (the page is then not
// converted in full); both squares show.
TEST(KXDocxRunPathRasterising, APictureOverThePixelBoundIsDrawnSofterAndSaysSo) {
    struct Case {
        int dpi;
        const char* said;
    };
    const Case cases[] = {
        {144, ""},
        {600, "1 pictures drawn at a lower resolution to fit the memory bound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        kx::LeftOut::begin();
        auto first = pathRun(rectPath(50, 50, 20, 20), filled({1, 0, 0, 1}), 0);
        auto last = pathRun(rectPath(1130, 1130, 20, 20), filled({1, 0, 0, 1}), 1);
        kx::ImageRef picture = readPicture(
            KXDocxRunPath::CreateImageFromRunPaths({first, last}, {1200, 1200}, kx::AffineTransform(), c.dpi, true, nullptr));
        ASSERT_TRUE(picture);
        const double pixels = static_cast<double>(picture->width) * picture->height;
        EXPECT_LE(pixels, KXDocxPathCanvas::kMaxPicturePixels * 1.001);
        EXPECT_NEAR(picture->width, std::min(1100 * c.dpi / 72.0, std::sqrt(KXDocxPathCanvas::kMaxPicturePixels)), 2);
        EXPECT_EQ(pixelAt(*picture, 5, 5), (RGBA{255, 0, 0, 255})) << "the first square";
        EXPECT_EQ(pixelAt(*picture, picture->width - 5, picture->height - 5), (RGBA{255, 0, 0, 255})) << "the last";
        EXPECT_EQ(kx::LeftOut::describe(kx::LeftOut::take()), c.said);
    }
}
