/*
 * Answers the page capture's questions about a clip chain and draws pictures through it. beginPage
 * records the page size and page transform and drops the four caches. visibleRect, displayBounds,
 * showsPath and regionsOf each keep only the last chain they were asked about with its answer,
 * compared by equality of the chain, so repeated questions under one clip cost one measurement.
 * The picture writers leave the drawing to KXPDFExporter or a KXDocxPathCanvas, then all pass
 * through writePicture, which applies the effects and writes a PNG.
 */
#include "capture/CaptureClip.h"

#include <algorithm>
#include <cmath>

#include "docx/model/KXDocxPathCanvas.h"
#include "engine/KXPDFExporter.h"
#include "pdf/state/KXPDFRenderState.h"
#include "pdf/shading/KXPDFShading.h"
#include "pdf/state/KXPDFCGPathUtilities.h"
#include "pdf/state/KXPDFClipPath.h"
#include "util/KXPDFPathUtilities.h"
#include "util/KXPictureStore.h"
#include "util/KXWriteCGImageToURL.h"

namespace kx {

// The caches are keyed by the chain alone, so an equal chain on the next page would otherwise get
// the previous page's answer even though the size or transform has changed.
void CaptureClip::beginPage(kx::Size pageSize, const kx::AffineTransform& pageTransform) {
    pageSize_ = pageSize;
    pageTransform_ = pageTransform;
    clipCache_.reset();
    clipBoundsCache_.reset();
    pathClipCache_.reset();
    regionCache_.reset();
}

// ---- What the clip lets show ----

std::optional<kx::Rect> CaptureClip::rectangularClipBox(const ClipPaths& paths) const {
    // The page's bitmap, as ClipRectInContextSize draws it: whole points from the origin.
    const kx::AffineTransform& t = pageTransform_;
    // The box found in display space must be mapped back to page space at the end; a singular
    // transform returns nullopt, and visibleRect then falls back to the bitmap.
    if (!t.isInvertible()) return std::nullopt;
    // Rounded up from float: a width of 612.3 becomes 613, so the box covers whole points.
    const double w = std::ceil(static_cast<float>(pageSize_.width));
    const double h = std::ceil(static_cast<float>(pageSize_.height));
    // Negated comparisons also reject NaN sizes.
    if (!(w >= 1.0) || !(h >= 1.0)) return std::nullopt;
    kx::Rect box(0, 0, w, h);
    for (const auto& clip : paths.paths()) {
        // A null clip, or one whose elements do not form a path, constrains nothing and is
        // skipped.
        if (!clip) continue;
        std::optional<kx::Path> path = KXPDFCGPathUtilities::CGPathWithNSArray(clip->pathArray());
        if (!path) continue;
        kx::Rect r;
        // Any other shape is left to the bitmap.
        if (!path->transformed(t).isRect(&r)) return std::nullopt;
        box = box.intersection(r);
        // A null rectangle here, unlike nullopt, is a final answer: visibleRect caches it without
        // drawing a bitmap.
        if (box.isNull() || !(box.size.width > 0) || !(box.size.height > 0)) return kx::Rect::null();
    }
    // Standardized because a flipping transform, such as a y-flip, would otherwise give a negative
    // height.
    return t.inverted().apply(box).standardized();
}

kx::Rect CaptureClip::visibleRect(const ClipPaths& paths) const {
    if (clipCache_ && clipCache_->paths == paths) return clipCache_->rect;
    std::optional<kx::Rect> boxed = rectangularClipBox(paths);
    // A non-rectangular clip is measured by drawing it into a bitmap of the page.
    kx::Rect rect = boxed ? *boxed : KXPDFExporter::ClipRectInContextSize(pageSize_, pageTransform_, paths.paths());
    clipCache_ = ClipCache{paths, rect};
    return rect;
}

kx::Rect CaptureClip::displayBounds(const ClipPaths& paths) const {
    if (clipBoundsCache_ && clipBoundsCache_->paths == paths) return clipBoundsCache_->rect;
    // The box of each path's points: a curve stays within the box of its control points.
    const kx::AffineTransform& t = pageTransform_;
    // Starts unbounded, so a chain with no usable path gives the infinite rectangle, meaning no
    // limit.
    kx::Rect box = kx::Rect::infinite();
    for (const auto& clip : paths.paths()) {
        if (!clip) continue;
        const std::vector<KXPDFPathElement>& elements = clip->pathArray().elements;
        // A path of unknown elements is no path (as CGPathWithNSArray has it).
        if (std::any_of(elements.begin(), elements.end(), [](const KXPDFPathElement& e) { return e.type < 0 || e.type > 4; }))
            continue;
        // A path with no points leaves these sentinels crossed, which makes the whole clip null
        // below.
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        for (const KXPDFPathElement& e : elements) {
            for (const kx::Point& p : e.points) {
                const kx::Point q = t.apply(p);
                x0 = std::min(x0, q.x);
                x1 = std::max(x1, q.x);
                y0 = std::min(y0, q.y);
                y1 = std::max(y1, q.y);
            }
        }
        box = x0 > x1 || y0 > y1 ? kx::Rect::null() : box.intersection(kx::Rect(x0, y0, x1 - x0, y1 - y0));
        // Once null, further intersections cannot grow the box.
        if (box.isNull()) break;
    }
    clipBoundsCache_ = ClipCache{paths, box};
    return box;
}

bool CaptureClip::showsPath(const ClipPaths& paths, const kx::Path& path, double lineWidth, kx::Rect* clipBound) const {
    // A nullopt box is cached too, so every path under that clip is reported hidden without
    // drawing again.
    if (!pathClipCache_ || pathClipCache_->paths != paths)
        pathClipCache_ = PathClipCache{paths, KXPDFExporter::ClipBoxInContextSize(pageSize_, pageTransform_, paths.paths())};
    const std::optional<kx::Rect>& box = pathClipCache_->box;
    // Receives an empty rectangle when no box could be measured.
    if (clipBound) *clipBound = box ? *box : kx::Rect();
    return box && KXPDFExporter::PathBoxMeetsClipBox(path, lineWidth, *box) && !path.isEmpty();
}

const std::vector<PaintedRegion>& CaptureClip::regionsOf(const ClipPaths& paths) const {
    if (!regionCache_ || regionCache_->paths != paths) {
        std::vector<PaintedRegion> regions;
        for (const auto& clip : paths.paths()) {
            if (!clip) continue;
            std::optional<kx::Path> path = KXPDFCGPathUtilities::CGPathWithNSArray(clip->pathArray());
            if (!path) continue;
            // Each path is moved to display space; its rule is even-odd only for an EvenOdd clip
            // type.
            regions.emplace_back(path->transformed(pageTransform_), clip->clipType() == KXPDFClipPath::EvenOdd);
        }
        regionCache_ = RegionCache{paths, std::move(regions)};
    }
    return regionCache_->regions;
}

bool CaptureClip::meetsRect(const ClipPaths& paths, const kx::Rect& rect) const {
    // A rectangle is shown only if it meets every region; an empty chain shows everything.
    for (const PaintedRegion& region : regionsOf(paths))
        if (!region.meets(rect)) return false;
    return true;
}

// ---- Pictures drawn through the clip ----

std::optional<CapturedPicture> CaptureClip::writePicture(const kx::ImageRef& picture, const kx::Rect& rect,
                                                         const std::string& name, double dpi) const {
    // The whole image, with no effects.
    return writePicture(kx::PlacedImage::whole(picture), rect, name, dpi);
}

std::optional<CapturedPicture> CaptureClip::writePicture(const kx::PlacedImage& drawn, const kx::Rect& rect,
                                                         const std::string& name, double dpi,
                                                         const PictureEffects& effects) const {
    // Effects are applied before writing, so the pixel size recorded is that of the picture with
    // its effects.
    const kx::PlacedImage picture = withPictureEffects(drawn, rect, effects, pageTransform_);
    if (!picture.image) return std::nullopt;
    const std::string path = KXPDFPathUtilities::getUUIDPathBy(KXPDFPathUtilities::tempIMG(name, "PNG"));
    // When the file cannot be written or deferred, no picture is reported.
    if (!KXWriteOrDeferCGImageToURL(picture, path, kx::ImageFileType::PNG, dpi, dpi, 1.0f,
                                    kKXPackagePictureDeflateLevel)) return std::nullopt;
    return CapturedPicture{path, rect, picture.width, picture.height};
}

std::optional<CapturedPicture> CaptureClip::writeClippedImage(const ClipPaths& paths, const kx::ImageRef& image,
                                                              const kx::AffineTransform& imageTransform,
                                                              const kx::Rect& imageRect, double dpi,
                                                              const std::string& name,
                                                              const PictureEffects& effects) const {
    // ClipPlacedImageInContextSize narrows this copy to the part of the image that is kept.
    kx::Rect rect = imageRect;
    // Mostly transparent: held as its painted part. With effects, drawn whatever the clip cuts.
    kx::PlacedImage clipped = KXPDFExporter::ClipPlacedImageInContextSize(
        pageSize_, image, kx::AffineTransform::makeScale(dpi / 72.0, dpi / 72.0), pageTransform_, imageTransform,
        imageRect, paths.paths(), &rect, effects.any());
    return writePicture(clipped, rect, name, dpi, effects);
}

std::optional<CapturedPicture> CaptureClip::writeShadingPicture(const ClipPaths& paths,
                                                                const kx::AffineTransform& paintTransform,
                                                                const KXPDFShading& shading, double scale,
                                                                double alpha, const PictureEffects& effects) const {
    kx::Rect rect;
    kx::ImageRef picture = KXPDFExporter::DrawShadingInContextSize(
        pageSize_, paintTransform, kx::AffineTransform::makeScale(scale, scale), pageTransform_, paths.paths(), &rect,
        &shading, alpha);
    // The rectangle is set by DrawShadingInContextSize to where the shading was drawn.
    return writePicture(kx::PlacedImage::whole(picture), rect, "Shading", 72, effects);
}

std::optional<CapturedPicture> CaptureClip::writePatternPicture(const KXPDFRenderState& state,
                                                                const kx::AffineTransform& paintTransform,
                                                                const kx::Path& path, bool stroke, bool fill,
                                                                double scale, const PictureEffects& effects) const {
    kx::Rect rect;
    kx::ImageRef picture = KXPDFExporter::DrawPatternInContextSize(
        pageSize_, paintTransform, kx::AffineTransform::makeScale(scale, scale), pageTransform_,
        state.clipBezierPaths().paths(), &rect, path, state.fillPattern().get(), state.strokePattern().get(), stroke, fill,
        false, state);
    return writePicture(kx::PlacedImage::whole(picture), rect, "Pattern", 72, effects);
}

std::optional<CapturedPicture> CaptureClip::writePathPicture(const ClipPaths& paths, const kx::Path& displayPath,
                                                             const KXDocxPathInfo& paint, const kx::Rect& area,
                                                             double scale, const PictureEffects& effects) const {
    const kx::Rect shown = area.standardized();
    // Negated tests also reject NaN sizes and a NaN scale.
    if (shown.isNull() || !(shown.width() > 0) || !(shown.height() > 0) || !(scale > 0)) return std::nullopt;
    // Whole pixels over the area.
    const kx::Rect pixels = kx::Rect(shown.minX() * scale, shown.minY() * scale, shown.width() * scale,
                                     shown.height() * scale).integral();
    std::unique_ptr<KXDocxPathCanvas> canvas = KXDocxPathCanvas::create(pixels, scale);
    if (!canvas) return std::nullopt;
    // An empty chain passes no clip, so the path is drawn unclipped.
    if (!canvas->drawPath(displayPath, paint, paths.empty() ? nullptr : &paths, pageTransform_)) return std::nullopt;
    // Maps the whole pixels back to display space: the example above gives (10, 5.5, 20.5, 10),
    // slightly larger than the area.
    const kx::Rect rect(pixels.minX() / scale, pixels.minY() / scale, pixels.width() / scale, pixels.height() / scale);
    const kx::PlacedImage drawn = canvas->context().makePlacedImage(0, 0, canvas->pixelWidth(), canvas->pixelHeight());
    // A resolution of scale × 72 dpi makes the PNG's pixels span exactly the points of `rect`.
    return writePicture(drawn, rect, "PathPicture", scale * 72.0, effects);
}

}  // namespace kx
