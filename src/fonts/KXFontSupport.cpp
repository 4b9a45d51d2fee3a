/*
 * Helpers for the font code: reading numbers and strings from PDF dictionaries, finding bundled
 * resource files, checking allocation sizes, scaling glyph outlines to the em, and above all
 * turning glyph names, font names and symbol codes into Unicode characters. textOfGlyphName splits
 * a glyph name into parts and hands each to appendTextOfGlyphNamePart, which tries the glyph list,
 * then the TeX names, then the "uni" and "u" hexadecimal forms. characterOfStandardOrderGlyph
 * resolves a glyph number to a name in the Macintosh standard order and then goes through
 * textOfGlyphName. symbolSetOfFontName and mathAlphabetOfFontName pick a set from a normalised
 * font name, and characterOfSymbolCode and characterOfMathLetter map codes or letters within that
 * set. The tables searched with std::lower_bound must stay sorted by their key.
 */
#include "fonts/KXFontSupport_p.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "fonts/BuiltinFontWidths.h"
#include "fonts/KXFontTables_p.h"
#include "util/KXPDFPathUtilities.h"
#include "util/PDFObjectValues.h"
#include "platform/FileSystem.h"
#include "platform/FontProgram.h"
#include "platform/Unicode.h"

namespace kx::detail {

bool fontNumber(const PDFObject& dict, std::string_view key, double& out) {
    return pdfNumberInDictionary(dict, key, out);
}

bool fontNumberAt(const PDFObject& array, size_t index, double& out) {
    return pdfNumberInArray(array, index, out);
}

// A name value is returned as it is and a string value is converted from its UTF-16 text to UTF-8.
// A missing key, or a value of any other type, gives an empty string, so callers cannot tell it
// from an empty value.
std::string fontString(const PDFObject& dict, std::string_view key) {
    PDFObject value = dict.dictGet(key);
    std::string text;
    if (value.getName(text)) return text;
    if (value.isString()) return utf16ToUtf8(value.textString());
    return {};
}

std::optional<std::string> parserResourcePath(const std::string& relativePath) {
    // An empty relative path never reaches the bundle lookup and gives no path.
    if (relativePath.empty()) return std::nullopt;
    return KXPDFPathUtilities::PathInLibBundleForResource(relativePath);
}

std::optional<std::string> parserResourceText(const std::string& relativePath) {
    auto path = parserResourcePath(relativePath);
    if (!path) return std::nullopt;
    return readFile(*path);
}

bool checkAllocationSize(size_t count, size_t size) {
    // Rejects a zero element size, and any count whose product with size would reach INT_MAX. For
    // example, with size 4 the limit is INT_MAX / 4 = 536870911, so a count of 536870911 or more
    // fails and is reported on stderr.
    if (size == 0 || count >= static_cast<size_t>(INT_MAX) / size) {
        std::fputs("Bogus memory allocation size\n", stderr);
        return false;
    }
    return true;
}

std::optional<kx::Path> outlineOfGlyph(const kx::FontProgram& program, std::uint32_t glyph) {
    // Glyph 0 is treated as having no outline, so the font's fallback glyph is never measured as a
    // letter.
    if (glyph == 0) return std::nullopt;
    std::optional<kx::Path> outline = program.glyphOutline(glyph);
    if (!outline) return std::nullopt;
    // Scales font units to the em, so outlines from fonts of different units are comparable. With
    // 2048 units per em a stem 164 units wide becomes about 0.08.
    const double scale = 1.0 / program.unitsPerEm();
    return outline->transformed(kx::AffineTransform::makeScale(scale, scale));
}

void reportOutOfMemory() { std::fputs("Out of memory\n", stderr); }

// Accepts one or two ASCII letters followed by one to three decimal digits, giving a code from 0
// to 255. For example, "a65" gives 65 and "Gx12" gives 12, while "cid12" (three letters), "g1234"
// (four digits) and "g300" (over 255) give none.
std::optional<int> codeOfNumberedGlyphName(std::string_view name) {
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t letters = 0;
    while (letters < name.size() && isLetter(name[letters])) ++letters;
    if (letters < 1 || letters > 2) return std::nullopt;
    std::string_view digits = name.substr(letters);
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    int code = 0;
    for (char c : digits) {
        if (!isDigit(c)) return std::nullopt;
        code = code * 10 + (c - '0');
    }
    if (code > 255) return std::nullopt;
    return code;
}

// Only the first prefix that the name starts with and is longer than decides the result. "glyph12"
// is settled by "glyph", and "gamma" matches "g" but fails because "amma" is not all digits; later
// prefixes are not tried.
bool isGlyphIndexName(std::string_view name) {
    for (std::string_view prefix : {"glyph", "index", "cid", "g"}) {
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
        std::string_view digits = name.substr(prefix.size());
        return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
    return false;
}

std::optional<char32_t> characterOfUName(std::string_view name) {
    // "u" followed by four to six hexadecimal digits; "u1F600" has five digits and "u41" is too
    // short.
    if (name.size() < 5 || name.size() > 7 || name[0] != 'u') return std::nullopt;
    char32_t value = 0;
    for (char c : name.substr(1)) {
        const int digit = hexDigitValue(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<char32_t>(digit);
    }
    // Values beyond the Unicode range and the UTF-16 surrogate halves are not characters, so they
    // are rejected.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return value;
}

// Excludes the C0 controls below U+0020, DEL, and the C1 controls U+0080 to U+009F.
bool isPrintableCharacter(char32_t c) { return c >= 0x20 && !(c >= 0x7F && c <= 0x9F); }

// The Basic Multilingual Plane's private use area and the supplementary private use planes 15 and
// 16.
bool isPrivateUseCharacter(char32_t c) { return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0x10FFFF); }

// Matching ignores case, spaces, hyphens and underscores, so "Zapf Dingbats" and
// "ZapfDingbats-Regular" both reduce to a key starting with "zapfdingbats".
SymbolSet symbolSetOfFontName(std::string_view name) {
    std::string key;
    for (char c : name)
        if (c != ' ' && c != '-' && c != '_') key.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    auto startsWith = [&](std::string_view prefix) { return key.compare(0, prefix.size(), prefix) == 0; };
    if (startsWith("symbol") || startsWith("standardsymbols") || startsWith("standardsyml")) return SymbolSet::Symbol;
    if (startsWith("zapfdingbats") || startsWith("itczapfdingbats") || startsWith("d050000l")) return SymbolSet::Dingbats;
    if (startsWith("wingdings")) {
        // A digit straight after "wingdings" ("Wingdings2", "Wingdings 3") marks a different font,
        // which is not given the Wingdings table. "Wingdings-Regular" has 'r' at that place and is
        // taken as Wingdings.
        const char after = key.size() > 9 ? key[9] : 0;
        return after >= '0' && after <= '9' ? SymbolSet::None : SymbolSet::Wingdings;
    }
    return SymbolSet::None;
}

MathAlphabet mathAlphabetOfFontName(std::string_view name) {
    std::string key;
    for (char c : name)
        if (c != ' ' && c != '-' && c != '_') key.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    // TeX's names are the family and the size it was drawn for ("msbm10", "eufm7"); Latin Modern's say their
    // weight after it ("LMMathSymbols10-Bold").
    auto named = [&](std::string_view family, std::string_view rest = {}) {
        // The family must start the key, any size digits after it are skipped, and what remains
        // must equal rest exactly. For example, "LMMathSymbols10-Bold" becomes
        // "lmmathsymbols10bold", and after skipping "10" the remainder "bold" matches only the
        // BoldScript test. "MSBM10" leaves an empty remainder and matches named("msbm").
        if (key.compare(0, family.size(), family) != 0) return false;
        size_t at = family.size();
        while (at < key.size() && key[at] >= '0' && key[at] <= '9') ++at;
        return key.compare(at, std::string::npos, rest) == 0;
    };
    if (named("msbm") || named("dsrom")) return MathAlphabet::DoubleStruck;
    if (named("eufm")) return MathAlphabet::Fraktur;
    if (named("eufb")) return MathAlphabet::BoldFraktur;
    if (named("eusm") || named("rsfs") || named("cmsy") || named("lmmathsymbols") ||
        named("lmmathsymbols", "regular"))
        return MathAlphabet::Script;
    if (named("eusb") || named("cmbsy") || named("lmmathsymbols", "bold")) return MathAlphabet::BoldScript;
    return MathAlphabet::None;
}

char32_t characterOfMathLetter(MathAlphabet alphabet, char32_t letter) {
    const bool capital = letter >= U'A' && letter <= U'Z', small = letter >= U'a' && letter <= U'z';
    // Only the ASCII letters have a place in an alphabet; index is 0 to 25 within the capitals or
    // the small letters.
    if (!capital && !small) return 0;
    const char32_t index = capital ? letter - U'A' : letter - U'a';
    // The letters Unicode had among its letterlike symbols before it had the alphabets: the
    // alphabets leave their places empty.
    struct Letterlike {
        char letter;
        char32_t character;
    };
    auto letterlike = [&](std::initializer_list<Letterlike> list) -> char32_t {
        for (const Letterlike& l : list)
            if (static_cast<char32_t>(l.letter) == letter) return l.character;
        return 0;
    };
    char32_t c = 0;
    switch (alphabet) {
    case MathAlphabet::None:
        return 0;
    case MathAlphabet::DoubleStruck:
        // The double-struck set here has capitals only; small letters give 0, as they also do for
        // Script and BoldScript.
        if (!capital) return 0;
        c = letterlike({{'C', 0x2102}, {'H', 0x210D}, {'N', 0x2115}, {'P', 0x2119}, {'Q', 0x211A}, {'R', 0x211D},
                        {'Z', 0x2124}});
        // A letter that has its own letterlike character takes it; any other is the alphabet's
        // base plus its index. For example, 'R' gives 0x211D, while 'B' has index 1 and gives
        // 0x1D538 + 1 = 0x1D539.
        return c ? c : 0x1D538 + index;
    case MathAlphabet::Fraktur:
        // The list holds capitals only, so a small 'h' skips it and gives 0x1D51E + 7 = 0x1D525.
        c = letterlike({{'C', 0x212D}, {'H', 0x210C}, {'I', 0x2111}, {'R', 0x211C}, {'Z', 0x2128}});
        return c ? c : (capital ? 0x1D504 : 0x1D51E) + index;
    case MathAlphabet::BoldFraktur:
        return (capital ? 0x1D56C : 0x1D586) + index;
    case MathAlphabet::Script:
        if (!capital) return 0;
        c = letterlike({{'B', 0x212C}, {'E', 0x2130}, {'F', 0x2131}, {'H', 0x210B}, {'I', 0x2110}, {'L', 0x2112},
                        {'M', 0x2133}, {'R', 0x211B}});
        return c ? c : 0x1D49C + index;
    case MathAlphabet::BoldScript:
        return capital ? 0x1D4D0 + index : 0;
    }
    return 0;
}

namespace {

// The Wingdings signs a text face draws too (geometric shapes, stars, hands, arrows, circled
// numbers), by code; the others (pictures of office things, clocks, most arrows) have characters
// only among the pictographs no text face holds, and are drawn as the font draws them.
struct WingdingsSign {
    unsigned char code;
    char16_t unicode;
};
// Sorted by code, as characterOfSymbolCode's binary search requires. A code that is not listed
// gives no character.
constexpr WingdingsSign kWingdingsSigns[] = {
    {0x20, 0x0020}, {0x22, 0x2702}, {0x23, 0x2701}, {0x36, 0x231B}, {0x3F, 0x270D}, {0x41, 0x270C},
    {0x45, 0x261C}, {0x46, 0x261E}, {0x47, 0x261D}, {0x48, 0x261F}, {0x4A, 0x263A}, {0x4C, 0x2639},
    {0x4E, 0x2620}, {0x51, 0x2708}, {0x52, 0x263C}, {0x54, 0x2744}, {0x56, 0x271E}, {0x58, 0x2720},
    {0x59, 0x2721}, {0x5A, 0x262A}, {0x5B, 0x262F}, {0x5C, 0x0950}, {0x5D, 0x2638}, {0x5E, 0x2648},
    {0x5F, 0x2649}, {0x60, 0x264A}, {0x61, 0x264B}, {0x62, 0x264C}, {0x63, 0x264D}, {0x64, 0x264E},
    {0x65, 0x264F}, {0x66, 0x2650}, {0x67, 0x2651}, {0x68, 0x2652}, {0x69, 0x2653}, {0x6C, 0x25CF},
    {0x6E, 0x25A0}, {0x6F, 0x25A1}, {0x71, 0x2751}, {0x72, 0x2752}, {0x73, 0x2B27}, {0x74, 0x29EB},
    {0x75, 0x25C6}, {0x76, 0x2756}, {0x77, 0x2B25}, {0x78, 0x2327}, {0x7A, 0x2318}, {0x80, 0x24EA},
    {0x81, 0x2460}, {0x82, 0x2461}, {0x83, 0x2462}, {0x84, 0x2463}, {0x85, 0x2464}, {0x86, 0x2465},
    {0x87, 0x2466}, {0x88, 0x2467}, {0x89, 0x2468}, {0x8A, 0x2469}, {0x8B, 0x24FF}, {0x8C, 0x2776},
    {0x8D, 0x2777}, {0x8E, 0x2778}, {0x8F, 0x2779}, {0x90, 0x277A}, {0x91, 0x277B}, {0x92, 0x277C},
    {0x93, 0x277D}, {0x94, 0x277E}, {0x95, 0x277F}, {0x9E, 0x00B7}, {0x9F, 0x2022}, {0xA0, 0x25AA},
    {0xA4, 0x25C9}, {0xA5, 0x25CE}, {0xA7, 0x25AA}, {0xA8, 0x25FB}, {0xAA, 0x2726}, {0xAB, 0x2605},
    {0xAC, 0x2736}, {0xAD, 0x2734}, {0xAE, 0x2739}, {0xAF, 0x2735}, {0xB1, 0x2316}, {0xB2, 0x27E1},
    {0xB3, 0x2311}, {0xB5, 0x272A}, {0xB6, 0x2730}, {0xD5, 0x232B}, {0xD6, 0x2326}, {0xEF, 0x21E6},
    {0xF0, 0x21E8}, {0xF1, 0x21E7}, {0xF2, 0x21E9}, {0xF3, 0x2B04}, {0xF4, 0x21F3}, {0xFC, 0x2714},
};

}  // namespace

char32_t characterOfSymbolCode(SymbolSet set, unsigned char byte) {
    char32_t c = 0;
    switch (set) {
    case SymbolSet::None:
        return 0;
    case SymbolSet::Text:
        // The low half maps to itself; the high half is looked up in kWinAnsiUpper by byte minus
        // 0x80.
        c = byte < 0x80 ? byte : kWinAnsiUpper[byte - 0x80];
        break;
    case SymbolSet::Symbol:
        // The Symbol and Dingbats tables are indexed directly by the byte.
        c = kSymbolEncoding[byte].unicode;
        break;
    case SymbolSet::Dingbats:
        c = kZapfDingbatsEncoding[byte].unicode;
        break;
    case SymbolSet::Wingdings: {
        const WingdingsSign* end = std::end(kWingdingsSigns);
        const WingdingsSign* it = std::lower_bound(std::begin(kWingdingsSigns), end, byte,
                                                   [](const WingdingsSign& e, unsigned char b) { return e.code < b; });
        // lower_bound finds the first entry whose code is not below the byte, so the code must be
        // compared again to tell a listed code from the next one up.
        if (it != end && it->code == byte) c = it->unicode;
        break;
    }
    }
    // A sign the set's table gives a private-use value of its own (Symbol's pieces of big brackets)
    // has no character either.
    return isPrintableCharacter(c) && !isPrivateUseCharacter(c) ? c : 0;
}

namespace {

// The signs of TeX's mathematics fonts (CMSY, CMMI) under the names their programs give them where
// the glyph list has no such name: a compact subset of CMSY10 that names its double bar "bardbl"
// carries no other word of its text. The pieces TeX sets over or beside another sign
// ("negationslash" over the "=" of "≠", the bar "mapsto" before the arrow of "↦") stand for no
// character of their own, and are not listed: their glyphs are drawn. Sorted by name.
struct TeXGlyphName {
    std::string_view name;
    char16_t unicode;
};
// Sorted by name in byte order, since appendTextOfGlyphNamePart searches it with lower_bound. A
// new name must be placed to keep that order.
constexpr TeXGlyphName kTeXGlyphNames[] = {
    {"arrowbothv", 0x2195},      {"arrowdblbothv", 0x21D5},   {"arrownortheast", 0x2197},
    {"arrownorthwest", 0x2196},  {"arrowsoutheast", 0x2198},  {"arrowsouthwest", 0x2199},
    {"bardbl", 0x2016},          {"ceilingleft", 0x2308},     {"ceilingright", 0x2309},
    {"circledivide", 0x2298},    {"circledot", 0x2299},       {"coproduct", 0x2210},
    {"diamondmath", 0x22C4},     {"epsilon1", 0x03B5},        {"equivasymptotic", 0x224D},
    {"floorleft", 0x230A},       {"floorright", 0x230B},      {"followsequal", 0x2AB0},
    {"greatermuch", 0x226B},     {"intersectionsq", 0x2293},  {"latticetop", 0x22A4},
    {"lessmuch", 0x226A},        {"owner", 0x220B},
    {"pi1", 0x03D6},             {"precedesequal", 0x2AAF},   {"rho1", 0x03F1},
    {"star", 0x22C6},            {"subsetsqequal", 0x2291},   {"supersetsqequal", 0x2292},
    {"triangle", 0x25B3},        {"triangleinv", 0x25BD},     {"triangleleft", 0x25C1},
    {"triangleright", 0x25B7},   {"turnstileleft", 0x22A2},   {"turnstileright", 0x22A3},
    {"unionmulti", 0x228E},      {"unionsq", 0x2294},         {"wreathproduct", 0x2240},
};

// The characters of one part of a glyph name; false when the part maps to nothing.
bool appendTextOfGlyphNamePart(std::u16string& text, std::string_view part) {
    // Tries, in order, the glyph list, the TeX names, the "uni" form and the "u" form; the first
    // that recognises the part appends to text. kGlyphList must be sorted by name for this search.
    const GlyphNameEntry* end = kGlyphList + kGlyphListCount;
    const GlyphNameEntry* it = std::lower_bound(kGlyphList, end, part, [](const GlyphNameEntry& e, std::string_view n) {
        return std::string_view(e.name) < n;
    });
    if (it != end && std::string_view(it->name) == part) {
        text.push_back(static_cast<char16_t>(it->unicode));
        return true;
    }
    const TeXGlyphName* texEnd = std::end(kTeXGlyphNames);
    const TeXGlyphName* tex = std::lower_bound(std::begin(kTeXGlyphNames), texEnd, part,
                                               [](const TeXGlyphName& e, std::string_view n) { return e.name < n; });
    if (tex != texEnd && tex->name == part) {
        text.push_back(tex->unicode);
        return true;
    }
    // "uni" followed by one or more groups of exactly four hexadecimal digits, each group one
    // UTF-16 unit. For example, "uni0041" gives "A" and "uni00410042" gives "AB". A length that is
    // not a multiple of four, such as "uni004", skips this form.
    if (part.size() > 3 && part.substr(0, 3) == "uni" && (part.size() - 3) % 4 == 0) {
        std::u16string units;
        for (size_t i = 3; i < part.size(); i += 4) {
            char16_t unit = 0;
            for (char c : part.substr(i, 4)) {
                const int digit = hexDigitValue(c);
                if (digit < 0) return false;
                unit = static_cast<char16_t>(unit * 16 + digit);
            }
            // A surrogate half written as a group rejects the whole part.
            if (unit >= 0xD800 && unit <= 0xDFFF) return false;
            units.push_back(unit);
        }
        // Units are gathered apart and appended only when every group is valid, so a rejected part
        // leaves text unchanged.
        text += units;
        return true;
    }
    // Tried after "uni", so "uni0041" never reaches it; a "u" name can give a character outside
    // the Basic Multilingual Plane, which is appended as a surrogate pair.
    if (std::optional<char32_t> c = characterOfUName(part)) {
        appendUtf16(text, *c);
        return true;
    }
    return false;
}

// The standard Macintosh glyph order: the glyphs of the Macintosh character set, in the order of
// the post table's standard names.
constexpr std::string_view kStandardOrderNames[] = {
    ".notdef", ".null", "nonmarkingreturn", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent",
    "ampersand", "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less",
    "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum",
    "underscore", "grave", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r",
    "s", "t", "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", "Adieresis", "Aring",
    "Ccedilla", "Eacute", "Ntilde", "Odieresis", "Udieresis", "aacute", "agrave", "acircumflex", "adieresis",
    "atilde", "aring", "ccedilla", "eacute", "egrave", "ecircumflex", "edieresis", "iacute", "igrave", "icircumflex",
    "idieresis", "ntilde", "oacute", "ograve", "ocircumflex", "odieresis", "otilde", "uacute", "ugrave",
    "ucircumflex", "udieresis", "dagger", "degree", "cent", "sterling", "section", "bullet", "paragraph",
    "germandbls", "registered", "copyright", "trademark", "acute", "dieresis", "notequal", "AE", "Oslash",
    "infinity", "plusminus", "lessequal", "greaterequal", "yen", "mu", "partialdiff", "summation", "product", "pi",
    "integral", "ordfeminine", "ordmasculine", "Omega", "ae", "oslash", "questiondown", "exclamdown", "logicalnot",
    "radical", "florin", "approxequal", "Delta", "guillemotleft", "guillemotright", "ellipsis", "nonbreakingspace",
    "Agrave", "Atilde", "Otilde", "OE", "oe", "endash", "emdash", "quotedblleft", "quotedblright", "quoteleft",
    "quoteright", "divide", "lozenge", "ydieresis", "Ydieresis", "fraction", "currency", "guilsinglleft",
    "guilsinglright", "fi", "fl", "daggerdbl", "periodcentered", "quotesinglbase", "quotedblbase", "perthousand",
    "Acircumflex", "Ecircumflex", "Aacute", "Edieresis", "Egrave", "Iacute", "Icircumflex", "Idieresis", "Igrave",
    "Oacute", "Ocircumflex", "apple", "Ograve", "Uacute", "Ucircumflex", "Ugrave", "dotlessi", "circumflex", "tilde",
    "macron", "breve", "dotaccent", "ring", "cedilla", "hungarumlaut", "ogonek", "caron", "Lslash", "lslash",
    "Scaron", "scaron", "Zcaron", "zcaron", "brokenbar", "Eth", "eth", "Yacute", "yacute", "Thorn", "thorn", "minus",
    "multiply", "onesuperior", "twosuperior", "threesuperior", "onehalf", "onequarter", "threequarters", "franc",
    "Gbreve", "gbreve", "Idotaccent", "Scedilla", "scedilla", "Cacute", "cacute", "Ccaron", "ccaron", "dcroat",
};

}  // namespace

char32_t characterOfStandardOrderGlyph(std::string_view baseFontName, std::uint32_t glyph) {
    std::string_view name = baseFontName;
    // Only the family is compared: the subset tag before '+' and the style after '-' or ',' are
    // dropped, spaces are removed and case is folded. A trailing "PSMT" or "MT" is then dropped,
    // so "ABCDEF+TimesNewRomanPSMT" becomes "timesnewroman" and "Arial,Bold" becomes "arial".
    if (size_t plus = name.find('+'); plus != std::string_view::npos) name = name.substr(plus + 1);
    std::string family;
    for (char c : name) {
        if (c == '-' || c == ',') break;
        if (c != ' ') family.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (family.size() > 4 && family.compare(family.size() - 4, 4, "psmt") == 0) family.resize(family.size() - 4);
    else if (family.size() > 2 && family.compare(family.size() - 2, 2, "mt") == 0) family.resize(family.size() - 2);
    // How far each family keeps the order. The core Windows faces keep it up to the ellipsis (171);
    // Georgia goes on past it without the no-break space (172) and the Apple logo (210), each
    // glyph after them a place earlier; ParaType's PT Sans keeps it for the ASCII characters only
    // (97), its accented letters following in an order of its own.
    struct Family {
        std::string_view name;
        std::uint32_t last;
        bool leavesOutSpaceAndLogo;
    };
    static constexpr Family kFamilies[] = {
        {"arial", 171, false}, {"timesnewroman", 171, false}, {"couriernew", 171, false},
        {"georgia", 255, true},  {"ptsans", 97, false},
    };
    const Family* known = nullptr;
    for (const Family& f : kFamilies)
        if (family == f.name) known = &f;
    // Glyphs 0 to 2 (".notdef", ".null", "nonmarkingreturn") have no character, and neither has a
    // glyph of an unknown family or one past its family's last place.
    if (!known || glyph < 3 || glyph > known->last) return 0;
    std::uint32_t place = glyph;
    // Georgia's glyphs from 172 on shift one place to step over the no-break space, and from 209
    // on two places to also step over the Apple logo. For example, glyph 172 reads place 173 and
    // glyph 209 reads place 211.
    if (known->leavesOutSpaceAndLogo) place += glyph >= 209 ? 2 : glyph >= 172 ? 1 : 0;
    if (place >= std::size(kStandardOrderNames)) return 0;
    const std::u16string text = textOfGlyphName(kStandardOrderNames[place]);
    // Only a name whose text is a single UTF-16 unit gives a character.
    return text.size() == 1 ? text[0] : 0;
}

std::optional<bool> serifOfKnownFamily(std::string_view baseFontName) {
    std::string_view name = baseFontName;
    if (size_t plus = name.find('+'); plus != std::string_view::npos) name = name.substr(plus + 1);
    std::string key;
    // Keeps only letters and digits, lowercased, so "Century Gothic" and "CenturyGothic-Bold" both
    // contain "centurygothic".
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c))) key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // Tried in order, each a part of the name: the sans serifs first, so that Century Gothic is
    // not taken for Century.
    struct Family {
        std::string_view part;
        bool serif;
    };
    static constexpr Family kFamilies[] = {
        {"centurygothic", false}, {"verdana", false},   {"tahoma", false},    {"trebuchet", false},
        {"segoeui", false},       {"gillsans", false},  {"futura", false},    {"frutiger", false},
        {"myriad", false},        {"univers", false},   {"optima", false},    {"lucidasans", false},
        {"franklingothic", false}, {"georgia", true},   {"garamond", true},   {"palatino", true},
        {"bookantiqua", true},    {"baskerville", true}, {"bodoni", true},    {"caslon", true},
        {"century", true},        {"minion", true},     {"sabon", true},      {"bookman", true},
        {"constantia", true},     {"perpetua", true},   {"plantin", true},    {"bembo", true},
        {"goudy", true},          {"utopia", true},     {"charter", true},
    };
    // The first family that is part of the key wins, so the order of the table decides overlaps.
    // "centuryschoolbook" matches "century" and is serif, while "centurygothic" is caught earlier
    // as sans. Any other name gives none.
    for (const Family& f : kFamilies)
        if (key.find(f.part) != std::string::npos) return f.serif;
    return std::nullopt;
}

std::u16string textOfGlyphName(std::string_view name) {
    std::u16string text;
    // Everything from the first '.' on is a variant suffix and is ignored, so "a.sc" reads as "a".
    const std::string_view base = name.substr(0, name.find('.'));
    // A plain name, with neither a suffix nor an underscore, is read as one part and may fall back
    // to BuiltinFontWidths' own name table. Names with a suffix or with underscores skip that
    // fallback.
    if (base.size() == name.size() && base.find('_') == std::string_view::npos) {
        if (!appendTextOfGlyphNamePart(text, base)) {
            if (std::uint16_t unicode = BuiltinFontWidths::nameToUnicodeID(base))
                text.push_back(static_cast<char16_t>(unicode));
        }
        return text;
    }
    // Ligature names join their parts with '_', and each part appends its own text; "f_f_i" gives
    // three characters. A part that maps to nothing adds nothing, and the rest still count. The
    // loop runs to start == base.size() so that the last part is read too.
    for (size_t start = 0; start <= base.size();) {
        size_t stop = std::min(base.find('_', start), base.size());
        appendTextOfGlyphNamePart(text, base.substr(start, stop - start));
        start = stop + 1;
    }
    return text;
}

}  // namespace kx::detail
