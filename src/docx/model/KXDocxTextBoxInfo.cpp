/*
 * Turns a text box record into the strings and record colours its writers use, and places a box
 * turned by a quarter turn. Colours become "#RRGGBB" text or KXDocx_Color values, the dash pattern
 * and phase become whole-number text, and placedFrame moves the origin back by the width or
 * height.
 */
#include "docx/model/KXDocxTextBoxInfo.h"

#include <algorithm>
#include <cmath>

#include "docx/model/KXDocxUtilities.h"
#include "platform/Format.h"
#include "platform/Numeric.h"

namespace {

// A component of 1.2 gives 306, held to 255; one of 0.2 gives 51.
int channel(double component) {
    const double v = std::round(kx::finiteOr(component) * 255.0);
    return static_cast<int>(std::clamp(v, 0.0, 255.0));
}

}  // namespace

std::optional<std::string> KXDocxTextBoxInfo::colorString(const std::optional<kx::Color>& color) {
    if (!color) return std::nullopt;
    return kx::format("#%02X%02X%02X", channel(color->red), channel(color->green), channel(color->blue));
}

std::string KXDocxTextBoxInfo::strokeDashPhaseString() const {
    return kx::format("%lld", static_cast<long long>(strokeDashPhase));
}

// Each length goes through kx::toInt, and only entries after the first take a leading blank, so
// {3, 2} gives "3 2".
std::optional<std::string> KXDocxTextBoxInfo::strokeDashPatternString() const {
    if (strokeDashPattern.empty()) return std::nullopt;
    std::string text;
    for (size_t i = 0; i < strokeDashPattern.size(); ++i)
        text += kx::format(i == 0 ? "%lld" : " %lld", static_cast<long long>(kx::toInt<long long>(strokeDashPattern[i])));
    return text;
}

KXDocx_Color KXDocxTextBoxInfo::strokeColorKX() const {
    return KXDocxUtilities::KXDocxColorFromCGColor(strokecolor ? &*strokecolor : nullptr);
}

KXDocx_Color KXDocxTextBoxInfo::fillColorKX() const {
    return KXDocxUtilities::KXDocxColorFromCGColor(fillcolor ? &*fillcolor : nullptr);
}

// Only exact angles of 90, 180 and 270 move the origin; any other angle keeps the display origin.
// For rotation 90, displayX 300 and displayWidth 100, the box starts at 200.
kx::Rect KXDocxTextBoxInfo::placedFrame() const {
    double left = displayX, top = displayY;
    if (rotation == 90) {
        left = displayX - displayWidth;
    } else if (rotation == 180) {
        left = displayX - displayWidth;
        top = displayY - displayHeight;
    } else if (rotation == 270) {
        top = displayY - displayHeight;
    }
    return kx::Rect(left, top, displayWidth, displayHeight);
}
