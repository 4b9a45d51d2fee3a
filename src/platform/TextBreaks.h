#pragma once
// Unicode text segmentation and character classes (ICU): words, user-perceived characters, line
// breaks, the white-space, width and control classes the text utilities test against, and lower case.

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// The words of a text, in order: letters, numbers, ideographs and kana runs as the word-break rules
// cut them; spaces and punctuation between words are left out.
std::vector<std::u16string> wordsOf(std::u16string_view text);
// The user-perceived characters (grapheme clusters) of a text, in order.
std::vector<std::u16string> composedCharactersOf(std::u16string_view text);
// The pieces of a text between the places where a line may be broken (the Unicode line-breaking
// rules), in order: a word with the blanks after it, a single ideograph, ... Joined they give the
// text back.
std::vector<std::u16string> lineBreakSegmentsOf(std::u16string_view text);
// How many user-perceived characters a text has: its UTF-16 units where none can join another.
size_t composedCharacterCount(std::u16string_view text);

// White space and line breaks: the space separators (Zs, Zl, Zp), tab, line feed, vertical tab,
// form feed, carriage return and next line.
bool isWhitespaceOrNewline(char32_t c);
// Characters East Asian typography sets a full em wide: those whose Unicode East Asian Width is
// Wide or Fullwidth (ideographs, kana, hangul syllables, full-width forms). Half-width forms and
// characters of other writing, accented Latin letters among them, are not.
bool isEastAsianFullWidth(char32_t c);
// Control and format characters (Cc, Cf).
bool isControlCharacter(char32_t c);
// Code points Unicode gives no character (Cn: unassigned ones and noncharacters): no font has a
// glyph for them.
bool isUnassignedCodePoint(char32_t c);
// Letters of any writing (the alphabetic property: L*, Nl and the letters' marks), not digits.
bool isLetter(char32_t c);
// The capital of a small letter (one code point for one: "ß" stays), else `c` itself.
char32_t capitalOf(char32_t c);
// Whether a text holds a letter or a figure (0 to 9): words or numbers, not signs alone.
bool holdsLettersOrFigures(std::u16string_view text);
// Characters of writing that sets no blank between its words, by their script: Han, Hiragana,
// Katakana, Thai, Lao, Khmer and Myanmar. Hangul parts its words with blanks, as every other script
// does. A character common to several scripts (punctuation, digits, blanks, combining marks) is of
// none of them here.
bool isSetWithoutWordSpaces(char32_t c);
// Whether a line that ends with `before` and the next line, which begins with `after`, run on
// without a blank where they are joined: both sides are writing that sets no blank between its
// words. Surrogate pairs are read as one character; a lone half is no character of any writing. A
// character common to several scripts takes the script of the text it stands in: at a line's end
// that of the nearest character of one script before it, at a line's start that of the nearest
// after it (within 32 characters); one with no such neighbour counts by the scripts it is used with
// (an ideographic full stop alone on a line is Chinese or Japanese).
bool joinsWithoutBlank(std::u16string_view before, std::u16string_view after);

// The text in lower case by the language-neutral rules (the length may change: "İ" becomes two
// units).
std::u16string lowercased(std::u16string_view text);
// The text with each letter and the combining marks after it composed into one character where
// Unicode has one (canonical composition, NFC): "e" and U+0301 become "é".
std::u16string composedCanonically(std::u16string_view text);

}  // namespace kx
