#pragma once
// A drawing context over a CMYK bitmap: four inks of 8 bits a pixel (cyan, magenta, yellow, black
// in this order), no alpha, rows of width x 4 bytes, every ink at 0 (bare paper) at the start.
// Shapes are filled with an amount of each ink; where a shape's edge covers part of a pixel, its
// inks are mixed with those under it by the share covered. User space starts y-up, (0, 0) at the
// bottom-left pixel corner and one unit a pixel, as in BitmapContext.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/BitmapContext.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Path.h"

namespace kx {

class CMYKBitmapContext {
public:
    // nullptr when the size fails isBitmapSizeAllowed or the pixels cannot be allocated.
    static std::unique_ptr<CMYKBitmapContext> create(std::int64_t width, std::int64_t height);
    ~CMYKBitmapContext();
    CMYKBitmapContext(const CMYKBitmapContext&) = delete;
    CMYKBitmapContext& operator=(const CMYKBitmapContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    size_t bytesPerRow() const { return static_cast<size_t>(width_) * 4; }
    // The pixels, top row first.
    const std::vector<std::uint8_t>& data() const { return pixels_; }

    // Current transform: user space to the y-up pixel space of the bitmap. A step given acts on
    // points before the existing transform.
    AffineTransform ctm() const { return ctm_; }
    void concatCTM(const AffineTransform& t);

    // Ink amounts from 0 (none) to 1 (full); values beyond are clamped, a value that is not a number
    // is no ink.
    void setFillColor(double cyan, double magenta, double yellow, double black);
    // Fills the path (in user space) with the fill colour. A path with a coordinate that is not a
    // finite number paints nothing.
    void fillPath(const Path& path, FillRule rule = FillRule::NonZero);
    void fillRect(const Rect& rect);

    // The bitmap as a CMYK8 image.
    ImageRef makeImage() const;

private:
    struct Coverage;
    CMYKBitmapContext(int width, int height, std::unique_ptr<Coverage> coverage);

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    AffineTransform ctm_;
    std::uint8_t ink_[4] = {0, 0, 0, 0};
    std::unique_ptr<Coverage> coverage_;
};

}  // namespace kx
