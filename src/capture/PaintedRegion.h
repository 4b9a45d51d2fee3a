#pragma once
// The area a path paints, or lets show as a clip, by its fill rule: whether it covers a rectangle
// whole (text under an opaque fill is hidden by it) and whether it meets a rectangle at all (text
// wholly outside its clip is not seen). Curves are flattened once, when the region is made; each
// question then costs a look at the rectangle's corners and at the region's edges.

#include <vector>

#include "platform/Geometry.h"
#include "platform/Path.h"

namespace kx {

class PaintedRegion {
public:
    // The region of `path` filled by the even-odd rule or by the nonzero winding rule.
    PaintedRegion(const kx::Path& path, bool evenOdd);

    // The region's bounding box; null for a path of no area.
    const kx::Rect& box() const { return box_; }

    // Every point of the rectangle lies in the region: its corners do, and no edge of the region
    // passes through it. An empty rectangle is covered when its corners are.
    bool covers(const kx::Rect& rect) const;
    // Some of the rectangle lies in the region: one of its corners does, or an edge of the region
    // passes through it (the region may lie inside it whole).
    bool meets(const kx::Rect& rect) const;

private:
    bool contains(kx::Point p) const;
    // Whether an edge of the region passes through the inside of the rectangle.
    bool crosses(const kx::Rect& rect) const;

    std::vector<std::vector<kx::Point>> polygons_;
    bool evenOdd_;
    kx::Rect box_ = kx::Rect::null();
};

}  // namespace kx
