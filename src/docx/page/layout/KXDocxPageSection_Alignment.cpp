// Page sections: text alignment and indents from line geometry alone. A PDF page has no paragraph
// alignment, only lines placed at some x; a column's dominant alignment (its trend) and each line's
// own alignment are read from how its edges line up, and a joined paragraph's indents from where
// its lines stood.

#include <algorithm>
#include <cmath>

#include "docx/page/layout/KXDocxPageSection.h"

namespace {

// Reads alignment from line geometry: NumberOf counts how many lines share an edge,
// RecognizeTextAlignTrend turns those counts into a column's dominant alignment, and
// RecognizeTextAlign decides each line's alignment from that trend and the line before it. The
// codes are 0 left edge, 1 right edge, 2 midpoint and 3 both edges. The Ind_ helpers and
// SetMergedParagraphIndents then derive a joined paragraph's indents from the left and right
// indents of the line paragraphs it was built from. A null paragraph counts as indent 0
// throughout.
constexpr double kEdgeTolerance = 3.0;
// Tighter match used only between a line and the one before it, so a line follows its
// predecessor's alignment only when the edges agree within one unit.
constexpr double kContinuation = 1.0;

struct Edges {
    double minX = 0, maxX = 0, midX = 0;
};

Edges edgesOf(const KXDocxRunTextLine* line) {
    if (!line) return {};
    const kx::Rect& f = line->lineFrame();
    return {f.origin.x, f.origin.x + f.size.width, f.origin.x + 0.5 * f.size.width};
}

Edges edgesOf(const kx::Rect& f) { return {f.origin.x, f.origin.x + f.size.width, f.origin.x + 0.5 * f.size.width}; }

float leftOf(const std::shared_ptr<KXDocxParagraph>& p) { return p ? p->pProperty().ind.left : 0.0f; }
float rightOf(const std::shared_ptr<KXDocxParagraph>& p) { return p ? p->pProperty().ind.right : 0.0f; }

}  // namespace

// Returns the size of the largest group of lines sharing the chosen edge within kEdgeTolerance, by
// comparing every pair (quadratic in the line count). Each line matches itself, so any non-empty
// array gives at least 1.
long KXDocxPageSection::NumberOf(const KXDocxRunTextLineArray& lines, int textAlign) {
    if (lines.empty()) return 0;
    std::vector<Edges> edges;
    edges.reserve(lines.size());
    for (const auto& line : lines) edges.push_back(edgesOf(line.get()));
    auto near = [](double a, double b) { return std::fabs(a - b) < kEdgeTolerance; };
    auto same = [&](const Edges& a, const Edges& b) {
        switch (textAlign) {
            case 0: return near(a.minX, b.minX);
            case 1: return near(a.maxX, b.maxX);
            case 2: return near(a.midX, b.midX);
            default: return near(a.minX, b.minX) && near(a.maxX, b.maxX);
        }
    };
    long best = 0;
    for (const Edges& a : edges) {
        long count = 0;
        for (const Edges& b : edges)
            if (same(a, b)) ++count;
        best = std::max(best, count);
    }
    return best;
}

int KXDocxPageSection::RecognizeTextAlignTrend(const KXDocxRunTextLineArray& lines, const kx::Rect& content,
                                               const kx::Rect& column) {
    // The first line is left out of the counts, so a first-line indent does not lower the left
    // share. Example: five lines whose last four share a left edge give fL = 4/4 = 1.
    if (lines.size() < 2) return 0;
    const KXDocxRunTextLineArray rest(lines.begin() + 1, lines.end());
    const float n = static_cast<float>(rest.size());
    const float fL = static_cast<float>(NumberOf(rest, 0)) / n;
    const float fR = static_cast<float>(NumberOf(rest, 1)) / n;
    const float fC = static_cast<float>(NumberOf(rest, 2)) / n;
    const float fB = static_cast<float>(NumberOf(rest, 3)) / n;
    // With one or two lines after the first, the shares say little, so only a block centred in its
    // column (midpoints within 3) can be read as centred.
    if (rest.size() <= 2) {
        if (std::fabs(edgesOf(content).midX - edgesOf(column).midX) < kEdgeTolerance) return fL <= fC ? 2 : 0;
        return 0;
    }
    if (fL >= fR) {
        if (fC > fL) return 2;
        // Both edges shared by at least half the lines reads as 3; otherwise left wins.
        return fB >= 0.5f ? 3 : 0;
    }
    if (fC > fR) return 2;
    return fL > fC ? 3 : 1;
}

int KXDocxPageSection::RecognizeTextAlign(const KXDocxRunTextLine* line, const KXDocxRunTextLine* last,
                                          int textAlignLast, int trend, const kx::Rect& content,
                                          const kx::Rect& column) {
    // Lines under 2 units wide have no edges worth reading and take the trend.
    if (!line || line->lineFrame().size.width <= 2.0) return trend;
    const Edges l = edgesOf(line);
    if (last) {
        const Edges p = edgesOf(last);
        // Only one branch runs, chosen by which edge matches first: left, then right, then the
        // midpoint.
        if (std::fabs(l.minX - p.minX) < kContinuation) {
            if (textAlignLast == 0 || textAlignLast == 3) return textAlignLast;
        } else if (std::fabs(l.maxX - p.maxX) < kContinuation) {
            if (textAlignLast == 1) return 1;
        } else if (textAlignLast == 2 && std::fabs(l.midX - p.midX) < kContinuation) {
            return 2;
        }
    }
    // A line that leaves no room in its column shows no alignment of its own.
    const kx::Rect common = column.intersection(line->lineFrame());
    // A frame that misses the column leaves free at 0, so that line also takes the trend.
    const double free = column.size.width - (common.isNull() ? column.size.width : common.size.width);
    if (std::max(line->lineFrame().size.height, 10.0) > free) return trend;
    if (trend > 3) return trend;

    const Edges c = edgesOf(content);
    const double dL = std::fabs(l.minX - c.minX), dR = std::fabs(l.maxX - c.maxX), dC = std::fabs(l.midX - c.midX);
    constexpr int kLastTolerance = 1023;
    switch (trend) {
        case 0:
        case 3:
            // The tolerance widens from 3 in steps of 5, so the edge nearest its content edge
            // decides. Example: dL = 7, dR = 20 gives nothing at t = 3 and 0 at t = 8.
            for (int t = 3; t <= kLastTolerance; t += 5) {
                if (dL < t) return dR < t ? 3 : 0;
                if (dR < t) return 1;
            }
            return dC < kEdgeTolerance ? 2 : trend;
        case 1:
            for (int t = 3; t <= kLastTolerance; t += 5) {
                if (dR < t) return dL < t ? 3 : 1;
                if (dL < t) return 0;
            }
            return dC < kEdgeTolerance ? 2 : 1;
        case 2:
            if (dC < kEdgeTolerance) return dL < kEdgeTolerance && dR < kEdgeTolerance ? 3 : 2;
            for (int t = 3; t <= kLastTolerance; t += 5) {
                if (dR < t && !(dL < t)) return 1;
                if (dL < t) return dR < kLastTolerance ? 3 : 0;
            }
            return 2;
        default:
            return trend;
    }
}

// Smallest left indent across the whole group, the first paragraph included.
double KXDocxPageSection::Ind_MinLeftOfParagraphs(const KXDocxParagraphArray& paragraphs) {
    if (paragraphs.empty()) return 0;
    float m = leftOf(paragraphs.front());
    for (const auto& p : paragraphs) m = std::min(m, leftOf(p));
    return m;
}

double KXDocxPageSection::Ind_SubMinLeftOfParagraphs(const KXDocxParagraphArray& paragraphs) {
    if (paragraphs.empty()) return 0;
    if (paragraphs.size() == 1) return leftOf(paragraphs.front());
    // The first paragraph is skipped so its first-line indent does not set the left indent. 9999.9
    // is only a starting maximum, since at least one paragraph follows.
    float m = 9999.9f;
    for (size_t i = 1; i < paragraphs.size(); ++i) m = std::min(m, leftOf(paragraphs[i]));
    return m;
}

double KXDocxPageSection::Ind_AverageLeftOfParagraphs(const KXDocxParagraphArray& paragraphs) {
    if (paragraphs.empty()) return 0;
    if (paragraphs.size() == 1) return leftOf(paragraphs.front());
    double sum = 0;
    for (size_t i = 1; i < paragraphs.size(); ++i) sum += leftOf(paragraphs[i]);
    return sum / static_cast<double>(paragraphs.size() - 1);
}

double KXDocxPageSection::Ind_MinRightOfParagraphs(const KXDocxParagraphArray& paragraphs) {
    if (paragraphs.empty()) return 0;
    float m = rightOf(paragraphs.front());
    // Despite the name, this keeps the largest right indent.
    for (const auto& p : paragraphs) m = std::max(m, rightOf(p));
    return m;
}

void KXDocxPageSection::SetMergedParagraphIndents(KXDocxParagraph& merged, const KXDocxParagraphArray& group) {
    if (group.empty()) return;
    const KXDocxParagraph& first = *group.front();
    // Changes go to a copy that is written back only at the end. Any jc other than 0 to 4 returns
    // early and leaves the paragraph untouched.
    KXDocx_PPr p = merged.pProperty();
    const double contentMaxX = merged.contentFrame().maxX();
    const double columnMaxX = merged.columnFrame().maxX();
    switch (first.pProperty().jc) {
        case 2:
            p.ind.left = static_cast<float>(std::max(0.0, Ind_MinLeftOfParagraphs(group)));
            p.ind.firstLine = 0;
            if (columnMaxX > contentMaxX)
                p.ind.right = std::max(0.0f, std::floor(static_cast<float>(columnMaxX - contentMaxX)));
            break;
        case 0:
        case 1:
        case 3:
        case 4:
            p.ind.left = std::max(0.0f, std::floor(static_cast<float>(Ind_SubMinLeftOfParagraphs(group))));
            // Example: first line at 36 and the others at 18 give left 18 and firstLine 18. A
            // first line at 0 would give -18, a hanging indent.
            p.ind.firstLine = std::floor(first.pProperty().ind.left - p.ind.left);
            // The right indent is set only when the column reaches more than one unit past the
            // content, and that unit comes off the indent.
            if (columnMaxX > contentMaxX + 1.0)
                p.ind.right = std::max(0.0f, std::floor(static_cast<float>(columnMaxX - contentMaxX - 1.0)));
            break;
        default:
            return;
    }
    merged.setPProperty(p);
}
