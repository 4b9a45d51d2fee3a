#include "pdf/interpreter/KXPDFConentDrawer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "pdf/function/KXPDFFunction.h"
#include "pdf/shading/KXPDFPattern.h"
#include "pdf/shading/KXPDFShading.h"
#include "pdf/state/KXPDFCGPathUtilities.h"
#include "pdf/state/KXPDFClipPath.h"
#include "pdf/state/KXPDFRenderState.h"
#include "pdf/state/KXPDFSoftMask.h"
#include "pdf/xobject/KXPDFFormXObject.h"
#include "pdf/xobject/KXPDFImageXObject.h"
#include "platform/ColorSpace.h"
#include "platform/ImageDecoding.h"
#include "util/BitmapContexts.h"
#include "util/KXPictureStore.h"

KXPDFConentDrawer::KXPDFConentDrawer() = default;

KXPDFConentDrawer::KXPDFConentDrawer(kx::PDFObject contentDict, kx::PDFContentStream contentStream,
                                     const kx::Rect& mediaBox, double pixelsPerUnit)
    : KXPDFConentParser(std::move(contentDict), std::move(contentStream)),
      bitmapContext_(kx::makeBitmapContext(mediaBox.size.width * pixelsPerUnit, mediaBox.size.height * pixelsPerUnit,
                                           false)) {
    // The box's lower-left corner is the bitmap's first pixel (a pattern cell need not start at 0).
    if (bitmapContext_) {
        bitmapContext_->scaleCTM(pixelsPerUnit, pixelsPerUnit);
        bitmapContext_->translateCTM(-mediaBox.origin.x, -mediaBox.origin.y);
    }
}

kx::ImageRef KXPDFConentDrawer::CGImage() const { return bitmapContext_ ? bitmapContext_->makeImage() : nullptr; }

kx::ImageRef KXPDFConentDrawer::drawContentStream(const kx::PDFObject& stream, const kx::Rect& box,
                                                  double pixelsPerUnit) {
    return draw(stream, box, pixelsPerUnit, Drawn::Images);
}

kx::ImageRef KXPDFConentDrawer::drawPatternCell(const kx::PDFObject& stream, const kx::Rect& box, double pixelsPerUnit) {
    return draw(stream, box, pixelsPerUnit, Drawn::PatternCell);
}

kx::ImageRef KXPDFConentDrawer::draw(const kx::PDFObject& stream, const kx::Rect& box, double pixelsPerUnit,
                                     Drawn drawn) {
    if (!stream.isStream()) return nullptr;
    kx::PDFObject dict = stream.streamDictionary();
    KXPDFConentDrawer drawer(dict, kx::PDFContentStream::forStream(stream, dict.dictGet("Resources")), box,
                             pixelsPerUnit);
    drawer.drawn_ = drawn;
    if (drawn == Drawn::PatternCell) drawer.cellPixelsPerUnit_ = pixelsPerUnit;
    drawer.setDelegate(&drawer);
    drawer.startParser();
    return drawer.CGImage();
}

namespace {

// Intersects the bitmap's clip with the clip paths: the clip the content set with `W n`, in the
// space of what it paints (the bitmap's user space), each path with its own rule.
void clipWith(kx::BitmapContext& ctx, const kx::ClipPathChain& clips) {
    for (const auto& clip : clips.paths()) {
        if (!clip) continue;
        std::optional<kx::Path> path = KXPDFCGPathUtilities::CGPathWithNSArray(clip->pathArray());
        if (!path) continue;
        ctx.beginPath();
        ctx.addPath(*path);
        ctx.clip(clip->clipType() == KXPDFClipPath::EvenOdd ? kx::FillRule::EvenOdd : kx::FillRule::NonZero);
    }
}

// The soft masks a paint is drawn through, drawn over `reach` (page space): those that have a
// drawing, and those without one (a group wholly off the page) that do not let all show: such a
// mask gives what it gives beyond its drawing everywhere, nothing for the usual black backdrop.
std::vector<std::shared_ptr<const KXPDFSoftMask>> drawnMasks(const std::vector<std::shared_ptr<const KXPDFSoftMask>>& all,
                                                             const kx::Rect& reach) {
    std::vector<std::shared_ptr<const KXPDFSoftMask>> masks;
    for (const auto& mask : all) {
        if (!mask) continue;
        mask->drawOver(reach);
        if (mask->pageToPixels().isInvertible() && (mask->coverage() || mask->outside() < 1.0)) masks.push_back(mask);
    }
    return masks;
}

// In a drawing of page space, a paint under soft masks shows as much as they let show: the
// bitmap's clip takes each mask's coverage, and beyond its drawing what the mask gives there.
void clipWithSoftMasks(kx::BitmapContext& ctx, const std::vector<std::shared_ptr<const KXPDFSoftMask>>& masks) {
    for (const auto& mask : masks) {
        if (!mask->coverage()) {
            // Nothing drawn: a pixel of what the mask gives beyond, which it gives all round.
            auto beyond = kx::Image::make(1, 1, kx::PixelFormat::Gray8);
            if (!beyond) continue;
            beyond->row(0)[0] = static_cast<std::uint8_t>(std::lround(mask->outside() * 255.0));
            ctx.clipToMask(*beyond, kx::Rect(0, 0, 1, 1), mask->outside());
            continue;
        }
        const kx::ImageRef& coverage = mask->coverage();
        const kx::Rect place = mask->pageToPixels()
                                   .inverted()
                                   .apply(kx::Rect(0, 0, coverage->width, coverage->height))
                                   .standardized();
        ctx.clipToMask(*coverage, place, mask->outside());
    }
}

}  // namespace

void KXPDFConentDrawer::holdClip(const KXPDFRenderState& state) {
    const kx::ClipPathChain& clips = state.clipBezierPaths();
    // The images of a stream are drawn without the masks they are painted under.
    std::vector<std::shared_ptr<const KXPDFSoftMask>> masks;
    if (drawn_ != Drawn::Images && state.hasSoftMasks()) masks = state.softMasks();
    if (holdsClip_ && heldClip_ == clips && heldMasks_ == masks) return;
    if (holdsClip_) {
        bitmapContext_->restoreGState();
        holdsClip_ = false;
        heldMasks_.clear();
    }
    if (clips.empty() && masks.empty()) return;
    bitmapContext_->saveGState();
    clipWith(*bitmapContext_, clips);
    // The masks are drawn over what the clip leaves of the bitmap (whose user space is page space).
    if (!masks.empty()) clipWithSoftMasks(*bitmapContext_, drawnMasks(masks, bitmapContext_->clipBoundingBox()));
    heldClip_ = clips;
    heldMasks_ = std::move(masks);
    holdsClip_ = true;
}

double KXPDFConentDrawer::drawnAlpha(double alpha) const {
    if (drawn_ == Drawn::CutOuts) return alpha < kLeastShownAlpha ? 1.0 : -1.0;
    return std::clamp(alpha, 0.0, 1.0);
}

void KXPDFConentDrawer::didScanXObjectImage(KXPDFConentParser& parser, const std::shared_ptr<KXPDFXObject>& object) {
    auto* image = dynamic_cast<KXPDFImageXObject*>(object.get());
    if (!bitmapContext_ || !image || image->cachedImagePath().empty()) return;
    const KXPDFRenderState& state = parser.currentRenderingState();
    const kx::AffineTransform& ctm = state.ctm();
    kx::Point p00 = ctm.apply(kx::Point{0, 0}), p10 = ctm.apply(kx::Point{1, 0}), p11 = ctm.apply(kx::Point{1, 1});
    double width = std::hypot(p10.x - p00.x, p10.y - p00.y);
    double height = std::hypot(p11.x - p10.x, p11.y - p10.y);
    kx::Point centre{(p00.x + p11.x) / 2, (p00.y + p11.y) / 2};
    kx::ImageRef picture = KXPictureStore::shared().read(image->cachedImagePath());
    if (!picture) return;
    holdClip(state);
    if (drawn_ == Drawn::SoftMaskGroup || drawn_ == Drawn::CutOuts) {
        const double alpha = drawnAlpha(state.currentFillAlpha());
        if (alpha < 0) return;
        kx::BitmapContext& ctx = *bitmapContext_;
        ctx.saveGState();
        ctx.setAlpha(alpha);
        ctx.concatCTM(ctm);
        ctx.drawImage(*picture, kx::Rect(0, 0, 1, 1));
        ctx.restoreGState();
        return;
    }
    if (drawn_ == Drawn::PatternCell) {
        // A cell's image keeps the turn and the flip of its matrix: a browser paints a photo's
        // fade as a cell whose image stands upside down in it under a flipped pattern matrix, and
        // drawn upright the fade ran the wrong way, with the hard edge of its other end showing.
        kx::BitmapContext& ctx = *bitmapContext_;
        ctx.saveGState();
        ctx.concatCTM(ctm);
        ctx.drawImage(*picture, kx::Rect(0, 0, 1, 1));
        ctx.restoreGState();
        return;
    }
    bitmapContext_->drawImage(*picture, kx::Rect(centre.x - width / 2, centre.y - height / 2, width, height));
}

void KXPDFConentDrawer::didScanPaintShading(KXPDFConentParser& parser, const std::shared_ptr<KXPDFShading>& shading) {
    if (drawn_ == Drawn::Images || !bitmapContext_ || !shading) return;
    const KXPDFRenderState& state = parser.currentRenderingState();
    const double alpha = drawnAlpha(state.currentFillAlpha());
    if (alpha < 0) return;
    holdClip(state);
    kx::BitmapContext& ctx = *bitmapContext_;
    ctx.saveGState();
    ctx.setAlpha(alpha);
    ctx.concatCTM(state.ctm());
    shading->drawInContext(ctx, kx::AffineTransform::identity());
    ctx.restoreGState();
}

void KXPDFConentDrawer::didScanPatternPath(KXPDFConentParser& parser, const kx::Path& path, bool, bool fill) {
    if (drawn_ == Drawn::Images || !bitmapContext_ || !fill || path.isEmpty()) return;
    const KXPDFRenderState& state = parser.currentRenderingState();
    if (!state.fillPattern()) return;
    const double alpha = drawnAlpha(state.currentFillAlpha());
    if (alpha < 0) return;
    holdClip(state);
    kx::BitmapContext& ctx = *bitmapContext_;
    ctx.saveGState();
    ctx.setAlpha(alpha);
    ctx.beginPath();
    ctx.addPath(path);
    ctx.clip(state.usesEvenOddFillRule() ? kx::FillRule::EvenOdd : kx::FillRule::NonZero);
    // The pattern's matrix leads to page space (in a cell, the cell's space), which is the bitmap's
    // user space.
    state.fillPattern()->drawInContext(ctx, kx::AffineTransform::identity());
    ctx.restoreGState();
}

namespace {

// The backdrop of a luminosity mask as a device colour: gray, RGB or CMYK by its count.
kx::Color backdropColor(const std::vector<double>& c) {
    const auto v = [&](size_t i) { return std::clamp(c[i], 0.0, 1.0); };
    switch (c.size()) {
        case 1: return kx::Color::rgb(v(0), v(0), v(0));
        case 3: return kx::Color::rgb(v(0), v(1), v(2));
        case 4: {
            double rgb[3];
            kx::cmykToRGB(v(0), v(1), v(2), v(3), rgb);
            return kx::Color::rgb(rgb[0], rgb[1], rgb[2]);
        }
        default: return kx::Color::rgb(0, 0, 0);
    }
}

double luminosity(const kx::Color& c) { return 0.3 * c.red + 0.59 * c.green + 0.11 * c.blue; }

// The transfer function's value for each of the 256 levels (the level itself without one).
std::array<std::uint8_t, 256> transferTable(const std::shared_ptr<const KXPDFFunction>& transfer) {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        double v = i / 255.0;
        if (transfer && transfer->m_input() >= 1 && transfer->n_output() >= 1) {
            KXPDFFunction::Values in{}, out{};
            in[0] = v;
            transfer->transformInput(in, out);
            v = std::isfinite(out[0]) ? out[0] : v;
        }
        table[static_cast<size_t>(i)] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    }
    return table;
}

}  // namespace

std::unique_ptr<KXPDFConentDrawer> KXPDFConentDrawer::drawingOfPage(const kx::Rect& pageArea, double pixelsPerPoint) {
    const kx::Rect area = pageArea.standardized();
    if (area.isNull() || !(area.width() > 0) || !(area.height() > 0) || !(pixelsPerPoint > 0)) return nullptr;
    auto drawer = std::make_unique<KXPDFConentDrawer>();
    drawer->bitmapContext_ = kx::makeBitmapContext(area.width() * pixelsPerPoint, area.height() * pixelsPerPoint, false);
    if (!drawer->bitmapContext_) return nullptr;
    drawer->drawn_ = Drawn::SoftMaskGroup;
    drawer->bitmapContext_->scaleCTM(pixelsPerPoint, pixelsPerPoint);
    drawer->bitmapContext_->translateCTM(-area.minX(), -area.minY());
    // A page's images are drawn pixel by pixel, unsmoothed, as the page's renderer draws them.
    drawer->bitmapContext_->setImageInterpolation(kx::ImageInterpolation::None);
    return drawer;
}

namespace {

// Where a mask's group can show: its box placed on the page (the path of it, and whether there is
// one), and what of `pageArea` that leaves; a form without a box, all of `pageArea`.
struct GroupPlace {
    kx::AffineTransform groupToPage;
    kx::Path box;
    bool boxed = false;
    kx::Rect area;
};

GroupPlace placeOfGroup(const kx::PDFObject& group, const kx::AffineTransform& ctm, const kx::Rect& pageArea) {
    GroupPlace place;
    const KXPDFFormXObject form(group);
    place.groupToPage = form.matrixTransform().concat(ctm);
    const kx::Rect bbox = kx::Rect(form.bbox[0], form.bbox[1], form.bbox[2] - form.bbox[0], form.bbox[3] - form.bbox[1])
                              .standardized();
    place.boxed = !bbox.isNull() && bbox.width() > 0 && bbox.height() > 0;
    place.area = pageArea.standardized();
    if (place.boxed) {
        place.box.addRect(bbox);
        place.box = place.box.transformed(place.groupToPage);
        place.area = place.area.intersection(place.box.boundingBox().standardized());
    }
    return place;
}

}  // namespace

double KXPDFConentDrawer::softMaskOutside(const SoftMaskGroup& group) {
    if (group.cutOuts) return 1.0;
    const std::array<std::uint8_t, 256> transfer = transferTable(group.transfer);
    const kx::Color backdrop = backdropColor(group.backdrop);
    return transfer[static_cast<size_t>(std::lround((group.luminosity ? luminosity(backdrop) : 0.0) * 255.0))] / 255.0;
}

kx::Rect KXPDFConentDrawer::softMaskExtent(const SoftMaskGroup& group, const kx::AffineTransform& ctm,
                                           const kx::Rect& pageArea) {
    if (!group.form.isStream()) return kx::Rect::null();
    return placeOfGroup(group.form, ctm, pageArea).area;
}

std::shared_ptr<const KXPDFSoftMask> KXPDFConentDrawer::drawSoftMask(const SoftMaskGroup& group,
                                                                     const kx::AffineTransform& ctm,
                                                                     const kx::Rect& pageArea, double pixelsPerPoint) {
    if (!group.form.isStream()) return nullptr;
    const std::array<std::uint8_t, 256> transfer = transferTable(group.transfer);
    const kx::Color backdrop = backdropColor(group.backdrop);
    const double outside = softMaskOutside(group);
    // The group's box on the page bounds what it can show; a form without one, the page.
    const GroupPlace place = placeOfGroup(group.form, ctm, pageArea);
    const kx::AffineTransform& groupToPage = place.groupToPage;
    const kx::Path& box = place.box;
    const bool boxed = place.boxed;
    const kx::Rect area = place.area;
    const bool finite = !area.isNull() && std::isfinite(area.minX()) && std::isfinite(area.minY()) &&
                        std::isfinite(area.maxX()) && std::isfinite(area.maxY());
    if (!finite || !(area.width() > 0) || !(area.height() > 0) || !(pixelsPerPoint > 0))
        return std::make_shared<const KXPDFSoftMask>(nullptr, kx::AffineTransform::identity(), outside);
    double scale = pixelsPerPoint;
    if (area.width() * area.height() * scale * scale > kMaxSoftMaskPixels)
        scale = std::sqrt(kMaxSoftMaskPixels / (area.width() * area.height()));
    // Whole pixels from the area's corner.
    const kx::Rect pixels(std::floor(area.minX() * scale), std::floor(area.minY() * scale),
                          std::ceil(area.maxX() * scale) - std::floor(area.minX() * scale),
                          std::ceil(area.maxY() * scale) - std::floor(area.minY() * scale));
    const kx::Rect drawnArea(pixels.minX() / scale, pixels.minY() / scale, pixels.width() / scale,
                             pixels.height() / scale);
    kx::PDFObject dict = group.form.streamDictionary();
    KXPDFConentDrawer drawer;
    drawer.setContentDict(dict);
    drawer.setContentStream(kx::PDFContentStream::forStream(group.form, dict.dictGet("Resources")));
    drawer.bitmapContext_ = kx::makeBitmapContext(pixels.width(), pixels.height(), false);
    if (!drawer.bitmapContext_) return nullptr;
    drawer.drawn_ = group.cutOuts ? Drawn::CutOuts : Drawn::SoftMaskGroup;
    drawer.setDelegate(&drawer);
    kx::BitmapContext& ctx = *drawer.bitmapContext_;
    ctx.scaleCTM(scale, scale);
    ctx.translateCTM(-drawnArea.minX(), -drawnArea.minY());
    if (group.luminosity) {
        ctx.setFillColor(backdrop);
        ctx.fillRect(drawnArea);
    }
    if (boxed) {
        ctx.beginPath();
        ctx.addPath(box);
        ctx.clip();
    }
    drawer.currentRenderingState().setCtm(groupToPage);
    drawer.startParser();
    kx::ImageRef drawn = drawer.CGImage();
    if (!drawn || drawn->format != kx::PixelFormat::RGBA8) return nullptr;
    auto coverage = kx::Image::make(drawn->width, drawn->height, kx::PixelFormat::Gray8);
    if (!coverage) return nullptr;
    for (int y = 0; y < drawn->height; ++y) {
        const std::uint8_t* in = drawn->row(y);
        std::uint8_t* out = coverage->row(y);
        for (int x = 0; x < drawn->width; ++x, in += 4) {
            // Straight alpha: the group over its opaque backdrop comes out opaque.
            const int level = group.cutOuts      ? 255 - in[3]
                              : group.luminosity ? (30 * in[0] + 59 * in[1] + 11 * in[2] + 50) / 100
                                                 : in[3];
            out[x] = transfer[static_cast<size_t>(std::clamp(level, 0, 255))];
        }
    }
    // Page space to the pixels, the first row at the area's top.
    const kx::AffineTransform pageToPixels{scale, 0, 0, -scale, -drawnArea.minX() * scale, drawnArea.maxY() * scale};
    return std::make_shared<const KXPDFSoftMask>(std::move(coverage), pageToPixels, outside);
}

void KXPDFConentDrawer::didScanPath(KXPDFConentParser& parser, const kx::Path& path, bool stroke, bool fill) {
    if (drawn_ == Drawn::Images || !bitmapContext_ || path.isEmpty()) return;
    const KXPDFRenderState& state = parser.currentRenderingState();
    // What the content clipped away, and the hole of a path filled even-odd, stay clear.
    holdClip(state);
    kx::BitmapContext& ctx = *bitmapContext_;
    ctx.saveGState();
    if (fill && drawnAlpha(state.currentFillAlpha()) >= 0) {
        ctx.setFillColor(state.currentFillColor());
        ctx.setAlpha(drawnAlpha(state.currentFillAlpha()));
        ctx.beginPath();
        ctx.addPath(path);
        ctx.fillPath(state.usesEvenOddFillRule() ? kx::FillRule::EvenOdd : kx::FillRule::NonZero);
    }
    if (stroke && drawnAlpha(state.currentStrokeAlpha()) >= 0) {
        ctx.setStrokeColor(state.currentStrokeColor());
        ctx.setAlpha(drawnAlpha(state.currentStrokeAlpha()));
        state.strokePagePath(ctx, path);
    }
    ctx.restoreGState();
}
