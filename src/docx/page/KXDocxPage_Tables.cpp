// The DOCX page: tables drawn with ruling lines. The page hands its straight-line paths to the table
// finder, keeps the areas the finder accepts, gives each area the texts lying in it, builds a table
// per area, and takes the ruling paths and the texts that went into tables off the page. A frame of
// lines round the page that the finder recognises becomes the page's border.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <utility>
#include <vector>

#include "docx/model/KXDocxUtilities.h"
#include "docx/page/KXDocxPage.h"
#include "docx/page/layout/KXDocxTable.h"
#include "docx/page/layout/KXDocxTableArea.h"
#include "docx/page/layout/KXDocxTableBorder.h"
#include "docx/page/layout/KXDocxTableCell.h"
#include "docx/page/layout/KXDocxTableLine.h"
#include "docx/page/layout/KXDocxTableManager.h"
#include "docx/page/layout/KXDocxTableRow.h"
#include "util/KXConverterUtilities.h"

namespace {

// Pages with more paths than this are not searched for tables: nothing of the page is lost, its
// ruling lines stay as drawn and its text as text, so the page says so on standard error alone.
constexpr size_t kMaxPaths = 3000;
constexpr float kNearArea = 5.1f;
// A fill at most this wide or high is a rule drawn as a fill: the table's borders draw it.
constexpr double kRuleWidth = 3.0;
const KXDocx_Color kOpaqueWhite{255, 255, 255, 255};
// A stroke runs along a border that lies within this of it across (the joins of drawn rules miss by
// a stroke's width), or along one of the lines the border was drawn from, wherever the grid put it.
constexpr double kAlongBorder = 3.1;
// A border draws its rule this far past its grid points, at least: a rule overhangs the one it
// meets by about a stroke's width.
constexpr double kJoinOverhang = 1.0;
// What is left of a stroke along the borders is drawn when it is at least this long: shorter, it
// is the end of a rule poking past the one it meets.
constexpr double kLeastUndrawn = 3.1;

double areaOf(const kx::Rect& r) { return r.isNull() ? 0 : r.width() * r.height(); }

template <class T>
void removeAll(std::vector<std::shared_ptr<T>>& from, const std::vector<std::shared_ptr<T>>& gone) {
    std::unordered_set<const T*> set;
    for (const auto& g : gone) set.insert(g.get());
    std::erase_if(from, [&](const auto& item) { return set.count(item.get()) != 0; });
}

// A border the table draws: its line (y of a rule across, x of one down), its span along, and where
// across the lines it was drawn from lie.
struct DrawnBorder {
    bool across = true;
    double at = 0, low = 0, high = 0;
    std::vector<std::pair<double, double>> lines;
};

std::vector<DrawnBorder> drawnBorders(const KXDocxTable& table) {
    std::vector<DrawnBorder> drawn;
    std::unordered_set<const KXDocxTableBorder*> seen;
    auto add = [&](const KXDocxTable& t, auto& self) -> void {
        for (const auto& row : t.tableRowArray())
            for (const auto& cell : row->tableCellArray())
                for (const auto* border : {&cell->borderTop(), &cell->borderBottom(), &cell->borderLeft(), &cell->borderRight()}) {
                    const KXDocxTableBorder* b = border->get();
                    if (!b || !b->borderPoint1() || !b->borderPoint2() || !seen.insert(b).second) continue;
                    const kx::Point p = b->borderPoint1()->point(), q = b->borderPoint2()->point();
                    if (b->borderProperty().val <= 1) continue;  // none, or no line
                    DrawnBorder d;
                    d.across = b->isHorizontal();
                    d.at = d.across ? (p.y + q.y) / 2 : (p.x + q.x) / 2;
                    d.low = d.across ? std::min(p.x, q.x) : std::min(p.y, q.y);
                    d.high = d.across ? std::max(p.x, q.x) : std::max(p.y, q.y);
                    // A line merged from parallel ones (a double rule, a rule beside a band's edge)
                    // is drawn from each of its pieces.
                    auto addLine = [&d](const KXDocxTableLine& line) {
                        if (d.across)
                            d.lines.emplace_back(line.min_y(), line.max_y());
                        else
                            d.lines.emplace_back(line.min_x(), line.max_x());
                    };
                    for (const auto& line : b->tableLines()) {
                        addLine(*line);
                        for (const auto& piece : line->subLineArray()) addLine(*piece);
                    }
                    drawn.push_back(std::move(d));
                }
        for (const auto& nested : t.allSubTableArray())
            if (nested) self(*nested, self);
    };
    add(table, add);
    return drawn;
}

// The pieces of the stroked path's straight segments that no drawn border runs along.
std::vector<std::pair<kx::Point, kx::Point>> undrawnPieces(const KXDocxRunPath& path, const std::vector<DrawnBorder>& drawn) {
    std::vector<std::pair<kx::Point, kx::Point>> pieces;
    const double overhang = std::max(kJoinOverhang, path.pictInfo() ? path.pictInfo()->strokeweight() : 0.0);
    auto segment = [&](kx::Point a, kx::Point b) {
        const bool across = std::fabs(b.y - a.y) <= std::fabs(b.x - a.x);
        const double at = across ? (a.y + b.y) / 2 : (a.x + b.x) / 2;
        std::vector<std::pair<double, double>> left{across ? std::pair(std::min(a.x, b.x), std::max(a.x, b.x))
                                                           : std::pair(std::min(a.y, b.y), std::max(a.y, b.y))};
        for (const DrawnBorder& d : drawn) {
            if (d.across != across) continue;
            const double off = std::fabs(d.at - at);
            const bool fromIt = std::any_of(d.lines.begin(), d.lines.end(), [at](const auto& line) {
                return at >= line.first - kJoinOverhang && at <= line.second + kJoinOverhang;
            });
            if (!(off <= kAlongBorder || fromIt)) continue;
            const double low = d.low - overhang, high = d.high + overhang;
            std::vector<std::pair<double, double>> rest;
            for (const auto& [from, to] : left) {
                if (to <= low || from >= high) {
                    rest.emplace_back(from, to);
                    continue;
                }
                if (from < low) rest.emplace_back(from, low);
                if (to > high) rest.emplace_back(high, to);
            }
            left = std::move(rest);
            if (left.empty()) return;
        }
        for (const auto& [from, to] : left) {
            if (!(to - from >= kLeastUndrawn)) continue;
            if (across) {
                pieces.emplace_back(kx::Point{from, at}, kx::Point{to, at});
            } else {
                pieces.emplace_back(kx::Point{at, from}, kx::Point{at, to});
            }
        }
    };
    bool open = false;
    kx::Point start, last;
    for (const kx::PathElement& e : path.runCGPath().elements()) {
        switch (e.type) {
            case kx::PathElementType::MoveToPoint:
                open = true;
                start = last = e.points[0];
                break;
            case kx::PathElementType::AddLineToPoint:
                if (open) segment(last, e.points[0]);
                last = e.points[0];
                break;
            case kx::PathElementType::CloseSubpath:
                if (open && (last.x != start.x || last.y != start.y)) segment(last, start);
                last = start;
                break;
            case kx::PathElementType::AddQuadCurveToPoint:
            case kx::PathElementType::AddCurveToPoint:
                open = false;
                break;
        }
    }
    return pieces;
}

}  // namespace

void KXDocxPage::keepRulesOffTheBorders(
    const std::vector<std::pair<std::shared_ptr<KXDocxTableArea>, std::shared_ptr<KXDocxTable>>>& made) {
    // A path may rule more than one table (one path of boxes drawing two tables): it is read against
    // the borders of them all.
    std::vector<DrawnBorder> drawn;
    for (const auto& entry : made) {
        std::vector<DrawnBorder> of = drawnBorders(*entry.second);
        drawn.insert(drawn.end(), of.begin(), of.end());
    }
    std::unordered_set<const KXDocxRunPath*> seen;
    KXDocxRunPathArray kept;
    auto keep = [&](const KXDocxTableArea& area, const KXDocxTable& table, auto& self) -> void {
        for (const auto& path : area.allRunPathArray()) {
            if (!seen.insert(path.get()).second || !path->isTableLine()) continue;
            const KXDocxPathInfo* info = path->pictInfo();
            if (!info || !info->stroked() || path->isHaveCurve()) continue;
            // White on a white page shows nothing either way.
            if (table.isPageWhiteBackground() && KXDocxColorIsEqual(info->strokeColorKX(), kOpaqueWhite)) continue;
            const std::vector<std::pair<kx::Point, kx::Point>> pieces = undrawnPieces(*path, drawn);
            if (pieces.empty()) continue;
            kx::Path undrawn;
            for (const auto& [a, b] : pieces) {
                undrawn.moveTo(a);
                undrawn.lineTo(b);
            }
            // The stroke alone: a fill of the path shades its cells, or stays on the page as it is.
            auto shape = path->copyRunPath();
            KXDocxPathInfo* shapeInfo = shape->pictInfo();
            shapeInfo->setFilled(false);
            shape->setRunCGPath(undrawn);
            shape->setRunLinePointArray(std::nullopt);
            shape->setIsTableLine(false);
            const kx::Rect frame = undrawn.pathBoundingBox();
            shapeInfo->displayX = frame.origin.x;
            shapeInfo->displayY = frame.origin.y;
            shapeInfo->displayWidth = frame.size.width;
            shapeInfo->displayHeight = frame.size.height;
            kept.push_back(shape);
        }
        for (const auto& sub : area.allSubAreaArray()) self(*sub, table, self);
    };
    for (const auto& entry : made) keep(*entry.first, *entry.second, keep);
    allRunPathArray_.insert(allRunPathArray_.end(), kept.begin(), kept.end());
}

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
    std::vector<kx::Rect> words;
    words.reserve(allRunTextArray_.size());
    for (const auto& text : allRunTextArray_)
        if (!KXConverterUtilities::isBlankString(text->runText())) words.push_back(text->displayRect());
    finder.setWordBoxes(words);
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
    keepRulesOffTheBorders(made);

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
