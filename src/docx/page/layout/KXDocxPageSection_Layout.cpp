// Page sections: the layout of the column groups. Every text line becomes a paragraph of its own
// whose spacing reproduces the line's vertical place; the empty space above the first line, between
// lines and below the last becomes blank paragraphs or spacing. Joining lines into running
// paragraphs comes later (KXDocxPageSection_Merging.cpp).

#include <algorithm>
#include <cmath>
#include <span>

#include "docx/model/KXDocxParagraph.h"
#include "docx/model/KXDocxUtilities.h"
#include "docx/page/layout/KXDocxPageSection.h"
#include "platform/TextBreaks.h"
#include "platform/Unicode.h"

namespace {

constexpr double kTopOffsetAbsorbed = 8.0;
constexpr double kEmptyColumnHeight = 24.0;
// A line's type is large beside the others' at this share of the largest of theirs.
constexpr double kLargeTypeShare = 1.5;

KXDocx_SectPr withoutBreak(KXDocx_SectPr record) {
    record.shouldWrite = false;
    return record;
}

// The lowest a line may be written without the writer cutting its type down to the line.
double leastHeightKeepingTheType(const KXDocxRunTextLine& line) {
    double least = KXDocxParagraph::kLeastTextLine;
    for (const auto& run : line.runTextArray())
        if (run && std::isfinite(run->rProperty().sz)) least = std::max(least, KXDocxParagraph::kTypeInLine * run->rProperty().sz + 0.01);
    return least;
}

// The lowest a line of lines that reach into each other may be written without the writer cutting
// the type of its words down to the line. A sign set larger than its line (a list's bullet reaching
// up into the line above) may be cut: kept at its size, it would set each of its lines lower.
double leastHeightKeepingTheWords(const KXDocxRunTextLine& line) {
    double least = KXDocxParagraph::kLeastTextLine;
    for (const auto& run : line.runTextArray()) {
        if (!run || !std::isfinite(run->rProperty().sz)) continue;
        const std::u16string& text = run->runText();
        bool words = false;
        for (size_t i = 0; i < text.size() && !words;) {
            const char32_t c = kx::nextCodePoint(text, i);
            words = kx::isLetter(c) || (c >= U'0' && c <= U'9');
        }
        if (words) least = std::max(least, KXDocxParagraph::kTypeInLine * run->rProperty().sz + 0.01);
    }
    return least;
}

// A paragraph's space after is written as no less than 0, and a line of text no lower than the
// least text line. Where the next line, or the end of the band, begins inside a line's box, the
// overlap comes off the line's height instead, as far as that goes without making the line lower
// than its type: written as space after, it set every paragraph below that much lower, and lower
// again at each such line down the page; taken off below the type, the writer set the line's text
// smaller (a table of contents in 9.5-point type came out in 7-point type).
void takeOverlapOffTheLine(double& height, double& after, double least) {
    if (!(after < 0)) return;
    height = std::max(height + after, std::min(height, least));
    after = 0;
}

template <class T>
void append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

std::vector<KXDocxRunTextLineArray> KXDocxPageSection::MergeRunTextLineWithColumGroupArray(
    const std::vector<KXDocxRunTextLineArray>& groups) {
    std::vector<KXDocxRunTextLineArray> out;
    out.reserve(groups.size());
    for (const auto& group : groups) {
        KXDocxRunTextLineArray merged;
        for (size_t i = 0; i < group.size();) {
            // The rest of the group seen in place: the walk stops at its first break.
            KXDocxRunTextLineArray one =
                KXDocxRunTextLine::FindRunTextLineArrayAs1Line(std::span(group).subspan(i));
            if (one.size() >= 2) {
                merged.push_back(KXDocxRunTextLine::MergeRunTextLineArray(one));
                i += one.size();
            } else {
                merged.push_back(group[i]);
                ++i;
            }
        }
        out.push_back(std::move(merged));
    }
    return out;
}

void KXDocxPageSection::RemoveScriptIfNeed(const std::vector<KXDocxRunTextLineArray>& groups) {
    for (const auto& group : groups)
        for (const auto& line : group)
            if (KXDocxRunTextLine::IsScriptLine(*line)) line->removeScript();
}

void KXDocxPageSection::setColumGroupArray(std::vector<KXDocxRunTextLineArray> groups) {
    if (!groups.empty()) {
        groups = MergeRunTextLineWithColumGroupArray(groups);
        RemoveScriptIfNeed(groups);
    }
    columGroupArray_ = std::move(groups);
    if (columGroupArray_.empty()) return;

    updateColumGroupFrame();
    createSectProperty_Cols();

    double topSpace = columGroupFrame_.origin.y - sectionFrame_.origin.y;
    if (topSpace <= kTopOffsetAbsorbed) {
        columGroupFrame_.origin.y -= topSpace;
        columGroupFrame_.size.height += topSpace;
        topSpace = 0;
    }
    const double bottomSpace = sectionFrame_.maxY() - columGroupFrame_.maxY();

    const bool columns = sectProperty_.cols.num >= 2;
    double x = sectProperty_.pgMar.left;
    for (size_t i = 0; i < columGroupArray_.size(); ++i) {
        const KXDocxRunTextLineArray& lines = columGroupArray_[i];
        const kx::Rect groupFrame = KXDocxRunTextLine::FrameOfLineArray(lines);
        const bool hasRecord = columns && i < sectProperty_.cols.col.size();
        const double width = hasRecord ? sectProperty_.cols.col[i].colWidth : textWidth();
        const kx::Rect columnFrame(x, columGroupFrame_.origin.y, width, columGroupFrame_.size.height);
        const int trend = RecognizeTextAlignTrend(lines, groupFrame, columnFrame);
        KXDocxParagraphArray paragraphs = paragraphsOfGroup(lines, groupFrame, columnFrame, trend);
        if (i > 0 && !paragraphs.empty()) paragraphs.front()->setBreakColumn(true);
        if (hasRecord) x += sectProperty_.cols.col[i].colWidth + sectProperty_.cols.col[i].colSpace;
        paragraphGroupArray_.emplace_back(paragraphs.begin(), paragraphs.end());
    }

    if (topSpace > 0) {
        std::shared_ptr<KXDocxParagraph> p = firstParagraph();
        append(headBlankParagraphArray_,
               KXDocxParagraph::BlankParagraph(topSpace, p ? p->pProperty().spacing.line : 0,
                                               columGroupFrame_.origin.x - sectionFrame_.origin.x, 0, 0,
                                               p ? p->rProperty() : KXDocx_RPr{}, withoutBreak(sectProperty_),
                                               sectionFrame_.origin.y, sectionFrame_));
    }
    if (bottomSpace > 0) footBlankHeight_ = bottomSpace;
}

KXDocxParagraphArray KXDocxPageSection::paragraphsOfGroup(const KXDocxRunTextLineArray& lines,
                                                          const kx::Rect& groupFrame, const kx::Rect& columnFrame,
                                                          int trend) {
    const KXDocx_SectPr record = withoutBreak(sectProperty_);
    if (lines.empty())
        return KXDocxParagraph::BlankParagraph(kEmptyColumnHeight, kEmptyColumnHeight, 0, 0, trend,
                                               KXDocxUtilities::defaultRProperty(), record, sectionFrame_.origin.y,
                                               columnFrame);

    const kx::Rect& contentFrame = columGroupArray_.size() > 1 ? groupFrame : columnFrame;
    const bool lastLineLeavesGap = columGroupArray_.size() >= 2;
    KXDocxParagraphArray paragraphs;
    auto alignOf = [&](size_t j, const KXDocxRunTextLine* previous) {
        return RecognizeTextAlign(lines[j].get(), previous, 0, trend, contentFrame, columnFrame);
    };
    auto spaceBeforeOf = [&](size_t j) { return j == 0 ? lines[j]->lineFrame().origin.y - columGroupFrame_.origin.y : 0.0; };
    // The text ends where the band does. The page is cut into bands at the top of each band's
    // first line, and a line of the band above can reach below that (a raised letter, a line set
    // close over the next one): the part of it that the band below takes is not this band's.
    const double bottom = sectionFrame_.size.height > 0 ? std::min(columGroupFrame_.maxY(), sectionFrame_.maxY())
                                                        : columGroupFrame_.maxY();
    auto nextTop = [&](size_t j) { return j + 1 < lines.size() ? lines[j + 1]->lineFrame().origin.y : bottom; };
    auto make = [&](const std::shared_ptr<KXDocxRunTextLine>& line, double before, double height, double after,
                    int align) {
        auto p = KXDocxParagraph::initWithLineArray({line}, before, height, after, columnFrame, align, record);
        paragraphs.push_back(p);
        return p;
    };

    for (size_t j = 0; j < lines.size();) {
        const KXDocxRunTextLine* previous = j > 0 ? lines[j - 1].get() : nullptr;
        const int align = alignOf(j, previous);
        const double before = spaceBeforeOf(j);

        // The rest of the lines seen in place: the cluster stops at the first line that does not
        // reach up into the one before it.
        KXDocxRunTextLineArray cluster = KXDocxRunTextLine::FindOverlapRunTextLineY(std::span(lines).subspan(j));
        // A line of no height (text under a flat matrix or of size 0) has no share of the cluster's
        // height to give: the cluster ends before it, and it becomes a paragraph of its own.
        const auto flat = std::find_if(cluster.begin(), cluster.end(), [](const auto& line) {
            return !(line->lineFrame().size.height > 0 && std::isfinite(line->lineFrame().size.height));
        });
        cluster.erase(flat, cluster.end());
        if (cluster.size() >= 2) {
            const size_t last = j + cluster.size() - 1;
            const kx::Rect &f = cluster[0]->lineFrame(), &s = cluster[1]->lineFrame();
            const double span = s.maxY() - f.origin.y;
            const double share = f.size.height + s.size.height > 0
                                     ? span * f.size.height / (f.size.height + s.size.height)
                                     : 0;
            const double rho = f.size.height > 0 ? (cluster[0]->yBaseLine() - f.origin.y) / f.size.height : 0;
            const double delta = (f.size.height - share) * rho;
            // The space before, height and space after of each line of the cluster, each line at
            // least `floorOf` it high. The running y follows the cluster's lines from the first
            // one's top, which already stands the space before below the frame's top: counting that
            // space again would leave the next lines too little height, squeezing a line of a column
            // that starts lower than the band into a fraction of its size and pulling the column up
            // under it. Laid out at a line's least height, the running y below carries what it
            // gains into the heights of the lines after it.
            struct Spacing {
                double before, height, after;
            };
            auto layOut = [&](auto floorOf) {
                std::vector<Spacing> spacings;
                const double firstHeight = std::max(share - delta, floorOf(*cluster[0]));
                spacings.push_back({before + delta, firstHeight, 0});
                double y = f.origin.y + delta + firstHeight;
                for (size_t c = 1; c < cluster.size(); ++c) {
                    const auto& line = cluster[c];
                    const kx::Rect& lf = line->lineFrame();
                    const double rhoL = lf.size.height > 0 ? (line->yBaseLine() - lf.origin.y) / lf.size.height : 0;
                    double height = std::max((line->yBaseLine() - y) * (2.0 - rhoL), floorOf(*line));
                    double after = 0;
                    // The space after the cluster reaches from where its paragraphs end to the next
                    // line, so that the lines below stand where they do on the page: the heights
                    // shared out by the baselines need not end at the bottom of the last line's box.
                    if (c + 1 == cluster.size()) {
                        after = nextTop(last) - (y + height);
                        takeOverlapOffTheLine(height, after, leastHeightKeepingTheType(*line));
                    }
                    spacings.push_back({0, height, after});
                    y += height + after;
                }
                return spacings;
            };
            auto total = [](const std::vector<Spacing>& spacings) {
                double sum = 0;
                for (const Spacing& s : spacings) sum += s.before + s.height + s.after;
                return sum;
            };
            // A line is written no lower than the type of its words where the space above the
            // cluster, into which its taller lines reach, gives what the lines then take beyond where
            // the cluster ended at the least text line: the writer would cut the type down to a lower
            // line (a title with a stamp's letter set over it came out at a quarter of its size).
            // Where it does not, the lines share the cluster's height as they would, rather than
            // setting the lines below lower (lines of two columns of a form in one band, each cut
            // down a little, would push the foot of the page onto a page of its own).
            std::vector<Spacing> spacings =
                layOut([](const KXDocxRunTextLine&) { return static_cast<double>(KXDocxParagraph::kLeastTextLine); });
            std::vector<Spacing> typed =
                layOut([](const KXDocxRunTextLine& line) { return leastHeightKeepingTheWords(line); });
            // Where a line set in type half as large again as every other one's (a large page
            // number, a drop cap, whose box reaches up into the lines beside it) cannot keep its
            // type, the others still can: they were cut down with it (a footer of 7.8-point type
            // beside a 19.5-point number came out at 5 points).
            const KXDocxRunTextLine* large = nullptr;
            double largest = 0, secondLargest = 0;
            for (const auto& line : cluster) {
                const double need = leastHeightKeepingTheWords(*line);
                if (need > largest) {
                    secondLargest = largest;
                    largest = need;
                    large = line.get();
                } else {
                    secondLargest = std::max(secondLargest, need);
                }
            }
            if (!(largest >= kLargeTypeShare * secondLargest)) large = nullptr;
            std::vector<Spacing> besideLarge = layOut([large](const KXDocxRunTextLine& line) {
                return &line == large ? static_cast<double>(KXDocxParagraph::kLeastTextLine)
                                      : leastHeightKeepingTheWords(line);
            });
            const auto fits = [&](std::vector<Spacing>& candidate) {
                const double grown = total(candidate) - total(spacings);
                if (grown > candidate.front().before) return false;
                if (grown > 0) candidate.front().before -= grown;
                return true;
            };
            if (fits(typed))
                spacings = std::move(typed);
            else if (large && fits(besideLarge))
                spacings = std::move(besideLarge);
            for (size_t c = 0; c < cluster.size(); ++c)
                make(cluster[c], spacings[c].before, spacings[c].height, spacings[c].after,
                     c == 0 ? align : alignOf(j + c, cluster[c - 1].get()));
            j += cluster.size();
            continue;
        }

        const auto& line = lines[j];
        double h = line->lineFrame().size.height;
        const double gap = nextTop(j) - line->lineFrame().maxY();
        double after = gap, remainder = 0;
        if (gap - kTopOffsetAbsorbed > 2 * h) {
            after = 2 * h;
            remainder = gap - 2 * h;
        }
        // A line of no height below (text under a flat matrix or of size 0) takes no room of this one.
        const bool nextTakesRoom = j + 1 == lines.size() || (lines[j + 1]->lineFrame().size.height > 0 &&
                                                              std::isfinite(lines[j + 1]->lineFrame().size.height));
        if (nextTakesRoom) takeOverlapOffTheLine(h, after, leastHeightKeepingTheType(*line));
        auto p = make(line, before, h, after, align);
        const bool lastOfGroup = j + 1 == lines.size();
        if (remainder > 0 && !(lastLineLeavesGap && lastOfGroup)) {
            append(paragraphs,
                   KXDocxParagraph::BlankParagraph(remainder, h, p->pProperty().ind.left,
                                                   columnFrame.maxX() - line->lineFrame().maxX(), trend, p->rProperty(),
                                                   record, before + line->lineFrame().origin.y + h + after, columnFrame));
        }
        ++j;
    }
    return paragraphs;
}

void KXDocxPageSection::createFootBlankParagraphArray() {
    if (!(footBlankHeight_ > 1.0)) return;
    std::shared_ptr<KXDocxParagraph> p = firstParagraph();
    append(footBlankParagraphArray_,
           KXDocxParagraph::BlankParagraph(footBlankHeight_, p ? p->pProperty().spacing.line : 0,
                                           columGroupFrame_.origin.x - sectionFrame_.origin.x, 0, 0,
                                           p ? p->rProperty() : KXDocx_RPr{}, withoutBreak(sectProperty_),
                                           sectionFrame_.maxY() - footBlankHeight_, sectionFrame_));
}
