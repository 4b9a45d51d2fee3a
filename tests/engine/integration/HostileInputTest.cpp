// Damaged and hostile documents through the whole pipeline (interpreter with every resource kind,
// annotation pass, outlines, then the engine), each in a child process with a time and memory
// limit. A case passes when the child ends by itself, in time, within its memory, and the document
// comes out the way the case says: painted where the damage leaves something to paint, refused
// with an error where nothing is left to convert.
//
// The damages are a fixed table: seeded byte damage (flips, cuts, repeated and deleted ranges) in
// content streams, object streams and whole files, and hand-made hostile structures (cycles in
// every walk that can loop, huge sizes, deep nesting, huge content).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "HostileRun.h"
#include "pdf/interpreter/KXPDFConentParser.h"
#include "platform/pdf/PDFDocument.h"
#include "support/CairoFixtures.h"
#include "support/ICCFixtures.h"
#include "support/ImageFixtures.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"
#include "platform/FileSystem.h"
#include "platform/FontCatalog.h"

using kx::test::PDFBuilder;

namespace {

#ifdef KX_TEST_UNDER_ASAN
// Multiplies every case's time bound where the child's limits are set, so a build defined with
// KX_TEST_UNDER_ASAN gives each case four times as long. For example, the default 80 seconds
// becomes 320 seconds.
constexpr double kTimeFactor = 4;
#else
constexpr double kTimeFactor = 1;
#endif

// Formats an indirect reference with generation 0, for example ref(12) gives "12 0 R". Every
// object text in this file links to others only through this helper.
std::string ref(int n) { return std::to_string(n) + " 0 R"; }

// ---- The undamaged documents the byte damage starts from ----

// Small content streams and resources that use every kind of resource the interpreter reads.
struct RichParts {
    // Text of the first page's content stream. Each operator in it names an entry of `resources`.
    std::string content;
    // Text of the page's resource dictionary. Every reference in it is an object already added to
    // the same builder.
    std::string resources;
    // Text of a PDF array of references to the page's annotation objects, ready to place after
    // /Annots.
    std::string annots;
};

// Adds fonts, images, forms, functions, shadings, patterns, a soft mask, colour spaces and
// annotations to `b`, and returns the text that ties them to one page. Streams built through the
// local `stream` helper are compressed when `flate` is true. The JPEG image always goes through
// b.addStream, because its data already carries its own /DCTDecode filter.
RichParts addRichResources(PDFBuilder& b, bool flate) {
    // Routes every stream made through this helper to the compressed or the plain builder call, so
    // the same document can be damaged in either form.
    auto stream = [&](const std::string& dict, const std::string& data) {
        return flate ? b.addFlateStream(dict, data) : b.addStream(dict, data);
    };
    RichParts r;
    int helvetica = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    // Embedded encoding CMap with a two-byte codespace that maps codes 0000 to 00FF onto CIDs from
    // 0. The content's code 0100 lies outside that range.
    int cmap = stream("/Type /CMap /CMapName /KXTest /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                      "/Supplement 0 >>",
                      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /KXTest def\n"
                      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                      "1 begincidrange <0000> <00FF> 0 endcidrange\n"
                      "endcmap CMapName currentdict /CMap defineresource pop end end\n");
    // ToUnicode map whose bfrange maps 0000 to 00FF to the same values, plus one bfchar entry for
    // code 0100, which the bfrange does not cover.
    int toUnicode = stream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                               "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                               "1 beginbfrange <0000> <00FF> <0000> endbfrange\n"
                               "1 beginbfchar <0100> <D835DC00> endbfchar\n"
                               "endcmap CMapName currentdict /CMap defineresource pop end end\n");
    // Descendant font with no font file in its descriptor. By its /W array, CIDs 1 and 2 get
    // widths 500 and 600 and CIDs 10 to 20 get 700. Every other CID falls back to /DW 1000.
    int cidFont = b.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /KXTest /CIDSystemInfo << /Registry (Adobe) "
                        "/Ordering (Identity) /Supplement 0 >> /FontDescriptor << /Type /FontDescriptor /FontName "
                        "/KXTest /Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 "
                        "/CapHeight 700 /StemV 80 >> /DW 1000 /W [1 [500 600] 10 20 700] >>");
    // Type0 font that joins the CMap, the descendant and the ToUnicode map. The content draws it
    // as /F2.
    int type0 = b.add("<< /Type /Font /Subtype /Type0 /BaseFont /KXTest /Encoding " + ref(cmap) +
                      " /DescendantFonts [" + ref(cidFont) + "] /ToUnicode " + ref(toUnicode) + " >>");
    // Glyph procedure for the Type3 font. d1 declares a width of 1000 and a bounding box, then a
    // square fills the box. With the 0.001 font matrix at 12 Tf, each glyph advances 12 points.
    int glyph = stream("", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f");
    // /Differences maps code 97 to /square, so "(aaa)" in the content paints three squares.
    // FirstChar and LastChar are both 97, which leaves exactly one entry in /Widths.
    int type3 = b.add("<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] "
                      "/CharProcs << /square " + ref(glyph) + " >> /Encoding << /Differences [97 /square] >> "
                      "/FirstChar 97 /LastChar 97 /Widths [1000] /Resources << >> >>");

    // 4×4 RGB samples, 16 pixels of 3 bytes each (48 bytes). Red rises 0, 16, …, 240 while green
    // falls 255, 239, …, 15.
    std::string rgb;
    // The casts to char keep values above 127 as raw bytes. For example, i = 15 gives 240 and 15.
    for (int i = 0; i < 16; ++i) rgb += {static_cast<char>(i * 16), static_cast<char>(255 - i * 16), '\x40'};
    // Gray soft mask of 16 equal mid-level bytes, one per pixel of the 4×4 image it is attached
    // to.
    int smask = stream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8",
                       std::string(16, '\x80'));
    int image = stream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                       "/SMask " + ref(smask), rgb);
    // Gray ramp of 64 bytes (0, 4, …, 252) for an 8×8 one-component image, passed to the JPEG
    // encoder.
    std::vector<std::uint8_t> gray(64);
    for (size_t i = 0; i < gray.size(); ++i) gray[i] = static_cast<std::uint8_t>(i * 4);
    int jpeg = b.addStream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                           "/BitsPerComponent 8 /Filter /DCTDecode",
                           kx::test::encodeJPEG(gray, 8, 8, 1));
    // Form with a translation of 10,10 that draws Helvetica text and the masked image. It carries
    // resources of its own, so the nested resource lookup is exercised too.
    int form = stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [1 0 0 1 10 10] /Resources << "
                      "/Font << /F1 " + ref(helvetica) + " >> /XObject << /Im1 " + ref(image) + " >> >>",
                      "BT /F1 10 Tf 0 0 Td (In a form) Tj ET q 20 0 0 20 0 20 cm /Im1 Do Q");

    // Exponential function from red to blue over [0 1], with linear interpolation (N 1).
    int exp1 = b.add("<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>");
    // Blue to green with N 2. Inside the stitching function, a re-encoded input of 0.5 gives 0.25
    // of the way, which is (0, 0.25, 0.75).
    int exp2 = b.add("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [0 1 0] /N 2 >>");
    // Splits [0 1] at 0.5 and encodes each half onto [0 1] of its own sub-function. Input 0.75
    // therefore reaches exp2 as 0.5.
    int stitch = b.add("<< /FunctionType 3 /Domain [0 1] /Functions [" + ref(exp1) + " " + ref(exp2) +
                       "] /Bounds [0.5] /Encode [0 1 0 1] >>");
    // Calculator function. An input t above 0.5 becomes 1 − t, then the outputs are 0.3t, 0.7t and
    // 1. For example, t = 0.8 becomes 0.2 and gives (0.06, 0.14, 1).
    int calc = stream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]",
                      "{ dup 0.5 gt { 1 exch sub } if dup 0.3 mul exch 0.7 mul 1 }");
    // Four samples of three 8-bit components, matching /Size [4] with three output ranges: 12
    // bytes in all.
    std::string samples;
    for (int i = 0; i < 4; ++i) samples += {static_cast<char>(i * 80), static_cast<char>(255 - i * 80), '\x20'};
    int sampled = stream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [4] /BitsPerSample 8", samples);
    // Horizontal axial shading over 100 units, extended past both ends, coloured by the stitching
    // function.
    int axial = b.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " + ref(stitch) +
                      " /Extend [true true] >>");
    // Radial shading between a point and a circle of radius 50, both centred at 50,50, coloured by
    // the calculator function.
    int radial = b.add("<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 50 0 50 50 50] /Function " + ref(calc) +
                       " >>");
    // Vertical axial shading through the sampled function. Its /Background is used only when the
    // shading paints through a pattern fill, not through `sh`.
    int sampledShading = b.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 0 100] /Function " +
                               ref(sampled) + " /Background [1 1 1] >>");
    // Coloured tiling pattern with a 20-unit cell. It fills a blue 10×10 square and draws the
    // masked image in the opposite quarter through resources of its own.
    int cell = stream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 "
                      "/YStep 20 /Resources << /XObject << /Im1 " + ref(image) + " >> >>",
                      "0 0 1 rg 0 0 10 10 re f q 10 0 0 10 10 10 cm /Im1 Do Q");
    // Uncoloured pattern (PaintType 2): its cell gives only shape. The colour comes from the scn
    // operands, here 1 0 0 through the DeviceRGB base of /CS4.
    int uncoloured = stream("/Type /Pattern /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 8 8] /XStep 8 "
                            "/YStep 8 /Resources << >>",
                            "0 0 4 4 re f");
    // Shading pattern over the axial shading, used as a fill colour through /P2.
    int shadingPattern = b.add("<< /Type /Pattern /PatternType 2 /Shading " + ref(axial) + " >>");
    // Transparency group for a luminosity soft mask, painting the axial shading in gray. /GS1 uses
    // it with a constant alpha of 0.5.
    int maskGroup = stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /CS "
                           "/DeviceGray >> /Resources << /Shading << /Sh0 " + ref(axial) + " >> >>",
                           "/Sh0 sh");
    // An Indexed space with hival 1, meaning two palette entries of three bytes each, stored as an
    // indirect object and named /CS1.
    int profile = b.add("[/Indexed /DeviceRGB 1 <FF000000FF00>]");

    // Appearance stream for the square annotation, stroking one diagonal of its 40×20 box.
    int square = stream("/Type /XObject /Subtype /Form /BBox [0 0 40 20]", "1 0 0 RG 0 0 m 40 20 l S");
    // Reserved before the text annotation so that the two can refer to each other. The popup's
    // body is written only once the text annotation's number is known.
    int popup = b.reserve();
    int text = b.add("<< /Type /Annot /Subtype /Text /Rect [300 700 320 720] /Contents (Note) /Popup " + ref(popup) +
                     " /C [1 1 0] >>");
    b.set(popup, "<< /Type /Annot /Subtype /Popup /Rect [320 650 420 720] /Parent " + ref(text) + " >>");
    // Seven annotation references in page order. They are a square with an appearance and a dashed
    // border, the text note, its popup, a free-text annotation with only /DA, an ink list, a line
    // with two line endings, and a highlight with quad points. All except the square have no
    // appearance stream.
    r.annots = "[" + ref(b.add("<< /Type /Annot /Subtype /Square /Rect [100 100 140 120] /AP << /N " + ref(square) +
                               " >> /C [0 0 1] /BS << /W 2 /D [3 1] /S /D >> >>")) +
               " " + ref(text) + " " + ref(popup) + " " +
               ref(b.add("<< /Type /Annot /Subtype /FreeText /Rect [100 400 300 440] /Contents (Free text) /DA "
                         "(/Helv 12 Tf 0 0 1 rg) /Q 1 >>")) +
               " " +
               ref(b.add("<< /Type /Annot /Subtype /Ink /Rect [0 0 200 200] /InkList [[10 10 50 60 90 10]] /C [1 0 "
                         "0] >>")) +
               " " +
               ref(b.add("<< /Type /Annot /Subtype /Line /Rect [0 0 200 200] /L [10 10 190 190] /LE [/OpenArrow "
                         "/Circle] /C [0 1 0] >>")) +
               " " +
               ref(b.add("<< /Type /Annot /Subtype /Highlight /Rect [72 690 200 712] /QuadPoints [72 712 200 712 72 "
                         "690 200 690] /C [1 1 0] >>")) +
               "]";

    // Names every object above under the keys the content uses. /CS2 is a Separation space and
    // /CS3 a DeviceN space over the functions, and /CS4 is a pattern space with an RGB base for
    // the uncoloured pattern. /MC0 is the property list that BDC looks up.
    r.resources = "<< /Font << /F1 " + ref(helvetica) + " /F2 " + ref(type0) + " /F3 " + ref(type3) +
                  " >> /XObject << /Im1 " + ref(image) + " /Im2 " + ref(jpeg) + " /Fm1 " + ref(form) +
                  " >> /Shading << /Sh1 " + ref(axial) + " /Sh2 " + ref(radial) + " /Sh3 " + ref(sampledShading) +
                  " >> /Pattern << /P1 " + ref(cell) + " /P2 " + ref(shadingPattern) + " /P3 " + ref(uncoloured) +
                  " >> /ExtGState << /GS1 << /ca 0.5 /SMask << /S /Luminosity /G " + ref(maskGroup) +
                  " >> >> >> /ColorSpace << /CS1 " + ref(profile) +
                  " /CS2 [/Separation /Spot /DeviceCMYK " + ref(calc) + "] /CS3 [/DeviceN [/A /B] /DeviceRGB " +
                  ref(stitch) + "] /CS4 [/Pattern /DeviceRGB] >> /Properties << /MC0 << /Title (Layer) >> >> >>";
    // One line per feature, each wrapped in q/Q where it changes state. In the TJ array, −250 at
    // 12 points moves "ed" right by 250/1000 × 12 = 3 points. The last line is an inline 2×2 gray
    // image of four bytes.
    r.content =
        "q BT /F1 12 Tf 72 700 Td (Hello world) Tj [(Kern) -250 (ed)] TJ ET Q\n"
        "BT /F2 12 Tf 72 680 Td <004100420100> Tj ET\n"
        "BT /F3 12 Tf 72 660 Td (aaa) Tj ET\n"
        "q 100 0 0 100 72 500 cm /Im1 Do Q q 50 0 0 50 200 500 cm /Im2 Do Q\n"
        "q /Fm1 Do Q\n"
        "q 0 0 100 100 re W n /Sh1 sh Q q /Sh2 sh Q q 200 0 100 100 re W n /Sh3 sh Q\n"
        "q /Pattern cs /P1 scn 300 300 100 100 re f Q\n"
        "q /Pattern cs /P2 scn 300 100 100 100 re f Q\n"
        "q /CS4 cs 1 0 0 /P3 scn 400 100 50 50 re f Q\n"
        "q /GS1 gs 1 0 0 rg 10 10 50 50 re f Q\n"
        "/OC /MC0 BDC /CS1 cs 1 sc 0 0 10 10 re f /CS2 cs 0.5 sc 10 0 10 10 re f /CS3 cs 0.2 0.3 sc 20 0 10 10 re f "
        "EMC\n"
        "q 2 w [4 2] 0 d 1 J 1 j 0 0 m 100 50 l 150 0 200 100 250 50 c S Q\n"
        "BI /W 2 /H 2 /CS /G /BPC 8 ID \x10\x20\x30\x40 EI\n";
    return r;
}

// Outline and named destinations for the outline reader.
void addOutlines(PDFBuilder& b, int firstPage) {
    // Reserves every item first, because parent, sibling and child links point both forward and
    // back.
    int outlines = b.reserve();
    int one = b.reserve(), two = b.reserve(), child = b.reserve();
    // /Count 3 counts the open items below the root: One, Two and One's child.
    b.set(outlines, "<< /Type /Outlines /First " + ref(one) + " /Last " + ref(two) + " /Count 3 >>");
    b.set(one, "<< /Title (One) /Parent " + ref(outlines) + " /Next " + ref(two) + " /Dest [" + ref(firstPage) +
                   " /XYZ 0 792 0] /First " + ref(child) + " /Last " + ref(child) + " /Count 1 >>");
    // A named destination that can be resolved only through the /Dests name tree added below.
    b.set(child, "<< /Title (Named) /Parent " + ref(one) + " /Dest (chapter) >>");
    // The second item reaches its page through a GoTo action instead of /Dest, so both destination
    // paths are read.
    b.set(two, "<< /Title (Two) /Parent " + ref(outlines) + " /Prev " + ref(one) + " /A << /S /GoTo /D [" +
                   ref(firstPage) + " /Fit] >> >>");
    // Single leaf whose /Limits cover "chapter". It maps that name to a fit-page destination on
    // the first page.
    int leaf = b.add("<< /Limits [(a) (z)] /Names [(chapter) [" + ref(firstPage) + " /Fit]] >>");
    // The name tree's root holds only /Kids, so a lookup must step down to the leaf.
    int dests = b.add("<< /Kids [" + ref(leaf) + "] >>");
    b.setCatalogExtra("/Outlines " + ref(outlines) + " /Names << /Dests " + ref(dests) + " >>");
}

// Builds the two-page base document for the byte damage. `flate` compresses the resource streams
// and `packed` is passed to setObjectStreams. The damage table applies its /ObjStm damages only to
// the base built with packed set.
std::string richDocument(bool flate, bool packed) {
    PDFBuilder b;
    RichParts parts = addRichResources(b, flate);
    // The first page carries every resource and all the annotations. Its object number becomes the
    // destination target of the outline.
    int first = b.addPage(parts.content, parts.resources, "/MediaBox [0 0 612 792] /Annots " + parts.annots);
    // The second page has its font inline and /Rotate 90, so rotation and direct resource objects
    // are read too.
    b.addPage("BT /F1 14 Tf 72 720 Td (Second page) Tj ET 0 0 m 100 100 l S",
              "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >> >> >>",
              "/MediaBox [0 0 612 792] /Rotate 90");
    addOutlines(b, first);
    b.setObjectStreams(packed);
    return b.build();
}

// Produces text in three named fonts through the cairo fixture, as a base whose fonts are embedded
// by cairo rather than hand-written.
std::string cairoDocument() {
    // fontconfig is started through the font catalogue first, so that it shuts down after cairo's
    // caches at exit and the sanitizer's leak check stays clean.
    kx::FontCatalog::findFont("Liberation Sans");
    return kx::test::cairoTextPDF({{"Liberation Sans", false, false, 14, 72, 72, "Embedded TrueType text"},
                                   {"Liberation Serif", true, true, 12, 72, 120, "Bold italic ünïcödé"},
                                   {"Nimbus Sans", false, false, 12, 72, 160, "Type 1 text"}});
}

// ---- Seeded byte damage ----

// The byte range of the data of the n-th stream whose dictionary contains `marker` (the whole file
// when none matches).
std::pair<size_t, size_t> streamRange(const std::string& pdf, const std::string& marker, int nth = 0) {
    // Each hit of "stream\n" is checked against the dictionary text between the nearest preceding
    // " obj" and the keyword. The search then moves 7 bytes on, the length of "stream\n".
    size_t at = 0;
    while ((at = pdf.find("stream\n", at)) != std::string::npos) {
        size_t dictStart = pdf.rfind(" obj", at);
        // "endstream\n" contains "stream\n", so a hit preceded by "end" is the close of an earlier
        // stream and is skipped.
        bool isEnd = at >= 3 && pdf.compare(at - 3, 3, "end") == 0;
        // The marker may appear anywhere in the dictionary text. Because "/Length" appears in
        // every stream dictionary here, that marker selects the first stream of the file.
        if (!isEnd && dictStart != std::string::npos && pdf.substr(dictStart, at - dictStart).find(marker) != std::string::npos) {
            size_t end = pdf.find("endstream", at);
            // The post-decrement lets nth = 0 take the first match and nth = 1 the second. The
            // range begins after "stream\n" and stops at "endstream", so it holds the data and any
            // line end before "endstream".
            if (end != std::string::npos && nth-- == 0) return {at + 7, end};
        }
        at += 7;
    }
    // With no match, for example /ObjStm in a file without object streams, the damage falls on the
    // whole file.
    return {0, pdf.size()};
}

using Damage = std::function<std::string(std::string, std::mt19937&)>;

// Makes a damage that XORs `count` randomly chosen bytes inside the marker's stream data, or
// inside the whole file when the marker is empty. Positions are drawn with replacement.
Damage flipBytes(std::string marker, int count) {
    return [marker, count](std::string pdf, std::mt19937& rng) {
        auto [from, to] = marker.empty() ? std::pair<size_t, size_t>{0, pdf.size()} : streamRange(pdf, marker);
        // The mask 1 + rng() % 255 lies in 1..255 and is never zero, so every flip changes its
        // byte. The `to > from` guard leaves an empty range untouched.
        for (int i = 0; i < count && to > from; ++i) pdf[from + rng() % (to - from)] ^= static_cast<char>(1 + rng() % 255);
        return pdf;
    };
}

// Cuts the file to a fraction of its length, rounding down. For example, 3000 bytes at 0.33 keeps
// 990, and the trailer and cross-reference table are then lost.
Damage truncateAt(double fraction) {
    return [fraction](std::string pdf, std::mt19937&) {
        pdf.resize(static_cast<size_t>(static_cast<double>(pdf.size()) * fraction));
        return pdf;
    };
}

// Copies a range of the stream's data (repeated a few times) to another place in it, or removes
// one; the stream's /Length then no longer matches, as in files cut and pasted by broken tools.
Damage duplicateRange(std::string marker) {
    return [marker](std::string pdf, std::mt19937& rng) {
        auto [from, to] = streamRange(pdf, marker);
        // Needs at least three data bytes so that both modulo operations below have a nonzero
        // divisor.
        if (to <= from + 2) return pdf;
        // The run starts in [from, to − 2], and its length 1..min(200, to − start) keeps it inside
        // the data, never reaching "endstream".
        size_t start = from + rng() % (to - from - 1);
        size_t length = 1 + rng() % std::min<size_t>(200, to - start);
        std::string run = pdf.substr(start, length);
        // The insertion point is drawn after the run is copied. Three inserts at the same place
        // leave the run three times in a row, tripling its bytes there.
        size_t into = from + rng() % (to - from);
        for (int r = 0; r < 3; ++r) pdf.insert(into, run);
        return pdf;
    };
}

// Removes one run of 1 to 120 bytes from the marker's stream data. Because start + length ≤ to,
// the removal never reaches "endstream".
Damage deleteRange(std::string marker) {
    return [marker](std::string pdf, std::mt19937& rng) {
        auto [from, to] = streamRange(pdf, marker);
        if (to <= from + 2) return pdf;
        size_t start = from + rng() % (to - from - 1);
        pdf.erase(start, 1 + rng() % std::min<size_t>(120, to - start));
        return pdf;
    };
}

// ---- Hand-made hostile documents ----

std::string onePage(const std::string& content, const std::string& resources = "<< >>",
                    const std::function<void(PDFBuilder&)>& setup = {}, const std::string& extra = "") {
    // `setup` runs before the page is added, so objects it creates get lower numbers and can be
    // named in `resources` or `extra`.
    PDFBuilder b;
    if (setup) setup(b);
    b.addPage(content, resources, "/MediaBox [0 0 612 792] " + extra);
    return b.build();
}

// Content that paints a marker path the case can look for, next to the hostile part.
const std::string kMarker = " 0 0 m 10 10 l S ";

// Builds a ring of `length` forms in which each draws a short line and then the next form. With
// length 1, (0 + 1) % 1 = 0, so the form draws itself.
std::string formCycle(int length) {
    PDFBuilder b;
    std::vector<int> forms;
    // All numbers are reserved first because the last form's resources name the first.
    for (int i = 0; i < length; ++i) forms.push_back(b.reserve());
    for (int i = 0; i < length; ++i) {
        int next = forms[static_cast<size_t>((i + 1) % length)];
        std::string content = "0 0 m 5 5 l S /Next Do";
        // Streams set through b.set are raw object text, so /Length is written by hand. For
        // example, "0 0 m 5 5 l S /Next Do" gives /Length 22.
        b.set(forms[static_cast<size_t>(i)],
              "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Next " + ref(next) +
                  " >> >> /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    b.addPage("/Fm Do" + kMarker, "<< /XObject << /Fm " + ref(forms[0]) + " >> >>");
    return b.build();
}

// Forms that each draw the next one `fanOut` times, `levels` deep: no cycle, but the work doubles
// with every level unless the runs are budgeted.
std::string formFanOut(int levels, int fanOut) {
    PDFBuilder b;
    // The bottom form draws a single line. Each level wraps the one below and draws it `fanOut`
    // times, so the page asks for fanOut^levels bottom draws. With 8 and 12 that is
    // 68,719,476,736, and with 3000 and 3 it is 27,000,000,000.
    int below = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 m 1 1 l S");
    for (int level = 0; level < levels; ++level) {
        std::string content;
        for (int i = 0; i < fanOut; ++i) content += "/N Do ";
        below = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /N " +
                                ref(below) + " >> >>",
                            content);
    }
    b.addPage("/Fm Do" + kMarker, "<< /XObject << /Fm " + ref(below) + " >> >>");
    return b.build();
}

// Two tiling patterns whose cells fill a square and then fill again with pattern /Q. With
// throughSecond false, p1's /Q is p1 itself and p2 is written but never reached from the page.
// With it true, p1 and p2 name each other.
std::string patternCycle(bool throughSecond) {
    PDFBuilder b;
    int p1 = b.reserve(), p2 = b.reserve();
    auto pattern = [&](int self, int other) {
        std::string content = "0 0 5 5 re f /Pattern cs /Q scn 0 0 10 10 re f";
        b.set(self, "<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                    "/Resources << /Pattern << /Q " + ref(other) + " >> >> /Length " +
                        std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    };
    pattern(p1, throughSecond ? p2 : p1);
    pattern(p2, p1);
    b.addPage("/Pattern cs /P scn 0 0 100 100 re f" + kMarker, "<< /Pattern << /P " + ref(p1) + " >> >>");
    return b.build();
}

// A pattern in the resources of a form drawn many times: each run of the form must not render the
// cell (a large one) again and again.
std::string patternInRepeatedForm(int draws, int cellSide) {
    // The cell's box is cellSide units on each side, though its content fills only a 1×1 square.
    // The page draws the form `draws` times, and every run uses the same pattern.
    PDFBuilder b;
    std::string side = std::to_string(cellSide);
    int pattern = b.addStream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " + side + " " +
                                  side + "] /XStep " + side + " /YStep " + side + " /Resources << >>",
                              "0 0 1 1 re f");
    int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /Pattern << /P " +
                               ref(pattern) + " >> >>",
                           "/Pattern cs /P scn 0 0 10 10 re f");
    std::string content;
    for (int i = 0; i < draws; ++i) content += "/Fm Do ";
    b.addPage(content + kMarker, "<< /XObject << /Fm " + ref(form) + " >> >>");
    return b.build();
}

// The group is reserved before the graphics state, because each names the other. The group's
// content sets /G, whose soft mask is the same group again.
std::string softMaskCycle() {
    PDFBuilder b;
    int gs = b.reserve();
    int group = b.reserve();
    std::string content = "/G gs 0 0 10 10 re f";
    b.set(group, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Group << /S /Transparency >> /Resources << "
                 "/ExtGState << /G " + ref(gs) + " >> >> /Length " + std::to_string(content.size()) +
                     " >>\nstream\n" + content + "\nendstream");
    b.set(gs, "<< /Type /ExtGState /SMask << /S /Luminosity /G " + ref(group) + " >> >>");
    b.addPage("/G gs 0 0 100 100 re f" + kMarker, "<< /ExtGState << /G " + ref(gs) + " >> >>");
    return b.build();
}

// Builds the page tree by hand for four shapes of damage, with a content stream that paints text
// and the marker. Every branch sets all four reserved numbers, using null where a shape needs
// fewer objects, so no reserved number is left without a body.
std::string pageTree(const std::string& kind) {
    PDFBuilder b;
    int content = b.addStream("", "BT /F1 12 Tf 72 700 Td (Page) Tj ET" + kMarker);
    std::string font = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    int root = b.reserve(), mid = b.reserve(), page = b.reserve(), page2 = b.reserve();
    // In this shape neither root nor mid has /MediaBox or /Resources, so the text's font cannot be
    // found by inheritance. The case table accepts any clean end here.
    if (kind == "ParentCycle") {
        // The page's parent chain loops and never reaches a node with resources or a media box.
        b.set(root, "<< /Type /Pages /Kids [" + ref(mid) + "] /Count 1 >>");
        b.set(mid, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1 /Parent " + ref(page) + " >>");
        b.set(page, "<< /Type /Page /Parent " + ref(mid) + " /Contents " + ref(content) + " >>");
    } else if (kind == "KidsCycle") {
        // A node lists its own ancestor among its kids, next to a real page.
        b.set(root, "<< /Type /Pages /Kids [" + ref(mid) + " " + ref(page2) + "] /Count 3 /MediaBox [0 0 612 792] "
                    "/Resources " + font + " >>");
        b.set(mid, "<< /Type /Pages /Kids [" + ref(page) + " " + ref(root) + " " + ref(mid) + "] /Count 2 /Parent " +
                       ref(root) + " >>");
        b.set(page, "<< /Type /Page /Parent " + ref(mid) + " /Contents " + ref(content) + " >>");
        b.set(page2, "<< /Type /Page /Parent " + ref(root) + " /Contents " + ref(content) + " >>");
    } else if (kind == "CountLies") {
        // /Count is 2147483647, the largest 32-bit signed value, over a single kid.
        b.set(root, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 2147483647 /MediaBox [0 0 612 792] /Resources " +
                        font + " >>");
        b.set(page, "<< /Type /Page /Parent " + ref(root) + " /Contents " + ref(content) + " >>");
        b.set(mid, "null");
        b.set(page2, "null");
    } else {  // "PageIsItsOwnParent"
        // The page's /Parent is the page itself, but its own /Resources and /MediaBox let it paint
        // without inheriting anything.
        b.set(root, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1 >>");
        b.set(page, "<< /Type /Page /Parent " + ref(page) + " /Contents " + ref(content) + " /Resources " + font +
                        " /MediaBox [0 0 612 792] >>");
        b.set(mid, "null");
        b.set(page2, "null");
    }
    // The catalog is written here and passed to buildWithRoot, because this tree does not come
    // from addPage.
    return b.buildWithRoot(b.add("<< /Type /Catalog /Pages " + ref(root) + " >>"));
}

// Builds an outline on a one-page document in one of two damaged shapes. Every item has a fit-page
// destination, so a reader that stops its walk still has valid entries.
std::string outlineCycle(const std::string& kind) {
    PDFBuilder b;
    int page = b.addPage("0 0 m 10 10 l S");
    int outlines = b.reserve(), one = b.reserve(), two = b.reserve(), child = b.reserve();
    std::string dest = " /Dest [" + ref(page) + " /Fit]";
    b.set(outlines, "<< /Type /Outlines /First " + ref(one) + " /Last " + ref(two) + " /Count 3 >>");
    // One and Two name each other as /Next, so a sibling walk never reaches a missing /Next.
    if (kind == "NextLoop") {
        b.set(one, "<< /Title (One) /Parent " + ref(outlines) + " /Next " + ref(two) + dest + " >>");
        b.set(two, "<< /Title (Two) /Parent " + ref(outlines) + " /Next " + ref(one) + dest + " >>");
        b.set(child, "null");
    } else {  // "FirstPointsUp": a child's first child is the outline root's first item again
        // Gives One a single child through both /First and /Last.
        b.set(one, "<< /Title (One) /Parent " + ref(outlines) + " /Next " + ref(two) + " /First " + ref(child) +
                       " /Last " + ref(child) + " /Count 1" + dest + " >>");
        // The child's /First is One, its own parent, and its /Last is the outline root. Its /Count
        // 5 exceeds what any finite walk finds.
        b.set(child, "<< /Title (Child) /Parent " + ref(one) + " /First " + ref(one) + " /Last " + ref(outlines) +
                         " /Count 5" + dest + " >>");
        b.set(two, "<< /Title (Two) /Parent " + ref(outlines) + dest + " >>");
    }
    b.setCatalogExtra("/Outlines " + ref(outlines));
    return b.build();
}

// The outline item names "missing", which the /Dests tree does not hold. A lookup therefore
// searches the whole tree, whose node lists itself and another node that lists it back.
std::string nameTreeCycle() {
    PDFBuilder b;
    int page = b.addPage("0 0 m 10 10 l S");
    int outlines = b.reserve(), item = b.reserve(), node = b.reserve(), other = b.reserve();
    b.set(outlines, "<< /Type /Outlines /First " + ref(item) + " /Last " + ref(item) + " /Count 1 >>");
    b.set(item, "<< /Title (Named) /Parent " + ref(outlines) + " /Dest (missing) >>");
    // The node's /Kids contain both the other node and the node itself, with no /Names anywhere.
    b.set(node, "<< /Kids [" + ref(other) + " " + ref(node) + "] >>");
    b.set(other, "<< /Limits [(a) (z)] /Kids [" + ref(node) + "] >>");
    (void)page;
    // Adds a catalog-level /Dests dictionary with a key "x", so both places a named destination
    // may live are present.
    b.setCatalogExtra("/Outlines " + ref(outlines) + " /Names << /Dests " + ref(node) + " >> /Dests << /x [" +
                      ref(page) + " /Fit] >>");
    return b.build();
}

// Three annotations whose links all loop. The text note's /IRT is itself and its /Parent is its
// own popup. The popup's /Parent is the note and its /Popup is itself. The third popup names
// itself as both parent and popup.
std::string annotPopupCycle() {
    PDFBuilder b;
    int a = b.reserve(), p = b.reserve();
    b.set(a, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Popup " + ref(p) + " /IRT " + ref(a) +
                 " /Parent " + ref(p) + " >>");
    b.set(p, "<< /Type /Annot /Subtype /Popup /Rect [30 10 130 60] /Parent " + ref(a) + " /Popup " + ref(p) + " >>");
    int self = b.reserve();
    b.set(self, "<< /Type /Annot /Subtype /Popup /Rect [0 0 5 5] /Parent " + ref(self) + " /Popup " + ref(self) + " >>");
    b.addPage(kMarker, "<< >>", "/MediaBox [0 0 612 792] /Annots [" + ref(a) + " " + ref(p) + " " + ref(self) + "]");
    return b.build();
}

// Appearance streams that draw themselves, and an appearance dictionary that holds itself.
std::string annotAppearanceCycle() {
    // ap is reserved so its own resources can name it as /Me, which makes its content draw itself
    // after the stroke.
    PDFBuilder b;
    int ap = b.reserve(), apDict = b.reserve();
    std::string content = "0 0 m 10 10 l S /Me Do";
    b.set(ap, "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << /XObject << /Me " + ref(ap) +
                  " >> >> /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    // The normal appearance subdictionary maps /On to the form and /Off to the appearance
    // dictionary itself. /D is the whole dictionary again.
    b.set(apDict, "<< /N << /On " + ref(ap) + " /Off " + ref(apDict) + " >> /D " + ref(apDict) + " >>");
    // /AS /On selects the self-drawing form through the dictionary. The stamp below reaches the
    // same form directly through /N.
    int widget = b.add("<< /Type /Annot /Subtype /Widget /Rect [10 10 30 30] /AS /On /AP " + ref(apDict) + " >>");
    int stamp = b.add("<< /Type /Annot /Subtype /Stamp /Rect [50 10 90 30] /AP << /N " + ref(ap) + " >> >>");
    b.addPage(kMarker, "<< >>", "/MediaBox [0 0 612 792] /Annots [" + ref(widget) + " " + ref(stamp) + "]");
    return b.build();
}

// Builds one page whose colour spaces refer to themselves or to each other. Both fill and stroke
// operators set the space, and an inline image uses it as well.
std::string colorSpaceCycle(const std::string& kind) {
    PDFBuilder b;
    std::string resources;
    if (kind == "IndexedNamesItself") {
        // The Indexed base is the name /C, which resolves to this same array.
        resources = "<< /ColorSpace << /C [/Indexed /C 1 <FF0000 00FF00>] >> >>";
    } else if (kind == "NamedChain") {
        // /A is Indexed over /B, and /B is a pattern space over /A.
        resources = "<< /ColorSpace << /A [/Indexed /B 1 <FF0000 00FF00>] /B [/Pattern /A] >> >>";
    } else {  // "AlternateIsItself": an indirect Separation array whose alternate is the array
        int self = b.reserve();
        int fn = b.add("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>");
        // The Separation array's alternate is a reference to the array itself. /D puts the same
        // object as the alternate of a one-colorant DeviceN space.
        b.set(self, "[/Separation /Spot " + ref(self) + " " + ref(fn) + "]");
        resources = "<< /ColorSpace << /C " + ref(self) + " /D [/DeviceN [/X] " + ref(self) + " " + ref(fn) + "] >> >>";
    }
    std::string content = "/C cs 1 sc 0 0 10 10 re f /C CS 0.5 SC 0 0 m 5 5 l S";
    if (kind == "NamedChain") content = "/A cs 1 sc 0 0 10 10 re f /B cs 0 0 10 10 re f";
    if (kind == "AlternateIsItself") content += " /D cs 0.5 sc 0 0 10 10 re f";
    // An image in the same space exercises the image colour-space reader too.
    std::string image = "BI /W 1 /H 1 /CS /" + std::string(kind == "NamedChain" ? "A" : "C") +
                        " /BPC 8 ID \x01 EI ";
    b.addPage(content + " " + image + kMarker, resources);
    return b.build();
}

std::string functionCycle() {
    PDFBuilder b;
    int self = b.reserve();
    // A stitching function whose two sub-functions are the function itself. Evaluating either half
    // recurses into the same object.
    b.set(self, "<< /FunctionType 3 /Domain [0 1] /Functions [" + ref(self) + " " + ref(self) +
                    "] /Bounds [0.5] /Encode [0 1 0 1] >>");
    int shading = b.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " + ref(self) + " >>");
    // The same function runs twice: as the shading's colour function and as the tint transform of
    // a Separation space.
    b.addPage("/Sh sh /CS cs 0.5 sc 0 0 10 10 re f" + kMarker,
              "<< /Shading << /Sh " + ref(shading) + " >> /ColorSpace << /CS [/Separation /X /DeviceRGB " + ref(self) +
                  "] >> >>");
    return b.build();
}

// Wraps `program` as a Type 4 function and runs it as a shading's colour function and as a
// Separation tint transform. The cases pass deep nesting, stack overflow, very long programs and
// unbalanced braces.
std::string postScriptFunction(const std::string& program) {
    PDFBuilder b;
    int fn = b.addStream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]", program);
    int shading = b.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " + ref(fn) + " >>");
    b.addPage("/Sh sh /CS cs 0.5 sc 0 0 10 10 re f" + kMarker,
              "<< /Shading << /Sh " + ref(shading) + " >> /ColorSpace << /CS [/Separation /X /DeviceRGB " + ref(fn) +
                  "] >> >>");
    return b.build();
}

// Concatenates `n` copies of `s`, for example repeat("ab", 3) gives "ababab". Reserving the final
// size up front avoids repeated regrowth for the strings of hundreds of thousands of copies built
// here.
std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A Type0 font whose embedded CMap and ToUnicode map name each other (and themselves) with usecmap.
std::string cmapLoop() {
    PDFBuilder b;
    // A valid one-byte codespace and CID range that both maps can reach after their usecmap
    // chains.
    std::string body = " begincmap 1 begincodespacerange <00> <FF> endcodespacerange 1 begincidrange <00> <FF> 0 "
                       "endcidrange endcmap";
    // The encoding CMap calls itself /Loop and uses /Loop twice, with two predefined names between
    // them. Its dictionary's /UseCMap also names /Loop.
    int cmap = b.addStream("/Type /CMap /CMapName /Loop /UseCMap /Loop",
                           "/Loop usecmap /Identity-H usecmap /Loop usecmap /UniJIS-UCS2-H usecmap" + body);
    // The ToUnicode stream uses /Self twice after a predefined name. The mapped range sends every
    // code to 0041 upwards.
    int toUnicode = b.addStream("", "/Adobe-Japan1-UCS2 usecmap /Self usecmap /Self usecmap begincmap 1 "
                                    "begincodespacerange <00> <FF> endcodespacerange 1 beginbfrange <00> <FF> <0041> "
                                    "endbfrange endcmap");
    int cid = b.add("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Loop /CIDSystemInfo << /Registry (Adobe) "
                    "/Ordering (Japan1) /Supplement 6 >> /W [0 [500]] >>");
    int font = b.add("<< /Type /Font /Subtype /Type0 /BaseFont /Loop /Encoding " + ref(cmap) + " /DescendantFonts [" +
                     ref(cid) + "] /ToUnicode " + ref(toUnicode) + " >>");
    // Five one-byte codes drawn with the looping font, followed by the marker.
    b.addPage("BT /F 12 Tf 72 700 Td <0102030405> Tj ET" + kMarker, "<< /Font << /F " + ref(font) + " >> >>");
    return b.build();
}

// Builds text in a font whose width data is oversized in one of three ways. The same content
// string has to be read both as two-byte CIDs and as single bytes.
std::string hugeWidths(const std::string& kind) {
    std::string descendant;
    // Ranges that run past 32-bit limits. CIDs 0 to 4294967295 get 500, and a list starting at
    // 2147483647 covers CIDs 2147483647 to 2147483649. A range of negative CIDs from −5 to −1 gets
    // 7.
    if (kind == "Range")
        descendant = "/W [0 4294967295 500 1 2147483647 [1 2 3] -5 -1 7]";
    else if (kind == "Entries")
        descendant = "/W [0 [" + repeat("500 ", 200000) + "] 0 [" + repeat("1 ", 100000) + "]] /W2 [0 4294967295 " +
                     "1000 500 880]";
    else  // "FirstChar"
        descendant = "";
    // The simple TrueType font spans 2147483647 − 2147483000 + 1 = 648 codes but lists 5000
    // widths. The other kinds use a Type0 font with Identity-H and the chosen /W.
    std::string font =
        kind == "FirstChar"
            ? "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 2147483000 /LastChar 2147483647 "
              "/Widths [" + repeat("500 ", 5000) + "] >>"
            : "<< /Type /Font /Subtype /Type0 /BaseFont /Wide /Encoding /Identity-H /DescendantFonts [<< /Type /Font "
              "/Subtype /CIDFontType2 /BaseFont /Wide /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
              "/Supplement 0 >> " + descendant + " >>] >>";
    // Under Identity-H, <0001FFFF7FFF> is three two-byte codes: 1, 65535 and 32767. A simple font
    // reads the same bytes as six single-byte codes.
    return onePage("BT /F 12 Tf 72 700 Td <0001FFFF7FFF> Tj (abc) Tj ET" + kMarker,
                   "<< /Font << /F " + font + " >> >>");
}

std::string hugeImage(const std::string& kind) {
    PDFBuilder b;
    std::string dict;
    std::string data(64, '\x7f');
    // Each of these dimensions needs far more bytes than the 64 supplied. For example, 2147483647²
    // pixels at 3 bytes each.
    if (kind == "Dimensions")
        dict = "/Width 2147483647 /Height 2147483647 /ColorSpace /DeviceRGB /BitsPerComponent 8";
    else if (kind == "WithinIntButOverBudget")
        dict = "/Width 60000 /Height 60000 /ColorSpace /DeviceRGB /BitsPerComponent 16";
    else if (kind == "NegativeAndZero")
        dict = "/Width -5 /Height 0 /ColorSpace /DeviceRGB /BitsPerComponent 8";
    else if (kind == "OddBitsAndDecode")
        dict = "/Width 3 /Height 3 /ColorSpace [/Indexed /DeviceRGB 4294967295 <00>] /BitsPerComponent 7 /Decode [0 "
               "1e308 -1e308]";
    else  // "JPEGLies": JPEG data whose header claims a size far beyond the dictionary's
        dict = "/Width 8 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode";
    if (kind == "JPEGLies") {
        std::vector<std::uint8_t> gray(64, 100);
        data = kx::test::encodeJPEG(gray, 8, 8, 1);
        // The frame header's height and width (after the SOF0 marker, length and precision).
        size_t sof = data.find("\xFF\xC0");
        // The four bytes at offset 5 from the SOF0 marker are the frame's height and width. After
        // the replace, both read 65535 against the dictionary's 8×8. If no SOF0 marker is found,
        // the data stays as encoded.
        if (sof != std::string::npos) data.replace(sof + 5, 4, "\xFF\xFF\xFF\xFF");
    }
    int image = b.addStream("/Type /XObject /Subtype /Image " + dict, data);
    // A form whose box and matrix reach 1e30, so its path is mapped to coordinates far beyond any
    // device.
    int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1e30 1e30] /Matrix [1e30 0 0 1e30 0 0]",
                           "0 0 m 1 1 l S");
    // After the image and the form, an inline image claims 100000×100000 RGB pixels but holds
    // three bytes before EI.
    b.addPage("q 100 0 0 100 0 0 cm /Im Do Q /Fm Do BI /W 100000 /H 100000 /CS /RGB /BPC 8 ID \x01\x02\x03 EI" +
                  kMarker,
              "<< /XObject << /Im " + ref(image) + " /Fm " + ref(form) + " >> >>");
    return b.build();
}

std::string hugePatternCell() {
    PDFBuilder b;
    int image = b.addStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                            "/BitsPerComponent 8", "\x80");
    // Cell box of 30000 units with steps of 0.001. Filling 100×100 would take 100 / 0.001 =
    // 100,000 overlapping cells on each axis, 10,000,000,000 in all.
    int big = b.addStream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 30000 30000] /XStep "
                          "0.001 /YStep 0.001 /Resources << /XObject << /I " + ref(image) + " >> >>",
                          "q 30000 0 0 30000 0 0 cm /I Do Q");
    // Bounds of ±1e300, a step of 1e-300 and an all-zero pattern matrix, which has no inverse.
    // This pattern is used for the stroke.
    int inf = b.addStream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [-1e300 -1e300 1e300 "
                          "1e300] /XStep 1e-300 /YStep 1e300 /Matrix [0 0 0 0 0 0] /Resources << >>",
                          "0 0 1 1 re f");
    b.addPage("/Pattern cs /P scn 0 0 100 100 re f /Pattern CS /Q SCN 0 0 m 10 10 l S" + kMarker,
              "<< /Pattern << /P " + ref(big) + " /Q " + ref(inf) + " >> >>");
    return b.build();
}

std::string hugeSampledFunction() {
    PDFBuilder b;
    // Two inputs of 2147483647 samples each at 32 bits, with three outputs. That calls for
    // 2147483647² × 3 × 4 bytes of samples, against 64 supplied.
    int fn = b.addStream("/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [2147483647 2147483647] "
                         "/BitsPerSample 32",
                         std::string(64, '\x10'));
    // A sample table of size zero at zero bits with no data, used as the Separation tint
    // transform.
    int fn2 = b.addStream("/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 0", "");
    int shading = b.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " + ref(fn) + " >>");
    b.addPage("/Sh sh /C cs 0.2 sc 0 0 10 10 re f" + kMarker,
              "<< /Shading << /Sh " + ref(shading) + " >> /ColorSpace << /C [/Separation /S /DeviceGray " + ref(fn2) +
                  "] >> >>");
    return b.build();
}

std::string bigContent(const std::string& kind) {
    std::string content;
    std::string resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    // Each line holds 12 operators, so 12,500 lines make 150,000 operators.
    if (kind == "HundredThousandOperators")
        content = repeat("q 1 0 0 1 1 1 cm 0 0 m 10 10 l 0 0 1 RG S Q BT /F1 9 Tf 1 2 Td (x) Tj ET\n", 12500);
    else if (kind == "TenThousandEntryArrays")
        content = "BT /F1 9 Tf [" + repeat("(ab) -120 ", 10000) + "] TJ ET [" + repeat("3 1 ", 5000) +
                  "] 0 d 0 0 m 500 500 l S";
    else if (kind == "UnbalancedSaves")
        content = repeat("q ", 100000) + repeat("BT ", 20000) + "0 0 m 1 1 l S" + repeat("Q ", 200000);
    else if (kind == "HugePath")
        content = "0 0 m " + repeat("1 2 l 3 4 5 6 7 8 c ", 50000) + "h f";
    else  // "DeepArrays": operands nested far deeper than any real file
        content = repeat("[", 50000) + repeat("]", 50000) + " " + repeat("<<", 20000) + " Tj" + kMarker;
    return onePage(content + kMarker, resources);
}

// Resources that cost something to read (fonts, ICC colour spaces, tint tables, images, patterns) in
// a form that runs many times: every run reads its resources afresh.
std::string heavyResourcesInRepeatedForm(const std::string& kind, int entries, int draws) {
    PDFBuilder b;
    std::string dict, content;
    if (kind == "Fonts") {
        // 224 widths, exactly one per code from FirstChar 32 to LastChar 255.
        std::string widths = "[" + repeat("600 ", 224) + "]";
        // Each font is a direct dictionary with its own copy of the widths array, so no two
        // entries share an object.
        for (int i = 0; i < entries; ++i)
            dict += "/F" + std::to_string(i) + " << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 "
                    "/LastChar 255 /Widths " + widths + " /Encoding << /Differences [32 /space /a /b] >> >> ";
        dict = "/Font << " + dict + ">>";
        content = "BT /F0 9 Tf (x) Tj ET";
    } else if (kind == "ICCColorSpaces") {
        for (int i = 0; i < entries; ++i) {
            // One stream for each space, each built with a different parameter to the profile
            // fixture.
            int icc = b.addStream("/N 3", kx::test::iccRGBProfile(1.0 + i * 0.01));
            dict += "/C" + std::to_string(i) + " [/ICCBased " + ref(icc) + "] ";
        }
        dict = "/ColorSpace << " + dict + ">>";
        content = "/C0 cs 0.5 0.5 0.5 sc 0 0 1 1 re f";
    } else if (kind == "SpacesOverOneTintTable") {  // one sampled function of a million samples
        // Uncompressed, the table is 1,048,576 samples × 4 outputs × 8 bits = 4 MiB, which matches
        // the 4 << 20 bytes passed. All `entries` spaces name this one object.
        int table = b.addFlateStream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /Size [1048576] "
                                     "/BitsPerSample 8",
                                     std::string(4 << 20, '\x40'));
        for (int i = 0; i < entries; ++i)
            dict += "/C" + std::to_string(i) + " [/Separation /S" + std::to_string(i) + " /DeviceCMYK " + ref(table) +
                    "] ";
        dict = "/ColorSpace << " + dict + ">>";
        content = "/C0 cs 1 sc 0 0 1 1 re f";
    } else if (kind == "SpacesWithTintTablesOfTheirOwn") {  // each a million samples, 4 KB in the file
        // Compressed once and reused: each table is a separate object with the same bytes, added
        // with an explicit /FlateDecode because the data is already compressed.
        const std::string packed = kx::test::deflate(std::string(4 << 20, '\x40'));
        for (int i = 0; i < entries; ++i) {
            int table = b.addStream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /Size [1048576] "
                                    "/BitsPerSample 8 /Filter /FlateDecode",
                                    packed);
            dict += "/C" + std::to_string(i) + " [/Separation /S" + std::to_string(i) + " /DeviceCMYK " + ref(table) +
                    "] ";
        }
        dict = "/ColorSpace << " + dict + ">>";
        content = "/C0 cs 1 sc 0 0 1 1 re f";
    } else if (kind == "Patterns") {  // tiling patterns with cells of the largest bitmap size
        for (int i = 0; i < entries; ++i) {
            // 600×600 cells whose content differs by the square's width, so no two patterns are
            // byte-identical.
            int pattern = b.addStream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 600 600] "
                                      "/XStep 600 /YStep 600 /Resources << >>",
                                      "0 0 " + std::to_string(i + 1) + " 1 re f");
            dict += "/P" + std::to_string(i) + " " + ref(pattern) + " ";
        }
        dict = "/Pattern << " + dict + ">>";
        content = "/Pattern cs /P0 scn 0 0 10 10 re f";
    } else {  // "Images": many images listed, one painted
        for (int i = 0; i < entries; ++i) {
            // 64 × 64 × 3 = 12,288 bytes per image, filled with the byte value i. The content
            // paints only /I0.
            int image = b.addStream("/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceRGB "
                                    "/BitsPerComponent 8",
                                    std::string(64 * 64 * 3, static_cast<char>(i)));
            dict += "/I" + std::to_string(i) + " " + ref(image) + " ";
        }
        dict = "/XObject << " + dict + ">>";
        content = "/I0 Do";
    }
    // Every kind ends up as one form that lists `entries` resources of that kind and uses the
    // first. The page draws the form `draws` times.
    int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << " + dict + " >>", content);
    b.addPage(repeat("/Fm Do ", draws) + kMarker, "<< /XObject << /Fm " + ref(form) + " >> >>");
    return b.build();
}

// Many outline items with named destinations in a large name tree, over many pages.
std::string largeOutline(int items, int names, int pages) {
    PDFBuilder b;
    std::vector<int> pageNumbers;
    // Each page strokes a line of different length, so pages differ. Their object numbers are kept
    // as destination targets.
    for (int i = 0; i < pages; ++i) pageNumbers.push_back(b.addPage("0 0 m " + std::to_string(i) + " 10 l S"));
    std::string namesArray;
    for (int i = 0; i < names; ++i) {
        char key[16];
        // Zero-padding to seven digits makes text order match numeric order. For example, 42
        // becomes "n0000042", so one sorted leaf under wide /Limits holds every name.
        std::snprintf(key, sizeof key, "n%07d", i);
        // Name i points at page i % pages, which spreads the destinations over all the pages.
        namesArray += "(" + std::string(key) + ") [" + ref(pageNumbers[static_cast<size_t>(i % pages)]) + " /Fit] ";
    }
    int leaf = b.add("<< /Limits [(n0000000) (n9999999)] /Names [" + namesArray + "] >>");
    int outlines = b.reserve();
    std::vector<int> itemNumbers;
    // All item numbers are reserved first, since each item names both its neighbours.
    for (int i = 0; i < items; ++i) itemNumbers.push_back(b.reserve());
    for (int i = 0; i < items; ++i) {
        char key[16];
        // 7919 shares no factor with 20000, so the 20,000 items reach 20,000 different names. For
        // example, item 3 gets 23757 % 20000 = 3757, which is "n0003757".
        std::snprintf(key, sizeof key, "n%07d", (i * 7919) % names);
        std::string entry = "<< /Title (Item " + std::to_string(i) + ") /Parent " + ref(outlines) + " /Dest (" + key + ")";
        if (i + 1 < items) entry += " /Next " + ref(itemNumbers[static_cast<size_t>(i + 1)]);
        if (i > 0) entry += " /Prev " + ref(itemNumbers[static_cast<size_t>(i - 1)]);
        b.set(itemNumbers[static_cast<size_t>(i)], entry + " >>");
    }
    // All items sit directly under the root in one sibling chain, so /Count equals `items`.
    b.set(outlines, "<< /Type /Outlines /First " + ref(itemNumbers.front()) + " /Last " + ref(itemNumbers.back()) +
                        " /Count " + std::to_string(items) + " >>");
    // The leaf sits below a root node with only /Kids, so every lookup steps through one
    // intermediate level.
    b.setCatalogExtra("/Outlines " + ref(outlines) + " /Names << /Dests " + ref(b.add("<< /Kids [" + ref(leaf) + "] >>")) +
                      " >>");
    return b.build();
}

std::string manyAnnotations(int count) {
    PDFBuilder b;
    // One appearance stream shared by every annotation, so the count grows without growing the
    // number of streams.
    int ap = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 m 10 10 l S");
    std::string annots;
    for (int i = 0; i < count; ++i)
        annots += ref(b.add("<< /Type /Annot /Subtype /Square /Rect [" + std::to_string(i % 600) + " 10 " +
                            std::to_string(i % 600 + 10) + " 20] /AP << /N " + ref(ap) + " >> /C [1 0 0] >>")) + " ";
    b.addPage(kMarker, "<< >>", "/MediaBox [0 0 612 792] /Annots [" + annots + "]");
    return b.build();
}

// ---- The table ----

enum class Expect {
    // The case passes on any clean end of the child, with no check on the output.
    Anything,       // any clean end
    // The child must open the document and count at least one path, pattern path, text or image.
    Paints,         // the undamaged part of the page still reaches the delegate
    // The engine must not report success.
    DocumentError,  // the engine ends with an error (no silent success)
};

struct Case {
    // Used as the test name, so it may contain only letters, digits and underscores.
    std::string name;
    // Builds the file's bytes. An empty result means either an empty file or a corpus file that
    // could not be found.
    std::function<std::string()> make;
    Expect expect = Expect::Anything;
    // Multiplied by kTimeFactor and converted to milliseconds for the child's time limit.
    double seconds = 80;  // time bound of the child (interpreter and engine together): a hang guard
};

std::vector<Case> byteDamageCases() {
    struct Base {
        // Prefix of every case name built from this base.
        std::string name;
        // Builds the undamaged file. An empty result skips the damage.
        std::function<std::string()> make;
        std::string contentMarker;  // how the page's content stream is found
    };
    std::vector<Base> bases = {
        {"Rich", [] { return richDocument(false, false); }, "/Length"},
        {"RichFlate", [] { return richDocument(true, false); }, "/Filter /FlateDecode /Length"},
        {"RichPacked", [] { return richDocument(false, true); }, "/Length"},
        {"CairoText", [] { return cairoDocument(); }, "/Length"},
    };
    // Corpus files become bases too. Each label replaces every character that is not a letter or
    // digit with '_'. For example, "text/vertical.pdf" becomes "text_vertical_pdf", which keeps
    // test names valid.
    for (const char* small : {"text/vertical.pdf", "text/rotation.pdf", "roundtrip/table-sample.xlsx.pdf"}) {
        std::string label = small;
        for (char& c : label)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        std::string relative = small;
        bases.push_back({"Corpus_" + label, [relative] {
                             auto path = kx::test::corpusPath(relative);
                             // A missing corpus file yields an empty document, which the test body
                             // turns into a corpus requirement.
                             if (!path) return std::string();
                             return kx::readFile(*path).value_or("");
                         },
                         "/Length"});
    }
    struct Kind {
        std::string name;
        Damage damage;
        // How many seeded variants of this damage each eligible base receives. Each seed is a
        // separate case.
        int seeds;
    };
    std::vector<Kind> kinds = {
        {"FlippedContentBytes", flipBytes("/Length", 12), 3},
        {"FlippedBytesAnywhere", flipBytes("", 40), 2},
        {"DuplicatedContentRange", duplicateRange("/Length"), 2},
        {"DeletedContentRange", deleteRange("/Length"), 2},
        {"FlippedObjectStreamBytes", flipBytes("/ObjStm", 10), 2},
        {"DuplicatedObjectStreamRange", duplicateRange("/ObjStm"), 1},
        {"DeletedObjectStreamRange", deleteRange("/ObjStm"), 1},
        {"TruncatedToAThird", truncateAt(0.33), 1},
        {"TruncatedNearTheEnd", truncateAt(0.97), 1},
    };
    std::vector<Case> cases;
    for (const Base& base : bases) {
        for (const Kind& kind : kinds) {
            const bool objectStream = kind.name.find("ObjectStream") != std::string::npos;
            // Object-stream damages run only on RichPacked, and RichPacked receives only those.
            // The other six bases get 3 + 2 + 2 + 2 + 1 + 1 = 11 cases each and RichPacked gets 4,
            // which makes 70 byte-damage cases.
            if (objectStream != (base.name == "RichPacked")) continue;
            for (int seed = 1; seed <= kind.seeds; ++seed) {
                Case c;
                // Only kinds with several seeds add the seed number. For example,
                // "Rich_FlippedContentBytes_2" but "Rich_TruncatedToAThird".
                c.name = base.name + "_" + kind.name + (kind.seeds > 1 ? "_" + std::to_string(seed) : "");
                // `bases` and `kinds` are local to this function, so the builder and the damage
                // are copied into the lambda, which outlives them.
                auto make = base.make;
                auto damage = kind.damage;
                c.make = [make, damage, seed] {
                    std::string pdf = make();
                    // An empty base, such as a missing corpus file, is returned as is rather than
                    // damaged.
                    if (pdf.empty()) return pdf;
                    // The generator depends only on the seed, so every run damages the same bytes.
                    // Seed 2, for example, starts the generator at 15838.
                    std::mt19937 rng(static_cast<std::uint32_t>(seed * 7919));
                    return damage(pdf, rng);
                };
                cases.push_back(std::move(c));
            }
        }
    }
    return cases;
}

std::vector<Case> structuralCases() {
    // Entries without an Expect accept any clean end, and entries without a time get the 80-second
    // default.
    std::vector<Case> cases = {
        {"NotAPDFAtAll", [] { return std::string("%!PS-Adobe-3.0\nshowpage\n"); }, Expect::DocumentError},
        {"EmptyFile", [] { return std::string(); }, Expect::DocumentError},
        {"HeaderOnly", [] { return std::string("%PDF-1.7\n"); }, Expect::DocumentError},
        {"PageTreeParentCycle", [] { return pageTree("ParentCycle"); }},
        {"PageTreeKidsCycle", [] { return pageTree("KidsCycle"); }, Expect::Paints},
        {"PageTreeCountLies", [] { return pageTree("CountLies"); }, Expect::Paints},
        {"PageIsItsOwnParent", [] { return pageTree("PageIsItsOwnParent"); }, Expect::Paints},
        {"FormDrawsItself", [] { return formCycle(1); }, Expect::Paints},
        {"FormsDrawEachOther", [] { return formCycle(3); }, Expect::Paints},
        // Both run the interpreter's whole budget of nested runs three times (interpreter, page
        // images, text) and the page image's drawing to its time limit: seconds of work by design.
        {"FormsFanOutExponentially", [] { return formFanOut(12, 8); }, Expect::Paints, 90},
        {"FormsFanOutWide", [] { return formFanOut(3, 3000); }, Expect::Paints, 90},
        {"ManyFontsInAFormDrawnManyTimes", [] { return heavyResourcesInRepeatedForm("Fonts", 200, 1000); },
         Expect::Paints},
        {"ManyICCSpacesInAFormDrawnManyTimes",
         [] { return heavyResourcesInRepeatedForm("ICCColorSpaces", 40, 1000); }, Expect::Paints},
        {"ManyImagesInAFormDrawnManyTimes", [] { return heavyResourcesInRepeatedForm("Images", 200, 1000); },
         Expect::Paints},
        // Each space built and held its own copy of the table: 32 MB each, 32 GB for the first run.
        {"ThousandSpacesOverOneTintTable",
         [] { return heavyResourcesInRepeatedForm("SpacesOverOneTintTable", 1000, 1000); }, Expect::Paints},
        // A table of 32 MB in memory for every 4 KB of file: 3 GB at once.
        {"HundredSpacesWithTintTablesOfTheirOwn",
         [] { return heavyResourcesInRepeatedForm("SpacesWithTintTablesOfTheirOwn", 100, 10); }, Expect::Paints},
        // Every cell rendered as its pattern was read: 16 MB each, 3 GB for the form's first run.
        {"ManyLargePatternsInAFormDrawnManyTimes", [] { return heavyResourcesInRepeatedForm("Patterns", 200, 1000); },
         Expect::Paints},
        {"LargeOutlineWithNamedDestinations", [] { return largeOutline(20000, 20000, 40); }, Expect::Paints},
        {"TwentyThousandAnnotations", [] { return manyAnnotations(20000); }, Expect::Paints},
        {"PatternCellUsesItself", [] { return patternCycle(false); }, Expect::Paints},
        {"PatternsUseEachOther", [] { return patternCycle(true); }, Expect::Paints},
        {"PatternInAFormDrawnManyTimes", [] { return patternInRepeatedForm(1000, 600); }, Expect::Paints},
        {"SoftMaskUsesItsOwnGraphicsState", [] { return softMaskCycle(); }, Expect::Paints},
        {"IndexedSpaceNamesItself", [] { return colorSpaceCycle("IndexedNamesItself"); }, Expect::Paints},
        {"ColorSpacesNameEachOther", [] { return colorSpaceCycle("NamedChain"); }, Expect::Paints},
        {"SeparationAlternateIsItself", [] { return colorSpaceCycle("AlternateIsItself"); }, Expect::Paints},
        {"StitchingFunctionContainsItself", [] { return functionCycle(); }, Expect::Paints},
        {"PostScriptFunctionNestedDeep", [] { return postScriptFunction(repeat("{", 100000) + repeat("}", 100000)); },
         Expect::Paints},
        {"PostScriptFunctionBlowsTheStack", [] { return postScriptFunction("{ " + repeat("dup ", 100000) + "}"); },
         Expect::Paints},
        {"PostScriptFunctionHugeProgram",
         [] { return postScriptFunction("{ " + repeat("1 add 2 mul pop ", 250000) + "}"); }, Expect::Paints},
        {"PostScriptFunctionUnbalanced", [] { return postScriptFunction("{ { if ifelse } } } roll 99999 index"); },
         Expect::Paints},
        {"OutlineNextLoop", [] { return outlineCycle("NextLoop"); }, Expect::Paints},
        {"OutlineChildPointsUp", [] { return outlineCycle("FirstPointsUp"); }, Expect::Paints},
        {"NameTreeKidsLoop", [] { return nameTreeCycle(); }, Expect::Paints},
        {"AnnotationPopupLoop", [] { return annotPopupCycle(); }, Expect::Paints},
        {"AppearanceDrawsItself", [] { return annotAppearanceCycle(); }, Expect::Paints},
        {"CMapUseCMapLoop", [] { return cmapLoop(); }, Expect::Paints},
        {"HugeCIDWidthRanges", [] { return hugeWidths("Range"); }, Expect::Paints},
        {"HugeCIDWidthArrays", [] { return hugeWidths("Entries"); }, Expect::Paints},
        {"HugeFirstChar", [] { return hugeWidths("FirstChar"); }, Expect::Paints},
        {"HugeImageDimensions", [] { return hugeImage("Dimensions"); }, Expect::Paints},
        {"ImageOverThePixelBudget", [] { return hugeImage("WithinIntButOverBudget"); }, Expect::Paints},
        {"ImageOfNoSize", [] { return hugeImage("NegativeAndZero"); }, Expect::Paints},
        {"ImageWithOddBitsAndDecode", [] { return hugeImage("OddBitsAndDecode"); }, Expect::Paints},
        {"JPEGHeaderClaimsHugeSize", [] { return hugeImage("JPEGLies"); }, Expect::Paints},
        {"HugePatternCell", [] { return hugePatternCell(); }, Expect::Paints},
        {"HugeSampledFunction", [] { return hugeSampledFunction(); }, Expect::Paints},
        {"HundredThousandOperators", [] { return bigContent("HundredThousandOperators"); }, Expect::Paints},
        {"TenThousandEntryArrays", [] { return bigContent("TenThousandEntryArrays"); }, Expect::Paints},
        {"HundredThousandUnbalancedSaves", [] { return bigContent("UnbalancedSaves"); }, Expect::Paints},
        {"HugePath", [] { return bigContent("HugePath"); }, Expect::Paints},
        {"DeeplyNestedOperands", [] { return bigContent("DeepArrays"); }, Expect::Paints},
    };
    return cases;
}

std::vector<Case> allCases() {
    // The undamaged bases come first and must all paint, so a failure there shows the pipeline
    // itself, not the damage.
    std::vector<Case> cases = {
        {"UndamagedRich", [] { return richDocument(false, false); }, Expect::Paints},
        {"UndamagedRichPacked", [] { return richDocument(false, true); }, Expect::Paints},
        {"UndamagedCairoText", [] { return cairoDocument(); }, Expect::Paints},
    };
    for (auto& c : structuralCases()) cases.push_back(std::move(c));
    for (auto& c : byteDamageCases()) cases.push_back(std::move(c));
    return cases;
}

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HostileInput : public testing::TestWithParam<Case> {};

// Returns the case's own name, which makes each parameterised test name the case name.
std::string caseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

}  // namespace

// Builds the case's file, runs the whole pipeline on it in a child process with time and memory
// limits, then checks how the child ended and what the summary reports against the case's
// expectation.
TEST_P(HostileInput, EndsCleanlyInTimeAndMemory) {
    const Case& c = GetParam();
    std::string pdf = c.make();
    // A prefix test: rfind from position 0 matches only at the start. Corpus cases with no file go
    // through KX_REQUIRE_CORPUS instead of running on empty bytes.
    if (c.name.rfind("Corpus_", 0) == 0) KX_REQUIRE_CORPUS(!pdf.empty());
    const std::string path = kx::test::writeTemp(c.name + ".pdf", pdf);
    // KX_HOSTILE_CASES_DIR keeps every case's file there, to reproduce a failure outside the test.
    if (const char* keep = std::getenv("KX_HOSTILE_CASES_DIR")) kx::writeFile(kx::pathJoin(keep, c.name + ".pdf"), pdf);

    kx::test::PipelineOptions options;
    // PNG and text output both run, so page images and text extraction each meet the damage.
    options.engineFormats = {"png", "txt"};
    // Pages whose drawing would run on are abandoned sooner than a user's conversion abandons them
    // (a page abandoned on a slow machine is a failed page, which every case accepts).
    options.pageDrawingTimeLimit = std::chrono::seconds(1);
    kx::test::ChildLimits limits;
    // Seconds become milliseconds scaled by kTimeFactor. For example, a 90-second case gets 90,000
    // ms normally and 360,000 ms under the sanitizer build.
    limits.time = std::chrono::milliseconds(static_cast<long long>(c.seconds * 1000 * kTimeFactor));
    // 2 << 30 is 2,147,483,648 bytes, 2 GiB.
    limits.memoryBytes = std::size_t(2) << 30;
    kx::test::PipelineSummary summary;
    // The child writes what it observed into `summary`. `outcome` records how the child ended,
    // together with its peak resident size and its output.
    kx::test::ChildOutcome outcome = kx::test::runPipelineInChild(path, summary, options, limits);

    // ASSERT rather than EXPECT: if the child did not end cleanly, the summary is not checked.
    ASSERT_TRUE(outcome.clean()) << c.name << ": " << outcome.describe();
    // Converts the peak resident size from kilobytes to bytes, cast to size_t before the multiply.
    // It must stay under the same limit given to the child.
    EXPECT_LT(static_cast<std::size_t>(outcome.maxResidentKB) * 1024, limits.memoryBytes) << outcome.describe();
    EXPECT_TRUE(summary.engineEnded) << outcome.output;
    switch (c.expect) {
        case Expect::Anything: break;
        case Expect::Paints:
            EXPECT_TRUE(summary.opened);
            // Pattern paths count toward painting too, so a page whose only marks come from
            // pattern cells still passes.
            EXPECT_GT(summary.paths + summary.patternPaths + summary.texts + summary.images, 0u)
                << kx::test::formatSummary(summary);
            break;
        case Expect::DocumentError:
            EXPECT_FALSE(summary.engineSucceeded) << "a document with nothing to convert reported success";
            // Fails only when the engine ended successfully with no error message.
            EXPECT_FALSE(summary.engineError.empty() && summary.engineEnded && summary.engineSucceeded);
            break;
    }
    // A clean end of a damaged document is either converted pages or pages reported as failed.
    if (summary.engineSucceeded) {
        // A reported success must account for at least one page, either converted or failed.
        EXPECT_GT(summary.pagesConverted + summary.pagesFailed, 0);
    }
}

// allCases() runs once, when the suite is registered. Every case builder below runs only inside
// its own test.
INSTANTIATE_TEST_SUITE_P(Damage, HostileInput, testing::ValuesIn(allCases()), caseName);
