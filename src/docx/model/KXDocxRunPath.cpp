// The path run: its path and sub-paths, its box and line type, and the pairwise tests of the
// clean-up passes.

#include "docx/model/KXDocxRunPath.h"

#include <algorithm>
#include <cmath>

#include "docx/model/KXDocxUtilities.h"
#include "docx/model/KXLineUtilites.h"
#include "platform/Format.h"

namespace {

// The colour a path that is neither filled nor stroked is compared with.
const KXDocx_Color kOpaqueBlack{0, 0, 0, 255};

// A null rectangle has no area, so boxes that do not meet add nothing to a sum.
double area(const kx::Rect& r) { return r.isNull() ? 0.0 : r.width() * r.height(); }

// The part two boxes share when it is more than 1 by 1.
bool meetsByMoreThanOne(const kx::Rect& a, const kx::Rect& b) {
    const kx::Rect i = a.intersection(b);
    // Both sides must be over one point: boxes (0,0,10,10) and (9,0,10,10) share a strip one point
    // wide and do not count.
    return !i.isNull() && i.width() > 1.0 && i.height() > 1.0;
}

bool isPainted(const KXDocxPathInfo& info) { return info.filled() || info.stroked(); }

// Stroke first, then fill, else opaque black.
KXDocx_Color paintColor(const KXDocxPathInfo& info) {
    if (info.stroked()) return info.strokeColorKX();
    if (info.filled()) return info.fillColorKX();
    return kOpaqueBlack;
}

// Fill first, then stroke, else opaque black.
KXDocx_Color areaColor(const KXDocxPathInfo& info) {
    if (info.filled()) return info.fillColorKX();
    if (info.stroked()) return info.strokeColorKX();
    return kOpaqueBlack;
}

// The run's box, worked out again when it is empty; nullopt when it stays empty.
std::optional<kx::Rect> usableBox(const KXDocxRunPath& run) {
    if (!run.boundingBox().isEmpty()) return run.boundingBox();
    // A fresh run rebuilds the box from the same record and path through updateBoundingBox, thin
    // stroked sides widened included.
    KXDocxRunPath probe;
    if (const KXDocxPathInfo* info = run.pictInfo()) probe.setPictInfo(*info);
    probe.setRunCGPath(run.runCGPath());
    if (probe.boundingBox().isEmpty()) return std::nullopt;
    return probe.boundingBox();
}

}  // namespace

// Both copy methods make the same copy; this one returns it as the base run type.
std::shared_ptr<KXDocxRun> KXDocxRunPath::copy() const { return copyRunPath(); }

std::shared_ptr<KXDocxRunPath> KXDocxRunPath::copyRunPath() const {
    return std::shared_ptr<KXDocxRunPath>(new KXDocxRunPath(*this));
}

std::string KXDocxRunPath::description() const {
    const KXDocxPathInfo& i = info();
    return kx::format("<KXDocxRunPath: %p:[pdfScanIndex:%llu][stroked:%d][filled:%d][isHaveCurve:%d][runLineType:%d]"
                      "[isTableLine:%d][displayRect:%f,%f,%f,%f]>",
                      static_cast<const void*>(this), static_cast<unsigned long long>(pdfScanIndex()), i.stroked(),
                      i.filled(), isHaveCurve_, runLineType_, isTableLine_, i.displayX, i.displayY, i.displayWidth,
                      i.displayHeight);
}

const KXDocxPathInfo& KXDocxRunPath::info() const {
    // One default record is shared by every run that has none, so callers never test for a missing
    // record.
    static const KXDocxPathInfo unpainted;
    return pictInfo_ ? *pictInfo_ : unpainted;
}

void KXDocxRunPath::setPictInfo(const KXDocxPathInfo& info) {
    // The box is worked out again because the record's stroke weight widens a thin box.
    pictInfo_ = info;
    updateBoundingBox();
}

kx::Rect KXDocxRunPath::displayRect() const {
    if (!pictInfo_) return kx::Rect::zero();
    return {pictInfo_->displayX, pictInfo_->displayY, pictInfo_->displayWidth, pictInfo_->displayHeight};
}

void KXDocxRunPath::updateBoundingBox() {
    // An empty path, or one with no box, leaves a zero box rather than a null one.
    if (runCGPath_.isEmpty()) {
        boundingBox_ = kx::Rect::zero();
        return;
    }
    kx::Rect box = runCGPath_.pathBoundingBox();
    if (box.isNull()) {
        boundingBox_ = kx::Rect::zero();
        return;
    }
    box = box.standardized();
    // Only a side thinner than 0.01 grows, by the stroke weight centred on it: a stroked line from
    // (10,50) to (110,50) with weight 2 gets the box (10,49,100,2). A wide rectangle's stroke is
    // not added.
    if (pictInfo_ && pictInfo_->stroked()) {
        const double w = pictInfo_->strokeweight();
        if (box.size.width < 0.01) {
            box.origin.x -= w / 2;
            box.size.width += w;
        }
        if (box.size.height < 0.01) {
            box.origin.y -= w / 2;
            box.size.height += w;
        }
    }
    boundingBox_ = box;
}

void KXDocxRunPath::setRunCGPath(const kx::Path& path) {
    runCGPath_ = path;
    updateBoundingBox();
    // Each move, line and curve counts one point, the end point of the element; closing a sub-path
    // counts none.
    isHaveCurve_ = false;
    pathPointCount_ = 0;
    for (const kx::PathElement& e : runCGPath_.elements()) {
        switch (e.type) {
            case kx::PathElementType::MoveToPoint:
            case kx::PathElementType::AddLineToPoint:
                ++pathPointCount_;
                break;
            case kx::PathElementType::AddQuadCurveToPoint:
            case kx::PathElementType::AddCurveToPoint:
                isHaveCurve_ = true;
                ++pathPointCount_;
                break;
            case kx::PathElementType::CloseSubpath:
                break;
        }
    }
}

template <class F>
std::optional<kx::Path> KXDocxRunPath::forEachSubPath(F&& f) const {
    return forEachSubPathOf(runCGPath_, std::forward<F>(f));
}

std::vector<std::shared_ptr<KXCGPath>> KXDocxRunPath::subCGPaths() const {
    std::vector<std::shared_ptr<KXCGPath>> subs;
    forEachSubPath([&subs](const kx::Path& sub) { subs.push_back(std::make_shared<KXCGPath>(sub)); });
    return subs;
}

std::optional<kx::Path> KXDocxRunPath::tempCGPath() const {
    return forEachSubPath([](const kx::Path&) {});
}

void KXDocxRunPath::setRunLinePointArray(std::optional<std::vector<kx::Point>> points) {
    runLinePointArray_ = std::move(points);
    // The type falls back to other on every call, and stays there when the points are absent.
    runLineType_ = kLineTypeOther;
    if (!runLinePointArray_) return;
    // Kept until the page is done: no room beyond the points.
    runLinePointArray_->shrink_to_fit();
    const std::vector<kx::Point>& p = *runLinePointArray_;
    if (p.size() == 2 || p.size() == 3) {
        // A third point that turns the corner makes no line: a stroke in the shape of an L taken
        // as a line by its first leg was merged with the lines inside its box into a bar as wide
        // as the L.
        const bool onOneRow = p.size() == 2 || std::fabs(p[2].y - p[0].y) < 1.0;
        const bool onOneColumn = p.size() == 2 || std::fabs(p[2].x - p[0].x) < 1.0;
        // The third point must stay within one point of the first's row or column:
        // (0,0),(100,0),(100,50) is not horizontal because its third point lies 50 points lower.
        if (KXLineUtilites::IsHorizontalLineP1(p[0], p[1]) && onOneRow)
            runLineType_ = kLineTypeHorizontal;
        else if (KXLineUtilites::IsVerticalLineP1(p[0], p[1]) && onOneColumn)
            runLineType_ = kLineTypeVertical;
    } else if (p.size() >= 4 && p.size() <= 6 && KXLineUtilites::IsHorizontalRectange(p)) {
        // The type is judged from the path's box, so the path must be set before the points. A box
        // of 6 by 3 gives a small rectangle, 20 by 3 a rectangle, and one under 0.0001 on both
        // sides gives other.
        const double longer = std::max(boundingBox_.width(), boundingBox_.height());
        runLineType_ = longer < 0.0001 ? kLineTypeOther : longer < 8.1 ? kLineTypeSmallRect : kLineTypeRect;
    }
}

bool KXDocxRunPath::isBorderEqualToPath(const KXDocxRunPath& other) const {
    const KXDocxPathInfo &a = info(), &b = other.info();
    // Fill and stroke flags must match; unstroked paths then match whatever their fills, stroked
    // ones need the same weight and colour.
    if (a.filled() != b.filled() || a.stroked() != b.stroked()) return false;
    if (!a.stroked()) return true;
    return a.strokeweight() == b.strokeweight() && KXDocxColorIsEqual(a.strokeColorKX(), b.strokeColorKX());
}

bool KXDocxRunPath::IsEqualColor(const KXDocx_Color& color) const {
    // Every paint the path uses must equal the colour; a path with neither fill nor stroke matches
    // any colour.
    const KXDocxPathInfo& i = info();
    if (i.filled() && !KXDocxColorIsEqual(i.fillColorKX(), color)) return false;
    if (i.stroked() && !KXDocxColorIsEqual(i.strokeColorKX(), color)) return false;
    return true;
}

std::shared_ptr<KXDocxRunPath> KXDocxRunPath::hideRunPaths(const KXDocxRunPathArray& runs) const {
    // Only runs scanned before this one count, so the run itself in the array, with an equal
    // index, is never returned.
    for (const auto& run : runs)
        if (run && run->pdfScanIndex() < pdfScanIndex() && meetsByMoreThanOne(run->boundingBox(), boundingBox_))
            return run;
    return nullptr;
}

// Each sub-path's box adds its overlap with the rectangle when that overlap is over one point each
// way, so sub-paths that overlap each other are counted twice. When the walk visits no sub-path,
// the whole path's box is used.
double KXDocxRunPath::areaIntersectionRect(const kx::Rect& rect) const {
    if (runCGPath_.isEmpty()) return 0;
    auto covered = [&rect](const kx::Path& path) {
        const kx::Rect i = path.pathBoundingBox().intersection(rect);
        return !i.isNull() && i.width() > 1.0 && i.height() > 1.0 ? area(i) : 0.0;
    };
    double sum = 0;
    bool any = false;
    forEachSubPath([&](const kx::Path& sub) {
        any = true;
        sum += covered(sub);
    });
    return any ? sum : covered(runCGPath_);
}

std::vector<kx::Rect> KXDocxRunPath::fillRectangles() const {
    // Corners closer than this are one corner: the page's transform leaves sides upright within a
    // rounding error.
    constexpr double kSame = 0.01;
    // Any sub-path that is not an upright four-cornered shape, or any curve, gives an empty
    // result, the same as an empty path.
    std::vector<kx::Rect> rects;
    std::vector<kx::Point> corners;
    auto same = [](double a, double b) { return std::fabs(a - b) <= kSame; };
    // The corners of one sub-path, the last one dropped when it closes on the first.
    auto finish = [&]() -> bool {
        if (corners.empty()) return true;
        if (corners.size() == 5 && same(corners[4].x, corners[0].x) && same(corners[4].y, corners[0].y))
            corners.pop_back();
        if (corners.size() != 4) return false;
        const kx::Point* p = corners.data();
        const bool acrossFirst =
            same(p[0].y, p[1].y) && same(p[1].x, p[2].x) && same(p[2].y, p[3].y) && same(p[3].x, p[0].x);
        const bool downFirst =
            same(p[0].x, p[1].x) && same(p[1].y, p[2].y) && same(p[2].x, p[3].x) && same(p[3].y, p[0].y);
        if (!acrossFirst && !downFirst) return false;
        // The rectangle spans opposite corners: (10,20),(50,20),(50,60),(10,60) gives
        // (10,20,40,40), whichever way the sides run.
        const kx::Rect r = kx::Rect(p[0].x, p[0].y, p[2].x - p[0].x, p[2].y - p[0].y).standardized();
        if (!(r.width() > 0) || !(r.height() > 0)) return false;
        rects.push_back(r);
        corners.clear();
        return true;
    };
    for (const kx::PathElement& e : runCGPath_.elements()) {
        switch (e.type) {
            case kx::PathElementType::MoveToPoint:
                // A move closes the sub-path before it, so an open rectangle followed by another
                // is still checked.
                if (!finish()) return {};
                corners.push_back(e.points[0]);
                break;
            case kx::PathElementType::AddLineToPoint:
                // A line with no point to start from, such as one after a close with no move,
                // rejects the whole path.
                if (corners.empty()) return {};
                corners.push_back(e.points[0]);
                break;
            case kx::PathElementType::CloseSubpath:
                if (!finish()) return {};
                break;
            case kx::PathElementType::AddQuadCurveToPoint:
            case kx::PathElementType::AddCurveToPoint: return {};
        }
    }
    if (!finish()) return {};
    return rects;
}

bool KXDocxRunPath::isAloneRectWithRunPaths(const KXDocxRunPathArray& runs) const {
    // Only stroked paths typed as rectangles can stand alone.
    if (runLineType_ != kLineTypeRect || !info().stroked()) return false;
    const kx::Rect grown = boundingBox_.insetBy(-1.1, -1.1);
    for (const auto& run : runs) {
        // Runs whose boxes lie inside this one, itself included, are passed over; any other coming
        // within 1.1 points makes it not alone.
        if (!run || boundingBox_.contains(run->boundingBox())) continue;
        if (grown.intersects(run->boundingBox())) return false;
    }
    return true;
}

bool KXDocxRunPath::isRectOverlapRunPath(const KXDocxRunPath* other, bool& isExtend) const {
    if (!other || runCGPath_.isEmpty() || other->runCGPath_.isEmpty()) return false;
    const std::optional<kx::Rect> mine = usableBox(*this), theirs = usableBox(*other);
    if (!mine || !theirs) return false;
    const KXDocxPathInfo &a = info(), &b = other->info();
    // The colours are only compared when the other path is painted.
    if (isPainted(b) && !KXDocxColorIsEqual(areaColor(a), areaColor(b))) return false;
    // The slack is 1.0 when both are filled, 0.375 when both strokes are under 0.5, 0.5 when both
    // are under 1.0, else 0.75.
    double t = 0.75;
    if (a.filled() && b.filled())
        t = 1.0;
    else if (a.strokeweight() < 0.5 && b.strokeweight() < 0.5)
        t = 0.375;
    else if (a.strokeweight() < 1.0 && b.strokeweight() < 1.0)
        t = 0.5;
    if (theirs->insetBy(-t, -t).contains(*mine) || mine->insetBy(-t, -t).contains(*theirs)) return true;
    // The flag is left as it was when one box holds the other.
    isExtend = false;
    const kx::Rect u = mine->unionWith(*theirs), i = mine->intersection(*theirs);
    // Boxes that line up side by side have a union equal to their areas less their overlap:
    // (0,0,10,5) and (10,0,10,5) give 100 − 100 = 0 and extend each other, while (0,0,10,5) and
    // (10,3,10,5) give 100 − 160 and do not.
    if (std::fabs(area(*mine) + area(*theirs) - (area(i) + area(u))) < 8.1) {
        isExtend = true;
        return true;
    }
    return false;
}

bool KXDocxRunPath::isLineExtentsRunPath(const KXDocxRunPath* other) const {
    if (!other || runCGPath_.isEmpty() || other->runCGPath_.isEmpty()) return false;
    const std::optional<kx::Rect> mine = usableBox(*this), theirs = usableBox(*other);
    if (!mine || !theirs) return false;
    const KXDocxPathInfo &a = info(), &b = other->info();
    if (isPainted(b) && !KXDocxColorIsEqual(paintColor(a), paintColor(b))) return false;
    const kx::Rect u = mine->unionWith(*theirs);
    // One box holding the other, within 0.1, always extends, whatever the line types.
    if (KXRectEqualWithTolerance(u, *theirs, 0.1) || KXRectEqualWithTolerance(u, *mine, 0.1)) return true;
    const auto either = [&](int type) { return runLineType_ == type || other->runLineType_ == type; };
    if (either(kLineTypeHorizontal)) {
        // A horizontal line needs heights within 0.25 and boxes that meet once one is widened by a
        // point each way.
        if (std::fabs(mine->height() - theirs->height()) > 0.25) return false;
        if (!theirs->insetBy(-1.0, 0).intersects(*mine) && !mine->insetBy(-1.0, 0).intersects(*theirs)) return false;
    } else if (either(kLineTypeVertical)) {
        if (std::fabs(mine->width() - theirs->width()) > 0.25) return false;
        if (!theirs->insetBy(0, -1.0).intersects(*mine) && !mine->insetBy(0, -1.0).intersects(*theirs)) return false;
    } else {
        return false;
    }
    const bool wider = u.width() > std::max(mine->width(), theirs->width()) + 0.2;
    const bool higher = u.height() > std::max(mine->height(), theirs->height()) + 0.2;
    // The union may grow along one axis only: (0,10,50,1) and (50.5,10,30,1) give a union 80.5
    // wide and 1 high, which passes.
    return !(wider && higher);
}
