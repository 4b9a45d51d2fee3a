#include "pdf/state/KXPDFSoftMask.h"

#include <algorithm>
#include <cmath>
#include <utility>

KXPDFSoftMask::KXPDFSoftMask(kx::ImageRef coverage, const kx::AffineTransform& pageToPixels, double outside)
    : coverage_(std::move(coverage)), pageToPixels_(pageToPixels), outside_(std::clamp(outside, 0.0, 1.0)) {
    if (coverage_ && (coverage_->format != kx::PixelFormat::Gray8 || !coverage_->isValid())) coverage_.reset();
}

KXPDFSoftMask::KXPDFSoftMask(Drawing draw, const kx::Rect& extent, double outside)
    : pageToPixels_(kx::AffineTransform::identity()),
      outside_(std::clamp(outside, 0.0, 1.0)),
      draw_(std::move(draw)),
      extent_(extent.standardized()) {}

void KXPDFSoftMask::take(const KXPDFSoftMask& drawn) const {
    coverage_ = drawn.coverage_;
    pageToPixels_ = drawn.pageToPixels_;
    outside_ = drawn.outside_;
}

void KXPDFSoftMask::drawOver(const kx::Rect& pageArea) const {
    if (!draw_) return;
    const kx::Rect asked = pageArea.standardized();
    if (asked.isNull() || !std::isfinite(asked.minX()) || !std::isfinite(asked.minY()) ||
        !std::isfinite(asked.maxX()) || !std::isfinite(asked.maxY()))
        return;
    // A little beyond the area, so that the points a reading weighs at its edges are drawn too.
    const double margin = 2 + 0.02 * std::max(asked.width(), asked.height());
    const kx::Rect wanted = asked.insetBy(-margin, -margin).intersection(extent_);
    if (wanted.isNull() || !(wanted.width() > 0) || !(wanted.height() > 0)) return;
    if (drawings_ > 0 && drawnArea_.contains(wanted)) return;
    // The first paint draws its own area; a second one elsewhere both areas; the next the whole.
    const kx::Rect area = drawings_ == 0 ? wanted : drawings_ == 1 ? drawnArea_.unionWith(wanted) : extent_;
    ++drawings_;
    std::shared_ptr<const KXPDFSoftMask> drawn = draw_(area);
    if (!drawn) {
        // Not drawn: the mask is left out, and lets all show.
        coverage_.reset();
        outside_ = 1;
        draw_ = nullptr;
        return;
    }
    take(*drawn);
    drawnArea_ = area;
    if (area == extent_) draw_ = nullptr;
}

double KXPDFSoftMask::coverageAt(kx::Point page) const {
    if (draw_) drawOver(kx::Rect(page.x, page.y, 0, 0));
    if (!coverage_) return outside_;
    const kx::Point p = pageToPixels_.apply(page);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return outside_;
    const int w = coverage_->width, h = coverage_->height;
    if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return outside_;
    // Between the centres of the four nearest pixels; at the edges the edge pixels stand for the
    // rest of their half pixel.
    const double fx = std::clamp(p.x - 0.5, 0.0, w - 1.0), fy = std::clamp(p.y - 0.5, 0.0, h - 1.0);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const double tx = fx - x0, ty = fy - y0;
    const auto at = [&](int x, int y) { return coverage_->row(y)[x] / 255.0; };
    const double top = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
    const double bottom = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
    return top * (1 - ty) + bottom * ty;
}

KXPDFSoftMask::Over KXPDFSoftMask::over(const kx::Rect& pageArea) const {
    drawOver(pageArea);
    const Over beyond = outside_ >= 1.0 ? Over::ShowsAll : outside_ <= 0.0 ? Over::HidesAll : Over::Varies;
    if (!coverage_) return beyond;
    const kx::Rect area = pageToPixels_.apply(pageArea.standardized()).standardized();
    if (area.isNull() || !std::isfinite(area.minX()) || !std::isfinite(area.minY()) || !std::isfinite(area.maxX()) ||
        !std::isfinite(area.maxY()))
        return Over::Varies;
    const int w = coverage_->width, h = coverage_->height;
    // The pixels the area touches, with the one beside each edge that a weighed reading looks at.
    const double x0 = std::floor(area.minX() - 1), y0 = std::floor(area.minY() - 1);
    const double x1 = std::ceil(area.maxX() + 1), y1 = std::ceil(area.maxY() + 1);
    bool shows = true, hides = true;
    // The part of the area beyond the drawing takes what the mask gives there.
    if (x0 < 0 || y0 < 0 || x1 > w || y1 > h) {
        shows = beyond == Over::ShowsAll;
        hides = beyond == Over::HidesAll;
    }
    const int cx0 = static_cast<int>(std::clamp(x0, 0.0, double(w))), cx1 = static_cast<int>(std::clamp(x1, 0.0, double(w)));
    const int cy0 = static_cast<int>(std::clamp(y0, 0.0, double(h))), cy1 = static_cast<int>(std::clamp(y1, 0.0, double(h)));
    for (int y = cy0; y < cy1 && (shows || hides); ++y) {
        const std::uint8_t* row = coverage_->row(y);
        for (int x = cx0; x < cx1 && (shows || hides); ++x) {
            shows = shows && row[x] == 255;
            hides = hides && row[x] == 0;
        }
    }
    return shows ? Over::ShowsAll : hides ? Over::HidesAll : Over::Varies;
}
