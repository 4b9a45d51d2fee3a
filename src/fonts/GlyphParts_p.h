#pragma once
// Reading the text of a glyph from what it is drawn of, for a font program that says nothing of
// it (no character map, no glyph names, no family order that reaches it): an accented letter built
// of its letter and a mark, and a ligature drawn as the letters it joins.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Geometry.h"
#include "platform/Path.h"

namespace kx {
class FontProgram;
}

namespace kx::detail {

// The combining mark a spacing accent stands for (U+00B4 the acute, U+02C6 the circumflex, U+00A8
// the diaeresis, ...; a combining mark is itself); 0 for any other character.
char32_t combiningFormOfAccent(char32_t accent);

// The combining mark an accent's outline draws, by its shape and where it stands beside the ink box
// of the letter it is placed on (both in the same units, y up): acute, grave, circumflex, diaeresis,
// ring, tilde, macron, dot and double acute over the letter, cedilla under it. 0 where the shape
// tells none of them (a caron and a breve are not told apart, so neither is read).
char32_t combiningMarkOfOutline(const kx::Path& mark, const kx::Rect& letterBox);

// The text of a TrueType composite glyph built of a letter and the marks placed on it, composed
// into one character where Unicode has one ("e" and an acute give "é"). textOfGlyph gives the text
// the program tells of a component; a mark it tells nothing of is read by its shape. Empty for a
// simple glyph, a first component that is no letter, or a mark that neither tells.
std::u16string textOfComposedGlyph(const kx::FontProgram& program, std::uint32_t glyph,
                                   const std::function<std::u16string(std::uint32_t)>& textOfGlyph);

// The letters a ligature glyph joins (ff, fi, fl, ffi, ffl, ft, st), told by laying the program's
// own letters side by side, squeezed to the glyph's advance, over its outline: the letters that
// cover it best and whose strokes rise as high from the foot, where they do so closely and clearly
// better than any other. glyphOfLetter
// gives the program's glyph of a letter, 0 where it has none it can tell. Empty for a glyph that
// matches none.
std::u16string textOfLigatureGlyph(const kx::FontProgram& program, std::uint32_t glyph,
                                   const std::function<std::uint32_t(char16_t)>& glyphOfLetter);

}  // namespace kx::detail
