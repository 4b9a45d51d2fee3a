#pragma once
// Small helpers shared by the font classes: reading entries of PDF dictionaries, finding resource
// files of the parser bundle, and the size checks for arrays whose sizes come from the file.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Path.h"
#include "platform/pdf/PDFObject.h"

class KXPDFCharCodeToUnicode;
class KXPDFFontDescriptor;

namespace kx {
class FontProgram;
}

namespace kx::detail {

// An integer (widened through single precision, as the object getters do) or a real entry.
bool fontNumber(const PDFObject& dict, std::string_view key, double& out);
bool fontNumberAt(const PDFObject& array, size_t index, double& out);
// A name's text or a string's text (UTF-8); empty when the entry is neither.
std::string fontString(const PDFObject& dict, std::string_view key);

// The path of a resource of the parser bundle ("PDFEncodings/CMap/90ms-RKSJ-H", "FontBook.plist").
std::optional<std::string> parserResourcePath(const std::string& relativePath);
// The resource's bytes, when it exists and is readable.
std::optional<std::string> parserResourceText(const std::string& relativePath);

// Whether an array of `count` elements of `size` bytes may be allocated. A size from the file
// that fails the check is reported on the standard error stream ("Bogus memory allocation size")
// and the caller gives up the font instead of allocating.
bool checkAllocationSize(size_t count, size_t size);
// The width of a word space from a descriptor's metrics (embedded space, missing, average, maximum
// and box widths), for fonts whose own width of the space gives nothing: a value below 1, else 1.0
// for a fixed-pitch font and 0.5 otherwise (also without a descriptor).
double spaceWidthFromDescriptor(const KXPDFFontDescriptor* descriptor);

// The CID-to-Unicode table of a collection given as Registry-Ordering ("Adobe-Japan1"), parsed once
// per process; none for a collection without a table.
std::shared_ptr<const KXPDFCharCodeToUnicode> collectionToUnicodeMap(const std::string& region);

// The value of a hexadecimal digit (either case); -1 for any other character.
inline int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The character code a generated glyph name stands for: one or two ASCII letters followed by a
// decimal number below 256 ("a73", "g7", "cd120"); nullopt for any other name.
std::optional<int> codeOfNumberedGlyphName(std::string_view name);
// Whether a glyph name only numbers its glyph in the font program ("g3", "glyph12", "cid42",
// "index7", as fonts converted from TrueType or CID-keyed programs name them): such a name says
// nothing of the glyph's character.
bool isGlyphIndexName(std::string_view name);
// The character of a glyph name "u" followed by four to six hexadecimal digits ("u4E2D",
// "u1F600"); nullopt for any other name or a value that is no Unicode scalar value.
std::optional<char32_t> characterOfUName(std::string_view name);
// Whether a character is text a reader can see: not 0 and no C0 or C1 control character.
bool isPrintableCharacter(char32_t c);
// The text a glyph name stands for, by the standard glyph-name rules: only the part before the
// first period counts ("one.os", "zero.tf" and "a.sc" are "one", "zero" and "a"), and its parts
// between underscores are mapped one by one and joined ("f_i.liga" is "fi"). A part maps by the
// glyph list, as "uni" and one or more groups of four hexadecimal digits ("uni00660069" is "fi")
// or as "u" and four to six (characterOfUName); a part that maps to nothing gives nothing. A name
// of a single part that none of these maps is read as BuiltinFontWidths::nameToUnicodeID reads it.
// Empty when the name stands for no text: such a name is no text either.
std::u16string textOfGlyphName(std::string_view name);

// The character of a glyph of a TrueType program that numbers its glyphs in the standard Macintosh
// order (glyph 3 the space, 36 the "A", 112 the "e" with an acute), for the families known to keep
// that order, named by a font's base name with or without its subset tag and style
// ("DKGAFH+Georgia-Italic", "Arial,Bold", "ArialMT"); 0 for any other family, for a glyph past
// where the family keeps the order, and for the glyphs that stand for no character. A subset of
// such a family, or the family not embedded, shown by glyph numbers with no map and no glyph names,
// still tells its characters so.
char32_t characterOfStandardOrderGlyph(std::string_view baseFontName, std::uint32_t glyph);

// Whether a well-known family a font's name names ("Georgia", "DKFNJO+Georgia-Italic",
// "BookAntiqua,Bold", "Verdana") draws serifs; nullopt for a name of no family known here. A font
// not embedded, whose descriptor's flags leave out the serif one, still stands in as its family.
std::optional<bool> serifOfKnownFamily(std::string_view baseFontName);

// Whether a character lies in a private-use area: it has no meaning of its own, and no reader's
// face draws what the font that gave it draws.
bool isPrivateUseCharacter(char32_t c);

// The sets of signs a pi font's codes show, as the font's name tells them: the Symbol font's
// Greek and mathematics, the ZapfDingbats and Wingdings ornaments. A font of a text face the
// replacement list knows ("Calibri-Bold") shows its Windows character set's characters; any other
// font is of no set this code knows.
enum class SymbolSet { None, Text, Symbol, Dingbats, Wingdings };
// The set a font name (without its subset tag) names: Symbol ("Symbol", "SymbolMT",
// "StandardSymbolsPS"), ZapfDingbats ("ZapfDingbats", "ITCZapfDingbats", "D050000L") or Wingdings
// ("Wingdings-Regular"; not "Wingdings 2" or "3", whose codes show other signs); None for any other.
SymbolSet symbolSetOfFontName(std::string_view name);
// What the byte of a code shows in a set: a character of Unicode, or nothing where the set's sign
// has none a text face draws (or the set is None).
char32_t characterOfSymbolCode(SymbolSet set, unsigned char byte);

// The alphabets of mathematics a TeX font's letters are drawn in, as the font's name tells them:
// the blackboard bold of MSBM ("MSBM10") and the double-struck capitals of DSROM, the fraktur of
// EUFM and EUFB, the script of EUSM, EUSB and RSFS, and the calligraphic capitals of the
// mathematics symbol fonts CMSY, CMBSY and Latin Modern's "LMMathSymbols", which Unicode gives as
// its script capitals. Any other font's letters are plain letters.
enum class MathAlphabet { None, DoubleStruck, Fraktur, BoldFraktur, Script, BoldScript };
// The alphabet a font name (without its subset tag) names; None for any other font.
MathAlphabet mathAlphabetOfFontName(std::string_view name);
// The character of the alphabet a plain Latin letter of such a font shows ("R" of MSBM10 is U+211D,
// "T" of EUFM10 U+1D517): a letterlike symbol where Unicode has one, else the Mathematical
// Alphanumeric Symbols' letter. 0 for any other character, and for small letters of the alphabets
// whose fonts draw other signs in their places (MSBM, the script and calligraphic capitals).
char32_t characterOfMathLetter(MathAlphabet alphabet, char32_t letter);

// The outline of a program's glyph in text space for a font size of 1 (its font units over its
// units per em); none for the .notdef glyph (0) or a glyph the program has not.
std::optional<kx::Path> outlineOfGlyph(const kx::FontProgram& program, std::uint32_t glyph);

// Reports an exhausted allocation ("Out of memory") on the standard error stream.
void reportOutOfMemory();

}  // namespace kx::detail
