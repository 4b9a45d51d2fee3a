/*
 * Turns the page's captured runs into paragraphs and writes them. _creatParagraphs first drops
 * overprinted runs. It then either passes the upright runs straight to buildParagraphs or splits
 * them into reading frames (readingGroups) and builds each frame's paragraphs in turn, recording
 * in groupStarts_ where each later frame begins. The two writing walks go through paragraphArray_
 * in order. Each joins a paragraph to the one before when their last runs' baselines lie within
 * 2.0, and starts a new line otherwise or at any group start. endWritePage runs the build, then
 * the writing.
 */
#include "flowtext/FlowPage.h"

#include <algorithm>
#include <cmath>

#include "capture/OverprintedRuns.h"
#include "docx/model/KXDocxUtilities.h"
#include "flowtext/FlowLayout_p.h"
#include "flowtext/FlowReadingFrame_p.h"
#include "platform/Bidi.h"
#include "platform/Numeric.h"

namespace kx::detail {

// The section type is 0 on the last page and 1 on any other; the text margin starts as the default
// section's page margin, which buildParagraphs overwrites only when the page measures margins.
FlowPage::FlowPage(FlowFileWriter* writer, kx::Size pageSize, bool lastPage, bool hasTextMargin)
    : documentWriter_(writer),
      isLastPage_(lastPage),
      hasTextMargin_(hasTextMargin),
      sectProperty_(KXDocxUtilities::defaultSectPropertyHiden()),
      pageSize_(pageSize) {
    sectProperty_.shouldWrite = true;
    sectProperty_.pgSz.w = static_cast<float>(pageSize.width);
    sectProperty_.pgSz.h = static_cast<float>(pageSize.height);
    sectProperty_.type = lastPage ? 0 : 1;
    textMargin_ = sectProperty_.pgMar;
}

FlowPage::~FlowPage() = default;

// Paragraphs are built even without a writer, so paragraphArray stays available to callers.
void FlowPage::endWritePage(std::int64_t) {
    _creatParagraphs();
    if (documentWriter_) _writeParagraphs();
}

FlowParagraph* FlowPage::cachedTextBoxNewParagraph() {
    auto paragraph = std::make_unique<FlowParagraph>();
    // The last paragraph's properties are resolved before they are copied, so the new paragraph
    // starts from them.
    if (FlowParagraph* last = cachedTextBoxLastParagraph()) {
        last->resolvePProperty();
        paragraph->setPProperty(last->pProperty());
        paragraph->setRProperty(last->rProperty());
    }
    cachedTextBoxParagraphs_.push_back(std::move(paragraph));
    return cachedTextBoxParagraphs_.back().get();
}

// Adapts the shared overprint filter to text runs: their text, where their baseline starts, their
// width and a test for the same style.
size_t FlowPage::dropOverprintedRuns(std::vector<RunTextPtr>& runs) {
    return kx::dropOverprintedRuns(
        runs, [](const RunTextPtr& r) -> const std::u16string& { return r->runText(); },
        [](const RunTextPtr& r) { return r->ctmInfo().bottomLeft; }, [](const RunTextPtr& r) { return r->textWidth(); },
        [](const RunTextPtr& first, const RunTextPtr& other) {
            // Runs in different reading frames never count as the same text; colour is ignored by
            // copying the first run's colour into the other's style before comparing.
            if (other->readingFrame() != first->readingFrame()) return false;
            KXDocx_RPr style = other->rProperty();
            style.color = first->rProperty().color;
            return KXDocxRPrIsEqual(first->rProperty(), style);
        });
}

void FlowPage::_creatParagraphs() {
    dropOverprintedRuns(allRunTextArray_);
    dropOverprintedRuns(turnedRunTextArray_);
    const std::vector<bool> stacked = verticalColumnsAmong(allRunTextArray_);
    // An upright page (most pages) is read as it is; so is a page without runs, which still
    // measures its (empty) margins.
    if ((turnedRunTextArray_.empty() && stacked.empty()) || (allRunTextArray_.empty() && turnedRunTextArray_.empty())) {
        std::vector<ParagraphPtr> result =
            buildParagraphs(allRunTextArray_, sectProperty_, hasTextMargin_ ? &textMargin_ : nullptr);
        for (ParagraphPtr& p : result) paragraphArray_.push_back(std::move(p));
        return;
    }
    std::vector<FrameGroup> groups = readingGroups(allRunTextArray_, turnedRunTextArray_, stacked, pageSize_);
    for (size_t g = 0; g < groups.size(); ++g) {
        // The page's margins and section are those of the frame it reads in.
        KXDocx_SectPr otherSect = sectProperty_;
        KXDocx_PgMar otherMargin = textMargin_;
        // Only the first frame writes into the page's own section and margin; later frames work on
        // copies, so the page keeps the first frame's values.
        const bool main = g == 0;
        std::vector<ParagraphPtr> result =
            buildParagraphs(groups[g].shown(), main ? sectProperty_ : otherSect,
                            !hasTextMargin_ ? nullptr : main ? &textMargin_ : &otherMargin);
        // A later frame's place on its turned page says nothing of its distance from the text
        // before it: the blank lines that stand for that distance go.
        size_t first = 0;
        // A later frame's leading blank paragraphs are skipped, and a frame holding only blanks
        // adds nothing.
        if (!main)
            while (first < result.size() && result[first]->runArray().empty()) ++first;
        if (first == result.size()) continue;
        // A group start is recorded only when paragraphs already precede it. For example, if the
        // first frame gave 5 paragraphs, the next frame's start is recorded at index 5 with that
        // frame's margin.
        if (!paragraphArray_.empty()) groupStarts_.push_back({paragraphArray_.size(), main ? textMargin_ : otherMargin});
        for (size_t i = first; i < result.size(); ++i) paragraphArray_.push_back(std::move(result[i]));
    }
}

bool FlowPage::extendLastRun(std::vector<RunTextPtr>& runs, FlowRunText* last, const std::u16string& text,
                             const KXPDF_CTMInfo& g, double width, const KXDocx_RPr* style, double spaceWidth,
                             int frame) {
    if (allRunTextArray_.size() + turnedRunTextArray_.size() <= kx::kRunsBeforeExtending) return false;
    // Only the run that ends `runs` can be extended.
    if (!last || runs.empty() || runs.back().get() != last) return false;
    const KXPDF_CTMInfo& h = last->ctmInfo();
    const kx::RunPlace lastPlace{h, last->textWidth(), &last->rProperty(), last->spaceWidth(), last->readingFrame()};
    // The geometry of a string spans its baseline from its left end to its right.
    const kx::Point direction{g.xRight - g.xLeft, g.yRight - g.yLeft};
    if (!kx::continuesRun(lastPlace, {g, width, style, spaceWidth, frame}, direction)) return false;
    last->runText() += text;
    // The width runs from the old run's start to the new text's end: a run at x=100 and text at
    // x=130 of width 12 give 42.
    last->setTextWidth(g.bottomLeft.x + width - h.bottomLeft.x);
    return true;
}

int FlowPage::joiningBlanks(double gap, double spaceWidth) {
    constexpr int kMaxJoiningBlanks = 100;
    const double quotient = static_cast<float>(gap / spaceWidth);
    // A zero, negative or NaN space width, or a non-finite quotient, gives one blank. Otherwise,
    // for example, gap 10 over width 3 gives 3.33, rounded up to 4, and clamped to 1..100.
    if (!(spaceWidth > 0.0) || !std::isfinite(quotient)) return 1;
    return std::clamp(kx::toInt<int>(std::ceil(quotient)), 1, kMaxJoiningBlanks);
}

void FlowPage::writeParagraph(const FlowParagraph& paragraph) {
    if (paragraph.runArray().empty()) {
        documentWriter_->writeLinebreak();
        return;
    }
    // A plain run writes nothing; text runs write their text.
    for (const FlowParagraph::RunPtr& run : paragraph.runArray())
        if (const FlowRunText* text = FlowParagraph::textOf(run.get())) writeRunText(*text);
}

bool FlowPage::readsRightToLeftAlone(size_t index) const {
    const FlowParagraph& p = *paragraphArray_[index];
    const FlowRunText* last = p.lastRunText();
    if (!last) return false;
    // A paragraph followed on the same baseline (within 2.0) by another of the same frame is part
    // of a multi-piece line and keeps left-to-right order.
    if (index + 1 < paragraphArray_.size() && !groupStartingAt(index + 1)) {
        const FlowRunText* next = paragraphArray_[index + 1]->lastRunText();
        if (next && std::fabs(last->ctmInfo().bottomLeft.y - next->ctmInfo().bottomLeft.y) <= 2.0) return false;
    }
    kx::LetterDirections letters;
    for (const FlowParagraph::RunPtr& run : p.runArray())
        if (const FlowRunText* text = FlowParagraph::textOf(run.get())) letters.count(text->runText());
    return letters.mainlyRightToLeft();
}

void FlowPage::writeParagraphsOnLines() {
    if (paragraphArray_.empty()) return;
    FlowFileWriter& writer = *documentWriter_;
    FlowParagraph& first = *paragraphArray_.front();
    first.setTextMargin(textMargin_);
    lineReadsRightToLeft_ = readsRightToLeftAlone(0);
    writeNewLine(first);
    writeParagraph(first);
    FlowRunText* previous = first.lastRunText();
    KXDocx_PgMar margin = textMargin_;
    // Counts paragraphs since the last line of text: after a text line it is 1, so one empty
    // paragraph is written (raising it to 3) and the next ones are skipped while it stays above 1.
    int counter = 0;
    for (size_t i = 1; i < paragraphArray_.size(); ++i) {
        FlowParagraph& p = *paragraphArray_[i];
        if (const GroupStart* group = groupStartingAt(i)) {
            margin = group->margin;
            // Clearing `previous` forces the frame's first paragraph onto a new line, indented
            // from that frame's margin.
            previous = nullptr;
        }
        int pending = 0;
        if (!p.haveText()) {
            if (counter > 1) {
                ++counter;
                continue;
            }
            pending = counter + 1;
        }
        p.setTextMargin(margin);
        FlowRunText* last = p.lastRunText();
        if (!previous || !last || std::fabs(previous->ctmInfo().bottomLeft.y - last->ctmInfo().bottomLeft.y) > 2.0) {
            lineReadsRightToLeft_ = readsRightToLeftAlone(i);
            writeNewLine(p);
            counter = pending + 1;
        } else {
            FlowRunText* firstRun = p.firstRunText();
            // The gap runs from the previous run's right end to this paragraph's first left edge;
            // the blanks use the last run's space width.
            const double gap = (firstRun ? firstRun->ctmInfo().bottomLeft.x : 0.0) -
                               (previous->ctmInfo().bottomLeft.x + previous->textWidth());
            if (gap > 0.0) {
                const int blanks = joiningBlanks(gap, last->spaceWidth());
                for (int k = 0; k < blanks; ++k) writeContent(u" ");
            } else {
                writer.writeIndentation();
            }
            counter = 0;
        }
        // Paragraphs without a text run leave `previous` unchanged, so the next comparison uses
        // the last line that had text.
        if (last) previous = last;
        writeParagraph(p);
    }
}

// Unlike writeParagraphsOnLines, every empty paragraph is written, as a line break of its own.
void FlowPage::writeParagraphsAsText() {
    if (paragraphArray_.empty()) return;
    FlowFileWriter& writer = *documentWriter_;
    writeParagraph(*paragraphArray_.front());
    FlowRunText* previous = paragraphArray_.front()->lastRunText();
    for (size_t i = 1; i < paragraphArray_.size(); ++i) {
        FlowParagraph& p = *paragraphArray_[i];
        FlowRunText* last = p.lastRunText();
        if (groupStartingAt(i)) previous = nullptr;
        if (previous && last && std::fabs(previous->ctmInfo().bottomLeft.y - last->ctmInfo().bottomLeft.y) <= 2.0)
            writer.writeIndentation();
        else
            writer.writeLinebreak();
        if (last) previous = last;
        writeParagraph(p);
    }
}

}  // namespace kx::detail
