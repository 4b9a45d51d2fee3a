/*
 * Implements KXPDFUtilities mostly by handing each call to the helper that does the work: the kx
 * value readers, the page geometry, the image colour spaces, image extraction, the picture store
 * and the content drawer. Only a few operations do their own work here. These name an object's
 * type, make bitmap contexts, redraw an image into an RGBA bitmap, and walk a page's XObject
 * resources to extract each image stream. The upright, flipped and colour-inverted redraws all go
 * through one local helper. The class keeps no state of its own, so calls may come in any order.
 */
#include "pdf/KXPDFUtilities.h"

#include <cstdio>

#include "pdf/color/ImageColorSpaces.h"
#include "pdf/function/KXPDFFunction.h"
#include "pdf/interpreter/KXPDFConentDrawer.h"
#include "pdf/xobject/ImageExtraction.h"
#include "platform/ImageDecoding.h"
#include "platform/ImageMasking.h"
#include "util/BitmapContexts.h"
#include "util/KXPictureStore.h"
#include "util/PDFObjectValues.h"

bool KXPDFUtilities::GetNumberWithPDFDictionary(const kx::PDFObject& dict, std::string_view key, double& value) {
    return kx::pdfNumberInDictionary(dict, key, value);
}

bool KXPDFUtilities::GetNumberWithPDFArray(const kx::PDFObject& array, size_t index, double& value) {
    return kx::pdfNumberInArray(array, index, value);
}

std::optional<std::u16string> KXPDFUtilities::GetStringWithPDFDictionary(const kx::PDFObject& dict,
                                                                          std::string_view key) {
    return kx::pdfTextInDictionary(dict, key);
}

std::optional<std::u16string> KXPDFUtilities::GetStringWithPDFArray(const kx::PDFObject& array, size_t index) {
    return kx::pdfTextInArray(array, index);
}

std::int64_t KXPDFUtilities::normalizedAngle(std::int64_t angle) { return KXPDFPageGeometry::normalizedAngle(angle); }

kx::Rect KXPDFUtilities::GetPDFPageRect(const kx::PDFPage& page, kx::PDFBox box, std::int64_t rotationAngle) {
    return KXPDFPageGeometry::pageRect(page, box, rotationAngle);
}

kx::Rect KXPDFUtilities::MediaBoxOfPDFPage(const kx::PDFPage& page) {
    // The page's own rotation angle is passed, so callers get the box already turned without
    // reading the rotation themselves; CropBoxOfPDFPage does the same.
    return GetPDFPageRect(page, kx::PDFBox::MediaBox, page.rotationAngle());
}

kx::Rect KXPDFUtilities::CropBoxOfPDFPage(const kx::PDFPage& page) {
    return GetPDFPageRect(page, kx::PDFBox::CropBox, page.rotationAngle());
}

kx::ColorSpaceRef KXPDFUtilities::ColorSpaceWithPDFObject(const kx::PDFObject& object) {
    return kx::imageColorSpaceOf(object);
}

kx::ColorSpaceRef KXPDFUtilities::ColorSpaceFromPDFArray(const kx::PDFObject& array) {
    return kx::imageColorSpaceOfArray(array);
}

kx::ColorSpaceRef KXPDFUtilities::ColorSpaceFromName(std::string_view name) { return kx::imageColorSpaceNamed(name); }

kx::ColorSpaceRef KXPDFUtilities::ParserCalGray(const kx::PDFObject& array) { return kx::imageCalGraySpace(array); }

kx::ColorSpaceRef KXPDFUtilities::ParserCalRGB(const kx::PDFObject& array) { return kx::imageCalRGBSpace(array); }

kx::ColorSpaceRef KXPDFUtilities::ParserICCBased(const kx::PDFObject& array) { return kx::imageICCBasedSpace(array); }

kx::ColorSpaceRef KXPDFUtilities::ParserIndexed(const kx::PDFObject& array) { return kx::imageIndexedSpace(array); }

kx::ColorSpaceRef KXPDFUtilities::ParserLab(const kx::PDFObject& array) { return kx::imageLabSpace(array); }

kx::ColorSpaceRef KXPDFUtilities::DefaultColorSpace() { return kx::ColorSpace::deviceGray(); }

std::shared_ptr<const KXPDFFunction> KXPDFUtilities::FunctionFromPDFStream(const kx::PDFObject& object) {
    return KXPDFFunction::FuntionWithObject(object);
}

std::string KXPDFUtilities::LogCGPDFObjectType(const kx::PDFObject& object) {
    using T = kx::PDFObjectType;
    switch (object.type()) {
        case T::Null: return "Null";
        case T::Boolean: return "Boolean";
        case T::Integer: return "Integer";
        case T::Real: return "Real";
        case T::Name: return "Name";
        case T::String: return "String";
        case T::Array: return "Array";
        case T::Dictionary: return "Dictionary";
        case T::Stream: return "Stream";
    }
    // Reached only when the type holds a value outside the listed enumerators, which then reads as
    // "Null".
    return "Null";
}

std::string KXPDFUtilities::UUIDImagePathForStream(const kx::PDFObject& stream) {
    return kx::imagePathForStream(stream);
}

bool KXPDFUtilities::extractPDFStream(const kx::PDFObject& stream, const kx::PDFObject& colorSpaces,
                                      const std::string& path, float jpegQuality, bool isMaskStream,
                                      const kx::Color* stencilColor) {
    return kx::extractImageStream(stream, colorSpaces, path, jpegQuality, isMaskStream, stencilColor);
}

std::string KXPDFUtilities::extractPDFMaskStream(const kx::PDFObject& stream) { return kx::extractMaskStream(stream); }

kx::ImageRef KXPDFUtilities::MaskSourceImage(const kx::ImageRef& image, const kx::ImageRef& mask,
                                             const kx::AffineTransform& transform) {
    return kx::maskImage(image, mask, transform);
}

kx::ImageRef KXPDFUtilities::CGImageWithContentsOfFile(const std::string& path) { return KXPictureStore::shared().read(path); }

kx::ImageRef KXPDFUtilities::CGImageWithContentsOfFile_DeviceGray(const std::string& path) {
    return kx::toGray8(KXPictureStore::shared().read(path));
}

std::unique_ptr<kx::BitmapContext> KXPDFUtilities::CreateARGBBitmapContextSize(kx::Size size) {
    return kx::makeBitmapContext(size.width, size.height, false);
}

std::unique_ptr<kx::BitmapContext> KXPDFUtilities::CreateARGBBitmapContextFromImageBitmapData(const kx::ImageRef& image) {
    if (!image) return nullptr;
    // Both image forms size the context by the image's pixel width and height and differ only in
    // the flag passed to makeBitmapContext.
    return kx::makeBitmapContext(image->width, image->height, false);
}

std::unique_ptr<kx::BitmapContext> KXPDFUtilities::CreateARGBBitmapContextFromImage(const kx::ImageRef& image) {
    if (!image) return nullptr;
    return kx::makeBitmapContext(image->width, image->height, true);
}

std::unique_ptr<kx::CMYKBitmapContext> KXPDFUtilities::CMYKBitmapContext() {
    // The size is fixed, whatever the caller will draw; on failure the message is printed but null
    // is still returned, so callers must check.
    auto context = kx::CMYKBitmapContext::create(16, 16);
    if (!context) std::fputs("CMYK Context not created! ", stderr);
    return context;
}

namespace {

// The image drawn into an RGBA bitmap of its size, upright or upside down.
kx::ImageRef redrawn(const kx::ImageRef& image, bool upsideDown) {
    // A null image yields a null context here, so the image is dereferenced only after this check
    // passes.
    std::unique_ptr<kx::BitmapContext> context = KXPDFUtilities::CreateARGBBitmapContextFromImageBitmapData(image);
    if (!context) return nullptr;
    const kx::Rect rect(0, 0, image->width, image->height);
    if (upsideDown) {
        // Moving the origin up by the height and then negating y maps row y to height minus y:
        // with a height of 100, y 0 lands at 100 and y 100 at 0, so the rows come out in reverse
        // order.
        context->translateCTM(0, image->height);
        context->scaleCTM(1, -1);
    }
    context->drawImage(*image, rect);
    return context->makeImage();
}

}  // namespace

kx::ImageRef KXPDFUtilities::ConvertToARGBImageIfNeed(const kx::ImageRef& image) {
    if (!image) return nullptr;
    // Gray and RGB images come back as the same object, with no copy; only CMYK8 breaks out to the
    // redraw below, as would a format value outside the listed enumerators.
    switch (image->format) {
        case kx::PixelFormat::Gray8:
        case kx::PixelFormat::GrayAlpha8:
        case kx::PixelFormat::RGB8:
        case kx::PixelFormat::RGBA8: return image;
        case kx::PixelFormat::CMYK8: break;
    }
    return ConvertToARGBImage(image);
}

kx::ImageRef KXPDFUtilities::ConvertToARGBImage(const kx::ImageRef& image) { return redrawn(image, false); }

kx::ImageRef KXPDFUtilities::InvertSizeCGImage(const kx::ImageRef& image) { return redrawn(image, true); }

kx::ImageRef KXPDFUtilities::ColorInvertWithImage(const kx::ImageRef& image) {
    kx::ImageRef rgba = redrawn(image, false);
    if (!rgba) return nullptr;
    // Works on a copy of the redrawn image and steps 4 bytes a pixel, following the redraw's RGBA
    // layout. Only the first three bytes of each pixel change, so a pixel (10, 200, 255, 128)
    // becomes (245, 55, 0, 128).
    auto inverted = std::make_shared<kx::Image>(*rgba);
    for (size_t i = 0; i < inverted->pixels.size(); i += 4)
        for (size_t k = 0; k < 3; ++k) {
            std::uint8_t& v = inverted->pixels[i + k];
            v = static_cast<std::uint8_t>(255 - v);
        }
    return inverted;
}

std::optional<std::map<std::string, std::string>> KXPDFUtilities::extractJPEGFromPDFPage(const kx::PDFPage& page,
                                                                                        float quality) {
    const kx::PDFObject resources = page.resources();
    const kx::PDFObject xobjects = resources.dictGet("XObject");
    // Without an XObject dictionary the answer is nullopt, which differs from the empty map
    // returned when XObjects exist but none could be written.
    if (!xobjects.isDictionary()) return std::nullopt;
    const kx::PDFObject colorSpaces = resources.dictGet("ColorSpace");
    std::map<std::string, std::string> written;
    for (const auto& [name, object] : xobjects.dictEntries()) {
        if (!object.isStream()) continue;
        // The path is built from the page number and the resource name, so names from different
        // pages do not collide in the map's paths.
        std::string path = kx::pageImagePathForStream(object, page.pageNumber(), name);
        // Extracted as ordinary images: not as masks, and with no stencil colour. A stream that
        // fails to decode is simply left out of the map.
        if (kx::extractImageStream(object, colorSpaces, path, quality, false)) written.emplace(name, std::move(path));
    }
    return written;
}

kx::ImageRef KXPDFUtilities::DrawStream(const kx::PDFObject& stream, const kx::PDFObject&, const kx::Rect& mediaBox,
                                        const void*, double pixelsPerUnit) {
    // The resources and parent arguments are unnamed and never read; the drawer gets only the
    // stream, the box and the resolution.
    return KXPDFConentDrawer::drawContentStream(stream, mediaBox, pixelsPerUnit);
}
