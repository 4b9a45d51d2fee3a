#include "xlsx/KXExcelPDFExporter.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "capture/ShownMediaBox.h"
#include "fonts/KXPDFFont.h"
#include "fonts/KXPDFFontDescriptor.h"
#include "fonts/KXPDFFontUtilities.h"
#include "pdf/state/KXPDFRenderState.h"
#include "platform/Format.h"
#include "platform/Numeric.h"
#include "util/KXHexColor.h"
#include "util/WordGaps.h"
#include "xlsx/ExcelLayout_p.h"
#include "xlsx/KXExcelManager.h"
#include "xlsx/KXExcelPage.h"
#include "xlsx/KXExcelRunText.h"
#include "xlsx/KXExcelUtilities.h"
#include "xlsx/KXExcelWriter.h"

namespace {

// Two baselines, or an edge and the next character's start, closer than this continue each other.
constexpr double kJoinTolerance = 1.0;
// A filled path smaller than this either way is a line or a dot, not a cell's fill.
constexpr double kMinFillSize = 2.0;
// A rule: a straight stroke (across by less than this) or a bar filled no thicker than this, and
// at least this long.
constexpr double kRuleStraightness = 0.5;
constexpr double kMaxRuleThickness = 3.0;
constexpr double kMinRuleLength = 3.0;
// Rules kept of one page at most.
constexpr size_t kMaxRules = 20000;
// Bands of colour weighed as the edges of cells, of one page at most.
constexpr size_t kMaxBands = 1000;

const std::string kUnknownFont = "Unknow Font";

// The rotation of a run: upright below 5 degrees, turned a quarter near 90 and 270, its own angle
// otherwise; mirrored text keeps its angle.
float runRotation(const KXPDF_CTMInfo& g) {
    if (g.flip) return g.rotation;
    if (g.rotation < 5.0f) return 0;
    if (g.rotation > 85 && g.rotation < 95) return 90;
    if (g.rotation > 265 && g.rotation < 275) return 270;
    return g.rotation;
}

// Fonts of one width for every character that come without a descriptor saying so (the standard
// Courier faces) are known by name.
bool isMonospacedName(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.find("courier") != std::string::npos || lower.find("mono") != std::string::npos;
}

bool isBlank(char16_t c) { return c == u' '; }

size_t trailingBlanks(const std::u16string& text) {
    size_t n = 0;
    while (n < text.size() && isBlank(text[text.size() - 1 - n])) ++n;
    return n;
}

}  // namespace

KXExcelPDFExporter::KXExcelPDFExporter(bool isExcelConvert) : isExcelConvert_(isExcelConvert) {}

KXExcelPDFExporter::~KXExcelPDFExporter() = default;

kx::CaptureDocument* KXExcelPDFExporter::openDocument(const std::string& destPath,
                                                      const std::shared_ptr<kx::PDFDocument>& document) {
    // The spreadsheet code reads the job's spreadsheet options from the spreadsheet state; an
    // exporter given none converts with the defaults, never with an earlier job's.
    KXExcelManager::sharedInstance().setOptions(moreOptions() ? moreOptions()->excelOptions() : KXExcelOptions());
    KXExcelManager::reset();
    runTextCount_ = 0;
    registeredStyle_.reset();
    std::optional<KXPDFInfo> info;
    if (document) info.emplace(*document);
    pdfWriter_ = newWriter(destPath, static_cast<std::int64_t>(numberOfPagesToConvert()), isExcelConvert_, std::move(info));
    return pdfWriter_.get();
}

std::unique_ptr<KXExcelWriter> KXExcelPDFExporter::newWriter(const std::string& destPath, std::int64_t numOfPages,
                                                             bool isExcelConvert, std::optional<KXPDFInfo> info) {
    return std::make_unique<KXExcelWriter>(destPath, numOfPages, isExcelConvert, std::move(info));
}

bool KXExcelPDFExporter::acceptsText(const std::u16string&) const {
    const KXExcelPage* page = pdfWriter_ ? pdfWriter_->currentPage() : nullptr;
    return page && page->isCollectingRunText();
}

KXExcelRunTextProperty KXExcelPDFExporter::currentRProperty(const kx::AffineTransform& t) const {
    KXExcelRunTextProperty p;
    const KXPDFFont* font = currentFont();
    if (!font) return p;
    const double width = kx::finiteOr(shownFontSize() * std::sqrt(t.a * t.a + t.b * t.b));
    p.setSz(std::max(5.0, static_cast<double>(static_cast<float>(width))));
    const std::string& family = font->fontFamilyName();
    const std::string& name = font->fontName();
    p.setFamily(!family.empty() ? family : !name.empty() ? name : kUnknownFont);
    p.setRFont(!name.empty() ? name : !family.empty() ? family : kUnknownFont);
    p.setB(font->isBoldFace() || isStrokedBolder());
    // A sheared or unevenly scaled text matrix slants the text. A divisor of zero makes the ratio
    // boundless, which slants as a ratio of 0 does (text at 45 degrees); 0 / 0 slants nothing.
    const double ratio = std::fabs((t.a + t.c) / (t.b + t.d));
    const bool slanted = ratio < 0.9 || ratio > 1.1;
    p.setI(font->isItalicFace() || slanted);
    p.setRFont_replace(font->fontSystemReplaceName());
    const KXPDFFontDescriptor* descriptor = font->fontDescriptor();
    p.setIsMonospaced((descriptor && descriptor->isFixedWidth()) || isMonospacedName(font->baseFontName_New()) ||
                      isMonospacedName(name));
    const KXPDFRGB rgb = fillRGB();
    p.setRgbColor(kx::format("%02x%02x%02x", rgb.r & 0xFF, rgb.g & 0xFF, rgb.b & 0xFF));
    return p;
}

void KXExcelPDFExporter::makeMainTextRun(const std::u16string& text, kx::Size offset, const kx::AffineTransform& t,
                                         const KXPDF_CTMInfo& geometry) {
    KXExcelPage* page = pdfWriter_ ? pdfWriter_->currentPage() : nullptr;
    if (!page) return;
    const float rotation = runRotation(geometry);
    const KXPDFFont* font = currentFont();
    const double space = font ? drawnWidth(font->widthOfSpace() * fontSize()) : 0.0;
    advanceNextChar(offset);
    const bool upright = rotation == 0 && !geometry.flip;
    if (upright) keepMainTextPosition();
    // Text turned a quarter is measured in the frame turned with it, where it reads left to right
    // and its characters join into words as upright text does. So is text at any other angle (or
    // mirrored): measured on the page, each of its characters stood on a baseline of its own, and
    // the layout mixed the letters of neighbouring words in cells of one letter each.
    const int quarterTurn = !geometry.flip && (rotation == 90 || rotation == 270) ? static_cast<int>(rotation) : 0;
    const bool turned = !upright && !quarterTurn;
    const kx::AffineTransform frame =
        turned ? kx::detail::turnedLineFrame(t) : kx::detail::readingFrame(quarterTurn, pageSize());
    const bool inOwnFrame = quarterTurn || turned;
    const kx::AffineTransform shown = inOwnFrame ? t.concat(frame) : t;
    KXPDF_CTMInfo g = inOwnFrame ? this->geometry(shown) : geometry;
    const KXPDF_CTMInfo next = inOwnFrame ? this->geometry(nextCharTransform().concat(frame)) : nextCharCTMInfo();
    const double wordSpace = kx::finiteOr(displayWidthAt(shown, space));
    // A string that a hostile matrix puts nowhere cannot be placed on the page.
    if (!std::isfinite(g.topLeft.x) || !std::isfinite(g.yTop) || !std::isfinite(g.yBottom) ||
        !std::isfinite(next.topLeft.x))
        return;
    // The page is its media box: a glyph wholly outside it is not on the page (a page that shows
    // one part of a larger sheet draws the whole sheet).
    if (isOffThePage(geometry)) return;

    std::shared_ptr<const KXExcelRunTextProperty> style =
        sharedStyle<KXExcelRunTextProperty>(t, [this, &t] { return currentRProperty(t); });
    auto run = std::make_unique<KXExcelRunText>();
    run->setPdfScanIndex(runTextCount_++);
    run->setRPr(*style);
    run->setText(text);
    g.rotation = rotation;
    g.xRight = next.topLeft.x;
    g.frame.size.width = next.topLeft.x - g.xLeft;
    run->setCtmInfo(g);
    run->setTextWidth(std::fabs(next.topLeft.x - g.topLeft.x));
    if (std::any_of(text.begin(), text.end(), [](char16_t c) { return !isBlank(c); })) run->setInkRight(g.xRight);
    // The layout places a turned line where it starts: at its first character as shown.
    if (turned)
        run->setLineStartBox(
            frame.inverted().apply(kx::Rect(g.xLeft, g.yTop, next.topLeft.x - g.xLeft, g.yBottom - g.yTop)).standardized());
    addToAllRunTextArray(std::move(run), wordSpace);
    if (style != registeredStyle_) {
        registerFont(*style);
        registeredStyle_ = std::move(style);
    }
}

bool KXExcelPDFExporter::isOffThePage(const KXPDF_CTMInfo& geometry) const {
    const std::optional<kx::Rect> shown = kx::shownMediaBox(pageGeometry());
    if (!shown) return false;
    // The glyph's box runs to where the next glyph starts.
    const KXPDF_CTMInfo& next = nextCharCTMInfo();
    return kx::isGlyphOutsideShown(geometry.topLeft, geometry.bottomLeft, next.topLeft, next.bottomLeft, *shown);
}

void KXExcelPDFExporter::addToAllRunTextArray(std::unique_ptr<KXExcelRunText> run, double wordSpace) {
    KXExcelPage& page = *pdfWriter_->currentPage();
    KXExcelRunText* last = page.allRunTextArray().empty() ? nullptr : page.allRunTextArray().back();
    if (last && last->ctmInfo().rotation == run->ctmInfo().rotation &&
        std::fabs(last->ctmInfo().yBase - run->ctmInfo().yBase) < kJoinTolerance) {
        const double left = run->ctmInfo().xLeft, right = last->ctmInfo().xRight, gap = left - right;
        const bool adjacent = std::fabs(gap) < kJoinTolerance;
        const bool afterSpace = !adjacent && std::fabs(gap - wordSpace) < kJoinTolerance;
        // A gap that parts two words but is narrower than a word space is the space between the
        // words of a line set without blank characters (each word placed on its own); it is no
        // gap between columns. It is read against the type's size along the line as drawn (the
        // geometry's), not the point size the cell is written in: condensed type is narrower.
        const bool wordGap = !adjacent && !afterSpace && gap < wordSpace &&
                             kx::separatesWords(gap, run->ctmInfo().fontSize.width);
        if ((adjacent || afterSpace || wordGap) && last->rPr().isEqualToRPr(run->rPr())) {
            // A blank glyph narrower than the gap it stands in leaves the rest of the gap behind it.
            const bool blankThere = (!last->text().empty() && last->text().back() == u' ') ||
                                    (!run->text().empty() && run->text().front() == u' ');
            if (afterSpace || (wordGap && !blankThere)) last->text() += u' ';
            // Where a word begins after blanks the layout may find a column edge.
            const bool ink = !run->text().empty() && !isBlank(run->text().front());
            const size_t blanks = trailingBlanks(last->text());
            if (ink && blanks > 0 && last->inkRight() && blanks < last->text().size())
                last->wordStarts().push_back({last->text().size(), run->ctmInfo().xLeft, *last->inkRight(), blanks});
            if (run->inkRight()) last->setInkRight(run->inkRight());
            last->text() += run->text();
            last->setTextWidth(last->textWidth() + run->textWidth() + (afterSpace ? wordSpace : wordGap ? gap : 0.0));
            last->ctmInfo().xRight = run->ctmInfo().xRight;
            return;
        }
    }
    page.addRunText(std::move(run));
}

void KXExcelPDFExporter::registerFont(const KXExcelRunTextProperty& p) {
    std::string name = p.rFont();
    if (!KXPDFFontUtilities::SystemFontNameIsExist(name) && !p.rFont_replace().empty() &&
        KXPDFFontUtilities::SystemFontNameIsExist(p.rFont_replace()))
        name = p.rFont_replace();
    KXExcel_Font f = KXExcelUtilities::defaultExcelFont();
    if (!name.empty()) f.name = KXExcelUtilities::excelFontName(name);
    f.sz = p.sz();
    f.b = p.b();
    f.i = p.i();
    KXExcelManager::sharedInstance().excelStyle().collectFonts(KXExcelStyleFont(f, p.rgbColor()));
}

bool KXExcelPDFExporter::keepsPaths(bool, bool fill) const {
    // What a sheet shows of a path is a cell's fill. Every painted path is read for the rules of a
    // table's cells, but the sheet draws none of them: a path cut at a bound leaves nothing of the
    // page out of it.
    KXExcelManager& manager = KXExcelManager::sharedInstance();
    return fill && manager.isNeedCollectCGPaths() && manager.isNeedCollectFills();
}

void KXExcelPDFExporter::didScanPath(KXPDFConentParser&, const kx::Path& path, bool stroke, bool fill) {
    // Every painted path may rule a table's cells.
    if (!stroke && !fill) return;
    if (!pdfWriter_ || !pdfWriter_->currentPage()) return;
    std::optional<kx::DisplayPath> shown = displayPathOf(path, stroke, topState() ? topState()->lineWidth() : 0.0, 0.0);
    if (!shown || shown->path.isEmpty()) return;
    collectRules(shown->path, stroke, fill);
    KXExcelManager& manager = KXExcelManager::sharedInstance();
    if (!fill || !manager.isNeedCollectCGPaths() || !manager.isNeedCollectFills()) return;
    const kx::Rect box = shown->box.standardized();
    if (box.height() < kMinFillSize || box.width() < kMinFillSize) return;
    collectFills(box);
}

void KXExcelPDFExporter::collectFills(const kx::Rect& box) {
    const KXPDFRGB rgb = fillRGB();
    const kx::Color color = kx::Color::rgb(rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0);
    if (KXHexColor::isBlackColor(color)) return;
    KXExcelManager::sharedInstance().excelStyle().collectFills(KXExcelStyleFill(box, color));
}

void KXExcelPDFExporter::collectRules(const kx::Path& shown, bool stroke, bool fill) {
    KXExcelPage& page = *pdfWriter_->currentPage();
    // A page of countless paths (a drawing, a map) rules no table worth the time.
    if (page.rules().size() > kMaxRules) return;
    auto addSegment = [&page](kx::Point a, kx::Point b) {
        const double dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y);
        if (dy < kRuleStraightness && dx >= kMinRuleLength)
            page.addRule({true, (a.y + b.y) / 2, std::min(a.x, b.x), std::max(a.x, b.x)});
        else if (dx < kRuleStraightness && dy >= kMinRuleLength)
            page.addRule({false, (a.x + b.x) / 2, std::min(a.y, b.y), std::max(a.y, b.y)});
    };
    // A band of colour may bound cells where it ends (see collectRuleLines); a white one shows no
    // edge on a white page, nor does one lying in a band of its own colour (a fill under each line
    // of a shaded cell).
    const KXPDFRGB rgb = fillRGB();
    bool bandEdges = fill && !stroke && !(rgb.r == 255 && rgb.g == 255 && rgb.b == 255);
    if (bandEdges) {
        // (A page of countless bands is a drawing: they bound no cells.)
        const std::vector<KXExcelPage::ColourBand>& bands = page.colourBands();
        const kx::Rect box = shown.pathBoundingBox().standardized();
        const kx::Rect within = box.insetBy(0.5, 0.5);
        bandEdges = bands.size() < kMaxBands && std::none_of(bands.begin(), bands.end(), [&](const auto& b) {
            return b.r == rgb.r && b.g == rgb.g && b.b == rgb.b && !within.isNull() && b.box.contains(within);
        });
    }
    auto isRectangle = [](const std::vector<kx::Point>& corners) {
        size_t n = corners.size();
        if (n == 5 && std::fabs(corners[4].x - corners[0].x) < kRuleStraightness &&
            std::fabs(corners[4].y - corners[0].y) < kRuleStraightness)
            n = 4;
        if (n != 4) return false;
        for (size_t i = 0; i < n; ++i) {
            const kx::Point a = corners[i], b = corners[(i + 1) % n];
            if (!(std::fabs(a.x - b.x) < kRuleStraightness || std::fabs(a.y - b.y) < kRuleStraightness)) return false;
        }
        return true;
    };
    // Each sub-path: its points, and whether it is a thin filled bar (a rule drawn as a rectangle).
    std::vector<kx::Point> points;
    auto endSubpath = [&](bool closed) {
        if (points.size() >= 2) {
            if (stroke) {
                for (size_t i = 1; i < points.size(); ++i) addSegment(points[i - 1], points[i]);
                if (closed) addSegment(points.back(), points.front());
            }
            if (fill && !stroke) {
                double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
                for (const kx::Point& p : points) {
                    minX = std::min(minX, p.x);
                    maxX = std::max(maxX, p.x);
                    minY = std::min(minY, p.y);
                    maxY = std::max(maxY, p.y);
                }
                if (maxY - minY <= kMaxRuleThickness && maxX - minX >= kMinRuleLength)
                    page.addRule({true, (minY + maxY) / 2, minX, maxX});
                else if (maxX - minX <= kMaxRuleThickness && maxY - minY >= kMinRuleLength)
                    page.addRule({false, (minX + maxX) / 2, minY, maxY});
                else if (bandEdges && isRectangle(points))
                    page.addColourBand({kx::Rect(minX, minY, maxX - minX, maxY - minY), rgb.r, rgb.g, rgb.b});
            }
        }
        points.clear();
    };
    for (const kx::PathElement& e : shown.elements()) {
        switch (e.type) {
            case kx::PathElementType::MoveToPoint:
                endSubpath(false);
                points.push_back(e.points[0]);
                break;
            case kx::PathElementType::AddLineToPoint: points.push_back(e.points[0]); break;
            case kx::PathElementType::CloseSubpath: endSubpath(true); break;
            default:
                // A curve rules nothing: the sub-path is no rule.
                points.clear();
                break;
        }
    }
    endSubpath(false);
}
