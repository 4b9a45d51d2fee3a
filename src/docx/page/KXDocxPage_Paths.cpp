// The page's painted paths before anything interprets them: specks, the white page background and
// the paths that repeat a background leave; thin shapes become lines; pieces become one line or one
// rectangle. Then a short rule on the baseline after a word becomes the word's underscore, lines
// under and through text become its underline and strike-through, and filled rectangles around
// text its background.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "docx/model/KXDocxUtilities.h"
#include "docx/page/KXDocxPage.h"
#include "util/KXConverterUtilities.h"

namespace {

const KXDocx_Color kWhite{255, 255, 255, 255};

// Pages with more paths than this are left as they are: the passes compare paths with each other.
constexpr size_t kMaxFilteredPaths = 2000;

void removeRuns(KXDocxRunPathArray& runs, const KXDocxRunPathArray& gone) {
    std::unordered_set<const KXDocxRunPath*> set;
    for (const auto& r : gone) set.insert(r.get());
    std::erase_if(runs, [&set](const std::shared_ptr<KXDocxRunPath>& r) { return set.contains(r.get()); });
}

bool sameColorExactly(const KXDocx_Color& a, const KXDocx_Color& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// A colour painted at its alpha over white paper, opaque.
KXDocx_Color colorSeenOverWhite(const KXDocx_Color& c) {
    const double a = std::clamp(c.alpha, 0, 255) / 255.0;
    auto seen = [a](int channel) { return static_cast<int>(std::lround(255.0 - a * (255.0 - channel))); };
    return {seen(c.red), seen(c.green), seen(c.blue), 255};
}

// Whether a rule whose top lies `depth` below the baseline of type `size` points tall, `thickness`
// thick, underlines it. A font sets its underline within a fraction of its size under the
// baseline, and thin: up to 15 % of the size down for a rule no thicker than an eighth of it (a
// word processor's underline of 11-point type lies 1.2 points down); a point down whatever its
// thickness.
bool underlinesType(double depth, double thickness, double size) {
    return depth < 1.0 || (depth <= 0.15 * size && thickness <= 0.125 * size);
}

// Whether a rule whose top lies `rise` above the baseline of type `size` points tall strikes it
// through: a font sets its strike-through about the middle of its small letters, a quarter to a
// third of the size up; at the top of the capitals and ascenders (three quarters up) a rule is
// over the text, as a table's rule over a row is, not through it.
bool strikesType(double rise, double size) {
    return rise > 0 && rise <= 0.55 * size;
}

}  // namespace

void KXDocxPage::filterAllRunPathArray() {
    if (allRunPathArray_.empty() || allRunPathArray_.size() > kMaxFilteredPaths) return;
    removeRuns(allRunPathArray_, KXDocxRunPath::FindSmallShapes(allRunPathArray_, {1.0, 1.0}));
    updateAllPDFScanIndex();

    // A background covers the middle of the page: a quarter of the page's width in from every side.
    const double w = sectProperty_.pgSz.w, h = sectProperty_.pgSz.h;
    const kx::Rect centre = kx::Rect(0, 0, w, h).insetBy(0.25 * w, 0.25 * w);
    std::shared_ptr<KXDocxRunPath> big = KXDocxRunPath::FindBigRectangeRunPath(allRunPathArray_);
    const std::shared_ptr<KXDocxRunImage> bigImage = KXDocxRunImage::FindBigRectRunImage(allRunImageArray_);
    KXDocxRunPathArray others = allRunPathArray_;
    if (big && big->boundingBox().contains(centre))
        std::erase(others, big);
    else
        big = nullptr;
    // Under a picture that covers the page no path repeats a background: they are drawn over it.
    if (bigImage && bigImage->displayRect().contains(centre)) others.clear();
    const KXDocxRunPathArray duplicates = KXDocxRunPath::FindDuplicateRunPath(big, others, allRunImageArray_);
    if (!duplicates.empty()) {
        removeRuns(allRunPathArray_, duplicates);
        if (big && KXDocxColorIsEqual(big->pictInfo()->fillColorFP(), kWhite)) std::erase(allRunPathArray_, big);
        updateAllPDFScanIndex();
    }
    allRunPathArray_ = KXDocxRunPath::ConvertRect2LineIfNeed(allRunPathArray_);
    allRunPathArray_ = KXDocxRunPath::MergeOverlapLinesIfNeed(allRunPathArray_);
    updateAllPDFScanIndex();
    allRunPathArray_ = KXDocxRunPath::MergeOverlapRectangesIfNeed(allRunPathArray_);
    updateAllPDFScanIndex();
}

bool KXDocxPage::isPageWhiteBackground(const kx::Rect& areaBounds, const KXDocxRunPathArray& areaPaths,
                                       std::uint64_t minPDFScanIndex) const {
    const std::unordered_set<const KXDocxRunPath*> own = [&] {
        std::unordered_set<const KXDocxRunPath*> set;
        for (const auto& r : areaPaths) set.insert(r.get());
        return set;
    }();
    const double limit = 0.75 * areaBounds.width() * areaBounds.height();
    KXDocxRunPathArray under;
    for (const auto& run : allRunPathArray_) {
        if (own.contains(run.get()) || run->pdfScanIndex() >= minPDFScanIndex) continue;
        if (!run->pictInfo() || !run->pictInfo()->filled()) continue;
        const kx::Rect i = run->boundingBox().intersection(areaBounds);
        if (i.isNull() || i.width() <= 1.0 || i.height() <= 1.0 || i.width() * i.height() <= limit) continue;
        under.push_back(run);
    }
    // A white fill over a picture is no paper: it hides the picture.
    for (const auto& image : allRunImageArray_) {
        if (image->pdfScanIndex() >= minPDFScanIndex) continue;
        const kx::Rect i = image->displayRect().intersection(areaBounds);
        if (!i.isNull() && i.width() * i.height() > limit) return false;
    }
    if (under.empty()) return true;
    std::stable_sort(under.begin(), under.end(),
                     [](const auto& a, const auto& b) { return a->pdfScanIndex() < b->pdfScanIndex(); });
    return KXDocxColorIsEqual(under.back()->pictInfo()->fillColorFP(), kWhite);
}

void KXDocxPage::convertPathsForUnderLineIfNeed() {
    KXDocxRunPathArray underlines, strikes;
    for (const auto& path : allRunPathArray_) {
        const KXDocxPathInfo* info = path->pictInfo();
        if (!info || path->runLineType() != KXDocxRunPath::kLineTypeHorizontal || info->displayHeight > 10.0) continue;
        const kx::Rect test = path->displayRect().offsetBy(0, -1.0);
        const double linePosition = info->displayY;
        struct Group {
            std::vector<std::shared_ptr<KXDocxRunText>> runs;
            double left = 999999.0, right = 0, height = 0;
            bool shows = false;
            void add(const std::shared_ptr<KXDocxRunText>& run) {
                runs.push_back(run);
                left = std::min(left, run->ctmInfo().xLeft);
                right = std::max(right, run->ctmInfo().xRight);
                height = std::max(height, run->displayRect().height());
                shows = shows || !KXConverterUtilities::isBlankString(run->runText());
            }
            // Text as long as the line (within its height) is the line's. A rule over nothing but
            // blanks (the separator above footnotes, drawn through a row of spaces) is no mark of
            // them: a word processor draws no underline or strike-through of blanks that end a
            // paragraph, and the rule would vanish.
            bool matches(double lineWidth) const {
                const double width = right - left;
                return shows && width > 1.0 && std::fabs(lineWidth - width) < height;
            }
        } under, struck;
        for (const auto& text : allRunTextArray_) {
            if (!sameColorExactly(text->rProperty().color, info->strokeColorFP())) continue;
            const kx::Rect i = test.intersection(text->displayRect());
            if (i.isNull() || !(i.size.width > 0) || !(i.size.height > 0)) continue;
            if (!(i.size.width > 0.5 * text->textWidth())) continue;
            const double base = text->ctmInfo().yBase;
            const double size = text->ctmInfo().fontSize.height;
            if (base > linePosition) {  // the line lies above the baseline
                if (strikesType(base - linePosition, size)) struck.add(text);
            } else if (underlinesType(linePosition - base, info->displayHeight, size)) {
                under.add(text);
            }
        }
        if (under.matches(info->displayWidth)) {
            underlines.push_back(path);
            for (const auto& run : under.runs) {
                KXDocx_RPr r = run->rProperty();
                r.u = 1;
                run->setRProperty(r);
            }
        }
        if (struck.matches(info->displayWidth)) {
            strikes.push_back(path);
            for (const auto& run : struck.runs) {
                KXDocx_RPr r = run->rProperty();
                r.strikethrough = 1;
                run->setRProperty(r);
            }
        }
    }
    removeRuns(allRunPathArray_, underlines);
    removeRuns(allRunPathArray_, strikes);
}

void KXDocxPage::convertPathsForUnderscoreIfNeed() {
    KXDocxRunPathArray taken;
    for (const auto& path : allRunPathArray_) {
        const KXDocxPathInfo* info = path->pictInfo();
        if (!info) continue;
        const int type = path->runLineType();
        const bool bar = (type == KXDocxRunPath::kLineTypeSmallRect || type == KXDocxRunPath::kLineTypeHorizontal) &&
                         info->displayWidth >= 2 * info->displayHeight;
        if (!bar) continue;
        const kx::Rect rule = path->displayRect();
        const KXDocx_Color& colour = info->stroked() ? info->strokeColorFP() : info->fillColorFP();
        const double middle = rule.minY() + rule.size.height / 2;
        std::shared_ptr<KXDocxRunText> word;
        bool underLetters = false;
        for (const auto& text : allRunTextArray_) {
            const KXPDF_CTMInfo& g = text->ctmInfo();
            const double size = g.fontSize.height;
            if (!(size > 0) || std::fabs(middle - g.yBase) > 0.25 * size) continue;
            // Letters over the rule: it underlines them, it is no character of its own.
            if (std::min(g.xRight, rule.maxX()) - std::max(g.xLeft, rule.minX()) > 0.1 * size &&
                !KXConverterUtilities::isBlankString(text->runText())) {
                underLetters = true;
                break;
            }
            // An underscore is a third to a half of the type's size long, thin, and follows its
            // letter at no more than a quarter of the size.
            if (!sameColorExactly(text->rProperty().color, colour) || rule.size.width < 0.2 * size ||
                rule.size.width > 0.7 * size || rule.size.height > 0.12 * size)
                continue;
            const double gap = rule.minX() - g.xRight;
            if (gap < -0.1 * size || gap > 0.25 * size || KXConverterUtilities::isBlankString(text->runText()))
                continue;
            word = text;
        }
        if (underLetters || !word) continue;
        word->addDrawnCharacterBehind(u'_', rule.maxX());
        taken.push_back(path);
    }
    removeRuns(allRunPathArray_, taken);
}

void KXDocxPage::convertPathsForHighLightIfNeed() {
    KXDocxRunPathArray taken;
    for (const auto& path : allRunPathArray_) {
        const KXDocxPathInfo* info = path->pictInfo();
        if (!info || !info->filled() || info->stroked() || info->displayHeight > 100.0) continue;
        // A highlight annotation's appearance rounds its ends off past the words it marks, by
        // about a quarter of its height on each side; the words lie under its straight part.
        const bool rounded = path->runLineType() == KXDocxRunPath::kLineTypeOther && path->isAnnotion();
        if (path->runLineType() != KXDocxRunPath::kLineTypeRect && !rounded) continue;
        const kx::Rect mark =
            rounded ? path->displayRect().insetBy(0.25 * info->displayHeight, 0) : path->displayRect();
        const kx::Rect test = mark.insetBy(-2.0, -2.0);
        std::vector<std::shared_ptr<KXDocxRunText>> group;
        double left = 999999.0, top = 999999.0, right = 0, bottom = 0;
        for (const auto& text : allRunTextArray_) {
            const KXPDF_CTMInfo& g = text->ctmInfo();
            if (!test.contains(kx::Rect(g.xLeft, g.yTop, g.xRight - g.xLeft, g.yBottom - g.yTop))) continue;
            group.push_back(text);
            left = std::min(left, g.xLeft);
            top = std::min(top, g.yTop);
            right = std::max(right, g.xRight);
            bottom = std::max(bottom, g.yBottom);
        }
        if (group.empty()) continue;
        const double width = right - left, height = bottom - top;
        if (!(width > 0 && height > 0)) continue;
        // A highlight annotation marks a selection, which may take in the blank after its last
        // word (or before its first): it is wider than its words by up to half their height.
        const double slack = mark.size.width - width;
        const bool selection = path->isAnnotion() && slack > 0 && slack < 0.5 * height;
        if ((std::fabs(slack) >= 3.0 && !selection) ||
            std::fabs(info->displayHeight - height) >= 2 * height)
            continue;
        taken.push_back(path);
        // The colour the mark shows on the page: a highlight at 40 % opacity is a light tint of
        // its colour, not the colour at full strength.
        const KXDocx_Color shown = colorSeenOverWhite(info->fillColorFP());
        for (const auto& run : group) {
            KXDocx_RPr r = run->rProperty();
            r.background = true;
            r.backgroundcolor = shown;
            run->setRProperty(r);
        }
    }
    removeRuns(allRunPathArray_, taken);
}
