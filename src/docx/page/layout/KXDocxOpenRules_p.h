#pragma once
// Tables ruled only across. Many papers and reports rule a table with a rule above it, one under
// its header and one below it, and sometimes a rule down between two of its columns, and leave the
// rest open: the columns are set apart by white space alone. Such rules touch no rule down either
// end and cross no grid, so the rules alone make no table; the text between them flowed beside the
// rules, which struck through its rows. A block between a top and a bottom rule of the same extent
// whose words stand in columns (white space running down through every line between them) is a
// table: the lines its grid lacks are added, drawing nothing: a side down each end of the rules, a
// line down the middle of each white column no rule stands in, and a line across between two lines
// of text. A paragraph between two rules has no such white column and stays a paragraph.

#include <vector>

#include "docx/page/layout/KXDocxTableLine.h"
#include "platform/Geometry.h"

namespace kx::detail {

// The lines, drawing nothing (no path), that complete the grid of every open ruled block among the
// table lines; `words` are the boxes of the page's texts.
KXDocxTableLineArray OpenRuledTableLines(const KXDocxTableLineArray& lines, const std::vector<kx::Rect>& words);

}  // namespace kx::detail
