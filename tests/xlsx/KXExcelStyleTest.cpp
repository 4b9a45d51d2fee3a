// The style registry: its fixed defaults, how entries are shared, and the styles part.

#include <gtest/gtest.h>

#include "XlsxTestSupport.h"
#include "xlsx/KXExcelStyle.h"
#include "xlsx/KXExcelUtilities.h"

using kx::test::freshManager;
using kx::test::writtenXML;

namespace {

// Writes the whole styles part through the compact writer, so tests can search its text.
std::string stylesXML(const KXExcelStyle& style) {
    return writtenXML([&style](XMLFileWriter& w) { style.writeStyleWith(w); });
}

// Starts from the default font and changes only name, size and bold; the colour travels beside the
// font in KXExcelStyleFont.
KXExcelStyleFont font(const std::string& name, double size, const std::string& color = "000000", bool bold = false) {
    KXExcel_Font f = KXExcelUtilities::defaultExcelFont();
    f.name = name;
    f.sz = size;
    f.b = bold;
    return KXExcelStyleFont(f, color);
}

}  // namespace

TEST(KXExcelStyle, DefaultStylesPart) {
    freshManager();
    // An empty registry still writes one font, the two fills none and gray125, one empty border
    // and one format record, and no numFmts element at all.
    EXPECT_EQ(stylesXML(KXExcelStyle()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"
              "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
              "<fonts count=\"1\"><font><sz val=\"12\"/><color rgb=\"FF000000\"/><name val=\"Arial Unicode MS\"/>"
              "<b val=\"0\"/><i val=\"0\"/></font></fonts>"
              "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
              "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
              "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
              "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\">"
              "<alignment vertical=\"center\" horizontal=\"left\"/></xf></cellStyleXfs>"
              "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
              "applyAlignment=\"1\"><alignment horizontal=\"left\" vertical=\"center\" wrapText=\"1\"/></xf></cellXfs>"
              "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\" hidden=\"0\" "
              "customBuiltin=\"0\" iLevel=\"0\"/></cellStyles>"
              "<dxfs count=\"0\"/>"
              "<tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" defaultPivotStyle=\"PivotStyleLight16\"/>"
              "</styleSheet>");
}

// Ids below 164 are the built-in formats (20 is a time format): custom codes start at 164.
TEST(KXExcelStyle, CustomNumberFormatsTakeIdsFrom164) {
    freshManager();
    KXExcelStyle style;
    // Ids are handed out in order of first sight. Asking again for "#,##0.00" returns its id 164
    // without adding an entry.
    EXPECT_EQ(style.collectNumberFormat("#,##0.00"), 164u);
    EXPECT_EQ(style.collectNumberFormat("$#,##0"), 165u);
    EXPECT_EQ(style.collectNumberFormat("0_);(0)"), 166u);
    EXPECT_EQ(style.collectNumberFormat("#,##0.00"), 164u);
    EXPECT_TRUE(style.existNumberFormat(165));
    // The built-in id 20 is never registered, so existNumberFormat knows only the custom codes.
    EXPECT_FALSE(style.existNumberFormat(20));
    const std::string xml = stylesXML(style);
    // numFmts is written before fonts and counts just the three distinct codes.
    EXPECT_NE(xml.find("<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/>"
                       "<numFmt numFmtId=\"165\" formatCode=\"$#,##0\"/>"
                       "<numFmt numFmtId=\"166\" formatCode=\"0_);(0)\"/></numFmts><fonts"),
              std::string::npos)
        << xml;
}

TEST(KXExcelStyle, FontsAreSharedBySizeNameColourAndStyle) {
    KXExcelStyle style;
    // Index 0 is the default font, so an equal font reuses it instead of adding a new entry.
    EXPECT_EQ(style.collectFonts(font("Arial Unicode MS", 12)), 0u) << "equal to the default font";
    EXPECT_EQ(style.collectFonts(font("Times", 12)), 1u);
    KXExcelStyleFont otherFamily = font("Times", 12);
    KXExcel_Font f = otherFamily.font();
    f.famliy = "1";
    f.charset = "0";
    f.u = "single";
    otherFamily.setFont(f);
    // Family, charset and underline are left out of the match, so this reuses Times at index 1.
    EXPECT_EQ(style.collectFonts(otherFamily), 1u) << "family, charset and underline do not count";
    // Size, colour and bold each make a new entry; 12.5 is kept apart from 12 even though sizes
    // are written without decimals.
    EXPECT_EQ(style.collectFonts(font("Times", 12.5)), 2u);
    EXPECT_EQ(style.collectFonts(font("Times", 12, "ff0000")), 3u);
    EXPECT_EQ(style.collectFonts(font("Times", 12, "000000", true)), 4u);
    // Five entries: the default plus Times in four variants.
    EXPECT_EQ(style.fontsArr().size(), 5u);
}

// Font names longer than 31 characters are cut, never inside a surrogate pair; sizes are written
// without decimals.
TEST(KXExcelStyle, FontNamesAndSizesAsWritten) {
    freshManager();
    struct Case {
        const char* what;
        std::string name;
        std::string written;
    };
    const std::string thirtyOne(31, 'N');
    const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E, two UTF-16 units
    // Lengths count UTF-16 units. The clef takes two, so 30 N plus the clef would reach 32 and the
    // pair is dropped, while 29 N plus the clef is exactly 31. The two-byte letter counts as one
    // unit, so its 39 letters are cut to that letter and 30 a.
    const Case cases[] = {
        {"short name kept", "Times New Roman", "Times New Roman"},
        {"31 characters kept", thirtyOne, thirtyOne},
        {"32 characters cut to 31", thirtyOne + "X", thirtyOne},
        {"a pair across the limit is dropped whole", std::string(30, 'N') + clef + "X", std::string(30, 'N')},
        {"a pair before the limit is kept", std::string(29, 'N') + clef + "XY", std::string(29, 'N') + clef},
        {"multi-byte letters count once", std::string(40, 'a').replace(0, 2, "\xC3\xA9"),
         "\xC3\xA9" + std::string(30, 'a')},
        {"empty name gets the default", "", "Arial Unicode MS"},
    };
    for (const Case& c : cases) {
        KXExcelStyle style;
        // Every case uses size 10.5, which comes out as 10.
        style.collectFonts(font(c.name, 10.5));
        const std::string xml = stylesXML(style);
        EXPECT_NE(xml.find("<sz val=\"10\"/><color rgb=\"FF000000\"/><name val=\"" + c.written + "\"/>"),
                  std::string::npos)
            << c.what << "\n"
            << xml;
    }
}

TEST(KXExcelStyle, FillUnderACell) {
    KXExcelOptions fillsOn;
    fillsOn.setCollectCGPaths(true);
    // Fills are looked up only with both options on; turning path collection off further down
    // hides them again.
    fillsOn.setCollectFills(true);
    freshManager(fillsOn);
    KXExcelStyle style;
    const kx::Color yellow = kx::Color::rgb(1, 1, 0);
    // Indices 0 and 1 are the two built-in fills, so the first collected fill gets 2.
    style.collectFills(KXExcelStyleFill(kx::Rect(100, 100, 50, 20), yellow));
    // A rectangle one or two points off with the same colour is taken as the fill already listed,
    // so only the blue one adds an entry, making four.
    style.collectFills(KXExcelStyleFill(kx::Rect(101, 101, 52, 22), yellow));  // the same fill again
    style.collectFills(KXExcelStyleFill(kx::Rect(120, 110, 100, 40), kx::Color::rgb(0, 0, 1)));
    ASSERT_EQ(style.fillsArr().size(), 4u);
    // Colour components run from 0 to 1 and become lowercase hex, so (1, 1, 0) gives ffff00. The
    // styles part writes it with the FF prefix.
    EXPECT_EQ(style.fillsArr()[2].fgRGBColor(), "ffff00");

    struct Case {
        const char* what;
        kx::Rect cell;
        std::uint32_t fill;
    };
    // A cell with no fill under it gets 0, the none entry. Where fills 2 and 3 both lie under it,
    // the lower index wins.
    const Case cases[] = {
        {"touches nothing", {0, 0, 50, 50}, 0},
        {"inside the first", {110, 105, 10, 5}, 2},
        {"across both takes the lower index", {115, 105, 20, 20}, 2},
        {"only the second", {200, 140, 10, 5}, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(style.getFillIdWithCellFrame(c.cell), c.fill) << c.what;

    KXExcelOptions pathsOff = fillsOn;
    pathsOff.setCollectCGPaths(false);
    // The same registry now gives 0, so the options are read at lookup time and not when fills are
    // collected.
    KXExcelManager::sharedInstance().setOptions(pathsOff);
    EXPECT_EQ(style.getFillIdWithCellFrame({110, 105, 10, 5}), 0u) << "fills are not collected";

    const std::string xml = stylesXML(style);
    EXPECT_NE(xml.find("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFffff00\"/></patternFill></fill>"),
              std::string::npos)
        << xml;
}

TEST(KXExcelStyle, BorderColoursAreWrittenAsGiven) {
    freshManager();
    KXExcelStyle style;
    KXExcel_PatternBorder border;
    border.left.style = "thin";
    // The colour is written verbatim; passed through argbColor this eight-digit value would have
    // become FF000000.
    border.left.color.rgb = "FF123456";
    KXExcelStyleBorder entry;
    entry.setBorder(border);
    // Pushing onto bordersArr directly puts the new border after the default one.
    style.bordersArr().push_back(entry);
    const std::string xml = stylesXML(style);
    EXPECT_NE(xml.find("<border><left style=\"thin\"><color rgb=\"FF123456\"/></left><right/><top/><bottom/>"
                       "<diagonal/></border>"),
              std::string::npos)
        << xml;
}

// The fills are one list for the workbook: a cell finds the first listed fill under it, whichever
// page painted it, and a rectangle painted again is the same entry.
TEST(KXExcelStyle, FillsAreOneListForTheWorkbook) {
    KXExcelOptions fillsOn;
    fillsOn.setCollectCGPaths(true);
    fillsOn.setCollectFills(true);
    freshManager(fillsOn);
    KXExcelStyle style;
    style.collectFills(KXExcelStyleFill(kx::Rect(100, 100, 50, 20), kx::Color::rgb(1, 1, 0)));
    EXPECT_EQ(style.getFillIdWithCellFrame({110, 105, 10, 5}), 2u);
    // The first call repeats the yellow fill one point off and adds nothing. The blue fill
    // overlaps it but has its own colour, so it becomes entry 3.
    style.collectFills(KXExcelStyleFill(kx::Rect(101, 101, 50, 20), kx::Color::rgb(1, 1, 0)));
    style.collectFills(KXExcelStyleFill(kx::Rect(105, 100, 50, 20), kx::Color::rgb(0, 0, 1)));
    EXPECT_EQ(style.fillsArr().size(), 4u) << "painted again: the same entry";
    // The cell lies under both entries 2 and 3 and still gets 2.
    EXPECT_EQ(style.getFillIdWithCellFrame({110, 105, 10, 5}), 2u) << "the first listed fill under the cell";
}
