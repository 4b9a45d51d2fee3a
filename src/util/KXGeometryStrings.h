#pragma once
// Points, sizes and rectangles as "[x, y]" and "[x, y, width, height]" text, for descriptions and
// for the annotation records that store geometry as text. Independent of the user's locale.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Geometry.h"

std::string KXStringFromCGPoint(kx::Point point);
std::string KXStringFromCGSize(kx::Size size);
std::string KXStringFromCGRect(const kx::Rect& rect);
// Read the forms the printers make: the numbers come back as single-precision values; a missing or
// unreadable number reads as 0.
kx::Point KXPointFromString(std::string_view text);
kx::Rect KXRectFromString(std::string_view text);

// Further forms, which nothing in the system uses: a transform as "[a, b, c, d, tx, ty]" and the
// readers of sizes and transforms printed so (single precision, as above).
std::string KXStringFromCGAffineTransform(const kx::AffineTransform& transform);
kx::Size KXSizeFromString(std::string_view text);
kx::AffineTransform KXAffineTransformFromString(std::string_view text);

// A point of whole numbers as "x,y" ("%zd,%zd"), and read back: each number up to the comma or
// the end; one that does not read is 0.
struct KXIntegerPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const KXIntegerPoint&) const = default;
};
std::string KXStringFromIntegerPoint(KXIntegerPoint point);
KXIntegerPoint KXIntegerPointFromString(std::string_view text);
