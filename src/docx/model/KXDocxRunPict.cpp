/*
 * Copies picture runs and turns an alpha value into VML opacity text.
 */
#include "docx/model/KXDocxRunPict.h"

#include <algorithm>
#include <cmath>

#include "docx/model/KXDocxPictRun_p.h"
#include "platform/Format.h"

std::shared_ptr<KXDocxRun> KXDocxRunPict::copy() const {
    return std::shared_ptr<KXDocxRun>(new KXDocxRunPict(*this));
}

std::string kx::detail::VMLOpacity(double alpha) {
    // A NaN alpha counts as fully opaque and any other is clamped to 0..1, so an alpha of 0.5
    // writes "32896f".
    const float a = std::isnan(alpha) ? 1.0f : std::clamp(static_cast<float>(alpha), 0.0f, 1.0f);
    return kx::format("%0.0ff", static_cast<double>(a * 65792.0f));
}
