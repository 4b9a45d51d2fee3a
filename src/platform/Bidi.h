#pragma once
// Right-to-left text (ICU): the reading order of text that stands in visual order, the direction
// of characters, and the Arabic presentation forms taken back to their letters.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Whether the character is written right to left (the bidirectional classes R and AL: Hebrew,
// Arabic, Syriac, Thaana, ...).
bool isRightToLeftCharacter(char32_t c);
// How many of the text's letters are written right to left and how many left to right: a line, a
// cell or a paragraph whose right-to-left letters are the more is read right to left.
struct LetterDirections {
    size_t rightToLeft = 0, leftToRight = 0;
    void count(std::u16string_view text);
    bool mainlyRightToLeft() const { return rightToLeft > leftToRight; }
};
// Whether the character is a combining mark (Mn, Me): it belongs to the character before it.
bool isCombiningMark(char32_t c);

// The embedding level of each UTF-16 unit of a text given in visual order (left to right as it
// is shown), by the inverse bidirectional algorithm, in a paragraph of the given direction: the
// order in which it is read follows from reversing, from the highest level down to the lowest odd
// one, every stretch at that level or higher. Empty when the levels cannot be worked out.
std::vector<std::uint8_t> levelsOfVisualText(std::u16string_view visual, bool rightToLeftParagraph);

// The text with each character that has a mirror image (brackets, less-than and greater-than,
// guillemets: the Bidi_Mirrored property with a mirroring glyph) replaced by it. A bracket drawn
// "(" at the left end of right-to-left text is the closing one of its reading: ")".
std::u16string withMirroredCharacters(std::u16string_view text);

// The text with each Arabic presentation form (U+FB50 to U+FDFF, U+FE70 to U+FEFF) replaced by its
// compatibility decomposition (NFKC): the ordinary letters, a ligature by its letters. A mark in an
// isolated or medial form becomes the mark alone (without the blank or tatweel it is shown on).
std::u16string withArabicPresentationFormsNormalized(std::u16string_view text);
// Whether the text holds an Arabic presentation form.
bool hasArabicPresentationForm(std::u16string_view text);

}  // namespace kx
