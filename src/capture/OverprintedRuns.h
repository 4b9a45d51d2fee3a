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
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Geometry.h"

namespace kx {

// The runs kept so far, each filed under a key of its text (and of whatever else its caller folds
// in) in a cell two points high and twice as wide as its reach rounded up to 1.5 points halved a
// whole number of times: a copy lies in one of the two cells across and two along around the place
// it is looked for at, so that each run is compared with the few of its text around it, however
// many the page has (a line of a million dots, each in its own narrow cell). The index holds of a
// run its place, its reach and the caller's handle of it (`Ref`: an index, small and trivially
// copied), never its text or its style, and nothing for a page without text: some 50 bytes a run
// kept, and a look at a run costs a few reads of a table of its cells.
template <class Ref>
class OverprintIndex {
public:
    // The most runs a page keeps (some 25 megabytes of them): a crafted page of millions of glyphs
    // stays bounded in memory and time, as the runs after these are neither kept nor looked for
    // (nothing is left out of the page; copies among them stay, and standard error says so). A
    // page of ordinary text keeps a few thousand.
    static constexpr std::size_t kMostKept = std::size_t{1} << 19;

    // The key of a text, for callers that file runs by their text alone.
    static std::size_t textKey(std::u16string_view text) { return std::hash<std::u16string_view>()(text); }

    // Whether a run filed under `key`, with its baseline's left end at `base` (display space),
    // copies a run kept before: one under the same key whose base lies within a point across the
    // baseline and within that run's reach along it, and for which `sameAs(ref)` says that it has
    // the same text and look. A run with no place copies nothing, nor one looked for once the
    // index is full.
    template <class SameAs>
    bool isCopy(std::size_t key, kx::Point base, SameAs sameAs) const {
        if (!count_ || count_ >= kMostKept) return false;
        const std::optional<std::int64_t> row0 = rowOf(base.y - 1), row1 = rowOf(base.y + 1);
        if (!row0 || !row1 || *row1 - *row0 > 2) return false;
        for (std::uint64_t levels = levels_; levels; levels &= levels - 1) {
            const int level = std::countr_zero(levels);
            const double reach = std::ldexp(1.5, -level);
            const std::optional<std::int64_t> column0 = columnOf(base.x - reach, level), column1 = columnOf(base.x + reach, level);
            if (!column0 || !column1 || *column1 - *column0 > 2) continue;
            for (std::int64_t column = *column0; column <= *column1; ++column)
                for (std::int64_t row = *row0; row <= *row1; ++row) {
                    const Slot* slot = find(tagOf(key, level, column, row));
                    if (!slot) continue;
                    for (std::uint32_t at = slot->first; at != kNone; at = keptAt(at).next) {
                        const Kept& k = keptAt(at);
                        if (std::fabs(base.x - k.base.x) <= k.reach && std::fabs(base.y - k.base.y) <= 1.0 && sameAs(k.ref))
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
        const std::optional<std::int64_t> column = columnOf(base.x, level), row = rowOf(base.y);
        if (!column || !row) return;
        if ((cells_ + 1) * 2 > slots_.size()) grow();
        if (count_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique_for_overwrite<Kept[]>(kChunk));
        Slot& slot = place(tagOf(key, level, *column, *row));
        const std::uint32_t at = static_cast<std::uint32_t>(count_++);
        keptAt(at) = Kept{base, reach, slot.first, ref};
        slot.first = at;
        levels_ |= std::uint64_t{1} << level;
        if (count_ == kMostKept)
            std::fprintf(stderr,
                         "text drawn over itself not looked for past %zu runs of a page; the runs after them stay as "
                         "drawn\n",
                         kMostKept);
    }

    // Forgets every run kept, and the memory they took.
    void clear() {
        std::vector<std::unique_ptr<Kept[]>>().swap(chunks_);
        std::vector<Slot>().swap(slots_);
        count_ = cells_ = 0;
        levels_ = 0;
    }

    std::size_t size() const { return count_; }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // The runs are kept in blocks of this many: a block is never moved, and a page of many runs
    // holds no spare room for as many again.
    static constexpr std::size_t kChunk = 1024;
    // The narrowest cells: a run narrower than a hundred-millionth of a point goes in them too.
    static constexpr int kFinestLevel = 26;

    struct Kept {
        kx::Point base;
        double reach;
        std::uint32_t next;  // the run kept before it in its cell, or kNone
        Ref ref;
    };
    // A cell that holds runs: its hash and the run kept last in it. The table of cells is open
    // (a cell whose place is taken goes in the next free one), at most half full.
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t first = kNone;
    };
    Kept& keptAt(std::uint32_t at) { return chunks_[at / kChunk][at % kChunk]; }
    const Kept& keptAt(std::uint32_t at) const { return chunks_[at / kChunk][at % kChunk]; }

    // The level whose runs reach at most 1.5 / 2^level points, the least that `reach` is within.
    static int levelOf(double reach) {
        int level = 0;
        for (double most = 0.75; level < kFinestLevel && reach <= most; most *= 0.5) ++level;
        return level;
    }
    static std::optional<std::int64_t> cellIndex(double at) {
        const double index = std::floor(at);
        if (!(std::fabs(index) < 4e18)) return std::nullopt;
        return static_cast<std::int64_t>(index);
    }
    // Cells of a level are twice as wide as its runs reach, and two points high.
    static std::optional<std::int64_t> columnOf(double x, int level) { return cellIndex(std::ldexp(x / 3.0, level)); }
    static std::optional<std::int64_t> rowOf(double y) { return cellIndex(y / 2.0); }
    static std::uint32_t tagOf(std::size_t key, int level, std::int64_t column, std::int64_t row) {
        std::uint64_t h = static_cast<std::uint64_t>(key) ^ (static_cast<std::uint64_t>(level) << 56);
        for (const std::uint64_t part : {static_cast<std::uint64_t>(column), static_cast<std::uint64_t>(row)}) {
            h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
            h *= 0xff51afd7ed558ccdULL;
            h ^= h >> 33;
        }
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }
    // The cell of `tag`; nullptr when no run is kept in it. (Cells whose hashes are equal share one:
    // a run is always measured before it counts.)
    const Slot* find(std::uint32_t tag) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.first == kNone) return nullptr;
            if (slot.tag == tag) return &slot;
        }
    }
    // The cell of `tag`, taken when it holds no run yet.
    Slot& place(std::uint32_t tag) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.first != kNone && slot.tag != tag) continue;
            if (slot.first == kNone) {
                slot.tag = tag;
                ++cells_;
            }
            return slot;
        }
    }
    // Twice the table, each cell moved to its place in it.
    void grow() {
        std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2));
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& cell : old) {
            if (cell.first == kNone) continue;
            std::size_t i = cell.tag & mask;
            while (slots_[i].first != kNone) i = (i + 1) & mask;
            slots_[i] = cell;
        }
    }

    std::vector<std::unique_ptr<Kept[]>> chunks_;
    std::vector<Slot> slots_;
    std::size_t count_ = 0;  // runs kept
    std::size_t cells_ = 0;  // cells that hold them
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
