#include "fonts/GlyphParts_p.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FontProgram.h"
#include "platform/TextBreaks.h"
#include "platform/Unicode.h"

namespace kx::detail {

namespace {

// A glyph's area sampled on a grid of square cells, each set where the outline covers its centre
// (the nonzero rule, as glyphs fill).
struct CoverGrid {
    int columns = 0;
    int rows = 0;
    std::vector<char> cells;  // row by row, the first row at the bottom

    bool at(int column, int row) const { return cells[static_cast<size_t>(row * columns + column)] != 0; }
};

CoverGrid coverOf(const std::vector<std::vector<Point>>& polygons, const Rect& box, double cell) {
    CoverGrid grid;
    grid.columns = std::max(1, static_cast<int>(std::lround(box.width() / cell)));
    grid.rows = std::max(1, static_cast<int>(std::lround(box.height() / cell)));
    grid.cells.assign(static_cast<size_t>(grid.columns * grid.rows), 0);
    const double cellWidth = box.width() / grid.columns, cellHeight = box.height() / grid.rows;
    for (int row = 0; row < grid.rows; ++row)
        for (int column = 0; column < grid.columns; ++column)
            grid.cells[static_cast<size_t>(row * grid.columns + column)] = polygonsContainPoint(
                polygons, {box.minX() + (column + 0.5) * cellWidth, box.minY() + (row + 0.5) * cellHeight}, false);
    return grid;
}

// The groups of set cells that touch side by side; with `set` false, of the unset ones.
std::vector<std::vector<std::pair<int, int>>> piecesOf(const CoverGrid& grid, bool set) {
    std::vector<char> seen(grid.cells.size(), 0);
    std::vector<std::vector<std::pair<int, int>>> pieces;
    for (int row = 0; row < grid.rows; ++row)
        for (int column = 0; column < grid.columns; ++column) {
            const size_t first = static_cast<size_t>(row * grid.columns + column);
            if (seen[first] || grid.at(column, row) != set) continue;
            std::vector<std::pair<int, int>> piece, stack{{column, row}};
            seen[first] = 1;
            while (!stack.empty()) {
                const auto [c, r] = stack.back();
                stack.pop_back();
                piece.emplace_back(c, r);
                constexpr std::array<std::pair<int, int>, 4> kSteps{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
                for (const auto& [dc, dr] : kSteps) {
                    const int nc = c + dc, nr = r + dr;
                    if (nc < 0 || nr < 0 || nc >= grid.columns || nr >= grid.rows) continue;
                    const size_t at = static_cast<size_t>(nr * grid.columns + nc);
                    if (seen[at] || grid.at(nc, nr) != set) continue;
                    seen[at] = 1;
                    stack.emplace_back(nc, nr);
                }
            }
            pieces.push_back(std::move(piece));
        }
    return pieces;
}

// How the cells of a piece lean: the correlation of their columns and rows, near 1 for a stroke
// rising to the right (an acute), near -1 for one falling (a grave), near 0 for an upright shape.
double leanOf(const std::vector<std::pair<int, int>>& piece) {
    double mx = 0, my = 0;
    for (const auto& [c, r] : piece) mx += c, my += r;
    mx /= static_cast<double>(piece.size());
    my /= static_cast<double>(piece.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (const auto& [c, r] : piece) sxx += (c - mx) * (c - mx), syy += (r - my) * (r - my), sxy += (c - mx) * (r - my);
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
}

std::pair<int, int> columnSpanOf(const std::vector<std::pair<int, int>>& piece) {
    int lo = piece.front().first, hi = lo;
    for (const auto& cell : piece) lo = std::min(lo, cell.first), hi = std::max(hi, cell.first);
    return {lo, hi};
}

// The row above the first run of set cells from the foot of a column (0 for an empty column).
int firstStrokeTop(const CoverGrid& grid, int column) {
    int row = 0;
    while (row < grid.rows && !grid.at(column, row)) ++row;
    if (row == grid.rows) return 0;
    while (row < grid.rows && grid.at(column, row)) ++row;
    return row;
}

char32_t markAbove(const CoverGrid& grid, double aspect) {
    auto pieces = piecesOf(grid, true);
    std::erase_if(pieces, [](const auto& piece) { return piece.size() < 2; });
    size_t filled = 0;
    for (const auto& piece : pieces) filled += piece.size();
    const double fill = static_cast<double>(filled) / static_cast<double>(grid.cells.size());
    if (pieces.size() == 2) {
        const auto a = columnSpanOf(pieces[0]), b = columnSpanOf(pieces[1]);
        if (a.second >= b.first && b.second >= a.first) return 0;  // one over the other
        if (leanOf(pieces[0]) > 0.5 && leanOf(pieces[1]) > 0.5) return U'\u030B';
        return U'\u0308';
    }
    if (pieces.size() != 1) return 0;
    // A hole the mark closes round: a ring.
    for (const auto& gap : piecesOf(grid, false)) {
        const bool open = std::any_of(gap.begin(), gap.end(), [&](const auto& cell) {
            return cell.first == 0 || cell.second == 0 || cell.first == grid.columns - 1 || cell.second == grid.rows - 1;
        });
        if (!open) return aspect > 0.6 && aspect < 1.6 ? U'\u030A' : 0;
    }
    const double lean = leanOf(pieces[0]);
    if (lean > 0.5) return U'\u0301';
    if (lean < -0.5) return U'\u0300';
    if (fill > 0.8 && aspect < 0.35) return U'\u0304';
    if (fill > 0.6 && aspect > 0.6 && aspect < 1.6) return U'\u0307';
    // The highest and lowest set cell of each column: a circumflex peaks in its middle over a notch
    // in its underside; a caron or breve dips there.
    std::vector<int> top(static_cast<size_t>(grid.columns), -1), bottom(static_cast<size_t>(grid.columns), grid.rows);
    for (int column = 0; column < grid.columns; ++column)
        for (int row = 0; row < grid.rows; ++row)
            if (grid.at(column, row)) {
                top[static_cast<size_t>(column)] = row;
                bottom[static_cast<size_t>(column)] = std::min(bottom[static_cast<size_t>(column)], row);
            }
    if (grid.columns < 5) return 0;
    const size_t middle = static_cast<size_t>(grid.columns / 2), edge = static_cast<size_t>(std::max(1, grid.columns / 6));
    const int middleTop = std::max({top[middle - 1], top[middle], top[middle + 1]});
    const int middleBottom = std::min({bottom[middle - 1], bottom[middle], bottom[middle + 1]});
    int edgeTop = -1, edgeBottom = grid.rows;
    for (size_t i = 0; i < edge; ++i) {
        const size_t right = static_cast<size_t>(grid.columns) - 1 - i;
        edgeTop = std::max({edgeTop, top[i], top[right]});
        edgeBottom = std::min({edgeBottom, bottom[i], bottom[right]});
    }
    const double notch = 0.3 * grid.rows;
    if (middleBottom - edgeBottom >= notch && middleTop >= edgeTop - 1) return U'\u0302';
    if (edgeTop - middleTop >= notch) return 0;  // a caron or a breve
    if (aspect < 0.7) return U'\u0303';
    return 0;
}

}  // namespace

char32_t combiningFormOfAccent(char32_t accent) {
    if (accent >= 0x0300 && accent <= 0x036F) return accent;
    struct Pair {
        char32_t accent, mark;
    };
    static constexpr Pair kAccents[] = {
        {U'`', U'\u0300'},      {U'\u00B4', U'\u0301'}, {U'^', U'\u0302'},      {U'\u02C6', U'\u0302'},
        {U'~', U'\u0303'},      {U'\u02DC', U'\u0303'}, {U'\u00AF', U'\u0304'}, {U'\u02C9', U'\u0304'},
        {U'\u02D8', U'\u0306'}, {U'\u02D9', U'\u0307'}, {U'\u00A8', U'\u0308'}, {U'\u02DA', U'\u030A'},
        {U'\u02DD', U'\u030B'}, {U'\u02C7', U'\u030C'}, {U'\u00B8', U'\u0327'}, {U'\u02DB', U'\u0328'},
    };
    for (const Pair& p : kAccents)
        if (p.accent == accent) return p.mark;
    return 0;
}

char32_t combiningMarkOfOutline(const Path& mark, const Rect& letterBox) {
    const Rect box = mark.pathBoundingBox();
    if (box.isNull() || box.isEmpty() || letterBox.isNull() || letterBox.isEmpty()) return 0;
    const double aspect = box.height() / box.width();
    if (box.midY() < letterBox.minY() + 0.25 * letterBox.height()) {
        // Under the letter, about its middle: a cedilla. An ogonek hangs at its right foot.
        const double across = (box.midX() - letterBox.minX()) / letterBox.width();
        return across > 0.3 && across < 0.7 ? U'\u0327' : 0;
    }
    if (box.minY() < letterBox.minY() + 0.5 * letterBox.height()) return 0;  // no mark over the letter
    constexpr double kCells = 24;
    const auto polygons = mark.flattened(std::max(box.width(), box.height()) / 200);
    return markAbove(coverOf(polygons, box, std::max(box.width(), box.height()) / kCells), aspect);
}

std::u16string textOfComposedGlyph(const FontProgram& program, std::uint32_t glyph,
                                   const std::function<std::u16string(std::uint32_t)>& textOfGlyph) {
    const auto components = program.glyphComponents(glyph);
    if (components.size() < 2) return {};
    std::u16string text = textOfGlyph(components.front().glyph);
    size_t at = 0;
    if (text.empty() || !isLetter(nextCodePoint(text, at)) || at != text.size()) return {};
    const auto letter = program.glyphOutline(components.front().glyph);
    if (!letter || letter->isEmpty()) return {};
    const Point origin = components.front().offset;
    const Rect letterBox = letter->pathBoundingBox().offsetBy(origin.x, origin.y);
    for (size_t i = 1; i < components.size(); ++i) {
        const auto outline = program.glyphOutline(components[i].glyph);
        if (!outline) return {};
        if (outline->isEmpty()) continue;  // a blank part draws nothing
        char32_t mark = 0;
        if (const std::u16string own = textOfGlyph(components[i].glyph); !own.empty()) {
            size_t pos = 0;
            const char32_t c = nextCodePoint(own, pos);
            if (pos == own.size()) mark = combiningFormOfAccent(c);
        } else {
            const Point offset = components[i].offset;
            mark = combiningMarkOfOutline(outline->transformed({1, 0, 0, 1, offset.x, offset.y}), letterBox);
        }
        if (mark == 0) return {};
        appendUtf16(text, mark);
    }
    return composedCanonically(text);
}

std::u16string textOfLigatureGlyph(const FontProgram& program, std::uint32_t glyph,
                                   const std::function<std::uint32_t(char16_t)>& glyphOfLetter) {
    if (!program.glyphComponents(glyph).empty()) return {};
    const auto outline = program.glyphOutline(glyph);
    const auto advance = program.glyphAdvance(glyph);
    if (!outline || outline->isEmpty() || !advance || *advance <= 0) return {};
    static constexpr std::u16string_view kLigatures[] = {u"ff", u"fi", u"fl", u"ffi", u"ffl", u"ft", u"st"};
    const double tolerance = program.unitsPerEm() / 500.0;
    const auto shape = outline->flattened(tolerance);
    double best = 0, second = 0;
    std::u16string_view bestLetters;
    for (std::u16string_view letters : kLigatures) {
        // The letters side by side at their advances, squeezed to the glyph's.
        Path row;
        double x = 0;
        bool whole = true;
        for (char16_t c : letters) {
            const std::uint32_t letterGlyph = glyphOfLetter(c);
            const auto letterOutline = letterGlyph ? program.glyphOutline(letterGlyph) : std::nullopt;
            const auto letterAdvance = letterGlyph ? program.glyphAdvance(letterGlyph) : std::nullopt;
            if (!letterOutline || letterOutline->isEmpty() || !letterAdvance) {
                whole = false;
                break;
            }
            row.addPath(letterOutline->transformed({1, 0, 0, 1, x, 0}));
            x += *letterAdvance;
        }
        if (!whole || x <= 0) continue;
        const double squeeze = *advance / x;
        if (squeeze < 0.75 || squeeze > 1.2) continue;
        const auto laid = row.transformed({squeeze, 0, 0, 1, 0, 0}).flattened(tolerance);
        // How much of the two areas is common to both, sampled over the box of both.
        const Rect box = outline->pathBoundingBox().unionWith(row.transformed({squeeze, 0, 0, 1, 0, 0}).pathBoundingBox());
        constexpr int kRows = 48;
        const double cell = box.height() / kRows;
        if (!(cell > 0)) continue;
        const CoverGrid a = coverOf(shape, box, cell), b = coverOf(laid, box, cell);
        size_t both = 0, either = 0;
        for (size_t i = 0; i < a.cells.size(); ++i) {
            both += a.cells[i] && b.cells[i];
            either += a.cells[i] || b.cells[i];
        }
        // Where each column's first stroke from the foot ends: an "fi" stops its last stem at the
        // x-height under the f's hook, an "fl" runs it up to the ascender, where the areas differ
        // in little.
        // Columns only one of them inks the overlap already counts.
        double apart = 0;
        int inked = 0;
        for (int column = 0; column < a.columns; ++column) {
            const int topA = firstStrokeTop(a, column), topB = firstStrokeTop(b, column);
            if (topA == 0 || topB == 0) continue;
            apart += std::abs(topA - topB);
            ++inked;
        }
        if (inked > 0) apart /= static_cast<double>(inked) * a.rows;
        const double likeness = (either ? static_cast<double>(both) / static_cast<double>(either) : 0) - apart;
        if (likeness > best) {
            second = best;
            best = likeness;
            bestLetters = letters;
        } else {
            second = std::max(second, likeness);
        }
    }
    // Closely, and clearly closer than any other letters.
    if (best < 0.6 || best - second < 0.05) return {};
    return std::u16string(bestLetters);
}

}  // namespace kx::detail
