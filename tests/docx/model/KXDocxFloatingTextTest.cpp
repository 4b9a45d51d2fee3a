// Floating text: the placement record, text boxes and text along a path as VML shapes, and the
// shape types and shape ids of a document part.

#include <gtest/gtest.h>

#include "DocxModelFixtures.h"
#include "DocxPictFixtures.h"
#include "docx/model/KXDocxRunTextBox.h"
#include "docx/model/KXDocxRunTextPath.h"

using kx::test::attributeValues;
using kx::test::beginVMLDocument;
using kx::test::occurrences;
using kx::test::vmlFragment;

namespace {

// Builds a text box run whose record has only its frame and rotation set; the run takes the record
// by value through setPictInfo, so later changes go through pictInfo().
std::shared_ptr<KXDocxRunTextBox> box(kx::Rect frame, double rotation) {
    auto run = std::make_shared<KXDocxRunTextBox>();
    KXDocxTextBoxInfo info;
    info.setDisplayFrame(frame);
    info.rotation = rotation;
    run->setPictInfo(info);
    return run;
}

// Returns the first style attribute found, or an empty string when there is none; callers first
// cut the XML at "<v:shape " so that a shape type written ahead of the shape is not read instead.
std::string styleOf(const std::string& xml) {
    const std::vector<std::string> styles = attributeValues(xml, "style");
    return styles.empty() ? std::string() : styles.front();
}

// The value of a style entry ("margin-left") in a VML style string; empty when absent.
std::string entry(const std::string& style, const std::string& name) {
    // The match is on the name followed by a colon anywhere in the string, so for
    // "margin-left:300pt;margin-top:100pt" and "margin-left" the value starts at 0 + 11 + 1 = 12
    // and runs to the semicolon at 17, giving "300pt".
    const size_t at = style.find(name + ":");
    if (at == std::string::npos) return {};
    const size_t begin = at + name.size() + 1;
    // The last entry has no semicolon: find returns npos, the length npos − begin overshoots, and
    // substr stops at the end of the string.
    return style.substr(begin, style.find(';', begin) - begin);
}

}  // namespace

TEST(KXDocxRunPictInfo, FreshRecordAndDescription) {
    KXDocxRunPictInfo info;
    EXPECT_TRUE(info.pdfTransform == kx::AffineTransform::identity());
    EXPECT_EQ(info.displayFrame(), kx::Rect::zero());
    EXPECT_EQ(info.wrapType, 0);
    info.setDisplayFrame({1.5, 2, 30, 40.25});
    // The description starts with a newline, separates its lines with "\r\n" and prints each
    // coordinate with six decimals, so 1.5 becomes 1.500000.
    EXPECT_EQ(info.description(), "\ndisplayX: 1.500000\r\ndisplayY: 2.000000\r\ndisplayWidth: 30.000000\r\n"
                                  "displayHeight: 40.250000");
    // A record is a value: assigned, it keeps every field, its style with its frame (the runs hold
    // their records by value and hand them on so). What a copy of a run carries is the run's own
    // choice.
    KXDocxTextBoxInfo styled;
    styled.setDisplayFrame({5, 6, 7, 8});
    styled.filled = true;
    styled.fillcolor = kx::Color::rgb(1, 0, 0);
    styled.rotation = 90;
    const KXDocxTextBoxInfo copy = styled;
    EXPECT_EQ(copy.displayFrame(), styled.displayFrame());
    EXPECT_TRUE(copy.filled);
    EXPECT_EQ(copy.fillcolorString(), "#FF0000");
    EXPECT_EQ(copy.rotation, 90);
    // A picture run given no record reports a zero display rectangle.
    KXDocxRunPict plain;
    EXPECT_EQ(plain.displayRect(), kx::Rect::zero());
}

TEST(KXDocxTextBoxInfo, StringForms) {
    struct Case {
        const char* name;
        std::optional<kx::Color> color;
        std::optional<std::string> expected;
    } cases[] = {
        {"none", std::nullopt, std::nullopt},
        {"grey half rounds up", kx::Color::gray(0.5), "#808080"},
        {"rgb", kx::Color::rgb(1, 0.2, 0), "#FF3300"},
        {"out of range held", kx::Color::rgb(2, -1, 0.999), "#FF00FF"},
    };
    // Components are scaled by 255, rounded and held to 0..255: 0.5 gives 127.5, written 80; 0.2
    // gives 51, written 33; 2 and 0.999 both give FF and −1 gives 00. No colour gives no string.
    for (const Case& c : cases) EXPECT_EQ(KXDocxTextBoxInfo::colorString(c.color), c.expected) << c.name;

    KXDocxTextBoxInfo info;
    EXPECT_EQ(info.strokeDashPatternString(), std::nullopt);
    info.strokeDashPattern = {3, 1.5};
    // The pattern {3, 1.5} is written "3 1": each entry is cut to a whole number rather than
    // rounded, and the entries are joined by single spaces.
    EXPECT_EQ(info.strokeDashPatternString(), "3 1");
    info.strokeDashPhase = 4;
    EXPECT_EQ(info.strokeDashPhaseString(), "4");
    // With no stroke colour set, the KX colour is opaque black.
    EXPECT_EQ(info.strokeColorKX().red, 0) << "no colour is black";
    EXPECT_EQ(info.strokeColorKX().alpha, 255);
}

TEST(KXDocxRunTextBox, RotationOfBoxes) {
    struct Case {
        const char* name;
        std::vector<double> rotations;
        int expected;
    } cases[] = {
        {"no boxes", {}, 0},
        {"near a quarter turn", {88, 92, 181}, 90},
        {"bounds are strict", {85, 95, 85}, 0},
        {"upside down", {180, 176, 90}, 180},
        {"up the page", {270, 266, 274, 0}, 270},
        {"level boxes outnumber", {0, 0, 0, 90, 90}, 0},
        {"a tie goes to the earlier group", {90, 270}, 90},
    };
    // A rotation strictly within 5 degrees of 90, 180 or 270 counts for that turn, and the turn
    // with the most boxes wins. {88, 92, 181} has two boxes near 90 and gives 90. In {85, 95, 85}
    // each box is exactly 5 off, so nothing counts and the result is 0.
    for (const Case& c : cases) {
        std::vector<std::shared_ptr<KXDocxRunTextBox>> boxes;
        for (double r : c.rotations) boxes.push_back(box({0, 0, 10, 10}, r));
        EXPECT_EQ(KXDocxRunTextBox::RotationOfRunTextBoxArray(boxes), c.expected) << c.name;
    }
}

// A turned box is placed by the corner where its text starts, and its text flows the turned way.
TEST(KXDocxRunTextBox, PlacementAndFlowByRotation) {
    struct Case {
        const char* name;
        double rotation;
        const char* left;
        const char* top;
        const char* textboxStyle;
        bool turnedHalf;
    } cases[] = {
        {"level", 0, "300pt", "100pt", "mso-fit-shape-to-text:t", false},
        {"down the page", 90, "260pt", "100pt", "layout-flow:vertical", false},
        {"upside down", 180, "260pt", "-100pt", "layout-flow:horizontal;mso-layout-flow-alt:left-to-right", true},
        {"up the page", 270, "300pt", "-100pt", "layout-flow:vertical;mso-layout-flow-alt:bottom-to-top", false},
        {"near a quarter turn stays level", 89.5, "300pt", "100pt", "mso-fit-shape-to-text:t", false},
    };
    // With the frame (300, 100, 40, 200), a quarter turn moves the left edge back by the width
    // (260), three quarters move the top up by the height (−100), and a half turn does both. Width
    // and height are written unturned, and only the half turn writes a rotation entry. 89.5 is no
    // exact quarter turn, so that box is placed and flows as level.
    for (const Case& c : cases) {
        beginVMLDocument();
        auto run = box({300, 100, 40, 200}, c.rotation);
        const std::string xml = vmlFragment([&](XMLFileWriter& w) { run->_writeTextBox(w); });
        // Cutting at the shape makes the style read the shape's own; front() expects the shape to
        // carry a style attribute.
        const std::string style = attributeValues(xml.substr(xml.find("<v:shape ")), "style").front();
        EXPECT_EQ(entry(style, "margin-left"), c.left) << c.name;
        EXPECT_EQ(entry(style, "margin-top"), c.top) << c.name;
        EXPECT_EQ(entry(style, "width"), "40pt") << c.name;
        EXPECT_EQ(entry(style, "height"), "200pt") << c.name;
        EXPECT_EQ(entry(style, "rotation"), c.turnedHalf ? "180" : "") << c.name;
        // Whatever the turn, the text box is written with zero inset on every side.
        EXPECT_NE(xml.find("<v:textbox style=\"" + std::string(c.textboxStyle) + "\" inset=\"0pt,0pt,0pt,0pt\">"),
                  std::string::npos)
            << c.name << "\n" << xml;
    }
}

// Every shape of a kind carries the same id and o:spid: the kind's name numbered 1 and the id of its
// type; each shape type is defined once, before the first shape that names it, a text box's in a
// "w:pict" of its own (LibreOffice read the box beside it as a shape that set its text off its
// place); a new document defines them again.
TEST(KXDocxVMLShapeTypes, EachKindCarriesOneIdAndTypesAreDefinedOnceBeforeUse) {
    // Starts a document with no shape types written yet, so this fragment has to define both types
    // itself.
    beginVMLDocument();
    auto b1 = box({10, 10, 50, 20}, 0), b2 = box({10, 40, 50, 20}, 90);
    // Mirrored text is drawn along a path (text at an angle that is not is a turned box).
    auto p1 = std::make_shared<KXDocxRunTextPath>(), p2 = std::make_shared<KXDocxRunTextPath>();
    p1->setRunText(u"one");
    p2->setRunText(u"two");
    // pictInfo() hands back the run's own record, so the flip set here is what the run writes.
    for (const auto& p : {p1, p2}) p->pictInfo().flipY = true;
    // The shapes go box, path, box, path, so the second shape of each kind comes after its type is
    // already defined; the once-only counts below rely on this order.
    const std::string xml = vmlFragment([&](XMLFileWriter& w) {
        b1->writeWithXMLWriter(w);
        p1->writeWithXMLWriter(w);
        b2->writeWithXMLWriter(w);
        p2->writeWithXMLWriter(w);
    });
    // Each type's definition appears exactly once and comes before the first shape that refers to
    // it by "#" and its id.
    for (const char* type : {"_x0000_t202", "_x0000_t136"}) {
        const std::string definition = "<v:shapetype id=\"" + std::string(type) + "\"";
        EXPECT_EQ(occurrences(xml, definition), 1u) << type;
        EXPECT_LT(xml.find(definition), xml.find("type=\"#" + std::string(type) + "\"")) << type;
    }
    const size_t boxType = xml.find("<v:shapetype id=\"_x0000_t202\"");
    // The box type's own w:pict closes before the first text box shape opens, so the type and the
    // box never share one w:pict.
    EXPECT_LT(xml.find("</w:pict>", boxType), xml.find("<v:shape id=\"TextBox 1\"")) << xml;
    // Five means that only the box type has a w:pict apart from the four shapes' own.
    EXPECT_EQ(occurrences(xml, "<w:pict>"), 5u) << "the box type's, two boxes' and two paths'";
    EXPECT_EQ(occurrences(xml, "<v:shape "), 4u);
    // Both boxes are written with the same id "TextBox 1", with the type id as their o:spid; the
    // paths match the same way with "TextPath 1".
    EXPECT_EQ(occurrences(xml, "<v:shape id=\"TextBox 1\" o:spid=\"_x0000_t202\" type=\"#_x0000_t202\""), 2u) << xml;
    EXPECT_EQ(occurrences(xml, "<v:shape id=\"TextPath 1\" o:spid=\"_x0000_t136\" type=\"#_x0000_t136\""), 2u) << xml;
    // The picture frame's type is written when first asked for, and once.
    const std::string frames = vmlFragment([](XMLFileWriter& w) {
        // The registry is one shared instance. Asking for the frame type twice returns the same
        // reference both times, but only the first ask writes the definition.
        auto& types = KXDocxVMLShapeTypes::sharedInstance();
        EXPECT_EQ(types.writeShapeTypeIfNeed(w, KXDocxVMLShapeTypes::Kind::PictureFrame), "#_x0000_t75");
        EXPECT_EQ(types.writeShapeTypeIfNeed(w, KXDocxVMLShapeTypes::Kind::PictureFrame), "#_x0000_t75");
    });
    EXPECT_EQ(occurrences(frames, "<v:shapetype id=\"_x0000_t75\""), 1u);
    // The next document part starts without definitions.
    beginVMLDocument();
    // b1 already wrote the box type in the previous document, yet after the reset its type is
    // defined again.
    const std::string next = vmlFragment([&](XMLFileWriter& w) { b1->writeWithXMLWriter(w); });
    EXPECT_EQ(occurrences(next, "<v:shapetype id=\"_x0000_t202\""), 1u);
}

// Fill and outline: a colour for each that is painted, empty when there is none; the outline's dash
// with its phase when it has one.
TEST(KXDocxRunTextBox, FillAndOutline) {
    struct Case {
        const char* name;
        bool filled, stroked;
        std::optional<kx::Color> fill, stroke;
        std::vector<double> dash;
        std::int64_t phase;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"filled without a colour", true, false, std::nullopt, std::nullopt, {}, 0,
         {"filled=\"t\" fillcolor=\"\"", "stroked=\"f\""}, {"strokeweight=", "strokecolor="}},
        {"filled in red", true, false, kx::Color::rgb(1, 0, 0), std::nullopt, {}, 0, {"fillcolor=\"#FF0000\""}, {}},
        {"not filled writes no colour", false, false, kx::Color::rgb(1, 0, 0), std::nullopt, {}, 0,
         {"filled=\"f\""}, {"fillcolor="}},
        {"solid outline", false, true, std::nullopt, kx::Color::rgb(0, 0, 1), {}, 0,
         {"strokeweight=\"2pt\"", "strokecolor=\"#0000FF\""}, {"<v:stroke"}},
        {"dashed outline with a phase, without a colour", false, true, std::nullopt, std::nullopt, {6, 3}, 4,
         {"<v:stroke dashstyle=", "\" dashPhase=\"4\"/>", "strokeweight=\"2pt\" strokecolor=\"\""}, {}},
        {"dashed outline from the start of a dash", false, true, std::nullopt, kx::Color::rgb(0, 0, 1), {6, 3}, 0,
         {"<v:stroke dashstyle="}, {"dashPhase"}},
        {"a pattern without an outline", false, false, std::nullopt, std::nullopt, {6, 3}, 0, {}, {"<v:stroke"}},
    };
    // A v:stroke element appears only for a stroked outline with a dash pattern, and its dashPhase
    // only when the phase is not 0.
    for (const Case& c : cases) {
        beginVMLDocument();
        auto run = box({0, 0, 100, 20}, 0);
        // pictInfo() returns a reference, so these assignments change the record the run writes.
        KXDocxTextBoxInfo& info = run->pictInfo();
        info.filled = c.filled;
        info.stroked = c.stroked;
        info.fillcolor = c.fill;
        info.strokecolor = c.stroke;
        // The weight is set in every case but appears only when the outline is stroked, as the
        // first case's absent list checks.
        info.strokeweight = 2;
        info.strokeDashPattern = c.dash;
        info.strokeDashPhase = c.phase;
        const std::string written = vmlFragment([&](XMLFileWriter& w) { run->_writeTextBox(w); });
        const std::string xml = written.substr(written.find("<v:shape "));
        for (const std::string& s : c.present) EXPECT_NE(xml.find(s), std::string::npos) << c.name << ": " << s;
        for (const std::string& s : c.absent) EXPECT_EQ(xml.find(s), std::string::npos) << c.name << ": " << s;
        // An attribute may be empty only for a painted fill or outline that has no colour. "filled
        // without a colour" expects one empty value, "dashed outline ... without a colour" expects
        // one, and every other case expects none, so any other empty attribute fails the count.
        const size_t emptyColours = (c.filled && !c.fill ? 1 : 0) + (c.stroked && !c.stroke ? 1 : 0);
        EXPECT_EQ(occurrences(xml, "=\"\""), emptyColours) << c.name << ": only a missing colour is empty\n" << xml;
    }
}

TEST(KXDocxRunTextBox, ContentOfTheBox) {
    beginVMLDocument();
    auto empty = box({0, 0, 10, 10}, 0);
    const std::string blank = vmlFragment([&](XMLFileWriter& w) { empty->_writeParagraphs(w); });
    // w:sz counts half-points, so 12 gives the empty box's lone paragraph a size of 6 points.
    EXPECT_EQ(blank, "<w:p><w:pPr><w:rPr><w:sz w:val=\"12\"/><w:szCs w:val=\"12\"/></w:rPr></w:pPr></w:p>");

    auto filled = box({0, 0, 10, 10}, 90);
    auto paragraph = std::make_shared<KXDocxParagraph>();
    paragraph->addRunTextArray({kx::test::makeRun({.text = u"Up"}), kx::test::makeRun({.text = u"right", .x = 6})});
    filled->paragraphArray().push_back(paragraph);
    // allRunTextArray gathers the runs of every paragraph, here the two of the one paragraph.
    EXPECT_EQ(filled->allRunTextArray().size(), 2u);
    const std::string xml = vmlFragment([&](XMLFileWriter& w) { filled->writeWithXMLWriter(w); });
    EXPECT_NE(xml.find("<w:txbxContent><w:p>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("Up"), std::string::npos);
    EXPECT_NE(xml.find("right"), std::string::npos);

    // A copy shares the content and keeps the frame; the box's style is the default one.
    filled->pictInfo().filled = true;
    filled->pictInfo().fillcolor = kx::Color::rgb(1, 0, 0);
    filled->pictInfo().strokeweight = 2;
    // copy() returns the base run type; the cast yields null if the copy is not a text box, and
    // the ASSERT stops there.
    auto copy = std::dynamic_pointer_cast<KXDocxRunTextBox>(filled->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->pictInfo().displayFrame(), filled->pictInfo().displayFrame());
    EXPECT_EQ(copy->allRunTextArray().size(), 2u);
    // The copy points at the same paragraph object rather than a new one, while its record starts
    // from the default style: fill, colour, stroke weight and the rotation of 90 are all reset.
    EXPECT_EQ(copy->paragraphArray().front(), paragraph);
    EXPECT_FALSE(copy->pictInfo().filled);
    EXPECT_FALSE(copy->pictInfo().fillcolor);
    EXPECT_EQ(copy->pictInfo().strokeweight, 0);
    EXPECT_EQ(copy->pictInfo().rotation, 0);
}

TEST(KXDocxRunTextPath, WritesItsTextVisibly) {
    struct Case {
        const char* name;
        kx::Rect frame;
        double rotation;
        bool flipX, flipY;
        std::vector<std::string> styleHas;
        std::vector<std::string> styleLacks;
    } cases[] = {
        {"mirrored geometry with a negative height", {10, 20, 100, -12}, 0, false, true,
         {"margin-left:10.00pt;", "margin-top:20.00pt;", "height:12.00pt;", "flip:y;"}, {"rotation:"}},
        {"turned by a whole number of degrees", {0, 0, 50, 10}, 45.4, false, true, {"rotation:45;", "flip:y;"}, {}},
        {"mirrored both ways", {0, 0, 50, 10}, 180, true, true, {"rotation:180;", "flip:x y;"}, {}},
        {"mirrored left to right", {0, 0, 50, 10}, 0, true, false, {"flip:x;"}, {"flip:x y"}},
    };
    // The text path writes its style coordinates with two decimals and its height as a magnitude.
    // A frame height of −12 gives "height:12.00pt", keeps the top at 20, and leaves the mirror to
    // "flip:y". A turn of 45.4 degrees is written as 45.
    for (const Case& c : cases) {
        beginVMLDocument();
        KXDocxRunTextPath run;
        // The quotes and the ampersand make the written string attribute show its escaping.
        run.setRunText(u"Say \"A&B\"");
        run.setPictZIndex(7);
        KXDocxTextPathInfo info;
        info.setDisplayFrame(c.frame);
        info.rotation = c.rotation;
        info.flipX = c.flipX;
        info.flipY = c.flipY;
        info.filled = true;
        info.fillcolor = kx::Color::rgb(0, 0.5, 0);
        info.stroked = true;
        info.strokeweight = 1;
        info.strokeDashPattern = {2, 2};
        run.setPictInfo(info);
        const std::string xml = vmlFragment([&](XMLFileWriter& w) { run.writeWithXMLWriter(w); });
        const std::string shape = xml.substr(xml.find("<v:shape "));
        const std::string style = styleOf(shape);
        for (const std::string& s : c.styleHas) EXPECT_NE(style.find(s), std::string::npos) << c.name << ": " << s;
        for (const std::string& s : c.styleLacks) EXPECT_EQ(style.find(s), std::string::npos) << c.name << ": " << s;
        // The z-index from setPictZIndex is always the last style entry.
        EXPECT_TRUE(style.ends_with(";z-index:7")) << c.name << ": " << style;
        // Its switches come from its type: the shape has no path of its own, its text path no "on".
        EXPECT_EQ(shape.find("<v:path"), std::string::npos) << c.name;
        EXPECT_NE(shape.find("<v:textpath style=\""), std::string::npos) << c.name;
        // Each quote becomes &quot; and the ampersand &amp; in the written string.
        EXPECT_NE(shape.find("string=\"Say &quot;A&amp;B&quot;\""), std::string::npos) << c.name << shape;
        // A green component of 0.5 scales to 127.5 and rounds to 80, giving #008000.
        EXPECT_NE(shape.find("fillcolor=\"#008000\""), std::string::npos) << c.name;
        // Although the path is stroked with a dash pattern of {2, 2}, a text path writes no
        // v:stroke, so its outline stays solid.
        EXPECT_EQ(shape.find("<v:stroke"), std::string::npos) << c.name << ": the outline is solid";
    }
    // A copy keeps the text and the frame, in the default style.
    KXDocxRunTextPath original;
    original.setRunText(u"copy");
    KXDocxTextPathInfo info;
    info.setDisplayFrame({5, 6, 70, 8});
    info.rotation = 30;
    info.filled = true;
    info.stroked = true;
    info.fillcolor = kx::Color::rgb(1, 0, 0);
    info.strokecolor = kx::Color::rgb(0, 0, 1);
    info.rProperty.sz = 20;
    original.setPictInfo(info);
    // As with the text box, the copy keeps only the text and the frame. Rotation, fill, stroke,
    // colours and the run properties, including the size 20, fall back to defaults.
    auto copy = std::dynamic_pointer_cast<KXDocxRunTextPath>(original.copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->runText(), u"copy");
    EXPECT_EQ(copy->pictInfo().displayFrame(), kx::Rect(5, 6, 70, 8));
    EXPECT_EQ(copy->pictInfo().rotation, 0);
    EXPECT_FALSE(copy->pictInfo().filled);
    EXPECT_FALSE(copy->pictInfo().stroked);
    EXPECT_FALSE(copy->pictInfo().fillcolor);
    EXPECT_FALSE(copy->pictInfo().strokecolor);
    EXPECT_EQ(copy->pictInfo().rProperty, KXDocxUtilities::defaultRProperty());
}
