/*
 * Builds tab runs from a position and width, copies them, and writes them out as WordprocessingML,
 * either as a run holding an empty tab mark or as a left-aligned tab stop definition.
 */
#include "docx/model/KXDocxRunTab.h"

#include "docx/model/KXDocxUtilities.h"
#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/Format.h"
#include "platform/Numeric.h"

namespace {
constexpr std::string_view W = KXOpenXMLNameSpace::nameSpace_w();
}

std::shared_ptr<KXDocxRunTab> KXDocxRunTab::RunTapWithTabPostion(double tabPostion, double tabWidth) {
    auto tab = std::make_shared<KXDocxRunTab>();
    tab->setTabPostion(tabPostion);
    tab->setTabWidth(tabWidth);
    return tab;
}

std::shared_ptr<KXDocxRun> KXDocxRunTab::copy() const {
    return std::shared_ptr<KXDocxRunTab>(new KXDocxRunTab(*this));
}

void KXDocxRunTab::writeWithXMLWriter(XMLFileWriter& writer) {
    // The run properties come before the empty tab mark, and the two elements close in reverse
    // order.
    writer.writeStartElementWithNamespace(W, "r");
    KXDocxUtilities::WriteRProperty(rProperty(), writer);
    writer.writeStartElementWithNamespace(W, "tab");
    writer.writeEndElement();
    writer.writeEndElement();
}

void KXDocxRunTab::writeTabPropertyWithXMLWriter(XMLFileWriter& writer) const {
    writer.writeStartElementWithNamespace(W, "tab");
    writer.writeAttributeWithNamespace(W, "val", "left");
    // The position is multiplied by 20 and written with no decimals, so 36 gives pos 720; finiteOr
    // screens out a non-finite product.
    writer.writeAttributeWithNamespace(W, "pos", kx::formatFixed(kx::finiteOr(tabPostion_ * 20.0), 0));
    writer.writeEndElement();
}
