// The DOCX exporter's bounds against crafted pages: a dense page as drawings, maps and scans are
// made keeps all it paints, and a page past a bound says on the page's record (kx::LeftOut) what
// it left out. Each row paints a generated page and reads what the exporter kept of it, before the
// page's own clean-up runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "docx/page/ExporterProbe.h"
#include "docx/page/KXDocxPDFExporter.h"
#include "docx/page/KXDocxPage.h"
#include "engine/KXPDFOptions.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/ImageDecoding.h"
#include "platform/LeftOut.h"
#include "platform/pdf/PDFDocument.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"
#include "util/KXPictureStore.h"

namespace {

using BoundsProbe = kx::test::ExporterProbe;

// What the exporter kept of a page, and what the page's record says it left out.
struct Read {
    size_t paths = 0;
    size_t pathElements = 0;
    size_t images = 0;
    // The colour the page's pictures show at `probe` (display space), the last picture over it
    // that paints there; fully transparent where none does.
    kx::test::RGBA probed{0, 0, 0, 0};
    double imagePixels = 0;  // of the pictures of the image runs
    std::vector<kx::LeftOutItem> leftOut;
    std::string said;  // standard error while the page was read and written
};

// A page (content and resources) made with the builder, for the resources it needs.
using PageMaker = std::function<std::string(kx::test::PDFBuilder&, std::string& resources)>;

// The colour of the picture of `run` at the display point, when the picture is upright over its
// frame and paints there.
std::optional<kx::test::RGBA> pictureColourAt(const KXDocxRunImage& run, kx::Point at) {
    const kx::Rect frame = run.pictInfo().displayFrame().standardized();
    if (!run.pictInfo().pdfTransform.isIdentity() || !frame.contains(at)) return std::nullopt;
    const kx::ImageRef picture = kx::toRGBA8(KXPictureStore::shared().read(run.imagePath()));
    if (!picture) return std::nullopt;
    const int x = std::min(picture->width - 1, static_cast<int>((at.x - frame.minX()) / frame.width() * picture->width));
    const int y = std::min(picture->height - 1, static_cast<int>((at.y - frame.minY()) / frame.height() * picture->height));
    const kx::test::RGBA colour = kx::test::pixelAt(*picture, x, y);
    return colour[3] > 0 ? std::optional(colour) : std::nullopt;
}

// Reads the page as the exporter keeps it; `look` sees the page too.
Read readPage(const PageMaker& make, int imageDPI = 144, kx::Point probe = {-1, -1},
              const std::function<void(const KXDocxPage&)>& look = {}) {
    kx::test::PDFBuilder builder;
    std::string resources = "<< >>";
    const std::string content = make(builder, resources);
    builder.addPage(content, resources);
    kx::ScopedTemporaryRoot root;
    std::shared_ptr<kx::PDFDocument> document = kx::PDFDocument::openFromMemory(builder.build());
    EXPECT_TRUE(document);
    if (!document) return {};
    BoundsProbe exporter;
    exporter.begin(document, "bounds", imageDPI);
    Read read;
    testing::internal::CaptureStderr();
    kx::LeftOut::begin();
    if (KXDocxPage* page = exporter.read(*document->page(1))) {
        // The picture of the paths past what the page keeps at once, as the page ends it first.
        page->closePathLayer();
        for (const auto& run : page->allRunPathArray()) {
            ++read.paths;
            read.pathElements += run->runCGPath().elements().size();
        }
        read.images = page->allRunImageArray().size();
        for (const auto& image : page->allRunImageArray())
            if (std::optional<kx::test::RGBA> colour = pictureColourAt(*image, probe)) read.probed = *colour;
        if (look) look(*page);
        for (const auto& run : page->allRunImageArray())
            read.imagePixels += static_cast<double>(run->pictInfo().pixelWidth) * run->pictInfo().pixelHeight;
    }
    exporter.finish(document);
    read.leftOut = kx::LeftOut::take();
    read.said = testing::internal::GetCapturedStderr();
    return read;
}

// `layers` stroked paths of `lines` short lines each, as a CAD program writes a layer.
std::string cadLayers(int layers, int lines) {
    std::string content = "0.1 w\n";
    for (int layer = 0; layer < layers; ++layer) {
        for (int i = 0; i < lines; ++i) {
            const int x = 20 + (i * 37 + layer * 11) % 560, y = 20 + (i / 15 * 7 + layer * 5) % 800;
            content += kx::format("%d %d m %d %d l\n", x, y, x + 3 + i % 5, y + 2 + i % 3);
        }
        content += "S\n";
    }
    return content;
}

// `count` small filled squares over the page (scatter-plot markers).
std::string markers(int count) {
    std::string content = "0 0 1 rg\n";
    for (int i = 0; i < count; ++i)
        content += kx::format("%d %d 6 6 re f\n", 10 + (i * 7) % 580, 10 + (i / 83 * 3) % 820);
    return content;
}

// An image of `width` x `height` one-bit pixels (white, with a black band), painted over the page
// (or over `shown` points square) once, or `paints` times.
std::string scan(kx::test::PDFBuilder& b, std::string& resources, int width, int height, int paints = 1,
                 int shown = 0) {
    const size_t row = (static_cast<size_t>(width) + 7) / 8;
    std::string data(row * static_cast<size_t>(height), '\xff');
    for (int y = height / 3; y < height / 3 + 40; ++y) std::fill_n(data.begin() + static_cast<long>(row * y), row / 2, '\0');
    const int image = b.addFlateStream(kx::format("/Type /XObject /Subtype /Image /Width %d /Height %d "
                                                  "/ColorSpace /DeviceGray /BitsPerComponent 1",
                                                  width, height),
                                       data);
    resources = kx::format("<< /XObject << /Im %d 0 R >> >>", image);
    std::string content;
    for (int i = 0; i < paints; ++i)
        content += kx::format("q 4 0 0 4 %d %d cm /Im Do Q\n", 10 + (i % 250) * 2, 10 + (i / 250) * 2);
    if (paints == 1) content = "q 595 0 0 842 0 0 cm /Im Do Q\n";
    if (shown > 0) content = kx::format("q %d 0 0 %d 0 0 cm /Im Do Q\n", shown, shown);
    return content;
}

// `count` small colour images (40 x 30 pixels over 30 x 22 points, some 100 dpi), each painted in
// its own q under a clip: the page's box, as slide decks and reports set one for each picture, or
// a box that cuts the image (`cut`).
std::string clippedImages(kx::test::PDFBuilder& b, std::string& resources, int count, bool cut = false) {
    std::string names, content;
    for (int i = 0; i < count; ++i) {
        std::string samples(40 * 30 * 3, '\0');
        for (size_t k = 0; k < samples.size(); ++k) samples[k] = static_cast<char>((i * 7 + static_cast<int>(k)) % 256);
        const int image = b.addFlateStream("/Type /XObject /Subtype /Image /Width 40 /Height 30 "
                                           "/ColorSpace /DeviceRGB /BitsPerComponent 8",
                                           samples);
        names += kx::format("/Im%d %d 0 R ", i, image);
        const int x = 20 + (i % 18) * 32, y = 20 + (i / 18) * 38;
        const std::string clip = cut ? kx::format("%d %d 15 22 re", x, y) : "0 0 612 792 re";
        content += kx::format("q %s W n 30 0 0 22 %d %d cm /Im%d Do Q\n", clip.c_str(), x, y, i);
    }
    resources = "<< /XObject << " + names + ">> >>";
    return content;
}

// One image of 600 x 600 pixels shown `count` times 300 points wide (144 dpi), each use under a
// clip that is the image's own frame, as layout programs place a picture: `q <frame> re W n
// <image matrix> cm /Im Do Q`, the frame's corner `fraction` of a point past a whole point, the
// image upright or mirrored in its frame.
std::string framedImages(kx::test::PDFBuilder& b, std::string& resources, int count, double fraction, bool mirrored) {
    std::string samples(600 * 600 * 3, '\0');
    for (size_t k = 0; k < samples.size(); ++k) samples[k] = static_cast<char>((k * 7 + k / 1800) % 256);
    const int image = b.addFlateStream("/Type /XObject /Subtype /Image /Width 600 /Height 600 "
                                       "/ColorSpace /DeviceRGB /BitsPerComponent 8",
                                       samples);
    resources = kx::format("<< /XObject << /Im %d 0 R >> >>", image);
    std::string content;
    for (int i = 0; i < count; ++i) {
        const double x = 10 + i % 3 * 100 + fraction, y = 10 + i / 3 % 4 * 120 + fraction;
        content += kx::format("q %.2f %.2f 300 300 re W n %d 0 0 300 %.2f %.2f cm /Im Do Q\n", x, y,
                              mirrored ? -300 : 300, mirrored ? x + 300 : x, y);
    }
    return content;
}

// Four images of 200 x 200 pixels, each drawn by a form of its own that clips to the image's frame
// (BBox [0 0 100 100], `0 0 100 100 re W n`, the image 100 points wide: 144 dpi), as layout programs
// write a page of pictures in layers: the forms used `count` times, each use in a marked section of
// optional content, at scale 1 or mirrored (-1) in turn, the frames `fraction` of a point past whole
// points.
std::string framedImagesByForms(kx::test::PDFBuilder& b, std::string& resources, int count, double fraction) {
    const int layers[2] = {b.add("<< /Type /OCG /Name (Photos) >>"), b.add("<< /Type /OCG /Name (Frames) >>")};
    b.setCatalogExtra(kx::format("/OCProperties << /OCGs [%d 0 R %d 0 R] /D << /ON [%d 0 R %d 0 R] >> >>", layers[0],
                                 layers[1], layers[0], layers[1]));
    std::string forms;
    for (int k = 0; k < 4; ++k) {
        std::string samples(200 * 200 * 3, '\0');
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>((i * 3 + i / 600 * 5 + k * 60) % 256);
        const int image = b.addFlateStream("/Type /XObject /Subtype /Image /Width 200 /Height 200 "
                                           "/ColorSpace /DeviceRGB /BitsPerComponent 8",
                                           samples);
        const int form = b.addStream(kx::format("/Type /XObject /Subtype /Form /BBox [0 0 100 100] "
                                                "/Resources << /XObject << /Im %d 0 R >> >>",
                                                image),
                                     "0 0 100 100 re W n 100 0 0 100 0 0 cm /Im Do");
        forms += kx::format(" /Fm%d %d 0 R", k, form);
    }
    resources = kx::format("<< /XObject <<%s >> /Properties << /MC0 %d 0 R /MC1 %d 0 R >> >>", forms.c_str(),
                           layers[0], layers[1]);
    std::string content;
    for (int i = 0; i < count; ++i) {
        const bool mirrored = i / 4 % 2 == 1;
        const double x = 20 + fraction + i % 5 * 115 + (mirrored ? 100 : 0), y = 20 + fraction + i / 5 % 7 * 110;
        content += kx::format("/OC /MC%d BDC q %d 0 0 1 %.2f %.2f cm /Fm%d Do Q EMC\n", i % 2, mirrored ? -1 : 1, x, y,
                              i % 4);
    }
    return content;
}

// `count` axial shadings, each over the whole page under its own clip.
std::string shadings(kx::test::PDFBuilder& b, std::string& resources, int count) {
    std::string names, content;
    for (int i = 0; i < count; ++i) {
        const int object = b.add(kx::format("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 612 792] /Function "
                                            "<< /FunctionType 2 /Domain [0 1] /C0 [%.3f 0 1] /C1 [0 1 0] /N 1 >> >>",
                                            i / double(count)));
        names += kx::format("/Sh%d %d 0 R ", i, object);
        content += kx::format("q 0 0 612 792 re W n /Sh%d sh Q\n", i);
    }
    resources = "<< /Shading << " + names + ">> >>";
    return content;
}

// A red square (display 100, 92 to 300, 292), then a blue square painted under a luminosity soft
// mask whose group fills the page white (or with no mask), then `more`.
std::string redThenMasked(kx::test::PDFBuilder& b, std::string& resources, bool masked, const std::string& more) {
    const int group = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] "
                                  "/Group << /S /Transparency /CS /DeviceRGB >>",
                                  "1 g 0 0 612 792 re f");
    const int state = b.add(kx::format("<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G %d 0 R >> >>", group));
    resources = kx::format("<< /ExtGState << /GS1 %d 0 R >> >>", state);
    return std::string("1 0 0 rg 100 500 200 200 re f\n") + (masked ? "/GS1 gs " : "") +
           "0 0 1 rg 350 500 100 100 re f\n" + more;
}

// `count` black dots of a point over the foot of the page, below 300 points up, filled one by one;
// or `paths` stroked paths of `elements` elements each over the same part.
std::string dotsAtTheFoot(int count) {
    std::string content = "0 g\n";
    for (int i = 0; i < count; ++i) content += kx::format("%d %d 1 1 re f\n", 10 + (i * 7) % 590, 10 + (i / 84) % 290);
    return content;
}
std::string longPathsAtTheFoot(int paths, int elements) {
    std::string content = "0.1 w 0 G\n";
    for (int p = 0; p < paths; ++p) {
        content += "10 10 m\n";
        for (int i = 1; i < elements; ++i) content += kx::format("%d %d l\n", 10 + (i * 13 + p) % 590, 10 + i % 290);
        content += "S\n";
    }
    return content;
}

std::string noted(const std::vector<kx::LeftOutItem>& items) { return kx::LeftOut::describe(items); }

}  // namespace

// Each page either keeps all it paints, and its record is empty, or keeps what its bound allows
// and its record says what the rest was and how much of it there was.
TEST(KXDocxPDFExporterBounds, ADensePageKeepsItAllAndAPagePastABoundSaysWhatItLeftOut) {
    struct Case {
        const char* name;
        PageMaker page;
        size_t paths, pathElements, images;
        std::string leftOut;  // the record, as the engine describes it
    } cases[] = {
        // Three CAD layers of 100,000 lines: 600,000 elements, all kept.
        {"three CAD layers", [](auto&, auto&) { return cadLayers(3, 100000); }, 3, 600000, 0, ""},
        // Five layers of 250,000 lines past the page's 1M elements: the four kept become a picture
        // when the fifth comes, which is drawn into it.
        {"five long layers", [](auto&, auto&) { return cadLayers(5, 125000); }, 0, 0, 1, ""},
        // 20,000 markers are kept; of 120,005, a page holds paths while it holds no more than
        // 120,000, so 120,001 become a picture, and the other 4 are drawn into a second one as
        // they come.
        {"scatter of 20,000", [](auto&, auto&) { return markers(20000); }, 20000, 100000, 0, ""},
        {"scatter of 120,005", [](auto&, auto&) { return markers(120005); }, 0, 0, 2, ""},
        // A scan within the decode budget is kept at its size; one beyond it is decoded smaller,
        // which loses nothing while it keeps 600 dpi of the page it covers (7500 pixels over 842
        // points); shown over 1600 points it keeps less, and that is said.
        {"scan within the decode budget", [](auto& b, auto& r) { return scan(b, r, 9920, 14030); }, 0, 0, 1, ""},
        {"scan beyond the decode budget", [](auto& b, auto& r) { return scan(b, r, 15000, 15000); }, 0, 0, 1, ""},
        {"scan beyond the decode budget, shown larger", [](auto& b, auto& r) { return scan(b, r, 15000, 15000, 1, 1600); },
         0, 0, 1, "1 images reduced below 600 dpi of their size on the page to fit the memory bound"},
        // 20,003 paints of an image keep 20,000.
        {"20,003 images", [](auto& b, auto& r) { return scan(b, r, 4, 4, 20003); }, 0, 0, 20000,
         "3 images past the 20000 a page holds"},
        // 40 shadings over the page at 2 pixels a point (1.9 million each) take the page's 64
        // million pixels with the first 34; the rest are drawn softer.
        {"40 shadings", [](auto& b, auto& r) { return shadings(b, r, 40); }, 0, 0, 40,
         "6 pictures drawn at a lower resolution past the page's picture budget"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readPage(c.page);
        EXPECT_EQ(read.paths, c.paths);
        EXPECT_EQ(read.pathElements, c.pathElements);
        EXPECT_EQ(read.images, c.images);
        EXPECT_EQ(noted(read.leftOut), c.leftOut);
    }
}

// A picture drawn anew past the page's budget of pixels is said only where it shows less than it
// would have: 342 small images under the page's clip (a clip that cuts none of them) are kept as
// they are and cost the budget nothing, at the job's 144 dpi and at 600 (where the merged picture
// of them all, drawn at some 500 dpi, still keeps more than their own 100); the same images cut
// by their clips are drawn anew, all within the budget.
TEST(KXDocxPDFExporterBounds, PicturesThatKeepWhatTheyShowAreNoLoss) {
    struct Case {
        const char* name;
        bool cut;
        int dpi;
    } cases[] = {
        {"under the page's clip, 144 dpi", false, 144},
        {"under the page's clip, 600 dpi", false, 600},
        {"cut by their clips, 600 dpi", true, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readPage([&c](auto& b, auto& r) { return clippedImages(b, r, 342, c.cut); }, c.dpi);
        EXPECT_EQ(read.images, 342u);
        EXPECT_EQ(noted(read.leftOut), "");
    }
}

// A clip that is a picture's own frame cuts nothing, wherever the frame stands: the picture is kept
// as it is and costs the page's budget of pixels nothing. 200 uses of an image 300 points wide at
// 144 dpi, each drawn anew, would take 72 million pixels, past the page's 64 million, and the last
// uses would be drawn softer than they show; so would 1,900 uses of pictures 100 points wide drawn
// by forms under optional content (76 million pixels).
TEST(KXDocxPDFExporterBounds, AClipThatIsAPicturesOwnFrameCutsNothing) {
    struct Case {
        const char* name;
        double fraction;
        bool mirrored;
        bool byForms;
        size_t uses;
    } cases[] = {
        {"on whole points", 0, false, false, 200},
        {"a third of a point past them", 0.3, false, false, 200},
        {"two thirds of a point past them, mirrored", 0.7, true, false, 200},
        {"by forms under optional content, half of them mirrored, a third of a point past them", 0.3, true, true, 1900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int uses = static_cast<int>(c.uses);
        const Read read = readPage([&c, uses](auto& b, auto& r) {
            return c.byForms ? framedImagesByForms(b, r, uses, c.fraction) : framedImages(b, r, uses, c.fraction, c.mirrored);
        });
        EXPECT_EQ(read.images, c.uses);
        EXPECT_EQ(noted(read.leftOut), "");
    }
}

// Past what a page keeps at once, the paths are drawn into pictures as they come and not kept,
// each picture of as many paths as the page keeps at once: a page of 180,000 markers keeps none of
// the 59,999 after its first 120,001 and draws them into a second picture; one of 240,010 draws
// the 8 after two such pictures into a third.
TEST(KXDocxPDFExporterBounds, PathsPastWhatAPageKeepsAreDrawnIntoAPictureAsTheyCome) {
    struct Case {
        int markers;
        size_t paths, images;
    } cases[] = {{180000, 0, 2}, {240010, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markers);
        const Read read = readPage([&c](auto&, auto&) { return markers(c.markers); });
        EXPECT_EQ(read.paths, c.paths);
        EXPECT_EQ(read.images, c.images);
        EXPECT_EQ(noted(read.leftOut), "");
    }
}

// A picture painted while the paths past what the page keeps are drawn into a picture ends that
// picture: the paths painted before it stand under it, those painted after it over it. 120,010
// black dots, a blue image, 10 red dots.
TEST(KXDocxPDFExporterBounds, APicturePaintedAmongThePathsPastWhatAPageKeepsStandsBetweenThem) {
    const Read read = readPage(
        [](auto& b, auto& r) {
            const int image = b.addStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
                                          "/BitsPerComponent 8",
                                          std::string("\0\0\xff", 3));
            r = kx::format("<< /XObject << /Im %d 0 R >> >>", image);
            return dotsAtTheFoot(120010) + "q 100 0 0 100 300 500 cm /Im Do Q\n1 0 0 rg\n" +
                   "400 400 m 410 410 l 420 400 l h f\n" + std::string(dotsAtTheFoot(10)).substr(4);
        },
        144, {-1, -1}, [](const KXDocxPage& page) {
            std::int64_t blue = 0;
            for (const auto& image : page.allRunImageArray())
                if (image->pictInfo().displayWidth == 100) blue = image->pictZIndex();
            ASSERT_NE(blue, 0);
            EXPECT_EQ(page.allRunImageArray().size(), 3u) << "the image and the black dots' two pictures";
            for (const auto& image : page.allRunImageArray()) {
                if (image->pictInfo().displayWidth == 100) continue;
                EXPECT_LT(image->pictZIndex(), blue) << "the black dots";
            }
            ASSERT_FALSE(page.allRunPathArray().empty());
            for (const auto& path : page.allRunPathArray()) {
                const bool red = path->pictInfo() && path->pictInfo()->fillcolor() &&
                                 path->pictInfo()->fillcolor()->red == 1;
                EXPECT_EQ(path->pictZIndex() > blue, red) << "a red path over the image, a black one under it";
            }
        });
    EXPECT_EQ(noted(read.leftOut), "");
}

// A scan of 2000 x 2000 pixels shown 250 points square (576 dpi) 24 times over the page, each time
// under a clip that cuts it: each copy drawn anew at the job's 600 dpi would take 4 million pixels,
// 96 million in all. The copies share the page's budget of 64 Mi pixels: those past it are drawn
// softer, and the page says how many.
TEST(KXDocxPDFExporterBounds, ClippedCopiesOfPicturesShareThePagesBudget) {
    const Read read = readPage(
        [](auto& b, auto& resources) {
            std::string content = scan(b, resources, 2000, 2000);
            content.clear();
            for (int i = 0; i < 24; ++i) {
                const int x = (i % 6) * 60, y = (i / 6) * 120;
                content += kx::format("q %d %d 240 240 re W n 250 0 0 250 %d %d cm /Im Do Q\n", x + 5, y + 5, x, y);
            }
            return content;
        },
        600);
    EXPECT_EQ(read.images, 24u);
    EXPECT_LE(read.imagePixels, KXDocxPDFExporter::kMaxPagePicturePixels * 1.01);
    EXPECT_EQ(noted(read.leftOut), "8 pictures drawn at a lower resolution past the page's picture budget");
}

// More than 3,000 paths are not searched for tables: nothing is lost, the paths stay as drawn, so
// the page says it on standard error and leaves its record empty; 3,000 are searched.
TEST(KXDocxPDFExporterBounds, APageOfManyPathsSaysItLookedForNoTables) {
    for (const int lines : {3000, 3001}) {
        SCOPED_TRACE(lines);
        const Read read = readPage([lines](auto&, auto&) {
            std::string content = "0.5 w\n";
            for (int i = 0; i < lines; ++i)
                content += kx::format("%d %d m %d %d l S\n", 10 + (i % 60) * 9, 10 + (i / 60) * 15, 15 + (i % 60) * 9,
                                      18 + (i / 60) * 15);
            return content;
        });
        EXPECT_EQ(read.paths, size_t(lines));
        EXPECT_EQ(noted(read.leftOut), "");
        const bool said = read.said.find("tables not looked for among 3001 paths (more than 3000)") != std::string::npos;
        EXPECT_EQ(said, lines > 3000) << read.said;
    }
}

// The paths a page has kept become a picture when the page passes what it holds at once: what a
// soft mask's group painted is part of the mask, which the page leaves out at its end, and is not
// drawn into that picture. The group fills the page white: drawn, it hides the red square painted
// before it. Either bound draws the picture: 120,010 dots after the mask, or five paths of 250,000
// elements.
TEST(KXDocxPDFExporterBounds, APictureOfTheKeptPathsLeavesOutWhatASoftMaskPainted) {
    struct Case {
        const char* name;
        bool masked;
        std::string more;
    } cases[] = {
        {"past the paths a page holds, under a mask", true, dotsAtTheFoot(120010)},
        {"past the paths a page holds, no mask", false, dotsAtTheFoot(120010)},
        {"past the path elements a page holds, under a mask", true, longPathsAtTheFoot(5, 250000)},
    };
    const kx::Point inRedSquare{200, 192};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read =
            readPage([&c](auto& b, auto& r) { return redThenMasked(b, r, c.masked, c.more); }, 144, inRedSquare);
        EXPECT_GE(read.images, 1u) << "the kept paths became a picture";
        EXPECT_EQ(read.probed, (kx::test::RGBA{255, 0, 0, 255}));
        EXPECT_EQ(noted(read.leftOut), "");
    }
}
