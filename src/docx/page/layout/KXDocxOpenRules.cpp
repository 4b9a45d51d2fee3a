#include "docx/page/layout/KXDocxOpenRules_p.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kx::detail {

namespace {

// A rule shorter than this is no table's top or bottom (an underline, a footnote's rule is longer
// but stands alone).
constexpr double kLeastRule = 72.0;
// Rules whose ends lie within this of each other's run across one block.
constexpr double kSameEnds = 3.0;
// A line shorter than this is a tick, a dot or the end of a rule drawn as a thin box.
constexpr double kStub = 6.0;
// A line this close to a rule across lies along it (the second stroke of a double rule).
constexpr double kAlongRule = 1.5;
// A white column is at least this share of the usual height of the block's texts wide: the word
// spaces of justified text stay narrower, and no column of them runs down through its lines.
constexpr double kColumnGapPerHeight = 0.8;
// A column this wide whose lines mostly fill it is running text set in columns (the two columns
// of a page between its head and foot rules, a list's items beside their marks), not cells.
constexpr double kProseColumn = 120.0;
constexpr double kFilledShare = 0.7;
// A rule down a white column reaches the block's top and bottom rules within this, and its pieces
// (cut at a double rule) meet within it.
constexpr double kRuleReach = 4.0;
// The texts of a table's cells are of one size: a text this much taller than the usual one is a
// heading the rules set off (the entries of a list of contents under their headings).
constexpr double kTallestPerUsualHeight = 1.6;
// Text beside the rules' ends closer than this many usual text heights stands with the block.
constexpr double kBesidePerUsualHeight = 2.0;
// A rule down within this of the block's top or bottom rule, outside it, joins the grid found from
// the block's lines (the sides of a filled bar the rule is the edge of) and leaves it uneven.
constexpr double kGridReach = 15.1;
constexpr size_t kLeastColumns = 3;
// The most rules of one extent searched for blocks.
constexpr size_t kMostRules = 40;

struct Rule {
    double y;            // where the rule's line runs
    double top, bottom;  // its box across (a double rule's two strokes)
    double x0, x1;
};

struct TextLine {
    double top, bottom;
    std::vector<kx::Rect> words;
};

struct Gap {
    double from, to;
    std::vector<std::pair<double, double>> rules;  // the spans down of the rules standing in it
};

std::optional<KXDocxTableLineArray> blockLines(const std::vector<Rule>& rules, size_t first, size_t last,
                                               const KXDocxTableLineArray& lines, const std::vector<kx::Rect>& words) {
    const Rule &top = rules[first], &bottom = rules[last];
    const double x0 = std::min(top.x0, bottom.x0), x1 = std::max(top.x1, bottom.x1);
    const double inTop = top.bottom, inBottom = bottom.top;
    if (!(inBottom > inTop)) return std::nullopt;

    // The texts between the rules; a text running past their ends is running text wider than them.
    std::vector<kx::Rect> inside, beside;
    for (const kx::Rect& w : words) {
        const double midY = w.midY();
        if (!(midY > inTop && midY < inBottom)) continue;
        if (w.maxX() <= x0 || w.minX() >= x1) {
            beside.push_back(w);
            continue;
        }
        if (w.minX() < x0 - kSameEnds || w.maxX() > x1 + kSameEnds) return std::nullopt;
        inside.push_back(w);
    }
    if (inside.size() < 4) return std::nullopt;

    // No other rule across between them: a rule under some columns only leaves the grid uneven.
    auto alongABlockRule = [&](double y) {
        for (size_t k = first; k <= last; ++k)
            if (y >= rules[k].top - kAlongRule && y <= rules[k].bottom + kAlongRule) return true;
        return false;
    };
    std::vector<const KXDocxTableLine*> down;
    for (const auto& line : lines) {
        if (line->lineLength() < kStub) continue;
        const double lx0 = line->min_x(), lx1 = line->max_x(), ly0 = line->min_y(), ly1 = line->max_y();
        if (line->isHorizontalLine()) {
            if (ly0 > inTop + kAlongRule && ly0 < inBottom - kAlongRule && lx1 > x0 && lx0 < x1 && !alongABlockRule(ly0))
                return std::nullopt;
            continue;
        }
        if (lx0 < x0 - kSameEnds || lx0 > x1 + kSameEnds) continue;
        if (std::min(ly1, inBottom) - std::max(ly0, inTop) <= kStub) {
            const bool touchesOutside = (ly1 > top.y - kGridReach && ly0 < top.y - kAlongRule) ||
                                        (ly0 < bottom.y + kGridReach && ly1 > bottom.y + kAlongRule);
            if (touchesOutside) return std::nullopt;
            continue;
        }
        // A rule down an end boxes the table: the grid of its rules is found without help.
        if (std::fabs(lx0 - x0) <= kSameEnds || std::fabs(lx0 - x1) <= kSameEnds) return std::nullopt;
        down.push_back(line.get());
    }

    // The lines of text, from the top.
    std::sort(inside.begin(), inside.end(), [](const kx::Rect& a, const kx::Rect& b) { return a.midY() < b.midY(); });
    std::vector<TextLine> textLines;
    for (const kx::Rect& w : inside) {
        if (!textLines.empty() && w.midY() <= textLines.back().bottom) {
            TextLine& l = textLines.back();
            l.top = std::min(l.top, w.minY());
            l.bottom = std::max(l.bottom, w.maxY());
            l.words.push_back(w);
        } else {
            textLines.push_back({w.minY(), w.maxY(), {w}});
        }
    }
    if (textLines.size() < 2) return std::nullopt;

    // The white columns: where no text of the block stands, between its first and its last text.
    std::vector<double> heights;
    for (const kx::Rect& w : inside) heights.push_back(w.height());
    std::nth_element(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2), heights.end());
    const double usual = heights[heights.size() / 2];
    if (std::any_of(inside.begin(), inside.end(), [usual](const kx::Rect& w) { return w.height() > kTallestPerUsualHeight * usual; }))
        return std::nullopt;
    const double leastGap = kColumnGapPerHeight * usual;
    // Text set close beside the rules' ends (a heading's large numeral beside the rules of a list
    // of contents) belongs with the lines between them: the rules set off a list, not a table.
    if (std::any_of(beside.begin(), beside.end(), [&](const kx::Rect& w) {
            return w.maxX() > x0 - kBesidePerUsualHeight * usual && w.minX() < x1 + kBesidePerUsualHeight * usual;
        }))
        return std::nullopt;
    std::vector<kx::Rect> byX = inside;
    std::sort(byX.begin(), byX.end(), [](const kx::Rect& a, const kx::Rect& b) { return a.minX() < b.minX(); });
    std::vector<Gap> gaps;
    double reach = byX.front().maxX();
    for (const kx::Rect& w : byX) {
        if (w.minX() - reach >= leastGap) gaps.push_back({reach, w.minX(), {}});
        reach = std::max(reach, w.maxX());
    }
    if (gaps.empty()) return std::nullopt;

    // Each rule down stands in a white column and runs from the top rule to the bottom one.
    for (const KXDocxTableLine* line : down) {
        const double x = line->min_x();
        auto gap = std::find_if(gaps.begin(), gaps.end(), [x](const Gap& g) { return x > g.from && x < g.to; });
        if (gap == gaps.end()) return std::nullopt;
        gap->rules.emplace_back(line->min_y(), line->max_y());
    }
    for (Gap& gap : gaps) {
        if (gap.rules.empty()) continue;
        std::sort(gap.rules.begin(), gap.rules.end());
        double reached = top.y;
        for (const auto& [from, to] : gap.rules) {
            if (from > reached + kRuleReach) return std::nullopt;
            reached = std::max(reached, to);
        }
        if (reached < bottom.y - kRuleReach) return std::nullopt;
    }

    // The words stand in columns: two columns at least hold words of two lines, most lines hold
    // words of two columns and of them all, and no wide column is filled line after line as running
    // text is.
    const size_t columns = gaps.size() + 1;
    auto columnOf = [&](double x) {
        size_t c = 0;
        while (c < gaps.size() && x > gaps[c].from) ++c;
        return c;
    };
    std::vector<size_t> linesOfColumn(columns, 0), filledLines(columns, 0);
    std::vector<double> columnFrom(columns), columnTo(columns);
    for (size_t c = 0; c < columns; ++c) {
        columnFrom[c] = c == 0 ? byX.front().minX() : gaps[c - 1].to;
        columnTo[c] = c == gaps.size() ? reach : gaps[c].from;
    }
    size_t rowsOfTwo = 0, fullRows = 0;
    for (const TextLine& l : textLines) {
        std::vector<double> from(columns, INFINITY), to(columns, -INFINITY);
        for (const kx::Rect& w : l.words) {
            const size_t c = columnOf(w.midX());
            from[c] = std::min(from[c], w.minX());
            to[c] = std::max(to[c], w.maxX());
        }
        size_t used = 0;
        for (size_t c = 0; c < columns; ++c) {
            if (!(to[c] >= from[c])) continue;
            ++used;
            ++linesOfColumn[c];
            if (to[c] - from[c] >= kFilledShare * (columnTo[c] - columnFrom[c])) ++filledLines[c];
        }
        if (used >= 2) ++rowsOfTwo;
        if (used == columns) ++fullRows;
    }
    const size_t columnsOfTwo =
        static_cast<size_t>(std::count_if(linesOfColumn.begin(), linesOfColumn.end(), [](size_t n) { return n >= 2; }));
    if (columnsOfTwo < 2 || rowsOfTwo < 2 || 2 * rowsOfTwo < textLines.size()) return std::nullopt;
    // Two columns are as often a list's entries and their page numbers, under headings the rules set
    // off; a table fills three columns or more in most of its lines.
    if (columns < kLeastColumns || 2 * fullRows < textLines.size()) return std::nullopt;
    for (size_t c = 0; c < columns; ++c)
        if (columnTo[c] - columnFrom[c] >= kProseColumn && linesOfColumn[c] >= 3 &&
            static_cast<double>(filledLines[c]) >= kFilledShare * static_cast<double>(linesOfColumn[c]))
            return std::nullopt;

    // The grid's missing lines.
    KXDocxTableLineArray added;
    auto add = [&added](kx::Point a, kx::Point b) { added.push_back(std::make_shared<KXDocxTableLine>(a, b, nullptr)); };
    add({x0, top.y}, {x0, bottom.y});
    add({x1, top.y}, {x1, bottom.y});
    for (const Gap& gap : gaps)
        if (gap.rules.empty()) add({(gap.from + gap.to) / 2, top.y}, {(gap.from + gap.to) / 2, bottom.y});
    // A line across between two lines of text that no rule parts.
    for (size_t i = 1; i < textLines.size(); ++i) {
        const TextLine &above = textLines[i - 1], &below = textLines[i];
        if (!(below.top > above.bottom)) continue;
        const double y = (above.bottom + below.top) / 2;
        bool ruled = false;
        for (size_t k = first + 1; k < last && !ruled; ++k) ruled = rules[k].top < below.top && rules[k].bottom > above.bottom;
        if (!ruled) add({x0, y}, {x1, y});
    }
    return added;
}

}  // namespace

KXDocxTableLineArray OpenRuledTableLines(const KXDocxTableLineArray& lines, const std::vector<kx::Rect>& words) {
    KXDocxTableLineArray across;
    for (const auto& line : lines)
        if (line->isHorizontalLine() && line->lineLength() >= kLeastRule) across.push_back(line);
    if (across.size() < 2 || words.empty()) return {};
    const KXDocxTableLine::WordsBetween between(words);

    // The rules, a double rule one; then grouped by their extent, each group from the top.
    std::vector<std::vector<Rule>> extents;
    for (const auto& line : KXDocxTableLine::MergeParallelLinesIfNeed(across, false, &between)) {
        const kx::Rect box = line->boundingBox();
        const Rule rule{line->startPoint().y, std::min(box.minY(), static_cast<double>(line->min_y())),
                        std::max(box.maxY(), static_cast<double>(line->max_y())), line->min_x(), line->max_x()};
        auto same = std::find_if(extents.begin(), extents.end(), [&rule](const std::vector<Rule>& e) {
            return std::fabs(e.front().x0 - rule.x0) <= kSameEnds && std::fabs(e.front().x1 - rule.x1) <= kSameEnds;
        });
        if (same == extents.end())
            extents.push_back({rule});
        else
            same->push_back(rule);
    }

    KXDocxTableLineArray added;
    for (std::vector<Rule>& rules : extents) {
        if (rules.size() < 2 || rules.size() > kMostRules) continue;
        std::sort(rules.begin(), rules.end(), [](const Rule& a, const Rule& b) { return a.y < b.y; });
        // The tallest block from each rule first: a table's rules under its header and between its
        // parts lie inside it.
        for (size_t first = 0; first + 1 < rules.size();) {
            size_t next = first + 1;
            for (size_t last = rules.size() - 1; last > first; --last)
                if (std::optional<KXDocxTableLineArray> grid = blockLines(rules, first, last, lines, words)) {
                    added.insert(added.end(), grid->begin(), grid->end());
                    next = last + 1;
                    break;
                }
            first = next;
        }
    }
    return added;
}

}  // namespace kx::detail
