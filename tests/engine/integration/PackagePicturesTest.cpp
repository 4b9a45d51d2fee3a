// The pictures a DOCX and a PPTX hold, put back at their places on the page, against the page as
// the platform's renderer draws it: a pattern whose cell fills even-odd, clips or dashes, a path
// the page paints with a pattern, and a photo cropped round, show the same share of ink in every
// output as on the page; a CMYK photo shows the page's colours, however its JPEG stores its inks;
// what soft masks, blend modes and the opacity of groups let show is what the pictures show; a
// mesh shading shows as on the page; a rule drawn as an image thinner than a pixel stays a picture
// a pixel across.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/EngineHarness.h"
#include "exporters/ExporterTable.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/ImageDecoding.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/pdf/PDFPageRenderer.h"
#include "support/ImageFixtures.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

namespace {

// Pixels a point of the page and of the pictures put back on it.
constexpr double kScale = 2;
constexpr double kPage = 200;  // every page is 200 x 200 points

// An RGBA8 drawing of the whole page, rows from the top.
using Drawing = kx::ImageRef;
using RGBA = kx::test::RGBA;

std::string unzipped(const std::string& package, const std::string& entry) {
    std::string bytes;
    if (kx::test::runCommand("unzip -p '" + package + "' '" + entry + "' 2>/dev/null", &bytes) != 0) return {};
    return bytes;
}

// The target of the relationship `id` in a part's relationships.
std::string target(const std::string& rels, const std::string& id) {
    std::smatch m;
    const std::regex element("<Relationship [^>]*Id=\"" + id + "\"[^>]*>"), path("Target=\"([^\"]*)\"");
    if (!std::regex_search(rels, m, element)) return {};
    const std::string e = m.str();
    return std::regex_search(e, m, path) ? m[1].str() : std::string();
}

struct Placed {
    kx::ImageRef picture;  // RGBA8
    double left = 0, top = 0, width = 0, height = 0;  // points from the page's top-left corner
    double opacity = 1;  // the picture's own, besides its pixels' alpha
};

double number(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? std::atof(m[1].str().c_str()) : NAN;
}

// The DOCX's pictures where its shapes place them.
std::vector<Placed> docxPictures(const std::string& package) {
    const std::string xml = unzipped(package, "word/document.xml");
    const std::string rels = unzipped(package, "word/_rels/document.xml.rels");
    std::vector<Placed> placed;
    // A picture shape's fill opacity does not reach its picture in the word processors: they show
    // the picture's pixels as they are.
    static const std::regex shape("<v:shape ([^>]*)>\\s*<v:imagedata [^>]*r:id=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), shape); it != std::sregex_iterator(); ++it) {
        const std::string style = (*it)[1];
        const std::string bytes = unzipped(package, "word/" + target(rels, (*it)[2]));
        placed.push_back({kx::toRGBA8(kx::readImageData(bytes)), number(style, "margin-left:(-?[0-9.]+)pt"),
                          number(style, "margin-top:(-?[0-9.]+)pt"), number(style, "[^-]width:([0-9.]+)pt"),
                          number(style, "[^-]height:([0-9.]+)pt")});
    }
    return placed;
}

// The PPTX's pictures where the first slide places them (the slide is the page, in EMU).
std::vector<Placed> pptxPictures(const std::string& package) {
    const std::string xml = unzipped(package, "ppt/slides/slide1.xml");
    const std::string rels = unzipped(package, "ppt/slides/_rels/slide1.xml.rels");
    constexpr double kEMU = 12700;
    std::vector<Placed> placed;
    static const std::regex pic("<p:pic>([\\s\\S]*?)</p:pic>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), pic); it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[1];
        std::smatch embed;
        if (!std::regex_search(body, embed, std::regex("r:embed=\"([^\"]*)\""))) continue;
        const std::string part = target(rels, embed[1]);  // "../media/..."
        const std::string bytes = unzipped(package, "ppt/" + part.substr(part.rfind("../", 0) == 0 ? 3 : 0));
        const double opacity = number(body, "<a:alphaModFix amt=\"([0-9]+)\"") / 100000;
        placed.push_back({kx::toRGBA8(kx::readImageData(bytes)), number(body, "<a:off x=\"(-?[0-9]+)\"") / kEMU,
                          number(body, "<a:off x=\"-?[0-9]+\" y=\"(-?[0-9]+)\"") / kEMU,
                          number(body, "<a:ext cx=\"([0-9]+)\"") / kEMU,
                          number(body, "<a:ext cx=\"[0-9]+\" cy=\"([0-9]+)\"") / kEMU,
                          std::isnan(opacity) ? 1.0 : opacity});
    }
    return placed;
}

// The pictures drawn over a white page, each pixel of the page from the picture's nearest pixel.
Drawing putBack(const std::vector<Placed>& pictures) {
    const int size = static_cast<int>(kPage * kScale);
    auto page = kx::Image::make(size, size, kx::PixelFormat::RGBA8);
    page->pixels.assign(page->pixels.size(), 255);
    for (const Placed& p : pictures) {
        EXPECT_TRUE(p.picture && p.width > 0 && p.height > 0) << "a picture the test cannot place";
        if (!p.picture || !(p.width > 0) || !(p.height > 0)) continue;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double u = ((x + 0.5) / kScale - p.left) / p.width, v = ((y + 0.5) / kScale - p.top) / p.height;
                if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
                const RGBA c = kx::test::pixelAt(*p.picture, static_cast<int>(u * p.picture->width),
                                                 static_cast<int>(v * p.picture->height));
                std::uint8_t* o = page->row(y) + static_cast<size_t>(x) * 4;
                const double a = c[3] / 255.0 * std::clamp(p.opacity, 0.0, 1.0);
                for (int i = 0; i < 3; ++i) o[i] = static_cast<std::uint8_t>(std::lround(c[i] * a + o[i] * (1 - a)));
            }
    }
    return page;
}

// The page as the platform's renderer draws it.
Drawing rendered(const std::string& pdf) {
    auto document = kx::PDFDocument::open(pdf);
    std::optional<kx::PDFPage> page = document ? document->page(1) : std::nullopt;
    if (!page) return nullptr;
    const int size = static_cast<int>(kPage * kScale);
    return kx::toRGBA8(kx::renderPDFPage(*page, kx::AffineTransform::makeScale(kScale, kScale), size, size));
}

// The share of the square (points, y up from the page's foot) whose pixels are of `ink`.
double share(const kx::Image& drawing, const kx::Rect& square, const std::function<bool(RGBA)>& ink) {
    const int x0 = static_cast<int>(square.minX() * kScale), x1 = static_cast<int>(square.maxX() * kScale);
    const int y0 = static_cast<int>((kPage - square.maxY()) * kScale), y1 = static_cast<int>((kPage - square.minY()) * kScale);
    double inked = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) inked += ink(kx::test::pixelAt(drawing, x, y));
    return inked / ((x1 - x0) * (y1 - y0));
}

bool blue(RGBA c) { return c[2] > 160 && c[0] < 96 && c[1] < 96; }
bool red(RGBA c) { return c[0] > 160 && c[1] < 96 && c[2] < 96; }

struct Output {
    const char* format;
    std::function<std::vector<Placed>(const std::string&)> pictures;
};
const Output kOutputs[] = {{"docx", docxPictures}, {"pptx", pptxPictures}};

// Each output of the one-page PDF, its pictures put back on the page (which must have some unless
// `mayHaveNone`).
void eachOutput(const std::string& pdf, const std::string& name, const std::function<void(const char*, const kx::Image&)>& check,
                bool mayHaveNone = false) {
    kx::installExporters();
    for (const Output& output : kOutputs) {
        SCOPED_TRACE(output.format);
        const std::string out = kx::pathJoin(kx::test::tempDir(), name + "." + output.format);
        kx::removeAll(out);
        const auto run = kx::test::runConversion(pdf, {1}, output.format, out, nullptr, std::chrono::seconds(120));
        ASSERT_TRUE(run.ended);
        ASSERT_FALSE(run.error());
        const std::vector<Placed> pictures = output.pictures(out);
        if (!mayHaveNone) {
            ASSERT_FALSE(pictures.empty());
        }
        check(output.format, *putBack(pictures));
    }
}

// The mean red, green and blue (0 to 255) over a square (points, y up from the page's foot).
std::array<double, 3> meanColour(const kx::Image& drawing, const kx::Rect& square) {
    const int x0 = static_cast<int>(square.minX() * kScale), x1 = static_cast<int>(square.maxX() * kScale);
    const int y0 = static_cast<int>((kPage - square.maxY()) * kScale), y1 = static_cast<int>((kPage - square.minY()) * kScale);
    std::array<double, 3> sum{};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const RGBA c = kx::test::pixelAt(drawing, x, y);
            for (int i = 0; i < 3; ++i) sum[i] += c[i];
        }
    for (double& v : sum) v /= double(x1 - x0) * (y1 - y0);
    return sum;
}

// Whether two colours are within `tolerance` in each channel.
bool near(const std::array<double, 3>& a, const std::array<double, 3>& b, double tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance) return false;
    return true;
}

std::string colourText(const std::array<double, 3>& c) { return kx::format("(%.0f, %.0f, %.0f)", c[0], c[1], c[2]); }

// The page's squares of 20 points, each of whose mean colour in the outputs' pictures put back
// must be the page's: what a picture shows where nothing else is painted.
void expectEveryOutputShowsThePage(const std::string& pdf, const std::string& name, double tolerance,
                                   bool mayHaveNone = false) {
    const Drawing page = rendered(pdf);
    ASSERT_TRUE(page);
    eachOutput(pdf, name, [&](const char*, const kx::Image& drawing) {
        int off = 0;
        for (double y = 0; y < kPage; y += 20)
            for (double x = 0; x < kPage; x += 20) {
                const kx::Rect square(x, y, 20, 20);
                const auto shown = meanColour(drawing, square), expected = meanColour(*page, square);
                if (!near(shown, expected, tolerance) && ++off <= 5)
                    ADD_FAILURE() << "at " << x << ", " << y << ": " << colourText(shown) << ", the page "
                                  << colourText(expected);
            }
        EXPECT_EQ(off, 0) << "squares unlike the page";
    }, mayHaveNone);
}

// A 200-point page that paints `content` with the tiling pattern /P0 of 20-point cells drawn by
// `cell`: the share of blue the page shows over the 160-point square the paths stand in is about
// `expected`, and every output's pictures, put back on the page, show the page's share.
void expectPatternShareInEveryOutput(const std::string& name, const char* cell, const char* content, double expected) {
    const kx::Rect square(20, 20, 160, 160);
    kx::test::PDFBuilder builder;
    const int pattern = builder.addStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 "
                                          "/YStep 20 /Resources << >>",
                                          cell);
    builder.addPage(content, kx::format("<< /Pattern << /P0 %d 0 R >> >>", pattern), "/MediaBox [0 0 200 200]");
    const std::string pdf = kx::test::writeTemp(name + ".pdf", builder.build());
    const Drawing page = rendered(pdf);
    ASSERT_TRUE(page);
    const double onThePage = share(*page, square, blue);
    EXPECT_NEAR(onThePage, expected, 0.02) << "the page";
    eachOutput(pdf, name, [&](const char*, const kx::Image& drawing) {
        EXPECT_NEAR(share(drawing, square, blue), onThePage, 0.02);
    });
}

}  // namespace

// A tiling pattern over a 160-point square, its 20-point cell blue where the cell's content paints.
// The cell fills even-odd, clips, dashes: the outputs' pictures show the page's share of blue.
TEST(PackagePictures, APatternCellShowsInEveryOutputAsOnThePage) {
    struct Case {
        const char* what;
        const char* cell;
        double share;  // of the square, as the cell's geometry gives it
    };
    const Case cases[] = {
        {"a square with a hole filled even-odd", "0 0 1 rg 0 0 20 20 re 5 5 10 10 re f*", 0.75},
        {"a fill clipped to the cell's left half", "0 0 10 20 re W n 0 0 1 rg 0 0 20 20 re f", 0.50},
        {"a line dashed 2 on, 8 off", "0 0 1 RG 4 w [2 8] 0 d 0 10 m 20 10 l S", 0.04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectPatternShareInEveryOutput("pattern-cell", c.cell, "/Pattern cs /P0 scn 20 20 160 160 re f", c.share);
    }
}

// A path the page paints with a pattern of plain blue cells: filled even-odd around a hole, cut by
// the clip in force, stroked wide or dashed. The outputs' pictures show the page's share of blue
// over the 160-point square the paths stand in.
TEST(PackagePictures, APathPaintedWithAPatternShowsInEveryOutputAsOnThePage) {
    struct Case {
        const char* what;
        const char* content;
        double share;  // of the square, as the path's geometry gives it
    };
    const Case cases[] = {
        {"a square around a hole filled even-odd", "/Pattern cs /P0 scn 20 20 160 160 re 60 60 80 80 re f*", 0.75},
        {"a square filled under a clip of its left half", "20 20 80 160 re W n /Pattern cs /P0 scn 20 20 160 160 re f",
         0.50},
        {"a line 20 points wide", "/Pattern CS /P0 SCN 20 w 20 100 m 180 100 l S", 0.125},
        {"a line 20 points wide dashed 20 on, 20 off", "/Pattern CS /P0 SCN 20 w [20 20] 0 d 20 100 m 180 100 l S",
         0.0625},
        {"a line 2 points wide drawn 10 times wider by the transform",
         "q 10 0 0 10 0 0 cm /Pattern CS /P0 SCN 2 w 2 10 m 18 10 l S Q", 0.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectPatternShareInEveryOutput("pattern-path", "0 0 1 rg 0 0 20 20 re f", c.content, c.share);
    }
}

// A red photo of 100 x 100 points under a circle around its centre: the outputs show as much of
// it as the page, and no corner the page hides.
TEST(PackagePictures, ARoundCroppedPhotoShowsNoCornerThePageHides) {
    const kx::Rect photo(50, 50, 100, 100);
    for (const double radius : {30.0, 50.0, 60.0, 80.0}) {
        SCOPED_TRACE(radius);
        kx::test::PDFBuilder builder;
        const int image = builder.addStream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB "
                                            "/BitsPerComponent 8",
                                            [] {
                                                std::string red;
                                                for (int i = 0; i < 16; ++i) red += std::string("\xFF\x00\x00", 3);
                                                return red;
                                            }());
        builder.addPage("q " + kx::test::circlePath(100, 100, radius) + " W n 100 0 0 100 50 50 cm /Im Do Q",
                        kx::format("<< /XObject << /Im %d 0 R >> >>", image), "/MediaBox [0 0 200 200]");
        const std::string pdf = kx::test::writeTemp("round-crop.pdf", builder.build());
        const Drawing page = rendered(pdf);
        ASSERT_TRUE(page);
        const double onThePage = share(*page, photo, red);
        // The corners of the photo, 3 points square each.
        const kx::Rect corners[] = {{50, 50, 3, 3}, {147, 50, 3, 3}, {50, 147, 3, 3}, {147, 147, 3, 3}};
        const bool cornersShow = radius * radius > 2 * 50 * 50;
        for (const kx::Rect& corner : corners) EXPECT_EQ(share(*page, corner, red) > 0.5, cornersShow) << "the page";
        eachOutput(pdf, "round-crop", [&](const char*, const kx::Image& drawing) {
            EXPECT_NEAR(share(drawing, photo, red), onThePage, 0.02);
            for (const kx::Rect& corner : corners) EXPECT_EQ(share(drawing, corner, red) > 0.5, cornersShow);
        });
    }
}

// A photo cropped round is a picture with transparent corners. An office reader scales a picture
// without premultiplying its alpha, so what its transparent pixels hold bleeds into the edge it
// shows: stored black, they drew faint grey rims and corners. Each transparent pixel within a few
// pixels of the photo holds the colour of the nearest pixel it shows (red beside the red half, blue
// beside the blue half); what the picture shows and hides is the page's circle, as before.
TEST(PackagePictures, APicturesTransparentPixelsHoldTheColourOfItsEdge) {
    const RGBA red{0xE0, 0x20, 0x10, 255}, blue{0x10, 0x30, 0xD0, 255};
    kx::test::PDFBuilder builder;
    const int image = builder.addStream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB "
                                        "/BitsPerComponent 8",
                                        [] {
                                            std::string halves;
                                            for (int i = 0; i < 16; ++i)
                                                halves += i % 4 < 2 ? std::string("\xE0\x20\x10", 3)
                                                                    : std::string("\x10\x30\xD0", 3);
                                            return halves;
                                        }());
    const double cx = 100, cy = 100, radius = 45;
    builder.addPage("q " + kx::test::circlePath(cx, cy, radius) + " W n 100 0 0 100 50 50 cm /Im Do Q",
                    kx::format("<< /XObject << /Im %d 0 R >> >>", image), "/MediaBox [0 0 200 200]");
    const std::string pdf = kx::test::writeTemp("round-crop-edges.pdf", builder.build());
    const auto near = [](const RGBA& a, const RGBA& b) {
        return std::abs(a[0] - b[0]) <= 8 && std::abs(a[1] - b[1]) <= 8 && std::abs(a[2] - b[2]) <= 8;
    };
    kx::installExporters();
    for (const Output& output : kOutputs) {
        SCOPED_TRACE(output.format);
        const std::string out = kx::pathJoin(kx::test::tempDir(), std::string("round-crop-edges.") + output.format);
        kx::removeAll(out);
        const auto run = kx::test::runConversion(pdf, {1}, output.format, out, nullptr, std::chrono::seconds(120));
        ASSERT_TRUE(run.ended);
        ASSERT_FALSE(run.error());
        const std::vector<Placed> pictures = output.pictures(out);
        ASSERT_EQ(pictures.size(), 1u);
        const Placed& placed = pictures.front();
        const kx::Image& picture = *placed.picture;
        const auto at = [&](int x, int y) { return kx::test::pixelAt(picture, x, y); };
        // Points a pixel.
        const double sx = placed.width / picture.width, sy = placed.height / picture.height;
        int clear = 0, rimmed = 0, unlike = 0, misplaced = 0, reds = 0, blues = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const RGBA c = at(x, y);
                // Shown inside the circle, hidden outside it (a point and a half from its edge).
                const double off = std::hypot(placed.left + (x + 0.5) * sx - cx, placed.top + (y + 0.5) * sy - cy);
                if ((off < radius - 1.5 && c[3] != 255) || (off > radius + 1.5 && c[3] != 0)) ++misplaced;
                if (c[3] != 0) continue;
                ++clear;
                // The pixels that show well within three pixels; the nearest of them, and those not
                // much farther, lend their colour.
                constexpr int kReach = 3;
                double nearest = 1e9;
                for (int v = y - kReach; v <= y + kReach; ++v)
                    for (int u = x - kReach; u <= x + kReach; ++u)
                        if (u >= 0 && v >= 0 && u < picture.width && v < picture.height && at(u, v)[3] >= 128)
                            nearest = std::min(nearest, std::hypot(u - x, v - y));
                if (nearest > kReach) continue;
                ++rimmed;
                bool lent = false;
                for (int v = y - kReach - 1; v <= y + kReach + 1 && !lent; ++v)
                    for (int u = x - kReach - 1; u <= x + kReach + 1 && !lent; ++u)
                        lent = u >= 0 && v >= 0 && u < picture.width && v < picture.height && at(u, v)[3] >= 128 &&
                               std::hypot(u - x, v - y) <= nearest + 1.5 && near(at(u, v), c);
                unlike += !lent;
                reds += near(c, red);
                blues += near(c, blue);
            }
        EXPECT_GT(clear, picture.width * picture.height / 20) << "the picture has no transparent corners";
        EXPECT_EQ(misplaced, 0) << "pixels shown outside the circle or hidden inside it";
        EXPECT_GT(rimmed, 0);
        EXPECT_EQ(unlike, 0) << "of " << rimmed << " transparent pixels beside the photo";
        EXPECT_GT(reds, rimmed / 4) << "transparent pixels beside the red half";
        EXPECT_GT(blues, rimmed / 4) << "transparent pixels beside the blue half";
    }
}

// A CMYK photo of two halves, a light gray and a light yellow, its JPEG with and without an Adobe
// marker (which image files write when they store their inks inverted), read as stored or inverted
// by its Decode array: every output shows each half in the colour the page shows it in. An inverted
// reading of these inks is nearly black.
TEST(PackagePictures, ACMYKPhotoShowsItsColoursInEveryOutputAsOnThePage) {
    std::vector<std::uint8_t> inks;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            inks.insert(inks.end(), x < 8 ? std::initializer_list<std::uint8_t>{25, 25, 25, 0}
                                          : std::initializer_list<std::uint8_t>{0, 0, 60, 0});
    const std::string plain = kx::test::encodeJPEG(inks, 16, 8, 4, 100);
    // The same data behind an Adobe marker (no colour transform): the same samples.
    const std::string adobe = plain.substr(0, 2) + std::string("\xFF\xEE\x00\x0E" "Adobe\x00\x64\x00\x00\x00\x00\x00", 16) +
                              plain.substr(2);
    struct Case {
        const char* what;
        const std::string& jpeg;
        const char* decode;
        bool light;  // as the page shows it
    } cases[] = {
        {"stored plain", plain, "", true},
        {"stored behind an Adobe marker", adobe, "", true},
        {"stored plain, inverted by Decode", plain, "/Decode [1 0 1 0 1 0 1 0]", false},
        {"stored behind an Adobe marker, inverted by Decode", adobe, "/Decode [1 0 1 0 1 0 1 0]", false},
    };
    const kx::Rect left(30, 70, 60, 60), right(110, 70, 60, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kx::test::PDFBuilder builder;
        const int image = builder.addStream(std::string("/Type /XObject /Subtype /Image /Width 16 /Height 8 /ColorSpace "
                                                        "/DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode ") + c.decode,
                                            c.jpeg);
        builder.addPage("q 160 0 0 80 20 60 cm /Im Do Q", kx::format("<< /XObject << /Im %d 0 R >> >>", image),
                        "/MediaBox [0 0 200 200]");
        const std::string pdf = kx::test::writeTemp("cmyk-photo.pdf", builder.build());
        const Drawing page = rendered(pdf);
        ASSERT_TRUE(page);
        for (const kx::Rect& half : {left, right})
            EXPECT_EQ(meanColour(*page, half)[0] > 128, c.light) << "the page";
        eachOutput(pdf, "cmyk-photo", [&](const char*, const kx::Image& drawing) {
            for (const kx::Rect& half : {left, right}) {
                const auto shown = meanColour(drawing, half), expected = meanColour(*page, half);
                EXPECT_TRUE(near(shown, expected, 20)) << colourText(shown) << ", the page " << colourText(expected);
            }
        });
    }
}

// Rules drawn as images 0.3 points across, as layout programs draw them, upright or across, with a
// clip of their own frame or none: every output keeps each as a picture at least a pixel across at
// the job's resolution (144 dpi: half a point), standing where the page draws it, and dark.
TEST(PackagePictures, ARuleDrawnAsAnImageThinnerThanAPixelStaysAPixelAcross) {
    struct Case {
        const char* what;
        const char* content;
        kx::Rect rule;  // where the page draws it: points, y up
    } cases[] = {
        {"upright", "q 0.3 0 0 100 100 50 cm /Im Do Q", {100, 50, 0.3, 100}},
        {"across", "q 100 0 0 0.3 50 100 cm /Im Do Q", {50, 100, 100, 0.3}},
        {"clipped to its frame", "q 100 50 0.3 100 re W n 0.3 0 0 100 100 50 cm /Im Do Q", {100, 50, 0.3, 100}},
    };
    constexpr double kPixel = 72.0 / 144;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kx::test::PDFBuilder builder;
        const int image = builder.addStream("/Type /XObject /Subtype /Image /Width 1 /Height 4 /ColorSpace /DeviceGray "
                                            "/BitsPerComponent 8",
                                            std::string(4, '\0'));
        builder.addPage(c.content, kx::format("<< /XObject << /Im %d 0 R >> >>", image), "/MediaBox [0 0 200 200]");
        const std::string pdf = kx::test::writeTemp("thin-rule.pdf", builder.build());
        kx::installExporters();
        for (const Output& output : kOutputs) {
            SCOPED_TRACE(output.format);
            const std::string out = kx::pathJoin(kx::test::tempDir(), std::string("thin-rule.") + output.format);
            kx::removeAll(out);
            const auto run = kx::test::runConversion(pdf, {1}, output.format, out);
            ASSERT_TRUE(run.ended);
            ASSERT_FALSE(run.error());
            const std::vector<Placed> pictures = output.pictures(out);
            ASSERT_EQ(pictures.size(), 1u) << "the rule is kept";
            const Placed& p = pictures.front();
            ASSERT_TRUE(p.picture);
            EXPECT_GE(std::min(p.width, p.height), kPixel - 1e-3);
            EXPECT_LE(std::min(p.width, p.height), 1.0 + 1e-3);
            // Its middle where the rule's middle is (display space: y down from the top).
            EXPECT_NEAR(p.left + p.width / 2, c.rule.midX(), 0.5);
            EXPECT_NEAR(p.top + p.height / 2, kPage - c.rule.midY(), 0.5);
            // Dark where it shows.
            double darkest = 0;
            for (int y = 0; y < p.picture->height; ++y)
                for (int x = 0; x < p.picture->width; ++x) {
                    const RGBA px = kx::test::pixelAt(*p.picture, x, y);
                    darkest = std::max(darkest, (255 - (px[0] + px[1] + px[2]) / 3.0) * px[3] / 255.0);
                }
            EXPECT_GT(darkest, 128);
        }
    }
}

// A line printed with a soft shadow: a picture of the line's letters in one grey, shaped by its
// transparency, and the line's text over it, a point off. The picture only repeats the text and is
// left out: beside the text set in the reader's face it showed as a grey copy of the line. Real
// pictures under text stay: a photo, a solid badge, a logo taller than a line, a shadow set well
// apart, one drawn over the text or with no text over it.
TEST(PackagePictures, APictureThatOnlyRepeatsTheTextOverItIsLeftOut) {
    // 80 x 14 pixels: lettering (strokes two pixels wide, two apart, over rows 2 to 11 and
    // columns 1 to 76) or a solid block over the same pixels, in black or in many colours.
    const auto mask = [](bool solid) {
        std::string alpha(80 * 14, '\0');
        for (int y = 2; y < 12; ++y)
            for (int x = 1; x < 77; ++x)
                if (solid || x % 4 < 2) alpha[static_cast<std::size_t>(y * 80 + x)] = static_cast<char>(110);
        return alpha;
    };
    std::string photo(80 * 14 * 3, '\0');
    for (std::size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<char>((i * 37) % 256);
    const std::string line = "BT /F1 12 Tf 20 100 Td (Shadowed line) Tj ET\n";
    const std::string paragraph = "BT /F1 12 Tf 20 100 Td (Shadowed line) Tj 0 -14 Td (Shadowed line) Tj "
                                  "0 -14 Td (Shadowed line) Tj 0 -14 Td (Shadowed line) Tj ET\n";
    struct Case {
        const char* what;
        const char* image;  // Lettering, Photo or Badge
        std::string content;
        std::size_t pictures;
    };
    const std::string shadow = "q 80 0 0 14 21 96 cm /Lettering Do Q\n";
    const Case cases[] = {
        {"a line's soft shadow, a point off, under it", "Lettering", shadow + line, 0},
        {"the same picture drawn over the line", "Lettering", line + shadow, 1},
        {"the same picture with no text over it", "Lettering", shadow, 1},
        {"a shadow set ten points below its line", "Lettering", "q 80 0 0 14 21 86 cm /Lettering Do Q\n" + line, 1},
        {"a logo of one colour, four lines tall, under a paragraph", "Lettering",
         "q 80 0 0 56 21 52 cm /Lettering Do Q\n" + paragraph, 1},
        {"a photo under the line", "Photo", "q 80 0 0 14 21 96 cm /Photo Do Q\n" + line, 1},
        {"a solid badge under the line", "Badge", "q 80 0 0 14 21 96 cm /Badge Do Q\n" + line, 1},
    };
    kx::installExporters();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kx::test::PDFBuilder builder;
        const int font = builder.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
        const int lettering = builder.addStream("/Type /XObject /Subtype /Image /Width 80 /Height 14 /ColorSpace "
                                                "/DeviceGray /BitsPerComponent 8",
                                                mask(false));
        const int badge = builder.addStream("/Type /XObject /Subtype /Image /Width 80 /Height 14 /ColorSpace /DeviceGray "
                                            "/BitsPerComponent 8",
                                            mask(true));
        const int image = builder.addStream(kx::format("/Type /XObject /Subtype /Image /Width 80 /Height 14 /ColorSpace "
                                                       "/DeviceRGB /BitsPerComponent 8 /SMask %d 0 R",
                                                       std::string(c.image) == "Badge" ? badge : lettering),
                                            std::string(c.image) == "Photo" ? photo : std::string(80 * 14 * 3, '\0'));
        builder.addPage(c.content,
                        kx::format("<< /Font << /F1 %d 0 R >> /XObject << /%s %d 0 R >> >>", font, c.image, image),
                        "/MediaBox [0 0 200 200]");
        const std::string pdf = kx::test::writeTemp("echo-picture.pdf", builder.build());
        for (const Output& output : kOutputs) {
            SCOPED_TRACE(output.format);
            const std::string out = kx::pathJoin(kx::test::tempDir(), std::string("echo-picture.") + output.format);
            kx::removeAll(out);
            const auto run = kx::test::runConversion(pdf, {1}, output.format, out);
            ASSERT_TRUE(run.ended);
            ASSERT_FALSE(run.error());
            EXPECT_EQ(output.pictures(out).size(), c.pictures);
        }
    }
}

namespace {

// A page of 200 points whose resources hold the shadings /Fade (black at x 20 to white at x 180),
// /BlueGreen (blue at y 20 to green at y 180), /Disc (a white disc of radius 60 about the middle on
// black, fading out over its last 10 points) and the image /Yellow, with the graphics states and
// forms named below; `resources` adds to them.
std::string shadedPage(const std::string& content, const std::string& resources) {
    kx::test::PDFBuilder builder;
    const int fade = builder.add("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [20 0 180 0] /Extend [true true] "
                                 "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>");
    const int blueGreen = builder.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 20 0 180] /Extend [true true] "
                                      "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [0 1 0] /N 1 >> >>");
    const int disc = builder.add("<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [100 100 50 100 100 60] "
                                 "/Extend [true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> >>");
    const int yellow = builder.addStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
                                         "/BitsPerComponent 8",
                                         std::string("\xFF\xFF\x00", 3));
    // Mask groups: the fade, and the disc.
    const int fadeGroup = builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency "
                                            "/CS /DeviceGray >> /Resources << /Shading << /Sh " + std::to_string(fade) +
                                                " 0 R >> >>",
                                            "/Sh sh");
    const int discGroup = builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency "
                                            "/CS /DeviceGray >> /Resources << /Shading << /Sh " + std::to_string(disc) +
                                                " 0 R >> >>",
                                            "/Sh sh");
    const std::string shared = kx::format(
        "/Shading << /Fade %d 0 R /BlueGreen %d 0 R /Disc %d 0 R >> "
        "/ExtGState << /FadeMask << /SMask << /S /Luminosity /G %d 0 R >> >> "
        "/DiscMask << /SMask << /S /Luminosity /G %d 0 R >> >> /Screen << /BM /Screen >> /Multiply << /BM /Multiply >> "
        "/Faint << /ca 0.35 /CA 0.35 >> /Opaque << /ca 1 /CA 1 >> >> ",
        fade, blueGreen, disc, fadeGroup, discGroup);
    // Forms the content may paint: /Ring, a transparency group that sets its alpha to 1 and paints
    // the blue-green shading within a square under the disc mask; /Empty, a group that paints
    // nothing; /Red, a red square.
    const int ring = builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency >> "
                                       "/Resources << " + shared + " >>",
                                       "/Opaque gs q 30 30 140 140 re W n /DiscMask gs /BlueGreen sh Q");
    const int empty = builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency >>",
                                        "q Q");
    const int red = builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency >>",
                                      "1 0 0 rg 20 20 160 160 re f");
    builder.addPage(content,
                    "<< " + shared +
                        kx::format("/XObject << /Yellow %d 0 R /Ring %d 0 R /Empty %d 0 R /Red %d 0 R >> ", yellow, ring,
                                   empty, red) +
                        resources + " >>",
                    "/MediaBox [0 0 200 200]");
    return kx::test::writeTemp("shaded-page.pdf", builder.build());
}

}  // namespace

// What soft masks, blend modes and the opacity of groups let show of what a page paints, the
// pictures of every output show, square by square, as the page does; a mask's group is never
// shown itself.
TEST(PackagePictures, WhatMasksBlendModesAndGroupOpacityLetShowShowsInEveryOutputAsOnThePage) {
    struct Case {
        const char* what;
        const char* content;
        bool mayHaveNone = false;
    } cases[] = {
        {"an image under a mask fading in from the left", "q /FadeMask gs 160 0 0 160 20 20 cm /Yellow Do Q"},
        {"a form under a mask fading in from the left", "q /FadeMask gs /Red Do Q"},
        {"a shading and a path under the disc mask",
         "q /DiscMask gs /BlueGreen sh 0 0 1 rg 20 20 60 60 re f Q"},
        {"a square ring filled even-odd under the disc mask: its hole shows the page",
         "q /DiscMask gs 0 0 1 rg 20 20 160 160 re 60 60 80 80 re f* Q"},
        {"masks whose forms paint nothing: no picture of the masks", "q /FadeMask gs /Empty Do Q q /DiscMask gs /Empty Do Q",
         true},
        {"a black-to-white shading in Screen over a yellow picture",
         "q 160 0 0 160 20 20 cm /Yellow Do Q q /Screen gs 20 20 160 160 re W n /Fade sh Q"},
        {"a blue-green shading in Multiply on the white page", "q /Multiply gs 20 20 160 160 re W n /BlueGreen sh Q"},
        {"a group painted faint whose content paints opaque through a mask", "q /Faint gs /Ring Do Q"},
        {"a shading painted faint", "q /Faint gs 20 20 160 160 re W n /BlueGreen sh Q"},
        {"an image painted faint", "q /Faint gs 160 0 0 160 20 20 cm /Yellow Do Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectEveryOutputShowsThePage(shadedPage(c.content, ""), "shaded", 12, c.mayHaveNone);
    }
}

// Mesh shadings, as plotting programs write them: a Gouraud-shaded mesh of two triangles, a lattice
// coloured through a function, a Coons patch with a bent edge. Every output shows them where the page
// does, in its colours.
TEST(PackagePictures, AMeshShadingShowsInEveryOutputAsOnThePage) {
    const auto bytes = [](std::initializer_list<int> values) {
        std::string out;
        for (int v : values) out.push_back(static_cast<char>(v));
        return out;
    };
    std::string coons = bytes({0});
    // A patch over the page's middle whose top edge bows up: red, green, yellow and blue corners.
    for (auto [x, y] : std::initializer_list<std::pair<int, int>>{{0, 0}, {0, 85}, {0, 170}, {0, 200}, {85, 255}, {170, 255},
                                                                  {255, 200}, {255, 170}, {255, 85}, {255, 0}, {170, 0}, {85, 0}})
        coons += bytes({x, y});
    coons += bytes({255, 0, 0, 0, 255, 0, 255, 255, 0, 0, 0, 255});
    struct Case {
        const char* what;
        std::string entries;
        std::string data;
    } cases[] = {
        {"free-form triangles", "/ShadingType 4 /BitsPerFlag 8 /Decode [20 180 20 180 0 1 0 1 0 1]",
         bytes({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 1, 255, 255, 255, 255, 0})},
        {"a lattice coloured by its function",
         "/ShadingType 5 /VerticesPerRow 2 /Decode [20 180 20 180 0 1] "
         "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 2 >>",
         bytes({0, 0, 0, 255, 0, 128, 0, 255, 128, 255, 255, 255})},
        {"a Coons patch", "/ShadingType 6 /BitsPerFlag 8 /Decode [20 180 20 180 0 1 0 1 0 1]", coons},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kx::test::PDFBuilder builder;
        const int mesh = builder.addStream(c.entries + " /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8",
                                           c.data);
        builder.addPage("/Mesh sh", kx::format("<< /Shading << /Mesh %d 0 R >> >>", mesh), "/MediaBox [0 0 200 200]");
        expectEveryOutputShowsThePage(kx::test::writeTemp("mesh.pdf", builder.build()), "mesh", 12);
    }
}

// A warm shading painted in each blend mode across a page whose right half holds a blue-and-green
// picture: where the picture lies under it the shading mixes with the picture's colours, and where
// the page has painted nothing it shows as it is (the paper is no backdrop of a blend), in every
// output as on the page. Hue, Saturation and Color keep the backdrop's luminosity and used to be
// taken over white paper, where they show nothing: the shading was lost from every output. As a
// layout program writes a knocked-out card, the shading is also painted as a group in a knockout
// group whose last element, painted at opacity 0, cuts a square out of it: the square shows what
// lies under the group.
TEST(PackagePictures, APaintInABlendModeMixesWithWhatThePagePaintedUnderItAndShowsAsItIsOverNothing) {
    struct Case {
        const char* mode;
        bool knockedOut;
    } cases[] = {{"Color", false},      {"Hue", false},  {"Saturation", false},
                 {"Luminosity", false}, {"Color", true}, {"Luminosity", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.knockedOut ? ", knocked out" : ""));
        kx::test::PDFBuilder builder;
        const int warm = builder.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 180 0] /Extend [true true] "
                                     "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0.8 0] /C1 [0.9 0.2 0.3] /N 1 >> >>");
        // Blue over green, 8 x 8 pixels each.
        std::string pixels;
        for (int i = 0; i < 64; ++i) pixels += std::string("\x20\x40\xC0", 3);
        for (int i = 0; i < 64; ++i) pixels += std::string("\x90\xE0\x90", 3);
        const int cool = builder.addStream("/Type /XObject /Subtype /Image /Width 8 /Height 16 /ColorSpace /DeviceRGB "
                                           "/BitsPerComponent 8",
                                           pixels);
        const std::string gstates = kx::format("/ExtGState << /Blend << /BM /%s >> /Clear << /ca 0 /CA 0 >> >>", c.mode);
        const int shade = builder.addStream(
            "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency >> "
            "/Resources << /Shading << /Warm " + std::to_string(warm) + " 0 R >> >>",
            "20 20 160 160 re W n /Warm sh");
        const int hole = builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency >>",
                                           "0 0 1 rg 60 60 80 80 re f");
        const int card = builder.addStream(
            "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency /K true >> "
            "/Resources << " + gstates + kx::format(" /XObject << /Shade %d 0 R /Hole %d 0 R >> >>", shade, hole),
            "q /Blend gs /Shade Do Q q /Clear gs /Hole Do Q");
        builder.addPage(std::string("q 80 0 0 160 100 20 cm /Cool Do Q ") +
                            (c.knockedOut ? "/Card Do" : "q /Blend gs 20 20 160 160 re W n /Warm sh Q"),
                        kx::format("<< /Shading << /Warm %d 0 R >> /XObject << /Cool %d 0 R /Card %d 0 R >> %s >>", warm,
                                   cool, card, gstates.c_str()),
                        "/MediaBox [0 0 200 200]");
        expectEveryOutputShowsThePage(kx::test::writeTemp("blended.pdf", builder.build()), "blended", 12);
    }
}

// A title painted before a warm card painted over it in a blend mode: where the blend keeps the
// letters as they are (white and black under Color, black under Multiply, white under Screen) the
// page shows them through the card, and the document, which cannot blend its text, keeps them in
// front of the card's picture; where the blend takes them into the card (white under Multiply or
// Luminosity, any letter under Normal) the picture stays in front as painted. In DOCX the title is
// the page's text, so the card stands in front only with a stacking value above it; in PPTX the
// title's box comes after the picture.
TEST(PackagePictures, LettersAPaintInABlendModeKeepsAsTheyAreStandInFrontOfItsPicture) {
    struct Case {
        const char* mode;
        const char* letters;  // the title's fill colour
        bool inFront;
    } cases[] = {{"Color", "1 1 1", true},     {"Color", "0 0 0", true},      {"Multiply", "0.1 0.1 0.15", true},
                 {"Screen", "1 1 1", true},    {"Multiply", "1 1 1", false},  {"Luminosity", "1 1 1", false},
                 {"Normal", "0 0 0", false}};
    kx::installExporters();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " over " + c.letters);
        kx::test::PDFBuilder builder;
        const int warm = builder.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 20 0 180] /Extend [true true] "
                                     "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0.95 0.8] /C1 [1 0.75 0] /N 1 >> >>");
        builder.addPage(kx::format("BT /F1 24 Tf %s rg 40 130 Td (TITLE) Tj ET "
                                   "q /Blend gs 20 20 160 160 re W n /Warm sh Q",
                                   c.letters),
                        kx::format("<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> >> "
                                   "/Shading << /Warm %d 0 R >> /ExtGState << /Blend << /BM /%s >> >> >>",
                                   warm, c.mode),
                        "/MediaBox [0 0 200 200]");
        const std::string pdf = kx::test::writeTemp("titled-card.pdf", builder.build());
        for (const char* format : {"docx", "pptx"}) {
            SCOPED_TRACE(format);
            const std::string out = kx::pathJoin(kx::test::tempDir(), std::string("titled-card.") + format);
            kx::removeAll(out);
            const auto run = kx::test::runConversion(pdf, {1}, format, out, nullptr, std::chrono::seconds(120));
            ASSERT_TRUE(run.ended);
            ASSERT_FALSE(run.error());
            std::smatch m;
            if (std::string(format) == "docx") {
                const std::string xml = unzipped(out, "word/document.xml");
                ASSERT_NE(xml.find(">TITLE<"), std::string::npos);
                ASSERT_TRUE(std::regex_search(xml, m, std::regex("<v:shape [^>]*z-index:(-?[0-9]+)[^>]*>\\s*<v:imagedata")))
                    << "no picture of the card";
                EXPECT_EQ(std::stoll(m[1].str()) < 0, c.inFront) << "the card's stacking value " << m[1].str();
            } else {
                const std::string xml = unzipped(out, "ppt/slides/slide1.xml");
                const size_t title = xml.find(">TITLE<"), card = xml.find("<p:pic>");
                ASSERT_NE(title, std::string::npos);
                ASSERT_NE(card, std::string::npos) << "no picture of the card";
                EXPECT_EQ(title > card, c.inFront);
            }
        }
    }
}


namespace {

// A page of 20-point squares, each holding three by three blue marks of 4 points, each mark painted
// under a soft mask of its own whose group is as wide and as high as the page and lets only the
// left half of its mark show (a white bar on the black of a luminosity group); with `covering`, each
// paint under a mask fills the page instead (and its group lets all show).
std::string markedPage(bool covering) {
    kx::test::PDFBuilder builder;
    std::string content, states;
    for (int square = 0; square < 100; ++square)
        for (int mark = 0; mark < 9; ++mark) {
            const double x = 20 * (square % 10) + 2 + 6 * (mark % 3), y = 20 * (square / 10) + 2 + 6 * (mark / 3);
            const int group = builder.addStream(
                "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency /CS /DeviceGray >>",
                covering ? "1 g 0 0 200 200 re f" : kx::format("1 g %g %g 2 4 re f", x, y));
            const std::string name = kx::format("M%d", square * 9 + mark);
            states += kx::format("/%s << /SMask << /S /Luminosity /G %d 0 R >> >> ", name.c_str(), group);
            content += covering ? kx::format("q /%s gs 0 0 1 rg 0 0 200 200 re f Q\n", name.c_str())
                                : kx::format("q /%s gs 0 0 1 rg %g %g 4 4 re f Q\n", name.c_str(), x, y);
        }
    builder.addPage(content, "<< /ExtGState << " + states + ">> >>", "/MediaBox [0 0 200 200]");
    return kx::test::writeTemp(covering ? "covered-page.pdf" : "marked-page.pdf", builder.build());
}

}  // namespace

// Nine hundred marks, each under a soft mask whose group spans the page (as a form's check boxes
// and bars are written): each mask is drawn over what it masks, and every output shows each mark's
// visible half as the page does, with nothing left out. Drawn over their groups' boxes, the masks
// ran out of the pixels a page draws its masks with after the first few hundred, and the marks
// past them were shown whole, the page said to be cut short. Masks that each mask a paint over the
// whole page still draw past that budget: the masks past it are left out, and said.
TEST(PackagePictures, MarksUnderMasksAsWideAsThePageShowAsOnThePage) {
    expectEveryOutputShowsThePage(markedPage(false), "marked", 12);
    kx::installExporters();
    const std::string covered = markedPage(true);
    for (const Output& output : kOutputs) {
        SCOPED_TRACE(output.format);
        const std::string out = kx::pathJoin(kx::test::tempDir(), std::string("covered.") + output.format);
        kx::removeAll(out);
        const auto run = kx::test::runConversion(covered, {1}, output.format, out, nullptr, std::chrono::seconds(120));
        ASSERT_TRUE(run.ended);
        const std::vector<kx::test::Report> failed = run.delegate.ofKind("failed");
        ASSERT_EQ(failed.size(), 1u);
        ASSERT_TRUE(failed[0].error);
        EXPECT_NE(failed[0].error->failureReason.find("soft masks past the 64 million pixels a page draws them with"),
                  std::string::npos)
            << failed[0].error->failureReason;
    }
}
