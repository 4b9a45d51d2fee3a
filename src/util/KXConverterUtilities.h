#pragma once
// Text and geometry helpers shared by the writers: blank tests, word splitting, the full-width
// tests, text measures, string likeness, random picture names and rectangle overlaps.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

class KXConverterUtilities {
public:
    // True when nothing is left after removing white space, line breaks and control characters (an
    // empty text included).
    static bool isBlankString(std::u16string_view text);
    // The words of the text; its user-perceived characters one by one when the first character is
    // full width.
    static std::vector<std::u16string> ComponentsSeparatedByWords(std::u16string_view text);
    // False for an empty text; true when the first UTF-16 unit is not ASCII (or is half of a
    // surrogate pair, which has no UTF-8 form on its own).
    static bool IsFullWidthCharacter(std::u16string_view text);
    // The stricter test of width: false for an empty text; true when the first character (a
    // surrogate pair read as one) is one East Asian typography sets a full em wide (ideographs,
    // kana, hangul, full-width forms), so an accented Latin letter or a half-width katakana is not.
    static bool IsFullWidthCharacter0(std::u16string_view text);
    // The family name of the installed font of that name (PostScript, full or family name); the
    // name itself when no installed font has it.
    static std::string FontFamilyName(const std::string& fontName);
    // The width of the text set in the installed font of that name (PostScript, full or family
    // name) at the size: the widest of its lines, laid out without wrapping (the height does not
    // cut lines). 0 for an empty font name or a font that is not installed.
    static double TextWidth(std::u16string_view text, const std::string& fontName, double fontSize, double maxHeight);
    // The height of the text set in the same font, laid out in lines no wider than `maxWidth`: each
    // line break starts a line (a text that ends with one has an empty line after it), lines wrap
    // where a line may break, blanks at a line's end hang past it, and a piece wider than the
    // width is cut between characters (a line holds one character at least, so a width of 0 sets a
    // character a line; a width that is not a number wraps nothing). Each line is as high as the
    // font's ascent, descent and line gap. 0 for an empty text, an empty font name or a font that
    // is not installed.
    static double TextHeight(std::u16string_view text, const std::string& fontName, double fontSize, double maxWidth);
    // The width and height of the text set in the font at the size, its lines unwrapped: TextWidth
    // and TextHeight without a bound.
    static kx::Size ComputeWidthAndHeightWithFont(const std::string& fontName, double fontSize,
                                                  std::u16string_view text);
    // 100 minus the edit distance (over UTF-16 units) in percent of the first text's length; the
    // other text's length when one of them is empty. May be negative.
    static float String(std::u16string_view s1, std::u16string_view s2);
    // Four capital letters drawn uniformly from A to Z.
    static std::string Random4BigLetter();
    // The area of r ∩ t over the area of r, when they overlap with positive width and height; else 0.
    static double PecentAreaOfIntersectRect(const kx::Rect& r, const kx::Rect& t);
    // The height of r ∩ t over the height of r, when they overlap with positive width and height;
    // else 0.
    static double PecentHeightOfIntersectRect(const kx::Rect& r, const kx::Rect& t);
    // The width of r minus the width of r ∩ t, when they overlap with positive width and height;
    // else 0.
    static double WidthOfNoneIntersectRect(const kx::Rect& r, const kx::Rect& t);
};
