#pragma once
// A Type 3 font: glyphs are content streams (/CharProcs). Its codes decode as every simple font's
// do; without an /Encoding through the standard encoding (as ASCII). Its /Widths are in the glyph
// space of its /FontMatrix, which with its glyph procedures sets how its glyphs stand: a matrix
// that mirrors glyphs drawn y-up draws them upside down (upright under a text matrix that mirrors
// them too), and one that mirrors glyphs drawn y-down draws them upright.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fonts/KXPDFSimple8BitFont.h"

class KXPDFType3Font : public KXPDFSimple8BitFont {
public:
    std::unique_ptr<KXPDFFont> clone() const override { return std::make_unique<KXPDFType3Font>(*this); }
    int getNextChar(const unsigned char* s, int len, std::uint32_t* code, std::uint32_t* u, int uSize, int* uLen,
                    float* dx, float* dy, float* ox, float* oy) const override;
    bool initWithDictionary(const kx::PDFObject& dict, const std::string& objectKey) override;
    // The /FontMatrix without its translation, scaled so that its first axis is one unit long; where
    // it mirrors glyphs whose procedures draw them y-down, with that mirror undone.
    kx::AffineTransform glyphOrientation() const override { return glyphOrientation_; }
    // Where both the height of the glyphs and their advances in text space say that the glyphs
    // stand far off an em of one text space unit (a height under half of it and a median advance
    // under a quarter, or a height over twice it and a median advance over one), the em their
    // advances give (setGlyphSize); 1 otherwise. The glyphs' height is that of the boxes their
    // procedures declare (d1), else that of the /FontBBox.
    double glyphSize() const override { return glyphSize_; }
    // The width of code 32 where it has one, as for every simple font; else the width the simple
    // font rule takes from an em of one text space unit, taken from an em of glyphSize().
    double widthOfSpace() const override;

    // An image a glyph procedure paints: an image XObject of the font's /Resources drawn with Do,
    // under its resource name, with the matrix that sets the image's unit square in text space for
    // a font size of 1 (the procedure's cm, then the /FontMatrix).
    struct GlyphImage {
        kx::PDFObject stream;
        std::string name;
        kx::AffineTransform placement;
    };
    // The images the glyph procedure of a code paints, in its order; none for a glyph that paints
    // none (or whose procedure is past the first few kilobytes of it). Read once a code.
    std::shared_ptr<const std::vector<GlyphImage>> imagesOfCode(std::uint32_t code) const;

protected:
    bool defaultsToWinAnsi() const override { return false; }
    double widthScale(const kx::PDFObject& dict) const override;

private:
    kx::AffineTransform glyphOrientation_ = kx::AffineTransform::identity();
    double glyphSize_ = 1.0;
    // The /FontMatrix, glyph space to text space.
    kx::AffineTransform fontMatrix_{0.001, 0, 0, 0.001, 0, 0};
    // The font's /Resources, where its glyph procedures find their images.
    kx::PDFObject resources_;
    // imagesOfCode's answers, by code.
    mutable std::map<std::uint32_t, std::shared_ptr<const std::vector<GlyphImage>>> images_;

    // `rise`: the length of a glyph-space unit along the text's y axis, which heights are taken by.
    void setGlyphSize(const kx::PDFObject& dict, double rise);
    // The height of the boxes the glyph procedures declare with d1, in glyph space; 0 when none
    // declares one.
    double glyphBoxHeight() const;
    // The lowest and highest edge, in glyph space, of the boxes the glyph procedures declare with
    // d1; false when none declares one.
    bool glyphBoxEdges(double& low, double& high) const;
};
