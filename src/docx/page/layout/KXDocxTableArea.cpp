#include "docx/page/layout/KXDocxTableArea.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "docx/model/KXDocxUtilities.h"
#include "docx/page/layout/KXDocxChartBars_p.h"
#include "docx/page/layout/KXDocxTable.h"
#include "docx/page/layout/KXDocxTableManager.h"
#include "platform/Format.h"
#include "platform/TextBreaks.h"

namespace {

// A line shorter than this is a tick or a dash; an area made mostly of them is no table.
constexpr float kShortLine = 5.1f;
// Grid points closer than this across are on one row (one column): the rules of one row are seldom
// drawn more than a few points apart.
constexpr float kSameRow = 5.1f;
// Areas closer than this belong to one table: the gap between two drawn boxes of one grid.
constexpr double kClusterDistance = 5.1;
// A curve or a free line of the area crossing more than this share of its width or height draws a
// chart over the grid, not a cell's content.
constexpr double kChartReach = 0.45;
// Filled bars starting together and shorter than this share of the area are the bars of a chart;
// the filled rules of a table run (nearly) across it.
constexpr double kChartBarShare = 0.75;
// Only lines longer than this are weighed as a chart's bars or axes: shorter ones are ticks.
constexpr float kChartLine = 15.1f;
// A filled path at most this wide or high is a rule drawn as a fill, not a cell's shading.
constexpr double kShadingPath = 3.0;
// A nested table belongs to the cell holding a point just inside its top left corner, clear of the
// rules it shares with that cell.
constexpr double kNestedCorner = 2.0;

// A table draws each edge of its grid whole: an edge the page draws along some of its length, but
// less than this share of it, is a stub (a tick, a scale bar's division) that the table would draw
// across whatever stands beside it. Edges no longer than kShortEdge are not weighed.
constexpr double kDrawnEdgeShare = 0.5;
constexpr double kShortEdge = 6.2;
// A line runs along an edge when it lies within this of it across: the joins of drawn rules miss
// by a stroke's width.
constexpr double kAlongEdge = 3.1;

// Letters of one word stand at most this share of the smaller letter's height apart (or overlap by as
// much): kerning and letter spacing stay below it, a gap between words set without a blank above it.
constexpr double kWordJoin = 0.15;

double areaOf(const kx::Rect& r) { return r.isNull() ? 0 : r.width() * r.height(); }

double overlapArea(const kx::Rect& a, const kx::Rect& b) { return areaOf(a.intersection(b)); }

// The rules of a table that stand across a line of text (its vertical lines), by where they stand:
// a rule between two columns parts the words on either side of it however close they come.
class Rules {
public:
    explicit Rules(const KXDocxTableLineArray& lines) {
        for (const auto& line : lines) {
            if (line->isHorizontalLine()) continue;
            const double x = 0.5 * (static_cast<double>(line->min_x()) + static_cast<double>(line->max_x()));
            if (std::isfinite(x)) rules_.push_back({x, line->min_y(), line->max_y()});
        }
        std::sort(rules_.begin(), rules_.end(), [](const Rule& a, const Rule& b) { return a.x < b.x; });
    }

    // Whether a rule stands from the end of a to the start of b (either edge included), down past
    // the middle of the height the two share. A rule through a letter parts nothing.
    bool parts(const kx::Rect& a, const kx::Rect& b) const {
        const double low = std::min(a.maxX(), b.minX()), high = std::max(a.maxX(), b.minX());
        const double y = 0.5 * (std::max(a.minY(), b.minY()) + std::min(a.maxY(), b.maxY()));
        auto it = std::lower_bound(rules_.begin(), rules_.end(), low, [](const Rule& r, double v) { return r.x < v; });
        for (; it != rules_.end() && it->x <= high; ++it)
            if (it->top <= y && y <= it->bottom) return true;
        return false;
    }

private:
    struct Rule {
        double x;
        double top, bottom;
    };
    std::vector<Rule> rules_;
};

// Whether b, drawn right after a, goes on with a's word.
bool continuesWord(const KXDocxRunText& a, const KXDocxRunText& b, const Rules& rules) {
    const std::u16string& ta = a.runText();
    const std::u16string& tb = b.runText();
    if (ta.empty() || tb.empty() || kx::isWhitespaceOrNewline(ta.back()) || kx::isWhitespaceOrNewline(tb.front())) return false;
    const kx::Rect ra = a.displayRect().standardized(), rb = b.displayRect().standardized();
    const double h = std::min(ra.height(), rb.height());
    if (!(h > 0)) return false;
    const double across = std::min(ra.maxY(), rb.maxY()) - std::max(ra.minY(), rb.minY());
    const double gap = rb.minX() - ra.maxX();
    return across > 0.5 * h && std::abs(gap) <= kWordJoin * h && !rules.parts(ra, rb);
}

std::uint64_t scanEnd(const KXDocxRun& run) { return run.pdfScanIndex() + run.pdfScanLength(); }

// The lines of one direction by where they stand across, for the length of an edge of the grid
// that they draw to be measured.
class DrawnEdges {
public:
    DrawnEdges(const KXDocxTableLineArray& lines, bool horizontal) : horizontal_(horizontal) {
        for (const auto& line : lines) {
            if (line->isHorizontalLine() != horizontal) continue;
            const double low = horizontal ? line->min_y() : line->min_x();
            const double high = horizontal ? line->max_y() : line->max_x();
            const double from = horizontal ? line->min_x() : line->min_y();
            const double to = horizontal ? line->max_x() : line->max_y();
            if (std::isfinite(low) && std::isfinite(high) && std::isfinite(from) && std::isfinite(to))
                pieces_.push_back({low, high, from, to});
        }
        std::sort(pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) { return a.low < b.low; });
        // The most any piece reaches across, for the search to start far enough back.
        for (const Piece& p : pieces_) widest_ = std::max(widest_, p.high - p.low);
    }

    // The share of the edge from a to b (along this direction) that the lines draw; 0 when they
    // draw no more than kAlongEdge of it (a rule reaching past a join by its stroke).
    double drawnShare(kx::Point a, kx::Point b) const {
        const double across = horizontal_ ? 0.5 * (a.y + b.y) : 0.5 * (a.x + b.x);
        const double from = std::min(horizontal_ ? a.x : a.y, horizontal_ ? b.x : b.y);
        const double to = std::max(horizontal_ ? a.x : a.y, horizontal_ ? b.x : b.y);
        if (!(to - from > 0)) return 1;
        auto first = std::lower_bound(pieces_.begin(), pieces_.end(), across - kAlongEdge - widest_,
                                      [](const Piece& p, double v) { return p.low < v; });
        std::vector<std::pair<double, double>> spans;
        for (auto it = first; it != pieces_.end() && it->low <= across + kAlongEdge; ++it) {
            if (it->high < across - kAlongEdge) continue;
            const double s = std::max(from, it->from), e = std::min(to, it->to);
            if (e > s) spans.push_back({s, e});
        }
        std::sort(spans.begin(), spans.end());
        double drawn = 0, reached = from;
        for (const auto& [s, e] : spans) {
            if (e <= reached) continue;
            drawn += e - std::max(s, reached);
            reached = e;
        }
        return drawn > kAlongEdge ? drawn / (to - from) : 0;
    }

private:
    struct Piece {
        double low, high, from, to;
    };
    bool horizontal_;
    std::vector<Piece> pieces_;
    double widest_ = 0;
};

}  // namespace

KXDocxTableArea::KXDocxTableArea(const KXDocxTableLineArray& lines)
    : tableLines_(lines), bounds_(KXDocxTableLine::BoundsOfTableLines(lines)) {
    // The paths of the pieces in first-seen order, each once (a set for the check: an area of many
    // ruled cells has thousands of paths).
    std::unordered_set<const KXDocxRunPath*> seen;
    auto addPaths = [&](const KXDocxTableLine& piece) {
        for (const auto& path : piece.allRunPathArray())
            if (seen.insert(path.get()).second) allRunPathArray_.push_back(path);
    };
    for (const auto& line : lines) {
        if (line->subLineArray().empty()) {
            addPaths(*line);
        } else {
            for (const auto& piece : line->subLineArray()) addPaths(*piece);
        }
    }
    if (!allRunPathArray_.empty()) {
        minPDFScanIndex_ = allRunPathArray_.front()->pdfScanIndex();
        maxPDFScanIndex_ = scanEnd(*allRunPathArray_.front());
        for (const auto& path : allRunPathArray_) {
            minPDFScanIndex_ = std::min(minPDFScanIndex_, path->pdfScanIndex());
            maxPDFScanIndex_ = std::max(maxPDFScanIndex_, scanEnd(*path));
        }
    }
}

std::string KXDocxTableArea::description() const {
    return kx::format("<KXDocxTableArea: %p:[minPDFScanIndex:%llu, maxPDFScanIndex:%llu][bounds:[%f, %f, %f, %f]]>",
                      static_cast<const void*>(this), static_cast<unsigned long long>(minPDFScanIndex_),
                      static_cast<unsigned long long>(maxPDFScanIndex_), bounds_.origin.x, bounds_.origin.y,
                      bounds_.size.width, bounds_.size.height);
}

bool KXDocxTableArea::isValidTableLines() const {
    return tableLines_.size() >= 5 && bounds_.width() >= 6 && bounds_.height() >= 6;
}

void KXDocxTableArea::setAllTableLinesInvalid() {
    for (const auto& line : tableLines_) line->setIsInvalid(true);
    for (const auto& line : tableLines_removed_) line->setIsInvalid(true);
    for (const auto& sub : allSubAreaArray_) sub->setAllTableLinesInvalid();
}

void KXDocxTableArea::setAllTableLinesValid() {
    for (const auto& line : tableLines_) line->setIsInvalid(false);
    for (const auto& line : tableLines_removed_) line->setIsInvalid(false);
    for (const auto& sub : allSubAreaArray_) sub->setAllTableLinesValid();
}

bool KXDocxTableArea::addRunText(const std::shared_ptr<KXDocxRunText>& run) {
    if (std::find(allRunTextArray_.begin(), allRunTextArray_.end(), run) != allRunTextArray_.end()) return true;
    allRunTextArray_.push_back(run);
    // The scan range of the texts grows with each new one (only this adds to the array).
    if (allRunTextArray_.size() == 1) {
        minTextPDFScanIndex_ = run->pdfScanIndex();
        maxTextPDFScanIndex_ = scanEnd(*run);
    } else {
        minTextPDFScanIndex_ = std::min(minTextPDFScanIndex_, run->pdfScanIndex());
        maxTextPDFScanIndex_ = std::max(maxTextPDFScanIndex_, scanEnd(*run));
    }
    return true;
}

std::shared_ptr<KXDocxTableArea> KXDocxTableArea::isIntersectAreas(const KXDocxTableAreaArray& areas,
                                                                   double factor) const {
    const kx::Rect grown = bounds_.insetBy(-factor, -factor);
    for (const auto& area : areas)
        if (area->bounds_.intersects(grown)) return area;
    return nullptr;
}

void KXDocxTableArea::caculateIntersectionPoints() {
    intersectPointArray_ = tableLines_.empty() ? KXDocxTablePointArray{}
                                               : KXDocxTableManager::KDFindIntersectionPoints(tableLines_);
    for (const auto& point : intersectPointArray_)
        point->setTableLines(KXDocxTableManager::FindInterTableLines(tableLines_, point->point()));
}

bool KXDocxTableArea::isGraphChart() const {
    for (const auto& path : allRunPathArray_excluded_) {
        if (!path->isHaveCurve() && path->runLineType() != KXDocxRunPath::kLineTypeOther) continue;
        if (path->boundingBox().contains(bounds_)) continue;
        const kx::Rect i = path->boundingBox().intersection(bounds_);
        if (i.isNull()) continue;
        if (i.width() > kChartReach * bounds_.width() || i.height() > kChartReach * bounds_.height()) return true;
    }
    // Bars standing on the area's rules with gridlines across them.
    if (kx::detail::ChartBars(tableLines_).isChart(allRunPathArray_excluded_)) return true;
    KXDocxTableLineArray strokedH, strokedV, filledH, filledV;
    for (const auto& line : tableLines_) {
        if (!(line->lineLength() > static_cast<double>(kChartLine))) continue;
        if (line->isStroked()) (line->isHorizontalLine() ? strokedH : strokedV).push_back(line);
        if (line->isFilled()) (line->isHorizontalLine() ? filledH : filledV).push_back(line);
    }
    const long filledPaths = std::count_if(allRunPathArray_excluded_.begin(), allRunPathArray_excluded_.end(),
                                           [](const auto& p) { return p->pictInfo() && p->pictInfo()->filled(); });
    if (filledPaths < 3) return false;
    const long sH = static_cast<long>(strokedH.size()), fH = static_cast<long>(filledH.size());
    const long sV = static_cast<long>(strokedV.size()), fV = static_cast<long>(filledV.size());
    if (sH - fH <= 2 && KXDocxTableLine::IsHaveSameStartLines(filledH)) {
        for (const auto& line : filledH)
            if (line->lineLength() < kChartBarShare * bounds_.width()) return true;
    }
    if (sV - fV > 2) return false;
    if (!KXDocxTableLine::IsHaveSameStartLines(filledV)) return false;
    for (const auto& line : filledV)
        if (line->lineLength() < kChartBarShare * bounds_.height()) return true;
    return false;
}

bool KXDocxTableArea::isValidTableArea() {
    KXDocxTableLineArray shortLines;
    for (const auto& line : tableLines_)
        if (line->lineLength() < static_cast<double>(kShortLine)) shortLines.push_back(line);
    if (shortLines.size() > tableLines_.size() / 2) return false;
    std::erase_if(tableLines_, [&](const auto& line) {
        return std::find(shortLines.begin(), shortLines.end(), line) != shortLines.end();
    });
    tableLines_removed_.insert(tableLines_removed_.end(), shortLines.begin(), shortLines.end());
    if (isGraphChart()) return false;

    // The lines through each point are found only for a grid that can make a table: that search
    // costs points × lines.
    intersectPointArray_ = tableLines_.empty() ? KXDocxTablePointArray{}
                                               : KXDocxTableManager::KDFindIntersectionPoints(tableLines_);
    if (intersectPointArray_.size() < 4) return false;
    if (intersectPointArray_.size() <= 5) return false;  // a single box
    tablePoints_ = SortTablePointsGroup(intersectPointArray_);
    if (!tablePoints_.empty()) {
        const size_t k = tablePoints_.front().size();
        for (const auto& row : tablePoints_)
            if (row.size() != k) return false;
        // Word holds at most 63 columns: a wider grid makes no table, and its lines and texts stay
        // on the page.
        if (k > static_cast<size_t>(KXDocxTable::kMaxColumnCount) + 1) return false;
    }
    for (const auto& point : intersectPointArray_)
        point->setTableLines(KXDocxTableManager::FindInterTableLines(tableLines_, point->point()));
    if (!isEveryEdgeDrawnWholeOrNot()) return false;

    if (allRunPathArray_.size() == 2) {
        const auto &a = allRunPathArray_[0], &b = allRunPathArray_[1];
        if (a->pictInfo() && b->pictInfo() && a->pictInfo()->filled() && b->pictInfo()->filled()) {
            const kx::Rect &ab = a->boundingBox(), &bb = b->boundingBox();
            if (!ab.intersects(bb)) return false;
            const double d = std::max({a->pictInfo()->strokeweight(), b->pictInfo()->strokeweight(), 3.0});
            const kx::Rect bInset = bb.insetBy(d, d), aInset = ab.insetBy(d, d);
            if (!bInset.isNull() && ab.contains(bInset)) return false;
            if (!aInset.isNull() && bb.contains(aInset)) return false;
        }
    }
    return true;
}

bool KXDocxTableArea::isEveryEdgeDrawnWholeOrNot() const {
    const std::vector<KXDocxTablePointArray>& G = tablePoints_;
    if (G.empty()) return true;
    const DrawnEdges across(tableLines_, true), down(tableLines_, false);
    auto whole = [](const DrawnEdges& lines, kx::Point a, kx::Point b) {
        if (!(std::hypot(b.x - a.x, b.y - a.y) > kShortEdge)) return true;
        const double share = lines.drawnShare(a, b);
        return share == 0 || share >= kDrawnEdgeShare;
    };
    for (size_t r = 0; r < G.size(); ++r)
        for (size_t c = 0; c < G[r].size(); ++c) {
            const kx::Point p = G[r][c]->point();
            if (c + 1 < G[r].size() && !whole(across, p, G[r][c + 1]->point())) return false;
            if (r + 1 < G.size() && c < G[r + 1].size() && !whole(down, p, G[r + 1][c]->point())) return false;
        }
    return true;
}

void KXDocxTableArea::foldIn(KXDocxTableArea& sub) {
    sub.setAllTableLinesInvalid();
    for (const auto& path : sub.allRunPathArray_)
        if (std::find(allRunPathArray_.begin(), allRunPathArray_.end(), path) == allRunPathArray_.end())
            allRunPathArray_.push_back(path);
    tableLines_.insert(tableLines_.end(), sub.tableLines_.begin(), sub.tableLines_.end());
    for (const auto& text : sub.allRunTextArray_) addRunText(text);
}

std::shared_ptr<KXDocxTable> KXDocxTableArea::createTable() {
    const std::vector<KXDocxTablePointArray>& G = tablePoints_;
    if (G.size() < 2 || G.front().size() < 2) return nullptr;
    const size_t R = G.size(), K = G.front().size();
    if (K - 1 > static_cast<size_t>(KXDocxTable::kMaxColumnCount)) return nullptr;
    for (const auto& row : G)
        if (row.size() != K) return nullptr;

    auto table = std::make_shared<KXDocxTable>();
    table->setPdfScanIndex(minPDFScanIndex_);
    table->setPdfScanIndex_orignal(minPDFScanIndex_);
    table->setPdfScanLength(1);
    table->setBounds(bounds_);
    table->setMinPDFScanIndex(minPDFScanIndex_);
    table->setMaxPDFScanIndex(maxPDFScanIndex_);
    table->setMinTextPDFScanIndex(minTextPDFScanIndex_);
    table->setMaxTextPDFScanIndex(maxTextPDFScanIndex_);

    // One border per edge of the grid, shared by the cells on either side of it: a cell's right
    // (bottom) border is its neighbour's left (top) one. An edge gives up the lines that the next
    // edge of its kind, to its right (below it), also runs along.
    auto removeShared = [](KXDocxTableBorder& from, const KXDocxTableBorder& other) {
        const KXDocxTableLineArray& theirs = other.tableLines();
        std::erase_if(from.tableLines(),
                      [&](const auto& line) { return std::find(theirs.begin(), theirs.end(), line) != theirs.end(); });
    };
    std::vector<std::shared_ptr<KXDocxTableBorder>> across(R * (K - 1)), down((R - 1) * K);
    auto acrossAt = [&](size_t r, size_t c) -> std::shared_ptr<KXDocxTableBorder>& { return across[r * (K - 1) + c]; };
    auto downAt = [&](size_t r, size_t c) -> std::shared_ptr<KXDocxTableBorder>& { return down[r * K + c]; };
    for (size_t r = 0; r < R; ++r)
        for (size_t c = 0; c + 1 < K; ++c) acrossAt(r, c) = std::make_shared<KXDocxTableBorder>(G[r][c], G[r][c + 1], true);
    for (size_t r = 0; r + 1 < R; ++r)
        for (size_t c = 0; c < K; ++c) downAt(r, c) = std::make_shared<KXDocxTableBorder>(G[r][c], G[r + 1][c], false);
    // From the top (left): the next edge still holds all its lines when this one gives them up.
    for (size_t r = 0; r + 1 < R; ++r)
        for (size_t c = 0; c + 1 < K; ++c) removeShared(*acrossAt(r, c), *acrossAt(r + 1, c));
    for (size_t r = 0; r + 1 < R; ++r)
        for (size_t c = 0; c + 1 < K; ++c) removeShared(*downAt(r, c), *downAt(r, c + 1));
    KXDocxTableBorder::PieceIndex pieces;
    for (const auto& border : across) border->initProcessTableLines(&pieces);
    for (const auto& border : down) border->initProcessTableLines(&pieces);

    KXDocxTableCellArray allCells;
    for (size_t r = 0; r + 1 < R; ++r) {
        auto row = std::make_shared<KXDocxTableRow>(G[r][0], G[r][K - 1], G[r + 1][0], G[r + 1][K - 1]);
        row->setRowIndex(static_cast<std::int64_t>(table->tableRowArray().size()));
        row->setSuperTable(table.get());
        for (size_t c = 0; c + 1 < K; ++c) {
            auto cell = std::make_shared<KXDocxTableCell>(G[r][c], G[r][c + 1], G[r + 1][c], G[r + 1][c + 1],
                                                          acrossAt(r, c), acrossAt(r + 1, c), downAt(r, c),
                                                          downAt(r, c + 1));
            cell->setSuperTableRow(row.get());
            cell->setRowRange({static_cast<std::uint64_t>(row->rowIndex()), 1});
            cell->setColumnRange({c, 1});
            row->tableCellArray().push_back(cell);
            allCells.push_back(cell);
        }
        table->tableRowArray().push_back(row);
    }
    const KXDocxTableRowArray& rows = table->tableRowArray();

    // Nested tables. A sub-area is validated first; one that is no table, or makes none with a row,
    // gives its lines, paths and texts back to this area.
    for (const auto& sub : allSubAreaArray_) {
        std::shared_ptr<KXDocxTable> nested = sub->isValidTableArea() ? sub->createTable() : nullptr;
        if (!nested || !nested->isWritable()) {
            foldIn(*sub);
            continue;
        }
        nested->setSuperTable(table.get());
        table->allSubTableArray().push_back(nested);
        const kx::Point corner{nested->bounds().origin.x + kNestedCorner, nested->bounds().origin.y + kNestedCorner};
        for (const auto& cell : allCells)
            if (cell->bounds().contains(corner)) cell->allSubTableArray().push_back(nested);
    }

    // Texts, a word at a time. A word goes to the cell holding more than half of it; one lying across
    // cells with none holding half goes to the cell it overlaps most; one on no cell stays on the page.
    // The rows a text may overlap are found by their tops, which grow down the table.
    std::vector<double> rowTops;
    for (const auto& row : rows) rowTops.push_back(row->bounds().minY());
    auto cellsNear = [&](const kx::Rect& d) {
        KXDocxTableCellArray near;
        size_t r = static_cast<size_t>(std::upper_bound(rowTops.begin(), rowTops.end(), d.minY()) - rowTops.begin());
        r = r > 0 ? r - 1 : 0;
        for (; r < rows.size() && rowTops[r] <= d.maxY(); ++r)
            near.insert(near.end(), rows[r]->tableCellArray().begin(), rows[r]->tableCellArray().end());
        return near;
    };
    KXDocxRunTextArray kept;
    for (const KXDocxRunTextArray& word : WordsOf(allRunTextArray_, tableLines_)) {
        kx::Rect d = word.front()->displayRect();
        double half = 0;
        for (const auto& run : word) {
            d = d.unionWith(run->displayRect());
            half += areaOf(run->displayRect()) * 0.5;
        }
        bool placed = false;
        std::shared_ptr<KXDocxTableCell> most;
        double mostArea = 0;
        const KXDocxTableCellArray near = cellsNear(d.standardized());
        for (const auto& cell : near) {
            double a = 0;
            for (const auto& run : word) a += overlapArea(cell->bounds(), run->displayRect());
            if (a > half && a > 0) {
                for (const auto& run : word) cell->addRunTextIfNeed(run);
                placed = true;
            }
            if (a > mostArea) {
                mostArea = a;
                most = cell;
            }
        }
        if (!placed && !most && areaOf(d) == 0) {
            const kx::Point centre{d.midX(), d.midY()};
            for (const auto& cell : near)
                if (cell->bounds().contains(centre)) {
                    most = cell;
                    break;
                }
        }
        if (!placed && most) {
            for (const auto& run : word) most->addRunTextIfNeed(run);
            placed = true;
        }
        if (placed) kept.insert(kept.end(), word.begin(), word.end());
    }
    table->setAllRunTextArray(std::move(kept));

    // Shading: each box of a fill (a fill may be one path of many boxes) is offered to the cells
    // whose middle it holds; a cell takes the last painted fill that covers most of it.
    for (const auto& path : allRunPathArray_) {
        if (!path->pictInfo() || !path->pictInfo()->filled()) continue;
        const kx::Rect& box = path->boundingBox();
        if (!(box.width() > kShadingPath && box.height() > kShadingPath)) continue;
        std::vector<kx::Rect> boxes = path->fillRectangles();
        if (boxes.empty()) boxes.push_back(box);
        for (const auto& cell : allCells) {
            const kx::Rect& b = cell->bounds();
            const kx::Rect inner = b.insetBy(b.width() / 4, b.height() / 4);
            if (!inner.isNull() &&
                std::any_of(boxes.begin(), boxes.end(), [&](const kx::Rect& r) { return r.contains(inner); }))
                cell->addTableShadingRunPathIfNeed(path);
        }
    }
    // A cell's fill is the ground the rules along its edges show on. Where it reaches is where the
    // boxes of its colour over more than half of the cell reach (a row may be painted twice, in a
    // box to its edges and a smaller one within).
    for (const auto& cell : allCells) {
        const KXDocx_Shading shading = cell->cellShading();
        if (shading.val == 0) continue;
        const kx::Rect& b = cell->bounds();
        kx::Rect shaded = kx::Rect::null();
        KXDocxRunPathArray fills = cell->tableShadingRunPaths();
        if (const auto from = cell->shadingRunPath()) fills.push_back(from);
        for (const auto& path : fills) {
            const KXDocxPathInfo* info = path->pictInfo();
            if (!info || !info->filled() || !KXDocxColorIsEqual(info->fillColorKX(), shading.fill)) continue;
            std::vector<kx::Rect> boxes = path->fillRectangles();
            if (boxes.empty()) boxes.push_back(path->boundingBox());
            for (const kx::Rect& box : boxes)
                if (overlapArea(b, box) > 0.5 * areaOf(b)) shaded = shaded.isNull() ? box : shaded.unionWith(box);
        }
        for (const auto& border : {cell->borderTop(), cell->borderBottom(), cell->borderLeft(), cell->borderRight()})
            if (border) border->addShadingBeside(shading.fill, shaded);
    }
    return table;
}

std::vector<KXDocxRunTextArray> KXDocxTableArea::WordsOf(const KXDocxRunTextArray& runs,
                                                         const KXDocxTableLineArray& rules) {
    const Rules parting(rules);
    std::vector<KXDocxRunTextArray> words;
    for (const auto& run : runs) {
        if (words.empty() || !continuesWord(*words.back().back(), *run, parting)) words.emplace_back();
        words.back().push_back(run);
    }
    return words;
}

KXDocxTableAreaArray KXDocxTableArea::FindIntersectTableAreas(const KXDocxTableAreaArray& areas) {
    if (areas.empty()) return {};
    KXDocxTableAreaArray cluster{areas.front()};
    KXDocxTableAreaArray rest(areas.begin() + 1, areas.end());
    while (!rest.empty()) {
        auto it = std::find_if(rest.begin(), rest.end(),
                               [&](const auto& a) { return a->isIntersectAreas(cluster, kClusterDistance) != nullptr; });
        if (it == rest.end()) break;
        cluster.push_back(*it);
        rest.erase(it);
    }
    return cluster;
}

KXDocxTableAreaArray KXDocxTableArea::FindTable(const KXDocxTableArea& area, const KXDocxTableAreaArray& subTables) {
    KXDocxTableAreaArray inside;
    for (const auto& sub : subTables)
        if (area.bounds_.contains(sub->bounds_)) inside.push_back(sub);
    return inside;
}

KXDocxTablePointArray KXDocxTableArea::FindSameXYTablePoints(const KXDocxTablePointArray& points, bool compareY) {
    if (points.size() <= 1) return points;
    const kx::Point first = points.front()->point();
    KXDocxTablePointArray same{points.front()};
    for (size_t i = 1; i < points.size(); ++i) {
        const kx::Point p = points[i]->point();
        const float d = compareY ? static_cast<float>(p.y - first.y) : static_cast<float>(p.x - first.x);
        if (std::fabs(d) < kSameRow) same.push_back(points[i]);
    }
    return same;
}

std::vector<KXDocxTablePointArray> KXDocxTableArea::SortTablePointsGroup(const KXDocxTablePointArray& points) {
    KXDocxTablePointArray sorted = points;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->point().y < b->point().y; });
    std::vector<KXDocxTablePointArray> rows;
    // Sorted by y, the points within 5.1 below the first remaining one follow it directly.
    size_t start = 0;
    while (start < sorted.size()) {
        const double top = sorted[start]->point().y;
        size_t end = start + 1;
        while (end < sorted.size() && std::fabs(static_cast<float>(sorted[end]->point().y - top)) < kSameRow) ++end;
        KXDocxTablePointArray row(sorted.begin() + static_cast<long>(start), sorted.begin() + static_cast<long>(end));
        std::stable_sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a->point().x < b->point().x; });
        rows.push_back(std::move(row));
        start = end;
    }
    return rows;
}
