// Floating pictures of the page: their stacking against the text, and the paragraph that writes
// them. Shapes and pictures are made behind the text (large negative stacking values); one that
// nothing painted after it covers comes in front, as it stood in the PDF, but a picture blended
// over letters that show through it as they are, and what it covers, stay under the text. Text boxes and texts
// along paths stand in front of the text from the start.
//
// A rule that stands alone (the rule above the footnotes or a page's foot, a dash or an underscore
// drawn as a bar) belongs to the text nearest it: it goes into that paragraph and is placed
// against it, so that it keeps its place beside the text when a stand-in face makes the text flow
// higher or lower than on the page. Every other picture stands at its place on the page.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "docx/model/KXDocxParagraph.h"
#include "docx/page/KXDocxPage.h"
#include "docx/page/layout/KXDocxTable.h"

namespace {

// The stacking value in front of the text.
constexpr std::int64_t kFrontZIndex = 251660288;
// A rule no thicker than this is a line of the text's; a thicker bar is a drawing of its own.
constexpr double kThickestTextRule = 3.0;
// A rule farther than this above or below every paragraph beside it belongs to none of them.
constexpr double kFarthestTextRule = 24.0;
// How far a rule of a column's text may run past the column's side (points).
constexpr double kColumnSlack = 6.0;

// Painted at `minScanIndex` or later and meeting the rectangle (or holding it, or held by it).
template <class Array>
bool anyUpper(const Array& objects, const kx::Rect& rect, std::uint64_t minScanIndex) {
    for (const auto& o : objects) {
        if (!o || o->pdfScanIndex() < minScanIndex) continue;
        const kx::Rect r = o->displayRect();
        if (r.intersects(rect) || rect.contains(r) || r.contains(rect)) return true;
    }
    return false;
}

}  // namespace

bool KXDocxPage::haveTextUpperInRect(const kx::Rect& rect, std::uint64_t minScanIndex) const {
    return anyUpper(allRunTextArray_, rect, minScanIndex);
}

bool KXDocxPage::haveTextUpperInRect(const kx::Rect& rect) const {
    for (const auto& run : allRunTextArray_) {
        if (!run) continue;
        const kx::Rect r = run->displayRect();
        if (r.intersects(rect) || rect.contains(r)) return true;
    }
    return false;
}

bool KXDocxPage::haveTextBoxUpperInRect(const kx::Rect& rect, std::uint64_t minScanIndex) const {
    return anyUpper(allRunTextBoxArray_, rect, minScanIndex);
}

bool KXDocxPage::haveImageUpperInRect(const kx::Rect& rect, std::uint64_t minScanIndex) const {
    return anyUpper(allRunImageArray_, rect, minScanIndex);
}

bool KXDocxPage::haveShapeUpperInRect(const kx::Rect& rect, std::uint64_t minScanIndex) const {
    return anyUpper(allRunPathArray_, rect, minScanIndex);
}

bool KXDocxPage::haveTableUpperInRect(const kx::Rect& rect, std::uint64_t minScanIndex) const {
    if (anyUpper(allTableArray_, rect, minScanIndex)) return true;
    // A table stands where its first rule was drawn; the texts of its cells where each was painted.
    auto textsUpper = [&](const KXDocxTable& table, auto& self) -> bool {
        if (anyUpper(table.allRunTextArray(), rect, minScanIndex)) return true;
        for (const auto& nested : table.allSubTableArray())
            if (nested && self(*nested, self)) return true;
        return false;
    };
    for (const auto& run : allTableArray_)
        if (const auto table = std::dynamic_pointer_cast<KXDocxTable>(run); table && textsUpper(*table, textsUpper))
            return true;
    return false;
}

std::shared_ptr<KXDocxParagraph> KXDocxPage::paragraphOfRule(const KXDocxRunPath& path) const {
    const KXDocxPathInfo* info = path.pictInfo();
    // A line, or a bar at least twice as long as it is thick (a dash drawn as a filled box).
    const bool bar = (path.runLineType() == KXDocxRunPath::kLineTypeSmallRect ||
                      path.runLineType() == KXDocxRunPath::kLineTypeRect) &&
                     info && info->displayWidth >= 2 * info->displayHeight;
    if (!info || (path.runLineType() != KXDocxRunPath::kLineTypeHorizontal && !bar) || path.isTableLine() ||
        info->displayHeight > kThickestTextRule)
        return nullptr;
    // A rule that meets another path or a picture is part of a drawing (a frame, a figure, a
    // form's box) and stands with it.
    const kx::Rect rule = path.displayRect();
    const kx::Rect near = rule.insetBy(-1.0, -1.0);
    for (const auto& other : allRunPathArray_)
        if (other.get() != &path && other->displayRect().intersects(near)) return nullptr;
    for (const auto& image : allRunImageArray_)
        if (image->displayRect().intersects(near)) return nullptr;
    // Of the paragraphs beside it, the one whose top is nearest: the rule is placed against that
    // top, and a paragraph's lower lines move when the stand-in face wraps it otherwise (the last
    // line of a paragraph just above the notes may go one line lower; the notes' rule goes with
    // the notes, not with it).
    std::shared_ptr<KXDocxParagraph> nearest;
    double nearestTop = 0;
    for (const auto& section : allPageSectionArray_) {
        for (const auto& paragraph : section->allParagraphs()) {
            if (paragraph->sectProperty().shouldWrite || paragraph->paragraphText().empty()) continue;
            const kx::Rect& c = paragraph->contentFrame();
            if (std::min(c.maxX(), rule.maxX()) - std::max(c.minX(), rule.minX()) <= 0) continue;
            // In a section of columns, a rule that reaches out of a paragraph's column (a rule
            // across the page under its head) is no line of that column's text: held by the first
            // paragraph of a later column, it was laid out where that paragraph would have stood at
            // the foot of the column before, struck the lines there and pushed the columns into
            // one another and the page's last line onto a page of its own.
            const kx::Rect& column = paragraph->columnFrame();
            if (section->sectProperty().cols.num > 1 &&
                (rule.minX() < column.minX() - kColumnSlack || rule.maxX() > column.maxX() + kColumnSlack))
                continue;
            const double gap = std::max({0.0, c.minY() - rule.maxY(), rule.minY() - c.maxY()});
            const double top = std::fabs(rule.midY() - c.minY());
            if (gap <= kFarthestTextRule && (!nearest || top < nearestTop)) {
                nearestTop = top;
                nearest = paragraph;
            }
        }
    }
    return nearest;
}

void KXDocxPage::_insertFloatRunPicts() {
    // A picture that stays under the text keeps under it what it covers that was painted before it.
    std::vector<std::shared_ptr<KXDocxRunImage>> underText;
    for (const auto& image : allRunImageArray_)
        if (image->staysUnderText()) underText.push_back(image);
    const auto coveredUnderText = [&](const kx::Rect& rect, std::uint64_t since) {
        return anyUpper(underText, rect, since + 1);
    };
    KXDocxRunArray picts;
    std::vector<std::pair<std::shared_ptr<KXDocxParagraph>, std::shared_ptr<KXDocxRunPath>>> anchored;
    for (const auto& image : allRunImageArray_) {
        const kx::Rect rect = image->displayRect();
        const std::uint64_t since = image->pdfScanIndex();
        if (!image->staysUnderText() && !haveTextUpperInRect(rect, since) && !haveTextBoxUpperInRect(rect, since) &&
            !haveTableUpperInRect(rect, since) && !haveShapeUpperInRect(rect, since) && !coveredUnderText(rect, since))
            image->setPictZIndex(kFrontZIndex - std::llabs(image->pictZIndex()));
        picts.push_back(image);
    }
    for (const auto& path : allRunPathArray_) {
        const kx::Rect rect = path->displayRect();
        const std::uint64_t since = path->pdfScanIndex();
        if (!haveTextUpperInRect(rect, since) && !haveTextBoxUpperInRect(rect, since) &&
            !haveTableUpperInRect(rect, since) && !haveImageUpperInRect(rect, since))
            path->setPictZIndex(kFrontZIndex - std::llabs(path->pictZIndex()));
        if (auto paragraph = paragraphOfRule(*path)) {
            path->setAnchorParagraph(paragraph.get());
            anchored.emplace_back(paragraph, path);
            continue;
        }
        picts.push_back(path);
    }
    // Text boxes and texts along paths keep the stacking they were made with, in front of the text.
    picts.insert(picts.end(), allRunTextBoxArray_.begin(), allRunTextBoxArray_.end());
    picts.insert(picts.end(), allRunTextPathArray_.begin(), allRunTextPathArray_.end());
    insertRunPictArray(picts);
    for (const auto& [paragraph, path] : anchored) paragraph->insertRunPictArray({path});
}

void KXDocxPage::insertRunPictArray(const KXDocxRunArray& picts) {
    if (picts.empty()) return;
    for (const auto& section : allPageSectionArray_)
        if (auto paragraph = section->firstTextParagraph()) return paragraph->insertRunPictArray(picts);
    for (const auto& section : allPageSectionArray_)
        if (auto paragraph = section->firstParagraph()) return paragraph->insertRunPictArray(picts);
    // A page without text has only the paragraph that ends its section: it carries the pictures,
    // which would be lost otherwise.
    for (const auto& section : allPageSectionArray_)
        for (const auto& group : section->paragraphGroupArray())
            for (const auto& object : group)
                if (auto paragraph = std::dynamic_pointer_cast<KXDocxParagraph>(object))
                    return paragraph->insertRunPictArray(picts);
    // No paragraph at all: one of no height opens the first section to carry them.
    if (allPageSectionArray_.empty()) return;
    KXDocxPageSection& first = *allPageSectionArray_.front();
    std::vector<KXDocxWriterObjectArray> groups = first.paragraphGroupArray();
    if (groups.empty()) groups.emplace_back();
    auto carrier = std::make_shared<KXDocxParagraph>();
    KXDocx_PPr p = carrier->pProperty();
    p.spacing.before = p.spacing.after = 0;
    p.spacing.line = 1;
    p.spacing.lineRule = "exact";
    carrier->setPProperty(p);
    KXDocx_RPr r = carrier->rProperty();
    r.sz = r.szCs = 1;
    carrier->setRProperty(r);
    carrier->insertRunPictArray(picts);
    groups.front().insert(groups.front().begin(), carrier);
    first.setParagraphGroupArray(std::move(groups));
}
