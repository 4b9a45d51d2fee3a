// Bold and italic faces read from what a font says of itself: the weight and slope words of its
// names (URW's and TeX's abbreviations among them), its descriptor's /FontWeight, flags, /ItalicAngle
// and /StemV, and the weight its embedded program states.

#include <gtest/gtest.h>

#include <string>

#include "FontTestSupport.h"
#include "fonts/KXPDFFont.h"
#include "fonts/KXPDFFontDescriptor.h"
#include "platform/FontProgram.h"
#include "support/TestSupport.h"

using kx::test::makeFont;
using kx::test::PDFBuilder;

namespace {

// A Type 1 font that is not embedded, with the descriptor entries given (/Flags 34, serif and
// non-symbolic, unless they give their own).
std::string type1(const std::string& baseFont, const std::string& descriptor) {
    const std::string flags = descriptor.find("/Flags") == std::string::npos ? "/Flags 34 " : "";
    return "<< /Type /Font /Subtype /Type1 /BaseFont /" + baseFont +
           " /FontDescriptor << /Type /FontDescriptor /FontName /" + baseFont + " " + flags +
           "/Ascent 690 /Descent -210 " + descriptor + " >> >>";
}

}  // namespace

// Papers set with LaTeX's times package name their bold NimbusRomNo9L-Medi, TeX's own fonts CMBX12,
// and neither descriptor sets the bold flag: every heading of such papers was written regular.
// Each source speaks in its turn: the name's words (the style part first), /FontWeight, the bold
// flag, a stem a fifth of the capitals' height wide; a name that says regular is never overruled.
TEST(KXPDFFont, ReadsItsFaceFromWhatTheFontSays) {
    struct Case {
        const char* baseFont;
        const char* descriptor;
        bool bold, italic;
    };
    const Case cases[] = {
        {"QPUURD+NimbusRomNo9L-Medi", "/StemV 140 /CapHeight 690", true, false},
        {"NimbusRomNo9L-MediItal", "/ItalicAngle -15", true, true},
        {"NimbusRomNo9L-ReguItal", "/StemV 78 /ItalicAngle -15", false, true},
        {"NimbusRomNo9L-Regu", "/StemV 200 /CapHeight 660", false, false},
        {"NimbusRomNo9L-Regu-Slant_167", "/ItalicAngle -9", false, true},
        {"CMBX12", "/StemV 109 /CapHeight 686", true, false},
        {"CMTI10", "/StemV 68", false, true},
        {"CMR9", "/StemV 124 /CapHeight 600", false, false},
        {"CMSY10", "/ItalicAngle -14", false, false},
        {"SFBX1200", "", true, false},
        {"URWGothicL-Demi", "", true, false},
        {"URWBookmanL-Ligh", "/StemV 200 /CapHeight 680", false, false},
        {"MyriadPro-Semibold", "", true, false},
        {"MinionPro-SmbdIt", "", true, true},
        {"Lato-Heavy", "", true, false},
        {"Helvetica-Black", "", true, false},
        {"Times-Roman", "/StemV 200 /CapHeight 662 /ItalicAngle -12", false, false},
        {"BlackadderITC-Regular", "", false, true},
        {"URWChanceryL-MediItal", "", false, true},
        {"Roboto-Medium", "", true, false},
        // A medium face that states its medium weight is the heavier face of its family: headings
        // set in RubikLight-Medium over RubikLight text were written regular.
        {"Roboto-Medium", "/FontWeight 500", true, false},
        {"RubikLight-Medium", "/FontWeight 500", true, false},
        {"Roboto-Medium", "/FontWeight 400", false, false},
        {"F1", "/FontWeight 700", true, false},
        {"F1", "/FontWeight 400 /StemV 200 /CapHeight 700", false, false},
        {"F1", "/Flags 262178", true, false},
        {"F1", "/StemV 150 /CapHeight 700", true, false},
        {"F1", "/StemV 120 /CapHeight 700", false, false},
        {"F1", "/ItalicAngle -12", false, true},
        {"F1", "/ItalicAngle -1.5", false, false},
    };
    for (const Case& c : cases) {
        PDFBuilder b;
        auto font = makeFont(b, type1(c.baseFont, c.descriptor));
        ASSERT_TRUE(font) << c.baseFont;
        EXPECT_EQ(font->isBoldFace(), c.bold) << c.baseFont << " " << c.descriptor;
        EXPECT_EQ(font->isItalicFace(), c.italic) << c.baseFont << " " << c.descriptor;
    }
}

// A font whose names say nothing of its face is as bold as its embedded program says it is: the
// program's Weight of Bold makes it bold, and a program of a Regular weight keeps a wide /StemV
// (which some writers fill with the stem in another unit) from making it bold.
TEST(KXPDFFont, ANamelessFaceIsAsBoldAsItsProgramStates) {
    struct Case {
        const char* program;
        bool bold;
    };
    const Case cases[] = {
        {"/usr/share/fonts/type1/urw-base35/NimbusSans-Bold.t1", true},
        {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", false},
    };
    for (const Case& c : cases) {
        std::string program = kx::test::fileBytes(c.program);
        if (program.empty()) GTEST_SKIP() << "the URW fonts are not installed";
        // The program's own name says nothing of its weight either.
        const size_t at = program.find("/FontName /");
        ASSERT_NE(at, std::string::npos);
        program.replace(at, program.find(" def", at) - at, "/FontName /Untitled");
        PDFBuilder b;
        const int file = b.addStream("", program);
        auto font = makeFont(b, "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+F1 /FontDescriptor << /Type "
                                "/FontDescriptor /Flags 32 /StemV 200 /CapHeight 700 /FontFile " +
                                    std::to_string(file) + " 0 R >> >>");
        ASSERT_TRUE(font && font->fontDescriptor() && font->fontDescriptor()->embFont()) << c.program;
        EXPECT_EQ(font->isBoldFace(), c.bold) << c.program;
    }
}

// A page's subset of upright Helvetica carried the descriptor (flags 96, /ItalicAngle -12) and the
// font information of its oblique face, and every line set in it was written italic. Where the
// names say nothing, the embedded program's letters decide: upright stems are an upright face and
// slanted ones an italic, whatever the descriptor and the program state.
TEST(KXPDFFont, ANamelessFaceSlantsAsItsProgramsLettersDo) {
    struct Case {
        const char* program;
        const char* descriptor;
        bool italic;
    };
    const Case cases[] = {
        {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", "/Flags 96 /ItalicAngle -12", false},
        {"/usr/share/fonts/type1/urw-base35/NimbusSans-Italic.t1", "/Flags 32 /ItalicAngle 0", true},
    };
    for (const Case& c : cases) {
        std::string program = kx::test::fileBytes(c.program);
        if (program.empty()) GTEST_SKIP() << "the URW fonts are not installed";
        for (const char* key : {"/FontName /", "/FullName (", "/FamilyName (", "/ItalicAngle "}) {
            const size_t at = program.find(key);
            ASSERT_NE(at, std::string::npos) << key;
            const std::string stated = std::string(key) == "/FontName /"    ? "/FontName /Untitled"
                                       : std::string(key) == "/ItalicAngle " ? "/ItalicAngle -12"
                                                                              : std::string(key) + "Untitled)";
            program.replace(at, program.find(" def", at) - at, stated);
        }
        PDFBuilder b;
        const int file = b.addStream("", program);
        auto font = makeFont(b, "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Helvetica /FontDescriptor << /Type "
                                "/FontDescriptor " + std::string(c.descriptor) + " /FontFile " +
                                    std::to_string(file) + " 0 R >> >>");
        ASSERT_TRUE(font && font->fontDescriptor() && font->fontDescriptor()->embFont()) << c.program;
        EXPECT_EQ(font->isItalicFace(), c.italic) << c.program;
    }
}

// A font no face is known for stands in as the kind of face it is. A manual's AndaleWT, a sans
// serif whose descriptor says serif, was set in Times New Roman, and a book's EC fonts (SFRM1095,
// their roman, with a descriptor of the symbolic flag alone) in Arial: the embedded program's class
// (its OS/2 PANOSE and family class) says which kind it is, and TeX's names say theirs. A journal's
// Georgia, not embedded and flagged only nonsymbolic, was set in Arial beside its own embedded
// subset set in Times, the wider face squeezed over its letters: a well-known family's name says
// its kind.
TEST(KXPDFFont, AStandInIsOfTheKindTheProgramOrNameSays) {
    const auto sansFont = kx::test::fixtureFont("make-symbolic-truetype.py", "classed-sans.ttf", "--sans");
    const auto serifFont = kx::test::fixtureFont("make-symbolic-truetype.py", "classed-serif.ttf", "--serif");
    if (!sansFont || !serifFont) GTEST_SKIP() << "python3-fonttools is needed to make the fixture font";
    const std::string& sans = *sansFont;
    const std::string& serif = *serifFont;
    struct Case {
        const char* baseFont;
        const std::string* program;  // none: not embedded
        int flags;
        const char* replacement;
    };
    const Case cases[] = {
        {"ABCDEF+AndaleWT", &sans, 34, "Arial Unicode MS"},
        {"ABCDEF+GaramondPremr", &serif, 32, "Times"},
        {"ABCDEF+SFRM1095", nullptr, 4, "Times New Roman"},
        {"ABCDEF+SFSX1440", nullptr, 4, "Arial"},
        {"ABCDEF+Unheard", nullptr, 34, "Times"},
        // A well-known family not embedded stands in as its kind whatever its flags leave out.
        {"Georgia", nullptr, 32, "Times"},
        {"DKFNJO+Georgia-Italic", nullptr, 32, "Times"},
        {"Verdana,Bold", nullptr, 34, "Arial Unicode MS"},
        {"CenturyGothic", nullptr, 34, "Arial Unicode MS"},
    };
    for (const Case& c : cases) {
        PDFBuilder b;
        const std::string file = c.program ? " /FontFile2 " + std::to_string(b.addStream("", *c.program)) + " 0 R" : "";
        auto font = makeFont(b, std::string("<< /Type /Font /Subtype /TrueType /BaseFont /") + c.baseFont +
                                    " /FontDescriptor << /Type /FontDescriptor /Flags " + std::to_string(c.flags) + file +
                                    " >> >>");
        ASSERT_TRUE(font) << c.baseFont;
        EXPECT_EQ(font->fontSystemReplaceName(), c.replacement) << c.baseFont;
    }
}

// A table's body was set in a subset of Arial that numbers its glyphs as it uses them, through a
// Macintosh map and without glyph names. Asked for "H" and "I" by their character codes, it gave
// the glyphs of "4" and "…", whose lean set the upright paragraph in italic. A program whose map
// is no Unicode one cannot say which of its glyphs are those letters, and its lean says nothing.
TEST(KXPDFFont, ASubsetWithoutAUnicodeMapDoesNotSlantByTheGlyphsAtLetterCodes) {
    const std::string path = kx::test::tempDir() + "/leaning-codes.ttf";
    const std::string script = kx::test::sourceDir() + "/tests/support/make-symbolic-truetype.py";
    if (kx::test::runCommand("python3 '" + script + "' '" + path + "' --leaning-codes 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-fonttools is needed to make the fixture font";
    PDFBuilder b;
    const int file = b.addStream("", kx::test::fileBytes(path));
    auto font = makeFont(b, "<< /Type /Font /Subtype /TrueType /BaseFont /BAAAAA+ArialMT /FirstChar 33 /LastChar 90 "
                            "/FontDescriptor << /Type /FontDescriptor /Flags 32 /ItalicAngle 0 /FontFile2 " +
                                std::to_string(file) + " 0 R >> >>");
    ASSERT_TRUE(font && font->fontDescriptor() && font->fontDescriptor()->embFont());
    EXPECT_FALSE(font->fontDescriptor()->embFont()->hasUnicodeMap());
    EXPECT_FALSE(font->isItalicFace());
}

namespace {

// A font of the stem letters of make-stem-letters.py (with its options), embedded as a simple font
// named ABCDEF+F1, whose names say nothing of its face: a TrueType program, or a bare CFF one
// (--cff) as a Type 1 font's compact program.
std::shared_ptr<KXPDFFont> stemLetterFont(PDFBuilder& b, const std::string& program, bool cff,
                                          const std::string& descriptor) {
    const std::string file = std::to_string(b.addStream(cff ? "/Subtype /Type1C" : "", program));
    return makeFont(b, std::string("<< /Type /Font /Subtype /") + (cff ? "Type1" : "TrueType") +
                           " /BaseFont /ABCDEF+F1 /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor"
                           " /FontName /ABCDEF+F1 " + descriptor + (cff ? " /FontFile3 " : " /FontFile2 ") + file +
                           " 0 R >> >>");
}

}  // namespace

// A face whose names say nothing of its weight is as bold as its program marks or draws it. A
// journal's subsets AdvPS405B6/B8 (no weight in their names or programs, /StemV 0) lost the bold
// of every run-in head; a subset of ArialMT whose descriptor said /StemV 300 against a /CapHeight
// of 1005 (its program: no OS/2 table, a header that marks it regular) set a whole page bold.
TEST(KXPDFFont, ANamelessFaceIsAsBoldAsItsProgramMarksOrDrawsIt) {
    struct Case {
        const char* options;
        const char* descriptor;
        bool bold;
    };
    const Case cases[] = {
        {"--cff --stem 150", "/Flags 34 /StemV 0", true},
        {"--cff --stem 150 --serifs", "/Flags 34", true},
        {"--cff --stem 90", "/Flags 32 /StemV 300 /CapHeight 700", false},
        {"--cff --stem 90 --serifs", "/Flags 34 /StemV 0", false},
        {"--no-os2", "/Flags 32 /StemV 300 /CapHeight 1005", false},
        {"--no-os2 --mac-bold", "/Flags 32 /StemV 80 /CapHeight 700", true},
        {"--stem 150", "/Flags 32 /StemV 80 /CapHeight 700", false},
    };
    for (const Case& c : cases) {
        const std::string options = c.options;
        const auto program = kx::test::fixtureFont("make-stem-letters.py", "stem-letters.bin", options);
        if (!program) GTEST_SKIP() << "python3-fonttools is needed to make the fixture font";
        PDFBuilder b;
        auto font = stemLetterFont(b, *program, options.find("--cff") != std::string::npos, c.descriptor);
        ASSERT_TRUE(font && font->fontDescriptor() && font->fontDescriptor()->embFont()) << c.options;
        EXPECT_EQ(font->isBoldFace(), c.bold) << c.options << " " << c.descriptor;
        EXPECT_FALSE(font->isItalicFace()) << c.options;
    }
}

// Whether a face slants is read from the letters the page draws. A subset of Times New Roman kept
// the character map and glyph names of the whole font, which led to other glyphs ("l" to one
// that leans back), and every upright line of a table was written italic: the letters are found
// through the codes the font's own map reads as them. Slanted letters still make an italic.
TEST(KXPDFFont, AFaceSlantsAsTheLettersThePageDrawsDo) {
    struct Case {
        const char* options;
        bool italic;
    };
    const Case cases[] = {
        {"--misleading", false},
        {"--misleading --serifs", false},
        {"--misleading --slant 0.21", true},
    };
    for (const Case& c : cases) {
        const auto program = kx::test::fixtureFont("make-stem-letters.py", "stem-letters.ttf", c.options);
        if (!program) GTEST_SKIP() << "python3-fonttools is needed to make the fixture font";
        PDFBuilder b;
        const int file = b.addStream("", *program);
        // Glyphs 7, 8 and 9 are H, I and l; the codes are the glyphs' numbers.
        const int toUnicode = b.addStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                              "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                                              "3 beginbfchar <0007> <0048> <0008> <0049> <0009> <006C> endbfchar\n"
                                              "endcmap CMapName currentdict /CMap defineresource pop end end\n");
        auto font = makeFont(b, "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+F1 /Encoding /Identity-H"
                                " /ToUnicode " + std::to_string(toUnicode) + " 0 R /DescendantFonts [<< /Type /Font"
                                " /Subtype /CIDFontType2 /BaseFont /ABCDEF+F1 /CIDToGIDMap /Identity /CIDSystemInfo"
                                " << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor << /Type"
                                " /FontDescriptor /FontName /ABCDEF+F1 /Flags 32 /ItalicAngle 0 /FontFile2 " +
                                    std::to_string(file) + " 0 R >> >>] >>");
        ASSERT_TRUE(font && font->fontDescriptor() && font->fontDescriptor()->embFont()) << c.options;
        EXPECT_EQ(font->isItalicFace(), c.italic) << c.options;
    }
}

// A face the replacement list does not know stands in as the kind of face its letters are, as
// every face of its family does. A Garamond whose roman's descriptor had the serif flag and whose
// italic's and bold's did not set every italic "NCLB" in a sans serif inside serif text; a
// monospaced sans whose descriptor said serif was set in a serif face.
TEST(KXPDFFont, AStandInIsOfTheKindTheLettersAre) {
    struct Case {
        const char* options;
        int flags;
        const char* replacement;
    };
    const Case cases[] = {
        {"--serifs --slant 0.21", 65540, "Times"},
        {"--serifs --stem 150", 131076, "Times"},
        {"", 34, "Arial Unicode MS"},
        {"--serifs", 35, "Courier"},
        {"", 35, "Consolas"},
    };
    for (const Case& c : cases) {
        const auto program = kx::test::fixtureFont("make-stem-letters.py", "stem-letters.ttf", c.options);
        if (!program) GTEST_SKIP() << "python3-fonttools is needed to make the fixture font";
        PDFBuilder b;
        auto font = stemLetterFont(b, *program, false, "/Flags " + std::to_string(c.flags));
        ASSERT_TRUE(font) << c.options;
        EXPECT_EQ(font->fontSystemReplaceName(), c.replacement) << c.options << " " << c.flags;
    }
}
