#pragma once
// Drawing a whole PDF page into a bitmap with MuPDF's renderer (the page-capture operation), whole
// or a band of rows at a time.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Geometry.h"
#include "platform/Image.h"

namespace kx {

class PDFPage;

// Draws the page (its content and the appearances of its annotations) through `transform`, which
// maps PDF user space onto a width x height bitmap whose origin is the bottom-left corner (y up), on
// a white background with anti-aliasing. The result is an opaque RGB bitmap; nullptr when the size is
// outside the bitmap budget (isBitmapSizeAllowed) or the page cannot be drawn: damaged beyond use,
// holding functions the renderer cannot evaluate safely (sample tables whose size overflows,
// calculator programs beyond the interpreter's size and nesting limits), or taking longer than its
// drawing time limit (unbounded work without a cycle, such as forms drawing forms many times over).
std::shared_ptr<Image> renderPDFPage(const PDFPage& page, const AffineTransform& transform, int width, int height);

// The same drawing for a bitmap of any size, handed over a band of rows at a time, top band first,
// so that a page image of a large sheet at a high resolution never lies whole in memory. A bitmap
// of up to four bands' bytes is drawn whole, exactly as renderPDFPage draws it; a larger one is
// recorded once (MuPDF's display list) and each band drawn from the record, which moves a few
// anti-aliased edge pixels by a level or so against a drawing in one piece.
class PDFPageBands {
public:
    // The rows of one band: `count` rows of three bytes a pixel (RGB), `stride` bytes apart. False
    // stops the drawing.
    using Rows = std::function<bool(const std::uint8_t* rows, std::size_t stride, int count)>;

    // `cancel` (by default the cancel of the work on the calling thread, kx::Cancel) stops the
    // drawing soon after it is set (why() then says so).
    PDFPageBands(const PDFPage& page, const AffineTransform& transform, int width, int height,
                 const std::atomic<bool>* cancel = nullptr);
    ~PDFPageBands();
    PDFPageBands(const PDFPageBands&) = delete;
    PDFPageBands& operator=(const PDFPageBands&) = delete;

    // Draws the page and hands over its rows, every row once, top to bottom. May be called again
    // for another pass over the same rows. False when the page could not be drawn (why() says why)
    // or `rows` stopped it.
    bool draw(const Rows& rows);
    // Why the page could not be drawn, in a few words ("drawing the page took longer than ...").
    const std::string& why() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The least time a page may take to draw, in processor time of the thread that draws it (a page
// waiting for a processor on a busy machine loses none of it); 30 seconds unless set (tests set it
// lower). A page gets
// more for its work: a microsecond for each pixel of its bitmap and 250 microseconds for each
// operator of its content and forms (ten minutes at most for these), so that a sheet at a high
// resolution or a page of hundreds of thousands of marks has the time it needs, while work that its
// content does not explain (forms drawing forms many times over) is still stopped.
void setPageDrawingTimeLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds pageDrawingTimeLimit();

// The most bytes of a band of PDFPageBands (64 MiB unless set; tests set it lower to draw small
// pages in bands).
void setPageBandBytes(std::size_t bytes);
std::size_t pageBandBytes();

}  // namespace kx
