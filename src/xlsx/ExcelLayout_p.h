#pragma once
// The cutting and joining steps the page and its layout nodes share.

#include <cstdint>
#include <vector>

#include "platform/Geometry.h"

class KXExcelRunText;

namespace kx::detail {

using RunList = std::vector<KXExcelRunText*>;

// A list sorted by top cut into its horizontal bands, and one sorted by left edge into its vertical
// bands (KXExcelSortUtilities::FindRunTextsCrossedInHeight / InWidth applied until nothing is
// left: on a sorted list each band is the next stretch of the list).
std::vector<RunList> bandsByY(const RunList& sortedByTop);
std::vector<RunList> bandsByX(const RunList& sortedByLeft);
// A list sorted by left edge with each line's runs joined into its first (FindRunTextsMergedInWidth
// and MergeRunTextsInWidth until nothing is left), and one sorted by top with each cell's lines
// joined (FindRunTextsMergedInHeight and MergeRunTextsInHeight).
RunList joinedLines(const RunList& sortedByLeft, std::int32_t option);
RunList joinedCells(const RunList& sortedByTop);

// Text turned a quarter is read in a frame of its own, turned with it, where it runs left to right
// like upright text. The frame of a quarter turn (90: the baseline runs down the page, 270: up it;
// 0: the page itself) maps display space onto it, for a page `size` as shown.
kx::AffineTransform readingFrame(int quarterTurn, kx::Size size);
// Text at any other angle is read in the frame turned with its baseline: the turn about the origin
// that lays the baseline of the display transform `t` along the x axis (the identity where `t`
// has no baseline direction).
kx::AffineTransform turnedLineFrame(const kx::AffineTransform& t);

}  // namespace kx::detail
