#pragma once
// The font of a page as the content interpreter and the exporters see it: the names under which its
// text is written (the PDF name, the matching installed font and family, a replacement), style and
// metrics, and getNextChar, which turns the bytes of a shown string into a character code, its
// Unicode values and its displacement.
//
// The factory picks the concrete class by /Subtype: simple 8-bit fonts (KXPDFSimple8BitFont and its
// subclasses) and composite fonts (KXPDFType0Font).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/Geometry.h"
#include "platform/Path.h"
#include "platform/pdf/PDFObject.h"

class BuiltinFont;
class KXPDFCharCodeToUnicode;
class KXPDFFontCharProc;
class KXPDFFontDescriptor;

// The single-byte character set by which a simple font decodes bytes that have no other mapping.
enum class KXStringEncoding {
    None,           // not chosen
    ASCII,          // bytes above 0x7F decode to nothing
    Standard,       // the standard Latin encoding of Type 1 fonts: curly quotes, ligatures, accents
    MacOSRoman,
    WindowsLatin1,  // Windows-1252
    ByteValue,      // no character set decodes the byte: its value is the code point
};

class KXPDFFont {
public:
    virtual ~KXPDFFont();

    // A new font for a font dictionary listed under `objectKey`, or none: the dictionary is not a
    // /Font, its /Subtype is not one of Type0, Type1, MMType1, Type3, TrueType, or it cannot be
    // built.
    static std::shared_ptr<KXPDFFont> FontWithDictionary(const kx::PDFObject& dict, const std::string& objectKey);

    // A deep copy (copyWithZone:).
    virtual std::unique_ptr<KXPDFFont> clone() const;

    // Builds the font from its dictionary; false when the font cannot be used.
    virtual bool initWithDictionary(const kx::PDFObject& dict, const std::string& objectKey);

    // Decodes the character at `s` (`len` >= 1 bytes left): the character code, up to `uSize`
    // Unicode values in `u` (their number in `uLen`, 0 when the code has no text), the displacement
    // `dx`, `dy` and the vertical origin `ox`, `oy`, in text space per unit of font size. Returns the
    // number of bytes used, at least 1.
    virtual int getNextChar(const unsigned char* s, int len, std::uint32_t* code, std::uint32_t* u, int uSize,
                            int* uLen, float* dx, float* dy, float* ox, float* oy) const;

    // The outline of the glyph a character code shows, from the embedded font program: in text space
    // for a font size of 1 (an em is one unit), y up, its origin at the text position. None without
    // a program, for a code whose glyph the program lacks or that shows the program's .notdef.
    virtual std::optional<kx::Path> glyphOutlineOfCode(std::uint32_t code) const;
    // The glyph of the embedded program a character code shows; 0 without a program, or where the
    // program has no glyph the code surely shows.
    virtual std::uint32_t programGlyphOfCode(std::uint32_t code) const;
    // The text the font's own map gives the glyphs of its embedded program that its codes show, by
    // glyph: its /ToUnicode map's (or, without one, a named encoding's) printable text of each code,
    // at the glyph the code shows (the lowest code where several show one glyph). Empty without a
    // program or such a map. Another font of the same program reads its glyphs by it.
    virtual std::map<std::uint32_t, std::u16string> textsOfProgramGlyphs() const;
    // The pieces of signs TeX sets over or beside another sign, which have no character of their
    // own: the slash "negationslash" that makes "=" a "≠", and the bar "mapsto" before the arrow of
    // "↦". A code shows such a piece where its glyph is named so and takes no room on its line.
    enum class OverlaySign { None, Negation, MapsTo };
    virtual OverlaySign overlaySignOfCode(std::uint32_t code) const;
    // What the glyph of a code draws where it draws a piece of a rule or of a leader and nothing
    // else: one to three flat bars, each across the whole of the glyph's advance (`advance`, per
    // unit of font size), so that the glyphs of a run join into one line; or a row of dots low on
    // the line. Forms are ruled and led so, with the glyphs of their typewriter face; such a face's
    // map may read those glyphs as the characters whose places they took (a bracket, a tilde).
    // Each bar is given as a rectangle from the glyph's origin to its advance (in text space for a
    // font size of 1, as glyphOutlineOfCode): the glyphs of a rule overlap a little, and filled as
    // one shape by the even-odd rule (as a slide's reader fills a shape) the overlaps were holes
    // that dashed the line. A leader's dots are the outline. None for any other glyph. Worked out
    // once a code, from the embedded program's outline.
    std::shared_ptr<const kx::Path> rulePieceOfCode(std::uint32_t code, double advance) const;
    // The outline of a code whose map reads it as a blank while its glyph draws ink all the same (a
    // form's check box in a pi face whose map gives it a no-break space), in the units of
    // glyphOutlineOfCode; none for a glyph that draws nothing. Worked out once a code.
    std::shared_ptr<const kx::Path> inkOfBlankCode(std::uint32_t code) const;
    // The glyph procedure of a Type 3 glyph name; none for other fonts.
    virtual const KXPDFFontCharProc* charProcForKey(const std::string& key) const;
    // The advance of a code in the embedded font program at size 1; 0 without one.
    virtual double embFontWidthForCode(std::uint16_t code) const;
    // The width of a word space per unit of font size.
    virtual double widthOfSpace() const;
    // Whether the font sets its glyphs in vertical writing (writing mode 1): each advances the text
    // position downward, and spacing and adjustments move it along the vertical.
    virtual bool isVerticalWriting() const { return false; }
    virtual double ascent() const;
    virtual double descent() const;
    double height() const { return ascent() - descent(); }
    virtual kx::Rect fontBBox() const;
    // How the font's glyphs stand in text space, for a glyph one unit wide: turned, mirrored or
    // stretched against the text's own axes. The identity for every font whose glyphs stand
    // upright in text space, which is every font but a Type 3 font whose /FontMatrix says
    // otherwise.
    virtual kx::AffineTransform glyphOrientation() const { return kx::AffineTransform::identity(); }
    // How large the font's glyphs stand against the font size: the size they are set at on the page
    // is the font size times this. 1 for every font whose glyphs fill an em of one text space unit,
    // which is every font but a Type 3 font whose /FontMatrix draws them far smaller or larger.
    virtual double glyphSize() const { return 1.0; }
    // Ligature code points (decimal text) to their letters.
    const std::map<std::string, std::string>& ligatures() const;

    const std::string& objectKey() const { return objectKey_; }
    void setObjectKey(std::string key) { objectKey_ = std::move(key); }
    const std::string& subtype() const { return subtype_; }
    const std::string& baseFontName() const { return baseFontName_; }
    const std::string& baseFontName_New() const { return baseFontName_New_; }
    const std::string& fontName() const { return fontName_; }
    const std::string& fontFamilyName() const { return fontFamilyName_; }
    // The family the font is of, read from its name in the PDF alone, so the same on every machine
    // whatever fonts it has: the word processor's font the replacement list gives for the name
    // ("Arial" for Helvetica and Helvetica-Bold alike), else the name without its subset tag up to
    // its style part ("MyriadPro" for MyriadPro-Bold); empty when the font has no name.
    const std::string& pdfFamilyName() const { return pdfFamilyName_; }
    const std::string& fontSystemReplaceName() const { return fontSystemReplaceName_; }
    double bankSpaceCharWidth() const { return bankSpaceCharWidth_; }
    const KXPDFCharCodeToUnicode* embToUnicodeMap() const { return embToUnicodeMap_.get(); }
    const KXPDFFontDescriptor* fontDescriptor() const { return fontDescriptor_.get(); }
    const BuiltinFont* builtinFont() const { return builtinFont_; }
    KXStringEncoding stringEncoding() const { return stringEncoding_; }
    // Whether the font's face is bold, and whether it is italic, by what the font says of itself:
    // the words of its names, its descriptor's weight, flags, italic angle and stem, and its
    // embedded program's own weight and slope; the same on every machine.
    bool isBoldFace() const { return boldFace_; }
    bool isItalicFace() const { return italicFace_; }
    // Whether the font draws its small letters as small capitals (its flags or its name say so).
    bool isSmallCapsFace() const { return smallCapsFace_; }
    // Whether the face draws its letters hollow, as outlines, by the words of its names: filled in
    // a stand-in face they came out solid.
    bool isOutlineFace() const { return outlineFace_; }
    // Whether the font is a pi font whose signs this code reads as characters of Unicode (Symbol,
    // ZapfDingbats, Wingdings): its text is named in a text face, as is any other text, never in the
    // pi font's own (a reader re-encodes text in a face named "Symbol" and shows other signs).
    bool isPiFont() const;
    // The face the letters of TeX's alphabets of mathematics (blackboard, fraktur, script and
    // calligraphic) and the signs beside them are named in: the face word processors set
    // mathematics in, which holds every one of their characters.
    static constexpr const char* kMathematicsFace = "Cambria Math";
    // Whether the face has serifs, for the kind of stand-in a font no face is known for takes: as
    // its embedded program classes it (an AndaleWT whose descriptor says serif is a sans serif),
    // else as its descriptor's serif flag says. False without a descriptor.
    bool isSerifFace() const;

    KXPDFFont();
    KXPDFFont(const KXPDFFont& other);
    KXPDFFont& operator=(const KXPDFFont&) = delete;

protected:

    void findReplaceNameByKeyword();
    void updateFontSystemReplaceName();
    // Reads isBoldFace and isItalicFace; before the installed fonts' names touch the descriptor.
    void readFaceStyle();
    // The outline of a letter as the font draws it; none when it has no glyph it surely draws so.
    std::optional<kx::Path> letterOutline(char letter) const;
    // Whether the codes its character map reads are those its glyphs are drawn by (a composite
    // font's are only with an identity encoding).
    virtual bool codesNameGlyphs() const;
    void setSubtypeBaseFontName(const kx::PDFObject& dict);
    void setBuiltinFontWithFontDictionary(const kx::PDFObject& dict);
    void setExtendFontFileWithFontDictionary(const kx::PDFObject& dict);
    void setFontDescriptorWithFontDictionary(const kx::PDFObject& dict);
    virtual void setWidthsWithFontDictionary(const kx::PDFObject& dict);
    // False only when the map asks for more than may be allocated.
    bool setToUnicodeWithFontDictionary(const kx::PDFObject& dict, int nBits);
    // The text of a code whose units `u` (`count` of them, UTF-16) a map or a glyph name gave, with
    // its private-use characters read: such a character has no glyph in any reader's face, and
    // written as it is it showed as a box or as nothing. The program's name of the code's glyph
    // (`glyphName`, empty when none) reads it ("f_t" is "ft"); else a character of the range U+F020
    // to U+F0FF, where the Windows symbol map puts a font's byte codes, is what its byte shows in
    // the font's set of signs (Symbol's U+F0B7 is the bullet U+2022, Wingdings' U+F06E the square
    // U+25A0, a text face's U+F095 its character set's bullet); else the code has no text, and its
    // glyph is drawn. Returns the number of units left in `u`.
    int readPrivateUse(std::uint32_t* u, int count, int uSize, const std::string& glyphName) const;
    // Whether the units hold a private-use character (of the planes' areas, or of the basic one).
    static bool holdsPrivateUse(const std::uint32_t* u, int count);
    // The text of a code whose units `u` (`count` of them) a map, a glyph name or the character set
    // gave, read in the alphabet of mathematics the font draws its letters in (kx::detail::
    // MathAlphabet): a plain letter is the alphabet's letter ("R" of MSBM10 is U+211D). Any other
    // text, and any text of a font of no such alphabet, stays. Returns the number of units left in
    // `u`.
    int readMathLetter(std::uint32_t* u, int count, int uSize) const;

    std::string objectKey_;
    std::string subtype_;
    std::string baseFontName_;
    std::string baseFontName_New_;
    std::string fontName_;
    std::string fontFamilyName_;
    std::string pdfFamilyName_;
    std::string fontSystemReplaceName_;
    double bankSpaceCharWidth_ = 0;
    std::shared_ptr<const KXPDFCharCodeToUnicode> embToUnicodeMap_;
    std::shared_ptr<KXPDFFontDescriptor> fontDescriptor_;
    const BuiltinFont* builtinFont_ = nullptr;  // a record of the process-wide table
    KXStringEncoding stringEncoding_ = KXStringEncoding::None;
    bool boldFace_ = false;
    bool italicFace_ = false;
    bool smallCapsFace_ = false;
    bool outlineFace_ = false;
    // The set of signs the PDF's name of the font names (kx::detail::SymbolSet).
    int symbolSet_ = 0;
    // The alphabet of mathematics the PDF's name of the font names (kx::detail::MathAlphabet).
    int mathAlphabet_ = 0;
    // rulePieceOfCode's answers, by code.
    mutable std::map<std::uint32_t, std::shared_ptr<const kx::Path>> rulePieces_;
    // inkOfBlankCode's answers, by code.
    mutable std::map<std::uint32_t, std::shared_ptr<const kx::Path>> blankInk_;
};
