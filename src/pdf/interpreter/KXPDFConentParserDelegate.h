#pragma once
// The six reports of the content interpreter. Every operation is optional (empty by default). The
// first argument is the interpreter that sends the report: for content of a form or an annotation
// appearance, the nested interpreter, whose state stack and page index are those of the page's.
// Receivers read font, colours, matrices and clip from the top of the state stack while a report is
// being handled.

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/color/KXPDFColor.h"
#include "platform/Geometry.h"
#include "platform/Path.h"

class KXPDFConentParser;
class KXPDFShading;
class KXPDFXObject;

class KXPDFConentParserDelegate {
public:
    virtual ~KXPDFConentParserDelegate() = default;

    // An annotation's text box.
    virtual void didScanTextBox(KXPDFConentParser& /*parser*/, const kx::Rect& /*rect*/, const std::u16string& /*text*/,
                                const std::string& /*fontName*/, const KXPDFColor& /*fontColor*/, double /*fontSize*/,
                                std::int64_t /*alignment*/, bool /*borderStroke*/, bool /*borderFill*/) {}
    // One shown character code: its text and its displacement; the position is the text matrix of
    // the top state, which advances only after the report.
    virtual void didScanText(KXPDFConentParser& /*parser*/, const std::u16string& /*text*/, kx::Size /*textOffset*/) {}
    // A painted path in page space (after the CTM, before the page's rotation).
    virtual void didScanPath(KXPDFConentParser& /*parser*/, const kx::Path& /*path*/, bool /*stroke*/, bool /*fill*/) {}
    // A painted path whose stroke or fill uses a pattern; the flags say which.
    virtual void didScanPatternPath(KXPDFConentParser& /*parser*/, const kx::Path& /*path*/, bool /*stroke*/, bool /*fill*/) {}
    // A sh operator; nullptr when its name is not in the resources.
    virtual void didScanPaintShading(KXPDFConentParser& /*parser*/, const std::shared_ptr<KXPDFShading>& /*shading*/) {}
    // An image XObject, inline image or image appearance stream.
    virtual void didScanXObjectImage(KXPDFConentParser& /*parser*/, const std::shared_ptr<KXPDFXObject>& /*image*/) {}
    // Whether the receiver uses the pixels of the images it is told about. One that does not (a
    // text-only output) spares the interpreter decoding them; it still gets the reports.
    virtual bool usesImagePixels() const { return true; }
    // Whether the receiver keeps something of a path painted so (draws it, makes a shape of it, or
    // a cell's fill of its box). A path cut short by a bound leaves nothing out of the page of one
    // that does not (a text-only output): the cut is not noted there.
    virtual bool keepsPaths(bool /*stroke*/, bool /*fill*/) const { return true; }
    // The pixels a point the soft masks of graphics states are drawn at for the receiver, which
    // finds them in the state (KXPDFRenderState::softMasks) when it is told of what is painted under
    // them; 0 (the default) for a receiver that does not look at them, for which they are not
    // drawn. A mask's group is never reported: it is no content of the page.
    virtual double softMaskResolution() const { return 0; }
    // Whether the receiver is told of paths painted at (nearly) no opacity, which paint nothing; one
    // that draws a knockout group's cut-outs is.
    virtual bool wantsTransparentPaint() const { return false; }
    // Whether the receiver draws the glyphs that have no text (a font that maps a code to no
    // character and whose embedded program names the glyph by nothing but its number), and those
    // read as a blank that draw ink all the same: such glyphs of a run of text are then reported as
    // one painted path of their outlines, in the text's paint, and a blank so drawn is not reported
    // as text. To a receiver that does not, they are reported as before: nothing, or the blank.
    virtual bool drawsGlyphsWithoutText() const { return false; }
};
