// Page sections from synthetic lines: the section breaks each kind of band writes, the Word column
// layout, the alignment read from line edges, the stop conditions of paragraph merging, and the
// spacing corrections.

#include <gtest/gtest.h>

#include <regex>

#include "TableFixtures.h"
#include "docx/model/DocxModelFixtures.h"
#include "docx/page/KXDocxPage.h"
#include "docx/page/layout/KXDocxPageSection.h"
#include "docx/page/layout/KXDocxTable.h"
#include "platform/Format.h"

using kx::test::makeRun;
using kx::test::RunSample;
using kx::test::wordFragment;

namespace {

KXDocx_SectPr pageRecord() {
    KXDocx_SectPr s = KXDocxUtilities::defaultSectPropertyHiden();
    s.shouldWrite = true;
    s.type = 1;
    s.pgSz = {612, 792};
    s.pgMar = {72, 72, 72, 72, 36, 36, 0};
    return s;
}

// A line of text 10 high, its top at `top`, one run per word. Word's single line of its font is
// 1.15 of its size, or unknown (0) for a font no face measures.
std::shared_ptr<KXDocxRunTextLine> textLine(double x, double top, const std::u16string& text, std::uint64_t scan,
                                            double width = 0, std::string font = "Liberation Serif", float sz = 10,
                                            bool measured = true) {
    RunSample s;
    s.text = text;
    s.x = x;
    s.width = width > 0 ? width : 6.0 * text.size();
    s.yBase = top + 8;
    s.scan = scan;
    s.font = std::move(font);
    s.sz = sz;
    s.lineHeight = measured ? 1.15 * sz : 0;
    return KXDocxRunTextLine::initWithRunTextArray({makeRun(s)});
}

// The section breaks written, in order: "break" (a paragraph carrying them) or "body", the type
// ("page" or "cont") and the column count.
std::vector<std::string> breaksOf(const std::string& xml) {
    std::vector<std::string> out;
    for (size_t at = xml.find("<w:sectPr>"); at != std::string::npos; at = xml.find("<w:sectPr>", at + 1)) {
        const size_t end = xml.find("</w:sectPr>", at);
        const std::string sect = xml.substr(at, end - at);
        const bool inParagraph = xml.rfind("<w:pPr>", at) != std::string::npos &&
                                 xml.rfind("<w:pPr>", at) > (xml.rfind("</w:p>", at) == std::string::npos ? 0 : xml.rfind("</w:p>", at));
        const bool continuous = sect.find("<w:type w:val=\"continuous\"/>") != std::string::npos;
        std::smatch m;
        std::string columns = "1";
        if (std::regex_search(sect, m, std::regex("w:num=\"(\\d+)\""))) columns = m[1];
        out.push_back(std::string(inParagraph ? "break" : "body") + ":" + (continuous ? "cont" : "page") + ":" + columns);
    }
    return out;
}

// A band of one or two columns of two lines whose text fills it from top to bottom.
std::shared_ptr<KXDocxPageSection> band(int columns, bool firstPage, bool lastPage, bool head, bool foot,
                                        double topGap = 0) {
    auto section = std::make_shared<KXDocxPageSection>(pageRecord());
    const double top = 200;
    section->setSectionFrame(kx::Rect(72, top - topGap, 468, 24 + topGap));
    section->setColumGroupFrame(kx::Rect(72, top, 468, 24));
    section->setIsDocumentFirstPage(firstPage);
    section->setIsDocumentLastPage(lastPage);
    section->setIsPageHeadSection(head);
    section->setIsPageFootSection(foot);
    std::vector<KXDocxRunTextLineArray> groups;
    for (int c = 0; c < columns; ++c) {
        const double x = 72 + 250.0 * c;
        groups.push_back({textLine(x, top, u"column text line one", 10 * c), textLine(x, top + 14, u"column text line two", 10 * c + 1)});
    }
    section->setColumGroupArray(groups);
    return section;
}

std::string written(KXDocxPageSection& section) {
    return wordFragment([&](XMLFileWriter& w) { section.writeWithXMLWriter(w); });
}

}  // namespace

TEST(KXDocxPageSection, SectionBreaksOfEachKindOfBand) {
    struct Case {
        const char* what;
        int columns;
        bool firstPage, lastPage, head, foot;
        std::vector<std::string> breaks;
    };
    using V = std::vector<std::string>;
    const Case cases[] = {
        {"first page, head band, one column", 1, true, false, true, false, V{}},
        {"first page, middle band, one column", 1, true, false, false, false, V{}},
        {"first page, foot band, one column", 1, true, false, false, true, V{"break:cont:1"}},
        {"middle page, head band, one column: a new page", 1, false, false, true, false, V{"break:page:1"}},
        {"middle page, middle band, one column", 1, false, false, false, false, V{}},
        {"middle page, foot band, one column", 1, false, false, false, true, V{"break:cont:1"}},
        {"last page, head band, one column", 1, false, true, true, false, V{"break:page:1"}},
        {"last page, middle band, one column", 1, false, true, false, false, V{}},
        {"last page, foot band, one column: the body's own", 1, false, true, false, true, V{"body:cont:1"}},
        {"first page, head band, two columns", 2, true, false, true, false, V{"break:cont:2"}},
        {"first page, middle band, two columns", 2, true, false, false, false, V{"break:cont:2"}},
        {"first page, foot band, two columns", 2, true, false, false, true, V{"break:cont:2"}},
        {"middle page, head band, two columns: a new page", 2, false, false, true, false, V{"break:page:2"}},
        {"middle page, middle band, two columns", 2, false, false, false, false, V{"break:cont:2"}},
        {"middle page, foot band, two columns", 2, false, false, false, true, V{"break:cont:2"}},
        {"last page, head band, two columns", 2, false, true, true, false, V{"break:page:2"}},
        {"last page, middle band, two columns", 2, false, true, false, false, V{"break:cont:2"}},
        {"last page, foot band, two columns: the body's own", 2, false, true, false, true, V{"body:cont:2"}},
        {"a page that is one band", 1, false, false, true, true, V{"break:page:1"}},
        {"the only band of a one-page document", 1, true, true, true, true, V{"body:cont:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto section = band(c.columns, c.firstPage, c.lastPage, c.head, c.foot);
        EXPECT_EQ(breaksOf(written(*section)), c.breaks);
    }
}

TEST(KXDocxPageSection, ColumnsOpenWithABreakThatClosesTheTextAbove) {
    // Head blank paragraphs above two columns: they close as a one-column section first.
    auto withBlanks = band(2, false, false, true, false, 20);
    ASSERT_FALSE(withBlanks->headBlankParagraphArray().empty());
    EXPECT_EQ(breaksOf(written(*withBlanks)), (std::vector<std::string>{"break:page:1", "break:cont:2"}));
    // The same band as the whole of the document's last page: the opening break begins the page,
    // and the columns go on on it (the body's own properties do not begin another page).
    auto lastPage = band(2, false, true, true, true, 20);
    ASSERT_FALSE(lastPage->headBlankParagraphArray().empty());
    EXPECT_EQ(breaksOf(written(*lastPage)), (std::vector<std::string>{"break:page:1", "body:cont:2"}));

    // Two columns below a one-column band of the same page: the one-column text closes first.
    auto above = band(1, true, false, true, false);
    auto columns = band(2, true, false, false, false);
    columns->setPreviousPageSection(above);
    EXPECT_EQ(breaksOf(written(*columns)), (std::vector<std::string>{"break:cont:1", "break:cont:2"}));

    // A table cell's own content writes no section properties at all.
    KXDocx_SectPr inner = pageRecord();
    inner.type = KXDocxPageSection::kInnerSectionType;
    auto cell = band(1, false, true, false, true);
    cell->setSectProperty(inner);
    EXPECT_TRUE(breaksOf(written(*cell)).empty());
}

// Two columns whose first lines stand lower than the band's top by different amounts: the space
// above the first column's first paragraph is never that paragraph's own (a word processor would
// lay it above every column), the other columns keep theirs.
TEST(KXDocxPageSection, TheSpaceAboveTheFirstColumnIsBlankParagraphs) {
    struct Case {
        const char* what;
        double leftGap, rightGap;
    };
    const Case cases[] = {{"the left column starts lower, by less than its font size", 6, 0},
                          {"the right column starts lower", 0, 6},
                          {"both start lower", 4, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto section = std::make_shared<KXDocxPageSection>(pageRecord());
        section->setIsPageHeadSection(true);
        section->setSectionFrame(kx::Rect(72, 200, 468, 40));
        section->setColumGroupFrame(kx::Rect(72, 200, 468, 40));
        section->setColumGroupArray({{textLine(72, 200 + c.leftGap, u"left one", 0), textLine(72, 214 + c.leftGap, u"left two", 1)},
                                     {textLine(322, 200 + c.rightGap, u"right one", 2), textLine(322, 214 + c.rightGap, u"right two", 3)}});
        const std::string xml = written(*section);
        // The paragraphs of the body in order: their space before, their exact line and their text.
        struct Paragraph {
            double before = 0, line = 0;
            std::string text;
        };
        std::vector<Paragraph> paragraphs;
        const std::regex p("<w:p>(.*?)</w:p>"), before("w:before=\"(\\d+)\""), line("w:line=\"(\\d+)\""),
            text("<w:t[^>]*>([^<]*)</w:t>");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), p); it != std::sregex_iterator(); ++it) {
            const std::string body = (*it)[1];
            Paragraph q;
            std::smatch m;
            if (std::regex_search(body, m, before)) q.before = std::stod(m[1]) / 20;
            if (std::regex_search(body, m, line)) q.line = std::stod(m[1]) / 20;
            for (auto t = std::sregex_iterator(body.begin(), body.end(), text); t != std::sregex_iterator(); ++t)
                q.text += (*t)[1];
            paragraphs.push_back(q);
        }
        const auto at = [&](const std::string& words) {
            return std::find_if(paragraphs.begin(), paragraphs.end(),
                                [&](const Paragraph& q) { return q.text.find(words) != std::string::npos; });
        };
        const auto left = at("left one"), right = at("right one");
        ASSERT_TRUE(left != paragraphs.end() && right != paragraphs.end()) << xml;
        EXPECT_EQ(left->before, 0) << xml;
        // Blank paragraphs just above it make up the left column's space.
        double blank = 0;
        for (auto q = left; q != paragraphs.begin() && (q - 1)->text.empty() && (q - 1)->line > 0.5; --q) blank += (q - 1)->line;
        EXPECT_NEAR(blank, c.leftGap, 0.05) << xml;
        EXPECT_NEAR(right->before, c.rightGap, 0.05) << xml;
    }
}

// A band of two columns with space below its lowest line before the band under it: the rows of a
// table's head set as columns above rows set as paragraphs, rules drawn between them. The space
// below is written after the break that closes the columns, in the flow of the text below: a word
// processor ends a band of columns with its columns' lines and drops the space after a column's
// last paragraph, and every row below stood that much higher, off its rules. At the page's foot
// nothing follows the band, and the lowest column's last paragraph keeps it as before.
TEST(KXDocxPageSection, TheSpaceBelowABandOfColumnsStaysBelowIt) {
    struct Case {
        const char* what;
        double below;  // from the left column's last line to the band's end
        bool pageFoot;
        double after;  // the height written after the break that closes the columns
    };
    const Case cases[] = {{"6 pt below, text after the band", 6, false, 6},
                          {"12 pt below, text after the band", 12, false, 12},
                          {"6 pt below at the page's foot: nothing after the band", 6, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto section = std::make_shared<KXDocxPageSection>(pageRecord());
        section->setIsDocumentFirstPage(true);
        section->setIsPageFootSection(c.pageFoot);
        section->setSectionFrame(kx::Rect(72, 200, 468, 24 + c.below));
        section->setColumGroupFrame(kx::Rect(72, 200, 468, 24));
        section->setColumGroupArray({{textLine(72, 200, u"left one", 0), textLine(72, 214, u"left two", 1)},
                                     {textLine(322, 200, u"right one", 2)}});
        const std::string xml = written(*section);
        // The columns' heights as written up to the break that closes them, and what follows it.
        const size_t close = xml.find("w:num=\"2\"");
        ASSERT_NE(close, std::string::npos) << xml;
        const size_t end = xml.find("</w:p>", close);
        const std::regex p("<w:p>(.*?)</w:p>"), spacing("w:before=\"(\\d+)\" w:after=\"(\\d+)\" w:line=\"(\\d+)\"");
        auto heights = [&](const std::string& part, bool splitColumns) {
            std::vector<double> columns{0};
            for (auto it = std::sregex_iterator(part.begin(), part.end(), p); it != std::sregex_iterator(); ++it) {
                const std::string body = (*it)[1];
                if (splitColumns && body.find("w:type=\"column\"") != std::string::npos) columns.push_back(0);
                std::smatch m;
                if (std::regex_search(body, m, spacing) && body.find("<w:sectPr>") == std::string::npos)
                    columns.back() += (std::stod(m[1]) + std::stod(m[2]) + std::stod(m[3])) / 20;
            }
            return columns;
        };
        const std::vector<double> columns = heights(xml.substr(0, end), true);
        ASSERT_EQ(columns.size(), 2u) << xml;
        EXPECT_NEAR(columns[0], c.pageFoot ? 24 + c.below : 24, 0.1) << "the left column, to its last line" << xml;
        EXPECT_LE(columns[1], columns[0]) << xml;
        const std::vector<double> after = heights(xml.substr(end), false);
        EXPECT_NEAR(after.front(), c.after, 0.1) << xml;
    }
}

// The content of a box (a table cell, a text box) read on across the blanks taken out between its
// words: a label of a form's narrow column, on a row with an item line that stands half a line
// lower, keeps its words together instead of falling apart into one paragraph a word.
TEST(KXDocxPageSection, ABoxReadsOnAcrossTheBlanksTakenOut) {
    // One run a character, as the page's text arrives; 8-point text, blanks narrower.
    std::uint64_t scan = 0;
    KXDocxRunTextArray runs;
    auto text = [&](double x, double base, const std::u16string& s) {
        for (char16_t c : s) {
            RunSample r;
            r.text = std::u16string(1, c);
            r.x = x;
            r.width = c == u' ' ? 2.2 : 4.5;
            r.yBase = base;
            r.height = 8;
            r.scan = scan++;
            r.showText = static_cast<std::uint64_t>(base * 10);
            runs.push_back(makeRun(r));
            x += r.width;
        }
    };
    text(36, 440, u"W-2G and");
    text(36, 449.6, u"If you did not");
    text(36, 459.2, u"get a W-2,");
    text(113.5, 441.5, u"13 Capital gain");
    text(113.5, 453.5, u"14 Other gains");
    KXDocx_SectPr box = pageRecord();
    box.type = KXDocxPageSection::kInnerSectionType;
    box.pgMar = {30, 430, 152, 322, 0, 0, 0};
    std::vector<std::string> texts;
    for (const auto& section : KXDocxPageSection::CreatePageSection(runs, box, false)) {
        const std::string xml = written(*section);
        const std::regex p("<w:p>(.*?)</w:p>"), t("<w:t[^>]*>([^<]*)</w:t>");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), p); it != std::sregex_iterator(); ++it) {
            const std::string body = (*it)[1];
            std::string text;
            for (auto r = std::sregex_iterator(body.begin(), body.end(), t); r != std::sregex_iterator(); ++r) text += (*r)[1];
            if (!text.empty()) texts.push_back(text);
        }
    }
    const auto label = std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find("If") != std::string::npos; });
    ASSERT_NE(label, texts.end());
    EXPECT_NE(label->find("If you did"), std::string::npos) << ::testing::PrintToString(texts);
}

TEST(KXDocxPageSection, WordColumnLayout) {
    struct Case {
        const char* what;
        double secondLeft;  // the first column's text ends at 300 (with a blank behind it, 303)
        double space;
    };
    const Case cases[] = {
        {"a gap of 20.4: floor(20.4 - 2.836)", 323.4, 17},
        {"a gap of 50: the largest space", 353, 35.45},
        {"a gap of 2: the smallest space", 305, 0.2836},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocxPageSection section(pageRecord());
        section.setSectionFrame(kx::Rect(72, 100, 468, 100));
        section.setColumGroupFrame(kx::Rect(72, 100, 468, 24));
        section.setColumGroupArray({{textLine(72, 100, u"left", 0, 228)},
                                    {textLine(c.secondLeft, 100, u"right", 5, 500 - c.secondLeft)}});
        EXPECT_NEAR(section.minSeparatedColumSpace(), c.space, 1e-4);
    }

    // Columns off the equal grid: each its own width and the space to the next, the last one
    // reaching the right margin.
    KXDocxPageSection unequal(pageRecord());
    unequal.setSectionFrame(kx::Rect(72, 100, 468, 100));
    unequal.setColumGroupFrame(kx::Rect(72, 100, 468, 24));
    unequal.setColumGroupArray({{textLine(72, 100, u"left", 0, 328)}, {textLine(420, 100, u"right", 5, 120)}});
    const KXDocx_Cols& cols = unequal.sectProperty().cols;
    ASSERT_EQ(cols.num, 2u);
    EXPECT_EQ(cols.equalWidth, 0);
    EXPECT_FLOAT_EQ(cols.col[0].colSpace, 17);
    EXPECT_FLOAT_EQ(cols.col[0].colWidth, 331);
    EXPECT_FLOAT_EQ(cols.col[1].colWidth, 120);
    EXPECT_FLOAT_EQ(cols.col[1].colSpace, 0);
    std::string unequalXML = wordFragment([&](XMLFileWriter& w) { KXDocxUtilities::WriteSectProperty(unequal.sectProperty(), w); });
    EXPECT_NE(unequalXML.find("w:equalWidth=\"0\""), std::string::npos) << unequalXML;

    // Columns that fit an equal grid: one space, no column list written.
    KXDocxPageSection equal(pageRecord());
    equal.setSectionFrame(kx::Rect(72, 100, 468, 100));
    equal.setColumGroupFrame(kx::Rect(72, 100, 468, 24));
    equal.setColumGroupArray({{textLine(72, 100, u"left", 0, 200)}, {textLine(340, 100, u"right", 5, 200)}});
    EXPECT_GT(equal.sectProperty().cols.equalWidth, 0);
    std::string sect = wordFragment([&](XMLFileWriter& w) { KXDocxUtilities::WriteSectProperty(equal.sectProperty(), w); });
    EXPECT_EQ(sect.find("<w:col "), std::string::npos) << sect;

    // Whatever form the layout takes, each column's text lies inside its Word column: text that
    // crosses a column's edge is wrapped by the word processor and pushes the page over its end.
    // (Columns of their own widths are whole points wide, so a column may start up to a point
    // right of its text, which its paragraphs' indents take back.)
    struct Grid {
        const char* what;
        std::vector<std::pair<double, double>> columns;  // left and right edge of each column's text
    };
    const Grid grids[] = {
        {"two columns on an equal grid", {{36, 290}, {310, 576}}},
        {"three columns on an equal grid", {{36, 204}, {222, 390}, {408, 576}}},
        {"three columns off the grid",
         {{83.73, 211.71}, {232.85, 359.83}, {381.96, 512.63}}},
        {"four narrow columns", {{40, 150}, {170, 280}, {300, 410}, {430, 560}}},
    };
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.what);
        KXDocx_SectPr record = pageRecord();
        record.pgMar.left = record.pgMar.right = 36;
        KXDocxPageSection section(record);
        section.setSectionFrame(kx::Rect(36, 100, 540, 100));
        section.setColumGroupFrame(kx::Rect(36, 100, 540, 24));
        std::vector<KXDocxRunTextLineArray> groups;
        for (size_t k = 0; k < g.columns.size(); ++k)
            groups.push_back({textLine(g.columns[k].first, 100, u"text of a column", 10 * k,
                                       g.columns[k].second - g.columns[k].first)});
        section.setColumGroupArray(groups);
        const KXDocx_Cols& c = section.sectProperty().cols;
        ASSERT_EQ(c.num, g.columns.size());
        const bool equal = c.equalWidth > 0;
        double x = 36;
        for (size_t k = 0; k < g.columns.size(); ++k) {
            const double width = equal ? c.equalWidth : c.col[k].colWidth;
            const double space = equal ? c.space : c.col[k].colSpace;
            EXPECT_GE(g.columns[k].first, x - (equal ? 0.0 : 1.0)) << "column " << k;
            EXPECT_LE(g.columns[k].second, x + width) << "column " << k;
            x += width + space;
        }
    }

    // A column squeezed to nothing by its neighbour still has a width Word can show.
    KXDocxPageSection squeezed(pageRecord());
    squeezed.setSectionFrame(kx::Rect(72, 100, 468, 100));
    squeezed.setColumGroupFrame(kx::Rect(0, 100, 540, 24));
    squeezed.setColumGroupArray({{textLine(0, 100, u"a", 0, 10)}, {textLine(40, 100, u"b", 5, 100)}});
    for (const KXDocx_Col& col : squeezed.sectProperty().cols.col) EXPECT_GE(col.colWidth, 1.0f);
}

TEST(KXDocxPageSection, LineAlignmentWithinItsTolerances) {
    const kx::Rect column(72, 100, 468, 300);
    const kx::Rect content(72, 100, 400, 300);  // edges 72 and 472, centre 272
    struct Case {
        const char* what;
        double left, right;  // the line's edges
        int trend;
        int previousAlign;
        double previousLeft;  // < 0: no previous line
        int want;
    };
    const Case cases[] = {
        {"trend left: 4 from the left edge, 20 from the right", 76, 452, 0, 0, -1, 0},
        {"trend left: 20 from the left edge, 4 from the right", 92, 468, 0, 0, -1, 1},
        {"trend left: near both edges", 73, 471, 0, 0, -1, 3},
        {"trend center: off centre, 2 from the left and 40 from the right", 74, 432, 2, 0, -1, 3},
        {"trend center: centred within 3", 150, 392, 2, 0, -1, 2},
        {"trend right: 4 from the right", 300, 468, 1, 0, -1, 1},
        {"a line 2 wide takes the trend", 200, 202, 1, 0, -1, 1},
        {"a line that fills its column takes the trend", 72, 535, 2, 0, -1, 2},
        {"within 1 of the previous left edge, previous left: left", 300.5, 400, 1, 0, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto line = textLine(c.left, 200, u"text", 0, c.right - c.left);
        auto previous = c.previousLeft >= 0 ? textLine(c.previousLeft, 186, u"text", 1, 50) : nullptr;
        EXPECT_EQ(KXDocxPageSection::RecognizeTextAlign(line.get(), previous.get(), c.previousAlign, c.trend, content,
                                                        column),
                  c.want);
    }

    struct TrendCase {
        const char* what;
        std::vector<std::pair<double, double>> lines;  // left, right of each line
        kx::Rect content;
        int want;
    };
    const TrendCase trends[] = {
        {"one line", {{72, 300}}, kx::Rect(72, 0, 228, 10), 0},
        {"two lines centred in the column", {{200, 412}, {220, 392}}, kx::Rect(200, 0, 212, 20), 2},
        {"two lines off centre", {{72, 300}, {72, 250}}, kx::Rect(72, 0, 228, 20), 0},
        {"four lines, the last three justified", {{90, 540}, {72, 540}, {72, 540}, {72, 540}}, column, 3},
        {"right edges only", {{72, 540}, {100, 540}, {200, 540}, {300, 540}}, column, 1},
    };
    for (const TrendCase& c : trends) {
        SCOPED_TRACE(c.what);
        KXDocxRunTextLineArray lines;
        for (size_t i = 0; i < c.lines.size(); ++i)
            lines.push_back(textLine(c.lines[i].first, 100 + 14.0 * i, u"text", i, c.lines[i].second - c.lines[i].first));
        EXPECT_EQ(KXDocxPageSection::RecognizeTextAlignTrend(lines, c.content, column), c.want);
    }
}

TEST(KXDocxPageSection, MergingStopsAtEachSignOfAForcedBreak) {
    // Three lines of one column, 14 apart, each filling the text width: they join, unless one of
    // them shows a reason not to.
    struct LineSpec {
        std::u16string text;
        double left = 72, width = 400;
        double top = 0;  // 0: 14 below the line before
        std::string font = "Liberation Serif";
        float sz = 10;
        bool measured = true;  // a face gives Word's single line of the font
    };
    struct Case {
        const char* what;
        std::vector<LineSpec> lines;
        size_t joined;
    };
    const std::u16string body = u"running text that fills the line";
    auto L = [&](std::u16string text) { return LineSpec{std::move(text)}; };
    auto shifted = [&](double left) {
        LineSpec s = L(body);
        s.left = left;
        s.width = 472 - left;
        return s;
    };
    auto span = [&](double left, double right) {
        LineSpec s = L(body);
        s.left = left;
        s.width = right - left;
        return s;
    };
    auto hebrew = [&](double left, double right) {
        LineSpec s = span(left, right);
        s.text = u"\u05D8\u05E7\u05E1\u05D8 \u05E8\u05E5 \u05E9\u05DE\u05DE\u05DC\u05D0 \u05D0\u05EA "
                 u"\u05D4\u05E9\u05D5\u05E8\u05D4";
        return s;
    };
    auto font = [&](std::string name, float sz) {
        LineSpec s = L(body);
        s.font = std::move(name);
        s.sz = sz;
        return s;
    };
    auto unmeasured = [&] {
        LineSpec s = L(body);
        s.font = "No Such Font";
        s.measured = false;
        return s;
    };
    auto at = [&](double top) {
        LineSpec s = L(body);
        s.top = top;
        return s;
    };
    auto shortLine = [&] {
        LineSpec s = L(u"a short line");
        s.width = 100;
        return s;
    };
    auto outlier = [&] {
        LineSpec s = span(72, 560);
        s.font = "Liberation Sans";
        return s;
    };
    const Case cases[] = {
        {"running text", {L(body), L(body), L(body)}, 3},
        // Whether the lines join is read from the page: the line written 14 high in a 10-high
        // frame is the same with or without a face for its font.
        {"running text in a font no face measures", {unmeasured(), unmeasured(), unmeasured()}, 3},
        {"a line beginning with \"o\"", {L(body), L(u"o item"), L(body)}, 1},
        {"a line beginning with \"o\" and a tab", {L(body), L(u"o\titem"), L(body)}, 1},
        {"a line beginning with a word in \"o\"", {L(body), L(u"of the running text that fills"), L(body)}, 3},
        {"a line beginning with \".\"", {L(body), L(u".dot"), L(body)}, 1},
        {"a colon", {L(body), L(u"Name: value of the field"), L(body)}, 1},
        {"a label of four words and its colon", {L(body), L(u"Name of the applicant: value"), L(body)}, 1},
        {"a full-width colon", {L(body), L(u"\u540D\u79F0\uFF1A running text that fills"), L(body)}, 1},
        // A colon after the line's first few words stands in a sentence running on over the lines.
        {"a colon in a sentence that runs on",
         {L(body), L(u"can be due to two reasons: First, some of the"), L(body)}, 3},
        {"a bullet", {L(body), L(u"\u2022 an item of a list here"), L(body)}, 1},
        {"a bar", {L(body), L(u"left | right column text"), L(body)}, 1},
        // A table of contents: each entry and its page number a line of its own.
        {"a leader of spaced dots", {L(body), L(u"Background . . . . . . . . . . 14"), L(body)}, 1},
        {"a first line with a leader of spaced dots", {L(u"Contents . . . . . . . . . . 9"), L(body), L(body)}, 1},
        {"a sentence's end and an ellipsis of spaced dots are no leader",
         {L(u"running text. . . that fills the line. And"), L(body), L(body)}, 3},
        // Four spaced dots are an ellipsis at a sentence's end as often as a leader: a leader of
        // spaced dots has five at least. Four set close are a leader.
        {"an ellipsis of four spaced dots", {L(u"running text that trails off . . . . and"), L(body), L(body)}, 3},
        {"a leader of five spaced dots", {L(body), L(u"Index . . . . . 22"), L(body)}, 1},
        {"a leader of four dots set close", {L(body), L(u"Index.... 22 of the running"), L(body)}, 1},
        {"another font", {L(body), font("Liberation Sans", 10), L(body)}, 1},
        {"another size", {L(body), font("Liberation Serif", 12), L(body)}, 1},
        {"a third line at another pitch", {L(body), L(body), at(100 + 28 + 3)}, 2},
        {"one character each", {L(u"a"), L(u"b"), L(u"c")}, 1},
        {"a line whose next word would have fitted on it", {shortLine(), L(body), L(body)}, 1},
        {"a first line indented", {shifted(90), L(body), L(body)}, 3},
        {"a ragged left-aligned column whose third line starts left of the second",
         {span(90, 460), span(72, 470), span(70, 468)}, 2},
        // Whether a line runs to the edge is read against the block's right edge, which the lines
        // below reach, not against the longest of the lines being joined: two options of a form,
        // the first the longer, both ending short of the block's edge.
        {"two options, the first the longer, ending short of the block's edge",
         {span(72, 372), span(72, 272), L(body), L(body)}, 1},
        {"a line of another type standing out past the block's edge moves no edge",
         {L(body), L(body), span(72, 200), outlier()}, 3},
        // Right-to-left writing set at the right ends ragged at the left: a line runs on into the
        // next only when it reaches the block's left edge.
        {"rows of Hebrew labels at the right, the second the longer",
         {hebrew(372, 472), hebrew(272, 472), hebrew(72, 472), hebrew(72, 472)}, 1},
        {"rows of Hebrew labels at the right, the first the longer",
         {hebrew(272, 472), hebrew(372, 472), hebrew(72, 472), hebrew(72, 472)}, 1},
        {"a Hebrew paragraph whose lines reach the block's left edge",
         {hebrew(72, 472), hebrew(73, 472), hebrew(72, 472)}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocxParagraphArray paragraphs;
        double top = 100;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const LineSpec& s = c.lines[i];
            if (s.top > 0) top = s.top;
            auto line = textLine(s.left, top, s.text, i * 10, s.width, s.font, s.sz, s.measured);
            paragraphs.push_back(KXDocxParagraph::initWithLineArray({line}, 0, 10, 4, kx::Rect(72, 100, 468, 300), 0,
                                                                    pageRecord()));
            top += 14;
        }
        KXDocxPageSection section(pageRecord());
        EXPECT_EQ(section.findMergeParagraphs(paragraphs).size(), c.joined);
    }
}

TEST(KXDocxPageSection, ALineSetApartFromTheLineAboveItBeginsAParagraph) {
    // A paragraph's end, a line filling the column 14 below it, and a last line of the same type
    // further down (a page's foot under a column's last line). Joined, the paragraph set both of
    // its lines that far apart and the column ran longer than on the page; at the pitch of the
    // lines above, or where all three are set that far apart, the two lines join.
    struct Case {
        const char* what;
        double above, below;  // from the paragraph's end to the line, from the line to the last
        size_t paragraphs;
    };
    const Case cases[] = {
        {"the last line 26 below, the line 14 below the paragraph's end", 14, 26, 3},
        {"the last line 14 below", 14, 14, 2},
        {"every line 26 below the one before (double spacing)", 26, 26, 2},
        {"the line 26 below the paragraph's end, the last 14 below it", 26, 14, 2},
    };
    const std::u16string body = u"running text that fills the line";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double tops[] = {100, 100 + c.above, 100 + c.above + c.below};
        const std::u16string texts[] = {u"the end.", body, body};
        const double widths[] = {60, 400, 400};
        // Each line's paragraph reaches down to the next line.
        const double afters[] = {c.above - 10, c.below - 10, c.below - 10};
        KXDocxParagraphArray column;
        for (size_t i = 0; i < 3; ++i)
            column.push_back(KXDocxParagraph::initWithLineArray({textLine(72, tops[i], texts[i], i * 10, widths[i])}, 0,
                                                                10, afters[i], kx::Rect(72, 100, 468, 300), 0,
                                                                pageRecord()));
        KXDocxPageSection section(pageRecord());
        EXPECT_EQ(section.mergeParagraphsIfNeed(column).size(), c.paragraphs);
    }
}

TEST(KXDocxPageSection, EveryLineOfAJoinedParagraphStandsWhereItStoodAlone) {
    // Three lines that join, each filling the column, 10 high and `pitch` apart, below a short line
    // `above` higher up, or (0) first in the column, 20 below its top; in a font no face measures,
    // so that each line alone is written exactly as high as it stands. The word processor sets a
    // line of an exact height at the foot of it, and the joined paragraph gives each line the pitch
    // as its exact height: where the pitch was wider than a line, the first line and every one after
    // it stood lower than on the page (values two rows apart went down a row, each beside the next
    // label).
    struct Case {
        const char* what;
        double above, pitch;
    };
    const Case cases[] = {
        {"running text 14 apart", 14, 14},
        {"values two rows apart, the line above two rows up", 26, 26},
        {"values two rows apart, first in the column", 0, 26},
    };
    const std::u16string body = u"running text that fills the line";
    const std::string font = "No Such Font";
    // Where the foot of each line stands as the paragraphs are written, from the column's top.
    auto feet = [](const KXDocxParagraphArray& paragraphs) {
        std::vector<double> out;
        double y = 0;
        for (const auto& p : paragraphs) {
            const KXDocx_Spacing& s = p->pProperty().spacing;
            y += s.before;
            for (size_t i = 0; i < p->lineArray().size(); ++i) out.push_back(y += s.line);
            y += s.after;
        }
        out.push_back(y);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kx::Rect frame(72, 80, 468, 300);
        KXDocxParagraphArray column;
        double top = 100;
        if (c.above > 0) {
            auto line = textLine(72, top, u"the end.", 0, 60, font, 10, false);
            column.push_back(KXDocxParagraph::initWithLineArray({line}, 20, 10, c.above - 10, frame, 0, pageRecord()));
            top += c.above;
        }
        for (size_t i = 0; i < 3; ++i, top += c.pitch) {
            auto line = textLine(72, top, body, 10 * (i + 1), 400, font, 10, false);
            column.push_back(KXDocxParagraph::initWithLineArray({line}, c.above > 0 || i > 0 ? 0 : 20, 10, c.pitch - 10,
                                                                frame, 0, pageRecord()));
        }
        const std::vector<double> alone = feet(column);
        KXDocxPageSection section(pageRecord());
        const KXDocxParagraphArray written = section.mergeParagraphsIfNeed(column);
        ASSERT_EQ(written.size(), c.above > 0 ? 2u : 1u) << "the three lines join";
        const std::vector<double> joined = feet(written);
        ASSERT_EQ(joined.size(), alone.size());
        for (size_t i = 0; i < alone.size(); ++i) EXPECT_NEAR(joined[i], alone[i], 0.5) << "foot " << i;
    }
}

TEST(KXDocxPageSection, JoinedParagraphs) {
    KXDocxParagraphArray paragraphs;
    const double heights[] = {10, 11, 12};
    double top = 100;
    for (int i = 0; i < 3; ++i) {
        auto line = textLine(72, top, i ? u"continued words" : u"first words", i * 10, 400);
        paragraphs.push_back(KXDocxParagraph::initWithLineArray({line}, i == 0 ? 6 : 0, heights[i], i == 2 ? 9 : 2,
                                                                kx::Rect(72, 100, 468, 300), 0, pageRecord()));
        top += 14;
    }
    KXDocxPageSection section(pageRecord());
    auto merged = section.mergeParagraphs(paragraphs);
    EXPECT_EQ(merged->lineArray().size(), 3u);
    EXPECT_DOUBLE_EQ(merged->yBefore(), 6);
    EXPECT_DOUBLE_EQ(merged->yAfter(), 9);
    EXPECT_DOUBLE_EQ(merged->yHeight(), (6 + 10 + 2) + (11 + 2) + (12 + 9) - 6 - 9);
    EXPECT_EQ(merged->paragraphText(), u"first words continued words continued words")
        << "one blank where two lines of words meet";

    // Lines of writing that sets no blank between its words join without one; lines of words in
    // any other script, ASCII or not, join with one, or the last word of a line and the first of
    // the next become one word.
    struct Join {
        const char* what;
        std::u16string first, second, joined;
    };
    const Join joins[] = {
        {"ideographs", u"\u4E2D\u6587", u"\u6587\u5B57", u"\u4E2D\u6587\u6587\u5B57"},
        {"Thai", u"\u0E20\u0E32\u0E29\u0E32", u"\u0E44\u0E17\u0E22", u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22"},
        {"Greek", u"\u03BB\u03CC\u03B3\u03BF\u03C2", u"\u03BA\u03B1\u03B9",
         u"\u03BB\u03CC\u03B3\u03BF\u03C2 \u03BA\u03B1\u03B9"},
        {"Cyrillic", u"\u0441\u043B\u043E\u0432\u043E", u"\u0434\u0435\u043B\u043E",
         u"\u0441\u043B\u043E\u0432\u043E \u0434\u0435\u043B\u043E"},
        {"accented Latin", u"caf\u00E9", u"\u00E9t\u00E9", u"caf\u00E9 \u00E9t\u00E9"},
        {"a letter outside the first plane", u"\U00010330\U00010331", u"\U00010332",
         u"\U00010330\U00010331 \U00010332"},
    };
    for (const Join& j : joins) {
        SCOPED_TRACE(j.what);
        auto a = textLine(72, 100, j.first, 0, 40), b = textLine(72, 114, j.second, 10, 40);
        KXDocxParagraphArray lines{
            KXDocxParagraph::initWithLineArray({a}, 0, 10, 4, kx::Rect(72, 100, 468, 300), 0, pageRecord()),
            KXDocxParagraph::initWithLineArray({b}, 0, 10, 4, kx::Rect(72, 100, 468, 300), 0, pageRecord())};
        EXPECT_EQ(section.mergeParagraphs(lines)->paragraphText(), j.joined);
    }
}

TEST(KXDocxPageSection, SpacingCorrections) {
    // Line spacings written in twentieths of a point: the last one takes the rounding error back.
    KXDocxParagraphArray three;
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_shared<KXDocxParagraph>();
        p->setSpaceLine(12.34);
        three.push_back(p);
    }
    KXDocxPageSection section(pageRecord());
    section.fixErrorSpaceInParagraphs(three);
    EXPECT_FLOAT_EQ(three[0]->pProperty().spacing.line, 12.34f);
    EXPECT_NEAR(three[2]->pProperty().spacing.line, 12.31, 1e-4);

    struct Case {
        const char* what;
        double prevAfter, curBefore;  // measured gaps of two text paragraphs
        double wantAfter, wantBefore;
    };
    const Case cases[] = {{"a gap of 10 goes after the first", 6, 4, 10, 0}, {"a gap of 0.9 stays", 0.5, 0.4, 4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto first = KXDocxParagraph::initWithLineArray({textLine(72, 100, u"first", 0)});
        auto second = KXDocxParagraph::initWithLineArray({textLine(72, 120, u"second", 10)});
        first->setYAfter(c.prevAfter);
        second->setYBefore(c.curBefore);
        first->setSpaceLineAfter(4);
        second->setSpaceLineBefore(3);
        KXDocxPageSection s(pageRecord());
        s.setParagraphGroupArray({{first, second}});
        auto columns = s.autoFitParagraphSpacing();
        EXPECT_NEAR(first->pProperty().spacing.after, c.wantAfter, 1e-4);
        EXPECT_NEAR(second->pProperty().spacing.before, c.wantBefore, 1e-4);
    }

    struct BlankCase {
        const char* what;
        double blankLine;
        size_t paragraphsLeft;
        double wantAfter, wantBlankLine;
    };
    const BlankCase blanks[] = {{"a 14-point blank is folded in", 14, 1, 16, 0},
                                {"a 30-point blank gives up the line's height", 30, 2, 12, 20}};
    for (const BlankCase& c : blanks) {
        SCOPED_TRACE(c.what);
        RunSample s;
        s.text = u"text";
        s.height = 12;
        s.yBase = 100;
        auto text = KXDocxParagraph::initWithLineArray({KXDocxRunTextLine::initWithRunTextArray({makeRun(s)})});
        text->setSpaceLineAfter(2);
        auto blank = KXDocxParagraph::BlankParagraph(c.blankLine, 0, 0, 0, 0, KXDocxUtilities::defaultRProperty(),
                                                     pageRecord(), 200, kx::Rect(72, 0, 468, 700))
                         .front();
        blank->setSpaceLine(c.blankLine);
        KXDocxPageSection s2(pageRecord());
        s2.setParagraphGroupArray({{text, blank}});
        auto columns = s2.autoFitParagraphSpacing();
        ASSERT_EQ(columns.size(), 1u);
        EXPECT_EQ(columns[0].size(), c.paragraphsLeft);
        EXPECT_NEAR(text->pProperty().spacing.after, c.wantAfter, 1e-4);
        if (c.paragraphsLeft == 2) {
            EXPECT_NEAR(blank->pProperty().spacing.line, c.wantBlankLine, 1e-4);
        }
    }
}

TEST(KXDocxPageSection, APageWithoutText) {
    auto section = KXDocxPageSection::BankPageSectionWithSectProperty(pageRecord());
    auto p = section->firstParagraph();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->contentFrame(), kx::Rect(72, 72, 1, 12));
    EXPECT_DOUBLE_EQ(section->footBlankHeight(), 792 - 144 - 12);
}

TEST(KXDocxPageSection, ABreakParagraphTakesThePropertiesOfTheParagraphItCloses) {
    // The break paragraph written after the last paragraph of the band.
    auto breakParagraph = [](const std::string& xml) {
        const size_t sect = xml.find("<w:sectPr>");
        const size_t begin = xml.rfind("<w:p>", sect);
        return xml.substr(begin, sect - begin);
    };
    auto section = band(1, false, false, false, true);
    auto last = section->lastParagraph();
    ASSERT_TRUE(last);
    KXDocx_PPr p = last->pProperty();
    p.spacing.before = 3;
    p.spacing.after = 7;
    p.ind.left = 18;
    p.jc = 2;
    last->setPProperty(p);
    const std::string closing = breakParagraph(written(*section));
    EXPECT_NE(closing.find("w:left=\"360\""), std::string::npos) << closing;
    EXPECT_NE(closing.find("<w:jc w:val=\"center\"/>"), std::string::npos) << closing;
    EXPECT_NE(closing.find("w:ascii=\"" + last->rProperty().rFonts.ascii + "\""), std::string::npos) << closing;
    EXPECT_NE(closing.find(kx::format("<w:sz w:val=\"%.0f\"/>", 2 * last->rProperty().sz)), std::string::npos) << closing;
    // But next to no height: the bands fill the page without it, and a line more at the foot of a
    // page spills onto another.
    EXPECT_NE(closing.find("<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"1\" w:lineRule=\"exact\"/>"),
              std::string::npos)
        << closing;

    // Without a paragraph to take them from, the document's default paragraph and run properties
    // at next to no height, and the section's own record: a record of zeros is a page of no size,
    // which a word processor drops with all it holds.
    auto empty = band(1, false, false, false, true);
    empty->setParagraphGroupArray({{}});
    const std::string emptyXml = written(*empty);
    const std::string none = breakParagraph(emptyXml);
    EXPECT_NE(none.find("<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"1\" w:lineRule=\"exact\"/>"),
              std::string::npos)
        << none;
    EXPECT_NE(none.find(kx::format("<w:sz w:val=\"%.0f\"/>", 2 * KXDocxUtilities::defaultRProperty().sz)),
              std::string::npos)
        << none;
    EXPECT_NE(emptyXml.find("<w:pgSz w:w=\"12240\" w:h=\"15840\"/>"), std::string::npos) << emptyXml;
    EXPECT_NE(emptyXml.find("<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\""),
              std::string::npos)
        << emptyXml;
}

// Two tables written one right after the other are kept apart by an empty paragraph of a point,
// and the flow the page is fitted with counts that point as it is written: where no space above the
// second table gives it (the table set right under the first), the flow is a point higher, and a
// page full to its foot keeps its text on it. (Counted nowhere, the point came on top of a page
// fitted to its body, and its last line went onto a page of its own.) With a band above that ends
// with a table, the table the band begins with is parted from it too.
TEST(KXDocxPageSection, TheParagraphThatPartsTwoTablesIsCountedAsWritten) {
    using kx::tabletest::Grid;
    struct Case {
        const char* what;
        size_t tables;
        bool followsTable;
        double above;  // the space above each table but the first
        double parting;  // what the paragraphs add to the flow
    };
    const Case cases[] = {
        {"one table", 1, false, 0, 0},
        {"two tables, nothing above the second", 2, false, 0, 1},
        {"two tables, a tenth of a point above the second", 2, false, 0.1, 0.9},
        {"two tables, two points above the second", 2, false, 2, 0},
        {"one table after the band above's", 1, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kx::tabletest::MemoryDocument document;
        document.writer->setLineBreak("");
        document.writer->setIndentation("");
        std::uint64_t scan = 0;
        KXDocxRunPathArray paths;
        for (size_t t = 0; t < c.tables; ++t) {
            Grid grid;
            grid.x = 72;
            grid.y = 100 + 200.0 * static_cast<double>(t);
            grid.widths = {80, 120};
            grid.heights = {20, 20};
            const KXDocxRunPathArray rules = kx::tabletest::gridRuns(grid, scan);
            paths.insert(paths.end(), rules.begin(), rules.end());
        }
        auto page = kx::tabletest::pageWith(document, paths, {});
        page->convertPath2TableIfNeed();
        ASSERT_EQ(page->allTableArray().size(), c.tables);
        KXDocxWriterObjectArray column;
        double rows = 0;
        for (size_t t = 0; t < c.tables; ++t) {
            auto table = std::dynamic_pointer_cast<KXDocxTable>(page->allTableArray()[t]);
            ASSERT_TRUE(table);
            table->convertToXMLProperty();
            table->changeXMLPropertyTextWrappingToNone();
            if (t > 0) table->setTextWrappingToNoneMarginTop(c.above);
            rows += table->writtenHeight() + table->textWrappingToNoneMarginTop();
            column.push_back(table);
        }
        KXDocxPageSection section(pageRecord());
        section.setParagraphGroupArray({column});
        section.setFollowsTable(c.followsTable);
        section.prepareWriting();
        const double flow = section.writtenFlowHeight(nullptr, nullptr);
        EXPECT_NEAR(flow, rows + c.parting, 1e-4);
        EXPECT_TRUE(section.endsWithTable());
        // What is written: the rows' heights and the paragraphs' lines, as counted.
        const std::string xml = wordFragment([&](XMLFileWriter& w) { section.writeWithXMLWriter(w); });
        double written = 0;
        const std::regex row("<w:trHeight w:val=\"(\\d+)\""), parting("<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"(\\d+)\"");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), row); it != std::sregex_iterator(); ++it)
            written += std::stod((*it)[1]) / 20;
        size_t partings = 0;
        for (size_t p = xml.find("<w:p>"); p != std::string::npos; p = xml.find("<w:p>", p + 1)) {
            // The paragraphs outside the tables.
            if (xml.rfind("<w:tbl>", p) != std::string::npos && xml.find("</w:tbl>", p) != std::string::npos &&
                xml.find("</w:tbl>", p) < xml.find("<w:tbl>", p))
                continue;
            std::smatch m;
            const std::string body = xml.substr(p, xml.find("</w:p>", p) - p);
            if (std::regex_search(body, m, parting)) written += std::stod(m[1]) / 20;
            ++partings;
        }
        EXPECT_EQ(partings, c.tables - 1 + (c.followsTable ? 1 : 0)) << xml;
        EXPECT_NEAR(written, flow, 0.05) << xml;
    }
}

// The first of two pages, nothing on it but a ruled table of two cells 20 pt wide at its top left
// corner, within a point or two of its top edge. The page's one paragraph (of a page without text)
// stands there too, at the top margin the table leaves: the table takes its place in the flow, or,
// a little taller than the paragraph's line, cannot and floats. Either way the table is written,
// and the break that closes the page carries the page's size and margins.
TEST(KXDocxPageSection, APageOfNothingButASmallTableAtItsTopKeepsTheTableAndItsSize) {
    struct Case {
        const char* what;
        double height;  // of the table
    };
    const Case cases[] = {
        {"10 pt high: in the flow, in the place of the page's only paragraph", 10},
        {"12 pt high: more than the paragraph can give, floating", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kx::tabletest::Grid grid;
        grid.x = 36;
        grid.y = 1;
        grid.widths = {10, 10};
        grid.heights = {c.height};
        std::uint64_t scan = 0;
        kx::tabletest::MemoryDocument document;
        KXDocxPage page(document.writer.get(), {612, 792}, true, false);
        page.allRunPathArray() = kx::tabletest::gridRuns(grid, scan);
        page.endWritePage(1);
        const std::string xml = document.finish();
        const std::vector<kx::tabletest::WrittenTable> tables = kx::tabletest::writtenTables(xml);
        ASSERT_EQ(tables.size(), 1u) << xml;
        EXPECT_EQ(tables.front().gridColumns, 2);
        const std::vector<std::string> breaks = breaksOf(xml);
        EXPECT_EQ(breaks, std::vector<std::string>{"break:cont:1"}) << xml;
        std::vector<std::string> sizes;
        const std::regex size("<w:pgSz [^>]*>");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), size); it != std::sregex_iterator(); ++it)
            sizes.push_back(it->str());
        EXPECT_EQ(sizes, std::vector<std::string>{"<w:pgSz w:w=\"12240\" w:h=\"15840\"/>"}) << xml;
    }
}

// A page of nothing but two small ruled tables side by side at its top, a word in each cell. The
// left one takes the place of the page's only paragraph in the flow; the right one, too low for
// that line and too high for the blank space below it, floats, and then no paragraph is left on
// the page to hold it. It is written all the same, with its words, floating where it stands: put
// into the flow right after the first table, a word processor joined the two into one table.
TEST(KXDocxPageSection, ASmallTableBesideOneThatTookThePagesOnlyParagraphIsWrittenWithItsWords) {
    using kx::tabletest::Grid;
    Grid left, right;
    left.x = 36;
    left.y = 1;
    left.widths = {10, 10};
    left.heights = {10};
    right.x = 300;
    right.y = 1;
    right.widths = {40, 40};
    right.heights = {12, 12};
    std::uint64_t scan = 0;
    KXDocxRunPathArray paths = kx::tabletest::gridRuns(left, scan);
    const KXDocxRunPathArray more = kx::tabletest::gridRuns(right, scan);
    paths.insert(paths.end(), more.begin(), more.end());
    KXDocxRunTextArray words;
    const char16_t* texts[2][2] = {{u"north", u"south"}, {u"east", u"west"}};
    for (size_t r = 0; r < 2; ++r)
        for (size_t c = 0; c < 2; ++c) {
            const kx::Rect cell = right.cell(r, c);
            words.push_back(kx::tabletest::textRun(texts[r][c], cell.origin.x + 3, cell.origin.y + 9, 24, scan++));
        }
    kx::tabletest::MemoryDocument document;
    auto page = kx::tabletest::pageWith(document, paths, words);
    page->endWritePage(1);
    const std::string xml = document.finish();
    const std::vector<kx::tabletest::WrittenTable> tables = kx::tabletest::writtenTables(xml);
    ASSERT_EQ(tables.size(), 2u) << xml;
    EXPECT_EQ(tables[0].gridColumns, 2);
    ASSERT_EQ(tables[1].rows.size(), 2u) << xml;
    EXPECT_TRUE(tables[1].inTextBox) << xml;
    std::vector<std::string> cells;
    for (const auto& row : tables[1].rows)
        for (const auto& cell : row) cells.push_back(cell.text);
    EXPECT_EQ(cells, (std::vector<std::string>{"north", "south", "east", "west"})) << xml;
    EXPECT_EQ(breaksOf(xml), std::vector<std::string>{"body:cont:1"}) << xml;
}

// Lines laid out as paragraphs whose spacing reproduces where they stand: a line's space after is
// the gap below it up to twice its height, and a larger gap leaves blank paragraphs for the rest,
// placed where that rest lies.
TEST(KXDocxPageSection, LinesBecomeParagraphsSpacedAsTheyStand) {
    struct Case {
        const char* what;
        double gap;  // below the first line (10 high, 5 below the band's top)
        double after, blank;
    };
    const Case cases[] = {{"a gap of 40: 20 after the line, 20 of blank paragraphs", 40, 20, 20},
                          {"a gap of 25 (25 - 8 is not above 20): all of it after the line", 25, 25, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocxPageSection section(pageRecord());
        section.setSectionFrame(kx::Rect(72, 200, 468, 200));
        section.setColumGroupFrame(kx::Rect(72, 205, 468, 20 + c.gap));
        section.setColumGroupArray({{textLine(72, 205, u"first line of text", 0, 300),
                                     textLine(72, 215 + c.gap, u"second line of text", 10, 300)}});
        ASSERT_EQ(section.paragraphGroupArray().size(), 1u);
        const auto& column = section.paragraphGroupArray()[0];
        auto first = std::dynamic_pointer_cast<KXDocxParagraph>(column.front());
        ASSERT_TRUE(first);
        EXPECT_DOUBLE_EQ(first->yBefore(), 5) << "the band's top is pulled up to the line";
        EXPECT_DOUBLE_EQ(first->yAfter(), c.after);
        double blank = 0;
        for (size_t i = 1; i < column.size(); ++i) {
            auto p = std::dynamic_pointer_cast<KXDocxParagraph>(column[i]);
            ASSERT_TRUE(p);
            if (!p->isParagraphBlankText()) break;  // the second line
            if (i == 1) { EXPECT_DOUBLE_EQ(p->contentFrame().origin.y, 5 + 205 + 10 + c.after); }
            blank += p->pProperty().spacing.line;
        }
        EXPECT_NEAR(blank, c.blank, 1e-4);
    }
}

// A column that starts lower than the band, its first two lines set so close that their boxes
// overlap: the two share the height of their boxes by their baselines, and the lines below keep
// their places.
TEST(KXDocxPageSection, CloseSetLinesAtTheTopOfALowerColumnKeepTheirHeight) {
    KXDocxPageSection section(pageRecord());
    section.setSectionFrame(kx::Rect(72, 100, 468, 300));
    section.setColumGroupFrame(kx::Rect(72, 100, 468, 250));
    KXDocxRunTextLineArray left, right;
    for (int i = 0; i < 10; ++i) left.push_back(textLine(72, 100 + 14.0 * i, u"left column line", i, 200));
    right.push_back(textLine(322, 220, u"two lines set", 20, 200));
    right.push_back(textLine(322, 228, u"close together", 21, 200));  // 2 into the box above
    right.push_back(textLine(322, 250, u"and a line below", 22, 200));
    section.setColumGroupArray({left, right});
    ASSERT_EQ(section.paragraphGroupArray().size(), 2u);
    const auto& column = section.paragraphGroupArray()[1];
    ASSERT_GE(column.size(), 3u);
    double y = section.columGroupFrame().origin.y;
    std::vector<double> heights;
    for (size_t i = 0; i < 2; ++i) {
        auto p = std::dynamic_pointer_cast<KXDocxParagraph>(column[i]);
        ASSERT_TRUE(p);
        heights.push_back(p->yHeight());
        y += p->yBefore() + p->yHeight() + p->yAfter();
    }
    EXPECT_GT(heights[1], 5) << "the second line keeps most of its 10-point box";
    EXPECT_NEAR(y, 250, 1.0) << "the line below starts where it stands";
}

// A band's paragraphs as written add up to the band's height, where its lines' boxes reach into
// the next line or past the band's end. The written space after is never below 0 and a line of
// text never lower than 5 points: laid out as more or less than that, each such line set every
// line below it lower on the word processor's page, and the page's last lines onto a page of
// their own.
TEST(KXDocxPageSection, WrittenSpacingAddsUpToTheBandWhereLinesReachIntoEachOther) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> lines;  // top and height of each line, the first at 100
        double band;                                   // the band's height, from 100
        float type = 0;                                // the size of the lines' type, else their height
        bool typeKept = true;                          // every line's text written at its type's size
        double written = 0;                            // the height written, where it is not the band's
    };
    const Case cases[] = {
        {"lines whose boxes overlap by less than a point, too little to share their height", {{100, 10}, {109.6, 10}, {119.2, 10}},
         29.2},
        {"a last line reaching 2 below the band, into the first line of the band below (a raised letter)",
         {{100, 10}, {112, 12}}, 22, 10},
        {"a 5-point line whose share of its box, with the line below reaching into it, is under 5", {{100, 5}, {102.5, 10}},
         12.5, 0, false},
        // Taken lower than nine tenths of its type, a line's text would be set smaller to fit it:
        // the line gives what it can and keeps its type, and the band comes out that much taller.
        {"a last line of 12-point type reaching 2 below the band", {{100, 10}, {112, 12}}, 22, 0, true, 22.81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocxPageSection section(pageRecord());
        KXDocxRunTextLineArray lines;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const auto [top, height] = c.lines[i];
            lines.push_back(kx::test::makeLine({{.text = u"a line of text", .x = 72, .width = 200,
                                                 .yBase = top + 0.8 * height, .height = height, .scan = i,
                                                 .sz = c.type > 0 ? c.type : static_cast<float>(height)}}));
        }
        const kx::Rect text = KXDocxRunTextLine::FrameOfLineArray(lines);
        section.setSectionFrame(kx::Rect(72, 100, 468, c.band));
        section.setColumGroupFrame(kx::Rect(72, text.minY(), 468, text.size.height));
        section.setColumGroupArray({lines});
        const std::string xml = written(section);
        const std::regex spacing("<w:spacing w:before=\"(\\d+)\" w:after=\"(\\d+)\" w:line=\"(\\d+)\" w:lineRule=\"exact\"/>");
        double twips = 0;
        int paragraphs = 0;
        for (auto m = std::sregex_iterator(xml.begin(), xml.end(), spacing); m != std::sregex_iterator(); ++m, ++paragraphs)
            twips += std::stod((*m)[1]) + std::stod((*m)[2]) + std::stod((*m)[3]);
        EXPECT_EQ(paragraphs, static_cast<int>(c.lines.size())) << xml;
        EXPECT_NEAR(twips / 20, c.written > 0 ? c.written : c.band, 0.05 * paragraphs) << xml;
        // Every line's text keeps the size of its type.
        const std::regex size("<w:r><w:rPr>(?:(?!</w:rPr>).)*<w:sz w:val=\"(\\d+)\"/>");
        size_t i = 0;
        for (auto m = std::sregex_iterator(xml.begin(), xml.end(), size); m != std::sregex_iterator(); ++m, ++i)
            if (c.typeKept && i < c.lines.size()) {
                EXPECT_EQ(std::stod((*m)[1]) / 2, c.type > 0 ? c.type : c.lines[i].second) << xml;
            }
        EXPECT_EQ(i, c.lines.size()) << xml;
    }
}

// Rows whose pieces stand apart like the cells of a table (an item, then its price at the right
// edge) are not joined into a running paragraph: where the text is wider in the font the reader
// sets it in, a running paragraph would wrap each row's last cell onto the start of the next row.
TEST(KXDocxPageSection, RowsSetApartLikeCellsStayParagraphs) {
    struct Case {
        const char* what;
        double gap;  // between the item and its price
        size_t joined;
    };
    const Case cases[] = {{"an item and its price far apart", 200, 1},
                          {"words one blank apart", 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocxParagraphArray paragraphs;
        for (int i = 0; i < 3; ++i) {
            const double base = 108 + 14.0 * i;
            const double priceX = 472 - 30;
            const double itemWidth = priceX - c.gap - 72;
            auto line = kx::test::makeLine({{.text = u"Item of the season", .x = 72, .width = itemWidth, .yBase = base,
                                             .scan = 10u * i, .lineHeight = 11.5},
                                            {.text = u"$1.00", .x = priceX, .width = 30, .yBase = base,
                                             .scan = 10u * i + 1, .lineHeight = 11.5}});
            paragraphs.push_back(KXDocxParagraph::initWithLineArray({line}, 0, 10, 4, kx::Rect(72, 100, 468, 300), 0,
                                                                    pageRecord()));
        }
        KXDocxPageSection section(pageRecord());
        EXPECT_EQ(section.findMergeParagraphs(paragraphs).size(), c.joined);
    }
}

// The text frame stretched down by its last line's spacing when the band leaves room for it.
TEST(KXDocxPageSection, TheTextFrameTakesItsLastLinesSpacing) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> lines;  // top and height of each line
        double lineHeight;                             // Word's single line of the text
        double room;                                   // below the frame, in the band
        int vAlign;
        bool tableBelow;
        kx::Rect want;  // the frame after, from (72, 100, 468, text height)
    };
    const Case cases[] = {
        {"one 10-point line of a 12-point single line, 5 of room: 2 taller", {{100, 10}}, 12, 5, 0, false,
         kx::Rect(72, 100, 468, 12)},
        {"the same, vertically aligned: also 2 higher", {{100, 10}}, 12, 5, 1, false, kx::Rect(72, 98, 468, 14)},
        {"the same with no more room than it needs", {{100, 10}}, 12, 2, 0, false, kx::Rect(72, 100, 468, 10)},
        {"the same onto a table of the band: put back", {{100, 10}}, 12, 5, 0, true, kx::Rect(72, 100, 468, 10)},
        {"two lines 4 apart: the gap below the last one too", {{100, 10}, {114, 10}}, 11.5, 5, 0, false,
         kx::Rect(72, 100, 468, 28)},
        {"two lines of other heights: unchanged", {{100, 10}, {114, 13}}, 11.5, 5, 0, false,
         kx::Rect(72, 100, 468, 27)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocx_SectPr record = pageRecord();
        record.vAlign = c.vAlign;
        KXDocxPageSection section(record);
        KXDocxRunTextLineArray lines;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const auto [top, height] = c.lines[i];
            lines.push_back(kx::test::makeLine({{.text = u"text", .x = 72, .width = 200, .yBase = top + 0.8 * height,
                                                 .height = height, .scan = i, .lineHeight = c.lineHeight}}));
        }
        const kx::Rect text = KXDocxRunTextLine::FrameOfLineArray(lines);
        const kx::Rect frame(72, text.minY(), 468, text.size.height);
        // Laid out in a band that ends at the text, so that the layout leaves the frame as it is.
        section.setSectionFrame(frame);
        section.setColumGroupFrame(frame);
        section.setColumGroupArray({lines});
        ASSERT_EQ(section.columGroupFrame(), frame);

        section.setSectionFrame(kx::Rect(72, frame.minY(), 468, frame.size.height + c.room));
        if (c.tableBelow) {
            auto table = std::make_shared<KXDocxTable>();
            table->setBounds(kx::Rect(72, frame.maxY() + 1, 100, 3));
            section.addTable(table);
        }
        section.updateColumGroupFrame();
        EXPECT_EQ(section.columGroupFrame(), c.want);
    }
}

TEST(KXDocxPageSection, MovingUpTakesTheOuterSpacingOfEachColumn) {
    auto paragraph = [](float before, float after) {
        auto p = std::make_shared<KXDocxParagraph>();
        KXDocx_PPr pp = p->pProperty();
        pp.spacing.before = before;
        pp.spacing.after = after;
        p->setPProperty(pp);
        return p;
    };
    // Column one: 4 before its first paragraph and 3 after its last, 7 in all; column two: 6 and
    // 8, enough for 10.
    auto a1 = paragraph(4, 1), a2 = paragraph(2, 3), b1 = paragraph(6, 0), b2 = paragraph(0, 8);
    KXDocxPageSection section(pageRecord());
    section.setParagraphGroupArray({{a1, a2}, {b1, b2}});
    EXPECT_DOUBLE_EQ(section.moveUpParagraphIfNeed(10), 0) << "what the last column leaves over";
    EXPECT_FLOAT_EQ(a1->pProperty().spacing.before, 0);
    EXPECT_FLOAT_EQ(a2->pProperty().spacing.after, 0);
    EXPECT_FLOAT_EQ(a1->pProperty().spacing.after, 1) << "inner spacing is left alone";
    EXPECT_FLOAT_EQ(a2->pProperty().spacing.before, 2);
    EXPECT_FLOAT_EQ(b1->pProperty().spacing.before, 0);
    EXPECT_FLOAT_EQ(b2->pProperty().spacing.after, 4);

    // The last column short of space: what it cannot give is the answer.
    auto c1 = paragraph(2, 3);
    KXDocxPageSection one(pageRecord());
    one.setParagraphGroupArray({{c1}});
    EXPECT_DOUBLE_EQ(one.moveUpParagraphIfNeed(10), 5) << "one paragraph gives its space before, then its after";
    EXPECT_FLOAT_EQ(c1->pProperty().spacing.before, 0);
    EXPECT_FLOAT_EQ(c1->pProperty().spacing.after, 0);

    // A shift down moves nothing; a section without columns cannot move.
    auto d1 = paragraph(4, 4);
    KXDocxPageSection down(pageRecord());
    down.setParagraphGroupArray({{d1}});
    EXPECT_DOUBLE_EQ(down.moveUpParagraphIfNeed(-3), 0);
    EXPECT_FLOAT_EQ(d1->pProperty().spacing.before, 4);
    KXDocxPageSection none(pageRecord());
    EXPECT_DOUBLE_EQ(none.moveUpParagraphIfNeed(7), 7);
}

// The vertical alignment of a box's content, read from where its text stands between the box's
// top and bottom; the top band then starts a little above the text instead of at the box's top.
TEST(KXDocxPageSection, ABoxsContentIsAlignedAsItStands) {
    struct Case {
        const char* what;
        double above;  // the text's distance from the box's top (the box is 200 high, the text 59)
        bool columnMode;
        int want;
    };
    const Case cases[] = {{"centred: 70 above, 71 below", 70, false, 1},
                          {"40 lower than centred: bottom", 110, false, 2},
                          {"near the top", 2, false, 0},
                          {"in column mode the alignment is left as it was", 110, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocx_SectPr box = pageRecord();
        box.type = KXDocxPageSection::kInnerSectionType;
        box.pgMar = {100, 72, 792 - 300, 72, 0, 0, 0};  // the box: y from 100 to 300
        KXDocxRunTextArray runs;
        const double tops[] = {0, 16, 32, 49};  // four 10-high lines: 59 from the first top to the last bottom
        for (size_t i = 0; i < 4; ++i)
            runs.push_back(makeRun({.text = u"a line of the box", .x = 80, .width = 200,
                                    .yBase = 100 + c.above + tops[i] + 8, .scan = i, .lineHeight = 11.5}));
        auto sections = KXDocxPageSection::CreatePageSection(runs, box, c.columnMode);
        ASSERT_FALSE(sections.empty());
        const KXDocxPageSection& first = *sections.front();
        EXPECT_EQ(first.sectProperty().vAlign, c.want);
        const double textTop = 100 + c.above;
        if (c.want == 0) {
            EXPECT_DOUBLE_EQ(first.sectionFrame().minY(), 100);
        } else {
            EXPECT_LT(first.sectionFrame().minY(), textTop);
            EXPECT_GE(first.sectionFrame().minY(), textTop - 8);
        }
        EXPECT_DOUBLE_EQ(sections.back()->sectionFrame().maxY(), 300) << "the last band reaches the box's bottom";
    }
}

TEST(KXDocxPageSection, EveryParagraphOfEveryColumnAndTheVerticalAlignment) {
    KXDocxPageSection section;
    auto a = std::make_shared<KXDocxParagraph>(), b = std::make_shared<KXDocxParagraph>();
    auto withBreak = std::make_shared<KXDocxParagraph>(), c = std::make_shared<KXDocxParagraph>();
    KXDocx_SectPr record = pageRecord();
    withBreak->setSectProperty(record);  // a paragraph carrying a break is one too
    section.setParagraphGroupArray({{a, std::make_shared<KXDocxRun>(), b}, {}, {withBreak, c}});
    EXPECT_EQ(section.allParagraphs(), (std::vector<std::shared_ptr<KXDocxParagraph>>{a, b, withBreak, c}));
    EXPECT_TRUE(KXDocxPageSection().allParagraphs().empty());

    EXPECT_EQ(section.verticalAlignment(), 0);
    record.vAlign = 2;
    section.setSectProperty(record);
    EXPECT_EQ(section.verticalAlignment(), 2);
}

TEST(KXDocxPageSection, AScriptClusterIsTheLeadingLinesOfMuchSmallerHeights) {
    // A line `height` high whose top is at `top`.
    auto line = [](double top, double height, std::uint64_t scan) {
        RunSample s;
        s.text = u"x";
        s.x = 100 + 20.0 * scan;
        s.height = height;
        s.yBase = top + 0.8 * height;
        s.scan = scan;
        s.sz = static_cast<float>(height);
        return KXDocxRunTextLine::initWithRunTextArray({makeRun(s)});
    };
    struct Case {
        const char* what;
        double smallTop, smallHeight;
        bool cluster;
    };
    // The main line is 10 high from y 100 to 110.
    const Case cases[] = {
        {"6 high, overlapping by 3", 107, 6, true},
        {"6 high, 2 above its top", 98, 6, true},
        {"8 high is not less than 0.7 of 10", 107, 8, false},
        {"overlapping by exactly 1", 109, 6, false},
        {"below it", 111, 6, false},
    };
    const KXDocxPageSection section;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto main = line(100, 10, 0), small = line(c.smallTop, c.smallHeight, 1), after = line(140, 10, 2);
        const KXDocxRunTextLineArray found = section.extractScriptRunTextLine({main, small, after});
        if (!c.cluster) {
            EXPECT_TRUE(found.empty());
            EXPECT_EQ(small->runTextArray().front()->rProperty().scrpit, 0) << "left as it was";
            continue;
        }
        ASSERT_EQ(found, (KXDocxRunTextLineArray{main, small}));
        // Set up as a script of the main line: on its baseline.
        EXPECT_EQ(small->runTextArray().front()->rProperty().scrpit, c.smallTop + 6 * 0.8 < 108 ? 1 : 2);
        EXPECT_DOUBLE_EQ(small->runTextArray().front()->ctmInfo().yBase, main->yBaseLine());
    }
    auto one = line(100, 10, 0);
    EXPECT_TRUE(section.extractScriptRunTextLine({one}).empty());
    EXPECT_TRUE(section.extractScriptRunTextLine({}).empty());
}

TEST(KXDocxPageSection, AverageLeftAndLeftmostRightIndentsOfParagraphs) {
    // Paragraphs by their left and right indents; a missing one counts with none.
    auto paragraphs = [](std::initializer_list<std::pair<float, float>> indents, bool withMissing = false) {
        KXDocxParagraphArray out;
        for (const auto& [left, right] : indents) {
            auto p = std::make_shared<KXDocxParagraph>();
            KXDocx_PPr pPr = p->pProperty();
            pPr.ind.left = left;
            pPr.ind.right = right;
            p->setPProperty(pPr);
            out.push_back(p);
        }
        if (withMissing) out.push_back(nullptr);
        return out;
    };
    struct Case {
        const char* what;
        KXDocxParagraphArray paragraphs;
        double averageLeft, minRight;
    };
    const Case cases[] = {
        {"none", {}, 0, 0},
        {"one: its own", paragraphs({{18, 7.5f}}), 18, 7.5},
        // The first paragraph's left indent (a first line set in) is left out of the mean.
        {"a first line set in", paragraphs({{36, 0}, {12, 4}, {18, 2}}), 15, 4},
        {"a missing paragraph", paragraphs({{36, 3}, {12, 4}}, true), 6, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(KXDocxPageSection::Ind_AverageLeftOfParagraphs(c.paragraphs), c.averageLeft);
        EXPECT_DOUBLE_EQ(KXDocxPageSection::Ind_MinRightOfParagraphs(c.paragraphs), c.minRight);
    }
}

// A band of columns takes the height of its highest column, and of the lines in it that the word
// processor measures in its own font, only that column's can come out higher than reckoned. Counted
// column after column, the lines of a two-column page made it seem taller than its body by a twentieth
// of both columns together, and the page gave up the blank paragraphs that place its text, which
// then stood some twenty points above where it stands on the page.
TEST(KXDocxPageSection, ABandOfColumnsIsAsUnsureAsItsHighestColumn) {
    auto paragraph = [](double top, bool breaksColumn) {
        auto p = KXDocxParagraph::initWithLineArray({textLine(72, top, u"words the word processor measures", 0)});
        KXDocx_PPr pp = p->pProperty();
        pp.spacing.before = 0;
        pp.spacing.after = 0;
        pp.spacing.line = 12;
        pp.spacing.lineRule = "auto";
        p->setPProperty(pp);
        p->setBreakColumn(breaksColumn);
        return p;
    };
    struct Case {
        const char* what;
        std::vector<size_t> lines;  // the paragraphs of each column, each one line 12 high
    };
    const Case cases[] = {{"one column", {3}}, {"two columns alike", {3, 3}}, {"the second column higher", {2, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KXDocxWriterObjectArray> columns;
        size_t highest = 0;
        for (size_t n : c.lines) {
            KXDocxWriterObjectArray column;
            for (size_t i = 0; i < n; ++i)
                column.push_back(paragraph(100 + 12.0 * static_cast<double>(i), i == 0 && !columns.empty()));
            columns.push_back(std::move(column));
            highest = std::max(highest, n);
        }
        KXDocxPageSection section(pageRecord());
        section.setParagraphGroupArray(columns);
        section.prepareWriting();
        double unsure = 0;
        const double flow = section.writtenFlowHeight(&unsure, nullptr);
        EXPECT_NEAR(unsure, 12.0 * static_cast<double>(highest), 1e-6);
        EXPECT_LE(unsure, flow);
    }
}

// The polygon-edge list: nodes from the highest y down, left to right at one y; each edge a start
// and an end node; its line x = slope × y + intercept on the node of its upper end only.
TEST(KXDocxPageSection, PolygonEdgesAreListedFromTheTopWithTheirLineOnTheUpperEnd) {
    KXPolygonEdgeList list;
    // A triangle's three edges as pairs of points, then a lone point that is no edge.
    KXInsertPolygonEdges(list, {{0, 0}, {4, 8}, {4, 8}, {8, 0}, {8, 0}, {0, 0}, {9, 9}});
    EXPECT_EQ(list.nodesMade, 6u);
    struct Expected {
        kx::Point p1, p2;
        bool isStart, hasLine;
        double slope, intercept;
    } expected[] = {
        {{4, 8}, {0, 0}, false, true, 0.5, 0},   // the rising edge's upper end
        {{4, 8}, {8, 0}, true, true, -0.5, 8},   // the falling edge, from its upper end
        {{0, 0}, {4, 8}, true, false, 0, 0},
        {{0, 0}, {8, 0}, false, false, 0, 0},    // the level edge's end
        {{8, 0}, {4, 8}, false, false, 0, 0},    // the falling edge's lower end
        {{8, 0}, {0, 0}, true, true, 0, 8},      // the level edge: slope 0, the start's x
    };
    ASSERT_EQ(list.nodes.size(), std::size(expected));
    size_t i = 0;
    for (const KXPolygonEdgeNode& n : list.nodes) {
        const Expected& e = expected[i++];
        SCOPED_TRACE(i);
        EXPECT_EQ(n.p1, e.p1);
        EXPECT_EQ(n.p2, e.p2);
        EXPECT_EQ(n.isStart, e.isStart);
        EXPECT_EQ(n.hasLine, e.hasLine);
        EXPECT_DOUBLE_EQ(n.slope, e.slope);
        EXPECT_DOUBLE_EQ(n.intercept, e.intercept);
    }
    // The indexes name both ends in the point array.
    EXPECT_EQ(list.nodes.front().index1, 1);
    EXPECT_EQ(list.nodes.front().index2, 0);
}
