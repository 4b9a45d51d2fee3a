// The font wrappers: the installed-font catalogue and font programs loaded from files and bytes.

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "platform/FontCatalog.h"
#include "platform/FontProgram.h"

using namespace kx;

TEST(FontCatalog, ListsFamiliesFacesAndFindsFontsByName) {
    // Read on a thread of its own (asked twice, started once); the lookups below wait for it.
    FontCatalog::loadInBackground();
    // The repeated call must neither fail nor start a second read; the lookups after it still find
    // fonts.
    FontCatalog::loadInBackground();
    auto regular = FontCatalog::findFont("LiberationSans");
    // Every check below needs the catalogue to hold this family, so a system without it skips the
    // test rather than failing.
    if (!regular) GTEST_SKIP() << "Liberation fonts not installed";
    EXPECT_EQ(regular->family, "Liberation Sans");
    EXPECT_EQ(regular->fullName, "Liberation Sans");
    // A name that includes the style finds that face. The result is used unchecked because the
    // regular face was already found.
    EXPECT_EQ(FontCatalog::findFont("Liberation Sans Bold")->postScriptName, "LiberationSans-Bold");
    EXPECT_FALSE(FontCatalog::findFont("No Such Font"));
    // The empty name finds nothing rather than matching every font.
    EXPECT_FALSE(FontCatalog::findFont(""));

    auto families = FontCatalog::familyNames();
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    // adjacent_find catches duplicates only because the list is sorted, so equal names sit next to
    // each other.
    EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end()) << "a family listed twice";
    EXPECT_NE(std::find(families.begin(), families.end(), "Liberation Sans"), families.end());
    auto faces = FontCatalog::facesOfFamily("Liberation Sans");
    EXPECT_GE(faces.size(), 4u);
    for (const auto& face : faces) EXPECT_EQ(face.family, "Liberation Sans");

    EXPECT_TRUE(FontCatalog::hasCharacter(*regular, U'A'));
    // The ideograph is outside the character set of this Latin font.
    EXPECT_FALSE(FontCatalog::hasCharacter(*regular, U'\u4E2D'));
}

TEST(FontProgram, ReadsNamesMetricsAndGlyphs) {
    auto font = FontCatalog::findFont("LiberationSans");
    if (!font) GTEST_SKIP() << "Liberation fonts not installed";
    // The index picks the face inside the file, which matters when one file holds several faces.
    auto program = FontProgram::fromFile(font->file, font->index);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->postScriptName(), "LiberationSans");
    EXPECT_EQ(program->fullName(), "Liberation Sans");
    EXPECT_EQ(program->familyName(), "Liberation Sans");
    EXPECT_EQ(program->unitsPerEm(), 2048);
    EXPECT_GT(program->capHeight(), 1300);
    EXPECT_LT(program->capHeight(), 1500);
    std::uint32_t a = program->glyphForCharacter(U'A');
    // Glyph 0 means no glyph, as the missing ideograph shows below.
    ASSERT_NE(a, 0u);
    // Advances are in font units, out of the 2048 per em checked above, and are not scaled.
    EXPECT_EQ(program->glyphAdvance(a), 1366);  // 667 per 1000
    EXPECT_EQ(program->glyphForName("A"), a);
    EXPECT_EQ(program->glyphForCharacter(U'\u4E2D'), 0u);
    // glyphCount is one past the last glyph, so it has no advance.
    EXPECT_FALSE(program->glyphAdvance(program->glyphCount()));

    // Outlines in font units from the origin; a blank draws nothing; a glyph past the last is none.
    auto h = program->glyphOutline(program->glyphForCharacter(U'H'));
    ASSERT_TRUE(h);
    const Rect box = h->boundingBox();
    // The baseline is y 0, allowing one unit of tolerance.
    EXPECT_NEAR(box.origin.y, 0, 1);
    EXPECT_NEAR(box.origin.y + box.size.height, program->capHeight(), 2);
    EXPECT_GT(box.origin.x, 0);
    // The outline lies inside the advance, with room on both sides.
    EXPECT_LT(box.origin.x + box.size.width, *program->glyphAdvance(program->glyphForCharacter(U'H')));
    auto blank = program->glyphOutline(program->glyphForCharacter(U' '));
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->isEmpty());
    // A glyph that is out of range gives no outline, unlike the space, which gives an empty one.
    EXPECT_FALSE(program->glyphOutline(program->glyphCount()));
    // The character map read backwards; none for glyph 0 or a glyph past the last.
    EXPECT_EQ(program->characterForGlyph(a), U'A');
    EXPECT_EQ(program->characterForGlyph(0), 0u);
    EXPECT_EQ(program->characterForGlyph(program->glyphCount() + 1), 0u);

    // The same program from bytes.
    auto bytes = readFile(font->file);
    ASSERT_TRUE(bytes);
    // Without an index, the first face of the bytes is read.
    auto fromBytes = FontProgram::fromData(*bytes);
    ASSERT_TRUE(fromBytes);
    EXPECT_EQ(fromBytes->glyphAdvance(fromBytes->glyphForCharacter(U'A')), 1366);
}

TEST(FontProgram, BuiltinEncodingOfType1AndCompactPrograms) {
    struct Case {
        const char* file;
        bool hasEncoding;
    };
    const Case cases[] = {
        {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", true},   // Type 1, standard encoding
        {"/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1", true},    // Type 1, its own encoding
        {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", false},
    };
    for (const auto& c : cases) {
        auto program = FontProgram::fromFile(c.file);
        // GTEST_SKIP leaves the whole test, so the lines after the loop never dereference a
        // program that was not loaded.
        if (!program) GTEST_SKIP() << c.file << " is not installed";
        const auto& names = program->builtinEncoding();
        // Type 1 programs give one name per code 0 to 255, and the TrueType program gives none.
        ASSERT_EQ(names.size(), c.hasEncoding ? 256u : 0u) << c.file;
        if (!c.hasEncoding) continue;
        EXPECT_EQ(names[0], "") << "code 0 names no glyph";
        EXPECT_EQ(names[' '], "space") << c.file;
    }
    auto standard = FontProgram::fromFile(cases[0].file);
    // In the standard encoding, these codes name a ligature and the curly apostrophe.
    EXPECT_EQ(standard->builtinEncoding()[0xAE], "fi");
    EXPECT_EQ(standard->builtinEncoding()['\''], "quoteright");
    auto symbol = FontProgram::fromFile(cases[1].file);
    // The symbol font's own encoding puts Greek letters on the Latin codes.
    EXPECT_EQ(symbol->builtinEncoding()['a'], "alpha");
}

TEST(FontProgram, RefusesWhatIsNotAFontProgram) {
    EXPECT_FALSE(FontProgram::fromData(""));
    EXPECT_FALSE(FontProgram::fromData("not a font at all, just some bytes"));
    // A header cut off after six bytes is refused rather than read past its end.
    EXPECT_FALSE(FontProgram::fromData(std::string("\x00\x01\x00\x00\x00\x0F", 6)));
    EXPECT_FALSE(FontProgram::fromFile("/no/such/font.ttf"));
}
