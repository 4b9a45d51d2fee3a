/*
 * Looks up the glyph widths of a built-in font by glyph name, using a chained hash table built
 * from the given array. It also converts between glyph names and 16-bit code points through two
 * sorted tables, so a width can be found by character as well.
 */
#include "fonts/BuiltinFontWidths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fonts/KXFontSupport_p.h"
#include "fonts/KXFontTables_p.h"

using kx::detail::kGlyphList;
using kx::detail::kGlyphListCount;
using kx::detail::kPreferredNames;
using kx::detail::kPreferredNamesCount;

BuiltinFontWidths::BuiltinFontWidths(const BFontWidth* widths, int size) {
    // There is one bucket per entry; a size of zero or less gives an empty table on which every
    // lookup fails.
    widthsCount_ = size > 0 ? size : 0;
    widthsTab_.resize(static_cast<size_t>(widthsCount_));
    for (int i = 0; i < widthsCount_; ++i) {
        auto& bucket = widthsTab_[hash(widths[i].name)];
        // Each entry is inserted at the front of its bucket, so among entries with the same name,
        // the one latest in the array is found first.
        bucket.insert(bucket.begin(), widths[i]);
    }
}

std::uint32_t BuiltinFontWidths::hash(std::string_view name) const {
    std::uint32_t h = 0;
    // The hash wraps modulo 2^32; for example, "a" (97) in 10 buckets lands in bucket 7.
    for (unsigned char c : name) h = h * 17 + c;
    return widthsCount_ > 0 ? h % static_cast<std::uint32_t>(widthsCount_) : 0;
}

bool BuiltinFontWidths::getString(std::string_view name, std::uint16_t* width) const {
    if (widthsCount_ <= 0) return false;
    for (const auto& entry : widthsTab_[hash(name)]) {
        if (entry.name == name) {
            if (width) *width = entry.width;
            return true;
        }
    }
    return false;
}

bool BuiltinFontWidths::getCharacter(std::uint16_t unicode, std::uint16_t* width) const {
    return getString(unicodeIDToName(unicode), width);
}

std::uint16_t BuiltinFontWidths::nameToUnicodeID(std::string_view name) {
    auto end = kGlyphList + kGlyphListCount;
    // lower_bound needs kGlyphList sorted by name in std::string_view order.
    auto it = std::lower_bound(kGlyphList, end, name, [](const kx::detail::GlyphNameEntry& e, std::string_view n) {
        return std::string_view(e.name) < n;
    });
    if (it != end && std::string_view(it->name) == name) return it->unicode;
    // The glyph-list rules: "uni" and four hexadecimal digits, or "u" and four to six of them
    // (which leave the 16 bits of this answer past four); a value among the surrogates is no
    // character. Read as a decimal number, "uni12345" stood for U+3039.
    auto fourDigits = [](std::string_view digits) -> std::uint16_t {
        std::uint32_t value = 0;
        for (char c : digits) {
            const int digit = kx::detail::hexDigitValue(c);
            if (digit < 0) return 0;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return value >= 0xD800 && value <= 0xDFFF ? 0 : static_cast<std::uint16_t>(value);
    };
    // For example, "uni0041" gives 0x41, and a name with any non-hex digit gives 0.
    if (name.size() == 7 && name.substr(0, 3) == "uni") return fourDigits(name.substr(3));
    if (name.size() == 5 && name[0] == 'u') return fourDigits(name.substr(1));
    return 0;
}

std::string BuiltinFontWidths::unicodeIDToName(std::uint16_t unicode) {
    if (unicode == 0) return ".notdef";
    auto end = kPreferredNames + kPreferredNamesCount;
    auto it = std::lower_bound(kPreferredNames, end, unicode,
                               [](const kx::detail::PreferredNameEntry& e, std::uint16_t u) { return e.unicode < u; });
    if (it != end && it->unicode == unicode) return it->name;
    char buffer[8];
    // Written in lowercase hex, so 0x20AC becomes "uni20ac"; the 8 bytes hold "uni", four digits
    // and the terminator.
    std::snprintf(buffer, sizeof buffer, "uni%04x", static_cast<unsigned>(unicode));
    return buffer;
}
