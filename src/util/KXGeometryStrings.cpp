/*
 * Prints points, sizes, rectangles and transforms with "%f" as bracketed lists joined by ", ", and
 * reads them back through readNumbers. readNumbers cuts off the first and last character, splits
 * the rest at each ", " and rounds every number to single precision. Integer points use their own
 * bare "x,y" form, read by splitting at the first comma.
 */
#include "util/KXGeometryStrings.h"

#include <vector>

#include "platform/Format.h"

namespace {

// Drops the brackets, splits at ", " and reads each part as a single-precision number.
std::vector<double> readNumbers(std::string_view text, size_t count) {
    // The result is sized to `count` and filled with zeros first, so any part that is missing or
    // unreadable stays 0.
    std::vector<double> out(count, 0.0);
    // The first and last characters are dropped without checking that they are brackets; a text
    // shorter than two characters reads as all zeros.
    if (text.size() < 2) return out;
    std::string_view body = text.substr(1, text.size() - 2);
    size_t i = 0;
    while (i < count) {
        size_t sep = body.find(", ");
        std::string_view part = body.substr(0, sep);
        // The float round trip is why values come back at single precision: 0.1 returns as
        // 0.100000001490116. For "[1.5, abc]", the first value is 1.5 and the second stays 0.
        if (auto v = kx::parseDouble(part)) out[i] = static_cast<double>(static_cast<float>(*v));
        ++i;
        // Once the last part is read the loop stops; parts beyond `count` are never read.
        if (sep == std::string_view::npos) break;
        body.remove_prefix(sep + 2);
    }
    return out;
}

}  // namespace

// "%f" always writes six decimals, so {1, 2.5} prints as "[1.000000, 2.500000]".
std::string KXStringFromCGPoint(kx::Point p) { return kx::format("[%f, %f]", p.x, p.y); }

std::string KXStringFromCGSize(kx::Size s) { return kx::format("[%f, %f]", s.width, s.height); }

std::string KXStringFromCGRect(const kx::Rect& r) {
    return kx::format("[%f, %f, %f, %f]", r.origin.x, r.origin.y, r.size.width, r.size.height);
}

kx::Point KXPointFromString(std::string_view text) {
    auto v = readNumbers(text, 2);
    return {v[0], v[1]};
}

kx::Rect KXRectFromString(std::string_view text) {
    auto v = readNumbers(text, 4);
    return kx::Rect(v[0], v[1], v[2], v[3]);
}

std::string KXStringFromCGAffineTransform(const kx::AffineTransform& t) {
    return kx::format("[%f, %f, %f, %f, %f, %f]", t.a, t.b, t.c, t.d, t.tx, t.ty);
}

kx::Size KXSizeFromString(std::string_view text) {
    auto v = readNumbers(text, 2);
    return {v[0], v[1]};
}

kx::AffineTransform KXAffineTransformFromString(std::string_view text) {
    auto v = readNumbers(text, 6);
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

std::string KXStringFromIntegerPoint(KXIntegerPoint p) {
    return kx::format("%lld,%lld", static_cast<long long>(p.x), static_cast<long long>(p.y));
}

KXIntegerPoint KXIntegerPointFromString(std::string_view text) {
    const size_t comma = text.find(',');
    const auto read = [](std::string_view part) { return static_cast<std::int64_t>(kx::parseInteger(part).value_or(0)); };
    // Without a comma, y is 0: "7" reads as {7, 0}, and "7,x" also gives {7, 0}.
    return {read(text.substr(0, comma)), comma == std::string_view::npos ? 0 : read(text.substr(comma + 1))};
}
