// The fills and shapes of a page in a DOCX and a PPTX, read back from the packages: a coloured page
// background stays whatever else the page paints; a white box painted over a picture stays white;
// each box of a fill painted as one path of many boxes shades the table cell it covers, and a box
// that shades none stays a shape; the page's white between rows painted apart parts their cells;
// the bars of a chart over gridlines stay bars at their heights; and
// every path stands where the page draws it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "engine/EngineHarness.h"
#include "exporters/ExporterTable.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

namespace {

constexpr double kPageHeight = 792;  // every page is 612 x 792 points
const std::string kHelvetica = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";

// A shape of an output: where it stands (points from the page's top-left corner), its fill, and the
// points of its path where the output draws them on the page.
struct Shape {
    kx::Rect box;
    std::string fill;  // "RRGGBB" in capitals when the shape is filled
    std::vector<kx::Point> points;
    long long zIndex = 0;  // DOCX only
};

struct Outputs {
    std::string document;  // word/document.xml
    std::string slide;     // ppt/slides/slide1.xml
};

std::string unzipped(const std::string& package, const std::string& entry) {
    std::string bytes;
    if (kx::test::runCommand("unzip -p '" + package + "' '" + entry + "' 2>/dev/null", &bytes) != 0) return {};
    return bytes;
}

double number(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? std::atof(m[1].str().c_str()) : NAN;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::vector<double> numbersIn(const std::string& text) {
    std::vector<double> values;
    static const std::regex re("-?[0-9]+(\\.[0-9]+)?");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        values.push_back(std::atof(it->str().c_str()));
    return values;
}

// The VML shapes of the document that draw a path: the path's coordinates mapped from the shape's
// coordinate space onto its box.
std::vector<Shape> docxShapes(const std::string& xml) {
    std::vector<Shape> shapes;
    static const std::regex element("<v:shape id=\"WS_[^>]*>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it) {
        const std::string e = it->str();
        Shape s;
        s.box = kx::Rect(number(e, "margin-left:(-?[0-9.]+)pt"), number(e, "margin-top:(-?[0-9.]+)pt"),
                         number(e, "[^-]width:([0-9.]+)pt"), number(e, "[^-]height:([0-9.]+)pt"));
        s.zIndex = static_cast<long long>(number(e, "z-index:(-?[0-9]+)"));
        std::smatch m;
        if (std::regex_search(e, m, std::regex("filled=\"t\" fillcolor=\"#([0-9A-Fa-f]{6})\""))) s.fill = upper(m[1]);
        const std::vector<double> origin =
            numbersIn(std::regex_search(e, m, std::regex("coordorigin=\"([^\"]*)\"")) ? m[1].str() : "");
        const std::vector<double> size =
            numbersIn(std::regex_search(e, m, std::regex("coordsize=\"([^\"]*)\"")) ? m[1].str() : "");
        const std::vector<double> path =
            numbersIn(std::regex_search(e, m, std::regex(" path=\"([^\"]*)\"")) ? m[1].str() : "");
        if (origin.size() == 2 && size.size() == 2 && size[0] > 0 && size[1] > 0)
            for (size_t i = 0; i + 1 < path.size(); i += 2)
                s.points.push_back({s.box.minX() + (path[i] - origin[0]) / size[0] * s.box.width(),
                                    s.box.minY() + (path[i + 1] - origin[1]) / size[1] * s.box.height()});
        shapes.push_back(s);
    }
    return shapes;
}

// The freeforms of the slide (the slide is the page, in EMU): the path's points mapped from the
// path's own size onto the shape's extent.
std::vector<Shape> pptxShapes(const std::string& xml) {
    constexpr double kEMU = 12700;
    std::vector<Shape> shapes;
    static const std::regex sp("<p:sp>([\\s\\S]*?)</p:sp>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), sp); it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[1];
        if (body.find("<a:custGeom>") == std::string::npos) continue;
        Shape s;
        s.box = kx::Rect(number(body, "<a:off x=\"(-?[0-9]+)\"") / kEMU,
                         number(body, "<a:off x=\"-?[0-9]+\" y=\"(-?[0-9]+)\"") / kEMU,
                         number(body, "<a:ext cx=\"([0-9]+)\"") / kEMU,
                         number(body, "<a:ext cx=\"[0-9]+\" cy=\"([0-9]+)\"") / kEMU);
        // The shape's own fill comes after its geometry; the line's fill inside <a:ln>.
        const std::string paint = body.substr(body.find("</a:custGeom>"));
        std::smatch m;
        if (std::regex_search(paint, m,
                              std::regex("^</a:custGeom>\\s*<a:solidFill>\\s*<a:srgbClr "
                                         "val=\"([0-9A-Fa-f]{6})\">\\s*<a:alpha val=\"([0-9]+)\"")) &&
            std::atoi(m[2].str().c_str()) > 0)
            s.fill = upper(m[1]);
        const double w = number(body, "<a:path w=\"([0-9]+)\""),
                     h = number(body, "<a:path w=\"[0-9]+\" h=\"([0-9]+)\"");
        static const std::regex pt("<a:pt x=\"(-?[0-9]+)\" y=\"(-?[0-9]+)\"");
        for (auto p = std::sregex_iterator(body.begin(), body.end(), pt); p != std::sregex_iterator(); ++p)
            s.points.push_back({s.box.minX() + std::atof((*p)[1].str().c_str()) / w * s.box.width(),
                                s.box.minY() + std::atof((*p)[2].str().c_str()) / h * s.box.height()});
        shapes.push_back(s);
    }
    return shapes;
}

// The one-page PDF of `content` converted to DOCX and to PPTX.
Outputs convert(const std::string& name, const std::string& content,
                const std::string& resources = "<< " + kHelvetica + " >>", kx::test::PDFBuilder builder = {}) {
    builder.addPage(content, resources);
    const std::string pdf = kx::test::writeTemp(name + ".pdf", builder.build());
    kx::installExporters();
    Outputs outputs;
    for (const char* format : {"docx", "pptx"}) {
        const std::string out = kx::pathJoin(kx::test::tempDir(), name + "." + format);
        kx::removeAll(out);
        const auto run = kx::test::runConversion(pdf, {1}, format, out, nullptr, std::chrono::seconds(120));
        EXPECT_TRUE(run.ended) << format;
        EXPECT_FALSE(run.error()) << format;
        (std::string(format) == "docx" ? outputs.document : outputs.slide) =
            unzipped(out, std::string(format) == "docx" ? "word/document.xml" : "ppt/slides/slide1.xml");
    }
    return outputs;
}

// Both outputs' shapes, each list with the name of its format.
std::vector<std::pair<const char*, std::vector<Shape>>> shapesOf(const Outputs& o) {
    return {{"docx", docxShapes(o.document)}, {"pptx", pptxShapes(o.slide)}};
}

bool near(const kx::Rect& a, const kx::Rect& b, double d) {
    return std::fabs(a.minX() - b.minX()) <= d && std::fabs(a.minY() - b.minY()) <= d &&
           std::fabs(a.width() - b.width()) <= d && std::fabs(a.height() - b.height()) <= d;
}

// The shape filled in `fill` whose box is `box` (within `d`), or none.
const Shape* filledAt(const std::vector<Shape>& shapes, const std::string& fill, const kx::Rect& box, double d = 0.5) {
    for (const Shape& s : shapes)
        if (s.fill == fill && near(s.box, box, d)) return &s;
    return nullptr;
}

std::string describe(const std::vector<Shape>& shapes) {
    std::string text;
    for (const Shape& s : shapes)
        text += kx::format("[%s %.2f %.2f %.2f %.2f] ", s.fill.c_str(), s.box.minX(), s.box.minY(), s.box.width(),
                           s.box.height());
    return text;
}

// The page's rectangle (x, y, w, h in the PDF's space, y up) in the outputs' space, y down.
kx::Rect onThePage(double x, double y, double w, double h) { return kx::Rect(x, kPageHeight - y - h, w, h); }

// A table's cells, row by row: each cell's shading ("" without), its text, and the border each of
// its sides shows ("single FFFFFF 8": style, colour, eighths of a point), its own or the table's.
struct Cell {
    std::string fill, text;
    std::string top, bottom, left, right;
};
// The border `side` of the properties, "" when they have none.
std::string borderOf(const std::string& properties, const std::string& side) {
    std::smatch m;
    if (!std::regex_search(properties, m, std::regex("<w:" + side + " ([^>]*)/>"))) return "";
    const std::string a = m[1];
    auto attribute = [&a](const char* name) {
        std::smatch v;
        return std::regex_search(a, v, std::regex(std::string("w:") + name + "=\"([^\"]*)\"")) ? upper(v[1]) : "";
    };
    return kx::format("%s %s %s", attribute("val").c_str(), attribute("color").c_str(), attribute("sz").c_str());
}
std::vector<std::vector<Cell>> tableCells(const std::string& xml) {
    std::vector<std::vector<Cell>> rows;
    const size_t begin = xml.find("<w:tbl>"), end = xml.find("</w:tbl>");
    if (begin == std::string::npos || end == std::string::npos) return rows;
    const std::string table = xml.substr(begin, end - begin);
    static const std::regex tr("<w:tr>([\\s\\S]*?)</w:tr>"), tc("<w:tc>([\\s\\S]*?)</w:tc>"),
        t("<w:t[^>]*>([^<]*)</w:t>"), tblBorders("<w:tblBorders>([\\s\\S]*?)</w:tblBorders>"),
        tcBorders("<w:tcBorders>([\\s\\S]*?)</w:tcBorders>");
    std::smatch m;
    const std::string around = std::regex_search(table, m, tblBorders) ? m[1].str() : "";
    for (auto r = std::sregex_iterator(table.begin(), table.end(), tr); r != std::sregex_iterator(); ++r) {
        rows.emplace_back();
        const std::string row = (*r)[1];
        for (auto c = std::sregex_iterator(row.begin(), row.end(), tc); c != std::sregex_iterator(); ++c) {
            const std::string cell = (*c)[1];
            Cell out;
            if (std::regex_search(cell, m, std::regex("<w:shd w:fill=\"([0-9A-Fa-f]{6})\""))) out.fill = upper(m[1]);
            const std::string own = std::regex_search(cell, m, tcBorders) ? m[1].str() : "";
            out.top = borderOf(own, "top");
            out.bottom = borderOf(own, "bottom");
            out.left = borderOf(own, "left");
            out.right = borderOf(own, "right");
            for (auto x = std::sregex_iterator(cell.begin(), cell.end(), t); x != std::sregex_iterator(); ++x)
                out.text += (*x)[1];
            rows.back().push_back(out);
        }
    }
    // A side without a border of its own shows the table's: its edge's, or the one inside it.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            Cell& cell = rows[r][c];
            if (cell.top.empty()) cell.top = borderOf(around, r == 0 ? "top" : "insideH");
            if (cell.bottom.empty()) cell.bottom = borderOf(around, r + 1 == rows.size() ? "bottom" : "insideH");
            if (cell.left.empty()) cell.left = borderOf(around, c == 0 ? "left" : "insideV");
            if (cell.right.empty()) cell.right = borderOf(around, c + 1 == rows[r].size() ? "right" : "insideV");
        }
    return rows;
}

}  // namespace

// A light-blue page background under a line of text, and one more painted mark or none: the
// background stands over the whole page in both outputs, whatever the mark.
TEST(PageFills, AColouredBackgroundCoveringThePageStaysWhateverElseThePagePaints) {
    struct Case {
        const char* what;
        std::string more;
    };
    std::string rules = "0 G 0.5 w";
    for (int y : {600, 580, 560}) rules += kx::format(" 100 %d m 400 %d l S", y, y);
    for (int x : {100, 250, 400}) rules += kx::format(" %d 560 m %d 600 l S", x, x);
    const Case cases[] = {
        {"nothing more", ""},
        {"a red box", "1 0 0 rg 100 400 50 30 re f"},
        {"a black box", "0 g 100 400 50 30 re f"},
        {"a stroked frame", "0 G 1 w 100 400 200 100 re S"},
        {"a ruled grid", rules},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outputs o =
            convert("coloured-background",
                    "0.7 0.85 0.95 rg 0 0 612 792 re f\n0 g BT /F1 12 Tf 72 700 Td (A page of its own colour) Tj ET\n" +
                        c.more);
        for (const auto& [format, shapes] : shapesOf(o)) {
            SCOPED_TRACE(format);
            EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [](const Shape& s) {
                return s.fill == "B2D8F2" && s.box.contains(kx::Rect(0.5, 0.5, 611, 791));
            })) << describe(shapes);
        }
    }
}

// A picture, a white box painted over it, then a dashed frame and a word: the box stays white over
// the picture in both outputs. The same over a grey box painted as a path, and over a picture on
// a page painted white first.
TEST(PageFills, AWhiteBoxPaintedOverAPictureStaysWhite) {
    struct Case {
        const char* what;
        std::string under;
    };
    const Case cases[] = {
        {"over a picture", "q 200 0 0 100 104 396 cm /Im1 Do Q"},
        {"over a picture on a page painted white", "1 g 0 0 612 792 re f q 200 0 0 100 104 396 cm /Im1 Do Q"},
        {"over a grey box", "0.25 g 104 396 200 100 re f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kx::test::PDFBuilder builder;
        const int image = builder.addStream(
            "/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB "
            "/BitsPerComponent 8",
            std::string(48, '\x40'));
        const Outputs o =
            convert("white-box",
                    "0 g BT /F1 12 Tf 72 720 Td (A state diagram) Tj ET\n" + c.under +
                        "\n1 g 100 400 200 100 re f\n[3 2] 0 d 0 G 1 w 100 400 200 100 re S [] 0 d\n"
                        "0 g BT /F1 12 Tf 120 440 Td (Compiled Trace) Tj ET\n",
                    kx::format("<< %s /XObject << /Im1 %d 0 R >> >>", kHelvetica.c_str(), image), builder);
        for (const auto& [format, shapes] : shapesOf(o)) {
            SCOPED_TRACE(format);
            EXPECT_TRUE(filledAt(shapes, "FFFFFF", onThePage(100, 400, 200, 100), 1.01)) << describe(shapes);
        }
        // In the document the white box stands in front of the picture it hides.
        const std::vector<Shape> shapes = docxShapes(o.document);
        const Shape* white = filledAt(shapes, "FFFFFF", onThePage(100, 400, 200, 100), 1.01);
        std::smatch picture;
        if (white && std::regex_search(o.document, picture,
                                       std::regex("<v:shape type=\"#_x0000_t75\"[^>]*z-index:(-?[0-9]+)"))) {
            EXPECT_GT(white->zIndex, std::atoll(picture[1].str().c_str()));
        }
    }
}

// A table of three columns painted as fills of many boxes each: a red header of three boxes under
// white words, with a fourth box below the table, a swatch beside a caption; beige first and third
// rows, pink second and fourth rows; then white rules between the cells. Each box shades the cell
// it covers, the header's white words stand on red, the white rules part the cells as they show on
// the fills, and the swatch, which shades no cell, is a shape of its own.
TEST(PageFills, EachBoxOfAFillShadesTheCellItCoversAndABoxOfNoCellStaysAShape) {
    const double xs[] = {72, 200, 330, 460}, ys[] = {700, 680, 660, 640, 620, 600};
    auto boxes = [&](std::initializer_list<int> rows) {
        std::string path;
        for (int r : rows)
            for (int i = 0; i < 3; ++i)
                path += kx::format(" %g %g %g %g re", xs[i], ys[r + 1], xs[i + 1] - xs[i], ys[r] - ys[r + 1]);
        return path;
    };
    std::string content = "0.8 0.13 0.16 rg" + boxes({0}) + " 72 500 40 20 re f\n";
    content += "0.95 0.82 0.75 rg" + boxes({1, 3}) + " f\n0.97 0.9 0.86 rg" + boxes({2, 4}) + " f\n1 G 0.5 w";
    for (double y : ys) content += kx::format(" 72 %g m 460 %g l S", y, y);
    for (double x : xs) content += kx::format(" %g 600 m %g 700 l S", x, x);
    content +=
        "\n1 g BT /F1 10 Tf 80 686 Td (State) Tj ET BT /F1 10 Tf 210 686 Td (Date) Tj ET BT /F1 10 Tf 340 686 Td "
        "(Days) Tj ET\n";
    const char* rows[4][3] = {{"Delhi", "1.12.2009", "8"},
                              {"Gujarat", "20.12.2009", "6"},
                              {"Kerala", "23.2.2010", "9"},
                              {"Total", "-", "47"}};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 3; ++i)
            content += kx::format("0 g BT /F1 10 Tf %g %g Td (%s) Tj ET\n", xs[i] + 8, ys[r + 2] + 6, rows[r][i]);
    content += "0 g BT /F1 10 Tf 120 506 Td (The header's colour) Tj ET\n";
    const Outputs o = convert("fills-of-many-boxes", content);

    const std::vector<std::vector<Cell>> cells = tableCells(o.document);
    ASSERT_EQ(cells.size(), 5u) << o.document;
    const char* fills[5] = {"CC2128", "F2D1BF", "F7E5DB", "F2D1BF", "F7E5DB"};
    for (size_t r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(cells[r].size(), 3u) << "the white rules part the cells";
        for (const Cell& cell : cells[r]) EXPECT_EQ(cell.fill, fills[r]) << cell.text;
    }
    EXPECT_EQ(cells[0][0].text, "State");
    EXPECT_EQ(cells[4][2].text, "47");
    EXPECT_NE(o.document.find("w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"FFFFFF\""), std::string::npos)
        << "the rules are white borders";
    const size_t state = o.document.find(">State</w:t>");
    ASSERT_NE(state, std::string::npos);
    const std::string run =
        o.document.substr(o.document.rfind("<w:r>", state), state - o.document.rfind("<w:r>", state));
    EXPECT_NE(run.find("<w:color w:val=\"FFFFFF\"/>"), std::string::npos) << "the header's words stay white: " << run;
    const std::vector<Shape> shapes = docxShapes(o.document);
    EXPECT_TRUE(filledAt(shapes, "CC2128", onThePage(72, 500, 40, 20), 1.01)) << describe(shapes);
    EXPECT_EQ(shapes.size(), 1u) << "the other boxes shade cells: " << describe(shapes);

    // The slide paints each path as a shape, the swatch with the header's boxes.
    const std::vector<Shape> slide = pptxShapes(o.slide);
    const Shape* red = filledAt(slide, "CC2128", kx::Rect(72, 92, 388, 200));
    ASSERT_TRUE(red) << describe(slide);
    EXPECT_TRUE(std::any_of(red->points.begin(), red->points.end(),
                            [](kx::Point p) { return std::fabs(p.x - 72) < 0.1 && std::fabs(p.y - 272) < 0.1; }));
    EXPECT_TRUE(filledAt(slide, "F2D1BF", kx::Rect(72, 112, 388, 60))) << describe(slide);
    EXPECT_TRUE(filledAt(slide, "F7E5DB", kx::Rect(72, 132, 388, 60))) << describe(slide);
}

// A table after a report's, each row painted as four coloured boxes (a dark label column, then
// three shades of blue) that stop short of the next row's by a point, and of the next column's by
// half a point: in the gap between the rows a white strip and then a hairline of the next row's
// colour along its edge, and a white strip a point wide over the edge of each column after the
// first; or the page's white alone in the gaps. What parts the rows and the columns on the page is
// white: each edge between two cells is a white rule about as wide as the gap. The hairline, in the
// colour of the cell it borders, is no rule: taken for the border, the rows ran together.
TEST(PageFills, TheWhiteBetweenRowsPaintedApartPartsTheirCells) {
    const double xs[][2] = {{67.08, 258.6}, {258.6, 345.12}, {345.6, 432.0}, {432.48, 529.62}};
    const char* fills[] = {"0.09 0.21 0.36", "0.78 0.85 0.95", "0.56 0.7 0.89", "0.33 0.56 0.83"};
    const char* words[4][4] = {{"Total data sets", "47", "272,768", "389,933"},
                               {"Applications", "0", "237", "1,079"},
                               {"Downloads", "0", "652,412", "2,348,928"},
                               {"Nations", "0", "6", "21"}};
    for (const bool strips : {true, false}) {
        SCOPED_TRACE(strips ? "strips over the gaps" : "the page's white alone");
        std::string content;
        for (int r = 0; r < 4; ++r) {
            const double top = 500 - 27 * r, bottom = top - 26;  // y up; a point between the rows
            for (int c = 0; c < 4; ++c)
                content += kx::format("%s rg %g %g %g %g re f\n", fills[c], xs[c][0] + (c == 1 ? 1.5 : 0), bottom,
                                      xs[c][1] - xs[c][0] - (c == 1 ? 1.5 : 0), top - bottom);
            if (strips && r > 0)
                for (int c = 0; c < 4; ++c)
                    content += kx::format("1 g %g %g %g 0.94 re f %s rg %g %g %g 0.06 re f\n", xs[c][0], top + 0.06,
                                          xs[c][1] - xs[c][0], fills[c], xs[c][0], top, xs[c][1] - xs[c][0]);
            if (strips)
                for (int c = 1; c < 4; ++c)
                    content += kx::format("1 g %g %g %g %g re f\n", xs[c - 1][1], bottom, c == 1 ? 3.0 : 0.96, top - bottom);
            for (int c = 0; c < 4; ++c)
                content += kx::format("%s BT /F1 10 Tf %g %g Td (%s) Tj ET\n", c == 0 ? "1 g" : "0 g", xs[c][0] + 6,
                                      bottom + 9, words[r][c]);
        }
        const Outputs o = convert("rows-painted-apart", content);

        const std::vector<std::vector<Cell>> cells = tableCells(o.document);
        ASSERT_EQ(cells.size(), 4u) << o.document;
        auto white = [](const std::string& border) {
            return border.rfind("SINGLE FFFFFF ", 0) == 0 && std::atoi(border.c_str() + 14) >= 4 &&
                   std::atoi(border.c_str() + 14) <= 12;
        };
        for (size_t r = 0; r < 4; ++r) {
            SCOPED_TRACE(r);
            ASSERT_EQ(cells[r].size(), 4u);
            EXPECT_EQ(cells[r][0].text, words[r][0]);
            EXPECT_EQ(cells[r][3].text, words[r][3]);
            for (size_t c = 0; c < 4; ++c) {
                SCOPED_TRACE(c);
                const Cell& cell = cells[r][c];
                if (r > 0) {
                    EXPECT_TRUE(white(cell.top)) << cell.top;
                }
                if (r < 3) {
                    EXPECT_TRUE(white(cell.bottom)) << cell.bottom;
                }
                if (c > 0) {
                    EXPECT_TRUE(cell.left.rfind("SINGLE FFFFFF", 0) == 0) << cell.left;
                }
                if (c < 3) {
                    EXPECT_TRUE(cell.right.rfind("SINGLE FFFFFF", 0) == 0) << cell.right;
                }
            }
        }
    }
}

// A bar chart: ten grey gridlines 20 points apart, the axes (and a frame round the plot, or none)
// and six orange bars standing on the horizontal axis, ending between gridlines, labels on both
// axes. The bars stay shapes at the heights the page draws, no table is made of the gridlines, and
// the labels stay text.
TEST(PageFills, TheBarsOfAChartOverGridlinesStandAtTheirHeights) {
    const double heights[] = {31, 73, 68, 161, 131, 94};
    for (const char* frame : {"", " 400 100 m 400 300 l S 100 300 m 400 300 l S"}) {
        SCOPED_TRACE(*frame ? "framed" : "axes only");
        std::string content = "0.8 G 0.57 w";
        for (int k = 1; k <= 10; ++k) content += kx::format(" 100 %d m 400 %d l S", 100 + 20 * k, 100 + 20 * k);
        content += std::string("\n0 G 0.8 w 100 100 m 400 100 l S 100 100 m 100 300 l S") + frame + "\n1 0.6 0.2 rg";
        for (int i = 0; i < 6; ++i) content += kx::format(" %d 100 22 %g re f", 115 + 48 * i, heights[i]);
        content += "\n";
        for (int k = 0; k <= 10; ++k)
            content += kx::format("0 g BT /F1 8 Tf 80 %d Td (%d) Tj ET\n", 97 + 20 * k, 2 * k);
        const char* labels[] = {"0-4", "5-14", "15-24", "25-44", "45-64", "65+"};
        for (int i = 0; i < 6; ++i)
            content += kx::format("0 g BT /F1 8 Tf %d 88 Td (%s) Tj ET\n", 115 + 48 * i, labels[i]);
        const Outputs o = convert("bar-chart", content);

        EXPECT_EQ(o.document.find("<w:tbl>"), std::string::npos) << "gridlines with bars over them are a chart";
        for (const auto& [format, shapes] : shapesOf(o)) {
            SCOPED_TRACE(format);
            for (int i = 0; i < 6; ++i)
                EXPECT_TRUE(filledAt(shapes, "FF9933", onThePage(115 + 48 * i, 100, 22, heights[i]), 0.05))
                    << heights[i] << ": " << describe(shapes);
        }
    }
}

// Paths of several kinds: each point of each path stands, in both outputs, where the page draws it.
TEST(PageFills, EveryPathStandsWhereThePageDrawsIt) {
    struct Case {
        const char* what;
        const char* content;
        std::vector<kx::Point> points;  // the path's points on the page, y down
    };
    const Case cases[] = {
        {"four lines under four lines of text, one path",
         "0 0 1 RG 1 w 120 500 m 300 500 l 100 486 m 300 486 l 100 472 m 300 472 l 100 458 m 220 458 l S",
         {{120, 292}, {300, 292}, {100, 306}, {300, 306}, {100, 320}, {300, 320}, {100, 334}, {220, 334}}},
        {"a filled box", "1 0 0 rg 100 400 50 30 re f", {{100, 392}, {150, 392}, {150, 362}, {100, 362}}},
        {"a stroked triangle", "0 G 2 w 100 100 m 300 100 l 200 250 l h S", {{100, 692}, {300, 692}, {200, 542}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outputs o = convert("paths-in-place", c.content);
        for (const auto& [format, shapes] : shapesOf(o)) {
            SCOPED_TRACE(format);
            ASSERT_EQ(shapes.size(), 1u) << describe(shapes);
            const std::vector<kx::Point>& drawn = shapes.front().points;
            auto has = [](const std::vector<kx::Point>& points, kx::Point p) {
                return std::any_of(points.begin(), points.end(), [p](kx::Point q) {
                    return std::fabs(q.x - p.x) < 0.06 && std::fabs(q.y - p.y) < 0.06;
                });
            };
            for (const kx::Point& p : c.points) EXPECT_TRUE(has(drawn, p)) << p.x << ", " << p.y;
            for (const kx::Point& q : drawn) EXPECT_TRUE(has(c.points, q)) << "drawn at " << q.x << ", " << q.y;
        }
    }
}

// Squares and circles drawn without an appearance stream have the outline the page shows them with:
// a border style without a width is 1 wide (not 0, which left the outline out), and a shape with an
// interior colour and no colour of its own has no outline (not a black one).
TEST(PageFills, AnnotationOutlinesAreAsWideAsThePageDrawsThem) {
    const std::string annots =
        "/MediaBox [0 0 612 792] /Annots ["
        "<< /Type /Annot /Subtype /Square /Rect [100 600 200 700] /C [0 0 1] /BS << /S /S >> >> "
        "<< /Type /Annot /Subtype /Circle /Rect [300 600 400 700] /IC [1 1 0] >>]";
    kx::test::PDFBuilder builder;
    builder.addPage("BT /F1 12 Tf 100 400 Td (Outlines) Tj ET", "<< " + kHelvetica + " >>", annots);
    const std::string pdf = kx::test::writeTemp("annotation-outlines.pdf", builder.build());
    kx::installExporters();
    for (const char* format : {"docx", "pptx"}) {
        SCOPED_TRACE(format);
        const bool docx = std::string(format) == "docx";
        const std::string out = kx::pathJoin(kx::test::tempDir(), std::string("annotation-outlines.") + format);
        kx::removeAll(out);
        const auto run = kx::test::runConversion(pdf, {1}, format, out, nullptr, std::chrono::seconds(120));
        ASSERT_TRUE(run.ended);
        const std::string xml = unzipped(out, docx ? "word/document.xml" : "ppt/slides/slide1.xml");
        // Each shape's markup, by the place it stands.
        std::string square, circle;
        static const std::regex docxShape("<v:shape id=\"WS_[\\s\\S]*?</v:shape>"), pptxShape("<p:sp>[\\s\\S]*?</p:sp>");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), docx ? docxShape : pptxShape);
             it != std::sregex_iterator(); ++it) {
            const std::string e = it->str();
            const double x = docx ? number(e, "margin-left:(-?[0-9.]+)pt") : number(e, "<a:off x=\"(-?[0-9]+)\"") / 12700;
            if (std::fabs(x - 99.5) < 1.5) square = e;
            if (std::fabs(x - 300) < 1.5) circle = e;
        }
        ASSERT_FALSE(square.empty()) << xml;
        ASSERT_FALSE(circle.empty()) << xml;
        if (docx) {
            EXPECT_NE(square.find("stroked=\"t\" strokeweight=\"1.00pt\" strokecolor=\"#0000FF\""), std::string::npos)
                << square;
            EXPECT_NE(circle.find("fillcolor=\"#FFFF00\" stroked=\"f\""), std::string::npos) << circle;
        } else {
            std::smatch m;
            ASSERT_TRUE(std::regex_search(square, m, std::regex("<a:ln w=\"([0-9]+)\"[\\s\\S]*?<a:alpha val=\"([0-9]+)\"")))
                << square;
            EXPECT_EQ(m[1].str(), "12700");
            EXPECT_EQ(m[2].str(), "100000");
            EXPECT_NE(upper(square).find("\"0000FF\""), std::string::npos) << square;
            ASSERT_TRUE(std::regex_search(circle, m, std::regex("<a:ln [^>]*>[\\s\\S]*?<a:alpha val=\"([0-9]+)\"")))
                << circle;
            EXPECT_EQ(m[1].str(), "0") << "no outline: " << circle;
        }
    }
}

// A map's scale bar (in the map's frame, a white box; a bar of three boxes 5.5 points high, the
// first and last filled black; its figures under the divisions) stays a drawing: the box and the
// bar's divisions make a grid whose edges the page draws only in stubs, and the bar's top and
// bottom are no double border. As a table it lost its black divisions and drew its divisions down
// across the figures.
TEST(PageFills, AScaleBarIsNoTable) {
    const std::string content =
        "0 0 1 rg 100 720 200 30 re f\n"
        "0.96 w 0 G 30 93.6 568 606 re S\n"
        "1 1 1 rg 300 104.2 276 32.6 re f\n"
        "0 0 0 rg 307 122.2 59 5.5 re f\n"
        "0.96 w 0 0 0 RG 1 J 1 j\n"
        "307 122.2 m 307 127.7 l 366 127.7 l 366 122.2 l h S\n"
        "366 122.2 m 366 127.7 l 425 127.7 l 425 122.2 l h S\n"
        "425 122.2 m 425 127.7 l 543 127.7 l 543 122.2 l h f*\n"
        "425 122.2 m 425 127.7 l 543 127.7 l 543 122.2 l h S\n"
        "0 0 0 rg BT /F1 9.84 Tf 304.4 110.6 Td (0) Tj ET BT /F1 9.84 Tf 357.9 110.6 Td (250) Tj ET\n"
        "BT /F1 9.84 Tf 416.9 110.6 Td (500) Tj ET BT /F1 9.84 Tf 530.9 110.6 Td (1 000) Tj ET\n"
        "BT /F1 9.84 Tf 545.8 122.2 Td (metres) Tj ET\n";
    const Outputs o = convert("scale-bar", content);
    EXPECT_EQ(o.document.find("<w:tbl>"), std::string::npos) << "no table";
    for (const auto& [format, shapes] : shapesOf(o)) {
        SCOPED_TRACE(format);
        EXPECT_TRUE(filledAt(shapes, "000000", onThePage(307, 122.2, 59, 5.5))) << describe(shapes);
        EXPECT_TRUE(filledAt(shapes, "000000", onThePage(425, 122.2, 118, 5.5))) << describe(shapes);
    }
}
