// Page sections: spacing corrections. Line spacings written in twentieths of a point add up a
// rounding error, which the last paragraph of a run takes back; the gap between two text
// paragraphs goes into the space after the first; a blank paragraph after a text paragraph is
// folded into that paragraph's space after; and a section can give up vertical space from its
// outer spacing (for a table cell whose text would overflow it). The height of what a section
// writes, for the page to fit its sections into its body.

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "docx/model/KXDocxProperty.h"
#include "docx/page/layout/KXDocxPageSection.h"
#include "docx/page/layout/KXDocxTable.h"

namespace {

// The line of a break paragraph (KXDocxPageSection_Output.cpp).
constexpr double kBreakParagraphLine = 0.05;

// A paragraph of the flow that holds nothing (no text, no picture, no section break) and is
// written at an exact height: it only places what follows it.
bool onlyPlacesWhatFollows(const KXDocxParagraph& p) {
    if (typeid(p) != typeid(KXDocxParagraph) || p.sectProperty().shouldWrite || p.breakColumn()) return false;
    if (!p.allRunTextArray().empty() || p.pProperty().spacing.lineRule == "auto") return false;
    return std::all_of(p.writeRunGroupArray().begin(), p.writeRunGroupArray().end(),
                       [](const auto& group) { return group.empty(); });
}

}  // namespace

void KXDocxPageSection::fixErrorSpaceInParagraphs(const KXDocxParagraphArray& paragraphs) {
    if (paragraphs.empty()) return;
    double sumLine = 0, sumTwips = 0;
    for (const auto& p : paragraphs) {
        const float line = p->pProperty().spacing.line;
        sumLine += static_cast<double>(line);
        sumTwips += std::round(line * 20.0f);
    }
    const auto& last = paragraphs.back();
    last->setSpaceLine(static_cast<double>(last->pProperty().spacing.line) + sumLine - sumTwips / 20.0);
}

std::vector<KXDocxWriterObjectArray> KXDocxPageSection::autoFitParagraphSpacing() {
    std::vector<KXDocxWriterObjectArray> columns;
    columns.reserve(paragraphGroupArray_.size());
    for (const auto& column : paragraphGroupArray_) {
        KXDocxWriterObjectArray out;
        if (column.empty()) {
            columns.push_back(out);
            continue;
        }
        out.push_back(column.front());
        std::shared_ptr<KXDocxParagraph> prev = std::dynamic_pointer_cast<KXDocxParagraph>(column.front());
        for (size_t i = 1; i < column.size(); ++i) {
            out.push_back(column[i]);
            auto cur = std::dynamic_pointer_cast<KXDocxParagraph>(column[i]);
            if (!prev || !cur) {
                prev = cur;
                continue;
            }
            const bool prevBlank = prev->isParagraphBlankText(), curBlank = cur->isParagraphBlankText();
            bool absorbed = false;
            if (!prevBlank && !curBlank) {
                const double g = prev->yAfter() + cur->yBefore();
                if (g > 1.0) {
                    prev->setSpaceLineAfter(g);
                    cur->setSpaceLineBefore(0);
                }
            } else if (!prevBlank && curBlank) {
                auto line = prev->firstRunLineText();
                const double h = line ? line->lineFrame().size.height : 0;
                const double a = prev->pProperty().spacing.after;
                if (h > a) {
                    const KXDocx_Spacing& s = cur->pProperty().spacing;
                    if (s.line - 8.0f > h) {
                        prev->setSpaceLineAfter(h);
                        cur->setBlankParagraphSpaceLine(s.line - (h - a));
                    } else {
                        prev->setSpaceLineAfter(a + (static_cast<double>(s.before) + s.line + s.after));
                        out.pop_back();
                        absorbed = true;
                    }
                }
            }
            if (!absorbed) prev = cur;
        }
        columns.push_back(std::move(out));
    }
    return columns;
}

double KXDocxPageSection::moveUpParagraphIfNeed(double shift) {
    if (shift < 0) return 0;
    if (paragraphGroupArray_.empty()) return shift;
    double r = shift;
    for (const auto& column : paragraphGroupArray_) {
        r = shift;
        std::shared_ptr<KXDocxParagraph> first, last;
        for (const auto& object : column)
            if (auto p = std::dynamic_pointer_cast<KXDocxParagraph>(object)) {
                if (!first) first = p;
                last = p;
            }
        // The shift is taken out of a spacing as far as it goes.
        const auto takeFrom = [&r](float& spacing) {
            if (spacing > r) {
                spacing = static_cast<float>(spacing - r);
                r = 0;
            } else {
                r -= spacing;
                spacing = 0;
            }
        };
        if (first) {
            KXDocx_PPr p = first->pProperty();
            if (p.spacing.before > 0) {
                takeFrom(p.spacing.before);
                first->setPProperty(p);
            }
        }
        if (r > 0 && last) {
            KXDocx_PPr p = last->pProperty();
            takeFrom(p.spacing.after);
            last->setPProperty(p);
        }
    }
    return r;
}

double KXDocxPageSection::WrittenHeight(const KXDocxParagraph& p) {
    if (typeid(p) == typeid(KXDocxParagraph) && p.isCanIgnore()) return 0;
    const KXDocx_Spacing& spacing = p.pProperty().spacing;
    double line = spacing.line;
    if (!p.paragraphText().empty()) line = std::max(line, static_cast<double>(KXDocxParagraph::kLeastTextLine));
    const double lines = static_cast<double>(std::max<size_t>(1, p.writeRunGroupArray().size()));
    const double height = std::max(0.0, static_cast<double>(spacing.before)) + lines * line +
                          std::max(0.0, static_cast<double>(spacing.after));
    return std::isfinite(height) ? height : 0;
}

double KXDocxPageSection::writtenFlowHeight(double* unsure, KXDocxParagraphArray* blanks,
                                             KXDocxWriterObjectArray* others) const {
    // The objects are walked in document order. Breaks close what stands before them: one that
    // closes a band of columns closes the highest of its columns (a paragraph that breaks the
    // column begins the next one), and with it the lines of that column that may come out higher
    // than reckoned; the lower columns' lines stand beside them and make the band no higher.
    struct Column {
        double height = 0, doubtful = 0;
    };
    double flow = 0, doubtful = 0;
    std::vector<Column> columns(1);
    KXDocxParagraphArray stretch;
    KXDocxWriterObjectArray stretchOthers;
    auto close = [&] {
        const Column& highest = *std::max_element(columns.begin(), columns.end(),
                                                  [](const Column& a, const Column& b) { return a.height < b.height; });
        flow += highest.height;
        doubtful += highest.doubtful;
        if (blanks && columns.size() == 1) blanks->insert(blanks->end(), stretch.begin(), stretch.end());
        if (others && columns.size() == 1) others->insert(others->end(), stretchOthers.begin(), stretchOthers.end());
        columns.assign(1, Column{});
        stretch.clear();
        stretchOthers.clear();
    };
    // The empty paragraphs that keep two tables apart take their point in the flow too: fitted
    // without it, a page of tables that reached its foot went onto a second page.
    const std::vector<const KXDocxTable*> parted = partedTables(nullptr);
    size_t nextParted = 0;
    for (const auto& object : allWriteXMLObjects_) {
        if (auto table = std::dynamic_pointer_cast<KXDocxTable>(object);
            table && nextParted < parted.size() && parted[nextParted] == table.get()) {
            ++nextParted;
            columns.back().height += tablePartingHeight(*table);
        }
        if (auto property = std::dynamic_pointer_cast<KXDocxProperty>(object)) {
            if (property->propertyWriteType() == KXDocxProperty::kWriteBlankParagraph)
                columns.back().height += kBreakParagraphLine;
            close();
        } else if (auto p = std::dynamic_pointer_cast<KXDocxParagraph>(object)) {
            if (p->breakColumn()) columns.emplace_back();
            const double height = WrittenHeight(*p);
            columns.back().height += height;
            if (p->pProperty().spacing.lineRule == "auto") columns.back().doubtful += height;
            if (onlyPlacesWhatFollows(*p))
                stretch.push_back(p);
            else
                stretchOthers.push_back(p);
        } else if (auto table = std::dynamic_pointer_cast<KXDocxTable>(object)) {
            if (table->isWrappingToFloatTextBox() || table->tblProperty().tblpPr.horzAnchor != 0) continue;
            columns.back().height +=
                table->writtenHeight() + table->textWrappingToNoneMarginTop() + table->textWrappingToNoneMarginBottom();
            stretchOthers.push_back(table);
        }
    }
    close();
    if (unsure) *unsure += doubtful;
    return flow;
}
