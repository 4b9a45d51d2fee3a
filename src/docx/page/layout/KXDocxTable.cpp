#include "docx/page/layout/KXDocxTable.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "docx/model/KXDocxCounters.h"
#include "docx/model/KXDocxUtilities.h"
#include "docx/model/KXDocxVMLShapeTypes.h"
#include "docx/page/layout/KXDocxTableArea.h"
#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/Format.h"

namespace {

constexpr std::string_view W = KXOpenXMLNameSpace::nameSpace_w();
constexpr std::string_view V = KXOpenXMLNameSpace::nameSpace_v();
constexpr std::string_view W10 = KXOpenXMLNameSpace::nameSpace_w10();
constexpr int kAnchorNone = 0, kAnchorPage = 2, kDxa = 2;
// A row keeps at least this much height when its bottom rule is taken into it.
constexpr double kLeastRowHeight = 1;
// Within this much of a whole twentieth of a point, a height is that whole twentieth.
constexpr double kTwipSlack = 1e-3;

bool drawn(const KXDocx_Border& b) { return b.val >= 2; }

}  // namespace

KXDocxTable::KXDocxTable()
    : sectProperty_(KXDocxUtilities::defaultSectPropertyHiden()),
      tblProperty_(KXDocxUtilities::defaultTblProperty()),
      tblGridProperty_(KXDocxUtilities::defaultTblGridProperty()) {}

std::string KXDocxTable::description() const {
    return kx::format(
        "<KXDocxTable: %p:[minPDFScanIndex:%llu, maxPDFScanIndex:%llu][tableRowArrayCount:%zu, "
        "cellGroupArrayCount:%zu][rowCount:%d, columnCount:%d][bounds:[%f, %f, %f, %f]]>",
        static_cast<const void*>(this), static_cast<unsigned long long>(minPDFScanIndex_),
        static_cast<unsigned long long>(maxPDFScanIndex_), tableRowArray_.size(), cellGroupArray_.size(),
        tblProperty_.rowCount, tblProperty_.columnCount, bounds_.origin.x, bounds_.origin.y, bounds_.size.width,
        bounds_.size.height);
}

bool KXDocxTable::isWritable() const {
    if (tableRowArray_.empty()) return false;
    return std::all_of(tableRowArray_.begin(), tableRowArray_.end(),
                       [](const auto& row) { return !row->tableCellArray().empty(); });
}

void KXDocxTable::convertToXMLProperty() {
    changeXMLPropertyTextWrappingToAround();
    tblProperty_.tblBorders = KXDocxUtilities::defaultTableBorders();
    tblProperty_.rowCount = 0;
    tblProperty_.columnCount = 0;
    if (!tableRowArray_.empty()) {
        const KXDocxTableCellArray& first = tableRowArray_.front()->tableCellArray();
        tblProperty_.rowCount = static_cast<int>(tableRowArray_.size());
        tblProperty_.columnCount = static_cast<int>(first.size());
        tblGridProperty_.gridCol.clear();
        for (const auto& cell : first) tblGridProperty_.gridCol.push_back(static_cast<float>(cell->bounds().width()));
    }
    for (const auto& row : tableRowArray_) {
        for (const auto& cell : row->tableCellArray()) cell->createXMLProperty();
        row->createXMLProperty();
    }
    optimizeXMLProperty();
}

void KXDocxTable::changeXMLPropertyTextWrappingToNone() {
    isWrappingToFloatTextBox_ = false;
    tblProperty_.tblpPr = KXDocxUtilities::defaultTblpProperty();
    tblProperty_.tblpPr.vertAnchor = kAnchorNone;
    tblProperty_.tblpPr.horzAnchor = kAnchorNone;
    tblProperty_.jc = 0;
    tblProperty_.tblInd = {static_cast<float>(bounds_.origin.x - sectProperty_.pgMar.left), kDxa};
}

void KXDocxTable::changeXMLPropertyTextWrappingToAround() {
    isWrappingToFloatTextBox_ = false;
    tblProperty_.tblpPr = KXDocxUtilities::defaultTblpProperty();
    tblProperty_.tblpPr.vertAnchor = kAnchorPage;
    tblProperty_.tblpPr.horzAnchor = kAnchorPage;
    double x = bounds_.origin.x, y = bounds_.origin.y;
    if (superTable_) {
        x -= sectProperty_.pgMar.left;
        y -= sectProperty_.pgMar.top;
    }
    tblProperty_.tblpPr.tblpX = static_cast<float>(x);
    tblProperty_.tblpPr.tblpY = static_cast<float>(y);
    tblProperty_.jc = 0;
    tblProperty_.tblInd = {0, kDxa};
}

void KXDocxTable::changeXMLPropertyTextWrappingToFloatTextBox() {
    isWrappingToFloatTextBox_ = true;
    tblProperty_.tblpPr = KXDocxUtilities::defaultTblpProperty();
    tblProperty_.tblpPr.vertAnchor = kAnchorNone;
    tblProperty_.tblpPr.horzAnchor = kAnchorNone;
    tblProperty_.jc = 0;
    tblProperty_.tblInd = {tblProperty_.tblBorders.left.sz, kDxa};
}

void KXDocxTable::optimizeXMLProperty() {
    createMergeCellsGroup();
    for (const auto& row : tableRowArray_)
        for (const auto& cell : row->tableCellArray()) cell->createParagraphArrayIfNeed();
    for (const auto& group : cellGroupArray_) group->createParagraphArrayIfNeed();

    const std::shared_ptr<KXDocxTableCell> F = firstTableCell(), L = lastTableCell();
    if (!F) return;
    KXDocx_Borders& t = tblProperty_.tblBorders;
    const KXDocx_Borders& f = F->tcProperty().tcBorders;
    const KXDocx_Borders l = L ? L->tcProperty().tcBorders : KXDocx_Borders{};
    t.top = f.top;
    t.left = f.left;
    t.right = l.right;
    t.bottom = l.bottom;
    t.insideV = drawn(l.left) ? l.left : drawn(f.right) ? f.right : KXDocxUtilities::defaultBorder_SingleLine();
    t.insideH = drawn(l.top) ? l.top : drawn(f.bottom) ? f.bottom : KXDocxUtilities::defaultBorder_SingleLine();
}

void KXDocxTable::createMergeCellsGroup() {
    KXDocxTableCellRowArray rows;
    for (const auto& row : tableRowArray_) {
        for (const auto& cell : row->tableCellArray()) cell->setSuperTableCellGroup(nullptr);
        rows.push_back(row->tableCellArray());
    }
    cellGroupArray_.clear();
    for (KXDocxTableCellRowArray& block : KXDocxTableCellGroup::FindAllRowGroupCells(rows))
        cellGroupArray_.push_back(std::make_shared<KXDocxTableCellGroup>(std::move(block)));
    // The texts each group's member cells hold, gathered once rather than searched for each text.
    std::vector<std::unordered_set<const KXDocxRunText*>> memberTexts(cellGroupArray_.size());
    for (size_t g = 0; g < cellGroupArray_.size(); ++g)
        for (const auto& members : cellGroupArray_[g]->tableRowArray())
            for (const auto& member : members)
                for (const auto& text : member->allRunTextArray()) memberTexts[g].insert(text.get());
    // A word goes whole: its letters went to one cell together. The rules down the cells' edges part
    // words as they did when the texts went into the cells.
    KXDocxTableLineArray rules;
    std::unordered_set<const KXDocxTableLine*> ruleSeen;
    for (const auto& row : tableRowArray_)
        for (const auto& cell : row->tableCellArray())
            for (const auto* edge : {cell->borderLeft().get(), cell->borderRight().get()})
                if (edge)
                    for (const auto& line : edge->tableLines())
                        if (ruleSeen.insert(line.get()).second) rules.push_back(line);
    for (const KXDocxRunTextArray& word : KXDocxTableArea::WordsOf(allRunTextArray_, rules)) {
        kx::Rect r = word.front()->displayRect();
        for (const auto& run : word) r = r.unionWith(run->displayRect());
        for (size_t g = 0; g < cellGroupArray_.size(); ++g) {
            const auto& group = cellGroupArray_[g];
            // A text a member cell holds stays with the group even when it reaches out of the group's
            // frame: the member writes nothing of its own.
            const bool held = group->bounds().insetBy(-1.0, -1.0).contains(r) ||
                              std::any_of(word.begin(), word.end(),
                                          [&](const auto& run) { return memberTexts[g].contains(run.get()); });
            if (held)
                for (const auto& run : word) group->addRunTextIfNeed(run);
        }
    }
}

void KXDocxTable::writeWithXMLWriter(XMLFileWriter& writer) {
    if (!isWritable()) return;
    if (isWrappingToFloatTextBox_) writeTextBoxStartWithXMLWriter(writer);
    writer.writeStartElementWithNamespace(W, "tbl");
    KXDocxUtilities::WriteTblProperty(tblProperty_, writer);
    KXDocxUtilities::WriteTblGridProperty(tblGridProperty_, writer);
    if (tblProperty_.tblpPr.horzAnchor == kAnchorNone && !tableRowArray_.empty()) {
        // The free space above the table in the flow goes into its first row, the space below it
        // into its last: every rule between two rows stays where the page draws it. (Shared out
        // among all the rows, each row stood a little taller than on the page, and the rows of a
        // long table crept down off their places, the text with them.)
        auto grow = [](KXDocxTableRow& row, double by) {
            if (!(by != 0 && std::isfinite(by))) return;
            KXDocx_TrPr p = row.trProperty();
            p.trHeight.val += static_cast<float>(by);
            row.setTrProperty(p);
        };
        grow(*tableRowArray_.front(), textWrappingToNoneMarginTop_);
        grow(*tableRowArray_.back(), textWrappingToNoneMarginBottom_);
    }
    writeRows(writer);
    writer.writeEndElementWithNamespace(W, "tbl");
    if (isWrappingToFloatTextBox_) writeTextBoxEndWithXMLWriter(writer);
}

std::vector<KXDocx_TrPr> KXDocxTable::writtenRowProperties() const {
    // The rows together are as high as the table stands on the page, and no higher: a table that
    // fills the page to its bottom margin must not push its last row onto a page of its own. Heights
    // are written in whole twentieths of a point, each row taking what the rows before it left over
    // of their rounding (so that the rounding of many rows never adds up), and the last row keeps
    // its bottom rule within its height (a word processor draws the table's last rule below it).
    // A row of fixed height is never lower than what its cells write in it: the word processor cuts
    // off what passes its foot. (A row that holds two lines of a label reaching up past its top rule
    // is lower on the page than the lines written one under the other, and lost the second.) It
    // takes the height from the fixed rows after it, as far as they have room to spare beyond their
    // own content: the rules below stand where the page draws them, and the table grows no taller
    // (a taller table pushes what follows it off the foot of its page). What they cannot give, the
    // row takes on top, and the table grows: cut short, a row loses its last line under the rule
    // below it (the last row of a box, with no row below to give, had its source line struck
    // through by the box's foot), and a page that comes out the taller has its overrun taken out
    // of its spacing and of rows with room to spare (KXDocxPage::fitSectionsIntoTheBody).
    std::vector<KXDocx_TrPr> written;
    std::vector<long long> leastTwips(tableRowArray_.size(), 0);
    written.reserve(tableRowArray_.size());
    for (const auto& row : tableRowArray_) written.push_back(row->writtenTrProperty());
    if (!written.empty()) {
        KXDocx_TrPr& last = written.back();
        const double rule = KXDocxBorderDisplayWidth(tableRowArray_.back()->trProperty().bottom);
        if (rule > 0 && last.trHeight.val - rule >= kLeastRowHeight)
            last.trHeight.val = static_cast<float>(last.trHeight.val - rule);
    }
    std::vector<double> content(written.size(), 0);
    for (size_t i = 0; i < written.size(); ++i)
        if (written[i].trHeight.hRule == KXDocx_TrHeight::kExact)
            content[i] = tableRowArray_[i]->writtenContentHeight();
    for (size_t i = 0; i < written.size(); ++i) {
        KXDocx_TrPr& p = written[i];
        if (p.trHeight.hRule != KXDocx_TrHeight::kExact || !(content[i] > p.trHeight.val) || !std::isfinite(content[i]))
            continue;
        double wanted = content[i] - p.trHeight.val, raised = 0;
        for (size_t j = i + 1; j < written.size() && raised < wanted; ++j) {
            const double take = std::min(wanted - raised, roomToSpare(written, content, j));
            if (!(take > 0)) continue;
            written[j].trHeight.val = static_cast<float>(written[j].trHeight.val - take);
            raised += take;
        }
        p.trHeight.val = static_cast<float>(p.trHeight.val + wanted);
        leastTwips[i] = static_cast<long long>(std::ceil(p.trHeight.val * 20 - kTwipSlack));
    }
    double total = 0;
    long long twips = 0;
    for (size_t i = 0; i < written.size(); ++i) {
        KXDocx_TrPr& p = written[i];
        total += p.trHeight.val;
        const long long upTo =
            std::max(static_cast<long long>(std::floor(total * 20 + kTwipSlack)), twips + leastTwips[i]);
        p.trHeight.val = static_cast<float>(static_cast<double>(upTo - twips) / 20);
        twips = upTo;
        total = std::max(total, static_cast<double>(upTo) / 20);  // a row raised to its content ends there
    }
    return written;
}

double KXDocxTable::roomToSpare(const std::vector<KXDocx_TrPr>& written, const std::vector<double>& content,
                                size_t row) const {
    // Only a fixed row gives height away (one of least height grows again to hold its content), and
    // not one that holds a nested table, whose height is not counted in its content.
    if (written[row].trHeight.hRule != KXDocx_TrHeight::kExact) return 0;
    for (const auto& cell : tableRowArray_[row]->tableCellArray())
        if (!cell->displayTableCell()->allSubTableArray().empty()) return 0;
    double room = written[row].trHeight.val - std::max(content[row], kLeastRowHeight);
    // A cell merged over several rows keeps their heights together as high as its content.
    for (const auto& group : cellGroupArray_) {
        const kx::Range rows = group->rowRange();
        if (rows.length < 2 || row < rows.location || row >= rows.end() || rows.end() > written.size()) continue;
        double together = 0;
        for (std::uint64_t k = rows.location; k < rows.end(); ++k) together += written[k].trHeight.val;
        room = std::min(room, together - group->writtenContentHeight());
    }
    return room > 0 ? room : 0;
}

double KXDocxTable::giveUpSpaceAround(double most) {
    double taken = 0;
    for (double* space : {&textWrappingToNoneMarginBottom_, &textWrappingToNoneMarginTop_}) {
        const double t = std::clamp(*space, 0.0, std::max(0.0, most - taken));
        *space -= t;
        taken += t;
    }
    return taken;
}

double KXDocxTable::giveUpRowHeight(double most) {
    double taken = 0;
    if (!(most > 0) || tableRowArray_.empty()) return taken;
    const std::vector<KXDocx_TrPr> written = writtenRowProperties();
    std::vector<double> content(written.size(), 0);
    for (size_t i = 0; i < written.size(); ++i) content[i] = tableRowArray_[i]->writtenContentHeight();
    for (size_t i = written.size(); i-- > 0 && taken < most;) {
        // A row of least height gives away what a fixed row of its height would.
        std::vector<KXDocx_TrPr> fixed = written;
        fixed[i].trHeight.hRule = KXDocx_TrHeight::kExact;
        const double t = std::clamp(roomToSpare(fixed, content, i), 0.0, most - taken);
        if (!(t > 0)) continue;
        KXDocx_TrPr p = tableRowArray_[i]->trProperty();
        p.trHeight.val = static_cast<float>(p.trHeight.val - t);
        tableRowArray_[i]->setTrProperty(p);
        taken += t;
    }
    return taken;
}

double KXDocxTable::writtenHeight() const {
    double height = 0;
    for (const KXDocx_TrPr& p : writtenRowProperties()) height += p.trHeight.val;
    return height;
}

void KXDocxTable::writeRows(XMLFileWriter& writer) {
    const std::vector<KXDocx_TrPr> written = writtenRowProperties();
    for (size_t i = 0; i < tableRowArray_.size(); ++i) tableRowArray_[i]->writeWithXMLWriter(writer, written[i]);
}

void KXDocxTable::writeTextBoxStartWithXMLWriter(XMLFileWriter& writer) {
    writer.writeStartElementWithNamespace(W, "r");
    writer.writeStartElementWithNamespace(W, "rPr");
    writer.writeEndElement();
    writer.writeStartElementWithNamespace(W, "pict");

    const kx::Rect box = bounds_.insetBy(-tblProperty_.tblBorders.left.sz, -tblProperty_.tblBorders.top.sz);
    double top = box.origin.y;
    if (textBoxRelativeParagraph_) top -= textBoxRelativeParagraph_->contentFrame().origin.y;
    // Stacked by the shapes' counter, negated: each later table stands behind the one before it.
    const long long zIndex = -static_cast<long long>(KXDocxCounters::sharedInstance().nextShapeZIndex());
    std::string style = kx::format("position:%s;left:%0.0f;text-align:%s;", "absolute", 0.0, "left");
    style += kx::format("margin-left:%0.0fpt;width:%0.0fpt;height:%0.0fpt;", box.origin.x, box.size.width,
                        box.size.height);
    style += kx::format("z-index:%lld;mso-position-horizontal-relative:%s;", zIndex, "page");
    style += kx::format("margin-top:%0.0fpt;mso-position-vertical-relative:%s;v-text-anchor:%s", top,
                        textBoxRelativeParagraph_ ? "paragraph" : "page", "top");

    // The document's text-box type (defined once, before its first use); every table's box carries
    // the same id and o:spid, as every text box does. A table's box keeps the type in its own
    // "w:pict", unlike a text box of lines: given the type apart, the document's first table box
    // is read by LibreOffice as a frame, whose wrap sets the lines of the paragraph that holds it
    // out into the left margin and the box's top border through the caption above it.
    KXDocxVMLShapeTypes::sharedInstance().writeStartShape(writer, KXDocxVMLShapeTypes::Kind::TextBox, "TextBox 1");
    writer.writeAttribute("style", style);
    writer.writeAttribute("filled", "false");
    writer.writeAttribute("stroked", "false");
    writer.writeStartElementWithNamespace(V, "textbox");
    writer.writeAttribute("inset", "0,0,0,0");
    writer.writeStartElementWithNamespace(W, "txbxContent");
}

void KXDocxTable::writeTextBoxEndWithXMLWriter(XMLFileWriter& writer) {
    // The story of a text box ends with a paragraph, as a cell does.
    writer.writeStartElementWithNamespace(W, "p");
    writer.writeEndElement();
    writer.writeEndElement();  // txbxContent
    writer.writeEndElement();  // textbox
    writer.writeStartElementWithNamespace(W10, "wrap");
    writer.writeAttribute("type", "none");
    writer.writeEndElement();
    writer.writeEndElement();  // shape
    writer.writeEndElement();  // pict
    writer.writeEndElement();  // r
}

std::shared_ptr<KXDocxTableCell> KXDocxTable::firstTableCell() const {
    if (tableRowArray_.empty() || tableRowArray_.front()->tableCellArray().empty()) return nullptr;
    return tableRowArray_.front()->tableCellArray().front();
}

std::shared_ptr<KXDocxTableCell> KXDocxTable::lastTableCell() const {
    if (tableRowArray_.empty() || tableRowArray_.back()->tableCellArray().empty()) return nullptr;
    return tableRowArray_.back()->tableCellArray().back();
}

std::shared_ptr<KXDocxParagraph> KXDocxTable::defaultParagraph() {
    if (defaultParagraph_) return defaultParagraph_;
    for (const auto& row : tableRowArray_)
        if (auto p = row->defaultParagraph()) {
            defaultParagraph_ = p;
            break;
        }
    return defaultParagraph_;
}
