#include "fonts/KXPDFFont.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "fonts/BuiltinFontManager.h"
#include "fonts/KXFontFaceStyle_p.h"
#include "fonts/KXFontSupport_p.h"
#include "fonts/KXPDFCharCodeToUnicode.h"
#include "fonts/KXPDFFontDescriptor.h"
#include "fonts/KXPDFFontUtilities.h"
#include "fonts/KXPDFMMType1Font.h"
#include "fonts/KXPDFTrueTypeFont.h"
#include "fonts/KXPDFType0Font.h"
#include "fonts/KXPDFType1Font.h"
#include "fonts/KXPDFType3Font.h"
#include "platform/FontProgram.h"
#include "platform/Unicode.h"

namespace {

bool isUnusableName(const std::string& name) {
    std::string lower = kx::asciiLower(name);
    return lower.find("unknown") != std::string::npos || lower.find("null") != std::string::npos ||
           lower.find("font0000") != std::string::npos;
}

// "ABCDEF+Name" → "Name"; "ABCDEF+.Name" → "Name".
std::string withoutSubsetTag(const std::string& name) {
    if (auto pos = name.find("+."); pos != std::string::npos) return name.substr(pos + 2);
    if (auto pos = name.find('+'); pos != std::string::npos) return name.substr(pos + 1);
    return name;
}

}  // namespace

KXPDFFont::KXPDFFont() = default;
KXPDFFont::~KXPDFFont() = default;

KXPDFFont::KXPDFFont(const KXPDFFont& other)
    : objectKey_(other.objectKey_),
      subtype_(other.subtype_),
      baseFontName_(other.baseFontName_),
      baseFontName_New_(other.baseFontName_New_),
      fontName_(other.fontName_),
      fontFamilyName_(other.fontFamilyName_),
      pdfFamilyName_(other.pdfFamilyName_),
      fontSystemReplaceName_(other.fontSystemReplaceName_),
      bankSpaceCharWidth_(other.bankSpaceCharWidth_),
      embToUnicodeMap_(other.embToUnicodeMap_),
      fontDescriptor_(other.fontDescriptor_ ? std::make_shared<KXPDFFontDescriptor>(*other.fontDescriptor_) : nullptr),
      builtinFont_(other.builtinFont_),
      stringEncoding_(other.stringEncoding_),
      boldFace_(other.boldFace_),
      italicFace_(other.italicFace_),
      smallCapsFace_(other.smallCapsFace_),
      outlineFace_(other.outlineFace_),
      symbolSet_(other.symbolSet_),
      mathAlphabet_(other.mathAlphabet_) {}

std::unique_ptr<KXPDFFont> KXPDFFont::clone() const { return std::make_unique<KXPDFFont>(*this); }

std::shared_ptr<KXPDFFont> KXPDFFont::FontWithDictionary(const kx::PDFObject& dict, const std::string& objectKey) {
    // Many writers leave out the font's /Type: the /Font resource it is listed in says what it is.
    // Refusing it lost every word shown in it. Another /Type is still refused.
    if (!dict.isDictionary()) return nullptr;
    if (kx::PDFObject type = dict.dictGet("Type"); !type.isNull() && !type.isName("Font")) return nullptr;
    std::string subtype;
    if (!dict.dictGet("Subtype").getName(subtype)) return nullptr;
    std::shared_ptr<KXPDFFont> font;
    if (subtype == "Type0") font = std::make_shared<KXPDFType0Font>();
    else if (subtype == "Type1") font = std::make_shared<KXPDFType1Font>();
    else if (subtype == "MMType1") font = std::make_shared<KXPDFMMType1Font>();
    else if (subtype == "Type3") font = std::make_shared<KXPDFType3Font>();
    else if (subtype == "TrueType") font = std::make_shared<KXPDFTrueTypeFont>();
    else return nullptr;
    try {
        if (!font->initWithDictionary(dict, objectKey)) return nullptr;
    } catch (const std::bad_alloc&) {
        // Sizes come from the file; an allocation the machine cannot serve loses this font only.
        kx::detail::reportOutOfMemory();
        return nullptr;
    }
    return font;
}

bool KXPDFFont::initWithDictionary(const kx::PDFObject& dict, const std::string& objectKey) {
    stringEncoding_ = KXStringEncoding::ASCII;
    objectKey_ = objectKey;
    bankSpaceCharWidth_ = 0;
    setFontDescriptorWithFontDictionary(dict);
    setSubtypeBaseFontName(dict);
    setBuiltinFontWithFontDictionary(dict);
    setWidthsWithFontDictionary(dict);
    if (!setToUnicodeWithFontDictionary(dict, 8)) return false;
    updateFontSystemReplaceName();
    return true;
}

int KXPDFFont::getNextChar(const unsigned char*, int, std::uint32_t*, std::uint32_t*, int, int*, float*, float*, float*,
                           float*) const {
    return 1;
}

std::optional<kx::Path> KXPDFFont::glyphOutlineOfCode(std::uint32_t) const { return std::nullopt; }

std::uint32_t KXPDFFont::programGlyphOfCode(std::uint32_t) const { return 0; }

std::map<std::uint32_t, std::u16string> KXPDFFont::textsOfProgramGlyphs() const { return {}; }

KXPDFFont::OverlaySign KXPDFFont::overlaySignOfCode(std::uint32_t) const { return OverlaySign::None; }

std::shared_ptr<const kx::Path> KXPDFFont::rulePieceOfCode(std::uint32_t code, double advance) const {
    if (!(advance >= 0.1 && advance <= 4.0)) return nullptr;
    if (auto known = rulePieces_.find(code); known != rulePieces_.end()) return known->second;
    std::shared_ptr<const kx::Path> piece;
    std::optional<kx::Path> outline = glyphOutlineOfCode(code);
    const std::vector<std::vector<kx::Point>> contours =
        outline && !outline->isEmpty() ? outline->flattened(0.01) : std::vector<std::vector<kx::Point>>{};
    std::vector<kx::Rect> boxes;
    for (const std::vector<kx::Point>& contour : contours) {
        if (contour.empty()) continue;
        double left = contour.front().x, right = left, bottom = contour.front().y, top = bottom;
        for (const kx::Point& p : contour) {
            left = std::min(left, p.x), right = std::max(right, p.x);
            bottom = std::min(bottom, p.y), top = std::max(top, p.y);
        }
        boxes.push_back(kx::Rect(left, bottom, right - left, top - bottom));
    }
    // A rule's piece: each contour a bar at most a sixth of an em high, from the glyph's left edge
    // (or beyond it) to its right edge (or beyond). A rule's glyphs meet or overlap; a dash, a
    // tilde or a bracket keeps its side bearings, or stands higher than a bar.
    const double reach = 0.04 * advance;
    const bool bars = !boxes.empty() && boxes.size() <= 3 && std::all_of(boxes.begin(), boxes.end(), [&](const kx::Rect& r) {
        return r.origin.x <= reach && r.origin.x + r.size.width >= advance - reach && r.size.height > 0 &&
               r.size.height <= 1.0 / 6;
    });
    // A leader's piece: two or more dots (each at most an em's seventh across) in one row low on
    // the line, spread over at least half the advance. A full stop is one dot, a colon two dots one
    // above the other, a diaeresis two dots high above the line.
    auto dot = [&](const kx::Rect& r) {
        return r.size.width > 0 && r.size.width <= 1.0 / 7 && r.size.height > 0 && r.size.height <= 1.0 / 7 &&
               r.origin.y + r.size.height <= 0.3 && std::fabs(r.origin.y - boxes.front().origin.y) <= 0.05;
    };
    double first = advance, last = 0;
    for (const kx::Rect& r : boxes) first = std::min(first, r.origin.x), last = std::max(last, r.origin.x + r.size.width);
    const bool dots = boxes.size() >= 2 && std::all_of(boxes.begin(), boxes.end(), dot) && last - first >= 0.5 * advance;
    if (bars) {
        auto drawn = std::make_shared<kx::Path>();
        for (const kx::Rect& r : boxes) drawn->addRect(kx::Rect(0, r.origin.y, advance, r.size.height));
        piece = std::move(drawn);
    } else if (dots) {
        piece = std::make_shared<const kx::Path>(std::move(*outline));
    }
    rulePieces_.emplace(code, piece);
    return piece;
}
std::shared_ptr<const kx::Path> KXPDFFont::inkOfBlankCode(std::uint32_t code) const {
    if (auto known = blankInk_.find(code); known != blankInk_.end()) return known->second;
    std::shared_ptr<const kx::Path> ink;
    // A contour that encloses nothing (a point, a line) draws no ink.
    if (std::optional<kx::Path> outline = glyphOutlineOfCode(code); outline && !outline->isEmpty()) {
        const kx::Rect box = outline->pathBoundingBox();
        if (box.size.width > 0 && box.size.height > 0) ink = std::make_shared<const kx::Path>(std::move(*outline));
    }
    blankInk_.emplace(code, ink);
    return ink;
}

const KXPDFFontCharProc* KXPDFFont::charProcForKey(const std::string&) const { return nullptr; }
double KXPDFFont::embFontWidthForCode(std::uint16_t) const { return 0; }
double KXPDFFont::widthOfSpace() const { return 1.0; }
double KXPDFFont::ascent() const { return 0.95; }
double KXPDFFont::descent() const { return -0.35; }
kx::Rect KXPDFFont::fontBBox() const { return kx::Rect(0.95, -0.35, 1.0, 1.0); }

const std::map<std::string, std::string>& KXPDFFont::ligatures() const {
    static const std::map<std::string, std::string> ligatures = {
        {"64256", "ff"}, {"64257", "fi"}, {"64258", "fl"}, {"64259", "ffi"},
        {"64260", "ffl"}, {"230", "ae"},  {"339", "oe"},
    };
    return ligatures;
}

void KXPDFFont::setFontDescriptorWithFontDictionary(const kx::PDFObject& dict) {
    kx::PDFObject descriptor = dict.dictGet("FontDescriptor");
    if (!descriptor.isDictionary()) return;
    fontDescriptor_ = KXPDFFontDescriptor::initWithPDFDictionary(descriptor);
}

void KXPDFFont::setSubtypeBaseFontName(const kx::PDFObject& dict) {
    dict.dictGet("Subtype").getName(subtype_);
    // A /BaseFont that is no name (a string, a number) is a name not known: the font's program
    // may still name it.
    kx::PDFObject baseFont = dict.dictGet("BaseFont");
    if (baseFont.isNull()) return;
    baseFontName_New_.clear();
    if (baseFont.isName()) {
        baseFontName_ = baseFont.name();
        baseFontName_New_ = baseFontName_;
    }

    if (isUnusableName(baseFontName_New_)) baseFontName_New_.clear();
    if (baseFontName_New_.empty() && fontDescriptor_) {
        if (!fontDescriptor_->embPostScriptName().empty()) baseFontName_New_ = fontDescriptor_->embPostScriptName();
        else if (!fontDescriptor_->embFullName().empty()) baseFontName_New_ = fontDescriptor_->embFullName();
        if (isUnusableName(baseFontName_New_)) baseFontName_New_.clear();
    }

    fontName_ = baseFontName_New_.empty() ? std::string() : withoutSubsetTag(baseFontName_New_);
    // The PDF's name says which signs a pi font's codes show, whatever font this machine matches.
    kx::detail::SymbolSet set = kx::detail::symbolSetOfFontName(fontName_);
    if (set == kx::detail::SymbolSet::None && !KXPDFFontUtilities::ReplaceFontNameInFontBook(fontName_).empty())
        set = kx::detail::SymbolSet::Text;
    symbolSet_ = static_cast<int>(set);
    mathAlphabet_ = static_cast<int>(kx::detail::mathAlphabetOfFontName(fontName_));
    // Taken before the name is matched with the installed fonts, which changes it by machine.
    pdfFamilyName_ = KXPDFFontUtilities::ReplaceFontNameInFontBook(fontName_);
    if (pdfFamilyName_.empty()) pdfFamilyName_ = KXPDFFontUtilities::FamilyNameCut(fontName_);

    if (std::string match = KXPDFFontUtilities::FontNameInComputer(fontName_); !match.empty()) {
        fontName_ = match;
    } else if (fontDescriptor_) {
        if (std::string ps = KXPDFFontUtilities::FontNameInComputer(fontDescriptor_->embPostScriptName()); !ps.empty()) {
            baseFontName_New_ = fontDescriptor_->embPostScriptName();
            fontName_ = ps;
        } else if (std::string full = KXPDFFontUtilities::FontNameInComputer(fontDescriptor_->embFullName());
                   !full.empty()) {
            baseFontName_New_ = fontDescriptor_->embFullName();
            fontName_ = full;
        }
    }

    fontFamilyName_ = KXPDFFontUtilities::FamilyNameInComputer(fontName_);
    if (fontFamilyName_.empty()) fontFamilyName_ = KXPDFFontUtilities::FamilyNameCut(fontName_);
}

void KXPDFFont::setBuiltinFontWithFontDictionary(const kx::PDFObject& dict) {
    if (fontName_.empty() || baseFontName_.empty()) setSubtypeBaseFontName(dict);
    if (!fontName_.empty()) builtinFont_ = BuiltinFontManager::sharedManager().findBuildinFont(fontName_);
}

void KXPDFFont::setExtendFontFileWithFontDictionary(const kx::PDFObject& dict) {
    if (fontName_.empty() || baseFontName_.empty()) setSubtypeBaseFontName(dict);
}

void KXPDFFont::setWidthsWithFontDictionary(const kx::PDFObject&) {}

bool KXPDFFont::setToUnicodeWithFontDictionary(const kx::PDFObject& dict, int nBits) {
    kx::PDFObject stream = dict.dictGet("ToUnicode");
    if (!stream.isStream()) return true;
    auto data = stream.streamData();
    // The map is read by its operators, whatever bytes stand in its comments or strings: one byte
    // that is no UTF-8 (a writer's name in Latin-1 in a comment) had the whole map dropped, and
    // the text fell back to the encoding's characters.
    if (!data) return true;
    auto map = KXPDFCharCodeToUnicode::parseCMap(*data, nBits);
    if (!map) return false;
    embToUnicodeMap_ = std::move(map);
    return true;
}

void KXPDFFont::findReplaceNameByKeyword() {
    std::string name = KXPDFFontUtilities::ReplaceFontNameInFontBook(fontName_);
    if (name.empty() && fontDescriptor_) name = KXPDFFontUtilities::ReplaceFontNameInFontBook(fontDescriptor_->embPostScriptName());
    if (name.empty() && fontDescriptor_) name = KXPDFFontUtilities::ReplaceFontNameInFontBook(fontDescriptor_->embFullName());
    if (!name.empty()) fontSystemReplaceName_ = name;
}

std::optional<kx::Path> KXPDFFont::letterOutline(char letter) const {
    const KXPDFFontDescriptor* descriptor = fontDescriptor_.get();
    const kx::FontProgram* program = descriptor ? descriptor->embFont().get() : nullptr;
    if (!program) return std::nullopt;
    // The glyph the page draws for a code its map reads as the letter: a subset's own character
    // map and glyph names may be left from the whole font and lead to other glyphs (a subset of
    // Times New Roman whose "l" was a "v" read as a face leaning back).
    if (const KXPDFCharCodeToUnicode* map = embToUnicodeMap_.get(); map && codesNameGlyphs()) {
        const std::uint32_t codes = std::min<std::uint32_t>(map->mapLen(), 0x10000);
        for (std::uint32_t code = 0; code < codes; ++code) {
            std::uint32_t u[2] = {};
            if (map->mapToUnicode(code, u, 2) != 1 || u[0] != static_cast<unsigned char>(letter)) continue;
            if (std::optional<kx::Path> outline = glyphOutlineOfCode(code); outline && !outline->isEmpty()) return outline;
        }
        // A composite font's codes reach its glyphs through its own maps alone.
        if (subtype_ == "Type0") return std::nullopt;
    }
    return kx::detail::lettersOfProgram(*program)(letter);
}

bool KXPDFFont::codesNameGlyphs() const { return true; }

void KXPDFFont::readFaceStyle() {
    // The names the PDF gives the font, then its program's own: the first that says anything of the
    // face speaks for it. The name of an installed font it matched is not among them: the face is
    // what the PDF draws, on every machine alike.
    const KXPDFFontDescriptor* descriptor = fontDescriptor_.get();
    const kx::FontProgram* program = descriptor ? descriptor->embFont().get() : nullptr;
    const std::string_view descriptorName = descriptor ? std::string_view(descriptor->fontName()) : std::string_view();
    const std::string_view programName = program ? std::string_view(program->postScriptName()) : std::string_view();
    const kx::detail::LetterOutlines letters = [this](char letter) { return letterOutline(letter); };
    boldFace_ = kx::detail::isBoldFace({baseFontName_, descriptorName, programName}, descriptor, &letters);
    italicFace_ = kx::detail::isItalicFace({baseFontName_, descriptorName, programName}, descriptor, &letters);
    smallCapsFace_ = kx::detail::isSmallCapsFace({baseFontName_, descriptorName, programName}, descriptor, &letters);
    outlineFace_ = false;
    for (std::string_view name : {std::string_view(baseFontName_), descriptorName, programName})
        outlineFace_ = outlineFace_ || kx::detail::styleOfFontName(name).outline;
}

bool KXPDFFont::isPiFont() const {
    const auto set = static_cast<kx::detail::SymbolSet>(symbolSet_);
    return set == kx::detail::SymbolSet::Symbol || set == kx::detail::SymbolSet::Dingbats ||
           set == kx::detail::SymbolSet::Wingdings;
}

bool KXPDFFont::holdsPrivateUse(const std::uint32_t* u, int count) {
    // A supplementary private-use character is written with a lead surrogate of U+DB80 to U+DBFF.
    for (int i = 0; i < count; ++i)
        if ((u[i] >= 0xE000 && u[i] <= 0xF8FF) || (u[i] >= 0xDB80 && u[i] <= 0xDBFF)) return true;
    return false;
}

bool KXPDFFont::isSerifFace() const {
    if (!fontDescriptor_) return false;
    if (const kx::FontProgram* program = fontDescriptor_->embFont().get()) {
        if (const std::optional<bool> serif = program->classedSerif()) return *serif;
        // The letters it draws: the descriptor's serif flag is one some writers set for one face
        // of a family and not for the others (a Garamond whose roman had it and whose italic
        // did not was set in a sans serif inside serif text).
        const kx::detail::LetterOutlines letters = [this](char letter) { return letterOutline(letter); };
        if (const std::optional<bool> serif = kx::detail::drawsSerifs(letters)) return *serif;
    }
    // A well-known family, whatever the flags say: a journal's Georgia, not embedded and flagged
    // only nonsymbolic, stood in as a sans serif beside its own embedded subset set in a serif one,
    // and the wider sans was squeezed over its letters ("ce" printed as "œ").
    if (const std::optional<bool> serif = kx::detail::serifOfKnownFamily(baseFontName_)) return *serif;
    return fontDescriptor_->isSerif();
}

int KXPDFFont::readPrivateUse(std::uint32_t* u, int count, int uSize, const std::string& glyphName) const {
    std::u16string text;
    for (int i = 0; i < count; ++i) text.push_back(static_cast<char16_t>(u[i]));
    bool privateUse = false;
    for (size_t i = 0; i < text.size() && !privateUse;) privateUse = kx::detail::isPrivateUseCharacter(kx::nextCodePoint(text, i));
    if (!privateUse) return count;

    auto readable = [](const std::u16string& t) {
        if (t.empty()) return false;
        for (size_t i = 0; i < t.size();) {
            const char32_t c = kx::nextCodePoint(t, i);
            if (!kx::detail::isPrintableCharacter(c) || kx::detail::isPrivateUseCharacter(c)) return false;
        }
        return true;
    };
    std::u16string read = kx::detail::textOfGlyphName(glyphName);
    if (!readable(read)) {
        read.clear();
        const auto set = static_cast<kx::detail::SymbolSet>(symbolSet_);
        for (size_t i = 0; i < text.size();) {
            char32_t c = kx::nextCodePoint(text, i);
            if (kx::detail::isPrivateUseCharacter(c))
                c = c >= 0xF020 && c <= 0xF0FF ? kx::detail::characterOfSymbolCode(set, static_cast<unsigned char>(c & 0xFF)) : 0;
            if (c == 0) return 0;
            kx::appendUtf16(read, c);
        }
    }
    const int n = std::min(static_cast<int>(read.size()), uSize);
    for (int i = 0; i < n; ++i) u[i] = read[static_cast<size_t>(i)];
    return n;
}

int KXPDFFont::readMathLetter(std::uint32_t* u, int count, int uSize) const {
    const auto alphabet = static_cast<kx::detail::MathAlphabet>(mathAlphabet_);
    if (alphabet == kx::detail::MathAlphabet::None || count != 1) return count;
    const char32_t c = kx::detail::characterOfMathLetter(alphabet, u[0]);
    if (c == 0) return count;
    std::u16string units;
    kx::appendUtf16(units, c);
    if (static_cast<int>(units.size()) > uSize) return count;
    for (size_t i = 0; i < units.size(); ++i) u[i] = units[i];
    return static_cast<int>(units.size());
}

void KXPDFFont::updateFontSystemReplaceName() {
    readFaceStyle();
    if (static_cast<kx::detail::MathAlphabet>(mathAlphabet_) != kx::detail::MathAlphabet::None) {
        // The letters of the alphabets of mathematics are characters of the letterlike symbols
        // and of the plane above the basic one, which no text face holds: they are named in the
        // face word processors set mathematics in, which holds them and the signs these fonts
        // draw beside them. Named by a text face, a reader showed an empty box, or drew them in
        // another face found for them.
        fontSystemReplaceName_ = pdfFamilyName_ = fontName_ = fontFamilyName_ = kMathematicsFace;
        return;
    }
    if (isPiFont()) {
        // A pi font's signs are read as characters of Unicode, which a text face sets: Symbol's
        // Greek and mathematics a serif face as its own letters are, the ornaments a sans serif.
        // Named by the pi font's face (or an installed one of that name) they were re-encoded by
        // the reader and shown as other signs, or not at all.
        fontSystemReplaceName_ =
            static_cast<kx::detail::SymbolSet>(symbolSet_) == kx::detail::SymbolSet::Symbol ? "Times" : "Arial Unicode MS";
        pdfFamilyName_ = KXPDFFontUtilities::ReplaceFontNameInFontBook(fontSystemReplaceName_);
        if (pdfFamilyName_.empty()) pdfFamilyName_ = fontSystemReplaceName_;
        fontName_ = fontFamilyName_ = pdfFamilyName_;
        return;
    }
    if (KXPDFFontUtilities::SystemFontNameIsExist(fontName_)) {
        std::string full = KXPDFFontUtilities::SystemFontFullNameForFontName(fontName_);
        if (!full.empty()) fontName_ = full;
        fontSystemReplaceName_ = fontName_;
        return;
    }
    if (!KXPDFFontUtilities::SystemFontNameIsExist(fontFamilyName_)) {
        findReplaceNameByKeyword();
        if (!fontSystemReplaceName_.empty()) return;
        if (!fontDescriptor_) {
            fontSystemReplaceName_ = "Arial Unicode MS";
        } else if (fontDescriptor_->isFixedWidth()) {
            fontSystemReplaceName_ = isSerifFace() ? "Courier" : "Consolas";
        } else {
            fontSystemReplaceName_ = isSerifFace() ? "Times" : "Arial Unicode MS";
        }
        return;
    }
    if (fontDescriptor_) {
        if (KXPDFFontUtilities::isBoldFontName(fontName_)) fontDescriptor_->setFontBold(true);
        if (KXPDFFontUtilities::isItalicFontName(fontName_)) fontDescriptor_->setFontItalic(true);
    }
    fontSystemReplaceName_ = KXPDFFontUtilities::SystemFontFullNameForFontName(fontFamilyName_);
}
