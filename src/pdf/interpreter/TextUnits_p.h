#pragma once
// Small text-unit functions of the text-showing family that the routine itself does not use: a
// code point written as two bytes, and the test for the four-unit list of spaces.

#include <cstddef>
#include <cstdint>

namespace kx::detail {

// A code point up to U+FFFF written as two bytes, high byte first; the number of bytes written (0
// above U+FFFF or for a buffer of fewer than two bytes).
inline std::size_t writeCodePointAsTwoBytes(std::uint32_t codePoint, std::uint8_t* buffer, std::size_t capacity) {
    if (codePoint > 0xFFFF || !buffer || capacity < 2) return 0;
    buffer[0] = static_cast<std::uint8_t>(codePoint >> 8);
    buffer[1] = static_cast<std::uint8_t>(codePoint & 0xFF);
    return 2;
}

// Whether the units are exactly tab, carriage return, space and no-break space, in that order.
inline bool isFourUnitSpaceList(const std::uint32_t* units, int count) {
    return units && count == 4 && units[0] == 0x0009 && units[1] == 0x000D && units[2] == 0x0020 &&
           units[3] == 0x00A0;
}

}  // namespace kx::detail
