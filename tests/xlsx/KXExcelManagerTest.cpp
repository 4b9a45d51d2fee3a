// The spreadsheet state: options and derived flags, fonts of runs, and the cell formats of text and
// number cells.

#include <gtest/gtest.h>

#include "XlsxTestSupport.h"
#include "xlsx/KXExcelNumber.h"
#include "xlsx/KXExcelStringItem.h"
#include "xlsx/KXExcelStyleUtils.h"

using kx::test::formatStyle;
using kx::test::freshManager;
using kx::test::makeRun;

// The manager is a singleton shared by every case, so each case destroys it first; the nine flags
// are compared in the order the Case comment lists them. A failure naming flag 6 points at
// isNeedValidNumbers.
TEST(KXExcelManager, FlagsFollowTheFormatStyleAndOptions) {
    struct Case {
        const char* what;
        // Left empty, setOptions is never called, and the flags come from the manager's own
        // defaults; the first row shows these match style 0, except that style 0 also wants valid
        // numbers.
        std::optional<KXExcelOptions> options;
        // wrap, merge, default size, default height, default name, special, numbers, paths, fills
        bool flags[9];
    };
    KXExcelOptions allOn;
    allOn.setCollectCGPaths(true);
    allOn.setCollectFills(true);
    KXExcelOptions fillsWithoutPaths;
    fillsWithoutPaths.setCollectFills(true);
    KXExcelOptions noNumbers;
    noNumbers.setRecognizeNumber(false);
    // Style 2 gives every default flag and the special version but no number recognition.
    // Collecting fills without collecting paths leaves both flags off, so isNeedCollectFills
    // depends on the paths option too.
    const Case cases[] = {
        {"no options: as if every field were 0", std::nullopt, {1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"style 0", formatStyle(0), {1, 1, 0, 0, 0, 0, 1, 0, 0}},
        {"style 1", formatStyle(1), {0, 0, 1, 1, 0, 0, 1, 0, 0}},
        {"style 2 recognises no numbers", formatStyle(2), {0, 0, 1, 1, 1, 1, 0, 0, 0}},
        {"numbers off", noNumbers, {1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"paths and fills", allOn, {1, 1, 0, 0, 0, 0, 1, 1, 1}},
        {"fills need paths", fillsWithoutPaths, {1, 1, 0, 0, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Without destory, sharedInstance would return the instance left by the previous case, and
        // its options would carry over into a case that sets none.
        KXExcelManager::destory();
        KXExcelManager& m = KXExcelManager::sharedInstance();
        if (c.options) m.setOptions(*c.options);
        // This array must list the getters in the same order as the flags comment on Case, or the
        // indexes compare unrelated flags.
        const bool got[9] = {m.isNeedWrapText(),       m.isNeedMergeCells(),     m.isNeedDefaultFontSize(),
                             m.isNeedDefaultRowHeight(), m.isNeedDefaultFontName(), m.isSpecialVersion(),
                             m.isNeedValidNumbers(),   m.isNeedCollectCGPaths(), m.isNeedCollectFills()};
        for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], c.flags[i]) << c.what << ", flag " << i;
    }
}

TEST(KXExcelManager, ThousandSeparatorAndReset) {
    // Values 0 and 2 both give a comma and 1 gives a dot; other values are not exercised here.
    const std::pair<int, const char*> separators[] = {{0, ","}, {1, "."}, {2, ","}};
    for (auto [value, text] : separators) {
        KXExcelOptions o;
        o.setThousandSepartor(value);
        EXPECT_EQ(freshManager(o).thousandSepartor(), text) << value;
    }
    KXExcelOptions oneSheet;
    oneSheet.setAllInOneSheet(true);
    KXExcelManager& m = freshManager(oneSheet);
    // State is planted on purpose so that reset has something to clear: a nonzero item count and
    // one registered number format.
    m.setAmountOfStringItems(7);
    m.excelStyle().collectNumberFormat("0.0");
    // reset is static and works on the live instance, so the reference m stays usable afterwards.
    // This differs from destory in the first test, which replaces the instance.
    KXExcelManager::reset();
    EXPECT_EQ(m.amountOfStringItems(), 0u);
    EXPECT_TRUE(m.excelStyle().numFmtsArr().empty()) << "a fresh registry";
    // Only the per-document counters and the style registry return to empty; the options set
    // through freshManager survive reset.
    EXPECT_TRUE(m.isAllInOneSheetEnabled()) << "the options stay";
}

TEST(KXExcelManager, BlankSpace) {
    const std::pair<std::u16string, bool> cases[] = {
        {u"", true}, {u"   ", true}, {u" a ", false}, {u"\t", false}, {u"\u00A0", false}};
    for (const auto& [text, blank] : cases) EXPECT_EQ(KXExcelManager::isBlankSpace(text), blank);
}

TEST(KXExcelManager, FontsOfRunsAndWhatTheyWriteBack) {
    struct Case {
        const char* what;
        KXExcelOptions options;
        std::string color;
        std::string wantName, wantColor;
        double wantSize;
        bool wantBold;
    };
    KXExcelOptions fills;
    fills.setCollectCGPaths(true);
    fills.setCollectFills(true);
    // Each row fixes the run's font as Times, bold and size 14, then varies the style and colour.
    // White or empty colour becomes "000000" unless both paths and fills are collected. Style 1
    // forces size 10, and style 2 also forces the default name and clears bold.
    const Case cases[] = {
        {"style 0 keeps the run's font", formatStyle(0), "123456", "Times", "123456", 14, true},
        {"white turns black without fills", formatStyle(0), "ffffff", "Times", "000000", 14, true},
        {"no colour turns black without fills", formatStyle(0), "", "Times", "000000", 14, true},
        {"white stays with fills", fills, "ffffff", "Times", "ffffff", 14, true},
        {"style 1 gives size 10", formatStyle(1), "123456", "Times", "123456", 10, true},
        {"style 2 the default name, no bold", formatStyle(2), "123456", "Arial Unicode MS", "123456", 10, false},
    };
    for (const Case& c : cases) {
        KXExcelManager& m = freshManager(c.options);
        KXExcelRunText run = makeRun(u"x", 0, 0, 10, 10, 14);
        run.rPr().setRFont("Times");
        run.rPr().setRgbColor(c.color);
        run.rPr().setB(true);
        // The returned id indexes fontsArr. A fresh manager already holds one font at index 0, so
        // the first font registered lands at 1.
        std::uint32_t id = m.collectFontsWithRun(run, 0);
        ASSERT_EQ(id, 1u) << c.what;
        const KXExcelStyleFont& f = m.excelStyle().fontsArr()[id];
        EXPECT_EQ(f.font().name, c.wantName) << c.what;
        EXPECT_EQ(f.rgbColor(), c.wantColor) << c.what;
        EXPECT_EQ(f.font().sz, c.wantSize) << c.what;
        EXPECT_EQ(f.font().b, c.wantBold) << c.what;
        // collectFontsWithRun also rewrites the run's own properties to the registered values, so
        // the run and the font table agree afterwards.
        EXPECT_EQ(run.rPr().rFont(), c.wantName) << c.what << ": written back";
        EXPECT_EQ(run.rPr().rgbColor(), c.wantColor) << c.what << ": written back";
        EXPECT_EQ(run.rPr().sz(), c.wantSize) << c.what << ": written back";
        // The run now carries the adjusted values. Collecting it again finds the same entry
        // instead of appending, which shows fonts are looked up by value.
        EXPECT_EQ(m.collectFontsWithRun(run, 0), id) << c.what << ": registered once";
    }
}

namespace {

// An item of one run in column 2, spanning `columns` further columns, starting `offset` into its
// cell at x = 100.
std::shared_ptr<KXExcelStringItem> item(KXExcelRunText& run, double offset, std::uint64_t columns) {
    // Tests pass a cell frame whose left edge is x = 100, so offset is the run's distance from
    // that edge.
    run.ctmInfo().xLeft = 100 + offset;
    auto it = std::make_shared<KXExcelStringItem>();
    // Only the address of run is stored, so the caller's run must outlive the returned item.
    it->runArray().push_back(&run);
    it->setColumnIndex(2);
    it->setRowIndex(1);
    // The column length must be set before calculatStringItemInfo, which derives the item's
    // information from its runs.
    run.setColumnLength(columns);
    it->calculatStringItemInfo();
    return it;
}

}  // namespace

TEST(KXExcelManager, TextCellFormats) {
    struct Case {
        const char* what;
        int style;
        double offset;
        std::uint64_t columns;
        const char* horizontal;
    };
    // Under style 1, a run spanning further columns centres once it starts 3.0 or more into its
    // cell; at 2.9 it stays left. A run in one column stays left however far in it starts, and
    // style 0 is left in every case.
    const Case cases[] = {
        {"one column", 1, 10, 0, "left"},
        {"spanning, 2.9 into the cell", 1, 2.9, 2, "left"},
        {"spanning, 3.0 into the cell", 1, 3.0, 2, "center"},
        {"spanning, far into the cell", 1, 30, 2, "center"},
        {"style 0 is always left", 0, 30, 2, "left"},
    };
    for (const Case& c : cases) {
        KXExcelManager& m = freshManager(formatStyle(c.style));
        KXExcelRunText run = makeRun(u"text", 0, 10, 40, 12);
        run.rPr().setRFont("Times");
        // The frame spans x 100 to 180 with zero height. Only its left edge matters for the
        // offsets above.
        std::uint32_t s = m.getStyleIndexCellFrame(*item(run, c.offset, c.columns), kx::Rect(100, 0, 80, 0));
        // Index 0 is the default format, so the first new combination of font and alignment is
        // appended at 1.
        ASSERT_EQ(s, 1u) << c.what << ": a new font appends one format";
        const KXExcel_Xf& xf = m.excelStyle().cellXfsArr()[s].formatedElm();
        EXPECT_EQ(xf.alignment.horizontal, c.horizontal) << c.what;
        EXPECT_EQ(xf.alignment.vertical, "center") << c.what;
        EXPECT_EQ(xf.fontId, 1) << c.what;
        EXPECT_EQ(xf.numFmtId, 0) << c.what;

        // Other text at another y, with the same font, offset and span, must reuse index s, and
        // the table must stay at two entries.
        KXExcelRunText again = makeRun(u"other", 0, 30, 40, 12);
        again.rPr().setRFont("Times");
        EXPECT_EQ(m.getStyleIndexCellFrame(*item(again, c.offset, c.columns), kx::Rect(100, 0, 80, 0)), s)
            << c.what << ": the same font and alignment share the format";
        EXPECT_EQ(m.excelStyle().cellXfsArr().size(), 2u) << c.what;
    }
}

TEST(KXExcelManager, TextCellsOfMixedRunsTakeFontZero) {
    KXExcelManager& m = freshManager();
    // Sizes 14 and 9 in one item make it an attributed item, checked just below; such an item gets
    // the default format 0 and registers no font of its own.
    KXExcelRunText a = makeRun(u"big", 100, 10, 20, 12, 14), b = makeRun(u"small", 120, 10, 20, 12, 9);
    KXExcelStringItem it;
    it.runArray() = {&a, &b};
    it.calculatStringItemInfo();
    ASSERT_TRUE(it.isAttributeRunText());
    EXPECT_EQ(m.getStyleIndexCellFrame(it, kx::Rect(100, 0, 80, 0)), 0u) << "the default format fits";
    EXPECT_EQ(m.excelStyle().fontsArr().size(), 1u) << "no font registered";
}

// A text cell never takes a number cell's format: its number format, fill or border would show on
// the text.
TEST(KXExcelManager, TextCellsDoNotShareNumberFormats) {
    KXExcelOptions fills;
    fills.setCollectCGPaths(true);
    fills.setCollectFills(true);
    struct Case {
        const char* what;
        std::u16string number;
        std::uint32_t fill;
    };
    const Case cases[] = {
        {"custom number format", u"1,234.50", 0},
        {"percent format", u"12%", 0},
        {"general number under a fill", u"42", 2},
    };
    for (const Case& c : cases) {
        KXExcelManager& m = freshManager(fills);
        // This registers a yellow fill covering the runs' area, so fill id 2 exists for the third
        // row. Ids 0 and 1 are the two fills every workbook starts with.
        m.excelStyle().collectFills(KXExcelStyleFill(kx::Rect(0, 0, 500, 500), kx::Color::rgb(1, 1, 0)));
        KXExcelRunText numberRun = makeRun(c.number, 100, 10, 40, 12);
        numberRun.rPr().setRFont("Times");
        KXExcelNumber number(numberRun.text(), ",");
        ASSERT_TRUE(number.isNumber()) << c.what;
        // The number cell registers its format first, so a later text cell with the same font
        // could otherwise match it in the lookup.
        std::uint32_t numberStyle = m.styleIndexFrom(numberRun, number, c.fill);

        KXExcelRunText textRun = makeRun(u"label", 100, 30, 40, 12);
        textRun.rPr().setRFont("Times");
        // A text run in one column at offset 0 is left-aligned, so only the number format and the
        // fill separate its format from the number cell's.
        std::uint32_t textStyle = m.getStyleIndexCellFrame(*item(textRun, 0, 0), kx::Rect(100, 0, 80, 0));
        EXPECT_NE(textStyle, numberStyle) << c.what;
        const KXExcel_Xf& xf = m.excelStyle().cellXfsArr()[textStyle].formatedElm();
        EXPECT_EQ(xf.numFmtId, 0) << c.what;
        EXPECT_EQ(xf.fillId, 0) << c.what;
    }
}

TEST(KXExcelManager, NumberCellFormats) {
    KXExcelManager& m = freshManager();
    // Every call builds a run at the same place and in the same font, so only the number format
    // and the fill argument vary between calls.
    auto styleOf = [&m](const std::u16string& text, std::uint32_t fill) {
        KXExcelRunText run = makeRun(text, 100, 10, 40, 12);
        run.rPr().setRFont("Times");
        KXExcelNumber number(text, ",");
        return m.styleIndexFrom(run, number, fill);
    };
    // "1,234.50" needs the custom format "#,##0.00", the first custom one, so its number format id
    // is 164.
    std::uint32_t a = styleOf(u"1,234.50", 0);
    EXPECT_EQ(styleOf(u"9,999.99", 0), a) << "same number format, font and fill";
    // "9,999.9" needs "#,##0.0", a second custom format; this is why numFmtsArr holds two entries
    // below.
    EXPECT_NE(styleOf(u"9,999.9", 0), a) << "another number format";
    EXPECT_NE(styleOf(u"1,234.50", 2), a) << "another fill";
    const KXExcel_Xf& xf = m.excelStyle().cellXfsArr()[a].formatedElm();
    EXPECT_EQ(xf.numFmtId, 164);
    EXPECT_TRUE(xf.applyNumberFormat);
    EXPECT_EQ(m.excelStyle().numFmtsArr().size(), 2u);
    // Whole percentages use the built-in format 9 and register no custom code, so 12% and 50%
    // share one cell format. Two decimals map to built-in format 10.
    EXPECT_EQ(styleOf(u"12%", 0), styleOf(u"50%", 0)) << "built-in percent format";
    EXPECT_EQ(m.excelStyle().cellXfsArr()[styleOf(u"12.50%", 0)].formatedElm().numFmtId, 10);
}

// The shorter forms of the lookup by value take 0 for the ids they are not given; the plain cell
// format is 0.
TEST(KXExcelManager, ShorterStyleLookupsTakeZeroForTheIdsTheyAreNotGiven) {
    // With no arguments, the lookup on a fresh manager returns the plain format at index 0.
    EXPECT_EQ(freshManager().getStyleIndex(), 0u);
    std::vector<KXExcelStyleXf> xfs;
    const KXExcel_Xf_Alignment left = KXExcelMakeAlignment("left", "center", false);
    const KXExcel_Xf_Alignment centred = KXExcelMakeAlignment("center", "center", false);
    // On an empty vector the lookup appends an entry with font 3 and every other id 0, and returns
    // its index 0.
    EXPECT_EQ(KXExcelStyleUtils::getStyleIndexFromFontAlignment(xfs, 3, left), 0u);
    ASSERT_EQ(xfs.size(), 1u);
    EXPECT_EQ(xfs[0].formatedElm().numFmtId, 0);
    EXPECT_EQ(xfs[0].formatedElm().fontId, 3);
    EXPECT_EQ(xfs[0].formatedElm().fillId, 0);
    EXPECT_EQ(xfs[0].formatedElm().borderId, 0);
    // Found again by the full lookup and by the form with a number format of 0.
    EXPECT_EQ(KXExcelStyleUtils::getStyleIndexFrom(xfs, 0, 3, 0, 0, left), 0u);
    EXPECT_EQ(KXExcelStyleUtils::getStyleIndexFromWithNumberFormatFontAlignment(xfs, 0, 3, left), 0u);
    EXPECT_EQ(xfs.size(), 1u);
    // Another number format or alignment is another format.
    EXPECT_EQ(KXExcelStyleUtils::getStyleIndexFromWithNumberFormatFontAlignment(xfs, 164, 3, left), 1u);
    EXPECT_EQ(xfs[1].formatedElm().numFmtId, 164);
    EXPECT_EQ(xfs[1].formatedElm().fillId, 0);
    EXPECT_EQ(xfs[1].formatedElm().borderId, 0);
    // Only the horizontal alignment differs from entry 0, and that alone is enough to append entry
    // 2.
    EXPECT_EQ(KXExcelStyleUtils::getStyleIndexFromFontAlignment(xfs, 3, centred), 2u);
    EXPECT_EQ(KXExcelStyleUtils::getStyleIndexFrom(xfs, 164, 3, 0, 0, left), 1u);
    EXPECT_EQ(xfs.size(), 3u);
}
