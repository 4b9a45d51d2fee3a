// The values of a filled-in form reach the text of every format: a form filled by a program often
// carries its values without appearances for them (and says so with /NeedAppearances), and those
// values were lost in every format while the conversion said it succeeded. A field that has an
// appearance for its value is drawn from it, once.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/EngineHarness.h"
#include "engine/integration/OutputText.h"
#include "exporters/ExporterTable.h"
#include "platform/FileSystem.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

namespace {

// Builds the text of an indirect reference to object n with generation 0; for example, ref(7)
// gives "7 0 R".
std::string ref(int n) { return std::to_string(n) + " 0 R"; }

// A one-page form of the given fields ("{Helv}" in a field becomes the form font's reference).
std::string formOf(const std::vector<std::string>& fields, bool needAppearances) {
    // The Helvetica font object is added before any field, so its object number is known when each
    // field's "{Helv}" placeholders are replaced.
    kx::test::PDFBuilder b;
    const int helv = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    std::string refs;
    for (std::string field : fields) {
        // Every "{Helv}" is replaced, and the search restarts from the beginning each time; 6 is
        // the length of "{Helv}", and the reference text put in never contains it.
        for (size_t at; (at = field.find("{Helv}")) != std::string::npos;) field.replace(at, 6, ref(helv));
        // Only the first "{AP:...}" in a field is turned into a stream.
        if (field.find("{AP:") != std::string::npos) {
            // "{AP:text}" becomes an appearance stream that shows the text.
            const size_t at = field.find("{AP:"), end = field.find('}', at);
            // For "{AP:Drawn}", the text starts 4 characters after the placeholder and runs up to
            // its closing brace, giving "Drawn"; "{AP:}" gives an empty string.
            const std::string shown = field.substr(at + 4, end - at - 4);
            // An empty text produces an appearance stream with no content, so it draws nothing.
            const int ap = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /Helv " +
                                           ref(helv) + " >> >>",
                                       shown.empty() ? "" : "BT /Helv 12 Tf 2 5 Td (" + shown + ") Tj ET");
            // The whole placeholder, braces included (end - at + 1 characters), is replaced by the
            // reference to the new stream.
            field.replace(at, end - at + 1, ref(ap));
        }
        // The same references are listed in the form's /Fields and in the page's /Annots, so each
        // field is also a widget on the page.
        refs += ref(b.add(field)) + " ";
    }
    b.setCatalogExtra("/AcroForm << /Fields [" + refs + "] /DR << /Font << /Helv " + ref(helv) +
                      " >> >> /DA (/Helv 0 Tf 0 g)" + (needAppearances ? " /NeedAppearances true" : "") + " >>");
    // The page's own line uses a separate inline font, and counting "Application form" checks that
    // the page content is still written exactly once.
    b.addPage("BT /F1 12 Tf 72 740 Td (Application form) Tj ET",
              "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
              "/MediaBox [0 0 612 792] /Annots [" + refs + "]");
    return b.build();
}

// Wraps the entries in a widget annotation with /F 4, the print flag, at the given rectangle.
std::string field(const std::string& rect, const std::string& entries) {
    return "<< /Type /Annot /Subtype /Widget /F 4 /Rect [" + rect + "] " + entries + " >>";
}

// Counts occurrences that do not overlap; in "aaaa", "aa" counts 2.
size_t count(const std::string& text, const std::string& phrase) {
    size_t n = 0;
    for (size_t at = text.find(phrase); at != std::string::npos; at = text.find(phrase, at + phrase.size())) ++n;
    return n;
}

}  // namespace

TEST(FormFields, ValuesWithoutAppearancesAreWrittenOnceInTextAndDocuments) {
    // Case data: the password field (/Ff 8192) must keep "4711" out, and the choice field must
    // write the display name "Spain" but not the other option "PT"; the multiline value's \r
    // splits it into two phrases.
    struct Case {
        const char* name;
        std::string pdf;
        std::vector<std::string> once;    // each written exactly once
        std::vector<std::string> absent;  // never written
    } cases[] = {
        {"fields without appearances",
         formOf({field("72 700 300 720", "/FT /Tx /T (name) /V (Jane Doe) /DA (/Helv 11 Tf 0 g)"),
                 field("72 670 300 690", "/FT /Tx /T (amount) /V (1,234.50) /Q 2 /DA (/Helv 11 Tf 0 g)"),
                 field("72 600 300 660", "/FT /Tx /T (address) /Ff 4096 /V (12 Harbour Road\\rPortsmouth) "
                                         "/DA (/Helv 10 Tf 0 g)"),
                 field("72 570 300 590", "/FT /Ch /Ff 131072 /T (country) /Opt [[(PT) (Portugal)] [(ES) (Spain)]] "
                                         "/V (ES) /DA (/Helv 11 Tf 0 g)"),
                 field("72 540 300 560", "/FT /Tx /T (pin) /Ff 8192 /V (4711) /DA (/Helv 11 Tf 0 g)"),
                 field("72 510 300 530", "/FT /Tx /T (kept) /V (Drawn from its appearance) /AP << /N "
                                         "{AP:Drawn from its appearance} >>")},
                false),
         {"Jane Doe", "1,234.50", "12 Harbour Road", "Portsmouth", "Spain", "Drawn from its appearance",
          "Application form"},
         {"4711", "PT"}},
        {"a form that asks for its appearances to be made",
         formOf({field("72 700 300 720", "/FT /Tx /T (name) /V (Filled in later) /AP << /N {AP:} >>"),
                 field("72 670 300 690", "/FT /Tx /T (other) /V (Also filled) /DA (/Helv 11 Tf 0 g)")},
                true),
         {"Filled in later", "Also filled"},
         {}},
    };
    kx::installExporters();
    for (const Case& c : cases) {
        // Each case is converted to both plain text and a document, and the checks are the same
        // for both.
        for (const std::string type : {"txt", "docx"}) {
            SCOPED_TRACE(std::string(c.name) + " " + type);
            const std::string in = kx::test::writeTemp("form.pdf", c.pdf);
            const std::string out = kx::pathJoin(kx::test::tempDir(), "form." + type);
            const auto run = kx::test::runConversion(in, kx::test::everyPage(in), type, out);
            ASSERT_TRUE(run.ended);
            ASSERT_FALSE(run.error());
            std::string all;
            for (const std::string& line : kx::test::linesOfOutput(type, out)) all += line + "\n";
            // Requiring exactly one occurrence catches both a lost value and a field drawn twice,
            // once from its appearance and once from its value.
            for (const std::string& phrase : c.once) EXPECT_EQ(count(all, phrase), 1u) << phrase << " in\n" << all;
            for (const std::string& phrase : c.absent) EXPECT_EQ(count(all, phrase), 0u) << phrase << " in\n" << all;
        }
    }
}
