// Path runs written as VML shapes: the path text, the shape's place and paint, thin bars as lines,
// and shape ids after the reading position.

#include <gtest/gtest.h>

#include "PathRunFixtures.h"
#include "docx/model/KXDocxCounters.h"
#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/FileSystem.h"
#include "support/TestSupport.h"

using namespace kx::test;

namespace {

// What the run writes inside a root that binds the prefixes of the document part.
std::string shapeXML(KXDocxRunPath& run) {
    // The static counter gives each call its own temporary file, so cases within a test and across
    // tests never read back one another's output.
    static int counter = 0;
    const std::string path = kx::pathJoin(tempDir(), "path-shape-" + std::to_string(++counter) + ".xml");
    auto writer = XMLFileWriter::initWithPath(path);
    EXPECT_TRUE(writer);
    if (!writer) return {};
    // Empty indentation and line breaks keep the written markup on one line, so the expected
    // strings can be compared without whitespace.
    writer->setIndentation("");
    writer->setLineBreak("");
    // The prefixes are bound before the root is written, so the run's elements can be matched as
    // w:r, v:shape, o:spt and w10:wrap.
    writer->setPrefix("w", KXOpenXMLNameSpace::nameSpace_w());
    writer->setPrefix("v", KXOpenXMLNameSpace::nameSpace_v());
    writer->setPrefix("o", KXOpenXMLNameSpace::nameSpace_o());
    writer->setPrefix("w10", KXOpenXMLNameSpace::nameSpace_w10());
    writer->writeStartElementWithNamespace(KXOpenXMLNameSpace::nameSpace_w(), "root");
    run.writeWithXMLWriter(*writer);
    // Ending the document closes the open root, so the file holds the "</w:root>" that marks where
    // the run's markup stops.
    writer->writeEndDocument();
    const std::string raw = kx::readFile(path).value_or("");
    // The slice runs from the first "<w:r>" up to the last "</w:root>", dropping the declaration
    // and the root's start tag. If either marker is missing, the whole file is returned so a
    // failing expectation prints it.
    const size_t start = raw.find("<w:r>"), end = raw.rfind("</w:root>");
    return start == std::string::npos || end == std::string::npos ? raw : raw.substr(start, end - start);
}


}  // namespace

// Coordinates are written in twentieths of a point. For example, rectPath(10, 20, 5, 5) spans
// 10..15 by 20..25, which becomes 200..300 by 400..500. A move followed by another move keeps only
// the last one.
TEST(KXDocxRunPathWriting, PathText) {
    kx::Path square = rectPath(10, 20, 5, 5);
    kx::Path movesOnly;
    movesOnly.moveTo({1, 1});
    movesOnly.moveTo({2, 2});
    kx::Path curve;
    curve.moveTo({0, 0});
    curve.curveTo({0, 1}, {1, 1.5}, {2, 0});
    kx::Path quad;
    quad.moveTo({0, 0});
    // Raised to a cubic, the control points are the ends moved two thirds of the way toward (3,3):
    // (2,2) and (4,2). In twentieths these are 40,40 and 80,40.
    quad.quadTo({3, 3}, {6, 0});
    kx::Path twoLines = linePath(0, 0, 1, 0);
    twoLines.moveTo({0, 5});
    twoLines.moveTo({0, 6});
    twoLines.lineTo({1, 6});
    struct Case {
        const char* name;
        kx::Path path;
        const char* text;
    };
    const Case cases[] = {
        {"closed square", square, "m200,400l300,400l300,500l200,500xe"},
        {"moves only", movesOnly, "e"},
        {"empty", kx::Path(), "e"},
        {"cubic curve", curve, "m0,0c0,20,20,30,40,0e"},
        {"quadratic curve raised to cubic", quad, "m0,0c40,40,80,40,120,0e"},
        {"a move followed by a move", twoLines, "m0,0l20,0m0,120l20,120e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KXDocxRunPath::VMLPathString(c.path), c.text);
    }
}

// A fill closes each sub-path it paints, whether or not the path closes it; a stroke leaves open
// what the path leaves open.
TEST(KXDocxRunPathWriting, AFillClosesEverySubpath) {
    kx::Path openTwice;  // two filled curves with no close, as a signature's strokes are drawn
    openTwice.moveTo({0, 0});
    openTwice.curveTo({0, 1}, {1, 1}, {1, 0});
    openTwice.moveTo({2, 0});
    openTwice.lineTo({3, 0});
    openTwice.lineTo({3, 1});
    kx::Path closedThenOpen = rectPath(0, 0, 1, 1);
    closedThenOpen.moveTo({2, 2});
    closedThenOpen.lineTo({3, 3});
    closedThenOpen.lineTo({2, 3});
    // The first move, to (1,1), is replaced by the move to (0,0) before anything is drawn. The
    // trailing move to (5,5) draws nothing and gets no closing x.
    kx::Path strayMoves;
    strayMoves.moveTo({1, 1});
    strayMoves.moveTo({0, 0});
    strayMoves.lineTo({1, 0});
    strayMoves.lineTo({1, 1});
    strayMoves.moveTo({5, 5});
    struct Case {
        const char* name;
        kx::Path path;
        const char* filledText;
        const char* strokedText;
    };
    const Case cases[] = {
        {"open sub-paths", openTwice, "m0,0c0,20,20,20,20,0xm40,0l60,0l60,20xe", "m0,0c0,20,20,20,20,0m40,0l60,0l60,20e"},
        {"a closed sub-path, then an open one", closedThenOpen, "m0,0l20,0l20,20l0,20xm40,40l60,60l40,60xe",
         "m0,0l20,0l20,20l0,20xm40,40l60,60l40,60e"},
        {"moves that draw nothing close nothing", strayMoves, "m0,0l20,0l20,20xe", "m0,0l20,0l20,20e"},
        {"moves only", [] { kx::Path p; p.moveTo({1, 1}); return p; }(), "e", "e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KXDocxRunPath::VMLPathString(c.path, true), c.filledText);
        EXPECT_EQ(KXDocxRunPath::VMLPathString(c.path), c.strokedText);
        // The shape written for a filled run, and for a stroked one (of a path that draws).
        if (std::string_view(c.filledText) == "e") continue;
        // The third argument is the reading position, as the shape-id test shows, so the two
        // shapes carry different ids.
        auto fill = pathRun(c.path, filled(), 1), stroke = pathRun(c.path, stroked(1), 2);
        EXPECT_NE(shapeXML(*fill).find(std::string("path=\"") + c.filledText + "\""), std::string::npos);
        EXPECT_NE(shapeXML(*stroke).find(std::string("path=\"") + c.strokedText + "\""), std::string::npos);
    }
}

TEST(KXDocxRunPathWriting, StrokedLineShape) {
    auto run = pathRun(linePath(72, 100, 144, 100), stroked(1), 7);
    run->setPictZIndex(3);
    const std::string xml = shapeXML(*run);
    // Worked numbers: x 72..144 becomes 1440..2880. The coordsize height of 20 is the 1pt weight
    // in twentieths, and the origin y of 1990 and margin-top of 99.50pt both sit half the weight
    // above y 100. Shape7 comes from reading position 7, and z-index:3 comes from setPictZIndex.
    EXPECT_NE(xml.find("<w:pict><v:shapetype id=\"Shape7\" coordorigin=\"1440,1990\" coordsize=\"1440,20\" "
                       "o:spt=\"12\" path=\"m1440,2000l2880,2000e\"><v:stroke joinstyle=\"miter\"/></v:shapetype>"
                       "<v:shape id=\"WS_Shape7\" type=\"Shape7\" coordorigin=\"1440,1990\" coordsize=\"1440,20\" "
                       "path=\"m1440,2000l2880,2000e\" style=\"position:absolute;left:0;text-align:left;"
                       "margin-left:72.00pt;margin-top:99.50pt;width:72.00pt;height:1.00pt;"
                       "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;z-index:3\" "
                       "filled=\"f\" stroked=\"t\" strokeweight=\"1.00pt\" strokecolor=\"#000000\">"
                       "<v:fill opacity=\"0\"/><w10:wrap type=\"none\"/></v:shape></w:pict></w:r>"),
              std::string::npos)
        << xml;
    // rfind with a start of 0 only matches at the beginning, so this is a prefix check.
    EXPECT_EQ(xml.rfind("<w:r><w:rPr>", 0), 0u) << "the run properties come first";
}

TEST(KXDocxRunPathWriting, PaintAttributes) {
    struct Case {
        const char* name;
        std::shared_ptr<KXDocxRunPath> run;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    Paint half = filled({1, 0, 0, 1});
    // An alpha of 0.5 is written as opacity 32896f, which equals 128/255 of 65536. In the same
    // way, 0.25 gives 64/255 of 65536, or 16448f.
    half.fillAlpha = 0.5f;
    Paint dashed = stroked(1, {0, 0, 1, 1});
    dashed.dash = {3, 3};
    dashed.strokeAlpha = 0.25f;
    auto phased = pathRun(linePath(10, 10, 110, 10), [] {
        Paint p = stroked(1);
        p.dash = {6, 3};
        return p;
    }());
    // The dash phase is set on the run's pict info after the run is built, and it is written as
    // dashPhase="2".
    phased->pictInfo()->setStrokeDashPhase(2);
    Paint both = filled({0, 1, 0, 1});
    both.stroke = true;
    // The 0.001 weight is expected to come out as strokeweight="0.01pt".
    both.weight = 0.001;
    const Case cases[] = {
        {"half-transparent fill", pathRun(rectPath(10, 10, 20, 20), half),
         {"filled=\"t\" fillcolor=\"#FF0000\" stroked=\"f\"", "<v:fill type=\"solid\" opacity=\"32896f\"/><w10:wrap"},
         {"<v:stroke opacity", "dashstyle"}},
        {"opaque fill", pathRun(rectPath(10, 10, 20, 20), filled()), {"<v:fill type=\"solid\"/><w10:wrap"}, {"opacity", "<v:stroke/>"}},
        {"dashed, faint stroke", pathRun(linePath(10, 10, 110, 10), dashed),
         {"strokecolor=\"#0000FF\"", "<v:fill opacity=\"0\"/><v:stroke opacity=\"16448f\" dashstyle=\"dash\"/><w10:wrap"},
         {"dashPhase"}},
        {"long dashes with their phase, named as VML names them", phased, {"<v:stroke dashstyle=\"longdash\" dashPhase=\"2\"/>"}, {"<v:stroke opacity", "<v:stroke/>"}},
        {"hairline weight", pathRun(rectPath(10, 10, 20, 20), both), {"strokeweight=\"0.01pt\""}, {}},
        {"thin filled bar",
         pathRun(rectPath(100, 50, 0.5, 30), filled({0, 0, 1, 1})),
         {"path=\"m2005,1000l2005,1600e\"", "filled=\"f\" stroked=\"t\" strokeweight=\"0.50pt\" strokecolor=\"#0000FF\""},
         {"fillcolor"}},
        {"flat filled bar", pathRun(rectPath(100, 50, 30, 0.8), filled()),
         {"path=\"m2000,1008l2600,1008e\"", "strokeweight=\"0.80pt\""}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml = shapeXML(*c.run);
        for (const std::string& s : c.present) EXPECT_NE(xml.find(s), std::string::npos) << s << "\n" << xml;
        for (const std::string& s : c.absent) EXPECT_EQ(xml.find(s), std::string::npos) << s << "\n" << xml;
    }
}

TEST(KXDocxRunPathWriting, ShapeIdsNameTheReadingPosition) {
    // Position 0 is included to show that the lowest position still names the shape "Shape0".
    for (std::uint64_t scan : {0u, 12u}) {
        auto run = pathRun(linePath(10, 10, 100, 10), stroked(1), scan);
        const std::string xml = shapeXML(*run);
        const std::string id = "Shape" + std::to_string(scan);
        EXPECT_NE(xml.find("<v:shapetype id=\"" + id + "\""), std::string::npos) << xml;
        EXPECT_NE(xml.find("<v:shape id=\"WS_" + id + "\" type=\"" + id + "\""), std::string::npos) << xml;
    }
}

// The counters are a shared singleton, so this test leaves them reset for whatever runs after it.
TEST(KXDocxRunPathWriting, DocumentCountersStartAgainWithEachDocument) {
    KXDocxCounters::sharedInstance().begainWriteDocument();
    // Both counters are advanced once before the second reset, so a reset that failed to restart
    // them would show in the values below.
    KXDocxCounters::sharedInstance().nextShapeZIndex();
    KXDocxCounters::sharedInstance().nextPictZIndex();
    KXDocxCounters::sharedInstance().begainWriteDocument();
    // After a reset, shape z-indexes start at -251657498 and count up by one, while pict z-indexes
    // start again at 1.
    EXPECT_EQ(KXDocxCounters::sharedInstance().nextShapeZIndex(), -251657498);
    EXPECT_EQ(KXDocxCounters::sharedInstance().nextShapeZIndex(), -251657497);
    EXPECT_EQ(KXDocxCounters::sharedInstance().nextPictZIndex(), 1);
}
