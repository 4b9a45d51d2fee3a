/*
 * Draws painted paths and pictures into one bitmap over a cropped, scaled part of the page, then
 * writes that bitmap as a PNG. Creation picks a scale within the pixel budget and sets up a y-down
 * display space on the bitmap. Each draw first paints any pending cover, then puts the context
 * under its clip, then paints. An opaque fill over the whole canvas is only remembered in cover_
 * until something else is drawn. Writing the picture ends the canvas by releasing its context.
 */
#include "docx/model/KXDocxPathCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "pdf/state/KXPDFCGPathUtilities.h"
#include "platform/BitmapContext.h"
#include "platform/Format.h"
#include "platform/LeftOut.h"
#include "platform/Numeric.h"
#include "util/KXConverterUtilities.h"
#include "util/KXPDFPathUtilities.h"
#include "util/KXPictureStore.h"
#include "util/KXWriteCGImageToURL.h"

double KXDocxPathCanvas::scaleFor(const kx::Rect& area, int imageDPI) {
    // The ratio is taken in single precision and then widened: 300 dpi gives about 4.1667 pixels
    // per point.
    double s = static_cast<float>(imageDPI) / 72.0f;
    // A zero or negative DPI falls back to one pixel per point.
    if (!(s > 0)) s = 1;
    const double pixels = area.width() * s * area.height() * s;
    if (pixels > kMaxPicturePixels) {
        // Both sides shrink by the square root, so the pixel count lands on the budget. A
        // 2000×2000-point area at 600 dpi is about 277.8M pixels, so s falls from 8.333 to about
        // 4.344, or about 8688×8688 pixels.
        s *= std::sqrt(kMaxPicturePixels / pixels);
        // Paths have detail at any resolution: drawn at less than asked, the picture loses some.
        kx::LeftOut::note("pictures drawn at a lower resolution to fit the memory bound");
    }
    return s;
}

std::unique_ptr<kx::BitmapContext> KXDocxPathCanvas::newContext(const kx::Rect& crop, double scale) {
    const std::int64_t width = kx::toInt<std::int64_t>(crop.width()), height = kx::toInt<std::int64_t>(crop.height());
    std::unique_ptr<kx::BitmapContext> context = kx::BitmapContext::create(width, height);
    if (!context) return nullptr;
    // Display space (y down) onto the bitmap: a point (x, y) lands on column s·x and row s·y from the
    // top, less the corner of the part drawn.
    context->translateCTM(0, static_cast<double>(height));
    context->scaleCTM(1, -1);
    // crop is in scaled pixels, so it is subtracted after scaling; the later calls act first on a
    // point. With crop corner (100, 200) and scale 2, the point (60, 110) becomes (120, 220), then
    // (20, 20), then row 20 from the top.
    context->translateCTM(-crop.minX(), -crop.minY());
    context->scaleCTM(scale, scale);
    return context;
}

std::unique_ptr<KXDocxPathCanvas> KXDocxPathCanvas::create(const kx::Rect& crop, double scale) {
    const std::int64_t width = kx::toInt<std::int64_t>(crop.width()), height = kx::toInt<std::int64_t>(crop.height());
    // A crop that converts to under one whole pixel either way makes no canvas.
    if (width < 1 || height < 1) {
        std::fputs("Context Size Zero!\n", stderr);
        return nullptr;
    }
    std::unique_ptr<kx::BitmapContext> context = newContext(crop, scale);
    if (!context) {
        std::fputs("Context not created!\n", stderr);
        return nullptr;
    }
    return std::unique_ptr<KXDocxPathCanvas>(new KXDocxPathCanvas(std::move(context), crop, scale));
}

std::unique_ptr<KXDocxPathCanvas> KXDocxPathCanvas::createOver(const kx::Rect& area, int imageDPI) {
    const double s = scaleFor(area, imageDPI);
    // The area is taken into scaled pixels before integral(), so crop_ and scale_ agree with
    // newContext's transform.
    return create(kx::Rect(area.minX() * s, area.minY() * s, area.width() * s, area.height() * s).integral(), s);
}

KXDocxPathCanvas::KXDocxPathCanvas(std::unique_ptr<kx::BitmapContext> context, const kx::Rect& crop, double scale)
    : context_(std::move(context)), crop_(crop), scale_(scale) {}

KXDocxPathCanvas::~KXDocxPathCanvas() = default;

int KXDocxPathCanvas::pixelWidth() const { return context_ ? context_->width() : 0; }
int KXDocxPathCanvas::pixelHeight() const { return context_ ? context_->height() : 0; }

namespace {

// Intersects the context's clip with the clip paths (page space, taken to display space).
void clipWith(kx::BitmapContext& context, const kx::ClipPathChain* clips,
              const kx::AffineTransform& pageTransform) {
    if (!clips) return;
    // Each clip() narrows the clip already in force, so the chain's paths intersect. A null path,
    // or one that cannot be converted, leaves the clip unchanged.
    for (const auto& clip : clips->paths()) {
        if (!clip) continue;
        std::optional<kx::Path> clipPath = KXPDFCGPathUtilities::CGPathWithNSArray(clip->pathArray());
        if (!clipPath) continue;
        context.beginPath();
        context.addPath(clipPath->transformed(pageTransform));
        context.clip(clip->clipType() == KXPDFClipPath::EvenOdd ? kx::FillRule::EvenOdd : kx::FillRule::NonZero);
    }
}

// Whether two chains clip alike: the same chain, or the same paths in the same order.
bool sameClips(const kx::ClipPathChain& a, const kx::ClipPathChain& b) {
    // The same chain is accepted at once; otherwise the paths are compared pairwise, with pointer
    // equality short-cutting each pair.
    if (a == b) return true;
    if (a.size() != b.size()) return false;
    const kx::ClipPathChain::Paths pa = a.paths(), pb = b.paths();
    for (size_t i = 0; i < pa.size(); ++i) {
        if (pa[i] == pb[i]) continue;
        if (!pa[i] || !pb[i] || pa[i]->clipType() != pb[i]->clipType() || !(pa[i]->pathArray() == pb[i]->pathArray()))
            return false;
    }
    return true;
}

// Paints the path with its paint under the clip in force.
bool paintPath(kx::BitmapContext& context, const kx::Path& path, const KXDocxPathInfo& info) {
    bool drawn = false;
    // The save and restore keep colour, alpha, width and dash from leaking into the next paint.
    // They nest inside the state holdClips keeps open.
    context.saveGState();
    if (info.filled() && info.fillAlpha() > 0) {
        context.setFillColor(info.fillcolor().value_or(kx::Color{0, 0, 0, 1}));
        context.setAlpha(info.fillAlpha());
        context.beginPath();
        context.addPath(path);
        drawn = context.fillPath(info.evenOdd() ? kx::FillRule::EvenOdd : kx::FillRule::NonZero);
    }
    if (info.stroked() && info.strokeAlpha() > 0) {
        context.setStrokeColor(info.strokecolor().value_or(kx::Color{0, 0, 0, 1}));
        context.setAlpha(info.strokeAlpha());
        context.setLineCap(kx::LineCap::Round);
        context.setLineJoin(kx::LineJoin::Round);
        // A stroke is never thinner than a pixel of the picture, as a page renderer draws its
        // hairlines: thinner, it is drawn in a faint grey (the traces of a chart under a squashed
        // matrix faded away).
        const kx::AffineTransform toPixels = context.ctm();
        // The determinant of the CTM is the pixel area of one square point, so this is a pixel's
        // length in points. At scale 4 the determinant is −16 (flipped), so a pixel is 0.25 point,
        // and a 0.1-point stroke is widened to 0.25.
        const double pixel = 1.0 / std::sqrt(std::fabs(toPixels.a * toPixels.d - toPixels.b * toPixels.c));
        double width = info.strokeweight();
        // A singular CTM gives an infinite pixel, and then the stroke keeps its own width.
        if (std::isfinite(pixel) && pixel > 0) width = std::max(width, pixel);
        context.setLineWidth(width);
        // A dashed line stays dashed in the picture.
        context.setLineDash(static_cast<double>(info.strokeDashPhase()), info.strokeDashPattern());
        context.beginPath();
        context.addPath(path);
        // True when either the fill or the stroke was drawn.
        drawn = context.strokePath() || drawn;
    }
    context.restoreGState();
    return drawn;
}

}  // namespace

bool KXDocxPathCanvas::drawPath(kx::BitmapContext& context, const kx::Path& path, const KXDocxPathInfo& info,
                                const kx::ClipPathChain* clips,
                                const kx::AffineTransform& pageTransform) {
    // Unlike the member drawPath, the clip here is undone before returning.
    context.saveGState();
    clipWith(context, clips, pageTransform);
    const bool drawn = paintPath(context, path, info);
    context.restoreGState();
    return drawn;
}

void KXDocxPathCanvas::holdClips(const kx::ClipPathChain* clips, const kx::AffineTransform& pageTransform) {
    const bool none = !clips || clips->empty();
    if (heldClips_) {
        // A matching chain under the same transform keeps the clip already made, so a run of
        // paints under one clip builds it once.
        if (!none && heldTransform_ == pageTransform && sameClips(*heldClips_, *clips)) return;
        // Restoring the state saved for the old clip is the only way to widen the clip again. This
        // needs every other save on the context to be balanced by then.
        context_->restoreGState();
        heldClips_.reset();
    }
    if (none) return;
    context_->saveGState();
    clipWith(*context_, clips, pageTransform);
    // The chain is stored by value for comparison with later ones.
    heldClips_ = *clips;
    heldTransform_ = pageTransform;
}

bool KXDocxPathCanvas::coversAll(const kx::Path& path, const KXDocxPathInfo& info,
                                 const kx::ClipPathChain* clips) const {
    // Under a clip, covering the rectangle does not mean covering the canvas.
    if (clips && !clips->empty()) return false;
    // A translucent fill, or a visible stroke, would leave what was drawn before showing or add to
    // it.
    if (!info.filled() || info.fillAlpha() < 1 || (info.stroked() && info.strokeAlpha() > 0)) return false;
    if (info.fillcolor() && info.fillcolor()->alpha < 1) return false;
    kx::Rect box;
    // Only a path isRect recognises counts as a cover. With crop (0, 0, 100, 100) at scale 2, a
    // box (0, 0, 50, 50) reaches 100 on both sides and covers.
    if (!path.isRect(&box)) return false;
    // The rectangle on the canvas's pixels holds every one of them.
    return box.minX() * scale_ - crop_.minX() <= 0 && box.minY() * scale_ - crop_.minY() <= 0 &&
           box.maxX() * scale_ - crop_.minX() >= pixelWidth() && box.maxY() * scale_ - crop_.minY() >= pixelHeight();
}

void KXDocxPathCanvas::paintCover() {
    if (!cover_ || !context_) return;
    const kx::Color colour = *cover_;
    // The cover is cleared first, so calls made while painting it do not paint it again.
    cover_.reset();
    // The fresh bitmap has no saved clip state, and the cover is unclipped, so the held clip is
    // dropped.
    if (heldClips_) {
        context_->restoreGState();
        heldClips_.reset();
    }
    // Nothing drawn before shows: a fresh bitmap, with the whole of its budget, where one can be made.
    if (std::unique_ptr<kx::BitmapContext> fresh = newContext(crop_, scale_)) context_ = std::move(fresh);
    context_->saveGState();
    context_->setFillColor(colour);
    // The crop taken back to display space, so the fill lands on exactly the canvas's pixels.
    context_->fillRect(kx::Rect(crop_.minX() / scale_, crop_.minY() / scale_, crop_.width() / scale_,
                                crop_.height() / scale_));
    context_->restoreGState();
}

bool KXDocxPathCanvas::drawPath(const kx::Path& path, const KXDocxPathInfo& info,
                                const kx::ClipPathChain* clips,
                                const kx::AffineTransform& pageTransform) {
    // Cleared first, so an early false return also reports no cover.
    lastCoveredAll_ = false;
    if (!context_ || path.isEmpty()) return false;
    if (coversAll(path, info, clips)) {
        // A later cover only replaces the colour; nothing is painted.
        cover_ = info.fillcolor().value_or(kx::Color{0, 0, 0, 1});
        lastCoveredAll_ = true;
        return true;
    }
    // The cover comes before the clip because paintCover drops any held clip.
    paintCover();
    holdClips(clips, pageTransform);
    return paintPath(*context_, path, info);
}

void KXDocxPathCanvas::drawImage(const kx::Image& image, const kx::AffineTransform& imageTransform, double opacity,
                                 const kx::ClipPathChain* clips,
                                 const kx::AffineTransform& pageTransform) {
    // A NaN, zero or negative opacity draws nothing.
    if (!context_ || !image.isValid() || !(opacity > 0)) return;
    paintCover();
    holdClips(clips, pageTransform);
    context_->saveGState();
    context_->setAlpha(std::min(1.0, opacity));
    context_->concatCTM(imageTransform);
    // The picture fills the unit square, so imageTransform alone places and sizes it.
    context_->drawImage(image, kx::Rect(0, 0, 1, 1));
    context_->restoreGState();
}

namespace {

// A new name for a picture of shapes in the temporary folder.
std::string shapesPicturePath() {
    // The name joins the current time in seconds with four random letters.
    const std::string name = kx::format("ShapesImage-%0.0f-%s", static_cast<double>(std::time(nullptr)),
                                        KXConverterUtilities::Random4BigLetter().c_str());
    return KXPDFPathUtilities::getUUIDPathBy(KXPDFPathUtilities::tempIMG(name, "PNG"));
}

}  // namespace

std::optional<std::string> KXDocxPathCanvas::writePicture() {
    if (!context_) return std::nullopt;
    paintCover();
    // The held clip state is restored so the context's saves are balanced before the image is
    // taken.
    if (heldClips_) {
        context_->restoreGState();
        heldClips_.reset();
    }
    kx::ImageRef image = context_->makeImage();
    // After this, every draw returns early, and pixelWidth and pixelHeight report 0.
    context_.reset();
    const std::string path = shapesPicturePath();
    // The resolution written with the picture: a scale of about 4.1667 records 300 dpi.
    const double dpi = scale_ * 72.0;
    if (!KXWriteOrDeferCGImageToURL(image, path, kx::ImageFileType::PNG, dpi, dpi, 1.0f,
                                    kKXPackagePictureDeflateLevel))
        return std::nullopt;
    return path;
}

std::optional<std::string> KXDocxPathCanvas::writePicture(const kx::Rect& pixels) {
    if (!context_ || pixels.isNull()) return std::nullopt;
    paintCover();
    if (heldClips_) {
        context_->restoreGState();
        heldClips_.reset();
    }
    const kx::PlacedImage part =
        context_->makePlacedImage(kx::toInt<int>(pixels.minX()), kx::toInt<int>(pixels.minY()),
                                  kx::toInt<int>(pixels.width()), kx::toInt<int>(pixels.height()));
    // The context is released even when the part cannot be cut out.
    context_.reset();
    if (!part.image) return std::nullopt;
    const std::string path = shapesPicturePath();
    const double dpi = scale_ * 72.0;
    if (!KXWriteOrDeferCGImageToURL(part, path, kx::ImageFileType::PNG, dpi, dpi, 1.0f,
                                    kKXPackagePictureDeflateLevel))
        return std::nullopt;
    return path;
}
