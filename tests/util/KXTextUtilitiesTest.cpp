// Text, number and colour utilities of the writers.

#include <gtest/gtest.h>

#include <set>

#include "util/KXConverterUtilities.h"
#include "util/KXHexColor.h"
#include "util/KXNumberUtils.h"
#include "util/KXRegex.h"

// isBlankString counts the empty string as blank, and also Unicode blanks such as the no-break,
// zero-width and ideographic spaces, not only ASCII whitespace; a lone emoji, a surrogate pair, is
// not blank.
TEST(KXConverterUtilities, BlankTextsAndWords) {
    EXPECT_TRUE(KXConverterUtilities::isBlankString(u""));
    EXPECT_TRUE(KXConverterUtilities::isBlankString(u"\t\n \r\n\u00A0\u200B\u3000"));
    EXPECT_FALSE(KXConverterUtilities::isBlankString(u"\t x"));
    EXPECT_FALSE(KXConverterUtilities::isBlankString(u"\U0001F600"));

    // The plain test answers true for anything outside ASCII, so an accented Latin letter and even
    // a lone high surrogate count as full width; empty text is false.
    EXPECT_FALSE(KXConverterUtilities::IsFullWidthCharacter(u""));
    EXPECT_FALSE(KXConverterUtilities::IsFullWidthCharacter(u"e"));
    EXPECT_TRUE(KXConverterUtilities::IsFullWidthCharacter(u"\u00E9"));
    EXPECT_TRUE(KXConverterUtilities::IsFullWidthCharacter(u"\u4E2D"));
    EXPECT_TRUE(KXConverterUtilities::IsFullWidthCharacter(u"\xD83D"));

    // Punctuation is dropped, so "words." yields "words".
    EXPECT_EQ(KXConverterUtilities::ComponentsSeparatedByWords(u"two words."),
              (std::vector<std::u16string>{u"two", u"words"}));
    // Each ideograph and each Latin letter becomes its own component, and here the blank between
    // the ideographs and the letters is kept as a component of its own.
    EXPECT_EQ(KXConverterUtilities::ComponentsSeparatedByWords(u"\u4E2D\u6587 ab"),
              (std::vector<std::u16string>{u"\u4E2D", u"\u6587", u" ", u"a", u"b"}));
}

TEST(KXConverterUtilities, TextWidthInAnInstalledFont) {
    const std::string font = "Liberation Sans";
    double a = KXConverterUtilities::TextWidth(u"a", font, 10, 100);
    // TextWidth answers 0 for a font it cannot find (see the empty and unknown names below), so a
    // zero width for "a" is taken as the font being absent.
    if (a == 0) GTEST_SKIP() << "Liberation Sans is not installed";
    // 1139 / 2048 × 10 ≈ 5.5615 points at size 10, within 0.01 of 5.56.
    EXPECT_NEAR(a, 5.56, 0.01);  // 1139 of 2048 units
    // Widths add up: "ab" measures the same as "a" plus "b" to within 1e-9.
    EXPECT_NEAR(KXConverterUtilities::TextWidth(u"ab", font, 10, 100),
                a + KXConverterUtilities::TextWidth(u"b", font, 10, 100), 1e-9);
    // Doubling the point size doubles the width exactly.
    EXPECT_NEAR(KXConverterUtilities::TextWidth(u"a", font, 20, 100), 2 * a, 1e-9);
    EXPECT_GT(KXConverterUtilities::TextWidth(u"WWW", font, 10, 100), KXConverterUtilities::TextWidth(u"iii", font, 10, 100));
    // The widest line counts.
    EXPECT_NEAR(KXConverterUtilities::TextWidth(u"a\naaa\naa", font, 10, 100), 3 * a, 1e-9);
    // Empty text, an empty font name and an unknown font name all give exactly 0, not an error.
    EXPECT_EQ(KXConverterUtilities::TextWidth(u"", font, 10, 100), 0);
    EXPECT_EQ(KXConverterUtilities::TextWidth(u"a", "", 10, 100), 0);
    EXPECT_EQ(KXConverterUtilities::TextWidth(u"a", "No Such Font Anywhere", 10, 100), 0);
    // The name without its space finds the same face and gives the same width.
    EXPECT_NEAR(KXConverterUtilities::TextWidth(u"a", "LiberationSans", 10, 100), a, 1e-9);
}

// The stricter width test takes the first character (a surrogate pair as one) by its East Asian
// width: ideographs, kana, hangul and full-width forms are full width; accented Latin letters,
// half-width forms and characters of no such width are not, unlike the plain test's "not ASCII".
TEST(KXConverterUtilities, FullWidthCharactersByTheirEastAsianWidth) {
    struct Case {
        const char* name;
        std::u16string_view text;
        bool fullWidth;
    } cases[] = {
        {"empty", u"", false},
        {"ASCII letter", u"e", false},
        {"accented letter", u"\u00E9t\u00E9", false},
        {"Cyrillic letter", u"\u0416", false},
        {"em dash (ambiguous width)", u"\u2014", false},
        {"half-width katakana", u"\uFF71", false},
        {"lone high surrogate", u"\xD840", false},
        {"ideograph", u"\u4E2Dx", true},
        {"hiragana", u"\u3042", true},
        {"hangul syllable", u"\uD55C", true},
        {"full-width capital A", u"\uFF21", true},
        {"ideographic space", u"\u3000", true},
        {"ideograph beyond the first plane", u"\U00020000", true},
    };
    for (const Case& c : cases) EXPECT_EQ(KXConverterUtilities::IsFullWidthCharacter0(c.text), c.fullWidth) << c.name;
}

// Text set in an installed font: the height of its lines wrapped at a width, each line as high as
// the font's ascent, descent and line gap; the family of a face; the two measures together.
TEST(KXConverterUtilities, TextHeightFamilyAndSizeInAnInstalledFont) {
    const std::string font = "Liberation Sans";
    const double a = KXConverterUtilities::TextWidth(u"a", font, 10, 100);
    if (a == 0) GTEST_SKIP() << "Liberation Sans is not installed";
    // Ascent 1854, descent 434 and line gap 67 of 2048 units.
    const double line = KXConverterUtilities::TextHeight(u"a", font, 10, 1000);
    // Worked: 1854 + 434 + 67 = 2355 units, and 2355 / 2048 × 10 ≈ 11.499 points for each line at
    // size 10.
    EXPECT_NEAR(line, 2355.0 / 2048 * 10, 1e-9);
    // Line height scales linearly with the point size.
    EXPECT_NEAR(KXConverterUtilities::TextHeight(u"a", font, 20, 1000), 2 * line, 1e-9);

    // widthInAs is multiplied by the width of "a", so each wrapping case is stated in letters and
    // holds for any metrics of the face.
    struct Case {
        const char* name;
        std::u16string_view text;
        double widthInAs;  // the width of the lines, in widths of "a"
        int lines;
    } cases[] = {
        {"one line", u"aaa", 100, 1},
        {"empty text", u"", 100, 0},
        {"line feeds", u"a\nb\nc", 100, 3},
        {"carriage return and line feed break once", u"a\r\nb", 100, 2},
        {"carriage returns alone", u"a\rb\rc", 100, 3},
        {"paragraph separator", u"a\u2029b", 100, 2},
        {"a break at the end leaves an empty line", u"a\n", 100, 2},
        {"empty lines count", u"\n\n", 100, 3},
        {"words that fit stay on a line", u"aaa aaa", 7.5, 1},
        {"words wrap at a blank", u"aaa aaa", 4, 2},
        {"blanks at a line's end hang past it", u"aaa      ", 3.01, 1},
        {"a word wider than the line is cut", u"aaaaaaaa", 3.01, 3},
        {"words wrap before a cut word", u"a aaaaaaaa", 3.01, 4},
        {"a width of 0 sets a character a line", u"abc", 0, 3},
        {"a negative width too", u"ab", -5, 2},
        {"a width that is no number wraps nothing", u"aaa aaa aaa", std::nan(""), 1},
        {"ideographs wrap between each other", u"\u4E2D\u6587\u4E2D\u6587", 0, 4},
    };
    // Each case expects a whole number of lines times one line's height. Worked at 3.01 widths of
    // "a": "aaaaaaaa" is cut after three letters each time, 3 + 3 + 2, giving 3 lines; "a
    // aaaaaaaa" first puts "a" alone, then cuts the long word the same way, giving 4.
    for (const Case& c : cases) {
        EXPECT_NEAR(KXConverterUtilities::TextHeight(c.text, font, 10, c.widthInAs * a), c.lines * line, 1e-9)
            << c.name;
    }
    // As with TextWidth, an empty or unknown font name yields a height of 0.
    EXPECT_EQ(KXConverterUtilities::TextHeight(u"a", "", 10, 100), 0);
    EXPECT_EQ(KXConverterUtilities::TextHeight(u"a", "No Such Font Anywhere", 10, 100), 0);

    // The pair is measured without wrapping: the long second line stays one line, so the height is
    // two lines and the width is that line's width.
    const kx::Size size = KXConverterUtilities::ComputeWidthAndHeightWithFont(font, 10, u"a\naaa aaa aaa aaa aaa");
    EXPECT_NEAR(size.width, KXConverterUtilities::TextWidth(u"aaa aaa aaa aaa aaa", font, 10, 100), 1e-9);
    EXPECT_NEAR(size.height, 2 * line, 1e-9);
    // An unknown font gives a zero size in both dimensions.
    EXPECT_EQ(KXConverterUtilities::ComputeWidthAndHeightWithFont("No Such Font Anywhere", 10, u"a"), (kx::Size{0, 0}));

    struct FamilyCase {
        std::string name;
        std::string family;
    } families[] = {
        {"LiberationSans-Bold", "Liberation Sans"},   // PostScript name
        {"Liberation Sans Bold Italic", "Liberation Sans"},  // full name
        {"Liberation Sans", "Liberation Sans"},        // a family is its own
        {"No Such Font Anywhere", "No Such Font Anywhere"},
        {"", ""},
    };
    // A PostScript name or a full name maps to its family; a family name, an unknown name and the
    // empty string come back unchanged.
    for (const FamilyCase& c : families) EXPECT_EQ(KXConverterUtilities::FontFamilyName(c.name), c.family) << c.name;
}

TEST(KXConverterUtilities, Likeness) {
    struct Case {
        const char16_t *a, *b;
        float percent;
    } cases[] = {
        {u"kitten", u"sitting", 50}, {u"same", u"same", 100}, {u"", u"abc", 3},
        {u"abcd", u"", 4},           {u"ab", u"abcdef", -100},
    };
    // The expected values fit (1 − edit distance / length of the first text) × 100: kitten to
    // sitting takes 3 edits over 6 letters, giving 50; ab to abcdef takes 4 over 2, giving −100,
    // so the result can be negative. With one side empty the expected value is the other side's
    // length, 3 and 4.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(KXConverterUtilities::String(c.a, c.b), c.percent);
}

TEST(KXConverterUtilities, RandomNamesAndOverlaps) {
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        // Each name must be exactly four capitals from A to Z.
        std::string n = KXConverterUtilities::Random4BigLetter();
        ASSERT_EQ(n.size(), 4u);
        for (char c : n) EXPECT_TRUE(c >= 'A' && c <= 'Z');
        names.insert(n);
    }
    // More than 40 distinct names in 50 draws; with 26^4 = 456,976 possible names, repeats are
    // rare.
    EXPECT_GT(names.size(), 40u);

    using R = kx::Rect;
    // Rects are x, y, width, height: the overlap of 5 by 10 is 50 of the 100 square points, giving
    // 0.5.
    EXPECT_DOUBLE_EQ(KXConverterUtilities::PecentAreaOfIntersectRect(R(0, 0, 10, 10), R(5, 0, 10, 10)), 0.5);
    // Sharing only an edge gives 0, as does lying apart.
    EXPECT_EQ(KXConverterUtilities::PecentAreaOfIntersectRect(R(0, 0, 10, 10), R(10, 0, 10, 10)), 0);  // touching
    EXPECT_EQ(KXConverterUtilities::PecentAreaOfIntersectRect(R(0, 0, 10, 10), R(50, 50, 1, 1)), 0);
    // The second rect starts at x = 6, so 6 of the first rect's 10 points of width lie outside it.
    EXPECT_DOUBLE_EQ(KXConverterUtilities::WidthOfNoneIntersectRect(R(0, 0, 10, 10), R(6, 0, 10, 10)), 6);
    EXPECT_EQ(KXConverterUtilities::WidthOfNoneIntersectRect(R(0, 0, 10, 10), R(10, 0, 10, 10)), 0);

    struct HeightCase {
        const char* name;
        R r, t;
        double share;
    } heights[] = {
        {"lower quarter", R(0, 0, 10, 20), R(5, -10, 10, 15), 0.25},
        {"inside", R(0, 0, 10, 20), R(2, 5, 2, 10), 0.5},
        {"covering", R(0, 0, 10, 20), R(-5, -5, 30, 30), 1},
        {"given upside down", R(0, 20, 10, -20), R(0, 10, 10, 30), 0.5},
        {"touching along an edge", R(0, 0, 10, 20), R(0, 20, 10, 5), 0},
        {"touching at the side", R(0, 0, 10, 20), R(10, 0, 10, 20), 0},
        {"apart", R(0, 0, 10, 20), R(50, 50, 1, 1), 0},
        {"no height", R(0, 0, 10, 0), R(0, -5, 10, 10), 0},
    };
    // The share is the overlap's height over the first rect's height. Worked: r spans y 0 to 20
    // and "lower quarter" spans −10 to 5, so they overlap over 5 of 20, giving 0.25. A negative
    // height is normalised: R(0, 20, 10, −20) spans 0 to 20, half of which lies in 10 to 40. A
    // first rect of zero height gives 0.
    for (const HeightCase& c : heights)
        EXPECT_DOUBLE_EQ(KXConverterUtilities::PecentHeightOfIntersectRect(c.r, c.t), c.share) << c.name;
}

TEST(KXRegex, NumberAndCurrencyPatterns) {
    struct Case {
        bool (*test)(std::u16string_view);
        const char16_t* text;
        bool match;
    } cases[] = {
        {KXRegex::validateGeneralNumbersDecimalSepartorByDot, u"-12.50", true},
        {KXRegex::validateGeneralNumbersDecimalSepartorByDot, u"12,50", false},
        {KXRegex::validateGeneralNumbersDecimalSepartorByComma, u"12,50", true},
        {KXRegex::validatePercentNumbersDecimalSepartorByDot, u"12.5%", true},
        {KXRegex::validatePercentNumbersDecimalSepartorByDot, u"12.5", false},
        {KXRegex::validatePercentNumbersDecimalSepartorByComma, u"-3,5%", true},
        {KXRegex::validateNumbersWithThousandSepartorByComma, u"1,234,567.89", true},
        {KXRegex::validateNumbersWithThousandSepartorByComma, u"1234", false},
        {KXRegex::validateNumbersWithThousandSepartorByComma, u"12,34", false},
        {KXRegex::validateNumbersWithThousandSepartorByDot, u"1.234,5", true},
        {KXRegex::validateIntNumbers, u"-42", true},
        {KXRegex::validateIntNumbers, u"4.2", false},
        // Digits of other scripts are no digits of a number: a spreadsheet would take their
        // characters, byte by byte, for the value.
        {KXRegex::validateGeneralNumbersDecimalSepartorByDot, u"1\u06623", false},
        {KXRegex::validateIntNumbers, u"\uFF11\uFF12", false},
        {KXRegex::validateNumbersWithThousandSepartorByComma, u"1,\u0968\u0969\u096A", false},
        {KXRegex::validatePercentNumbersDecimalSepartorByComma, u"\u0665,5%", false},
    };
    // The failure message narrows each UTF-16 unit to a char; it only labels the case.
    for (const Case& c : cases) EXPECT_EQ(c.test(c.text), c.match) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));

    const std::vector<std::u16string> none;
    // An empty symbol list selects the default set; a leading minus and a blank between the symbol
    // and the number are accepted.
    EXPECT_TRUE(KXRegex::validateCurrencyNumberSBNSC(u"$ 1,234.50", none));
    EXPECT_TRUE(KXRegex::validateCurrencyNumberSBNSC(u"-\u00A51,234", none));
    // This check wants the symbol in front, so a trailing symbol fails; the two after-checks take
    // it behind the number, and the comma-decimal variants take dots for thousands.
    EXPECT_FALSE(KXRegex::validateCurrencyNumberSBNSC(u"1,234.50$", none));
    EXPECT_TRUE(KXRegex::validateCurrencyNumberSANSC(u"1,234.50 \u20AC", none));
    EXPECT_TRUE(KXRegex::validateCurrencyNumberSBNSD(u"\u20AC1.234,50", none));
    EXPECT_TRUE(KXRegex::validateCurrencyNumberSANSD(u"1.234,50\uFFE5", none));
    // Given symbols replace the default set; symbols that mean something inside a class are escaped.
    EXPECT_FALSE(KXRegex::validateCurrencyNumberSBNSC(u"$5", {u"\u00A3"}));
    EXPECT_TRUE(KXRegex::validateCurrencyNumberSBNSC(u"\u00A35", {u"\u00A3"}));
    // "]" and "^" are accepted as literal symbols, and any other symbol is rejected.
    EXPECT_TRUE(KXRegex::validateCurrencyNumberSBNSC(u"]5", {u"]", u"^"}));
    EXPECT_FALSE(KXRegex::validateCurrencyNumberSBNSC(u"x5", {u"]", u"^"}));
    // The default set has four symbols, in this order, matching supportCurrencySymbols below.
    EXPECT_EQ(KXRegex::currencySymbols({}), u"$\uFFE5\u00A5\u20AC");
    // The pattern comes first and the text second; "a+b" matches all of "aaab".
    EXPECT_TRUE(KXRegex::validateWithRegex(u"a+b", u"aaab"));
}

TEST(KXRegex, ChineseAndMailPatternsMatchWholeTexts) {
    struct Case {
        bool (*test)(std::u16string_view);
        std::u16string_view text;
        bool match;
    } cases[] = {
        {KXRegex::validateChinese, u"\u4E2D\u6587", true},
        {KXRegex::validateChinese, u"\u4E00\u9FA5", true},  // the two ends of the range
        {KXRegex::validateChinese, u"", false},
        {KXRegex::validateChinese, u"\u4E2D\u6587abc", false},
        {KXRegex::validateChinese, u"\u4E2D \u6587", false},
        {KXRegex::validateChinese, u"\u9FA6", false},          // past the range
        {KXRegex::validateChinese, u"\u3400", false},          // extension A
        {KXRegex::validateChinese, u"\u3042", false},          // hiragana
        {KXRegex::validateChinese, u"\uFF0C", false},          // full-width comma
        {KXRegex::validateMail, u"someone@example.com", true},
        {KXRegex::validateMail, u"first.last+tag_1%x@mail-1.sub.example.museum", true},
        {KXRegex::validateMail, u"", false},
        {KXRegex::validateMail, u"someone@example", false},
        {KXRegex::validateMail, u"someone@example.c", false},
        {KXRegex::validateMail, u"@example.com", false},
        {KXRegex::validateMail, u"some one@example.com", false},
        {KXRegex::validateMail, u"someone@@example.com", false},
        {KXRegex::validateMail, u"mail someone@example.com", false},
        {KXRegex::validateMail, u"someone@example.com.", false},
        {KXRegex::validateMail, u"\u4E2D@example.com", false},
    };
    // Both patterns must cover the whole text: validateChinese takes only U+4E00 to U+9FA5, so a
    // blank, a Latin letter, extension A, kana or a full-width comma fails it; validateMail needs
    // a dot and at least two letters after the domain and takes no blank, no doubled "@", no
    // trailing dot and no non-ASCII local part.
    for (const Case& c : cases)
        EXPECT_EQ(c.test(c.text), c.match) << std::string(c.text.begin(), c.text.end());
}

TEST(KXRegex, LanguageGuessFromScripts) {
    struct Case {
        const char16_t* text;
        const char* language;
    } cases[] = {
        {u"", ""},
        {u"The quick brown fox", "en"},
        {u"Caf\u00E9 cr\u00E8me", "en"},
        {u"\u8FD9\u662F\u4E2D\u6587\u7684\u6587\u672C", "zh-Hans"},  // 这是中文的文本
        {u"\u9019\u662F\u4E2D\u6587\u7684\u6587\u672C", "zh-Hant"},  // 這是中文的文本
        {u"\u4E2D\u6587", "zh-Hans"},                                // no telling character: simplified
        {u"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8", ""},   // Japanese
        {u"\uD55C\uAD6D\uC5B4", ""},                                 // Korean
        {u"12345 %", ""},
        {u"PDF \u6587\u4EF6", "zh-Hans"},
        {u"Version 2 of the manual \u8BF4\u660E", "en"},
    };
    // Accented Latin counts as "en"; Han text with no character telling the two scripts apart
    // defaults to "zh-Hans"; kana, hangul and text with no letters give "". In mixed text neither
    // script wins merely by being present.
    for (const Case& c : cases) EXPECT_EQ(KXRegex::LanguageForString(c.text), c.language);
    EXPECT_TRUE(KXRegex::IsLanguageForString_English(u"Hello"));
    // Traditional characters count as Chinese, but not as simplified Chinese.
    EXPECT_TRUE(KXRegex::IsLanguageForString_Chinese(u"\u9019\u500B"));
    EXPECT_TRUE(KXRegex::IsLanguageForString_Chinese_Traditional(u"\u9019\u500B"));
    EXPECT_FALSE(KXRegex::IsLanguageForString_Chinese_Simplified(u"\u9019\u500B"));
    // Only the first 100 units count.
    std::u16string english(100, u'a');
    // The ideographs begin at unit 100, just past the window that is read, so only the 100 a's are
    // seen.
    EXPECT_EQ(KXRegex::LanguageForString(english + u"\u4E2D\u6587\u4E2D\u6587"), "en");
}

TEST(KXNumberUtils, SymbolsSeparatorsAndFormatCodes) {
    // getSymbol below answers the first of these symbols by position in the text, or an empty
    // string if none occurs.
    EXPECT_EQ(KXNumberUtils::supportCurrencySymbols().size(), 4u);
    EXPECT_EQ(KXNumberUtils::getSymbol(u"12 \u20AC"), u"\u20AC");
    EXPECT_EQ(KXNumberUtils::getSymbol(u"\uFFE5 and \u00A5"), u"\uFFE5");
    EXPECT_EQ(KXNumberUtils::getSymbol(u"12"), u"");
    for (std::uint64_t t = 0; t < 10; ++t) {
        // The index picks a separator style: a dot for thousands only at 3, 5 and 7, and a dot for
        // the decimal point at 0, 2, 4, 6 and 9; indices 1 and 8 give a comma for both.
        EXPECT_EQ(KXNumberUtils::getThousandSepartor(t), (t == 3 || t == 5 || t == 7) ? u"." : u",") << t;
        EXPECT_EQ(KXNumberUtils::getDecimalSepartor(t), (t == 0 || t == 2 || t == 4 || t == 6 || t == 9) ? u"." : u",")
            << t;
    }
    // The symbol and thousands separators are set aside and the digits after the decimal separator
    // counted: ".50" gives 2. Two decimal separators or none give 0.
    EXPECT_EQ(KXNumberUtils::getDecimalLength(u"$ 1,234.50", u"$", u"."), 2);
    EXPECT_EQ(KXNumberUtils::getDecimalLength(u"1.2.3", std::nullopt, u"."), 0);
    EXPECT_EQ(KXNumberUtils::getDecimalLength(u"1 234", std::nullopt, u"."), 0);
    // Three digits follow the comma, so this gives 3.
    EXPECT_EQ(KXNumberUtils::getDecimalLength(u"1 234,125 \u20AC", u","), 3);
    // The code is "#,##0", then a point and as many zeros as the length; a length of zero or less
    // adds no decimal part.
    EXPECT_EQ(KXNumberUtils::numberCodeWithDecimalLength(3), "#,##0.000");
    EXPECT_EQ(KXNumberUtils::numberCodeWithDecimalLength(0), "#,##0");
    EXPECT_EQ(KXNumberUtils::numberCodeWithDecimalLength(-1), "#,##0");
    // The third argument places the symbol: index 6 puts it after the number, 4 before it, and
    // false after it.
    EXPECT_EQ(KXNumberUtils::currencyFormatWithDecimalLength(2, u"\u20AC", std::uint64_t{6}), "#,##0.00\u20AC");
    EXPECT_EQ(KXNumberUtils::currencyFormatWithDecimalLength(2, u"$", std::uint64_t{4}), "$#,##0.00");
    EXPECT_EQ(KXNumberUtils::currencyFormatWithDecimalLength(0, u"$", false), "#,##0$");
}

TEST(KXHexColor, HexTextWhiteAndBlack) {
    // Each channel is scaled by 255 and rounded: 0.5 × 255 = 127.5 becomes 128, hex 80; gray 0.2
    // gives 51, hex 33. No colour gives no text.
    EXPECT_EQ(KXHexColor::getHexColorFromCGColor(kx::Color{1, 0.5, 0, 1}), "ff8000");
    EXPECT_EQ(KXHexColor::getHexColorFromCGColor(kx::Color::gray(0.2)), "333333");
    EXPECT_EQ(KXHexColor::getHexColorFromCGColor(std::nullopt), std::nullopt);
    EXPECT_EQ(KXHexColor::whiteCGColor(), (kx::Color{1, 1, 1, 1}));
    // A red of 0.04 still counts as black and 0.05 does not; no colour is not black.
    EXPECT_TRUE(KXHexColor::isBlackColor(kx::Color{0.04, 0.02, 0, 1}));
    EXPECT_FALSE(KXHexColor::isBlackColor(kx::Color{0.05, 0, 0, 1}));
    EXPECT_FALSE(KXHexColor::isBlackColor(std::nullopt));
}
