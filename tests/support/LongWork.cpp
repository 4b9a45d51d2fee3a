/*
 * Writes one Pages node whose every page has a contents array naming the same single Flate stream
 * `parts` times. Only one compressed copy of the blanks is stored, so the file stays small however
 * large parts x blankBytes grows.
 */
#include "support/LongWork.h"

#include "support/PDFBuilder.h"

namespace kx::test {

std::string pagesOfDeflatedBlanks(int pages, int parts, std::size_t blankBytes) {
    PDFBuilder b;
    // The node number is taken first, so each page can name it as /Parent before the node's body,
    // which needs the kids, is written.
    const int node = b.reserve();
    const int blanks = b.addFlateStream("", std::string(blankBytes, ' '));
    std::string contents;
    for (int i = 0; i < parts; ++i) contents += std::to_string(blanks) + " 0 R ";
    std::string kids;
    for (int i = 0; i < pages; ++i)
        kids += std::to_string(b.add("<< /Type /Page /Parent " + std::to_string(node) +
                                     " 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents [" + contents + "] >>")) +
                " 0 R ";
    b.set(node, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    return b.buildWithRoot(b.add("<< /Type /Catalog /Pages " + std::to_string(node) + " 0 R >>"));
}

}  // namespace kx::test
