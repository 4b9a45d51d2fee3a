// The serialisers' output inside a real document part, zipped into a package and checked against
// the WordprocessingML schema by the shared validator; VML shapes as LibreOffice draws them.

#include <gtest/gtest.h>

#include <functional>

#include "../DocxPictFixtures.h"
#include "../PathRunFixtures.h"
#include "docx/model/KXDocxRunPath.h"
#include "docx/model/KXDocxRunTextBox.h"
#include "docx/model/KXDocxRunTextPath.h"
#include "docx/model/KXDocxUtilities.h"
#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/KXOutputWriter.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/FileSystem.h"
#include "platform/ImageDecoding.h"
#include "support/TestSupport.h"

namespace {

using kx::pathJoin;
using Body = std::function<void(XMLFileWriter&)>;

// The main WordprocessingML namespace, kept as a string so every w: element and attribute these
// tests write is built from it.
const std::string W(KXOpenXMLNameSpace::nameSpace_w());

// Gives the shared validator's path only when both the tool and xmllint are present; otherwise it
// returns nullopt, so a caller can tell "nothing to validate with" apart from a failed validation.
std::optional<std::string> validator() {
    std::optional<std::string> path = kx::test::sharedTool("ooxml-validate");
    if (!path || !kx::test::haveCommand("xmllint")) return std::nullopt;
    return path;
}

// Writes one XML part through the caller's body callback, between the XML declaration and the
// document end. If the writer cannot be created, the fatal assertion returns from this helper
// only, and the caller goes on without that part.
void writePart(const std::string& path, const Body& body) {
    auto w = XMLFileWriter::initWithPath(path);
    ASSERT_TRUE(w) << path;
    // The declaration is written as UTF-8, version 1.0, standalone "yes", ahead of anything the
    // body writes.
    w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    body(*w);
    w->writeEndDocument();
    // A write error shows up only after the whole part is written, so it is checked once at the
    // end rather than after each element.
    EXPECT_FALSE(w->hasWriteError());
}

// A one-part WordprocessingML package whose body the caller writes; returns the package path.
std::string makeDocx(const std::string& name, const Body& bodyContent) {
    // The parts are written to a folder named after the package and zipped next to it as name +
    // ".docx". A later call with the same name reuses both.
    std::string root = pathJoin(kx::test::tempDir(), name);
    // Clears what an earlier run with the same name left behind, so no stale part ends up in the
    // zip.
    kx::removeAll(root);
    kx::createDirectories(pathJoin(root, "_rels"));
    kx::createDirectories(pathJoin(root, "word"));
    // The content types part maps the rels and xml extensions and overrides word/document.xml as
    // the main document. Without it a reader cannot find the part the test writes.
    writePart(pathJoin(root, "[Content_Types].xml"), [](XMLFileWriter& w) {
        const std::string ct = "http://schemas.openxmlformats.org/package/2006/content-types";
        w.setDefaultNamespace(ct);
        w.writeStartElementWithNamespace(ct, "Types");
        auto entry = [&](const char* kind, const char* key, const char* keyValue, const char* type) {
            w.writeStartElementWithNamespace(ct, kind);
            w.writeAttribute(key, keyValue);
            w.writeAttribute("ContentType", type);
            w.writeEndElement();
        };
        entry("Default", "Extension", "rels", "application/vnd.openxmlformats-package.relationships+xml");
        entry("Default", "Extension", "xml", "application/xml");
        entry("Override", "PartName", "/word/document.xml",
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        w.writeEndElement();
    });
    // The package relationship rId1 points the office document at word/document.xml. This is the
    // one relationship in the package.
    writePart(pathJoin(root, "_rels/.rels"), [](XMLFileWriter& w) {
        const std::string rels(KXOpenXMLNameSpace::nameSpace_Rels());
        w.setDefaultNamespace(rels);
        w.writeStartElementWithNamespace(rels, "Relationships");
        w.writeStartElementWithNamespace(rels, "Relationship");
        w.writeAttribute("Id", "rId1");
        w.writeAttribute("Type", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
        w.writeAttribute("Target", "word/document.xml");
        w.writeEndElement();
        w.writeEndElement();
    });
    writePart(pathJoin(root, "word/document.xml"), [&](XMLFileWriter& w) {
        // The prefixes are bound before the root element is started, so the VML and w10 elements
        // the serialisers write inside the body carry v:, o: and w10:. The tests below search for
        // those prefixed names.
        w.setPrefix("w", W);
        w.setPrefix("v", KXOpenXMLNameSpace::nameSpace_v());
        w.setPrefix("o", KXOpenXMLNameSpace::nameSpace_o());
        w.setPrefix("w10", KXOpenXMLNameSpace::nameSpace_w10());
        w.writeStartElementWithNamespace(W, "document");
        w.writeStartElementWithNamespace(W, "body");
        bodyContent(w);
        w.writeEndElement();
        w.writeEndElement();
    });
    // The zip is given the _rels folder, the content types file and the word folder, which are
    // exactly the three entries at the package root.
    std::string out = pathJoin(kx::test::tempDir(), name + ".docx");
    KXError error;
    EXPECT_TRUE(KXOutputWriter::CreateZipFileAtPath(
        out, {pathJoin(root, "_rels"), pathJoin(root, "[Content_Types].xml"), pathJoin(root, "word")}, &error))
        << error.failureReason;
    return out;
}

// A border that differs only in its first three values; the last two are fixed at false and 2 for
// every border these tests make.
KXDocx_Border border(int val, float sz, KXDocx_Color color = {0, 0, 0, 255}) { return {val, sz, color, false, 2}; }

// A run element holds its properties, written by the serialiser under test, and then one text
// element. The text goes through writeCharacters, so characters such as & and < are left to the
// writer to escape.
void run(XMLFileWriter& w, const KXDocx_RPr& r, std::u16string_view text) {
    w.writeStartElementWithNamespace(W, "r");
    KXDocxUtilities::WriteRProperty(r, w);
    w.writeStartElementWithNamespace(W, "t");
    w.writeCharacters(text);
    w.writeEndElement();
    w.writeEndElement();
}

// A table of two rows; the first cell spans both grid columns and starts a vertical merge.
void table(XMLFileWriter& w, const KXDocx_TblPr& t, const KXDocx_TcPr& first, const KXDocx_TcPr& second) {
    // Both rows share these row properties. Turning on every flag and giving a height and spacing
    // makes the row serialiser write each element it has.
    KXDocx_TrPr tr = KXDocxUtilities::defaultTrProperty();
    tr.cantSplit = tr.tblHeader = true;
    tr.jc = 2;
    tr.trHeight = {1, 18};
    tr.tblCellSpacing = {1, 2};
    w.writeStartElementWithNamespace(W, "tbl");
    KXDocxUtilities::WriteTblProperty(t, w);
    // Two grid columns, 120 and 80 wide. Each row then holds one cell, which spans both columns
    // when the caller sets gridSpan to 2.
    KXDocxUtilities::WriteTblGridProperty({{120, 80}}, w);
    // One cell per row, in order. The pair passed to the cell serialiser differs only in its first
    // value: 0 for the first row's cell, 1 for the second's.
    for (const KXDocx_TcPr* cell : {&first, &second}) {
        w.writeStartElementWithNamespace(W, "tr");
        KXDocxUtilities::WriteTrProperty(tr, w);
        w.writeStartElementWithNamespace(W, "tc");
        KXDocxUtilities::WriteTcProperty(*cell, {0, 2}, {cell == &first ? 0u : 1u, 1}, t, w);
        // A table cell must hold at least one paragraph, so each cell gets a blank one with
        // default properties and the hidden default section.
        KXDocxUtilities::Write1BlankParagraphWithProperty(KXDocxUtilities::defaultPProperty(),
                                                          KXDocxUtilities::defaultRProperty(),
                                                          KXDocxUtilities::defaultSectPropertyHiden(), w);
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
}

// The package passes when the validator exits with 0. On failure its output is printed with the
// assertion.
void expectValid(const std::string& package) {
    std::optional<std::string> tool = validator();
    // A missing validator here is a test failure, not a skip.
    ASSERT_TRUE(tool);
    std::string report;
    EXPECT_EQ(kx::test::runCommand("'" + *tool + "' '" + package + "'", &report), 0) << report;
}

}  // namespace

TEST(SchemaValidation, EverySerialiserWithEveryPartSet) {
    KX_REQUIRE_CORPUS(validator());
    std::string package = makeDocx("every-part", [](XMLFileWriter& w) {
        // Every run property is moved off its default, so the run serialiser writes each element
        // it can write and the schema sees them all in one run.
        KXDocx_RPr r = KXDocxUtilities::defaultRProperty();
        r.rFonts.ascii = "Liberation Serif Bold Italic";
        r.b = r.i = true;
        r.sz = 6;
        r.scrpit = 2;
        r.background = true;
        r.backgroundcolor = {200, 100, 50, 255};
        r.u = 4;
        r.strikethrough = 1;
        r.spacing = -0.3f;
        r.w = 80;
        KXDocx_RPr highlighted = KXDocxUtilities::defaultRProperty();
        highlighted.background = true;
        highlighted.backgroundcolor = {255, 255, 0, 255};

        // The paragraph gets numbering, an outline level, spacing, indents and justification, all
        // set together so their written order is checked against the schema's sequence.
        KXDocx_PPr p = KXDocxUtilities::defaultPProperty();
        p.numPr = {0, 1};
        p.outlineLvl = 1;
        p.spacing = {6, 6, 14, "auto", 12};
        p.ind = {-18, 36, 12};
        p.jc = 4;
        // A section that is written (shouldWrite) inside the paragraph properties, with page size,
        // margins, borders on all four sides, two columns of set widths and a line grid.
        KXDocx_SectPr s = KXDocxUtilities::defaultSectPropertyHiden();
        s.shouldWrite = true;
        s.type = 2;
        s.pgSz = {612, 792};
        s.pgMar = {72, 54, 72, 54, 36, 36, 0};
        s.offsetFrom = 1;
        s.pgBorders = KXDocxUtilities::defaultPageBordersNone();
        s.pgBorders.top = s.pgBorders.left = s.pgBorders.bottom = s.pgBorders.right = border(2, 1);
        s.cols = {2, true, 0, 0, {{240, 18}, {200, 0}}};
        s.docGrid = {"lines", 14};
        KXDocx_Tabs tabs{{{"none", "left", 72}, {"none", "left", 144}}};

        w.writeStartElementWithNamespace(W, "p");
        KXDocxUtilities::WritePProperty(p, KXDocxUtilities::defaultRProperty(), s, tabs, w);
        // The text has a character outside the Basic Multilingual Plane (a surrogate pair in
        // UTF-16) and the characters & < >, which must come out escaped for the part to stay
        // well-formed.
        run(w, r, u"x\U0001F600y & <z>");
        run(w, highlighted, u"highlighted");
        w.writeEndElement();

        // Every table property is set: floating position, band sizes, width, justification,
        // spacing, indent, shading, layout and look.
        KXDocx_TblPr t = KXDocxUtilities::defaultTblProperty();
        t.tblCaption = "Caption";
        t.tblpPr = {9, 9, 4, 4, 2, 1, 36, 72, "", ""};
        t.tblStyleColBandSize = t.tblStyleRowBandSize = 1;
        t.tblW = {200, 2};
        t.jc = 2;
        t.tblCellSpacing = {1, 2};
        t.tblInd = {5, 2};
        t.shd = {{230, 230, 230, 255}, {0, 0, 0, 255}, 3};
        t.tblLayout = 1;
        t.tblLook = {true, true, true, true, true, true, "04A0"};
        t.rowCount = 2;
        t.columnCount = 2;
        // The first cell spans both grid columns and starts a vertical merge. The second continues
        // it, and all of the first cell's borders, margins and shading are filled in.
        KXDocx_TcPr first = KXDocxUtilities::defaultTcProperty();
        first.gridSpan = 2;
        first.vMerge = 2;
        first.hideMark = first.noWrap = first.tcFitText = true;
        first.shd = {{255, 255, 0, 255}, {0, 0, 0, 255}, 10};
        first.tcMar = {{1, 2}, {2, 2}, {1, 2}, {2, 2}};
        first.tcBorders = {border(4, 1), border(15, 0.5f), border(8, 1), border(23, 0.5f),
                           border(2, 1),  border(2, 1),     border(2, 1), border(2, 1)};
        first.tcW = {200, 2};
        first.vAlign = 2;
        KXDocx_TcPr second = KXDocxUtilities::defaultTcProperty();
        second.gridSpan = 2;
        second.vMerge = 3;
        table(w, t, first, second);

        // The body's final section goes after a blank paragraph, the way a document's last section
        // properties close the body.
        KXDocx_SectPr last = KXDocxUtilities::defaultSectPropertyHiden();
        last.pgSz = {792, 612};
        last.cols = {3, false, 12, 1, {}};
        KXDocxUtilities::Write1BlankParagraphWithProperty(KXDocxUtilities::defaultPProperty(),
                                                          KXDocxUtilities::defaultRProperty(),
                                                          KXDocxUtilities::defaultSectPropertyHiden(), w);
        KXDocxUtilities::WriteSectProperty(last, w);
    });
    expectValid(package);
}

// Each value below has no name in the schema, or lies outside the schema's range. The package is
// still expected to validate, so the serialisers must map such values to something allowed or
// leave them out.
TEST(SchemaValidation, ValuesWithoutASchemaNameAreMappedOrLeftOut) {
    KX_REQUIRE_CORPUS(validator());
    std::string package = makeDocx("unknown-values", [](XMLFileWriter& w) {
        KXDocx_RPr r = KXDocxUtilities::defaultRProperty();
        r.rFonts.ascii.clear();
        r.u = 5;        // no underline name
        r.scrpit = 9;   // no script name
        r.w = 0;        // below the schema's range
        // Colour channels below 0 and above 255 must not reach the hex colour value as written.
        r.color = {-20, 400, 12, 255};
        KXDocx_PPr p = KXDocxUtilities::defaultPProperty();
        p.jc = 9;
        // Indents and spacing just below zero, and fractional line values, check how the writer
        // rounds and clamps them.
        p.ind = {-0.01f, -20, 0};
        p.spacing = {-5, -5, 13.3f, "auto", 12.1f};
        w.writeStartElementWithNamespace(W, "p");
        KXDocx_SectPr s = KXDocxUtilities::defaultSectPropertyHiden();
        s.shouldWrite = true;
        s.type = 6;  // no section kind
        // Every margin is negative, including those that have no signed form in the schema.
        s.pgMar = {-5, -5, -5, -5, -5, -5, -5};
        s.cols = {2, false, 0, 1, {}};
        KXDocxUtilities::WritePProperty(p, r, s, {}, w);
        run(w, r, u"text");
        w.writeEndElement();

        KXDocx_TblPr t = KXDocxUtilities::defaultTblProperty();
        t.tblpPr = {-3, 0, 0, 0, 0, 9, 10, 10, "", ""};  // anchors "none" and out of the table
        t.shd = {{255, 0, 0, 255}, {0, 0, 0, 255}, 11};
        t.jc = 12;
        t.tblLayout = 4;
        t.tblW = {10, 9};
        t.rowCount = 2;
        t.columnCount = 2;
        KXDocx_TcPr first = KXDocxUtilities::defaultTcProperty();
        // A shading pattern, merge value, vertical alignment and border with no schema name; the
        // border also has a negative size.
        first.shd = {{255, 0, 0, 255}, {0, 0, 0, 255}, 40};
        first.vMerge = 7;
        first.vAlign = 8;
        first.tcBorders.top = border(99, -1);
        KXDocx_TcPr second = KXDocxUtilities::defaultTcProperty();
        table(w, t, first, second);
        KXDocx_SectPr last = KXDocxUtilities::defaultSectPropertyHiden();
        // A negative section type for the body's last section.
        last.type = -1;
        KXDocxUtilities::Write1BlankParagraphWithProperty(KXDocxUtilities::defaultPProperty(),
                                                          KXDocxUtilities::defaultRProperty(),
                                                          KXDocxUtilities::defaultSectPropertyHiden(), w);
        KXDocxUtilities::WriteSectProperty(last, w);
    });
    expectValid(package);
}

// Sizes and lengths a hostile file can set beyond any sense: a font size of 3.4e38 points written
// in full, or a negative one, is not a number the schema takes, and the package does not validate.
TEST(SchemaValidation, HostileSizesAndLengthsStayWithinTheSchema) {
    KX_REQUIRE_CORPUS(validator());
    // Each case names itself for SCOPED_TRACE, so a failure report says which hostile value broke
    // validation.
    struct Case {
        const char* what;
        std::function<void(KXDocx_RPr&, KXDocx_PPr&)> set;
    };
    const Case cases[] = {
        {"a font size of 3.4e38", [](KXDocx_RPr& r, KXDocx_PPr&) { r.sz = 3.4e38f; }},
        {"a negative font size", [](KXDocx_RPr& r, KXDocx_PPr&) { r.sz = -7; }},
        {"character spacing of 3.4e38", [](KXDocx_RPr& r, KXDocx_PPr&) { r.spacing = 3.4e38f; }},
        {"a line of 3.4e38", [](KXDocx_RPr&, KXDocx_PPr& p) { p.spacing = {0, 0, 3.4e38f, "exact", 12}; }},
        {"indents of -3.4e38", [](KXDocx_RPr&, KXDocx_PPr& p) { p.ind = {-3.4e38f, -3.4e38f, 0}; }},
        // Written "-0" where the schema takes a signed number, "0" where it takes none.
        {"lengths a hair below zero",
         [](KXDocx_RPr& r, KXDocx_PPr& p) {
             r.sz = -0.01f;
             p.spacing = {-0.01f, -0.01f, -0.01f, "exact", 12};
             p.ind = {-0.01f, -0.01f, -0.01f};
         }},
    };
    // Every case starts from fresh default properties, so one case's values never carry into the
    // next. Each case rebuilds the same package name, which the removeAll in makeDocx clears.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXDocx_RPr r = KXDocxUtilities::defaultRProperty();
        KXDocx_PPr p = KXDocxUtilities::defaultPProperty();
        c.set(r, p);
        const std::string package = makeDocx("hostile-numbers", [&](XMLFileWriter& w) {
            w.writeStartElementWithNamespace(W, "p");
            KXDocxUtilities::WritePProperty(p, r, KXDocxUtilities::defaultSectPropertyHiden(), {}, w);
            run(w, r, u"text");
            w.writeEndElement();
        });
        expectValid(package);
    }
}

// The paragraph properties put jc before spacing, but the schema's sequence puts spacing first.
// The validator must therefore exit non-zero.
TEST(SchemaValidation, TheValidatorRejectsAParagraphOutOfSchemaOrder) {
    // The check above is only worth something if the validator sees element order.
    KX_REQUIRE_CORPUS(validator());
    std::string package = makeDocx("wrong-order", [](XMLFileWriter& w) {
        w.writeStartElementWithNamespace(W, "p");
        w.writeStartElementWithNamespace(W, "pPr");
        w.writeStartElementWithNamespace(W, "jc");
        w.writeAttributeWithNamespace(W, "val", "left");
        w.writeEndElement();
        w.writeStartElementWithNamespace(W, "spacing");
        w.writeAttributeWithNamespace(W, "before", "0");
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    });
    std::string report;
    // Here the expected result is the reverse of expectValid: any non-zero exit passes.
    EXPECT_NE(kx::test::runCommand("'" + *validator() + "' '" + package + "'", &report), 0) << report;
}

// A filled triangle written as a VML shape: the package is valid (the wrapping element stays
// inside the shape: written after it, inside "w:pict", the package does not validate), and
// LibreOffice draws the triangle. Its shape type names preset 12, a star, and LibreOffice takes no
// path from a type: a shape that left its path and coordinate space to its type would be drawn as
// a star, or not at all. The part is read first, so that both show without LibreOffice too.
TEST(SchemaValidation, PathShapesAreValidAndDrawnAsTheirPaths) {
    KX_REQUIRE_CORPUS(validator());
    kx::Path triangle;
    triangle.moveTo({100, 292});
    triangle.lineTo({200, 292});
    triangle.lineTo({150, 212});
    triangle.closeSubpath();
    // A triangle from (100, 292) to (200, 292) to (150, 212), closed, with a solid green fill.
    auto shape = kx::test::pathRun(triangle, kx::test::filled({0, 0.6, 0, 1}), 4);
    const std::string package = makeDocx("path-shape", [&](XMLFileWriter& w) {
        w.writeStartElementWithNamespace(W, "p");
        shape->writeWithXMLWriter(w);
        w.writeEndElement();
    });
    // The part is read from the folder makeDocx zipped, since that folder is left in place after
    // zipping.
    const std::optional<std::string> part =
        kx::readFile(pathJoin(kx::test::tempDir(), "path-shape/word/document.xml"));
    ASSERT_TRUE(part);
    const size_t typeAt = part->find("<v:shapetype ");
    // The trailing space keeps this from matching "<v:shapetype ", so it finds the shape itself.
    const size_t shapeAt = part->find("<v:shape ");
    const size_t shapeEnd = part->find("</v:shape>");
    ASSERT_NE(typeAt, std::string::npos) << *part;
    ASSERT_NE(shapeAt, std::string::npos) << *part;
    ASSERT_NE(shapeEnd, std::string::npos) << *part;
    // Each tag runs from its opening "<" up to, but not including, the first ">" after it.
    const std::string typeTag = part->substr(typeAt, part->find('>', typeAt) - typeAt);
    const std::string shapeTag = part->substr(shapeAt, part->find('>', shapeAt) - shapeAt);
    // The three geometry attributes on the shape type must appear with the same value on the
    // shape, because the shape cannot rely on its type for them.
    for (const char* attribute : {" coordorigin=\"", " coordsize=\"", " path=\""}) {
        const size_t inType = typeTag.find(attribute);
        ASSERT_NE(inType, std::string::npos) << attribute << " on the type: " << typeTag;
        const size_t valueAt = inType + std::string_view(attribute).size();
        // The attribute name, its value and its closing quote, e.g. ` path="..."`. The + 1 keeps
        // the quote, so a longer value on the shape that merely begins the same way does not
        // match.
        const std::string written = std::string(attribute) + typeTag.substr(valueAt, typeTag.find('"', valueAt) - valueAt + 1);
        EXPECT_NE(shapeTag.find(written), std::string::npos) << "the shape repeats" << written << ": " << shapeTag;
    }
    const size_t wrapAt = part->find("<w10:wrap type=\"none\"/>");
    ASSERT_NE(wrapAt, std::string::npos) << *part;
    // The wrap element must lie between the shape's start and its end tag, not after the shape.
    EXPECT_TRUE(shapeAt < wrapAt && wrapAt < shapeEnd) << "the wrapping inside the shape: " << *part;
    expectValid(package);

    // The schema checks have already run, so a machine without LibreOffice still tests the written
    // XML.
    if (!kx::test::haveCommand("soffice") || !kx::test::haveCommand("pdftoppm"))
        GTEST_SKIP() << "LibreOffice or pdftoppm is missing";
    const std::string folder = pathJoin(kx::test::tempDir(), "path-shape-drawn");
    kx::removeAll(folder);
    kx::createDirectories(folder);
    // A profile of its own under the folder keeps this conversion from sharing a LibreOffice user
    // profile with any other instance.
    ASSERT_EQ(kx::test::runCommand("soffice -env:UserInstallation=file://" + pathJoin(folder, "profile") +
                                   " --headless --convert-to pdf --outdir '" + folder + "' '" + package + "' >/dev/null 2>&1"),
              0);
    // At 72 dpi one pixel is one point, so the page coordinates of the triangle are used as pixel
    // coordinates below.
    ASSERT_EQ(kx::test::runCommand("pdftoppm -r 72 -png -f 1 -l 1 '" + pathJoin(folder, "path-shape.pdf") + "' '" +
                                   pathJoin(folder, "page") + "'"),
              0);
    kx::ImageRef page = kx::toRGBA8(kx::readImageFile(pathJoin(folder, "page-1.png")));
    ASSERT_TRUE(page);
    auto green = [&](int x, int y) {
        const kx::test::RGBA p = kx::test::pixelAt(*page, x, y);
        // The fill is 0.6 green, about 153 in eight bits, so a pixel counts as green when green is
        // above 100 and red and blue are both below 60.
        return p[1] > 100 && p[0] < 60 && p[2] < 60;
    };
    EXPECT_TRUE(green(150, 260)) << "the middle of the triangle";
    EXPECT_TRUE(green(108, 289)) << "the triangle's corner, where no star reaches";
    EXPECT_FALSE(green(104, 243)) << "beside the triangle, where a star's arm would be";
}

namespace {

// The first page LibreOffice draws of the package, at 36 dpi; null when LibreOffice or pdftoppm is
// missing.
kx::ImageRef pageInLibreOffice(const std::string& package) {
    if (!kx::test::haveCommand("soffice") || !kx::test::haveCommand("pdftoppm")) return nullptr;
    // The file name with its last five characters, ".docx", removed; "floating-shapes.docx"
    // becomes "floating-shapes". LibreOffice names its PDF after that stem.
    const std::string name = kx::pathFileName(package).substr(0, kx::pathFileName(package).size() - 5);
    const std::string folder = pathJoin(kx::test::tempDir(), name + "-drawn");
    kx::removeAll(folder);
    kx::createDirectories(folder);
    // The exit statuses of both commands are not checked here.
    kx::test::runCommand("soffice -env:UserInstallation=file://" + pathJoin(folder, "profile") +
                         " --headless --convert-to pdf --outdir '" + folder + "' '" + package + "' >/dev/null 2>&1");
    // With first and last page both 1, pdftoppm writes the single image page-1.png, the name read
    // below.
    kx::test::runCommand("pdftoppm -r 36 -png -f 1 -l 1 '" + pathJoin(folder, name + ".pdf") + "' '" +
                         pathJoin(folder, "page") + "'");
    return kx::toRGBA8(kx::readImageFile(pathJoin(folder, "page-1.png")));
}

// Counts every pixel on the page that matches, so a shape is judged by how much of its colour
// shows rather than by where it lies.
int pixelsWhere(const kx::Image& page, const std::function<bool(const kx::test::RGBA&)>& match) {
    int n = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) n += match(kx::test::pixelAt(page, x, y)) ? 1 : 0;
    return n;
}

}  // namespace

// Floating shapes as a reader takes them: text along a path in red, a yellow text box with a blue
// dashed outline that starts part way into its dash, and a dashed line likewise. The package is
// valid by the schemas, and LibreOffice draws the text path and the box's fill, which it draws only
// through the shape types they name.
TEST(SchemaValidation, FloatingShapesAreValidAndDrawnThroughTheirTypes) {
    KX_REQUIRE_CORPUS(validator());
    kx::test::beginVMLDocument();
    KXDocxRunTextPath watermark;
    watermark.setRunText(u"WATERMARK");
    KXDocxTextPathInfo path;
    // The text path's frame is 300 by 60 points at (100, 100), filled red in Liberation Sans at
    // size 24.
    path.setDisplayFrame({100, 100, 300, 60});
    path.filled = true;
    path.fillcolor = kx::Color::rgb(1, 0, 0);
    path.rProperty.rFonts.ascii = "Liberation Sans";
    path.rProperty.sz = 24;
    // Mirrored: drawn along its path (text only turned is a turned text box).
    path.flipY = true;
    watermark.setPictInfo(path);
    KXDocxRunTextBox box;
    KXDocxTextBoxInfo frame;
    // A yellow box with a blue outline of weight 2, dashed 6 on and 3 off, starting 2 into the
    // pattern.
    frame.setDisplayFrame({100, 300, 200, 40});
    frame.filled = true;
    frame.fillcolor = kx::Color::rgb(1, 1, 0);
    frame.stroked = true;
    frame.strokecolor = kx::Color::rgb(0, 0, 1);
    frame.strokeweight = 2;
    frame.strokeDashPattern = {6, 3};
    frame.strokeDashPhase = 2;
    box.setPictInfo(frame);
    kx::test::Paint dashed = kx::test::stroked(2, {0, 0, 1, 1});
    dashed.dash = {6, 3};
    auto line = kx::test::pathRun(kx::test::linePath(100, 500, 400, 500), dashed, 3);
    // The line's phase is set after its run is built, through the run's picture information, to
    // the same 2 as the box's.
    line->pictInfo()->setStrokeDashPhase(2);
    const std::string package = makeDocx("floating-shapes", [&](XMLFileWriter& w) {
        w.writeStartElementWithNamespace(W, "p");
        watermark.writeWithXMLWriter(w);
        box.writeWithXMLWriter(w);
        line->writeWithXMLWriter(w);
        w.writeEndElement();
    });
    expectValid(package);
    if (!kx::test::haveCommand("soffice") || !kx::test::haveCommand("pdftoppm"))
        GTEST_SKIP() << "LibreOffice or pdftoppm is missing";
    kx::ImageRef page = pageInLibreOffice(package);
    ASSERT_TRUE(page);
    // Red pixels: red above 200, green and blue below 80. More than 200 of them at 36 dpi.
    EXPECT_GT(pixelsWhere(*page, [](const kx::test::RGBA& p) { return p[0] > 200 && p[1] < 80 && p[2] < 80; }), 200)
        << "the text along the path";
    // Yellow pixels: red and green above 200, blue below 80. More than 400 are needed, so the
    // box's fill must show.
    EXPECT_GT(pixelsWhere(*page, [](const kx::test::RGBA& p) { return p[0] > 200 && p[1] > 200 && p[2] < 80; }), 400)
        << "the box's fill";
}

// Fills as a reader draws them: a fill of open sub-paths (two curves drawn with no close, as a
// signature's strokes are; a frame whose inner edge is left open) is drawn filled, where
// LibreOffice showed nothing of the curves and the frame's left edge alone; and a half-transparent
// fill is written with its opacity on its one fill element (of two, a reader takes the one it
// chooses, and the first said "solid").
TEST(SchemaValidation, FillsOfOpenSubpathsAndTranslucentFillsShowAsOnThePage) {
    KX_REQUIRE_CORPUS(validator());
    kx::test::beginVMLDocument();
    kx::Path stamp;  // two closed-by-the-fill lobes, y down, each about 80 by 80
    stamp.moveTo({100, 200});
    stamp.curveTo({100, 95}, {200, 95}, {200, 200});
    stamp.moveTo({250, 200});
    stamp.lineTo({330, 200});
    stamp.lineTo({330, 120});
    stamp.lineTo({250, 120});
    auto open = kx::test::pathRun(stamp, kx::test::filled({0, 0.6, 0, 1}), 5);
    // A frame: its outer edge closed, its inner edge (the other way round) left open.
    kx::Path frame = kx::test::rectPath(350, 120, 160, 80);
    frame.moveTo({358, 128});
    frame.lineTo({358, 192});
    frame.lineTo({502, 192});
    frame.lineTo({502, 128});
    frame.lineTo({358, 128});
    auto framed = kx::test::pathRun(frame, kx::test::filled({0, 0.6, 0, 1}), 7);
    kx::test::Paint half = kx::test::filled({1, 0, 0, 1});
    half.fillAlpha = 0.5f;
    auto faint = kx::test::pathRun(kx::test::rectPath(100, 300, 100, 100), half, 6);
    const std::string package = makeDocx("fills-as-on-the-page", [&](XMLFileWriter& w) {
        w.writeStartElementWithNamespace(W, "p");
        open->writeWithXMLWriter(w);
        framed->writeWithXMLWriter(w);
        faint->writeWithXMLWriter(w);
        w.writeEndElement();
    });
    const std::optional<std::string> part =
        kx::readFile(pathJoin(kx::test::tempDir(), "fills-as-on-the-page/word/document.xml"));
    ASSERT_TRUE(part);
    // Coordinates are written at 20 units a point: moveTo (100, 200) becomes m2000,4000 and (330,
    // 120) becomes 6600,2400. Each open sub-path is closed with x, and the path ends with e.
    EXPECT_NE(part->find("path=\"m2000,4000c2000,1900,4000,1900,4000,4000xm5000,4000l6600,4000l6600,2400l5000,2400xe\""),
              std::string::npos)
        << *part;
    // The translucent rectangle must have one fill element carrying both the solid type and the
    // opacity; the exact text is pinned here.
    EXPECT_NE(part->find("<v:fill type=\"solid\" opacity=\"32896f\"/>"), std::string::npos) << *part;
    expectValid(package);
    if (!kx::test::haveCommand("soffice") || !kx::test::haveCommand("pdftoppm"))
        GTEST_SKIP() << "LibreOffice or pdftoppm is missing";
    kx::ImageRef page = pageInLibreOffice(package);
    ASSERT_TRUE(page);
    // At 36 dpi: half a pixel a point.
    auto at = [&](double x, double y) { return kx::test::pixelAt(*page, static_cast<int>(x / 2), static_cast<int>(y / 2)); };
    auto green = [](const kx::test::RGBA& p) { return p[1] > 100 && p[0] < 60 && p[2] < 60; };
    EXPECT_TRUE(green(at(150, 180))) << "inside the curve";
    EXPECT_TRUE(green(at(290, 160))) << "inside the open square";
    // Each point is 4 points outside or inside the inner edge, on the band between the two edges,
    // e.g. x = 354 between 350 and 358.
    for (const kx::Point& edge : {kx::Point{354, 160}, kx::Point{506, 160}, kx::Point{430, 124}, kx::Point{430, 196}})
        EXPECT_TRUE(green(at(edge.x, edge.y))) << "the frame's edge at " << edge.x << ", " << edge.y;
    // The centre of the frame lies inside the open inner edge and must stay unfilled, so the inner
    // edge must act as a hole.
    EXPECT_FALSE(green(at(430, 160))) << "inside the frame";
    // Half red over white keeps red near full and brings green and blue to about half. Green
    // between 90 and 170 tells it apart from both opaque red and white.
    const kx::test::RGBA pink = at(150, 350);
    EXPECT_GT(pink[0], 200);
    EXPECT_GT(pink[1], 90) << "half red on white is pink, not red";
    EXPECT_LT(pink[1], 170);
}
