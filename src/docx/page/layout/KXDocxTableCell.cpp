/*
 * Models one cell of a laid-out table: it builds four edges from its corner points, lays its text
 * runs out as page sections inside its frame, judges its shading from the fill paths under it, and
 * writes itself as a w:tc element. The calls follow an order. The constructor gathers the edges,
 * and initProcessBorders works out their pieces. createXMLProperty then reads the border records
 * and shading, which createParagraphArrayIfNeed needs, because it insets the frame by the border
 * widths. Writing comes last. A cell in a cell group defers to the group for its paragraph, layout
 * and XML.
 */
#include "docx/page/layout/KXDocxTableCell.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "docx/model/KXDocxProperty.h"
#include "docx/model/KXDocxUtilities.h"
#include "docx/page/layout/KXDocxPageSection.h"
#include "docx/page/layout/KXDocxTable.h"
#include "docx/page/layout/KXDocxTableCellGroup.h"
#include "docx/page/layout/KXDocxTableManager.h"
#include "docx/page/layout/KXDocxTableRow.h"
#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/Format.h"
#include "platform/Unicode.h"
#include "util/KXConverterUtilities.h"

namespace {

// The WordprocessingML namespace under which every element here is written.
constexpr std::string_view W = KXOpenXMLNameSpace::nameSpace_w();
// Fully opaque white: fills equal to it count as no shading on a white page.
const KXDocx_Color kOpaqueWhite{255, 255, 255, 255};
// A filled rectangle stroked in another colour shades the cell when it covers more than this share.
constexpr float kCoveringRectangle = 0.65f;
// The smallest line and mark of the paragraph of an empty cell, points.
constexpr float kLeastEmptyParagraph = 1.0f;

// Linear search, so first-insertion order is kept and duplicates are dropped; each add costs a
// pass over the vector.
template <class T>
void appendOnce(std::vector<std::shared_ptr<T>>& to, const std::shared_ptr<T>& item) {
    if (std::find(to.begin(), to.end(), item) == to.end()) to.push_back(item);
}

bool contains(const KXDocxRunPathArray& paths, const std::shared_ptr<KXDocxRunPath>& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// An empty paragraph a point high: what stands last in a cell after a table, adding nothing to
// speak of to the cell's height.
void writePointHighParagraph(XMLFileWriter& writer) {
    writer.writeStartElementWithNamespace(W, "p");
    writer.writeStartElementWithNamespace(W, "pPr");
    writer.writeStartElementWithNamespace(W, "spacing");
    writer.writeAttributeWithNamespace(W, "before", "0");
    writer.writeAttributeWithNamespace(W, "after", "0");
    writer.writeAttributeWithNamespace(W, "line", "20");
    writer.writeAttributeWithNamespace(W, "lineRule", "exact");
    writer.writeEndElementWithNamespace(W, "spacing");
    writer.writeStartElementWithNamespace(W, "rPr");
    writer.writeValElement(W, "sz", "2");
    writer.writeValElement(W, "szCs", "2");
    writer.writeEndElementWithNamespace(W, "rPr");
    writer.writeEndElementWithNamespace(W, "pPr");
    writer.writeEndElementWithNamespace(W, "p");
}

// Whether the last object a section wrote is a paragraph: the objects it skips are ignorable
// paragraphs, and what stands last in a cell must be a paragraph.
bool endsWithParagraph(const KXDocxPageSection& section) {
    // Walks back from the last object. A plain ignorable paragraph is skipped, any other paragraph
    // counts, a property counts only when it writes a blank paragraph, and any other object ends
    // the search with false.
    const KXDocxWriterObjectArray& objects = section.allWriteXMLObjects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const auto& object = *it;
        if (auto p = std::dynamic_pointer_cast<KXDocxParagraph>(object)) {
            // The exact-type test means subclasses of KXDocxParagraph are never skipped, even when
            // ignorable.
            if (typeid(*p) == typeid(KXDocxParagraph) && p->isCanIgnore()) continue;
            return true;
        }
        if (auto property = std::dynamic_pointer_cast<KXDocxProperty>(object))
            return property->propertyWriteType() == KXDocxProperty::kWriteBlankParagraph;
        return false;
    }
    // An empty list, or one of ignorable paragraphs only, yields false, so the caller writes an
    // empty paragraph.
    return false;
}

}  // namespace

// No corner points and no edges: the border pointers stay null, which is why every use of them
// below checks first.
KXDocxTableCell::KXDocxTableCell() : tcProperty_(KXDocxUtilities::defaultTcProperty()) {}

KXDocxTableCell::KXDocxTableCell(std::shared_ptr<KXDocxTablePoint> topLeft, std::shared_ptr<KXDocxTablePoint> topRight,
                                 std::shared_ptr<KXDocxTablePoint> bottomLeft,
                                 std::shared_ptr<KXDocxTablePoint> bottomRight)
    : KXDocxTableRect(topLeft, topRight, bottomLeft, bottomRight), tcProperty_(KXDocxUtilities::defaultTcProperty()) {
    borderTop_ = std::make_shared<KXDocxTableBorder>(topLeft, topRight, true);
    borderBottom_ = std::make_shared<KXDocxTableBorder>(bottomLeft, bottomRight, true);
    borderLeft_ = std::make_shared<KXDocxTableBorder>(topLeft, bottomLeft, false);
    borderRight_ = std::make_shared<KXDocxTableBorder>(topRight, bottomRight, false);
    // Removes from an edge the lines the opposite edge also holds, so a line gathered by both
    // stays only on the bottom or the right and is not counted twice. The non-const tableLines()
    // also clears the edge's cached border record.
    auto takeFrom = [](KXDocxTableBorder& from, const KXDocxTableBorder& keeper) {
        KXDocxTableLineArray& lines = from.tableLines();
        std::erase_if(lines, [&](const auto& line) {
            const KXDocxTableLineArray& kept = keeper.tableLines();
            return std::find(kept.begin(), kept.end(), line) != kept.end();
        });
    };
    // Only these two pairs are thinned; a line held by, say, the top and the left edge stays on
    // both.
    takeFrom(*borderTop_, *borderBottom_);
    takeFrom(*borderLeft_, *borderRight_);
}

// Takes edges made elsewhere, so neighbouring cells can share one border object and its cached
// border record.
KXDocxTableCell::KXDocxTableCell(std::shared_ptr<KXDocxTablePoint> topLeft, std::shared_ptr<KXDocxTablePoint> topRight,
                                 std::shared_ptr<KXDocxTablePoint> bottomLeft,
                                 std::shared_ptr<KXDocxTablePoint> bottomRight, std::shared_ptr<KXDocxTableBorder> top,
                                 std::shared_ptr<KXDocxTableBorder> bottom, std::shared_ptr<KXDocxTableBorder> left,
                                 std::shared_ptr<KXDocxTableBorder> right)
    : KXDocxTableRect(std::move(topLeft), std::move(topRight), std::move(bottomLeft), std::move(bottomRight)),
      tcProperty_(KXDocxUtilities::defaultTcProperty()),
      borderTop_(std::move(top)),
      borderBottom_(std::move(bottom)),
      borderLeft_(std::move(left)),
      borderRight_(std::move(right)) {}

// Debug text: address, first row and column, the text of the runs in UTF-8, and the bounds.
std::string KXDocxTableCell::description() const {
    const kx::Rect& b = bounds();
    return kx::format("<KXDocxTableCell: %p:[rowIndex:%llu, columnIndex:%llu][cellText:%s][bounds:[%f, %f, %f, %f]]>",
                      static_cast<const void*>(this), static_cast<unsigned long long>(rowRange_.location),
                      static_cast<unsigned long long>(columnRange_.location), kx::utf16ToUtf8(cellText()).c_str(),
                      b.origin.x, b.origin.y, b.size.width, b.size.height);
}

// Null for a cell not yet placed in a row.
KXDocxTable* KXDocxTableCell::superTable() const { return superTableRow_ ? superTableRow_->superTable() : nullptr; }

// Cached once found. A grouped cell answers with its group's paragraph. Otherwise the first
// paragraph of the first section that has one is taken; when none has, nothing is cached and later
// calls search again.
std::shared_ptr<KXDocxParagraph> KXDocxTableCell::sampleParagraph() {
    if (sampleParagraph_) return sampleParagraph_;
    if (superTableCellGroup_) return superTableCellGroup_->sampleParagraph();
    for (const auto& section : allPageSectionArray_)
        if (auto p = section->firstParagraph()) {
            sampleParagraph_ = p;
            break;
        }
    return sampleParagraph_;
}

// The static cast relies on the group being a kind of KXDocxTableCell; a grouped cell is shown and
// written through it.
KXDocxTableCell* KXDocxTableCell::displayTableCell() {
    return superTableCellGroup_ ? static_cast<KXDocxTableCell*>(superTableCellGroup_) : this;
}

// No piece index is passed, so each edge measures every piece; an edge shared with a neighbour is
// worked out again by each cell that holds it.
void KXDocxTableCell::initProcessBorders() {
    for (const auto& border : {borderTop_, borderBottom_, borderLeft_, borderRight_})
        if (border) border->initProcessTableLines();
}

// Always true; a run already held is not added again.
bool KXDocxTableCell::addRunTextIfNeed(const std::shared_ptr<KXDocxRunText>& run) {
    appendOnce(allRunTextArray_, run);
    return true;
}

// Always true; duplicates are ignored, as for runs.
bool KXDocxTableCell::addTableShadingRunPathIfNeed(const std::shared_ptr<KXDocxRunPath>& path) {
    appendOnce(tableShadingRunPaths_, path);
    return true;
}

// Read from tcProperty_, so they reflect the edges only after createXMLProperty has filled the
// borders.
double KXDocxTableCell::displayBoarderSizeTop() const { return KXDocxBorderDisplayWidth(tcProperty_.tcBorders.top); }
double KXDocxTableCell::displayBoarderSizeLeft() const { return KXDocxBorderDisplayWidth(tcProperty_.tcBorders.left); }
double KXDocxTableCell::displayBoarderSizeRight() const { return KXDocxBorderDisplayWidth(tcProperty_.tcBorders.right); }
double KXDocxTableCell::displayBoarderSizeBottom() const {
    return KXDocxBorderDisplayWidth(tcProperty_.tcBorders.bottom);
}

// The first rectangle replaces the empty start; while the union has no width, each next rectangle
// replaces it. With no runs the result is the default rectangle.
kx::Rect KXDocxTableCell::allRunTextBounds() const {
    kx::Rect bounds;
    for (const auto& run : allRunTextArray_) {
        const kx::Rect r = run->displayRect();
        bounds = bounds.size.width <= 0 ? r : bounds.unionWith(r);
    }
    return bounds;
}

// Run texts joined in stored order with no separator.
std::u16string KXDocxTableCell::cellText() const {
    std::u16string text;
    for (const auto& run : allRunTextArray_) text += run->runText();
    return text;
}

// Collects the paths that draw two edges of the cell, either opposite edges or the bottom-right
// and top-left corners. Such paths outline or cover the cell, so they are candidates for its
// shading. Top-right and bottom-left pairs are not checked.
KXDocxRunPathArray KXDocxTableCell::allBorderRunPaths() const {
    KXDocxRunPathArray paths;
    auto pass = [&](const std::shared_ptr<KXDocxTableBorder>& a, const std::shared_ptr<KXDocxTableBorder>& b) {
        if (!a || !b) return;
        for (const auto& path : a->allRunPaths())
            if (contains(b->allRunPaths(), path)) appendOnce(paths, path);
    };
    pass(borderTop_, borderBottom_);
    pass(borderLeft_, borderRight_);
    pass(borderBottom_, borderRight_);
    // The corner opposite the one before: a path that draws the top and the left edge outlines the
    // cell as much as one that draws the bottom and the right edge.
    pass(borderTop_, borderLeft_);
    return paths;
}

KXDocx_Shading KXDocxTableCell::cellShading() const {
    // Shading drawn apart is written elsewhere, so the cell itself gets none.
    if (shadingDrawnApart_) return KXDocxUtilities::defaultShading();
    return shadingOf(nullptr);
}

std::shared_ptr<KXDocxRunPath> KXDocxTableCell::shadingRunPath() const {
    std::shared_ptr<KXDocxRunPath> from;
    // The path is handed back only when a shading was found. The white-page test runs after from
    // is set, but it returns val 0, so a white fill on a white page still yields null.
    return shadingOf(&from).val != 0 ? from : nullptr;
}

// Candidates are the cell's outline paths plus the paths registered as shading. A filled path is
// kept when it has no stroke or is stroked in its fill colour. A rectangle stroked in another
// colour is kept only when it covers over 65% of the cell. For example, a 100 by 20 cell under a
// 70% rectangle keeps it, while one under 60% drops it.
KXDocx_Shading KXDocxTableCell::shadingOf(std::shared_ptr<KXDocxRunPath>* from) const {
    const KXDocx_Shading none = KXDocxUtilities::defaultShading();
    KXDocxRunPathArray candidates = allBorderRunPaths();
    for (const auto& path : tableShadingRunPaths_) appendOnce(candidates, path);

    const kx::Rect& cell = bounds();
    KXDocxRunPathArray filled;
    for (const auto& path : candidates) {
        const KXDocxPathInfo* info = path->pictInfo();
        if (!info || !info->filled()) continue;
        if (!info->stroked() || KXDocxColorIsEqual(info->fillColorKX(), info->strokeColorKX())) {
            filled.push_back(path);
        } else if (path->runLineType() == KXDocxRunPath::kLineTypeRect &&
                   KXConverterUtilities::PecentAreaOfIntersectRect(cell, path->boundingBox()) >
                       static_cast<double>(kCoveringRectangle)) {
            filled.push_back(path);
        }
    }
    if (filled.empty()) return none;

    bool anyStroked = false;
    std::shared_ptr<KXDocxRunPath> best;
    // Of the kept paths covering more than half the cell, the one with the highest scan index
    // wins, as it is painted last and over the others. For a 100 by 20 cell that means over 1000
    // square points.
    const double half = 0.5 * cell.width() * cell.height();
    for (const auto& path : filled) {
        anyStroked = anyStroked || path->pictInfo()->stroked();
        if (path->areaIntersectionRect(cell) > half && (!best || path->pdfScanIndex() > best->pdfScanIndex())) best = path;
    }
    // An unstroked fill shades the cell only when it is made of boxes (one or many in one path).
    if (!best || (!anyStroked && best->runLineType() != KXDocxRunPath::kLineTypeRect && best->fillRectangles().empty()))
        return none;

    KXDocx_Shading shading = none;
    shading.fill = best->pictInfo()->fillColorKX();
    shading.val = 1;
    if (from) *from = best;
    // With registered shading paths, any non-white filled candidate makes the result stand even
    // when the winner is white. A white box over coloured ones is kept as white shading, not
    // dropped.
    if (!tableShadingRunPaths_.empty()) {
        const bool coloured = std::any_of(candidates.begin(), candidates.end(), [](const auto& path) {
            const KXDocxPathInfo* info = path->pictInfo();
            return info && info->filled() && !KXDocxColorIsEqual(info->fillColorKX(), kOpaqueWhite);
        });
        if (coloured) return shading;
    }
    // Without a table, or on a non-white page, a white fill is still written as shading.
    const KXDocxTable* table = superTable();
    const bool whitePage = table && table->isPageWhiteBackground();
    if (whitePage && KXDocxColorIsEqual(shading.fill, kOpaqueWhite)) return none;
    return shading;
}

// Must run before createParagraphArrayIfNeed, whose frame is inset by the border widths set here.
// The width is in points from the cell bounds, and gridSpan is reset to 0.
void KXDocxTableCell::createXMLProperty() {
    tcProperty_.tcW = {static_cast<float>(bounds().width()), 2};
    if (borderTop_) tcProperty_.tcBorders.top = borderTop_->borderProperty();
    if (borderLeft_) tcProperty_.tcBorders.left = borderLeft_->borderProperty();
    if (borderBottom_) tcProperty_.tcBorders.bottom = borderBottom_->borderProperty();
    if (borderRight_) tcProperty_.tcBorders.right = borderRight_->borderProperty();
    tcProperty_.shd = cellShading();
    tcProperty_.gridSpan = 0;
}

// Grouped cells lay out nothing, since the group does it. A cell without runs clears its sections,
// so it writes an empty paragraph.
void KXDocxTableCell::createParagraphArrayIfNeed() {
    if (superTableCellGroup_) return;
    if (allRunTextArray_.empty()) {
        allPageSectionArray_.clear();
        return;
    }
    const KXDocxTableManager& finder = KXDocxTableManager::sharedInstance();
    KXDocxPage* page = finder.superPage();
    KXDocx_SectPr sect = KXDocxUtilities::defaultSectPropertyHiden();
    sect.pgSz.w = page ? finder.pageSize().w : 0;
    sect.pgSz.h = page ? finder.pageSize().h : 0;
    const kx::Rect& b = bounds();
    // The frame is the cell bounds inset by each border's display width.
    const double left = displayBoarderSizeLeft(), top = displayBoarderSizeTop();
    kx::Rect frame(b.origin.x + left, b.origin.y + top, b.size.width - left - displayBoarderSizeRight(),
                   b.size.height - top - displayBoarderSizeBottom());
    // Lines that stand beside the cell's nested tables are laid out in the width beside them.
    // Laid out across the cell they would come under the tables, the cell as tall as both, and
    // a row of fixed height, or the text box of the table, hides what passes its foot.
    linesBesideNestedTables_ = sideOfLinesBesideNestedTables(frame, linesBesideAt_);
    // Runs to the right of the tables (1) get a frame from the tables' right edge; runs to the
    // left (-1) get one ending at the tables' left edge.
    if (linesBesideNestedTables_ > 0)
        frame = kx::Rect(linesBesideAt_, frame.origin.y, frame.maxX() - linesBesideAt_, frame.size.height);
    else if (linesBesideNestedTables_ < 0)
        frame = kx::Rect(frame.origin.x, frame.origin.y, linesBesideAt_ - frame.origin.x, frame.size.height);
    // Margins are chosen so the section's text area on a page-sized sheet equals the frame, with
    // one more point taken off the bottom. For example, on a 612 pt wide page a frame from 100 to
    // 300 gives left 100 and right 312.
    KXDocx_PgMar margins = KXDocxUtilities::defaultPageMarginProperty();
    margins.left = static_cast<float>(frame.origin.x);
    margins.top = static_cast<float>(frame.origin.y);
    margins.right = static_cast<float>(sect.pgSz.w - frame.maxX());
    margins.bottom = static_cast<float>(sect.pgSz.h - frame.maxY() - 1.0);
    sect.pgMar = margins;
    sect.type = KXDocxPageSection::kInnerSectionType;

    KXDocxRunTextArray runs = allRunTextArray_;
    std::vector<std::shared_ptr<KXDocxPageSection>> sections = KXDocxPageSection::CreatePageSection(runs, sect, false, true);
    if (!sections.empty()) {
        // The cell's vertical alignment is taken from the first section laid out.
        tcProperty_.vAlign = sections.front()->sectProperty().vAlign;
        for (const auto& section : sections) section->setSuperPage(page);
    }
    allPageSectionArray_ = std::move(sections);
    if (!allPageSectionArray_.empty()) {
        // Runs reaching below the frame lift the first section's paragraphs by the overhang: runs
        // ending at 505 in a frame ending at 500 lift them by 5.
        const double overhang = allRunTextBounds().maxY() - frame.maxY();
        if (overhang > 0) allPageSectionArray_.front()->moveUpParagraphIfNeed(overhang);
    }
}

// Each section is prepared before it is measured. A total that is zero, negative, infinite or NaN
// is returned as 0.
double KXDocxTableCell::writtenContentHeight() const {
    double height = 0;
    for (const auto& section : allPageSectionArray_) {
        section->prepareWritingIfNeed();
        height += section->writtenFlowHeight(nullptr, nullptr);
    }
    return height > 0 && std::isfinite(height) ? height : 0;
}

void KXDocxTableCell::writeWithXMLWriter(XMLFileWriter& writer) {
    if (superTableCellGroup_) {
        KXDocxTableCellGroup& group = *superTableCellGroup_;
        // Grouped cells other than the group's first column write nothing: the group's span covers
        // them.
        if (columnRange_.location != group.columnRange().location) return;  // under the group's span
        if (rowRange_.location == group.rowRange().location) {
            group.writeWithXMLWriter(writer);
        } else {
            // Later rows of a group write the cell that ends or continues its vertical merge.
            group.writeRowMergeEndWithXMLWriter(writer);
        }
        return;
    }
    writeCellWithXMLWriter(writer);
}

void KXDocxTableCell::writeCellWithXMLWriter(XMLFileWriter& writer) {
    writer.writeStartElementWithNamespace(W, "tc");

    // A copy, so borrowing a vertical alignment does not change the stored property. An empty cell
    // takes the alignment of the row's sample display cell.
    KXDocx_TcPr properties = tcProperty_;
    if (allPageSectionArray_.empty() && superTableRow_)
        if (KXDocxTableCell* sample = superTableRow_->sampleDisplayTableCell(this))
            properties.vAlign = sample->tcProperty().vAlign;
    const KXDocxTable* table = superTable();
    KXDocxUtilities::WriteTcProperty(properties, columnRange_, rowRange_, table ? table->tblProperty() : KXDocx_TblPr{},
                                     writer);

    // The side-by-side layout needs a side found during layout, nested tables and laid-out text;
    // otherwise the tables come first and the text after them.
    if (linesBesideNestedTables_ != 0 && !allSubTableArray_.empty() && !allPageSectionArray_.empty()) {
        writeLinesBesideNestedTables(writer);
    } else {
        writeNestedTables(writer);
        writeContent(writer);
    }

    writer.writeEndElementWithNamespace(W, "tc");
}

// Nested tables get the table's section with margins set from the cell's own bounds, not the inset
// frame. Each gets it before it converts its properties and writes.
void KXDocxTableCell::writeNestedTables(XMLFileWriter& writer) {
    const KXDocxTable* table = superTable();
    if (!allSubTableArray_.empty()) {
        KXDocx_SectPr sect = table ? table->sectProperty() : KXDocx_SectPr{};
        const kx::Rect& b = bounds();
        sect.pgMar.top = static_cast<float>(b.origin.y);
        sect.pgMar.left = static_cast<float>(b.origin.x);
        sect.pgMar.right = static_cast<float>(sect.pgSz.w - b.maxX());
        sect.pgMar.bottom = static_cast<float>(sect.pgSz.h - b.maxY());
        for (const auto& nested : allSubTableArray_) {
            nested->setSectProperty(sect);
            nested->convertToXMLProperty();
            nested->writeWithXMLWriter(writer);
        }
    }
}

// Paragraphs are marked as in a table cell before each section writes them.
void KXDocxTableCell::writeContent(XMLFileWriter& writer) {
    if (allPageSectionArray_.empty()) {
        writeEmptyParagraph(writer);
    } else {
        bool endsWithParagraphWritten = false;
        for (const auto& section : allPageSectionArray_) {
            section->prepareWritingIfNeed();
            for (const auto& object : section->allWriteXMLObjects())
                if (auto paragraph = std::dynamic_pointer_cast<KXDocxParagraph>(object)) paragraph->setInTableCell(true);
            section->writeWithXMLWriter(writer);
            // Only a section that wrote objects updates the flag, so it reflects the last
            // non-empty section.
            if (!section->allWriteXMLObjects().empty()) endsWithParagraphWritten = endsWithParagraph(*section);
        }
        // A cell ends with a paragraph, also when its content wrote none after a nested table.
        if (!endsWithParagraphWritten) writeEmptyParagraph(writer);
    }
}

// Compares the union of the nested tables' bounds with every run. "right" holds when every run
// starts at or after the tables' right edge, and "left" when every run ends at or before their
// left edge. "beside" holds when some run overlaps the tables vertically. Right is tried first.
// The edge must lie strictly inside the frame, and at is written only when 1 or -1 is returned.
// For example, with tables from 10 to 110, a frame from 5 to 300 and runs from 120, the result is
// 1 and at is 110.
int KXDocxTableCell::sideOfLinesBesideNestedTables(const kx::Rect& frame, double& at) const {
    if (allSubTableArray_.empty() || allRunTextArray_.empty()) return 0;
    kx::Rect tables;
    for (const auto& nested : allSubTableArray_)
        tables = tables.size.width <= 0 ? nested->bounds() : tables.unionWith(nested->bounds());
    bool right = true, left = true, beside = false;
    for (const auto& run : allRunTextArray_) {
        const kx::Rect d = run->displayRect().standardized();
        if (d.minX() < tables.maxX()) right = false;
        if (d.maxX() > tables.minX()) left = false;
        if (d.minY() < tables.maxY() && d.maxY() > tables.minY()) beside = true;
    }
    if (!beside) return 0;
    if (right && tables.maxX() > frame.minX() && tables.maxX() < frame.maxX()) {
        at = tables.maxX();
        return 1;
    }
    if (left && tables.minX() > frame.minX() && tables.minX() < frame.maxX()) {
        at = tables.minX();
        return -1;
    }
    return 0;
}

// The nested tables and the lines beside them, side by side in the two cells of a table of one
// row without borders or margins, the cells as wide as the two sides of the cell.
void KXDocxTableCell::writeLinesBesideNestedTables(XMLFileWriter& writer) {
    const kx::Rect& b = bounds();
    const float tablesWidth = static_cast<float>(linesBesideNestedTables_ > 0 ? linesBesideAt_ - b.minX()
                                                                               : b.maxX() - linesBesideAt_);
    const float linesWidth = static_cast<float>(b.width()) - tablesWidth;
    const KXDocxTable* table = superTable();
    // The outer table's properties with position, style, indent, borders, shading and look
    // cleared, so the wrapper adds no visible frame.
    KXDocx_TblPr layout = table ? table->tblProperty() : KXDocxUtilities::defaultTblProperty();
    layout.tblpPr = KXDocxUtilities::defaultTblpProperty();
    layout.tblStyle.clear();
    layout.tblW = {static_cast<float>(b.width()), 2};
    layout.jc = 0;
    layout.tblInd = {};
    layout.tblBorders = {};
    layout.shd = {};
    layout.tblLook = {};
    layout.rowCount = 1;
    layout.columnCount = 2;
    KXDocx_TblGrid grid;
    grid.gridCol = linesBesideNestedTables_ > 0 ? std::vector<float>{tablesWidth, linesWidth}
                                                : std::vector<float>{linesWidth, tablesWidth};
    writer.writeStartElementWithNamespace(W, "tbl");
    KXDocxUtilities::WriteTblProperty(layout, writer);
    KXDocxUtilities::WriteTblGridProperty(grid, writer);
    writer.writeStartElementWithNamespace(W, "tr");
    for (std::uint64_t column = 0; column < 2; ++column) {
        // The tables take column 0 when the lines stand on the right, and column 1 when they stand
        // on the left.
        const bool tablesHere = (column == 0) == (linesBesideNestedTables_ > 0);
        KXDocx_TcPr cell = KXDocxUtilities::defaultTcProperty();
        cell.tcW = {grid.gridCol[column], 2};
        // The tables' cell uses alignment 0; the lines' cell keeps this cell's alignment.
        cell.vAlign = tablesHere ? 0 : tcProperty_.vAlign;
        writer.writeStartElementWithNamespace(W, "tc");
        KXDocxUtilities::WriteTcProperty(cell, {column, 1}, {0, 1}, layout, writer);
        if (tablesHere) {
            writeNestedTables(writer);
            // A point-high paragraph closes the tables' cell, as a cell must end with a paragraph.
            writePointHighParagraph(writer);
        } else {
            writeContent(writer);
        }
        writer.writeEndElementWithNamespace(W, "tc");
    }
    writer.writeEndElementWithNamespace(W, "tr");
    writer.writeEndElementWithNamespace(W, "tbl");
    writePointHighParagraph(writer);  // a table in a cell is followed by a paragraph
}

// The sample comes from the row's default paragraph, then the table's, then the library defaults.
// A centred sample (jc 2) loses its indent, and the run drops letter spacing, underline and
// strikethrough.
void KXDocxTableCell::writeEmptyParagraph(XMLFileWriter& writer) {
    std::shared_ptr<KXDocxParagraph> sample = superTableRow_ ? superTableRow_->defaultParagraph() : nullptr;
    KXDocxTable* table = superTable();
    if (!sample && table) sample = table->defaultParagraph();
    KXDocx_PPr p = sample ? sample->pProperty() : KXDocxUtilities::defaultPProperty();
    KXDocx_RPr r = sample ? sample->rProperty() : KXDocxUtilities::defaultRProperty();
    if (sample && p.jc == 2) p.ind = {};
    r.spacing = 0;
    r.u = 0;
    r.strikethrough = 0;
    const double rowHeight = superTableRow_ ? superTableRow_->bounds().height() : 0;
    const double line = p.spacing.line;
    // Triggers when the line alone, or the line with its spacing before and after, is taller than
    // the row. Without a row the height is 0, so any positive line triggers it.
    if (line > rowHeight || line + p.spacing.before + p.spacing.after > rowHeight) {
        // The paragraph of an empty cell fits its row: no spacing, and a line and mark as high as the
        // row less a point, but never below a point (Word refuses a size of 0 and LibreOffice draws
        // a negative one at its default size). The line is that height exactly: counted in single
        // lines of a mark of the sample's size, it would be a line and more of the new mark, and
        // the row would grow.
        const float cut = std::max(static_cast<float>(rowHeight - 1.0), kLeastEmptyParagraph);
        p.spacing.line = cut;
        p.spacing.lineRule = "exact";
        p.spacing.before = 0;
        p.spacing.after = 0;
        r.sz = r.szCs = cut;
    }
    writer.writeStartElementWithNamespace(W, "p");
    KXDocxUtilities::WritePProperty(p, r, KXDocxUtilities::defaultSectPropertyHiden(),
                                    KXDocxUtilities::defaultTabsProperty(), writer);
    writer.writeEndElementWithNamespace(W, "p");
}
