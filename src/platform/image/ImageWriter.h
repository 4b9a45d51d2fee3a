#pragma once
// Encoding a bitmap into an image file: PNG, JPEG, BMP, GIF, TIFF, TGA and JPEG 2000.
//
// Each format gets the pixels it can hold: PNG, TIFF, TGA and JPEG 2000 keep gray, colour and
// alpha as they are; JPEG, BMP and GIF have no alpha, so a translucent image is laid over white
// first. CMYK bitmaps are written as RGB except in TIFF, which keeps the separation. A PNG stores
// its wholly transparent pixels in the colour of the nearest pixel that shows (within a few pixels;
// farther ones in the average colour shown), so that a reader scaling it cannot darken its edges
// with the black a cleared bitmap holds; no pixel shows otherwise, and a PNG read back and written
// again keeps its bytes.
//
// A bitmap too large to hold whole (a page image of a large sheet at a high resolution) is written
// a band of rows at a time with ImageRowWriter: the same file, byte for byte, as writeImageFile
// writes for the same pixels. JPEG 2000 past kJPEG2000WholePixels is coded in tiles either way (the
// same pixels: the coding is lossless).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Image.h"
#include "platform/ImageFileType.h"

namespace kx {

// A JPEG 2000 image of more pixels than this is coded in tiles of kJPEG2000TileSide pixels a side,
// so that the encoder holds one row of tiles instead of the whole image (four bytes a sample).
inline constexpr std::int64_t kJPEG2000WholePixels = std::int64_t(1) << 24;
inline constexpr int kJPEG2000TileSide = 512;

struct ImageWriteOptions {
    // Resolution recorded in the file where the format has a place for it (PNG, JPEG, BMP, TIFF).
    double dpiX = 72;
    double dpiY = 72;
    // Lossy compression quality from 0 to 1 (JPEG only).
    float quality = 0.92f;
    // zlib level of the image data from 0 to 9, negative for zlib's default (PNG only).
    int deflateLevel = -1;
    // The most pixels of a JPEG 2000 image coded whole, as one tile; a larger one is coded in tiles.
    std::int64_t jpeg2000WholePixels = kJPEG2000WholePixels;
};

enum class ImageWriteStatus {
    Written,
    // The image is empty, outside the bitmap budget or too large for the format, or the type is
    // Unknown: nothing was written.
    CannotEncode,
    // The file could not be created or written; a partial file is removed.
    WriteFailed,
};

ImageWriteStatus writeImageFile(const Image& image, const std::string& path, ImageFileType type,
                                const ImageWriteOptions& options = {});

// Writes an opaque RGB image (three bytes a pixel) of a known size into a file a band of rows at a
// time, top rows first, holding no more than a row (a row of tiles for JPEG 2000) of its own.
// GIF takes the rows twice: its palette is chosen from every pixel, as for a whole image.
// The file is complete once the last pass has ended; a writer dropped before that removes it.
class ImageRowWriter {
public:
    // A writer for the file at `path`; nullptr, with the reason in `why` and the kind of failure in
    // `status`, when the format cannot hold an image of this size or the file cannot be created.
    static std::unique_ptr<ImageRowWriter> open(const std::string& path, ImageFileType type, int width, int height,
                                                const ImageWriteOptions& options, ImageWriteStatus* status,
                                                std::string* why);
    ~ImageRowWriter();
    ImageRowWriter(const ImageRowWriter&) = delete;
    ImageRowWriter& operator=(const ImageRowWriter&) = delete;

    // How many times the rows are to be given, top to bottom each time.
    int passes() const;
    // The next `count` rows of the current pass, `stride` bytes apart. False once writing failed.
    bool writeRows(const std::uint8_t* rows, std::size_t stride, int count);
    // Ends the current pass when all its rows were given; the last one completes the file.
    bool endPass();
    // Why writing failed ("the file could not be written (No space left on device)").
    const std::string& why() const { return why_; }

    class Encoder;

private:
    ImageRowWriter() = default;
    std::string path_;
    std::unique_ptr<Encoder> encoder_;
    int height_ = 0;
    int pass_ = 0;
    int rowsGiven_ = 0;
    bool failed_ = false;
    bool complete_ = false;
    std::string why_;
};

}  // namespace kx
