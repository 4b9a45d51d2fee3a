/*
 * Writes the shared pieces of a worksheet part in the order the SpreadsheetML schema sets: start,
 * columns, merged ranges and end. The caller writes sheetData between the columns and the merged
 * ranges. Cells, columns and ranges past the sheet's limits are skipped or cut, and
 * CellsPastTheSheet counts the skipped cells so they can be reported.
 */
#include "xlsx/ExcelSheetXML_p.h"

#include <algorithm>

#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/Format.h"
#include "platform/LeftOut.h"
#include "xlsx/KXExcelUtilities.h"

namespace kx::detail {

void writeWorksheetStart(XMLFileWriter& w, bool tabSelected) {
    // With no line break and no indentation, the part is written without whitespace between its
    // elements.
    w.setLineBreak("");
    w.setIndentation("");
    w.setPrefix("r", KXOpenXMLNameSpace::nameSpace_r());
    w.writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    w.writeStartElement("worksheet");
    w.writeAttribute("xmlns", KXOpenXMLNameSpace::nameSpace_SpreadSheetml2006Main());
    w.writeStartElement("sheetViews");
    w.writeStartElement("sheetView");
    if (tabSelected) w.writeAttribute("tabSelected", "1");
    w.writeAttribute("workbookViewId", "0");
    w.writeStartElement("selection");
    w.writeAttribute("activeCell", "A1");
    w.writeAttribute("sqref", "A1");
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    // The worksheet element is left open for the elements written after this.
    w.writeStartElement("sheetFormatPr");
    w.writeAttribute("defaultRowHeight", "18.000000");
    w.writeAttribute("defaultColWidth", "15.000000");
    w.writeEndElement();
}

void writeWorksheetColumns(XMLFileWriter& w, const std::vector<KXExcelColumn>& columns) {
    bool any = false;
    for (const KXExcelColumn& c : columns) {
        // Columns outside 1 to kMaxColumns are dropped. "cols" opens only at the first column
        // kept, so when none is kept nothing is written.
        if (c.columnIndex() < 1 || c.columnIndex() > KXExcelUtilities::kMaxColumns) continue;
        if (!any) w.writeStartElement("cols");
        any = true;
        c.writeXML(w);
    }
    if (any) w.writeEndElement();
}

void writeWorksheetMergeCells(XMLFileWriter& w, const std::vector<KXMergedCell>& ranges) {
    bool any = false;
    for (const KXMergedCell& range : ranges) {
        KXMergedCell cut = range;
        // A range that starts past the limits is dropped, and one that reaches past them is cut at
        // the last row or column. A range cut down to one cell, or one that is a single cell from
        // the start, is dropped too.
        if (cut.start().r() > KXExcelUtilities::kMaxRows || cut.start().c() > KXExcelUtilities::kMaxColumns) continue;
        cut.end().setR(std::min(cut.end().r(), KXExcelUtilities::kMaxRows));
        cut.end().setC(std::min(cut.end().c(), KXExcelUtilities::kMaxColumns));
        if (cut.start() == cut.end()) continue;
        if (!any) w.writeStartElement("mergeCells");
        any = true;
        w.writeStartElement("mergeCell");
        w.writeAttribute("ref", cut.mergerCellInfo());
        w.writeEndElement();
    }
    if (any) w.writeEndElement();
}

void writeWorksheetEnd(XMLFileWriter& w, const KXExcelPageMargin& m) {
    w.writeStartElement("pageMargins");
    w.writeAttribute("left", kx::formatFixed(m.left, 0));
    w.writeAttribute("right", kx::formatFixed(m.right, 0));
    w.writeAttribute("top", kx::formatFixed(m.top, 0));
    w.writeAttribute("bottom", kx::formatFixed(m.bottom, 0));
    w.writeAttribute("header", kx::formatFixed(m.header, 0));
    w.writeAttribute("footer", kx::formatFixed(m.footer, 0));
    w.writeEndElement();
    w.writeEndDocument();
}

void CellsPastTheSheet::count(std::uint64_t row, std::uint64_t column) {
    // A cell out of range in both its row and its column counts once, as a row. Row 0 counts as
    // past too.
    if (row < 1 || row > KXExcelUtilities::kMaxRows)
        ++pastRows_;
    else if (column < 1 || column > KXExcelUtilities::kMaxColumns)
        ++pastColumns_;
}

void CellsPastTheSheet::note() const {
    // Only nonzero counts are reported, each with the limit it passed.
    if (pastRows_ > 0)
        LeftOut::note("cells past the " + std::to_string(KXExcelUtilities::kMaxRows) + " rows of a sheet", pastRows_);
    if (pastColumns_ > 0)
        LeftOut::note("cells past the " + std::to_string(KXExcelUtilities::kMaxColumns) + " columns of a sheet",
                      pastColumns_);
}

}  // namespace kx::detail
