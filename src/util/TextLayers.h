#pragma once
// Layers of text over a line. A watermark's tiles (a small grey "COPY" every few points) or an
// invisible layer of small text lie over the letters of the lines they cross, and some of them share
// a line's baseline or bottom: read as one line with it, their letters fall in among its words
// ("BCOPoY CdOPyY"). Letters of one line follow one another, whatever their size or colour; they do
// not stand over each other. A letter of one kind of text (size and colour) that covers more than
// half of a letter of another kind, over and over along a line, makes a layer over that line, not a
// piece of it. One or two such letters are marks set where they belong (a footnote mark set back
// over the last letter of its word).
//
// The layouts hold their runs their own way: each function takes a run's horizontal span (nothing
// for a run that is no letter: a blank, an accent drawn apart over its letter) and whether two runs
// are of one kind.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace kx {

// Letters of one text standing over letters of another this many times make it a layer over it.
constexpr unsigned kLayerOverprints = 3;

// A letter's horizontal extent: left and right edge.
using LetterSpan = std::pair<double, double>;

// Whether two letters stand over one another: either covers more than half of the narrower one.
inline bool letterStandsOver(const LetterSpan& a, const LetterSpan& b) {
    const double overlap = std::min(a.second, b.second) - std::max(a.first, b.first);
    return overlap > 0.5 * std::min(a.second - a.first, b.second - b.first);
}

// Whether letters of `a` stand over letters of another kind in `b` kLayerOverprints times or more.
// Both hold their runs left to right. `spanOf(run)` gives a letter's span (nothing for no letter);
// `sameKind(x, y)` whether two runs are of one kind. Each letter of `a` is looked at against the few
// letters of `b` that can reach under it, in a time linear in the runs.
template <class Runs, class SpanOf, class SameKind>
bool standOverOneAnother(const Runs& a, const Runs& b, SpanOf spanOf, SameKind sameKind) {
    constexpr std::size_t kNeighbours = 8;
    unsigned count = 0;
    std::size_t from = 0;
    for (const auto& x : a) {
        const std::optional<LetterSpan> p = spanOf(x);
        if (!p) continue;
        while (from < b.size()) {
            const std::optional<LetterSpan> q = spanOf(b[from]);
            if (q && q->second > p->first) break;
            ++from;
        }
        for (std::size_t k = from; k < b.size() && k < from + kNeighbours; ++k) {
            const std::optional<LetterSpan> q = spanOf(b[k]);
            if (!q) continue;
            if (!(q->first < p->second)) break;
            if (!sameKind(x, b[k]) && letterStandsOver(*p, *q) && ++count >= kLayerOverprints) return true;
        }
    }
    return false;
}

// The runs of one line (any order) that are layers over others: of two kinds whose letters stand
// over one another kLayerOverprints times or more, the kind of the line's first run stays, then the
// taller one (`heightOf(run)`); every run of a kind that does not stay is marked. Kinds past the
// first sixteen of a line are never told apart: they stay.
template <class Runs, class SpanOf, class SameKind, class HeightOf>
std::vector<char> runsOfLayersOverTheLine(const Runs& runs, SpanOf spanOf, SameKind sameKind, HeightOf heightOf) {
    constexpr std::size_t kMostKinds = 16;
    constexpr std::size_t kNeighbours = 8;  // letters after each one looked at for an overlap
    std::vector<char> leaves(runs.size(), 0);
    std::vector<std::size_t> kinds;  // a run of each kind
    std::vector<std::size_t> kind(runs.size(), kMostKinds);
    std::vector<std::pair<LetterSpan, std::size_t>> letters;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        std::size_t k = 0;
        while (k < kinds.size() && !sameKind(runs[kinds[k]], runs[i])) ++k;
        if (k == kinds.size() && kinds.size() < kMostKinds) kinds.push_back(i);
        if (k == kinds.size()) continue;
        kind[i] = k;
        if (const std::optional<LetterSpan> span = spanOf(runs[i])) letters.emplace_back(*span, i);
    }
    if (kinds.size() < 2) return leaves;
    std::stable_sort(letters.begin(), letters.end(),
                     [](const auto& a, const auto& b) { return a.first.first < b.first.first; });
    // How often a letter of one kind stands over one of another, by pairs of kinds.
    const std::size_t n = kinds.size();
    std::vector<unsigned> over(n * n, 0);
    for (std::size_t i = 0; i < letters.size(); ++i) {
        for (std::size_t j = i + 1; j < letters.size() && j <= i + kNeighbours; ++j) {
            if (!(letters[j].first.first < letters[i].first.second)) break;
            const std::size_t a = kind[letters[i].second], b = kind[letters[j].second];
            if (a != b && letterStandsOver(letters[i].first, letters[j].first)) {
                ++over[a * n + b];
                ++over[b * n + a];
            }
        }
    }
    std::vector<std::size_t> order(n);
    for (std::size_t k = 0; k < n; ++k) order[k] = k;
    std::stable_sort(order.begin() + 1, order.end(),
                     [&](std::size_t a, std::size_t b) { return heightOf(runs[kinds[a]]) > heightOf(runs[kinds[b]]); });
    std::vector<char> gone(n, 0);
    for (std::size_t k : order) {
        if (gone[k]) continue;
        for (std::size_t other = 0; other < n; ++other)
            if (other != k && over[k * n + other] >= kLayerOverprints) gone[other] = 1;
    }
    for (std::size_t i = 0; i < runs.size(); ++i) leaves[i] = kind[i] != kMostKinds && gone[kind[i]];
    return leaves;
}

}  // namespace kx
