/*
 * Recognises filled boxes that read as chart bars standing on the stroked rules around them. The
 * constructor sorts the stroked table lines into horizontal and vertical rules by position. barOf
 * tests one box against those rules. isBars asks it of every rectangle of one fill, and isChart
 * asks it of the rectangles of many fills, looking for two bars on one base.
 */
#include "docx/page/layout/KXDocxChartBars_p.h"

#include <algorithm>
#include <cmath>

namespace kx::detail {

namespace {

// An end of a box this close to a rule stands on it: a cell's fill reaches its rules within half a
// rule's width or so, a bar's base meets its axis as closely.
constexpr double kOnRule = 2.0;

}  // namespace

// Each stroked piece becomes a rule at the middle of its thickness, running from its one end to
// the other; a line split into sub-lines gives one rule per sub-line, not one for the whole.
ChartBars::ChartBars(const KXDocxTableLineArray& lines) {
    auto add = [&](const KXDocxTableLine& piece) {
        const std::shared_ptr<KXDocxRunPath>& path = piece.initRunPath();
        if (!path || !path->pictInfo() || !path->pictInfo()->stroked()) return;
        const double x0 = piece.min_x(), x1 = piece.max_x(), y0 = piece.min_y(), y1 = piece.max_y();
        // A piece with a non-finite coordinate is left out, so the sorted positions stay
        // comparable.
        if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return;
        if (piece.isHorizontalLine())
            across_.push_back({(y0 + y1) / 2, x0, x1, path.get()});
        else
            down_.push_back({(x0 + x1) / 2, y0, y1, path.get()});
    };
    for (const auto& line : lines) {
        if (!line) continue;
        if (line->subLineArray().empty()) {
            add(*line);
        } else {
            for (const auto& piece : line->subLineArray())
                if (piece) add(*piece);
        }
    }
    // Sorting by position lets barOf binary-search the rules near a box's ends.
    const auto byPlace = [](const Rule& a, const Rule& b) { return a.at < b.at; };
    std::sort(across_.begin(), across_.end(), byPlace);
    std::sort(down_.begin(), down_.end(), byPlace);
}

// Tries the box first as an upright bar against horizontal rules, then sideways against vertical
// ones; the first fit wins, with its base at the end that stands on a rule.
std::optional<ChartBars::Bar> ChartBars::barOf(const kx::Rect& box, const KXDocxRunPath* source) const {
    for (const bool upright : {true, false}) {
        const std::vector<Rule>& rules = upright ? across_ : down_;
        // The box's two ends along the bar, and its extent across it, which a rule must span.
        const double lo = upright ? box.minY() : box.minX(), hi = upright ? box.maxY() : box.maxX();
        const double side0 = upright ? box.minX() : box.minY(), side1 = upright ? box.maxX() : box.maxY();
        // A box no longer than 4 is skipped, since one rule could then stand within reach of both
        // its ends.
        if (!(hi - lo > 2 * kOnRule)) continue;
        auto spans = [&](const Rule& r) {
            // A rule drawn by the box's own path never counts, so a fill's own outline cannot hold
            // it up.
            return r.source != source && r.from <= side0 + kOnRule && r.to >= side1 - kOnRule;
        };
        const auto first = std::lower_bound(rules.begin(), rules.end(), lo - kOnRule,
                                            [](const Rule& r, double v) { return r.at < v; });
        bool onLo = false, onHi = false, crossed = false;
        auto it = first;
        // Box 100..160, spanning rules at 101 and 130: onLo and crossed hold, onHi does not, so it
        // stays a candidate.
        for (; it != rules.end() && it->at <= hi + kOnRule; ++it) {
            if (!spans(*it)) continue;
            if (std::fabs(it->at - lo) <= kOnRule) onLo = true;
            if (std::fabs(it->at - hi) <= kOnRule) onHi = true;
            if (it->at > lo + kOnRule && it->at < hi - kOnRule) crossed = true;
        }
        // Standing on one rule, ending off the rules, a gridline across it.
        if (onLo == onHi || !crossed) continue;
        bool beyond = false;
        // A further spanning rule must lie past the far end: after the scan's stop for a bar on
        // lo, before lo minus kOnRule for one on hi.
        if (onLo) {
            for (auto b = it; b != rules.end() && !beyond; ++b) beyond = spans(*b);
        } else {
            for (auto b = first; b != rules.begin() && !beyond;) beyond = spans(*--b);
        }
        if (beyond) return Bar{upright, onLo ? lo : hi};
    }
    return std::nullopt;
}

bool ChartBars::isBars(const KXDocxRunPath& fill) const {
    if (!fill.pictInfo() || !fill.pictInfo()->filled()) return false;
    const std::vector<kx::Rect> boxes = fill.fillRectangles();
    return !boxes.empty() &&
           std::all_of(boxes.begin(), boxes.end(), [&](const kx::Rect& box) { return barOf(box, &fill).has_value(); });
}

// Bars of one fill or of several count together; two of one orientation with bases within kOnRule,
// as 200.0 and 201.5, make a chart.
bool ChartBars::isChart(const KXDocxRunPathArray& fills) const {
    std::vector<Bar> bars;
    for (const auto& fill : fills) {
        if (!fill || !fill->pictInfo() || !fill->pictInfo()->filled()) continue;
        for (const kx::Rect& box : fill->fillRectangles())
            if (std::optional<Bar> bar = barOf(box, fill.get())) bars.push_back(*bar);
    }
    // Upright bars come first, then sideways ones, each by base, so bars on equal bases become
    // neighbours.
    std::sort(bars.begin(), bars.end(),
              [](const Bar& a, const Bar& b) { return a.upright != b.upright ? a.upright : a.base < b.base; });
    for (size_t i = 1; i < bars.size(); ++i)
        if (bars[i].upright == bars[i - 1].upright && std::fabs(bars[i].base - bars[i - 1].base) <= kOnRule)
            return true;
    return false;
}

}  // namespace kx::detail
