// The page object itself: a copy of a page.

#include <gtest/gtest.h>

#include "docx/model/DocxModelFixtures.h"
#include "docx/page/KXDocxPage.h"

// The copy keeps the document writer, the first- and last-page flags, the PDF page index, the
// borders and the section record, but it does not keep the page's runs.
TEST(KXDocxPage, ACopyIsAnEmptyPageOfTheSameSizeAndSection) {
    KXDocxPage page(nullptr, {612, 792}, true, false);
    page.setPdfPageIndex(4);
    KXDocx_Borders borders = page.pgBorders();
    borders.top.sz = 12;
    page.setPgBorders(borders);
    KXDocx_SectPr sect = page.sectProperty();
    sect.pgSz.w = 595;  // the section record decides the copy's size
    sect.pgMar.left = 36;
    page.setSectProperty(sect);
    page.allRunTextArray().push_back(kx::test::makeRun({}));

    const std::unique_ptr<KXDocxPage> copy = page.copy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->documentWriter(), page.documentWriter());
    EXPECT_TRUE(copy->isFirstPage());
    EXPECT_FALSE(copy->isLastPage());
    EXPECT_EQ(copy->pdfPageIndex(), 4);
    EXPECT_EQ(copy->pgBorders().top.sz, 12);
    EXPECT_EQ(copy->sectProperty().pgSz.w, 595);
    // The height was never changed in the record read back from the page, so 792 here shows that
    // the copy takes both dimensions from the section record.
    EXPECT_EQ(copy->sectProperty().pgSz.h, 792);
    EXPECT_EQ(copy->sectProperty().pgMar.left, 36);
    EXPECT_TRUE(copy->allRunTextArray().empty()) << "runs are not copied";
    // Copying leaves the source page's single run where it was.
    EXPECT_EQ(page.allRunTextArray().size(), 1u);
}
