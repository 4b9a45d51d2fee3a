// Form fields without an appearance for their value: what the widget makes to draw in its place, and
// when it keeps the field's own appearance.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "pdf/annot/KXPDFAnnotWidget.h"
#include "platform/pdf/PDFDocument.h"
#include "support/PDFBuilder.h"

using kx::test::PDFBuilder;

namespace {

// The widget of a one-page document whose form holds one field; "{AP}" in the field becomes a
// reference to an appearance stream.
std::shared_ptr<KXPDFAnnot> widgetOf(const std::string& field, bool needAppearances, std::shared_ptr<kx::PDFDocument>& doc) {
    // The builder numbers each object as it is added, so the font and the empty 200 by 20
    // appearance stream exist before the field text refers to them.
    PDFBuilder b;
    const int helv = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const int ap = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 20]", "");
    std::string source = field;
    // Every {AP} is replaced, four characters each time, by an indirect reference to the
    // appearance stream, and the search restarts from the start of the string after each
    // replacement.
    for (size_t at; (at = source.find("{AP}")) != std::string::npos;) source.replace(at, 4, std::to_string(ap) + " 0 R");
    const int widget = b.add(source);
    // A field without its own /DA takes the form's, which sets Helv at size 0; the case sized to
    // the height expects 12 from it for the 20-high field. /NeedAppearances is written only when
    // asked for.
    b.setCatalogExtra("/AcroForm << /Fields [" + std::to_string(widget) + " 0 R] /DR << /Font << /Helv " +
                      std::to_string(helv) + " 0 R >> >> /DA (/Helv 0 Tf 0 g)" +
                      (needAppearances ? " /NeedAppearances true" : "") + " >>");
    // The same widget object is both the form's only field and the page's only annotation.
    b.addPage("", "<< >>", "/MediaBox [0 0 612 792] /Annots [" + std::to_string(widget) + " 0 R]");
    doc = kx::PDFDocument::openFromMemory(b.build());
    // If the document fails to open, the null result makes the caller's ASSERT on the widget fail.
    if (!doc) return nullptr;
    // Page numbers start at 1 here, and the annotation is built from the first /Annots entry of
    // that page.
    return KXPDFAnnot::AnnotWithDictionary(doc->page(1)->dictionary().dictGet("Annots").arrayAt(0));
}

}  // namespace

TEST(KXPDFAnnotWidget, FieldsWithoutAnAppearanceOfTheirValueAreDrawnFromIt) {
    // Positions in the made content count from the field's left edge, not the page's x of 100. The
    // right-aligned 175.770 is 200 - 2 - 22.23, and the centred 88.885 is (200 - 22.23) / 2.
    const std::string text = "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [100 700 300 720] ";
    struct Case {
        const char* name;
        std::string field;
        bool needAppearances;
        // A pattern the made content holds; empty: nothing is made (the field's own appearance,
        // or nothing, is drawn).
        const char* made;
    } cases[] = {
        {"a value, its font and size", text + "/V (Jane Doe) /DA (/Helv 12 Tf 0 0 1 rg) >>", false,
         R"(/F0 12\.000 Tf\n0\.000 0\.000 1\.000 rg\n1 0 0 1 2\.000 [0-9.]+ Tm \(Jane Doe\) Tj)"},
        // "Total" in Helvetica 10 is 22.23 wide: its right edge stands 2 from the field's.
        {"aligned right", text + "/V (Total) /DA (/Helv 10 Tf 0 g) /Q 2 >>", false, R"(1 0 0 1 175\.770 [0-9.]+ Tm \(Total\))"},
        {"centred", text + "/V (Total) /DA (/Helv 10 Tf 0 g) /Q 1 >>", false, R"(1 0 0 1 88\.885 [0-9.]+ Tm \(Total\))"},
        {"the form's /DA, sized to the height", text + "/V (Auto) >>", false, R"(/F0 12\.000 Tf\n0\.000 g\n[^\n]*\(Auto\))"},
        {"a line of each break in a multi-line field", text + "/Ff 4096 /V (One\\rTwo) /DA (/Helv 9 Tf 0 g) >>", false,
         R"(\(One\) Tj\n1 0 0 1 2\.000 [0-9.]+ Tm \(Two\) Tj)"},
        {"characters beyond ASCII in WinAnsi codes", text + "/V <FEFF00E920AC0028> /DA (/Helv 9 Tf 0 g) >>", false,
         R"(\(\\351\\200\\\(\) Tj)"},
        {"a combo box shows the text of its value", "<< /Subtype /Widget /FT /Ch /Ff 131072 /Rect [0 0 100 20] "
         "/Opt [[(DE) (Germany)] [(FR) (France)]] /V (FR) /DA (/Helv 9 Tf 0 g) >>", false, R"(\(France\) Tj)"},
        {"a list box marks its chosen option", "<< /Subtype /Widget /FT /Ch /Rect [0 0 100 60] "
         "/Opt [(Red) (Green) (Blue)] /V (Green) /DA (/Helv 9 Tf 0 g) >>", false, R"(re f\n[\s\S]*\(Red\) Tj[\s\S]*\(Green\) Tj[\s\S]*\(Blue\) Tj)"},
        {"a field of a parent field inherits its value", "<< /Subtype /Widget /Rect [0 0 100 20] /Parent << /FT /Tx "
         "/T (name) /V (Inherited) /DA (/Helv 9 Tf 0 g) >> >>", false, R"(\(Inherited\) Tj)"},
        {"an appearance of its own is kept", text + "/V (Jane Doe) /AP << /N {AP} >> >>", false, ""},
        {"unless the form asks for appearances", text + "/V (Jane Doe) /AP << /N {AP} >> >>", true, R"(\(Jane Doe\) Tj)"},
        {"an appearance dictionary without the state's stream", text + "/V (Jane Doe) /AP << /D {AP} >> >>", false,
         R"(\(Jane Doe\) Tj)"},
        {"no value", text + "/DA (/Helv 9 Tf 0 g) >>", true, ""},
        {"a value the standard fonts cannot set is left as it was", text + "/V <FEFF041F04400438> >>", false, ""},
        {"a password is never shown", text + "/Ff 8192 /V (secret) >>", true, ""},
        {"a check box that is on", "<< /Subtype /Widget /FT /Btn /Rect [0 0 10 10] /V /Yes /AS /Yes >>", false,
         R"(m [0-9. ]+ l [0-9. ]+ l S)"},
        {"a check box that is off", "<< /Subtype /Widget /FT /Btn /Rect [0 0 10 10] /V /Off >>", false, ""},
        {"a radio button cannot tell which is on", "<< /Subtype /Widget /FT /Btn /Ff 32768 /Rect [0 0 10 10] /V /A >>",
         false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document comes back through doc and lives for the whole case while the widget is
        // inspected.
        std::shared_ptr<kx::PDFDocument> doc;
        auto annot = widgetOf(c.field, c.needAppearances, doc);
        auto* widget = dynamic_cast<KXPDFAnnotWidget*>(annot.get());
        ASSERT_TRUE(widget);
        const auto& made = widget->madeAppearance();
        // An empty pattern means no content may be made. The streamed content is read only when
        // the expectation fails, that is, only when made is set.
        if (!*c.made) {
            EXPECT_FALSE(made) << made->content;
            continue;
        }
        ASSERT_TRUE(made);
        // regex_search looks for the pattern anywhere in the content, which is printed when it is
        // not found.
        EXPECT_TRUE(std::regex_search(made->content, std::regex(c.made))) << made->content;
    }
}
