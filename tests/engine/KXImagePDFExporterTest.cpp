// The page-image exporter through the engine: file names by output position, image types by key,
// the destination folder, and failed pages.

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "engine/KXImagePDFExporter.h"
#include "util/KXWriteCGImageToURL.h"
#include "platform/FileSystem.h"
#include "platform/pdf/PDFDocument.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

using namespace kx;
using namespace kx::test;

namespace {

// Three pages told apart by their widths: 100, 200 and 300 points (at 72 dpi: as many pixels).
const std::string& threeWidths() {
    static const std::string path = [] {
        PDFBuilder b;
        for (int w : {100, 200, 300}) b.addPage("0 g 10 10 20 20 re f", "<< >>", "/MediaBox [0 0 " + std::to_string(w) + " 50]");
        return writeTemp("three-widths.pdf", b.build());
    }();
    return path;
}

std::string freshFolder(const std::string& name) { return pathJoin(tempDir(), name + "-" + newUUIDString()); }

// PNG width from the file's header.
int pngWidth(const std::string& path) {
    std::string d = readFile(path).value_or("");
    if (d.size() < 24 || d.compare(1, 3, "PNG") != 0) return -1;
    auto b = [&](size_t i) { return static_cast<unsigned char>(d[i]); };
    return (b(16) << 24) | (b(17) << 16) | (b(18) << 8) | b(19);
}

// The page-image exporter that asks the engine to stop after its first page.
class CancellingImageExporter : public KXImagePDFExporter {
public:
    explicit CancellingImageExporter(KXDocuvane& engine) : engine_(engine) {}
    bool convertPDFPage(const kx::PDFPage& page) override {
        const bool ok = KXImagePDFExporter::convertPDFPage(page);
        engine_.stopConvertsionIfNeed();
        return ok;
    }

private:
    KXDocuvane& engine_;
};

class ImageExporterTest : public ::testing::Test {
protected:
    // The page-image row of the exporter table, without the families above the engine.
    ScopedExporterChoice imageRow{{&KXImagePDFExporter::supportType, [] {
                                       return std::unique_ptr<KXPDFExporter>(std::make_unique<KXImagePDFExporter>());
                                   }}};
    RecordingDelegate delegate;
    KXDocuvane engine;
    std::shared_ptr<KXPDFOptions> options = std::make_shared<KXPDFOptions>();

    void SetUp() override {
        engine.setDelegate(&delegate);
        options->imageOptions().setDpi(72);
    }
    void convert(std::vector<std::uint64_t> pages, const std::string& key, const std::string& dest,
                 const std::string& pdf = threeWidths()) {
        delegate.reports.clear();
        engine.convertPDFAtPath(pdf, "", std::move(pages), key, dest, options);
        ASSERT_TRUE(runUntilEnd(delegate));
        EXPECT_FALSE(delegate.last().error);
    }
};

}  // namespace

TEST(KXImagePDFExporterTypes, SupportTypeTakesTheImageKeysInAnyCase) {
    for (const char* key : {"jpg", "JPG", "jpeg", "png", "Png", "bmp", "gif", "tiff", "tga", "jp2"})
        EXPECT_TRUE(KXImagePDFExporter::supportType(key)) << key;
    for (const char* key : {"", "pdf", "tif", "docx", "jpg ", "j2k"}) EXPECT_FALSE(KXImagePDFExporter::supportType(key)) << key;
}

// Files are numbered by output position, not by page number.
TEST_F(ImageExporterTest, NamesFollowTheOutputPosition) {
    std::string dest = freshFolder("order");
    convert({3, 1}, "png", dest);
    EXPECT_EQ(listDirectory(dest), (std::vector<std::string>{"IMG_00001.png", "IMG_00002.png"}));
    EXPECT_EQ(pngWidth(pathJoin(dest, "IMG_00001.png")), 300);
    EXPECT_EQ(pngWidth(pathJoin(dest, "IMG_00002.png")), 100);
}

TEST_F(ImageExporterTest, KeysChooseTheTypeAndTheExtension) {
    struct Case {
        const char* key;
        const char* file;
        std::string signature;
    } cases[] = {
        {"JPG", "IMG_00001.jpg", "\xFF\xD8\xFF"},
        {"jpeg", "IMG_00001.jpeg", "\xFF\xD8\xFF"},
        {"png", "IMG_00001.png", "\x89PNG"},
        {"bmp", "IMG_00001.bmp", "BM"},
        {"gif", "IMG_00001.gif", "GIF8"},
        {"tiff", "IMG_00001.tiff", "II*"},
        {"jp2", "IMG_00001.jp2", std::string("\0\0\0\x0CjP", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string dest = freshFolder("types");
        convert({1}, c.key, dest);
        EXPECT_EQ(listDirectory(dest), (std::vector<std::string>{c.file}));
        EXPECT_EQ(readFile(pathJoin(dest, c.file)).value_or("").substr(0, c.signature.size()), c.signature);
    }
}

TEST_F(ImageExporterTest, NamesLoseReservedCharactersAndDoNotOverwrite) {
    std::string dest = freshFolder("names");
    options->imageOptions().setImageName("a/b?c%d*e|f\"g<h>i\\j");
    convert({1}, "png", dest);
    EXPECT_EQ(listDirectory(dest), (std::vector<std::string>{"abcdefghij_00001.png"}));

    options->imageOptions().setImageName("IMG");
    convert({1, 2}, "png", dest);
    convert({2}, "png", dest);
    EXPECT_EQ(listDirectory(dest), (std::vector<std::string>{"IMG_00001.png", "IMG_000012.png", "IMG_00002.png",
                                                             "abcdefghij_00001.png"}));
    EXPECT_EQ(pngWidth(pathJoin(dest, "IMG_000012.png")), 200);
}

TEST_F(ImageExporterTest, TheDestinationFolderIsCreatedWithItsParents) {
    std::string dest = pathJoin(freshFolder("parents"), "a/b/c");
    convert({2}, "png", dest);
    EXPECT_EQ(listDirectory(dest), (std::vector<std::string>{"IMG_00001.png"}));
}

TEST_F(ImageExporterTest, ResolutionComesFromTheImageOptions) {
    std::string dest = freshFolder("dpi");
    options->imageOptions().setDpi(144);
    convert({1}, "png", dest);
    EXPECT_EQ(pngWidth(pathJoin(dest, "IMG_00001.png")), 200);
}

// Each page's file is the one the whole page captured and written in one piece gives, byte for byte:
// the page drawn a band at a time and each band written as it is drawn changes nothing at the sizes
// a bitmap of the whole page allows.
TEST_F(ImageExporterTest, EachPagesFileIsTheWholeCaptureWritten) {
    PDFBuilder b;
    const int font = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int shading = b.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 300 0] /Function << "
                              "/FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0 1] /N 1 >> >>");
    b.addPage("BT /F1 30 Tf 20 300 Td (Page image) Tj ET 0 0 1 RG 3 w 10 10 m 290 250 l S "
              "q 20 20 200 120 re W n /Sh sh Q 1 0 0 rg 150 150 60 60 re f",
              "<< /Font << /F1 " + std::to_string(font) + " 0 R >> /Shading << /Sh " + std::to_string(shading) +
                  " 0 R >> >>",
              "/MediaBox [0 0 300 400] /Rotate 90");
    const std::string pdf = writeTemp("whole-capture.pdf", b.build());
    options->imageOptions().setDpi(150);
    options->imageOptions().setQuality(0.7);
    auto doc = PDFDocument::open(pdf);
    ASSERT_TRUE(doc);
    ImageRef capture = KXPDFExporter::CapturePDFPage(*doc->page(1), {150, 150});
    ASSERT_TRUE(capture);
    const std::pair<const char*, ImageFileType> keys[] = {
        {"png", ImageFileType::PNG}, {"jpeg", ImageFileType::JPEG}, {"bmp", ImageFileType::BMP},
        {"gif", ImageFileType::GIF}, {"tiff", ImageFileType::TIFF}, {"tga", ImageFileType::TGA},
        {"jp2", ImageFileType::JPEG2000},
    };
    for (const auto& [key, type] : keys) {
        SCOPED_TRACE(key);
        const std::string dest = freshFolder("whole-capture");
        convert({1}, key, dest, pdf);
        const std::string expected = pathJoin(tempDir(), std::string("whole-capture.") + key);
        ASSERT_TRUE(KXWriteCGImageToURL(capture, expected, type, 150, 150, 0.7f));
        const std::optional<std::string> written = readFile(pathJoin(dest, std::string("IMG_00001.") + key));
        ASSERT_TRUE(written);
        EXPECT_TRUE(*written == readFile(expected).value_or("")) << written->size() << " bytes";
    }
}

// A page whose bitmap cannot be made, or whose file cannot be written, is a failed page that says
// why; its number stays unused, so that the n-th requested page is always the n-th file.
TEST_F(ImageExporterTest, PagesThatCannotBeDrawnOrWrittenFail) {
    PDFBuilder b;
    b.addPage("", "<< >>", "/MediaBox [0 0 100 50]");
    b.addPage("", "<< >>", "/MediaBox [0 0 200000 50]");
    b.addPage("", "<< >>", "/MediaBox [0 0 300 50]");
    std::string pdf = writeTemp("too-wide.pdf", b.build());
    std::string dest = freshFolder("too-wide");
    testing::internal::CaptureStderr();
    convert({1, 2, 3}, "png", dest, pdf);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Context not created!\n");
    auto failed = delegate.ofKind("failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].a, 2u);
    EXPECT_EQ(failed[0].error->failureReason, "Can't convert the PDF Page.(2)");
    EXPECT_EQ(failed[0].error->underlyingReason, "the page is 200000 x 50 points; a PDF page is at most 14400 points a side");
    EXPECT_EQ(listDirectory(dest), (std::vector<std::string>{"IMG_00001.png", "IMG_00003.png"}));
    EXPECT_EQ(pngWidth(pathJoin(dest, "IMG_00003.png")), 300);

    // A file where the destination folder should be.
    std::string blocked = writeTemp("blocked-destination", "a file");
    convert({1}, "png", blocked);
    EXPECT_EQ(delegate.ofKind("failed").size(), 1u);
    EXPECT_EQ(readFile(blocked), "a file");
}

// A cancelled conversion keeps the pages it finished: the engine stops between pages, so every
// file written is a whole page, and what was in the folder before stays beside them.
TEST_F(ImageExporterTest, ACancelledConversionKeepsThePagesItFinished) {
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "into a folder with a file in it" : "into a new folder");
        std::string dest = freshFolder("cancel");
        if (existing) {
            createDirectories(dest);
            writeFile(pathJoin(dest, "IMG_00001.png"), "mine");
        }
        // The image exporter itself, asking for the cancel once its first page is written.
        ScopedExporterChoice cancelling{{[](const std::string& key) { return key == "png"; },
                                                 [this] {
                                                     return std::make_unique<CancellingImageExporter>(engine);
                                                 }}};
        delegate.reports.clear();
        engine.convertPDFAtPath(threeWidths(), "", {1, 2, 3}, "png", dest, options);
        ASSERT_TRUE(runUntilEnd(delegate));
        EXPECT_EQ(delegate.ofKind("converted").size(), 1u);
        ASSERT_TRUE(delegate.last().error);
        EXPECT_EQ(delegate.last().error->code, 406);
        const std::string first = existing ? "IMG_000012.png" : "IMG_00001.png";
        if (existing) {
            EXPECT_EQ(listDirectory(dest), (std::vector<std::string>{"IMG_00001.png", first}));
            EXPECT_EQ(readFile(pathJoin(dest, "IMG_00001.png")), "mine");
        } else {
            EXPECT_EQ(listDirectory(dest), (std::vector<std::string>{first}));
        }
        EXPECT_EQ(pngWidth(pathJoin(dest, first)), 100) << "the first page, whole";
    }
}

// Damaged files: a wrong cross-reference table is repaired and the page drawn; a file cut short or
// a page whose content is garbage ends in a report, never a crash.
TEST_F(ImageExporterTest, DamagedDocumentsConvertOrFailCleanly) {
    PDFBuilder good;
    good.addPage("0 g 10 10 20 20 re f", "<< >>", "/MediaBox [0 0 100 50]");
    good.addPage("0 g 10 10 20 20 re f", "<< >>", "/MediaBox [0 0 200 50]");
    const std::string bytes = good.build();
    PDFBuilder broken;
    broken.addPage("0 g 10 10 20 20 re f", "<< >>", "/MediaBox [0 0 100 50]");
    broken.setBrokenXref(true);
    PDFBuilder garbage;
    garbage.addPage("q q q 1 0 0 1 (x) cm ] >> BT /NoFont 12 Tf (text) Tj ET Q Q Q Q Q re f", "<< >>",
                    "/MediaBox [0 0 100 50]");
    struct Case {
        const char* name;
        std::string data;
        size_t converted;
    } cases[] = {
        {"broken cross-reference table", broken.build(), 1},
        {"cut short", bytes.substr(0, bytes.size() * 6 / 10), 0},
        {"garbage content", garbage.build(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string pdf = writeTemp(std::string("damaged-") + c.name + ".pdf", c.data);
        delegate.reports.clear();
        engine.convertPDFAtPath(pdf, "", {1}, "png", freshFolder("damaged"), options);
        ASSERT_TRUE(runUntilEnd(delegate));
        EXPECT_EQ(delegate.ofKind("end").size(), 1u);
        if (c.converted) {
            EXPECT_EQ(delegate.ofKind("converted").size(), c.converted);
        }
    }
}
