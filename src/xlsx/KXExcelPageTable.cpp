// The table steps of a spreadsheet page's grid layout: the page's rules, runs parted where they run
// over a column edge, the lines of a ruled cell joined into one text, and the columns found once for
// the page from where its values align.

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "xlsx/ExcelLayout_p.h"
#include "xlsx/KXExcelManager.h"
#include "xlsx/KXExcelNumber.h"
#include "xlsx/KXExcelPage.h"
#include "xlsx/KXExcelRunText.h"
#include "xlsx/KXExcelSortUtilities.h"

using RunList = KXExcelPage::RunList;
using RuleLine = KXExcelPage::RuleLine;

namespace {

// ---- Texts ----

bool isBlankUnit(char16_t c) { return c == u' '; }

std::u16string_view trimmed(std::u16string_view s) {
    while (!s.empty() && isBlankUnit(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlankUnit(s.back())) s.remove_suffix(1);
    return s;
}

size_t trailingBlanks(const std::u16string& text) {
    size_t n = 0;
    while (n < text.size() && isBlankUnit(text[text.size() - 1 - n])) ++n;
    return n;
}

bool isNumber(std::u16string_view text) { return KXExcelNumber(trimmed(text)).isNumber(); }

bool isDash(std::u16string_view s) { return s == u"-" || s == u"\u2013" || s == u"\u2014"; }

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

// The text is one character `c` but for blanks.
bool isOnly(const std::u16string& text, char16_t c) {
    bool seen = false;
    for (char16_t u : text) {
        if (isBlankUnit(u)) continue;
        if (u != c || seen) return false;
        seen = true;
    }
    return seen;
}

// The characters of `part` but its blanks stand in `whole` in the same order.
bool isPartOf(std::u16string_view part, std::u16string_view whole) {
    size_t at = 0;
    bool any = false;
    for (char16_t c : part) {
        if (isBlankUnit(c)) continue;
        while (at < whole.size() && whole[at] != c) ++at;
        if (at == whole.size()) return false;
        ++at;
        any = true;
    }
    return any;
}

// A text that holds a row's value: a number, or a dash that stands for none.
bool isRowValue(std::u16string_view text) { return isDash(trimmed(text)) || isNumber(text); }

// Only runs measured in the page's own reading frame keep the places of their words and lines.
bool readsInFrame(const KXExcelRunText* r, int pageFrame) {
    const float rotation = r->ctmInfo().rotation;
    const int own = rotation == 90 || rotation == 270 ? static_cast<int>(rotation) : 0;
    return own == pageFrame && !r->lineStartBox() && !r->ctmInfo().flip;
}

// Runs on one line: baselines within a quarter em, or a run in a smaller size whose box overlaps the
// line's by a good part of its height (a raised footnote mark, a smaller figure set on the line).
std::vector<RunList> linesOf(const RunList& runs) {
    std::vector<RunList> lines;
    std::vector<std::pair<double, double>> extents;
    for (KXExcelRunText* r : KXExcelSortUtilities::SortRunTextsByY(runs)) {
        const KXPDF_CTMInfo& g = r->ctmInfo();
        size_t found = lines.size();
        for (size_t i = 0; i < lines.size() && found == lines.size(); ++i) {
            const KXExcelRunText* first = lines[i].front();
            const double larger = std::max({r->rPr().sz(), first->rPr().sz(), 1.0});
            const double smaller = std::min(r->rPr().sz(), first->rPr().sz());
            const double overlap = std::min(g.yBottom, extents[i].second) - std::max(g.yTop, extents[i].first);
            const double lower = std::min(g.yBottom - g.yTop, extents[i].second - extents[i].first);
            const bool sameBaseline = std::fabs(first->ctmInfo().yBase - g.yBase) < std::max(1.0, 0.25 * larger);
            const bool setOnIt = smaller < 0.85 * larger && lower > 0 && overlap >= 0.4 * lower;
            if (sameBaseline || setOnIt) found = i;
        }
        if (found == lines.size()) {
            lines.push_back({r});
            extents.push_back({g.yTop, g.yBottom});
        } else {
            lines[found].push_back(r);
            extents[found] = {std::min(extents[found].first, g.yTop), std::max(extents[found].second, g.yBottom)};
        }
    }
    return lines;
}

// ---- Rules ----

// A rule bounds a text's cell when it runs along the whole text but for this much at either end (a
// text may touch the rules of its cell), and lies outside the text's box (an underline does not).
constexpr double kRuleShortfall = 2.0;
constexpr double kRuleClearance = 0.5;
// Pieces of one rule lie at one place within this and follow each other with no more than
// kRulePieceGap between them.
constexpr double kRuleSamePlace = 1.0;
constexpr double kRulePieceGap = 1.5;

// The pieces of each rule joined into one line, the lines sorted by place.
std::vector<RuleLine> joinedRulePieces(std::vector<RuleLine> pieces) {
    std::sort(pieces.begin(), pieces.end(), [](const RuleLine& a, const RuleLine& b) { return a.at < b.at; });
    std::vector<RuleLine> lines;
    for (size_t first = 0; first < pieces.size();) {
        size_t end = first + 1;
        while (end < pieces.size() && pieces[end].at - pieces[first].at <= kRuleSamePlace) ++end;
        std::vector<RuleLine> group(pieces.begin() + static_cast<std::ptrdiff_t>(first),
                                    pieces.begin() + static_cast<std::ptrdiff_t>(end));
        std::sort(group.begin(), group.end(), [](const RuleLine& a, const RuleLine& b) { return a.from < b.from; });
        const size_t firstJoined = lines.size();
        for (const RuleLine& piece : group) {
            if (lines.size() > firstJoined && piece.from <= lines.back().to + kRulePieceGap)
                lines.back().to = std::max(lines.back().to, piece.to);
            else
                lines.push_back(piece);
        }
        first = end;
    }
    std::stable_sort(lines.begin(), lines.end(), [](const RuleLine& a, const RuleLine& b) { return a.at < b.at; });
    return lines;
}

// The index of the nearest line at or before `low` (or at or after `high`) among lines sorted by
// place that run along the stretch [from, to]; -1 when none.
int nearestLine(const std::vector<RuleLine>& lines, double low, double high, double from, double to, bool before) {
    auto runsAlong = [&](const RuleLine& l) { return l.from <= from + kRuleShortfall && l.to >= to - kRuleShortfall; };
    if (before) {
        auto it = std::upper_bound(lines.begin(), lines.end(), low + kRuleClearance,
                                   [](double v, const RuleLine& l) { return v < l.at; });
        while (it != lines.begin()) {
            --it;
            if (runsAlong(*it)) return static_cast<int>(it - lines.begin());
        }
        return -1;
    }
    for (auto it = std::lower_bound(lines.begin(), lines.end(), high - kRuleClearance,
                                    [](const RuleLine& l, double v) { return l.at < v; });
         it != lines.end(); ++it)
        if (runsAlong(*it)) return static_cast<int>(it - lines.begin());
    return -1;
}

// A band's side meets a rule of its table within this.
constexpr double kBandReach = 2.0;

// ---- Column edges inside runs ----

// Edges closer than this are one edge: a table's aligned cells start (or end) at one place.
constexpr double kEdgeTolerance = 0.3;
// Values that start (or end) within this of each other are of one width.
constexpr double kValueWidthTolerance = 0.5;
// An edge is a column's when this many lines, each close under the one above, share it; two
// numbers one blank apart stand in two cells where this many share the edge between them.
constexpr size_t kLinesSharingAnEdge = 4;
constexpr size_t kLinesSharingANumbersEdge = 2;
// Lines of one table lie closer than this many line heights apart (records of two lines with one
// of them empty).
constexpr double kTableLineSpacing = 3.0;

// The left or right edges of the lines of a page, and whether an edge is shared by enough lines
// close under each other. An edge inside a run (between two of its words) is kept with where the
// word before it starts and the word after it ends: lines whose values all start and end at the
// same places (a column of telephone numbers) share every edge inside them, and show no column
// there by it; values of several widths on either side, or a text of its own starting or ending at
// the edge, do. (Two numbers need no more than the edge.)
class Edges {
public:
    // An edge where a text of its own starts or ends.
    void add(double x, double baseline) { edges_.push_back({x, baseline, kNone, kNone}); }
    // An edge between two words of a run.
    void add(double x, double baseline, double wordBeforeStarts, double wordAfterEnds) {
        edges_.push_back({x, baseline, wordBeforeStarts, wordAfterEnds});
    }
    void index() {
        std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.x < b.x; });
    }
    bool shared(double x, double baseline, double height, size_t least, bool widthsVary) const {
        auto it = std::lower_bound(edges_.begin(), edges_.end(), x - kEdgeTolerance,
                                   [](const Edge& e, double v) { return e.x < v; });
        std::vector<const Edge*> lines;
        for (; it != edges_.end() && it->x <= x + kEdgeTolerance; ++it) lines.push_back(&*it);
        std::sort(lines.begin(), lines.end(), [](const Edge* a, const Edge* b) { return a->baseline < b->baseline; });
        const auto own = std::lower_bound(lines.begin(), lines.end(), baseline - 0.5,
                                          [](const Edge* e, double v) { return e->baseline < v; });
        if (own == lines.end()) return false;
        // The chain of lines through this one, each within a few line heights of the next.
        const double reach = kTableLineSpacing * std::max(height, 1.0);
        std::vector<const Edge*> chain{*own};
        size_t count = 1;
        double last = (*own)->baseline;
        for (auto up = own; up != lines.begin();) {
            --up;
            if (last - (*up)->baseline > reach) break;
            if (last - (*up)->baseline >= 1.0) ++count;
            last = (*up)->baseline;
            chain.push_back(*up);
        }
        last = (*own)->baseline;
        for (auto down = own + 1; down != lines.end(); ++down) {
            if ((*down)->baseline - last > reach) break;
            if ((*down)->baseline - last >= 1.0) ++count;
            last = (*down)->baseline;
            chain.push_back(*down);
        }
        if (count < least) return false;
        if (!widthsVary) return true;
        auto varies = [&chain](double Edge::*field) {
            double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
            for (const Edge* e : chain) {
                if (std::isnan(e->*field)) return true;
                low = std::min(low, e->*field);
                high = std::max(high, e->*field);
            }
            return high - low > kValueWidthTolerance;
        };
        return varies(&Edge::wordBeforeStarts) || varies(&Edge::wordAfterEnds);
    }

private:
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    struct Edge {
        double x, baseline, wordBeforeStarts, wordAfterEnds;
    };
    std::vector<Edge> edges_;
};

// ---- Ruled cells ----

// Rules of one table run from and to the same places, within this.
constexpr double kSameExtent = 5.0;
// Texts of one line in a cell further apart than this many ems stand in columns of it.
constexpr double kCellColumnGapEms = 1.5;
// A rule runs on past a rule that crosses it when it reaches further than this beyond it.
constexpr double kRunsOn = 3.0;

bool sameExtent(const RuleLine& a, const RuleLine& b) {
    return std::fabs(a.from - b.from) <= kSameExtent && std::fabs(a.to - b.to) <= kSameExtent;
}

size_t sharedBaselines(const std::vector<double>& a, const std::vector<double>& b) {
    size_t n = 0;
    for (double x : a)
        if (std::any_of(b.begin(), b.end(), [x](double y) { return std::fabs(x - y) < 1.0; })) ++n;
    return n;
}

// A piece of a line of a cell: its runs, left to right, that no column gap parts, and the baseline
// of the line's largest text.
struct Piece {
    RunList runs;
    double left = 0, right = 0, base = 0;
};

std::vector<Piece> piecesOf(const RunList& runs) {
    std::vector<Piece> pieces;
    for (const RunList& line : linesOf(runs)) {
        const KXExcelRunText* largest = *std::max_element(
            line.begin(), line.end(), [](const KXExcelRunText* a, const KXExcelRunText* b) { return a->rPr().sz() < b->rPr().sz(); });
        const double base = largest->ctmInfo().yBase;
        bool first = true;
        for (KXExcelRunText* r : KXExcelSortUtilities::SortRunTextsByX(line)) {
            const KXPDF_CTMInfo& g = r->ctmInfo();
            if (first || g.xLeft - pieces.back().right >= kCellColumnGapEms * std::max(r->rPr().sz(), 1.0)) {
                pieces.push_back({{r}, g.xLeft, g.xRight, base});
            } else {
                pieces.back().runs.push_back(r);
                pieces.back().right = std::max(pieces.back().right, g.xRight);
            }
            first = false;
        }
    }
    return pieces;
}

std::u16string pieceText(const Piece& p) {
    std::u16string text;
    for (const KXExcelRunText* r : p.runs) text += r->text();
    return text;
}

// The pieces in columns (pieces that overlap across): each column's pieces and its lines.
struct Band {
    std::vector<const Piece*> pieces;
    std::vector<double> baselines;
};

std::vector<Band> bandsOf(const std::vector<Piece>& pieces) {
    std::vector<const Piece*> byLeft;
    for (const Piece& p : pieces) byLeft.push_back(&p);
    std::stable_sort(byLeft.begin(), byLeft.end(), [](const Piece* a, const Piece* b) { return a->left < b->left; });
    std::vector<Band> bands;
    double reach = 0;
    for (const Piece* p : byLeft) {
        if (bands.empty() || p->left > reach) bands.push_back({});
        reach = bands.back().pieces.empty() ? p->right : std::max(reach, p->right);
        bands.back().pieces.push_back(p);
    }
    for (Band& band : bands) {
        std::vector<double> bases;
        for (const Piece* p : band.pieces) bases.push_back(p->base);
        std::sort(bases.begin(), bases.end());
        for (double b : bases)
            if (band.baselines.empty() || b - band.baselines.back() >= 1.0) band.baselines.push_back(b);
    }
    return bands;
}

// The band holds values of rows under each other, not a wrapped text: two lines or more, each a
// value, a number among them.
bool valuesOfRows(const Band& band) {
    if (band.baselines.size() < 2) return false;
    bool number = false;
    for (const Piece* p : band.pieces) {
        const std::u16string text = pieceText(*p);
        if (!isRowValue(text)) return false;
        number = number || isNumber(text);
    }
    return number;
}

// The bands stand in rows of a table rather than in the cells of one record: one holds values of
// rows under each other.
bool bandsInRows(const std::vector<Band>& bands) { return std::any_of(bands.begin(), bands.end(), valuesOfRows); }

// Two bands stand side by side on two lines or more, or a band holds two pieces of one line.
bool bandsSideBySide(const std::vector<Band>& bands) {
    for (size_t i = 0; i < bands.size(); ++i) {
        if (bands[i].baselines.size() < bands[i].pieces.size()) return true;
        for (size_t j = i + 1; j < bands.size(); ++j)
            if (sharedBaselines(bands[i].baselines, bands[j].baselines) > 1) return true;
    }
    return false;
}

// A line of the band below its first holds another piece of the box beside the band's, a column
// gap apart: the band's first line heads columns ("Other" over "Male" and "Female"), it is no cell
// of several lines. (A label beside a cell's first line, "vi." before "Food", heads nothing.)
bool headsColumnsBelow(const Band& band, const std::vector<Piece>& boxPieces) {
    const double first = *std::min_element(band.baselines.begin(), band.baselines.end());
    for (const Piece* p : band.pieces) {
        if (p->base - first < 1.0) continue;
        for (const Piece& other : boxPieces)
            if (&other != p && std::fabs(other.base - p->base) < 1.0) return true;
    }
    return false;
}

// ---- Columns ----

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
// Texts of a row in one column further apart than this many ems are two cells.
constexpr double kCellGapEms = 1.5;
// A blank is about this share of an em wide.
constexpr double kBlankEms = 0.35;

// The texts of one cell made one: each line read left to right, the lines top to bottom. Texts of
// a line that overlap, or blocks of several lines side by side (lines the cut joined), are read
// apart however close they stand.
KXExcelRunText* joinCell(const RunList& texts, std::unordered_map<const KXExcelRunText*, char>& gone) {
    auto block = [](const KXExcelRunText* r) {
        return r->ctmInfo().yBottom - r->ctmInfo().yTop > 1.6 * std::max(r->rPr().sz(), 1.0);
    };
    RunList joined;
    for (RunList& line : linesOf(texts)) {
        line = KXExcelSortUtilities::SortRunTextsByX(line);
        KXExcelRunText* first = line.front();
        for (size_t i = 1; i < line.size(); ++i) {
            KXExcelRunText* r = line[i];
            const bool apart = r->ctmInfo().xLeft < first->ctmInfo().xRight - 1.0 || block(first) || block(r);
            if (apart && !first->text().empty() && !isBlankUnit(first->text().back()) && !r->text().empty() &&
                !isBlankUnit(r->text().front()))
                first->text() += u' ';
            KXExcelSortUtilities::MergeRunTextsInWidth({first, r});
            gone[r] = 1;
        }
        joined.push_back(first);
    }
    for (size_t i = 1; i < joined.size(); ++i) gone[joined[i]] = 1;
    if (joined.size() > 1) KXExcelSortUtilities::MergeRunTextsInHeight(joined);
    return joined.front();
}

}  // namespace

void KXExcelPage::collectRuleLines() {
    // The rules in the page's reading frame, across (at a y) and down (at an x).
    const kx::AffineTransform into = kx::detail::readingFrame(pageFrame_, pageSize_);
    std::vector<RuleLine> across, down;
    for (const Rule& rule : rules_) {
        const kx::Point a = rule.horizontal ? kx::Point{rule.from, rule.at} : kx::Point{rule.at, rule.from};
        const kx::Point b = rule.horizontal ? kx::Point{rule.to, rule.at} : kx::Point{rule.at, rule.to};
        const kx::Point p = into.apply(a), q = into.apply(b);
        if (std::fabs(p.y - q.y) < std::fabs(p.x - q.x))
            across.push_back({(p.y + q.y) / 2, std::min(p.x, q.x), std::max(p.x, q.x)});
        else
            down.push_back({(p.x + q.x) / 2, std::min(p.y, q.y), std::max(p.y, q.y)});
    }
    // A band of colour lying inside a ruled table, between rules above and below it and rules on
    // either side, bounds cells with its edges too: a heading shaded above its white value, with no
    // rule between them, is a cell of its own. Bands of unruled rows bound nothing: their lines
    // stay as the rows read them.
    const std::vector<RuleLine> ruledAcross = joinedRulePieces(across), ruledDown = joinedRulePieces(down);
    auto ruled = [](const std::vector<RuleLine>& lines, double at, bool before, double from, double to) {
        return std::any_of(lines.begin(), lines.end(), [&](const RuleLine& l) {
            return (before ? l.at <= at + kBandReach : l.at >= at - kBandReach) && l.from <= from + kBandReach &&
                   l.to >= to - kBandReach;
        });
    };
    for (const KXExcelPage::ColourBand& band : colourBands_) {
        const kx::Rect r = into.apply(band.box).standardized();
        const double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
        if (!(ruled(ruledAcross, y0, true, x0, x1) && ruled(ruledAcross, y1, false, x0, x1) &&
              ruled(ruledDown, x0, true, y0, y1) && ruled(ruledDown, x1, false, y0, y1)))
            continue;
        across.push_back({y0, x0, x1});
        across.push_back({y1, x0, x1});
        down.push_back({x0, y0, y1});
        down.push_back({x1, y0, y1});
    }
    rulesAcross_ = joinedRulePieces(std::move(across));
    rulesDown_ = joinedRulePieces(std::move(down));
}

void KXExcelPage::splitRunsAtColumnEdges() {
    Edges lefts, rights;
    for (const KXExcelRunText* r : allRunTextArray_) {
        if (!readsInFrame(r, pageFrame_)) continue;
        const KXPDF_CTMInfo& g = r->ctmInfo();
        if (!r->text().empty() && !isBlankUnit(r->text().front())) lefts.add(g.xLeft, g.yBase);
        if (r->inkRight()) rights.add(*r->inkRight(), g.yBase);
        const std::vector<KXExcelRunText::WordStart>& starts = r->wordStarts();
        for (size_t i = 0; i < starts.size(); ++i) {
            const double before = i == 0 ? g.xLeft : starts[i - 1].left;
            const double after = i + 1 < starts.size() ? starts[i + 1].inkRightBefore : r->inkRight().value_or(g.xRight);
            lefts.add(starts[i].left, g.yBase, before, after);
            rights.add(starts[i].inkRightBefore, g.yBase, before, after);
        }
    }
    lefts.index();
    rights.index();

    const RunList runs = allRunTextArray_;
    for (KXExcelRunText* r : runs) {
        if (r->wordStarts().empty() || !readsInFrame(r, pageFrame_)) continue;
        const std::vector<KXExcelRunText::WordStart> starts = std::move(r->wordStarts());
        r->wordStarts().clear();
        const std::u16string text = r->text();
        const KXPDF_CTMInfo g = r->ctmInfo();
        const double height = g.yBottom - g.yTop;
        const bool monospaced = r->rPr().isMonospaced();
        // The words of the run, each from its start to the next word's.
        auto word = [&](size_t k) {
            const size_t from = k == 0 ? 0 : starts[k - 1].offset;
            const size_t to = k < starts.size() ? starts[k].offset : text.size();
            return trimmed(std::u16string_view(text).substr(from, to - from));
        };
        // The run's pieces: where each starts in the text and on the line.
        struct Part {
            size_t offset;
            double left;
            std::vector<KXExcelRunText::WordStart> starts;
        };
        std::vector<Part> parts{{0, g.xLeft, {}}};
        std::vector<double> inkRights;
        for (size_t i = 0; i < starts.size(); ++i) {
            const KXExcelRunText::WordStart& w = starts[i];
            const std::u16string_view before = word(i), after = word(i + 1);
            // A dash after a number joins a range ("1.35 - 1.42"): it parts no cells.
            const bool range = (isDash(after) && isNumber(before)) || (isDash(before) && i > 0 && isNumber(word(i - 1)));
            auto edgeShared = [&](size_t least, bool widthsVary) {
                return lefts.shared(w.left, g.yBase, height, least, widthsVary) ||
                       rights.shared(w.inkRightBefore, g.yBase, height, least, widthsVary);
            };
            const bool numbers = isNumber(before) && isNumber(after) && !blankGroupedNumber(before, after, w.blanks) &&
                                 edgeShared(kLinesSharingANumbersEdge, false);
            const bool padded = w.blanks >= 3 || (w.blanks >= 2 && monospaced);
            if (!range && (numbers || padded || edgeShared(kLinesSharingAnEdge, true))) {
                inkRights.push_back(w.inkRightBefore);
                parts.push_back({w.offset, w.left, {}});
            } else {
                parts.back().starts.push_back(w);
            }
        }
        if (parts.size() == 1) {
            r->wordStarts() = starts;
            continue;
        }
        inkRights.push_back(r->inkRight().value_or(g.xRight));
        for (size_t p = 0; p < parts.size(); ++p) {
            const size_t end = p + 1 < parts.size() ? parts[p + 1].offset : text.size();
            std::u16string piece = text.substr(parts[p].offset, end - parts[p].offset);
            if (p + 1 < parts.size()) piece.resize(piece.size() - trailingBlanks(piece));
            KXPDF_CTMInfo pg = g;
            pg.xLeft = parts[p].left;
            pg.xRight = p + 1 < parts.size() ? inkRights[p] : g.xRight;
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
            std::vector<KXExcelRunText::WordStart> own = parts[p].starts;
            for (KXExcelRunText::WordStart& w : own) w.offset -= parts[p].offset;
            target->wordStarts() = std::move(own);
            target->setText(std::move(piece));
            target->setCtmInfo(pg);
            target->setTextWidth(pg.xRight - pg.xLeft);
            target->setInkRight(inkRights[p]);
        }
    }
    // Blanks that pad a field out to the next column belong to no text: a run ends at its ink, and
    // the field after the gap is not read as the next word of it.
    for (KXExcelRunText* r : allRunTextArray_) {
        if (!readsInFrame(r, pageFrame_) || !r->inkRight()) continue;
        const size_t blanks = trailingBlanks(r->text());
        if (blanks == r->text().size() || !(blanks >= 3 || (blanks >= 2 && r->rPr().isMonospaced()))) continue;
        r->text().resize(r->text().size() - blanks);
        KXPDF_CTMInfo g = r->ctmInfo();
        g.xRight = *r->inkRight();
        g.frame.size.width = g.xRight - g.xLeft;
        r->setCtmInfo(g);
        r->setTextWidth(g.xRight - g.xLeft);
    }
}

void KXExcelPage::joinRuledCells() {
    if (rulesAcross_.empty() || allRunTextArray_.empty()) return;
    const std::vector<RuleLine>& across = rulesAcross_;
    const std::vector<RuleLine>& down = rulesDown_;

    // The runs of each record (between one rule above and one below them), by the rules left and
    // right of them (-1: none); and every run by its baseline, with its record (-1, -1: none).
    std::map<std::pair<int, int>, std::map<std::pair<int, int>, RunList>> records;
    std::vector<std::pair<const KXExcelRunText*, std::pair<int, int>>> byBaseline;
    for (KXExcelRunText* r : allRunTextArray_) {
        // Only lines that read across the page's frame stand one under the other in a cell.
        if (!readsInFrame(r, pageFrame_)) continue;
        const KXPDF_CTMInfo& g = r->ctmInfo();
        const int above = nearestLine(across, g.yTop, g.yBottom, g.xLeft, g.xRight, true);
        const int below = nearestLine(across, g.yTop, g.yBottom, g.xLeft, g.xRight, false);
        const bool between = above >= 0 && below >= 0;
        byBaseline.push_back({r, between ? std::pair{above, below} : std::pair{-1, -1}});
        if (!between) continue;
        // The rules left and right of a cell run from the rule above it to the one below (the sides
        // of a box drawn for a tick, a field or a picture beside the text are none).
        const double from = across[static_cast<size_t>(above)].at, to = across[static_cast<size_t>(below)].at;
        const int left = nearestLine(down, g.xLeft, g.xRight, from, to, true);
        const int right = nearestLine(down, g.xLeft, g.xRight, from, to, false);
        records[{above, below}][{left, right}].push_back(r);
    }
    std::sort(byBaseline.begin(), byBaseline.end(),
              [](const auto& a, const auto& b) { return a.first->ctmInfo().yBase < b.first->ctmInfo().yBase; });
    // Whether a text of another record stands beside a piece of the record `rows` on its line (texts
    // of one line in two fonts may stand a little apart across it: a quarter em).
    auto besideInAnotherRecord = [&byBaseline](const Piece& p, std::pair<int, int> rows) {
        const double within = std::max(1.0, 0.25 * p.runs.front()->rPr().sz());
        auto it = std::lower_bound(byBaseline.begin(), byBaseline.end(), p.base - within,
                                   [](const auto& e, double v) { return e.first->ctmInfo().yBase < v; });
        for (; it != byBaseline.end() && it->first->ctmInfo().yBase < p.base + within; ++it)
            if (it->second != rows && (it->first->ctmInfo().xLeft >= p.right || it->first->ctmInfo().xRight <= p.left))
                return true;
        return false;
    };

    std::unordered_map<const KXExcelRunText*, char> gone;
    for (auto& [rows, boxes] : records) {
        const RuleLine& top = across[static_cast<size_t>(rows.first)];
        const RuleLine& bottom = across[static_cast<size_t>(rows.second)];
        std::map<std::pair<int, int>, std::vector<Piece>> boxPieces;
        std::vector<Piece> allPieces;
        for (const auto& [sides, runs] : boxes) {
            boxPieces[sides] = piecesOf(runs);
            allPieces.insert(allPieces.end(), boxPieces[sides].begin(), boxPieces[sides].end());
        }
        // A record one of whose columns holds values of rows under each other holds rows of a table
        // without rules between them: nothing of it is one cell.
        const std::vector<Band> recordBands = bandsOf(allPieces);
        if (allPieces.size() < 2 || bandsInRows(recordBands)) continue;
        // Between two rules alone, a record is a row of a table ruled at every row: its rules and
        // another above or below it run from and to the same places, and it holds columns that do
        // not stand on the same lines (two columns of running text between a page's rules do).
        bool ruledRow = false;
        if (sameExtent(top, bottom) && recordBands.size() > 1 && !bandsSideBySide(recordBands))
            for (size_t i = 0; i < across.size() && !ruledRow; ++i)
                ruledRow = (across[i].at < top.at || across[i].at > bottom.at) && sameExtent(across[i], top);
        for (auto& [sides, pieces] : boxPieces) {
            if (pieces.size() < 2) continue;
            if (sides.first >= 0 && sides.second >= 0) {
                // A box ruled round is a cell of a table when a rule of it runs on past another into
                // a cell beside it: a page's frame, or a box round a block of text, is none.
                const RuleLine& left = down[static_cast<size_t>(sides.first)];
                const RuleLine& right = down[static_cast<size_t>(sides.second)];
                const bool cellBeside = top.from < left.at - kRunsOn || top.to > right.at + kRunsOn ||
                                        bottom.from < left.at - kRunsOn || bottom.to > right.at + kRunsOn;
                if (!cellBeside) continue;
            } else if (!ruledRow) {
                continue;
            }
            const std::vector<Band> bands = bandsOf(pieces);
            if (bandsSideBySide(bands)) continue;
            const bool ruledRound = sides.first >= 0 && sides.second >= 0;
            for (const Band& band : bands) {
                if (band.pieces.size() < 2) continue;
                if (ruledRound && headsColumnsBelow(band, pieces)) continue;
                // Lines that stand beside texts of other records, two of them or more, are rows of a
                // table whose rules part those records only (a form's lines beside their boxes).
                if (std::count_if(band.pieces.begin(), band.pieces.end(),
                                  [&](const Piece* p) { return besideInAnotherRecord(*p, rows); }) >= 2)
                    continue;
                // Each line's pieces joined left to right, the lines top to bottom.
                std::vector<const Piece*> lines = band.pieces;
                std::stable_sort(lines.begin(), lines.end(), [](const Piece* a, const Piece* b) { return a->base < b->base; });
                RunList joined;
                for (const Piece* p : lines) {
                    for (size_t i = 1; i < p->runs.size(); ++i) gone[p->runs[i]] = 1;
                    joined.push_back(p->runs.size() > 1 ? KXExcelSortUtilities::MergeRunTextsInWidth(p->runs) : p->runs.front());
                }
                for (size_t i = 1; i < joined.size(); ++i) gone[joined[i]] = 1;
                KXExcelSortUtilities::MergeRunTextsInHeight(joined);
            }
        }
    }
    std::erase_if(allRunTextArray_, [&gone](const KXExcelRunText* r) { return gone.count(r) != 0; });
}

void KXExcelPage::assignTableColumns() {
    if (allRunTextArray_.empty()) return;
    // The rows, each in order of left edges. Runs of blanks alone make no cell (their cells are left
    // out): they show no column either, and stand in the first.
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
            if (isOnly(r->text(), u'(') && i + 1 < row.size() && row[i + 1]->ctmInfo().xLeft - r->ctmInfo().xRight < em) {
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

    // The columns: where the texts of rows that hold two or more cover the page most. A text wider
    // than a good part of the page's text (a line of running text beside a number or a bullet, a
    // heading) is no cell of a column: it shows where no column is.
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
    // A text that overlaps a column; one that overlaps none is a heading set over values aligned to
    // the right, a value of a sparse column.
    auto isCovered = [&columns](const KXExcelRunText* r) {
        const double left = r->ctmInfo().xLeft, right = std::max(r->ctmInfo().xRight, left + 0.01);
        return std::any_of(columns.begin(), columns.end(),
                           [&](const auto& c) { return std::min(right, c.second) > std::max(left, c.first); });
    };

    // Two texts of a row in one column: the column parts between them where its rows leave the
    // space between them mostly empty, where a rule stands between them, where they stand further
    // apart than words do, and between two numbers (two numbers are never one cell); else they are
    // one cell.
    for (int pass = 0; pass < 64; ++pass) {
        bool parted = false;
        for (auto& [index, row] : rows) {
            for (size_t i = 0; i + 1 < row.size() && !parted; ++i) {
                if (!isCovered(row[i]) || !isCovered(row[i + 1]) || columnOf(row[i]) != columnOf(row[i + 1])) continue;
                const double from = row[i]->ctmInfo().xRight, to = row[i + 1]->ctmInfo().xLeft;
                if (!(to > from)) continue;
                const size_t c = columnOf(row[i]);
                auto [at, count] = coverage.least(from, to);
                const KXPDF_CTMInfo& g = row[i + 1]->ctmInfo();
                const int rule = nearestLine(rulesDown_, from, to, g.yTop, g.yBottom, false);
                const bool ruled = rule >= 0 && rulesDown_[static_cast<size_t>(rule)].at < to;
                if (ruled) at = rulesDown_[static_cast<size_t>(rule)].at;
                const bool apart = (isNumber(row[i]->text()) && isNumber(row[i + 1]->text())) ||
                                   to - from >= kCellGapEms * std::max(row[i + 1]->rPr().sz(), 1.0);
                if (!ruled && !apart && count * 2 > coverage.most(columns[c].first, columns[c].second)) continue;
                if (!(at > columns[c].first && at < columns[c].second)) continue;
                columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(c) + 1, {at, columns[c].second});
                columns[c].second = at;
                parted = true;
            }
            if (parted) break;
        }
        if (!parted) break;
    }

    // Two columns side by side between the same rules that never hold texts of one row are one
    // column whose values stand in it aligned two ways (names to the left, a total's label to the
    // right of a cell that spans the columns before it).
    if (!rulesDown_.empty()) {
        for (size_t c = 0; c + 1 < columns.size();) {
            std::vector<std::uint64_t> inLeft, inRight;
            double top = std::numeric_limits<double>::max(), bottom = std::numeric_limits<double>::lowest();
            for (const auto& [index, row] : rows)
                for (const KXExcelRunText* r : row) {
                    if (!isCovered(r)) continue;
                    const size_t at = columnOf(r);
                    if (at != c && at != c + 1) continue;
                    (at == c ? inLeft : inRight).push_back(index);
                    top = std::min(top, r->ctmInfo().yTop);
                    bottom = std::max(bottom, r->ctmInfo().yBottom);
                }
            const bool shareARow = std::any_of(inLeft.begin(), inLeft.end(), [&](std::uint64_t i) {
                return std::find(inRight.begin(), inRight.end(), i) != inRight.end();
            });
            auto ruleIn = [&](double from, double to) {
                return std::any_of(rulesDown_.begin(), rulesDown_.end(), [&](const RuleLine& l) {
                    return l.at > from && l.at < to && l.to > top && l.from < bottom;
                });
            };
            const bool between = ruleIn(columns[c].second, columns[c + 1].first);
            const bool bounded = ruleIn(std::numeric_limits<double>::lowest(), columns[c].first) &&
                                 ruleIn(columns[c + 1].second, std::numeric_limits<double>::max());
            if (!inLeft.empty() && !inRight.empty() && !shareARow && !between && bounded) {
                columns[c].second = columns[c + 1].second;
                columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(c) + 1);
            } else {
                ++c;
            }
        }
    }

    // Each text's column, never past the texts beside it in its row. A text inside a cell of a ruled
    // table stands in the first column of its cell that no other text of its row holds: a cell that
    // spans columns (a total's label set to the right, a heading over several columns) is read where
    // it starts. Else a text stands in the column it overlaps; one that overlaps none takes the
    // column whose middle is nearest its own and that no other text of its row holds, when that
    // middle lies within half their widths and an em; else a column of its own (such texts that
    // overlap share one).
    struct Place {
        bool own = false;
        size_t index = 0;
    };
    // Texts stacked under each other away from every column are a sparse column of their own
    // (values of cells that span several rows): the starts and ends of the texts that overlap none.
    std::vector<double> uncoveredStarts, uncoveredEnds;
    for (const auto& [index, row] : rows)
        for (const KXExcelRunText* r : row)
            if (!isCovered(r) && r->ctmInfo().xRight - r->ctmInfo().xLeft <= kLineAcross * (textRight - textLeft)) {
                uncoveredStarts.push_back(r->ctmInfo().xLeft);
                uncoveredEnds.push_back(r->ctmInfo().xRight);
            }
    std::sort(uncoveredStarts.begin(), uncoveredStarts.end());
    std::sort(uncoveredEnds.begin(), uncoveredEnds.end());
    auto stacked = [&](const KXExcelRunText* r) {
        // Those that start before it ends and do not end before it starts: itself and three more.
        const auto starting = std::lower_bound(uncoveredStarts.begin(), uncoveredStarts.end(), r->ctmInfo().xRight) -
                              uncoveredStarts.begin();
        const auto ended = std::upper_bound(uncoveredEnds.begin(), uncoveredEnds.end(), r->ctmInfo().xLeft) -
                           uncoveredEnds.begin();
        return starting - ended >= 4;
    };
    // A rule with a column on each side of it parts columns of a table (a page's frame does not).
    auto partsColumns = [&columns](double x) {
        return std::any_of(columns.begin(), columns.end(), [x](const auto& c) { return c.second < x; }) &&
               std::any_of(columns.begin(), columns.end(), [x](const auto& c) { return c.first > x; });
    };
    std::unordered_map<const KXExcelRunText*, Place> placeOf;
    std::vector<std::pair<double, double>> ownSpans;
    std::vector<std::uint64_t> ownRows;
    std::vector<char> held(columns.size());
    std::vector<size_t> reserved(columns.size());
    for (auto& [index, row] : rows) {
        // A text that overlaps a column holds it against the texts left of it.
        std::fill(held.begin(), held.end(), 0);
        std::fill(reserved.begin(), reserved.end(), 0);
        std::vector<size_t> covering(row.size(), columns.size());
        for (size_t i = 0; i < row.size(); ++i)
            if (isCovered(row[i])) ++reserved[covering[i] = columnOf(row[i])];
        auto taken = [&](size_t c) { return held[c] || reserved[c] > 0; };
        double reach = std::numeric_limits<double>::lowest();
        for (size_t i = 0; i < row.size(); ++i) {
            const KXExcelRunText* r = row[i];
            if (covering[i] < columns.size()) --reserved[covering[i]];
            const KXPDF_CTMInfo& g = r->ctmInfo();
            const double left = g.xLeft, right = std::max(g.xRight, left + 0.01);
            // Between the texts beside it.
            const double after = reach, before = i + 1 < row.size() ? row[i + 1]->ctmInfo().xLeft : std::numeric_limits<double>::max();
            reach = std::max(reach, g.xRight);
            auto place = [&](size_t c) {
                held[c] = 1;
                placeOf[r] = {false, c};
            };
            // The cell of a ruled table it stands in (its blanks at the end may run over the rule).
            const double inkRight = std::max(left, g.xRight - static_cast<double>(trailingBlanks(r->text())) * kBlankEms * r->rPr().sz());
            const int leftRule = nearestLine(rulesDown_, left, inkRight, g.yTop, g.yBottom, true);
            const int rightRule = nearestLine(rulesDown_, left, inkRight, g.yTop, g.yBottom, false);
            if (leftRule >= 0 && rightRule >= 0) {
                const double from = rulesDown_[static_cast<size_t>(leftRule)].at, to = rulesDown_[static_cast<size_t>(rightRule)].at;
                if (partsColumns(from) || partsColumns(to)) {
                    size_t first = columns.size();
                    for (size_t c = 0; c < columns.size() && first == columns.size(); ++c) {
                        const double mid = (columns[c].first + columns[c].second) / 2;
                        if (mid > std::max(from, after) && mid < std::min(to, before) && !taken(c)) first = c;
                    }
                    if (first < columns.size()) {
                        place(first);
                        continue;
                    }
                }
            }
            if (covering[i] < columns.size()) {
                place(covering[i]);
                continue;
            }
            const double middle = (left + right) / 2;
            size_t best = columns.size();
            double bestDistance = std::numeric_limits<double>::max();
            for (size_t c = 0; c < columns.size(); ++c) {
                const double mid = (columns[c].first + columns[c].second) / 2;
                if (mid <= after || mid >= before || taken(c)) continue;
                const double distance = std::fabs(mid - middle);
                if (distance >= right - left + columns[c].second - columns[c].first + 2 * r->rPr().sz() || distance >= bestDistance)
                    continue;
                const double apart = std::max({0.0, columns[c].first - right, left - columns[c].second});
                if (stacked(r) && apart > kNearColumnEms * std::max(r->rPr().sz(), 1.0)) continue;
                best = c;
                bestDistance = distance;
            }
            if (best < columns.size()) {
                place(best);
                continue;
            }
            // A line across the page stands where it starts: it does not hold together the columns
            // under it.
            placeOf[r] = {true, ownSpans.size()};
            ownSpans.push_back({left, right - left > kLineAcross * (textRight - textLeft) ? left + 0.01 : right});
            ownRows.push_back(index);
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

    // Every text takes its column; the texts of a row that still share one are one cell. A text
    // drawn over a longer one of its cell, its characters all among the longer one's (the same text
    // drawn again with some glyphs unread), stands in a column of its own before it, not inside
    // its value. (Each column c is slot 2c + 1, with the slot before it for such copies.)
    std::unordered_map<const KXExcelRunText*, size_t> slotOf;
    std::vector<char> used(2 * all.size(), 0);
    auto ink = [](const KXExcelRunText* r) { return std::count_if(r->text().begin(), r->text().end(), [](char16_t c) { return !isBlankUnit(c); }); };
    for (auto& [index, row] : rows) {
        std::map<size_t, RunList> cells;
        for (KXExcelRunText* r : row) cells[2 * rankOf(r) + 1].push_back(r);
        for (auto& [slot, texts] : cells) {
            if (slot % 2 == 0 || texts.size() < 2) continue;
            RunList byInk = texts;
            std::stable_sort(byInk.begin(), byInk.end(), [&](const KXExcelRunText* a, const KXExcelRunText* b) { return ink(a) > ink(b); });
            RunList kept, copies;
            for (KXExcelRunText* r : byInk) {
                const bool copy = std::any_of(kept.begin(), kept.end(), [r](const KXExcelRunText* k) {
                    const KXPDF_CTMInfo &g = r->ctmInfo(), &o = k->ctmInfo();
                    return std::fabs(g.yBase - o.yBase) < 1.0 && g.xLeft >= o.xLeft - 1.0 && g.xRight <= o.xRight + 1.0 &&
                           isPartOf(r->text(), k->text());
                });
                (copy ? copies : kept).push_back(r);
            }
            if (copies.empty()) continue;
            texts = kept;
            cells[slot - 1] = copies;
        }
        for (auto& [slot, texts] : cells) {
            used[slot] = 1;
            slotOf[joinCell(texts, gone)] = slot;
        }
    }
    // Columns count from 1, without the ones no text stands in.
    std::vector<std::uint64_t> number(used.size(), 0);
    std::uint64_t next = 0;
    for (size_t s = 0; s < used.size(); ++s)
        if (used[s]) number[s] = ++next;
    std::erase_if(allRunTextArray_, [&gone](const KXExcelRunText* r) { return gone.count(r) != 0; });
    for (KXExcelRunText* r : allRunTextArray_) {
        const auto it = slotOf.find(r);
        r->setColumnIndex(it == slotOf.end() ? 1 : number[it->second]);
    }
}
