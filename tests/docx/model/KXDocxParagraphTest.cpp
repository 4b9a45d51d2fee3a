// Paragraphs from synthetic lines: how each gap between two runs is written, leaders that become
// underlines, the spacing and line rule resolved from the lines' geometry, blank paragraphs, and
// the "w:p" each paragraph writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <regex>

#include "DocxModelFixtures.h"
#include "docx/model/KXDocxParagraph.h"
#include "docx/model/KXDocxRunTab.h"
#include "util/KXConverterUtilities.h"
#include "platform/Unicode.h"

using kx::test::makeLine;
using kx::test::makeRun;
using kx::test::RunSample;
using kx::test::wordFragment;

namespace {

// The runs of the write groups: text runs by their text, tab runs as "<tab>", groups split by "/".
std::u16string groupsOf(const KXDocxParagraph& p) {
    std::u16string out;
    for (const auto& group : p.writeRunGroupArray()) {
        if (!out.empty()) out.push_back(u'/');
        for (size_t i = 0; i < group.size(); ++i) {
            if (i) out.push_back(u',');
            if (auto text = std::dynamic_pointer_cast<KXDocxRunText>(group[i]))
                out += text->runText();
            else if (std::dynamic_pointer_cast<KXDocxRunTab>(group[i]))
                out += u"<tab>";
            else
                out += u"<other>";
        }
    }
    return out;
}

RunSample word(std::u16string text, double x, std::uint64_t scan, double width = 30) {
    RunSample s;
    s.text = std::move(text);
    s.x = x;
    s.width = width;
    s.scan = scan;
    s.showText = scan;
    return s;
}

std::string fonts(const std::string& name) {
    return "<w:rFonts w:ascii=\"" + name + "\" w:hAnsi=\"" + name + "\" w:cs=\"" + name + "\" w:eastAsia=\"" + name +
           "\"/>";
}
std::string rPr(int halfPoints, const std::string& extra = "") {
    const std::string size = std::to_string(halfPoints);
    return "<w:rPr>" + fonts("Liberation Serif") + "<w:sz w:val=\"" + size + "\"/><w:szCs w:val=\"" + size +
           "\"/><w:color w:val=\"000000\"/>" + extra + "<w:noProof/></w:rPr>";
}
std::string run(const std::string& text, int halfPoints = 20, const std::string& extra = "") {
    return "<w:r>" + rPr(halfPoints, extra) + "<w:t>" + text + "</w:t></w:r>";
}
std::string pPr(const std::string& spacing, const std::string& ind, const std::string& jc, int markHalfPoints = 20,
                const std::string& tabs = "") {
    return "<w:pPr>" + tabs + "<w:spacing " + spacing + "/><w:ind " + ind + "/><w:jc w:val=\"" + jc + "\"/>" +
           rPr(markHalfPoints) + "</w:pPr>";
}

// The runs written after the paragraph's properties: their text and character spacing (twips).
struct WrittenRun {
    std::string text;
    int spacing;
    int scale = 100;  // horizontal scale in percent
};
std::vector<WrittenRun> writtenRuns(const std::string& xml) {
    std::vector<WrittenRun> runs;
    const std::string body = xml.substr(xml.find("</w:pPr>"));
    const std::regex run("<w:r>(.*?)</w:r>"), spacing("<w:spacing w:val=\"(-?[0-9]+)\"/>"),
        text("<w:t[^>]*>([^<]*)</w:t>"), scale("<w:w w:val=\"([0-9]+)\"/>");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), run); it != std::sregex_iterator(); ++it) {
        const std::string r = (*it)[1];
        std::smatch m;
        WrittenRun w{std::regex_search(r, m, text) ? m[1].str() : "", 0};
        if (std::regex_search(r, m, spacing)) w.spacing = std::stoi(m[1]);
        if (std::regex_search(r, m, scale)) w.scale = std::stoi(m[1]);
        runs.push_back(w);
    }
    return runs;
}

}  // namespace

TEST(KXDocxParagraph, EachGapBetweenTwoRunsIsWrittenOneWay) {
    struct Case {
        const char* what;
        RunSample left, right;
        bool twoLines;  // a second line "Next" follows
        std::u16string text, groups;
        double leftOutside, rightOutside;
    };
    RunSample hello = word(u"Hello", 100, 0);  // 100 .. 130, blanks 3 wide
    RunSample bold = word(u"World", 105, 1);
    bold.font = "Liberation Sans";
    RunSample merged = word(u"Hello ", 100, 0);
    RunSample wideBlank = hello;
    wideBlank.spaceWidth = 6;
    const Case cases[] = {
        {"0.5 apart: touching, half the gap each", hello, word(u"World", 130.5, 5), false, u"HelloWorld",
         u"Hello,World", 0.25, 0.25},
        {"10 apart in one line: a tab", hello, word(u"World", 140, 1), false, u"Hello\tWorld", u"Hello,<tab>,World",
         0, 0},
        {"10 apart in a paragraph of two lines: a blank", hello, word(u"World", 140, 1), true, u"Hello WorldNext",
         u"Hello ,World/Next", 7, 0},
        {"3 apart after a blank: joined", word(u"Hello ", 100, 0), word(u"World", 133, 1), false, u"Hello World",
         u"Hello ,World", 3, 0},
        {"3 apart without blanks: a blank", hello, word(u"World", 133, 1), false, u"Hello World", u"Hello ,World", 0,
         0},
        {"one character a tenth of its size before the next: joined", word(u"H", 100, 0, 6), word(u"World", 107, 1),
         false, u"HWorld", u"H,World", 1, 0},
        // Past a tenth of the size the gap parts two words: a blank (3 wide), the rest of the gap
        // taken back as spacing.
        {"one character 1.2 before the next word: a blank", word(u"H", 100, 0, 6), word(u"World", 107.2, 1), false,
         u"H World", u"H ,World", 1.2 - 3, 0},
        {"1.5 apart, under a third of a wide blank (6): a blank", wideBlank, word(u"World", 131.5, 1), false,
         u"Hello World", u"Hello ,World", 1.5 - 6, 0},
        {"one character 1.2 before another (letters set apart): joined", word(u"H", 100, 0, 6),
         word(u"W", 107.2, 1, 6), false, u"HW", u"H,W", 1.2, 0},
        {"lying over the left run, same format: one run", hello, word(u"World", 105, 1), false, u"HelloWorld",
         u"HelloWorld", 0, 0},
        {"lying over the left run, other format: the right run steps back", hello, bold, false, u"HelloWorld",
         u"Hello,World", 0, -25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto left = makeRun(c.left), right = makeRun(c.right);
        KXDocxRunTextLineArray lines{KXDocxRunTextLine::initWithRunTextArray({left, right})};
        if (c.twoLines) lines.push_back(makeLine({word(u"Next", 100, 2)}));
        auto paragraph = KXDocxParagraph::initWithLineArray(lines);
        EXPECT_EQ(paragraph->paragraphText(), c.text);
        EXPECT_EQ(groupsOf(*paragraph), c.groups);
        EXPECT_NEAR(left->outsideSpacing(), c.leftOutside, 1e-9);
        EXPECT_NEAR(right->outsideSpacing(), c.rightOutside, 1e-9);
    }

    // A tab run stands at the right run's left edge with the gap's width.
    auto paragraph = KXDocxParagraph::initWithLineArray({makeLine({hello, word(u"World", 140, 1)})});
    auto tab = std::dynamic_pointer_cast<KXDocxRunTab>(paragraph->writeRunGroupArray()[0][1]);
    ASSERT_TRUE(tab);
    EXPECT_DOUBLE_EQ(tab->tabPostion(), 140);
    EXPECT_DOUBLE_EQ(tab->tabWidth(), 10);

    // A run made of several pieces gives its trailing blank to a run of its own.
    auto piece = makeRun(merged);
    piece->setPdfScanLength(2);
    auto line = KXDocxRunTextLine::initWithRunTextArray({piece, makeRun(word(u"World", 140, 2))});
    auto split = KXDocxParagraph::initWithLineArray({line, makeLine({word(u"Next", 100, 3)})});
    EXPECT_EQ(groupsOf(*split), u"Hello, ,World/Next");
    EXPECT_EQ(line->runTextArray().size(), 3u) << "the blank run joins its line";
    auto blank = std::dynamic_pointer_cast<KXDocxRunText>(split->writeRunGroupArray()[0][1]);
    EXPECT_DOUBLE_EQ(blank->outsideSpacing(), 10);

}

TEST(KXDocxParagraph, LeadersThatCrossTextBecomeItsUnderline) {
    struct Case {
        const char* what;
        std::u16string leader;
        double leaderX;
        int underline;  // 0: nothing changes
        std::string written;
    };
    const Case cases[] = {
        {"underscores: single", u"__________", 100, 1, "single"},
        {"dots: dotted", u"..........", 100, 4, "dotted"},
        {"equals signs: double", u"==========", 100, 2, "double"},
        {"dot and underscore: dash", u"._._._._._", 100, 6, "dash"},
        {"a leader beside the text: nothing", u"__________", 200, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto name = makeRun(word(u"Name", 100, 0, 30));
        auto leader = makeRun(word(c.leader, c.leaderX, 1, 60));
        KXDocxParagraph paragraph;
        paragraph.setWriteRunGroupArray({{name, leader}});
        paragraph.fixOutsideSpacingError();
        EXPECT_EQ(name->rProperty().u, c.underline);
        EXPECT_EQ(leader->runText(), c.underline ? u" " : c.leader);
        EXPECT_LE(name->outsideSpacing(), 0);
        if (c.underline) {
            std::string xml = wordFragment([&](XMLFileWriter& w) { name->writeWithXMLWriter(w); });
            EXPECT_NE(xml.find("<w:u w:val=\"" + c.written + "\" w:color=\"000000\"/>"), std::string::npos) << xml;
        }
    }
}

TEST(KXDocxParagraph, SpacingAndLineRuleFromTheLines) {
    struct LineSpec {
        double top, height, lineHeight, blankTop;
    };
    struct Case {
        const char* what;
        std::vector<LineSpec> lines;
        double yBefore, yHeight, yAfter;
        double before, after, line;
        const char* rule;
    };
    const Case cases[] = {
        {"one line with no room: one exact point", {{100, 10, 0, 0}}, 2, 0.5, 0, 0, 0, 1, "exact"},
        {"one line that fits Word's line after its blank top", {{100, 12, 14, 2}}, 6, 12, 3, 4, 3, 14, "auto"},
        {"the same with no room above for the blank top", {{100, 12, 14, 2}}, 1, 12, 3, 1, 3, 12, "exact"},
        {"one line of an unknown font: its glyph height", {{100, 10, 0, 0}}, 6, 12, 3, 6, 5, 10, "exact"},
        {"three lines 14 apart, Word's line 12: the floor rule",
         {{100, 14, 12, 0}, {114, 14, 12, 0}, {128, 14, 12, 0}}, 5, 42, 0, 5, 0, 14, "auto"},
        {"three lines 14 apart, Word's line 14: whole lines",
         {{100, 14, 14, 0}, {114, 14, 14, 0}, {128, 14, 14, 0}}, 5, 42, 0, 5, 0, 14, "auto"},
        {"three lines 14 apart of an unknown font", {{100, 14, 0, 0}, {114, 14, 0, 0}, {128, 14, 0, 0}}, 5, 42, 2, 5,
         2, 14, "exact"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocxRunTextLineArray lines;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const LineSpec& l = c.lines[i];
            RunSample s = word(u"word", 100, i);
            s.height = l.height;
            s.yBase = l.top + 0.8 * l.height;
            s.lineHeight = l.lineHeight;
            auto r = makeRun(s);
            r->setWordSingleLineBlankTop(l.blankTop);
            lines.push_back(KXDocxRunTextLine::initWithRunTextArray({r}));
        }
        auto p = KXDocxParagraph::initWithLineArray(lines, c.yBefore, c.yHeight, c.yAfter, kx::Rect(72, 0, 468, 700), 0,
                                                    KXDocxUtilities::defaultSectPropertyHiden());
        const KXDocx_Spacing& s = p->pProperty().spacing;
        EXPECT_NEAR(s.before, c.before, 1e-4);
        EXPECT_NEAR(s.after, c.after, 1e-4);
        EXPECT_NEAR(s.line, c.line, 1e-4);
        EXPECT_EQ(s.lineRule, c.rule);
        EXPECT_NEAR(p->resolvedHeight(), c.line - 12, 1e-4) << "change from the default line of 12";
        if (c.lines.size() == 1) {
            EXPECT_FLOAT_EQ(p->pProperty().ind.left, 28);
        }
    }
}

TEST(KXDocxParagraph, LineSpacingEstimateCountsEveryPair) {
    KXDocxRunTextLineArray lines;
    for (double bottom : {10.0, 24.0, 44.0}) {
        RunSample s = word(u"w", 100, lines.size());
        s.yBase = bottom - 2;
        lines.push_back(makeLine({s}));
    }
    KXDocxParagraph p;
    p.setLineArray(lines);
    EXPECT_DOUBLE_EQ(p.averageSpacingLineWithRunTextLines(), 17);
}

TEST(KXDocxParagraph, BlankParagraphsFillASpace) {
    struct Case {
        const char* what;
        double b;
        float sz;
        std::vector<double> lines;
    };
    const Case cases[] = {
        {"30 points of 10-point lines", 30, 10, {10, 10, 10}},
        {"15 points: one paragraph of 15", 15, 10, {15}},
        {"35 points: the last one takes the rest", 35, 10, {10, 10, 15}},
        {"no size and no line: 12-point lines", 30, 0, {12, 18}},
        {"a space that is no number: one paragraph", NAN, 10, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocx_RPr r = KXDocxUtilities::defaultRProperty();
        r.sz = c.sz;
        auto paragraphs = KXDocxParagraph::BlankParagraph(c.b, 0, 5, 0, 0, r, KXDocxUtilities::defaultSectPropertyHiden(),
                                                          200, kx::Rect(72, 0, 468, 700));
        ASSERT_EQ(paragraphs.size(), c.lines.size());
        double y = 200;
        for (size_t i = 0; i < paragraphs.size(); ++i) {
            EXPECT_NEAR(paragraphs[i]->pProperty().spacing.line, c.lines[i], 1e-4);
            EXPECT_EQ(paragraphs[i]->pProperty().spacing.lineRule, "exact");
            EXPECT_DOUBLE_EQ(paragraphs[i]->contentFrame().origin.x, 77);
            EXPECT_NEAR(paragraphs[i]->contentFrame().origin.y, y, 1e-4);
            y += paragraphs[i]->pProperty().spacing.line;
        }
    }
    KXDocx_RPr r = KXDocxUtilities::defaultRProperty();
    EXPECT_LE(KXDocxParagraph::BlankParagraph(1e12, 0, 0, 0, 0, r, KXDocxUtilities::defaultSectPropertyHiden(), 0,
                                              kx::Rect())
                  .size(),
              2000u)
        << "a malformed height does not make millions of paragraphs";
}

TEST(KXDocxParagraph, IgnorableParagraphsAndTheLastTextRun) {
    KXDocx_RPr r = KXDocxUtilities::defaultRProperty();
    auto blank = KXDocxParagraph::BlankParagraph(1, 0, 0, 0, 0, r, KXDocxUtilities::defaultSectPropertyHiden(), 0,
                                                 kx::Rect())
                     .front();
    EXPECT_TRUE(blank->isCanIgnore());
    blank->insertRunPictArray({std::make_shared<KXDocxRun>()});
    EXPECT_FALSE(blank->isCanIgnore()) << "a picture is kept";
    EXPECT_FALSE(blank->lastRunText()) << "a group of pictures only has no text run";

    auto text = KXDocxParagraph::initWithLineArray({makeLine({word(u"a", 100, 0), word(u"b", 200, 1)})});
    EXPECT_FALSE(text->isCanIgnore());
    ASSERT_TRUE(text->lastRunText());
    EXPECT_EQ(text->lastRunText()->runText(), u"b");
}

TEST(KXDocxParagraph, TheFirstWordOfARunWithoutTextHasNoShareOfItsSpacing) {
    auto empty = makeRun(word(u"", 100, 0));
    empty->setInsideSpacing(4);
    auto line = KXDocxRunTextLine::initWithRunTextArray({empty, makeRun(word(u"word", 200, 5))});
    auto p = KXDocxParagraph::initWithLineArray({line});
    EXPECT_TRUE(std::isfinite(p->firstWordWidth()));
    EXPECT_EQ(p->firstWord(), u"word");
}

// The first word is the first piece the whole first line cuts into, also where a line cut into
// characters holds a character that takes in a space (a prefixed sign before it, a mark after it).
TEST(KXDocxParagraph, TheFirstWordIsTheFirstPieceOfTheWholeLine) {
    for (const std::u16string& text : {std::u16string(u"word and more"), std::u16string(u"\u0600 \u0301x"),
                                      std::u16string(u"\u4e2d \u6587"), std::u16string(u"  lead")}) {
        auto p = KXDocxParagraph::initWithLineArray({makeLine({word(text, 100, 0)})});
        const std::vector<std::u16string> pieces = KXConverterUtilities::ComponentsSeparatedByWords(text);
        ASSERT_FALSE(pieces.empty());
        EXPECT_EQ(p->firstWord(), pieces.front()) << kx::utf16ToUtf8(text);
    }
}

TEST(KXDocxParagraph, WritesOneParagraph) {
    // One line "Hello" 100 .. 130, 10 high; its column starts at 72: indent 28 (560 twips); 6
    // before, 10 exact, 4 after.
    const std::string spacing = "w:before=\"120\" w:after=\"80\" w:line=\"200\" w:lineRule=\"exact\"";
    const std::string indent = "w:firstLine=\"0\" w:left=\"560\" w:right=\"0\"";
    struct Case {
        const char* what;
        std::vector<std::vector<RunSample>> lines;
        int jc;
        kx::Rect column;
        bool breakColumn;
        std::string want;
    };
    const kx::Rect column(72, 0, 468, 700);
    const RunSample hello = word(u"Hello", 100, 0);
    const Case cases[] = {
        {"left", {{hello}}, 0, column, false, "<w:p>" + pPr(spacing, indent, "left") + run("Hello") + "</w:p>"},
        {"right-aligned, 20.6 before the column's edge: right indent 19", {{hello}}, 1, kx::Rect(72, 0, 78.6, 700), false,
         "<w:p>" + pPr(spacing, "w:firstLine=\"0\" w:left=\"0\" w:right=\"380\"", "right") + run("Hello") + "</w:p>"},
        // Centred between the indents: the right one gives back what the left one takes, or the
        // line stood half its offset from its place.
        {"centred 7.5 right of the column's centre: indents 7 and -7", {{hello}}, 2, kx::Rect(72, 0, 71, 700), false,
         "<w:p>" + pPr(spacing, "w:firstLine=\"0\" w:left=\"140\" w:right=\"-140\"", "center") + run("Hello") +
             "</w:p>"},
        {"centred 23 left of the column's centre: indents -23 and 23", {{hello}}, 2, kx::Rect(72, 0, 132, 700), false,
         "<w:p>" + pPr(spacing, "w:firstLine=\"0\" w:left=\"-460\" w:right=\"460\"", "center") + run("Hello") +
             "</w:p>"},
        {"one justified line is written left-aligned", {{hello}}, 3, column, false,
         "<w:p>" + pPr(spacing, indent, "left") + run("Hello") + "</w:p>"},
        {"a tab: left-aligned with its stop", {{hello, word(u"World", 140, 1)}}, 2, column, false,
         "<w:p>" +
             pPr(spacing, indent, "left", 20, "<w:tabs><w:tab w:val=\"left\" w:pos=\"1360\"/></w:tabs>") +
             run("Hello") + "<w:r>" + rPr(20) + "<w:tab/></w:r>" + run("World") + "</w:p>"},
        {"a column break comes first", {{hello}}, 0, column, true,
         "<w:p>" + pPr(spacing, indent, "left") + "<w:r><w:rPr/><w:br w:type=\"column\"/></w:r>" + run("Hello") +
             "</w:p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocxRunTextLineArray lines;
        for (const auto& samples : c.lines) {
            KXDocxRunTextArray runs;
            for (const RunSample& s : samples) runs.push_back(makeRun(s));
            lines.push_back(KXDocxRunTextLine::initWithRunTextArray(runs));
        }
        auto p = KXDocxParagraph::initWithLineArray(lines, 6, 10, 4, c.column, c.jc,
                                                    KXDocxUtilities::defaultSectPropertyHiden());
        p->setBreakColumn(c.breakColumn);
        EXPECT_EQ(wordFragment([&](XMLFileWriter& w) { p->writeWithXMLWriter(w); }), c.want);
    }
}

// A line written on one baseline raises each run that stands off it at its own type (w:position).
// A caption in smaller type a row above the label it shares the line with keeps its place even
// where it holds more text than the label: written on the label's baseline, a form's "For calendar
// year…" dropped onto the rule of the box below it. Text of the body lowered under a margin note
// in larger type stands on the line: the line is laid out on the body's baseline.
TEST(KXDocxParagraph, ALineRaisesTheRunsSetAboveItsBaselineAtTheirOwnType) {
    struct Case {
        const char* what;
        RunSample label, text;
        std::string raise;  // the text's w:position, none when empty
    };
    RunSample label = word(u"Internal Revenue Service", 36, 0);
    label.width = 77, label.sz = 6.9f, label.height = 6.9, label.yBase = 94.1;
    RunSample caption = word(u"For calendar year 2022, or tax year", 230, 1);
    caption.width = 90, caption.sz = 5.9f, caption.height = 5.9, caption.yBase = 90;
    RunSample note = word(u"29,2", 36, 0);
    note.width = 20, note.sz = 12.5f, note.height = 12.5, note.yBase = 100;
    RunSample body = word(u"a line of the body beside the note", 70, 1);
    body.width = 150, body.sz = 9.5f, body.height = 9.5, body.yBase = 106;
    const Case cases[] = {{"a form's caption a row above its label", label, caption, "8"},
                          {"the body's line beside a margin note", note, body, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto line = KXDocxRunTextLine::initWithRunTextArray({makeRun(c.label), makeRun(c.text)});
        auto p = KXDocxParagraph::initWithLineArray({line}, 0, 12, 0, kx::Rect(36, 0, 540, 700), 0,
                                                    KXDocxUtilities::defaultSectPropertyHiden());
        const std::string xml = wordFragment([&](XMLFileWriter& w) { p->writeWithXMLWriter(w); });
        const std::string text = kx::utf16ToUtf8(c.text.text.substr(0, 3));
        const size_t at = xml.find("<w:t>" + text);
        ASSERT_NE(at, std::string::npos) << xml;
        const std::string run = xml.substr(xml.rfind("<w:r>", at), at - xml.rfind("<w:r>", at));
        if (c.raise.empty())
            EXPECT_EQ(run.find("w:position"), std::string::npos) << run;
        else
            EXPECT_NE(run.find("<w:position w:val=\"" + c.raise + "\"/>"), std::string::npos) << run;
    }
}

TEST(KXDocxParagraph, TheParagraphMarkTakesThePropertiesAndSpacingOfItsLastRun) {
    // "Hello" condensed by a point: the run spreads it over its characters (5 twips each of the
    // four that are drawn condensed), the mark after it takes the run's whole spacing.
    auto hello = makeRun(word(u"Hello", 100, 0));
    hello->setInsideSpacing(-1);
    auto p = KXDocxParagraph::initWithLineArray({KXDocxRunTextLine::initWithRunTextArray({hello})}, 6, 10, 4,
                                                kx::Rect(72, 0, 468, 700), 0, KXDocxUtilities::defaultSectPropertyHiden());
    const std::string xml = wordFragment([&](XMLFileWriter& w) { p->writeWithXMLWriter(w); });
    EXPECT_NE(xml.find(rPr(20, "<w:spacing w:val=\"-20\"/>") + "</w:pPr>"), std::string::npos) << xml;
    EXPECT_NE(xml.find(run("Hello", 20, "<w:spacing w:val=\"-5\"/>")), std::string::npos) << xml;
}

TEST(KXDocxParagraph, EachTextRunIsWrittenAsARunOfItsOwn) {
    // "Hello" 100 .. 130 and a run after it that the line does not fuse with it (not next in the
    // content stream); the gap between touching runs is shared out as spacing over their
    // characters. The runs after the paragraph's properties are compared.
    const std::string spaced1 = "<w:spacing w:val=\"1\"/>";
    RunSample sans = word(u"World", 130, 5);
    sans.font = "Liberation Sans";
    auto sansRun = [&](const std::string& text) {
        return "<w:r><w:rPr>" + fonts("Liberation Sans") +
               "<w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/><w:color w:val=\"000000\"/><w:noProof/></w:rPr><w:t>" +
               text + "</w:t></w:r>";
    };
    struct Case {
        const char* what;
        const char16_t* left;
        RunSample right;
        std::u16string groups;  // the runs the paragraph keeps
        std::string runs;       // and the runs written
    };
    const Case cases[] = {
        {"touching, the same format", u"Hello", word(u"World", 130, 5), u"Hello,World", run("Hello") + run("World")},
        {"touching, another font", u"Hello", sans, u"Hello,World", run("Hello") + sansRun("World")},
        {"half a point apart: a twip a character on both sides", u"Hello", word(u"World", 130.5, 5),
         u"Hello,World", run("Hello", 20, spaced1) + run("World", 20, spaced1)},
        {"half a point apart after two characters: 3 twips and 1", u"Hi", word(u"World", 130.5, 5),
         u"Hi,World", run("Hi", 20, "<w:spacing w:val=\"3\"/>") + run("World", 20, spaced1)},
        {"a tab between", u"Hello", word(u"World", 140, 5), u"Hello,<tab>,World",
         run("Hello") + "<w:r>" + rPr(20) + "<w:tab/></w:r>" + run("World")},
        {"blanks at the ends of the runs are kept", u"Hello ", word(u" World", 130, 5), u"Hello , World",
         "<w:r>" + rPr(20) + "<w:t xml:space=\"preserve\">Hello </w:t></w:r><w:r>" + rPr(20) +
             "<w:t xml:space=\"preserve\"> World</w:t></w:r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = KXDocxParagraph::initWithLineArray({makeLine({word(c.left, 100, 0), c.right})}, 0, 10, 0,
                                                    kx::Rect(72, 0, 468, 700), 0,
                                                    KXDocxUtilities::defaultSectPropertyHiden());
        EXPECT_EQ(groupsOf(*p), c.groups);
        const std::string xml = wordFragment([&](XMLFileWriter& w) { p->writeWithXMLWriter(w); });
        const size_t runs = xml.find("</w:pPr>");
        ASSERT_NE(runs, std::string::npos) << xml;
        EXPECT_EQ(xml.substr(runs + 8), c.runs + "</w:p>");
    }
}

TEST(KXDocxParagraph, ALineIsWrittenAtTheWidthItHasOnThePage) {
    // Spacing is written in whole twentieths of a point a character. What the runs of a line are
    // written with adds up to the spacing they have (within half a twentieth a character of one
    // run), each run counted as the reader that sets it wider does: LibreOffice spaces every
    // character of a run but its last, Word every one, so condensing counts on all but the last
    // and widening on all. No run of one character is written narrower than its own width. No
    // character is condensed by a sixth of its size or more, which LibreOffice does not apply:
    // past that, the glyphs are scaled narrower.
    struct Case {
        const char* what;
        std::function<KXDocxRunTextArray()> runs;
        double spacing;  // points, all runs together
        double within;   // twips
        float sz = 10;
    };
    // Ten characters at 6 pt (LibreOffice condenses a character by 1 pt at most) that the reader's
    // face sets 50 wide, in a place `place` wide.
    auto tenAtSixPoints = [](const char16_t* text, double x, std::uint64_t scan, double place) {
        RunSample s = word(text, x, scan, place);
        s.sz = 6;
        auto run = makeRun(s);
        run->setTextWidth(50);
        run->setInsideSpacing(place - 50);
        return run;
    };
    const Case cases[] = {
        {"five touching words whose spacing each rounds up: the rounding is carried on",
         [] {
             KXDocxRunTextArray runs;
             for (std::uint64_t i = 0; i < 5; ++i) {
                 // 0.5367 a character: 10.73 twips, each rounded to 11 on its own.
                 auto run = makeRun(word(u"abcdefghij", 100 + 50.0 * static_cast<double>(i), 2 * i, 50));
                 run->setInsideSpacing(5.367);
                 runs.push_back(run);
             }
             return runs;
         },
         5 * 5.367, 5},
        {"a word joined from pieces 2 before the next, its blank 3 wide: the word is narrowed instead",
         [] {
             auto hello = makeRun(word(u"Hello", 100, 0));
             hello->setPdfScanLength(2);
             return KXDocxRunTextArray{hello, makeRun(word(u"World", 132, 2))};
         },
         -1, 2.5},
        {"a word in a face set twice as wide as its place: scaled narrower, condensed within the limit",
         [&] { return KXDocxRunTextArray{tenAtSixPoints(u"abcdefghij", 100, 0, 25)}; }, -25, 10, 6},
        {"two such words, the second over the end of the first",
         [&] {
             return KXDocxRunTextArray{tenAtSixPoints(u"abcdefghij", 100, 0, 25),
                                       tenAtSixPoints(u"klmnopqrst", 120, 1, 25)};
         },
         -25 - 5 - 25, 20, 6},
        {"a mark in another face drawn over the end of a word: the word is not condensed to end where the "
         "mark begins, the mark takes no width of its own",
         [] {
             RunSample mark = word(u"x", 130, 1, 5);
             mark.font = "Liberation Sans";
             return KXDocxRunTextArray{makeRun(word(u"abcdefghij", 100, 0, 50)), makeRun(mark)};
         },
         -5, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KXDocxRunTextArray runs = c.runs();
        auto p = KXDocxParagraph::initWithLineArray({KXDocxRunTextLine::initWithRunTextArray(runs)}, 0, 10, 0,
                                                    kx::Rect(72, 0, 468, 700), 0,
                                                    KXDocxUtilities::defaultSectPropertyHiden());
        const std::string xml = wordFragment([&](XMLFileWriter& w) { p->writeWithXMLWriter(w); });
        double twips = 0;
        for (const WrittenRun& run : writtenRuns(xml)) {
            const double n = static_cast<double>(run.text.size());
            twips += run.spacing * (run.spacing < 0 ? n - 1 : n);
            if (run.scale != 100) {
                const auto source = std::find_if(runs.begin(), runs.end(),
                                                 [&](const auto& r) { return kx::utf16ToUtf8(r->runText()) == run.text; });
                ASSERT_NE(source, runs.end()) << run.text;
                twips += 20 * (run.scale / 100.0 - 1) * (*source)->textWidth();
            }
            if (run.text.size() == 1) {
                EXPECT_GE(run.spacing, 0) << run.text;
            }
            EXPECT_GT(run.spacing, -std::floor(20 * c.sz / 6)) << run.text;
        }
        EXPECT_NEAR(twips, 20 * c.spacing, c.within) << xml;
    }
}

// A one-line left-aligned paragraph at the right edge of the text area may run on into the page's
// right margin, keeping 6 pt of it, as far as 36 pt. One that reaches the page's edge on the page
// itself (its margin next to nothing) may run on past it, 36 pt further than it reaches: what stands
// past the edge is not seen there either. Kept to the page, a line a point wider than the page's
// text area wrapped (a row of bars at a book page's foot, a value beside its label at an
// invoice's edge).
TEST(KXDocxParagraph, ALineReachingThePagesEdgeMayRunOnPastIt) {
    struct Case {
        const char* what;
        double pageWidth, margin;  // the same margin each side
        double end;                // where the line ends on the page
        std::string right;         // the right indent written, in twips
    };
    const Case cases[] = {
        {"a margin of 72, the line at the text's right edge: 36 of the margin", 612, 72, 540, "-720"},
        {"a margin of 0.45, the line well inside the page: none", 396.48, 0.45, 380, "0"},
        {"a margin of 0.45, the line 1 pt past the page's edge", 396.48, 0.45, 397.48, "-749"},
        {"a margin of 0.45, the line 4 pt short of the page's edge", 396.48, 0.45, 392.48, "-649"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocx_SectPr record = KXDocxUtilities::defaultSectPropertyHiden();
        record.pgSz.w = static_cast<float>(c.pageWidth);
        record.pgMar.left = record.pgMar.right = static_cast<float>(c.margin);
        const kx::Rect column(c.margin, 0, c.pageWidth - 2 * c.margin, 700);
        auto p = KXDocxParagraph::initWithLineArray({makeLine({word(u"bars", c.margin + 10, 0, c.end - c.margin - 10)})}, 0,
                                                    10, 0, column, 0, record);
        const std::string xml = wordFragment([&](XMLFileWriter& w) { p->writeWithXMLWriter(w); });
        std::smatch m;
        ASSERT_TRUE(std::regex_search(xml, m, std::regex("<w:ind [^>]*w:right=\"(-?[0-9]+)\""))) << xml;
        EXPECT_EQ(m[1], c.right) << xml;
    }
}

TEST(KXDocxParagraph, WritesSeveralLinesWithoutTabsAndKeepsJustification) {
    // Three lines 14 apart: the first has a tab gap, which Word's own line breaking would not keep.
    KXDocxRunTextLineArray lines;
    lines.push_back(makeLine({word(u"a", 100, 0), word(u"b", 140, 1)}));
    for (double top : {114.0, 128.0}) {
        RunSample s = word(u"c", 100, static_cast<std::uint64_t>(top));
        s.yBase = top + 8;
        lines.push_back(makeLine({s}));
    }
    auto p = KXDocxParagraph::initWithLineArray(lines, 0, 38, 0, kx::Rect(72, 0, 468, 700), 3,
                                                KXDocxUtilities::defaultSectPropertyHiden());
    std::string xml = wordFragment([&](XMLFileWriter& w) { p->writeWithXMLWriter(w); });
    EXPECT_NE(xml.find("<w:jc w:val=\"both\"/>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<w:tab"), std::string::npos) << xml;
    EXPECT_FALSE(p->haveRunTab());
}

TEST(KXDocxParagraph, RunsLargerThanTheLineAreWrittenAtTheLine) {
    struct Case {
        const char* what;
        const char16_t* text;
        float sz;
        double line;  // the glyph height, which becomes the exact line
        int written;  // half points
    };
    const Case cases[] = {
        {"14 on a line of 10: 10", u"Big", 14, 10, 20},
        {"11 on a line of 10: kept (9.9 is not above 10)", u"Big", 11, 10, 22},
        {"14 on a line of 4.5 raised to 5: 5", u"Big", 14, 4.5, 10},
        {"14 on a line of 4.5 without text: the line is too small to go by", u"", 14, 4.5, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunSample s = word(c.text, 100, 0);
        s.sz = c.sz;
        s.height = c.line;
        auto r = makeRun(s);
        auto p = KXDocxParagraph::initWithLineArray({KXDocxRunTextLine::initWithRunTextArray({r})}, 0, c.line, 0,
                                                    kx::Rect(72, 0, 468, 700), 0,
                                                    KXDocxUtilities::defaultSectPropertyHiden());
        KXDocx_PPr pp = p->pProperty();
        pp.spacing.line = static_cast<float>(c.line);
        p->setPProperty(pp);
        std::string xml = wordFragment([&](XMLFileWriter& w) { p->writeWithXMLWriter(w); });
        EXPECT_NE(xml.find(run(kx::utf16ToUtf8(c.text), c.written)), std::string::npos) << xml;
    }

    // Without any run the mark's size comes down to the line.
    KXDocxParagraph empty;
    KXDocx_RPr r = empty.rProperty();
    r.sz = 24;
    empty.setRProperty(r);
    empty.setSpaceLine(12.4);
    std::string xml = wordFragment([&](XMLFileWriter& w) { empty.writeWithXMLWriter(w); });
    EXPECT_NE(xml.find("<w:sz w:val=\"24\"/>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<w:sz w:val=\"48\"/>"), std::string::npos) << xml;
}

TEST(KXDocxParagraph, LineWidthsAndTheFrameShortOfTrailingBlanks) {
    // Each line keeps its runs as given (no line build), so the widths are the runs' own.
    auto run = [](std::u16string text, double x, double width, double yBase) {
        RunSample s;
        s.text = std::move(text);
        s.x = x;
        s.width = width;
        s.yBase = yBase;
        s.spaceWidth = 3;
        return makeRun(s);
    };
    auto line = [](KXDocxRunTextArray runs) {
        auto l = std::make_shared<KXDocxRunTextLine>();
        l->setRunTextArray(std::move(runs));
        return l;
    };
    auto first = run(u"Words  ", 100, 60, 100);   // two trailing blanks: 6 points
    auto second = run(u"more", 170, 30, 100);
    auto widest = run(u"the longest  ", 100, 120, 112);  // trimmed to 114, reaching 214
    auto zero = run(u"  ", 400, 0, 140);                    // no width: not counted
    KXDocxParagraph p;
    p.setLineArray({line({first, second}), line({widest}), line({zero})});
    EXPECT_DOUBLE_EQ(p.lineTextWidth(0), 90);
    EXPECT_DOUBLE_EQ(p.lineTextWidth(1), 120);
    EXPECT_DOUBLE_EQ(p.lineTextWidth(2), 0);
    EXPECT_DOUBLE_EQ(p.lineTextWidth(3), 0);  // past the last line

    const kx::Rect trimmed = p.contentFrame_Trim();
    EXPECT_DOUBLE_EQ(trimmed.origin.x, 100);
    EXPECT_DOUBLE_EQ(trimmed.origin.y, 92);
    EXPECT_DOUBLE_EQ(trimmed.size.width, 114);  // the second line's trimmed run ends at 214 > 200
    EXPECT_DOUBLE_EQ(trimmed.size.height, 22);
    EXPECT_EQ(p.contentFrame().size.width, 0) << "not stored";
    EXPECT_EQ(KXDocxParagraph().contentFrame_Trim().size.width, 0);
}

TEST(KXDocxParagraph, AParagraphContinuesIntoOneWithTheSameProperties) {
    KXDocxParagraph a, b;
    a.setSpaceLine(14);
    b.setSpaceLine(14);
    a.setTextAlign(3);
    EXPECT_EQ(a.pProperty().jc, 3);
    EXPECT_FALSE(a.isContinueNextParagraph(&b));
    b.setTextAlign(3);
    EXPECT_TRUE(a.isContinueNextParagraph(&b));
    b.setSpaceLineAfter(2);
    EXPECT_FALSE(a.isContinueNextParagraph(&b));
    // Without a next paragraph the test is against all-zero properties.
    KXDocxParagraph zero;
    zero.setPProperty(KXDocx_PPr{});
    EXPECT_TRUE(zero.isContinueNextParagraph(nullptr));
    EXPECT_FALSE(a.isContinueNextParagraph(nullptr));
}
