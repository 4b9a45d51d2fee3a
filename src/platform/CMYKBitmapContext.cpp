/*
 * Fills paths into a CMYK8 pixel buffer. Each fill is first rendered by cairo into a one-channel
 * coverage mask, then the current inks are mixed into every covered pixel in proportion to that
 * coverage. create makes the cairo surface and the zeroed buffer together. The transform and fill
 * colour are kept between calls for fillPath to read, and makeImage takes a snapshot of the
 * buffer.
 */
#include "platform/CMYKBitmapContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace kx {

// The share of each pixel a shape covers, scan converted by cairo into a one-channel bitmap the
// size of the context (cairo draws into RGB and alpha surfaces only, so the inks are mixed here).
struct CMYKBitmapContext::Coverage {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    ~Coverage() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
    }
};

CMYKBitmapContext::CMYKBitmapContext(int width, int height, std::unique_ptr<Coverage> coverage)
    : width_(width), height_(height), coverage_(std::move(coverage)) {}

CMYKBitmapContext::~CMYKBitmapContext() = default;

std::unique_ptr<CMYKBitmapContext> CMYKBitmapContext::create(std::int64_t width, std::int64_t height) {
    if (!isBitmapSizeAllowed(width, height)) return nullptr;
    auto coverage = std::make_unique<Coverage>();
    coverage->surface = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(width), static_cast<int>(height));
    // cairo reports a failed surface through its status rather than a null pointer, so the status
    // is checked; returning here lets the Coverage destructor free what was made.
    if (cairo_surface_status(coverage->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    coverage->cr = cairo_create(coverage->surface);
    if (cairo_status(coverage->cr) != CAIRO_STATUS_SUCCESS) return nullptr;
    std::unique_ptr<CMYKBitmapContext> context(
        new CMYKBitmapContext(static_cast<int>(width), static_cast<int>(height), std::move(coverage)));
    try {
        // All bytes start at 0, so every ink is none; an allocation failure returns nullptr and
        // the unique_ptr frees the context.
        context->pixels_.assign(context->bytesPerRow() * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return context;
}

void CMYKBitmapContext::concatCTM(const AffineTransform& t) { ctm_ = t.concat(ctm_); }

void CMYKBitmapContext::setFillColor(double cyan, double magenta, double yellow, double black) {
    const double inks[4] = {cyan, magenta, yellow, black};
    for (int i = 0; i < 4; ++i)
        ink_[i] = std::isnan(inks[i]) ? 0 : static_cast<std::uint8_t>(std::lround(std::clamp(inks[i], 0.0, 1.0) * 255));
}

void CMYKBitmapContext::fillRect(const Rect& rect) {
    Path path;
    path.addRect(rect);
    fillPath(path);
}

void CMYKBitmapContext::fillPath(const Path& path, FillRule rule) {
    // User space is y-up; cairo's rows run down from the top.
    const AffineTransform toDevice = ctm_.concat(AffineTransform{1, 0, 0, -1, 0, static_cast<double>(height_)});
    const std::vector<std::vector<Point>> polygons = path.transformed(toDevice).flattened();
    // A single non-finite point abandons the whole fill before cairo is touched, leaving mask and
    // pixels unchanged.
    for (const auto& polygon : polygons)
        for (const Point& p : polygon)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;

    cairo_t* cr = coverage_->cr;
    // The mask is cleared of the previous fill; save and restore keep CLEAR from staying the
    // operator of the fill below.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    for (const auto& polygon : polygons) {
        if (polygon.empty()) continue;
        cairo_move_to(cr, polygon.front().x, polygon.front().y);
        for (size_t i = 1; i < polygon.size(); ++i) cairo_line_to(cr, polygon[i].x, polygon[i].y);
        cairo_close_path(cr);
    }
    cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    // Flushed so the bytes read directly below hold the finished fill.
    cairo_surface_flush(coverage_->surface);

    const unsigned char* cover = cairo_image_surface_get_data(coverage_->surface);
    // cairo may pad rows, so mask rows are stepped by stride, not width.
    const int stride = cairo_image_surface_get_stride(coverage_->surface);
    for (int y = 0; y < height_; ++y) {
        const unsigned char* row = cover + static_cast<size_t>(y) * static_cast<size_t>(stride);
        std::uint8_t* out = pixels_.data() + static_cast<size_t>(y) * bytesPerRow();
        for (int x = 0; x < width_; ++x) {
            const int share = row[x];
            if (share == 0) continue;
            for (int i = 0; i < 4; ++i) {
                std::uint8_t& v = out[4 * x + i];
                // Rounded linear mix: from 0 toward ink 255 at share 128, (32640 + 127) / 255
                // gives 128; share 255 gives the ink exactly.
                v = static_cast<std::uint8_t>((v * (255 - share) + ink_[i] * share + 127) / 255);
            }
        }
    }
}

ImageRef CMYKBitmapContext::makeImage() const {
    // Copied so later fills leave the returned image unchanged.
    std::vector<std::uint8_t> copy = pixels_;
    return Image::withPixels(width_, height_, PixelFormat::CMYK8, std::move(copy));
}

}  // namespace kx
