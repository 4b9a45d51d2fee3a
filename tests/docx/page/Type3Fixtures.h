#pragma once
// A statement page set in a Type 3 font the way some generators write one: the glyphs are coded in
// the order they are first used, a ToUnicode map gives their text, the word space is a glyph of
// its own mapped to U+0020, and the font matrix [0.001 0 0 -0.001 0 0] mirrors the glyphs its
// procedures draw, under text matrices that mirror them back: a viewer shows every glyph upright.
// Other generators draw the glyphs in a glyph space of their own, which a font matrix of another
// scale takes to text space; composition systems draw them as bitmaps, a glyph-space unit to a
// pixel, some of them y-down under a font matrix that mirrors them upright.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/Format.h"
#include "support/PDFBuilder.h"

namespace kx::test {

struct Type3Line {
    std::string text;
    // Words are set apart by the blank glyph, or only by moving the text position (a TJ number).
    bool blankGlyph = true;
};

// The glyph space: the scale of the font matrix, and how many of its units an em of glyphs spans.
// The font size makes up for an em that is not one text space unit, so that the glyphs always
// stand at 10 points.
struct Type3GlyphSpace {
    double matrixScale = 0.001;
    double unitsPerEm = 1000;
};

// The advance of a glyph in thousandths of the font size: the widths of a common sans-serif face
// (other characters 556).
inline int type3Advance(char c) {
    static const int lower[26] = {556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833,
                                  556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500};
    static const int upper[26] = {667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833,
                                  722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611};
    if (c == ' ') return 278;
    if (c >= 'a' && c <= 'z') return lower[c - 'a'];
    if (c >= 'A' && c <= 'Z') return upper[c - 'A'];
    return 556;
}

// A Type 3 font's glyphs as they are added: a procedure named /g<code> for each, its /Differences
// name, its width and the text the ToUnicode map gives its code.
struct Type3Glyphs {
    std::string procs, differences, widths, unicode;
    size_t count = 0;

    void add(PDFBuilder& pdf, int code, char c, const std::string& width, const std::string& procedure) {
        procs += kx::format("/g%d %d 0 R ", code, pdf.addStream("", procedure));
        differences += kx::format("/g%d ", code);
        widths += width + " ";
        unicode += kx::format("<%02X> <%04X>\n", code, static_cast<unsigned char>(c));
        ++count;
    }
    std::string toUnicode() const {
        return kx::format(
            "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T3Text def "
            "1 begincodespacerange <00> <FF> endcodespacerange\n%zu beginbfchar\n%sendbfchar\n"
            "endcmap CMapName currentdict /CMap defineresource pop end end",
            count, unicode.c_str());
    }
};

// The lines at 10 points from (72, 740) down, `leading` apart.
inline std::string type3StatementPDF(const std::vector<Type3Line>& lines, double leading = 14,
                                     Type3GlyphSpace space = {}) {
    // Glyph units of the 1000-unit design below in this glyph space.
    const double unit = space.unitsPerEm / 1000;
    auto units = [&](double v) { return kx::format("%g", v * unit); };
    std::map<char, int> code;
    std::string order;
    for (const auto& line : lines)
        for (char c : line.text + " ")
            if (!code.count(c)) {
                order += c;
                code[c] = static_cast<int>(order.size());
            }
    PDFBuilder pdf;
    Type3Glyphs glyphs;
    for (char c : order) {
        const int w = type3Advance(c);
        // A box from the baseline up, as wide as the glyph less a margin; the blank draws nothing.
        const std::string body = c == ' '
                                     ? units(w) + " 0 0 0 0 0 d1"
                                     : units(w) + " 0 " + units(50) + " 0 " + units(w - 50) + " " + units(700) +
                                           " d1 " + units(50) + " 0 " + units(w - 100) + " " + units(700) + " re f";
        glyphs.add(pdf, code[c], c, units(w), body);
    }
    const int font = pdf.add(kx::format(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 %s %s] /FontMatrix [%g 0 0 %g 0 0] "
        "/CharProcs << %s>> /Encoding << /Type /Encoding /Differences [1 %s] >> /FirstChar 1 /LastChar %zu "
        "/Widths [%s] /ToUnicode %d 0 R /Resources << >> >>",
        units(600).c_str(), units(700).c_str(), space.matrixScale, -space.matrixScale, glyphs.procs.c_str(),
        glyphs.differences.c_str(), order.size(), glyphs.widths.c_str(), pdf.addStream("", glyphs.toUnicode())));

    auto encoded = [&](const std::string& s) {
        std::string out;
        for (char c : s) out += kx::format("\\%03o", code[c]);
        return out;
    };
    const double em = space.matrixScale * space.unitsPerEm;  // in text space
    std::string content = kx::format("BT /T3 %g Tf\n", 1 / em);
    double y = 740;
    for (const auto& line : lines) {
        std::string shown;
        if (line.blankGlyph) {
            shown = "(" + encoded(line.text) + ")";
        } else {
            for (size_t at = 0; at <= line.text.size();) {
                size_t end = line.text.find(' ', at);
                if (end == std::string::npos) end = line.text.size();
                // The blank's advance, in thousandths of a text space unit: of an em.
                shown += "(" + encoded(line.text.substr(at, end - at)) + ") " + kx::format("%g ", -278 * em);
                at = end + 1;
            }
        }
        content += kx::format("10 0 0 -10 72 %.2f Tm [%s] TJ\n", y, shown.c_str());
        y -= leading;
    }
    content += "ET";
    pdf.addPage(content, kx::format("<< /Font << /T3 %d 0 R >> >>", font));
    return pdf.build();
}

// A statement page as a composition system writes it: a Type 3 font of bitmaps whose glyph space
// has a unit to a pixel at 300 dpi (/FontMatrix [.0042 0 0 .0042 0 0]), an em of 41 units, shown at
// 58 points so that its letters stand at 10. Each glyph procedure declares its box with d1, from
// the descender (9 units) to the x-height (22) or the ascender (30), and fills it with an image
// mask; the font's own box says nothing of them: it is empty ([0 0 0 0]), absent, or one of another
// em. The word space is code 0x40, 15 units wide and mapped to U+0020 by the ToUnicode map; the
// letters take the codes from 0x41 on in the order they are first used. Mirrored, the font matrix
// mirrors the glyphs: drawn y-up, text matrices mirror them back; drawn y-down, the mirror stands
// them upright under upright text matrices. A viewer shows them upright in every case.
struct Type3Bitmaps {
    std::string fontBBox = "/FontBBox [0 0 0 0]";  // the entry, "" for none
    bool mirrored = false;
    bool drawnDown = false;  // with `mirrored`: the procedures draw the glyphs y-down
    // Shown in Helvetica at 10 points at the start of every line, on its baseline, a blank before
    // the Type 3 text ("" for none).
    const char* lead = "";
};

// The lines from (72, 720) down, 14 points apart. A tab parts the columns of a line: each column is
// shown on its own, 12 points after the end of the one before it, with no blank between them.
inline std::string type3BitmapStatementPDF(const std::vector<std::string>& lines, const Type3Bitmaps& font = {}) {
    const int em = 41, blank = 0x40;
    std::map<char, int> code{{' ', blank}};
    std::string order = " ";
    for (const auto& line : lines)
        for (char c : line)
            if (c != '\t' && !code.count(c)) {
                code[c] = blank + static_cast<int>(order.size());
                order += c;
            }
    PDFBuilder pdf;
    const int y = font.mirrored && font.drawnDown ? -1 : 1;       // glyph-space y of "up"
    const int textY = font.mirrored && !font.drawnDown ? -1 : 1;  // the text matrices' y
    Type3Glyphs glyphs;
    std::map<char, int> advance;
    for (char c : order) {
        const int w = advance[c] = c == ' ' ? 15 : std::max(1, type3Advance(c) * em / 1000);
        const std::string lower = "acemnorsuvwxz", below = "gjpqy";
        const int top = lower.find(c) != std::string::npos || below.find(c) != std::string::npos ? 22 : 30;
        const int bottom = below.find(c) != std::string::npos ? -9 : 0;
        // llx lly urx ury of the box, y-up or y-down; the mask fills it.
        const int low = std::min(y * bottom, y * top), high = std::max(y * bottom, y * top);
        const std::string body =
            c == ' ' ? kx::format("%d 0 0 0 0 0 d1", w)
                     : kx::format("%d 0 0 %d %d %d d1 q %d 0 0 %d 0 %d cm "
                                  "BI /IM true /W 8 /H 8 /BPC 1 /F /AHx ID 00817E7E7E7E8100> EI Q",
                                  w, low, w, high, w, y * (top - bottom), y * bottom);
        glyphs.add(pdf, code[c], c, std::to_string(w), body);
    }
    const int f = pdf.add(kx::format(
        "<< /Type /Font /Subtype /Type3 %s /FontMatrix [.0042 0 0 %s.0042 0 0] /CharProcs << %s>> "
        "/Encoding << /Type /Encoding /Differences [%d %s] >> /FirstChar %d /LastChar %zu /Widths [%s] "
        "/ToUnicode %d 0 R /Resources << >> >>",
        font.fontBBox.c_str(), font.mirrored ? "-" : "", glyphs.procs.c_str(), blank, glyphs.differences.c_str(),
        blank, blank + order.size() - 1, glyphs.widths.c_str(), pdf.addStream("", glyphs.toUnicode())));
    std::string content = "BT /F0 58 Tf\n";
    double at = 720;
    for (const auto& line : lines) {
        double x = 72;
        if (const std::string lead = font.lead; !lead.empty()) {
            content += kx::format("/F1 10 Tf 1 0 0 1 %g %g Tm (%s ) Tj /F0 58 Tf\n", x, at, lead.c_str());
            for (char c : lead + " ") x += type3Advance(c) * 0.01;
        }
        for (size_t start = 0; start <= line.size();) {
            const size_t end = std::min(line.find('\t', start), line.size());
            std::string shown;
            int units = 0;
            for (char c : line.substr(start, end - start)) {
                shown += kx::format("\\%03o", code[c]);
                units += advance[c];
            }
            content += kx::format("1 0 0 %d %g %g Tm (%s) Tj\n", textY, x, at, shown.c_str());
            x += units * .0042 * 58 + 12;
            start = end + 1;
        }
        at -= 14;
    }
    content += "ET";
    const int helvetica = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.addPage(content, kx::format("<< /Font << /F0 %d 0 R /F1 %d 0 R >> >>", f, helvetica));
    return pdf.build();
}

}  // namespace kx::test
