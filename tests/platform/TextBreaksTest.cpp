// Word and character segmentation, character classes and regular expressions.

#include <gtest/gtest.h>

#include "platform/Regex.h"
#include "platform/TextBreaks.h"

using namespace kx;
using namespace std::string_view_literals;

TEST(TextBreaks, WordsAndComposedCharacters) {
    EXPECT_EQ(wordsOf(u"Hello, world! 3.5 times"), (std::vector<std::u16string>{u"Hello", u"world", u"3.5", u"times"}));
    EXPECT_EQ(wordsOf(u"  \t "), std::vector<std::u16string>{});
    EXPECT_EQ(wordsOf(u""), std::vector<std::u16string>{});
    EXPECT_EQ(wordsOf(u"don't stop"), (std::vector<std::u16string>{u"don't", u"stop"}));
    // e + combining acute, a flag of two regional indicators, and a surrogate pair stay whole.
    EXPECT_EQ(composedCharactersOf(u"e\u0301x\U0001F1EB\U0001F1F7\U0001F600"),
              (std::vector<std::u16string>{u"e\u0301", u"x", u"\U0001F1EB\U0001F1F7", u"\U0001F600"}));
    EXPECT_EQ(composedCharactersOf(u"\u4E2D\u6587"), (std::vector<std::u16string>{u"\u4E2D", u"\u6587"}));
    // Counted alike, the quick count of a text of no joining units among them.
    for (std::u16string_view text : {u"e\u0301x\U0001F1EB\U0001F1F7\U0001F600"sv, u"\u0e01\u0e35\u0e48\u0e02"sv,
                                     u"a\r\nb"sv, u"plain text"sv, u""sv})
        EXPECT_EQ(composedCharacterCount(text), composedCharactersOf(text).size());
    EXPECT_EQ(composedCharacterCount(u"\u0e01\u0e35\u0e48\u0e02"), 2u);
}

TEST(TextBreaks, CharacterClasses) {
    for (char32_t c : {U' ', U'\t', U'\n', U'\r', U'\v', U'\f', U'\u0085', U'\u00A0', U'\u2003', U'\u2028', U'\u3000'})
        EXPECT_TRUE(isWhitespaceOrNewline(c)) << std::hex << static_cast<unsigned>(c);
    for (char32_t c : {U'a', U'0', U'\u200B', U'-'}) EXPECT_FALSE(isWhitespaceOrNewline(c)) << std::hex << unsigned(c);
    for (char32_t c : {U'\0', U'\x07', U'\x7F', U'\u200B', U'\uFEFF', U'\u00AD'})
        EXPECT_TRUE(isControlCharacter(c)) << std::hex << static_cast<unsigned>(c);
    for (char32_t c : {U'a', U' ', U'\u4E2D'}) EXPECT_FALSE(isControlCharacter(c)) << std::hex << unsigned(c);
    for (char32_t c : {U'\u4E2D', U'\u3042', U'\uD55C', U'\uFF21', U'\u3000', U'\U00020000'})
        EXPECT_TRUE(isEastAsianFullWidth(c)) << std::hex << static_cast<unsigned>(c);
    for (char32_t c : {U'a', U'\u00E9', U'\u2014', U'\uFF71', U'\uFFFD', U'\u0416'})
        EXPECT_FALSE(isEastAsianFullWidth(c)) << std::hex << static_cast<unsigned>(c);
}

// Where a line may break: after the blanks that end a word, between ideographs, after a hyphen;
// the pieces give the text back when joined.
TEST(TextBreaks, LineBreakSegments) {
    struct Case {
        const char* name;
        std::u16string_view text;
        std::vector<std::u16string> pieces;
    } cases[] = {
        {"words keep their blanks", u"two  words", {u"two  ", u"words"}},
        {"ideographs break between each other", u"\u4E2D\u6587\u3002", {u"\u4E2D", u"\u6587\u3002"}},
        {"after a hyphen", u"well-known", {u"well-", u"known"}},
        {"a mandatory break ends its piece", u"a\nb", {u"a\n", u"b"}},
        {"empty", u"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lineBreakSegmentsOf(c.text), c.pieces) << c.name;
        std::u16string joined;
        for (const auto& piece : lineBreakSegmentsOf(c.text)) joined += piece;
        EXPECT_EQ(joined, c.text) << c.name;
    }
}

// The text on each side of a line break, read for its writing: punctuation, digits and marks are
// of the script of the text they stand in, a surrogate pair is one character and a lone half of
// one is none.
TEST(TextBreaks, LinesJoinWithoutABlankOnlyBetweenWritingThatSetsNone) {
    struct Case {
        const char* what;
        std::u16string_view before, after;
        bool withoutBlank;
    } cases[] = {
        {"ideographs", u"\u4E2D\u6587", u"\u5B57", true},
        {"an ideograph beyond the first plane at the end", u"\u4E2D\U00020000", u"\u4E2D", true},
        {"an ideograph beyond the first plane at the start", u"\u4E2D", u"\U00020000\u4E2D", true},
        {"a full stop after ideographs", u"\u4E2D\u6587\u3002", u"\u5B57", true},
        {"an opening bracket before ideographs", u"\u4E2D", u"\u300C\u6587", true},
        {"digits and brackets after ideographs", u"\u5E74\uFF08\uFF12\uFF10\uFF09", u"\u4E2D", true},
        {"a prolonged sound mark after katakana", u"\u30B3\u30FC", u"\u30D2", true},
        {"Thai letters with a vowel sign", u"\u0E01\u0E35", u"\u0E02", true},
        {"an ideographic full stop alone", u"\u3002", u"\u4E2D", true},
        {"Hangul", u"\uD55C\uAD6D", u"\uC5B4", false},
        {"Hangul with an ideographic full stop", u"\uD55C\uAD6D\u3002", u"\u4E2D", false},
        {"ideographs then Latin", u"\u4E2D", u"Word", false},
        {"Latin then ideographs", u"word", u"\u4E2D", false},
        {"a Latin line ending in digits", u"page 12", u"\u4E2D", false},
        {"a line of ASCII punctuation", u"...", u"\u4E2D", false},
        {"a lone high half at the end", u"\u4E2D\xD840", u"\u4E2D", false},
        {"a lone low half at the start", u"\u4E2D", u"\xDC00\u4E2D", false},
        {"nothing before", u"", u"\u4E2D", false},
    };
    for (const Case& c : cases) EXPECT_EQ(joinsWithoutBlank(c.before, c.after), c.withoutBlank) << c.what;
}

TEST(Regex, MatchesWholeTexts) {
    Regex number(u"-?\\d+(\\.\\d+)?");
    EXPECT_TRUE(number.valid());
    EXPECT_TRUE(number.matchesWhole(u"-12.5"));
    EXPECT_FALSE(number.matchesWhole(u"12.5 kg"));
    EXPECT_FALSE(number.matchesWhole(u""));
    Regex broken(u"(unclosed");
    EXPECT_FALSE(broken.valid());
    EXPECT_FALSE(broken.matchesWhole(u"(unclosed"));
}
