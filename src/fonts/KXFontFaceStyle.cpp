#include "fonts/KXFontFaceStyle_p.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "fonts/KXPDFFontDescriptor.h"
#include "platform/FontProgram.h"
#include "platform/Unicode.h"

namespace kx::detail {

namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return isUpper(c) || isLower(c); }

// The words of a name in lower case: cut where a lower-case letter meets a capital ("MediItal" is
// "medi" "ital"), before the last capital of a run of capitals that a lower-case letter follows
// ("ITCAvant" is "itc" "avant"), between letters and digits, and at anything else.
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) words.push_back(asciiLower(word));
        word.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!isLetter(c) && !isDigit(c)) {
            flush();
            continue;
        }
        if (!word.empty()) {
            const char before = word.back();
            const bool next = i + 1 < text.size() && isLower(text[i + 1]);
            if ((isLower(before) && isUpper(c)) || (isUpper(before) && isUpper(c) && next) ||
                (isDigit(before) != isDigit(c)))
                flush();
        }
        word.push_back(c);
    }
    flush();
    return words;
}

template <size_t N>
bool holdsWord(const std::vector<std::string>& words, const std::array<std::string_view, N>& list) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
        return std::find(list.begin(), list.end(), w) != list.end();
    });
}

bool containsAny(std::string_view lower, std::initializer_list<std::string_view> parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](std::string_view p) { return lower.find(p) != std::string_view::npos; });
}

// Words of a style that make a face bold. URW writes "Demi" for its bold of Gothic and Bookman;
// Adobe abbreviates semibold as "Smbd" and "Semibd".
constexpr std::array<std::string_view, 14> kBoldWords = {"bold",  "bd",  "demi",      "demibold",  "semibold",
                                                         "semibd", "smbd", "heavy",    "hv",        "black",
                                                         "blk",   "extrabold", "ultrabold", "xbold"};
// A medium weight: URW's "Medi" is its bold of Nimbus Roman (the Times of LaTeX's times package),
// and a "Medium" is a family's heavier face, set for headings over a regular or light text face;
// where the font states a weight below medium, that decides.
constexpr std::array<std::string_view, 3> kMediumWords = {"medium", "medi", "md"};
// Words of a style that name a weight below medium.
constexpr std::array<std::string_view, 17> kRegularWords = {
    "regular", "regu", "reg",   "roman",      "roma",       "book",    "light", "ligh", "lt",
    "thin",    "normal", "plain", "ultralight", "extralight", "hairline", "semilight", "text"};
// Words of a style that slant it.
constexpr std::array<std::string_view, 10> kItalicWords = {"italic", "ital", "it", "oblique", "obli", "obl",
                                                           "slanted", "slant", "inclined", "kursiv"};
// Words of a style that draw its letters hollow, as outlines.
constexpr std::array<std::string_view, 3> kOutlineWords = {"outline", "outlined", "ou"};
// Words of a style that say it stands upright.
constexpr std::array<std::string_view, 3> kUprightWords = {"roman", "roma", "upright"};

// TeX's fonts are named by a code of their shape and weight and the size they were drawn for ("CMBX12",
// "cmti10", "SFBX1200" of the EC fonts in Type 1, "MSBM10"). Whether a code is bold or italic is
// its code's to say; none of its other codes is either: the symbol fonts (CMSY, CMEX, MSAM) state
// an italic angle for the sake of their slanted letters and stand upright.
struct TeXCode {
    std::string_view code;
    bool bold, italic;
};
constexpr TeXCode kTeXCodes[] = {
    {"cmb", true, false},    {"cmbx", true, false},    {"cmbxsl", true, true},  {"cmbxti", true, true},
    {"cmssbx", true, false}, {"cmssdc", true, false},  {"cmmib", true, true},   {"cmbsy", true, false},
    {"cmti", false, true},   {"cmsl", false, true},    {"cmmi", false, true},   {"cmssi", false, true},
    {"cmitt", false, true},  {"cmsltt", false, true},  {"cmssqi", false, true}, {"cmfi", false, true},
    {"ecbx", true, false},   {"ecbi", true, true},     {"ecbl", true, true},    {"ecrb", true, false},
    {"ecsx", true, false},   {"ecxc", true, false},    {"ecti", false, true},   {"ecsl", false, true},
    {"ecsi", false, true},   {"ecit", false, true},    {"ecst", false, true},   {"sfbx", true, false},
    {"sfbi", true, true},    {"sfbl", true, true},     {"sfrb", true, false},   {"sfsx", true, false},
    {"sfxc", true, false},   {"sfti", false, true},    {"sfsl", false, true},   {"sfsi", false, true},
    {"sfit", false, true},   {"sfst", false, true},    {"tcbx", true, false},   {"tcti", false, true},
    {"eufb", true, false},   {"eurb", true, false},    {"eusb", true, false},
};

// The style of a TeX font name; none for a name that is no TeX font's.
std::optional<NameStyle> styleOfTeXName(const std::string& lower) {
    size_t letters = 0;
    while (letters < lower.size() && isLower(lower[letters])) ++letters;
    if (letters < 3 || letters == lower.size()) return std::nullopt;
    if (!std::all_of(lower.begin() + static_cast<std::ptrdiff_t>(letters), lower.end(), isDigit)) return std::nullopt;
    const std::string_view code(lower.data(), letters);
    static constexpr std::string_view kFamilies[] = {"cm", "ec", "sf", "tc", "eu", "ms", "la"};
    if (std::none_of(std::begin(kFamilies), std::end(kFamilies),
                     [&](std::string_view f) { return code.substr(0, 2) == f; }))
        return std::nullopt;
    NameStyle style{NameSays::No, NameSays::No};
    for (const TeXCode& t : kTeXCodes) {
        if (t.code != code) continue;
        style.bold = t.bold ? NameSays::Yes : NameSays::No;
        style.italic = t.italic ? NameSays::Yes : NameSays::No;
    }
    return style;
}

std::string_view withoutSubsetTag(std::string_view name) {
    if (size_t plus = name.find('+'); plus != std::string_view::npos) return name.substr(plus + 1);
    return name;
}

// A weight word of a program's font information on the 100 to 900 scale; 0 for a word not known.
int weightOfWord(std::string_view word) {
    std::string w = asciiLower(word);
    std::erase_if(w, [](char c) { return c == ' ' || c == '-' || c == '_'; });
    static constexpr std::pair<std::string_view, int> kWeights[] = {
        {"thin", 100},     {"hairline", 100},   {"extralight", 200}, {"ultralight", 200}, {"light", 300},
        {"book", 400},     {"regular", 400},    {"roman", 400},      {"normal", 400},     {"plain", 400},
        {"medium", 500},   {"semibold", 600},   {"demibold", 600},   {"demi", 600},       {"bold", 700},
        {"extrabold", 800}, {"ultrabold", 800}, {"heavy", 900},      {"black", 900},      {"ultrablack", 950},
    };
    for (const auto& [name, weight] : kWeights)
        if (w == name) return weight;
    return 0;
}

// The weight a descriptor or its program states; 0 when neither states one. /FontWeight first: it
// is the writer's word for the face it embedded.
int statedWeight(const KXPDFFontDescriptor* descriptor) {
    if (!descriptor) return 0;
    const double weight = descriptor->fontWeight();
    if (weight >= 100 && weight <= 1000) return static_cast<int>(weight);
    if (const kx::FontProgram* program = descriptor->embFont().get()) return statedWeightOfProgram(*program);
    return 0;
}

// Where a flattened outline's filled parts begin and end along the line at height y, left to
// right (by the nonzero rule, so that overlapping contours, as some programs draw a serif over a
// stem, fill one stretch).
std::vector<double> crossingsAt(const std::vector<std::vector<kx::Point>>& polygons, double y) {
    std::vector<std::pair<double, int>> edges;
    for (const auto& poly : polygons) {
        for (size_t i = 0, n = poly.size(); n >= 2 && i < n; ++i) {
            const kx::Point& a = poly[i];
            const kx::Point& b = poly[(i + 1) % n];
            if ((a.y <= y) != (b.y <= y))
                edges.emplace_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1);
        }
    }
    std::sort(edges.begin(), edges.end());
    std::vector<double> xs;
    int winding = 0;
    for (const auto& [x, direction] : edges) {
        const bool filled = winding != 0;
        winding += direction;
        if (filled != (winding != 0)) xs.push_back(x);
    }
    return xs;
}

// A letter whose first stem stands on the baseline (H, I, l, N, K), as the font draws it: the
// stem measured across at heights given as parts of the letter's height, where it stands clear of
// serifs, crossbar and arms.
struct StemLetter {
    double height = 0;      // from the letter's lowest point to its highest
    double width = 0;       // the stem's width at 30% of the height
    double lowCentre = 0;   // the stem's middle at 30% of the height
    double highCentre = 0;  // and at 70%
    double foot = 0;        // the widest the stem's foot gets in the bottom 4% of the height
};

std::optional<StemLetter> stemLetter(const LetterOutlines& letters, const char* name) {
    const std::optional<kx::Path> outline = letters(name[0]);
    if (!outline || outline->isEmpty()) return std::nullopt;
    const kx::Rect box = outline->pathBoundingBox();
    if (!(box.size.height > 0)) return std::nullopt;
    const auto polygons = outline->flattened(box.size.height / 400);
    StemLetter letter;
    letter.height = box.size.height;
    // The outline is crossed as the letter's shape is: at two edges of its single stem ("I", "l"),
    // at four of the two stems of "H", at four or more of the stem and the strokes beside it ("N",
    // "K"). A glyph of another shape is not the letter asked for (a subset's character map that
    // leads elsewhere) and measures nothing.
    const char letterName = name[0];
    auto shaped = [&](size_t edges) {
        if (letterName == 'I' || letterName == 'l') return edges == 2;
        return letterName == 'H' ? edges == 4 : edges >= 4;
    };
    auto firstStem = [&](double part, double& left, double& right, bool whole) {
        const std::vector<double> xs = crossingsAt(polygons, box.origin.y + part * letter.height);
        if (xs.size() < 2 || !(xs[1] > xs[0]) || (whole && !shaped(xs.size()))) return false;
        left = xs[0];
        right = xs[1];
        return true;
    };
    double left = 0, right = 0;
    if (!firstStem(0.3, left, right, true)) return std::nullopt;
    letter.width = right - left;
    letter.lowCentre = (left + right) / 2;
    if (!firstStem(0.7, left, right, true)) return std::nullopt;
    letter.highCentre = (left + right) / 2;
    // A stem is as wide at two thirds of its height as at one third.
    if (std::fabs((right - left) - letter.width) > 0.25 * letter.width) return std::nullopt;
    for (double part : {0.01, 0.02, 0.04})
        if (firstStem(part, left, right, false)) letter.foot = std::max(letter.foot, right - left);
    return letter;
}

}  // namespace

NameStyle styleOfFontName(std::string_view fullName) {
    NameStyle style;
    const std::string_view name = withoutSubsetTag(fullName);
    if (name.empty()) return style;
    const std::string lower = asciiLower(name);
    if (std::optional<NameStyle> tex = styleOfTeXName(lower)) return *tex;

    // The style part: after the first hyphen or comma. A full name ("Times New Roman Negreta") has
    // its family's words and its style's in one row: only the words that make a face bold or
    // italic are read from it.
    const size_t cut = name.find_first_of("-,");
    const std::vector<std::string> styleWords =
        wordsOf(cut == std::string_view::npos ? std::string_view() : name.substr(cut + 1));
    const std::vector<std::string> allWords = wordsOf(name);

    if (holdsWord(styleWords, kBoldWords)) style.bold = NameSays::Yes;
    else if (holdsWord(styleWords, kMediumWords)) style.bold = NameSays::Weak;
    else if (holdsWord(styleWords, kRegularWords)) style.bold = NameSays::No;
    else if (containsAny(lower, {"medium", "-md"}) || holdsWord(allWords, kMediumWords)) style.bold = NameSays::Weak;
    else if (containsAny(lower, {"bold", "-bd", ".b", "-w6", "-w7", "-w8", "-w9", "-w10", "-w12", "heavy", "black",
                                 "-blk"}) ||
             holdsWord(allWords, kBoldWords))
        style.bold = NameSays::Yes;
    // Zapf Chancery (URW's Chancery, Z003) has one face, its medium italic, which is its regular.
    if (style.bold == NameSays::Weak && containsAny(lower, {"chancery", "z003"})) style.bold = NameSays::No;

    if (holdsWord(styleWords, kItalicWords)) style.italic = NameSays::Yes;
    else if (holdsWord(styleWords, kUprightWords)) style.italic = NameSays::No;
    else if (containsAny(lower, {"italic", ".i", "blackadderitc", "oblique", "-lightit", "-mediumit", "-blackit",
                                 "-blackobl", "-heavyit", "-boldit", "-boldobl", "-ltobl", "-bdit", "-blkit",
                                 "-hvit"}) ||
             holdsWord(allWords, kItalicWords))
        style.italic = NameSays::Yes;
    style.outline = holdsWord(styleWords, kOutlineWords) || containsAny(lower, {"outline"});
    return style;
}

// How far the font's straight letters lean, as the tangent of their slant (0 upright, about 0.2
// for an italic's 12 degrees); none when it has none of them or they are no outlines.
// The middle of the stem of "l", "I" and "H" is taken at a third and at two thirds of the letter's
// height, clear of its serifs: a serif that reaches further to one side (the top of a roman "l")
// is no lean.
std::optional<double> slantOfOutlines(const LetterOutlines& letters) {
    double sum = 0;
    int count = 0;
    for (const char* name : {"l", "I", "H"}) {
        if (const std::optional<StemLetter> letter = stemLetter(letters, name)) {
            sum += (letter->highCentre - letter->lowCentre) / (0.4 * letter->height);
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return sum / count;
}

// Stems this wide against their letters' height or wider are a bold face's. Regular text faces
// draw them at about an eighth of the height (Nimbus Sans 0.12, Nimbus Roman 0.14, a schoolbook
// face 0.15), bold ones at a fifth (Nimbus Sans Bold 0.20, the narrow bold 0.17).
constexpr double kBoldStem = 0.16;

// The width of the stems of "H", "I" and "l" against the letters' height, as the font draws them;
// none when it has none of them.
std::optional<double> stemOfOutlines(const LetterOutlines& letters) {
    double sum = 0;
    int count = 0;
    for (const char* name : {"H", "I", "l"}) {
        if (const std::optional<StemLetter> letter = stemLetter(letters, name)) {
            sum += letter->width / letter->height;
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return sum / count;
}

// Whether the font draws serifs: the feet of the stems of most of "H", "N" and "K" (of "I" where
// it has none of them) half as wide again as the stems or more. None when it has none of these
// letters. ("I" comes last: the monospaced sans serifs draw it with bars.)
std::optional<bool> drawsSerifs(const LetterOutlines& letters) {
    int serifs = 0, plain = 0;
    for (const char* name : {"H", "N", "K", "I"}) {
        if (std::string_view(name) == "I" && serifs + plain > 0) break;
        if (const std::optional<StemLetter> letter = stemLetter(letters, name))
            ++(letter->foot >= 1.5 * letter->width ? serifs : plain);
    }
    if (serifs + plain == 0) return std::nullopt;
    return serifs > plain;
}

LetterOutlines lettersOfProgram(const kx::FontProgram& program) {
    return [&program](char letter) -> std::optional<kx::Path> {
        std::uint32_t glyph = program.glyphForName(std::string(1, letter));
        // Only a Unicode map says which glyph a letter is: a subset that numbers its glyphs as it
        // uses them gives other glyphs at the letters' codes.
        if (glyph == 0 && program.hasUnicodeMap()) glyph = program.glyphForCharacter(static_cast<char32_t>(letter));
        return glyph != 0 ? program.glyphOutline(glyph) : std::nullopt;
    };
}

int statedWeightOfProgram(const kx::FontProgram& program) {
    const int weightClass = program.weightClass();
    // Old programs give the class as 1 to 9.
    if (weightClass >= 1 && weightClass <= 9) return weightClass * 100;
    if (weightClass >= 100 && weightClass <= 1000) return weightClass;
    return weightOfWord(program.weightName());
}

bool isBoldFace(std::initializer_list<std::string_view> names, const KXPDFFontDescriptor* descriptor,
                const LetterOutlines* letters) {
    NameSays said = NameSays::Nothing;
    for (std::string_view name : names) {
        said = styleOfFontName(name).bold;
        if (said != NameSays::Nothing) break;
    }
    if (said == NameSays::Yes) return true;
    if (said == NameSays::No) return false;
    const int weight = statedWeight(descriptor);
    if (said == NameSays::Weak) return weight == 0 || weight >= 500;
    if (weight != 0) return weight >= 600;
    if (!descriptor) return false;
    if (descriptor->isBold()) return true;
    // The program's own word for its weight: the style bits of a TrueType or OpenType header,
    // which every such program has, else how wide it draws its stems. Either is surer than the
    // descriptor's /StemV, which some writers fill with a number of their own: a subset of
    // ArialMT stated 300 (against a /CapHeight of 1005) and set a whole page's words bold.
    if (const kx::FontProgram* program = descriptor->embFont().get()) {
        if (program->isSfnt()) return program->marksBold();
        const std::optional<double> stem = stemOfOutlines(letters ? *letters : lettersOfProgram(*program));
        if (stem) return *stem >= kBoldStem;
    }
    // A stem a fifth of the capitals' height wide or more: the regular faces of text fonts have
    // stems of about an eighth (Times-Roman 84 to 662, Helvetica 88 to 718), their bold faces of a
    // fifth (Times-Bold 139 to 676).
    const double stem = descriptor->verticalStemWidth();
    const double height = descriptor->capHeight() > 0 ? descriptor->capHeight() : 700;
    return stem > 0 && stem >= 0.2 * height;
}

bool isItalicFace(std::initializer_list<std::string_view> names, const KXPDFFontDescriptor* descriptor,
                  const LetterOutlines* letters) {
    for (std::string_view name : names) {
        const NameSays said = styleOfFontName(name).italic;
        if (said == NameSays::Yes) return true;
        if (said == NameSays::No) return false;
    }
    if (!descriptor) return false;
    // The embedded program's letters show whether the face slants, whatever its descriptor and
    // program state: a subset of upright Helvetica whose descriptor and font information were
    // those of its oblique (flags 96, an angle of -12) set a whole page in italic.
    const kx::FontProgram* program = descriptor->embFont().get();
    const std::optional<double> slant =
        letters ? slantOfOutlines(*letters) : program ? slantOfOutlines(lettersOfProgram(*program)) : std::nullopt;
    if (slant) return std::fabs(*slant) >= 0.1;
    if (descriptor->isItalic()) return true;
    // Italic and oblique faces slant by some 7 to 20 degrees; a degree or two is a regular face's
    // drawing, and an angle past 45 degrees is no slant a face is drawn at.
    auto slants = [](double angle) { return std::fabs(angle) >= 5 && std::fabs(angle) <= 45; };
    if (descriptor->italicAngle() != 0) return slants(descriptor->italicAngle());
    return program && (program->marksItalic() || slants(program->italicAngle()));
}

std::optional<bool> drawsSmallCapitals(const LetterOutlines& letters) {
    // The height of the first of the letters the font draws.
    auto heightOf = [&letters](std::initializer_list<char> which) -> std::optional<double> {
        for (char letter : which)
            if (std::optional<kx::Path> outline = letters(letter)) {
                const double height = outline->pathBoundingBox().size.height;
                if (height > 0) return height;
            }
        return std::nullopt;
    };
    const std::optional<double> tall = heightOf({'h', 'l', 'd', 'b', 'k'});
    const std::optional<double> round = heightOf({'o', 'x', 'n', 'a', 'e', 'u'});
    if (!tall || !round) return std::nullopt;
    // A small letter's ascender stands a third or more above the round letters; a small capital
    // "h" no higher than a small capital "o" (its overshoot aside).
    return *tall < 1.15 * *round;
}

bool isSmallCapsFace(std::initializer_list<std::string_view> names, const KXPDFFontDescriptor* descriptor,
                     const LetterOutlines* letters) {
    for (std::string_view name : names)
        if (containsAny(asciiLower(name), {"cmcsc", "smallcap", "small caps"})) return true;
    if (!descriptor || !descriptor->isSmallCap()) return false;
    // The flag alone is not believed where the letters say otherwise: some writers set it for a
    // bold face (and the all-capitals flag for an italic one), whose small letters are small letters.
    const kx::FontProgram* program = descriptor->embFont().get();
    const std::optional<bool> drawn =
        letters ? drawsSmallCapitals(*letters) : program ? drawsSmallCapitals(lettersOfProgram(*program)) : std::nullopt;
    return drawn.value_or(true);
}

}  // namespace kx::detail
