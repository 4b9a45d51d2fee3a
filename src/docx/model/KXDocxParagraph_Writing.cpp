// Paragraphs: writing one "w:p" with its properties and tab stops, an optional column break and
// its runs, after the last corrections that depend on how many lines it writes.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "docx/model/KXDocxParagraph.h"
#include "docx/model/KXDocxRunTab.h"
#include "docx/model/KXDocxUtilities.h"
#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/Bidi.h"
#include "platform/Unicode.h"
#include "platform/TextBreaks.h"
#include "util/RaisedRuns.h"

namespace {
constexpr std::string_view W = KXOpenXMLNameSpace::nameSpace_w();
// How much of the page's right margin a one-line paragraph may use, and what it leaves of it.
constexpr double kMaxMarginUsed = 36.0;
constexpr double kPageEdgeKept = 6.0;

bool isTab(const std::shared_ptr<KXDocxRun>& run) { return dynamic_cast<const KXDocxRunTab*>(run.get()) != nullptr; }

bool hasInk(const std::u16string& text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c != u' ' && c != u'\t' && c != 0xA0; });
}

// How far each run of one line of a paragraph stands raised or lowered against the line, in points
// (kx::raisesOnLine); a run of a script line (vertAlign) stands on it.
std::vector<double> raisesOfLine(const KXDocxRunArray& line) {
    std::vector<kx::RunOnLine> runs;
    runs.reserve(line.size());
    for (const auto& run : line) {
        const auto* text = dynamic_cast<const KXDocxRunText*>(run.get());
        if (!text) {
            runs.push_back({});
            continue;
        }
        const std::u16string& shown = text->runText();
        runs.push_back({text->rProperty().sz, text->ctmInfo().yBase, shown.size(),
                        text->rProperty().scrpit == 0 && hasInk(shown), kx::holdsLettersOrFigures(shown)});
    }
    return kx::raisesOnLine(runs, true);  // w:position raises a run at its own size
}
bool holdsRightToLeftText(const std::u16string& text) {
    for (size_t i = 0; i < text.size();)
        if (kx::isRightToLeftCharacter(kx::nextCodePoint(text, i))) return true;
    return false;
}

// Whether a paragraph is read right to left: more of its letters are written right to left
// (Hebrew, Arabic, ...) than left to right, and each of its lines is one stretch of text, without
// tabs or gaps wider than its type (which a right-to-left paragraph would set in the reverse
// order: the pieces of a line, right to left on the page, stand in it left to right).
bool readsRightToLeft(const std::vector<KXDocxRunArray>& lines) {
    kx::LetterDirections letters;
    for (const auto& line : lines) {
        const KXDocxRunText* before = nullptr;
        for (const auto& run : line) {
            const auto* text = dynamic_cast<const KXDocxRunText*>(run.get());
            if (!text) {
                if (isTab(run)) return false;
                continue;
            }
            letters.count(text->runText());
            if (!hasInk(text->runText())) continue;
            if (before) {
                const double gap = text->ctmInfo().xLeft - before->ctmInfo().xRight;
                if (gap > std::max(text->rProperty().sz, before->rProperty().sz)) return false;
            }
            before = text;
        }
    }
    return letters.mainlyRightToLeft();
}

// The right edge of a line's text; not a number for a line without text.
double rightEdgeOf(const KXDocxRunArray& line) {
    double edge = std::numeric_limits<double>::quiet_NaN();
    for (const auto& run : line)
        if (const auto* text = dynamic_cast<const KXDocxRunText*>(run.get()); text && hasInk(text->runText()))
            if (std::isfinite(text->ctmInfo().xRight) && !(edge >= text->ctmInfo().xRight)) edge = text->ctmInfo().xRight;
    return edge;
}

// The properties of a right-to-left paragraph that stands where `p` (worked out on the page, left
// to right) puts it: such a paragraph reads its alignment and indents from its start, the right
// edge (left is start, right is end, the left indent is the one at the right edge, the first line
// is indented from the right). Its first line stands out or in against its other lines at their
// right edges; its end (left) indent leaves room for the line that reaches furthest left, the
// first one of a hanging indent too.
KXDocx_PPr rightToLeftProperties(KXDocx_PPr p, const std::vector<KXDocxRunArray>& lines, double columnRight) {
    const int alignment = p.jc;
    if (p.jc == 0) p.jc = 1;
    else if (p.jc == 1) p.jc = 0;
    const float end = p.ind.left + std::min(0.0f, p.ind.firstLine);
    p.ind.left = p.ind.right;
    p.ind.right = end;
    p.ind.firstLine = 0;
    if (lines.size() >= 2 && alignment != 0 && alignment != 2) {
        double others = std::numeric_limits<double>::quiet_NaN();
        for (size_t k = 1; k < lines.size(); ++k)
            if (const double edge = rightEdgeOf(lines[k]); std::isfinite(edge) && !(others >= edge)) others = edge;
        const double indent = others - rightEdgeOf(lines.front());
        if (std::isfinite(indent) && std::fabs(indent) < 144.0) {
            p.ind.firstLine = static_cast<float>(indent);
            // The other lines start where they end on the page (a point in, for rounding).
            p.ind.left = static_cast<float>(std::max(0.0, std::floor(columnRight - others) - 1.0));
        }
    }
    // A line set at the left on the page that reads right to left starts at its right end: it
    // stands from there, and a stand-in face wider than the page's runs on to the left, into the
    // room its start leaves, not past the right edge of its column or cell (where a line reaches
    // past that edge on the page, it starts at the edge).
    if (lines.size() == 1 && alignment == 0) {
        const double right = rightEdgeOf(lines.front());
        if (std::isfinite(right) && std::isfinite(columnRight)) {
            p.jc = 0;
            p.ind.left = static_cast<float>(std::max(0.0, std::floor(columnRight - right) - 1.0));
            p.ind.right = 0;
            p.ind.firstLine = 0;
        }
    }
    p.bidi = true;
    return p;
}
}  // namespace

bool KXDocxParagraph::haveRunTab() const {
    for (const auto& group : writeRunGroupArray_)
        if (std::any_of(group.begin(), group.end(), isTab)) return true;
    return false;
}

KXDocx_Tabs KXDocxParagraph::tabsPropertyInParagraph() const {
    KXDocx_Tabs tabs;
    for (const auto& group : writeRunGroupArray_) {
        for (const auto& run : group) {
            if (auto tab = std::dynamic_pointer_cast<KXDocxRunTab>(run))
                tabs.tabArray.push_back({"none", "left", static_cast<float>(tab->tabPostion() - columnFrame_.origin.x)});
        }
    }
    return tabs;
}

void KXDocxParagraph::writeWithXMLWriter(XMLFileWriter& writer) {
    fixOutsideSpacingError();
    moveOneCharacterCondensingLeft();
    writer.writeStartElementWithNamespace(W, "p");
    KXDocx_PPr p = pProperty_;
    KXDocx_RPr r = rProperty_;
    const KXDocx_SectPr& s = sectProperty_;
    const size_t n = writeRunGroupArray_.size();

    if (n == 0) {
        if (r.sz > p.spacing.line) {
            r.sz = std::floor(p.spacing.line);
            r.szCs = r.sz;
        }
    } else if (n == 1) {
        // A tab stop holds only for left-aligned text.
        if (haveRunTab()) {
            p.jc = 0;
            pProperty_.jc = 0;
        }
    } else {
        // Several lines flow as Word breaks them: tabs would no longer line up.
        for (auto& group : writeRunGroupArray_) group.erase(std::remove_if(group.begin(), group.end(), isTab), group.end());
    }

    const kx::Rect& column = columnFrame_;
    const kx::Rect& content = contentFrame_;
    if (n < 2) {
        switch (p.jc) {
            case 1:
                p.ind.left = 0;
                if (n == 1) {
                    const double gap = (column.origin.x + column.size.width) - (content.origin.x + content.size.width);
                    // A line in a cell (or in a box of kept lines, with room to its right) ends
                    // where the page ends it, and never past the cell's
                    // column, which ends where its border does: set a point further, for rounding,
                    // or as far as the page sets its last glyph's advance into the rule, the glyph
                    // stands on the rule, struck through or cut by it. (Whole points, rounded
                    // down, moved it up to a point further still.)
                    p.ind.right =
                        static_cast<float>(endsWhereThePageDoes() ? std::max(0.0, gap) : std::floor(gap) - 1.0);
                }
                break;
            case 2:
                if (n == 1) {
                    // The line is centred between the indents: the centre moves by the whole
                    // offset when the right indent gives back what the left one takes. A left
                    // indent alone moved it half way (a flow chart's labels centred in their boxes
                    // stood half their offset from the column's centre, out of the boxes).
                    const float shift = static_cast<float>(std::floor(
                        (content.origin.x + content.size.width * 0.5) - (column.origin.x + column.size.width * 0.5)));
                    p.ind.left = shift;
                    p.ind.right = 0.0f - shift;  // never a negative zero
                } else {
                    p.ind.left = 0;
                    p.ind.right = 0;
                }
                break;
            case 3:
            case 4:
                p.jc = 0;
                break;
            default:
                break;
        }
    }

    // A line that stood on one line in the PDF must not wrap in the word processor, where a font
    // that sets it a little wider would push a second line into the page's height. A left-aligned
    // line at the right edge of the text area may run on into the page's right margin. One that
    // reaches the page's edge on the page itself (its margin then next to nothing) may run on past
    // it: what stands past the edge is not seen there either, and takes no room. (Kept to the
    // page, a line a point wider than the page wrapped: a row of bars at a book page's foot came
    // back as four lines on a page of their own, a value beside its label under the label.)
    if (n == 1 && p.jc == 0 && p.ind.right <= 0 && s.pgSz.w > 0) {
        const double textRight = static_cast<double>(s.pgSz.w) - s.pgMar.right;
        if (std::fabs(column.maxX() - textRight) < 1.0) {
            double slack = std::min(static_cast<double>(s.pgMar.right) - kPageEdgeKept, kMaxMarginUsed);
            if (content.maxX() > static_cast<double>(s.pgSz.w) - kPageEdgeKept)
                slack = std::max(slack, content.maxX() - textRight + kMaxMarginUsed);
            if (slack > 0) p.ind.right = static_cast<float>(-slack);
        }
    }

    if (!paragraphText_.empty()) {
        if (p.spacing.line < kLeastTextLine) p.spacing.line = kLeastTextLine;
    } else if (r.sz > p.spacing.line) {
        r.sz = p.spacing.line < kLeastTextLine ? kLeastTextLine : p.spacing.line;
        r.szCs = r.sz;
    }

    const bool rightToLeft = readsRightToLeft(writeRunGroupArray_);
    if (rightToLeft) p = rightToLeftProperties(p, writeRunGroupArray_, column.maxX());

    KXDocxUtilities::WritePProperty(p, r, s, tabsPropertyInParagraph(), writer);

    if (breakColumn_) {
        writer.writeStartElementWithNamespace(W, "r");
        writer.writeStartElementWithNamespace(W, "rPr");
        writer.writeEndElement();
        writer.writeStartElementWithNamespace(W, "br");
        writer.writeAttributeWithNamespace(W, "type", "column");
        writer.writeEndElement();
        writer.writeEndElement();
    }

    // Spacing is written in whole twentieths of a point a character: the rounding of each run is
    // carried into the next one of its line, or a line as wide as its paragraph could come out
    // wider than its place on the page by the rounding of all its runs and wrap. A tab or a
    // picture starts the count again.
    for (const auto& group : writeRunGroupArray_) {
        double carried = 0;
        const std::vector<double> raises = raisesOfLine(group);
        for (size_t k = 0; k < group.size(); ++k) {
            const auto& run = group[k];
            auto text = std::dynamic_pointer_cast<KXDocxRunText>(run);
            if (!text) {
                run->writeWithXMLWriter(writer);
                carried = 0;
                continue;
            }
            const float line = p.spacing.line;
            if (line > 4.9f && kTypeInLine * text->rProperty().sz > line) {
                KXDocx_RPr property = text->rProperty();
                property.sz = line;
                property.szCs = line;
                text->setRProperty(property);
            }
            KXDocx_RPr written = text->writtenRProperty(carried);
            written.position = static_cast<float>(raises[k]);
            written.rtl = rightToLeft && holdsRightToLeftText(text->runText());
            text->writeWithRProperty(written, writer);
        }
    }
    writer.writeEndElement();
}
