/*
 * Wraps one span style record as a CSS class entry: setting the record clamps its colour and font,
 * equality goes through KXHTMLUtilities::isCSSSpan and so ignores bold and italic, and
 * cssStringFormat renders the body of the class rule that KXHTMLState writes into the style sheet.
 */
#include "flowtext/KXHTMLCSSSpan.h"

#include <cmath>

#include "platform/Format.h"

KXHTMLCSSSpan::KXHTMLCSSSpan() : cssSpanProperty_(KXHTMLUtilities::defaultCssSpanProperty()) {}

KXHTMLCSSSpan::KXHTMLCSSSpan(const KXHTML_CSS_Span& property) { setCssSpanProperty(property); }

void KXHTMLCSSSpan::setCssSpanProperty(const KXHTML_CSS_Span& property) {
    cssSpanProperty_ = property;
    // The record is stored clamped, so two records that differ only beyond the limits share one
    // class; for example, red 300 and red 400 both become 255.
    cssSpanProperty_.color = KXHTMLUtilities::fixedCssColor(property.color);
    cssSpanProperty_.font = KXHTMLUtilities::fixedCssFont(property.font);
}

bool KXHTMLCSSSpan::isEqualToEntry(const KXHTMLCSSSpan* other) const {
    // A null entry is compared against a default-constructed record, not against the default span
    // property.
    return KXHTMLUtilities::isCSSSpan(cssSpanProperty_, other ? other->cssSpanProperty_ : KXHTML_CSS_Span{});
}

std::string KXHTMLCSSSpan::cssStringFormat() const {
    const KXHTML_CSS_Span& s = cssSpanProperty_;
    // A size that is infinite or not a number prints as 0px; %0.0f rounds, so 14.4 prints as 14px.
    double size = std::isfinite(s.font.fontSize) ? s.font.fontSize : 0.0;
    std::string css = kx::format("{ font: %0.0fpx '%s';", size,
                                 KXHTMLUtilities::cssQuotedFontName(s.font.fontName).c_str());
    if (s.textDecoration != 0)
        css += kx::format(" text-decoration: %s;", KXHTMLUtilities::cssTextDecoration(s.textDecoration).c_str());
    if (s.verticalAlign != 0 && std::isfinite(s.verticalAlign))
        css += kx::format(" vertical-align: %0.1fpx;", static_cast<double>(s.verticalAlign));
    if (s.smallCaps) css += " font-variant: small-caps;";
    css += kx::format(" color: #%02x%02x%02x", s.color.red, s.color.green, s.color.blue);
    css += "}";
    return css;
}
