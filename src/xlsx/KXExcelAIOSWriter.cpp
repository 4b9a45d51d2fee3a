/*
 * Collects finished pages into one worksheet, each stacked below or set beside the pages before
 * it, and writes the whole part at the end. Stacked rows are renumbered and written at once to the
 * file at rowsPath_, while side-by-side rows are merged by row number in rows_. Columns and merged
 * ranges are shifted the same way and stay in memory. writeSheetXML splices the row file into
 * sheetData ahead of rows_ and then ends, releases and deletes it, so a second call no longer
 * holds the stacked rows.
 */
#include "xlsx/KXExcelAIOSWriter.h"

#include <algorithm>
#include <cstdio>

#include "ooxml/XMLFileWriter.h"
#include "xlsx/ExcelSheetXML_p.h"
#include "xlsx/KXExcelCell.h"
#include "xlsx/KXExcelPage.h"
#include "xlsx/KXExcelRow.h"
#include "xlsx/KXExcelStringItem.h"
#include "xlsx/KXExcelUtilities.h"

KXExcelAIOSWriter::KXExcelAIOSWriter(std::string rowsPath) : rowsPath_(std::move(rowsPath)) {}

KXExcelAIOSWriter::~KXExcelAIOSWriter() = default;

void KXExcelAIOSWriter::keepColumn(const KXExcelColumn& column, std::uint64_t shift, bool keepWider) {
    const std::uint64_t index = column.columnIndex() + shift;
    // Searching with lower_bound on the column number keeps columns_ in ascending order. When
    // keepWider is false, a new column is inserted before any column with the same number.
    auto at = std::lower_bound(columns_.begin(), columns_.end(), index,
                               [](const KXExcelColumn& c, std::uint64_t i) { return c.columnIndex() < i; });
    if (keepWider && at != columns_.end() && at->columnIndex() == index) {
        at->setWidth(std::max(at->frame().width(), column.frame().width()));
        return;
    }
    KXExcelColumn kept;
    kept.setColumnIndex(index);
    kept.setCustomWidth(column.customWidth());
    kept.setFrame(column.frame());
    columns_.insert(at, std::move(kept));
}

void KXExcelAIOSWriter::collectPageXMLToRow(KXExcelPage& page) {
    // The shift is taken before the page's rows raise highestRow_. With 40 rows collected, the
    // page's row 1 becomes row 41.
    const std::uint64_t shift = highestRow_;
    for (const KXExcelColumn& column : page.columns()) {
        keepColumn(column, 0, true);
        highestColumn_ = std::max(highestColumn_, column.columnIndex());
    }
    // The row file is opened on the first page that has rows. Once opening has failed, it is never
    // tried again.
    if (!page.sheetRows().empty() && !rowsWriter_ && !failed_) {
        rowsWriter_ = XMLFileWriter::initWithPath(rowsPath_);
        if (rowsWriter_) {
            rowsWriter_->setLineBreak("");
            rowsWriter_->setIndentation("");
        } else {
            failed_ = true;
        }
    }
    kx::detail::CellsPastTheSheet past;
    for (KXExcelRow& row : page.sheetRows()) {
        // The page's own rows are renumbered in place. Rows past kMaxRows still raise highestRow_
        // but are not written.
        row.setRowIndex(row.rowIndex() + shift);
        highestRow_ = std::max(highestRow_, row.rowIndex());
        for (const auto& cell : row.cells())
            if (cell->stringItem()) past.count(row.rowIndex(), cell->stringItem()->columnIndex());
        if (rowsWriter_ && row.rowIndex() <= KXExcelUtilities::kMaxRows) row.writeXML(*rowsWriter_);
    }
    past.note();
    if (rowsWriter_ && rowsWriter_->hasWriteError()) failed_ = true;
    // Merged ranges move by the same shift, and a range's last row can raise highestRow_ past the
    // last row that holds cells.
    for (KXMergedCell range : page.mergeCells()) {
        range.start().setR(range.start().r() + shift);
        range.end().setR(range.end().r() + shift);
        highestRow_ = std::max(highestRow_, range.end().r());
        mergeCells_.push_back(range);
    }
}

void KXExcelAIOSWriter::collectPageXMLToColumn(KXExcelPage& page) {
    // With columns 1 to 5 collected, the page's column 2 becomes column 7. Row numbers stay as
    // they are, so the page's row 3 joins the kept row 3.
    const std::uint64_t shift = highestColumn_;
    for (const KXExcelColumn& column : page.columns()) {
        highestColumn_ = std::max(highestColumn_, column.columnIndex() + shift);
        keepColumn(column, shift, false);
    }
    kx::detail::CellsPastTheSheet past;
    for (const KXExcelRow& row : page.sheetRows()) {
        for (const auto& cell : row.cells())
            if (cell->stringItem()) past.count(row.rowIndex(), cell->stringItem()->columnIndex() + shift);
        auto [it, added] = rows_.try_emplace(row.rowIndex());
        Row& kept = it->second;
        // The first page to bring a row number sets its height and custom flag; later pages can
        // only raise the height.
        kept.height = added ? row.frame().height() : std::max(kept.height, row.frame().height());
        if (added) kept.customHeight = row.customHeight();
        highestRow_ = std::max(highestRow_, row.rowIndex());
        for (const auto& cell : row.cells()) {
            const KXExcelStringItem& item = *cell->stringItem();
            kept.cells.push_back({item.columnIndex() + shift, cell->styleIndex(), cell->dataType(), cell->cellValue()});
        }
    }
    past.note();
    for (KXMergedCell range : page.mergeCells()) {
        range.start().setC(range.start().c() + shift);
        range.end().setC(range.end().c() + shift);
        highestColumn_ = std::max(highestColumn_, range.end().c());
        mergeCells_.push_back(range);
    }
}

bool KXExcelAIOSWriter::writeSheetXML(XMLFileWriter& w) {
    kx::detail::writeWorksheetStart(w, true);
    kx::detail::writeWorksheetColumns(w, columns_);
    w.writeStartElement("sheetData");
    // A failure while collecting already makes the result false, though the sheet is still written
    // in full.
    bool ok = !failed_;
    if (rowsWriter_) {
        // The row file is ended and released before it is opened for reading. It is then copied in
        // chunks of 1 MiB without parsing, since it holds rows already written as XML. It is
        // deleted whether or not the copy succeeded.
        rowsWriter_->writeEndDocument();
        ok = ok && !rowsWriter_->hasWriteError();
        rowsWriter_.reset();
        if (std::FILE* f = std::fopen(rowsPath_.c_str(), "rb")) {
            std::string chunk(1 << 20, '\0');
            size_t n = 0;
            while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0) w.writeRaw(std::string_view(chunk.data(), n));
            ok = ok && !std::ferror(f);
            std::fclose(f);
        } else {
            ok = false;
        }
        std::remove(rowsPath_.c_str());
    }
    // Kept rows follow the stacked ones in ascending row number. Rows and cells outside the
    // sheet's limits are skipped.
    for (const auto& [index, row] : rows_) {
        if (index < 1 || index > KXExcelUtilities::kMaxRows) continue;
        KXExcelRow::writeRowStart(w, index, row.height, row.customHeight);
        for (const Cell& c : row.cells)
            if (c.column >= 1 && c.column <= KXExcelUtilities::kMaxColumns)
                KXExcelCell::writeXML(w, index, c.column, c.styleIndex, c.dataType, c.cellValue);
        w.writeEndElement();
    }
    w.writeEndElement();
    kx::detail::writeWorksheetMergeCells(w, mergeCells_);
    kx::detail::writeWorksheetEnd(w, {});
    return ok;
}
