// Painted paths reported by the interpreter become path runs of the page: those worth keeping
// (visible, not clipped away, not degenerate), simplified where the clip or their shape allows (a
// clipped rectangle becomes its visible part, a thin filled quadrilateral a stroked line), with
// their paint in RGB whatever colour space they were painted in. A near-white rectangle painted
// first on a page is its background: it takes the text it covers away and is not kept.

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "docx/model/KXDocxCounters.h"
#include "docx/model/KXDocxUtilities.h"
#include "docx/model/KXLineUtilites.h"
#include "docx/page/KXDocxPDFExporter.h"
#include "docx/page/KXDocxPage.h"
#include "pdf/annot/KXPDFAnnot.h"
#include "pdf/interpreter/KXPDFConentParser.h"
#include "pdf/interpreter/KXPDFRenderStateStack.h"
#include "pdf/state/KXPDFCGPathUtilities.h"
#include "pdf/state/KXPDFRenderState.h"
#include "platform/LeftOut.h"
#include "platform/Numeric.h"

namespace {

// A page holds no more paths than this at once: the paths kept so far are then drawn into a
// picture, the page's path layer (KXDocxPage::drawKeptPathsIntoPicture), and the paths after them
// are drawn as they come into layers that hold as many each. Where no picture can be made, those
// painted after them are left out, and the page says so.
constexpr size_t kMaxPathRuns = 120000;
// From this many paths on, a page skips the clip's shape, the line conversion and the point list.
constexpr size_t kCrowdedPathRuns = 2000;
// Below this alpha a paint is not seen.
constexpr double kVisibleAlpha = 0.01;
// From this alpha on a paint hides what lies under it.
constexpr double kOpaqueAlpha = 0.999;

bool isFinite(const kx::Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// The path without the lines that go nowhere (a point written twice over, as some writers start a
// rectangle at its first corner twice or draw a corner to itself): they draw nothing, and a shape
// is known by its corners. A sub-path of nothing else, a dot under a round cap, keeps them.
kx::Path withoutRepeatedPoints(const kx::Path& path) {
    const std::vector<kx::PathElement>& all = path.elements();
    auto goesNowhere = [](const kx::PathElement& e, const kx::Path& sofar) {
        return e.type == kx::PathElementType::AddLineToPoint && sofar.hasCurrentPoint() &&
               e.points[0] == sofar.currentPoint();
    };
    kx::Path out;
    bool drew = false;
    for (size_t i = 0; i < all.size(); ++i) {
        const kx::PathElement& e = all[i];
        if (goesNowhere(e, out)) {
            // Kept only as the sub-path's one mark: nothing drawn before it, nothing drawn after it.
            const bool more = i + 1 < all.size() && all[i + 1].type != kx::PathElementType::MoveToPoint &&
                              all[i + 1].type != kx::PathElementType::CloseSubpath && !goesNowhere(all[i + 1], out);
            if (drew || more) continue;
        }
        out.addElement(e);
        drew = e.type != kx::PathElementType::MoveToPoint && e.type != kx::PathElementType::CloseSubpath;
    }
    return out;
}

// Whether a sub-path that draws something ends away from where it starts without being closed:
// a fill closes it, a stroke leaves it open.
bool hasOpenEnds(const kx::Path& path) {
    kx::Point start{}, at{};
    bool drew = false;
    auto openEnds = [&] { return drew && !(at == start); };
    for (const kx::PathElement& e : path.elements()) {
        switch (e.type) {
            case kx::PathElementType::MoveToPoint:
                if (openEnds()) return true;
                start = at = e.points[0];
                drew = false;
                break;
            case kx::PathElementType::CloseSubpath:
                at = start;
                drew = false;
                break;
            default:
                at = e.points[static_cast<size_t>(e.pointCount() - 1)];
                drew = true;
                break;
        }
    }
    return openEnds();
}

}  // namespace

bool KXDocxPDFExporter::isContentCurrentEmpty() const {
    const KXDocxPage* page = writer_ ? writer_->currentPage() : nullptr;
    return !page || (page->allRunTextBoxArray().empty() && page->allRunTextPathArray().empty() &&
                     page->allRunImageArray().empty() && page->allRunPathArray().empty() && !page->hasPathLayer());
}

void KXDocxPDFExporter::removeObjectsHidenBehindInRect(const kx::Rect& rect) {
    KXDocxPage* page = writer_ ? writer_->currentPage() : nullptr;
    if (!page) return;
    std::erase_if(page->allRunTextArray(), [&rect](const auto& run) { return rect.contains(run->displayRect()); });
    std::erase_if(page->allRunPathArray(), [&rect](const auto& run) { return rect.contains(run->displayRect()); });
}

bool KXDocxPDFExporter::paintsOpaque(const KXPDFRenderState& state) const {
    return state.currentFillAlpha() >= kOpaqueAlpha && state.blendMode() == 0 && !state.haveSoftMask() &&
           !state.isParseringExtGState();
}

size_t KXDocxPDFExporter::removeTextHiddenBy(const kx::PaintedRegion& paint, const std::function<bool()>& opaque) {
    KXDocxPage* page = writer_ ? writer_->currentPage() : nullptr;
    if (!page || paint.box().isNull()) return 0;
    std::optional<bool> isOpaque;
    auto hidden = [&](const kx::Rect& box) {
        if (!paint.covers(box) || !isShownWholeByClip(box)) return false;
        if (!isOpaque) isOpaque = !opaque || opaque();
        return *isOpaque;
    };
    // A line's letters stand between its baseline and its ascent: the tails of a few letters below
    // the baseline do not show the text (nor are they measured: the font's descent reaches as far
    // below as its deepest letter, and a heading in capitals on a bar reached out of it).
    size_t count = std::erase_if(page->allRunTextArray(), [&](const auto& run) {
        const KXPDF_CTMInfo& g = run->ctmInfo();
        return hidden(kx::Rect(g.xLeft, g.yTop, g.xRight - g.xLeft, g.yBase - g.yTop));
    });
    count += std::erase_if(page->allRunTextBoxArray(), [&](const auto& box) { return hidden(box->displayRect()); });
    count += std::erase_if(page->allRunTextPathArray(), [&](const auto& path) { return hidden(path->displayRect()); });
    return count;
}

bool KXDocxPDFExporter::isUnderTextAnnotForPDFAnnotionIndex(KXPDFConentParser& parser, std::int64_t index) const {
    const KXPDFAnnot* annot = parser.annotForPDFAnnotionIndex(index);
    return annot && annot->type() && (*annot->type() == "Highlight" || *annot->type() == "Widget");
}

void KXDocxPDFExporter::didScanPath(KXPDFConentParser& parser, const kx::Path& path, bool stroke, bool fill) {
    KXDocxPage* page = writer_ ? writer_->currentPage() : nullptr;
    const KXPDFRenderState* state = topState();
    if (!page || !state || isShouldCancel()) return;
    KXDocxRunPathArray& paths = page->allRunPathArray();
    if (path.isEmpty() || !(stroke || fill)) return;
    // The dots of a stroke that draws lines as well (a rule with a dotted leader after it, in one
    // path) are a path of their own, painted after the lines: a shape of lines shows nothing of a
    // line that goes nowhere, where the page shows its caps.
    size_t elements = path.elements().size();
    if (stroke) {
        const KXLineUtilites::Dots dots = KXLineUtilites::DotsOfPath(path, currentPageTransform());
        if (!dots.centres.empty() && dots.drawsMore) {
            const auto [dotsPath, rest] = KXLineUtilites::PathDotsApart(path, currentPageTransform());
            didScanPath(parser, rest, stroke, fill);
            didScanPath(parser, dotsPath, true, false);
            return;
        }
        elements = std::max(elements, dots.centres.size() * KXLineUtilites::kDotCapElements);
    }
    // A fill closes each sub-path and a stroke does not: a path filled and stroked whose sub-paths
    // end away from their starts is a fill and a stroke, one shape each (a shape that closes its
    // sub-paths for the fill would stroke the closing segments too).
    if (stroke && fill && hasOpenEnds(path)) {
        didScanPath(parser, path, false, true);
        didScanPath(parser, path, true, false);
        return;
    }
    // A path layer holds as many paths as a page keeps at once, so that each picture of paths stays
    // within its drawing budget as a page's kept paths do: the paths after a full one go on into a
    // new one.
    if (page->hasPathLayer() && page->pathLayerPaths() > kMaxPathRuns) {
        page->closePathLayer();
        pathLayersGoOn_ = true;
    }
    // Past what a page keeps at once, the paths kept so far become a picture and the page goes on.
    // Where the picture cannot be made, each later path would sort and draw them all again.
    if (!keptPathsUndrawable_ &&
        (paths.size() > kMaxPathRuns || elements > kMostPagePathElements - pagePathElements_)) {
        if (page->drawKeptPathsIntoPicture())
            pagePathElements_ = 0;
        else
            keptPathsUndrawable_ = true;
    }
    if (paths.size() > kMaxPathRuns) {
        static const std::string kPastRuns = "paths past the " + std::to_string(kMaxPathRuns + 1) + " a page holds";
        kx::LeftOut::note(kPastRuns);
        return;
    }
    if (elements > kMostPagePathElements - pagePathElements_) {
        static const std::string kPastElements =
            "paths past the " + std::to_string(kMostPagePathElements) + " path elements a page holds";
        kx::LeftOut::note(kPastElements);
        return;
    }
    const kx::Rect reported = path.pathBoundingBox();
    if (reported.isNull() || reported.isInfinite() || !isFinite(reported)) return;

    const double fillAlpha = state->currentFillAlpha(), strokeAlpha = state->currentStrokeAlpha();
    if (stroke && fill ? (strokeAlpha < kVisibleAlpha && fillAlpha < kVisibleAlpha)
                       : (stroke ? strokeAlpha < kVisibleAlpha : fillAlpha < kVisibleAlpha))
        return;

    const kx::AffineTransform& toDisplay = currentPageTransform();
    const kx::AffineTransform paint = paintTransform();
    double width = std::max(KXLineUtilites::LineWidthApplyTransform(state->lineWidth(), paint), 0.1);
    if (!std::isfinite(width)) return;
    kx::Path shown = withoutRepeatedPoints(path.transformed(toDisplay));
    // Dots, strokes that go nowhere (a bullet, the dots of a dotted rule), show what their caps
    // paint: a disc as wide as the line under round caps, nothing under butt or projecting caps.
    // They are one path of discs, filled in the stroke's colour: a shape of lines that go nowhere
    // shows nothing.
    bool dot = false;
    if (stroke) {
        const KXLineUtilites::Dots dots = KXLineUtilites::DotsOfPath(shown, kx::AffineTransform::identity());
        if (!dots.centres.empty() && !dots.drawsMore) {
            shown = KXLineUtilites::PathOfDotCaps(dots.centres, width, state->lineCapStyle());
            if (shown.isEmpty()) return;
            dot = true;
        }
    }
    std::vector<kx::Point> points = KXLineUtilites::NSArrayFromCGPath(shown);
    if (points.size() < 2) return;

    const bool crowded = paths.size() >= kCrowdedPathRuns || page->hasPathLayer();
    const auto& clips = state->clipBezierPaths();
    if (!clips.empty() && !crowded) {
        kx::Rect clipBox;
        if (!isPathInsideClip(path, width, &clipBox)) return;  // wholly outside its clip
        if (fill && !dot && points.size() <= 6) {
            const kx::Rect box = path.boundingBox();
            const kx::Rect visible = box.intersection(clipBox);
            if (KXRectEqualWithTolerance(box, clipBox, 1.0)) {
                // Filled by its own clip: the clip's shape, when it has more to it, is the shape.
                std::optional<kx::Path> clipPath = clips.front() ? KXPDFCGPathUtilities::CGPathWithNSArray(clips.front()->pathArray())
                                                                 : std::nullopt;
                if (clipPath && KXLineUtilites::NSArrayFromCGPath(*clipPath).size() > points.size())
                    shown = clipPath->transformed(toDisplay);
            } else if (shown.isRect() && !clipBox.contains(box) && !visible.isNull() && visible.width() > 0.1 &&
                       visible.height() > 0.1) {
                // A rectangle the clip cuts is its visible part.
                kx::Path part;
                part.addRect(visible);
                shown = part.transformed(toDisplay);
                points = KXLineUtilites::NSArrayFromCGPath(shown);
            }
        }
    }

    kx::Rect box = shown.pathBoundingBox();
    if (box.isNull() || box.isInfinite() || !isFinite(box)) return;
    if (stroke) {
        if (box.size.width < 0.001) {
            box.origin.x -= width / 2;
            box.size.width = width;
        } else if (box.size.height < 0.001) {
            box.origin.y -= width / 2;
            box.size.height = width;
        }
    }
    if (box.size.width < 0.001 || box.size.height < 0.001) return;

    if (fill && !stroke && isContentCurrentEmpty()) {
        const KXPDFRGB rgb = fillRGB();
        if (rgb.r >= 251 && rgb.g >= 251 && rgb.b >= 251) {
            // The page's background: what it covers was painted over.
            removeObjectsHidenBehindInRect(box);
            return;
        }
    }

    // A filled quadrilateral thinner than 5 points one way is a line.
    std::optional<kx::Path> line;
    if (!crowded && fill && !stroke) {
        std::optional<std::vector<kx::Point>> corners = KXLineUtilites::NSArrayFromCGPath_NoCurve(shown);
        if (corners && corners->size() >= 2 && KXLineUtilites::IsQuadrilateralLikeLine(*corners, 5.0)) {
            double lineWidth = width;
            std::optional<std::vector<kx::Point>> ends = KXLineUtilites::ConvertRectangeToLine(*corners, &lineWidth);
            if (ends && !ends->empty()) {
                line = KXLineUtilites::CGPathFromLinePointArray(*ends);
                width = lineWidth;
            }
        }
    }

    KXDocxPathInfo info;
    info.displayX = box.origin.x;
    info.displayY = box.origin.y;
    info.displayWidth = box.size.width;
    info.displayHeight = box.size.height;
    info.setFillAlpha(static_cast<float>(fillAlpha));
    info.setStrokeAlpha(static_cast<float>(strokeAlpha));
    // Colours in any colour space, converted to RGB through it.
    const kx::Color strokeColor = state->currentStrokeColor(), fillColor = state->currentFillColor();
    if (line) {
        info.setStrokecolor(fillColor);
        info.setFillcolor(strokeColor);
        info.setStroked(true);
        info.setFilled(false);
        info.setStrokeAlpha(static_cast<float>(fillAlpha));
        info.setFillAlpha(static_cast<float>(strokeAlpha));
    } else if (dot) {
        info.setStrokecolor(strokeColor);
        info.setFillcolor(strokeColor);
        info.setStroked(false);
        info.setFilled(true);
        info.setFillAlpha(static_cast<float>(strokeAlpha));
    } else {
        info.setStrokecolor(strokeColor);
        info.setFillcolor(fillColor);
        info.setStroked(stroke);
        info.setFilled(fill);
        info.setEvenOdd(state->usesEvenOddFillRule());
    }
    info.setStrokeweight(width);
    // Dashes as long as the page draws them: the state's lengths are in user space, which a chart's
    // form scales down as it does the width (a dash-dot trend line under a tenth-size matrix came
    // out as long solid pieces, its dots lost).
    const double dashScale = std::sqrt(std::fabs(paint.a * paint.d - paint.b * paint.c));
    std::vector<double> dashes = state->lineDashPattern();
    for (double& d : dashes) d = kx::finiteOr(d * dashScale, 0.0);
    info.setStrokeDashPattern(std::move(dashes));
    info.setStrokeDashPhase(kx::roundToInt<std::int64_t>(static_cast<double>(state->lineDashPhase()) * dashScale));

    // The path ends the text box or text path in progress, which comes before it in reading order.
    closeTextForPicture();
    // The text a fill covers is hidden by it; a paint that lies under the text hides none.
    const bool underText = paintsUnderText(parser);
    if (fill && !crowded && !underText && paintsOpaque(*state))
        removeTextHiddenBy(kx::PaintedRegion(shown, state->usesEvenOddFillRule()));

    // A path seen through a soft mask is a picture of it through the mask; one the mask hides
    // wholly is not seen. (A shape is painted as it is: its blend mode is not drawn.)
    bool hidden = false;
    kx::PictureEffects effects = pictureEffects(box, &hidden);
    effects.blendMode = 0;
    if (hidden) return;
    if (!effects.masks.empty()) {
        addMaskedPathPicture(line ? *line : shown, info, box, effects);
        return;
    }

    // Past what the page keeps at once, a path is drawn into the page's path layer as it comes, and
    // kept no further.
    if (page->hasPathLayer()) {
        page->drawOnPathLayer(line ? *line : shown, info, clips);
        return;
    }

    auto run = std::make_shared<KXDocxRunPath>();
    run->setIsExtGStateSMask(state->isParseringExtGState());
    run->setIsAnnotion(state->isParseringAnnotion());
    run->setPdfAnnotionIndex(state->pdfAnnotionIndex());
    run->setPdfScanIndex(nextScanIndex());
    run->setPictZIndex(KXDocxCounters::sharedInstance().nextShapeZIndex());
    // Highlights and form fields lie under the text.
    if (underText) run->setPdfScanIndex(0);
    run->setPictInfo(info);
    run->setRProperty(currentRProperty(currentDisplayTextTransform()));
    run->setClipBezierPaths(clips);
    run->setRunCGPath(line ? *line : shown);
    if (!crowded) run->setRunLinePointArray(std::move(points));
    pagePathElements_ += elements;

    paths.push_back(std::move(run));
    // After a full layer, the next path opens a new one, in its place.
    if (pathLayersGoOn_ && !keptPathsUndrawable_) {
        if (page->drawKeptPathsIntoPicture())
            pagePathElements_ = 0;
        else
            keptPathsUndrawable_ = true;
    }
}

void KXDocxPDFExporter::addMaskedPathPicture(const kx::Path& shown, const KXDocxPathInfo& info, const kx::Rect& box,
                                             const kx::PictureEffects& effects) {
    const KXPDFRenderState* state = topState();
    if (!state) return;
    // A stroke reaches beyond its path by half its line, and further at its joins and caps.
    const double reach = 1 + (info.stroked() ? state->strokeReach(currentPageTransform()) : 0);
    const kx::Rect area = visibleDisplayArea().intersection(box.insetBy(-reach, -reach));
    if (area.isNull() || !(area.width() > 0) || !(area.height() > 0)) return;
    const double scale = pictureScale(area, pictureDPI() / 72.0);
    if (std::optional<kx::CapturedPicture> picture = writePathPicture(shown, info, area, scale, effects)) {
        spendPictureBudget(area, scale, pictureDPI() / 72.0);
        addDrawnPicture(*picture);
    }
}
