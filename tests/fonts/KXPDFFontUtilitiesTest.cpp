// Font matching against the installed fonts, the style words of names, the replacement list, and
// text measured and drawn with a font program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "fonts/KXFontBookFile_p.h"
#include "fonts/KXPDFFontUtilities.h"
#include "platform/BitmapContext.h"
#include "platform/FileSystem.h"
#include "platform/FontCatalog.h"
#include "platform/FontProgram.h"
#include "support/TestSupport.h"

namespace {

bool installed(const std::string& postScriptName) { return kx::FontCatalog::findFont(postScriptName).has_value(); }

}  // namespace

TEST(KXPDFFontUtilities, MatchesFaceNamesWhateverTheirPunctuation) {
    if (!installed("LiberationSans-Bold")) GTEST_SKIP() << "Liberation fonts not installed";
    const std::string full = kx::FontCatalog::findFont("LiberationSans-Bold")->fullName;
    for (const char* name : {"LiberationSans-Bold", "liberation sans bold", "Liberation-Sans,Bold", "LIBERATIONSANSBOLD"})
        EXPECT_EQ(KXPDFFontUtilities::FontNameInComputer(name), full) << name;
    // The subset tag is removed before matching; with it the name matches nothing.
    EXPECT_EQ(KXPDFFontUtilities::FontNameInComputer("ABCDEF+LiberationSans-Bold"), "");
    EXPECT_EQ(KXPDFFontUtilities::FontNameInComputer(""), "");

    EXPECT_EQ(KXPDFFontUtilities::FamilyNameInComputer("Liberation Sans"), "Liberation Sans");
    EXPECT_EQ(KXPDFFontUtilities::FamilyNameInComputer("LiberationSans-Bold"), full);
    EXPECT_EQ(KXPDFFontUtilities::FamilyNameInComputer("NoSuchFamily"), "");
}

TEST(KXPDFFontUtilities, SystemNamesAreInstalledPostScriptOrFullNames) {
    if (!installed("LiberationSerif")) GTEST_SKIP() << "Liberation fonts not installed";
    EXPECT_TRUE(KXPDFFontUtilities::SystemFontNameIsExist("LiberationSerif"));
    EXPECT_EQ(KXPDFFontUtilities::SystemFontFullNameForFontName("LiberationSerif"), "Liberation Serif");
    EXPECT_TRUE(KXPDFFontUtilities::SystemFontNameIsExist("Liberation Serif"));
    EXPECT_FALSE(KXPDFFontUtilities::SystemFontNameIsExist("liberationserif"));
    EXPECT_FALSE(KXPDFFontUtilities::SystemFontNameIsExist(""));
    EXPECT_EQ(KXPDFFontUtilities::SystemFontFullNameForFontName("NoSuchFont"), "");
}

TEST(KXPDFFontUtilities, CatalogueFileReadsBackAsWritten) {
    const std::string folder = kx::test::tempDir() + "/font-book";
    ASSERT_TRUE(kx::createDirectories(folder));

    // The installed fonts, as the build writes them beside the program.
    const std::string installedPath = folder + "/installed.plist";
    ASSERT_TRUE(KXPDFFontUtilities::CreateFontBookAtPath(installedPath));
    auto installed = kx::detail::readFontBookFile(installedPath);
    ASSERT_TRUE(installed);
    EXPECT_EQ(*installed, KXPDFFontUtilities::GetFontBookInThisDevice());

    // Names that need escaping, a face without a PostScript name (keyed by its full name) and
    // single-precision metrics.
    KXFontBook book;
    KXFontBookFace face{"Caf\xC3\xA9 & <Sans> \"Bold\"", "Cafe&Sans-Bold", "Caf\xC3\xA9 & <Sans> Bold", "Bold",
                        7.25f, -2.1f, 0.3f, 7.0f, -12.5f, 5.123f};
    book["Caf\xC3\xA9 & <Sans>"]["Cafe&Sans-Bold"] = face;
    KXFontBookFace unnamed{"Plain Face", "", "Plain Face", "", 0, 0, 0, 0, 0, 0};
    book["Plain"]["Plain Face"] = unnamed;
    const std::string madePath = folder + "/made.plist";
    ASSERT_TRUE(kx::detail::writeFontBookFile(madePath, book));
    EXPECT_EQ(kx::detail::readFontBookFile(madePath), book);

    EXPECT_FALSE(KXPDFFontUtilities::CreateFontBookAtPath(folder + "/missing/FontBook.plist"));

    // Full names of installed faces that the catalogue leaves out (one face per PostScript name in
    // a family): each is installed, none is a catalogue face's full name.
    const std::string namesPath = folder + "/names.plist";
    ASSERT_TRUE(kx::detail::writeFullNamesOutsideFontBookFile(namesPath, *installed));
    auto names = kx::detail::readFullNamesOutsideFontBookFile(namesPath);
    ASSERT_TRUE(names);
    for (const auto& name : *names) {
        EXPECT_TRUE(kx::FontCatalog::findFont(name)) << name;
        for (const auto& [family, faces] : *installed)
            for (const auto& [ps, face] : faces) EXPECT_NE(face.fullName, name);
    }
    EXPECT_FALSE(kx::detail::readFullNamesOutsideFontBookFile(folder + "/no-names.plist"));
}

TEST(KXPDFFontUtilities, CatalogueFileOfOddShapesReadsAsItsTree) {
    // Files not written by the build: values of other types than the form's, repeated keys.
    auto face = [](std::string full, std::string ps, float ascender = 0) {
        KXFontBookFace f;
        f.fullName = std::move(full);
        f.postScriptName = std::move(ps);
        f.ascender = ascender;
        return f;
    };
    auto list = [](const std::string& root) { return "<plist version=\"1.0\">" + root + "</plist>"; };
    auto dict = [&](const std::string& body) { return list("<dict>" + body + "</dict>"); };
    struct Case {
        const char* what;
        std::string xml;
        KXFontBook expected;
    };
    const Case cases[] = {
        {"a family that is not a dictionary is left out",
         dict("<key>A</key><string>x</string><key>B</key><dict><key>B-1</key><dict><key>Full name</key>"
              "<string>B One</string></dict></dict>"),
         {{"B", {{"B-1", face("B One", "")}}}}},
        {"a face that is not a dictionary has empty names",
         dict("<key>A</key><dict><key>A-1</key><array><string>x</string></array></dict>"), {{"A", {{"A-1", face("", "")}}}}},
        {"the last of repeated keys wins",
         dict("<key>A</key><dict><key>A-1</key><dict><key>Full name</key><string>old</string></dict></dict>"
              "<key>A</key><dict><key>A-2</key><dict><key>Full name</key><string>first</string>"
              "<key>Full name</key><string>second</string><key>PostScript name</key><string>A-2</string></dict></dict>"),
         {{"A", {{"A-2", face("second", "A-2")}}}}},
        {"numbers of either kind, other values as none",
         dict("<key>A</key><dict><key>A-1</key><dict><key>ascender</key><integer>7</integer>"
              "<key>Full name</key><integer>3</integer><key>descender</key><string>-2</string>"
              "<key>extra</key><dict><key>Full name</key><string>nested</string></dict></dict></dict>"),
         {{"A", {{"A-1", face("", "", 7.0f)}}}}},
        {"a list that is not a dictionary gives no family", list("<array><dict><key>A</key><dict/></dict></array>"), {}},
    };
    for (const auto& c : cases) {
        auto book = kx::detail::readFontBookFile(kx::test::writeTemp("odd-font-book.plist", c.xml));
        ASSERT_TRUE(book) << c.what;
        EXPECT_EQ(*book, c.expected) << c.what;
    }
}

TEST(KXPDFFontUtilities, CatalogueFileIsTakenOnlyWhenItListsAFamily) {
    KXFontBook live;
    live["Live Family"]["Live-Regular"] = KXFontBookFace{"Live Regular", "Live-Regular", "Live Family", "Regular"};
    auto liveBook = [&]() -> const KXFontBook& { return live; };

    KXFontBook prepared;
    prepared["Prepared"]["Prepared-Bold"] = KXFontBookFace{"Prepared Bold", "Prepared-Bold", "Prepared Bold", "Bold"};
    const std::string good = kx::test::tempDir() + "/good-font-book.plist";
    ASSERT_TRUE(kx::detail::writeFontBookFile(good, prepared));
    auto chosen = kx::detail::chooseFontBook(good, liveBook);
    EXPECT_TRUE(chosen.fromFile);
    EXPECT_EQ(chosen.book, prepared);

    struct Case {
        const char* what;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"no resource", std::nullopt},
        {"missing file", kx::test::tempDir() + "/no-such-font-book.plist"},
        {"empty file", kx::test::writeTemp("empty-font-book.plist", "")},
        {"not a property list", kx::test::writeTemp("garbage-font-book.plist", "\x89PNG\r\n<dict")},
        {"no family", kx::test::writeTemp("no-family.plist", "<plist version=\"1.0\"><dict/></plist>")},
        {"not a dictionary",
         kx::test::writeTemp("array-font-book.plist", "<plist version=\"1.0\"><array><string>x</string></array></plist>")},
        {"a folder", kx::test::tempDir()},
    };
    for (const auto& c : cases) {
        auto fallback = kx::detail::chooseFontBook(c.path, liveBook);
        EXPECT_FALSE(fallback.fromFile) << c.what;
        EXPECT_EQ(fallback.book, live) << c.what;
    }
}

TEST(KXPDFFontUtilities, InstalledNamesAnsweredAsTheSystemListAnswers) {
    // The build ships the catalogue of the installed fonts: conversions match names against it
    // (without starting the system's font configuration) and must find what the system finds.
    const auto& fonts = kx::FontCatalog::installedFonts();
    if (fonts.empty()) GTEST_SKIP() << "no fonts installed";
    EXPECT_EQ(KXPDFFontUtilities::GetFontBook(), KXPDFFontUtilities::GetFontBookInThisDevice());
    for (const auto& font : fonts) {
        for (const std::string& name : {font.postScriptName, font.fullName}) {
            if (name.empty()) continue;
            auto found = kx::FontCatalog::findFont(name);
            ASSERT_TRUE(found) << name;
            EXPECT_TRUE(KXPDFFontUtilities::SystemFontNameIsExist(name)) << name;
            EXPECT_EQ(KXPDFFontUtilities::SystemFontFullNameForFontName(name), found->fullName) << name;
        }
    }
    EXPECT_FALSE(KXPDFFontUtilities::SystemFontNameIsExist("No Such Font"));
}

TEST(KXPDFFontUtilities, TellsBoldAndItalicFromNames) {
    struct Case {
        const char* name;
        bool bold, italic;
    };
    const Case cases[] = {
        {"Roboto-Medium", true, false},  {"Foo.Bar", true, false},        {"Helvetica-Oblique", false, true},
        {"Arial-BoldItalicMT", true, true}, {"Minion-BdIt", true, true}, {"Times-Roman", false, false},
        {"CMTI10", false, true},          {"HeiseiKakuGo-W9", true, false}, {"", false, false},
        // URW's and TeX's abbreviations, read from the style part first.
        {"NimbusRomNo9L-Medi", true, false}, {"NimbusRomNo9L-ReguItal", false, true},
        {"NimbusMonL-ReguObli", false, true}, {"URWPalladioL-Ital", false, true},
        {"URWGothicL-Demi", true, false},  {"MyriadPro-SemiboldIt", true, true}, {"CMBX12", true, false},
        {"SFBX1200", true, false},         {"CMSY10", false, false},        {"BlackadderITC-Regular", false, true},
        {"Digital-7", false, false},       {"NimbusSanL-ReguCond", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KXPDFFontUtilities::isBoldFontName(c.name), c.bold) << c.name;
        EXPECT_EQ(KXPDFFontUtilities::isItalicFontName(c.name), c.italic) << c.name;
    }
}

TEST(KXPDFFontUtilities, CutsFamilyNames) {
    struct Case {
        const char* name;
        const char* family;
    };
    const Case cases[] = {
        {"Garamond,Bold", "Garamond"}, {"Foo-Bar,Baz", "Foo"}, {"AB+.SFNS", "AB"}, {"X+Y", "X"}, {"Plain", "Plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(KXPDFFontUtilities::FamilyNameCut(c.name), c.family) << c.name;
}

TEST(KXPDFFontUtilities, ReplacesCommonFamiliesByTheShippedList) {
    ASSERT_TRUE(KXPDFFontUtilities::GetFontBook_Replace().has_value()) << "FontBook_Replace.plist ships";
    struct Case {
        const char* name;
        const char* replacement;
    };
    const Case cases[] = {
        {"Helvetica-Bold", "Arial"},      {"ArialMT", "Arial"},           {"TimesNewRomanPSMT", "Times New Roman"},
        {"Courier", "Courier New"},       {"Calibri-Light", "Calibri"},   {"Cambria", "Cambria"},
        {"KozMinPr6N-Regular", "MS Mincho"}, {"SimSun", "SimSun"},       {"NullFont", ""},
        {"Garamond", ""},                 {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(KXPDFFontUtilities::ReplaceFontNameInFontBook(c.name), c.replacement) << c.name;
}

TEST(KXPDFFontUtilities, MeasuresTextWithAFontProgram) {
    auto font = kx::FontCatalog::findFont("LiberationMono");
    if (!font) GTEST_SKIP() << "Liberation Mono not installed";
    auto program = kx::FontProgram::fromFile(font->file, font->index);
    ASSERT_TRUE(program);
    // Every glyph of a monospaced font advances 0.6 em.
    EXPECT_NEAR(KXPDFFontUtilities::CGFontWidthOfString(program.get(), 10, u"abc"), 18.0, 0.01);
    EXPECT_NEAR(KXPDFFontUtilities::CGFontWidthOfCharCode(program.get(), 1, u'W'), 0.6, 0.001);
    kx::Size size = KXPDFFontUtilities::CGFontSizeOfString(program.get(), 10, u"H");
    EXPECT_NEAR(size.height, 10.0 * program->capHeight() / program->unitsPerEm(), 1e-9);
    EXPECT_GT(size.height, 5);
    // A character the font cannot map makes the whole width 0 and fails the existence test.
    EXPECT_EQ(KXPDFFontUtilities::CGFontWidthOfString(program.get(), 10, u"a\u4E00"), 0);
    EXPECT_FALSE(KXPDFFontUtilities::CGFontIsExistString(program.get(), u"a\u4E00"));
    EXPECT_TRUE(KXPDFFontUtilities::CGFontIsExistString(program.get(), u"abc"));
    EXPECT_TRUE(KXPDFFontUtilities::CGFontIsEqualCGFont(program.get(), program.get()));
    EXPECT_EQ(KXPDFFontUtilities::CGFontWidthOfString(nullptr, 10, u"abc"), 0);

    EXPECT_NEAR(KXPDFFontUtilities::SystemFontNameWidthOfString("LiberationMono", 10, u"ab"), 12.0, 0.01);
    EXPECT_EQ(KXPDFFontUtilities::SystemFontNameWidthOfString("NoSuchFont", 10, u"ab"), 0);
}

// A font read from its file measures as the installed font of that file; a file that holds no font
// gives none.
TEST(KXPDFFontUtilities, ReadsAFontFromItsFile) {
    auto font = kx::FontCatalog::findFont("LiberationMono");
    if (!font || font->index != 0) GTEST_SKIP() << "Liberation Mono not installed as a single face";
    struct Case {
        const char* name;
        std::string path;
        bool font;
    } cases[] = {
        {"a TrueType file", font->file, true},
        {"a text file", kx::test::writeTemp("not-a-font.ttf", "plain text, no font"), false},
        {"no file", kx::test::tempDir() + "/missing.ttf", false},
    };
    for (const Case& c : cases) {
        auto program = KXPDFFontUtilities::CGFontCreateWithFontFile(c.path);
        EXPECT_EQ(program != nullptr, c.font) << c.name;
        if (program) {
            EXPECT_NEAR(KXPDFFontUtilities::CGFontWidthOfString(program.get(), 10, u"abc"), 18.0, 0.01);
        }
    }
}

TEST(KXPDFFontUtilities, TellsTextWithChineseCharacters) {
    const struct {
        const char16_t* text;
        bool chinese;
    } cases[] = {
        {u"", false},          {u"plain", false},         {u"\u4E00", false} /* before the range */,
        {u"\u4E01", true},    {u"abc\u6587", true},      {u"\u9FFE", true},
        {u"\u9FFF", false},   {u"\u3042\uAC00", false} /* kana and hangul */,
    };
    for (const auto& c : cases) EXPECT_EQ(KXPDFFontUtilities::isChineseString(c.text), c.chinese);
}

// Glyphs drawn into a context: filled in its fill colour and stroked in its stroke colour, one after
// another by their advances from the point, at the size in whole points; characters are mapped to
// glyphs first, and a text with one the font cannot map draws nothing.
TEST(KXPDFFontUtilities, RendersGlyphsFilledAndStrokedOneAdvanceApart) {
    auto found = kx::FontCatalog::findFont("LiberationMono");
    if (!found) GTEST_SKIP() << "Liberation Mono not installed";
    auto program = kx::FontProgram::fromFile(found->file, found->index);
    ASSERT_TRUE(program);
    const kx::FontProgram* font = program.get();
    auto draw = [](int width, const std::function<void(kx::BitmapContext*)>& render) {
        auto context = kx::BitmapContext::create(width, 60);
        EXPECT_TRUE(context);
        context->setFillColor(kx::Color::rgb(1, 0, 0));
        context->setStrokeColor(kx::Color::rgb(0, 0, 1));
        context->setLineWidth(2);
        render(context.get());
        return context->makeImage();
    };
    // The columns that hold paint.
    auto paintedColumns = [](const kx::Image& image) {
        std::vector<int> columns;
        for (int x = 0; x < image.width; ++x)
            for (int y = 0; y < image.height; ++y)
                if (kx::test::pixelAt(image, x, y)[3] > 0) {
                    columns.push_back(x);
                    break;
                }
        return columns;
    };
    const kx::ImageRef text = draw(80, [&](kx::BitmapContext* c) {
        KXPDFFontUtilities::RenderString(u"..", font, 20.7, {4, 8}, c);
    });
    const std::uint16_t glyph = static_cast<std::uint16_t>(font->glyphForCharacter(U'.'));
    const std::uint16_t glyphs[2] = {glyph, glyph};
    const kx::ImageRef whole = draw(80, [&](kx::BitmapContext* c) {
        KXPDFFontUtilities::RenderGlyphs(glyphs, 2, font, 20, {4, 8}, c);
    });
    ASSERT_TRUE(text && whole);
    EXPECT_EQ(text->pixels, whole->pixels) << "the size is taken in whole points, the characters as their glyphs";
    // Two glyphs, the second 0.6 em (12 pixels at 20 points) after the first.
    const std::vector<int> columns = paintedColumns(*text);
    ASSERT_FALSE(columns.empty());
    const auto gap = std::adjacent_find(columns.begin(), columns.end(), [](int a, int b) { return b > a + 1; });
    ASSERT_NE(gap, columns.end()) << "the glyphs stand apart";
    EXPECT_NEAR(*(gap + 1) - columns.front(), 12, 1);
    EXPECT_GE(columns.front(), 4);

    // A stem is filled inside and stroked along its edges.
    const kx::ImageRef large = draw(60, [&](kx::BitmapContext* c) {
        KXPDFFontUtilities::RenderCharCode(u'H', font, 48, {4, 4}, c);
    });
    ASSERT_TRUE(large);
    bool filled = false, stroked = false;
    for (int y = 0; y < large->height; ++y)
        for (int x = 0; x < large->width; ++x) {
            const kx::test::RGBA p = kx::test::pixelAt(*large, x, y);
            filled = filled || (p[0] == 255 && p[2] == 0 && p[3] == 255);
            stroked = stroked || (p[2] == 255 && p[0] == 0 && p[3] > 0);
        }
    EXPECT_TRUE(filled);
    EXPECT_TRUE(stroked);

    struct Nothing {
        const char* name;
        std::u16string text;
        double size;
    };
    const Nothing nothing[] = {
        {"under a point", u"I", 0.9},
        {"a character the font cannot map", u"I\u4E00", 20},
        {"no text", u"", 20},
        {"no size at all", u"I", std::nan("")},
    };
    for (const Nothing& n : nothing) {
        const kx::ImageRef image = draw(40, [&](kx::BitmapContext* c) {
            KXPDFFontUtilities::RenderString(n.text, font, n.size, {4, 8}, c);
        });
        ASSERT_TRUE(image);
        EXPECT_TRUE(paintedColumns(*image).empty()) << n.name;
    }
    KXPDFFontUtilities::RenderString(u"I", font, 20, {4, 8}, nullptr);
    KXPDFFontUtilities::RenderString(u"I", nullptr, 20, {4, 8}, nullptr);
}

TEST(KXPDFFontUtilities, TextIsMeasuredAsDrawnWithTheFacesThatStandInForCharactersTheFontLacks) {
    // A word processor draws the characters a font lacks in another installed face; a text with a
    // character no installed face has is of a width not known here (a reader's machine with a font
    // of that script sets it at that font's width).
    auto font = kx::FontCatalog::findFont("LiberationSans");
    if (!font) GTEST_SKIP() << "Liberation Sans not installed";
    auto program = kx::FontProgram::fromFile(font->file, font->index);
    ASSERT_TRUE(program);
    auto own = [&](char32_t c) {
        return 10.0 * program->glyphAdvance(program->glyphForCharacter(c)).value_or(0) / program->unitsPerEm();
    };
    const double box = 10.0 * program->glyphAdvance(0).value_or(0) / program->unitsPerEm();

    // Characters the font has: the plain measure.
    EXPECT_NEAR(KXPDFFontUtilities::SystemFontNameWidthOfStringAsDrawn("LiberationSans", 10, u"ab"),
                KXPDFFontUtilities::SystemFontNameWidthOfString("LiberationSans", 10, u"ab"), 1e-9);
    // U+0378 and U+0E60 are no characters (a glyph number read as a letter lands on such code
    // points): no face on any machine has them, and every reader draws the face's missing glyph.
    // Left unmeasured, a run of them kept its width on the page, far narrower than those boxes,
    // and its line wrapped.
    EXPECT_NEAR(KXPDFFontUtilities::SystemFontNameWidthOfStringAsDrawn("LiberationSans", 10, u"a\u0378\u0e60"),
                own(U'a') + 2 * box, 1e-9);
    // A character of a script no installed face has: how a reader draws it is not known here.
    if (!kx::FontCatalog::fallbackFor(font->family, U'\U0001E4D0')) {
        EXPECT_EQ(KXPDFFontUtilities::SystemFontNameWidthOfStringAsDrawn("LiberationSans", 10, u"a\U0001E4D0"), 0);
    }
    // An Armenian letter (not in Liberation Sans) in the face the font configuration puts in for it.
    ASSERT_EQ(program->glyphForCharacter(U'\u0531'), 0u);
    auto stand = kx::FontCatalog::fallbackFor(font->family, U'\u0531');
    if (!stand) GTEST_SKIP() << "no installed face has Armenian";
    EXPECT_NE(stand->family, font->family);
    EXPECT_TRUE(kx::FontCatalog::hasCharacter(*stand, U'\u0531'));
    auto other = kx::FontProgram::fromFile(stand->file, stand->index);
    ASSERT_TRUE(other);
    const double armenian =
        10.0 * other->glyphAdvance(other->glyphForCharacter(U'\u0531')).value_or(0) / other->unitsPerEm();
    EXPECT_EQ(KXPDFFontUtilities::SystemFontNameWidthOfString("LiberationSans", 10, u"a\u0531"), 0);
    EXPECT_NEAR(KXPDFFontUtilities::SystemFontNameWidthOfStringAsDrawn("LiberationSans", 10, u"a\u0531\u0531"),
                own(U'a') + 2 * armenian, 1e-9);
    EXPECT_NE(armenian, box);
    EXPECT_EQ(KXPDFFontUtilities::SystemFontNameWidthOfStringAsDrawn("NoSuchFont", 10, u"ab"), 0);
}

TEST(KXPDFFontUtilities, InstalledFontsMeasuredFirstStillEndCleanly) {
    // Regression: when the first font program of the process was loaded for a cached installed
    // font, the program outlived the font library at exit and crashed while being released.
    if (!kx::FontCatalog::findFont("LiberationMono")) GTEST_SKIP() << "Liberation Mono not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing loaded before
    EXPECT_EXIT(
        {
            KXPDFFontUtilities::SystemFontNameWidthOfString("LiberationMono", 10, u"ab");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
