/*
 * Writes a page's flowed paragraphs as HTML. FlowPage walks the lines and calls writeNewLine at
 * each line start and writeRunText for each run. These turn the paragraph and run properties into
 * CSS records and pass them to the shared KXHTMLState, which opens and closes the tags around the
 * text handed to the writer.
 */
#include "flowtext/KXHTMLPage.h"

#include <cmath>

#include "flowtext/KXHTMLCSSParagraph.h"
#include "flowtext/KXHTMLCSSSpan.h"
#include "flowtext/KXHTMLState.h"

KXHTMLPage::KXHTMLPage(KXHTMLFileWriter* writer, kx::Size pageSize, bool lastPage)
    : FlowPage(writer, pageSize, lastPage, true), writer_(writer) {}

void KXHTMLPage::_writeParagraphs() {
    // A page with no paragraphs writes nothing and leaves any open tags as they are.
    if (paragraphArray().empty()) return;
    writeParagraphsOnLines();
    // Closes the last span and paragraph so that no tag stays open past the page.
    KXHTMLState::sharedInstance().endWriteParagraphTagsIfNeed(*writer_);
}

void KXHTMLPage::writeRunText(const kx::detail::FlowRunText& run) {
    const KXDocx_RPr& r = run.rProperty();
    KXHTML_CSS_Span span = KXHTMLUtilities::defaultCssSpanProperty();
    span.font.fontName = r.rFonts.ascii;
    // Sizes are multiplied by 1.2, so sz 10 gives 12px, which the span constructor then clamps to
    // 8..288.
    span.font.fontSize = static_cast<float>(r.sz * 1.2);
    span.fontWeight = r.b ? 1 : 0;
    span.fontStyle = r.i ? 1 : 0;
    span.textDecoration = r.u != 0 ? 1 : 0;
    span.smallCaps = r.capsStyle == KXDocx_RPr::kSmallCaps;
    // In the same pixels as the size.
    span.verticalAlign = static_cast<float>(std::round(run.raise() * 1.2 * 10.0) / 10.0);
    span.color = {static_cast<int16_t>(r.color.red), static_cast<int16_t>(r.color.green),
                  static_cast<int16_t>(r.color.blue), static_cast<int16_t>(r.color.alpha)};
    KXHTMLState::sharedInstance().writeCSSCSSSpanBegain(KXHTMLCSSSpan(span), *writer_);
    writer_->writeContent(run.runText());
}

void KXHTMLPage::writeNewLine(kx::detail::FlowParagraph& paragraph) {
    paragraph.resolvePProperty();
    const KXDocx_RPr& r = paragraph.rProperty();
    KXHTML_CSS_Paragraph css = KXHTMLUtilities::defaultCssParagraphProperty();
    css.margin.top = 0;
    css.margin.right = 0;
    css.margin.bottom = 0;
    // The indent is taken relative to the text margin and is never negative; for example, 72 - 36
    // gives 36, and 20 - 36 gives 0.
    const float left = paragraph.pProperty().ind.left - paragraph.textMargin().left;
    css.margin.left = left > 0 ? left : 0;
    css.font.fontName = r.rFonts.ascii;
    css.font.fontSize = static_cast<float>(r.sz * 1.2);
    css.color = {static_cast<int16_t>(r.color.red), static_cast<int16_t>(r.color.green),
                 static_cast<int16_t>(r.color.blue), static_cast<int16_t>(r.color.alpha)};
    KXHTMLState::sharedInstance().writeCSSParagraphBegain(KXHTMLCSSParagraph(css), *writer_, lineReadsRightToLeft());
}

void KXHTMLPage::writeContent(std::u16string_view text) { writer_->writeContent(text); }
