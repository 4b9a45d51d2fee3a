#include "capture/PictureEffects.h"

#include <algorithm>
#include <cmath>

#include "pdf/state/KXPDFSoftMask.h"
#include "platform/ImageDecoding.h"

namespace kx {

namespace {

// The blend of one source component with a backdrop of 0 or 1 (the separable modes; the others are
// worked out from the whole colour).
double separable(int mode, double b, double s) {
    switch (mode) {
        case 1: return b * s;                  // Multiply
        case 2: return b + s - b * s;          // Screen
        case 3: return b <= 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b);  // Overlay
        case 4: return std::min(b, s);         // Darken
        case 5: return std::max(b, s);         // Lighten
        case 6: return b <= 0 ? 0 : s >= 1 ? 1 : std::min(1.0, b / (1 - s));  // ColorDodge
        case 7: return b >= 1 ? 1 : s <= 0 ? 0 : 1 - std::min(1.0, (1 - b) / s);  // ColorBurn
        case 8: return s <= 0.5 ? b * 2 * s : b + (2 * s - 1) - b * (2 * s - 1);  // HardLight
        case 9: {  // SoftLight
            if (s <= 0.5) return b - (1 - 2 * s) * b * (1 - b);
            const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
            return b + (2 * s - 1) * (d - b);
        }
        case 10: return std::fabs(b - s);      // Difference
        case 11: return b + s - 2 * b * s;     // Exclusion
        default: return s;
    }
}

double lum(const double c[3]) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }

// The colour of luminosity `l` nearest `c` in hue and saturation.
void withLum(const double c[3], double l, double out[3]) {
    const double d = l - lum(c);
    for (int k = 0; k < 3; ++k) out[k] = c[k] + d;
    const double n = std::min({out[0], out[1], out[2]}), x = std::max({out[0], out[1], out[2]});
    for (int k = 0; k < 3; ++k) {
        if (n < 0 && l - n > 0) out[k] = l + (out[k] - l) * l / (l - n);
        if (x > 1 && x - l > 0) out[k] = l + (out[k] - l) * (1 - l) / (x - l);
        out[k] = std::clamp(out[k], 0.0, 1.0);
    }
}

// `c` with saturation `s` (its largest component less its smallest).
void withSat(const double c[3], double s, double out[3]) {
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return c[a] < c[b]; });
    const double low = c[order[0]], mid = c[order[1]], high = c[order[2]];
    out[0] = out[1] = out[2] = 0;
    if (high > low) {
        out[order[1]] = (mid - low) * s / (high - low);
        out[order[2]] = s;
    }
}

double sat(const double c[3]) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

// The blend of the source colour `source` over the backdrop colour `backdrop` (0 to 1 each) in
// `blendMode`, separable or not.
void blended(int blendMode, const double backdrop[3], const double source[3], double out[3]) {
    double t[3];
    switch (blendMode) {
        case 12:  // Hue
            withSat(source, sat(backdrop), t);
            withLum(t, lum(backdrop), out);
            return;
        case 13:  // Saturation
            withSat(backdrop, sat(source), t);
            withLum(t, lum(backdrop), out);
            return;
        case 14: withLum(source, lum(backdrop), out); return;  // Color
        case 15: withLum(backdrop, lum(source), out); return;  // Luminosity
        default:
            for (int c = 0; c < 3; ++c) out[c] = std::clamp(separable(blendMode, backdrop[c], source[c]), 0.0, 1.0);
    }
}

}  // namespace

bool keepsLetters(int blendMode, const double text[3]) {
    if (blendMode <= 0 || blendMode > 15) return false;
    // How far the letters' lightness may move: near-black text under Multiply stays dark.
    constexpr double kMostChange = 0.15;
    const double before = lum(text);
    for (int k = 0; k < 27; ++k) {
        const double source[3] = {(k % 3) / 2.0, (k / 3 % 3) / 2.0, (k / 9) / 2.0};
        double shown[3];
        blended(blendMode, text, source, shown);
        if (std::fabs(lum(shown) - before) > kMostChange) return false;
    }
    return true;
}

void blendedAsPlainPaint(int blendMode, const double source[3], double colour[3], double& alpha) {
    double over0[3], over1[3];
    if (mixesWithBackdrop(blendMode)) {
        // Hue, Saturation and Color keep the backdrop's luminosity: over black and white they show
        // black and white. Luminosity keeps the source's: its gray over either.
        const double l = lum(source);
        for (int c = 0; c < 3; ++c) {
            over0[c] = blendMode == 15 ? l : 0;
            over1[c] = blendMode == 15 ? l : 1;
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            over0[c] = separable(blendMode, 0, source[c]);
            over1[c] = separable(blendMode, 1, source[c]);
        }
    }
    // Laid over b, colour C at alpha a shows a C + (1 - a) b: over white a C + 1 - a, over black
    // a C. Each component asks for a = 1 - (over1 - over0); the one that asks most decides, and the
    // colour follows from what shows over white.
    alpha = 0;
    for (int c = 0; c < 3; ++c) alpha = std::max(alpha, 1 - (over1[c] - over0[c]));
    alpha = std::clamp(alpha, 0.0, 1.0);
    for (int c = 0; c < 3; ++c)
        colour[c] = alpha > 0 ? std::clamp((over1[c] - 1 + alpha) / alpha, 0.0, 1.0) : 0;
}

PlacedImage withPictureEffects(const PlacedImage& picture, const kx::Rect& displayRect, const PictureEffects& effects,
                               const kx::AffineTransform& pageTransform) {
    if (!effects.any() || !picture.image || picture.width < 1 || picture.height < 1) return picture;
    ImageRef rgba = toRGBA8(picture.image);
    if (!rgba) return picture;
    auto out = std::make_shared<Image>(*rgba);
    const kx::Rect r = displayRect.standardized();
    const bool masked = !effects.masks.empty() && pageTransform.isInvertible();
    // The modes that keep a component of the backdrop whole (Hue, Saturation, Color, Luminosity)
    // show nothing over white paper: they are mixed with the backdrop. The separable modes keep
    // their plain paint over paper, which the page's drawing of soft-masked and merged pictures
    // matches better where the backdrop is drawn short of the page.
    const Backdrop* backdrop = mixesWithBackdrop(effects.blendMode) && effects.backdrop && effects.backdrop->drawing &&
                                       effects.backdrop->drawing->format == PixelFormat::RGBA8 &&
                                       pageTransform.isInvertible()
                                   ? effects.backdrop.get()
                                   : nullptr;
    const kx::AffineTransform toPage =
        masked || backdrop ? pageTransform.inverted() : kx::AffineTransform::identity();
    if (masked)
        for (const auto& mask : effects.masks)
            if (mask) mask->drawOver(toPage.apply(r));
    const double dx = r.width() / picture.width, dy = r.height() / picture.height;
    bool anything = false;
    for (int y = 0; y < out->height; ++y) {
        std::uint8_t* p = out->row(y);
        const double displayY = r.minY() + (picture.top + y + 0.5) * dy;
        for (int x = 0; x < out->width; ++x, p += 4) {
            if (p[3] == 0) continue;
            double a = p[3] / 255.0 * std::clamp(effects.opacity, 0.0, 1.0);
            const kx::Point page = masked || backdrop
                                       ? toPage.apply(kx::Point{r.minX() + (picture.left + x + 0.5) * dx, displayY})
                                       : kx::Point{};
            if (masked) {
                for (const auto& mask : effects.masks) {
                    if (mask) a *= mask->coverageAt(page);
                    if (a <= 0) break;
                }
            }
            if (backdrop && a > 0) {
                // The page's own compositing: over a backdrop of alpha ab the source mixes its own
                // colour and the blend as (1 - ab) Cs + ab B(Cb, Cs), and that over the backdrop
                // shows where either is painted.
                const kx::Point at = backdrop->pageToPixels.apply(page);
                const kx::Image& drawing = *backdrop->drawing;
                const int bx = static_cast<int>(std::floor(at.x)), by = static_cast<int>(std::floor(at.y));
                double cb[3] = {0, 0, 0}, ab = 0;
                if (bx >= 0 && by >= 0 && bx < drawing.width && by < drawing.height) {
                    const std::uint8_t* b = drawing.row(by) + 4 * bx;
                    for (int c = 0; c < 3; ++c) cb[c] = b[c] / 255.0;
                    ab = b[3] / 255.0;
                }
                if (ab > 0) {
                    const double cs[3] = {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
                    double mix[3];
                    blended(effects.blendMode, cb, cs, mix);
                    const double shown = a + ab - a * ab;
                    for (int c = 0; c < 3; ++c) {
                        const double source = (1 - ab) * cs[c] + ab * mix[c];
                        const double colour = ((1 - a) * ab * cb[c] + a * source) / shown;
                        p[c] = static_cast<std::uint8_t>(std::lround(std::clamp(colour, 0.0, 1.0) * 255));
                    }
                    a = shown;
                }
            } else if (effects.blendMode != 0 && a > 0) {
                const double source[3] = {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
                double colour[3], shown = 0;
                blendedAsPlainPaint(effects.blendMode, source, colour, shown);
                for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::lround(colour[c] * 255));
                a *= shown;
            }
            p[3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
            anything = anything || p[3] > 0;
        }
    }
    if (!anything) return {};
    PlacedImage result = picture;
    result.image = std::move(out);
    return result;
}

}  // namespace kx
