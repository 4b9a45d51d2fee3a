#pragma once
// A proof page of a book: its crop box 36 points inside its media box on every side (the bleed),
// lines of 9-point text down to 35 points above the foot of the page as cropped, and at the foot a
// row of decorative bars 51 points tall standing mostly in the bleed, their middles 3 points inside
// the crop box.

#include <string>
#include <vector>

#include "flowtext/FlowTextFixtures.h"
#include "platform/Format.h"

namespace kx::test {

// The row of bars, as its one show draws it.
inline const std::string kBarsInTheBleed(30, '|');

// The lines of the body, top to bottom.
inline std::vector<std::string> bleedPageLines() {
    std::vector<std::string> lines;
    for (double y = 810; y > 70; y -= 11) lines.push_back(kx::format("a line of the body down the page, number %zu", lines.size()));
    return lines;
}

inline std::string barsInTheBleedDocument() {
    std::vector<flowtest::Show> page;
    double y = 810;
    for (const std::string& line : bleedPageLines()) {
        page.push_back({"F1", 9, 72, y, 0, line});
        y -= 11;
    }
    // A glyph of Helvetica is taken to stand 718 / 925 of its size above the baseline and 207 / 925
    // below it: the bars from 13.6 to 64.6, their middle at 39.1, the crop box from 36.
    page.push_back({"F1", 51, 60, 25, 0, kBarsInTheBleed});
    return flowtest::textDocument({page}, "/MediaBox [0 0 684 864] /CropBox [36 36 648 828]");
}

}  // namespace kx::test
