#pragma once
// The bars of a chart drawn over ruled gridlines. A bar is a filled box that stands on a rule (its
// base, an axis or a gridline) and ends off the rules, with a rule beyond its end and a gridline
// running across it: it does not fill a cell from rule to rule, so it is no cell's shading and no
// ruling line of a table; the gridlines with bars over them are a chart.
//
// The rules are the stroked straight lines of a set of table lines (a merged line counts by its
// pieces), each with the path it was cut from: a box's own outline is never a rule for it.

#include <optional>
#include <vector>

#include "docx/model/KXDocxRunPath.h"
#include "docx/page/layout/KXDocxTableLine.h"
#include "platform/Geometry.h"

namespace kx::detail {

class ChartBars {
public:
    explicit ChartBars(const KXDocxTableLineArray& lines);

    // Whether every box of the fill is a bar on the rules (a fill may be one path of many bars).
    bool isBars(const KXDocxRunPath& fill) const;
    // Whether the fills hold at least two bars standing on one rule: the rules are a chart's.
    bool isChart(const KXDocxRunPathArray& fills) const;

private:
    struct Rule {
        double at;        // across the rule: y of a horizontal one, x of a vertical one
        double from, to;  // along it
        const KXDocxRunPath* source;
    };
    struct Bar {
        bool upright;
        double base;
    };
    // The bar the box makes on the rules of paths other than `source`, if it makes one.
    std::optional<Bar> barOf(const kx::Rect& box, const KXDocxRunPath* source) const;

    std::vector<Rule> across_, down_;  // each sorted by `at`
};

}  // namespace kx::detail
