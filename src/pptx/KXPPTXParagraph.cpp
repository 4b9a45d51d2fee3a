#include "pptx/KXPPTXParagraph.h"

#include <algorithm>
#include <cmath>

#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/Bidi.h"
#include "pptx/KXPPTXUnits_p.h"
#include "pptx/KXPPTXUtilities.h"

namespace {
constexpr std::string_view A = KXOpenXMLNameSpace::nameSpace_a();
}  // namespace

KXPPTXParagraph::KXPPTXParagraph() : pProperty_(KXPPTXUtilities::defaultPProperty()) {}

double KXPPTXParagraph::textWidth() const {
    double sum = 0;
    for (const auto& run : runArray_) sum += run->textWidth;
    return sum;
}

bool KXPPTXParagraph::writeParagraphWithXMLWriter(XMLFileWriter& w, double boxReach) const {
    if (runArray_.empty()) return false;
    const KXPPTX_PPr& p = pProperty_;
    // A paragraph mainly in a right-to-left script (Hebrew, Arabic, ...) is read right to left: its
    // brackets and the signs at its ends stand where it is read from. It starts at the right: its
    // margin at the start (marL) is the room between its right end and the box's, the one at its
    // end (marR) the room at its left.
    kx::LetterDirections letters;
    for (const auto& run : runArray_) letters.count(run->text);
    const bool rightToLeft = letters.mainlyRightToLeft();
    double start = p.marL, end = 0;
    if (rightToLeft && p.marL != 0) {
        start = std::max(0.0, std::floor(boxReach - p.marL - textWidth()));
        end = p.marL;
    }
    w.writeStartElementWithNamespace(A, "p");
    w.writeStartElementWithNamespace(A, "pPr");
    if (start != 0) w.writeAttribute("marL", kx::detail::textMargin(start));
    if (end != 0) w.writeAttribute("marR", kx::detail::textMargin(end));
    if (rightToLeft) w.writeAttribute("rtl", "1");
    w.writeStartElementWithNamespace(A, "lnSpc");
    w.writeStartElementWithNamespace(A, "spcPts");
    w.writeAttribute("val", kx::detail::spacingPoints(p.lnSpc));
    w.writeEndElement();
    w.writeEndElement();
    if (p.tabList.pos > 0) {
        w.writeStartElementWithNamespace(A, "tabLst");
        w.writeStartElementWithNamespace(A, "tab");
        w.writeAttribute("pos", kx::detail::emu32(p.tabList.pos));
        w.writeAttribute("algn", p.tabList.algn);
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();  // pPr
    for (const auto& run : runArray_) run->writeRunWithXMLWriter(w);
    w.writeEndElement();  // p
    return true;
}
