#pragma once
// What a page has painted so far, for the pictures of what it paints in a blend mode that mixes
// with it (Hue, Saturation, Color, Luminosity: mixesWithBackdrop): such a paint mixes with what
// lies under it where the page has painted something, and shows as it is where the page has
// painted nothing (the paper is laid under the page once the page is done, it is no backdrop of
// the blend). A page that sets no such mode gets none: the drawing costs the time of drawing the
// page a second time.
//
// The drawing takes the same reports as the capture, from the page's own interpreter, and draws
// the paths, images, shadings and pattern fills as they are reported (text is not drawn), each over
// what came before.

#include <memory>

#include "capture/PictureEffects.h"
#include "platform/Geometry.h"
#include "platform/Path.h"
#include "platform/pdf/PDFObject.h"

class KXPDFConentDrawer;
class KXPDFConentParser;
class KXPDFShading;
class KXPDFXObject;

namespace kx {

class PDFPage;

class PageBackdrop {
public:
    // A drawing of `pageArea` (page space) at `pixelsPerPoint`, fewer for a large area.
    PageBackdrop(const kx::Rect& pageArea, double pixelsPerPoint);
    ~PageBackdrop();
    PageBackdrop(const PageBackdrop&) = delete;
    PageBackdrop& operator=(const PageBackdrop&) = delete;

    // Whether any content the page runs (its own, its forms', its patterns' and its annotations'
    // appearances) sets a blend mode that mixes with the backdrop in a graphics state.
    static bool pageSetsBlendModes(const kx::PDFPage& page);

    void paintPath(KXPDFConentParser& parser, const kx::Path& path, bool stroke, bool fill);
    void paintPatternPath(KXPDFConentParser& parser, const kx::Path& path, bool stroke, bool fill);
    void paintShading(KXPDFConentParser& parser, const std::shared_ptr<KXPDFShading>& shading);
    void paintImage(KXPDFConentParser& parser, const std::shared_ptr<KXPDFXObject>& image);

    // What is painted so far over `pageArea`; null where the drawing cannot be made.
    std::shared_ptr<const Backdrop> over(const kx::Rect& pageArea) const;

private:
    std::unique_ptr<KXPDFConentDrawer> drawer_;
    kx::Rect area_;  // the drawing's area, whole pixels of it
    double scale_ = 0;
};

}  // namespace kx
