// Table lines: the border a set of lines lying under one cell edge draws. The lines that really draw
// the edge are kept, one per parallel position; one, two or three of them become a single, double or
// triple border (or one of the thick-thin kinds), judged from their paths.

#include <algorithm>
#include <cmath>

#include "docx/model/KXDocxUtilities.h"
#include "docx/page/layout/KXDocxTableLine.h"

namespace {

// Style codes this file returns; visible() counts any code at or above kSingle as a drawn border,
// so 0 and kNil both mean nothing shows.
constexpr int kNil = 1, kSingle = 2, kDouble = 15, kTriple = 23;
// Two lines lie at the same parallel position when their fixed coordinates, compared as floats,
// differ by at most this. The same slack decides whether a line counts as horizontal or vertical.
constexpr float kSamePosition = 0.25f;
// Lines whose strokes differ by no more than this are as wide as each other.
constexpr double kSameWeight = 0.01;
// A line runs the whole of an edge when it reaches within this of both its ends.
constexpr double kEdgeEnds = 1.0;

bool visible(int style) { return style >= kSingle; }
// Fallbacks pass a style through here so that they return kNil, never 0.
int atLeastNil(int style) { return style == 0 ? kNil : style; }

// The distance between two parallel lines, measured by the first one's orientation.
double distanceBetween(const KXDocxTableLine& a, const KXDocxTableLine& b) {
    // Both lines are measured only at their start points, on y for a horizontal first line and on
    // x otherwise.
    return a.isHorizontalLine() ? std::fabs(a.startPoint().y - b.startPoint().y)
                                : std::fabs(a.startPoint().x - b.startPoint().x);
}

// The gap the two-path classifier measures is written through gap. Every caller checks first that
// both initRunPath() values are non-null.
int twoPathStyle(const KXDocxTableLine& a, const KXDocxTableLine& b, kx::Point p1, kx::Point p2,
                 const KXDocx_Color& background, double* gap) {
    return KXDocxRunPath::BorderStyleFor2RunPaths({a.initRunPath(), b.initRunPath()}, p1, p2, background, gap,
                                                  distanceBetween(a, b));
}

}  // namespace

// Returns the colour of the first stroked path, in array order, that has picture info. It returns
// nullopt for an empty array or when no path is stroked.
std::optional<kx::Color> KXDocxTableLine::tableLineColor() const {
    for (const auto& path : allRunPathArray_)
        if (path->pictInfo() && path->pictInfo()->stroked()) return path->pictInfo()->strokecolor();
    return std::nullopt;
}

// Narrows this line's paths to those FindBorderRunPathArray picks for the edge, then classifies
// only those. The measured gap is dropped.
int KXDocxTableLine::borderStyleForLinePoint1(kx::Point linePoint1, kx::Point point2,
                                              const KXDocx_Color& backgroundColor) const {
    const KXDocxRunPathArray paths =
        KXDocxRunPath::FindBorderRunPathArray(allRunPathArray_, linePoint1, point2, backgroundColor);
    double gap = 0;
    return KXDocxRunPath::BorderStyleForRunPaths(paths, linePoint1, point2, backgroundColor, &gap);
}

// Keeps the lines whose paths draw something on the edge and thins them to one per parallel
// position, the heaviest stroke. A full-length line painted later may then take a kept line's
// place.
KXDocxTableLineArray KXDocxTableLine::CreateStyleLineArray(const KXDocxTableLineArray& lines, kx::Point linePoint1,
                                                           kx::Point point2, const KXDocx_Color& backgroundColor) {
    const KXDocxTableLineArray drawn = FilterStrokeStyleLines(lines, linePoint1, point2, backgroundColor);
    KXDocxTableLineArray kept = FilterParalleStylelLines(drawn);
    // Of the lines at one place, as wide as each other, the one painted last over the whole edge is
    // the one that shows: a plot's grid drawn in faint grey dashes and then in black lines over them
    // became a table of faint dashed borders.
    const kx::Rect edge =
        kx::Rect(linePoint1.x, linePoint1.y, point2.x - linePoint1.x, point2.y - linePoint1.y).standardized();
    // The later line wins only when all of these hold: both lines have path info, it has the
    // higher pdfScanIndex, the strokes are within kSameWeight, colour or dash differ, and it spans
    // the edge to within kEdgeEnds. Example: for an edge at x 100..300, a line at 100.5..299.5
    // spans it and one at 102..300 does not.
    auto paintedOver = [&edge](const KXDocxTableLine& later, const KXDocxTableLine& line) {
        const KXDocxRunPath* a = later.initRunPath().get();
        const KXDocxRunPath* b = line.initRunPath().get();
        if (!a || !b || !a->pictInfo() || !b->pictInfo() || a->pdfScanIndex() <= b->pdfScanIndex()) return false;
        const KXDocxPathInfo &over = *a->pictInfo(), &under = *b->pictInfo();
        if (std::fabs(over.strokeweight() - under.strokeweight()) > kSameWeight) return false;
        // The same colour and dash would look identical, so the kept line stays.
        if (KXDocxColorIsEqual(over.strokeColorKX(), under.strokeColorKX()) &&
            over.strokeDashPattern() == under.strokeDashPattern())
            return false;
        const kx::Rect runs =
            kx::Rect(later.startPoint().x, later.startPoint().y, later.endPoint().x - later.startPoint().x,
                     later.endPoint().y - later.startPoint().y)
                .standardized();
        // An edge wider than tall is horizontal and is compared on x. A square or zero-size edge
        // takes the y branch.
        return edge.width() > edge.height()
                   ? runs.minX() <= edge.minX() + kEdgeEnds && runs.maxX() >= edge.maxX() - kEdgeEnds
                   : runs.minY() <= edge.minY() + kEdgeEnds && runs.maxY() >= edge.maxY() - kEdgeEnds;
    };
    // The kept line is replaced in place. Because paintedOver needs a higher scan index than the
    // current choice, later lines in drawn can move the choice forward again.
    for (auto& line : kept)
        for (const auto& other : drawn)
            if (other != line && FindSameParallelStyleLine(*other, {line}) && paintedOver(*other, *line)) line = other;
    return kept;
}

KXDocxTableLineArray KXDocxTableLine::FilterStrokeStyleLines(const KXDocxTableLineArray& lines, kx::Point linePoint1,
                                                             kx::Point point2, const KXDocx_Color& backgroundColor) {
    KXDocxTableLineArray drawn;
    for (const auto& line : lines) {
        double gap = 0;
        // A line is judged by all of its paths together, not only by its initial path.
        if (visible(KXDocxRunPath::BorderStyleForRunPaths(line->allRunPathArray(), linePoint1, point2,
                                                          backgroundColor, &gap)))
            drawn.push_back(line);
    }
    return drawn;
}

std::shared_ptr<KXDocxTableLine> KXDocxTableLine::FindSameParallelStyleLine(const KXDocxTableLine& line,
                                                                            const KXDocxTableLineArray& lines) {
    const float sx = static_cast<float>(line.startPoint().x), sy = static_cast<float>(line.startPoint().y);
    const float ex = static_cast<float>(line.endPoint().x), ey = static_cast<float>(line.endPoint().y);
    // A line with both ends within kSamePosition counts as horizontal. A diagonal line matches
    // nothing and returns nullptr.
    const bool horizontal = std::fabs(sy - ey) <= kSamePosition;
    const bool vertical = !horizontal && std::fabs(sx - ex) <= kSamePosition;
    if (!horizontal && !vertical) return nullptr;
    for (const auto& other : lines) {
        // Only other's start point is compared, and only across the line. Example: for a line at
        // y=100.0, another starting at y=100.2 matches wherever it lies along x, while one at
        // 100.3 does not.
        const float o = static_cast<float>(horizontal ? other->startPoint().y : other->startPoint().x);
        if (std::fabs(o - (horizontal ? sy : sx)) <= kSamePosition) return other;
    }
    return nullptr;
}

KXDocxTableLineArray KXDocxTableLine::FilterParalleStylelLines(const KXDocxTableLineArray& lines) {
    if (lines.size() <= 1) return lines;
    // Seeding with the first line makes the first iteration match itself; the check same == line
    // then skips it.
    KXDocxTableLineArray result{lines.front()};
    for (const auto& line : lines) {
        std::shared_ptr<KXDocxTableLine> same = FindSameParallelStyleLine(*line, result);
        if (!same) {
            result.push_back(line);
            continue;
        }
        // Without paths there is no weight to compare, so the line already kept stays. Equal
        // weights also keep it.
        if (same == line || !line->initRunPath() || !same->initRunPath()) continue;
        const KXDocxPathInfo* mine = line->initRunPath()->pictInfo();
        const KXDocxPathInfo* theirs = same->initRunPath()->pictInfo();
        // Only a strictly heavier stroke displaces the kept line. The newcomer is appended, so the
        // result does not keep the input order.
        if (mine && theirs && mine->strokeweight() > theirs->strokeweight()) {
            result.erase(std::find(result.begin(), result.end(), same));
            result.push_back(line);
        }
    }
    return result;
}

int KXDocxTableLine::BorderStyleForTableLines(const KXDocxTableLineArray& lines, kx::Point p1, kx::Point p2,
                                              const KXDocx_Color& background, double* gap) {
    auto style = [&](const KXDocxTableLine& l) { return l.borderStyleForLinePoint1(p1, p2, background); };
    // Zero lines give kNil and one line gives its own style. Two or three lines are compared by
    // their paths, and more than three give kTriple. gap is written only when a two- or three-path
    // classifier runs.
    switch (lines.size()) {
        case 0: return kNil;
        case 1: return style(*lines[0]);
        case 2: {
            const KXDocxTableLine &a = *lines[0], &b = *lines[1];
            const int sa = style(a), sb = style(b);
            // If either line draws nothing, the visible one's style is returned, otherwise the
            // second line's raised to kNil. Example: kSingle with kNil gives kSingle.
            if (!visible(sa) || !visible(sb)) return visible(sa) ? sa : atLeastNil(sb);
            // Both lines are visible but there is no path geometry to judge, so the pair counts as
            // double.
            if (!a.initRunPath() || !b.initRunPath()) return kDouble;
            // A horizontal and a vertical line cannot make one double rule.
            if (a.isHorizontalLine() != b.isHorizontalLine()) return kSingle;
            return twoPathStyle(a, b, p1, p2, background, gap);
        }
        case 3: {
            const int s[3] = {style(*lines[0]), style(*lines[1]), style(*lines[2])};
            if (visible(s[0]) && visible(s[1]) && visible(s[2])) {
                for (const auto& l : lines)
                    if (!l->initRunPath()) return kTriple;
                return KXDocxRunPath::BorderStyleFor3RunPaths(
                    {lines[0]->initRunPath(), lines[1]->initRunPath(), lines[2]->initRunPath()}, p1, p2, background, gap);
            }
            // With exactly two of the three lines visible, only the first visible pair in this
            // order is classified; the loop returns on it.
            const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
            for (const auto& pair : pairs) {
                if (!visible(s[pair[0]]) || !visible(s[pair[1]])) continue;
                const KXDocxTableLine &a = *lines[static_cast<size_t>(pair[0])], &b = *lines[static_cast<size_t>(pair[1])];
                if (!a.initRunPath() || !b.initRunPath()) return kDouble;
                return twoPathStyle(a, b, p1, p2, background, gap);
            }
            // With at most one line visible, its style is returned, otherwise the third line's
            // raised to kNil.
            if (visible(s[0])) return s[0];
            if (visible(s[1])) return s[1];
            return atLeastNil(s[2]);
        }
        default: return kTriple;
    }
}
