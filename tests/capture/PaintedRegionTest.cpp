// The area a path paints by its rule: whether it covers a rectangle whole (text under an opaque
// fill is hidden) and whether it meets one at all (text wholly outside its clip is not seen).

#include <gtest/gtest.h>

#include <cmath>

#include "capture/PaintedRegion.h"

namespace {

kx::Path rect(double x, double y, double w, double h) {
    kx::Path p;
    p.addRect(kx::Rect(x, y, w, h));
    return p;
}

kx::Path circle(double cx, double cy, double r) {
    kx::Path p;
    p.addEllipseInRect(kx::Rect(cx - r, cy - r, 2 * r, 2 * r));
    return p;
}

// A square ring: the outer square and the inner one, both drawn the same way round.
kx::Path ring() {
    kx::Path p = rect(0, 0, 100, 100);
    p.addPath(rect(30, 30, 40, 40));
    return p;
}

// A U: the square (0, 0, 100, 100) with a notch from (30, 30) to (70, 100) cut out of it.
kx::Path cup() {
    kx::Path p;
    p.moveTo({0, 0});
    p.lineTo({100, 0});
    p.lineTo({100, 100});
    p.lineTo({70, 100});
    p.lineTo({70, 30});
    p.lineTo({30, 30});
    p.lineTo({30, 100});
    p.lineTo({0, 100});
    p.closeSubpath();
    return p;
}

}  // namespace

TEST(PaintedRegion, CoversOnlyWhatLiesWhollyInside) {
    struct Case {
        const char* what;
        kx::Path path;
        bool evenOdd;
        kx::Rect box;
        bool covers, meets;
    };
    const Case cases[] = {
        {"a word inside a bar", rect(0, 0, 200, 20), false, {10, 4, 50, 12}, true, true},
        {"a word on the bar's edges", rect(0, 0, 200, 20), false, {0, 0, 200, 20}, true, true},
        {"a word reaching out of the bar", rect(0, 0, 200, 20), false, {150, 4, 60, 12}, false, true},
        {"a word beside the bar", rect(0, 0, 200, 20), false, {210, 4, 60, 12}, false, false},
        {"a word touching the bar's side only", rect(0, 0, 200, 20), false, {200, 4, 60, 12}, false, false},
        {"a bar across the middle of a word", rect(0, 8, 200, 4), false, {10, 0, 50, 20}, false, true},
        {"inside a circle", circle(50, 50, 40), false, {40, 40, 20, 20}, true, true},
        {"in the circle's box but outside it, at a corner", circle(50, 50, 40), false, {10, 10, 8, 8}, false, false},
        {"a small circle within a word's box", circle(50, 50, 3), false, {30, 30, 40, 40}, false, true},
        {"in the hole of a ring filled even-odd", ring(), true, {40, 40, 20, 20}, false, false},
        {"in the hole of a ring filled nonzero", ring(), false, {40, 40, 20, 20}, true, true},
        {"across the hole of a ring filled even-odd", ring(), true, {10, 45, 80, 10}, false, true},
        {"across the notch of a U, its corners on the arms", cup(), false, {10, 50, 80, 20}, false, true},
        {"in an arm of the U", cup(), false, {5, 40, 20, 50}, true, true},
    };
    for (const Case& c : cases) {
        const kx::PaintedRegion region(c.path, c.evenOdd);
        EXPECT_EQ(region.covers(c.box), c.covers) << c.what;
        EXPECT_EQ(region.meets(c.box), c.meets) << c.what;
    }
}

TEST(PaintedRegion, ANaughtOrUnboundedPaintCoversNothing) {
    kx::Path line;
    line.moveTo({0, 0});
    line.lineTo({100, 0});
    const kx::PaintedRegion flat(line, false);
    EXPECT_TRUE(flat.box().isNull());
    EXPECT_FALSE(flat.covers({10, 0, 5, 0}));
    EXPECT_FALSE(flat.meets({10, -5, 5, 10}));
    const kx::PaintedRegion bar(rect(0, 0, 200, 20), false);
    EXPECT_FALSE(bar.covers({NAN, 4, 10, 10}));
    EXPECT_FALSE(bar.meets({10, INFINITY, 10, 10}));
}
