/*
 * Builds the white space of a text line, either from the runs on its two sides or from a given
 * rectangle; the result is null only when both runs are null.
 */
#include "docx/model/KXDocxRunTextLineSpace.h"

std::shared_ptr<KXDocxRunTextLineSpace> KXDocxRunTextLineSpace::RunTextLineSpaceWithLeftRunText(
    std::shared_ptr<KXDocxRunText> left, std::shared_ptr<KXDocxRunText> right) {
    if (!left && !right) return nullptr;
    kx::Rect rect;
    if (left && right) {
        const KXPDF_CTMInfo &l = left->ctmInfo(), &r = right->ctmInfo();
        double gap = r.xLeft - l.xRight;
        // Touching or overlapping runs still get a space. Left xRight 100 and right xLeft 98 give
        // gap -2, so the space is a sliver from x 97.9, 0.2 wide.
        rect = gap > 0 ? kx::Rect(l.xRight, l.yTop, gap, l.frame.size.height)
                       : kx::Rect(r.xLeft - 0.1, l.yTop, 0.2, l.frame.size.height);
    } else if (left) {
        const KXPDF_CTMInfo& l = left->ctmInfo();
        rect = kx::Rect(l.xRight, l.yTop, static_cast<double>(kOpenWidth), l.frame.size.height);
    } else {
        const KXPDF_CTMInfo& r = right->ctmInfo();
        // With no left run, the space runs from the page's left edge to the right run.
        rect = kx::Rect(0, r.yTop, r.xLeft, r.frame.size.height);
    }
    auto space = std::make_shared<KXDocxRunTextLineSpace>();
    space->setSpaceRect(rect);
    space->setLeftRunText(std::move(left));
    space->setRightRunText(std::move(right));
    return space;
}

std::shared_ptr<KXDocxRunTextLineSpace> KXDocxRunTextLineSpace::RunTextLineSpaceWithRect(const kx::Rect& rect) {
    auto space = std::make_shared<KXDocxRunTextLineSpace>();
    space->setSpaceRect(rect);
    return space;
}
