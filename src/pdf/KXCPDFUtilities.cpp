/*
 * Answers questions about PDF files, such as whether one is valid, locked or allows printing, by
 * opening the file anew on each call. It extracts an image stream, with its soft mask written to a
 * temporary file first, to an image file. It also renders a page or an image into a bitmap of a
 * requested pixel size. A path that is missing, is a directory or fails to open counts as invalid,
 * and the lock checks report it as locked. CapturePDFPage and CaptureImage both place their
 * content through CaptureRect, which scales and aligns it within the bitmap.
 */
#include "pdf/KXCPDFUtilities.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>
#include <string_view>

#include "pdf/KXPDFUtilities.h"
#include "pdf/page/KXPDFPageGeometry.h"
#include "platform/BitmapContext.h"
#include "platform/Numeric.h"
#include "platform/pdf/PDFPageRenderer.h"
#include "pdf/xobject/ImageExtraction.h"
#include "platform/FileSystem.h"
#include "platform/ImageDecoding.h"
#include "platform/ImageMasking.h"
#include "platform/pdf/PDFStreamReading.h"
#include "util/KXPDFPathUtilities.h"
#include "util/KXWriteCGImageToURL.h"

namespace {

std::shared_ptr<kx::PDFDocument> openFile(const std::string& path) {
    // Missing files and directories are rejected before PDFDocument::open is reached.
    if (!kx::fileExists(path) || kx::isDirectory(path)) return nullptr;
    return kx::PDFDocument::open(path);
}

// Locked means encrypted and not yet unlocked, so an unencrypted document is never locked.
bool locked(const kx::PDFDocument& doc) { return doc.isEncrypted() && !doc.isUnlocked(); }

}  // namespace

bool KXCPDFUtilities::isPDFDocumentValidAtPath(const std::string& path) { return openFile(path) != nullptr; }

bool KXCPDFUtilities::isPDFDocumentLockedAtPath(const std::string& path) {
    auto doc = openFile(path);
    // A file that cannot be opened is reported as locked.
    return !doc || locked(*doc);
}

bool KXCPDFUtilities::isPDFDocumentLockPritingAtPath(const std::string& path) {
    auto doc = openFile(path);
    return !doc || locked(*doc) || !doc->allowsPrinting();
}

bool KXCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(const std::string& path, const std::string& password) {
    auto doc = openFile(path);
    if (!doc) return false;
    // With an empty password no unlock is tried and the permission is read from the document as
    // opened; otherwise the password must unlock it and leave it unlocked.
    if (!password.empty() && (!doc->unlockWithPassword(password) || locked(*doc))) return false;
    return doc->allowsPrinting();
}

std::shared_ptr<kx::PDFDocument> KXCPDFUtilities::initPDFDocumentAtPath(const std::string& path,
                                                                        const std::string& password) {
    auto doc = openFile(path);
    if (!doc) return nullptr;
    // Same password rule as isAllowPrintingPDFDcoumentAtPath, returning the document instead of
    // its permission.
    if (!password.empty() && (!doc->unlockWithPassword(password) || locked(*doc))) return nullptr;
    return doc;
}

bool KXCPDFUtilities::extractPDFStream(const kx::PDFObject& stream, const kx::PDFObject& colorSpaces,
                                       const std::string& path, float jpegQuality) {
    if (!stream.isStream() || path.empty()) return false;
    // The target's directory is created before the image is written.
    kx::createDirectories(kx::pathDirectory(path));
    // Two callbacks go in: one writes a mask stream to a temporary file and returns that file's
    // path, and the other combines an image with its mask through maskCGImage using the identity
    // transform.
    auto made = kx::olderCopyOfImageStream(
        stream, colorSpaces, [](const kx::PDFObject& mask) { return extractPDFMaskStream(mask); },
        [](const kx::ImageRef& image, const kx::ImageRef& mask) {
            return maskCGImage(image, mask, kx::AffineTransform::identity());
        });
    if (!made) return false;
    kx::ImageRef image = ConvertToARGBImageIfNeed(made->image);
    // Fails when conversion yields no image or the write reports failure.
    return image && KXWriteCGImageToURL(image, path, made->type, 72, 72, jpegQuality);
}

bool KXCPDFUtilities::extractPDFStreamToFile(const kx::PDFObject& stream, const std::string& path, float jpegQuality) {
    return extractPDFStream(stream, kx::PDFObject(), path, jpegQuality);
}

std::string KXCPDFUtilities::extractPDFMaskStream(const kx::PDFObject& stream) {
    std::string name = "SMask.image";
    // The file extension follows the stream's data format; any other format keeps ".image".
    switch (kx::streamDataFormat(stream)) {
        case kx::PDFDataFormat::Raw: name = "SMask.png"; break;
        case kx::PDFDataFormat::JPEGEncoded: name = "SMask.jpeg"; break;
        case kx::PDFDataFormat::JPEG2000: name = "SMask.jp2"; break;
        default: break;
    }
    const std::string path = KXPDFPathUtilities::getNewPathby(kx::pathJoin(kx::temporaryRoot(), name));
    // The write's result is ignored, so the path is returned even when nothing was written there.
    extractPDFStreamToFile(stream, path, 1.0f);
    return path;
}

kx::ImageRef KXCPDFUtilities::maskCGImage(const kx::ImageRef& image, const kx::ImageRef& mask,
                                          const kx::AffineTransform& transform) {
    if (!image) return nullptr;
    // Without a mask the image is still converted to RGBA8, so both branches return the same pixel
    // format.
    if (!mask) return kx::toRGBA8(image);
    return kx::maskImage(image, mask, transform, true);
}

kx::ImageRef KXCPDFUtilities::ConvertToARGBImageIfNeed(const kx::ImageRef& image) {
    return KXPDFUtilities::ConvertToARGBImageIfNeed(image);
}

bool KXCPDFUtilities::isPDFDocumentValidAtFileURL(const std::string& fileURL) {
    constexpr std::string_view scheme = "file://";
    if (fileURL.compare(0, scheme.size(), scheme) != 0) return false;
    std::string path;
    for (size_t i = scheme.size(); i < fileURL.size(); ++i) {
        const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        if (fileURL[i] == '%' && i + 2 < fileURL.size() && hex(fileURL[i + 1]) && hex(fileURL[i + 2])) {
            path.push_back(static_cast<char>(std::stoi(fileURL.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            path.push_back(fileURL[i]);
        }
    }
    return isPDFDocumentValidAtPath(path);
}

bool KXCPDFUtilities::isPDFDocumentIsUnlocked(const kx::PDFDocument& document) { return document.isUnlocked(); }

bool KXCPDFUtilities::isPDFDocumentIsEncrypted(const kx::PDFDocument& document) { return document.isEncrypted(); }

bool KXCPDFUtilities::isPDFDocumentAllowsPrinting(const kx::PDFDocument& document) { return document.allowsPrinting(); }

bool KXCPDFUtilities::isPDFDocumentAllowsCopying(const kx::PDFDocument& document) { return document.allowsCopying(); }

bool KXCPDFUtilities::isPDFDcoument(kx::PDFDocument& document, const std::string& password) {
    return document.unlockWithPassword(password);
}

bool KXCPDFUtilities::isUnlockPDFDcoumentAtPath(const std::string& path, const std::string& password) {
    auto doc = openFile(path);
    return doc && doc->unlockWithPassword(password);
}

bool KXCPDFUtilities::PDFDocumentHasPassword(const kx::PDFDocument& document) { return locked(document); }

kx::Rect KXCPDFUtilities::CaptureRect(kx::Size content, kx::Size bitmap, CaptureScaling scaling,
                                      CaptureAlignment alignment) {
    double scale = 1;
    // Keep, or a content size with a zero or negative side, leaves the scale at 1. Fit takes the
    // smaller ratio so the content fits inside; any other scaling takes the larger ratio so the
    // content covers the bitmap.
    if (scaling != CaptureScaling::Keep && content.width > 0 && content.height > 0) {
        const double sx = bitmap.width / content.width, sy = bitmap.height / content.height;
        scale = scaling == CaptureScaling::Fit ? std::min(sx, sy) : std::max(sx, sy);
    }
    // Example: content 200x100 in a 100x100 bitmap gives sx 0.5 and sy 1; Fit yields 100x50, the
    // other scaling 200x100.
    const kx::Size size{content.width * scale, content.height * scale};
    // Column and row of the alignment: 0 left (top), 1 centre, 2 right (bottom).
    const int index = static_cast<int>(alignment);
    const double column = index % 3, row = index / 3;
    const double x = (bitmap.width - size.width) * column / 2;
    // Example: a centre alignment (index 4) gives column 1 and row 1, so 100x50 content in 100x100
    // lands at x 0, y 25; row 0 takes the full leftover height, placing it at the top.
    const double y = (bitmap.height - size.height) * (2 - row) / 2;  // y up: the top row lies highest
    return {x, y, size.width, size.height};
}

namespace {

// The bitmap size in whole pixels; nothing for an empty size or one past the budget.
std::optional<std::pair<int, int>> capturePixels(kx::Size size) {
    const auto w = kx::toInt<std::int64_t>(size.width), h = kx::toInt<std::int64_t>(size.height);
    // Rejects sizes that round to zero or less, as well as those isBitmapSizeAllowed refuses,
    // before any bitmap is made.
    if (w <= 0 || h <= 0 || !kx::isBitmapSizeAllowed(w, h)) return std::nullopt;
    return std::pair<int, int>(static_cast<int>(w), static_cast<int>(h));
}

// The transform that stretches `from` over `to`.
kx::AffineTransform rectToRect(const kx::Rect& from, const kx::Rect& to) {
    const double sx = to.size.width / from.size.width, sy = to.size.height / from.size.height;
    // Maps from's origin onto to's origin and scales each axis on its own; from needs non-zero
    // width and height.
    return {sx, 0, 0, sy, to.origin.x - from.origin.x * sx, to.origin.y - from.origin.y * sy};
}

}  // namespace

kx::ImageRef KXCPDFUtilities::CapturePDFPage(const kx::PDFPage& page, kx::Size size, CaptureScaling scaling,
                                             CaptureAlignment alignment) {
    const auto pixels = capturePixels(size);
    const KXPDFPageGeometry geometry = KXPDFPageGeometry::ofPage(page);
    // A null or empty crop box yields no image, which also keeps rectToRect from dividing by zero.
    if (!pixels || geometry.pdfCropBox.isNull() || geometry.pdfCropBox.isEmpty()) return nullptr;
    const kx::AffineTransform rotation = geometry.rotation();
    // The crop box is rotated first, so scaling and alignment work on the page as displayed.
    const kx::Rect turned = rotation.apply(geometry.pdfCropBox);
    const kx::Size bitmap{double(pixels->first), double(pixels->second)};
    const kx::Rect target = CaptureRect(turned.size, bitmap, scaling, alignment);
    // The page transform combines the rotation with the mapping of the turned box onto its aligned
    // target.
    return kx::renderPDFPage(page, rotation.concat(rectToRect(turned, target)), pixels->first, pixels->second);
}

kx::ImageRef KXCPDFUtilities::CaptureImage(const kx::ImageRef& image, kx::Size size, CaptureScaling scaling,
                                           CaptureAlignment alignment) {
    const auto pixels = capturePixels(size);
    if (!image || !pixels) return nullptr;
    auto context = kx::BitmapContext::create(pixels->first, pixels->second);
    if (!context) return nullptr;
    const kx::Size bitmap{double(pixels->first), double(pixels->second)};
    // The image's pixel size is treated as its content size, then scaled and aligned like a page.
    context->drawImage(*image, CaptureRect({double(image->width), double(image->height)}, bitmap, scaling, alignment));
    return context->makeImage();
}
