// A path run written into the document body: a w:r holding a VML picture, made of a shape type
// that carries the path and a shape placed absolutely on the page (or, up and down, against the
// paragraph it is anchored to) with its fill, stroke, opacity and dash.
//
// VML lengths: the path and the coordinate space are in twentieths of a point, with the page's
// origin, so that a path point (x, y) in points is written as (20x, 20y); the coordinate origin
// and size are the shape's box, the run's frame, so that every point of the path stands where the
// page draws it. Opacities are VML fixed-point fractions (kx::detail::VMLOpacity).

#include <algorithm>
#include <cmath>

#include "docx/model/KXDocxParagraph.h"
#include "docx/model/KXDocxRunPath.h"
#include "docx/model/KXDocxPictRun_p.h"
#include "docx/model/KXDocxUtilities.h"
#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/Format.h"
#include "platform/Numeric.h"
#include "platform/Unicode.h"

namespace {

constexpr std::string_view V = KXOpenXMLNameSpace::nameSpace_v();
constexpr std::string_view W10 = KXOpenXMLNameSpace::nameSpace_w10();

// A length in points as twentieths of a point, whole.
std::string twips(double points) { return kx::format("%0.0f", kx::finiteOr(points) * 20.0); }

kx::Point lerp(kx::Point a, kx::Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

std::string KXDocxRunPath::VMLPathString(const kx::Path& path, bool closeSubpaths) {
    std::string text;
    std::optional<kx::Point> pendingMove;
    kx::Point current{}, subpathStart{};
    // Whether the sub-path in progress has drawn a segment since it started or was last closed.
    bool open = false;
    auto point = [](kx::Point p) { return twips(p.x) + "," + twips(p.y); };
    auto flushMove = [&] {
        if (!pendingMove) return;
        text += "m" + point(*pendingMove);
        pendingMove.reset();
    };
    // A fill closes each sub-path it paints, closed or not: a reader fills nothing of an open one
    // (LibreOffice leaves a filled shape of open sub-paths empty, or shows one edge of it).
    auto closeForFill = [&] {
        if (closeSubpaths && open) text += "x";
        open = false;
    };
    for (const kx::PathElement& e : path.elements()) {
        if (e.type != kx::PathElementType::MoveToPoint && e.type != kx::PathElementType::CloseSubpath) open = true;
        switch (e.type) {
            case kx::PathElementType::MoveToPoint:
                closeForFill();
                pendingMove = e.points[0];
                current = subpathStart = e.points[0];
                break;
            case kx::PathElementType::AddLineToPoint:
                flushMove();
                text += "l" + point(e.points[0]);
                current = e.points[0];
                break;
            case kx::PathElementType::AddCurveToPoint:
                flushMove();
                text += "c" + point(e.points[0]) + "," + point(e.points[1]) + "," + point(e.points[2]);
                current = e.points[2];
                break;
            case kx::PathElementType::AddQuadCurveToPoint: {
                // VML's curve is cubic: the same curve with its control points raised.
                flushMove();
                const kx::Point q = e.points[0], end = e.points[1];
                text += "c" + point(lerp(current, q, 2.0 / 3.0)) + "," + point(lerp(end, q, 2.0 / 3.0)) + "," +
                        point(end);
                current = end;
                break;
            }
            case kx::PathElementType::CloseSubpath:
                text += "x";
                open = false;
                current = subpathStart;
                break;
        }
    }
    closeForFill();
    return text + "e";
}

void KXDocxRunPath::writeWithXMLWriter(XMLFileWriter& writer) {
    kx::detail::writePictRun(writer, rProperty(), [&] { _writePath2006(writer); });
}

void KXDocxRunPath::_writePath2006(XMLFileWriter& writer) {
    if (!pictInfo_) pictInfo_.emplace();
    KXDocxPathInfo& i = *pictInfo_;

    // A filled bar thinner than a point is written as a line down its middle, as thick as the bar.
    kx::Path path = runCGPath_;
    if (i.filled() && !i.stroked() && (i.displayWidth < 1.0 || i.displayHeight < 1.0)) {
        path = kx::Path();
        if (i.displayWidth < 1.0) {
            const double x = i.displayX + i.displayWidth / 2;
            path.moveTo({x, i.displayY});
            path.lineTo({x, i.displayY + i.displayHeight});
            i.setStrokeweight(i.displayWidth);
        } else {
            const double y = i.displayY + i.displayHeight / 2;
            path.moveTo({i.displayX, y});
            path.lineTo({i.displayX + i.displayWidth, y});
            i.setStrokeweight(i.displayHeight);
        }
        i.setStroked(true);
        i.setFilled(false);
        i.setStrokecolor(i.fillcolor());
    }

    // A stroked run's frame is at least as wide and as high as its stroke.
    if (i.stroked()) {
        i.displayWidth = std::max(i.displayWidth, i.strokeweight());
        i.displayHeight = std::max(i.displayHeight, i.strokeweight());
    }
    // The type's coordinate space is the run's frame in twentieths of a point, and the shape's box
    // that frame: path points are written, and drawn, where they are on the page.
    const std::string typeID = kx::format("Shape%llu", static_cast<unsigned long long>(pdfScanIndex()));
    const std::string coordOrigin = twips(i.displayX) + "," + twips(i.displayY);
    const std::string coordSize = twips(i.displayWidth) + "," + twips(i.displayHeight);
    // A fill closes every sub-path it paints. (The exporter parts a fill and a stroke of open
    // sub-paths into two runs, so that the stroke draws no closing segment the page leaves out.)
    const std::string pathText = VMLPathString(path, i.filled());
    writer.writeStartElementWithNamespace(V, "shapetype");
    writer.writeAttribute("id", typeID);
    writer.writeAttribute("coordorigin", coordOrigin);
    writer.writeAttribute("coordsize", coordSize);
    writer.writeAttribute("o:spt", "12");
    writer.writeAttribute("path", pathText);
    writer.writeStartElementWithNamespace(V, "stroke");
    writer.writeAttribute("joinstyle", "miter");
    writer.writeEndElement();
    writer.writeEndElement();

    writer.writeStartElementWithNamespace(V, "shape");
    writer.writeAttribute("id", "WS_" + typeID);
    writer.writeAttribute("type", typeID);
    // The shape repeats the path and coordinate space of its type: LibreOffice takes neither from
    // the type, and draws the type's preset (12, a star) or nothing at all in place of the path.
    writer.writeAttribute("coordorigin", coordOrigin);
    writer.writeAttribute("coordsize", coordSize);
    writer.writeAttribute("path", pathText);
    const double top = anchorParagraph_ ? i.displayY - anchorParagraph_->contentFrame().origin.y : i.displayY;
    writer.writeAttribute("style",
                          kx::format("position:%s;left:%0.0f;text-align:%s;margin-left:%0.2fpt;margin-top:%0.2fpt;"
                                     "width:%0.2fpt;height:%0.2fpt;mso-position-horizontal-relative:%s;"
                                     "mso-position-vertical-relative:%s;z-index:%lld",
                                     "absolute", 0.0, "left", kx::finiteOr(i.displayX), kx::finiteOr(top),
                                     kx::finiteOr(i.displayWidth), kx::finiteOr(i.displayHeight), "page",
                                     anchorParagraph_ ? "paragraph" : "page", static_cast<long long>(pictZIndex())));
    writer.writeAttribute("filled", i.filled() ? "t" : "f");
    if (i.filled()) writer.writeAttribute("fillcolor", i.fillcolorString().value_or("#000000"));
    writer.writeAttribute("stroked", i.stroked() ? "t" : "f");
    if (i.stroked()) {
        const float weight = std::max(static_cast<float>(kx::finiteOr(i.strokeweight())), 0.01f);
        writer.writeAttribute("strokeweight", kx::format("%0.2fpt", static_cast<double>(weight)));
        writer.writeAttribute("strokecolor", i.strokecolorString().value_or("#000000"));
    }

    // One fill element, with all it says, and one stroke element likewise: of two, a reader takes
    // the one it chooses (LibreOffice the first, a solid fill without its opacity).
    writer.writeStartElementWithNamespace(V, "fill");
    if (i.filled()) {
        writer.writeAttribute("type", "solid");
        if (i.fillAlpha() < 1.0f) writer.writeAttribute("opacity", kx::detail::VMLOpacity(i.fillAlpha()));
    } else {
        writer.writeAttribute("opacity", "0");
    }
    writer.writeEndElement();
    if (i.stroked()) {
        const std::optional<std::string_view> dash = KXDocxDashStyleForDashArray(i.strokeDashPattern(), i.strokeweight());
        if (i.strokeAlpha() < 1.0f || dash) {
            writer.writeStartElementWithNamespace(V, "stroke");
            if (i.strokeAlpha() < 1.0f) writer.writeAttribute("opacity", kx::detail::VMLOpacity(i.strokeAlpha()));
            if (dash) {
                writer.writeAttribute("dashstyle", KXDocxVMLDashStyle(*dash));
                if (i.strokeDashPhase() > 0) writer.writeAttribute("dashPhase", i.strokeDashPhaseString());
            }
            writer.writeEndElement();
        }
    }
    // The wrapping stays inside the shape: "w:pict" takes only VML and Office drawing elements.
    writer.writeStartElementWithNamespace(W10, "wrap");
    writer.writeAttribute("type", "none");
    writer.writeEndElement();
    writer.writeEndElement();  // shape
}
