// The DOCX page: tables drawn with ruling lines. The page hands its straight-line paths to the table
// finder, keeps the areas the finder accepts, gives each area the texts lying in it, builds a table
// per area, and takes the ruling paths and the texts that went into tables off the page. A frame of
// lines round the page that the finder recognises becomes the page's border.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <utility>
#include <vector>

#include "docx/model/KXDocxUtilities.h"
#include "docx/page/KXDocxPage.h"
#include "docx/page/layout/KXDocxTable.h"
#include "docx/page/layout/KXDocxTableArea.h"
#include "docx/page/layout/KXDocxTableManager.h"

namespace {

// Pages with more paths than this are not searched for tables: nothing of the page is lost, its
// ruling lines stay as drawn and its text as text, so the page says so on standard error alone.
constexpr size_t kMaxPaths = 3000;
constexpr float kNearArea = 5.1f;
// A fill at most this wide or high is a rule drawn as a fill: the table's borders draw it.
constexpr double kRuleWidth = 3.0;
const KXDocx_Color kOpaqueWhite{255, 255, 255, 255};

double areaOf(const kx::Rect& r) { return r.isNull() ? 0 : r.width() * r.height(); }

template <class T>
void removeAll(std::vector<std::shared_ptr<T>>& from, const std::vector<std::shared_ptr<T>>& gone) {
    std::unordered_set<const T*> set;
    for (const auto& g : gone) set.insert(g.get());
    std::erase_if(from, [&](const auto& item) { return set.count(item.get()) != 0; });
}

}  // namespace

void KXDocxPage::keepFillsOutsideTheCells(
    const std::vector<std::pair<std::shared_ptr<KXDocxTableArea>, std::shared_ptr<KXDocxTable>>>& made) {
    std::vector<kx::Rect> cells;
    auto addCells = [&cells](const KXDocxTable& table, auto& self) -> void {
        for (const auto& row : table.tableRowArray())
            for (const auto& cell : row->tableCellArray()) cells.push_back(cell->bounds());
        for (const auto& nested : table.allSubTableArray()) self(*nested, self);
    };
    for (const auto& entry : made) addCells(*entry.second, addCells);
    // A box as thin as a rule is drawn by the table's borders; another is drawn by the cells it
    // shades, when it covers one by more than half.
    auto drawnByTheTable = [&cells](const kx::Rect& box) {
        return !(box.width() > kRuleWidth && box.height() > kRuleWidth) ||
               std::any_of(cells.begin(), cells.end(), [&box](const kx::Rect& cell) {
                   return areaOf(box.intersection(cell)) > 0.5 * areaOf(cell);
               });
    };

    std::unordered_set<const KXDocxRunPath*> seen;
    KXDocxRunPathArray pieces;
    auto keep = [&](const KXDocxTableArea& area, const KXDocxTable& table, auto& self) -> void {
        for (const auto& path : area.allRunPathArray()) {
            if (!seen.insert(path.get()).second || !path->isTableLine()) continue;
            const KXDocxPathInfo* info = path->pictInfo();
            const kx::Rect& box = path->boundingBox();
            if (!info || !info->filled() || !(box.width() > kRuleWidth && box.height() > kRuleWidth)) continue;
            // White on a white page shows nothing either way.
            if (table.isPageWhiteBackground() && KXDocxColorIsEqual(info->fillColorKX(), kOpaqueWhite)) continue;
            std::vector<kx::Rect> boxes = path->fillRectangles();
            const bool ofBoxes = !boxes.empty();
            if (!ofBoxes) boxes.push_back(box);
            std::vector<kx::Rect> outside;
            for (const kx::Rect& b : boxes)
                if (!drawnByTheTable(b)) outside.push_back(b);
            if (outside.empty()) continue;
            std::shared_ptr<KXDocxRunPath> shape = path;
            if (outside.size() == boxes.size()) {
                path->setIsTableLine(false);
            } else if (ofBoxes) {
                // The boxes that shade no cell are painted as a path of their own.
                kx::Path rects;
                kx::Rect frame = kx::Rect::null();
                for (const kx::Rect& b : outside) {
                    rects.addRect(b);
                    frame = frame.unionWith(b);
                }
                shape = path->copyRunPath();
                shape->setRunCGPath(rects);
                shape->setRunLinePointArray(std::nullopt);
                shape->setIsTableLine(false);
                KXDocxPathInfo* frameInfo = shape->pictInfo();
                frameInfo->displayX = frame.origin.x;
                frameInfo->displayY = frame.origin.y;
                frameInfo->displayWidth = frame.size.width;
                frameInfo->displayHeight = frame.size.height;
                pieces.push_back(shape);
            }
            // It stands under the table, as the table's own shading does, whatever was painted
            // between its rules.
            shape->setPdfScanIndex(std::min(shape->pdfScanIndex(), table.pdfScanIndex()));
        }
        for (const auto& sub : area.allSubAreaArray()) self(*sub, table, self);
    };
    for (const auto& entry : made) keep(*entry.first, *entry.second, keep);

    // A cell's fill that the page painted a shape or a picture over, inside the cell, stands under
    // them as a shape of its own: the cell's shading stands over every shape and picture behind the
    // text, and hid the numbered discs a list of headlines draws on its grey rows.
    std::vector<std::pair<std::uint64_t, kx::Rect>> painted;
    for (const auto& path : allRunPathArray_)
        if (!path->isTableLine()) painted.emplace_back(path->pdfScanIndex(), path->boundingBox());
    for (const auto& image : allRunImageArray_) painted.emplace_back(image->pdfScanIndex(), image->displayRect());
    auto paintedOver = [&painted](const KXDocxRunPath& fill, const kx::Rect& cell) {
        return std::any_of(painted.begin(), painted.end(), [&](const auto& run) {
            const kx::Rect& box = run.second;
            return run.first > fill.pdfScanIndex() && !box.isNull() && cell.contains(kx::Point{box.midX(), box.midY()}) &&
                   box.width() <= cell.width() && box.height() <= cell.height();
        });
    };
    auto drawApart = [&](const KXDocxTable& table, auto& self) -> void {
        for (const auto& row : table.tableRowArray())
            for (const auto& cell : row->tableCellArray()) {
                const std::shared_ptr<KXDocxRunPath> fill = cell->shadingRunPath();
                if (!fill || !fill->pictInfo() || fill->pictInfo()->stroked() || !paintedOver(*fill, cell->bounds()))
                    continue;
                cell->setShadingDrawnApart(true);
                fill->setIsTableLine(false);
            }
        for (const auto& nested : table.allSubTableArray()) self(*nested, self);
    };
    if (!painted.empty())
        for (const auto& entry : made) drawApart(*entry.second, drawApart);
    allRunPathArray_.insert(allRunPathArray_.end(), pieces.begin(), pieces.end());
}

bool KXDocxPage::isPageWhiteBackground(const KXDocxTableArea& area) const {
    return isPageWhiteBackground(area.bounds(), area.allRunPathArray(), area.minPDFScanIndex());
}

void KXDocxPage::convertPath2TableIfNeed() {
    if (allRunPathArray_.empty()) {
        allTableArray_.clear();
        return;
    }
    if (allRunPathArray_.size() > kMaxPaths) {
        std::fprintf(stderr, "page %ld: tables not looked for among %zu paths (more than %zu); the paths stay as drawn\n",
                     pdfPageIndex_, allRunPathArray_.size(), kMaxPaths);
        return;
    }

    KXDocxTableManager& finder = KXDocxTableManager::sharedInstance();
    finder.setSuperPage(this);
    finder.setPageSize(sectProperty_.pgSz);

    KXDocxRunPathArray samples = allRunPathArray_;
    removeAll(samples, KXDocxRunPath::FindAloneRects(samples));
    removeAll(samples, KXDocxRunPath::FindSmallRects(samples));
    removeAll(samples, KXDocxRunPath::FindAnnotionlPaths(samples));
    finder.begainPage();
    for (const auto& path : samples) finder.addRunPathIfNeed(path);
    KXDocxTableAreaArray areas = finder.createAllTableAreas().value_or(KXDocxTableAreaArray{});

    // Other paths near an area (each claimed by one area at most): the chart test reads them.
    KXDocxRunPathArray rest = allRunPathArray_;
    for (const auto& area : areas) removeAll(rest, area->allRunPathArray());
    for (const auto& area : areas) {
        const kx::Rect grown = area->bounds().insetBy(-1, -1);
        KXDocxRunPathArray near;
        for (const auto& path : rest) {
            if (path->isAnnotion()) continue;
            const kx::Rect i = path->boundingBox().intersection(grown);
            if (i.isNull()) continue;
            if (static_cast<float>(i.width()) > kNearArea || static_cast<float>(i.height()) > kNearArea) near.push_back(path);
        }
        area->allRunPathArray_excluded().insert(area->allRunPathArray_excluded().end(), near.begin(), near.end());
        removeAll(rest, near);
    }

    KXDocxTableAreaArray valid;
    for (const auto& area : areas) {
        if (area->isValidTableArea()) {
            valid.push_back(area);
        } else {
            area->setAllTableLinesInvalid();
        }
    }

    // Texts more than half inside an area go to it (or to its first sub-area holding more than half
    // of them), a word at a time (the area's edges part words); each text to one area at most.
    KXDocxRunTextArray texts = allRunTextArray_;
    for (const auto& area : valid) {
        for (const KXDocxRunTextArray& word : KXDocxTableArea::WordsOf(texts, area->tableLines())) {
            double half = 0;
            for (const auto& run : word) half += 0.5 * run->displayRect().width() * run->displayRect().height();
            auto inside = [&](const kx::Rect& bounds) {
                double a = 0;
                for (const auto& run : word) a += areaOf(run->displayRect().intersection(bounds));
                return a;
            };
            if (!(inside(area->bounds()) > half)) continue;
            std::shared_ptr<KXDocxTableArea> home = area;
            for (const auto& sub : area->allSubAreaArray())
                if (inside(sub->bounds()) > half) {
                    home = sub;
                    break;
                }
            for (const auto& run : word) home->addRunText(run);
        }
        removeAll(texts, area->allRunTextArray());
        for (const auto& sub : area->allSubAreaArray()) removeAll(texts, sub->allRunTextArray());
    }

    KXDocxTableArray tables;
    std::vector<std::pair<std::shared_ptr<KXDocxTableArea>, std::shared_ptr<KXDocxTable>>> made;
    for (const auto& area : valid) {
        std::shared_ptr<KXDocxTable> table = area->createTable();
        if (!table || !table->isWritable()) {
            area->setAllTableLinesInvalid();
            continue;
        }
        table->setIsPageWhiteBackground(isPageWhiteBackground(*area));
        tables.push_back(table);
        made.emplace_back(area, table);
    }

    if (finder.pgBorders_offsetFrom() != 0) {
        pgBorders_offsetFrom_ = finder.pgBorders_offsetFrom();
        pgBorders_ = finder.pgBorders();
    }
    finder.clearTableLineInvalidRunPaths();
    finder.endPage();
    keepFillsOutsideTheCells(made);

    allTableArray_.assign(tables.begin(), tables.end());
    KXDocxRunPathArray kept;
    for (const auto& path : allRunPathArray_)
        if (!path->isTableLine()) kept.push_back(path);
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a->pdfScanIndex() < b->pdfScanIndex(); });
    allRunPathArray_ = std::move(kept);
    for (const auto& table : tables) {
        removeAll(allRunTextArray_, table->allRunTextArray());
        for (const auto& nested : table->allSubTableArray()) removeAll(allRunTextArray_, nested->allRunTextArray());
    }
    updateAllPDFScanIndex();
}
