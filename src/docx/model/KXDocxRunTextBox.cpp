// Text box runs: their frame and runs, the rotation most boxes of a page share, and the VML text
// box they write.

#include "docx/model/KXDocxRunTextBox.h"

#include <algorithm>
#include <array>

#include "docx/model/KXDocxPictRun_p.h"
#include "docx/model/KXDocxUtilities.h"
#include "docx/model/KXDocxVMLShapeTypes.h"
#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/Format.h"
#include "platform/Numeric.h"

namespace {

// Namespace prefixes for the elements written below: W for the paragraphs and the text box
// content, V for the shape, fill, stroke and textbox, W10 only for the wrap element.
constexpr std::string_view W = KXOpenXMLNameSpace::nameSpace_w();
constexpr std::string_view V = KXOpenXMLNameSpace::nameSpace_v();
constexpr std::string_view O = KXOpenXMLNameSpace::nameSpace_o();
constexpr std::string_view W10 = KXOpenXMLNameSpace::nameSpace_w10();

// Whole points with the unit that VML style values take: "%0.0f" rounds, so 12.6 becomes "13pt".
std::string points(double v) { return kx::format("%0.0fpt", kx::finiteOr(v)); }

}  // namespace

// The member-wise copy shares paragraphs, sections and section runs through their shared pointers.
// Its info is then reset to a default record and given the original's through placeAs.
std::shared_ptr<KXDocxRun> KXDocxRunTextBox::copy() const {
    auto copied = std::shared_ptr<KXDocxRunTextBox>(new KXDocxRunTextBox(*this));
    copied->pictInfo_ = KXDocxTextBoxInfo{};
    copied->pictInfo_.placeAs(pictInfo_);
    return copied;
}

kx::Rect KXDocxRunTextBox::displayRect() const { return pictInfo_.placedFrame(); }

KXDocxRunTextArray KXDocxRunTextBox::allRunTextArray() const {
    // With sections, the runs handed over with them stand for the box, and the paragraphs' runs
    // are not read.
    if (!allPageSectionArray_.empty()) return sectionRuns_;
    KXDocxRunTextArray runs;
    // Runs are concatenated in paragraph order.
    for (const auto& paragraph : paragraphArray_) {
        KXDocxRunTextArray more = paragraph->allRunTextArray();
        runs.insert(runs.end(), more.begin(), more.end());
    }
    return runs;
}

int KXDocxRunTextBox::RotationOfRunTextBoxArray(const std::vector<std::shared_ptr<KXDocxRunTextBox>>& boxes) {
    // Groups in the order other, 90, 180, 270.
    std::array<size_t, 4> count{};
    // The bins are open intervals: a rotation of exactly 95 or 85 counts as other.
    for (const auto& box : boxes) {
        const double r = box->pictInfo().rotation;
        if (r > 85 && r < 95)
            ++count[1];
        else if (r > 175 && r < 185)
            ++count[2];
        else if (r > 265 && r < 275)
            ++count[3];
        else
            ++count[0];
    }
    // The strict comparison keeps the earliest bin on a tie. For example, counts {2, 2, 0, 0} give
    // 0, not 90.
    size_t best = 0;
    for (size_t i = 1; i < count.size(); ++i)
        if (count[i] > count[best]) best = i;
    static constexpr std::array<int, 4> kRotation{0, 90, 180, 270};
    // count[best] is 0 only when there are no boxes, since every box lands in some bin.
    return count[best] == 0 ? 0 : kRotation[best];
}

void KXDocxRunTextBox::writeWithXMLWriter(XMLFileWriter& writer) {
    // writePictRun wraps the content in the run's properties. The lambda writes the shape type
    // ahead of the shape that uses it, within the same pict.
    kx::detail::writePictRun(writer, rProperty(), [&] {
        KXDocxVMLShapeTypes::sharedInstance().writeShapeTypeApartIfNeed(writer, KXDocxVMLShapeTypes::Kind::TextBox);
        _writeTextBox(writer);
    });
}

void kx::detail::writeVMLFillAndStroke(XMLFileWriter& writer, const KXDocxTextBoxInfo& info) {
    // VML booleans are "t" and "f". Colours and weight are written only when fill or stroke is on,
    // and an absent colour string writes an empty attribute.
    writer.writeAttribute("filled", info.filled ? "t" : "f");
    if (info.filled) writer.writeAttribute("fillcolor", info.fillcolorString().value_or(""));
    writer.writeAttribute("stroked", info.stroked ? "t" : "f");
    if (info.stroked) {
        writer.writeAttribute("strokeweight", kx::format("%0.0fpt", kx::finiteOr(info.strokeweight)));
        writer.writeAttribute("strokecolor", info.strokecolorString().value_or(""));
    }
}

void kx::detail::writeVMLFillOpacity(XMLFileWriter& writer, const KXDocxTextBoxInfo& info) {
    // Only a filled box with a colour gets a fill element.
    if (!info.filled || !info.fillcolor) return;
    const double alpha = info.fillcolor->alpha;
    // The negated test also skips a NaN alpha. An opaque fill writes nothing.
    if (!(alpha < 1.0)) return;
    writer.writeStartElementWithNamespace(V, "fill");
    writer.writeAttribute("opacity", kx::detail::VMLOpacity(alpha));
    writer.writeEndElement();
}

void KXDocxRunTextBox::_writeTextBox(XMLFileWriter& writer) {
    const KXDocxTextBoxInfo& i = pictInfo_;
    const double r = i.rotation;
    // The shape element stays open until the end of this method.
    KXDocxVMLShapeTypes::sharedInstance().writeStartShape(writer, KXDocxVMLShapeTypes::Kind::TextBox, "TextBox 1");

    // A turned box is placed by the corner where its text starts.
    const kx::Rect placed = i.placedFrame();
    // The margins are offsets from the page, matching the page-relative positions set further on.
    const double left = placed.origin.x, top = placed.origin.y;
    std::string style = "position:absolute;left:0;text-align:left;";
    style += "margin-left:" + points(left) + ";margin-top:" + points(top) + ";";
    style += "width:" + points(i.displayWidth) + ";height:" + points(i.displayHeight) + ";";
    style += kx::format("z-index:%lld;", static_cast<long long>(pictZIndex()));
    // Only an exact 180 turns the shape itself, so a box at 179 is written unturned. 90 and 270
    // are given by the textbox's layout flow instead.
    if (r == 180) style += "rotation:180;mso-wrap-edited:f;";
    style += "mso-wrap-style:square;";
    style += "mso-wrap-distance-left:" + points(i.textBoxMargin.left) + ";";
    style += "mso-wrap-distance-top:" + points(i.textBoxMargin.top) + ";";
    style += "mso-wrap-distance-right:" + points(i.textBoxMargin.right) + ";";
    style += "mso-wrap-distance-bottom:" + points(i.textBoxMargin.bottom) + ";";
    style += "mso-position-horizontal:absolute;mso-position-horizontal-relative:page;";
    style += "mso-position-vertical:absolute;mso-position-vertical-relative:page;";
    // The last declaration carries no trailing semicolon.
    style += "v-text-anchor:top";
    writer.writeAttribute("style", style);

    kx::detail::writeVMLFillAndStroke(writer, i);
    // A dashed outline: its style, and its phase when it starts part way into a dash.
    if (i.stroked && !i.strokeDashPattern.empty())
        if (std::optional<std::string_view> dash = KXDocxDashStyleForDashArray(i.strokeDashPattern, i.strokeweight)) {
            writer.writeStartElementWithNamespace(V, "stroke");
            writer.writeAttribute("dashstyle", KXDocxVMLDashStyle(*dash));
            if (i.strokeDashPhase > 0) writer.writeAttribute("dashPhase", i.strokeDashPhaseString());
            writer.writeEndElement();
        }

    writer.writeStartElementWithNamespace(V, "textbox");
    // Vertical flow alone turns the text a quarter clockwise, reading down; an alternative flow
    // of "right-to-left" is no flow a reader knows, and one that takes it shows the text unturned.
    if (r == 90)
        writer.writeAttribute("style", "layout-flow:vertical");
    else if (r == 180)
        writer.writeAttribute("style", "layout-flow:horizontal;mso-layout-flow-alt:left-to-right");
    else if (r == 270)
        writer.writeAttribute("style", "layout-flow:vertical;mso-layout-flow-alt:bottom-to-top");
    else
        writer.writeAttribute("style", "mso-fit-shape-to-text:t");
    // A zero inset lets the text start at the box's edge, so the frame alone places it.
    writer.writeAttribute("inset", "0pt,0pt,0pt,0pt");
    writer.writeStartElementWithNamespace(W, "txbxContent");
    _writeParagraphs(writer);
    // The first closes txbxContent, the second closes textbox.
    writer.writeEndElement();
    writer.writeEndElement();

    // Anchors the wrap to the page, as the shape's position is.
    writer.writeStartElementWithNamespace(W10, "wrap");
    writer.writeAttribute("anchorx", "page");
    writer.writeAttribute("anchory", "page");
    writer.writeEndElement();
    writer.writeEndElement();  // shape
}

void KXDocxRunTextBox::_writeParagraphs(XMLFileWriter& writer) {
    // Sections take precedence over paragraphs, as in allRunTextArray.
    if (!allPageSectionArray_.empty()) {
        for (const auto& section : allPageSectionArray_) section->writeWithXMLWriter(writer);
        return;
    }
    if (!paragraphArray_.empty()) {
        for (const auto& paragraph : paragraphArray_) {
            // Each paragraph is converted before it writes itself, so the runs it writes are the
            // converted ones.
            paragraph->convertToWriteRunArrayFloatRunPict();
            paragraph->writeWithXMLWriter(writer);
        }
        return;
    }
    // A box's content is never empty: one paragraph whose mark is 6 points.
    writer.writeStartElementWithNamespace(W, "p");
    writer.writeStartElementWithNamespace(W, "pPr");
    writer.writeStartElementWithNamespace(W, "rPr");
    writer.writeStartElementWithNamespace(W, "sz");
    // w:sz counts half points: 12 gives the mark's 6 points, and szCs gives the same size to
    // complex-script text.
    writer.writeAttributeWithNamespace(W, "val", "12");
    writer.writeEndElement();
    writer.writeStartElementWithNamespace(W, "szCs");
    writer.writeAttributeWithNamespace(W, "val", "12");
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
}
