/*
 * Builds small PDFs in memory with PDFBuilder whose pages push a reader to its limits: chains of
 * nested forms, soft masks and transparency groups, a pattern that paints with itself, page trees
 * that are very deep or whose parents loop, many Coons patches, many deflated content parts, and a
 * JBIG2 stream declaring a page of a given side. Every page also carries the same marker, the text
 * kCraftedMarkerText and a blue square, so a test can see that the rest of the page was still
 * drawn. Most builders add their objects bottom-up, so each object can refer to ones already
 * numbered, and finish through pageWith; the page-tree builders reserve numbers first and call
 * buildWithRoot with a catalog of their own.
 */
#include "support/CraftedPages.h"

#include <vector>

#include "support/PDFBuilder.h"

namespace kx::test {

namespace {

// An indirect reference to object `number`, always of generation 0.
std::string ref(int number) { return std::to_string(number) + " 0 R"; }

// The marker's content and the resources it draws with.
const std::string kMarkerContent = std::string("BT /MarkerFont 14 Tf 72 720 Td (") + kCraftedMarkerText +
                                   ") Tj ET 0 0 1 rg 400 100 100 100 re f\n";
const std::string kMarkerFont = "/MarkerFont << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// One page: the crafted content in a state of its own, then the marker; `resources` holds the
// crafted part's entries (all but /Font, which gets the marker's font and `fonts`).
std::string pageWith(PDFBuilder& b, const std::string& crafted, const std::string& resources,
                     const std::string& fonts = "") {
    // The crafted part runs between q and Q, so the marker after it is drawn in the page's initial
    // graphics state; the /Font dictionary merges the marker's font with `fonts`.
    b.addPage("q\n" + crafted + "\nQ\n" + kMarkerContent, "<< " + resources + " /Font << " + kMarkerFont + " " + fonts + " >> >>");
    // Builds the whole file, so this must be called after every other object has been added to
    // `b`.
    return b.build();
}

// A form over the page with its content and resources, and more dictionary entries.
int addForm(PDFBuilder& b, const std::string& content, const std::string& resources, const std::string& extra = "") {
    // Returns the new stream's object number; the form's box covers the whole letter-sized page.
    return b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << " + resources + " >> " + extra,
                       content);
}

// A 200-point green square at (100, 300), drawn by the deepest form of each chain.
const std::string kInnermostPaint = "0 0.5 0 rg 100 300 200 200 re f";

// Forms each drawing the next, `depth` deep: each runs `before` and then the next, with
// `resources` besides its /XObject and `extra` entries.
std::string chainOfForms(int depth, const std::string& before, const std::string& resources,
                         const std::string& extra) {
    PDFBuilder b;
    // Objects are added from the innermost up, so each form can name the one below it, which is
    // already numbered.
    int below = addForm(b, kInnermostPaint, resources, extra);
    // The loop adds depth - 1 more forms, so the chain holds `depth` forms. Depth 3: form 1
    // paints, form 2 draws form 1, form 3 draws form 2, and the page draws form 3.
    for (int level = 1; level < depth; ++level)
        below = addForm(b, "q " + before + " /N Do Q", resources + " /XObject << /N " + ref(below) + " >>", extra);
    return pageWith(b, before + " /N Do", resources + " /XObject << /N " + ref(below) + " >>");
}

}  // namespace

std::string nestedFormsWithSoftMasks(int depth) {
    PDFBuilder b;
    // A transparency group in DeviceGray that fills the page with white. Used as a luminosity
    // mask, white lets everything through, so the masks change nothing visible.
    const int group = addForm(b, "1 g 0 0 612 792 re f", "", "/Group << /S /Transparency /CS /DeviceGray >>");
    const int state = b.add("<< /SMask << /Type /Mask /S /Luminosity /G " + ref(group) + " >> >>");
    const std::string masks = "/ExtGState << /M " + ref(state) + " >>";
    // Every level has the same state /M in its resources and sets it before drawing the next form,
    // so a soft mask is in force at each depth.
    int below = addForm(b, kInnermostPaint, masks);
    for (int level = 1; level < depth; ++level)
        below = addForm(b, "q /M gs /N Do Q", masks + " /XObject << /N " + ref(below) + " >>");
    return pageWith(b, "/M gs /N Do", masks + " /XObject << /N " + ref(below) + " >>");
}

std::string nestedTranslucentGroups(int depth) {
    PDFBuilder b;
    // Fill and stroke opacity of 0.9, set again before each nested group is drawn.
    const int state = b.add("<< /ca 0.9 /CA 0.9 >>");
    const std::string translucent = "/ExtGState << /A " + ref(state) + " >>";
    const std::string group = "/Group << /S /Transparency >>";
    int below = addForm(b, kInnermostPaint, translucent, group);
    for (int level = 1; level < depth; ++level)
        below = addForm(b, "q /A gs /N Do Q", translucent + " /XObject << /N " + ref(below) + " >>", group);
    return pageWith(b, "/A gs /N Do", translucent + " /XObject << /N " + ref(below) + " >>");
}

std::string nestedForms(int depth) { return chainOfForms(depth, "", "", ""); }

// Unlike nestedFormsWithSoftMasks, the depth is in the masks themselves: each mask's group sets
// the mask below it, so working out the page's one mask needs all `depth` of them.
std::string softMaskChain(int depth) {
    PDFBuilder b;
    const std::string group = "/Group << /S /Transparency /CS /DeviceGray >>";
    // From the deepest mask up: each group sets the next state's mask, then paints white.
    int state = b.add("<< /SMask << /Type /Mask /S /Luminosity /G " +
                      ref(addForm(b, "1 g 0 0 612 792 re f", "", group)) + " >> >>");
    for (int level = 1; level < depth; ++level) {
        const int form = addForm(b, "/G gs 1 g 0 0 612 792 re f", "/ExtGState << /G " + ref(state) + " >>", group);
        state = b.add("<< /SMask << /Type /Mask /S /Luminosity /G " + ref(form) + " >> >>");
    }
    return pageWith(b, "/G gs " + kInnermostPaint, "/ExtGState << /G " + ref(state) + " >>");
}

std::string patternCellPaintsWithItself() {
    PDFBuilder b;
    // The number is reserved first so the pattern's own resources can name it before its object is
    // written.
    const int pattern = b.reserve();
    // The cell's text is painted with /P, which is this same pattern.
    const std::string cell = "BT /Pattern cs /P scn /CellFont 12 Tf 1 4 Td (Ab) Tj ET";
    // Written as a raw object, with /Length taken from the cell's size, because the dictionary has
    // to name its own number.
    b.set(pattern, "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
                   "/Resources << /Pattern << /P " + ref(pattern) +
                       " >> /Font << /CellFont << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /Length " +
                       std::to_string(cell.size()) + " >>\nstream\n" + cell + "\nendstream");
    return pageWith(b, "/Pattern cs /P scn 100 300 200 200 re f", "/Pattern << /P " + ref(pattern) + " >>");
}

std::string pageDeepInItsTree(int depth) {
    PDFBuilder b;
    std::vector<int> nodes;
    // All tree nodes are reserved first, so each can name both its parent and its only kid.
    // nodes[0] is the root and nodes.back() is the page's parent.
    for (int i = 0; i < depth; ++i) nodes.push_back(b.reserve());
    const int content = b.addStream("", kMarkerContent);
    const int page = b.add("<< /Type /Page /Parent " + ref(nodes.back()) + " /MediaBox [0 0 612 792] /Contents " +
                           ref(content) + " /Resources << /Font << " + kMarkerFont + " >> >> >>");
    for (int i = 0; i < depth; ++i) {
        const std::string parent = i > 0 ? " /Parent " + ref(nodes[static_cast<size_t>(i) - 1]) : "";
        const int kid = i + 1 < depth ? nodes[static_cast<size_t>(i) + 1] : page;
        b.set(nodes[static_cast<size_t>(i)], "<< /Type /Pages" + parent + " /Kids [" + ref(kid) + "] /Count 1 >>");
    }
    return b.buildWithRoot(b.add("<< /Type /Catalog /Pages " + ref(nodes.front()) + " >>"));
}

std::string pageWhoseParentsRunInACycle() {
    PDFBuilder b;
    // root → upper → lower → page, but upper and lower name each other as /Parent, so following
    // parents up from the page loops between them and never reaches the root.
    const int root = b.reserve(), upper = b.reserve(), lower = b.reserve();
    const int content = b.addStream("", kMarkerContent);
    const int page = b.add("<< /Type /Page /Parent " + ref(lower) + " /MediaBox [0 0 612 792] /Contents " +
                           ref(content) + " /Resources << /Font << " + kMarkerFont + " >> >> >>");
    b.set(root, "<< /Type /Pages /Kids [" + ref(upper) + "] /Count 1 >>");
    b.set(upper, "<< /Type /Pages /Parent " + ref(lower) + " /Kids [" + ref(lower) + "] /Count 1 >>");
    b.set(lower, "<< /Type /Pages /Parent " + ref(upper) + " /Kids [" + ref(page) + "] /Count 1 >>");
    return b.buildWithRoot(b.add("<< /Type /Catalog /Pages " + ref(root) + " >>"));
}

std::string coonsPatchesOverThePage(int patches) {
    // The twelve points of a patch round the page's edge, in 16 bits over the page, and its four
    // corner colours; a flag of 0 before each (a patch of its own).
    const int points[12][2] = {{0, 0},         {0, 21845},     {0, 43690},     {0, 65535},
                               {21845, 65535}, {43690, 65535}, {65535, 65535}, {65535, 43690},
                               {65535, 21845}, {65535, 0},     {43690, 0},     {21845, 0}};
    // The flag byte, 0, which starts each patch afresh.
    std::string patch(1, '\0');
    for (const auto& p : points)
        for (int v : p) patch += {static_cast<char>(v >> 8), static_cast<char>(v & 0xff)};
    // Four corner colours of three bytes each. The length is given because the literal holds zero
    // bytes, at which a plain C string would end. One patch is 1 + 24 + 12 = 37 bytes.
    patch += std::string("\xff\0\0\0\xff\0\0\0\xff\xff\xff\0", 12);
    std::string data;
    data.reserve(patch.size() * static_cast<size_t>(patches));
    for (int i = 0; i < patches; ++i) data += patch;
    PDFBuilder b;
    const int shading = b.addFlateStream("/ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 "
                                         "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 612 0 792 0 1 0 1 0 1]",
                                         data);
    return pageWith(b, "/Sh sh", "/Shading << /Sh " + ref(shading) + " >>");
}

std::string manyPartsOfDeflatedBlanks(int parts, size_t blankBytes) {
    PDFBuilder b;
    const int pages = b.reserve();
    // The marker is listed first in /Contents, so it is drawn before any of the blank parts.
    const int marker = b.addStream("", kMarkerContent);
    // One deflated run of blanks, written as a stream object of its own for each part.
    const std::string blanks = deflate(std::string(blankBytes, ' '));
    std::string contents = ref(marker);
    for (int i = 0; i < parts; ++i)
        contents += " " + ref(b.add("<< /Filter /FlateDecode /Length " + std::to_string(blanks.size()) + " >>\nstream\n" +
                                    blanks + "\nendstream"));
    const int page = b.add("<< /Type /Page /Parent " + ref(pages) + " /MediaBox [0 0 612 792] /Contents [" + contents +
                           "] /Resources << /Font << " + kMarkerFont + " >> >> >>");
    b.set(pages, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1 >>");
    return b.buildWithRoot(b.add("<< /Type /Catalog /Pages " + ref(pages) + " >>"));
}

std::string contentOfAHugeJBIG2Page(std::uint32_t side) {
    const auto bigEndian = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // Segment headers: number, type, no segments referred to, page 1, data length.
    std::string data = bigEndian(0) + '\x30' + '\0' + '\x01' + bigEndian(19);
    // The page is declared `side` wide and `side` high.
    data += bigEndian(side) + bigEndian(side) + bigEndian(0) + bigEndian(0) + std::string(3, '\0');
    // A second segment, numbered 1, with no data.
    data += bigEndian(1) + '\x31' + '\0' + '\x01' + bigEndian(0);
    PDFBuilder b;
    const int pages = b.reserve();
    const int marker = b.addStream("", kMarkerContent);
    const int bomb = b.addStream("/Filter /JBIG2Decode", data);
    // The JBIG2 stream is placed among the page's content streams, after the marker.
    const int page = b.add("<< /Type /Page /Parent " + ref(pages) + " /MediaBox [0 0 612 792] /Contents [" +
                           ref(marker) + " " + ref(bomb) + "] /Resources << /Font << " + kMarkerFont + " >> >> >>");
    b.set(pages, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1 >>");
    return b.buildWithRoot(b.add("<< /Type /Catalog /Pages " + ref(pages) + " >>"));
}

}  // namespace kx::test
