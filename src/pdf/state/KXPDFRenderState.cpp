#include "pdf/state/KXPDFRenderState.h"

#include <algorithm>
#include <cmath>

#include "pdf/color/KXPDFDeviceCMYKColorSpace.h"
#include "pdf/color/KXPDFDeviceGrayColorSpace.h"
#include "pdf/color/KXPDFDeviceRGBColorSpace.h"
#include "pdf/state/KXPDFExtGState.h"
#include "platform/BitmapContext.h"
#include "platform/Numeric.h"

namespace {

// Every fresh state starts in DeviceRGB; spaces are immutable, so one instance serves them all.
const std::shared_ptr<const KXPDFColorSpace>& initialColorSpace() {
    static const std::shared_ptr<const KXPDFColorSpace> space = [] {
        auto s = std::make_shared<KXPDFDeviceRGBColorSpace>();
        s->setObjectKey("KXPDFRenderState init");
        return s;
    }();
    return space;
}

KXPDFColor initialColor() {
    KXPDFColor c;
    for (size_t i = 4; i < c.c.size(); ++i) c.c[i] = 255;
    return c;
}

// The least area (in square pixels) a unit square of the content may cover for its lines to be
// stroked in its own space; below it the bitmap cannot draw in that space.
constexpr double kLeastArea = 1e-9;

kx::LineCap lineCapOf(std::int32_t style) {
    return style == 1 ? kx::LineCap::Round : style == 2 ? kx::LineCap::Square : kx::LineCap::Butt;
}

kx::LineJoin lineJoinOf(std::int32_t style) {
    return style == 1 ? kx::LineJoin::Round : style == 2 ? kx::LineJoin::Bevel : kx::LineJoin::Miter;
}

kx::Color deviceColor(const KXPDFRGB& rgb) {
    return {static_cast<float>(rgb.r) / 255.0f, static_cast<float>(rgb.g) / 255.0f,
            static_cast<float>(rgb.b) / 255.0f, 1.0};
}

}  // namespace

KXPDFRenderState::KXPDFRenderState()
    : fillColorSpace_(initialColorSpace()),
      strokeColorSpace_(initialColorSpace()),
      fillColor_(initialColor()),
      strokeColor_(initialColor()) {}

double KXPDFRenderState::getTransformedFontSize(double fontSize) const {
    return std::abs(fontSize) * std::hypot(textMatrix_.c, textMatrix_.d);
}

void KXPDFRenderState::setTextMatrix(const kx::AffineTransform& matrix, bool replaceLineMatrix) {
    textMatrix_ = matrix;
    if (replaceLineMatrix) lineMatrix_ = matrix;
}

void KXPDFRenderState::translateTextPosition(kx::Size delta) {
    textMatrix_ = textMatrix_.translated(delta.width, delta.height);
}

void KXPDFRenderState::newLineWithLeading(double ty, double tx, bool save) {
    lineMatrix_ = lineMatrix_.translated(tx, ty);
    textMatrix_ = lineMatrix_;
    if (save) leading_ = -ty;
}

KXPDFRGB KXPDFRenderState::currentFillRGBColor() const {
    return fillColorSpace_ ? fillColorSpace_->getRGB(fillColor_) : KXPDFRGB{};
}

KXPDFRGB KXPDFRenderState::currentStrokeRGBColor() const {
    return strokeColorSpace_ ? strokeColorSpace_->getRGB(strokeColor_) : KXPDFRGB{};
}

kx::Color KXPDFRenderState::currentFillColor() const {
    return fillColorSpace_ ? deviceColor(currentFillRGBColor()) : kx::Color{0, 0, 0, 1};
}

kx::Color KXPDFRenderState::currentStrokeColor() const {
    return strokeColorSpace_ ? deviceColor(currentStrokeRGBColor()) : kx::Color{0, 0, 0, 1};
}

KXPDFRGB KXPDFRenderState::RGBColorForPDFColor(const KXPDFColor& color) {
    switch (color.length) {
        case 1: return KXPDFDeviceGrayColorSpace().getRGB(color);
        case 3: return KXPDFDeviceRGBColorSpace().getRGB(color);
        case 4: return KXPDFDeviceCMYKColorSpace().getRGB(color);
        default: return {};
    }
}

void KXPDFRenderState::clipState(const kx::Path& path, std::int32_t type) {
    if (type == ClipNone || path.isEmpty()) return;
    if (auto array = KXPDFCGPathUtilities::NSArrayWithCGPath(path))
        clipBezierPaths_.push_back(KXPDFClipPath::NewClipPathArray(std::move(*array), type));
}

void KXPDFRenderState::setGraphicState(const KXPDFExtGState* state) {
    if (!state) return;
    const auto& map = state->gStateValue();
    auto find = [&](const char* key) -> const KXPDFExtGStateValue* {
        auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    };
    auto applyNumber = [&](const char* key, auto&& set) {
        if (const KXPDFExtGStateValue* v = find(key))
            if (auto n = v->number()) set(*n);
    };
    auto applyBool = [&](const char* key, bool& field) {
        if (const KXPDFExtGStateValue* v = find(key))
            if (auto b = v->boolean()) field = *b;
    };
    auto toShort = [](double n) { return kx::toInt<std::int16_t>(n); };

    applyNumber("LW", [&](double n) { lineWidth_ = n; });
    applyNumber("LC", [&](double n) { lineCapStyle_ = toShort(n); });
    applyNumber("LJ", [&](double n) { lineJoinStyle_ = toShort(n); });
    applyNumber("ML", [&](double n) { lineMiterLimit_ = n; });
    if (const KXPDFExtGStateValue* v = find("D"))
        if (auto* dash = v->numbers()) lineDashPattern_ = *dash;
    applyNumber("CA", [&](double n) { strokeAlpha_ = n; });
    applyNumber("ca", [&](double n) { fillAlpha_ = n; });
    applyBool("AIS", alphaFlag_);
    applyBool("op", fillOverprint_);
    applyBool("OP", strokeOverprint_);
    applyNumber("OPM", [&](double n) { overprintMode_ = toShort(n); });
    applyBool("SA", strokeAdjust_);
    applyNumber("BM", [&](double n) { blendMode_ = toShort(n); });
    applyBool("SMask-haveSoftMask", haveSoftMask_);
    // A new mask is drawn by the interpreter; SMask /None, or one that cannot be had, ends the
    // mask in force.
    if (find("SMask-haveSoftMask")) softMask_.reset();
    if (const KXPDFExtGStateValue* v = find("SMask-S")) {
        if (const std::string* s = v->string()) {
            if (*s == "Alpha") softMaskBlendMode_ = 3;
            else if (*s == "Luminosity") softMaskBlendMode_ = 15;
        }
    }
}

std::vector<std::shared_ptr<const KXPDFSoftMask>> KXPDFRenderState::softMasks() const {
    std::vector<std::shared_ptr<const KXPDFSoftMask>> masks = groupSoftMasks_;
    if (softMask_) masks.push_back(softMask_);
    return masks;
}

void KXPDFRenderState::beginTransparencyGroup() {
    groupAlpha_ *= std::clamp(fillAlpha_, 0.0, 1.0);
    fillAlpha_ = strokeAlpha_ = 1.0;
    if (softMask_) groupSoftMasks_.push_back(std::move(softMask_));
    softMask_.reset();
    haveSoftMask_ = false;
    if (blendMode_ != 0) groupBlendMode_ = blendMode_;
    blendMode_ = 0;
}

bool KXPDFRenderState::strokePagePath(kx::BitmapContext& ctx, const kx::Path& pagePath) const {
    ctx.setLineCap(lineCapOf(lineCapStyle_));
    ctx.setLineJoin(lineJoinOf(lineJoinStyle_));
    ctx.setMiterLimit(lineMiterLimit_);
    ctx.beginPath();
    const kx::AffineTransform toPixels = ctm_.concat(ctx.ctm());
    if (ctm_.isInvertible() && std::fabs(toPixels.a * toPixels.d - toPixels.b * toPixels.c) > kLeastArea) {
        // The line is stroked in the space the content gave its width and dashes in (the path
        // comes after the CTM).
        ctx.concatCTM(ctm_);
        ctx.addPath(pagePath.transformed(ctm_.inverted()));
        ctx.setLineWidth(lineWidth_);
        ctx.setLineDash(static_cast<double>(lineDashPhase_), lineDashPattern_);
    } else {
        // A CTM that (nearly) flattens the plane: the width and the dashes scaled by its area.
        const double scale = std::sqrt(std::fabs(ctm_.a * ctm_.d - ctm_.b * ctm_.c));
        std::vector<double> dashes = lineDashPattern_;
        for (double& d : dashes) d *= scale;
        ctx.addPath(pagePath);
        ctx.setLineWidth(lineWidth_ * scale);
        ctx.setLineDash(static_cast<double>(lineDashPhase_) * scale, dashes);
    }
    return ctx.strokePath();
}

double KXPDFRenderState::strokeReach(const kx::AffineTransform& toSpace) const {
    // The longest a unit of user space becomes in the target space (at most the root of the sum of
    // the squares of the linear part).
    const kx::AffineTransform t = ctm_.concat(toSpace);
    const double unit = std::sqrt(t.a * t.a + t.b * t.b + t.c * t.c + t.d * t.d);
    const double half = std::fabs(lineWidth_) * unit / 2;
    // A miter reaches miter limit times the half width from the joint, a square cap the half
    // width's diagonal.
    const double lengthening = std::max(lineJoinStyle_ == 0 ? std::fabs(lineMiterLimit_) : 1.0, std::sqrt(2.0));
    const double reach = half * lengthening;
    // A crafted width or miter limit reaches no further than a page could.
    return std::isnan(reach) ? 0 : std::min(reach, 1e9);
}
