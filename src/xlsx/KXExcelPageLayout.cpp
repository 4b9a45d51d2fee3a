// The grid layout of a spreadsheet page.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "capture/OverprintedRuns.h"
#include "xlsx/ExcelLayout_p.h"
#include "xlsx/KXExcelManager.h"
#include "xlsx/KXExcelNumber.h"
#include "xlsx/KXExcelPage.h"
#include "xlsx/KXExcelRunText.h"
#include "xlsx/KXExcelSortUtilities.h"
#include "xlsx/KXExcelTempColumn.h"
#include "xlsx/KXExcelTempRow.h"

using RunList = KXExcelPage::RunList;

namespace {

// The runs grouped by a key, the groups in the order of their first run.
template <class Key>
std::vector<RunList> groupedBy(const RunList& runs, Key key) {
    std::vector<RunList> groups;
    std::unordered_map<std::uint64_t, size_t> index;
    for (KXExcelRunText* r : runs) {
        auto [it, added] = index.emplace(key(r), groups.size());
        if (added) groups.emplace_back();
        groups[it->second].push_back(r);
    }
    return groups;
}

// ---- Row numbers over the row-first cut (page rows, columns, rows, columns) ----
// A list of rows lies one below the other: each row starts below everything numbered above it. The
// columns of a row lie side by side: each starts at the row's index, and the row ends below the
// deepest of them. A leaf's runs share its index when they stand on one line, and otherwise take
// one index each, from its last run to its first.

void numberLeafRows(const RunList& runs, std::uint64_t& maxIndex, std::uint64_t start) {
    if (runs.empty()) return;
    const bool differentLines = KXExcelPage::isRowsInRunTexts(runs);
    std::uint64_t current = start;
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        (*it)->setRowIndex(current);
        if (differentLines) {
            ++current;
            maxIndex = std::max(maxIndex, current);
        } else {
            maxIndex = std::max(maxIndex, current + 1);
        }
    }
}

void numberRowsSideBySide(const std::vector<std::unique_ptr<KXExcelTempColumn>>& columns, std::uint64_t& maxIndex,
                          std::uint64_t start);

void numberRowsDownwards(const std::vector<std::unique_ptr<KXExcelTempRow>>& rows, std::uint64_t& maxIndex,
                         std::uint64_t start) {
    std::uint64_t current = start;
    for (const auto& row : rows) {
        if (row->isLeaf())
            numberLeafRows(row->runTexts(), maxIndex, current);
        else
            numberRowsSideBySide(row->tempCells(), maxIndex, current);
        current = maxIndex;
    }
}

void numberRowsSideBySide(const std::vector<std::unique_ptr<KXExcelTempColumn>>& columns, std::uint64_t& maxIndex,
                          std::uint64_t start) {
    const std::uint64_t atEntry = maxIndex;
    std::uint64_t deepest = maxIndex;
    for (const auto& column : columns) {
        std::uint64_t own = atEntry;
        if (column->isLeaf())
            numberLeafRows(column->runTexts(), own, start);
        else
            numberRowsDownwards(column->tempRows(), own, start);
        deepest = std::max(deepest, own);
    }
    maxIndex = std::max(maxIndex, deepest);
}

// ---- Column numbers over the column-first cut (page columns, rows, columns, rows) ----
// Side by side, each part starts right of everything numbered left of it; the rows of a part lie
// one below the other, each starting at the part's index; every run of a leaf row takes a column
// of its own.

void numberLeafColumns(const RunList& runs, std::uint64_t& maxIndex, std::uint64_t start) {
    std::uint64_t current = start;
    for (KXExcelRunText* r : runs) {
        r->setColumnIndex(current);
        ++current;
        maxIndex = std::max(maxIndex, current);
    }
}

void numberColumnsDownwards(const std::vector<std::unique_ptr<KXExcelTempRow>>& rows, std::uint64_t& maxIndex,
                            std::uint64_t start);

void numberColumnsSideBySide(const std::vector<std::unique_ptr<KXExcelTempColumn>>& columns, std::uint64_t& maxIndex,
                             std::uint64_t start) {
    std::uint64_t current = start;
    for (const auto& column : columns) {
        if (column->isLeaf())
            numberLeafColumns(column->runTexts(), maxIndex, current);
        else
            numberColumnsDownwards(column->tempRows(), maxIndex, current);
        current = maxIndex;
    }
}

void numberColumnsDownwards(const std::vector<std::unique_ptr<KXExcelTempRow>>& rows, std::uint64_t& maxIndex,
                            std::uint64_t start) {
    const std::uint64_t atEntry = maxIndex;
    std::uint64_t widest = maxIndex;
    for (const auto& row : rows) {
        std::uint64_t own = atEntry;
        if (row->isLeaf())
            numberLeafColumns(row->runTexts(), own, start);
        else
            numberColumnsSideBySide(row->tempCells(), own, start);
        widest = std::max(widest, own);
    }
    maxIndex = std::max(maxIndex, widest);
}

std::uint64_t cellKey(std::uint64_t row, std::uint64_t column) { return (row << 32) ^ column; }

}  // namespace

void KXExcelPage::sortAllRunTextsByX() { allRunTextArray_ = KXExcelSortUtilities::SortRunTextsByX(allRunTextArray_); }
void KXExcelPage::sortAllRunTextsByY() { allRunTextArray_ = KXExcelSortUtilities::SortRunTextsByY(allRunTextArray_); }

void KXExcelPage::creatTempRowsByY() {
    allTempRowArray_.clear();
    for (RunList& band : kx::detail::bandsByY(allRunTextArray_))
        allTempRowArray_.push_back(std::make_unique<KXExcelTempRow>(std::move(band)));
}

void KXExcelPage::creatTempColumnsByX() {
    allTempColumnArray_.clear();
    for (RunList& band : kx::detail::bandsByX(allRunTextArray_))
        allTempColumnArray_.push_back(std::make_unique<KXExcelTempColumn>(std::move(band)));
}

RunList KXExcelPage::collectAllRunTextsInArray(const std::vector<std::unique_ptr<KXExcelTempRow>>& rows) {
    RunList runs;
    for (const auto& row : rows) row->collectAllRunTexts(runs);
    return runs;
}

void KXExcelPage::typesetRunTexts() {
    // Text drawn over itself is read once (a block of the page drawn again at its place came out
    // twice over in its cells).
    kx::dropOverprintedRuns(
        allRunTextArray_, [](const KXExcelRunText* r) -> const std::u16string& { return r->text(); },
        [](const KXExcelRunText* r) { return kx::Point{r->ctmInfo().xLeft, r->ctmInfo().yBase}; },
        [](const KXExcelRunText* r) { return r->textWidth(); },
        [](const KXExcelRunText* first, const KXExcelRunText* other) {
            if (first->ctmInfo().rotation != other->ctmInfo().rotation || first->ctmInfo().flip != other->ctmInfo().flip)
                return false;
            KXExcelRunTextProperty style = other->rPr();
            style.setRgbColor(first->rPr().rgbColor());
            return first->rPr().isEqualToRPr(style);
        });
    for (KXExcelRunText* r : allRunTextArray_) {
        r->setRowIndex(0);
        r->setColumnIndex(0);
        r->setRowLength(0);
        r->setColumnLength(0);
    }
    // The capture measured text turned a quarter in its own frame: before any cut, every run stands
    // in the page's one frame.
    orientRunTexts();
    splitRunsAtColumnEdges();
    joinRuledCells();
    sortAllRunTextsByX();
    sortAllRunTextsByY();
    creatTempRowsByY();
    const std::int32_t option = KXExcelManager::sharedInstance().OverlapTextOption();
    for (auto& row : allTempRowArray_) row->creatTempCell1(option);
    allRunTextArray_ = collectAllRunTextsInArray(allTempRowArray_);
    sortAllRunTextsByY();
    sortAllRunTextsByX();
    creatTempColumnsByX();
    for (auto& column : allTempColumnArray_) column->creatTempRow2();
    caculateRowNumber();
    // Columns are found once for the page from where its values align: numbered by the column-first
    // cut, each row's values took consecutive columns of their own, and a row with one value fewer
    // or one more (a number in the first column, a wrapped line) put them under other headers.
    assignTableColumns();
    caculateRunTextMergeLength();
}

void KXExcelPage::orientRunTexts() {
    auto frameOf = [](const KXExcelRunText* r) {
        const float rotation = r->ctmInfo().rotation;
        return rotation == 90 || rotation == 270 ? static_cast<int>(rotation) : 0;
    };
    // Lines at other angles belong to no frame of the page: they are not counted.
    std::unordered_map<int, std::uint64_t> characters;
    for (const KXExcelRunText* r : allRunTextArray_)
        if (!r->lineStartBox()) characters[frameOf(r)] += r->text().size();
    int page = 0;
    for (int frame : {0, 90, 270})
        if (characters[frame] > characters[page]) page = frame;
    pageFrame_ = page;
    const kx::AffineTransform into = kx::detail::readingFrame(page, pageSize_);
    for (KXExcelRunText* r : allRunTextArray_) {
        const int own = frameOf(r);
        if (own == page && !r->lineStartBox()) continue;
        // From the run's frame back to the page as shown, then into the page's frame. The run's
        // text reads across that frame: its baseline is taken at four fifths of its height. A line
        // at another angle keeps its whole text at the place where it starts: the box of its first
        // character, wherever the rest of the line runs.
        KXPDF_CTMInfo g = r->ctmInfo();
        const kx::Rect box =
            r->lineStartBox()
                ? into.apply(*r->lineStartBox()).standardized()
                : kx::detail::readingFrame(own, pageSize_)
                      .inverted()
                      .concat(into)
                      .apply(kx::Rect(g.xLeft, g.yTop, g.xRight - g.xLeft, g.yBottom - g.yTop))
                      .standardized();
        g.xLeft = box.minX();
        g.xRight = box.maxX();
        g.yTop = box.minY();
        g.yBottom = box.maxY();
        g.yBase = box.minY() + 0.8 * box.height();
        r->setCtmInfo(g);
        r->setTextWidth(box.width());
    }
}

bool KXExcelPage::isRowsInRunTexts(const RunList& runs) {
    if (runs.empty()) return false;
    const double base = runs.front()->ctmInfo().yBase;
    return std::any_of(runs.begin(), runs.end(),
                       [base](const KXExcelRunText* r) { return std::fabs(r->ctmInfo().yBase - base) > 1.0; });
}

void KXExcelPage::caculateRowNumber() {
    std::uint64_t maxIndex = 0;
    numberRowsDownwards(allTempRowArray_, maxIndex, 1);
}

void KXExcelPage::caculateColumnNumber() {
    std::uint64_t maxIndex = 0;
    numberColumnsSideBySide(allTempColumnArray_, maxIndex, 1);
}

void KXExcelPage::correctColumnNumber(int depth) {
    // Groups of one column index, in the order of their leftmost runs.
    const RunList byLeft =
        KXExcelSortUtilities::SortRunTextsByX(KXExcelSortUtilities::SortRunTextsByY(allRunTextArray_));
    const std::vector<RunList> groups = groupedBy(byLeft, [](const KXExcelRunText* r) { return r->columnIndex(); });
    if (groups.size() < 2) return;
    // A run moves only into a cell of its row that no run holds: two texts that the page shows apart
    // never end up in one cell.
    std::unordered_map<std::uint64_t, int> taken;
    for (const KXExcelRunText* r : allRunTextArray_) ++taken[cellKey(r->rowIndex(), r->columnIndex())];
    bool changed = false;
    for (size_t g = 0; g + 1 < groups.size(); ++g) {
        const double minRight = KXExcelSortUtilities::GetMinxRightInRunTexts(groups[g]);
        const double maxLeft = KXExcelSortUtilities::GetMaxxLeftInRunTexts(groups[g]);
        const double nextLeft = KXExcelSortUtilities::GetMinxLeftInRunTexts(groups[g + 1]);
        for (KXExcelRunText* r : groups[g]) {
            const double left = r->ctmInfo().xLeft;
            if (!(left >= maxLeft && left + 0.5 * r->textWidth() > nextLeft && left > minRight)) continue;
            const std::uint64_t to = cellKey(r->rowIndex(), r->columnIndex() + 1);
            if (taken.count(to) && taken[to] > 0) continue;
            --taken[cellKey(r->rowIndex(), r->columnIndex())];
            ++taken[to];
            r->setColumnIndex(r->columnIndex() + 1);
            changed = true;
        }
    }
    if (changed && depth <= 19) correctColumnNumber(depth + 1);
}

KXExcelRunText* KXExcelPage::runTextAtRow(std::uint64_t row, std::uint64_t column) const {
    for (KXExcelRunText* r : allRunTextArray_)
        if (r->rowIndex() == row && r->columnIndex() == column) return r;
    return nullptr;
}

std::size_t KXExcelPage::maxNumRows() const {
    std::size_t rows = allTempRowArray_.size();
    for (const auto& row : allTempRowArray_) rows += row->maxNumSubRows() - 1;
    return rows;
}

void KXExcelPage::caculateRunTextMergeLength() {
    const RunList byTop =
        KXExcelSortUtilities::SortRunTextsByY(KXExcelSortUtilities::SortRunTextsByX(allRunTextArray_));
    std::vector<float> rowTops;
    for (const RunList& g : groupedBy(byTop, [](const KXExcelRunText* r) { return r->rowIndex(); }))
        rowTops.push_back(static_cast<float>(KXExcelSortUtilities::GetMinxTopInRunTexts(g)));
    const RunList byLeft =
        KXExcelSortUtilities::SortRunTextsByX(KXExcelSortUtilities::SortRunTextsByY(allRunTextArray_));
    std::vector<float> colLefts;
    for (const RunList& g : groupedBy(byLeft, [](const KXExcelRunText* r) { return r->columnIndex(); }))
        colLefts.push_back(static_cast<float>(KXExcelSortUtilities::GetMinxLeftInRunTexts(g)));

    // The cells that hold a run.
    std::unordered_map<std::uint64_t, char> taken;
    for (const KXExcelRunText* r : allRunTextArray_) taken.emplace(cellKey(r->rowIndex(), r->columnIndex()), 1);
    auto free = [&taken](std::uint64_t row, std::uint64_t column) { return !taken.count(cellKey(row, column)); };

    for (KXExcelRunText* r : allRunTextArray_) {
        const std::uint64_t row = r->rowIndex(), column = r->columnIndex();
        // Downwards, a whole row of the range at a time (the range is one column wide here).
        for (std::uint64_t k = row; k < rowTops.size() && r->ctmInfo().yBottom > rowTops[k]; ++k) {
            if (!free(row + r->rowLength() + 1, column)) break;
            r->setRowLength(r->rowLength() + 1);
        }
        // To the right, a whole column of the range at a time.
        for (std::uint64_t k = column; k < colLefts.size() && r->ctmInfo().xRight > colLefts[k]; ++k) {
            const std::uint64_t next = column + r->columnLength() + 1;
            bool stripFree = true;
            for (std::uint64_t y = row; y <= row + r->rowLength() && stripFree; ++y) stripFree = free(y, next);
            if (!stripFree) break;
            r->setColumnLength(r->columnLength() + 1);
        }
    }
}

namespace {

// Edges closer than this are one edge: a table's aligned cells start (or end) at one place.
constexpr double kEdgeTolerance = 0.3;
// An edge is a column's when this many lines, each close under the one above, share it.
constexpr size_t kLinesSharingAnEdge = 4;
// Lines of one table lie closer than this many line heights apart.
constexpr double kTableLineSpacing = 2.5;

bool isBlankUnit(char16_t c) { return c == u' '; }

std::u16string_view trimmed(std::u16string_view s) {
    while (!s.empty() && isBlankUnit(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlankUnit(s.back())) s.remove_suffix(1);
    return s;
}

bool allDigits(std::u16string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// "1 234" and "12 345.6": groups of a number set apart by one blank (a number the recognition reads
// whole), not two numbers.
bool blankGroupedNumber(std::u16string_view a, std::u16string_view b, size_t blanks) {
    if (blanks != 1) return false;
    if (!a.empty() && a.front() == u'-') a.remove_prefix(1);
    if (!allDigits(a) || a.size() > 3) return false;
    const size_t point = b.find_first_of(u".,");
    return b.size() >= 3 && allDigits(b.substr(0, 3)) && (b.size() == 3 || (point == 3 && allDigits(b.substr(4))));
}

// The left or right edges of the lines of a page, and whether an edge is shared by enough lines
// close under each other.
class Edges {
public:
    void add(double x, double baseline, double height) { edges_.push_back({x, baseline, height}); }
    void index() {
        std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.x < b.x; });
    }
    bool shared(double x, double baseline, double height) const {
        auto it = std::lower_bound(edges_.begin(), edges_.end(), x - kEdgeTolerance,
                                   [](const Edge& e, double v) { return e.x < v; });
        std::vector<double> lines;
        for (; it != edges_.end() && it->x <= x + kEdgeTolerance; ++it) lines.push_back(it->baseline);
        std::sort(lines.begin(), lines.end());
        // The chain of lines through this one, each within a few line heights of the next.
        const double reach = kTableLineSpacing * std::max(height, 1.0);
        const auto own = std::lower_bound(lines.begin(), lines.end(), baseline - 0.5);
        if (own == lines.end()) return false;
        size_t count = 1;
        double last = *own;
        for (auto up = own; up != lines.begin();) {
            --up;
            if (last - *up > reach) break;
            if (last - *up >= 1.0) ++count;
            last = *up;
        }
        last = *own;
        for (auto down = own + 1; down != lines.end(); ++down) {
            if (*down - last > reach) break;
            if (*down - last >= 1.0) ++count;
            last = *down;
        }
        return count >= kLinesSharingAnEdge;
    }

private:
    struct Edge {
        double x, baseline, height;
    };
    std::vector<Edge> edges_;
};

}  // namespace

void KXExcelPage::splitRunsAtColumnEdges() {
    // Only runs measured in the page's own frame keep the places of their words.
    auto measuredInPlace = [this](const KXExcelRunText* r) {
        const float rotation = r->ctmInfo().rotation;
        const int own = rotation == 90 || rotation == 270 ? static_cast<int>(rotation) : 0;
        return own == pageFrame_ && !r->lineStartBox() && !r->ctmInfo().flip;
    };
    Edges lefts, rights;
    for (const KXExcelRunText* r : allRunTextArray_) {
        if (!measuredInPlace(r)) continue;
        const KXPDF_CTMInfo& g = r->ctmInfo();
        const double height = g.yBottom - g.yTop;
        if (!r->text().empty() && !isBlankUnit(r->text().front())) lefts.add(g.xLeft, g.yBase, height);
        if (r->inkRight()) rights.add(*r->inkRight(), g.yBase, height);
        for (const KXExcelRunText::WordStart& w : r->wordStarts()) {
            lefts.add(w.left, g.yBase, height);
            rights.add(w.inkRightBefore, g.yBase, height);
        }
    }
    lefts.index();
    rights.index();

    const RunList runs = allRunTextArray_;
    for (KXExcelRunText* r : runs) {
        if (r->wordStarts().empty() || !measuredInPlace(r)) continue;
        const std::vector<KXExcelRunText::WordStart> starts = std::move(r->wordStarts());
        r->wordStarts().clear();
        const std::u16string text = r->text();
        const KXPDF_CTMInfo g = r->ctmInfo();
        const double height = g.yBottom - g.yTop;
        const bool monospaced = r->rPr().isMonospaced();
        // The run's pieces: where each starts in the text and on the line.
        struct Piece {
            size_t offset;
            double left;
            std::vector<KXExcelRunText::WordStart> starts;
        };
        std::vector<Piece> pieces{{0, g.xLeft, {}}};
        std::vector<double> inkRights;
        for (size_t i = 0; i < starts.size(); ++i) {
            const KXExcelRunText::WordStart& w = starts[i];
            const size_t from = i == 0 ? 0 : starts[i - 1].offset;
            const size_t to = i + 1 < starts.size() ? starts[i + 1].offset : text.size();
            const std::u16string_view before = trimmed(std::u16string_view(text).substr(from, w.offset - from));
            const std::u16string_view after = trimmed(std::u16string_view(text).substr(w.offset, to - w.offset));
            const bool numbers = KXExcelNumber(before).isNumber() && KXExcelNumber(after).isNumber() &&
                                 !blankGroupedNumber(before, after, w.blanks);
            const bool padded = w.blanks >= 3 || (w.blanks >= 2 && monospaced);
            const bool edge = lefts.shared(w.left, g.yBase, height) || rights.shared(w.inkRightBefore, g.yBase, height);
            if (numbers || padded || edge) {
                inkRights.push_back(w.inkRightBefore);
                pieces.push_back({w.offset, w.left, {}});
            } else {
                pieces.back().starts.push_back(w);
            }
        }
        if (pieces.size() == 1) {
            r->wordStarts() = starts;
            continue;
        }
        inkRights.push_back(r->inkRight().value_or(g.xRight));
        for (size_t p = 0; p < pieces.size(); ++p) {
            const size_t end = p + 1 < pieces.size() ? pieces[p + 1].offset : text.size();
            std::u16string piece = text.substr(pieces[p].offset, end - pieces[p].offset);
            if (p + 1 < pieces.size())
                while (!piece.empty() && isBlankUnit(piece.back())) piece.pop_back();
            KXPDF_CTMInfo pg = g;
            pg.xLeft = pieces[p].left;
            pg.xRight = p + 1 < pieces.size() ? inkRights[p] : g.xRight;
            pg.topLeft.x = pg.xLeft;
            pg.bottomLeft.x = pg.xLeft;
            pg.frame.origin.x = pg.xLeft;
            pg.frame.size.width = pg.xRight - pg.xLeft;
            KXExcelRunText* target = r;
            if (p > 0) {
                auto made = std::make_unique<KXExcelRunText>();
                made->setPdfScanIndex(r->pdfScanIndex());
                made->setRPr(r->rPr());
                made->setStartsAtColumnEdge(true);
                target = &addRunText(std::move(made));
            }
            std::vector<KXExcelRunText::WordStart> own = pieces[p].starts;
            for (KXExcelRunText::WordStart& w : own) w.offset -= pieces[p].offset;
            target->wordStarts() = std::move(own);
            target->setText(std::move(piece));
            target->setCtmInfo(pg);
            target->setTextWidth(pg.xRight - pg.xLeft);
            target->setInkRight(inkRights[p]);
        }
    }
}

namespace {

// How many texts of the rows with two or more texts cover each stretch of the page's width.
class Coverage {
public:
    explicit Coverage(const std::vector<std::pair<double, double>>& spans) {
        std::vector<std::pair<double, int>> events;
        for (const auto& [from, to] : spans) {
            if (!(to > from)) continue;
            events.push_back({from, 1});
            events.push_back({to, -1});
        }
        std::sort(events.begin(), events.end());
        int count = 0;
        for (size_t i = 0; i < events.size(); ++i) {
            count += events[i].second;
            if (i + 1 < events.size() && events[i + 1].first > events[i].first)
                stretches_.push_back({events[i].first, events[i + 1].first, count});
        }
    }
    // The stretches covered at least `least` times, joined where they touch.
    std::vector<std::pair<double, double>> covered(int least) const {
        std::vector<std::pair<double, double>> out;
        for (const Stretch& s : stretches_) {
            if (s.count < least) continue;
            if (!out.empty() && out.back().second >= s.from)
                out.back().second = s.to;
            else
                out.push_back({s.from, s.to});
        }
        return out;
    }
    // The least covered place strictly between two edges and its count; the middle when nothing
    // covers anything between them.
    std::pair<double, int> least(double from, double to) const {
        std::pair<double, int> best{(from + to) / 2, 0};
        bool any = false;
        for (const Stretch& s : stretches_) {
            const double a = std::max(s.from, from), b = std::min(s.to, to);
            if (!(b > a)) continue;
            if (!any || s.count < best.second) best = {(a + b) / 2, s.count};
            any = true;
        }
        return best;
    }
    int most(double from, double to) const {
        int m = 0;
        for (const Stretch& s : stretches_)
            if (std::min(s.to, to) > std::max(s.from, from)) m = std::max(m, s.count);
        return m;
    }

private:
    struct Stretch {
        double from, to;
        int count;
    };
    std::vector<Stretch> stretches_;
};

// The run's box grows over the other's.
void takeInto(KXExcelRunText& run, const KXExcelRunText& other) {
    KXPDF_CTMInfo g = run.ctmInfo();
    const KXPDF_CTMInfo& o = other.ctmInfo();
    g.xLeft = std::min(g.xLeft, o.xLeft);
    g.xRight = std::max(g.xRight, o.xRight);
    g.yTop = std::min(g.yTop, o.yTop);
    g.yBottom = std::max(g.yBottom, o.yBottom);
    run.setCtmInfo(g);
    run.setTextWidth(g.xRight - g.xLeft);
}

// A text that overlaps no column may join one no further from it than this many ems.
constexpr double kNearColumnEms = 1.5;
// A text wider than this share of the page's text runs across the page.
constexpr double kLineAcross = 0.75;
// A cell of a column is no wider than this share of the page's text.
constexpr double kWidestCellShare = 0.35;
// Texts of a row further apart than this many ems stand in columns.
constexpr double kColumnGapEms = 0.6;

bool isOnly(const std::u16string& text, char16_t c) {
    bool seen = false;
    for (char16_t u : text) {
        if (u == u' ') continue;
        if (u != c || seen) return false;
        seen = true;
    }
    return seen;
}

}  // namespace

void KXExcelPage::assignTableColumns() {
    if (allRunTextArray_.empty()) return;
    // The rows, each in order of left edges.
    // Runs of blanks alone make no cell (their cells are left out): they show no column either, and
    // stand in the first.
    std::map<std::uint64_t, RunList> rows;
    for (KXExcelRunText* r : KXExcelSortUtilities::SortRunTextsByX(allRunTextArray_))
        if (!KXExcelManager::isBlankSpace(r->text())) rows[r->rowIndex()].push_back(r);

    // A parenthesis set apart from its value is one text with it: "(" joins the text after it and
    // ")" the text before it, within an em.
    std::unordered_map<const KXExcelRunText*, char> gone;
    for (auto& [index, row] : rows) {
        RunList kept;
        for (size_t i = 0; i < row.size(); ++i) {
            KXExcelRunText* r = row[i];
            const double em = std::max(r->rPr().sz(), 1.0);
            if (isOnly(r->text(), u'(') && i + 1 < row.size() &&
                row[i + 1]->ctmInfo().xLeft - r->ctmInfo().xRight < em) {
                KXExcelRunText* value = row[i + 1];
                value->text() = u"(" + value->text();
                takeInto(*value, *r);
                gone[r] = 1;
                continue;
            }
            if (isOnly(r->text(), u')') && !kept.empty() && r->ctmInfo().xLeft - kept.back()->ctmInfo().xRight < em) {
                KXExcelRunText* value = kept.back();
                value->text() += u")";
                takeInto(*value, *r);
                value->setInkRight(r->inkRight());
                gone[r] = 1;
                continue;
            }
            kept.push_back(r);
        }
        row = std::move(kept);
    }

    // The columns: where the texts of rows that hold two or more cover the page most.
    // A text wider than a good part of the page's text (a line of running text beside a number or a
    // bullet, a heading) is no cell of a column: it shows where no column is.
    double textLeft = std::numeric_limits<double>::max(), textRight = std::numeric_limits<double>::lowest();
    for (const KXExcelRunText* r : allRunTextArray_) {
        textLeft = std::min(textLeft, r->ctmInfo().xLeft);
        textRight = std::max(textRight, r->ctmInfo().xRight);
    }
    const double widestCell = kWidestCellShare * (textRight - textLeft);
    std::vector<std::pair<double, double>> spans;
    size_t tableRows = 0;
    for (const auto& [index, row] : rows) {
        if (row.size() < 2) continue;
        // A line of running text set in several pieces (a figure in another font) has no column gap:
        // it shows no columns.
        bool gap = false;
        for (size_t i = 1; i < row.size() && !gap; ++i)
            gap = row[i]->ctmInfo().xLeft - row[i - 1]->ctmInfo().xRight >= kColumnGapEms * std::max(row[i]->rPr().sz(), 1.0);
        if (!gap) continue;
        ++tableRows;
        for (const KXExcelRunText* r : row)
            if (r->ctmInfo().xRight - r->ctmInfo().xLeft <= widestCell) spans.push_back({r->ctmInfo().xLeft, r->ctmInfo().xRight});
    }
    const Coverage coverage(spans);
    const int least = std::max(2, static_cast<int>(std::ceil(0.15 * static_cast<double>(tableRows))));
    std::vector<std::pair<double, double>> columns = coverage.covered(least);

    auto columnOf = [&columns](const KXExcelRunText* r) -> size_t {
        const double left = r->ctmInfo().xLeft, right = r->ctmInfo().xRight;
        for (size_t c = 0; c < columns.size(); ++c)
            if (left >= columns[c].first && left < columns[c].second) return c;
        // Starting in a gap: the first column it covers half of (or that covers half of it), else
        // the one it covers most, else the nearest.
        size_t most = columns.size();
        double mostShared = 0;
        for (size_t c = 0; c < columns.size(); ++c) {
            const double shared = std::min(right, columns[c].second) - std::max(left, columns[c].first);
            if (shared <= 0) continue;
            if (shared >= 0.5 * std::min(columns[c].second - columns[c].first, right - left)) return c;
            if (shared > mostShared) {
                mostShared = shared;
                most = c;
            }
        }
        if (most < columns.size()) return most;
        size_t nearest = columns.size();
        double distance = std::numeric_limits<double>::max();
        for (size_t c = 0; c < columns.size(); ++c) {
            const double d = left >= columns[c].second ? left - columns[c].second : columns[c].first - right;
            if (d < distance) {
                distance = d;
                nearest = c;
            }
        }
        return nearest;
    };

    // A text that overlaps no column: a heading set over values aligned to the right, a value of a
    // sparse column.
    auto isCovered = [&columns](const KXExcelRunText* r) {
        const double left = r->ctmInfo().xLeft, right = std::max(r->ctmInfo().xRight, left + 0.01);
        return std::any_of(columns.begin(), columns.end(),
                           [&](const auto& c) { return std::min(right, c.second) > std::max(left, c.first); });
    };

    // Two texts of a row in one column: the column parts between them where its rows leave the
    // space between them mostly empty; else they are one cell.
    for (int pass = 0; pass < 64; ++pass) {
        bool parted = false;
        for (auto& [index, row] : rows) {
            for (size_t i = 0; i + 1 < row.size() && !parted; ++i) {
                if (!isCovered(row[i]) || !isCovered(row[i + 1]) || columnOf(row[i]) != columnOf(row[i + 1])) continue;
                const double from = row[i]->ctmInfo().xRight, to = row[i + 1]->ctmInfo().xLeft;
                if (!(to > from)) continue;
                const size_t c = columnOf(row[i]);
                const auto [at, count] = coverage.least(from, to);
                if (count * 2 > coverage.most(columns[c].first, columns[c].second)) continue;
                if (!(at > columns[c].first && at < columns[c].second)) continue;
                columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(c) + 1, {at, columns[c].second});
                columns[c].second = at;
                parted = true;
            }
            if (parted) break;
        }
        if (!parted) break;
    }

    // Each text's column: the one it stands in; a text that overlaps none takes the column whose
    // middle is nearest its own and that no other text of its row holds, when that middle lies
    // within half their widths and an em; else a column of its own (such texts that overlap share
    // one).
    struct Place {
        bool own = false;
        size_t index = 0;
    };
    std::vector<std::pair<double, double>> uncoveredSpans;
    for (const auto& [index, row] : rows)
        for (const KXExcelRunText* r : row)
            if (!isCovered(r) && r->ctmInfo().xRight - r->ctmInfo().xLeft <= kLineAcross * (textRight - textLeft))
                uncoveredSpans.push_back({r->ctmInfo().xLeft, r->ctmInfo().xRight});
    auto stacked = [&uncoveredSpans](const KXExcelRunText* r) {
        size_t n = 0;
        for (const auto& [from, to] : uncoveredSpans)
            if (std::min(to, r->ctmInfo().xRight) > std::max(from, r->ctmInfo().xLeft)) ++n;
        return n >= 4;  // itself and three more
    };
    std::unordered_map<const KXExcelRunText*, Place> placeOf;
    std::vector<std::pair<double, double>> ownSpans;
    std::vector<std::uint64_t> ownRows;
    for (auto& [index, row] : rows) {
        std::vector<size_t> held;
        for (const KXExcelRunText* r : row)
            if (isCovered(r)) held.push_back(columnOf(r));
        for (const KXExcelRunText* r : row) {
            if (isCovered(r)) {
                placeOf[r] = {false, columnOf(r)};
                continue;
            }
            const double left = r->ctmInfo().xLeft, right = std::max(r->ctmInfo().xRight, left + 0.01);
            const double middle = (left + right) / 2;
            size_t best = columns.size();
            double bestDistance = std::numeric_limits<double>::max();
            for (size_t c = 0; c < columns.size(); ++c) {
                const double distance = std::fabs((columns[c].first + columns[c].second) / 2 - middle);
                if (distance >= right - left + columns[c].second - columns[c].first + 2 * r->rPr().sz()) continue;
                // Texts stacked under each other away from every column are a sparse column of their
                // own (values of cells that span several rows).
                const double apart = std::max({0.0, columns[c].first - right, left - columns[c].second});
                if (stacked(r) && apart > kNearColumnEms * std::max(r->rPr().sz(), 1.0)) continue;
                if (std::find(held.begin(), held.end(), c) != held.end() || distance >= bestDistance) continue;
                best = c;
                bestDistance = distance;
            }
            if (best < columns.size()) {
                held.push_back(best);
                placeOf[r] = {false, best};
            } else {
                // A line across the page stands where it starts: it does not hold together the
                // columns under it.
                placeOf[r] = {true, ownSpans.size()};
                ownSpans.push_back({left, right - left > kLineAcross * (textRight - textLeft) ? left + 0.01 : right});
                ownRows.push_back(index);
            }
        }
    }
    // Columns of their own that overlap are one, unless two texts of a row would share it; all
    // columns in order of their left edges.
    std::vector<size_t> ownGroup(ownSpans.size());
    std::vector<std::pair<double, double>> ownColumns;
    {
        std::vector<size_t> order(ownSpans.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return ownSpans[x] < ownSpans[y]; });
        std::vector<std::uint64_t> groupRows;
        for (size_t i : order) {
            const bool rowThere = std::find(groupRows.begin(), groupRows.end(), ownRows[i]) != groupRows.end();
            if (ownColumns.empty() || ownSpans[i].first > ownColumns.back().second || rowThere) {
                ownColumns.push_back(ownSpans[i]);
                groupRows.clear();
            } else {
                ownColumns.back().second = std::max(ownColumns.back().second, ownSpans[i].second);
            }
            groupRows.push_back(ownRows[i]);
            ownGroup[i] = ownColumns.size() - 1;
        }
    }
    std::vector<std::tuple<double, bool, size_t>> all;
    for (size_t c = 0; c < columns.size(); ++c) all.emplace_back(columns[c].first, false, c);
    for (size_t c = 0; c < ownColumns.size(); ++c) all.emplace_back(ownColumns[c].first, true, c);
    std::sort(all.begin(), all.end());
    std::vector<size_t> rankOfColumn(columns.size()), rankOfOwn(ownColumns.size());
    for (size_t i = 0; i < all.size(); ++i) (std::get<1>(all[i]) ? rankOfOwn : rankOfColumn)[std::get<2>(all[i])] = i;
    auto rankOf = [&](const KXExcelRunText* r) {
        const Place& p = placeOf[r];
        return p.own ? rankOfOwn[ownGroup[p.index]] : rankOfColumn[p.index];
    };

    // Every text takes its column; the texts of a row that still share one are one cell, read left to right.
    std::unordered_map<const KXExcelRunText*, size_t> column;
    std::vector<char> used(all.size(), 0);
    for (auto& [index, row] : rows) {
        RunList kept;
        for (KXExcelRunText* r : row) {
            const size_t c = rankOf(r);
            if (!kept.empty() && column[kept.back()] == c) {
                KXExcelRunText* first = kept.back();
                KXExcelSortUtilities::MergeRunTextsInWidth({first, r});
                gone[r] = 1;
                continue;
            }
            column[r] = c;
            used[c] = 1;
            kept.push_back(r);
        }
    }
    // Columns count from 1, without the ones no text stands in.
    std::vector<std::uint64_t> number(all.size(), 0);
    std::uint64_t next = 0;
    for (size_t c = 0; c < all.size(); ++c)
        if (used[c]) number[c] = ++next;
    std::erase_if(allRunTextArray_, [&gone](const KXExcelRunText* r) { return gone.count(r) != 0; });
    for (KXExcelRunText* r : allRunTextArray_) {
        const auto it = column.find(r);
        r->setColumnIndex(it == column.end() ? 1 : number[it->second]);
    }
}

namespace {

// A rule bounds a text's cell when it runs along the whole text but for this much at either end (a
// text may touch the rules of its cell), and lies outside the text's box (an underline does not).
constexpr double kRuleShortfall = 2.0;
constexpr double kRuleClearance = 0.5;
// Rules of one table run from and to the same places, within this.
constexpr double kSameExtent = 5.0;

struct Line {
    double at, from, to;
};

// The index of the nearest line at or before `low` (or at or after `high`) among lines sorted by
// place that run along the stretch [from, to]; -1 when none.
int nearestLine(const std::vector<Line>& lines, double low, double high, double from, double to, bool before) {
    int found = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (l.from > from + kRuleShortfall || l.to < to - kRuleShortfall) continue;
        if (before && l.at <= low + kRuleClearance) found = static_cast<int>(i);
        if (!before && l.at >= high - kRuleClearance) return static_cast<int>(i);
    }
    return found;
}

// Every line of the band reads as a number: values of rows under each other, not a wrapped text.
bool linesOfNumbers(const RunList& band) {
    return std::all_of(band.begin(), band.end(), [](const KXExcelRunText* r) { return KXExcelNumber(r->text()).isNumber(); });
}

// The distinct baselines of a list of runs, within a point.
std::vector<double> baselinesOf(const RunList& runs) {
    std::vector<double> bases;
    for (const KXExcelRunText* r : runs) bases.push_back(r->ctmInfo().yBase);
    std::sort(bases.begin(), bases.end());
    std::vector<double> distinct;
    for (double b : bases)
        if (distinct.empty() || b - distinct.back() >= 1.0) distinct.push_back(b);
    return distinct;
}

size_t sharedBaselines(const std::vector<double>& a, const std::vector<double>& b) {
    size_t n = 0;
    for (double x : a)
        if (std::any_of(b.begin(), b.end(), [x](double y) { return std::fabs(x - y) < 1.0; })) ++n;
    return n;
}

}  // namespace

void KXExcelPage::joinRuledCells() {
    if (rules_.empty() || allRunTextArray_.empty()) return;
    // The rules in the page's reading frame, across (at a y) and down (at an x).
    const kx::AffineTransform into = kx::detail::readingFrame(pageFrame_, pageSize_);
    std::vector<Line> across, down;
    for (const Rule& rule : rules_) {
        const kx::Point a = rule.horizontal ? kx::Point{rule.from, rule.at} : kx::Point{rule.at, rule.from};
        const kx::Point b = rule.horizontal ? kx::Point{rule.to, rule.at} : kx::Point{rule.at, rule.to};
        const kx::Point p = into.apply(a), q = into.apply(b);
        if (std::fabs(p.y - q.y) < std::fabs(p.x - q.x))
            across.push_back({(p.y + q.y) / 2, std::min(p.x, q.x), std::max(p.x, q.x)});
        else
            down.push_back({(p.x + q.x) / 2, std::min(p.y, q.y), std::max(p.y, q.y)});
    }
    auto byPlace = [](const Line& a, const Line& b) { return a.at < b.at; };
    std::sort(across.begin(), across.end(), byPlace);
    std::sort(down.begin(), down.end(), byPlace);

    // The runs by the rules round them: above, below, left and right (-1: none).
    std::map<std::array<int, 4>, RunList> cells;
    for (KXExcelRunText* r : allRunTextArray_) {
        if (r->lineStartBox()) continue;
        const KXPDF_CTMInfo& g = r->ctmInfo();
        const int above = nearestLine(across, g.yTop, g.yBottom, g.xLeft, g.xRight, true);
        const int below = nearestLine(across, g.yTop, g.yBottom, g.xLeft, g.xRight, false);
        if (above < 0 || below < 0) continue;
        const int left = nearestLine(down, g.xLeft, g.xRight, g.yTop, g.yBottom, true);
        const int right = nearestLine(down, g.xLeft, g.xRight, g.yTop, g.yBottom, false);
        cells[{above, below, left, right}].push_back(r);
    }

    std::unordered_map<const KXExcelRunText*, char> gone;
    for (auto& [key, runs] : cells) {
        if (runs.size() < 2) continue;
        const bool ruledAround = key[2] >= 0 && key[3] >= 0;
        // The columns of the record: texts that overlap across.
        std::vector<RunList> bands = kx::detail::bandsByX(KXExcelSortUtilities::SortRunTextsByX(runs));
        std::vector<std::vector<double>> baselines;
        for (const RunList& band : bands) baselines.push_back(baselinesOf(band));
        // A box ruled round that holds texts side by side is no cell (a page's frame, a block of
        // headings).
        if (ruledAround && bands.size() > 1) continue;
        if (!ruledAround) {
            // Between two rules alone, a record is a row of a table ruled at every row: its rules run
            // from and to the same places. The rows of a table share their baselines across columns.
            const Line& top = across[static_cast<size_t>(key[0])];
            const Line& bottom = across[static_cast<size_t>(key[1])];
            if (std::fabs(top.from - bottom.from) > kSameExtent || std::fabs(top.to - bottom.to) > kSameExtent) continue;
            bool rows = false;
            for (size_t i = 0; i < bands.size() && !rows; ++i)
                for (size_t j = i + 1; j < bands.size() && !rows; ++j) rows = sharedBaselines(baselines[i], baselines[j]) > 1;
            if (rows) continue;
        }
        for (size_t b = 0; b < bands.size(); ++b) {
            if (baselines[b].size() < 2 || linesOfNumbers(bands[b])) continue;
            // Each line joined left to right, then the lines top to bottom.
            RunList lines;
            for (double base : baselines[b]) {
                RunList line;
                for (KXExcelRunText* r : bands[b])
                    if (std::fabs(r->ctmInfo().yBase - base) < 1.0 && !gone.count(r)) line.push_back(r);
                if (line.empty()) continue;
                line = KXExcelSortUtilities::SortRunTextsByX(line);
                for (size_t i = 1; i < line.size(); ++i) gone[line[i]] = 1;
                lines.push_back(KXExcelSortUtilities::MergeRunTextsInWidth(line));
            }
            for (size_t i = 1; i < lines.size(); ++i) gone[lines[i]] = 1;
            if (lines.size() > 1) KXExcelSortUtilities::MergeRunTextsInHeight(lines);
        }
    }
    std::erase_if(allRunTextArray_, [&gone](const KXExcelRunText* r) { return gone.count(r) != 0; });
}
