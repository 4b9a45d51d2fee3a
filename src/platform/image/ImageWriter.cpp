#include "platform/image/ImageWriter.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/JPEGErrors_p.h"
#include "platform/Numeric.h"

namespace kx {

namespace {

// The pixels handed to an encoder: the image's own rows when the format takes them as they are,
// otherwise a converted copy. Rows are tightly packed, top row first.
struct PixelRows {
    int width = 0;
    int height = 0;
    int components = 0;  // 1 gray, 2 gray + alpha, 3 RGB, 4 RGBA
    const std::uint8_t* data = nullptr;
    std::vector<std::uint8_t> storage;

    size_t stride() const { return static_cast<size_t>(width) * static_cast<size_t>(components); }
    const std::uint8_t* row(int y) const { return data + static_cast<size_t>(y) * stride(); }
};

inline std::uint8_t overWhite(unsigned value, unsigned alpha) {
    return static_cast<std::uint8_t>((value * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

inline void cmykToRGB(const std::uint8_t* p, std::uint8_t* out) {
    unsigned k = 255u - p[3];
    for (int i = 0; i < 3; ++i) out[i] = static_cast<std::uint8_t>(((255u - p[i]) * k + 127u) / 255u);
}

PixelRows borrow(const Image& image, int components) {
    PixelRows px;
    px.width = image.width;
    px.height = image.height;
    px.components = components;
    px.data = image.pixels.data();
    return px;
}

PixelRows allocate(const Image& image, int components) {
    PixelRows px;
    px.width = image.width;
    px.height = image.height;
    px.components = components;
    px.storage.resize(px.stride() * static_cast<size_t>(image.height));
    px.data = px.storage.data();
    return px;
}

// Gray, colour and alpha as they are; CMYK becomes RGB.
PixelRows withAlpha(const Image& image) {
    if (image.format != PixelFormat::CMYK8) return borrow(image, bytesPerPixel(image.format));
    PixelRows px = allocate(image, 3);
    const std::uint8_t* s = image.pixels.data();
    std::uint8_t* d = px.storage.data();
    size_t n = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < n; ++i, s += 4, d += 3) cmykToRGB(s, d);
    return px;
}

// Gray with alpha as RGBA, for formats that have no gray-with-alpha layout.
PixelRows grayAlphaToRGBA(const Image& image) {
    PixelRows px = allocate(image, 4);
    const std::uint8_t* s = image.pixels.data();
    std::uint8_t* d = px.storage.data();
    size_t n = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < n; ++i, s += 2, d += 4) {
        d[0] = d[1] = d[2] = s[0];
        d[3] = s[1];
    }
    return px;
}

// No alpha: translucent pixels are laid over white. Gray stays gray when the format takes it.
PixelRows opaque(const Image& image, bool grayAllowed) {
    size_t n = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    const std::uint8_t* s = image.pixels.data();
    switch (image.format) {
        case PixelFormat::RGB8: return borrow(image, 3);
        case PixelFormat::Gray8: {
            if (grayAllowed) return borrow(image, 1);
            PixelRows px = allocate(image, 3);
            std::uint8_t* d = px.storage.data();
            for (size_t i = 0; i < n; ++i, d += 3) d[0] = d[1] = d[2] = s[i];
            return px;
        }
        case PixelFormat::GrayAlpha8: {
            PixelRows px = allocate(image, grayAllowed ? 1 : 3);
            std::uint8_t* d = px.storage.data();
            for (size_t i = 0; i < n; ++i, s += 2) {
                std::uint8_t g = overWhite(s[0], s[1]);
                if (grayAllowed) {
                    *d++ = g;
                } else {
                    d[0] = d[1] = d[2] = g;
                    d += 3;
                }
            }
            return px;
        }
        case PixelFormat::RGBA8: {
            PixelRows px = allocate(image, 3);
            std::uint8_t* d = px.storage.data();
            for (size_t i = 0; i < n; ++i, s += 4, d += 3) {
                d[0] = overWhite(s[0], s[3]);
                d[1] = overWhite(s[1], s[3]);
                d[2] = overWhite(s[2], s[3]);
            }
            return px;
        }
        case PixelFormat::CMYK8: {
            PixelRows px = allocate(image, 3);
            std::uint8_t* d = px.storage.data();
            for (size_t i = 0; i < n; ++i, s += 4, d += 3) cmykToRGB(s, d);
            return px;
        }
    }
    return {};
}

// ---- Wholly transparent pixels ---------------------------------------------------------------
//
// A reader that scales a picture without premultiplying its alpha (office programs do) mixes the
// colour a transparent pixel stores into the visible edge beside it: the black a cleared bitmap
// holds drew faint grey rims and corners. The rows handed to the PNG encoder give each wholly
// transparent pixel the colour of the nearest pixel whose colour can be trusted (an alpha of
// kTrustedAlpha, or half the picture's strongest alpha if less: an almost transparent pixel's
// colour is a rounding of a little paint); alpha stays 0, so no pixel shows otherwise. Pixels
// farther than kBleedReach from any such pixel take their average colour. The colour comes from
// the pixels that show alone: a picture read back from its file is written again byte for byte.
//
// The rows are filled a band at a time, in a buffer of the band's rows alone, never in a copy of
// the whole picture (which may be as large as a page at 600 dpi). Distances are taken over the
// band and kBleedReach rows above and below it, in steps of 2 across and 3 along a diagonal, one
// pass forwards and one backwards: within kBleedReach pixels the nearest pixel is the same as it
// would be for the whole picture.

constexpr int kBleedReach = 8;
constexpr int kBleedBandRows = 64;
constexpr int kTrustedAlpha = 32;

class ClearPixelFill {
public:
    // Fills nothing (active() is false) unless `wanted`, or where the rows have no alpha, no wholly
    // transparent pixel, or no pixel that shows.
    ClearPixelFill(const PixelRows& px, bool wanted) : px_(px) {
        n_ = px.components;
        if (!wanted || (n_ != 2 && n_ != 4)) return;
        const size_t count = static_cast<size_t>(px.width) * static_cast<size_t>(px.height);
        bool clear = false;
        int strongest = 0;
        for (size_t i = 0; i < count; ++i) {
            const int alpha = px.data[i * n_ + n_ - 1];
            clear = clear || alpha == 0;
            strongest = std::max(strongest, alpha);
        }
        if (!clear || strongest == 0) return;
        trusted_ = std::max(1, std::min(kTrustedAlpha, (strongest + 1) / 2));
        std::array<std::uint64_t, 3> sum{};
        std::uint64_t sources = 0;
        for (size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = px.data + i * n_;
            if (p[n_ - 1] < trusted_) continue;
            ++sources;
            for (int c = 0; c < n_ - 1; ++c) sum[c] += p[c];
        }
        for (int c = 0; c < n_ - 1; ++c) average_[c] = static_cast<std::uint8_t>((sum[c] + sources / 2) / sources);
        active_ = true;
    }

    bool active() const { return active_; }

    // The rows [y, y + count) with their wholly transparent pixels filled, count at most
    // kBleedBandRows; the buffer is reused by the next call.
    const std::uint8_t* rows(int y, int count) {
        const int w = px_.width, n = n_;
        const int top = std::max(0, y - kBleedReach), bottom = std::min(px_.height, y + count + kBleedReach);
        const size_t held = static_cast<size_t>(bottom - top) * static_cast<size_t>(w);
        const std::uint8_t* window = px_.row(top);
        distance_.resize(held);
        lender_.resize(held);
        for (size_t i = 0; i < held; ++i) {
            distance_[i] = window[i * n + n - 1] >= trusted_ ? 0 : kFar;
            lender_[i] = static_cast<std::uint32_t>(i);
        }
        // Each step may lend a nearer pixel: the left, upper-left, upper and upper-right neighbours
        // forwards, the mirror of them backwards.
        const auto lend = [&](size_t i, size_t j, int step) {
            if (distance_[j] + step < distance_[i]) {
                distance_[i] = static_cast<std::uint16_t>(distance_[j] + step);
                lender_[i] = lender_[j];
            }
        };
        const size_t ws = static_cast<size_t>(w), rowsHeld = static_cast<size_t>(bottom - top);
        for (size_t r = 0, i = 0; r < rowsHeld; ++r)
            for (size_t x = 0; x < ws; ++x, ++i) {
                if (distance_[i] == 0) continue;
                if (x > 0) lend(i, i - 1, 2);
                if (r == 0) continue;
                if (x > 0) lend(i, i - ws - 1, 3);
                lend(i, i - ws, 2);
                if (x + 1 < ws) lend(i, i - ws + 1, 3);
            }
        for (size_t r = rowsHeld, i = held; r-- > 0;)
            for (size_t x = ws; x-- > 0;) {
                --i;
                if (distance_[i] == 0) continue;
                if (x + 1 < ws) lend(i, i + 1, 2);
                if (r + 1 == rowsHeld) continue;
                if (x + 1 < ws) lend(i, i + ws + 1, 3);
                lend(i, i + ws, 2);
                if (x > 0) lend(i, i + ws - 1, 3);
            }
        // Only the band's own rows are handed on; pixels out of reach take the average.
        const size_t first = static_cast<size_t>(y - top) * ws, pixels = static_cast<size_t>(count) * ws;
        band_.assign(window + first * n, window + (first + pixels) * n);
        for (size_t k = 0; k < pixels; ++k) {
            std::uint8_t* out = band_.data() + k * n;
            if (out[n - 1] != 0) continue;
            const size_t i = first + k;
            const std::uint8_t* colour = distance_[i] <= 2 * kBleedReach ? window + lender_[i] * n : average_.data();
            for (int c = 0; c < n - 1; ++c) out[c] = colour[c];
        }
        return band_.data();
    }

private:
    static constexpr std::uint16_t kFar = 0xFFFF;
    const PixelRows& px_;
    int n_ = 0;
    int trusted_ = 1;
    bool active_ = false;
    std::array<std::uint8_t, 3> average_{};
    std::vector<std::uint8_t> band_;
    std::vector<std::uint16_t> distance_;
    std::vector<std::uint32_t> lender_;
};

// Resolution in dots per inch as pixels per metre (PNG, BMP).
std::uint32_t pixelsPerMetre(double dpi) {
    return std::clamp<std::uint32_t>(toInt<std::uint32_t>(std::round(finiteOr(dpi, 72.0) / 0.0254)), 1u, 0x7FFFFFFFu);
}

// What went wrong with the file itself, in a user's words.
std::string fileTrouble(int error) { return std::string("the file could not be written (") + std::strerror(error) + ")"; }

}  // namespace

// ---- Encoders ---------------------------------------------------------------------------------
//
// An encoder takes the rows of its image top to bottom, once per pass, and completes its file when
// the last pass ends. Errors are kept in `why`; after one, the encoder takes nothing more.

class ImageRowWriter::Encoder {
public:
    virtual ~Encoder() = default;
    virtual int passes() const { return 1; }
    virtual bool rows(int pass, const std::uint8_t* data, std::size_t stride, int count) = 0;
    virtual bool endPass(int pass) = 0;
    std::string why;
};

namespace {

using Encoder = ImageRowWriter::Encoder;

// The layout of the rows an encoder takes: the bitmap's pixel format, and for PNG the bit depth
// (1: rows packed eight pixels to a byte, 1 for white).
struct RowLayout {
    PixelFormat format = PixelFormat::RGB8;
    int bitDepth = 8;
    int components() const { return bytesPerPixel(format); }
};

// An encoder that writes through a stdio file it opened; the file is closed (and its closing
// checked) when the last pass ends.
class FileEncoder : public Encoder {
public:
    ~FileEncoder() override {
        if (file_) std::fclose(file_);
    }
    bool opened(const std::string& path) {
        file_ = openFileForWriting(path);
        if (!file_) why = fileTrouble(errno);
        return file_ != nullptr;
    }

protected:
    bool close() {
        FILE* file = file_;
        file_ = nullptr;
        if (std::fclose(file) == 0) return true;
        return fail(errno);
    }
    bool fail(int error) {
        if (why.empty()) why = fileTrouble(error);
        return false;
    }
    bool put(const void* data, std::size_t size) {
        return std::fwrite(data, 1, size, file_) == size || fail(errno);
    }
    FILE* file_ = nullptr;
};

// ---- PNG ------------------------------------------------------------------------------------

void pngError(png_structp png, png_const_charp message) {
    if (auto* why = static_cast<std::string*>(png_get_error_ptr(png)); why && why->empty())
        *why = std::string("the PNG encoder failed (") + message + ")";
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// Eight bytes of a row as one word (byte 0 lowest).
inline std::uint64_t loadEight(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// True when every pixel of a gray image is black or white (scans, stencils and masks mostly are).
bool isBlackAndWhite(const PixelRows& px) {
    if (px.components != 1) return false;
    const size_t stride = px.stride();
    for (int y = 0; y < px.height; ++y) {
        const std::uint8_t* p = px.row(y);
        // Eight bytes at a time: each byte must equal its own top bit spread over the byte.
        std::uint64_t other = 0;
        size_t x = 0;
        for (; x + 8 <= stride; x += 8) {
            std::uint64_t w = loadEight(p + x);
            other |= w ^ (((w & kHighBits) >> 7) * 0xFFu);
        }
        // 0 and 255 step to 1 and 0; every other level to 2 or more.
        for (; x < stride; ++x) other |= static_cast<std::uint8_t>(p[x] + 1u) >> 1;
        if (other) return false;
    }
    return true;
}

// The rows of a black-and-white gray image at one bit a pixel (1 for white), as a PNG of bit
// depth 1 holds them: the same pixels in an eighth of the bytes to deflate.
std::vector<std::uint8_t> packedBits(const PixelRows& px, size_t packedStride) {
    std::vector<std::uint8_t> packed(packedStride * static_cast<size_t>(px.height), 0);
    const size_t width = static_cast<size_t>(px.width);
    for (int y = 0; y < px.height; ++y) {
        const std::uint8_t* src = px.row(y);
        std::uint8_t* dst = packed.data() + static_cast<size_t>(y) * packedStride;
        size_t x = 0;
        // The top bits of eight bytes gathered into one, the first byte's bit highest: the
        // multiplier moves the bit of byte k (at 8k after the shift) to bit 63 - k, and no two
        // of its partial products meet on one bit, so nothing carries.
        for (; x + 8 <= width; x += 8, src += 8)
            *dst++ = static_cast<std::uint8_t>((((loadEight(src) & kHighBits) >> 7) * 0x8040201008040201u) >> 56);
        for (size_t k = 0; x < width; ++x, ++k)
            if (*src++) *dst |= static_cast<std::uint8_t>(0x80u >> k);
    }
    return packed;
}

// libpng's errors jump back to the setjmp of the call that reached the library; nothing between
// them has a destructor.
class PNGEncoder : public FileEncoder {
public:
    ~PNGEncoder() override {
        if (png_) png_destroy_write_struct(&png_, &info_);
    }
    bool start(int width, int height, RowLayout layout, const ImageWriteOptions& options) {
        static const int colorTypes[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                         PNG_COLOR_TYPE_RGB_ALPHA};
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, pngError, pngWarning);
        if (!png_) return false;
        info_ = png_create_info_struct(png_);
        if (!info_) return false;
        if (setjmp(png_jmpbuf(png_))) return false;
        png_init_io(png_, file_);
        png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), layout.bitDepth,
                     colorTypes[layout.components()], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_pHYs(png_, info_, pixelsPerMetre(options.dpiX), pixelsPerMetre(options.dpiY), PNG_RESOLUTION_METER);
        // Page images are large and mostly flat: unfiltered rows leave long runs of equal bytes that
        // deflate matches well, smaller and faster than trying every filter on every row.
        png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        if (options.deflateLevel >= 0) png_set_compression_level(png_, std::min(options.deflateLevel, 9));
        png_write_info(png_, info_);
        return true;
    }
    bool rows(int, const std::uint8_t* data, std::size_t stride, int count) override {
        if (setjmp(png_jmpbuf(png_))) return false;
        for (int i = 0; i < count; ++i) png_write_row(png_, data + static_cast<std::size_t>(i) * stride);
        return true;
    }
    bool endPass(int) override {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_write_end(png_, info_);
        return close();
    }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// ---- JPEG -----------------------------------------------------------------------------------

class JPEGEncoder : public FileEncoder {
public:
    JPEGEncoder() { cinfo_.err = detail::jumpingJPEGErrors(err_); }
    ~JPEGEncoder() override {
        if (created_) jpeg_destroy_compress(&cinfo_);
    }
    bool start(int width, int height, RowLayout layout, const ImageWriteOptions& options) {
        if (setjmp(err_.jump)) return failed();
        jpeg_create_compress(&cinfo_);
        created_ = true;
        jpeg_stdio_dest(&cinfo_, file_);
        cinfo_.image_width = static_cast<JDIMENSION>(width);
        cinfo_.image_height = static_cast<JDIMENSION>(height);
        cinfo_.input_components = layout.components();
        cinfo_.in_color_space = layout.components() == 1 ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_set_defaults(&cinfo_);
        int quality = std::clamp(roundToInt<int>(finiteOr(options.quality, 0.92) * 100.0), 1, 100);
        jpeg_set_quality(&cinfo_, quality, TRUE);
        cinfo_.write_JFIF_header = TRUE;
        cinfo_.density_unit = 1;  // dots per inch
        cinfo_.X_density = static_cast<UINT16>(std::clamp(roundToInt<int>(finiteOr(options.dpiX, 72)), 1, 65535));
        cinfo_.Y_density = static_cast<UINT16>(std::clamp(roundToInt<int>(finiteOr(options.dpiY, 72)), 1, 65535));
        jpeg_start_compress(&cinfo_, TRUE);
        return true;
    }
    bool rows(int, const std::uint8_t* data, std::size_t stride, int count) override {
        if (setjmp(err_.jump)) return failed();
        for (int i = 0; i < count; ++i) {
            JSAMPROW row = const_cast<JSAMPROW>(data + static_cast<std::size_t>(i) * stride);
            jpeg_write_scanlines(&cinfo_, &row, 1);
        }
        return true;
    }
    bool endPass(int) override {
        if (setjmp(err_.jump)) return failed();
        jpeg_finish_compress(&cinfo_);
        return close();
    }

private:
    bool failed() {
        if (why.empty() && created_) {
            char message[JMSG_LENGTH_MAX] = {};
            (*cinfo_.err->format_message)(reinterpret_cast<j_common_ptr>(&cinfo_), message);
            why = std::string("the JPEG encoder failed (") + message + ")";
        }
        return false;
    }
    jpeg_compress_struct cinfo_{};
    detail::JPEGErrorJump err_{};
    bool created_ = false;
};

// ---- BMP ------------------------------------------------------------------------------------

void putLE16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void putLE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

constexpr std::uint64_t kBMPHeaderBytes = 54;

std::uint64_t bmpRowBytes(int width) { return (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t(3); }

// 24-bit BGR rows, bottom row first, each padded to four bytes. Rows arrive top first: each goes to
// its own place in the file.
class BMPEncoder : public FileEncoder {
public:
    bool start(int width, int height, const ImageWriteOptions& options) {
        width_ = width;
        height_ = height;
        rowBytes_ = bmpRowBytes(width);
        const std::uint64_t imageBytes = rowBytes_ * static_cast<std::uint64_t>(height);
        std::vector<std::uint8_t> header;
        header.reserve(kBMPHeaderBytes);
        header.push_back('B');
        header.push_back('M');
        putLE32(header, static_cast<std::uint32_t>(imageBytes + kBMPHeaderBytes));
        putLE32(header, 0);
        putLE32(header, static_cast<std::uint32_t>(kBMPHeaderBytes));
        putLE32(header, 40);
        putLE32(header, static_cast<std::uint32_t>(width));
        putLE32(header, static_cast<std::uint32_t>(height));
        putLE16(header, 1);
        putLE16(header, 24);
        putLE32(header, 0);  // no compression
        putLE32(header, static_cast<std::uint32_t>(imageBytes));
        putLE32(header, pixelsPerMetre(options.dpiX));
        putLE32(header, pixelsPerMetre(options.dpiY));
        putLE32(header, 0);
        putLE32(header, 0);
        line_.assign(rowBytes_, 0);
        return put(header.data(), header.size());
    }
    // The band's rows are written bottom first, so that they follow one another in the file.
    bool rows(int, const std::uint8_t* data, std::size_t stride, int count) override {
        const int bottom = next_ + count - 1;
        const auto offset = static_cast<off_t>(kBMPHeaderBytes + static_cast<std::uint64_t>(height_ - 1 - bottom) * rowBytes_);
        if (fseeko(file_, offset, SEEK_SET) != 0) return fail(errno);
        for (int i = count - 1; i >= 0; --i) {
            const std::uint8_t* s = data + static_cast<std::size_t>(i) * stride;
            std::uint8_t* d = line_.data();
            for (int x = 0; x < width_; ++x, s += 3, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
            if (!put(line_.data(), line_.size())) return false;
        }
        next_ += count;
        return true;
    }
    bool endPass(int) override { return close(); }

private:
    int width_ = 0, height_ = 0, next_ = 0;
    std::uint64_t rowBytes_ = 0;
    std::vector<std::uint8_t> line_;
};

// ---- TGA ------------------------------------------------------------------------------------

// Run-length encoded true colour (or gray), top row first. Packets stay within a row.
class TGAEncoder : public FileEncoder {
public:
    bool start(int width, int height, RowLayout layout) {
        width_ = width;
        n_ = layout.components();  // 1, 3 or 4
        out_.reserve(18);
        out_.push_back(0);                   // no image id
        out_.push_back(0);                   // no colour map
        out_.push_back(n_ == 1 ? 11 : 10);   // run-length gray / true colour
        for (int i = 0; i < 5; ++i) out_.push_back(0);
        putLE16(out_, 0);
        putLE16(out_, 0);
        putLE16(out_, static_cast<unsigned>(width));
        putLE16(out_, static_cast<unsigned>(height));
        out_.push_back(static_cast<std::uint8_t>(8 * n_));
        out_.push_back(static_cast<std::uint8_t>(0x20 | (n_ == 4 ? 8 : 0)));  // top-left origin, alpha bits
        return true;
    }
    bool rows(int, const std::uint8_t* data, std::size_t stride, int count) override {
        for (int i = 0; i < count; ++i) {
            row(data + static_cast<std::size_t>(i) * stride);
            if (out_.size() > (1u << 20) && !flush()) return false;
        }
        return true;
    }
    bool endPass(int) override { return flush() && close(); }

private:
    bool flush() {
        const bool ok = put(out_.data(), out_.size());
        out_.clear();
        return ok;
    }
    void emitPixel(const std::uint8_t* p) {
        if (n_ == 1) {
            out_.push_back(p[0]);
        } else {
            out_.push_back(p[2]);
            out_.push_back(p[1]);
            out_.push_back(p[0]);
            if (n_ == 4) out_.push_back(p[3]);
        }
    }
    bool same(const std::uint8_t* a, const std::uint8_t* b) const {
        return std::memcmp(a, b, static_cast<size_t>(n_)) == 0;
    }
    void row(const std::uint8_t* row) {
        const auto n = static_cast<size_t>(n_);
        int x = 0;
        while (x < width_) {
            const std::uint8_t* p = row + static_cast<size_t>(x) * n;
            int run = 1;
            while (x + run < width_ && run < 128 && same(p, p + static_cast<size_t>(run) * n)) ++run;
            if (run >= 2) {
                out_.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
                emitPixel(p);
                x += run;
                continue;
            }
            // A raw packet up to the next pair of equal pixels.
            int count = 1;
            while (x + count < width_ && count < 128) {
                const std::uint8_t* q = row + static_cast<size_t>(x + count) * n;
                if (x + count + 1 < width_ && same(q, q + n)) break;
                ++count;
            }
            out_.push_back(static_cast<std::uint8_t>(count - 1));
            for (int i = 0; i < count; ++i) emitPixel(p + static_cast<size_t>(i) * n);
            x += count;
        }
    }
    int width_ = 0;
    int n_ = 3;
    std::vector<std::uint8_t> out_;
};

// ---- GIF ------------------------------------------------------------------------------------

int gifOutput(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* file = static_cast<FILE*>(gif->UserData);
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(length), file));
}

// 256 colours chosen by median cut over the colours at five bits a channel, giflib's quantiser
// (GifQuantizeBuffer) step for step: its choice depends only on how many pixels have each colour,
// so the counts are gathered in a first pass over the rows and each pixel mapped in a second,
// without holding the image.
class GIFPalette {
public:
    static int colourOf(const std::uint8_t* p) { return ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3); }
    void count(const std::uint8_t* row, int width) {
        for (int x = 0; x < width; ++x, row += 3) ++counts_[static_cast<size_t>(colourOf(row))];
        total_ += static_cast<std::uint64_t>(width);
    }
    // Cuts the counted colours into at most 256 boxes; each box's colour is the mean of its
    // colours, and every colour maps to its box.
    void choose();
    std::uint8_t indexOf(const std::uint8_t* p) const { return index_[static_cast<size_t>(colourOf(p))]; }
    const std::array<GifColorType, 256>& colours() const { return colours_; }

private:
    static constexpr int kColours = 32768;
    std::vector<std::uint64_t> counts_ = std::vector<std::uint64_t>(kColours, 0);
    std::uint64_t total_ = 0;
    std::array<GifColorType, 256> colours_{};
    std::vector<std::uint8_t> index_ = std::vector<std::uint8_t>(kColours, 0);
};

void GIFPalette::choose() {
    auto channel = [](int colour, int c) { return c == 0 ? colour >> 10 : c == 1 ? (colour >> 5) & 31 : colour & 31; };
    // Boxes hold chains of colours (`next`); a box's bounds are in eight-bit units.
    struct Box {
        int min[3] = {0, 0, 0};
        int width[3] = {255, 255, 255};
        unsigned entries = 0;
        std::uint64_t count = 0;
        int first = -1;
    };
    std::vector<int> next(kColours, -1);
    std::vector<Box> boxes(256);
    int colour = 0;
    while (colour < kColours && counts_[static_cast<size_t>(colour)] == 0) ++colour;
    int last = std::min(colour, kColours - 1);
    boxes[0].first = last;
    unsigned entries = 1;
    while (++colour < kColours)
        if (counts_[static_cast<size_t>(colour)] > 0) {
            next[static_cast<size_t>(last)] = colour;
            last = colour;
            ++entries;
        }
    boxes[0].entries = entries;
    boxes[0].count = total_;

    unsigned size = 1;
    std::vector<int> sorted;
    while (size < boxes.size()) {
        // The box to cut: the widest side of a box of more than one colour, the first one found.
        int widest = -1, axis = 0;
        unsigned index = 0;
        for (unsigned b = 0; b < size; ++b)
            for (int c = 0; c < 3; ++c)
                if (boxes[b].width[c] > widest && boxes[b].entries > 1) {
                    widest = boxes[b].width[c];
                    index = b;
                    axis = c;
                }
        if (widest == -1) break;
        Box& box = boxes[index];
        // Its colours in order along that side (then the two others), cut where half its pixels
        // are passed.
        sorted.clear();
        for (int c = box.first; c != -1 && sorted.size() < box.entries; c = next[static_cast<size_t>(c)]) sorted.push_back(c);
        auto key = [&](int c) {
            return channel(c, axis) * 65536 + channel(c, (axis + 1) % 3) * 256 + channel(c, (axis + 2) % 3);
        };
        std::sort(sorted.begin(), sorted.end(), [&](int a, int b) { return key(a) < key(b); });
        for (size_t k = 0; k + 1 < sorted.size(); ++k) next[static_cast<size_t>(sorted[k])] = sorted[k + 1];
        next[static_cast<size_t>(sorted.back())] = -1;
        box.first = sorted[0];
        int cut = sorted[0];
        auto countOf = [&](int c) { return static_cast<std::int64_t>(counts_[static_cast<size_t>(c)]); };
        std::int64_t left = static_cast<std::int64_t>(box.count / 2) - countOf(cut);
        unsigned firstEntries = 1;
        std::uint64_t firstCount = counts_[static_cast<size_t>(cut)];
        for (int after = next[static_cast<size_t>(cut)];
             after != -1 && (left -= countOf(after)) >= 0 && next[static_cast<size_t>(after)] != -1;
             after = next[static_cast<size_t>(cut)]) {
            cut = after;
            ++firstEntries;
            firstCount += counts_[static_cast<size_t>(cut)];
        }
        const int firstMax = channel(cut, axis) << 3;
        const int secondMin = channel(next[static_cast<size_t>(cut)], axis) << 3;
        // The second half becomes a new box. (giflib gives the new box the pixel count of the
        // first half; kept, since that count only steers later cuts.)
        Box& added = boxes[size];
        added.first = next[static_cast<size_t>(cut)];
        next[static_cast<size_t>(cut)] = -1;
        added.count = firstCount;
        box.count -= firstCount;
        added.entries = box.entries - firstEntries;
        box.entries = firstEntries;
        for (int c = 0; c < 3; ++c) {
            added.min[c] = box.min[c];
            added.width[c] = box.width[c];
        }
        added.width[axis] = added.min[axis] + added.width[axis] - secondMin;
        added.min[axis] = secondMin;
        box.width[axis] = firstMax - box.min[axis];
        ++size;
    }
    for (unsigned b = 0; b < size; ++b) {
        if (boxes[b].entries == 0) continue;
        long sum[3] = {0, 0, 0};
        for (int c = boxes[b].first; c != -1; c = next[static_cast<size_t>(c)]) {
            index_[static_cast<size_t>(c)] = static_cast<std::uint8_t>(b);
            for (int k = 0; k < 3; ++k) sum[k] += channel(c, k);
        }
        const long n = boxes[b].entries;
        colours_[b].Red = static_cast<GifByteType>((sum[0] << 3) / n);
        colours_[b].Green = static_cast<GifByteType>((sum[1] << 3) / n);
        colours_[b].Blue = static_cast<GifByteType>((sum[2] << 3) / n);
    }
}

// RGB rows; the first pass counts the colours, the second writes each pixel's palette index.
class GIFEncoder : public FileEncoder {
public:
    ~GIFEncoder() override {
        int error = 0;
        if (gif_) EGifCloseFile(gif_, &error);
        if (map_) GifFreeMapObject(map_);
    }
    bool start(int width, int height) {
        width_ = width;
        height_ = height;
        palette_ = std::make_unique<GIFPalette>();
        return true;
    }
    int passes() const override { return 2; }
    bool rows(int pass, const std::uint8_t* data, std::size_t stride, int count) override {
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* s = data + static_cast<std::size_t>(i) * stride;
            if (pass == 0) {
                palette_->count(s, width_);
                continue;
            }
            for (int x = 0; x < width_; ++x, s += 3) line_[static_cast<size_t>(x)] = palette_->indexOf(s);
            if (EGifPutLine(gif_, line_.data(), width_) != GIF_OK) return encoderFailed();
        }
        return true;
    }
    bool endPass(int pass) override {
        if (pass == 1) {
            GifFileType* gif = gif_;
            gif_ = nullptr;
            int error = 0;
            if (EGifCloseFile(gif, &error) != GIF_OK) return encoderFailed();
            return close();
        }
        palette_->choose();
        map_ = GifMakeMapObject(256, palette_->colours().data());
        if (!map_) return encoderFailed();
        int error = 0;
        gif_ = EGifOpen(file_, gifOutput, &error);
        if (!gif_ || EGifPutScreenDesc(gif_, width_, height_, 8, 0, map_) != GIF_OK ||
            EGifPutImageDesc(gif_, 0, 0, width_, height_, false, nullptr) != GIF_OK)
            return encoderFailed();
        line_.assign(static_cast<size_t>(width_), 0);
        return true;
    }

private:
    bool encoderFailed() {
        if (std::ferror(file_)) return fail(errno);
        if (why.empty()) why = "the GIF encoder failed";
        return false;
    }
    int width_ = 0, height_ = 0;
    std::unique_ptr<GIFPalette> palette_;
    ColorMapObject* map_ = nullptr;
    GifFileType* gif_ = nullptr;
    std::vector<GifByteType> line_;
};

// ---- TIFF -----------------------------------------------------------------------------------

int tiffMessage(TIFF*, void* why, const char*, const char* format, va_list args) {
    auto* text = static_cast<std::string*>(why);
    if (text && text->empty()) {
        char message[512];
        std::vsnprintf(message, sizeof message, format, args);
        *text = std::string("the TIFF encoder failed (") + message + ")";
    }
    return 1;
}

int tiffSilentHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Full colour (or gray, with alpha when the image has it; CMYK kept), LZW with horizontal
// differencing.
class TIFFEncoder : public Encoder {
public:
    ~TIFFEncoder() override {
        if (tif_) TIFFClose(tif_);
    }
    bool start(const std::string& path, int width, int height, PixelFormat format, const ImageWriteOptions& options) {
        const int samples = bytesPerPixel(format);
        uint16_t photometric = PHOTOMETRIC_RGB;
        if (format == PixelFormat::Gray8 || format == PixelFormat::GrayAlpha8) photometric = PHOTOMETRIC_MINISBLACK;
        if (format == PixelFormat::CMYK8) photometric = PHOTOMETRIC_SEPARATED;

        TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
        if (!opts) return false;
        TIFFOpenOptionsSetErrorHandlerExtR(opts, tiffMessage, &why);
        TIFFOpenOptionsSetWarningHandlerExtR(opts, tiffSilentHandler, nullptr);
        tif_ = TIFFOpenExt(path.c_str(), "w", opts);
        TIFFOpenOptionsFree(opts);
        opened_ = tif_ != nullptr;
        if (!tif_) {
            if (why.empty()) why = fileTrouble(errno);
            return false;
        }
        bool ok = TIFFSetField(tif_, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width)) &&
                  TIFFSetField(tif_, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height)) &&
                  TIFFSetField(tif_, TIFFTAG_BITSPERSAMPLE, 8) &&
                  TIFFSetField(tif_, TIFFTAG_SAMPLESPERPIXEL, samples) &&
                  TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, photometric) &&
                  TIFFSetField(tif_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
                  TIFFSetField(tif_, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
                  TIFFSetField(tif_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
                  TIFFSetField(tif_, TIFFTAG_XRESOLUTION, static_cast<float>(finiteOr(options.dpiX, 72))) &&
                  TIFFSetField(tif_, TIFFTAG_YRESOLUTION, static_cast<float>(finiteOr(options.dpiY, 72))) &&
                  TIFFSetField(tif_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
                  TIFFSetField(tif_, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif_, 0));
        if (ok && hasAlpha(format)) {
            uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            ok = TIFFSetField(tif_, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        if (ok && format == PixelFormat::CMYK8) ok = TIFFSetField(tif_, TIFFTAG_INKSET, INKSET_CMYK);
        line_.resize(static_cast<size_t>(width) * static_cast<size_t>(samples));
        return ok;
    }
    bool rows(int, const std::uint8_t* data, std::size_t stride, int count) override {
        // The predictor may work in place, so each row goes through a scratch copy.
        for (int i = 0; i < count; ++i, ++next_) {
            std::memcpy(line_.data(), data + static_cast<std::size_t>(i) * stride, line_.size());
            if (TIFFWriteScanline(tif_, line_.data(), next_, 0) != 1) return false;
        }
        return true;
    }
    bool endPass(int) override {
        const bool ok = TIFFFlush(tif_) == 1;
        TIFFClose(tif_);
        tif_ = nullptr;
        return ok;
    }

    bool opened() const { return opened_; }

private:
    TIFF* tif_ = nullptr;
    bool opened_ = false;
    std::vector<std::uint8_t> line_;
    uint32_t next_ = 0;
};

// ---- JPEG 2000 ------------------------------------------------------------------------------

void opjSilent(const char*, void*) {}

void opjError(const char* message, void* why) {
    auto* text = static_cast<std::string*>(why);
    if (text && text->empty()) {
        std::string line = message;
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
        *text = "the JPEG 2000 encoder failed (" + line + ")";
    }
}

// Lossless (reversible) JPEG 2000 in a JP2 container: the codec's defaults, no resolution box. An
// image of up to ImageWriteOptions::jpeg2000WholePixels is coded whole, as one tile; a larger one in
// tiles of kJPEG2000TileSide, each row of tiles coded as soon as its rows have arrived.
class JP2Encoder : public Encoder {
public:
    ~JP2Encoder() override {
        if (stream_) opj_stream_destroy(stream_);
        if (codec_) opj_destroy_codec(codec_);
        if (image_) opj_image_destroy(image_);
    }
    bool start(const std::string& path, int width, int height, int components, std::int64_t wholePixels) {
        width_ = width;
        height_ = height;
        n_ = components;
        tiled_ = static_cast<std::int64_t>(width) * height > wholePixels;
        std::vector<opj_image_cmptparm_t> params(static_cast<size_t>(n_));
        for (auto& c : params) {
            std::memset(&c, 0, sizeof c);
            c.dx = c.dy = 1;
            c.w = static_cast<OPJ_UINT32>(width);
            c.h = static_cast<OPJ_UINT32>(height);
            c.prec = 8;
            c.sgnd = 0;
        }
        OPJ_COLOR_SPACE space = n_ <= 2 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB;
        image_ = tiled_ ? opj_image_tile_create(static_cast<OPJ_UINT32>(n_), params.data(), space)
                        : opj_image_create(static_cast<OPJ_UINT32>(n_), params.data(), space);
        if (!image_) return false;
        image_->x0 = image_->y0 = 0;
        image_->x1 = static_cast<OPJ_UINT32>(width);
        image_->y1 = static_cast<OPJ_UINT32>(height);
        if (n_ == 2 || n_ == 4) image_->comps[n_ - 1].alpha = 1;

        opj_cparameters_t cp;
        opj_set_default_encoder_parameters(&cp);
        cp.tcp_numlayers = 1;
        cp.tcp_rates[0] = 0;  // lossless
        cp.cp_disto_alloc = 1;
        cp.tcp_mct = n_ >= 3 ? 1 : 0;
        if (tiled_) {
            cp.tile_size_on = OPJ_TRUE;
            cp.cp_tx0 = cp.cp_ty0 = 0;
            cp.cp_tdx = cp.cp_tdy = kJPEG2000TileSide;
        }
        // Every resolution level halves the image; small images have fewer levels.
        int shortSide = std::min({width, height, tiled_ ? kJPEG2000TileSide : width});
        while (cp.numresolution > 1 && (1 << (cp.numresolution - 1)) > shortSide) --cp.numresolution;

        codec_ = opj_create_compress(OPJ_CODEC_JP2);
        if (!codec_) return false;
        opj_set_info_handler(codec_, opjSilent, nullptr);
        opj_set_warning_handler(codec_, opjSilent, nullptr);
        opj_set_error_handler(codec_, opjError, &why);
        if (!opj_setup_encoder(codec_, &cp, image_)) return false;
        // The file stream opens its file at once; a folder in the way or a missing folder stops here.
        stream_ = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
        if (!stream_) {
            if (why.empty()) why = fileTrouble(errno);
            return false;
        }
        opened_ = true;
        if (!tiled_) return true;
        if (!opj_start_compress(codec_, image_, stream_)) return false;
        band_.assign(static_cast<size_t>(width) * static_cast<size_t>(n_) *
                         static_cast<size_t>(std::min(height, kJPEG2000TileSide)),
                     0);
        tile_.resize(static_cast<size_t>(kJPEG2000TileSide) * kJPEG2000TileSide * static_cast<size_t>(n_));
        return true;
    }
    bool rows(int, const std::uint8_t* data, std::size_t stride, int count) override {
        const size_t rowBytes = static_cast<size_t>(width_) * static_cast<size_t>(n_);
        for (int i = 0; i < count; ++i, ++next_) {
            const std::uint8_t* s = data + static_cast<std::size_t>(i) * stride;
            if (!tiled_) {
                const size_t base = static_cast<size_t>(next_) * static_cast<size_t>(width_);
                for (int x = 0; x < width_; ++x)
                    for (int c = 0; c < n_; ++c) image_->comps[c].data[base + static_cast<size_t>(x)] = *s++;
                continue;
            }
            std::memcpy(band_.data() + static_cast<size_t>(next_ % kJPEG2000TileSide) * rowBytes, s, rowBytes);
            if ((next_ + 1) % kJPEG2000TileSide == 0 || next_ + 1 == height_) {
                if (!writeTileRow(next_ / kJPEG2000TileSide, next_ % kJPEG2000TileSide + 1)) return false;
            }
        }
        return true;
    }
    bool endPass(int) override {
        bool ok = tiled_ ? true
                         : opj_start_compress(codec_, image_, stream_) && opj_encode(codec_, stream_);
        ok = ok && opj_end_compress(codec_, stream_);
        opj_stream_destroy(stream_);  // closes the file
        stream_ = nullptr;
        return ok;
    }
    bool opened() const { return opened_; }

private:
    // The tiles of one row of tiles, `rows` high, each component's samples after the other's.
    bool writeTileRow(int tileRow, int rows) {
        const int across = (width_ + kJPEG2000TileSide - 1) / kJPEG2000TileSide;
        const size_t rowBytes = static_cast<size_t>(width_) * static_cast<size_t>(n_);
        for (int t = 0; t < across; ++t) {
            const int x0 = t * kJPEG2000TileSide;
            const int w = std::min(kJPEG2000TileSide, width_ - x0);
            std::uint8_t* d = tile_.data();
            for (int c = 0; c < n_; ++c)
                for (int y = 0; y < rows; ++y) {
                    const std::uint8_t* s = band_.data() + static_cast<size_t>(y) * rowBytes +
                                            static_cast<size_t>(x0) * static_cast<size_t>(n_) + static_cast<size_t>(c);
                    for (int x = 0; x < w; ++x, s += n_) *d++ = *s;
                }
            const auto size = static_cast<OPJ_UINT32>(d - tile_.data());
            if (!opj_write_tile(codec_, static_cast<OPJ_UINT32>(tileRow * across + t), tile_.data(), size, stream_))
                return false;
        }
        return true;
    }
    int width_ = 0, height_ = 0, n_ = 3, next_ = 0;
    bool tiled_ = false;
    bool opened_ = false;
    opj_image_t* image_ = nullptr;
    opj_codec_t* codec_ = nullptr;
    opj_stream_t* stream_ = nullptr;
    std::vector<std::uint8_t> band_, tile_;
};

// ---- Choosing an encoder --------------------------------------------------------------------

// Why the format cannot hold an image of this size, or nothing.
std::string sizeRefusal(ImageFileType type, int width, int height) {
    if (type == ImageFileType::JPEG && (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION))
        return kx::format("a JPEG image holds at most %ld pixels a side; this one is %d x %d",
                          static_cast<long>(JPEG_MAX_DIMENSION), width, height);
    if ((type == ImageFileType::GIF || type == ImageFileType::TGA) && (width > 65535 || height > 65535))
        return kx::format("a %s image holds at most 65535 pixels a side; this one is %d x %d",
                          type == ImageFileType::GIF ? "GIF" : "TGA", width, height);
    if (type == ImageFileType::BMP &&
        bmpRowBytes(width) * static_cast<std::uint64_t>(height) + kBMPHeaderBytes > 0xFFFFFFFFu)
        return kx::format("a BMP file holds at most 4 GB; %d x %d pixels take %.1f GB", width, height,
                          static_cast<double>(bmpRowBytes(width) * static_cast<std::uint64_t>(height)) / 1e9);
    return {};
}

// An encoder for the file with its beginning written, or nullptr (with the reason in `why` and
// whether the file was opened in `opened`).
std::unique_ptr<Encoder> makeEncoder(const std::string& path, ImageFileType type, int width, int height,
                                     RowLayout layout, const ImageWriteOptions& options, bool& opened,
                                     std::string& why) {
    opened = false;
    auto fileBased = [&](auto encoder, auto&& start) -> std::unique_ptr<Encoder> {
        if (!encoder->opened(path)) {
            why = encoder->why;
            return nullptr;
        }
        opened = true;
        if (start(*encoder)) return encoder;
        why = encoder->why.empty() ? "the image encoder could not start" : encoder->why;
        return nullptr;
    };
    switch (type) {
        case ImageFileType::PNG:
            return fileBased(std::make_unique<PNGEncoder>(),
                             [&](PNGEncoder& e) { return e.start(width, height, layout, options); });
        case ImageFileType::JPEG:
            return fileBased(std::make_unique<JPEGEncoder>(),
                             [&](JPEGEncoder& e) { return e.start(width, height, layout, options); });
        case ImageFileType::BMP:
            return fileBased(std::make_unique<BMPEncoder>(), [&](BMPEncoder& e) { return e.start(width, height, options); });
        case ImageFileType::TGA:
            return fileBased(std::make_unique<TGAEncoder>(), [&](TGAEncoder& e) { return e.start(width, height, layout); });
        case ImageFileType::GIF:
            return fileBased(std::make_unique<GIFEncoder>(), [&](GIFEncoder& e) { return e.start(width, height); });
        case ImageFileType::TIFF: {
            auto encoder = std::make_unique<TIFFEncoder>();
            const bool ok = encoder->start(path, width, height, layout.format, options);
            opened = encoder->opened();
            if (ok) return encoder;
            why = encoder->why.empty() ? "the TIFF encoder could not start" : encoder->why;
            return nullptr;
        }
        case ImageFileType::JPEG2000: {
            auto encoder = std::make_unique<JP2Encoder>();
            const bool ok = encoder->start(path, width, height, layout.components(), options.jpeg2000WholePixels);
            opened = encoder->opened();
            if (ok) return encoder;
            why = encoder->why.empty() ? "the JPEG 2000 encoder could not start" : encoder->why;
            return nullptr;
        }
        case ImageFileType::Unknown: break;
    }
    why = "no image type was chosen";
    return nullptr;
}

}  // namespace

ImageWriteStatus writeImageFile(const Image& image, const std::string& path, ImageFileType type,
                                const ImageWriteOptions& options) {
    if (!image.isValid() || path.empty() || type == ImageFileType::Unknown) return ImageWriteStatus::CannotEncode;
    if (!sizeRefusal(type, image.width, image.height).empty()) return ImageWriteStatus::CannotEncode;

    // Only a file that this call opened is removed after a failure; what was there before and could
    // not be opened stays as it was.
    if (fileExists(path) && !isRegularFile(path)) return ImageWriteStatus::WriteFailed;

    // The rows in a layout the format holds; TIFF takes the bitmap's own.
    PixelRows px;
    RowLayout layout;
    std::vector<std::uint8_t> packed;
    switch (type) {
        case ImageFileType::TIFF: px = borrow(image, bytesPerPixel(image.format)); break;
        case ImageFileType::PNG:
        case ImageFileType::JPEG2000: px = withAlpha(image); break;
        case ImageFileType::JPEG: px = opaque(image, true); break;
        case ImageFileType::TGA:
            px = image.format == PixelFormat::GrayAlpha8 ? grayAlphaToRGBA(image) : withAlpha(image);
            break;
        default: px = opaque(image, false); break;
    }
    static const PixelFormat kByComponents[] = {PixelFormat::RGB8, PixelFormat::Gray8, PixelFormat::GrayAlpha8,
                                                PixelFormat::RGB8, PixelFormat::RGBA8};
    layout.format = type == ImageFileType::TIFF ? image.format : kByComponents[px.components];
    const std::uint8_t* rows = px.data;
    std::size_t stride = px.stride();
    if (type == ImageFileType::PNG && isBlackAndWhite(px)) {
        stride = (static_cast<size_t>(px.width) + 7) / 8;
        packed = packedBits(px, stride);
        rows = packed.data();
        layout.bitDepth = 1;
    }

    bool opened = false;
    std::string why;
    std::unique_ptr<Encoder> encoder = makeEncoder(path, type, image.width, image.height, layout, options, opened, why);
    bool ok = encoder != nullptr;
    ClearPixelFill fill(px, type == ImageFileType::PNG);
    for (int pass = 0; ok && pass < encoder->passes(); ++pass) {
        if (fill.active())
            for (int y = 0; ok && y < image.height; y += kBleedBandRows) {
                const int count = std::min(kBleedBandRows, image.height - y);
                ok = encoder->rows(pass, fill.rows(y, count), stride, count);
            }
        else
            ok = encoder->rows(pass, rows, stride, image.height);
        ok = ok && encoder->endPass(pass);
    }
    encoder.reset();
    if (ok) return ImageWriteStatus::Written;
    if (opened && isRegularFile(path)) removeFile(path);
    return ImageWriteStatus::WriteFailed;
}

// ---- ImageRowWriter -------------------------------------------------------------------------

std::unique_ptr<ImageRowWriter> ImageRowWriter::open(const std::string& path, ImageFileType type, int width,
                                                     int height, const ImageWriteOptions& options,
                                                     ImageWriteStatus* status, std::string* why) {
    auto refuse = [&](ImageWriteStatus s, std::string reason) -> std::unique_ptr<ImageRowWriter> {
        if (status) *status = s;
        if (why) *why = std::move(reason);
        return nullptr;
    };
    if (width <= 0 || height <= 0 || path.empty() || type == ImageFileType::Unknown)
        return refuse(ImageWriteStatus::CannotEncode, "there is no image to write");
    if (std::string refusal = sizeRefusal(type, width, height); !refusal.empty())
        return refuse(ImageWriteStatus::CannotEncode, refusal);
    if (fileExists(path) && !isRegularFile(path))
        return refuse(ImageWriteStatus::WriteFailed, "something other than a file is in the way of the image");

    std::unique_ptr<ImageRowWriter> writer(new ImageRowWriter());
    bool opened = false;
    std::string reason;
    writer->encoder_ = makeEncoder(path, type, width, height, RowLayout{}, options, opened, reason);
    if (!writer->encoder_) {
        if (opened && isRegularFile(path)) removeFile(path);
        return refuse(ImageWriteStatus::WriteFailed, reason);
    }
    writer->path_ = path;
    writer->height_ = height;
    return writer;
}

ImageRowWriter::~ImageRowWriter() {
    encoder_.reset();
    if (!complete_ && isRegularFile(path_)) removeFile(path_);
}

int ImageRowWriter::passes() const { return encoder_->passes(); }

bool ImageRowWriter::writeRows(const std::uint8_t* rows, std::size_t stride, int count) {
    if (failed_ || complete_ || count < 0 || rowsGiven_ + count > height_) return false;
    if (!encoder_->rows(pass_, rows, stride, count)) {
        failed_ = true;
        why_ = encoder_->why.empty() ? "the image encoder failed" : encoder_->why;
        return false;
    }
    rowsGiven_ += count;
    return true;
}

bool ImageRowWriter::endPass() {
    if (failed_ || complete_ || rowsGiven_ != height_) return false;
    if (!encoder_->endPass(pass_)) {
        failed_ = true;
        why_ = encoder_->why.empty() ? "the image encoder failed" : encoder_->why;
        return false;
    }
    rowsGiven_ = 0;
    if (++pass_ == encoder_->passes()) complete_ = true;
    return true;
}

}  // namespace kx
