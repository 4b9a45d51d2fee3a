#pragma once
// A soft mask as what is painted under it sees it: how much of each point of the page (page space,
// after the CTM) the mask lets show, from 0 (nothing) to 1 (all). It stays with the graphics state
// that set it (and the states saved from it) until a graphics state sets another or none, or the
// state is restored.
//
// A mask is drawn from its group where something is painted under it, over the area of what is
// painted, not over all that its group covers: a page that masks each of a hundred small check
// marks with a group as wide as the page draws a hundred small masks. A second paint elsewhere
// draws the mask over both areas, a third over all of its group.
//
// Beyond the drawing of the group the mask gives `outside` everywhere: what the group's backdrop
// gives a luminosity mask (0 for the usual black), nothing for an alpha mask.

#include <functional>
#include <memory>

#include "platform/Geometry.h"
#include "platform/Image.h"

class KXPDFSoftMask {
public:
    // `coverage` is a Gray8 image (255 shows all); `pageToPixels` takes page space to its pixels,
    // (0, 0) the top-left corner of its first row.
    KXPDFSoftMask(kx::ImageRef coverage, const kx::AffineTransform& pageToPixels, double outside);

    // Draws the mask over an area of page space: a mask drawn there, or null where it cannot be
    // drawn (which then lets all show: the page's record says why).
    using Drawing = std::function<std::shared_ptr<const KXPDFSoftMask>(const kx::Rect& pageArea)>;
    // A mask drawn by `draw` only where something painted under it asks for it (drawOver). Beyond
    // `extent` (page space: the group's box on the page) nothing is drawn, and it gives `outside`.
    KXPDFSoftMask(Drawing draw, const kx::Rect& extent, double outside);

    // Makes sure the mask is drawn over `pageArea` (page space), as far as there is anything to
    // draw there. Nothing for a mask drawn whole when it was made.
    void drawOver(const kx::Rect& pageArea) const;

    // The share shown at a point of page space (the nearest pixels weighed by their distance), the
    // mask drawn around the point first where it is not yet (reading a whole area point by point,
    // call drawOver with the area first: the mask is drawn once over it).
    double coverageAt(kx::Point page) const;

    // What the mask does over an area of page space (drawn over it first).
    enum class Over { ShowsAll, HidesAll, Varies };
    Over over(const kx::Rect& pageArea) const;

    // The drawing so far: null when nothing is drawn (the mask then gives outside() everywhere).
    const kx::ImageRef& coverage() const { return coverage_; }
    const kx::AffineTransform& pageToPixels() const { return pageToPixels_; }
    double outside() const { return outside_; }

private:
    void take(const KXPDFSoftMask& drawn) const;

    mutable kx::ImageRef coverage_;
    mutable kx::AffineTransform pageToPixels_;
    mutable double outside_;
    // A mask drawn where it is asked for: how, within what, and what it is drawn over so far.
    mutable Drawing draw_;
    kx::Rect extent_;
    mutable kx::Rect drawnArea_ = kx::Rect::null();
    mutable int drawings_ = 0;
};
