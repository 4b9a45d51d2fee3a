#include "xlsx/KXExcelColumn.h"

#include <algorithm>
#include <cmath>

#include "ooxml/XMLFileWriter.h"
#include "platform/Format.h"
#include "xlsx/KXExcelCell.h"
#include "xlsx/KXExcelStringItem.h"

namespace {

constexpr double kPixelsPerPoint = 96.0 / 72.0;
constexpr double kMarginPixels = 5.0;
constexpr double kDigitPixels = 9.0;

}  // namespace

void KXExcelColumn::setColumnIndex(std::uint64_t columnIndex) {
    columnIndex_ = columnIndex;
    for (const auto& cell : cells_)
        if (cell->stringItem()) cell->stringItem()->setColumnIndex(columnIndex);
}

void KXExcelColumn::writeXML(XMLFileWriter& w) const {
    // A column's width counts characters of the widest digit of the workbook's default font (12-point
    // Arial Unicode MS: 9 pixels at 96 pixels an inch) after 5 pixels of margin. Taken as a third of a
    // point it came out two and a half times the page's width, and a page printed on four.
    double width = (frame_.width() * kPixelsPerPoint - kMarginPixels) / kDigitPixels;
    if (!std::isfinite(width) || width < 0) width = 0;
    const std::string index = std::to_string(columnIndex_);
    w.writeStartElement("col");
    w.writeAttribute("min", index);
    w.writeAttribute("max", index);
    w.writeAttribute("width", kx::formatFixed(std::clamp(width, 0.0, kMaxWidth), 2));
    w.writeAttribute("customWidth", customWidth_ ? "1" : "0");
    w.writeEndElement();
}
