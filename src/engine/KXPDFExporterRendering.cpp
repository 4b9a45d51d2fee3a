// The rasterising class operations of the exporter base: page capture (whole, or into an image file a
// band at a time), the rectangle transform and temporary bitmaps.

#include <cstdio>
#include <limits>

#include "engine/KXPDFExporter.h"
#include "util/KXPDFPathUtilities.h"
#include "util/KXWriteCGImageToURL.h"
#include "platform/Format.h"
#include "platform/Numeric.h"
#include "platform/image/ImageWriter.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/pdf/PDFPageRenderer.h"

kx::AffineTransform KXPDFExporter::CGAffineTransformFromRect(const kx::Rect& from, const kx::Rect& to) {
    kx::AffineTransform t = kx::AffineTransform::makeTranslation(-from.origin.x, -from.origin.y);
    t = t.concat(kx::AffineTransform::makeScale(to.size.width / from.size.width, to.size.height / from.size.height));
    return t.concat(kx::AffineTransform::makeTranslation(to.origin.x, to.origin.y));
}

kx::ImageRef KXPDFExporter::CapturePDFPage(const kx::PDFPage& page, kx::Size dpi) {
    return CapturePDFPage(page, KXPDFPageGeometry::ofPage(page), dpi);
}

namespace {

// The pixel size of a page capture (the turned crop box at the resolution, truncated) and the
// transform that turns the page as it is shown and stretches the turned box over the whole bitmap,
// so that the truncated size is filled exactly.
struct CaptureFrame {
    std::int64_t width = 0;
    std::int64_t height = 0;
    kx::Size points;  // of the turned crop box
    kx::AffineTransform transform;
    bool usable = false;
};

CaptureFrame captureFrame(const KXPDFPageGeometry& geometry, kx::Size dpi) {
    CaptureFrame frame;
    const kx::Rect crop = geometry.pdfCropBox;
    if (crop.isNull()) return frame;
    const kx::AffineTransform rotation = geometry.rotation();
    const kx::Rect turned = rotation.apply(crop);
    frame.points = turned.size;
    frame.width = kx::toInt<std::int64_t>(turned.size.width * dpi.width / 72.0);
    frame.height = kx::toInt<std::int64_t>(turned.size.height * dpi.height / 72.0);
    const kx::Rect bitmap(0, 0, static_cast<double>(frame.width), static_cast<double>(frame.height));
    frame.transform = rotation.concat(KXPDFExporter::CGAffineTransformFromRect(turned, bitmap));
    frame.usable = true;
    return frame;
}

// The largest page a PDF describes: 14,400 units (200 inches) a side.
constexpr double kLargestPagePoints = 14400;

}  // namespace

kx::ImageRef KXPDFExporter::CapturePDFPage(const kx::PDFPage& page, const KXPDFPageGeometry& geometry, kx::Size dpi) {
    const CaptureFrame frame = captureFrame(geometry, dpi);
    if (!frame.usable || !kx::isBitmapSizeAllowed(frame.width, frame.height)) {
        std::fputs("Context not created!\n", stderr);
        return nullptr;
    }
    return kx::renderPDFPage(page, frame.transform, static_cast<int>(frame.width), static_cast<int>(frame.height));
}

bool KXPDFExporter::CapturePDFPageToURL(const kx::PDFPage& page, const KXPDFPageGeometry& geometry, kx::Size dpi,
                                        const std::string& path, kx::ImageFileType type, float quality,
                                        std::string* why, const std::atomic<bool>* cancel) {
    auto failWith = [&](const char* message, std::string reason) {
        if (message) std::fputs(message, stderr);
        if (why) *why = std::move(reason);
        return false;
    };
    // Any bitmap the budget allows, and beyond it any page a PDF may describe: a crafted page box of
    // millions of points would be drawn and written for days.
    const CaptureFrame frame = captureFrame(geometry, dpi);
    if (!frame.usable || frame.width < 1 || frame.height < 1)
        return failWith("Context not created!\n", "the page has no area to draw");
    const bool withinPage = frame.points.width <= kLargestPagePoints && frame.points.height <= kLargestPagePoints;
    if (!kx::isBitmapSizeAllowed(frame.width, frame.height) &&
        (!withinPage || frame.width > std::numeric_limits<int>::max() / 4 || frame.height > std::numeric_limits<int>::max()))
        return failWith("Context not created!\n",
                        kx::format("the page is %.0f x %.0f points; a PDF page is at most %.0f points a side",
                                   frame.points.width, frame.points.height, kLargestPagePoints));
    const int width = static_cast<int>(frame.width), height = static_cast<int>(frame.height);

    kx::PDFPageBands bands(page, frame.transform, width, height, cancel);
    if (!bands.why().empty()) return failWith(nullptr, bands.why());
    kx::ImageWriteOptions options;
    options.dpiX = dpi.width;
    options.dpiY = dpi.height;
    options.quality = quality;
    kx::ImageWriteStatus status = kx::ImageWriteStatus::Written;
    std::string refusal;
    std::unique_ptr<kx::ImageRowWriter> writer = kx::ImageRowWriter::open(path, type, width, height, options, &status, &refusal);
    if (!writer)
        return failWith(status == kx::ImageWriteStatus::CannotEncode ? "Couldn't create image destination!\n"
                                                                     : "Couldn't write image to file!\n",
                        refusal);
    // Each band goes into the file as soon as it is drawn (GIF draws the page twice: its palette
    // comes from every pixel).
    for (int pass = 0; pass < writer->passes(); ++pass) {
        const bool drawn = bands.draw([&](const std::uint8_t* rows, std::size_t stride, int count) {
            return writer->writeRows(rows, stride, count);
        });
        if (!drawn && !bands.why().empty()) return failWith(nullptr, bands.why());
        if (!drawn || !writer->endPass()) return failWith("Couldn't write image to file!\n", writer->why());
    }
    return true;
}

std::optional<std::string> KXPDFExporter::SaveTempCGImage(const kx::ImageRef& image) {
    if (!image) return std::nullopt;
    std::string path = KXPDFPathUtilities::getUUIDPathBy(KXPDFPathUtilities::tempIMG("SaveCGImage", "PNG"));
    if (!KXWriteCGImageToURL(image, path, kx::ImageFileType::PNG, 72, 72, 1.0f,
                             kKXPackagePictureDeflateLevel)) return std::nullopt;
    return path;
}
