// The standard fonts and the glyph-name tables: name lookup with aliases, the widths read from the
// metric-compatible AFM files, and the translation between glyph names and Unicode values.

#include <gtest/gtest.h>

#include "fonts/BuiltinFontManager.h"

// Names are matched case-insensitively ("times-roman"). An alias leads to its standard record,
// such as the PostScript name of a metric-compatible family. An empty name finds no record.
TEST(BuiltinFontManager, FindsStandardNamesAndExactAliases) {
    const auto& manager = BuiltinFontManager::sharedManager();
    // Comparing addresses checks that sharedManager hands back one instance each time, not a fresh
    // copy.
    EXPECT_EQ(&manager, &BuiltinFontManager::sharedManager());
    struct Case {
        const char* name;
        const char* expected;  // nullptr: no record
    };
    const Case cases[] = {
        {"Arial,Bold", "Helvetica-Bold"},
        {"times-roman", "Times-Roman"},
        {"TimesNewRomanPSMT", "Times-Roman"},
        {"Times New Roman", nullptr},  // spaces become "-": TimesNewRoman is an alias, Times-New-Roman is not
        {"arial bold", nullptr},       // arial-bold: aliases match exactly, so no record
        {"CourierNewPS-BoldItalicMT", "Courier-BoldOblique"},
        {"ZapfDingbats", "ZapfDingbats"},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // The result is either a pointer to one of the manager's records or nullptr when nothing
        // matches.
        const BuiltinFont* font = manager.findBuildinFont(c.name);
        if (!c.expected) {
            EXPECT_EQ(font, nullptr) << c.name;
        } else {
            // ASSERT ends this case before fontName() could be called through a null pointer.
            ASSERT_NE(font, nullptr) << c.name;
            EXPECT_EQ(font->fontName(), c.expected);
        }
    }
}

TEST(BuiltinFontManager, RecordsCarryTheTableMetricsAndTheAFMWidths) {
    const auto& manager = BuiltinFontManager::sharedManager();
    // The manager holds the fourteen standard fonts, no more and no fewer.
    ASSERT_EQ(manager.fontsArray().size(), 14u);
    const BuiltinFont* helvetica = manager.findBuildinFont("Helvetica");
    ASSERT_TRUE(helvetica);
    // The table's metrics differ in scale: ascent and descent are fractions of the em (0.718, not
    // 718), while the bounding box stays in glyph units.
    EXPECT_DOUBLE_EQ(helvetica->ascent(), 0.718);
    EXPECT_DOUBLE_EQ(helvetica->descent(), -0.207);
    EXPECT_EQ(helvetica->bbox(), kx::Rect(-166, -225, 1000, 931));
    EXPECT_EQ(helvetica->baseEncoding(), "StandardEncoding");
    // w is an out-parameter; each lookup's bool says whether it found the glyph.
    std::uint16_t w = 0;
    EXPECT_TRUE(helvetica->fontWidths()->widthOfSpace(&w));
    EXPECT_EQ(w, 278);
    // getCharacter takes a character code rather than a glyph name: 0xE9 is read as eacute, 556
    // units wide.
    EXPECT_TRUE(helvetica->fontWidths()->getCharacter(0xE9, &w));  // eacute
    EXPECT_EQ(w, 556);
    // Each record carries its own width table: Helvetica has no a81, but ZapfDingbats has it and
    // Symbol has alpha.
    EXPECT_FALSE(helvetica->fontWidths()->getString("a81", &w));

    // Every Courier face is monospaced: each glyph tried, whatever its shape, weight or slant, is
    // 600 units wide.
    for (const char* courier : {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}) {
        const BuiltinFontWidths* widths = manager.findBuildinFont(courier)->fontWidths();
        for (const char* glyph : {"space", "A", "W", "i", "eacute", "quoteright"}) {
            ASSERT_TRUE(widths->getString(glyph, &w)) << courier << " " << glyph;
            EXPECT_EQ(w, 600) << courier << " " << glyph;
        }
    }
    EXPECT_TRUE(manager.findBuildinFont("ZapfDingbats")->fontWidths()->getString("a81", &w));
    EXPECT_TRUE(manager.findBuildinFont("Symbol")->fontWidths()->getString("alpha", &w));
}

TEST(BuiltinFontManager, SubstitutesAreOrderedByPitchSerifWeightAndSlant) {
    const auto& subst = BuiltinFontManager::sharedManager().fontsSubstArray();
    // The twelve substitutes are the non-symbolic faces, four per family in the order Courier,
    // Helvetica, Times. The index is family*4 plus 2 if bold plus 1 if slanted, e.g. Times-Italic
    // = 8 + 0 + 1 = 9.
    ASSERT_EQ(subst.size(), 12u);
    EXPECT_EQ(subst[0]->fontName(), "Courier");
    EXPECT_EQ(subst[3]->fontName(), "Courier-BoldOblique");
    EXPECT_EQ(subst[4 + 2]->fontName(), "Helvetica-Bold");
    EXPECT_EQ(subst[8 + 1]->fontName(), "Times-Italic");
    EXPECT_EQ(subst[11]->fontName(), "Times-BoldItalic");
}

TEST(BuiltinFontWidths, TranslatesGlyphNamesAndUnicode) {
    struct NameCase {
        const char* name;
        std::uint16_t unicode;
    };
    // "uni" takes four hexadecimal digits and "u" four to six, by the glyph-list rules: read as a
    // decimal number, "uni12345" was U+3039. A name of more than one 16-bit value gives none here.
    const NameCase names[] = {
        {"A", 0x41},       {"fi", 0xFB01},     {"quotedblleft", 0x201C}, {"uni20AC", 0x20AC},
        {"uni12345", 0},   {"g7", 0},          {"Euro", 0x20AC},         {"!", 0x21},
        {"space", 0x20},   {"uniXYZW", 0},     {"u20AC", 0x20AC},        {"u1F600", 0},
        {"uniD835", 0},    {"uni00410042", 0}, {"uni20A", 0},
    };
    // A result of 0 means the name gives no single 16-bit value. This covers a malformed name, one
    // past 0xFFFF (u1F600), a surrogate (uniD835) or a name of two values (uni00410042).
    for (const auto& c : names) EXPECT_EQ(BuiltinFontWidths::nameToUnicodeID(c.name), c.unicode) << c.name;

    struct ValueCase {
        std::uint16_t unicode;
        const char* name;
    };
    const ValueCase values[] = {
        {0, ".notdef"}, {0x41, "A"},          {0x20, "space"},      {0xA0, "space"},
        {0xAD, "hyphen"}, {0x30, "zero"},     {0xE9, "eacute"},     {0x2019, "quoteright"},
        {0xE000, "unie000"},
    };
    // Value 0 gives ".notdef", and 0xA0 and 0xAD share the names of space and hyphen. A value with
    // no listed name falls back to "uni" plus four lowercase hex digits (0xE000 to "unie000").
    for (const auto& c : values) EXPECT_EQ(BuiltinFontWidths::unicodeIDToName(c.unicode), c.name) << c.unicode;
}

TEST(BuiltinFontWidths, BucketsByTheNameHash) {
    BFontWidth entries[] = {{"space", 250}, {"a", 500}, {"space", 300}};
    // Three entries give three buckets, and "space" appears twice so the order within a bucket can
    // be seen.
    BuiltinFontWidths widths(entries, 3);
    std::uint32_t h = 0;
    // The expected bucket is rebuilt by hand: h = h*17 + byte over the name, then taken modulo the
    // entry count.
    for (unsigned char c : std::string("space")) h = h * 17 + c;
    EXPECT_EQ(widths.hash("space"), h % 3);
    std::uint16_t w = 0;
    ASSERT_TRUE(widths.widthOfSpace(&w));
    EXPECT_EQ(w, 300) << "a later entry of the same name is found first";
}
