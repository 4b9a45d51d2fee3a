// The shared image-file writer's failure paths: each answers false with its message and leaves no
// file behind. (The formats themselves are read back by an independent reader in the platform's
// integration tests.)

#include <gtest/gtest.h>

#include <cstdlib>

#include "util/KXWriteCGImageToURL.h"
#include "platform/FileSystem.h"
#include "platform/ImageDecoding.h"
#include "support/TestSupport.h"

using namespace kx;

// Each failure path must answer false and print its exact message to standard error, for each of
// the three formats tried.
TEST(KXWriteCGImageToURL, FailuresAnswerFalseWithTheirMessage) {
    auto good = Image::make(4, 4, PixelFormat::RGB8);
    auto empty = std::make_shared<Image>();
    std::string dir = test::tempDir();
    struct Case {
        const char* name;
        ImageRef image;
        std::string path;
        const char* message;
    } cases[] = {
        {"no image", nullptr, pathJoin(dir, "none.png"), "Couldn't create image destination!\n"},
        {"empty image", empty, pathJoin(dir, "empty.png"), "Couldn't create image destination!\n"},
        {"missing folder", good, pathJoin(dir, "missing/x.png"), "Couldn't write image to file!\n"},
        {"folder in the way", good, dir, "Couldn't write image to file!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (ImageFileType type : {ImageFileType::PNG, ImageFileType::TIFF, ImageFileType::JPEG2000}) {
            testing::internal::CaptureStderr();
            EXPECT_FALSE(KXWriteCGImageToURL(c.image, c.path, type, 72, 72, 1.0f));
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
            // When the path is the folder itself, fileExists would find the folder, so the no-file
            // check is skipped; the check below confirms the folder is still a folder afterwards.
            if (c.path != dir) {
                EXPECT_FALSE(fileExists(c.path));
            }
        }
    }
    EXPECT_TRUE(isDirectory(dir));

    testing::internal::CaptureStderr();
    // Even with a good image, an unknown type fails at the destination step and writes nothing.
    EXPECT_FALSE(KXWriteCGImageToURL(good, pathJoin(dir, "unknown.img"), ImageFileType::Unknown, 72, 72, 1.0f));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Couldn't create image destination!\n");
    EXPECT_FALSE(fileExists(pathJoin(dir, "unknown.img")));
}

TEST(KXWriteCGImageToURL, WritesEveryTypeSilently) {
    auto img = Image::make(3, 2, PixelFormat::RGBA8);
    for (ImageFileType type : {ImageFileType::JPEG, ImageFileType::PNG, ImageFileType::BMP, ImageFileType::GIF,
                               ImageFileType::TIFF, ImageFileType::TGA, ImageFileType::JPEG2000}) {
        // The type's integer value names the file, so each format writes its own file.
        std::string path = pathJoin(test::tempDir(), "every-" + std::to_string(static_cast<int>(type)));
        testing::internal::CaptureStderr();
        EXPECT_TRUE(KXWriteCGImageToURL(img, path, type, 72, 72, 0.92f));
        // Success is silent: nothing may reach standard error, and the file must be non-empty.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_GT(fileSize(path).value_or(0), 0u);
    }
}

// The in-memory encoders: the bytes are a file of the format that reads back as the picture (PNG
// exactly, JPEG within its loss), a lower compression factor gives fewer bytes, and no temporary
// file stays behind.
TEST(KXWriteCGImageToURL, ImagesEncodeIntoJPEGAndPNGBytes) {
    auto picture = Image::make(32, 32, PixelFormat::RGB8);
    // Red is 8x, green 8y and blue 4(x + y); at most 248 for x and y up to 31, so no value
    // overflows a byte.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* p = picture->row(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(8 * x), p[1] = static_cast<std::uint8_t>(8 * y), p[2] = static_cast<std::uint8_t>(4 * (x + y));
        }
    // The entries of the temporary folder are counted before encoding, so the check after the loop
    // finds any file the encoders left behind.
    const size_t before = listDirectory(temporaryRoot()).size();
    struct Case {
        const char* name;
        std::optional<std::string> bytes;
        ImageFileType type;
        int tolerance;
    } cases[] = {
        {"PNG", KXPNGRepresentationOfImage(picture), ImageFileType::PNG, 0},
        {"JPEG at 1", KXJPEGRepresentationOfImage(picture, 1.0f), ImageFileType::JPEG, 40},
        {"JPEG at 0.3", KXJPEGRepresentationOfImage(picture, 0.3f), ImageFileType::JPEG, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.bytes);
        EXPECT_EQ(detectImageType(*c.bytes), c.type);
        ImageRef back = readImageData(*c.bytes);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->width, 32);
        ASSERT_EQ(back->height, 32);
        ASSERT_EQ(back->format, PixelFormat::RGB8);
        // Along row 7 green is 8 × 7 = 56 and red 8x. PNG must match exactly, JPEG at factor 1 may
        // stray by 40, and at 0.3 any value passes.
        for (int x : {0, 13, 31}) {
            const std::uint8_t* a = back->row(7) + 3 * x;
            EXPECT_LE(std::abs(a[0] - 8 * x), c.tolerance);
            EXPECT_LE(std::abs(a[1] - 56), c.tolerance);
        }
    }
    // The lower factor of 0.3 must give fewer bytes than 1.
    EXPECT_LT(cases[2].bytes->size(), cases[1].bytes->size());
    EXPECT_EQ(listDirectory(temporaryRoot()).size(), before);
    // A null image or an empty one gives no bytes.
    EXPECT_FALSE(KXPNGRepresentationOfImage(nullptr));
    EXPECT_FALSE(KXJPEGRepresentationOfImage(std::make_shared<Image>(), 0.5f));
}
