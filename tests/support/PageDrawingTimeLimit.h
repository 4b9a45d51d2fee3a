#pragma once
// The time limit after which page drawing is abandoned, set for a test's own drawing while it lives.

#include <chrono>

#include "platform/pdf/PDFPageRenderer.h"

namespace kx::test {

// A user's conversion abandons a page whose drawing runs past a time limit; a test that draws a
// heavy page to compare with it, or to count what it shows, sets that limit to its own hang guard, so
// that a busy machine does not make it abandon the page.
class PageDrawingTimeLimit {
public:
    explicit PageDrawingTimeLimit(std::chrono::duration<double> limit) : previous_(pageDrawingTimeLimit()) {
        setPageDrawingTimeLimit(std::chrono::duration_cast<std::chrono::milliseconds>(limit));
    }
    ~PageDrawingTimeLimit() { setPageDrawingTimeLimit(previous_); }
    PageDrawingTimeLimit(const PageDrawingTimeLimit&) = delete;
    PageDrawingTimeLimit& operator=(const PageDrawingTimeLimit&) = delete;

private:
    std::chrono::milliseconds previous_;
};

}  // namespace kx::test
