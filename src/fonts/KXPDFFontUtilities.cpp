/*
 * Links font names to faces of a font catalogue and to installed fonts, and measures and draws
 * text with font programs. The catalogue is chosen once, either a bundled property list or the
 * installed fonts, and then indexed once with normalised keys. Name lookups walk families and
 * faces in the catalogue's sorted order, so the first match wins. Questions about installed names
 * use the prepared catalogue when it came from a file, and otherwise ask the system's font
 * catalog. Every width routine ends in CGFontWidthOfGlyphs, which sums glyph advances and scales
 * them by size over units per em; installed programs are cached behind mutexes.
 */
#include "fonts/KXPDFFontUtilities.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fonts/KXFontBookFile_p.h"
#include "fonts/KXFontFaceStyle_p.h"
#include "fonts/KXFontSupport_p.h"
#include "platform/BitmapContext.h"
#include "platform/FontCatalog.h"
#include "platform/FontProgram.h"
#include "platform/PropertyList.h"
#include "platform/TextBreaks.h"
#include "platform/Unicode.h"

namespace {

// Drops every character listed in `drop` and lowercases only ASCII A to Z, leaving other bytes as
// they are. For example, faceKey("Arial-Bold MT") gives "arialboldmt", and familyKey("ABC+Foo")
// gives "abc+foo".
std::string normalised(std::string_view name, std::string_view drop) {
    std::string key;
    key.reserve(name.size());
    for (char c : name) {
        if (drop.find(c) != std::string_view::npos) continue;
        key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return key;
}

// Face keys drop "+", "-", " ", "," and "."; family keys keep the "+".
std::string faceKey(std::string_view name) { return normalised(name, "+- ,."); }
std::string familyKey(std::string_view name) { return normalised(name, "- ,."); }

// The catalogue with its match keys worked out once.
struct BookIndex {
    // Its three keys are worked out once, so matching compares ready strings. `face` points into
    // the catalogue's map, which is a function-local static and lives as long as the program.
    struct Face {
        std::string full, word, postScript;  // face keys
        const KXFontBookFace* face;
    };
    struct Family {
        std::string key;
        // Points at the family's key inside the catalogue map rather than copying it.
        const std::string* name;
        std::vector<Face> faces;
    };
    std::vector<Family> families;

    // std::map iterates families by name and faces by PostScript name, and that order decides
    // which match the lookups below return first.
    explicit BookIndex(const KXFontBook& book) {
        for (const auto& [name, faces] : book) {
            Family family{familyKey(name), &name, {}};
            for (const auto& [ps, face] : faces)
                family.faces.push_back({faceKey(face.fullName), faceKey(face.wordName), faceKey(face.postScriptName), &face});
            families.push_back(std::move(family));
        }
    }

    // Returns the first face of the family whose full, word or PostScript key equals `key`, or
    // null when none does. Callers reject an empty key before calling, so a face with an empty
    // name is not matched by accident.
    const KXFontBookFace* matchFace(const Family& family, const std::string& key) const {
        for (const auto& face : family.faces)
            if (face.full == key || face.word == key || face.postScript == key) return face.face;
        return nullptr;
    }
};

// Besides the book, `fromFile` tells findInstalledName which source was taken, which decides
// whether it answers from the catalogue or from the system.
const kx::detail::ChosenFontBook& chosenFontBook() {
    // The catalogue does not change while the program runs: it is read once.
    static const kx::detail::ChosenFontBook chosen = kx::detail::chooseFontBook(
        kx::detail::parserResourcePath("FontBook.plist"), &KXPDFFontUtilities::GetFontBookInThisDevice);
    return chosen;
}

// Built on first use from GetFontBook(). Because that book never changes, the pointers kept in the
// index stay valid.
const BookIndex& bookIndex() {
    static const BookIndex index(KXPDFFontUtilities::GetFontBook());
    return index;
}

// The faces of a prepared catalogue by PostScript name and by full name (the first face in the
// catalogue's order wins), so that the questions about installed names are answered without
// starting the system's font configuration.
struct InstalledNames {
    // emplace keeps the first entry for a repeated name, so the first face in catalogue order
    // (family name, then PostScript name) wins.
    std::unordered_map<std::string, const KXFontBookFace*> byPostScriptName, byFullName;

    // Full names of installed faces that the catalogue file does not list. They carry no face
    // data, so the only full name known for them is the name itself.
    std::unordered_set<std::string> otherFullNames;

    // The names in `outsideBook` are moved into the set; when it is empty, only catalogue faces
    // are found.
    InstalledNames(const KXFontBook& book, std::optional<std::vector<std::string>> outsideBook) {
        for (const auto& [family, faces] : book)
            for (const auto& [ps, face] : faces) {
                if (!face.postScriptName.empty()) byPostScriptName.emplace(face.postScriptName, &face);
                if (!face.fullName.empty()) byFullName.emplace(face.fullName, &face);
            }
        if (outsideBook)
            for (auto& name : *outsideBook) otherFullNames.insert(std::move(name));
    }

    // Whether a face has that PostScript (else full) name; `fullName` receives its full name.
    bool find(const std::string& name, std::string* fullName) const {
        // PostScript names are tried first, so a name that is one face's PostScript name and
        // another face's full name resolves to the first face.
        const KXFontBookFace* face = nullptr;
        if (auto it = byPostScriptName.find(name); it != byPostScriptName.end()) face = it->second;
        else if (auto it = byFullName.find(name); it != byFullName.end()) face = it->second;
        if (face) {
            if (fullName) *fullName = face->fullName;
            return true;
        }
        // A name found only among the outside names reports itself as its own full name.
        if (!otherFullNames.count(name)) return false;
        if (fullName) *fullName = name;
        return true;
    }
};

// The installed face of that PostScript (else full) name: from the prepared catalogue when one was
// taken, else from the system's list. `fullName` receives its full name.
bool findInstalledName(const std::string& name, std::string* fullName) {
    // An empty name counts as not installed, whichever source is used.
    if (name.empty()) return false;
    const auto& chosen = chosenFontBook();
    if (chosen.fromFile) {
        // Built once, on the first call in file mode. When the outside-names resource has no path,
        // the set stays empty.
        static const InstalledNames names = [&] {
            auto path = kx::detail::parserResourcePath(kx::detail::kFullNamesOutsideFontBookFileName);
            return InstalledNames(chosen.book, path ? kx::detail::readFullNamesOutsideFontBookFile(*path) : std::nullopt);
        }();
        return names.find(name, fullName);
    }
    // Without a catalogue file, the system catalog is asked on every call; nothing is cached here.
    auto font = kx::FontCatalog::findFont(name);
    if (font && fullName) *fullName = font->fullName;
    return font.has_value();
}

// Installed fonts loaded for measuring, by name.
std::shared_ptr<const kx::FontProgram> installedProgram(const std::string& name) {
    // Keyed by the name exactly as given. A name that finds no font, or a file that does not load,
    // caches a null program, so later calls return null without searching again. The lock also
    // makes sure each name is loaded only once.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const kx::FontProgram>> programs;
    std::lock_guard lock(mutex);
    auto it = programs.find(name);
    if (it != programs.end()) return it->second;
    std::shared_ptr<const kx::FontProgram> program;
    if (auto font = kx::FontCatalog::findFont(name)) program = kx::FontProgram::fromFile(font->file, font->index);
    programs.emplace(name, program);
    return program;
}

// Installed faces loaded for measuring, by file and face index.
std::shared_ptr<const kx::FontProgram> programOfFace(const kx::InstalledFont& face) {
    // Keyed by file and face index, so different names that lead to the same face share one
    // program; a failed load is cached as null too.
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, std::shared_ptr<const kx::FontProgram>> programs;
    std::lock_guard lock(mutex);
    auto key = std::make_pair(face.file, face.index);
    auto it = programs.find(key);
    if (it == programs.end()) it = programs.emplace(key, kx::FontProgram::fromFile(face.file, face.index)).first;
    return it->second;
}

// Converts font units to points; font must not be null. For example, 1000 units at size 12 in a
// 2048-unit em gives 12000 / 2048 = 5.859375.
double scaled(long units, const kx::FontProgram* font, double fontSize) {
    return static_cast<double>(units) * fontSize / font->unitsPerEm();
}

}  // namespace

// Checks the name's face key against every family in order and returns the full name of the first
// face matching by full, word or PostScript key. For example, "Arial-BoldMT" becomes "arialboldmt"
// and matches a face with that PostScript key.
std::string KXPDFFontUtilities::FontNameInComputer(const std::string& name) {
    std::string key = faceKey(name);
    if (key.empty()) return {};
    const BookIndex& index = bookIndex();
    for (const auto& family : index.families)
        if (const KXFontBookFace* face = index.matchFace(family, key)) return face->fullName;
    return {};
}

// Inside each family the family key is tested before its faces, and families are tested in order.
// So a family name returns the family, while a face name returns that face's full name. The family
// key keeps the "+" that the face key drops.
std::string KXPDFFontUtilities::FamilyNameInComputer(const std::string& name) {
    std::string key = familyKey(name);
    if (key.empty()) return {};
    std::string asFace = faceKey(name);
    const BookIndex& index = bookIndex();
    for (const auto& family : index.families) {
        if (family.key == key) return *family.name;
        if (const KXFontBookFace* face = index.matchFace(family, asFace)) return face->fullName;
    }
    return {};
}

// Separators are tried in this fixed order, not by where they occur in the name. "Foo+Bar-Baz"
// gives "Foo+Bar" because "-" is tried first, and a name that starts with a separator gives an
// empty string.
std::string KXPDFFontUtilities::FamilyNameCut(const std::string& name) {
    for (std::string_view separator : {"-", ",", "+.", "+"}) {
        auto pos = name.find(separator);
        if (pos != std::string::npos) return name.substr(0, pos);
    }
    return name;
}

// Returns the first replacement in the list's key order that has a word equal to the name, or a
// word found case-insensitively inside the name. A missing or empty list gives no replacement, and
// so does any name containing "null" in any case.
std::string KXPDFFontUtilities::ReplaceFontNameInFontBook(const std::string& name) {
    if (name.empty()) return {};
    const auto& list = GetFontBook_Replace();
    if (!list || list->empty()) return {};
    std::string lower = kx::asciiLower(name);
    if (lower.find("null") != std::string::npos) return {};
    for (const auto& [replacement, words] : *list) {
        for (const auto& word : words) {
            if (word == name) return replacement;
            std::string lowerWord = kx::asciiLower(word);
            // Empty words are skipped, because an empty string is found in every name.
            if (!lowerWord.empty() && lower.find(lowerWord) != std::string::npos) return replacement;
        }
    }
    return {};
}

bool KXPDFFontUtilities::SystemFontNameIsExist(const std::string& name) { return findInstalledName(name, nullptr); }

// When the name is not installed, `fullName` is left unset and the result is empty.
std::string KXPDFFontUtilities::SystemFontFullNameForFontName(const std::string& name) {
    std::string fullName;
    findInstalledName(name, &fullName);
    return fullName;
}

// The weight and slope words of the name (kx::detail::styleOfFontName): the Part's list of words and
// abbreviations ("bold", "-bd", "medium", "-w7", "italic", "cmti", "-bdit") and those of URW's and
// TeX's names ("-Medi", "-Demi", "-ReguItal", "CMBX10"), read from the style part first.
bool KXPDFFontUtilities::isBoldFontName(std::string_view name) {
    // A Weak result counts as bold here, while italic below needs a definite Yes.
    const kx::detail::NameSays says = kx::detail::styleOfFontName(name).bold;
    return says == kx::detail::NameSays::Yes || says == kx::detail::NameSays::Weak;
}

bool KXPDFFontUtilities::isItalicFontName(std::string_view name) {
    return kx::detail::styleOfFontName(name).italic == kx::detail::NameSays::Yes;
}

const KXFontBook& KXPDFFontUtilities::GetFontBook() { return chosenFontBook().book; }

// Reads the file again on every call; nothing is cached. Gives none when the resource has no path.
std::optional<KXFontBook> KXPDFFontUtilities::GetFontBookInMyBundlePlist() {
    auto path = kx::detail::parserResourcePath("FontBook.plist");
    if (!path) return std::nullopt;
    return kx::detail::readFontBookFile(*path);
}

// Builds the catalogue of installed fonts on first use before writing it.
bool KXPDFFontUtilities::CreateFontBookAtPath(const std::string& path) {
    return kx::detail::writeFontBookFile(path, GetFontBookInThisDevice());
}

const KXFontBook& KXPDFFontUtilities::GetFontBookInThisDevice() {
    // The face metrics stay 0 here: nothing reads them, and loading every installed program to fill
    // them would cost a noticeable part of a second on the first match.
    static const KXFontBook book = [] {
        // The word name is the full name when the style is empty, the family when the style
        // repeats it, and "family style" otherwise, such as "Arial Bold". Faces are keyed by
        // PostScript name, falling back to full name, and emplace keeps the first face for a
        // repeated key within a family.
        KXFontBook device;
        for (const auto& font : kx::FontCatalog::installedFonts()) {
            KXFontBookFace face;
            face.fullName = font.fullName;
            face.postScriptName = font.postScriptName;
            face.face = font.style;
            if (font.style.empty()) face.wordName = font.fullName;
            else if (font.style == font.family) face.wordName = font.family;
            else face.wordName = font.family + " " + font.style;
            std::string key = font.postScriptName.empty() ? font.fullName : font.postScriptName;
            device[font.family].emplace(key, std::move(face));
        }
        return device;
    }();
    return book;
}

const std::optional<KXFontReplaceList>& KXPDFFontUtilities::GetFontBook_Replace() {
    // Read once. A missing file or a root that is not a dictionary gives none for the rest of the
    // run. Values that are not arrays are skipped. Entries that are not strings are dropped, so a
    // replacement whose array holds no strings still gets an empty word list.
    static const std::optional<KXFontReplaceList> list = []() -> std::optional<KXFontReplaceList> {
        auto path = kx::detail::parserResourcePath("FontBook_Replace.plist");
        if (!path) return std::nullopt;
        auto root = kx::readPropertyList(*path);
        if (!root || root->type != kx::PlistValue::Type::Dictionary) return std::nullopt;
        KXFontReplaceList replace;
        for (const auto& [font, words] : root->dictionary) {
            if (words.type != kx::PlistValue::Type::Array) continue;
            auto& out = replace[font];
            for (const auto& word : words.array)
                if (word.type == kx::PlistValue::Type::String) out.push_back(word.string);
        }
        return replace;
    }();
    return list;
}

double KXPDFFontUtilities::CGFontWidthOfGlyphs(const kx::FontProgram* font, double fontSize,
                                               const std::uint16_t* glyphs, size_t length) {
    // A glyph with no advance adds 0, and an empty list gives width 0.
    if (!font || !glyphs) return 0;
    long total = 0;
    for (size_t i = 0; i < length; ++i) total += font->glyphAdvance(glyphs[i]).value_or(0);
    return scaled(total, font, fontSize);
}

namespace {

// The glyphs of UTF-16 text (pairs joined); false when a character has no glyph.
bool glyphsForText(const kx::FontProgram* font, std::u16string_view text, std::vector<std::uint16_t>& glyphs) {
    // nextCodePoint moves `i` past a whole surrogate pair. Glyph 0 (missing) or a glyph number
    // above 16 bits fails the whole text, and glyphs are appended to the caller's vector.
    for (size_t i = 0; i < text.size();) {
        char32_t c = kx::nextCodePoint(text, i);
        std::uint32_t glyph = font->glyphForCharacter(c);
        if (glyph == 0 || glyph > 0xFFFF) return false;
        glyphs.push_back(static_cast<std::uint16_t>(glyph));
    }
    return true;
}

}  // namespace

double KXPDFFontUtilities::CGFontWidthOfCharacters(const kx::FontProgram* font, double fontSize,
                                                   const char16_t* characters, size_t length) {
    if (!font || !characters) return 0;
    std::vector<std::uint16_t> glyphs;
    // A single unmapped character makes the whole width 0, not a partial width.
    if (!glyphsForText(font, std::u16string_view(characters, length), glyphs)) return 0;
    return CGFontWidthOfGlyphs(font, fontSize, glyphs.data(), glyphs.size());
}

double KXPDFFontUtilities::CGFontWidthOfGlyphCode(const kx::FontProgram* font, double fontSize, std::uint16_t glyph) {
    return CGFontWidthOfGlyphs(font, fontSize, &glyph, 1);
}

double KXPDFFontUtilities::CGFontWidthOfCharCode(const kx::FontProgram* font, double fontSize, char16_t character) {
    return CGFontWidthOfCharacters(font, fontSize, &character, 1);
}

double KXPDFFontUtilities::CGFontWidthOfString(const kx::FontProgram* font, double fontSize, std::u16string_view text) {
    return CGFontWidthOfCharacters(font, fontSize, text.data(), text.size());
}

kx::Size KXPDFFontUtilities::CGFontSizeOfString(const kx::FontProgram* font, double fontSize, std::u16string_view text) {
    if (!font) return {};
    // The height comes from the cap height alone, so an empty text still has a height.
    return {CGFontWidthOfString(font, fontSize, text), scaled(font->capHeight(), font, fontSize)};
}

void KXPDFFontUtilities::RenderGlyphs(const std::uint16_t* glyphs, size_t length, const kx::FontProgram* font,
                                      double fontSize, kx::Point point, kx::BitmapContext* context) {
    // Sizes are rejected when not finite, before truncation. Sizes whose whole part is 0 draw
    // nothing, and 12.7 draws at 12.
    if (!glyphs || !font || !context || !std::isfinite(fontSize)) return;
    // The size is taken in whole points, as the text drawing of the platform this follows took it.
    const double size = std::trunc(fontSize);
    if (size == 0) return;
    const double scale = size / font->unitsPerEm();
    double x = point.x;
    // The outlines of all glyphs are gathered into one path and then filled and stroked once.
    // Clearing the path before and after keeps any path the caller left out of the glyphs, and
    // keeps the glyphs out of the context's next drawing.
    context->beginPath();
    for (size_t i = 0; i < length; ++i) {
        if (std::optional<kx::Path> outline = font->glyphOutline(glyphs[i]))
            context->addPath(outline->transformed({scale, 0, 0, scale, x, point.y}));
        x += font->glyphAdvance(glyphs[i]).value_or(0) * scale;
    }
    if (!context->isPathEmpty()) context->fillAndStrokePath();
    context->beginPath();
}

void KXPDFFontUtilities::RenderCharacters(const char16_t* characters, size_t length, const kx::FontProgram* font,
                                          double fontSize, kx::Point point, kx::BitmapContext* context) {
    // The context is checked later, in RenderGlyphs.
    if (!font || !characters) return;
    std::vector<std::uint16_t> glyphs;
    if (!glyphsForText(font, std::u16string_view(characters, length), glyphs)) return;
    RenderGlyphs(glyphs.data(), glyphs.size(), font, fontSize, point, context);
}

void KXPDFFontUtilities::RenderString(std::u16string_view text, const kx::FontProgram* font, double fontSize,
                                      kx::Point point, kx::BitmapContext* context) {
    RenderCharacters(text.data(), text.size(), font, fontSize, point, context);
}

void KXPDFFontUtilities::RenderCharCode(char16_t character, const kx::FontProgram* font, double fontSize,
                                        kx::Point point, kx::BitmapContext* context) {
    RenderCharacters(&character, 1, font, fontSize, point, context);
}

bool KXPDFFontUtilities::CGFontIsExistGlyphs(const kx::FontProgram* font, const std::uint16_t* glyphs, size_t length) {
    // An advance below one unit, whether zero or missing, counts as absent. An empty list answers
    // true.
    if (!font || !glyphs) return false;
    for (size_t i = 0; i < length; ++i)
        if (font->glyphAdvance(glyphs[i]).value_or(0) < 1) return false;
    return true;
}

bool KXPDFFontUtilities::CGFontIsExistCharacters(const kx::FontProgram* font, const char16_t* characters,
                                                 size_t length) {
    if (!font || !characters) return false;
    std::vector<std::uint16_t> glyphs;
    if (!glyphsForText(font, std::u16string_view(characters, length), glyphs)) return false;
    return CGFontIsExistGlyphs(font, glyphs.data(), glyphs.size());
}

bool KXPDFFontUtilities::CGFontIsExistGlyphCode(const kx::FontProgram* font, std::uint16_t glyph) {
    return CGFontIsExistGlyphs(font, &glyph, 1);
}

bool KXPDFFontUtilities::CGFontIsExistCharCode(const kx::FontProgram* font, char16_t character) {
    return CGFontIsExistCharacters(font, &character, 1);
}

bool KXPDFFontUtilities::CGFontIsExistString(const kx::FontProgram* font, std::u16string_view text) {
    return CGFontIsExistCharacters(font, text.data(), text.size());
}

bool KXPDFFontUtilities::CGFontIsEqualCGFont(const kx::FontProgram* font, const kx::FontProgram* other) {
    if (!font || !other) return false;
    // Compares metrics only, not glyphs, so two different programs with equal metrics count as
    // equal.
    return font->ascent() == other->ascent() && font->descent() == other->descent() &&
           font->stemV() == other->stemV() && font->italicAngle() == other->italicAngle() &&
           font->capHeight() == other->capHeight() && font->xHeight() == other->xHeight() &&
           font->unitsPerEm() == other->unitsPerEm();
}

double KXPDFFontUtilities::SystemFontNameWidthOfString(const std::string& name, double fontSize,
                                                       std::u16string_view text) {
    // An unknown name gives a null program, and so width 0.
    auto program = installedProgram(name);
    return CGFontWidthOfString(program.get(), fontSize, text);
}

double KXPDFFontUtilities::SystemFontNameWidthOfStringAsDrawn(const std::string& name, double fontSize,
                                                             std::u16string_view text) {
    // The width is built code point by code point. A character the font has adds its own advance;
    // an unassigned code point adds the width of glyph 0. Any other character takes the advance of
    // the fallback face's glyph, and when none has it the whole text measures 0.
    auto program = installedProgram(name);
    if (!program) return 0;
    const std::optional<kx::InstalledFont> face = kx::FontCatalog::findFont(name);
    double width = 0;
    for (size_t i = 0; i < text.size();) {
        const char32_t c = kx::nextCodePoint(text, i);
        if (std::uint32_t glyph = program->glyphForCharacter(c); glyph != 0 && glyph <= 0xFFFF) {
            width += scaled(program->glyphAdvance(glyph).value_or(0), program.get(), fontSize);
            continue;
        }
        // A code point Unicode gives no character (where the glyph numbers of a font without a
        // character map often land) is in no face on any machine: every reader draws the face's
        // missing glyph in its place, as wide as that is.
        if (kx::isUnassignedCodePoint(c)) {
            width += scaled(program->glyphAdvance(0).value_or(0), program.get(), fontSize);
            continue;
        }
        std::shared_ptr<const kx::FontProgram> other;
        if (face)
            if (auto fallback = kx::FontCatalog::fallbackFor(face->family, c)) other = programOfFace(*fallback);
        const std::uint32_t glyph = other ? other->glyphForCharacter(c) : 0;
        // No installed face has it: how a reader's machine draws it is not known here (one with a
        // font of that script sets it at its own width), so the text's width is not known either.
        if (!other || glyph == 0 || glyph > 0xFFFF) return 0;
        width += scaled(other->glyphAdvance(glyph).value_or(0), other.get(), fontSize);
    }
    return width;
}

kx::Size KXPDFFontUtilities::SystemFontNameSizeOfString(const std::string& name, double fontSize,
                                                        std::u16string_view text) {
    auto program = installedProgram(name);
    return CGFontSizeOfString(program.get(), fontSize, text);
}

bool KXPDFFontUtilities::SystemFontNameIsExistString(const std::string& name, std::u16string_view text) {
    auto program = installedProgram(name);
    return CGFontIsExistString(program.get(), text);
}

std::shared_ptr<const kx::FontProgram> KXPDFFontUtilities::CGFontCreateWithFontFile(const std::string& path) {
    return kx::FontProgram::fromFile(path);
}

// Tests UTF-16 code units one by one; the whole range lies in the Basic Multilingual Plane, so
// surrogates never match.
bool KXPDFFontUtilities::isChineseString(std::u16string_view text) {
    for (char16_t c : text)
        if (c >= 0x4E01 && c <= 0x9FFE) return true;
    return false;
}
