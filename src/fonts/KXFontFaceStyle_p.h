#pragma once
// Whether a font's face is bold and whether it is italic, read from what the font says of itself:
// the weight and slope words of its name (with the abbreviations of URW's and TeX's font names),
// its descriptor's /FontWeight, /Flags, /ItalicAngle and /StemV, and its embedded program's own
// weight and slope, and the letters it draws. Nothing here depends on the fonts the machine has.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "platform/Path.h"

class KXPDFFontDescriptor;

namespace kx {
class FontProgram;
}

namespace kx::detail {

// What a font's name says of one side of its face.
enum class NameSays {
    Nothing,  // no word of it
    Yes,      // bold ("Bold", "Demi", "Heavy", "CMBX10") or italic ("Italic", "Ital", "It", "Obli", "CMTI10")
    Weak,     // bold by a medium weight ("Medium", URW's "Medi", "Md"): bold unless the font states a lighter weight
    No,       // regular ("Regular", "Regu", "Roman", "Book", "Light") or upright ("Roman", TeX's symbol fonts)
};

struct NameStyle {
    NameSays bold = NameSays::Nothing;
    NameSays italic = NameSays::Nothing;
    // An outline face, whose letters are drawn hollow: "Outline", or Linotype's "Ou" ("BdOu").
    bool outline = false;
};

// The weight and slope words of a font name (a PostScript name with or without its subset tag,
// "Family-Style", "Family,Style" or a full name "Family Style"). The style part speaks first: its
// words are the face's ("BlackadderITC-Regular" is regular whatever its family is called); only
// where it says nothing do the words of the whole name count ("ArialBold", "CooperBlackStd",
// "CMBX12").
NameStyle styleOfFontName(std::string_view name);

// The weight a program states of itself on the 100 (thin) to 900 (black) scale: its OS/2 weight
// class, else the weight word of its font information; 0 when it states none.
int statedWeightOfProgram(const kx::FontProgram& program);

// The outline of a letter as a font draws it (in any units, y up); none when the font has no glyph
// it is sure draws that letter.
using LetterOutlines = std::function<std::optional<kx::Path>(char letter)>;
// The letters of a program by their glyph names, else by its character map.
LetterOutlines lettersOfProgram(const kx::FontProgram& program);

// How far the font's upright letters ("l", "I", "H") lean, as the tangent of their slant (about
// 0.2 for an italic's 12 degrees); none when it has none of them as outlines.
std::optional<double> slantOfOutlines(const LetterOutlines& letters);
// The width of the stems of the font's "H", "I" and "l" against the letters' height; none when it
// has none of them as outlines.
std::optional<double> stemOfOutlines(const LetterOutlines& letters);
// Whether the font draws its capitals' stems with serifs; none when it has none of the letters
// measured.
std::optional<bool> drawsSerifs(const LetterOutlines& letters);

// Whether a font's face is bold: by the words of its names (the first of `names` that says
// anything), else by the weight the descriptor or its program states (/FontWeight, the OS/2 weight
// class or the weight word), else the descriptor's bold flag, else the bold mark of a TrueType or
// OpenType program's header, else the stems of the letters it draws (`letters`, else the
// program's own by their names), else by a /StemV far wider than a regular face's for its
// /CapHeight. A medium name counts as bold unless the font states a weight below 600. A name that
// says the face is regular is never overruled.
bool isBoldFace(std::initializer_list<std::string_view> names, const KXPDFFontDescriptor* descriptor,
                const LetterOutlines* letters = nullptr);
// Whether a font's face is italic: by the words of its names, else by the slant of the letters it
// draws, else the descriptor's italic flag, else its /ItalicAngle, else the program's own slope.
bool isItalicFace(std::initializer_list<std::string_view> names, const KXPDFFontDescriptor* descriptor,
                  const LetterOutlines* letters = nullptr);

// Whether the font's small letters with ascenders ("h", "l", …) stand no taller than its round ones
// ("o", "x", …), as small capitals do; none when it draws neither kind.
std::optional<bool> drawsSmallCapitals(const LetterOutlines& letters);
// Whether a font draws its small letters as small capitals: a name that says so (TeX's "CMCSC10",
// "…SmallCaps"), else its descriptor's small-capitals flag, unless the letters it draws (`letters`,
// else the program's own by their names) are plain small letters. The text stays the letters typed;
// the writers show them as small capitals.
bool isSmallCapsFace(std::initializer_list<std::string_view> names, const KXPDFFontDescriptor* descriptor,
                     const LetterOutlines* letters = nullptr);

}  // namespace kx::detail
