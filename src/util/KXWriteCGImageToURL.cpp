/*
 * Writes an image to a file, passing dpi, quality and PNG deflate level to kx::writeImageFile, and
 * reports failures on stderr. The JPEG and PNG encoders obtain their bytes by writing into a
 * unique folder under the temporary root, reading the file back and removing the folder.
 */
#include "util/KXWriteCGImageToURL.h"

#include <algorithm>
#include <cstdio>

#include "platform/FileSystem.h"

bool KXWriteCGImageToURL(const kx::ImageRef& image, const std::string& path, kx::ImageFileType type, double dpiX,
                         double dpiY, float quality, int pngDeflateLevel) {
    // A null or invalid image and an empty path get the same message as an encoder that cannot be
    // created.
    if (!image || !image->isValid() || path.empty()) {
        std::fputs("Couldn't create image destination!\n", stderr);
        return false;
    }
    kx::ImageWriteOptions options;
    options.dpiX = dpiX;
    options.dpiY = dpiY;
    options.quality = quality;
    options.deflateLevel = pngDeflateLevel;
    switch (kx::writeImageFile(*image, path, type, options)) {
        case kx::ImageWriteStatus::Written: return true;
        case kx::ImageWriteStatus::CannotEncode: std::fputs("Couldn't create image destination!\n", stderr); return false;
        // A failed write breaks out of the switch to the shared message below; only Written
        // returns true.
        case kx::ImageWriteStatus::WriteFailed: break;
    }
    std::fputs("Couldn't write image to file!\n", stderr);
    return false;
}

namespace {

// The file the writer makes, read back from a folder of its own in the temporary root.
std::optional<std::string> encoded(const kx::ImageRef& image, kx::ImageFileType type, float quality) {
    if (!image || !image->isValid()) return std::nullopt;
    const auto folder = kx::createUniqueFolder(kx::temporaryRoot(), "Encoded-");
    if (!folder) return std::nullopt;
    kx::ImageWriteOptions options;
    // Quality is clamped to the range 0 to 1 (1.4 becomes 1.0), which KXWriteCGImageToURL does not
    // do.
    options.quality = std::clamp(quality, 0.0f, 1.0f);
    const std::string path = kx::pathJoin(*folder, "image");
    std::optional<std::string> bytes;
    if (kx::writeImageFile(*image, path, type, options) == kx::ImageWriteStatus::Written) bytes = kx::readFile(path);
    // The folder is removed whether the write or the read succeeded or not, so `bytes` is nullopt
    // after either failure.
    kx::removeAll(*folder);
    return bytes;
}

}  // namespace

std::optional<std::string> KXJPEGRepresentationOfImage(const kx::ImageRef& image, float compressionFactor) {
    return encoded(image, kx::ImageFileType::JPEG, compressionFactor);
}

std::optional<std::string> KXPNGRepresentationOfImage(const kx::ImageRef& image) {
    // PNG passes quality 1, the top of the clamped range.
    return encoded(image, kx::ImageFileType::PNG, 1);
}
