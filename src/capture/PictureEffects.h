#pragma once
// How the picture of something painted shows on the page beyond its own pixels: through the soft
// masks in force where it is painted, and blended with what lies under it. A picture in a package
// is laid over what is under it as it is; these effects are drawn into its pixels instead:
//   - each mask's coverage at a pixel's place multiplies the pixel's alpha (where a mask hides all,
//     nothing of the picture is left);
//   - an opacity below 1 multiplies every pixel's alpha (for a picture whose package part has no
//     opacity of its own that readers show);
//   - Hue, Saturation, Color and Luminosity mix the picture with what the page has painted under
//     it (the backdrop, when the capture has drawn it): the picture shows the blend where the page
//     has painted something and itself as it is where the page has painted nothing, as the page
//     does;
//   - the other modes, and those four without a backdrop, become a plain picture that shows over paper as the blend
//     does: Screen and Lighten lighten what is under them (white at the colour's strength), Multiply
//     and Darken darken it (their colour where it is darker than white), and the other modes
//     likewise, as each blends over white and over black: exactly so over a white page, and for
//     gray over any backdrop where the mode is Screen or Multiply.

#include <memory>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Image.h"

class KXPDFSoftMask;

namespace kx {

// What a page has painted under a picture: an RGBA8 drawing (straight alpha; clear where nothing
// is painted) and the transform from page space to its pixels, (0, 0) the top-left corner of its
// first row.
struct Backdrop {
    kx::ImageRef drawing;
    kx::AffineTransform pageToPixels;
};

// Whether a blend mode (as KXPDFRenderState::paintedBlendMode numbers it) is mixed with the
// backdrop: Hue, Saturation, Color and Luminosity, which keep a part of what lies under them whole
// and show nothing of it over white paper.
inline bool mixesWithBackdrop(int blendMode) { return blendMode >= 12 && blendMode <= 15; }

struct PictureEffects {
    std::vector<std::shared_ptr<const KXPDFSoftMask>> masks;
    // As KXPDFRenderState::paintedBlendMode numbers it; 0 is Normal.
    int blendMode = 0;
    double opacity = 1;
    // What the blend mixes with (mixesWithBackdrop); null when it is not known.
    std::shared_ptr<const Backdrop> backdrop;

    bool any() const { return !masks.empty() || blendMode != 0 || opacity < 1; }
};

// The picture (its part `picture.image` at its place in a picture of picture.width x height pixels)
// standing over `displayRect` with the effects drawn in; `pageTransform` takes page space, where
// the masks are, to display space. The picture as it is without effects; null where it shows
// nothing at all.
PlacedImage withPictureEffects(const PlacedImage& picture, const kx::Rect& displayRect, const PictureEffects& effects,
                               const kx::AffineTransform& pageTransform);

// Whether letters of colour `text` (red, green, blue, 0 to 1 each) that the page painted before a
// paint in `blendMode` show under it much as they are, whatever it paints: the blend keeps their
// lightness over every colour (Hue, Saturation and Color keep it for every letter; Multiply and
// Darken keep black, Screen and Lighten white, Overlay and the dodges and burns both; Normal,
// Luminosity and Difference none). A document cannot blend its text with a picture laid over it:
// such letters stand in front of the picture, which would otherwise hide them.
bool keepsLetters(int blendMode, const double text[3]);

// The colour and alpha (0 to 1 each, straight) that, laid over any backdrop b, show as the source
// colour `source` painted in `blendMode` does over white and, where it can, over black.
void blendedAsPlainPaint(int blendMode, const double source[3], double colour[3], double& alpha);

}  // namespace kx
