/*
 * Cuts sorted runs into bands, joins runs into lines and cells, and builds the frames that turned
 * text is read in. Band cutting and joining each grow a reach, the farthest baseline or edge met
 * so far, as they walk the sorted list.
 */
#include "xlsx/ExcelLayout_p.h"

#include <algorithm>
#include <cmath>

#include "xlsx/KXExcelRunText.h"
#include "xlsx/KXExcelSortUtilities.h"

namespace kx::detail {

std::vector<RunList> bandsByY(const RunList& runs) {
    std::vector<RunList> bands;
    double reach = 0;
    for (KXExcelRunText* r : runs) {
        // A run joins the band when its top lies above the lowest baseline reached so far; a top
        // exactly on that baseline starts a new band. Tops 10, 15 and 25 with baselines 20, 25 and
        // 35 make two bands: the second run joins and lifts the reach to 25, which the third run's
        // top only meets.
        if (!bands.empty() && reach > r->ctmInfo().yTop) {
            bands.back().push_back(r);
            reach = std::max(reach, r->ctmInfo().yBase);
        } else {
            bands.push_back({r});
            reach = r->ctmInfo().yBase;
        }
    }
    return bands;
}

std::vector<RunList> bandsByX(const RunList& runs) {
    std::vector<RunList> bands;
    double reach = 0;
    for (KXExcelRunText* r : runs) {
        // Unlike the vertical cut, runs that touch share a band: a left edge equal to the reach
        // joins.
        if (!bands.empty() && reach >= r->ctmInfo().xLeft) {
            bands.back().push_back(r);
            reach = std::max(reach, r->ctmInfo().xRight);
        } else {
            bands.push_back({r});
            reach = r->ctmInfo().xRight;
        }
    }
    return bands;
}

kx::AffineTransform readingFrame(int quarterTurn, kx::Size size) {
    // Only exactly 90 and 270 turn the frame; 180 or -90 keep the page as it is. For a 90 turn
    // with W = 600, (100, 50) maps to (50, 500).
    if (quarterTurn == 90) return {0, -1, 1, 0, 0, size.width};    // (x, y) -> (y, W - x)
    if (quarterTurn == 270) return {0, 1, -1, 0, size.height, 0};  // (x, y) -> (H - y, x)
    return kx::AffineTransform::identity();
}

kx::AffineTransform turnedLineFrame(const kx::AffineTransform& t) {
    const double length = std::hypot(t.a, t.b);
    // The direction is normalised, so the frame only turns and drops the scale and translation of
    // `t`. For a = 0 and b = 2 it maps (x, y) to (y, -x), which lays (0, 2) onto (2, 0).
    if (!std::isfinite(length) || !(length > 0)) return kx::AffineTransform::identity();
    const double c = t.a / length, s = t.b / length;
    return {c, -s, s, c, 0, 0};  // (x, y) -> (x c + y s, y c - x s)
}

namespace {

// Groups from the first run not yet taken, each group's members taken as they join; `continues`
// and `ends` are the join's test and the sorted list's end of the search, `reachOf` what a member
// extends, `merge` makes the group one run.
template <class Continues, class Ends, class ReachOf, class Merge>
RunList joined(const RunList& runs, Continues continues, Ends ends, ReachOf reachOf, Merge merge) {
    RunList result;
    std::vector<char> taken(runs.size(), 0);
    RunList group;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (taken[i]) continue;
        const KXExcelRunText& anchor = *runs[i];
        group.assign(1, runs[i]);
        double reach = reachOf(anchor);
        for (size_t j = i + 1; j < runs.size(); ++j) {
            if (taken[j]) continue;
            // The search stops at the first run for which `ends` holds; the runs after it wait for
            // later anchors.
            if (ends(*runs[j], reach)) break;
            // Each candidate is tested against the anchor and the group's reach so far, not
            // against the last run taken.
            if (!continues(anchor, *runs[j], reach)) continue;
            taken[j] = 1;
            group.push_back(runs[j]);
            reach = std::max(reach, reachOf(*runs[j]));
        }
        // A lone run passes through unmerged. A taken run never becomes an anchor, so each input
        // run lands in exactly one output entry.
        result.push_back(group.size() == 1 ? group.front() : merge(group));
    }
    return result;
}

}  // namespace

RunList joinedLines(const RunList& runs, std::int32_t option) {
    return joined(
        runs,
        [option](const KXExcelRunText& a, const KXExcelRunText& r, double reach) {
            return KXExcelSortUtilities::continuesLine(a, r, reach, option);
        },
        [option](const KXExcelRunText& r, double reach) { return KXExcelSortUtilities::endsLine(r, reach, option); },
        [](const KXExcelRunText& r) { return r.ctmInfo().xRight; },
        [](const RunList& g) { return KXExcelSortUtilities::MergeRunTextsInWidth(g); });
}

RunList joinedCells(const RunList& runs) {
    return joined(
        runs, [](const KXExcelRunText& a, const KXExcelRunText& r, double reach) {
            return KXExcelSortUtilities::continuesCell(a, r, reach);
        },
        [](const KXExcelRunText& r, double reach) { return KXExcelSortUtilities::endsCell(r, reach); },
        [](const KXExcelRunText& r) { return r.ctmInfo().yBottom; },
        [](const RunList& g) { return KXExcelSortUtilities::MergeRunTextsInHeight(g); });
}

}  // namespace kx::detail
