// The band steps shared by a page's layout and the content of table cells and text boxes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "docx/page/layout/KXDocxBands.h"
#include "util/TextLayers.h"

namespace kx::detail {

namespace {

struct U16Hash {
    size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>()(s); }
};

template <class T>
void eraseMarked(std::vector<std::shared_ptr<T>>& items, const std::vector<bool>& marked) {
    size_t out = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (!marked[i]) items[out++] = std::move(items[i]);
    items.resize(out);
}

KXDocxRunTextLineArray linesOf(const KXDocxRunTextColumArray& blocks, size_t begin, size_t end) {
    KXDocxRunTextLineArray lines;
    for (size_t b = begin; b < end; ++b) lines.insert(lines.end(), blocks[b]->lineArray().begin(), blocks[b]->lineArray().end());
    return lines;
}

double heightOf(const std::shared_ptr<KXDocxRunTextLine>& line) { return line ? line->lineFrame().size.height : 0; }

// The word spaces of a line that are the only mark of a word boundary, which trimming the line's
// blanks would lose. A line's words are parted by the gaps between their characters; the paragraph
// reads a gap of less than a third of a blank (or a point) as characters that touch. A writer may
// draw a word space right after a word and set the next word so close that it is drawn over the
// blank's far end: the words then touch, and only the blank parts them (and other blanks may be
// drawn back over the letters around it, as padding). A blank that fills the gap from the one word
// to the other is all that parts them too where it is narrower than a third of the blank of the
// face the line is set in (text condensed by horizontal scaling, a font of narrow word spaces).
// Such a blank, shown right after the last character of a word and starting where it ends (or shown
// right before the first character of the next word and ending where it starts), stays: one for
// each such boundary. Some of it must show between the two (past the end of the one and before the
// start of the other, wherever the blank itself starts and ends), or the string must spell it
// between them (the word's last character, the blank and the next word's first character shown one
// after another in one string, however little the word spacing lets the blank advance). A blank the
// next word covers from its start (or the word before covers to its end) after a move of the text
// position is padding under a letter set right after the word, as in "15a" drawn as "15 " with the
// "a" moved back onto the blank, and the two stay one word; so is a blank that the kerns of its TJ
// array set back (with the next word after it) by half its width or more, as in "d\351fi" and "nir"
// of one array with a blank between them set back under the "fi" by a kern and the "n" set on the
// blank's end: a kern, unlike word spacing, is the writer's own setting of the letters around it,
// and the string spells no word space there. The result marks the row's runs to keep.
std::vector<bool> wordSpacesOnlyMarkingABoundary(const KXDocxRunTextArray& row) {
    std::vector<bool> keep(row.size(), false);
    std::vector<size_t> visible;
    std::unordered_map<std::uint64_t, size_t> blankShownAt;
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i]->isBankSpaceRunText())
            blankShownAt.emplace(row[i]->pdfScanIndex(), i);
        else
            visible.push_back(i);
    }
    if (blankShownAt.empty() || visible.size() < 2) return keep;
    std::stable_sort(visible.begin(), visible.end(),
                     [&](size_t a, size_t b) { return row[a]->ctmInfo().xLeft < row[b]->ctmInfo().xLeft; });
    // Within a quarter of the blank's width.
    auto meet = [](double a, double b, const KXDocxRunText& blank) {
        return std::fabs(a - b) <= 0.25 * (blank.ctmInfo().xRight - blank.ctmInfo().xLeft);
    };
    // More than a tenth of the blank's width shows between the two words, past the end of the
    // left one and before the start of the right one.
    auto shows = [](const KXPDF_CTMInfo& l, const KXDocxRunText& blank, const KXPDF_CTMInfo& r) {
        const KXPDF_CTMInfo& b = blank.ctmInfo();
        return std::min(b.xRight, r.xLeft) - std::max(b.xLeft, l.xRight) > 0.1 * (b.xRight - b.xLeft);
    };
    // The blank is shown right after the left word's last character and right before the right
    // word's first, all in one string, and the string's kerns set the blank and the right word
    // back by less than half the blank's width.
    auto spelledBetween = [](const KXDocxRunText& left, const KXDocxRunText& blank, const KXDocxRunText& right) {
        return left.pdfScanIndex() + std::max<std::uint64_t>(left.pdfScanLength(), 1) == blank.pdfScanIndex() &&
               blank.pdfScanIndex() + 1 == right.pdfScanIndex() &&
               blank.setBackByAdjustment() + right.setBackByAdjustment() <
                   0.5 * (blank.ctmInfo().xRight - blank.ctmInfo().xLeft) &&
               left.pdfScanIndex_ShowText() == blank.pdfScanIndex_ShowText() &&
               blank.pdfScanIndex_ShowText() == right.pdfScanIndex_ShowText();
    };
    auto blankShown = [&](std::uint64_t index) -> const KXDocxRunText* {
        auto it = blankShownAt.find(index);
        return it == blankShownAt.end() || keep[it->second] ? nullptr : row[it->second].get();
    };
    auto mark = [&](const KXDocxRunText* blank) {
        keep[blankShownAt.at(blank->pdfScanIndex())] = true;
    };
    for (size_t k = 0; k + 1 < visible.size(); ++k) {
        const KXDocxRunText &left = *row[visible[k]], &right = *row[visible[k + 1]];
        const KXPDF_CTMInfo &l = left.ctmInfo(), &r = right.ctmInfo();
        const double gap = r.xLeft - l.xRight;
        if (!(gap < std::max(left.spaceWidth() / 3.0, 1.0)) || !(r.xLeft > l.xLeft)) continue;
        // The blank after the left word: the right one starts on it or at its end, not under it.
        const KXDocxRunText* after = blankShown(left.pdfScanIndex() + std::max<std::uint64_t>(left.pdfScanLength(), 1));
        if (after && meet(after->ctmInfo().xLeft, l.xRight, *after) &&
            (shows(l, *after, r) ||
             (after->ctmInfo().xLeft <= r.xLeft && spelledBetween(left, *after, right))) &&
            (r.xLeft < after->ctmInfo().xRight || meet(r.xLeft, after->ctmInfo().xRight, *after))) {
            mark(after);
            continue;
        }
        // The blank before the right word: the left one ends on it or at its start, not beyond it.
        const KXDocxRunText* before = right.pdfScanIndex() > 0 ? blankShown(right.pdfScanIndex() - 1) : nullptr;
        if (before && meet(before->ctmInfo().xRight, r.xLeft, *before) &&
            (shows(l, *before, r) ||
             (before->ctmInfo().xRight >= l.xRight && spelledBetween(left, *before, right))) &&
            (l.xRight > before->ctmInfo().xLeft || meet(l.xRight, before->ctmInfo().xLeft, *before)))
            mark(before);
    }
    return keep;
}

// Of the showings of one text, the one painted last is the one seen: a map's label drawn first in
// white, as a halo, and again in its colour reads in its colour (and a line drawn again in the
// colour it shows over a tint, in that colour). The run kept, wherever it reads, takes the colour of
// the copy painted last.
void showLastPaintedCopy(KXDocxRunTextArray& runs, const std::vector<bool>& removed, const std::vector<size_t>& copyOf) {
    std::vector<size_t> last(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) last[i] = i;
    for (size_t j = 0; j < runs.size(); ++j) {
        if (!removed[j]) continue;
        size_t& shown = last[copyOf[j]];
        if (runs[j]->pdfScanIndex() > runs[shown]->pdfScanIndex()) shown = j;
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        if (removed[i] || last[i] == i) continue;
        const KXDocx_Color& color = runs[last[i]]->rProperty().color;
        if (runs[i]->rProperty().color == color) continue;
        KXDocx_RPr property = runs[i]->rProperty();
        property.color = color;
        runs[i]->setRProperty(property);
    }
}

// Text drawn twice, the first showing clipped so that its writer left out the letters it would not
// show (the points and commas below a strip's edge) and set the letters after them on by their
// width, leaves those letters alone once the copies go. Read where their own showing put them, after
// the whole first showing, they would break their line's reading order at each one, and the page
// sets such a line as columns ("2." over "0"). Each such letter reads right after the kept copy of
// the letter before it in its showing, and the letters that go on from it (on its baseline, from
// where it ends) follow it. The runs come back in that order, the copies taken out; a letter moved
// takes the reading position of the run it follows, which the caller's renumbering, keeping equal
// positions in their order, puts right after it.
void removeCopiesReadingLeftLettersInPlace(KXDocxRunTextArray& runs, const std::vector<bool>& removed,
                                           const std::vector<size_t>& copyOf) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<size_t> order(runs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return runs[a]->pdfScanIndex() < runs[b]->pdfScanIndex(); });
    // Whether b goes on from a: on its baseline, starting where it ends (within a fifth of the
    // smaller letter's height).
    auto goesOn = [&](size_t a, size_t b) {
        const KXPDF_CTMInfo &ga = runs[a]->ctmInfo(), &gb = runs[b]->ctmInfo();
        const double h = std::min(ga.frame.size.height, gb.frame.size.height);
        return std::fabs(ga.yBase - gb.yBase) <= 1.0 * runs[a]->pagePoint() && std::fabs(gb.xLeft - ga.xRight) <= 0.2 * h;
    };
    std::vector<std::vector<size_t>> after(runs.size());  // the letters moved to read after each run
    std::vector<bool> moved(runs.size(), false);
    size_t anchor = kNone, previous = kNone;
    for (size_t k : order) {
        if (removed[k]) {
            anchor = copyOf[k];
            previous = k;
        } else if (anchor != kNone && goesOn(previous, k)) {
            after[anchor].push_back(k);
            moved[k] = true;
            runs[k]->setPdfScanIndex(runs[anchor]->pdfScanIndex());
            anchor = previous = k;
        } else {
            anchor = previous = kNone;
        }
    }
    KXDocxRunTextArray ordered;
    ordered.reserve(runs.size());
    std::vector<size_t> pending;
    for (size_t k : order) {
        if (removed[k] || moved[k]) continue;
        pending.push_back(k);
        while (!pending.empty()) {
            const size_t next = pending.back();
            pending.pop_back();
            ordered.push_back(runs[next]);
            pending.insert(pending.end(), after[next].rbegin(), after[next].rend());
        }
    }
    runs = std::move(ordered);
}

}  // namespace

size_t removeDuplicateRunTexts(KXDocxRunTextArray& runs) {
    // A run duplicates an earlier one only with the same text, nearly the same baseline and a left
    // edge within half its width: the runs of one text are looked through in baseline order and in
    // left-edge order, each against the others of whichever window is the smaller, the runs within
    // a point of its baseline or those within reach of its left edge. (A line of the same letter
    // over and over fills the first window, a column of it the second.) The texts are looked at in
    // place: the runs outlive the map and nothing here changes them.
    std::unordered_map<std::u16string_view, std::vector<size_t>, U16Hash> byText;
    byText.reserve(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) byText[runs[i]->runText()].push_back(i);
    std::vector<bool> removed(runs.size(), false);
    std::vector<size_t> copyOf(runs.size(), 0);  // for a run taken out, the run it repeats
    size_t count = 0;
    auto yOf = [&](size_t k) { return runs[k]->ctmInfo().yBase; };
    auto xOf = [&](size_t k) { return runs[k]->ctmInfo().xLeft; };
    // The indexes with a value (NaN last, where no window reaches), and the range of them whose
    // value lies in [low, high].
    auto sortedBy = [&](const std::vector<size_t>& indexes, auto of) {
        std::vector<size_t> sorted = indexes;
        auto numbered = std::stable_partition(sorted.begin(), sorted.end(), [&](size_t k) { return !std::isnan(of(k)); });
        std::stable_sort(sorted.begin(), numbered, [&](size_t a, size_t b) { return of(a) < of(b); });
        sorted.resize(static_cast<size_t>(numbered - sorted.begin()));
        return sorted;
    };
    auto within = [](const std::vector<size_t>& sorted, auto of, double low, double high) {
        auto from = std::lower_bound(sorted.begin(), sorted.end(), low, [&](size_t k, double v) { return of(k) < v; });
        auto to = std::upper_bound(from, sorted.end(), high, [&](double v, size_t k) { return v < of(k); });
        return std::make_pair(from, to);
    };
    for (auto& [text, indexes] : byText) {
        if (indexes.size() < 2) continue;
        const std::vector<size_t> byBase = sortedBy(indexes, yOf), byLeft = sortedBy(indexes, xOf);
        for (size_t i : indexes) {
            if (removed[i]) continue;
            const KXDocxRunText& first = *runs[i];
            const double point = first.pagePoint();
            const double y = yOf(i), x = xOf(i), reach = std::min(1.5 * point, 0.5 * first.ctmInfo().frame.width());
            // A NaN edge or width duplicates nothing.
            if (std::isnan(y) || std::isnan(x) || std::isnan(reach)) continue;
            const double low = y - point, high = y + point;
            const auto rows = within(byBase, yOf, low, high);
            // The left edges are reached with a little to spare, so that rounding in the distance
            // the duplicate test takes leaves none out.
            const double slack = 1e-9 * (std::fabs(x) + std::fabs(reach)) + 1e-12;
            const auto columns = within(byLeft, xOf, x - reach - slack, x + reach + slack);
            const auto [from, to] = rows.second - rows.first <= columns.second - columns.first ? rows : columns;
            for (auto it = from; it != to; ++it) {
                const size_t j = *it;
                if (j <= i || removed[j] || !(yOf(j) >= low && yOf(j) <= high)) continue;
                if (first.isDuplicateRunText(*runs[j])) {
                    removed[j] = true;
                    copyOf[j] = i;
                    ++count;
                }
            }
        }
    }
    if (count) {
        showLastPaintedCopy(runs, removed, copyOf);
        removeCopiesReadingLeftLettersInPlace(runs, removed, copyOf);
    }
    return count;
}

KXDocxRunTextLineArray linesByBaseline(KXDocxRunTextArray& runs, bool trimBlanks, size_t* removedCount) {
    KXDocxRunTextArray ordered = stableSortedByKey(runs, [](const std::shared_ptr<KXDocxRunText>& r) {
        return r->ctmInfo().yBase;
    });
    std::vector<const KXDocxRunText*> blank;
    KXDocxRunTextLineArray lines;
    auto addRow = [&](KXDocxRunTextArray row, bool layer) {
        if (KXDocxRunTextLine::IsBankSpaceRunTextArray(row)) {
            for (const auto& r : row) blank.push_back(r.get());
            return;
        }
        if (trimBlanks) {
            const std::vector<bool> wordSpaces = wordSpacesOnlyMarkingABoundary(row);
            KXDocxRunTextArray kept;
            for (size_t i = 0; i < row.size(); ++i) {
                const auto& r = row[i];
                if (r->isBankSpaceRunText() && !wordSpaces[i])
                    blank.push_back(r.get());
                else
                    kept.push_back(r);
            }
            row = std::move(kept);
        }
        if (row.empty()) return;
        // Text drawn twice on one baseline gives a line for each showing. A layer stays one line,
        // its copies of a tile together: cut apart, each copy alone stood over too few of the
        // row's letters to be told from them, and joined the row again.
        if (layer) {
            auto line = std::make_shared<KXDocxRunTextLine>();
            line->addRunTextArray(row);
            lines.push_back(std::move(line));
            return;
        }
        for (const KXDocxRunTextArray& showing : KXDocxRunTextLine::SplitRunTextArrayDrawnTwice(row)) {
            auto line = std::make_shared<KXDocxRunTextLine>();
            line->addRunTextArray(showing);
            lines.push_back(std::move(line));
        }
    };
    for (size_t start = 0; start < ordered.size();) {
        const double base = ordered[start]->ctmInfo().yBase;
        // Runs within a point of the page of the first one's baseline stand on its line. On a page
        // scaled down to the largest Word shows, the rows of a long table come within a point of
        // each other on the display (a page 14,072 points tall: rows 7 points apart, 0.79 apart
        // there), and two rows became one line.
        const double point = ordered[start]->pagePoint();
        size_t end = start + 1;
        while (end < ordered.size() && std::fabs(ordered[end]->ctmInfo().yBase - base) < point) ++end;
        KXDocxRunTextArray row(ordered.begin() + static_cast<std::ptrdiff_t>(start),
                               ordered.begin() + static_cast<std::ptrdiff_t>(end));
        start = end;
        // A layer of other text over the row (a watermark's tiles on its baseline) is a row of its
        // own: among the row's letters, its letters would fill the gaps between the row's words,
        // and their blanks would go as blanks under letters.
        if (row.size() > kx::kLayerOverprints) {
            const std::vector<char> layer = KXDocxRunTextLine::FindLayerRunTextsOverTheRow(row);
            if (std::find(layer.begin(), layer.end(), 1) != layer.end()) {
                KXDocxRunTextArray own, over;
                for (size_t i = 0; i < row.size(); ++i) (layer[i] ? over : own).push_back(row[i]);
                addRow(std::move(own), false);
                addRow(std::move(over), true);
                continue;
            }
        }
        addRow(std::move(row), false);
    }
    if (!blank.empty()) {
        std::sort(blank.begin(), blank.end());
        std::vector<bool> marked(runs.size(), false);
        for (size_t i = 0; i < runs.size(); ++i) marked[i] = std::binary_search(blank.begin(), blank.end(), runs[i].get());
        eraseMarked(runs, marked);
    }
    if (removedCount) *removedCount = blank.size();
    return lines;
}

void markRowsResumedAfterCellLines(const KXDocxRunTextLineArray& lines) {
    // How many runs (a glyph string each, often a single letter) of the lines above and below the
    // walk back from a run reads before it gives up: a cell's lines, not a column's.
    constexpr size_t kCellRuns = 256;
    // How far above or below a run the lines of its row's cells stand, in heights of its type: the
    // line above and the one above that, or the line below.
    constexpr double kRowReach = 3.0;
    struct Placed {
        KXDocxRunText* run;
        size_t line;
    };
    std::unordered_map<std::uint64_t, Placed> endingAt;  // the run whose text ends where another's begins
    for (size_t l = 0; l < lines.size(); ++l)
        for (const auto& run : lines[l]->runTextArray()) {
            run->setRowResumedAfter(KXDocxRunText::kNoRowResumed);
            endingAt.emplace(run->textScanIndex() + run->textScanLength(), Placed{run.get(), l});
        }
    for (size_t l = 0; l < lines.size(); ++l)
        for (const auto& q : lines[l]->runTextArray()) {
            const KXPDF_CTMInfo& g = q->ctmInfo();
            const double reach = kRowReach * g.frame.size.height, slack = q->pagePoint();
            // Back from q in reading order, through runs of other lines of q's row (above or below
            // its line), to a run of q's own line left of q.
            std::uint64_t at = q->textScanIndex();
            for (size_t steps = 0; steps <= kCellRuns; ++steps) {
                auto it = endingAt.find(at);
                if (it == endingAt.end()) break;
                const KXDocxRunText& r = *it->second.run;
                const KXPDF_CTMInfo& rg = r.ctmInfo();
                if (it->second.line == l) {
                    if (steps > 0 && rg.xRight <= g.xLeft + slack) q->setRowResumedAfter(at);
                    break;
                }
                if (!(std::fabs(rg.yBase - g.yBase) <= reach)) break;
                at = r.textScanIndex();
            }
        }
}

KXDocxRunTextColumArray rowBlocks(const KXDocxRunTextLineArray& all, bool columnMode) {
    KXDocxRunTextColumArray blocks;
    KXDocxRunTextLineArray remaining = all;
    while (!remaining.empty()) {
        KXDocxRunTextLineArray group = KXDocxRunTextLine::FindMergeRunTextLineArrayY(remaining);
        if (group.empty()) group = {remaining.front()};
        std::vector<bool> taken(remaining.size(), false);
        for (size_t i = 0; i < remaining.size(); ++i)
            taken[i] = std::find(group.begin(), group.end(), remaining[i]) != group.end();
        eraseMarked(remaining, taken);

        if (group.size() >= 2) {
            KXDocxRunTextLineArray split = KXDocxRunTextLine::SplitRunTextLineArrayContinuous(group);
            group.clear();
            while (!split.empty()) {
                KXDocxRunTextLineArray r = KXDocxRunTextLine::FindRunTextLineArrayContinuous(split);
                if (r.empty()) r = {split.front()};
                std::vector<bool> used(split.size(), false);
                for (size_t i = 0; i < split.size(); ++i) used[i] = std::find(r.begin(), r.end(), split[i]) != r.end();
                eraseMarked(split, used);
                if (KXDocxRunTextLine::IsScriptRunTextLineArray(r)) {
                    KXDocxRunTextLine::SetupScriptRunTextLineArray(r);
                    group.push_back(KXDocxRunTextLine::MergeRunTextLineArray(r));
                } else {
                    group.insert(group.end(), r.begin(), r.end());
                }
            }
        }
        blocks.push_back(KXDocxRunTextColum::CreateRunTextColum(KXDocxRunTextLine::SortRunTextLineArrayByBaseY(group),
                                                                columnMode));
    }
    return blocks;
}

KXDocxRunTextColumArray chooseBands(const KXDocxRunTextColumArray& blocks, bool columnMode) {
    KXDocxRunTextColumArray bands;
    const size_t n = blocks.size();
    for (size_t i = 0; i < n;) {
        std::shared_ptr<KXDocxRunTextColum> best = blocks[i];
        size_t bestK = 0;
        KXDocxRunTextLineArray lines = blocks[i]->lineArray();
        for (size_t k = 1; i + k < n; ++k) {
            const auto& prev = blocks[i + k - 1];
            const auto& next = blocks[i + k];
            lines.insert(lines.end(), next->lineArray().begin(), next->lineArray().end());
            auto cand = KXDocxRunTextColum::CreateRunTextColum(lines, columnMode);
            const float limit = std::max(1.5f * static_cast<float>(std::min(
                                                    heightOf(prev->lineArray().empty() ? nullptr : prev->lineArray().back()),
                                                    heightOf(next->lineArray().empty() ? nullptr : next->lineArray().front()))),
                                         5.0f);
            const double gap = next->columGroupFrame().origin.y - prev->columGroupFrame().maxY();
            const size_t sc = cand->spaceColumArray().size(), sb = best->spaceColumArray().size();
            const size_t sn = next->spaceColumArray().size();
            if (sc < sb) break;
            if (sc == sb) {
                if (gap > limit || sn > sc) break;
                if (columnMode && !cand->isPDFScanIndexContinuousRunTextInEveryColum()) break;
            } else {
                if (sn > sc) break;
                if (k + 2 < n - i) {
                    const auto& after = blocks[i + k + 1];
                    const double gap2 = after->columGroupFrame().origin.y - next->columGroupFrame().maxY();
                    if (gap > limit || gap > gap2) break;
                } else if (gap > limit) {
                    break;
                }
            }
            best = cand;
            bestK = k;
        }
        bands.push_back(best);
        i += bestK + 1;
    }
    return bands;
}

KXDocxRunTextColumArray mergeBands(const KXDocxRunTextColumArray& bands, bool columnMode) {
    KXDocxRunTextColumArray out;
    for (size_t start = 0; start < bands.size();) {
        KXDocxRunTextColumArray rest(bands.begin() + static_cast<std::ptrdiff_t>(start), bands.end());
        KXDocxRunTextColumArray merged = KXDocxRunTextColum::FindMergeRunTextColumArray(rest);
        const size_t taken = std::max<size_t>(merged.size(), 1);
        if (merged.size() >= 2)
            out.push_back(KXDocxRunTextColum::CreateRunTextColum(linesOf(rest, 0, merged.size()), columnMode));
        else
            out.push_back(rest.front());
        start += taken;
    }
    for (const auto& band : out) {
        band->createColumGroup();
        if (columnMode) {
            band->optimizeColumnSpaces();
            band->createColumGroup();
            band->optimizeColumnGroups();
        }
    }
    return out;
}

}  // namespace kx::detail
