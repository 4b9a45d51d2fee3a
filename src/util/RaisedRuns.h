#pragma once
// Runs raised or lowered on their line: an exponent, a footnote mark or a superscript set higher
// than the text beside it, an index or a subscript set lower, each in smaller type. A page places
// them by their baselines; a document or a slide writes a line's runs one after another on one
// baseline unless each says how far it stands off it. Written on the line, "10⁹ s⁻¹" read
// "10₉ s₋₁".
//
// The line's baseline is that of its largest type of words (of the run with the most text, among
// runs of that size): a large sign before the words (an icon, a bullet) is not the line's text. A
// run of smaller type, but not less than half as large less a little (a byline beside a drop cap,
// a footer beside a large page number, is text of its own), that stands off it by a tenth of that
// type or more, and by no more than three quarters of it, is raised or lowered; nearer, it stands
// on the line (a run of smaller type drawn a hair lower); farther, it is no text of the line. Runs
// off the line that hold more of its text than the runs on it are no scripts (see raisesOnLine). The
// layouts hold their runs their own way: each gives a run's type size, where its baseline lies
// down the page (display space, y growing downward), the length of its text, whether it shows
// anything but blanks and whether it holds letters or figures.

#include <cmath>
#include <cstddef>
#include <vector>

namespace kx {

constexpr double kLeastRaiseShare = 0.1;
constexpr double kMostRaiseShare = 0.75;
// A raised run's type is at most the first share of the line's, and at least the second.
constexpr double kRaisedTypeShare = 0.9;
constexpr double kLeastRaisedTypeShare = 0.45;

// How far a run of type `size` whose baseline lies at `baseline` stands raised (positive) or
// lowered against a line of type `lineSize` on `lineBaseline`; 0 when it stands on the line or is
// no text of it.
inline double raiseAgainstLine(double lineSize, double lineBaseline, double size, double baseline) {
    if (!(lineSize > 0) || !(size <= kRaisedTypeShare * lineSize) || !(size >= kLeastRaisedTypeShare * lineSize))
        return 0;
    const double raise = lineBaseline - baseline;
    if (!std::isfinite(raise)) return 0;
    return std::fabs(raise) >= kLeastRaiseShare * lineSize && std::fabs(raise) <= kMostRaiseShare * lineSize ? raise : 0;
}

struct RunOnLine {
    double size = 0;
    double baseline = 0;
    std::size_t length = 0;
    bool ink = false;
    bool words = true;  // holds letters or figures
};

// How far each run stands raised (positive) or lowered (negative) against its line's baseline, in
// the units of the baselines; 0 for a run on the line. `raisesKeepTheType`: the layout raises a run
// at its own type (a document's raised run), not as a script set smaller (a slide's).
inline std::vector<double> raisesOnLine(const std::vector<RunOnLine>& runs, bool raisesKeepTheType = false) {
    std::vector<double> raises(runs.size(), 0.0);
    const RunOnLine* main = nullptr;
    for (const RunOnLine& run : runs) {
        if (!run.ink || !run.words || !std::isfinite(run.size) || !std::isfinite(run.baseline)) continue;
        if (!main || run.size > main->size || (run.size == main->size && run.length > main->length)) main = &run;
    }
    if (!main || !(main->size > 0)) return raises;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const RunOnLine& run = runs[k];
        if (&run != main && run.ink) raises[k] = raiseAgainstLine(main->size, main->baseline, run.size, run.baseline);
    }
    // Scripts are set beside the text they belong to, which holds more of the line than they do.
    // Where the runs off the baseline hold more, the line is text beside a label in larger type (a
    // journal's margin note, "29,2", before a line of the body): the text stands on its own
    // baseline. Lowered under the label, it was written half a line down, over the next line (a
    // document lays the line out on its lowest baseline, the text's own); raised as a script, it
    // was set smaller on a slide. A document's runs set above the line's baseline stand there
    // whatever they hold, at their own type: a form's caption a row above the label beside it
    // ("For calendar year…" beside "Internal Revenue Service"), written on the label's baseline,
    // dropped half a line onto the rule of the box below it.
    std::size_t off = 0, on = 0;
    for (std::size_t k = 0; k < runs.size(); ++k)
        if (runs[k].ink) {
            if (raises[k] == 0)
                on += runs[k].length;
            else if (raises[k] < 0 || !raisesKeepTheType)
                off += runs[k].length;
        }
    if (off > on) raises.assign(runs.size(), 0.0);
    return raises;
}

}  // namespace kx
