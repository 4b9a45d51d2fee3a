#pragma once
// A proof page of a book: its crop box 36 points inside its media box on every side (the bleed),
// lines of 9-point text down to 35 points above the foot of the page as cropped, and at the foot a
// row of decorative bars 51 points tall standing mostly in the bleed, their middles 3 points inside
// the crop box.

#include <string>
#include <vector>

#include "flowtext/FlowTextFixtures.h"
#include "platform/Format.h"
#include "support/PDFBuilder.h"

namespace kx::test {

// The row of bars, as its one show draws it.
inline const std::string kBarsInTheBleed(30, '|');

// The lines of the body, top to bottom.
inline std::vector<std::string> bleedPageLines() {
    std::vector<std::string> lines;
    for (double y = 810; y > 70; y -= 11) lines.push_back(kx::format("a line of the body down the page, number %zu", lines.size()));
    return lines;
}

inline std::string barsInTheBleedDocument() {
    std::vector<flowtest::Show> page;
    double y = 810;
    for (const std::string& line : bleedPageLines()) {
        page.push_back({"F1", 9, 72, y, 0, line});
        y -= 11;
    }
    // A glyph of Helvetica is taken to stand 718 / 925 of its size above the baseline and 207 / 925
    // below it: the bars from 13.6 to 64.6, their middle at 39.1, the crop box from 36.
    page.push_back({"F1", 51, 60, 25, 0, kBarsInTheBleed});
    return flowtest::textDocument({page}, "/MediaBox [0 0 684 864] /CropBox [36 36 648 828]");
}

// A book's proof page as a typesetter leaves it: a dedication of three lines high on the page and,
// at its foot, rows of bars of a font of ornaments (ZapfDingbats' ❚ ❘ ❙, which the word processor's
// faces lack, so a fallback face draws them, wider than the page sets them), each bar set apart
// from the next by character spacing, in type 12 wide and 39.6 tall, standing mostly below the crop
// box; one show draws the row from its second group on, the next goes back for the first group. The
// row reaches the page's right edge, and the page is filled to its foot.
inline std::string ornamentBarsInTheBleedDocument() {
    kx::test::PDFBuilder pdf;
    const int descriptor = pdf.add("<< /Type /FontDescriptor /FontName /ZapfDingbats /Flags 4 /FontBBox [-1 -143 981 820] "
                                   "/ItalicAngle 0 /Ascent 0 /Descent 0 /CapHeight 0 /StemV 90 >>");
    const int toUnicode = pdf.addStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                            "/CMapName /Bars def 1 begincodespacerange <00> <FF> endcodespacerange\n"
                                            "4 beginbfchar <01> <275A> <02> <2758> <03> <2759> <20> <0020> endbfchar\n"
                                            "endcmap CMapName currentdict /CMap defineresource pop end end\n");
    std::string widths = "415 138 277";
    for (int code = 4; code <= 32; ++code) widths += " 278";
    const int bars = pdf.add(kx::format("<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats /FirstChar 1 /LastChar 32 "
                                        "/Widths [%s] /FontDescriptor %d 0 R /ToUnicode %d 0 R >>",
                                        widths.c_str(), descriptor, toUnicode));
    const int text = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
    const std::string group = "\\001\\002\\003\\001\\002\\003\\001\\002\\003\\001";
    const std::string row = group + " " + group + "\\002\\003\\001\\002\\003\\001\\002\\002 " + group + group + " " +
                            group + "\\002\\003\\001\\002\\003 " + group + "\\002\\003\\001";
    std::string content = "BT /B 1 Tf 0.137 Tc 12 0 0 39.6 79.6 32.86 Tm (" + row + ") Tj -3.1171 0 Td (" + group.substr(0, 24) +
                          ") Tj ET\n";
    content += "BT /T 10.5 Tf 121.8 378.2 Td (To the reader, whose patience first drew me) Tj 0 -14.5 Td "
               "(to this cause, and for whom) Tj 0 -14.5 Td (it continues still.) Tj ET\n";
    pdf.addPage(content, kx::format("<< /Font << /B %d 0 R /T %d 0 R >> >>", bars, text),
                "/MediaBox [0 0 480 678] /CropBox [41.76 41.76 438.24 636.24]");
    return pdf.build();
}

}  // namespace kx::test
