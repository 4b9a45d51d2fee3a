#include "capture/EchoPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "util/KXPictureStore.h"

namespace kx {

namespace {

// The most pixels a picture looked at has: a line's picture at the finest resolution a page is
// drawn at holds far fewer, and a larger one (a photo, a scan) is read no further.
constexpr std::int64_t kMostPixels = std::int64_t{1} << 22;
// The faintest pixel that counts as ink, as a share of the picture's most opaque one, and never
// fainter than this level out of 255.
constexpr int kInkShare = 8;
constexpr int kFaintestInk = 8;
// The ink's colour: every pixel at least half as opaque as the most opaque one within this many
// levels of the first, in each channel.
constexpr int kSameColourLevels = 24;
// Lettering leaves bare more than this share of the box around its ink (its pixels at least half
// as opaque as the most opaque one take less): letters, even blurred, leave the room between
// their strokes and between the words; a solid shape fills its box.
constexpr double kMostLetteringShare = 0.6;
// The text over the ink: the ink lies within its box grown by this share of the type's height on
// each side (a shadow set off its letters by a point or two, a blur around them), the ink is no
// taller than this many times the type (one line), and the text runs along at least this share
// of the ink's width.
constexpr double kAroundTheType = 0.4;
constexpr double kOneLine = 2.0;
constexpr double kAlongTheInk = 0.6;

}  // namespace

std::optional<kx::Rect> EchoPictures::letteringInk(const kx::Image& image, const kx::AffineTransform& imageTransform) {
    if (!image.isValid() || !kx::hasAlpha(image.format) ||
        static_cast<std::int64_t>(image.width) * image.height > kMostPixels)
        return std::nullopt;
    const int step = kx::bytesPerPixel(image.format);
    const int colours = step - 1;
    int most = 0;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* p = image.row(y) + colours;
        for (int x = 0; x < image.width; ++x, p += step) most = std::max<int>(most, *p);
    }
    if (most < kFaintestInk) return std::nullopt;
    const int ink = std::max(kFaintestInk, most / kInkShare);
    int left = image.width, right = -1, top = image.height, bottom = -1;
    const std::uint8_t* first = nullptr;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += step) {
            const int alpha = p[colours];
            if (alpha < ink) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            if (alpha * 2 < most) continue;
            if (!first) first = p;
            for (int k = 0; k < colours; ++k)
                if (std::abs(int{p[k]} - int{first[k]}) > kSameColourLevels) return std::nullopt;
        }
    }
    if (right < left || bottom < top) return std::nullopt;
    std::int64_t solid = 0;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* p = image.row(y) + static_cast<std::size_t>(left) * step + colours;
        for (int x = left; x <= right; ++x, p += step)
            if (*p * 2 >= most) ++solid;
    }
    const double box = static_cast<double>(right - left + 1) * (bottom - top + 1);
    if (static_cast<double>(solid) > kMostLetteringShare * box) return std::nullopt;
    // Row 0 is drawn at the top of the unit square.
    const double w = image.width, h = image.height;
    const kx::Rect unit(left / w, 1 - (bottom + 1) / h, (right - left + 1) / w, (bottom - top + 1) / h);
    const kx::Rect shown = imageTransform.apply(unit);
    if (shown.isNull() || !std::isfinite(shown.minX()) || !std::isfinite(shown.maxX()) || !std::isfinite(shown.minY()) ||
        !std::isfinite(shown.maxY()))
        return std::nullopt;
    return shown;
}

std::optional<kx::Rect> EchoPictures::letteringInkOfFile(const std::string& path, const kx::AffineTransform& imageTransform) {
    auto found = inkOfFile_.find(path);
    if (found == inkOfFile_.end()) {
        std::optional<kx::Rect> unit;
        if (const kx::ImageRef image = KXPictureStore::shared().read(path))
            unit = letteringInk(*image, kx::AffineTransform{});
        found = inkOfFile_.emplace(path, unit).first;
    }
    if (!found->second) return std::nullopt;
    const kx::Rect shown = imageTransform.apply(*found->second);
    if (shown.isNull() || !std::isfinite(shown.minX()) || !std::isfinite(shown.maxX()) || !std::isfinite(shown.minY()) ||
        !std::isfinite(shown.maxY()))
        return std::nullopt;
    return shown;
}

std::optional<std::size_t> EchoPictures::keep(const kx::Rect& ink) {
    if (pictures_.size() >= kMostPictures || ink.isNull()) return std::nullopt;
    pictures_.push_back(Kept{ink.standardized(), kx::Rect::null(), 0, false});
    return pictures_.size() - 1;
}

void EchoPictures::shown(const kx::Rect& box) {
    if (box.isNull() || !std::isfinite(box.minX()) || !std::isfinite(box.maxX()) || !std::isfinite(box.minY()) ||
        !std::isfinite(box.maxY()))
        return;
    const kx::Rect text = box.standardized();
    for (Kept& k : pictures_) {
        if (!k.ink.intersects(text)) continue;
        k.text = k.text.unionWith(text);
        k.type = std::max(k.type, text.height());
        k.covered = true;
    }
}

std::vector<std::size_t> EchoPictures::echoes() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        const Kept& k = pictures_[i];
        if (!k.covered || !(k.type > 0)) continue;
        const double grow = kAroundTheType * k.type;
        if (!k.text.insetBy(-grow, -grow).contains(k.ink)) continue;
        if (k.ink.height() > kOneLine * k.type) continue;
        const kx::Rect along = k.text.intersection(k.ink);
        if (along.isNull() || along.width() < kAlongTheInk * k.ink.width()) continue;
        out.push_back(i);
    }
    return out;
}

}  // namespace kx
