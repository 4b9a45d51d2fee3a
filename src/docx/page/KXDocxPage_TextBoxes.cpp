// The DOCX page: its floating text boxes. While turned text arrives, the exporter fills the open
// box's paragraphs through the cache here; at the end of the page the text that came from
// annotations leaves the main text, each annotation's text laid out in a box of its own at its
// place; and the boxes tell whether the page is mostly turned text.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "docx/model/KXDocxCounters.h"
#include "docx/model/KXDocxUtilities.h"
#include "docx/page/KXDocxPage.h"
#include "platform/TextBreaks.h"

std::shared_ptr<KXDocxParagraph> KXDocxPage::cachedTextBoxLastParagraph() {
    return cachedTextBoxParagraphs_.empty() ? nullptr : cachedTextBoxParagraphs_.back();
}

std::shared_ptr<KXDocxParagraph> KXDocxPage::cachedTextBoxNewParagraph() {
    auto paragraph = std::make_shared<KXDocxParagraph>();
    if (std::shared_ptr<KXDocxParagraph> last = cachedTextBoxLastParagraph()) {
        last->resolvePProperty();
        paragraph->setPProperty(last->pProperty());
        paragraph->setRProperty(last->rProperty());
    }
    cachedTextBoxParagraphs_.push_back(paragraph);
    return paragraph;
}

double KXDocxPage::cachedTextBoxHeight() const {
    double height = 0;
    for (const auto& paragraph : cachedTextBoxParagraphs_) height += paragraph->pProperty().spacing.line;
    return height;
}

double KXDocxPage::cachedTextBoxWidthMax() const {
    float width = 0;
    for (const auto& paragraph : cachedTextBoxParagraphs_)
        width = std::max(width, static_cast<float>(paragraph->firstLineTextWidth()));
    return width;
}

KXDocxRunTextArray KXDocxPage::allRunTextArrayInTextBoxes() const {
    KXDocxRunTextArray runs;
    for (const auto& box : allRunTextBoxArray_) {
        KXDocxRunTextArray more = box->allRunTextArray();
        runs.insert(runs.end(), more.begin(), more.end());
    }
    return runs;
}

int KXDocxPage::autoRotationOfPDFPage() const {
    const size_t inBoxes = allRunTextArrayInTextBoxes().size();
    if (inBoxes < 3 || inBoxes <= allRunTextArray_.size()) return 0;
    return KXDocxRunTextBox::RotationOfRunTextBoxArray(allRunTextBoxArray_);
}

void KXDocxPage::convertAnnotion2TextBox() {
    KXDocxRunTextArray annotations;
    for (const auto& run : allRunTextArray_)
        if (run->isAnnotion()) annotations.push_back(run);
    if (annotations.empty()) return;
    std::erase_if(allRunTextArray_, [](const std::shared_ptr<KXDocxRunText>& run) { return run->isAnnotion(); });
    for (KXDocxRunTextArray& group : KXDocxRunText::FindGroupSameAnnotionRunText(annotations))
        if (std::shared_ptr<KXDocxRunTextBox> box = NewTextBoxWithRunTextArray(std::move(group)))
            allRunTextBoxArray_.push_back(std::move(box));
}

namespace {

// Type this many times as large as the lines it reaches into is set apart from them.
constexpr double kLargeTypeShare = 2.0;
// A page number, a drop cap or a form's year: no more characters than this.
constexpr size_t kLargeTypeMostCharacters = 4;

bool showsLettersOrFigures(const KXDocxRunText& run) { return kx::holdsLettersOrFigures(run.runText()); }

bool upright(const KXDocxRunText& run) { return std::fabs(run.ctmInfo().rotation) < 1.0f; }

// A line beside such type may stand this share of its own type below the type's baseline and still
// be on it.
constexpr double kBaselineSlack = 0.25;
// Runs on one baseline no further apart than this share of their type are words of one line.
constexpr double kWordGap = 1.5;
// A block of lines beside a page number is a footer's few lines, not a page of text.
constexpr size_t kBlockMostRuns = 400;

// The lines the runs stand on, each with the runs that go on along its baseline a word space or so
// apart, when they are a block of their own: no other text within a line of their type above,
// below or to either side. Empty when they are not: the lines beside a drop cap go on under it.
// Runs already `taken` are neither added nor in the way.
KXDocxRunTextArray blockOfLinesApart(const KXDocxRunTextArray& seeds, const KXDocxRunTextArray& all,
                                     const std::unordered_set<const KXDocxRunText*>& taken) {
    if (seeds.empty()) return {};
    KXDocxRunTextArray block = seeds;
    std::unordered_set<const KXDocxRunText*> in;
    for (const auto& r : seeds) in.insert(r.get());
    for (size_t i = 0; i < block.size(); ++i) {
        if (block.size() > kBlockMostRuns) return {};
        const KXDocxRunText& r = *block[i];
        const double sz = r.rProperty().sz;
        const kx::Rect f = r.displayRect();
        for (const auto& o : all) {
            if (in.contains(o.get()) || taken.contains(o.get()) || !upright(*o)) continue;
            if (!(std::fabs(o->ctmInfo().yBase - r.ctmInfo().yBase) <= 0.1 * sz)) continue;
            const kx::Rect& g = o->displayRect();
            if (!(std::max(g.minX() - f.maxX(), f.minX() - g.maxX()) <= kWordGap * sz)) continue;
            in.insert(o.get());
            block.push_back(o);
        }
    }
    kx::Rect frame = block.front()->displayRect();
    double type = 0;
    for (const auto& r : block) {
        frame = frame.unionWith(r->displayRect());
        type = std::max(type, static_cast<double>(r->rProperty().sz));
    }
    const kx::Rect around = frame.insetBy(-type, -type);
    for (const auto& o : all)
        if (!in.contains(o.get()) && !taken.contains(o.get()) && showsLettersOrFigures(*o) &&
            o->displayRect().intersects(around))
            return {};
    return block;
}

}  // namespace

// Laid out in the flow, such a number shares one line with the lines of its baseline, and that
// line cannot be as high as the number's type where the lines above it stand beside the number:
// the number was cut down to the footer's type (a 19.5-point page number in its coloured box at
// 7.5 points), or, kept, it set the footer's last line lower and out of the box.
void KXDocxPage::convertLargeTypeBesideLines2TextBox() {
    auto shownCharacters = [](const KXDocxRunText& r) {
        size_t n = 0;
        for (char16_t c : r.runText()) n += c != u' ' && c != 0xA0 && c != u'\t';
        return n;
    };
    // Only a run of a few characters set at least twice as large as the page's smallest type can
    // be one: the page is searched for the rest only around those few, never run against run.
    double smallest = 0;
    for (const auto& run : allRunTextArray_) {
        const double sz = run->rProperty().sz;
        if (sz > 0 && std::isfinite(sz) && (smallest == 0 || sz < smallest)) smallest = sz;
    }
    if (!(smallest > 0)) return;
    std::unordered_set<const KXDocxRunText*> taken;
    std::vector<KXDocxRunTextArray> groups, blocks;
    for (const auto& run : allRunTextArray_) {
        if (taken.contains(run.get()) || !upright(*run) || !showsLettersOrFigures(*run)) continue;
        const double size = run->rProperty().sz;
        if (!(size > 0) || !std::isfinite(size) || size < kLargeTypeShare * smallest) continue;
        if (shownCharacters(*run) > kLargeTypeMostCharacters) continue;
        // The run and the runs of its type that go on along its baseline beside it, as long as
        // they stay within a few characters.
        KXDocxRunTextArray group{run};
        kx::Rect frame = run->displayRect();
        size_t characters = shownCharacters(*run);
        for (bool grew = true; grew && characters <= kLargeTypeMostCharacters;) {
            grew = false;
            for (const auto& other : allRunTextArray_) {
                if (characters > kLargeTypeMostCharacters) break;
                if (std::find(group.begin(), group.end(), other) != group.end() || !upright(*other)) continue;
                if (other->rProperty().sz != run->rProperty().sz ||
                    std::fabs(other->ctmInfo().yBase - run->ctmInfo().yBase) > 0.1 * size)
                    continue;
                const kx::Rect& f = other->displayRect();
                if (f.minX() > frame.maxX() + 0.5 * size || f.maxX() < frame.minX() - 0.5 * size) continue;
                group.push_back(other);
                frame = frame.unionWith(f);
                characters += shownCharacters(*other);
                grew = true;
            }
        }
        if (characters > kLargeTypeMostCharacters) continue;
        // Lines of smaller type beside it, whose baselines its box reaches up to: above its own
        // baseline by a line of theirs or more, within an em of its type to either side. The lines
        // beside it down to its baseline are gathered too: those of a footer beside its page number.
        const double base = run->ctmInfo().yBase;
        KXDocxRunTextArray beside;
        bool reachesIntoLines = false;
        for (const auto& t : allRunTextArray_) {
            if (taken.contains(t.get()) || std::find(group.begin(), group.end(), t) != group.end() || !upright(*t) ||
                !showsLettersOrFigures(*t))
                continue;
            const double sz = t->rProperty().sz;
            if (!(sz > 0) || !(kLargeTypeShare * sz <= size)) continue;
            const double tBase = t->ctmInfo().yBase;
            const kx::Rect& f = t->displayRect();
            const double top = std::min(frame.minY(), base - KXDocxParagraph::kTypeInLine * size);
            if (!(f.maxY() > top && tBase <= base + kBaselineSlack * sz)) continue;
            const double gap = std::max(f.minX() - frame.maxX(), frame.minX() - f.maxX());
            if (!(gap >= 0)) continue;
            // A line further along the row is laid out on the same lines of the flow all the
            // same: a form's year in large type across from the two lines of its title ("2022"
            // a third of the page from "Schedule K-1" and "(Form 1065)") set the title's second
            // line apart from its first. Only the lines within an em go into a box beside it.
            reachesIntoLines = reachesIntoLines || (tBase > frame.minY() && base - tBase >= sz);
            if (gap <= size) beside.push_back(t);
        }
        if (!reachesIntoLines) continue;
        for (const auto& r : group) taken.insert(r.get());
        groups.push_back(std::move(group));
        // Left in the flow, those lines stood wherever the text above them ended in the reader's
        // faces, while the number's box keeps its place: a footer lifted over its page number by
        // the line the body's reflowed paragraphs saved. Where they are a block of their own, they
        // keep their places in a box beside it.
        KXDocxRunTextArray block = blockOfLinesApart(beside, allRunTextArray_, taken);
        if (block.empty()) continue;
        for (const auto& r : block) taken.insert(r.get());
        blocks.push_back(std::move(block));
    }
    if (groups.empty()) return;
    std::erase_if(allRunTextArray_, [&](const auto& run) { return taken.contains(run.get()); });
    for (KXDocxRunTextArray& group : groups) {
        // The box's line is as high as the type, its baseline the type's ascent below the top: the
        // box starts that far above the baseline, not at the top of the glyphs, or the number stood
        // a quarter of its type lower than on the page (a drop cap over the third line beside it).
        const double base = group.front()->ctmInfo().yBase;
        const double reach = KXDocxParagraph::kTypeInLine * group.front()->rProperty().sz;
        std::shared_ptr<KXDocxRunTextBox> box = NewTextBoxWithRunTextArray(std::move(group));
        if (!box) continue;
        KXDocxTextBoxInfo info = box->pictInfo();
        const kx::Rect f = info.displayFrame();
        const double top = std::min(f.origin.y, base - reach);
        info.setDisplayFrame({f.origin.x, top, f.size.width, f.maxY() - top});
        box->setPictInfo(info);
        allRunTextBoxArray_.push_back(std::move(box));
    }
    for (KXDocxRunTextArray& block : blocks)
        if (std::shared_ptr<KXDocxRunTextBox> box = NewTextBoxWithRunTextArray(std::move(block), true))
            allRunTextBoxArray_.push_back(std::move(box));
}

std::shared_ptr<KXDocxRunTextBox> KXDocxPage::NewTextBoxWithRunTextArray(KXDocxRunTextArray runs, bool keepLines) {
    if (runs.empty()) return nullptr;
    const kx::Rect f = KXDocxRunText::FrameOfRunTextArray(runs);
    KXDocxTextBoxInfo info;
    info.setDisplayFrame({f.origin.x, f.origin.y, f.size.width + 2.0, f.size.height + 2.0});
    info.strokeweight = 1.0;

    auto box = std::make_shared<KXDocxRunTextBox>();
    const KXDocxRunText& first = *runs.front();
    box->setIsAnnotion(first.isAnnotion());
    box->setPdfAnnotionIndex(first.pdfAnnotionIndex());
    box->setPdfScanIndex(first.pdfScanIndex());
    box->setPdfScanIndex_orignal(first.pdfScanIndex_orignal());

    // The box's content is laid out like a page of this page's size whose margins leave just the
    // box: its lines keep their places within it. (The page is this one: a box made on a page
    // without tables needs the page's size as much as one made on a page with them.)
    KXDocx_SectPr record = KXDocxUtilities::defaultSectPropertyHiden();
    record.pgSz = sectProperty_.pgSz;
    record.pgMar = KXDocxUtilities::defaultPageMarginProperty();
    record.pgMar.left = static_cast<float>(f.origin.x);
    record.pgMar.top = static_cast<float>(f.origin.y);
    // Lines kept as lines are laid out against the box's own width, the room it leaves to their right
    // too: a line set flush right in a box laid out as narrow as its text stood as much past its
    // place as the box is wider (a footer's right-aligned lines onto the page number beside them).
    const double laidOutWidth = keepLines ? info.displayFrame().size.width : f.size.width;
    record.pgMar.right = static_cast<float>(record.pgSz.w - (f.origin.x + laidOutWidth));
    record.pgMar.bottom = static_cast<float>(record.pgSz.h - (f.origin.y + f.size.height));
    record.type = KXDocxPageSection::kInnerSectionType;
    KXDocxRunTextArray laidOut = runs;
    std::vector<std::shared_ptr<KXDocxWriterObject>> sections;
    for (const auto& section : KXDocxPageSection::CreatePageSection(laidOut, record, false, false, keepLines)) {
        section->setSuperPage(this);
        section->setPlacedContent(&allRunPathArray_, &allRunTextArray_);
        sections.push_back(section);
    }
    box->setPictZIndex(KXDocxCounters::sharedInstance().nextPictZIndex());
    box->setAllPageSectionArray(std::move(sections), std::move(runs));
    box->setPictInfo(info);
    return box;
}
