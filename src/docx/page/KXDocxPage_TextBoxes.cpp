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
// A page number or a drop cap: no more characters than this.
constexpr size_t kLargeTypeMostCharacters = 3;

bool showsLettersOrFigures(const KXDocxRunText& run) { return kx::holdsLettersOrFigures(run.runText()); }

bool upright(const KXDocxRunText& run) { return std::fabs(run.ctmInfo().rotation) < 1.0f; }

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
    std::vector<KXDocxRunTextArray> groups;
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
        // baseline by a line of theirs or more, within an em of its type to either side.
        const double base = run->ctmInfo().yBase;
        const bool reachesIntoLines = std::any_of(allRunTextArray_.begin(), allRunTextArray_.end(), [&](const auto& t) {
            if (std::find(group.begin(), group.end(), t) != group.end() || !upright(*t) || !showsLettersOrFigures(*t))
                return false;
            const double sz = t->rProperty().sz;
            if (!(sz > 0) || !(kLargeTypeShare * sz <= size)) return false;
            const double tBase = t->ctmInfo().yBase;
            if (!(tBase > frame.minY() && base - tBase >= sz)) return false;
            const kx::Rect& f = t->displayRect();
            const double gap = std::max(f.minX() - frame.maxX(), frame.minX() - f.maxX());
            return gap >= 0 && gap <= size;
        });
        if (!reachesIntoLines) continue;
        for (const auto& r : group) taken.insert(r.get());
        groups.push_back(std::move(group));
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
}

std::shared_ptr<KXDocxRunTextBox> KXDocxPage::NewTextBoxWithRunTextArray(KXDocxRunTextArray runs) {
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
    record.pgMar.right = static_cast<float>(record.pgSz.w - (f.origin.x + f.size.width));
    record.pgMar.bottom = static_cast<float>(record.pgSz.h - (f.origin.y + f.size.height));
    record.type = KXDocxPageSection::kInnerSectionType;
    KXDocxRunTextArray laidOut = runs;
    std::vector<std::shared_ptr<KXDocxWriterObject>> sections;
    for (const auto& section : KXDocxPageSection::CreatePageSection(laidOut, record, false)) {
        section->setSuperPage(this);
        section->setPlacedContent(&allRunPathArray_, &allRunTextArray_);
        sections.push_back(section);
    }
    box->setPictZIndex(KXDocxCounters::sharedInstance().nextPictZIndex());
    box->setAllPageSectionArray(std::move(sections), std::move(runs));
    box->setPictInfo(info);
    return box;
}
