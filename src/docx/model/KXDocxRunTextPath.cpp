// Text path runs: their frame, and the turned text box or VML text path they write.

#include "docx/model/KXDocxRunTextPath.h"

#include <cmath>
#include <numbers>

#include "docx/model/KXDocxPictRun_p.h"
#include "docx/model/KXDocxRunText.h"
#include "docx/model/KXDocxUtilities.h"
#include "docx/model/KXDocxVMLShapeTypes.h"
#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/Format.h"
#include "platform/Numeric.h"

namespace {

constexpr std::string_view W = KXOpenXMLNameSpace::nameSpace_w();
constexpr std::string_view V = KXOpenXMLNameSpace::nameSpace_v();
constexpr std::string_view O = KXOpenXMLNameSpace::nameSpace_o();
constexpr std::string_view W10 = KXOpenXMLNameSpace::nameSpace_w10();
constexpr std::string_view kXMLNamespace = "http://www.w3.org/XML/1998/namespace";

// The room a turned box keeps past its text: along its line, half as long again and 10 points (a
// word processor sets the line in a stand-in face that may be wider than the page's, and a line
// longer than its box wraps out of it), and across it, 10 points past the line's height (the
// glyphs' feet stay inside the box whatever the reader's line leaves below them). The room is
// empty: the box is neither filled nor stroked.
constexpr double kLengthRoom = 1.5;
constexpr double kRoom = 10;

}  // namespace

std::shared_ptr<KXDocxRun> KXDocxRunTextPath::copy() const {
    auto copied = std::shared_ptr<KXDocxRunTextPath>(new KXDocxRunTextPath(*this));
    copied->pictInfo_ = KXDocxTextPathInfo{};
    copied->pictInfo_.placeAs(pictInfo_);
    return copied;
}

kx::Rect KXDocxRunTextPath::displayRect() const { return pictInfo_.displayFrame(); }

void KXDocxRunTextPath::writeWithXMLWriter(XMLFileWriter& writer) {
    kx::detail::writePictRun(writer, rProperty(), [&] {
        if (isWrittenAsTurnedBox())
            _writeTurnedTextBox(writer);
        else
            _writeTextPath(writer);
    });
}

bool KXDocxRunTextPath::isWrittenAsTurnedBox() const {
    const KXDocxTextPathInfo& i = pictInfo_;
    const bool translucent = i.filled && i.fillcolor && i.fillcolor->alpha < 1.0;
    return !i.flipX && !i.flipY && !translucent;
}

void KXDocxRunTextPath::_writeTurnedTextBox(XMLFileWriter& writer) {
    const KXDocxTextPathInfo& i = pictInfo_;
    // The text's own frame turns about its middle; its turned top-left corner is where the text
    // starts. The box starts there too and runs on along the line and across it with room to spare.
    const double degrees = kx::finiteOr(i.rotation);
    const double r = degrees * std::numbers::pi / 180.0;
    const kx::Point along{std::cos(r), std::sin(r)}, across{-along.y, along.x};
    const double length = std::fabs(kx::finiteOr(i.displayWidth)), height = std::fabs(kx::finiteOr(i.displayHeight));
    const kx::Point middle{kx::finiteOr(i.displayX) + length / 2, kx::finiteOr(i.displayY) + height / 2};
    const kx::Point start{middle.x - along.x * length / 2 - across.x * height / 2,
                          middle.y - along.y * length / 2 - across.y * height / 2};
    const double width = length * kLengthRoom + kRoom, depth = height + kRoom;
    const kx::Point centre{start.x + along.x * width / 2 + across.x * depth / 2,
                           start.y + along.y * width / 2 + across.y * depth / 2};

    // A group turned by the text's angle, holding an upright text box as large as itself: readers
    // turn a group's content with it (a text box turned by itself keeps its text level in some of
    // them), and its text is set at its own size in the reader's face, where text along a path is
    // stretched over the path's box in a face of the reader's choosing.
    const std::string type =
        KXDocxVMLShapeTypes::sharedInstance().writeShapeTypeIfNeed(writer, KXDocxVMLShapeTypes::Kind::TextBox);
    writer.writeStartElementWithNamespace(V, "group");
    std::string style = "position:absolute;left:0;text-align:left;";
    style += kx::format("margin-left:%0.2fpt;margin-top:%0.2fpt;", centre.x - width / 2, centre.y - depth / 2);
    style += kx::format("width:%0.2fpt;height:%0.2fpt;", width, depth);
    style += "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;";
    if (degrees != 0) style += kx::format("rotation:%0.0f;", degrees);
    style += kx::format("z-index:%lld", static_cast<long long>(pictZIndex()));
    writer.writeAttribute("style", style);
    // The group's own units: hundredths of a point.
    const std::string units = kx::format("%0.0f,%0.0f", width * 100, depth * 100);
    writer.writeAttribute("coordorigin", "0,0");
    writer.writeAttribute("coordsize", units);

    KXDocxVMLShapeTypes::sharedInstance().writeStartShape(writer, KXDocxVMLShapeTypes::Kind::TextBox, "TextBox 1");
    writer.writeAttribute("style", kx::format("position:absolute;left:0;top:0;width:%0.0f;height:%0.0f;", width * 100,
                                              depth * 100) +
                                       "mso-wrap-style:none;v-text-anchor:top");
    writer.writeAttribute("filled", "f");
    writer.writeAttribute("stroked", "f");
    writer.writeStartElementWithNamespace(V, "textbox");
    writer.writeAttribute("inset", "0pt,0pt,0pt,0pt");
    writer.writeStartElementWithNamespace(W, "txbxContent");
    writer.writeStartElementWithNamespace(W, "p");
    // One line as high as the text's, from the box's top, in the face a reader knows for the
    // text's font and in the colour the text is filled with.
    KXDocx_RPr run = *KXDocxRunText::optimizedStyle(i.rProperty, true).record;
    if (i.filled && i.fillcolor) run.color = i.fillColorKX();
    KXDocx_PPr line = KXDocxUtilities::defaultPProperty();
    line.spacing.before = line.spacing.after = 0;
    line.spacing.line = static_cast<float>(height);
    line.spacing.lineRule = "exact";
    line.ind.firstLine = line.ind.left = line.ind.right = 0;
    line.jc = 0;
    KXDocxUtilities::WritePProperty(line, run, KXDocx_SectPr{}, KXDocx_Tabs{}, writer);
    writer.writeStartElementWithNamespace(W, "r");
    KXDocxUtilities::WriteRProperty(run, writer);
    writer.writeStartElementWithNamespace(W, "t");
    writer.writeAttributeWithNamespace(kXMLNamespace, "space", "preserve");
    writer.writeCharacters(std::u16string_view(runText_));
    writer.writeEndElement();  // t
    writer.writeEndElement();  // r
    writer.writeEndElement();  // p
    writer.writeEndElement();  // txbxContent
    writer.writeEndElement();  // textbox
    writer.writeEndElement();  // shape

    writer.writeStartElementWithNamespace(W10, "wrap");
    writer.writeAttribute("anchorx", "page");
    writer.writeAttribute("anchory", "page");
    writer.writeEndElement();
    writer.writeEndElement();  // group
}

void KXDocxRunTextPath::_writeTextPath(XMLFileWriter& writer) {
    const KXDocxTextPathInfo& i = pictInfo_;
    KXDocxVMLShapeTypes::sharedInstance().writeStartShape(writer, KXDocxVMLShapeTypes::Kind::TextPath, "TextPath 1");

    // A mirrored geometry may come with a negative height: the box is as large either way.
    std::string style = "position:absolute;left:0;text-align:left;";
    style += kx::format("margin-left:%0.2fpt;margin-top:%0.2fpt;", kx::finiteOr(i.displayX), kx::finiteOr(i.displayY));
    style += kx::format("width:%0.2fpt;height:%0.2fpt;", std::fabs(kx::finiteOr(i.displayWidth)),
                        std::fabs(kx::finiteOr(i.displayHeight)));
    style += "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;";
    if (kx::finiteOr(i.rotation) != 0) style += kx::format("rotation:%0.0f;", kx::finiteOr(i.rotation));
    if (i.flipX && i.flipY)
        style += "flip:x y;";
    else if (i.flipX)
        style += "flip:x;";
    else if (i.flipY)
        style += "flip:y;";
    style += kx::format("z-index:%lld", static_cast<long long>(pictZIndex()));
    writer.writeAttribute("style", style);

    kx::detail::writeVMLFillAndStroke(writer, i);
    // Text drawn translucent (a watermark over the page) stays so.
    kx::detail::writeVMLFillOpacity(writer, i);

    // The text path's own switches (its path's "textpathok", its "on") come from the shape type.
    writer.writeStartElementWithNamespace(O, "extrusion");
    writer.writeAttributeWithNamespace(V, "ext", "view");
    writer.writeAttribute("autorotationcenter", "t");
    writer.writeEndElement();
    writer.writeStartElementWithNamespace(V, "textpath");
    writer.writeAttribute("style", KXDocxUtilities::TextPathStyleForRProperty(i.rProperty));
    writer.writeAttribute("string", std::u16string_view(runText_));
    writer.writeEndElement();

    writer.writeStartElementWithNamespace(W10, "wrap");
    writer.writeAttribute("anchorx", "page");
    writer.writeAttribute("anchory", "page");
    writer.writeEndElement();
    writer.writeEndElement();  // shape
}
