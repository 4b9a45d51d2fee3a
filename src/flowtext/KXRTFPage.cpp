/*
 * Writes a page's flowed paragraphs as RTF. At each line, writeNewLine starts a fresh paragraph
 * with its direction and left indent. Each run then sends its font, colour and raise to the shared
 * KXRTFState, which writes only the control words that changed, and the run's text follows.
 */
#include "flowtext/KXRTFPage.h"

#include <algorithm>
#include <cmath>

#include "flowtext/KXRTFState.h"
#include "platform/Format.h"
#include "platform/Numeric.h"

KXRTFPage::KXRTFPage(KXRTFFileWriter* writer, kx::Size pageSize, bool lastPage)
    : FlowPage(writer, pageSize, lastPage, true), writer_(writer) {}

void KXRTFPage::_writeParagraphs() { writeParagraphsOnLines(); }

void KXRTFPage::writeRunText(const kx::detail::FlowRunText& run) {
    const KXDocx_RPr& r = run.rProperty();
    // sz is doubled into half-points; for example, sz 12 gives \fs24.
    KXRTFFontEntry font(r.rFonts.ascii, 2.0 * r.sz);
    font.bold = r.b;
    font.italic = r.i;
    font.smallCaps = r.capsStyle == KXDocx_RPr::kSmallCaps;
    font.underline = r.u;
    KXRTFState& state = KXRTFState::sharedInstance();
    state.writeFontAttributesIfNeed(font, *writer_);
    KXRTFColorEntry color(r.color.red / 255.0f, r.color.green / 255.0f, r.color.blue / 255.0f, 1.0);
    state.writeForegroundColorAttributesIfNeed(color, *writer_);
    state.writeRaiseIfNeed(kx::toInt<int>(std::round(std::clamp(run.raise() * 2.0, -3168.0, 3168.0))), *writer_);
    writer_->writeContent(run.runText());
}

void KXRTFPage::writeNewLine(kx::detail::FlowParagraph& paragraph) {
    writer_->write("\\par");
    // \pard resets paragraph formatting, so each line sets its own direction and indent.
    writer_->write("\\pard");
    // A line read right to left: its brackets and the signs at its ends stand where it is read from.
    if (lineReadsRightToLeft()) writer_->write("\\rtlpar");
    float indent = std::max(0.0f, 20.0f * paragraph.pProperty().ind.left - 20.0f * paragraph.textMargin().left);
    if (!std::isfinite(indent)) indent = 0;
    // Multiplied by 20 because RTF reads \li in twips, which are twentieths of a point.
    writer_->write(kx::format("\\li%0.0f", static_cast<double>(indent)));
    writer_->write(" ");
}

void KXRTFPage::writeContent(std::u16string_view text) { writer_->writeContent(text); }
