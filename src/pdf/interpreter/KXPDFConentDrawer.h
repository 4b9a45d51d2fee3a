#pragma once
// A content interpreter that draws the images of a content stream into a bitmap instead of
// reporting them; text and shadings are not drawn, and paths only in a tiling pattern's cell. The
// group of a soft mask is drawn whole but for its text: paths, images, shadings and pattern fills,
// each through the soft masks it is painted under; so is a page's drawing, and the cut-outs of a
// knockout group (what it paints at opacity 0).

#include <memory>
#include <vector>

#include "pdf/interpreter/KXPDFConentParser.h"
#include "pdf/state/ClipPathChain.h"
#include "platform/BitmapContext.h"

class KXPDFFunction;
class KXPDFSoftMask;

class KXPDFConentDrawer : public KXPDFConentParser, public KXPDFConentParserDelegate {
public:
    KXPDFConentDrawer();
    // An interpreter of the stream with a transparent bitmap of the box's size (one pixel a unit,
    // or `pixelsPerUnit`).
    KXPDFConentDrawer(kx::PDFObject contentDict, kx::PDFContentStream contentStream, const kx::Rect& mediaBox,
                      double pixelsPerUnit = 1.0);

    // The bitmap's current contents; null without a bitmap.
    kx::ImageRef CGImage() const;
    // The images of a content stream (with the stream's own /Resources) drawn into a bitmap of the box's size at `pixelsPerUnit`; null for what is not a stream or
    // when no bitmap can be made. Tiling patterns render their cells with it.
    static kx::ImageRef drawContentStream(const kx::PDFObject& stream, const kx::Rect& box, double pixelsPerUnit);
    // The same with the painted paths too: a tiling pattern's cell. A hatched or dotted fill is a
    // cell of nothing but stroked lines or filled dots; drawn with its images alone, such a cell is
    // wholly clear and the fill is lost from every page that uses it.
    static kx::ImageRef drawPatternCell(const kx::PDFObject& stream, const kx::Rect& box, double pixelsPerUnit);
    kx::BitmapContext* bitmapContext() const { return bitmapContext_.get(); }

    // A soft mask's group: a transparency group form, drawn for its luminosity on the backdrop (its
    // colour components: 1 gray, 3 RGB, 4 CMYK; black when none) or for its alpha, each through the
    // transfer function when there is one.
    struct SoftMaskGroup {
        kx::PDFObject form;
        bool luminosity = true;
        std::vector<double> backdrop;
        std::shared_ptr<const KXPDFFunction> transfer;
        // Drawn for a knockout group's cut-outs instead: the mask hides where the content paints
        // at opacity 0 and shows all elsewhere (beyond the drawing too).
        bool cutOuts = false;
    };
    // The most pixels a mask is drawn with; a larger area is drawn at a lower resolution.
    static constexpr double kMaxSoftMaskPixels = 8.0 * 1024 * 1024;
    // The mask the group gives where it is set under `ctm`: the group drawn under its matrix and the
    // CTM, within its box, over `pageArea` (page space) at `pixelsPerPoint`. Null when the group is
    // no form or nothing can be drawn; one drawn over no area gives every point what lies beyond
    // the group.
    static std::shared_ptr<const KXPDFSoftMask> drawSoftMask(const SoftMaskGroup& group, const kx::AffineTransform& ctm,
                                                             const kx::Rect& pageArea, double pixelsPerPoint);
    // What of `pageArea` the group set under `ctm` can show in (its box on the page), which
    // drawSoftMask draws; null for a group that is no form.
    static kx::Rect softMaskExtent(const SoftMaskGroup& group, const kx::AffineTransform& ctm, const kx::Rect& pageArea);
    // What the mask gives beyond the drawing of its group.
    static double softMaskOutside(const SoftMaskGroup& group);

    // A drawer of what a page paints, handed the reports of the page's own interpreter: its
    // bitmap covers `pageArea` (page space) at `pixelsPerPoint`, its first row at the area's top,
    // and it draws paths, images, shadings and pattern fills as a soft mask's group is drawn (text
    // is not drawn). Null when no bitmap can be made.
    static std::unique_ptr<KXPDFConentDrawer> drawingOfPage(const kx::Rect& pageArea, double pixelsPerPoint);

    bool wantsTransparentPaint() const override { return drawn_ == Drawn::CutOuts; }
    // A pattern's cell draws the soft masks it paints under at its own resolution (a browser lays
    // a photo's shade as a gradient under a luminosity mask in a cell).
    double softMaskResolution() const override { return cellPixelsPerUnit_; }
    void didScanText(KXPDFConentParser&, const std::u16string&, kx::Size) override {}
    // When paths are drawn: fills and strokes the path (reported after the CTM, in the bitmap's
    // user space) under the state's clip, in its colours and alphas, filled by its rule and stroked
    // with its width, caps, joins, miter limit and dashes.
    void didScanPath(KXPDFConentParser& parser, const kx::Path& path, bool stroke, bool fill) override;
    // In a pattern's cell and a soft mask's group: the fill pattern fills the path under the
    // state's clip (and, in a cell too, its soft masks).
    void didScanPatternPath(KXPDFConentParser& parser, const kx::Path& path, bool stroke, bool fill) override;
    // In a pattern's cell and a soft mask's group: the shading fills the state's clip.
    void didScanPaintShading(KXPDFConentParser& parser, const std::shared_ptr<KXPDFShading>& shading) override;
    // Draws the image under the state's clip: upright in the box of its size around the centre of
    // where the CTM puts it, or in a pattern's cell or a soft mask's group where the CTM puts it.
    void didScanXObjectImage(KXPDFConentParser& parser, const std::shared_ptr<KXPDFXObject>& image) override;

private:
    enum class Drawn { Images, PatternCell, SoftMaskGroup, CutOuts };
    static kx::ImageRef draw(const kx::PDFObject& stream, const kx::Rect& box, double pixelsPerUnit, Drawn drawn);
    // Clips the bitmap to the state's clip paths and, in a drawing of a group or a page, to its soft
    // masks. The clip is kept while the paints after it are made under the same clip and masks: a
    // cell of many paths under one clip clips once, and so do many paths under one mask (a mask
    // laid over the bitmap costs as much as the bitmap).
    void holdClip(const KXPDFRenderState& state);
    // The alpha a paint of `alpha` is drawn with: itself, or in a drawing of cut-outs full where it
    // is 0 and nothing (a negative number: not drawn) elsewhere.
    double drawnAlpha(double alpha) const;

    std::unique_ptr<kx::BitmapContext> bitmapContext_;
    Drawn drawn_ = Drawn::Images;
    double cellPixelsPerUnit_ = 0;  // of a pattern's cell
    kx::ClipPathChain heldClip_;
    std::vector<std::shared_ptr<const KXPDFSoftMask>> heldMasks_;
    bool holdsClip_ = false;
};
