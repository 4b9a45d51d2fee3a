#include "fonts/KXPDFType0Font.h"

#include <algorithm>
#include <utility>

#include "fonts/GlyphParts_p.h"
#include "fonts/KXFontSupport_p.h"
#include "fonts/KXPDFCIDType0Font.h"
#include "fonts/KXPDFCIDType2Font.h"
#include "fonts/KXPDFCharCodeToUnicode.h"
#include "fonts/KXPDFCodeToCIDMap.h"
#include "fonts/KXPDFCodeToCIDMapCache.h"
#include "fonts/KXPDFFontDescriptor.h"
#include "platform/FontProgram.h"
#include "platform/Unicode.h"

namespace {

// The exception whose CID range holds `cid`, in a list sorted by first CID (the last of those that
// start at or before it); nullptr when the CID takes the default.
template <class Exception>
const Exception* exceptionFor(const std::vector<Exception>& exceps, std::uint32_t cid) {
    auto after = std::upper_bound(exceps.begin(), exceps.end(), cid,
                                  [](std::uint32_t c, const Exception& e) { return c < e.first; });
    if (after == exceps.begin()) return nullptr;
    const Exception& candidate = *(after - 1);
    return candidate.last >= cid ? &candidate : nullptr;
}

}  // namespace

KXPDFType0Font::KXPDFType0Font() = default;
KXPDFType0Font::~KXPDFType0Font() = default;

KXPDFType0Font::KXPDFType0Font(const KXPDFType0Font& other)
    : KXPDFFont(other),
      extToUnicodeMap_(other.extToUnicodeMap_),
      extToCIDMap_(other.extToCIDMap_),
      cMapName_(other.cMapName_),
      lentTexts_(other.lentTexts_) {
    for (const auto& descendant : other.descendantFonts_) {
        std::unique_ptr<KXPDFFont> copy = descendant->clone();
        descendantFonts_.emplace_back(static_cast<KXPDFCIDTypeFont*>(copy.release()));
    }
}

std::unique_ptr<KXPDFFont> KXPDFType0Font::clone() const { return std::make_unique<KXPDFType0Font>(*this); }

const KXPDFCIDTypeFont* KXPDFType0Font::cidTypeFont() const {
    return descendantFonts_.empty() ? nullptr : descendantFonts_.front().get();
}

bool KXPDFType0Font::setDescendantFontsWithDictionary(const kx::PDFObject& dict) {
    descendantFonts_.clear();
    kx::PDFObject descendants = dict.dictGet("DescendantFonts");
    for (size_t i = 0; i < descendants.arrayCount(); ++i) {
        kx::PDFObject element = descendants.arrayAt(i);
        std::string subtype;
        if (!element.isDictionary() || !element.dictGet("Subtype").getName(subtype)) continue;
        std::unique_ptr<KXPDFCIDTypeFont> font;
        if (subtype == "CIDFontType0") font = std::make_unique<KXPDFCIDType0Font>();
        else if (subtype == "CIDFontType2") font = std::make_unique<KXPDFCIDType2Font>();
        else continue;
        if (!font->initWithDictionary(element, objectKey_)) return false;
        fontDescriptor_ = font->sharedFontDescriptor();
        descendantFonts_.push_back(std::move(font));
    }
    return true;
}

void KXPDFType0Font::setFontDescriptorWithCIDTypeFont() {
    if (const KXPDFCIDTypeFont* first = cidTypeFont()) fontDescriptor_ = first->sharedFontDescriptor();
}

std::optional<std::string> KXPDFType0Font::getToUnicodeMapDataWithFontDictionary(const kx::PDFObject& dict) {
    kx::PDFObject stream = dict.dictGet("ToUnicode");
    if (!stream.isStream()) return std::nullopt;
    auto data = stream.streamData();
    // Bytes that are no UTF-8 (in a comment, a name) do not keep the map's operators from being read.
    return data;
}

bool KXPDFType0Font::initWithDictionary(const kx::PDFObject& dict, const std::string& objectKey) {
    objectKey_ = objectKey;
    if (!setDescendantFontsWithDictionary(dict)) return false;
    setSubtypeBaseFontName(dict);
    setFontDescriptorWithCIDTypeFont();

    const KXPDFCIDTypeFont* first = cidTypeFont();
    const std::string collection = first ? first->cidSystemInfo() : std::string();
    KXPDFCodeToCIDMapCache cache;
    kx::PDFObject encoding = dict.dictGet("Encoding");
    if (encoding.isName()) {
        cMapName_ = encoding.name();
        extToCIDMap_ = KXPDFCodeToCIDMap::parse(&cache, collection, cMapName_);
    } else if (encoding.isStream()) {
        // An embedded CMap: read with the same parser as the named ones.
        encoding.streamDictionary().dictGet("CMapName").getName(cMapName_);
        auto data = encoding.streamData();
        if (data && !data->empty()) extToCIDMap_ = KXPDFCodeToCIDMap::parse(&cache, collection, cMapName_, *data);
    }
    if (!extToCIDMap_) return false;

    if (first) extToUnicodeMap_ = kx::detail::collectionToUnicodeMap(first->cidSystemRegion());
    if (!setToUnicodeWithFontDictionary(dict, 16)) return false;
    updateFontSystemReplaceName();
    updateBankSpaceWidth();
    return true;
}

bool KXPDFType0Font::isVerticalWriting() const { return extToCIDMap_ && extToCIDMap_->wMode() != 0; }

void KXPDFType0Font::getCIDWidths(std::uint32_t cid, float* dx, float* dy, float* ox, float* oy) const {
    *dx = *dy = *ox = *oy = 0;
    const KXPDFCIDTypeFont* first = cidTypeFont();
    if (!first) return;
    const KXPDFFontCIDWidths& widths = first->cidWidths();
    if (!isVerticalWriting()) {
        *dx = static_cast<float>(widths.defWidth);
        if (const auto* excep = exceptionFor(widths.exceps, cid)) *dx = static_cast<float>(excep->width);
        return;
    }
    *dy = static_cast<float>(widths.defHeight);
    *ox = static_cast<float>(widths.defWidth * 0.5);
    *oy = static_cast<float>(widths.defVY);
    if (const auto* excep = exceptionFor(widths.excepsV, cid)) {
        *dy = static_cast<float>(excep->height);
        *ox = static_cast<float>(excep->vx);
        *oy = static_cast<float>(excep->vy);
    }
}

int KXPDFType0Font::getNextChar(const unsigned char* s, int len, std::uint32_t* code, std::uint32_t* u, int uSize,
                                int* uLen, float* dx, float* dy, float* ox, float* oy) const {
    *code = 0;
    *uLen = 0;
    *dx = *dy = 0;
    if (!extToCIDMap_) return 1;
    std::uint32_t raw = 0;
    int n = 1;
    std::uint32_t cid = extToCIDMap_->getCID(s, len, &raw, &n);
    *code = cid != 0 ? cid : s[0];

    int count = 0;
    bool textless = false;
    if (embToUnicodeMap_) {
        count = embToUnicodeMap_->mapToUnicode(raw, u, uSize);
    } else if (extToUnicodeMap_) {
        count = extToUnicodeMap_->mapToUnicode(cid, u, uSize);
        // The collection's table gives U+FFFD for the glyphs it knows no character of, its .notdef
        // (CID 0, where a code the encoding does not map goes) among them: such a glyph has no text,
        // and the mark written for it stood between the digits of a code the page shows whole.
        textless = count == 1 && u[0] == 0xFFFD;
    }
    const bool programEmbedded = fontDescriptor_ && fontDescriptor_->embFont();
    if (textless) {
        // no text
    } else if (count >= 1) {
        *uLen = count;
    } else if ((embToUnicodeMap_ && embToUnicodeMap_->mapsToNothing(raw)) ||
               (programEmbedded && cidsNumberGlyphs())) {
        // The map says the code has no text, or no map says anything of a CID that numbers a glyph
        // of the font's own program. Such a CID taken as text is the number of a glyph, not a
        // character: it gave letters of another script (Syriac for the CIDs of a math font's italic
        // letters), which turned the whole line around, and letters for symbols (a "B" for the
        // plus-minus sign of a drawing's tolerance). The glyph shows what the program's own
        // character map says it is, or no text.
        const std::u16string text = programTextOfCID(cid);
        *uLen = std::min(static_cast<int>(text.size()), uSize);
        for (int i = 0; i < *uLen; ++i) u[i] = text[static_cast<size_t>(i)];
    } else if (const char32_t c = standardOrderCharacterOfCID(cid); c != 0 && uSize > 0) {
        // A family known to number its glyphs in the standard order, not embedded: its CIDs are
        // the numbers of the named font's glyphs, not characters.
        u[0] = c;
        *uLen = 1;
    } else if (uSize > 0) {
        u[0] = *code;
        *uLen = 1;
    }
    if (holdsPrivateUse(u, *uLen)) *uLen = readPrivateUse(u, *uLen, uSize, programGlyphNameOfCID(cid));
    getCIDWidths(*code, dx, dy, ox, oy);
    return n < 1 ? 1 : n;
}

bool KXPDFType0Font::cidsNumberGlyphs() const {
    const auto* trueType = dynamic_cast<const KXPDFCIDType2Font*>(cidTypeFont());
    return !trueType || trueType->cidToGIDLen() == 0;
}

std::u16string KXPDFType0Font::programTextOfCID(std::uint32_t cid) const {
    const kx::FontProgram* program = fontDescriptor_ ? fontDescriptor_->embFont().get() : nullptr;
    const KXPDFCIDTypeFont* first = cidTypeFont();
    if (!program || !first) return {};
    const std::uint32_t glyph = first->glyphForCID(cid);
    // Another font of the same program whose map reads the glyph says its text: a writer that
    // subsets one face twice, once as a simple font and once as a composite one, may give the
    // composite one a map of a few of its glyphs only, and the rest were drawn as pictures.
    std::u16string text;
    if (lentTexts_)
        if (auto lent = lentTexts_->find(glyph); lent != lentTexts_->end()) text = lent->second;
    if (text.empty()) text = programTextOfGlyph(glyph);
    if (text.empty()) {
        // A glyph nothing names may still show what it is drawn of: an accented letter built of
        // its letter and a mark, or a ligature drawn as its letters. Read once per glyph.
        auto known = glyphPartsTexts_.find(glyph);
        if (known == glyphPartsTexts_.end()) {
            const auto textOfGlyph = [this](std::uint32_t g) { return programTextOfGlyph(g); };
            std::u16string parts = kx::detail::textOfComposedGlyph(*program, glyph, textOfGlyph);
            if (parts.empty())
                parts = kx::detail::textOfLigatureGlyph(*program, glyph,
                                                        [this](char16_t c) { return programGlyphOfLetter(c); });
            known = glyphPartsTexts_.emplace(glyph, std::move(parts)).first;
        }
        text = known->second;
    }
    // A private-use character, or a control character, says nothing a reader can see.
    for (size_t i = 0; i < text.size();) {
        const char32_t c = kx::nextCodePoint(text, i);
        if (!kx::detail::isPrintableCharacter(c) || kx::detail::isPrivateUseCharacter(c)) return {};
    }
    return text;
}

std::u16string KXPDFType0Font::programTextOfGlyph(std::uint32_t glyph) const {
    const kx::FontProgram* program = fontDescriptor_ ? fontDescriptor_->embFont().get() : nullptr;
    if (!program) return {};
    std::u16string text;
    if (const char32_t c = program->characterForGlyph(glyph)) {
        kx::appendUtf16(text, c);
    } else if (const std::string name = program->glyphName(glyph); !name.empty()) {
        // A glyph the Unicode map does not reach (or a program without one) is read from its name
        // in the program (a TrueType post table, a compact program's charset; "f_i" is "fi"),
        // unless the name only numbers the glyph ("g18", "glyph7").
        if (!kx::detail::isGlyphIndexName(name)) text = kx::detail::textOfGlyphName(name);
    } else if (!program->hasUnicodeMap() && !program->hasGlyphNames()) {
        // A program with neither map nor names, of a family known to keep the standard order.
        const auto* trueType = dynamic_cast<const KXPDFCIDType2Font*>(cidTypeFont());
        if (trueType && trueType->cidToGIDLen() == 0 && !extToUnicodeMap_)
            if (const char32_t c = kx::detail::characterOfStandardOrderGlyph(baseFontName_New_, glyph))
                kx::appendUtf16(text, c);
    }
    return text;
}

std::uint32_t KXPDFType0Font::programGlyphOfLetter(char16_t letter) const {
    const kx::FontProgram* program = fontDescriptor_ ? fontDescriptor_->embFont().get() : nullptr;
    if (!program) return 0;
    if (program->hasUnicodeMap()) return program->glyphForCharacter(letter);
    if (program->hasGlyphNames()) return program->glyphForName(std::string(1, static_cast<char>(letter)));
    // A program that tells its glyphs only by the family's order: the first glyph it tells is the
    // letter. The order's letters lie among its first few hundred glyphs.
    if (letterGlyphs_.empty()) {
        const std::uint32_t count = std::min<std::uint32_t>(program->glyphCount(), 512);
        for (std::uint32_t g = count; g-- > 1;)
            if (const std::u16string text = programTextOfGlyph(g); text.size() == 1) letterGlyphs_[text[0]] = g;
        letterGlyphs_.emplace(u'\0', 0);  // read
    }
    const auto found = letterGlyphs_.find(letter);
    return found == letterGlyphs_.end() ? 0 : found->second;
}

char32_t KXPDFType0Font::standardOrderCharacterOfCID(std::uint32_t cid) const {
    // Only a TrueType font of the Identity ordering numbers the glyphs of its program by its CIDs
    // (no CIDToGIDMap table); a program that has a map or names of its own is read by them.
    const auto* trueType = dynamic_cast<const KXPDFCIDType2Font*>(cidTypeFont());
    if (!trueType || trueType->cidToGIDLen() != 0 || extToUnicodeMap_) return 0;
    const kx::FontProgram* program = fontDescriptor_ ? fontDescriptor_->embFont().get() : nullptr;
    if (program && (program->hasUnicodeMap() || program->hasGlyphNames())) return 0;
    return kx::detail::characterOfStandardOrderGlyph(baseFontName_New_, program ? trueType->glyphForCID(cid) : cid);
}

std::string KXPDFType0Font::programGlyphNameOfCID(std::uint32_t cid) const {
    const kx::FontProgram* program = fontDescriptor_ ? fontDescriptor_->embFont().get() : nullptr;
    const KXPDFCIDTypeFont* first = cidTypeFont();
    if (!program || !first) return {};
    return program->glyphName(first->glyphForCID(cid));
}

std::uint32_t KXPDFType0Font::programGlyphOfCode(std::uint32_t code) const {
    const KXPDFCIDTypeFont* first = cidTypeFont();
    if (!first || !fontDescriptor_ || !fontDescriptor_->embFont()) return 0;
    return first->glyphForCID(code);
}

std::map<std::uint32_t, std::u16string> KXPDFType0Font::textsOfProgramGlyphs() const {
    std::map<std::uint32_t, std::u16string> texts;
    // Only a map of the codes themselves (an identity encoding) says which glyph each one reads.
    if (!embToUnicodeMap_ || !codesNameGlyphs() || !cidTypeFont() || !fontDescriptor_ || !fontDescriptor_->embFont())
        return texts;
    std::uint32_t end = embToUnicodeMap_->mapLen();
    for (const CharCodeToUnicodeString& multi : embToUnicodeMap_->sMap()) end = std::max(end, multi.c + 1);
    end = std::min<std::uint32_t>(end, 0x10000);
    for (std::uint32_t code = 0; code < end; ++code) {
        std::uint32_t u[16] = {};
        const int count = embToUnicodeMap_->mapToUnicode(code, u, 16);
        std::u16string text;
        bool readable = count > 0;
        for (int i = 0; readable && i < count; ++i) {
            readable = u[i] <= 0x10FFFF && kx::detail::isPrintableCharacter(u[i]) &&
                       !kx::detail::isPrivateUseCharacter(u[i]);
            if (readable) kx::appendUtf16(text, u[i]);
        }
        if (readable) texts.emplace(programGlyphOfCode(code), std::move(text));
    }
    texts.erase(0);
    return texts;
}

std::shared_ptr<const std::map<std::uint32_t, std::u16string>> KXPDFType0Font::textsLentBy(
    const std::vector<std::pair<const KXPDFFont*, const std::map<std::uint32_t, std::u16string>*>>& siblings) const {
    const std::map<std::uint32_t, std::u16string> own = textsOfProgramGlyphs();
    auto lent = std::make_shared<std::map<std::uint32_t, std::u16string>>();
    for (const auto& [sibling, texts] : siblings) {
        if (!sibling || !texts || sibling == this) continue;
        // The glyphs both read must read alike, and there must be some.
        size_t alike = 0, unlike = 0;
        for (const auto& [glyph, text] : *texts) {
            auto mine = own.find(glyph);
            const std::u16string ownText = mine != own.end() ? mine->second : programTextOfGlyph(glyph);
            // A private-use character (a symbol map's) says nothing of the glyph.
            bool says = !ownText.empty();
            for (size_t i = 0; says && i < ownText.size();) {
                const char32_t c = kx::nextCodePoint(ownText, i);
                says = kx::detail::isPrintableCharacter(c) && !kx::detail::isPrivateUseCharacter(c);
            }
            if (!says) continue;
            (ownText == text ? alike : unlike) += 1;
        }
        if (alike == 0 || unlike * 10 > alike) continue;
        for (const auto& [glyph, text] : *texts)
            if (!own.count(glyph)) lent->emplace(glyph, text);
    }
    if (lent->empty()) return nullptr;
    return lent;
}

std::optional<kx::Path> KXPDFType0Font::glyphOutlineOfCode(std::uint32_t code) const {
    const kx::FontProgram* program = fontDescriptor_ ? fontDescriptor_->embFont().get() : nullptr;
    const KXPDFCIDTypeFont* first = cidTypeFont();
    if (!program || !first) return std::nullopt;
    return kx::detail::outlineOfGlyph(*program, first->glyphForCID(code));
}

bool KXPDFType0Font::codesNameGlyphs() const { return cMapName_ == "Identity-H" || cMapName_ == "Identity-V"; }

void KXPDFType0Font::updateBankSpaceWidth() {
    const KXPDFCharCodeToUnicode* map = embToUnicodeMap_ ? embToUnicodeMap_.get() : extToUnicodeMap_.get();
    if (!map) {
        bankSpaceCharWidth_ = 0;
        return;
    }
    std::uint32_t space = map->spaceCIDCode();
    if (space == 0) {
        bankSpaceCharWidth_ = 0;
        return;
    }
    double w = embFontWidthForCode(static_cast<std::uint16_t>(space));
    if (w > 0 && w <= 1) {
        bankSpaceCharWidth_ = w;
        return;
    }
    float dx = 0, dy = 0, ox = 0, oy = 0;
    getCIDWidths(space, &dx, &dy, &ox, &oy);
    if (dx > 0 && dx <= 1) bankSpaceCharWidth_ = dx;
}

double KXPDFType0Font::embFontWidthForCode(std::uint16_t code) const {
    if (!fontDescriptor_ || !fontDescriptor_->embFont()) return 0;
    const KXPDFCIDTypeFont* first = cidTypeFont();
    return fontDescriptor_->embFontWidthForGlyphCode(first ? first->glyphForCID(code) : code);
}

double KXPDFType0Font::widthOfSpace() const {
    const KXPDFCharCodeToUnicode* map = embToUnicodeMap_ ? embToUnicodeMap_.get() : extToUnicodeMap_.get();
    std::uint32_t space = map ? map->spaceCIDCode() : 0;
    if (space == 0) space = 32;
    float dx = 0, dy = 0, ox = 0, oy = 0;
    getCIDWidths(space, &dx, &dy, &ox, &oy);
    if (dx > 0 && dx < 1) return dx;
    return kx::detail::spaceWidthFromDescriptor(fontDescriptor_.get());
}

double KXPDFType0Font::ascent() const { return fontDescriptor_ ? fontDescriptor_->ascent() : 0.95; }
double KXPDFType0Font::descent() const { return fontDescriptor_ ? fontDescriptor_->descent() : -0.35; }

kx::Rect KXPDFType0Font::fontBBox() const {
    return fontDescriptor_ ? fontDescriptor_->fontBBox() : kx::Rect(0.95, -0.35, 1.0, 1.0);
}
