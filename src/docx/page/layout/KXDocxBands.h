#pragma once
// The steps that cut a set of text runs into bands of columns, shared by a page's own layout and by
// the content of table cells and text boxes: duplicates out, lines by baseline, row blocks, the
// choice of consecutive blocks that form one band, and the merging of bands that continue each
// other.

#include "docx/model/KXDocxRunTextColum.h"
#include "docx/model/KXDocxRunTextLine.h"

namespace kx::detail {

// Takes the runs drawn twice over themselves out of `runs` (the first of each stays); returns how
// many were taken out. A letter that only a later showing draws then reads among the first showing's
// letters, where its own showing puts it (the runs come back in reading order; renumber them).
size_t removeDuplicateRunTexts(KXDocxRunTextArray& runs);

// Lines of the runs by baseline. A row of nothing but blank runs goes; with trimBlanks the blank
// runs of every row go too. The runs taken out are removed from `runs`; returns the lines, each
// built (processRunTextArray).
KXDocxRunTextLineArray linesByBaseline(KXDocxRunTextArray& runs, bool trimBlanks, size_t* removed = nullptr);

// Marks each run whose row the page's text left, right before it, to read lines of the row's cells
// above or below it, and came back to (KXDocxRunText::rowResumedAfter): a table drawn row by row
// draws a cell's wrapped lines one after another and then the rest of the row, so that a cell
// follows the last line of the cell before it in reading order, not the part of that cell on its
// own line. The lines are those of linesByBaseline, before they are built.
void markRowsResumedAfterCellLines(const KXDocxRunTextLineArray& lines);

// Blocks of lines that share their rows, top to bottom, with superscript and subscript lines
// folded into their main line.
KXDocxRunTextColumArray rowBlocks(const KXDocxRunTextLineArray& lines, bool columnMode);

// Runs of consecutive blocks that form one band: close enough and keeping their column strips (or,
// in column mode, their columns' reading order).
KXDocxRunTextColumArray chooseBands(const KXDocxRunTextColumArray& blocks, bool columnMode);

// Bands that continue each other become one; every band then has its columns made (and, in column
// mode, cleaned).
KXDocxRunTextColumArray mergeBands(const KXDocxRunTextColumArray& bands, bool columnMode);

}  // namespace kx::detail
