#pragma once
// A composite font: an encoding CMap cuts the shown bytes into codes and maps them to CIDs; the
// descendant CID font gives each CID its metrics; /ToUnicode, or else the CID-to-Unicode table of
// the character collection, gives the text.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fonts/KXPDFFont.h"

class KXPDFCIDTypeFont;
class KXPDFCodeToCIDMap;

class KXPDFType0Font : public KXPDFFont {
public:
    KXPDFType0Font();
    KXPDFType0Font(const KXPDFType0Font& other);
    ~KXPDFType0Font() override;
    std::unique_ptr<KXPDFFont> clone() const override;

    bool initWithDictionary(const kx::PDFObject& dict, const std::string& objectKey) override;
    int getNextChar(const unsigned char* s, int len, std::uint32_t* code, std::uint32_t* u, int uSize, int* uLen,
                    float* dx, float* dy, float* ox, float* oy) const override;
    double embFontWidthForCode(std::uint16_t code) const override;
    std::optional<kx::Path> glyphOutlineOfCode(std::uint32_t code) const override;
    std::uint32_t programGlyphOfCode(std::uint32_t code) const override;
    std::map<std::uint32_t, std::u16string> textsOfProgramGlyphs() const override;
    bool codesNameGlyphs() const override;
    double widthOfSpace() const override;
    // The CMap's writing mode is 1.
    bool isVerticalWriting() const override;
    double ascent() const override;
    double descent() const override;
    kx::Rect fontBBox() const override;

    // The first descendant, or none.
    const KXPDFCIDTypeFont* cidTypeFont() const;
    // The metrics of a CID (horizontal or vertical by the CMap's writing mode); all 0 without a
    // descendant.
    void getCIDWidths(std::uint32_t cid, float* dx, float* dy, float* ox, float* oy) const;
    // The /ToUnicode stream's data, whatever bytes stand in its comments.
    static std::optional<std::string> getToUnicodeMapDataWithFontDictionary(const kx::PDFObject& dict);

    // The text of the glyphs of the font's program as other fonts of the same program (`siblings`:
    // each font with its textsOfProgramGlyphs) read them, for this font's codes its own map does not
    // read: the first sibling's text of a glyph, in their order. A sibling whose texts differ from
    // the font's own reading of the same glyphs (its map's, its program's) numbers its glyphs
    // otherwise and lends nothing; so does one that shares no glyph it reads with the font. Null
    // when none lends a glyph.
    std::shared_ptr<const std::map<std::uint32_t, std::u16string>> textsLentBy(
        const std::vector<std::pair<const KXPDFFont*, const std::map<std::uint32_t, std::u16string>*>>& siblings) const;
    // Reads the glyphs its own map leaves without text by `texts` (textsLentBy) before its program.
    void setLentTexts(std::shared_ptr<const std::map<std::uint32_t, std::u16string>> texts) {
        lentTexts_ = std::move(texts);
    }

    const KXPDFCharCodeToUnicode* extToUnicodeMap() const { return extToUnicodeMap_.get(); }
    const KXPDFCodeToCIDMap* extToCIDMap() const { return extToCIDMap_.get(); }
    const std::vector<std::unique_ptr<KXPDFCIDTypeFont>>& descendantFonts() const { return descendantFonts_; }
    const std::string& cMapName() const { return cMapName_; }

protected:
    void setFontDescriptorWithCIDTypeFont();
    bool setDescendantFontsWithDictionary(const kx::PDFObject& dict);
    void updateBankSpaceWidth();
    // The text the embedded program gives the glyph of a CID: its Unicode map's character, else its
    // glyph name's text (not a name that only numbers it), else its place in the standard order;
    // empty without a program, or where none gives text or only a private-use character.
    std::u16string programTextOfCID(std::uint32_t cid) const;
    // The text the embedded program tells of one of its glyphs by its map, its names or the
    // family's order; empty where it tells none.
    std::u16string programTextOfGlyph(std::uint32_t glyph) const;
    // The embedded program's glyph of a letter (as that text tells it), 0 where it tells none.
    std::uint32_t programGlyphOfLetter(char16_t letter) const;
    // The embedded program's name of the glyph a CID shows; empty without one.
    std::string programGlyphNameOfCID(std::uint32_t cid) const;
    // The character of a CID's glyph by the standard Macintosh order, for a TrueType font of a
    // family known to keep it whose program (embedded or not) has no map and no names of its own;
    // 0 for any other font or glyph.
    char32_t standardOrderCharacterOfCID(std::uint32_t cid) const;
    // Whether a CID is the number of the program's glyph it shows: a compact CID-keyed program's,
    // or a TrueType program's without a CIDToGIDMap table. A font that maps its CIDs by a table
    // numbered them itself (often by their characters).
    bool cidsNumberGlyphs() const;

    std::shared_ptr<const KXPDFCharCodeToUnicode> extToUnicodeMap_;
    std::shared_ptr<const KXPDFCodeToCIDMap> extToCIDMap_;
    std::vector<std::unique_ptr<KXPDFCIDTypeFont>> descendantFonts_;
    std::string cMapName_;
    // The text read from what a glyph is drawn of (programTextOfCID), by glyph; empty where it
    // tells none.
    mutable std::map<std::uint32_t, std::u16string> glyphPartsTexts_;
    // The text other fonts of the same program give its glyphs (setLentTexts); none: no such font.
    std::shared_ptr<const std::map<std::uint32_t, std::u16string>> lentTexts_;
    // The glyph of each character the family's order tells (programGlyphOfLetter), read once.
    mutable std::map<char16_t, std::uint32_t> letterGlyphs_;
};
