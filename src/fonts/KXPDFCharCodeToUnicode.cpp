/*
 * Builds code-to-Unicode maps either by reading the bfchar and bfrange sections of CMap text or by
 * copying fixed tables of 256 or 65,536 values. Each code has a slot in map_ for a single value; a
 * code with two or more values keeps 0 there and finds them in sMap_ through sMapIndex_, and
 * nothingCodes_ records codes mapped to 0 on purpose. Every change marks the space code dirty so
 * that spaceCIDCode works it out again on demand, while parseCMap and mergeCMap work it out at
 * once after parsing. usecmap references are followed through the bundled collection tables,
 * bounded by a depth limit and a set of names already read.
 */
#include "fonts/KXPDFCharCodeToUnicode.h"

#include <algorithm>
#include <climits>

#include "fonts/KXFontSupport_p.h"
#include "fonts/KXPDFCMapTokenizer.h"
#include "fonts/KXPDFMapTool.h"

namespace {

using kx::detail::hexDigitValue;

// The digits of a "<...>" token (without the brackets), when the token has that form and every
// digit is hexadecimal.
bool hexDigits(const std::string& token, std::string_view& digits) {
    // At least the two brackets are needed; "<>" gives empty digits and still succeeds, and
    // hexNumber reads those as 0.
    if (token.size() < 2 || token.front() != '<' || token.back() != '>') return false;
    digits = std::string_view(token).substr(1, token.size() - 2);
    for (char c : digits)
        if (hexDigitValue(c) < 0) return false;
    return true;
}

// The value of hexadecimal digits; false when it does not fit in 32 bits.
bool hexNumber(std::string_view digits, std::uint32_t& value) {
    value = 0;
    size_t start = 0;
    while (start + 8 < digits.size() && digits[start] == '0') ++start;  // leading zeros do not count
    // Leading zeros are skipped only while more than eight digits remain, so "000000001234" reads
    // as 0x1234 while "100000000", with nine significant digits, is refused.
    if (digits.size() - start > 8) return false;
    for (size_t i = start; i < digits.size(); ++i) value = (value << 4) | static_cast<std::uint32_t>(hexDigitValue(digits[i]));
    return true;
}

}  // namespace

// Starts with one slot per 16-bit code, all 0 (no mapping); reserveCode grows the table for larger
// codes.
KXPDFCharCodeToUnicode::KXPDFCharCodeToUnicode(std::string tag) : tag_(std::move(tag)), map_(65536, 0) {}

std::unique_ptr<KXPDFCharCodeToUnicode> KXPDFCharCodeToUnicode::parseCMap(std::string_view text, int nBits) {
    auto map = std::make_unique<KXPDFCharCodeToUnicode>("ToUnicode");
    std::set<std::string> visited;
    // Malformed entries are only skipped, so failure here means an allocation limit was reached.
    if (!map->parseCMap1(text, nBits, 0, visited)) return nullptr;
    map->updateSpaceCode();
    return map;
}

bool KXPDFCharCodeToUnicode::parseCMap1(std::string_view text, int nBits, int depth, std::set<std::string>& visited) {
    // Codes above this limit are dropped from bfchar and cut the ends of bfrange: 8 gives 0xFF, 16
    // gives 0xFFFF, and any other width allows all 32 bits.
    const std::uint64_t maxCode = nBits == 8 ? 0xFF : nBits == 16 ? 0xFFFF : 0xFFFFFFFFull;
    KXPDFCMapTokenizer tokenizer(text);
    std::string tok1, tok2, tok3;
    // tok1 and tok2 form a window of two tokens: operators are matched in tok2, with tok1 as their
    // operand (the usecmap name, or the entry count before a begin keyword).
    tokenizer.getToken(tok1);
    bool more = tokenizer.getToken(tok2);
    // After a section, the window restarts with two new tokens so that the closing keyword is not
    // read as an operand.
    auto freshPair = [&] {
        tokenizer.getToken(tok1);
        more = tokenizer.getToken(tok2);
    };

    while (more) {
        if (tok2 == "usecmap") {
            if (tok1.size() > 1 && tok1[0] == '/') {
                // Only the collection tables can be named; a chain that comes back to a map already
                // being read, or runs too deep, stops there.
                std::string name = tok1.substr(1);
                // The tables are named by their collection or by their own name.
                std::string collection = name;
                // "Adobe-Japan1-UCS2" becomes "Adobe-Japan1", so both spellings share one entry in
                // visited.
                if (collection.size() > 5 && collection.ends_with("-UCS2")) collection.resize(collection.size() - 5);
                // visited lasts through the whole recursion, so a map that names itself, or two
                // maps that name each other, are read once; the depth limit bounds longer chains.
                if (depth < kMaxUseCMapDepth && visited.insert(collection).second) {
                    auto used = KXPDFMapTool::FindToUnicodeFile(collection);
                    // A missing or empty file is ignored; only an allocation failure inside the
                    // used map ends the whole parse.
                    if (used && !used->empty() && !parseCMap1(*used, nBits, depth + 1, visited)) return false;
                }
            }
            freshPair();
        } else if (tok2 == "beginbfchar") {
            // Entries come in pairs; an end keyword in either position, or the end of the text,
            // closes the section.
            while (tokenizer.getToken(tok1)) {
                if (tok1 == "endbfchar") break;
                if (!tokenizer.getToken(tok2)) break;
                if (tok2 == "endbfchar") break;
                std::string_view src, dst;
                // A pair with a non-hex token, or a code over 32 bits or over maxCode, is skipped
                // and the rest of the section is still read.
                if (!hexDigits(tok1, src) || !hexDigits(tok2, dst)) continue;
                std::uint32_t code = 0;
                if (!hexNumber(src, code) || code > maxCode) continue;
                if (!addMapping(code, dst.data(), static_cast<int>(dst.size()), 0)) return false;
            }
            freshPair();
        } else if (tok2 == "beginbfrange") {
            while (tokenizer.getToken(tok1)) {
                if (tok1 == "endbfrange") break;
                if (!tokenizer.getToken(tok2) || tok2 == "endbfrange") break;
                if (!tokenizer.getToken(tok3) || tok3 == "endbfrange") break;
                std::string_view loDigits, hiDigits;
                std::uint32_t lo = 0, hi = 0;
                // rangeOk is worked out once, so an unreadable range still uses up its third
                // token, or its whole array, before the next entry.
                bool rangeOk = hexDigits(tok1, loDigits) && hexDigits(tok2, hiDigits) && hexNumber(loDigits, lo) &&
                               hexNumber(hiDigits, hi);
                // Clipping hi keeps the loop inside the code width; if lo is above the clipped hi,
                // no code is mapped.
                if (hi > maxCode) hi = static_cast<std::uint32_t>(maxCode);
                if (tok3 == "[") {
                    // Every element maps the next code, whether it can be read or not.
                    std::uint64_t code = lo;
                    std::string element;
                    while (tokenizer.getToken(element) && element != "]") {
                        std::string_view dst;
                        // Elements are counted from lo up to maxCode; those beyond it are read but
                        // not stored.
                        if (rangeOk && code <= maxCode && hexDigits(element, dst) &&
                            !addMapping(static_cast<std::uint32_t>(code), dst.data(), static_cast<int>(dst.size()), 0))
                            return false;
                        ++code;
                    }
                } else {
                    std::string_view dst;
                    if (!rangeOk || !hexDigits(tok3, dst)) continue;
                    // i is 64-bit so that lo + i cannot wrap when hi is 0xFFFFFFFF. The offset i
                    // goes onto the last value: <0041> <0043> <0061> maps 0x41, 0x42 and 0x43 to
                    // U+0061, U+0062 and U+0063.
                    for (std::uint64_t i = 0; lo + i <= hi; ++i) {
                        if (!addMapping(static_cast<std::uint32_t>(lo + i), dst.data(), static_cast<int>(dst.size()),
                                        static_cast<int>(i)))
                            return false;
                    }
                }
            }
            freshPair();
        } else {
            // No operator here, so the window slides on by one token.
            tok1 = tok2;
            more = tokenizer.getToken(tok2);
        }
    }
    return true;
}

std::unique_ptr<KXPDFCharCodeToUnicode> KXPDFCharCodeToUnicode::make8BitToUnicode(const std::uint32_t* toUnicode) {
    return makeFixed(toUnicode, 256);
}

std::unique_ptr<KXPDFCharCodeToUnicode> KXPDFCharCodeToUnicode::make16BitToUnicode(const std::uint32_t* toUnicode) {
    return makeFixed(toUnicode, 65536);
}

std::unique_ptr<KXPDFCharCodeToUnicode> KXPDFCharCodeToUnicode::makeFixed(const std::uint32_t* toUnicode,
                                                                          size_t count) {
    auto map = std::make_unique<KXPDFCharCodeToUnicode>(std::string());
    map->map_.assign(count, 0);
    // A null table leaves every code unmapped. Zeros copied from a table are not entered in
    // nothingCodes_, so mapsToNothing stays false for them.
    if (toUnicode) std::copy(toUnicode, toUnicode + count, map->map_.begin());
    map->updateSpaceCode();
    return map;
}

bool KXPDFCharCodeToUnicode::mergeCMap(std::string_view text, int nBits) {
    std::set<std::string> visited;
    const bool read = parseCMap1(text, nBits, 0, visited);
    // Worked out even on failure, since the mappings entered before the failure remain.
    updateSpaceCode();
    return read;
}

bool KXPDFCharCodeToUnicode::reserveCode(std::uint32_t code) {
    if (code < map_.size()) return true;
    // Rounds code + 256 down to a multiple of 256, the smallest such size above code: 70000 gives
    // 70144. The 64-bit sum keeps 0xFFFFFFFF from wrapping to 0.
    std::uint64_t newLen = (static_cast<std::uint64_t>(code) + 256) & ~std::uint64_t{255};
    if (!kx::detail::checkAllocationSize(static_cast<size_t>(newLen), sizeof(std::uint32_t))) return false;
    map_.resize(static_cast<size_t>(newLen), 0);
    return true;
}

void KXPDFCharCodeToUnicode::eraseStringMappings(std::uint32_t code) {
    if (sMapIndex_.erase(code) == 0) return;
    sMap_.erase(std::remove_if(sMap_.begin(), sMap_.end(),
                               [code](const CharCodeToUnicodeString& entry) { return entry.c == code; }),
                sMap_.end());
    // Removing entries moves the later ones, so the index is rebuilt; emplace keeps the first
    // position of each code, as addMapping expects.
    sMapIndex_.clear();
    for (size_t i = 0; i < sMap_.size(); ++i) sMapIndex_.emplace(sMap_[i].c, i);
}

bool KXPDFCharCodeToUnicode::setMapping(std::uint32_t code, const std::uint32_t* u, int len) {
    if (!reserveCode(code)) return false;
    // Every earlier form of the code's mapping is cleared first, so only the form set below
    // remains.
    spaceCodeDirty_ = true;
    eraseStringMappings(code);
    nothingCodes_.erase(code);
    map_[code] = 0;
    if (!u || len <= 0) return true;
    if (len == 1) {
        map_[code] = u[0];
        if (u[0] == 0) nothingCodes_.insert(code);
        return true;
    }
    if (sMap_.size() >= kMaxStringMappings) {
        // The count is only there so that the refusal is reported with the allocation check's
        // message; the result is not needed.
        kx::detail::checkAllocationSize(static_cast<size_t>(INT_MAX), sizeof(CharCodeToUnicodeString));
        return false;
    }
    CharCodeToUnicodeString entry;
    entry.c = code;
    entry.len = std::min(len, 8);
    std::copy(u, u + entry.len, entry.u);
    sMapIndex_.emplace(code, sMap_.size());
    sMap_.push_back(entry);
    return true;
}

bool KXPDFCharCodeToUnicode::addMapping(std::uint32_t code, const char* uStr, int n, int offset) {
    // A negative length is ignored and is not counted as a failure.
    if (n < 0) return true;
    if (!reserveCode(code)) return false;
    auto digitsValue = [&](int from, int count) {
        std::uint32_t v = 0;
        for (int i = from; i < from + count && i < n; ++i) {
            int h = hexDigitValue(uStr[i]);
            // A character that is not a hexadecimal digit counts as digit 0.
            v = (v << 4) | static_cast<std::uint32_t>(h < 0 ? 0 : h);
        }
        return v;
    };
    spaceCodeDirty_ = true;
    // Up to four digits make one value: "0041" with offset 2 gives U+0043. A result of zero marks
    // the code as mapping to nothing.
    if (n <= 4) {
        map_[code] = digitsValue(0, n) + static_cast<std::uint32_t>(offset);
        if (map_[code] == 0) nothingCodes_.insert(code);
        else nothingCodes_.erase(code);
        return true;
    }
    nothingCodes_.erase(code);
    if (sMap_.size() >= kMaxStringMappings) {
        kx::detail::checkAllocationSize(static_cast<size_t>(INT_MAX), sizeof(CharCodeToUnicodeString));
        return false;
    }
    CharCodeToUnicodeString entry;
    entry.c = code;
    // Every four digits make one value, leftover digits are ignored and at most 8 values are kept:
    // "00660069" gives {0x66, 0x69}. Since n > 4, len is at least 1, so len - 1 is a valid index.
    entry.len = std::min(n / 4, 8);
    for (int j = 0; j < entry.len; ++j) entry.u[j] = digitsValue(j * 4, 4);
    entry.u[entry.len - 1] += static_cast<std::uint32_t>(offset);
    // Zeroing the single slot sends mapToUnicode on to the string lookup.
    map_[code] = 0;
    sMapIndex_.emplace(code, sMap_.size());  // an earlier entry of the same code stays the one found
    sMap_.push_back(entry);
    return true;
}

int KXPDFCharCodeToUnicode::mapToUnicode(std::uint32_t code, std::uint32_t* u, int uSize) const {
    if (code >= map_.size() || uSize <= 0) return 0;
    // A non-zero single value is used before any string entry of the same code.
    if (map_[code]) {
        u[0] = map_[code];
        return 1;
    }
    auto it = sMapIndex_.find(code);
    if (it == sMapIndex_.end()) return 0;
    const CharCodeToUnicodeString& entry = sMap_[it->second];
    // Values beyond uSize are dropped; the return value tells how many were written.
    int count = std::min(entry.len, uSize);
    for (int j = 0; j < count; ++j) u[j] = entry.u[j];
    return count;
}

void KXPDFCharCodeToUnicode::updateSpaceCode() const {
    spaceCodeDirty_ = false;
    // Single values are scanned in code order so that the lowest code is found; string entries are
    // searched, in insertion order, only when no code maps to U+0020 alone.
    for (size_t code = 0; code < map_.size(); ++code) {
        if (map_[code] == 32) {
            spaceCode_ = static_cast<std::uint32_t>(code);
            return;
        }
    }
    for (const auto& entry : sMap_) {
        if (entry.len > 0 && entry.u[entry.len - 1] == 32) {
            spaceCode_ = entry.c;
            return;
        }
    }
    spaceCode_ = 0;
}

std::uint32_t KXPDFCharCodeToUnicode::spaceCIDCode() const {
    // Recomputed only after a change, so repeated calls on a final map cost nothing.
    if (spaceCodeDirty_) updateSpaceCode();
    return spaceCode_;
}
