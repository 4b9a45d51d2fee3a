// Text whose font size or horizontal scaling is negative, under a text matrix or CTM that turns the
// glyphs back upright, as form generators write their fields ("-100 Tz /F0 -4.425 Tf" under
// "1 0 0 -1 0 594 cm", or "/F -7.313 Tf -100 Tz 1 0 0 -1 x y Tm"). A negative size turns the glyphs
// round on both axes, a negative scaling along the line: the page shows plain upright text. Taken
// from the matrices alone, every string was mirrored text: a flipped text path in the document, a
// run at the least size (5 points) off its place on the slide.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/EngineHarness.h"
#include "engine/integration/OutputText.h"
#include "exporters/ExporterTable.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

namespace {

const char* const kHelvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                               "/Encoding /WinAnsiEncoding >> >> >>";

const char* const kFirst = "Name of the taxpayer";
const char* const kSecond = "Identifying number";

// The two lines as the page shows them: 9-point Helvetica, baselines at 692 and 672, the number of
// the second set 18 points (two ems) after its words by the adjustment of a TJ array.
const char* const kPlain = "BT /F1 9 Tf 72 692 Td (Name of the taxpayer) Tj 0 -20 Td [(Identifying number) -2000 (12-345)] TJ ET";

std::string partOf(const std::string& package, const std::string& part) {
    std::string xml;
    EXPECT_EQ(kx::test::runCommand("unzip -p '" + package + "' " + part, &xml), 0) << part;
    return xml;
}

// The sizes a part sets its runs at: the first group of `pattern` wherever it matches.
std::set<std::string> sizes(const std::string& xml, const std::string& pattern) {
    std::set<std::string> found;
    const std::regex size(pattern);
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), size); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

// Where each text box of a slide part stands (its a:off), in order.
std::vector<std::string> boxPlaces(const std::string& xml) {
    std::vector<std::string> places;
    const std::regex off("<a:off x=\"-?[0-9]+\" y=\"-?[0-9]+\"/>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), off); it != std::sregex_iterator(); ++it)
        places.push_back(it->str());
    return places;
}

}  // namespace

TEST(SignedTextSpace, TextTurnedUprightByTheSignsOfItsSizeAndScalingIsPlainTextAtItsSizeAndPlace) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    kx::installExporters();
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"the plain page", kPlain},
        {"a negative size and scaling under a CTM that mirrors the page",
         "q 1 0 0 -1 0 792 cm BT -100 Tz /F1 -9 Tf 72 100 Td (Name of the taxpayer) Tj 0 20 Td "
         "[(Identifying number) -2000 (12-345)] TJ ET Q"},
        {"a negative size and scaling under a text matrix that mirrors the line",
         "BT /F1 -9 Tf -100 Tz 1 0 0 -1 72 692 Tm (Name of the taxpayer) Tj 1 0 0 -1 72 672 Tm "
         "[(Identifying number) -2000 (12-345)] TJ ET"},
        {"a negative size under a text matrix turned half round",
         "BT /F1 -9 Tf -1 0 0 -1 72 692 Tm (Name of the taxpayer) Tj -1 0 0 -1 72 672 Tm "
         "[(Identifying number) -2000 (12-345)] TJ ET"},
        {"a negative scaling under a text matrix that mirrors the line across",
         "BT /F1 9 Tf -100 Tz -1 0 0 1 72 692 Tm (Name of the taxpayer) Tj -1 0 0 1 72 672 Tm "
         "[(Identifying number) -2000 (12-345)] TJ ET"},
    };
    struct Output {
        std::string document, slide;
        std::vector<std::string> lines[3];  // txt, html, rtf
    };
    std::vector<Output> outputs;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx::test::PDFBuilder b;
        b.addPage(c.content, kHelvetica);
        const std::string pdf = kx::test::writeTemp(kx::format("signed-%d.pdf", index), b.build());
        auto convert = [&](const std::string& type) {
            const std::string out = kx::pathJoin(kx::test::tempDir(), kx::format("signed-%d.", index) + type);
            const auto run = kx::test::runConversion(pdf, kx::test::everyPage(pdf), type, out);
            EXPECT_TRUE(run.ended && !run.error()) << type;
            return out;
        };
        Output o;
        o.document = partOf(convert("docx"), "word/document.xml");
        o.slide = partOf(convert("pptx"), "ppt/slides/slide1.xml");
        const char* flowTypes[] = {"txt", "html", "rtf"};
        for (int i = 0; i < 3; ++i) o.lines[i] = kx::test::linesOfOutput(flowTypes[i], convert(flowTypes[i]));

        // The document: the lines in the main text, every run at 9 points, nothing drawn along a
        // path or flipped.
        EXPECT_EQ(o.document.find("textpath"), std::string::npos) << o.document;
        EXPECT_EQ(o.document.find("flip"), std::string::npos) << o.document;
        EXPECT_EQ(sizes(o.document, "<w:sz w:val=\"([0-9]+)\"/>"), std::set<std::string>{"18"});
        // The slide: every run at 9 points.
        EXPECT_EQ(sizes(o.slide, "<a:rPr[^>]* sz=\"([0-9]+)\""), std::set<std::string>{"900"});
        for (const char* line : {kFirst, kSecond}) {
            bool found = false;
            for (const std::string& shown : o.lines[0]) found = found || shown.find(line) != std::string::npos;
            EXPECT_TRUE(found) << line;
        }
        // Every output reads and stands as the plain page's does.
        if (!outputs.empty()) {
            const Output& plain = outputs.front();
            EXPECT_EQ(o.document, plain.document);
            EXPECT_EQ(boxPlaces(o.slide), boxPlaces(plain.slide)) << o.slide;
            for (int i = 0; i < 3; ++i) EXPECT_EQ(o.lines[i], plain.lines[i]) << flowTypes[i];
        }
        outputs.push_back(std::move(o));
        ++index;
    }
}
