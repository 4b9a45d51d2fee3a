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

}  // namespace

void blendedAsPlainPaint(int blendMode, const double source[3], double colour[3], double& alpha) {
    double over0[3], over1[3];
    if (blendMode >= 12 && blendMode <= 15) {
        // Hue, Saturation and Color keep the backdrop's luminosity: over black and white they show
        // black and white. Luminosity keeps the source's: its gray over either.
        const double lum = 0.3 * source[0] + 0.59 * source[1] + 0.11 * source[2];
        for (int c = 0; c < 3; ++c) {
            over0[c] = blendMode == 15 ? lum : 0;
            over1[c] = blendMode == 15 ? lum : 1;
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
    const kx::AffineTransform toPage = masked ? pageTransform.inverted() : kx::AffineTransform::identity();
    const double dx = r.width() / picture.width, dy = r.height() / picture.height;
    bool anything = false;
    for (int y = 0; y < out->height; ++y) {
        std::uint8_t* p = out->row(y);
        const double displayY = r.minY() + (picture.top + y + 0.5) * dy;
        for (int x = 0; x < out->width; ++x, p += 4) {
            if (p[3] == 0) continue;
            double a = p[3] / 255.0 * std::clamp(effects.opacity, 0.0, 1.0);
            if (masked) {
                const kx::Point page = toPage.apply(kx::Point{r.minX() + (picture.left + x + 0.5) * dx, displayY});
                for (const auto& mask : effects.masks) {
                    if (mask) a *= mask->coverageAt(page);
                    if (a <= 0) break;
                }
            }
            if (effects.blendMode != 0 && a > 0) {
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
