#pragma once
// Text drawn over itself (a bold face made by printing a line twice, a block of the page drawn again
// at the same place) is read once. Of runs with the same text whose baselines lie within a point of
// each other and whose left ends lie within 1.5 points and within half the first one's width, and
// which look alike (the caller says what that is: the same reading frame and style but for the
// colour), the first drawn stays and the others go. The same letter twice in a row ("ll" in small
// type) stands a whole letter further on and stays. Shared by every family that reads a page's text.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Geometry.h"

namespace kx {

// The runs kept so far, each filed under a key of its text (and of whatever else its caller folds
// in) in a cell a point high and as wide as its reach rounded up to 1.5 points halved a whole number
// of times: a copy lies in the cell of the run it copies or in one beside it, so that each run is
// compared with the few of its text around it, however many the page has (a line of a million dots,
// each in its own narrow cell). The index holds of a run its place, its reach and the caller's
// handle of it (`Ref`: an index, small and trivially copied), never its text or its style, and
// nothing for a page without text: some 40 to 50 bytes a run kept.
template <class Ref>
class OverprintIndex {
public:
    // The most runs a page keeps (some 45 megabytes of them): a crafted page of millions of glyphs
    // stays bounded, and the runs after these are not found as copies of one another. A page of
    // ordinary text keeps a few thousand.
    static constexpr std::size_t kMostKept = std::size_t{1} << 20;

    // The key of a text, for callers that file runs by their text alone.
    static std::size_t textKey(std::u16string_view text) { return std::hash<std::u16string_view>()(text); }

    // Whether a run filed under `key`, with its baseline's left end at `base` (display space),
    // copies a run kept before: one under the same key whose base lies within a point across the
    // baseline and within that run's reach along it, and for which `sameAs(ref)` says that it has
    // the same text and look. A run with no place copies nothing.
    template <class SameAs>
    bool isCopy(std::size_t key, kx::Point base, SameAs sameAs) const {
        if (heads_.empty()) return false;
        for (std::uint64_t levels = levels_; levels; levels &= levels - 1) {
            const int level = std::countr_zero(levels);
            const std::optional<Cell> cell = cellOf(base, level);
            if (!cell) continue;
            for (std::int64_t dx = -1; dx <= 1; ++dx)
                for (std::int64_t dy = -1; dy <= 1; ++dy) {
                    const std::uint32_t tag = tagOf(key, level, cell->x + dx, cell->y + dy);
                    for (std::uint32_t at = heads_[tag & (heads_.size() - 1)]; at != kNone; at = keptAt(at).next) {
                        const Kept& k = keptAt(at);
                        if (k.tag == tag && std::fabs(base.x - k.base.x) <= k.reach &&
                            std::fabs(base.y - k.base.y) <= 1.0 && sameAs(k.ref))
                            return true;
                    }
                }
        }
        return false;
    }

    // Keeps a run filed under `key`, `width` wide, for the runs after it to be compared with. A run
    // with no place or no width is not kept (nothing can copy it), nor one past kMostKept.
    void keep(std::size_t key, kx::Point base, double width, Ref ref) {
        const double reach = std::min(1.5, 0.5 * width);
        if (!(reach > 0) || count_ >= kMostKept) return;
        const int level = levelOf(reach);
        const std::optional<Cell> cell = cellOf(base, level);
        if (!cell) return;
        if (count_ >= heads_.size()) grow();
        if (count_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique_for_overwrite<Kept[]>(kChunk));
        const std::uint32_t tag = tagOf(key, level, cell->x, cell->y);
        std::uint32_t& head = heads_[tag & (heads_.size() - 1)];
        const std::uint32_t at = static_cast<std::uint32_t>(count_++);
        keptAt(at) = Kept{base, reach, head, tag, ref};
        head = at;
        levels_ |= std::uint64_t{1} << level;
    }

    // Forgets every run kept, and the memory they took.
    void clear() {
        std::vector<std::unique_ptr<Kept[]>>().swap(chunks_);
        std::vector<std::uint32_t>().swap(heads_);
        count_ = 0;
        levels_ = 0;
    }

    std::size_t size() const { return count_; }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // The runs are kept in blocks of this many: a block is never moved, and a page of many runs
    // holds no spare room for as many again.
    static constexpr std::size_t kChunk = 4096;
    // The narrowest cells: a run narrower than a hundred-millionth of a point goes in them too.
    static constexpr int kFinestLevel = 26;

    struct Kept {
        kx::Point base;
        double reach;
        std::uint32_t next;  // the run kept before it in its chain, or kNone
        std::uint32_t tag;   // its cell's hash
        Ref ref;
    };
    struct Cell {
        std::int64_t x, y;
    };
    Kept& keptAt(std::uint32_t at) { return chunks_[at / kChunk][at % kChunk]; }
    const Kept& keptAt(std::uint32_t at) const { return chunks_[at / kChunk][at % kChunk]; }

    // The level whose cells, 1.5 / 2^level points wide, are the narrowest still as wide as `reach`.
    static int levelOf(double reach) {
        int level = 0;
        for (double width = 0.75; level < kFinestLevel && reach <= width; width *= 0.5) ++level;
        return level;
    }
    static std::optional<Cell> cellOf(kx::Point p, int level) {
        constexpr double kLimit = 4e18;
        const double x = std::floor(std::ldexp(p.x / 1.5, level)), y = std::floor(p.y);
        if (!(std::fabs(x) < kLimit) || !(std::fabs(y) < kLimit)) return std::nullopt;
        return Cell{static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)};
    }
    static std::uint32_t tagOf(std::size_t key, int level, std::int64_t x, std::int64_t y) {
        std::uint64_t h = static_cast<std::uint64_t>(key) ^ (static_cast<std::uint64_t>(level) << 56);
        for (const std::uint64_t part : {static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y)}) {
            h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
            h *= 0xff51afd7ed558ccdULL;
            h ^= h >> 33;
        }
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }
    // Twice the chains, each run moved to the chain of its tag.
    void grow() {
        heads_.assign(std::max<std::size_t>(64, heads_.size() * 2), kNone);
        for (std::uint32_t at = 0; at < count_; ++at) {
            Kept& k = keptAt(at);
            std::uint32_t& head = heads_[k.tag & (heads_.size() - 1)];
            k.next = head;
            head = at;
        }
    }

    std::vector<std::unique_ptr<Kept[]>> chunks_;
    std::size_t count_ = 0;
    std::vector<std::uint32_t> heads_;
    std::uint64_t levels_ = 0;  // a bit for each level that holds a run
};

// Drops from `runs`, a page's runs in the order drawn, those that copy a run before them:
// `textOf(run)` gives a run's text, `baseOf(run)` the left end of its baseline in display space,
// `widthOf(run)` its width, and `alike(first, other)` whether `other` looks as `first` does.
// Returns how many runs went.
template <class Run, class TextOf, class BaseOf, class WidthOf, class Alike>
std::size_t dropOverprintedRuns(std::vector<Run>& runs, TextOf textOf, BaseOf baseOf, WidthOf widthOf, Alike alike) {
    if (runs.size() < 2) return 0;
    OverprintIndex<std::uint32_t> index;
    std::vector<bool> dropped(runs.size(), false);
    std::size_t count = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        const std::u16string_view text(textOf(run));
        const std::size_t key = OverprintIndex<std::uint32_t>::textKey(text);
        const kx::Point base = baseOf(run);
        dropped[i] = index.isCopy(key, base, [&](std::uint32_t first) {
            return std::u16string_view(textOf(runs[first])) == text && alike(runs[first], run);
        });
        if (dropped[i])
            ++count;
        else if (i <= 0xFFFFFFFEu)
            index.keep(key, base, widthOf(run), static_cast<std::uint32_t>(i));
    }
    if (!count) return 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (dropped[i]) continue;
        // Not moved onto itself: a run held by value would be left empty.
        if (kept != i) runs[kept] = std::move(runs[i]);
        ++kept;
    }
    runs.resize(kept);
    return count;
}

}  // namespace kx
