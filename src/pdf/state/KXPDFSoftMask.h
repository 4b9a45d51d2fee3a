#pragma once
// A soft mask as what is painted under it sees it: how much of each point of the page (page space,
// after the CTM) the mask lets show, from 0 (nothing) to 1 (all). It is drawn once, from the mask's
// group, when a graphics state sets it, and stays with the state (and the states saved from it)
// until a graphics state sets another or none, or the state is restored.
//
// Beyond the drawing of the group the mask gives `outside` everywhere: what the group's backdrop
// gives a luminosity mask (0 for the usual black), nothing for an alpha mask.

#include <memory>

#include "platform/Geometry.h"
#include "platform/Image.h"

class KXPDFSoftMask {
public:
    // `coverage` is a Gray8 image (255 shows all); `pageToPixels` takes page space to its pixels,
    // (0, 0) the top-left corner of its first row.
    KXPDFSoftMask(kx::ImageRef coverage, const kx::AffineTransform& pageToPixels, double outside);

    // The share shown at a point of page space (the nearest pixels weighed by their distance).
    double coverageAt(kx::Point page) const;

    // What the mask does over an area of page space.
    enum class Over { ShowsAll, HidesAll, Varies };
    Over over(const kx::Rect& pageArea) const;

    const kx::ImageRef& coverage() const { return coverage_; }
    const kx::AffineTransform& pageToPixels() const { return pageToPixels_; }
    double outside() const { return outside_; }

private:
    kx::ImageRef coverage_;
    kx::AffineTransform pageToPixels_;
    double outside_;
};
