/*
 * Writes one run of slide text as DrawingML "a:r". The fields of rProperty become attributes of
 * "a:rPr". The fill choice (no fill, outline or solid colour) decides which child elements follow.
 * Both fonts come next, then the run's text in "a:t". The writeColor lambda is shared by the
 * outline and solid branches, so a colour and its opacity are written the same way in both.
 */
#include "pptx/KXPPTXRun.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "pptx/KXPPTXUnits_p.h"
#include "pptx/KXPPTXUtilities.h"

namespace {

constexpr std::string_view A = KXOpenXMLNameSpace::nameSpace_a();

void writeFont(XMLFileWriter& w, std::string_view name, const KXPPTX_RunPr_Font& font) {
    w.writeStartElementWithNamespace(A, name);
    w.writeAttribute("typeface", font.typeface);
    w.writeAttribute("pitchFamily", font.pitchFamily);
    w.writeAttribute("charset", font.charset);
    w.writeEndElement();
}

// Any nonzero char counts as set, so a flag holding 2 is still written as "1".
std::string_view flag(char c) { return c ? "1" : "0"; }

}  // namespace

KXPPTXRun::KXPPTXRun() : rProperty(KXPPTXUtilities::defaultRunProperty()) {}

void KXPPTXRun::writeRunWithXMLWriter(XMLFileWriter& w) const {
    const KXPPTX_RunPr& r = rProperty;
    w.writeStartElementWithNamespace(A, "r");
    w.writeStartElementWithNamespace(A, "rPr");
    w.writeAttribute("lang", r.lang);
    w.writeAttribute("altLang", r.altLang);
    w.writeAttribute("sz", kx::detail::fontSize(r.sz));
    if (r.baseline != 0) w.writeAttribute("baseline", std::to_string(r.baseline));
    // Zero leaves the attribute out; other values are clamped, so 500000 is written as 400000 and
    // -500000 as -400000.
    if (r.spc != 0) w.writeAttribute("spc", std::to_string(std::clamp(r.spc, -400000, 400000)));
    w.writeAttribute("dirty", flag(r.dirty));
    w.writeAttribute("b", flag(r.b));
    w.writeAttribute("i", flag(r.i));
    if (r.smallCaps) w.writeAttribute("cap", "small");
    w.writeAttribute("smtClean", flag(r.smtClean));
    auto writeColor = [&] {
        w.writeStartElementWithNamespace(A, "solidFill");
        // "a:solidFill" is written even when there is no colour: an absent rgbColor, or one that
        // hexColor turns into an empty string, leaves an empty fill element.
        if (std::string color = r.rgbColor ? kx::detail::hexColor(*r.rgbColor) : std::string(); !color.empty()) {
            w.writeStartElementWithNamespace(A, "srgbClr");
            w.writeAttribute("val", color);
            // Translucent text shows as translucent as the page paints it.
            if (r.alpha < 1) {
                w.writeStartElementWithNamespace(A, "alpha");
                // DrawingML opacity is in thousandths of a percent: alpha 0.3 gives 30000, and a
                // negative alpha gives 0.
                w.writeAttribute("val", std::to_string(std::lround(std::clamp(r.alpha, 0.0f, 1.0f) * 100000.0f)));
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    };
    // noFill is checked first, so a run with both noFill and outline set writes only "a:noFill"
    // and no line.
    if (r.noFill) {
        w.writeStartElementWithNamespace(A, "noFill");
        w.writeEndElement();
    } else if (r.outline) {
        // The outline a fortieth of the type's size wide, at least a quarter point, as an outline
        // face draws its letters.
        w.writeStartElementWithNamespace(A, "ln");
        // Points times 12700 gives EMUs. Size 18 gives 0.45 pt, written as 5715; size 8 gives 0.2
        // pt, which is raised to 0.25 and written as 3175.
        w.writeAttribute("w", std::to_string(std::lround(std::max(0.25, r.sz / 40.0) * 12700.0)));
        writeColor();
        w.writeEndElement();
        // Leaving the letters themselves unfilled means only the stroked line shows.
        w.writeStartElementWithNamespace(A, "noFill");
        w.writeEndElement();
    } else {
        writeColor();
    }
    writeFont(w, "latin", r.latin);
    writeFont(w, "cs", r.cs);
    w.writeEndElement();  // rPr
    w.writeStartElementWithNamespace(A, "t");
    w.writeCharacters(std::u16string_view(text));
    w.writeEndElementWithNamespace(A, "t");
    w.writeEndElement();  // r
}
