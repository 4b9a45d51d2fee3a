// ToUnicode maps and the CMap tokenizer: bfchar and bfrange sections, code widths, multi-value
// mappings, comments, the space code and hostile inputs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/KXPDFCMapTokenizer.h"
#include "fonts/KXPDFCharCodeToUnicode.h"

namespace {

// The tokenizer is drained into a list. size is the buffer given to getToken, which keeps at most
// size-1 characters of a token, so size 5 keeps "abcd".
std::vector<std::string> tokens(std::string_view text, size_t size = 256) {
    KXPDFCMapTokenizer tokenizer(text);
    std::vector<std::string> out;
    std::string token;
    while (tokenizer.getToken(token, size)) out.push_back(token);
    return out;
}

// mapToUnicode writes up to 16 values into u and returns how many it wrote. The vector holds
// exactly those, so a code with no mapping gives an empty vector.
std::vector<std::uint32_t> lookup(const KXPDFCharCodeToUnicode& map, std::uint32_t code) {
    std::uint32_t u[16] = {};
    int n = map.mapToUnicode(code, u, 16);
    return std::vector<std::uint32_t>(u, u + n);
}

// The body is wrapped in the CMap preamble and endcmap so that parseCMap reads a complete
// resource.
std::string cmap(const std::string& body) {
    return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n" + body + "\nendcmap\nend end\n";
}

}  // namespace

TEST(KXPDFCMapTokenizer, CutsTokensAsTheCMapSyntaxDoes) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"names keep their slash, numbers and keywords stand alone", "/Adobe-Japan1 usecmap 12 begincidrange",
         {"/Adobe-Japan1", "usecmap", "12", "begincidrange"}},
        {"hex strings drop inner white space", "<00 4\n1> <0061>", {"<0041>", "<0061>"}},
        {"literal strings keep escaped parentheses", "(a\\)b) x", {"(a\\)b)", "x"}},
        {"brackets are tokens of their own", "[<0066>]", {"[", "<0066>", "]"}},
        {"comments run to the end of the line", "% beginbfchar\nendcmap %x", {"endcmap"}},
        {"a NUL byte ends the text", std::string("a b\0c", 5), {"a", "b"}},
        {"delimiters end a regular token", "abc/def<01>", {"abc", "/def", "<01>"}},
        {"an unclosed string or hex string runs to the end", "x (a\\)b", {"x", "(a\\)b"}},
        {"a token may end the text", "<01>end", {"<01>", "end"}},
    };
    // Each case's name is printed on failure, so a broken rule is named directly.
    for (const auto& c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.name;
}

TEST(KXPDFCMapTokenizer, KeepsOnlyWhatFitsInTheBuffer) {
    // The rest of an overlong token is skipped, not split off: "abcdefgh" yields "abcd", and the
    // next token is "next".
    EXPECT_EQ(tokens("abcdefgh next", 5), (std::vector<std::string>{"abcd", "next"}));
    // Inner white space of a hex string is dropped before the cap applies, so "<0 1 2 3 4 5>"
    // keeps "<012". The unclosed bracket still gives "[" and then "x".
    EXPECT_EQ(tokens("(abcdef) <0 1 2 3 4 5> [x", 5), (std::vector<std::string>{"(abc", "<012", "[", "x"}));
}

TEST(KXPDFCMapTokenizer, CharactersAndTokensReadInTurn) {
    // getChar and lookChar share getToken's cursor: lookChar peeks without consuming and getChar
    // consumes one byte.
    KXPDFCMapTokenizer tokenizer("ab cd%c\nef");
    std::string token;
    ASSERT_TRUE(tokenizer.getToken(token));
    EXPECT_EQ(token, "ab");
    EXPECT_EQ(tokenizer.lookChar(), ' ');
    EXPECT_EQ(tokenizer.getChar(), ' ');
    EXPECT_EQ(tokenizer.lookChar(), 'c');
    ASSERT_TRUE(tokenizer.getToken(token));
    EXPECT_EQ(token, "cd");
    // Because getChar has taken the '%', the "c" after it is read as a token instead of being
    // skipped as a comment.
    EXPECT_EQ(tokenizer.getChar(), '%');
    ASSERT_TRUE(tokenizer.getToken(token));
    EXPECT_EQ(token, "c");
    ASSERT_TRUE(tokenizer.getToken(token));
    EXPECT_EQ(token, "ef");
    // At the end getToken returns false and clears the token, and lookChar reports -1.
    EXPECT_FALSE(tokenizer.getToken(token));
    EXPECT_EQ(token, "");
    EXPECT_EQ(tokenizer.lookChar(), -1);
}

TEST(KXPDFCharCodeToUnicode, ReadsCharAndRangeSections) {
    // The map uses 16-bit codes. A bfrange with a single destination adds the code's offset (0x101
    // gives 0x41+1 = 0x42). An array destination gives each code its own entry.
    auto map = KXPDFCharCodeToUnicode::parseCMap(cmap("2 beginbfchar\n<0041> <0061>\n<0003> <0020>\nendbfchar\n"
                                                      "3 beginbfrange\n<0100> <0102> <0041>\n"
                                                      "<0200> <0201> [<0066006C> <0041>]\n"
                                                      "<0300> <0302> <00660066>\nendbfrange\n"),
                                                 16);
    ASSERT_TRUE(map);
    // A parsed ToUnicode map carries the tag "ToUnicode", unlike the fixed maps at the end, whose
    // tag is empty.
    EXPECT_EQ(map->tag(), "ToUnicode");
    struct Case {
        std::uint32_t code;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {0x41, {0x61}},
        {0x100, {0x41}},
        {0x101, {0x42}},
        {0x102, {0x43}},
        {0x103, {}},
        {0x200, {0x66, 0x6C}},
        {0x201, {0x41}},
        // a range of several values adds the offset to the last one
        {0x302, {0x66, 0x68}},
        {0x42, {}},
        {0x10000, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(lookup(*map, c.code), c.expected) << std::hex << c.code;
    // The space code is 3 because <0003> maps to the single value U+0020.
    EXPECT_EQ(map->spaceCIDCode(), 3u);
}

TEST(KXPDFCharCodeToUnicode, KeepsSurrogatesAsTwoValuesInOrder) {
    // D835DC00 stays as two UTF-16 units; it is not joined into one code point.
    auto map = KXPDFCharCodeToUnicode::parseCMap(cmap("1 beginbfchar <01> <D835DC00> endbfchar"), 8);
    ASSERT_TRUE(map);
    EXPECT_EQ(lookup(*map, 1), (std::vector<std::uint32_t>{0xD835, 0xDC00}));
}

TEST(KXPDFCharCodeToUnicode, SkipsEntriesTheCodeWidthOrTheSyntaxRulesOut) {
    // 8-bit codes: <0100> cannot exist, <zz> is not hex, and <> is read as code 0.
    auto map = KXPDFCharCodeToUnicode::parseCMap(
        cmap("% 1 beginbfchar <0010> <005A> endbfchar\n"
             "3 beginbfchar\n<0100> <0058>\n<zz> <0059>\n<> <0030>\nendbfchar\n"
             "1 beginbfrange <20> <1FF> <0061> endbfrange\n"),
        8);
    ASSERT_TRUE(map);
    EXPECT_TRUE(lookup(*map, 0x10).empty()) << "a section inside a comment is not read";
    EXPECT_TRUE(lookup(*map, 0x100).empty()) << "codes above 255 do not exist with 8-bit codes";
    EXPECT_EQ(lookup(*map, 0), (std::vector<std::uint32_t>{0x30})) << "<> is code 0";
    // The range <20> <1FF> is clipped at 255, so 0xFF maps to 0x61 + (0xFF - 0x20) = 0x140.
    EXPECT_EQ(lookup(*map, 0xFF), (std::vector<std::uint32_t>{0x61 + 0xFF - 0x20})) << "the range stops at 255";
}

TEST(KXPDFCharCodeToUnicode, SpaceCodeFallsBackToMultiValueMappings) {
    // No code maps to U+0020 alone, so the space code comes from code 7, whose multi-value mapping
    // includes U+0020.
    auto map = KXPDFCharCodeToUnicode::parseCMap(cmap("1 beginbfchar <07> <00410020> endbfchar"), 8);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->spaceCIDCode(), 7u);
    // A map with no entries is still a map, and its space code is 0.
    auto none = KXPDFCharCodeToUnicode::parseCMap(cmap(""), 8);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->spaceCIDCode(), 0u);
}

TEST(KXPDFCharCodeToUnicode, FollowsUsecmapOnlyToTheCollectionTablesAndStops) {
    // A map that names itself, or an unknown map, reads nothing more and does not loop.
    auto self = KXPDFCharCodeToUnicode::parseCMap(cmap("/Self usecmap 1 beginbfchar <0041> <0061> endbfchar"), 16);
    ASSERT_TRUE(self);
    EXPECT_EQ(lookup(*self, 0x41), (std::vector<std::uint32_t>{0x61}));

    // The Japanese collection's table is found by its name; later entries of the map itself win.
    auto used = KXPDFCharCodeToUnicode::parseCMap(cmap("/Adobe-Japan1-UCS2 usecmap 1 beginbfchar <0022> <0058> endbfchar"), 16);
    ASSERT_TRUE(used);
    // Code 0x23 is read through the Japanese collection's table, while code 0x22 takes the map's
    // own later entry.
    EXPECT_EQ(lookup(*used, 0x23), (std::vector<std::uint32_t>{0x42})) << "CID 35 of Adobe-Japan1 is B";
    EXPECT_EQ(lookup(*used, 0x22), (std::vector<std::uint32_t>{0x58}));
}

TEST(KXPDFCharCodeToUnicode, RefusesMoreMultiValueMappingsThanMayBeAllocated) {
    // Sixteen ranges over every 16-bit code with a two-value destination: more than a map may hold.
    std::string body = "16 beginbfrange\n";
    for (int i = 0; i < 17; ++i) body += "<0000> <FFFF> <00410042>\n";
    body += "endbfrange\n";
    // stderr is captured so the allocation message can be checked instead of printed.
    testing::internal::CaptureStderr();
    auto map = KXPDFCharCodeToUnicode::parseCMap(cmap(body), 16);
    std::string err = testing::internal::GetCapturedStderr();
    // parseCMap refuses the oversized map as a whole and returns null; it does not return a
    // partial map.
    EXPECT_FALSE(map);
    EXPECT_NE(err.find("Bogus memory allocation size"), std::string::npos);
}

// A code's mapping set in place of what it had, by the number of values: one is its single value,
// two or more its multi-value mapping (eight at most), none no mapping; 0 is a mapping to nothing.
TEST(KXPDFCharCodeToUnicode, SetMappingReplacesWhatACodeHad) {
    auto map = KXPDFCharCodeToUnicode::parseCMap(cmap("2 beginbfchar <0041> <00660069> <0042> <0062> endbfchar"), 16);
    ASSERT_TRUE(map);
    const std::uint32_t space = 0x20, fl[2] = {0x66, 0x6C}, zero = 0, nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        const char* name;
        std::uint32_t code;
        const std::uint32_t* u;
        int len;
        std::vector<std::uint32_t> expected;
        bool nothing;
    };
    // The cases run in order on one map, so each setMapping sees the results of those before it.
    const Case cases[] = {
        {"one value over two", 0x41, &space, 1, {0x20}, false},
        {"two values over one", 0x42, fl, 2, {0x66, 0x6C}, false},
        {"none", 0x43, nullptr, 0, {}, false},
        {"nine values: eight are kept", 0x44, nine, 9, {1, 2, 3, 4, 5, 6, 7, 8}, false},
        {"a code past the table grows it", 0x12345, fl, 1, {0x66}, false},
        {"to nothing", 0x45, &zero, 1, {}, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(map->setMapping(c.code, c.u, c.len)) << c.name;
        EXPECT_EQ(lookup(*map, c.code), c.expected) << c.name;
        EXPECT_EQ(map->mapsToNothing(c.code), c.nothing) << c.name;
    }
    // After the first case 0x41 maps to the single value 0x20 and becomes the space code. Clearing
    // it at the next step leaves the map with no space code, so spaceCIDCode gives 0.
    EXPECT_EQ(map->spaceCIDCode(), 0x41u) << "the new single value of 0x41 is the space";
    ASSERT_TRUE(map->setMapping(0x41, nullptr, 0));
    EXPECT_TRUE(lookup(*map, 0x41).empty());
    EXPECT_EQ(map->spaceCIDCode(), 0u);
}

// CMap text read into a map that has mappings: its own entries are added, and replace those of the
// same codes; the code width rules out what does not fit.
TEST(KXPDFCharCodeToUnicode, MergedTextAddsToTheMapAndReplacesItsCodes) {
    auto map = KXPDFCharCodeToUnicode::parseCMap(cmap("2 beginbfchar <41> <0061> <42> <0062> endbfchar"), 8);
    ASSERT_TRUE(map);
    // The merged text uses the same 8-bit width, so <0100> is dropped.
    ASSERT_TRUE(map->mergeCMap(cmap("2 beginbfchar <42> <0058> <0100> <0059> endbfchar "
                                    "1 beginbfrange <20> <21> <0020> endbfrange"),
                               8));
    EXPECT_EQ(map->tag(), "ToUnicode");
    EXPECT_EQ(lookup(*map, 0x41), (std::vector<std::uint32_t>{0x61})) << "kept";
    EXPECT_EQ(lookup(*map, 0x42), (std::vector<std::uint32_t>{0x58})) << "replaced";
    // <20> <21> <0020> gives 0x21 the value 0x20+1, and gives 0x20 the space, which makes 0x20 the
    // space code.
    EXPECT_EQ(lookup(*map, 0x21), (std::vector<std::uint32_t>{0x21})) << "added";
    EXPECT_TRUE(lookup(*map, 0x100).empty()) << "no 8-bit code";
    EXPECT_EQ(map->spaceCIDCode(), 0x20u);
}

// Maps of all 256 or 65,536 codes from a table of values; a value of 0 is no mapping, and no code
// past the table has one.
TEST(KXPDFCharCodeToUnicode, FixedMapsOfEightAndSixteenBitCodes) {
    std::vector<std::uint32_t> latin(256), wide(65536);
    // Each table is indexed by code. Codes below 0x20 are left at zero, so they have no mapping.
    for (std::uint32_t c = 0x20; c < 256; ++c) latin[c] = c;
    wide[0x3042] = 0x3042;
    wide[0xFFFF] = 0x20;
    auto eight = KXPDFCharCodeToUnicode::make8BitToUnicode(latin.data());
    auto sixteen = KXPDFCharCodeToUnicode::make16BitToUnicode(wide.data());
    // A null table gives a map with no mappings rather than a null map.
    auto empty = KXPDFCharCodeToUnicode::make8BitToUnicode(nullptr);
    ASSERT_TRUE(eight && sixteen && empty);
    // mapLen equals the table size, 256 or 65,536.
    EXPECT_EQ(eight->mapLen(), 256u);
    EXPECT_EQ(sixteen->mapLen(), 65536u);
    EXPECT_EQ(eight->tag(), "");
    EXPECT_EQ(lookup(*eight, 0xE9), (std::vector<std::uint32_t>{0xE9}));
    EXPECT_TRUE(lookup(*eight, 0x1F).empty());
    EXPECT_TRUE(lookup(*eight, 0x100).empty());
    EXPECT_EQ(eight->spaceCIDCode(), 0x20u);
    EXPECT_EQ(lookup(*sixteen, 0x3042), (std::vector<std::uint32_t>{0x3042}));
    // The only space in the 16-bit table is at its last code, 0xFFFF, so the search reaches the
    // end of the table.
    EXPECT_EQ(sixteen->spaceCIDCode(), 0xFFFFu);
    EXPECT_TRUE(lookup(*empty, 0x41).empty());
}
