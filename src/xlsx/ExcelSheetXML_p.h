#pragma once
// The parts of a worksheet that every sheet writes the same way: the fixed views and format, the
// columns, the merged ranges and the page margins; and the count of the cells a sheet cannot hold.

#include <cstdint>
#include <vector>

#include "xlsx/KXExcelColumn.h"
#include "xlsx/KXExcelPageMargin.h"
#include "xlsx/KXMergedCell.h"

class XMLFileWriter;

namespace kx::detail {

// The declaration, "worksheet" and its views (the first sheet of a workbook tab-selected) and
// default sizes.
void writeWorksheetStart(XMLFileWriter& w, bool tabSelected);
// "cols" when there are columns (the sheet's column limit holds).
void writeWorksheetColumns(XMLFileWriter& w, const std::vector<KXExcelColumn>& columns);
// "mergeCells" when there are ranges, each cut to the sheet's limits.
void writeWorksheetMergeCells(XMLFileWriter& w, const std::vector<KXMergedCell>& ranges);
// "pageMargins", and the end of the part.
void writeWorksheetEnd(XMLFileWriter& w, const KXExcelPageMargin& margins);

// The cells that a worksheet cannot hold, in rows past its last row or in columns past its last
// column: they are not written, and the page they come from is not converted in full, which
// note() says for the page being converted (kx::LeftOut).
class CellsPastTheSheet {
public:
    // One cell, at its place in the sheet.
    void count(std::uint64_t row, std::uint64_t column);
    void note() const;

private:
    std::uint64_t pastRows_ = 0;
    std::uint64_t pastColumns_ = 0;
};

}  // namespace kx::detail
