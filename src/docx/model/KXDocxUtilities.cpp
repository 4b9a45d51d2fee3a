/*
 * Maps integer style codes to WordprocessingML names through bounded tables, compares property
 * records, builds the default records the page model starts from, and sorts dash arrays into VML
 * dash styles. Table lookups go by position, and an index outside a table gives a fixed fallback
 * name or none. Colour components of 0..1 become 0..255 channels through one clamped rounding
 * helper. KXDocxColorIsEqual allows a difference of 2 per channel, while run-property equality
 * needs exact channels. The last function finds resources inside the library's resource bundle.
 */
#include "docx/model/KXDocxUtilities.h"

#include <array>
#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "platform/FileSystem.h"
#include "platform/Numeric.h"
#include "platform/Resources.h"

namespace {

// Negative indices and indices at or past N give the fallback: kHRuleNames has 3 entries, so an
// index of 3 gives the fallback.
template <size_t N>
std::string_view nameAt(const std::array<std::string_view, N>& names, int index, std::string_view fallback) {
    if (index < 0 || static_cast<size_t>(index) >= N) return fallback;
    return names[static_cast<size_t>(index)];
}

// Bounds are the same as nameAt's, but none stands in for a fallback, so callers can leave the
// element out.
template <size_t N>
std::optional<std::string_view> optionalNameAt(const std::array<std::string_view, N>& names, int index) {
    if (index < 0 || static_cast<size_t>(index) >= N) return std::nullopt;
    return names[static_cast<size_t>(index)];
}

// Positions matter to KXDocxBorderDisplayWidth: 0 and 1 draw nothing, 2 to 14 are one line, 15 to
// 22 two lines ("double" through "thinThickSmallGap"), and 23 to 26 three lines.
constexpr std::array<std::string_view, 27> kBorderValNames = {
    "none", "nil", "single", "dashDotStroked", "dashed", "dashSmallGap", "dotDash", "dotDotDash", "dotted",
    "inset", "outset", "thick", "threeDEmboss", "threeDEngrave", "wave", "double", "doubleWave",
    "thickThinLargeGap", "thickThinMediumGap", "thickThinSmallGap", "thinThickLargeGap", "thinThickMediumGap",
    "thinThickSmallGap", "triple", "thinThickThinLargeGap", "thinThickThinMediumGap", "thinThickThinSmallGap"};
constexpr std::array<std::string_view, 11> kShadingValNames = {
    "nil", "clear", "pct10", "pct12", "pct15", "diagCross", "diagStripe", "horzCross", "horzStripe",
    "thinDiagCross", "solid"};
constexpr std::array<std::string_view, 4> kWidthTypeNames = {"nil", "auto", "dxa", "pct"};
constexpr std::array<std::string_view, 4> kVMergeNames = {"nil", "continue", "restart", "end"};
constexpr std::array<std::string_view, 3> kHRuleNames = {"auto", "atLeast", "exact"};
constexpr std::array<std::string_view, 3> kVAlignNames = {"top", "center", "bottom"};
constexpr std::array<std::string_view, 3> kTableJcNames = {"left", "right", "center"};
constexpr std::array<std::string_view, 4> kAnchorNames = {"none", "margin", "page", "text"};
constexpr std::array<std::string_view, 2> kTblLayoutNames = {"fixed", "autofit"};
constexpr std::array<std::string_view, 5> kJcNames = {"left", "right", "center", "both", "distribute"};
constexpr std::array<std::string_view, 12> kDashStyleNames = {
    "solid", "shortDash", "shortDot", "shortDashDot", "shortDashDotDot", "dot", "dash", "longDash", "dashDot",
    "longDashDot", "longDashDotDot", "custom"};

// This is the colour of every default record, and the one KXDocxColorFromCGColor gives for a null
// colour.
KXDocx_Color opaqueBlack() { return {0, 0, 0, 255}; }

// Run properties compare colours exactly, unlike the tolerant KXDocxColorIsEqual.
bool sameColorExactly(const KXDocx_Color& a, const KXDocx_Color& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// The component is clamped before scaling, so -0.1 gives 0 and 1.2 gives 255.
int colorChannel(double component) { return kx::roundToInt<int>(std::clamp(component, 0.0, 1.0) * 255.0); }

}  // namespace

std::string_view KXDocxBorderValName(int val) { return nameAt(kBorderValNames, val, "none"); }
// "start" is not in the shading table; the serialiser turns it into "clear".
std::string_view KXDocxShadingValName(int val) { return nameAt(kShadingValNames, val, "start"); }
std::string_view KXDocxWidthTypeName(int type) { return nameAt(kWidthTypeNames, type, "auto"); }
std::string_view KXDocxVMergeName(int vMerge) { return nameAt(kVMergeNames, vMerge, "continue"); }
std::string_view KXDocxHRuleName(int hRule) { return nameAt(kHRuleNames, hRule, "auto"); }
std::string_view KXDocxVAlignName(int vAlign) { return nameAt(kVAlignNames, vAlign, "top"); }
std::string_view KXDocxTableJcName(int jc) { return nameAt(kTableJcNames, jc, "left"); }
std::string_view KXDocxAnchorName(int anchor) { return nameAt(kAnchorNames, anchor, "none"); }
std::string_view KXDocxTblLayoutName(int layout) { return nameAt(kTblLayoutNames, layout, "fixed"); }
std::optional<std::string_view> KXDocxJcName(int jc) { return optionalNameAt(kJcNames, jc); }
std::optional<std::string_view> KXDocxDashStyleName(int style) { return optionalNameAt(kDashStyleNames, style); }
std::string_view KXDocxBoolName(bool value) { return value ? "true" : "false"; }

// Each channel, alpha included, may differ by up to 2 inclusive: (10, 10, 10, 255) equals (12, 8,
// 10, 253).
bool KXDocxColorIsEqual(const KXDocx_Color& a, const KXDocx_Color& b) {
    return std::abs(a.red - b.red) <= 2 && std::abs(a.green - b.green) <= 2 && std::abs(a.blue - b.blue) <= 2 &&
           std::abs(a.alpha - b.alpha) <= 2;
}

// Bounds are inclusive: with a tolerance of 0.5, origins 10 and 10.5 count as equal.
bool KXRectEqualWithTolerance(const kx::Rect& r1, const kx::Rect& r2, double tolerance) {
    return std::fabs(r1.origin.x - r2.origin.x) <= tolerance && std::fabs(r1.origin.y - r2.origin.y) <= tolerance &&
           std::fabs(r1.size.width - r2.size.width) <= tolerance &&
           std::fabs(r1.size.height - r2.size.height) <= tolerance;
}

// Only the ascii font slot is compared, and the size bound is inclusive: 12 and 13 point count as
// the same font.
bool KXDocxRPrHasSameFont(const KXDocx_RPr& a, const KXDocx_RPr& b) {
    return a.rFonts.ascii == b.rFonts.ascii && std::fabs(a.sz - b.sz) <= 1.0;
}

// Spacing, width, position, right-to-left and caps style are not compared, so runs that differ
// only in them count as equal.
bool KXDocxRPrIsEqual(const KXDocx_RPr& a, const KXDocx_RPr& b) {
    return KXDocxRPrHasSameFont(a, b) && sameColorExactly(a.color, b.color) && a.background == b.background &&
           sameColorExactly(a.backgroundcolor, b.backgroundcolor) && a.b == b.b && a.i == b.i && a.u == b.u &&
           a.strikethrough == b.strikethrough && a.outline == b.outline && a.scrpit == b.scrpit;
}

// Numbering, bidi and outline level are not compared either.
bool KXDocxPPrIsEqual(const KXDocx_PPr& a, const KXDocx_PPr& b) {
    return a.ind.firstLine == b.ind.firstLine && a.ind.left == b.ind.left &&
           a.spacing.before == b.spacing.before && a.spacing.after == b.spacing.after &&
           a.spacing.line == b.spacing.line && a.spacing.lineRule == b.spacing.lineRule && a.jc == b.jc;
}

// Style, width and space must match exactly, while the colour may differ by 2 per channel.
bool KXDocxBorderIsEqual(const KXDocx_Border& a, const KXDocx_Border& b) {
    return a.val == b.val && a.sz == b.sz && KXDocxColorIsEqual(a.color, b.color) && a.shadow == b.shadow &&
           a.space == b.space;
}

bool KXDocxShadingIsEqual(const KXDocx_Shading& a, const KXDocx_Shading& b) {
    return a.val == b.val && KXDocxColorIsEqual(a.fill, b.fill) && KXDocxColorIsEqual(a.color, b.color);
}

// For val 15 ("double") and sz 0.6, the width rounds to 0.5 and doubles to 1.0.
double KXDocxBorderDisplayWidth(const KXDocx_Border& border) {
    if (border.val < 2) return 0;  // "none", "nil"
    double lines = border.val <= 14 ? 1 : border.val <= 22 ? 2 : 3;
    return std::round(static_cast<double>(border.sz) * 4.0) / 4.0 * lines;
}

// Every entry, gaps included, is sorted against the line width w: under w and under 2w are short,
// under 3w, 6w and beyond are long classes 1 to 3. The highest long class picks the family, the
// number of short entries picks plain, Dot or DotDot, and all-short arrays give "dot" or
// "shortDot". With w 1, {4, 1, 1, 1} has long class 2 and three short entries, giving
// "longDashDotDot". With w 0, no entry is short, so any non-negative array gives "longDash".
std::optional<std::string_view> KXDocxDashStyleForDashArray(const std::vector<double>& dashArray, double lineWidth) {
    if (dashArray.empty()) return std::nullopt;
    const double w = lineWidth;
    int shortCount = 0, shortClass = 0, longClass = 0;
    for (double entry : dashArray) {
        // Each entry is rounded to float before it is compared.
        const double d = static_cast<float>(entry);
        if (d < w) {
            ++shortCount;
            shortClass = std::max(shortClass, 1);
        } else if (d < 2 * w) {
            ++shortCount;
            shortClass = 2;
        } else if (d < 3 * w) {
            longClass = std::max(longClass, 1);
        } else if (d < 6 * w) {
            longClass = std::max(longClass, 2);
        } else {
            longClass = 3;
        }
    }
    switch (longClass) {
        case 3: return shortCount == 0 ? "longDash" : shortCount == 1 ? "longDashDot" : "longDashDotDot";
        case 2: return shortCount == 0 ? "dash" : shortCount == 1 ? "dashDot" : "longDashDotDot";
        case 1: return shortCount == 0 ? "shortDash" : shortCount == 1 ? "shortDashDot" : "shortDashDotDot";
        default: return shortClass == 2 ? "dot" : "shortDot";
    }
}

// Only ASCII capitals change: "longDashDot" gives "longdashdot".
std::string KXDocxVMLDashStyle(std::string_view name) {
    std::string vml(name);
    for (char& c : vml)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return vml;
}

// A width of 100 is the value WriteRProperty leaves out.
KXDocx_RPr KXDocxUtilities::defaultRProperty() {
    KXDocx_RPr r;
    r.rFonts = {"Times New Roman", "Times New Roman", "Times New Roman", "Times New Roman"};
    r.sz = 12;
    r.color = opaqueBlack();
    r.background = false;
    r.backgroundcolor = opaqueBlack();
    r.w = 100;
    r.noProof = true;
    return r;
}

KXDocx_PPr KXDocxUtilities::defaultPProperty() {
    KXDocx_PPr p;
    // This is the four-letter string "null", not an empty style.
    p.pStyle = "null";
    p.spacing.line = 12;
    p.spacing.lineRule = "exact";
    p.tabs.leader = "none";
    p.tabs.val = "left";
    return p;
}

KXDocx_Tabs KXDocxUtilities::defaultTabsProperty() { return {}; }

KXDocx_Cols KXDocxUtilities::defaultColsProperty() {
    KXDocx_Cols c;
    c.num = 1;
    return c;
}

KXDocx_PgMar KXDocxUtilities::defaultPageMarginProperty() { return {}; }

// Because shouldWrite is false, WritePProperty leaves this section unwritten. Type 1 is
// "continuous" in _sectTypeValue.
KXDocx_SectPr KXDocxUtilities::defaultSectPropertyHiden() {
    KXDocx_SectPr s;
    s.shouldWrite = false;
    s.type = 1;
    s.pgSz = {578, 640};
    s.pgMar = defaultPageMarginProperty();
    s.pgMar.top = 63;
    s.cols = defaultColsProperty();
    s.pgBorders = defaultPageBordersNone();
    return s;
}

// Val 2 is "single" in kBorderValNames, with a width of 1 point in black.
KXDocx_Border KXDocxUtilities::defaultBorder_SingleLine() { return {2, 1.0f, opaqueBlack(), false, 0}; }

// Val 0 is "none", which the table-border check and KXDocxBorderDisplayWidth treat as no line.
KXDocx_Border KXDocxUtilities::defaultBorder_None() { return {0, 0, opaqueBlack(), false, 0}; }

KXDocx_Borders KXDocxUtilities::defaultPageBordersNone() {
    KXDocx_Border n = defaultBorder_None();
    return {n, n, n, n, n, n, n, n};
}

KXDocx_Borders KXDocxUtilities::defaultTableBorders() {
    KXDocx_Border s = defaultBorder_SingleLine(), n = defaultBorder_None();
    // The first six members are single lines and the last two are none.
    return {s, s, s, s, s, s, n, n};
}

// Only the first four members are single lines.
KXDocx_Borders KXDocxUtilities::defaultCellBorders() {
    KXDocx_Border s = defaultBorder_SingleLine(), n = defaultBorder_None();
    return {s, s, s, s, n, n, n, n};
}

// A pattern code of 0 is one the table and cell writers skip, so default shading writes nothing.
KXDocx_Shading KXDocxUtilities::defaultShading() { return {opaqueBlack(), opaqueBlack(), 0}; }

KXDocx_Margin KXDocxUtilities::defaultMargin() { return {0, 2}; }

KXDocx_Margins KXDocxUtilities::defaultMargins() {
    KXDocx_Margin m = defaultMargin();
    return {m, m, m, m};
}

KXDocx_TblpPr KXDocxUtilities::defaultTblpProperty() {
    KXDocx_TblpPr t;
    // Code 2 is "page" in kAnchorNames. WriteTblProperty writes tblpPr only when the table is also
    // offset or kept from text.
    t.vertAnchor = 2;
    t.horzAnchor = 2;
    t.tblpXSpec = "nil";
    t.tblpYSpec = "nil";
    return t;
}

KXDocx_TblPr KXDocxUtilities::defaultTblProperty() {
    KXDocx_TblPr t;
    t.tblpPr = defaultTblpProperty();
    t.tblStyle = "TableGrid";
    t.tblW = {0, 1};
    t.tblInd = {0, 2};
    t.tblBorders = defaultTableBorders();
    t.shd = defaultShading();
    t.tblCellMar = defaultMargins();
    t.tblCellSpacing = {0, 2};
    t.tblLook.val = "01E0";
    return t;
}

// The grid has one column, 64 points wide.
KXDocx_TblGrid KXDocxUtilities::defaultTblGridProperty() { return {{64.0f}}; }

KXDocx_TrPr KXDocxUtilities::defaultTrProperty() {
    KXDocx_TrPr r;
    r.tblCellSpacing = {0, 0};
    r.trHeight = {2, 0};
    return r;
}

KXDocx_TcPr KXDocxUtilities::defaultTcProperty() {
    KXDocx_TcPr c;
    c.shd = defaultShading();
    c.tcMar = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    c.tcBorders = defaultCellBorders();
    c.tcW = {0, 1};
    return c;
}

// Code 0 and codes above 5 give "auto", which WriteSectProperty does not write.
std::string_view KXDocxUtilities::_sectTypeValue(int type) {
    switch (type) {
        case 1: return "continuous";
        case 2: return "evenPage";
        case 3: return "nextColumn";
        case 4: return "nextPage";
        case 5: return "oddPage";
        default: return "auto";
    }
}

// Codes 0, 1 and 2 have names; anything else gives "normal", which the run writer writes as
// "baseline".
std::string_view KXDocxUtilities::_scriptValue(int scrpit) {
    switch (scrpit) {
        case 0: return "none";
        case 1: return "superscript";
        case 2: return "subscript";
        default: return "normal";
    }
}

// Codes 3, 5 and those above 6 give "normal", which the run writer draws as a single underline.
std::string_view KXDocxUtilities::_underlineValue(int u) {
    switch (u) {
        case 1: return "single";
        case 2: return "double";
        case 4: return "dotted";
        case 6: return "dash";
        default: return "normal";
    }
}

// The colour's alpha is dropped: components (1, 0.2, 0, 0.3) give (255, 51, 0, 255).
KXDocx_Color KXDocxUtilities::KXDocxColorFromCGColor(const kx::Color* color) {
    if (!color) return opaqueBlack();
    return {colorChannel(color->red), colorChannel(color->green), colorChannel(color->blue), 255};
}

// The result is none when the bundle is missing, has an empty path or is not a directory, and when
// the resource has no file name. "Docx XML Templates/document.xml" is looked up as "document.xml"
// in the folder "Docx XML Templates".
std::optional<std::string> KXDocxUtilities::PathInLibBundleForResource(const std::string& resource) {
    std::optional<std::string> bundle = kx::resourcePath("KXTessaly", "bundle");
    if (!bundle || bundle->empty() || !kx::isDirectory(*bundle)) return std::nullopt;
    std::string name = kx::pathFileName(resource);
    if (name.empty()) return std::nullopt;
    std::string folder = kx::pathDirectory(resource);
    return kx::bundleResourcePath(*bundle, folder, name);
}
