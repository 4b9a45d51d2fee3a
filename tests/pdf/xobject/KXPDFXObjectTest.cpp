// Form XObjects in nested interpreters (matrices, nesting, recursion, the caller's states), the
// XObject collection, and the content drawer that paints a stream's images into a bitmap.

#include <gtest/gtest.h>

#include <chrono>

#include "pdf/KXPDFUtilities.h"
#include "pdf/interpreter/InterpreterTestSupport.h"
#include "pdf/interpreter/KXPDFConentDrawer.h"
#include "pdf/page/KXPDFPageGeometry.h"
#include "pdf/xobject/ImageTestSupport.h"
#include "pdf/xobject/KXPDFFormXObject.h"
#include "pdf/xobject/KXPDFXObjectCollection.h"
#include "platform/FileSystem.h"

using namespace kx;
using kx::test::PDFBuilder;

namespace {

// The text of an indirect reference to object n, generation 0.
std::string ref(int n) { return std::to_string(n) + " 0 R"; }

// A form with a 100 × 100 box. The entries may add a matrix, resources or a group.
int addForm(PDFBuilder& b, const std::string& entries, const std::string& content) {
    return b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] " + entries, content);
}

// A 2 × 1 RGB image with no filter: red on the left, blue on the right.
int addRedBlueImage(PDFBuilder& b) {
    return b.addStream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
                       std::string("\xFF\x00\x00\x00\x00\xFF", 6));
}

// Boxes come from floating-point matrix products, so each coordinate is compared within 1e-9.
void expectBox(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.origin.x, want.origin.x, 1e-9);
    EXPECT_NEAR(got.origin.y, want.origin.y, 1e-9);
    EXPECT_NEAR(got.size.width, want.size.width, 1e-9);
    EXPECT_NEAR(got.size.height, want.size.height, 1e-9);
}

}  // namespace

// The outer matrix [2 0 0 2 10 10] maps the unit square to (10,10) with size 2. The inner form's
// shift of 100 then passes through the outer scale: 2 × 100 + 10 = 210. The image drawn in the
// outer form takes the outer matrix as its CTM, and the page's square after Q is back at depth 0.
TEST(FormXObject, NestedFormsPlaceTheirContentThroughTheirMatrices) {
    ScopedTemporaryRoot root;
    PDFBuilder b;
    int image = addRedBlueImage(b);
    int inner = addForm(b, "/Matrix [1 0 0 1 100 0]", "0 0 1 1 re f");
    int outer = addForm(b, "/Matrix [2 0 0 2 10 10] /Resources << /XObject << /F2 " + ref(inner) + " /Im0 " + ref(image) + " >> >>",
                        "0 0 1 1 re f /F2 Do /Im0 Do");
    b.addPage("q /F1 Do Q 0 0 5 5 re f", "<< /XObject << /F1 " + ref(outer) + " >> >>");
    auto run = test::runPages(b);
    const auto& paths = run->recorder.paths;
    ASSERT_EQ(paths.size(), 3u);
    expectBox(paths[0].box, Rect(10, 10, 2, 2));
    EXPECT_EQ(paths[0].formDepth, 1);
    expectBox(paths[1].box, Rect(210, 10, 2, 2));
    EXPECT_EQ(paths[1].formDepth, 2);
    expectBox(paths[2].box, Rect(0, 0, 5, 5));
    EXPECT_EQ(paths[2].formDepth, 0);
    ASSERT_EQ(run->recorder.images.size(), 1u);
    EXPECT_EQ(run->recorder.images[0].ctm, (AffineTransform{2, 0, 0, 2, 10, 10}));
    // After the page the state stack is back at one entry, so no form left a saved state behind.
    EXPECT_EQ(run->depthAfter, 1u);
}

// A /FormType of 2 and a /Matrix of five numbers both leave the identity, so the unit square stays
// at the origin. Six numbers are read: they scale by 3 and shift by 1.
TEST(FormXObject, MatricesThatAreNotReadKeepTheIdentity) {
    struct Case {
        const char* name;
        std::string entries;
        Rect box;
    } cases[] = {
        {"FormType 2 stops reading but still runs", "/FormType 2 /Matrix [2 0 0 2 0 0]", Rect(0, 0, 1, 1)},
        {"five numbers", "/Matrix [2 0 0 2 0]", Rect(0, 0, 1, 1)},
        {"six numbers", "/Matrix [3 0 0 3 1 1]", Rect(1, 1, 3, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDFBuilder b;
        int form = addForm(b, c.entries, "0 0 1 1 re f");
        b.addPage("/F Do", "<< /XObject << /F " + ref(form) + " >> >>");
        auto run = test::runPages(b);
        ASSERT_EQ(run->recorder.paths.size(), 1u);
        expectBox(run->recorder.paths[0].box, c.box);
    }
}

// The form's three Q undo more than it saved, and its cm must stay inside it. The page's square
// drawn afterwards is shifted only by the page's own 50, 50.
TEST(FormXObject, UnbalancedRestoresInsideAFormCannotReachTheCallersStates) {
    PDFBuilder b;
    int form = addForm(b, "", "Q Q Q 2 0 0 2 0 0 cm");
    b.addPage("1 0 0 1 50 50 cm /F Do 0 0 1 1 re f", "<< /XObject << /F " + ref(form) + " >> >>");
    auto run = test::runPages(b);
    ASSERT_EQ(run->recorder.paths.size(), 1u);
    expectBox(run->recorder.paths[0].box, Rect(50, 50, 1, 1));
    EXPECT_EQ(run->depthAfter, 1u);
}

// The form numbers are reserved first, so each form can refer to the next before it is written.
// With five forms, one Do runs all five and the fifth's call back to the first is refused, giving
// 5 paths; two Do give 10.
TEST(FormXObject, FormsThatInvokeThemselvesEndCleanly) {
    struct Case {
        const char* name;
        int forms;  // a ring of this many forms, each calling the next
    } cases[] = {{"directly", 1}, {"through another form", 2}, {"through a ring of five", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDFBuilder b;
        std::vector<int> numbers;
        for (int i = 0; i < c.forms; ++i) numbers.push_back(b.reserve());
        for (int i = 0; i < c.forms; ++i) {
            int next = numbers[(i + 1) % c.forms];
            std::string content = "0 0 1 1 re f /Next Do";
            // The stream object is written by hand because its number was reserved, and /Length is
            // the size of the content.
            b.set(numbers[i], "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Next " + ref(next) +
                                  " >> >> /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
        }
        b.addPage("/F Do /F Do", "<< /XObject << /F " + ref(numbers[0]) + " >> >>");
        auto run = test::runPages(b);
        // Each form of the ring runs once per Do; the call back into the ring is refused.
        EXPECT_EQ(run->recorder.paths.size(), static_cast<size_t>(2 * c.forms));
        EXPECT_EQ(run->depthAfter, 1u);
    }
}

// Render mode 7 only adds to the clip, and as part of the graphics state it stays set after ET, so
// the image is not drawn. Back in mode 0, a PostScript XObject and a name missing from the
// resources draw nothing either.
TEST(FormXObject, NothingIsDrawnInATextClipModeAndPostScriptIsNeverDrawn) {
    PDFBuilder b;
    int image = addRedBlueImage(b);
    int ps = b.addStream("/Type /XObject /Subtype /PS", "0 0 moveto");
    b.addPage("BT 7 Tr ET /Im0 Do BT 0 Tr ET /PS0 Do /Missing Do",
              "<< /XObject << /Im0 " + ref(image) + " /PS0 " + ref(ps) + " >> >>");
    auto run = test::runPages(b);
    EXPECT_TRUE(run->recorder.images.empty());
    EXPECT_EQ(run->depthAfter, 1u);
}

// The entries past the 2401 kept are not made up front, yet each is still found by its name: a
// document whose pages share one dictionary of 3000 images lost the pictures of 599 pages.
TEST(XObjectCollection, KeepsAtMost2401ObjectsFindsTheRestByNameAndSkipsWhatIsNoXObject) {
    PDFBuilder b;
    int image = addRedBlueImage(b);
    int form = addForm(b, "", "");
    int other = b.addStream("/Subtype /Unknown", "x");
    // The dictionary starts with a form, a stream of unknown subtype and a plain integer, followed
    // by 3000 names that all point to one image.
    std::string entries = "/Form " + ref(form) + " /Other " + ref(other) + " /NotAStream 5 ";
    for (int i = 0; i < 3000; ++i) entries += "/Im" + std::to_string(i) + " " + ref(image) + " ";
    b.addPage("", "<< >>", "/Test << " + entries + " >>");
    auto doc = PDFDocument::openFromMemory(b.build());
    ASSERT_TRUE(doc);
    KXPDFXObjectCollection collection(doc->page(1)->dictionary().dictGet("Test"));
    EXPECT_EQ(collection.xObjects().size(), 2401u);
    ASSERT_TRUE(collection.xObjectWithNamed("Form"));
    EXPECT_EQ(collection.xObjectWithNamed("Form")->getType(), KXPDFXObject::Form);
    EXPECT_EQ(collection.xObjectWithNamed("Im0")->getType(), KXPDFXObject::Image);
    EXPECT_EQ(collection.xObjectWithNamed("Im0")->objectID(), "Im0");
    // A stream of unknown subtype and a value that is not a stream are not XObjects, and looking
    // them up gives nothing.
    EXPECT_FALSE(collection.xObjectWithNamed("Other"));
    EXPECT_FALSE(collection.xObjectWithNamed("NotAStream"));
    EXPECT_FALSE(collection.xObjectWithNamed("Missing"));
    // Names past the kept ones are still found. Each reports its own name as its ID, even though
    // they all share one object.
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "Im" + std::to_string(i);
        std::shared_ptr<KXPDFXObject> found = collection.xObjectWithNamed(name);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found->getType(), KXPDFXObject::Image) << name;
        EXPECT_EQ(found->objectID(), name);
    }
    // Looking up names past the cap did not add to the kept objects.
    EXPECT_EQ(collection.xObjects().size(), 2401u);
}

// /S /Transparency makes a transparency group whose I, K and CS are read, while a group with /S
// /Image is none. The box is the one addForm writes.
TEST(FormXObject, ReadsItsGroup) {
    PDFBuilder b;
    int form = addForm(b, "/Matrix [1 0 0 1 5 6] /Group << /S /Transparency /I true /K false /CS /DeviceRGB >>", "");
    int plainGroup = addForm(b, "/Group << /S /Image >>", "");
    b.addPage("", "<< >>", "/A " + ref(form) + " /B " + ref(plainGroup));
    auto doc = PDFDocument::openFromMemory(b.build());
    KXPDFFormXObject a(doc->page(1)->dictionary().dictGet("A"));
    EXPECT_TRUE(a.transpGroup);
    EXPECT_TRUE(a.isolated);
    EXPECT_FALSE(a.knockout);
    EXPECT_TRUE(a.blendingColorSpace);
    EXPECT_EQ(a.matrixTransform(), (AffineTransform{1, 0, 0, 1, 5, 6}));
    EXPECT_EQ(a.bbox, (std::array<double, 4>{0, 0, 100, 100}));
    KXPDFFormXObject plain(doc->page(1)->dictionary().dictGet("B"));
    EXPECT_FALSE(plain.transpGroup);
}

// The first cm puts the image at x 10 to 110 and y 20 to 70, with y pointing up. The 128-high
// bitmap counts rows from the top, so row 80 is y 48 (inside) and row 120 is y 8 (below). Red
// covers x 10 to 60 and blue x 60 to 110.
TEST(ContentDrawer, DrawsImagesUprightInTheBoxOfTheirPlace) {
    struct Case {
        const char* name;
        std::string cm;
        // Bitmap pixels (x, y from the top) and their expected RGBA.
        std::vector<std::pair<std::pair<int, int>, std::vector<int>>> pixels;
    } cases[] = {
        {"scaled and moved", "100 0 0 50 10 20 cm",
         {{{30, 80}, {255, 0, 0, 255}}, {{90, 80}, {0, 0, 255, 255}}, {{5, 80}, {0, 0, 0, 0}}, {{30, 120}, {0, 0, 0, 0}}}},
        // A quarter turn lands upright in a 100 × 100 square centred on (150, 50).
        {"turned a quarter", "0 100 -100 0 200 0 cm",
         {{{110, 78}, {255, 0, 0, 255}}, {{190, 78}, {0, 0, 255, 255}}, {{95, 78}, {0, 0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTemporaryRoot root;
        PDFBuilder b;
        int image = addRedBlueImage(b);
        int cell = b.addStream("/Resources << /XObject << /Im0 " + ref(image) + " >> >>", "q " + c.cm + " /Im0 Do Q");
        b.addPage("", "<< >>", "/Cell " + ref(cell));
        auto doc = PDFDocument::openFromMemory(b.build());
        // The stream is drawn into a bitmap the size of the rectangle, one pixel per unit. For the
        // quarter turn, [0 100 -100 0 200 0] sends the unit square to x 100–200, y 0–100, and the
        // image is drawn unrotated in that box, red on the left.
        ImageRef picture = KXPDFUtilities::DrawStream(doc->page(1)->dictionary().dictGet("Cell"), {}, Rect(0, 0, 256, 128), nullptr);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width, 256);
        ASSERT_EQ(picture->height, 128);
        ImageRef rgba = toRGBA8(picture);
        for (const auto& [xy, want] : c.pixels) {
            // row() gives the start of a row counted from the top, and each pixel takes four
            // bytes.
            const std::uint8_t* px = rgba->row(xy.second) + 4 * xy.first;
            EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), want) << xy.first << "," << xy.second;
        }
    }
}

// Paths and text are not drawn, and an undecodable image is skipped, so the alpha must stay 0
// everywhere.
TEST(ContentDrawer, LeavesTheBitmapClearWithoutDrawableImages) {
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"only text and paths", "0 0 50 50 re f BT /F1 12 Tf (Hi) Tj ET"},
        {"an image that cannot be decoded", "q 50 0 0 50 0 0 cm /Bad Do Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTemporaryRoot root;
        PDFBuilder b;
        // The undecodable stream exists in both cases, but only the second case's content draws
        // it.
        int bad = b.addStream("/Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /Filter /DCTDecode", "garbage");
        int cell = b.addStream("/Resources << /XObject << /Bad " + ref(bad) + " >> >>", c.content);
        b.addPage("", "<< >>", "/Cell " + ref(cell));
        auto doc = PDFDocument::openFromMemory(b.build());
        ImageRef picture = KXPDFUtilities::DrawStream(doc->page(1)->dictionary().dictGet("Cell"), {}, Rect(0, 0, 64, 64), nullptr);
        ASSERT_TRUE(picture);
        ImageRef rgba = toRGBA8(picture);
        // Starting at 3 and stepping by 4 visits only the alpha bytes.
        for (size_t i = 3; i < rgba->pixels.size(); i += 4) ASSERT_EQ(rgba->pixels[i], 0) << "pixel " << i / 4;
    }
}

namespace {

// A US Letter page drawn at 2 pixels a point through a drawing handed its interpreter's reports,
// as RGBA, and how long the interpretation took.
struct PageDrawing {
    // Empty when the document, its first page or the drawing could not be made, so the callers'
    // ASSERT_TRUE stops the test.
    ImageRef rgba;
    double seconds = 0;
    // The alpha at a point of the page (y up from its foot).
    int alphaAt(double x, double y) const {
        // Two pixels a point, with rows counted down from the top of the 792-point page. The point
        // (25, 100) is row 1384, column 50, byte 203 of that row.
        return rgba->row(static_cast<int>((792 - y) * 2))[static_cast<int>(x * 2) * 4 + 3];
    }
};

PageDrawing drawnThroughItsMasks(const std::string& pdf) {
    // The recording delegate keeps its own reports, and this one also passes each scanned path on
    // to the drawing, which paints it.
    struct Teller : kx::test::RecordingDelegate {
        KXPDFConentDrawer* drawing = nullptr;
        void didScanPath(KXPDFConentParser& parser, const kx::Path& path, bool stroke, bool fill) override {
            drawing->didScanPath(parser, path, stroke, fill);
        }
    };
    PageDrawing out;
    auto doc = PDFDocument::openFromMemory(pdf);
    if (!doc) return out;
    auto page = doc->page(1);
    if (!page) return out;
    std::unique_ptr<KXPDFConentDrawer> drawing = KXPDFConentDrawer::drawingOfPage(Rect(0, 0, 612, 792), 2);
    if (!drawing) return out;
    Teller teller;
    teller.drawing = drawing.get();
    // The mask resolution matches the drawing's two pixels a point.
    teller.maskResolution = 2;
    KXPDFConentParser parser(page->dictionary(), PDFContentStream::forPage(*page));
    parser.setDelegate(&teller);
    parser.setPageGeometry(KXPDFPageGeometry::ofPage(*page));
    // Only the interpretation is timed, not the building of the drawing or the final image.
    const auto start = std::chrono::steady_clock::now();
    parser.startParser();
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.rgba = toRGBA8(drawing->CGImage());
    return out;
}

}  // namespace

// A drawing of a page, handed the reports of the page's interpreter, draws what the page paints
// under a soft mask through the mask: where its group paints black nothing, where it is white all,
// and beyond the group's box what its backdrop gives (white: all). Two thousand paths under one
// mask are drawn through it without laying the mask over the whole drawing for each of them.
TEST(ContentDrawer, DrawsAPagesPathsThroughTheirSoftMaskWithinAndBeyondItsBox) {
    // The mask's group paints black over x 0 to 50 of its 100 × 200 box. /BC [1] makes the
    // backdrop white, so x 50 to 100 and everything outside the box let the blue show. The blue
    // square covers x 0 to 200, painted 2000 times.
    PDFBuilder b;
    const int mask = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 100 200] /Group << /S /Transparency >>",
                                 "0 g 0 0 50 200 re f");
    std::string fills;
    for (int i = 0; i < 2000; ++i) fills += "0 0 1 rg 0 0 200 200 re f ";
    b.addPage("q /Masked gs " + fills + "Q",
              "<< /ExtGState << /Masked << /SMask << /S /Luminosity /BC [1] /G " + ref(mask) + " >> >> >> >>",
              "/MediaBox [0 0 612 792]");
    const PageDrawing d = drawnThroughItsMasks(b.build());
    ASSERT_TRUE(d.rgba);
    const auto alphaAt = [&](double x, double y) { return d.alphaAt(x, y); };
    EXPECT_EQ(alphaAt(25, 100), 0) << "where the mask's group paints black";
    EXPECT_EQ(alphaAt(75, 100), 255) << "where it paints nothing over its white backdrop";
    EXPECT_EQ(alphaAt(150, 100), 255) << "beyond its box";
    EXPECT_EQ(alphaAt(300, 100), 0) << "where the page paints nothing";
    // A guard against a hang, not a measure: a loaded machine may take many times as long.
    EXPECT_LT(d.seconds, 60.0) << "2,000 paths under one mask";
}

// A soft mask whose group lies wholly off the page has no drawing, and gives what it gives beyond
// its box everywhere: a luminosity mask over black, or an alpha mask, hides what is painted under
// it; over white it lets all show, over mid grey half. The masks with nothing drawn were passed
// over, and what they hide was drawn in full.
TEST(ContentDrawer, DrawsAPagesPathsThroughASoftMaskWhollyOffThePage) {
    const struct Case {
        const char* name;
        const char* mask;  // the SMask's entries besides /G
        int alpha;         // where the page paints
    } cases[] = {
        {"a luminosity mask over black", "/S /Luminosity /BC [0]", 0},
        {"a luminosity mask over the default backdrop", "/S /Luminosity", 0},
        {"an alpha mask", "/S /Alpha", 0},
        {"a luminosity mask over mid grey", "/S /Luminosity /BC [0.5]", 128},
        {"a luminosity mask over white", "/S /Luminosity /BC [1]", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDFBuilder b;
        // The matrix moves the mask's box to (5000, 5000), wholly off the 612 × 792 page. What the
        // mask gives beyond its box therefore decides the alpha at every point of the page.
        const int mask = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 100 200] /Matrix [1 0 0 1 5000 5000] "
                                     "/Group << /S /Transparency >>",
                                     "1 g 0 0 100 200 re f");
        b.addPage("q /Masked gs 0 0 1 rg 0 0 200 200 re f Q",
                  "<< /ExtGState << /Masked << /SMask << " + std::string(c.mask) + " /G " + ref(mask) +
                      " >> >> >> >>",
                  "/MediaBox [0 0 612 792]");
        const PageDrawing d = drawnThroughItsMasks(b.build());
        ASSERT_TRUE(d.rgba);
        const auto alphaAt = [&](double x, double y) { return d.alphaAt(x, y); };
        // Both points lie inside the blue square. A backdrop of 0.5 becomes 128, within 1.
        EXPECT_NEAR(alphaAt(25, 100), c.alpha, 1) << "where the page paints";
        EXPECT_NEAR(alphaAt(150, 150), c.alpha, 1) << "where the page paints";
        EXPECT_EQ(alphaAt(300, 100), 0) << "where the page paints nothing";
    }
}

// Sizes are truncated: 10.9 gives 10, and 0.5 gives 0, which is refused. 1e6 × 1e6 is refused as
// too large, and a null image gives no context.
TEST(BitmapContexts, RefuseEmptyAndOversizedBitmaps) {
    EXPECT_TRUE(KXPDFUtilities::CreateARGBBitmapContextSize(Size{10.9, 3}));
    EXPECT_EQ(KXPDFUtilities::CreateARGBBitmapContextSize(Size{10.9, 3})->width(), 10);
    EXPECT_FALSE(KXPDFUtilities::CreateARGBBitmapContextSize(Size{0.5, 3}));
    EXPECT_FALSE(KXPDFUtilities::CreateARGBBitmapContextSize(Size{1e6, 1e6}));
    auto image = Image::make(4, 2, PixelFormat::RGB8);
    auto withAlpha = KXPDFUtilities::CreateARGBBitmapContextFromImageBitmapData(image);
    auto opaque = KXPDFUtilities::CreateARGBBitmapContextFromImage(image);
    ASSERT_TRUE(withAlpha && opaque);
    // The context made from the bitmap data keeps an alpha channel even for an RGB image, while
    // the plain one is opaque.
    EXPECT_FALSE(withAlpha->isOpaque());
    EXPECT_TRUE(opaque->isOpaque());
    EXPECT_EQ(opaque->width(), 4);
    EXPECT_FALSE(KXPDFUtilities::CreateARGBBitmapContextFromImage(nullptr));
}

// The form's 100-point box matches the 100-point annotation rectangle at (100,100), so its content
// is only shifted. The square becomes (100,100,10,10), and the image's cm 20 0 0 10 becomes 20 0 0
// 10 100 100. An image XObject used directly as an appearance is reported under an ID beginning
// "Annot-EI-" and decodes to gray 128.
TEST(AppearanceStream, FormsArePlacedAtTheAnnotationAndImagesBelongToIt) {
    ScopedTemporaryRoot root;
    PDFBuilder b;
    int image = addRedBlueImage(b);
    int form = addForm(b, "/Resources << /XObject << /Im0 " + ref(image) + " >> >>", "0 0 10 10 re f q 20 0 0 10 0 0 cm /Im0 Do Q");
    int imageAppearance = b.addStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                                      std::string(1, '\x80'));
    std::string annots = "[<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /AP << /N " + ref(form) + " >> >> "
                         "<< /Type /Annot /Subtype /Stamp /Rect [0 0 10 10] /AP << /N " + ref(imageAppearance) + " >> >>]";
    b.addPage("0 0 1 1 re f", "<< >>", "/MediaBox [0 0 612 792] /Annots " + annots);
    auto run = test::runPages(b);
    const auto& paths = run->recorder.paths;
    ASSERT_EQ(paths.size(), 2u);
    expectBox(paths[0].box, Rect(0, 0, 1, 1));
    expectBox(paths[1].box, Rect(100, 100, 10, 10));
    const auto& images = run->recorder.images;
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].objectID, "Im0");
    EXPECT_TRUE(images[0].hasAnnot);
    EXPECT_EQ(images[0].ctm, (AffineTransform{20, 0, 0, 10, 100, 100}));
    EXPECT_FALSE(images[0].path.empty());
    EXPECT_EQ(images[1].objectID.rfind("Annot-EI-", 0), 0u);
    EXPECT_TRUE(images[1].hasAnnot);
    EXPECT_EQ(test::rgbaPixels(images[1].path), (std::vector<int>{128, 128, 128, 255}));
    // The annotation forms leave the state stack at one entry, as the page's own forms do.
    EXPECT_EQ(run->depthAfter, 1u);
}
