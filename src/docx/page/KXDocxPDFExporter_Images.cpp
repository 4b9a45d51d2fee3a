// Painted images reported by the interpreter become image runs of the page: placed where the image
// is painted (turned and mirrored as drawn), cut by the clip into a new picture when the clip cuts
// it, and seen through the soft mask that the graphics state holds.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "docx/model/KXDocxManager.h"
#include "docx/page/KXDocxPDFExporter.h"
#include "docx/page/KXDocxPage.h"
#include "pdf/annot/KXPDFAnnot.h"
#include "pdf/interpreter/KXPDFConentParser.h"
#include "pdf/interpreter/KXPDFRenderStateStack.h"
#include "pdf/state/KXPDFRenderState.h"
#include "pdf/xobject/KXPDFImageXObject.h"
#include "platform/FileSystem.h"
#include "platform/ImageDecoding.h"
#include "platform/ImageSamples.h"
#include "platform/LeftOut.h"
#include "util/KXPDFPathUtilities.h"
#include "util/KXPictureStore.h"
#include "util/KXWriteCGImageToURL.h"

namespace {

// A page takes no more images than this: a bound against content that paints an image over and
// over. The images past it are left out, and the page says how many.
constexpr size_t kMaxImageRuns = 20000;

}  // namespace

int KXDocxPDFExporter::pictureDPI() {
    return std::clamp(KXDocxManager::sharedInstance().moreOptions().imageDPI(), 72, 600);
}

namespace {

// The points of an area in display space; 0 for none.
double pointsOf(const kx::Rect& area) {
    const double points = area.isNull() ? 0 : area.width() * area.height();
    return points > 0 && std::isfinite(points) ? points : 0;
}

// No pixel lets what lies under the picture show through.
bool isWhollyOpaque(const kx::Image& image) {
    if (!kx::hasAlpha(image.format)) return true;
    const int step = kx::bytesPerPixel(image.format);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* p = image.row(y) + step - 1;
        for (int x = 0; x < image.width; ++x, p += step)
            if (*p != 255) return false;
    }
    return true;
}

}  // namespace

double KXDocxPDFExporter::pictureScale(const kx::Rect& area, double scale) const {
    const double points = pointsOf(area);
    if (!(points > 0)) return scale;
    // A page full of pictures is drawn softer once it has used its budget, never at less than a
    // quarter pixel a point.
    const double left = std::max(0.0, kMaxPagePicturePixels - pagePicturePixels_);
    if (points * scale * scale > left) scale = std::max(kMinPictureScale, std::min(scale, std::sqrt(left / points)));
    return scale;
}

void KXDocxPDFExporter::spendPictureBudget(const kx::Rect& area, double scale, double finest) {
    pagePicturePixels_ += pointsOf(area) * scale * scale;
    if (scale < finest * (1 - 1e-9))
        kx::LeftOut::note("pictures drawn at a lower resolution past the page's picture budget");
}

kx::Rect KXDocxPDFExporter::visibleDisplayArea() const {
    const kx::Rect page(0, 0, pageSize().width, pageSize().height);
    std::optional<kx::Rect> clip = visibleClipRect();
    if (!clip) return page;
    if (clip->isNull()) return *clip;
    return currentPageTransform().apply(*clip).standardized().intersection(page);
}

void KXDocxPDFExporter::didScanXObjectImage(KXPDFConentParser&, const std::shared_ptr<KXPDFXObject>& object) {
    KXDocxPage* page = writer_ ? writer_->currentPage() : nullptr;
    const KXPDFRenderState* state = topState();
    if (!page || !state || !object || object->getType() != KXPDFXObject::Image || isShouldCancel()) return;
    if (failsPageForImage(*object)) return;
    if (page->allRunImageArray().size() >= kMaxImageRuns) {
        static const std::string kPastImages = "images past the " + std::to_string(kMaxImageRuns) + " a page holds";
        kx::LeftOut::note(kPastImages);
        return;
    }
    const auto& xobject = static_cast<const KXPDFImageXObject&>(*object);
    bool clipped = !state->clipBezierPaths().empty();
    // An image that its clip leaves nothing of is not seen (a rule a fraction of a point across,
    // clipped to its own frame, is).
    kx::Rect visible;
    if (clipped) {
        visible = visibleDisplayArea();
        if (visible.isNull() || !(visible.width() > 0) || !(visible.height() > 0)) return;
    }
    const std::string& decoded = xobject.cachedImagePath();
    if (!KXPictureStore::shared().exists(decoded)) {
        std::fprintf(stderr, "didScanXObjectImage: Image isn't exists:%s\n", decoded.c_str());
        return;
    }
    const int pixelWidth = static_cast<int>(xobject.pixelSize().width);
    const int pixelHeight = static_cast<int>(xobject.pixelSize().height);
    // A picture thinner than a pixel on the page (a rule drawn as an image) is shown a pixel
    // across; one of no size, in its file or on the page, shows nothing.
    const kx::AffineTransform m = atLeastAcross(paintTransform(), 72.0 / pictureDPI());
    const kx::PicturePlacement placed = placementOf(m);
    if (pixelWidth < 1 || pixelHeight < 1 || !(placed.displayWidth > 0) || !(placed.displayHeight > 0) ||
        !std::isfinite(placed.displayWidth) || !std::isfinite(placed.displayHeight))
        return;
    // What shows through the soft masks, blended as painted, at the opacity painted; nothing where
    // a mask hides it all. A picture's opacity in the package is not drawn by every reader: it is
    // drawn into the picture.
    bool hidden = false;
    kx::PictureEffects effects = pictureEffects(placed.bounds(), &hidden);
    if (hidden) return;
    effects.opacity = std::clamp(state->currentFillAlpha(), 0.0, 1.0);

    KXDocxImageInfo info;
    info.pdfTransform = m;
    info.imageID = object->objectID();
    info.imageTitle = kx::pathFileName(decoded);
    // Drawn into the picture (effects), not left to the reader.
    info.opacity = 1.0f;
    info.pixelWidth = pixelWidth;
    info.pixelHeight = pixelHeight;
    std::copy(std::begin(placed.vertices), std::end(placed.vertices), info.vertices.begin());
    info.setDisplayFrame(placed.displayRect);
    if (object->annot()) info.setDisplayFrame(currentPageTransform().apply(object->annot()->bounds()).standardized());
    float rotation = placed.angle;
    if (placed.mirrored) {
        info.flipY = true;
        rotation = 360.0f - rotation;
    }
    while (rotation >= 360.0f) rotation -= 360.0f;
    while (rotation < 0.0f) rotation += 360.0f;
    info.rotation = rotation;
    info.horizontalResolution = info.verticalResolution = 72;
    // An image beyond the decode budget was decoded at a lower resolution than it has.
    noteReducedImage(xobject);

    closeTextForPicture();
    // The text an opaque picture covers is hidden by it; whether the picture has transparent parts
    // is read only when it covers text.
    if (paintsOpaque(*state) && !xobject.isStencilMask()) {
        kx::Path quad;
        quad.moveTo(placed.vertices[0]);
        for (int k = 1; k < 4; ++k) quad.lineTo(placed.vertices[k]);
        quad.closeSubpath();
        removeTextHiddenBy(kx::PaintedRegion(quad, false), [&] {
            const kx::ImageRef image = KXPictureStore::shared().read(decoded);
            return image && isWhollyOpaque(*image);
        });
    }

    std::string file = decoded;
    double detail = 0;
    // A clip that lets the whole image show (the page's clip, as most pages set one, or the
    // image's own frame, as layout programs set one for each picture) cuts nothing: the image is
    // kept as it is, and no picture of it is drawn. Its box must hold the image: the clip's own
    // box, a hair wider for numbers written to a few decimals (rounded to whole points it would
    // miss up to half a point of a frame that stands between them, and every such picture would be
    // drawn anew); and a clip of another shape than a rectangle, a circle around a photo, must hide
    // none of it.
    const kx::Rect imageRect = info.displayFrame();
    constexpr double kHair = 0.01;
    if (clipped && !visible.isNull() && visible.insetBy(-kHair, -kHair).contains(imageRect.standardized()) &&
        ClipShowsWholePicture(pageSize(), currentPageTransform(), m, imageRect, state->clipBezierPaths().paths()))
        clipped = false;
    // Under a soft mask or a blend mode the picture is drawn again with them, clipped or not.
    if (clipped || effects.any()) {
        if (!clipped) visible = imageRect.standardized().intersection(kx::Rect(0, 0, pageSize().width, pageSize().height));
        if (kx::ImageRef image = KXPictureStore::shared().read(decoded)) {
            // Only the clip's box is drawn: the page's budget of pixels is spent on that, and the
            // picture shows all the image has once it has the image's own pixels a point.
            const double requested = pictureDPI() / 72.0;
            const double scale = pictureScale(visible, requested);
            const double own = std::max(pixelWidth / placed.displayWidth, pixelHeight / placed.displayHeight);
            if (std::optional<kx::CapturedPicture> cut =
                    writeClippedImage(image, m, imageRect, scale * 72.0, object->objectID() + "-Clip", effects)) {
                spendPictureBudget(visible, scale, std::min(requested, own));
                detail = std::min(scale, own);
                file = cut->path;
                info.becomeUprightPicture(cut->displayRect, cut->pixelWidth, cut->pixelHeight);
            } else if (effects.any()) {
                // Nothing of it shows through its masks.
                return;
            }
        } else {
            // The decoded file is kept as it is, uncut.
            std::fprintf(stderr, "didScanXObjectImage: image with path is null:%s!\n", decoded.c_str());
        }
    }

    // A mirrored picture is written upside down and placed unmirrored: a reader that does not mirror
    // a picture (LibreOffice) would show it the wrong way round.
    if (info.flipY && file == decoded)
        if (std::optional<std::string> copy = upsideDownCopy(decoded)) {
            file = *copy;
            info.flipY = false;
            // Its file drawn into the unit square upside down shows what the page shows.
            info.pdfTransform = kx::AffineTransform{1, 0, 0, -1, 0, 1}.concat(info.pdfTransform);
        }

    std::string id = writer_->collectImageWithPath(file);
    // A file the package cannot carry is no picture of the document.
    if (id.empty()) return;
    std::shared_ptr<KXDocxRunImage> run = newImageRun(*state, std::move(id), file, info);
    run->setShownDetail(detail);
    if (const std::optional<std::size_t> n = keepPictureUnderText(decoded, xobject.pixelSize(), m)) {
        if (picturesUnderText_.size() <= *n) picturesUnderText_.resize(*n + 1, nullptr);
        picturesUnderText_[*n] = run.get();
    }
    page->allRunImageArray().push_back(std::move(run));
}

std::optional<std::string> KXDocxPDFExporter::upsideDownCopy(const std::string& decoded) {
    if (const auto it = upsideDownCopies_.find(decoded);
        it != upsideDownCopies_.end() && KXPictureStore::shared().exists(it->second))
        return it->second;
    const kx::ImageRef image = KXPictureStore::shared().read(decoded);
    if (!image || !image->isValid()) return std::nullopt;
    auto turned = std::make_shared<kx::Image>(*image);
    const size_t stride = image->stride();
    for (int y = 0; y < image->height; ++y) std::memcpy(turned->row(y), image->row(image->height - 1 - y), stride);
    const std::string path = KXPDFPathUtilities::getUUIDPathBy(KXPDFPathUtilities::tempIMG("UpsideDown", "PNG"));
    if (!KXWriteOrDeferCGImageToURL(kx::ImageRef(turned), path, kx::ImageFileType::PNG, image->dpiX, image->dpiY, 1.0f,
                                    kKXPackagePictureDeflateLevel))
        return std::nullopt;
    upsideDownCopies_[decoded] = path;
    return path;
}
