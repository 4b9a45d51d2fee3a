/*
 * A table row is a rectangle over four grid points that holds its cells and writes them as a w:tr
 * element. createXMLProperty reads the cells' borders and text, so it needs the cells in
 * tableCellArray_ with their tcBorders set. writeWithXMLWriter then writes the adjusted property,
 * then each cell. writtenContentHeight, defaultParagraph and sampleDisplayTableCell look across
 * the row's cells.
 */
#include "docx/page/layout/KXDocxTableRow.h"

#include <algorithm>

#include "docx/model/KXDocxUtilities.h"
#include "docx/page/layout/KXDocxPageSection.h"
#include "docx/page/layout/KXDocxTableCellGroup.h"
#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/Format.h"

namespace {

constexpr std::string_view W = KXOpenXMLNameSpace::nameSpace_w();
// An at-least row is never written shorter than this.
constexpr double kLeastAtLeastHeight = 5;

// Only a border with val 2 or more can replace the row's top or bottom.
bool drawn(const KXDocx_Border& b) { return b.val >= 2; }

}  // namespace

KXDocxTableRow::KXDocxTableRow(std::shared_ptr<KXDocxTablePoint> topLeft, std::shared_ptr<KXDocxTablePoint> topRight,
                               std::shared_ptr<KXDocxTablePoint> bottomLeft,
                               std::shared_ptr<KXDocxTablePoint> bottomRight)
    : KXDocxTableRect(std::move(topLeft), std::move(topRight), std::move(bottomLeft), std::move(bottomRight)),
      trProperty_(KXDocxUtilities::defaultTrProperty()) {}

std::string KXDocxTableRow::description() const {
    const kx::Rect& b = bounds();
    return kx::format("<KXDocxTableRow: %p:[rowIndex:%lld][bounds:[%f, %f, %f, %f]]>", static_cast<const void*>(this),
                      static_cast<long long>(rowIndex_), b.origin.x, b.origin.y, b.size.width, b.size.height);
}

// The row's borders are taken from its cells. The height and its rule follow from whether the
// row's text fits inside the rules.
void KXDocxTableRow::createXMLProperty() {
    if (!tableCellArray_.empty()) {
        // Top and bottom start as the first cell's and take a later cell's drawn border only if
        // its size is strictly larger. Example: top sizes 0.5, 1.5 and 1.0 give 1.5.
        const KXDocx_Borders& first = tableCellArray_.front()->tcProperty().tcBorders;
        trProperty_.top = first.top;
        trProperty_.bottom = first.bottom;
        trProperty_.left = first.left;
        trProperty_.right = first.right;
        for (size_t i = 1; i < tableCellArray_.size(); ++i) {
            const KXDocx_Borders& b = tableCellArray_[i]->tcProperty().tcBorders;
            if (drawn(b.top) && b.top.sz > trProperty_.top.sz) trProperty_.top = b.top;
            if (drawn(b.bottom) && b.bottom.sz > trProperty_.bottom.sz) trProperty_.bottom = b.bottom;
        }
        // The sides come from the outer cells: the first cell's left and the last cell's right.
        trProperty_.left = first.left;
        trProperty_.right = tableCellArray_.back()->tcProperty().tcBorders.right;
    }
    const kx::Rect& b = bounds();
    trProperty_.trHeight.val = static_cast<float>(b.height());
    const double top = KXDocxBorderDisplayWidth(trProperty_.top);
    const double bottom = KXDocxBorderDisplayWidth(trProperty_.bottom);
    kx::Rect texts = allRunTextBounds();
    texts.size.height += 2.0;
    // The room is the row widened by 10 on each side and narrowed by the top and bottom border
    // widths. Example: a row at y 100..120 with 1-point rules gives 101..119. Text at 103..116,
    // grown to 118, fits, so the row is at-least; otherwise it is exact.
    const kx::Rect room(b.origin.x - 10, b.origin.y + top, b.size.width + 20, b.size.height - top - bottom);
    trProperty_.trHeight.hRule = room.contains(texts) ? KXDocx_TrHeight::kAtLeast : KXDocx_TrHeight::kExact;
    trProperty_.cantSplit = false;
    trProperty_.hidden = false;
}

KXDocx_TrPr KXDocxTableRow::writtenTrProperty() const {
    // A row's height in the word processor reaches from its top rule to the next row's, the rule
    // included, as its height on the page does. (Written less its top rule, every row stood that
    // much shorter, and the rows of a long table crept up off their places: half a point a row,
    // twenty points by the foot of a page of rows.)
    KXDocx_TrPr p = trProperty_;
    // The negated comparison also raises a NaN height to the least value.
    if (p.trHeight.hRule == KXDocx_TrHeight::kAtLeast && !(p.trHeight.val >= kLeastAtLeastHeight))
        p.trHeight.val = static_cast<float>(kLeastAtLeastHeight);
    return p;
}

double KXDocxTableRow::writtenContentHeight() const {
    double highest = 0;
    for (const auto& cell : tableCellArray_) {
        const KXDocxTableCell* shown = cell.get();
        // Cells of a group spanning several rows add nothing to this row. A one-row group counts
        // once, through its first column, with the group's height.
        if (const KXDocxTableCellGroup* group = cell->superTableCellGroup()) {
            // A group writes its content once, in its first row and column; over several rows it
            // has their heights together.
            if (group->rowRange().length != 1 || cell->columnRange().location != group->columnRange().location)
                continue;
            shown = group;
        }
        highest = std::max(highest, shown->writtenContentHeight());
    }
    return highest;
}

void KXDocxTableRow::writeWithXMLWriter(XMLFileWriter& writer) { writeWithXMLWriter(writer, writtenTrProperty()); }

// This overload lets a caller write a property other than the row's own. Cells are written in
// array order.
void KXDocxTableRow::writeWithXMLWriter(XMLFileWriter& writer, const KXDocx_TrPr& property) {
    writer.writeStartElementWithNamespace(W, "tr");
    KXDocxUtilities::WriteTrProperty(property, writer);
    for (const auto& cell : tableCellArray_) cell->writeWithXMLWriter(writer);
    writer.writeEndElementWithNamespace(W, "tr");
}

kx::Rect KXDocxTableRow::allRunTextBounds() const {
    kx::Rect bounds;
    for (const auto& cell : tableCellArray_)
        for (const auto& run : cell->allRunTextArray()) {
            const kx::Rect r = run->displayRect();
            // An accumulator with no width is replaced by the next rect, so a row without runs
            // returns a default rect.
            bounds = bounds.size.width <= 0 ? r : bounds.unionWith(r);
        }
    return bounds;
}

std::shared_ptr<KXDocxParagraph> KXDocxTableRow::defaultParagraph() {
    // The first sample paragraph in cell order is cached. When none is found the cache stays empty
    // and the search runs again on the next call.
    if (defaultParagraph_) return defaultParagraph_;
    for (const auto& cell : tableCellArray_)
        if (auto p = cell->sampleParagraph()) {
            defaultParagraph_ = p;
            break;
        }
    return defaultParagraph_;
}

// The search runs outward from the given cell: leftward back to the first cell, then rightward
// after it, skipping the cell itself. Example: for cells A B C D and C, the order is B, A, D. A
// cell not in the row searches every cell in order.
KXDocxTableCell* KXDocxTableRow::sampleDisplayTableCell(const KXDocxTableCell* cell) {
    std::vector<KXDocxTableCell*> candidates;
    auto at = std::find_if(tableCellArray_.begin(), tableCellArray_.end(), [&](const auto& c) { return c.get() == cell; });
    if (at == tableCellArray_.end()) {
        for (const auto& c : tableCellArray_) candidates.push_back(c.get());
    } else {
        for (auto it = at; it != tableCellArray_.begin();) candidates.push_back((--it)->get());
        for (auto it = at + 1; it != tableCellArray_.end(); ++it) candidates.push_back(it->get());
    }
    for (KXDocxTableCell* c : candidates) {
        KXDocxTableCell* display = c->displayTableCell();
        if (!display->allPageSectionArray().empty()) return display;
    }
    return nullptr;
}
