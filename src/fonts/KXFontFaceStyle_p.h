#pragma once
// Whether a font's face is bold and whether it is italic, read from what the font says of itself:
// the weight and slope words of its name (with the abbreviations of URW's and TeX's font names),
// its descriptor's /FontWeight, /Flags, /ItalicAngle and /StemV, and its embedded program's own
// weight and slope. Nothing here depends on the fonts the machine has.

#include <initializer_list>
#include <string_view>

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

// Whether a font's face is bold: by the words of its names (the first of `names` that says
// anything), else by the weight the descriptor states (/FontWeight, then its bold flag), else by
// the weight its program states, else by a stem far wider than a regular face's for its height
// (/StemV against /CapHeight). A medium name counts as bold unless the font states a weight below
// 600. A name that says the face is regular is never overruled.
bool isBoldFace(std::initializer_list<std::string_view> names, const KXPDFFontDescriptor* descriptor);
// Whether a font's face is italic: by the words of its names, else the descriptor's italic flag,
// else its /ItalicAngle, else the program's own slope.
bool isItalicFace(std::initializer_list<std::string_view> names, const KXPDFFontDescriptor* descriptor);

}  // namespace kx::detail
