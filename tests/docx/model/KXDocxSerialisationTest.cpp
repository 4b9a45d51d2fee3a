// WordprocessingML serialisation of the property records: record values → exact XML, element order
// as the schema wants it, values the schema does not know, and locale independence.

#include <gtest/gtest.h>

#include <functional>

#include "docx/model/KXDocxUtilities.h"
#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/FileSystem.h"
#include "support/TestSupport.h"

namespace {

using Body = std::function<void(XMLFileWriter&)>;

const std::string W(KXOpenXMLNameSpace::nameSpace_w());

// What the body writes inside a root element that binds "w", as written (with the layout).
std::string rawFragment(const Body& body) {
    static int counter = 0;
    // The counter gives each call in the process its own file name, so one case never reads back
    // the bytes another case wrote.
    std::string path = kx::pathJoin(kx::test::tempDir(), "fragment-" + std::to_string(++counter) + ".xml");
    auto writer = XMLFileWriter::initWithPath(path);
    // EXPECT_TRUE records the failure but lets the test go on; the empty string returned next then
    // makes the caller's comparison fail as well.
    EXPECT_TRUE(writer);
    if (!writer) return {};
    // The prefix is bound before the root is started, so the root is written as w:root carrying
    // xmlns:w, which the head check below relies on.
    writer->setPrefix("w", W);
    writer->writeStartElementWithNamespace(W, "root");
    body(*writer);
    // The file must end with the root's closing tag on its own line, since the tail below assumes
    // exactly that.
    writer->writeEndDocument();
    // An unreadable file gives an empty string, which fails the head check rather than throwing.
    std::string out = kx::readFile(path).value_or("");
    // The written file must begin exactly with a line break and the root start tag, so no
    // declaration or other text is expected before it.
    const std::string head = "\n<w:root xmlns:w=\"" + W + "\">", tail = "\n</w:root>";
    EXPECT_EQ(out.substr(0, head.size()), head);
    // Output shorter than head plus tail is returned whole: substr would throw for a start past
    // the end, and the size_t length below would wrap. The mismatch then shows up in the caller's
    // EXPECT_EQ.
    if (out.size() < head.size() + tail.size()) return out;
    // Head and tail are cut by size alone, so whatever sits between them, the body's own elements
    // with their layout, is returned.
    return out.substr(head.size(), out.size() - head.size() - tail.size());
}

// The same without the line breaks and indentation (the writer's own tests cover the layout).
std::string fragment(const Body& body) {
    // Each line break and the run of tabs right after it are skipped. Every other character, a tab
    // not preceded by a line break included, is kept. For example "\n\t\t<w:b/>" becomes "<w:b/>".
    std::string raw = rawFragment(body), out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\n') {
            while (i + 1 < raw.size() && raw[i + 1] == '\t') ++i;
            continue;
        }
        out.push_back(raw[i]);
    }
    return out;
}

std::string fonts(const std::string& name) {
    // All four attributes carry the same name, the form the run writer produces: even a record
    // whose hAnsi differs is written with the ascii name in every slot.
    return "<w:rFonts w:ascii=\"" + name + "\" w:hAnsi=\"" + name + "\" w:cs=\"" + name + "\" w:eastAsia=\"" + name +
           "\"/>";
}
const std::string kTimes = fonts("Times New Roman");
// The default run record as written: Times New Roman, size 24 half points (12 pt, as the text path
// style test confirms), black, and noProof.
const std::string kDefaultRPr =
    "<w:rPr>" + kTimes + "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"000000\"/><w:noProof/></w:rPr>";

KXDocx_Border border(int val, float sz, KXDocx_Color color = {0, 0, 0, 255}, float space = 0, bool shadow = false) {
    // The aggregate order is val, sz, color, shadow, space; the helper lets shadow come last so
    // most calls can leave it out.
    return {val, sz, color, shadow, space};
}

template <typename Record>
struct Case {
    // Label streamed with a failing comparison, so the report names the case.
    const char* what;
    // Applied to a fresh default record before it is written.
    std::function<void(Record&)> change;
    std::string want;
};

}  // namespace

TEST(KXDocxSerialisation, RunProperties) {
    // Each case starts from defaultRProperty, so the expected XML differs from kDefaultRPr only
    // where the change reaches.
    const Case<KXDocx_RPr> cases[] = {
        {"default run: fonts, sizes, colour and noProof only", [](KXDocx_RPr&) {}, kDefaultRPr},
        {"bold drops \" Bold\" from the name and adds b and bCs",
         [](KXDocx_RPr& r) {
             // With b set, the " Bold" suffix is removed: "Arial Bold" is written as "Arial" in
             // all four font attributes.
             r.rFonts.ascii = "Arial Bold";
             r.b = true;
         },
         "<w:rPr>" + fonts("Arial") +
             "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"000000\"/><w:b/><w:bCs/><w:noProof/></w:rPr>"},
        {"italic drops \" Italic\" and \" Oblique\"",
         [](KXDocx_RPr& r) {
             // Both suffixes go when i is set: "Sans Oblique Italic" loses " Italic" and "
             // Oblique" and is written as "Sans".
             r.rFonts.ascii = "Sans Oblique Italic";
             r.i = true;
         },
         "<w:rPr>" + fonts("Sans") +
             "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"000000\"/><w:i/><w:noProof/></w:rPr>"},
        // The writer writes the name the record holds. The exporters put no more than 127 bytes of
        // a name into it, cut where a character begins (DocxConversion.WhatTextIsKeptAndTheRunPropertiesItGets).
        {"a long font name is written whole",
         [](KXDocx_RPr& r) { r.rFonts.ascii = std::string(126, 'F') + "\u00e9 Sans"; },
         "<w:rPr>" + fonts(std::string(126, 'F') + "\u00e9 Sans") +
             "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"000000\"/><w:noProof/></w:rPr>"},
        {"no font name", [](KXDocx_RPr& r) { r.rFonts.ascii.clear(); },
         "<w:rPr>" + fonts("Arial Unicode MS") +
             "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"000000\"/><w:noProof/></w:rPr>"},
        {"small superscript keeps 8 points, szCs the real size",
         [](KXDocx_RPr& r) {
             // Size 6 pt would be 12 half points; sz is raised to 16 (8 pt) for a script run while
             // szCs keeps the true 12.
             r.sz = 6;
             // Script code 1 is superscript and 2 is subscript; 7 has no name and is written as
             // baseline.
             r.scrpit = 1;
         },
         "<w:rPr>" + kTimes +
             "<w:sz w:val=\"16\"/><w:szCs w:val=\"12\"/><w:color w:val=\"000000\"/>"
             "<w:vertAlign w:val=\"superscript\"/><w:noProof/></w:rPr>"},
        {"a script code without a name is the baseline", [](KXDocx_RPr& r) { r.scrpit = 7; },
         "<w:rPr>" + kTimes +
             "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"000000\"/>"
             "<w:vertAlign w:val=\"baseline\"/><w:noProof/></w:rPr>"},
        {"background near a highlight colour",
         [](KXDocx_RPr& r) {
             // {254, 1, 0} is close enough to pure red to be written as a named highlight instead
             // of shading.
             r.background = true;
             r.backgroundcolor = {254, 1, 0, 255};
         },
         "<w:rPr>" + kTimes +
             "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"000000\"/>"
             "<w:highlight w:val=\"red\"/><w:noProof/></w:rPr>"},
        {"other backgrounds are shading",
         [](KXDocx_RPr& r) {
             r.background = true;
             // Not near any highlight name, so the channels go into shd as hex: 200, 100, 50
             // become C8, 64, 32.
             r.backgroundcolor = {200, 100, 50, 255};
         },
         "<w:rPr>" + kTimes +
             "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"000000\"/>"
             "<w:shd w:fill=\"C86432\" w:color=\"auto\" w:val=\"clear\"/><w:noProof/></w:rPr>"},
        {"underline in the text colour, strike-through",
         [](KXDocx_RPr& r) {
             // 18, 52, 86 in hex are 12, 34, 56, so the colour is "123456"; the underline takes
             // this text colour too.
             r.color = {18, 52, 86, 255};
             // Underline code 2 is double; code 3 has no name and falls back to single.
             r.u = 2;
             r.u_color = {255, 0, 0, 255};  // not used
             // A nonzero strikethrough is written as strike with the value "true".
             r.strikethrough = 1;
         },
         "<w:rPr>" + kTimes +
             "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"123456\"/>"
             "<w:u w:val=\"double\" w:color=\"123456\"/><w:strike w:val=\"true\"/><w:noProof/></w:rPr>"},
        {"an underline code without a name is a single line", [](KXDocx_RPr& r) { r.u = 3; },
         "<w:rPr>" + kTimes +
             "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"000000\"/>"
             "<w:u w:val=\"single\" w:color=\"000000\"/><w:noProof/></w:rPr>"},
        {"negative spacing rounds away from zero; width in percent",
         [](KXDocx_RPr& r) {
             // -0.01 pt is -0.2 twentieths, which rounds away from zero to -1 and so is still
             // written; width 90 is written as a plain percentage.
             r.spacing = -0.01f;
             r.w = 90;
         },
         "<w:rPr>" + kTimes +
             "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"000000\"/>"
             "<w:spacing w:val=\"-1\"/><w:w w:val=\"90\"/><w:noProof/></w:rPr>"},
        {"tiny positive spacing rounds to nothing; width held to the schema's 600",
         [](KXDocx_RPr& r) {
             // 0.02 pt is 0.4 twentieths, which rounds to 0 and writes no spacing; a width of 1000
             // percent is written as 600.
             r.spacing = 0.02f;
             r.w = 1000;
         },
         "<w:rPr>" + kTimes +
             "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"000000\"/><w:w w:val=\"600\"/>"
             "<w:noProof/></w:rPr>"},
        {"spacing of 1.5 points, odd sizes, channels held to 0..255",
         [](KXDocx_RPr& r) {
             // Traced: spacing 1.5 × 20 = 30, size 10.5 × 2 = 21 half points for both sz and szCs,
             // colour channels 300 → FF, -5 → 00, 16 → 10.
             r.spacing = 1.5f;
             r.sz = 10.5f;
             r.color = {300, -5, 16, 255};
         },
         "<w:rPr>" + kTimes +
             "<w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/><w:color w:val=\"FF0010\"/>"
             "<w:spacing w:val=\"30\"/><w:noProof/></w:rPr>"},
        {"a hostile size is held within a 32-bit number",
         [](KXDocx_RPr& r) { r.sz = 3.4e38f; },
         "<w:rPr>" + kTimes +
             "<w:sz w:val=\"2147483647\"/><w:szCs w:val=\"2147483647\"/><w:color w:val=\"000000\"/><w:noProof/></w:rPr>"},
        {"a negative size is 0", [](KXDocx_RPr& r) { r.sz = -7; },
         "<w:rPr>" + kTimes +
             "<w:sz w:val=\"0\"/><w:szCs w:val=\"0\"/><w:color w:val=\"000000\"/><w:noProof/></w:rPr>"},
        // Raised or lowered against its line, in half points; a script run's vertAlign raises it.
        {"a raised run's position", [](KXDocx_RPr& r) { r.position = 3.6f; },
         "<w:rPr>" + kTimes +
             "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"000000\"/>"
             "<w:position w:val=\"7\"/><w:noProof/></w:rPr>"},
        {"a lowered run's position", [](KXDocx_RPr& r) { r.position = -2; },
         "<w:rPr>" + kTimes +
             "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"000000\"/>"
             "<w:position w:val=\"-4\"/><w:noProof/></w:rPr>"},
        {"a script run has no position besides",
         [](KXDocx_RPr& r) {
             // A script run writes vertAlign and leaves position out even when position is set.
             r.scrpit = 2;
             r.position = -2;
         },
         "<w:rPr>" + kTimes +
             "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"000000\"/>"
             "<w:vertAlign w:val=\"subscript\"/><w:noProof/></w:rPr>"},
        {"small capitals", [](KXDocx_RPr& r) { r.capsStyle = KXDocx_RPr::kSmallCaps; },
         "<w:rPr>" + kTimes +
             "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:color w:val=\"000000\"/><w:smallCaps/><w:noProof/></w:rPr>"},
        {"fields that are not written",
         [](KXDocx_RPr& r) {
             // None of these fields appear in the output: lang, hAnsi, the replacement fonts,
             // vanish, kern, highlight, misc and szCs are ignored, and noProof is written even
             // when false.
             r.lang = "en-US";
             r.rFonts.hAnsi = "Other";
             r.rFonts_replace.ascii = "Other";
             r.vanish = true;
             r.kern = 2;
             r.highlight = 1;
             r.misc = 1;
             r.szCs = 30;
             r.noProof = false;
         },
         kDefaultRPr},
    };
    for (const auto& c : cases) {
        // A fresh default per case keeps one case's changes from leaking into the next.
        KXDocx_RPr r = KXDocxUtilities::defaultRProperty();
        c.change(r);
        EXPECT_EQ(fragment([&](XMLFileWriter& w) { KXDocxUtilities::WriteRProperty(r, w); }), c.want) << c.what;
    }
}

TEST(KXDocxSerialisation, ParagraphPropertiesInSchemaOrder) {
    struct PCase {
        const char* what;
        // All three records are handed over because WritePProperty writes tabs and the section
        // inside pPr as well.
        std::function<void(KXDocx_PPr&, KXDocx_SectPr&, KXDocx_Tabs&)> change;
        std::string want;
    };
    // The hidden default section as written when shouldWrite is set: the page is 11560 × 12800
    // twentieths (578 × 640 pt) with only a top margin of 1260 (63 pt).
    const std::string sect =
        "<w:sectPr><w:type w:val=\"continuous\"/><w:pgSz w:w=\"11560\" w:h=\"12800\"/>"
        "<w:pgMar w:top=\"1260\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\" w:header=\"0\" w:footer=\"0\" "
        "w:gutter=\"0\"/></w:sectPr>";
    const PCase cases[] = {
        {"default paragraph: every indent is said, a right indent of 0 too",
         [](KXDocx_PPr&, KXDocx_SectPr&, KXDocx_Tabs&) {},
         "<w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"exact\"/>"
         "<w:ind w:firstLine=\"0\" w:left=\"0\" w:right=\"0\"/><w:jc w:val=\"left\"/>" +
             kDefaultRPr + "</w:pPr>"},
        {"every part: numPr, tabs, spacing, ind, jc, outlineLvl (level 2 is 1), rPr, sectPr",
         [](KXDocx_PPr& p, KXDocx_SectPr& s, KXDocx_Tabs& tabs) {
             // Positions are in points times 20: 36 → 720 and 400.5 → 8010. The first field of a
             // tab ("dot", "none") does not reach the output.
             tabs.tabArray = {{"dot", "left", 36}, {"none", "right", 400.5f}};
             // Record level 2 becomes document level 1; the loop further down covers the bounds.
             p.outlineLvl = 2;
             // ilvl 1 and numId 3; a numId of 0 writes no numPr at all.
             p.numPr = {1, 3};
             // before 6 → 120 and after 3 → 60. With the auto rule, line is the height over the
             // single-line height in 240ths: 14 / 12 × 240 = 280.
             p.spacing = {6, 3, 14, "auto", 12};
             // Fields are first line, left, right: 18 → 360, 36 → 720, 9 → 180.
             p.ind = {18, 36, 9};
             // Justification code 3 is written as "both"; code 5 has no name and writes no jc.
             p.jc = 3;
             // shouldWrite makes the section appear after rPr, the last child of pPr.
             s.shouldWrite = true;
         },
         "<w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"3\"/></w:numPr>"
         "<w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/><w:tab w:val=\"right\" w:pos=\"8010\"/></w:tabs>"
         "<w:spacing w:before=\"120\" w:after=\"60\" w:line=\"280\" w:lineRule=\"auto\"/>"
         "<w:ind w:firstLine=\"360\" w:left=\"720\" w:right=\"180\"/><w:jc w:val=\"both\"/>"
         "<w:outlineLvl w:val=\"1\"/>" +
             kDefaultRPr + sect + "</w:pPr>"},
        {"auto spacing that is not a whole number of 240ths is rounded",
         [](KXDocx_PPr& p, KXDocx_SectPr&, KXDocx_Tabs&) { p.spacing = {0, 0, 13, "auto", 12}; },
         "<w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"260\" w:lineRule=\"auto\"/>"
         "<w:ind w:firstLine=\"0\" w:left=\"0\" w:right=\"0\"/><w:jc w:val=\"left\"/>" +
             kDefaultRPr + "</w:pPr>"},
        {"hostile line spacing is held within a 32-bit number",
         [](KXDocx_PPr& p, KXDocx_SectPr&, KXDocx_Tabs&) { p.spacing = {0, 0, 3.4e38f, "auto", 12}; },
         "<w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"2147483647\" w:lineRule=\"auto\"/>"
         "<w:ind w:firstLine=\"0\" w:left=\"0\" w:right=\"0\"/><w:jc w:val=\"left\"/>" +
             kDefaultRPr + "</w:pPr>"},
        {"exact rule; negative spacing is 0; negative first line is a hanging indent; a negative right indent "
         "reaches into the margin; no jc name",
         [](KXDocx_PPr& p, KXDocx_SectPr&, KXDocx_Tabs&) {
             // Negative before and after are written as 0, while the exact line height 14 gives 14
             // × 20 = 280.
             p.spacing = {-4, -1, 14, "exact", 12};
             // A first line of -18 becomes hanging 360, written unsigned; negative left and right
             // stay signed: -5 → -100, -3 → -60.
             p.ind = {-18, -5, -3};
             p.jc = 5;
             p.numPr = {2, 0};  // no list
         },
         "<w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"280\" w:lineRule=\"exact\"/>"
         "<w:ind w:hanging=\"360\" w:left=\"-100\" w:right=\"-60\"/>" +
             kDefaultRPr + "</w:pPr>"},
        {"auto rule without a single-line height falls back to exact",
         [](KXDocx_PPr& p, KXDocx_SectPr&, KXDocx_Tabs&) { p.spacing = {0, 0, 14, "auto", 0}; },
         "<w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"280\" w:lineRule=\"exact\"/>"
         "<w:ind w:firstLine=\"0\" w:left=\"0\" w:right=\"0\"/><w:jc w:val=\"left\"/>" +
             kDefaultRPr + "</w:pPr>"},
        {"lengths a hair below zero are written \"-0\", as the fixed format writes them, where the schema "
         "takes a sign; spacing before and after stay unsigned, and a first line below zero hangs",
         [](KXDocx_PPr& p, KXDocx_SectPr&, KXDocx_Tabs& tabs) {
             // -0.01 pt is -0.2 twentieths, which prints as "-0" in line, left, right and the tab
             // position. The unsigned before, after and hanging are "0".
             p.spacing = {-0.01f, -0.01f, -0.01f, "exact", 12};
             p.ind = {-0.01f, -0.01f, -0.01f};
             tabs.tabArray = {KXDocx_Tab{"", "left", -0.01f}};
         },
         "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"-0\"/></w:tabs>"
         "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"-0\" w:lineRule=\"exact\"/>"
         "<w:ind w:hanging=\"0\" w:left=\"-0\" w:right=\"-0\"/><w:jc w:val=\"left\"/>" +
             kDefaultRPr + "</w:pPr>"},
    };
    for (const PCase& c : cases) {
        // Each case starts from the three defaults so its changes are all the difference.
        KXDocx_PPr p = KXDocxUtilities::defaultPProperty();
        KXDocx_SectPr s = KXDocxUtilities::defaultSectPropertyHiden();
        KXDocx_Tabs tabs = KXDocxUtilities::defaultTabsProperty();
        c.change(p, s, tabs);
        // The run record stays default, so every expected string ends its pPr with kDefaultRPr.
        KXDocx_RPr r = KXDocxUtilities::defaultRProperty();
        EXPECT_EQ(fragment([&](XMLFileWriter& w) { KXDocxUtilities::WritePProperty(p, r, s, tabs, w); }), c.want)
            << c.what;
    }

    // Outline levels count from 1 in the record and from 0 in the document, which has nine.
    const struct {
        int level;
        const char* written;
    } levels[] = {{0, nullptr}, {-3, nullptr}, {1, "0"}, {9, "8"}, {12, "8"}};
    for (const auto& c : levels) {
        KXDocx_PPr p = KXDocxUtilities::defaultPProperty();
        p.outlineLvl = c.level;
        const std::string xml = fragment([&](XMLFileWriter& w) {
            KXDocxUtilities::WritePProperty(p, KXDocxUtilities::defaultRProperty(),
                                            KXDocxUtilities::defaultSectPropertyHiden(), KXDocx_Tabs{}, w);
        });
        // Searching for jc, outlineLvl and rPr together checks the element's position as well as
        // its value.
        const std::string element =
            c.written ? "<w:jc w:val=\"left\"/><w:outlineLvl w:val=\"" + std::string(c.written) + "\"/><w:rPr>" : "";
        if (c.written)
            EXPECT_NE(xml.find(element), std::string::npos) << "level " << c.level << ": " << xml;
        else
            EXPECT_EQ(xml.find("outlineLvl"), std::string::npos) << "level " << c.level;
    }

    // A blank paragraph holds only its properties, written with no tab stops.
    KXDocx_PPr p = KXDocxUtilities::defaultPProperty();
    // The raw form checks the layout: each nesting depth below the root adds one tab after the
    // line break.
    EXPECT_EQ(rawFragment([&](XMLFileWriter& w) {
                  KXDocxUtilities::Write1BlankParagraphWithProperty(p, KXDocxUtilities::defaultRProperty(),
                                                                    KXDocxUtilities::defaultSectPropertyHiden(), w);
              }),
              "\n\t<w:p>"
              "\n\t\t<w:pPr>"
              "\n\t\t\t<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"exact\"/>"
              "\n\t\t\t<w:ind w:firstLine=\"0\" w:left=\"0\" w:right=\"0\"/>"
              "\n\t\t\t<w:jc w:val=\"left\"/>"
              "\n\t\t\t<w:rPr>"
              "\n\t\t\t\t<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\" "
              "w:eastAsia=\"Times New Roman\"/>"
              "\n\t\t\t\t<w:sz w:val=\"24\"/>"
              "\n\t\t\t\t<w:szCs w:val=\"24\"/>"
              "\n\t\t\t\t<w:color w:val=\"000000\"/>"
              "\n\t\t\t\t<w:noProof/>"
              "\n\t\t\t</w:rPr>"
              "\n\t\t</w:pPr>"
              "\n\t</w:p>");
}

TEST(KXDocxSerialisation, SectionProperties) {
    // What an all-zero margin record writes; every attribute appears even at zero.
    const std::string margins0 =
        "<w:pgMar w:top=\"0\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\" w:header=\"0\" w:footer=\"0\" "
        "w:gutter=\"0\"/>";
    const Case<KXDocx_SectPr> cases[] = {
        {"letter portrait with margins",
         [](KXDocx_SectPr& s) {
             // Type 4 is nextPage. Sizes go times 20: 612 × 792 pt → 12240 × 15840, margins 72 →
             // 1440, 54 → 1080, 72.5 → 1450, 36 → 720.
             s.type = 4;
             s.pgSz = {612, 792};
             s.pgMar = {72, 54, 72.5f, 54, 36, 36, 10};
         },
         "<w:sectPr><w:type w:val=\"nextPage\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
         "<w:pgMar w:top=\"1440\" w:right=\"1080\" w:bottom=\"1450\" w:left=\"1080\" w:header=\"720\" "
         "w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>"},
        {"landscape; no type; negative margins the schema forbids are 0",
         [](KXDocx_SectPr& s) {
             // Type 0 writes no type element, and a width greater than the height adds
             // orient="landscape".
             s.type = 0;
             s.pgSz = {792, 612};
             // Top and bottom stay signed (-10 → -200); left, right, header and footer below zero
             // are written as 0.
             s.pgMar = {-10, -10, -10, -10, -1, -1, 0};
         },
         "<w:sectPr><w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/>"
         "<w:pgMar w:top=\"-200\" w:right=\"0\" w:bottom=\"-200\" w:left=\"0\" w:header=\"0\" w:footer=\"0\" "
         "w:gutter=\"0\"/></w:sectPr>"},
        {"a section code without a schema name writes no type",
         [](KXDocx_SectPr& s) {
             // Code 6 has no section type name, so no type element is written.
             s.type = 6;
             s.pgSz = {100, 100};
         },
         "<w:sectPr><w:pgSz w:w=\"2000\" w:h=\"2000\"/>" + margins0 + "</w:sectPr>"},
        {"page borders, the four sides only",
         [](KXDocx_SectPr& s) {
             s.type = 0;
             s.pgSz = {100, 100};
             // offsetFrom 2 is written as "page".
             s.offsetFrom = 2;
             // Border sizes are in eighths of a point: 1 → 8, 0.75 → 6, 0.5 → 4, 2 → 16. Space
             // stays in points (20), and val 15 is double.
             s.pgBorders.top = border(2, 1, {255, 0, 0, 255}, 20);
             s.pgBorders.left = border(2, 0.75f);
             s.pgBorders.bottom = border(15, 0.5f);
             s.pgBorders.right = border(2, 2);
             // insideH is set here but only top, left, bottom and right are written for page
             // borders.
             s.pgBorders.insideH = border(2, 9);
         },
         "<w:sectPr><w:pgSz w:w=\"2000\" w:h=\"2000\"/>" + margins0 +
             "<w:pgBorders w:offsetFrom=\"page\">"
             "<w:top w:val=\"single\" w:sz=\"8\" w:space=\"20\" w:color=\"FF0000\"/>"
             "<w:left w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"000000\"/>"
             "<w:bottom w:val=\"double\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
             "<w:right w:val=\"single\" w:sz=\"16\" w:space=\"0\" w:color=\"000000\"/>"
             "</w:pgBorders></w:sectPr>"},
        {"columns of their own widths, then the grid",
         [](KXDocx_SectPr& s) {
             s.type = 0;
             s.pgSz = {100, 100};
             // With per-column widths, equalWidth is "0" and each col is written: 200 → 4000 with
             // space 12 → 240, while a zero space writes no space attribute.
             s.cols.num = 2;
             s.cols.col = {{200, 12}, {180, 0}};
             // The grid's pitch goes times 20 as well: 12 → 240.
             s.docGrid = {"lines", 12};
         },
         "<w:sectPr><w:pgSz w:w=\"2000\" w:h=\"2000\"/>" + margins0 +
             "<w:cols w:num=\"2\" w:equalWidth=\"0\"><w:col w:w=\"4000\" w:space=\"240\"/><w:col w:w=\"3600\"/>"
             "</w:cols><w:docGrid w:type=\"lines\" w:linePitch=\"240\"/></w:sectPr>"},
        {"equal columns with a space and a separator",
         [](KXDocx_SectPr& s) {
             s.type = 0;
             s.pgSz = {100, 100};
             s.cols.num = 3;
             s.cols.equalWidth = 1;
             // 18 pt of space between equal columns becomes 360, and equalWidth is then not
             // written.
             s.cols.space = 18;
             s.cols.sep = true;
         },
         "<w:sectPr><w:pgSz w:w=\"2000\" w:h=\"2000\"/>" + margins0 +
             "<w:cols w:num=\"3\" w:sep=\"0\" w:space=\"360\"/></w:sectPr>"},
        {"equal columns without a space",
         [](KXDocx_SectPr& s) {
             s.type = 0;
             s.pgSz = {100, 100};
             s.cols.num = 2;
             // Equal columns with no space write equalWidth="1" instead.
             s.cols.equalWidth = 1;
         },
         "<w:sectPr><w:pgSz w:w=\"2000\" w:h=\"2000\"/>" + margins0 +
             "<w:cols w:num=\"2\" w:equalWidth=\"1\"/></w:sectPr>"},
        {"one column writes no cols; vAlign is not written",
         [](KXDocx_SectPr& s) {
             s.type = 0;
             s.pgSz = {100, 100};
             // A single column writes no cols even with a col entry, and vAlign never reaches the
             // output.
             s.cols.num = 1;
             s.cols.col = {{50, 0}};
             s.vAlign = 2;
         },
         "<w:sectPr><w:pgSz w:w=\"2000\" w:h=\"2000\"/>" + margins0 + "</w:sectPr>"},
    };
    for (const auto& c : cases) {
        KXDocx_SectPr s = KXDocxUtilities::defaultSectPropertyHiden();
        // Margins are cleared before each change so margins0 matches unless a case sets them.
        s.pgMar = {};
        c.change(s);
        EXPECT_EQ(fragment([&](XMLFileWriter& w) { KXDocxUtilities::WriteSectProperty(s, w); }), c.want) << c.what;
    }
}

TEST(KXDocxSerialisation, BorderAndMarginElements) {
    struct BCase {
        KXDocx_Border border;
        const char* want;
    };
    // Cases traced: sz 1.2 → 10, but 0.1 → 0. Space 40 is held to 31, -3 → 0, -0.0 prints "0" and
    // 2.3 → 2. vals 2 → single, 15 → double, 0 and 40 → none, and shadow adds w:shadow="true".
    const BCase cases[] = {
        {border(2, 1), "<w:top w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"},
        {border(2, 0.75f), "<w:top w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"000000\"/>"},
        {border(2, 0.1f), "<w:top w:val=\"single\" w:sz=\"0\" w:space=\"0\" w:color=\"000000\"/>"},
        {border(15, 1.2f, {0, 128, 255, 255}, 40, true),
         "<w:top w:val=\"double\" w:sz=\"10\" w:space=\"31\" w:color=\"0080FF\" w:shadow=\"true\"/>"},
        {border(40, 1, {0, 0, 0, 255}, -3), "<w:top w:val=\"none\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"},
        {border(2, 1, {0, 0, 0, 255}, -0.0f), "<w:top w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"},
        {border(0, 0, {0, 0, 0, 255}, 2.3f), "<w:top w:val=\"none\" w:sz=\"0\" w:space=\"2\" w:color=\"000000\"/>"},
    };
    // Every case is written under the name "top", so the element name comes from the argument.
    for (const BCase& c : cases)
        EXPECT_EQ(fragment([&](XMLFileWriter& w) { KXDocxUtilities::WriteBorderProperty(c.border, "top", w); }),
                  c.want);

    // Type 2 is dxa with the width times 20: 5.4 × 20 = 108.
    EXPECT_EQ(fragment([](XMLFileWriter& w) { KXDocxUtilities::WriteMarginProperty({5.4f, 2}, "left", w); }),
              "<w:left w:type=\"dxa\" w:w=\"108\"/>");
    // Type 7 is written as "auto" with width 0.
    EXPECT_EQ(fragment([](XMLFileWriter& w) { KXDocxUtilities::WriteMarginProperty({0, 7}, "left", w); }),
              "<w:left w:type=\"auto\" w:w=\"0\"/>");
}

TEST(KXDocxSerialisation, TablePropertiesInSchemaOrder) {
    // The default table's six sides, each single at 1 pt (sz 8).
    const std::string singleBorders =
        "<w:tblBorders>"
        "<w:top w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"
        "<w:left w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"
        "<w:bottom w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"
        "<w:right w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"
        "<w:insideH w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"
        "<w:insideV w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"
        "</w:tblBorders>";
    // The default table's cell margins: all four sides dxa 0.
    const std::string zeroCellMargins =
        "<w:tblCellMar><w:top w:type=\"dxa\" w:w=\"0\"/><w:left w:type=\"dxa\" w:w=\"0\"/>"
        "<w:bottom w:type=\"dxa\" w:w=\"0\"/><w:right w:type=\"dxa\" w:w=\"0\"/></w:tblCellMar>";
    // Each case starts from defaultTblProperty; the first shows that the default anchoring writes
    // no tblpPr.
    const Case<KXDocx_TblPr> cases[] = {
        {"default table (anchored but not moved: no tblpPr)", [](KXDocx_TblPr&) {},
         "<w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:type=\"auto\" w:w=\"0\"/><w:jc w:val=\"left\"/>" +
             singleBorders + "<w:tblLayout w:type=\"fixed\"/>" + zeroCellMargins +
             "<w:tblLook w:val=\"01E0\"/></w:tblPr>"},
        {"every part: tblStyle, tblpPr, band sizes, tblW, jc, tblCellSpacing, tblInd, tblBorders, shd, "
         "tblLayout, tblCellMar, tblLook, tblCaption",
         [](KXDocx_TblPr& t) {
             t.tblCaption = "Prices";
             // Distances 9 → 180, vertical anchor 2 → page, horizontal 3 → text, X 100.25 → 2005,
             // Y -50 → -1000. The two strings do not appear in the output.
             t.tblpPr = {9, 9, 0, 0, 2, 3, 100.25f, -50, "nil", "nil"};
             // tblOverlap appears nowhere in the expected XML.
             t.tblOverlap = 1;
             // Set column first, yet tblStyleRowBandSize comes before tblStyleColBandSize in the
             // output.
             t.tblStyleColBandSize = 2;
             t.tblStyleRowBandSize = 1;
             // tblW type 2 is dxa: 300 × 20 = 6000; cell spacing 1 → 20, indent -5.5 → -110.
             t.tblW = {300, 2};
             t.jc = 2;
             t.tblCellSpacing = {1, 2};
             t.tblInd = {-5.5f, 2};
             // Fill yellow, pattern colour 010203; pattern 10 is written as "solid".
             t.shd = {{255, 255, 0, 255}, {1, 2, 3, 255}, 10};
             t.tblLayout = 1;
             // Only the flags that are true become attributes, here firstRow, firstColumn and
             // noHBand; the empty val adds nothing.
             t.tblLook = {true, false, true, false, true, false, ""};
         },
         "<w:tblPr><w:tblStyle w:val=\"TableGrid\"/>"
         "<w:tblpPr w:leftFromText=\"180\" w:rightFromText=\"180\" w:topFromText=\"0\" w:bottomFromText=\"0\" "
         "w:vertAnchor=\"page\" w:horzAnchor=\"text\" w:tblpX=\"2005\" w:tblpY=\"-1000\"/>"
         "<w:tblStyleRowBandSize w:val=\"1\"/><w:tblStyleColBandSize w:val=\"2\"/>"
         "<w:tblW w:type=\"dxa\" w:w=\"6000\"/><w:jc w:val=\"center\"/>"
         "<w:tblCellSpacing w:type=\"dxa\" w:w=\"20\"/><w:tblInd w:type=\"dxa\" w:w=\"-110\"/>" +
             singleBorders +
             "<w:shd w:val=\"solid\" w:color=\"010203\" w:fill=\"FFFF00\"/><w:tblLayout w:type=\"autofit\"/>" +
             zeroCellMargins +
             "<w:tblLook w:firstRow=\"true\" w:firstColumn=\"true\" w:noHBand=\"true\"/>"
             "<w:tblCaption w:val=\"Prices\"/></w:tblPr>"},
        {"short style and caption, no borders, clear shading, cell margins incomplete, no look",
         [](KXDocx_TblPr& t) {
             // The one-character style and caption write neither tblStyle nor tblCaption.
             t.tblStyle = "T";
             t.tblCaption = "P";
             // tblW type 0 writes no tblW, while the default record writes type auto with width 0.
             t.tblW.type = 0;
             t.tblBorders = KXDocxUtilities::defaultPageBordersNone();
             t.tblBorders.tl2br = border(2, 1);  // diagonals do not count
             // Pattern 1 is "clear", written with color="auto" and the fill as hex 102030.
             t.shd = {{16, 32, 48, 255}, {1, 2, 3, 255}, 1};
             // One side of type 0 is enough for no tblCellMar at all.
             t.tblCellMar.left.type = 0;
             t.tblLook.val.clear();
             t.tblLook.noVBand = true;  // alone it does not make a tblLook
         },
         "<w:tblPr><w:jc w:val=\"left\"/><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"102030\"/>"
         "<w:tblLayout w:type=\"fixed\"/></w:tblPr>"},
        {"names the schema does not know: shading pattern 11, anchor none, table jc 7",
         [](KXDocx_TblPr& t) {
             t.tblStyle.clear();
             t.tblW.type = 0;
             t.tblBorders = KXDocxUtilities::defaultPageBordersNone();
             t.tblCellMar = {};
             t.tblLook.val.clear();
             // Vertical anchor 0 writes no vertAnchor; horizontal 1 is "margin"; X 10 → 200.
             t.tblpPr = {0, 0, 0, 0, 0, 1, 10, 0, "", ""};
             // Pattern 11 has no name and becomes clear, but unlike pattern 1 the pattern colour
             // is written as given, 000000.
             t.shd = {{255, 0, 0, 255}, {0, 0, 0, 255}, 11};
             // jc 7 is written as left, and tblLayout 5 as fixed.
             t.jc = 7;
             t.tblLayout = 5;
         },
         "<w:tblPr><w:tblpPr w:leftFromText=\"0\" w:rightFromText=\"0\" w:topFromText=\"0\" "
         "w:bottomFromText=\"0\" w:horzAnchor=\"margin\" w:tblpX=\"200\" w:tblpY=\"0\"/><w:jc w:val=\"left\"/>"
         "<w:shd w:val=\"clear\" w:color=\"000000\" w:fill=\"FF0000\"/><w:tblLayout w:type=\"fixed\"/></w:tblPr>"},
        {"an offset without an anchor is not a floating table",
         [](KXDocx_TblPr& t) {
             t.tblStyle.clear();
             t.tblW.type = 0;
             t.tblBorders = KXDocxUtilities::defaultPageBordersNone();
             t.tblCellMar = {};
             t.tblLook.val.clear();
             // Both anchors are 0 here, so the distances and offsets write no tblpPr.
             t.tblpPr = {5, 5, 5, 5, 0, 0, 10, 10, "", ""};
         },
         "<w:tblPr><w:jc w:val=\"left\"/><w:tblLayout w:type=\"fixed\"/></w:tblPr>"},
    };
    for (const auto& c : cases) {
        KXDocx_TblPr t = KXDocxUtilities::defaultTblProperty();
        c.change(t);
        EXPECT_EQ(fragment([&](XMLFileWriter& w) { KXDocxUtilities::WriteTblProperty(t, w); }), c.want) << c.what;
    }
}

TEST(KXDocxSerialisation, TableGridIsAlwaysWritten) {
    const Case<KXDocx_TblGrid> cases[] = {
        {"default grid", [](KXDocx_TblGrid&) {}, "<w:tblGrid><w:gridCol w:w=\"1280\"/></w:tblGrid>"},
        {"no columns: an empty grid", [](KXDocx_TblGrid& g) { g.gridCol.clear(); }, "<w:tblGrid/>"},
        {"columns in order; negative widths are 0",
         [](KXDocx_TblGrid& g) { g.gridCol = {100, 50.5f, -3}; },
         "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"1010\"/><w:gridCol w:w=\"0\"/></w:tblGrid>"},
    };
    for (const auto& c : cases) {
        // Each case starts from the default grid, a single column of 1280 (64 pt).
        KXDocx_TblGrid g = KXDocxUtilities::defaultTblGridProperty();
        c.change(g);
        EXPECT_EQ(fragment([&](XMLFileWriter& w) { KXDocxUtilities::WriteTblGridProperty(g, w); }), c.want)
            << c.what;
    }
    // More than 64 columns are all written.
    KXDocx_TblGrid wide{std::vector<float>(70, 10.0f)};
    std::string out = fragment([&](XMLFileWriter& w) { KXDocxUtilities::WriteTblGridProperty(wide, w); });
    size_t count = 0;
    // The trailing space in the pattern matches only gridCol start tags.
    for (size_t at = out.find("<w:gridCol "); at != std::string::npos; at = out.find("<w:gridCol ", at + 1)) ++count;
    EXPECT_EQ(count, 70u);
}

TEST(KXDocxSerialisation, RowProperties) {
    const Case<KXDocx_TrPr> cases[] = {
        {"default row: an exact height", [](KXDocx_TrPr&) {},
         "<w:trPr><w:trHeight w:val=\"0\" w:hRule=\"exact\"/></w:trPr>"},
        {"every part",
         [](KXDocx_TrPr& r) {
             // Each flag is written with val "true", ahead of jc.
             r.cantSplit = r.hidden = r.tblHeader = true;
             r.jc = 1;
             // Rule 1 is atLeast with 20 pt → 400; jc 1 is right.
             r.trHeight = {1, 20};
             r.tblCellSpacing = {1, 2};
             r.top = border(2, 3);  // row borders are not written
         },
         "<w:trPr><w:cantSplit w:val=\"true\"/><w:hidden w:val=\"true\"/><w:tblHeader w:val=\"true\"/>"
         "<w:jc w:val=\"right\"/><w:trHeight w:val=\"400\" w:hRule=\"atLeast\"/>"
         "<w:tblCellSpacing w:type=\"dxa\" w:w=\"20\"/></w:trPr>"},
        {"an auto height and a tiny spacing are not written",
         [](KXDocx_TrPr& r) {
             // An auto height rule (0) writes no trHeight, and 0.05 pt of spacing (1 twentieth)
             // writes no tblCellSpacing, leaving an empty trPr.
             r.trHeight = {0, 30};
             r.tblCellSpacing = {0.05f, 2};
         },
         "<w:trPr/>"},
    };
    for (const auto& c : cases) {
        KXDocx_TrPr r = KXDocxUtilities::defaultTrProperty();
        c.change(r);
        EXPECT_EQ(fragment([&](XMLFileWriter& w) { KXDocxUtilities::WriteTrProperty(r, w); }), c.want) << c.what;
    }
}

namespace {

// A 3 x 3 table whose six borders differ, so each comparison can be told apart.
KXDocx_TblPr threeByThree() {
    // Each side gets its own size, so a comparison against the wrong table side shows up as a
    // mismatch.
    KXDocx_TblPr t = KXDocxUtilities::defaultTblProperty();
    t.rowCount = 3;
    t.columnCount = 3;
    t.tblBorders.top = border(2, 1);
    t.tblBorders.bottom = border(2, 2);
    t.tblBorders.left = border(2, 3);
    t.tblBorders.right = border(2, 4);
    t.tblBorders.insideH = border(2, 0.5f);
    t.tblBorders.insideV = border(2, 0.25f);
    return t;
}

// Picks the table's outer border on each edge the cell lies on and the inside border elsewhere,
// the borders a cell must have to count as equal to the table.
KXDocx_TcPr cellMatching(const KXDocx_TblPr& t, bool firstRow, bool lastRow, bool firstCol, bool lastCol) {
    KXDocx_TcPr c = KXDocxUtilities::defaultTcProperty();
    const KXDocx_Borders& b = t.tblBorders;
    c.tcBorders.top = firstRow ? b.top : b.insideH;
    c.tcBorders.bottom = lastRow ? b.bottom : b.insideH;
    c.tcBorders.left = firstCol ? b.left : b.insideV;
    c.tcBorders.right = lastCol ? b.right : b.insideV;
    return c;
}

}  // namespace

TEST(KXDocxSerialisation, CellBordersComparedWithTheTable) {
    KXDocx_TblPr t = threeByThree();
    struct BCase {
        const char* what;
        // Ranges are start and count: {1, 2} covers indices 1 and 2, so in the 3 × 3 table it
        // reaches the last row and column.
        kx::Range columns, rows;
        KXDocx_TcPr cell;
        bool equal;
    };
    const BCase cases[] = {
        {"top-left corner", {0, 1}, {0, 1}, cellMatching(t, true, false, true, false), true},
        {"middle", {1, 1}, {1, 1}, cellMatching(t, false, false, false, false), true},
        {"merged down to the last row and column", {1, 2}, {1, 2}, cellMatching(t, false, true, false, true), true},
        {"middle cell with the outer borders", {1, 1}, {1, 1}, cellMatching(t, true, true, true, true), false},
        {"corner cell with inside borders", {0, 1}, {0, 1}, cellMatching(t, false, false, false, false), false},
    };
    // A cell matches only when each side equals the table border its position calls for.
    for (const BCase& c : cases)
        EXPECT_EQ(KXDocxUtilities::IsBorderEqualTcProperty(c.cell, c.columns, c.rows, t), c.equal) << c.what;

    KXDocx_TcPr c = cellMatching(t, false, false, false, false);
    // A cell's own insideH is compared too and breaks the match.
    c.tcBorders.insideH = border(2, 1);  // a cell's own inside border
    EXPECT_FALSE(KXDocxUtilities::IsBorderEqualTcProperty(c, {1, 1}, {1, 1}, t));
    c = cellMatching(t, false, false, false, false);
    // So is a diagonal.
    c.tcBorders.tr2bl = border(2, 1);
    EXPECT_FALSE(KXDocxUtilities::IsBorderEqualTcProperty(c, {1, 1}, {1, 1}, t));
    c = cellMatching(t, false, false, false, false);
    // Off by 2 in two channels and by 2 in alpha from opaque black, and still counted equal.
    c.tcBorders.left.color = {2, 2, 0, 253};  // within the colour tolerance
    EXPECT_TRUE(KXDocxUtilities::IsBorderEqualTcProperty(c, {1, 1}, {1, 1}, t));
}

TEST(KXDocxSerialisation, CellPropertiesInSchemaOrder) {
    KXDocx_TblPr t = threeByThree();
    struct TCase {
        const char* what;
        std::function<void(KXDocx_TcPr&)> change;
        std::string want;
    };
    const TCase cases[] = {
        {"a middle cell with the table's borders writes nothing", [](KXDocx_TcPr&) {}, "<w:tcPr/>"},
        {"every part: tcW, gridSpan, vMerge, tcBorders, shd, noWrap, tcMar, tcFitText, vAlign, hideMark",
         [](KXDocx_TcPr& c) {
             c.gridSpan = 2;
             c.hideMark = c.noWrap = c.tcFitText = true;
             // Pattern 2 is written as pct10; tcPr's shd puts fill first, then color and val.
             c.shd = {{255, 255, 255, 255}, {0, 0, 0, 255}, 2};
             // Each type 2 margin is times 20: 1 → 20, 2 → 40, 3 → 60, 4 → 80.
             c.tcMar = {{1, 2}, {2, 2}, {3, 2}, {4, 2}};
             // Border codes traced: 4 → dashed, 8 → dotted, 15 → double, 0 → none, 2 → single.
             c.tcBorders.top = border(4, 1);
             c.tcBorders.bottom = border(8, 1);
             c.tcBorders.left = border(15, 1);
             c.tcBorders.right = border(0, 0);
             c.tcBorders.insideH = border(2, 0.5f);
             c.tcBorders.tl2br = border(2, 0.25f);
             // tcW writes w before type, the reverse of tblW: 100 → 2000 dxa.
             c.tcW = {100, 2};
             // vAlign 1 is center; vMerge 2 is restart.
             c.vAlign = 1;
             c.vMerge = 2;
         },
         "<w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"restart\"/>"
         "<w:tcBorders>"
         "<w:top w:val=\"dashed\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"
         "<w:left w:val=\"double\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"
         "<w:bottom w:val=\"dotted\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"
         "<w:right w:val=\"none\" w:sz=\"0\" w:space=\"0\" w:color=\"000000\"/>"
         "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
         "<w:tl2br w:val=\"single\" w:sz=\"2\" w:space=\"0\" w:color=\"000000\"/>"
         "</w:tcBorders>"
         "<w:shd w:fill=\"FFFFFF\" w:color=\"000000\" w:val=\"pct10\"/><w:noWrap w:val=\"true\"/>"
         "<w:tcMar><w:top w:type=\"dxa\" w:w=\"20\"/><w:left w:type=\"dxa\" w:w=\"40\"/>"
         "<w:bottom w:type=\"dxa\" w:w=\"60\"/><w:right w:type=\"dxa\" w:w=\"80\"/></w:tcMar>"
         "<w:tcFitText w:val=\"true\"/><w:vAlign w:val=\"center\"/><w:hideMark w:val=\"true\"/></w:tcPr>"},
        {"only the differing sides are written, in top, left, bottom, right order",
         [](KXDocx_TcPr& c) {
             // Assigned right then left, yet written left then right. Sizes 5 → 40 and 6 → 48, and
             // the matching top and bottom are left out.
             c.tcBorders.right = border(2, 6);
             c.tcBorders.left = border(2, 5);
         },
         "<w:tcPr><w:tcBorders>"
         "<w:left w:val=\"single\" w:sz=\"40\" w:space=\"0\" w:color=\"000000\"/>"
         "<w:right w:val=\"single\" w:sz=\"48\" w:space=\"0\" w:color=\"000000\"/>"
         "</w:tcBorders></w:tcPr>"},
        {"the end of a vertical merge has no value; unknown shading is clear",
         [](KXDocx_TcPr& c) {
             // vMerge 3 is written bare, and pattern 11 falls back to clear.
             c.vMerge = 3;
             c.shd = {{255, 0, 0, 255}, {0, 0, 0, 255}, 11};
         },
         "<w:tcPr><w:vMerge/><w:shd w:fill=\"FF0000\" w:color=\"000000\" w:val=\"clear\"/></w:tcPr>"},
        {"a continued merge; a tiny width; top alignment",
         [](KXDocx_TcPr& c) {
             // vMerge 1 is continue. A width of 0.05 pt (1 twentieth) writes no tcW, and vAlign 0
             // (top) writes no vAlign.
             c.vMerge = 1;
             c.tcW = {0.05f, 2};
             c.vAlign = 0;
         },
         "<w:tcPr><w:vMerge w:val=\"continue\"/></w:tcPr>"},
    };
    for (const TCase& c : cases) {
        // Every case is a middle cell, written for column 1 and row 1 of the 3 × 3 table.
        KXDocx_TcPr cell = cellMatching(t, false, false, false, false);
        c.change(cell);
        EXPECT_EQ(fragment([&](XMLFileWriter& w) { KXDocxUtilities::WriteTcProperty(cell, {1, 1}, {1, 1}, t, w); }),
                  c.want)
            << c.what;
    }
}

TEST(KXDocxSerialisation, HighlightNamesAndTextPathStyle) {
    struct HCase {
        KXDocx_Color color;
        const char* want;  // nullptr: no name
    };
    // Near colours map to the nearest name: {1, 1, 1} is black and {139, 139, 1} is darkYellow.
    // Alpha 254 still counts; 250 gives no name, as does mid grey.
    const HCase cases[] = {
        {{254, 1, 0, 255}, "red"},          {{1, 1, 1, 255}, "black"},
        {{211, 209, 213, 254}, "lightGray"}, {{139, 139, 1, 255}, "darkYellow"},
        {{0, 100, 0, 255}, "darkGreen"},    {{100, 100, 100, 255}, nullptr},
        {{255, 0, 0, 250}, nullptr},  // not opaque
    };
    for (const HCase& c : cases) {
        std::optional<std::string_view> got = KXDocxUtilities::NameFromColorValue(c.color);
        if (c.want)
            EXPECT_EQ(got, c.want);
        else
            EXPECT_FALSE(got.has_value()) << *got;
    }

    KXDocx_RPr r = KXDocxUtilities::defaultRProperty();
    // The style lists family, size in points (not half points), kerning and text shadow.
    EXPECT_EQ(KXDocxUtilities::TextPathStyleForRProperty(r),
              "font-family:Times New Roman;font-size:12pt;v-text-kern:t;mso-text-shadow:auto");
    r.rFonts.ascii = "Arial";
    // Bold and italic go between family and size; sz 21 is written as 21pt.
    r.b = r.i = true;
    r.sz = 21.0f;
    EXPECT_EQ(KXDocxUtilities::TextPathStyleForRProperty(r),
              "font-family:Arial;font-weight:bold;font-style:italic;font-size:21pt;v-text-kern:t;"
              "mso-text-shadow:auto");
}

TEST(KXDocxSerialisation, SameBytesUnderAGermanLocale) {
    // Every serialiser with fractional values; the user's locale must not change a byte.
    auto writeAll = [](XMLFileWriter& w) {
        // Every serialiser gets values with fractions so any locale-dependent decimal point would
        // show in the bytes.
        KXDocx_RPr r = KXDocxUtilities::defaultRProperty();
        r.sz = 10.5f;
        r.spacing = 0.35f;
        r.w = 87.5f;
        KXDocx_PPr p = KXDocxUtilities::defaultPProperty();
        p.spacing = {6.25f, 3.5f, 13.7f, "auto", 11.9f};
        p.ind = {12.5f, 36.05f, 9.95f};
        KXDocx_SectPr s = KXDocxUtilities::defaultSectPropertyHiden();
        s.shouldWrite = true;
        s.pgSz = {595.3f, 841.9f};
        s.pgMar = {72.5f, 54.25f, 72.5f, 54.25f, 35.4f, 35.4f, 0};
        s.cols = {2, true, 0, 0, {{250.5f, 12.25f}, {250.5f, 0}}};
        s.docGrid = {"lines", 15.6f};
        s.offsetFrom = 1;
        s.pgBorders.top = border(2, 1.3f, {1, 2, 3, 255}, 12.6f);
        KXDocx_Tabs tabs{{{"none", "left", 100.75f}}};
        KXDocxUtilities::WritePProperty(p, r, s, tabs, w);
        KXDocx_TblPr t = KXDocxUtilities::defaultTblProperty();
        t.tblpPr = {7.5f, 7.5f, 1.25f, 1.25f, 2, 2, 120.4f, 33.3f, "", ""};
        t.tblW = {400.4f, 2};
        t.tblInd = {5.55f, 2};
        t.tblCellSpacing = {1.5f, 2};
        KXDocxUtilities::WriteTblProperty(t, w);
        KXDocxUtilities::WriteTblGridProperty({{100.3f, 200.7f}}, w);
        KXDocx_TrPr tr = KXDocxUtilities::defaultTrProperty();
        tr.trHeight = {2, 14.45f};
        KXDocxUtilities::WriteTrProperty(tr, w);
        KXDocx_TcPr tc = KXDocxUtilities::defaultTcProperty();
        tc.tcW = {100.35f, 2};
        tc.tcMar = {{1.5f, 2}, {1.5f, 2}, {1.5f, 2}, {1.5f, 2}};
        KXDocxUtilities::WriteTcProperty(tc, {0, 1}, {0, 1}, t, w);
        // The text path style goes in as character data, so its number formatting is compared too.
        w.writeCharacters(KXDocxUtilities::TextPathStyleForRProperty(r));
    };
    std::string plain = rawFragment(writeAll);
    // Under the default locale no comma may appear; a decimal comma would show here.
    EXPECT_EQ(plain.find(','), std::string::npos);
    kx::test::ScopedLocale german("de_DE.UTF-8");
    // Without the locale the comparison is skipped, but the comma check above has already run.
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // Written again under German rules, the bytes must equal the first pass exactly.
    EXPECT_EQ(rawFragment(writeAll), plain);
}
