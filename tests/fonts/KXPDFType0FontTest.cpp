// Composite fonts: descendants and their widths (/W, /DW, vertical metrics), CIDToGIDMap, the text of
// a code from /ToUnicode, the collection tables (Japanese, simplified Chinese) or the CID itself,
// predefined and embedded CMaps, and fonts that cannot be made.

#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "fonts/KXPDFCIDType2Font.h"
#include "fonts/KXPDFCharCodeToUnicode.h"
#include "fonts/KXPDFCodeToCIDMap.h"
#include "fonts/KXPDFFontCollection.h"
#include "fonts/KXPDFFontDescriptor.h"
#include "fonts/KXPDFType0Font.h"
#include "platform/FontProgram.h"
#include "platform/Format.h"
#include "support/TestSupport.h"

using kx::test::decodeAll;
using kx::test::makeFont;
using kx::test::PDFBuilder;

namespace {

std::string toUnicode(const std::string& body) {
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <0000> <FFFF> "
           "endcodespacerange " + body + " endcmap end end";
}

// A Type 0 font over one descendant; `descendant` holds the descendant's extra entries.
std::string type0(const std::string& encoding, const std::string& descendant, const std::string& extra = "",
                  const std::string& subtype = "CIDFontType2", const std::string& ordering = "Identity") {
    return "<< /Type /Font /Subtype /Type0 /BaseFont /Foo /Encoding " + encoding + " " + extra +
           " /DescendantFonts [ << /Type /Font /Subtype /" + subtype + " /BaseFont /Foo /CIDSystemInfo << /Registry (Adobe) "
           "/Ordering (" + ordering + ") /Supplement 2 >> " + descendant + " >> ] >>";
}

std::shared_ptr<KXPDFType0Font> makeType0(PDFBuilder& b, const std::string& body) {
    return std::dynamic_pointer_cast<KXPDFType0Font>(makeFont(b, body));
}

}  // namespace

TEST(KXPDFType0Font, WidthsFromWAndDW) {
    struct Case {
        const char* name;
        std::string entries;
        std::vector<std::pair<std::uint32_t, double>> widths;
    };
    const Case cases[] = {
        {"array and range forms", "/W [ 1 [ 500 600 ] 10 20 300 ]", {{1, 0.5}, {2, 0.6}, {3, 1.0}, {10, 0.3}, {20, 0.3}, {21, 1.0}}},
        {"unsorted entries are found", "/W [ 50 [100] 5 [200] ]", {{5, 0.2}, {50, 0.1}, {6, 1.0}}},
        {"a non-number inside an array does not advance", "/W [ 1 [ 500 /x 700 ] ]", {{1, 0.5}, {2, 0.7}}},
        {"a /W starting with a name is ignored", "/W [ /x 1 [ 500 ] ]", {{1, 1.0}}},
        {"/DW 0 makes unlisted CIDs zero-width", "/DW 0 /W [ 1 [ 500 ] ]", {{1, 0.5}, {2, 0.0}}},
    };
    for (const auto& c : cases) {
        PDFBuilder b;
        auto font = makeType0(b, type0("/Identity-H", c.entries));
        ASSERT_TRUE(font) << c.name;
        for (auto [cid, width] : c.widths) {
            float dx = -1, dy = -1, ox = -1, oy = -1;
            font->getCIDWidths(cid, &dx, &dy, &ox, &oy);
            EXPECT_NEAR(dx, width, 1e-6) << c.name << " CID " << cid;
            EXPECT_EQ(dy, 0) << c.name;
        }
    }
}

TEST(KXPDFType0Font, VerticalWritingTakesW2OrTheDefaults) {
    PDFBuilder b;
    auto font = makeType0(b, type0("/Identity-V", "/DW 1000 /W2 [ 5 [ -500 250 800 ] 10 12 -900 400 700 ]"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->extToCIDMap()->wMode(), 1);
    auto decoded = decodeAll(*font, std::string("\x00\x01\x00\x05\x00\x0B", 6));
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[0].dx, 0);
    EXPECT_NEAR(decoded[0].dy, -1.0, 1e-6);
    EXPECT_NEAR(decoded[0].ox, 0.5, 1e-6);
    EXPECT_NEAR(decoded[0].oy, 0.88, 1e-6);
    EXPECT_NEAR(decoded[1].dy, -0.5, 1e-6);
    EXPECT_NEAR(decoded[1].ox, 0.25, 1e-6);
    EXPECT_NEAR(decoded[1].oy, 0.8, 1e-6);
    EXPECT_NEAR(decoded[2].dy, -0.9, 1e-6);
    EXPECT_NEAR(decoded[2].oy, 0.7, 1e-6);

    PDFBuilder standard;
    auto dw2 = makeType0(standard, type0("/Identity-V", "/DW2 [ 880 -1000 ]"));
    ASSERT_TRUE(dw2);
    float dx, dy, ox, oy;
    dw2->getCIDWidths(1, &dx, &dy, &ox, &oy);
    EXPECT_NEAR(dy, -1.0, 1e-6);
    EXPECT_NEAR(oy, 0.88, 1e-6);
}

TEST(KXPDFType0Font, IdentityHWithToUnicodeMapsRawCodes) {
    PDFBuilder b;
    int map = b.addStream("", toUnicode("3 beginbfchar <0001> <0048> <0002> <0069> <0003> <D83DDE00> endbfchar"));
    auto font = makeType0(b, type0("/Identity-H", "/W [ 1 [ 700 300 ] ]", "/ToUnicode " + std::to_string(map) + " 0 R"));
    ASSERT_TRUE(font);
    auto decoded = decodeAll(*font, std::string("\x00\x01\x00\x02\x00\x03\x00\x09\x07", 9));
    ASSERT_EQ(decoded.size(), 5u);
    EXPECT_EQ(decoded[0].text, U"H");
    EXPECT_NEAR(decoded[0].dx, 0.7, 1e-6);
    EXPECT_EQ(decoded[1].text, U"i");
    EXPECT_EQ(decoded[2].text, (std::u32string{0xD83D, 0xDE00}));
    EXPECT_EQ(decoded[3].code, 9u);
    EXPECT_EQ(decoded[3].text, U"\u0009") << "a code the map lacks: its CID is the text";
    EXPECT_EQ(decoded[4].bytes, 1) << "a lone trailing byte";
    EXPECT_EQ(decoded[4].code, 7u) << "CID 0: the byte is the code";
}

// A map that sends codes to <0000> says they have no text. A math font's map sends its italic
// letters there: taken for a code the map lacks, each CID became its text, letters of the Syriac
// script (U+0723 ...) that turned the whole line around. Such a code shows what the embedded
// program's own character map gives its glyph, or nothing.
TEST(KXPDFType0Font, CodesTheMapSendsToNothingShowTheProgramsCharacterOrNothing) {
    const std::string liberation =
        kx::test::fileBytes("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    if (liberation.empty()) GTEST_SKIP() << "Liberation Sans is not installed";
    auto program = kx::FontProgram::fromData(liberation);
    ASSERT_TRUE(program);
    const std::uint32_t a = program->glyphForCharacter(U'A'), b = program->glyphForCharacter(U'B');
    const std::uint32_t none = program->glyphCount() + 1;  // a glyph the program has not
    ASSERT_TRUE(a && b && none < 0x10000);
    auto hex = [](std::uint32_t v) { return kx::format("<%04X>", v); };
    auto bytes = [](std::initializer_list<std::uint32_t> codes) {
        std::string out;
        for (std::uint32_t c : codes) out += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
        return out;
    };
    const std::string map =
        toUnicode("5 beginbfchar <0001> <2218> " + hex(a) + " <0000> " + hex(b) + " <0000> " + hex(none) +
                  " <0000> <0723> <0000> endbfchar "
                  "1 beginbfrange <0010> <0011> <0000> endbfrange");
    struct Case {
        const char* name;
        bool embedded;
        std::string shown;
        std::u32string expected;  // U+2205 marks no text
    };
    const Case cases[] = {
        {"no program: nothing", false, bytes({1, a, b, 0x723, 2}), U"\u2218\u2205\u2205\u2205\u0002"},
        // Code 2, which the map leaves out, is read by the program as well: no character.
        {"the program's characters", true, bytes({1, a, b, 2}), U"\u2218AB\u2205"},
        {"a glyph the program has not", true, bytes({none}), U"\u2205"},
        {"a range from <0000>: its first code", false, bytes({0x10, 0x11}), U"\u2205\u0001"},
    };
    for (const Case& c : cases) {
        PDFBuilder builder;
        const int stream = builder.addStream("", map);
        const int file = builder.addStream("", liberation);
        const std::string descriptor =
            c.embedded ? "/CIDToGIDMap /Identity /FontDescriptor << /Type /FontDescriptor /Flags 4 /FontFile2 " +
                             std::to_string(file) + " 0 R >>"
                       : "";
        auto font =
            makeType0(builder, type0("/Identity-H", descriptor, "/ToUnicode " + std::to_string(stream) + " 0 R"));
        ASSERT_TRUE(font) << c.name;
        std::u32string text;
        for (const auto& d : decodeAll(*font, c.shown)) text += d.text.empty() ? U"\u2205" : d.text;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

// A map that gives a private-use character gives what no reader's face draws: the bullets of a
// list set in SymbolMT (U+F0B7) vanished, Wingdings' squares (U+F06E) were empty boxes, and an "ft"
// ligature mapped to U+F603 put a box into "after". A character of the symbol range is what its
// byte shows in the font's set of signs; another is read by the program's name of the glyph, or
// is no text (its glyph is drawn).
TEST(KXPDFType0Font, PrivateUseCharactersOfTheMapAreReadOrHaveNoText) {
    const std::string liberation =
        kx::test::fileBytes("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    struct Case {
        const char* name;
        const char* baseFont;
        bool embedded;
        std::string map;
        std::u32string expected;  // U+2205 marks no text
    };
    const Case cases[] = {
        {"Symbol", "ABCDEF+SymbolMT", false, "<0001> <F0B7> <0002> <03BC>", U"\u2022\u03BC"},
        {"Wingdings", "ABCDEF+Wingdings-Regular", false, "<0001> <F06E> <0002> <F0A7>", U"\u25A0\u25AA"},
        {"an unnamed font", "AAAAAA+", false, "<0001> <F603> <0002> <0061>", U"\u2205a"},
        {"the program's glyph name", "ABCDEF+LiberationSans", true, "<0001> <F603> <0002> <E000>", U"\u2205A"},
    };
    for (const Case& c : cases) {
        if (c.embedded && liberation.empty()) continue;
        PDFBuilder b;
        std::string map = c.map;
        std::uint32_t a = 0;
        if (c.embedded) {
            auto program = kx::FontProgram::fromData(liberation);
            ASSERT_TRUE(program);
            a = program->glyphForCharacter(U'A');
            map.replace(map.find("<0002>"), 6, kx::format("<%04X>", a));
        }
        const int stream = b.addStream("", toUnicode("2 beginbfchar " + map + " endbfchar"));
        const int file = b.addStream("", liberation);
        const std::string descriptor =
            c.embedded ? "/CIDToGIDMap /Identity /FontDescriptor << /Type /FontDescriptor /Flags 4 /FontFile2 " +
                             std::to_string(file) + " 0 R >>"
                       : "";
        std::string body = type0("/Identity-H", descriptor, "/ToUnicode " + std::to_string(stream) + " 0 R");
        body.replace(body.find("/BaseFont /Foo"), 14, std::string("/BaseFont /") + c.baseFont);
        auto font = makeType0(b, body);
        ASSERT_TRUE(font) << c.name;
        std::string shown = std::string("\x00\x01", 2);
        shown += c.embedded ? std::string{static_cast<char>(a >> 8), static_cast<char>(a & 0xFF)} : std::string("\x00\x02", 2);
        std::u32string text;
        for (const auto& d : decodeAll(*font, shown)) text += d.text.empty() ? U"\u2205" : d.text;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(KXPDFType0Font, WithoutToUnicodeTheCIDIsTheText) {
    PDFBuilder b;
    auto font = makeType0(b, type0("/Identity-H", ""));
    ASSERT_TRUE(font);
    auto decoded = decodeAll(*font, std::string("\x00\x41", 2));
    EXPECT_EQ(decoded[0].text, U"A");
}

TEST(KXPDFType0Font, CJKTextFromTheCollectionTables) {
    struct Case {
        const char* name;
        const char* encoding;
        const char* ordering;
        std::string bytes;
        std::u32string expected;
    };
    const Case cases[] = {
        {"Japanese Shift-JIS", "/90ms-RKSJ-H", "Japan1", "\x82\xA0\x93\xFA\x96\x7B" "A", U"\u3042\u65E5\u672C" "A"},
        {"Japanese Unicode", "/UniJIS-UCS2-H", "Japan1", std::string("\x30\x42\x65\xE5", 4), U"\u3042\u65E5"},
        {"simplified Chinese GBK", "/GBK-EUC-H", "GB1", "\xD6\xD0\xCE\xC4", U"\u4E2D\u6587"},
        {"simplified Chinese Unicode", "/UniGB-UCS2-H", "GB1", std::string("\x4E\x2D\x65\x87", 4), U"\u4E2D\u6587"},
        // The table gives U+FFFD for what it knows no character of, the .notdef (CID 0, where a code
        // the encoding leaves out goes) among them: no text, where a mark stood between the digits
        // of a code the page shows whole.
        {"a code of the notdef glyph", "/UniGB-UCS2-H", "GB1", std::string("\x00\x37\x00\x00\x00\x31", 6),
         U"7\u22051"},
    };
    for (const auto& c : cases) {
        PDFBuilder b;
        auto font = makeType0(b, type0(c.encoding, "", "", "CIDFontType0", c.ordering));
        ASSERT_TRUE(font) << c.name;
        ASSERT_TRUE(font->extToUnicodeMap()) << c.name;
        std::u32string text;
        for (const auto& d : decodeAll(*font, c.bytes)) text += d.text.empty() ? U"\u2205" : d.text;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

// A drawing's symbol fonts are embedded TrueType subsets shown by glyph number (Identity-H, no
// ToUnicode, a collection that has no table, no CIDToGIDMap table): each CID taken as text was a
// letter, a "B" for the plus-minus sign of "60,00 ± 0,02" and a "D" for a perpendicularity sign. A
// CID that numbers a glyph is what the program's own character map gives that glyph, or no text.
// A font that maps its CIDs to glyphs by a table of its own chose its CIDs: where the program says
// nothing, the CID is still its text.
TEST(KXPDFType0Font, CodesNoMapReadsAreTheProgramsCharactersOrNoText) {
    const auto drawing = kx::test::fixtureFont("make-numbered-glyph-fonts.py", "drawing.ttf", "--truetype");
    if (!drawing) GTEST_SKIP() << "python3-fonttools is needed to make the fixture font";
    // Glyphs 66, 67 and 68: plusminus, Oslash and one no character maps to.
    std::string table(0x100 * 2, '\0');
    table[0xB1 * 2 + 1] = 66;
    table[0x41 * 2 + 1] = 68;
    struct Case {
        const char* name;
        bool table;
        std::string shown;
        std::u32string expected;
    };
    const Case cases[] = {
        {"CIDs that number glyphs", false, std::string("\x00\x42\x00\x43\x00\x44", 6), U"\u00B1\u00D8\u2205"},
        {"CIDs of a table", true, std::string("\x00\xB1\x00\x41", 4), U"\u00B1A"},
    };
    for (const Case& c : cases) {
        PDFBuilder b;
        const int program = b.addStream("", *drawing);
        const int map = b.addStream("", table);
        const std::string toGlyphs = c.table ? "/CIDToGIDMap " + std::to_string(map) + " 0 R " : "";
        auto font = makeType0(b, type0("/Identity-H",
                                       toGlyphs + "/FontDescriptor << /Type /FontDescriptor /Flags 4 /FontFile2 " +
                                           std::to_string(program) + " 0 R >>",
                                       "", "CIDFontType2", "Indentity0"));
        ASSERT_TRUE(font && font->fontDescriptor() && font->fontDescriptor()->embFont()) << c.name;
        std::u32string text;
        for (const auto& d : decodeAll(*font, c.shown)) text += d.text.empty() ? U"\u2205" : d.text;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

// Fonts shown by glyph number with no ToUnicode and a program that has no character map: a subset
// a typesetter embeds keeps neither map nor names ('mqaéé' for "marquée", where the glyphs were
// drawn beside the words), a form's Arial is not embedded at all ("-6XVSHQVH" for "Suspense", the
// CID taken as text). Such a glyph is read from the program's own glyph names, else, for a family
// that numbers its glyphs in the standard Macintosh order, by that order as far as the family
// keeps it; a name that only numbers the glyph, or a family not known to keep the order, gives no
// text.
TEST(KXPDFType0Font, GlyphsOfProgramsWithoutAMapAreReadByTheirNamesOrTheStandardOrder) {
    const auto bare = kx::test::fixtureFont("make-numbered-glyph-fonts.py", "bare.ttf", "--bare-truetype");
    const auto named = kx::test::fixtureFont("make-numbered-glyph-fonts.py", "named.ttf", "--named-truetype");
    if (!bare || !named) GTEST_SKIP() << "python3-fonttools is needed to make the fixture fonts";
    struct Case {
        const char* name;
        const char* baseFont;
        const std::string* program;  // none: not embedded
        std::string shown;
        std::u32string expected;
    };
    const std::string amen("\x00\x24\x00\x50\x00\x70\x00\x51", 8);  // glyphs 36, 80, 112, 81
    const Case cases[] = {
        {"a Georgia subset", "/DKGAFH+Georgia-Italic", &*bare, amen, U"Am\u00E9n"},
        {"Georgia past the ellipsis, where it leaves out the no-break space and the Apple logo", "/DKGAFH+Georgia",
         &*bare, std::string("\x00\xB6\x00\xBF\x00\xF7", 6), U"\u2019\uFB01\u011F"},
        {"a PT Sans subset, whose order is standard for ASCII only", "/DKGFHK+PTSans-Bold", &*bare, amen,
         U"Am\u2205n"},
        {"a family not known to keep the order", "/DKGJOK+Avenir-Black", &*bare, amen, U"\u2205\u2205\u2205\u2205"},
        {"Arial not embedded", "/Arial,Bold", nullptr, std::string("\x00\x24\x00\x1B\x00\x03\x00\x70", 8),
         U"A8 \u00E9"},
        {"glyph names of the program", "/ABCDEF+Georgia", &*named, std::string("\x00\x01\x00\x02\x00\x03", 6),
         U"\u00E9fi\u2205"},
    };
    for (const Case& c : cases) {
        PDFBuilder b;
        std::string descriptor = "/CIDToGIDMap /Identity";
        if (c.program)
            descriptor += " /FontDescriptor << /Type /FontDescriptor /Flags 4 /FontFile2 " +
                          std::to_string(b.addStream("", *c.program)) + " 0 R >>";
        std::string body = type0("/Identity-H", descriptor);
        for (size_t at; (at = body.find("/Foo")) != std::string::npos;) body.replace(at, 4, c.baseFont);
        auto font = makeType0(b, body);
        ASSERT_TRUE(font) << c.name;
        std::u32string text;
        for (const auto& d : decodeAll(*font, c.shown)) text += d.text.empty() ? U"\u2205" : d.text;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

// A subset that keeps no map and no names, of a family whose order reaches only the ASCII letters,
// draws its accented letters as composites of a letter and a mark, and its ligatures as glyphs of
// their own: a journal's "Affinités" was read "Afnits", its "offrant" "orant", and the glyphs drawn
// apart from their words. An accented letter is its letter and its mark (named in the program or
// told by its shape) composed into one character, a ligature the letters it is drawn as; a mark
// that is no accent, or a shape that is no letters, still gives no text.
TEST(KXPDFType0Font, GlyphsNothingNamesAreReadByWhatTheyAreDrawnOf) {
    const auto composed = kx::test::fixtureFont("make-numbered-glyph-fonts.py", "composed.ttf", "--composed-truetype");
    if (!composed) GTEST_SKIP() << "python3-fonttools is needed to make the fixture font";
    struct Case {
        const char* name;
        std::uint16_t glyph;
        std::u32string expected;
    };
    const Case cases[] = {
        {"a letter the order tells", 72, U"e"},
        {"a letter and a mark rising to the right", 310, U"\u00E9"},
        {"a capital and the same mark raised over it", 311, U"\u00C9"},
        {"a letter and a grave the order names", 312, U"\u00E0"},
        {"a letter and a peak", 313, U"\u00EA"},
        {"a letter and two dots side by side", 314, U"\u00EB"},
        {"a letter and a shape as large as a letter", 315, U"\u2205"},
        {"two f side by side", 320, U"ff"},
        {"two f and an i", 321, U"ffi"},
        {"an f and an l", 322, U"fl"},
        {"an fi whose hook runs on over the stem of an i without its dot", 324, U"fi"},
        {"a shape as wide that is no letters", 323, U"\u2205"},
    };
    PDFBuilder b;
    std::string body = type0("/Identity-H", "/CIDToGIDMap /Identity /FontDescriptor << /Type /FontDescriptor /Flags 4 "
                                            "/FontFile2 " + std::to_string(b.addStream("", *composed)) + " 0 R >>");
    for (size_t at; (at = body.find("/Foo")) != std::string::npos;) body.replace(at, 4, "/DKGFHK+PTSans-Bold");
    auto font = makeType0(b, body);
    ASSERT_TRUE(font);
    for (const Case& c : cases) {
        const std::string shown{static_cast<char>(c.glyph >> 8), static_cast<char>(c.glyph & 0xFF)};
        std::u32string text;
        for (const auto& d : decodeAll(*font, shown)) text += d.text.empty() ? U"\u2205" : d.text;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

// A word processor embeds one face twice, as a simple font and as a composite one, and maps only a
// few of the composite one's glyphs: the others were drawn as pictures ("pixmap's IRect" read
// "piap's IRet"). A glyph its own map leaves out reads as the simple font of the same program (the
// same stream, or the same face under another subset tag) maps it; another face, or a sibling that
// reads the glyphs both map otherwise (it numbers its glyphs otherwise), lends nothing.
TEST(KXPDFType0Font, GlyphsItsMapLeavesOutReadAsAFontOfTheSameProgramMapsThem) {
    // Glyph 1 a blank (U+F020 of the symbol map), 2 a box (U+F06C), 3 a small box (U+F095).
    const auto program = kx::test::fixtureFont("make-symbolic-truetype.py", "unnamed.ttf", "--unnamed");
    if (!program) GTEST_SKIP() << "python3-fonttools is needed to make the fixture font";
    struct Case {
        const char* name;
        const char* simpleName;
        bool ownStream;  // the simple font embeds a copy of the program of its own
        const char* simpleBullet;  // what the simple font's map reads code 0x95 (glyph 3) as
        std::u32string expected;  // the composite font's glyphs 2 and 3
    };
    const Case cases[] = {
        {"the same stream", "/DOKBTG+Calibri", false, "2022", U"x\u2022"},
        {"the same face under another subset tag", "/DOKBTG+Calibri", true, "2022", U"x\u2022"},
        {"another face", "/DOKBTG+Cambria", true, "2022", U"\u2205\u2022"},
        {"a sibling that reads a glyph both map otherwise", "/DOKBTG+Calibri", false, "006F", U"\u2205\u2022"},
    };
    for (const Case& c : cases) {
        PDFBuilder b;
        const int stream = b.addStream("", *program);
        const auto descriptor = [&](int file) {
            return "/FontDescriptor << /Type /FontDescriptor /Flags 4 /FontFile2 " + std::to_string(file) + " 0 R >>";
        };
        const int simpleMap = b.addStream("", toUnicode("3 beginbfchar <20> <0020> <6C> <0078> <95> <" +
                                                        std::string(c.simpleBullet) + "> endbfchar"));
        const int simple = b.add("<< /Type /Font /Subtype /TrueType /BaseFont " + std::string(c.simpleName) +
                                 " /FirstChar 32 /LastChar 149 /ToUnicode " + std::to_string(simpleMap) + " 0 R " +
                                 descriptor(c.ownStream ? b.addStream("", *program) : stream) + " >>");
        const int compositeMap = b.addStream("", toUnicode("1 beginbfchar <0003> <2022> endbfchar"));
        std::string body = type0("/Identity-H", "/CIDToGIDMap /Identity " + descriptor(stream),
                                 "/ToUnicode " + std::to_string(compositeMap) + " 0 R");
        for (size_t at; (at = body.find("/Foo")) != std::string::npos;) body.replace(at, 4, "/ECPLRU+Calibri");
        const int composite = b.add(body);
        kx::test::FontObject fonts = kx::test::readBackObject(
            b, "<< /F1 " + std::to_string(simple) + " 0 R /F2 " + std::to_string(composite) + " 0 R >>");
        ASSERT_TRUE(fonts.document) << c.name;
        const KXPDFFontCollection collection(fonts.dictionary);
        const std::shared_ptr<KXPDFFont> font = collection.fontForKey("F2");
        ASSERT_TRUE(font) << c.name;
        std::u32string text;
        for (const auto& d : decodeAll(*font, std::string("\x00\x02\x00\x03", 4)))
            text += d.text.empty() ? U"\u2205" : d.text;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(KXPDFType0Font, EmbeddedCMapStreamsAreRead) {
    PDFBuilder b;
    int cmap = b.addStream("/Type /CMap /CMapName /Custom /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >>",
                           "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                           "2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange "
                           "1 begincidrange <41> <5A> 34 endcidrange "
                           "1 begincidchar <8140> 843 endcidchar endcmap end end");
    auto font = makeType0(b, type0(std::to_string(cmap) + " 0 R", "", "", "CIDFontType0", "Japan1"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->cMapName(), "Custom");
    auto decoded = decodeAll(*font, "AB\x81\x40");
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[0].code, 34u);
    EXPECT_EQ(decoded[0].text, U"A");
    EXPECT_EQ(decoded[1].text, U"B");
    EXPECT_EQ(decoded[2].bytes, 2);
    EXPECT_EQ(decoded[2].text, U"\u3042");
}

TEST(KXPDFType0Font, FontsThatCannotBeMadeAreLeftOut) {
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"unknown CMap name", type0("/No-Such-CMap", "")},
        {"encoding is a number", type0("12", "")},
        {"encoding is a dictionary", type0("<< /CMapName /Identity-H >>", "")},
        {"a CMap name that is a path", type0("/..#2F..#2FInfo.plist", "")},
    };
    for (const auto& c : cases) {
        PDFBuilder b;
        EXPECT_FALSE(makeFont(b, c.body)) << c.name;
    }

    // An embedded CMap asking for more tables than may be allocated fails the font, not the program.
    PDFBuilder b;
    int cmap = b.addStream("", "1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange");
    testing::internal::CaptureStderr();
    auto font = makeFont(b, type0(std::to_string(cmap) + " 0 R", ""));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(font);
    EXPECT_NE(err.find("Bogus memory allocation size"), std::string::npos);
}

TEST(KXPDFCIDType2Font, CIDToGIDMapStreamGivesGlyphIndices) {
    PDFBuilder b;
    int map = b.addStream("", std::string("\x00\x05\x01\x02\x07", 5));
    auto font = makeType0(b, type0("/Identity-H", "/CIDToGIDMap " + std::to_string(map) + " 0 R"));
    ASSERT_TRUE(font);
    auto* cid = dynamic_cast<const KXPDFCIDType2Font*>(font->cidTypeFont());
    ASSERT_TRUE(cid);
    EXPECT_EQ(cid->cidToGIDLen(), 2) << "a trailing odd byte is ignored";
    EXPECT_EQ(cid->glyphForCID(0), 5);
    EXPECT_EQ(cid->glyphForCID(1), 258);
    EXPECT_EQ(cid->glyphForCID(2), 2);
    EXPECT_FALSE(cid->identity());

    PDFBuilder identity;
    auto named = makeType0(identity, type0("/Identity-H", "/CIDToGIDMap /Identity"));
    ASSERT_TRUE(named);
    auto* cid2 = dynamic_cast<const KXPDFCIDType2Font*>(named->cidTypeFont());
    ASSERT_TRUE(cid2);
    EXPECT_TRUE(cid2->identity());
    EXPECT_EQ(cid2->glyphForCID(77), 77);
}

TEST(KXPDFType0Font, SpaceWidthFollowsTheSpaceCodeOfTheMap) {
    PDFBuilder b;
    int map = b.addStream("", toUnicode("2 beginbfchar <0003> <0020> <0004> <0041> endbfchar"));
    auto font = makeType0(b, type0("/Identity-H", "/W [ 3 [ 250 600 ] ]", "/ToUnicode " + std::to_string(map) + " 0 R"));
    ASSERT_TRUE(font);
    EXPECT_DOUBLE_EQ(font->widthOfSpace(), 0.25);
    EXPECT_DOUBLE_EQ(font->bankSpaceCharWidth(), 0.25);
    EXPECT_DOUBLE_EQ(font->ascent(), 0.95);
    EXPECT_DOUBLE_EQ(font->descent(), -0.35);
}
