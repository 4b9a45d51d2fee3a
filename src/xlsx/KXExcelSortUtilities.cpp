/*
 * Groups the text runs of a page by geometry and merges each group into one run. The sort
 * functions order copies of a list by left edge or top. The Find functions then pick runs that
 * overlap or continue the list's first run, within set gaps and under a size-and-colour match, so
 * the order the caller gives the list decides which run anchors a group. The Merge functions
 * append the group's texts to its first run and give that run the union box, leaving the other
 * runs as they were. Further helpers pick runs sharing the first run's grid row or column and read
 * extreme edges.
 */
#include "xlsx/KXExcelSortUtilities.h"

#include <algorithm>
#include <cmath>

#include "util/WordGaps.h"
#include "xlsx/KXExcelRunText.h"

using RunList = KXExcelSortUtilities::RunList;

namespace {

// An empty text neither ends nor starts with a blank, so a merge next to it may still add one.
bool endsInBlank(const std::u16string& text) { return !text.empty() && text.back() == u' '; }
bool startsWithBlank(const std::u16string& text) { return !text.empty() && text.front() == u' '; }

}  // namespace

// Sorts a copy of the pointer list by left edge; the sort is stable, so runs with equal xLeft keep
// their input order.
RunList KXExcelSortUtilities::SortRunTextsByX(const RunList& runs) {
    RunList sorted = runs;
    std::stable_sort(sorted.begin(), sorted.end(), [](const KXExcelRunText* a, const KXExcelRunText* b) {
        return a->ctmInfo().xLeft < b->ctmInfo().xLeft;
    });
    return sorted;
}

// As SortRunTextsByX, by top edge.
RunList KXExcelSortUtilities::SortRunTextsByY(const RunList& runs) {
    RunList sorted = runs;
    std::stable_sort(sorted.begin(), sorted.end(), [](const KXExcelRunText* a, const KXExcelRunText* b) {
        return a->ctmInfo().yTop < b->ctmInfo().yTop;
    });
    return sorted;
}

// Collects the runs whose top lies above the baseline reached so far, starting from the first
// run's baseline. A run that fails is skipped, not an end, so a later run can still join. Example:
// first run top 10, baseline 20; a run with top 18 and baseline 30 joins and the reach becomes 30;
// a run with top exactly 30 does not join, because the test is strict.
RunList KXExcelSortUtilities::FindRunTextsCrossedInHeight(const RunList& runs) {
    if (runs.empty()) return {};
    RunList band{runs.front()};
    double reach = runs.front()->ctmInfo().yBase;
    for (size_t i = 1; i < runs.size(); ++i) {
        if (reach > runs[i]->ctmInfo().yTop) {
            band.push_back(runs[i]);
            reach = std::max(reach, runs[i]->ctmInfo().yBase);
        }
    }
    return band;
}

// As FindRunTextsCrossedInHeight across the page, measured against the right edges reached so far;
// the test is not strict, so a run whose left edge touches the reach joins.
RunList KXExcelSortUtilities::FindRunTextsCrossedInWidth(const RunList& runs) {
    if (runs.empty()) return {};
    RunList band{runs.front()};
    double reach = runs.front()->ctmInfo().xRight;
    for (size_t i = 1; i < runs.size(); ++i) {
        if (reach >= runs[i]->ctmInfo().xLeft) {
            band.push_back(runs[i]);
            reach = std::max(reach, runs[i]->ctmInfo().xRight);
        }
    }
    return band;
}

// Needs baselines less than one unit apart. The gap runs from the right edge reached so far to r's
// left edge, and the options bound it differently. Option 2 takes a gap under 2 either way, option
// 1 takes any overlap and a gap under 3, and the default takes a gap from -3 to 2, both ends open.
// Example: reach 100 and xLeft 102.5 pass only option 1. Size and colour are checked against the
// anchor, not against the last run taken.
bool KXExcelSortUtilities::continuesLine(const KXExcelRunText& anchor, const KXExcelRunText& r, double reach,
                                         std::int32_t option) {
    if (!(std::fabs(anchor.ctmInfo().yBase - r.ctmInfo().yBase) < 1.0)) return false;
    // Text parted at a column edge stays apart, however narrow the blanks it was parted at.
    if (r.startsAtColumnEdge()) return false;
    const double gap = r.ctmInfo().xLeft - reach;
    bool accepted = false;
    switch (option) {
        case 2: accepted = std::fabs(gap) < 2.0; break;
        case 1: accepted = gap < 3.0; break;
        default: accepted = gap > -3.0 && gap < 2.0; break;
    }
    return accepted && anchor.rPr().isSameToRPr(r.rPr());
}

// The counterpart of continuesLine on the right side only: a gap of 3 or more under option 1, of 2
// or more otherwise.
bool KXExcelSortUtilities::endsLine(const KXExcelRunText& r, double reach, std::int32_t option) {
    return r.ctmInfo().xLeft - reach >= (option == 1 ? 3.0 : 2.0);
}

// r must start more than one unit left of the anchor's right edge, so the two overlap across, and
// its top must lie within 2 of the bottom reached so far, with the anchor's size and colour.
bool KXExcelSortUtilities::continuesCell(const KXExcelRunText& anchor, const KXExcelRunText& r, double reach) {
    return anchor.ctmInfo().xRight - r.ctmInfo().xLeft > 1.0 && std::fabs(r.ctmInfo().yTop - reach) < 2.0 &&
           anchor.rPr().isSameToRPr(r.rPr());
}

// A top 2 or more below the bottom reached so far.
bool KXExcelSortUtilities::endsCell(const KXExcelRunText& r, double reach) { return r.ctmInfo().yTop - reach >= 2.0; }

// Gathers the runs that continue the first run's line, in list order, widening the reach with each
// run taken; runs that fail are skipped and the scan goes on.
RunList KXExcelSortUtilities::FindRunTextsMergedInWidth(const RunList& runs, std::int32_t option) {
    if (runs.empty()) return {};
    const KXExcelRunText& anchor = *runs.front();
    RunList group{runs.front()};
    double reach = anchor.ctmInfo().xRight;
    for (size_t i = 1; i < runs.size(); ++i) {
        if (!continuesLine(anchor, *runs[i], reach, option)) continue;
        group.push_back(runs[i]);
        reach = std::max(reach, runs[i]->ctmInfo().xRight);
    }
    return group;
}

// As FindRunTextsMergedInWidth, stacking downward: the reach is the lowest bottom taken so far.
RunList KXExcelSortUtilities::FindRunTextsMergedInHeight(const RunList& runs) {
    if (runs.empty()) return {};
    const KXExcelRunText& anchor = *runs.front();
    RunList group{runs.front()};
    double reach = anchor.ctmInfo().yBottom;
    for (size_t i = 1; i < runs.size(); ++i) {
        if (!continuesCell(anchor, *runs[i], reach)) continue;
        group.push_back(runs[i]);
        reach = std::max(reach, runs[i]->ctmInfo().yBottom);
    }
    return group;
}

namespace {

// The group's box becomes the first run's: smallest top and left, largest baseline, bottom and
// right; the first run's other geometry stays.
void takeGroupBox(KXExcelRunText* first, const RunList& runs) {
    // Starting from the first run's own info keeps its font size and other fields, and taking it
    // again in the loop changes nothing.
    KXPDF_CTMInfo g = first->ctmInfo();
    for (const KXExcelRunText* r : runs) {
        const KXPDF_CTMInfo& o = r->ctmInfo();
        g.yTop = std::min(g.yTop, o.yTop);
        g.yBase = std::max(g.yBase, o.yBase);
        g.yBottom = std::max(g.yBottom, o.yBottom);
        g.xLeft = std::min(g.xLeft, o.xLeft);
        g.xRight = std::max(g.xRight, o.xRight);
    }
    first->setCtmInfo(g);
    // The width follows the union box, so textWidth equals the frame's width afterwards.
    first->setTextWidth(g.xRight - g.xLeft);
}

}  // namespace

// Changes only the first run: the texts are appended in list order and the gap is measured from
// the furthest right edge so far, with the first run's font width. The other runs keep their text
// and box.
KXExcelRunText* KXExcelSortUtilities::MergeRunTextsInWidth(const RunList& runs) {
    if (runs.empty()) return nullptr;
    KXExcelRunText* first = runs.front();
    double reach = first->ctmInfo().xRight;
    for (size_t i = 1; i < runs.size(); ++i) {
        const KXExcelRunText& r = *runs[i];
        // Words set apart without a blank between them (tight lines of text placed word by word)
        // keep a blank between them.
        if (kx::separatesWords(r.ctmInfo().xLeft - reach, first->ctmInfo().fontSize.width) &&
            !endsInBlank(first->text()) && !startsWithBlank(r.text()))
            first->text() += u' ';
        // The text is appended whole, with whatever blanks it carries.
        first->text() += r.text();
        reach = std::max(reach, r.ctmInfo().xRight);
    }
    takeGroupBox(first, runs);
    return first;
}

// Changes only the first run, one line of text per list entry. Each next run is compared with the
// first run's properties, which the merge never changes.
KXExcelRunText* KXExcelSortUtilities::MergeRunTextsInHeight(const RunList& runs) {
    if (runs.empty()) return nullptr;
    KXExcelRunText* first = runs.front();
    for (size_t i = 1; i < runs.size(); ++i) {
        const std::u16string& next = runs[i]->text();
        if (first->rPr().isSameToRPr(runs[i]->rPr())) {
            // Lines of Chinese text run on without a blank; a line that ends or begins with any other
            // character is a word of its own.
            const std::u16string& text = first->text();
            const bool ideographs = !text.empty() && !next.empty() &&
                                    HaveNoneEnglishString(std::u16string_view(text).substr(text.size() - 1)) &&
                                    HaveNoneEnglishString(std::u16string_view(next).substr(0, 1));
            // Example: "中" then "文" gives "中文", while "abc" then "def" gives "abc def".
            if (!ideographs) first->text() += u' ';
        } else {
            // A different size or colour starts a new line within the cell instead of a blank.
            first->text() += u'\n';
        }
        first->text() += next;
    }
    takeGroupBox(first, runs);
    return first;
}

// Checks UTF-16 code units above 0x4E00 and below 0x9FFF, so a character written as a surrogate
// pair never counts.
bool KXExcelSortUtilities::HaveNoneEnglishString(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0x4E00 && c < 0x9FFF; });
}

namespace {

// Takes the first run's key and collects every run with an equal key, wherever it stands in the
// list, keeping list order.
template <class Key>
RunList sameKey(const RunList& runs, Key key) {
    if (runs.empty()) return {};
    const auto k = key(runs.front());
    RunList group;
    for (KXExcelRunText* r : runs)
        if (key(r) == k) group.push_back(r);
    return group;
}

// Expects at least one run, since it starts from the first run's value; a value replaces the best
// only when strictly better.
template <class Value, class Better>
double extreme(const RunList& runs, Value value, Better better) {
    double v = value(runs.front());
    for (const KXExcelRunText* r : runs) {
        const double x = value(r);
        if (better(x, v)) v = x;
    }
    return v;
}

}  // namespace

// The key is the row and column pair, so both must match.
RunList KXExcelSortUtilities::FindRunTextsInSameRowColumnIndex(const RunList& runs) {
    return sameKey(runs, [](const KXExcelRunText* r) { return std::pair(r->rowIndex(), r->columnIndex()); });
}

RunList KXExcelSortUtilities::FindRunTextsInSameColumnIndex(const RunList& runs) {
    return sameKey(runs, [](const KXExcelRunText* r) { return r->columnIndex(); });
}

RunList KXExcelSortUtilities::FindRunTextsInSameRowIndex(const RunList& runs) {
    return sameKey(runs, [](const KXExcelRunText* r) { return r->rowIndex(); });
}

double KXExcelSortUtilities::GetMaxxRightInRunTexts(const RunList& runs) {
    return extreme(runs, [](const KXExcelRunText* r) { return r->ctmInfo().xRight; }, std::greater<double>());
}
double KXExcelSortUtilities::GetMinxRightInRunTexts(const RunList& runs) {
    return extreme(runs, [](const KXExcelRunText* r) { return r->ctmInfo().xRight; }, std::less<double>());
}
double KXExcelSortUtilities::GetMaxxLeftInRunTexts(const RunList& runs) {
    return extreme(runs, [](const KXExcelRunText* r) { return r->ctmInfo().xLeft; }, std::greater<double>());
}
double KXExcelSortUtilities::GetMinxLeftInRunTexts(const RunList& runs) {
    return extreme(runs, [](const KXExcelRunText* r) { return r->ctmInfo().xLeft; }, std::less<double>());
}
// The smallest top, which is the highest edge on the page.
double KXExcelSortUtilities::GetMinxTopInRunTexts(const RunList& runs) {
    return extreme(runs, [](const KXExcelRunText* r) { return r->ctmInfo().yTop; }, std::less<double>());
}
