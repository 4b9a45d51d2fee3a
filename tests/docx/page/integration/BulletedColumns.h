#pragma once
// Columns of small print as the instruction booklets of a form set them: lines of 8.5-point text
// 9.5 points apart, every third line an item of a list whose bullet is set at 16 points. The
// bullet stands on its line's baseline and reaches up into the line above it.

#include <string>
#include <vector>

#include "flowtext/FlowTextFixtures.h"
#include "platform/Format.h"

namespace kx::test {

// `rows` lines down from y 756 in each column that begins at one of `xs` (PDF space), each a number
// of its own and words taken in turn from a list. The bullets are shows of their own, with the
// text "\225".
inline std::vector<flowtest::Show> bulletedColumns(const std::vector<double>& xs, int rows) {
    static const char* const words[] = {"you",        "may",    "be",   "able",   "to",   "deduct",   "up",    "an",
                                        "additional", "amount", "if",   "were",   "a",    "resident", "of",    "the",
                                        "state",      "for",    "any",  "part",   "year", "enter",    "total", "on",
                                        "line",       "seven",  "your", "return", "and",  "keep",     "copy"};
    constexpr size_t kWords = sizeof(words) / sizeof(words[0]);
    std::vector<flowtest::Show> page;
    size_t next = 0;
    for (double x : xs) {
        double y = 756;
        for (int row = 0; row < rows; ++row, y -= 9.5) {
            std::string line = kx::format("%zu.", page.size());
            while (line.size() < 30) line += " " + std::string(words[next++ % kWords]);
            if (row % 3 == 2) page.push_back({"F1", 16, x, y, 0, "\\225"});
            page.push_back({"F1", 8.5, x + 8, y, 0, line});
        }
    }
    return page;
}

}  // namespace kx::test
