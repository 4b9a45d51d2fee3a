// Forms that leave their resources out, as older writers do, draw with those of the content that
// runs them: the text such a form shows in the page's font reaches every reader of the output. It
// was lost, and the conversion said it succeeded.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/EngineHarness.h"
#include "engine/integration/OutputText.h"
#include "exporters/ExporterTable.h"
#include "pdf/interpreter/FormResourcesFixture.h"
#include "platform/FileSystem.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

TEST(FormResources, TextOfAFormWithoutResourcesIsKeptInTextAndDocx) {
    if (!kx::test::haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    struct Case {
        const char* name;
        const char* formResources;  // "" for none
        bool formTextShown;
    };
    const Case cases[] = {
        {"no-resources", "", true},
        {"own-resources-inner-none", "<< /Font << /F1 {F1} >> /XObject << /Inner {Inner} >> >>", true},
        {"empty-resources", "<< >>", false},
    };
    kx::installExporters();
    for (const Case& c : cases) {
        kx::test::PDFBuilder b;
        const kx::test::FormResourcesPage page = kx::test::addFormResourcesObjects(b, c.formResources, "");
        b.addPage(page.content, page.resources);
        const std::string name = std::string("form-resources-") + c.name;
        const std::string pdf = kx::test::writeTemp(name + ".pdf", b.build());
        for (const std::string type : {"txt", "docx"}) {
            SCOPED_TRACE(name + " " + type);
            const std::string out = kx::pathJoin(kx::test::tempDir(), name + "." + type);
            const auto run = kx::test::runConversion(pdf, kx::test::everyPage(pdf), type, out);
            ASSERT_TRUE(run.ended);
            ASSERT_FALSE(run.error()) << run.error()->failureReason;
            const std::vector<std::string> lines = kx::test::linesOfOutput(type, out);
            auto holds = [&](const std::string& phrase) {
                return std::any_of(lines.begin(), lines.end(),
                                   [&](const std::string& line) { return line.find(phrase) != std::string::npos; });
            };
            EXPECT_TRUE(holds("On the page"));
            EXPECT_EQ(holds("Inside the form"), c.formTextShown);
        }
    }
}
