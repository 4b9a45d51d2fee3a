// The DOCX package writer: the relationship ids of pictures, the document part of pages made from
// synthetic runs (bookmarks, the body's own section properties, no foreign elements in the body),
// failures that leave no file behind, and the package against the schemas when the checker is
// there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "docx/model/KXDocxUtilities.h"
#include "docx/page/KXDocxPage.h"
#include "docx/page/KXDocxWriter.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/FileSystem.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"
#include "util/KXPictureStore.h"
#include "util/KXWriteCGImageToURL.h"

namespace {

// Builds one text run whose box reaches 8 points above the baseline and 2 below, 6 points wide per
// character. For example, "worda" at x 72 on baseline 100 gives xLeft 72, xRight 102 and the frame
// (72, 92, 30, 10). The text width equals the frame width, and the scan index sets the run's place
// in the page's order.
std::shared_ptr<KXDocxRunText> word(const std::u16string& text, double x, double yBase, std::uint64_t scan) {
    auto run = std::make_shared<KXDocxRunText>();
    run->setRunText(text);
    KXPDF_CTMInfo g;
    g.yBase = yBase;
    g.yTop = yBase - 8;
    g.yBottom = yBase + 2;
    g.xLeft = x;
    g.xRight = x + 6.0 * text.size();
    g.frame = kx::Rect(x, g.yTop, g.xRight - x, 10);
    g.fontSize = {10, 10};
    run->setCtmInfo(g);
    run->setTextWidth(g.xRight - x);
    run->setSpaceWidth(3);
    run->setPdfScanIndex(scan);
    KXDocx_RPr r = KXDocxUtilities::defaultRProperty();
    // Every font slot, and each replacement, names the same family, with size 10 for both sz and
    // szCs, so each run carries one complete font record.
    r.rFonts = {"Liberation Serif", "Liberation Serif", "Liberation Serif", "Liberation Serif"};
    r.rFonts_replace = r.rFonts;
    r.sz = r.szCs = 10;
    run->setRProperty(r);
    return run;
}

// A page of a few lines of words.
void fillPage(KXDocxPage& page, int lines) {
    // Scan indices continue across lines, so three lines number their fifteen runs 0 to 14. Lines
    // sit 14 points apart from baseline 100, words sit 40 apart from x 72, and the five words of a
    // line are worda to worde.
    std::uint64_t scan = 0;
    for (int l = 0; l < lines; ++l)
        for (int w = 0; w < 5; ++w)
            page.allRunTextArray().push_back(word(u"word" + std::u16string(1, char16_t(u'a' + w)), 72 + 40.0 * w,
                                                  100 + 14.0 * l, scan++));
}

// Returns the bytes of one part of the package, or an empty string when unzip fails, so callers
// cannot tell a missing part from an empty one.
std::string unzipPart(const std::string& package, const std::string& part) {
    std::string out;
    std::string pattern;  // unzip reads names as patterns: brackets stand for themselves only escaped
    for (char c : part) {
        if (c == '[' || c == ']') pattern.push_back('\\');
        pattern.push_back(c);
    }
    if (kx::test::runCommand("unzip -p '" + package + "' '" + pattern + "'", &out) != 0) return {};
    return out;
}

// Removes whatever an earlier run left at the path, so the existence checks below see only what
// this run wrote.
std::string output(const std::string& name) {
    std::string path = kx::pathJoin(kx::test::tempDir(), name);
    kx::removeAll(path);
    return path;
}

}  // namespace

// Each distinct path gets the next relationship id, and collecting a path again returns its first
// id. Withdrawing a path, or one never collected, renumbers nothing.
TEST(KXDocxWriter, PictureRelationshipIds) {
    KXDocxWriter writer(output("ids.docx"), 1);
    writer.begainWriteDocument();
    ASSERT_FALSE(writer.hasFailed());
    // The media writer reads the format from the content: each file starts as a PNG does.
    const std::string png("\x89PNG\r\n\x1a\n", 8);
    const std::string a = kx::test::writeTemp("a.png", png), b = kx::test::writeTemp("b.png", png);
    const std::string c = kx::test::writeTemp("c.png", png);
    EXPECT_EQ(writer.collectImageWithPath(a), "rId6") << "after the five parts every document has";
    EXPECT_EQ(writer.collectImageWithPath(b), "rId7");
    EXPECT_EQ(writer.collectImageWithPath(a), "rId6") << "the same picture twice";
    writer.removeCollectedImageWithPath(a);
    writer.removeCollectedImageWithPath("/never/collected.png");
    EXPECT_EQ(writer.collectImageWithPath(b), "rId7") << "a removal leaves the earlier ids";
    // c gets rId8, not a's rId6, so a withdrawn id is not handed out again.
    EXPECT_EQ(writer.collectImageWithPath(c), "rId8");
}

TEST(KXDocxWriter, WritesPagesIntoOnePackage) {
    const std::string path = output("pages.docx");
    // The page count given here decides which begun page is flagged as the last one.
    KXDocxWriter writer(path, 2);
    writer.begainWriteDocument();
    ASSERT_FALSE(writer.hasFailed());
    for (int page = 0; page < 2; ++page) {
        // Both pages carry PDF page index 7, so their bookmarks come out as 7 and then 7_2.
        writer.begainWritePage({612, 792}, 7);  // the same PDF page twice
        ASSERT_TRUE(writer.currentPage());
        EXPECT_EQ(writer.currentPage()->isFirstPage(), page == 0);
        EXPECT_EQ(writer.currentPage()->isLastPage(), page == 1);
        fillPage(*writer.currentPage(), 3);
        writer.endWritePage();
    }
    // Packaging returns false on failure, and the failure reason is then printed.
    ASSERT_TRUE(writer.packetZipFileIfNeed()) << writer.failureError().failureReason;
    const std::string document = unzipPart(path, "word/document.xml");
    ASSERT_FALSE(document.empty());
    // A page's bookmark uses its PDF page index as both its id and its name.
    EXPECT_NE(document.find("w:bookmarkStart w:id=\"7\" w:name=\"7\""), std::string::npos);
    EXPECT_NE(document.find("w:name=\"7_2\""), std::string::npos) << "a page written twice keeps its bookmark unique";
    // No picture was added, so no drawing properties may appear in the document part.
    EXPECT_EQ(document.find("docPr"), std::string::npos);
    const size_t bodyEnd = document.find("</w:body>");
    // Only the plain <w:sectPr> tag is searched. The last one must be followed by no closing
    // paragraph and must lie before the body's end, so it is the body's own final section record
    // and not one inside a paragraph.
    const size_t lastSect = document.rfind("<w:sectPr>");
    ASSERT_NE(lastSect, std::string::npos);
    EXPECT_EQ(document.find("</w:p>", lastSect), std::string::npos) << "the body ends with its own section properties";
    EXPECT_LT(lastSect, bodyEnd);
    // The fourth word of each line, from fillPage, shows that the runs' text reached the part.
    EXPECT_NE(document.find("wordd"), std::string::npos);
    const std::string app = unzipPart(path, "docProps/app.xml");
    EXPECT_NE(app.find("<Application>Docuvane</Application>"), std::string::npos) << app;
    EXPECT_NE(unzipPart(path, "word/fontTable.xml").find("w:charset w:val=\"00\""), std::string::npos);
    EXPECT_NE(unzipPart(path, "word/settings.xml").find("<w:view w:val=\"print\"/>"), std::string::npos);
    // Each of these parts must exist and hold something, since unzipPart gives an empty result for
    // a missing part.
    for (const char* part : {"word/styles.xml", "word/theme/theme1.xml", "word/webSettings.xml", "[Content_Types].xml",
                             "_rels/.rels", "word/_rels/document.xml.rels", "docProps/core.xml"})
        EXPECT_FALSE(unzipPart(path, part).empty()) << part;

    // The schema check runs only where the shared validator tool is found; a nonzero exit fails
    // the test and prints the tool's report.
    if (const std::optional<std::string> validator = kx::test::sharedTool("ooxml-validate")) {
        std::string report;
        EXPECT_EQ(kx::test::runCommand("'" + *validator + "' '" + path + "'", &report), 0) << report;
    }
}

// Without the library's templates (a bundle that lacks them), the parts they give are still in the
// package, from the program's own copies: the document's relationships name them, and a package
// whose relationship names a missing part is refused by word processors.
TEST(KXDocxWriter, PartsWhoseTemplatesAreMissingAreStillWritten) {
    const std::string empty = kx::pathJoin(kx::test::tempDir(), "no-templates");
    kx::createDirectories(empty);
    // The old value is copied into a string before setenv, because setenv may invalidate the
    // pointer that getenv returned. The copy lets the value be restored afterwards.
    const char* previous = std::getenv("KX_RESOURCE_DIR");
    const std::string saved = previous ? previous : "";
    // Pointing the resource folder at an empty directory makes every template lookup miss.
    setenv("KX_RESOURCE_DIR", empty.c_str(), 1);
    const std::string path = output("no-templates.docx");
    {
        KXDocxWriter writer(path, 1);
        writer.begainWriteDocument();
        ASSERT_FALSE(writer.hasFailed());
        writer.begainWritePage({612, 792}, 0);
        fillPage(*writer.currentPage(), 2);
        writer.endWritePage();
        EXPECT_TRUE(writer.packetZipFileIfNeed()) << writer.failureError().failureReason;
    }
    // A variable that was unset before is unset again, instead of being left as an empty string.
    if (previous)
        setenv("KX_RESOURCE_DIR", saved.c_str(), 1);
    else
        unsetenv("KX_RESOURCE_DIR");
    for (const char* part : {"word/styles.xml", "word/theme/theme1.xml", "word/webSettings.xml"})
        EXPECT_FALSE(unzipPart(path, part).empty()) << part;
    if (const std::optional<std::string> validator = kx::test::sharedTool("ooxml-validate")) {
        std::string report;
        EXPECT_EQ(kx::test::runCommand("'" + *validator + "' '" + path + "'", &report), 0) << report;
    }
}

TEST(KXDocxWriter, TheBodyEndsWithTheLastWrittenSectionWhenTheLastPageIsMissing) {
    const std::string path = output("missing-last.docx");
    KXDocxWriter writer(path, 3);  // three pages asked for, the last one never comes
    writer.begainWriteDocument();
    ASSERT_FALSE(writer.hasFailed());
    for (int page = 0; page < 2; ++page) {
        // The pages take indices 1 and 2 of the three announced; the second, 300 by 400 points, is
        // the last one written.
        writer.begainWritePage({300, 400}, page + 1);
        fillPage(*writer.currentPage(), 2);
        writer.endWritePage();
    }
    ASSERT_TRUE(writer.packetZipFileIfNeed());
    const std::string document = unzipPart(path, "word/document.xml");
    const size_t lastSect = document.rfind("<w:sectPr>");
    ASSERT_NE(lastSect, std::string::npos);
    EXPECT_EQ(document.find("</w:p>", lastSect), std::string::npos) << document.substr(lastSect);
    // Sizes are written in twentieths of a point, so 300 by 400 points becomes 6000 by 8000. This
    // shows the closing section record is page two's.
    EXPECT_NE(document.find("w:w=\"6000\" w:h=\"8000\"", lastSect), std::string::npos) << "the last page's size";
}

TEST(KXDocxWriter, AWriterFailureInAPageFailsTheDocumentAndLeavesNoFile) {
    const std::string path = output("broken.docx");
    KXDocxWriter writer(path, 1);
    writer.begainWriteDocument();
    ASSERT_FALSE(writer.hasFailed());
    writer.begainWritePage({612, 792}, 1);
    fillPage(*writer.currentPage(), 1);
    // Something closes more elements than it opened while the page is written.
    writer.documentWriter()->writeEndElement();
    writer.documentWriter()->writeEndElement();
    // Ending the page meets the unbalanced elements and marks the whole document as failed.
    writer.endWritePage();
    EXPECT_TRUE(writer.hasFailed());
    // A failed writer refuses to package, gives a reason, and leaves nothing at the path that
    // output() cleared beforehand.
    EXPECT_FALSE(writer.packetZipFileIfNeed());
    EXPECT_FALSE(writer.failureError().failureReason.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

namespace {

// A fully opaque 50 by 50 point picture at (x, 400), read from the given file.
std::shared_ptr<KXDocxRunImage> pictureRun(const std::string& file, double x) {
    auto run = std::make_shared<KXDocxRunImage>();
    KXDocxImageInfo info;
    info.setDisplayFrame({x, 400, 50, 50});
    info.opacity = 1;
    run->setPictInfo(info);
    run->setImagePath(file);
    return run;
}

}  // namespace

TEST(KXDocxWriter, PackagesOnlyWrittenPicturesNamedByTheirFormat) {
    const std::string path = output("media.docx");
    const std::string png("\x89PNG\r\n\x1a\n", 8);
    // An 8 by 8 three-channel JPEG of flat grey 128 supplies real JPEG bytes to hide under a .png
    // name.
    const std::string jpeg = kx::test::encodeJPEG(std::vector<std::uint8_t>(3 * 8 * 8, 128), 8, 8, 3);
    // Names that say another format, or none, or shout.
    const std::string shot = kx::test::writeTemp("Shot.PNG", png);
    // photo.png holds JPEG bytes, so its part is named .jpeg; Shot.PNG keeps its name, with the
    // extension in lower case.
    const std::string photo = kx::test::writeTemp("photo.png", jpeg);
    const std::string orphan = kx::test::writeTemp("orphan.png", png);
    const std::string logo = kx::test::writeTemp("logo.png", png);
    KXDocxWriter writer(path, 2);
    writer.begainWriteDocument();
    ASSERT_FALSE(writer.hasFailed());
    // Collection reads the file, so a path with no file, or a file in no known picture format,
    // gets an empty id.
    EXPECT_EQ(writer.collectImageWithPath(kx::pathJoin(kx::test::tempDir(), "never-written.png")), "")
        << "a missing file is not collected";
    EXPECT_EQ(writer.collectImageWithPath(kx::test::writeTemp("text.png", "not a picture")), "");

    writer.begainWritePage({612, 792}, 0);
    fillPage(*writer.currentPage(), 2);
    writer.currentPage()->allRunImageArray() = {pictureRun(shot, 72), pictureRun(photo, 200), pictureRun(logo, 300)};
    // Collected while the page was built, then left unused (a merge replaced it).
    EXPECT_FALSE(writer.collectImageWithPath(orphan).empty());
    writer.endWritePage();
    // A later page that withdraws a picture the first page wrote leaves it in the package.
    writer.begainWritePage({612, 792}, 1);
    fillPage(*writer.currentPage(), 1);
    // Withdrawing logo after page one has used it does not drop logo from the package.
    writer.removeCollectedImageWithPath(logo);
    writer.endWritePage();
    ASSERT_TRUE(writer.packetZipFileIfNeed()) << writer.failureError().failureReason;

    std::string listing;
    kx::test::runCommand("unzip -Z1 '" + path + "'", &listing);
    EXPECT_NE(listing.find("word/media/Shot.png"), std::string::npos) << listing;
    EXPECT_NE(listing.find("word/media/photo.jpeg"), std::string::npos) << listing;
    EXPECT_NE(listing.find("word/media/logo.png"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("orphan"), std::string::npos) << listing;
    // No packaged part keeps the upper-case extension.
    EXPECT_EQ(listing.find(".PNG"), std::string::npos) << listing;
    const std::string rels = unzipPart(path, "word/_rels/document.xml.rels");
    EXPECT_EQ(rels.find("orphan"), std::string::npos) << rels;
    const std::string document = unzipPart(path, "word/document.xml");
    const std::string types = unzipPart(path, "[Content_Types].xml");
    EXPECT_NE(types.find("image/jpeg"), std::string::npos) << types;
    // For each picture, the Id attribute nearest before its Target is read out. idAt + 4 skips the
    // four characters of Id=", and the id ends at the next quote. The document part must then
    // refer to that id.
    for (const char* target : {"media/Shot.png", "media/photo.jpeg", "media/logo.png"}) {
        const size_t at = rels.find(target);
        ASSERT_NE(at, std::string::npos) << target;
        const size_t idAt = rels.rfind("Id=\"", at);
        const std::string id = rels.substr(idAt + 4, rels.find('"', idAt + 4) - idAt - 4);
        EXPECT_NE(document.find("r:id=\"" + id + "\""), std::string::npos) << target << " is written as " << id;
    }
    if (const std::optional<std::string> validator = kx::test::sharedTool("ooxml-validate")) {
        std::string report;
        EXPECT_EQ(kx::test::runCommand("'" + *validator + "' '" + path + "'", &report), 0) << report;
    }
}

// Pictures are told apart by their file, names by their letters: two files whose names differ
// only in case are two pictures, each with a part of its own (part names do not tell case apart);
// the part name of a withdrawn picture is free again, and a picture collected again after its
// withdrawal goes after the others.
TEST(KXDocxWriter, PicturesWhoseNamesDifferOnlyInCase) {
    const std::string path = output("case.docx");
    const std::string png("\x89PNG\r\n\x1a\n", 8);
    const std::string folder = output("case-pictures");
    auto picture = [&](const std::string& name) {
        const std::string file = kx::pathJoin(folder, name);
        // Each picture's folder is created first, since some names sit in subfolders.
        kx::createDirectories(kx::pathDirectory(file));
        kx::writeFile(file, png);
        return file;
    };
    const std::string upper = picture("Fig.png"), lower = picture("fig.png"), shout = picture("other/FIG.png");
    const std::string dropped = picture("dropped/fig.png"), later = picture("later/fig.png");
    KXDocxWriter writer(path, 1);
    writer.begainWriteDocument();
    ASSERT_FALSE(writer.hasFailed());
    // Ids follow collection order from rId6. Fig.png and fig.png are different files, so they get
    // rId6 and rId7.
    EXPECT_EQ(writer.collectImageWithPath(upper), "rId6");
    EXPECT_EQ(writer.collectImageWithPath(lower), "rId7");
    EXPECT_EQ(writer.collectImageWithPath(dropped), "rId8");
    EXPECT_EQ(writer.collectImageWithPath(shout), "rId9");
    EXPECT_EQ(writer.collectImageWithPath(lower), "rId7") << "the same file again";
    // Withdrawing dropped frees its part name 3-fig.png, which later then takes, together with the
    // next id, rId10.
    writer.removeCollectedImageWithPath(dropped);
    EXPECT_EQ(writer.collectImageWithPath(later), "rId10");
    // upper is withdrawn and collected again. It gets a new id, rId11, and the first free name,
    // Fig.png, because part names are compared without regard to case.
    writer.removeCollectedImageWithPath(upper);
    EXPECT_EQ(writer.collectImageWithPath(upper), "rId11") << "collected again after its withdrawal";

    writer.begainWritePage({612, 792}, 0);
    fillPage(*writer.currentPage(), 1);
    writer.currentPage()->allRunImageArray() = {pictureRun(upper, 72), pictureRun(lower, 150), pictureRun(shout, 230),
                                                pictureRun(later, 310)};
    writer.endWritePage();
    ASSERT_TRUE(writer.packetZipFileIfNeed()) << writer.failureError().failureReason;

    // In the order collected: the withdrawn one's name taken by the later picture, the one collected
    // again last, under the first name free again.
    const std::string rels = unzipPart(path, "word/_rels/document.xml.rels");
    // Each entry is searched from where the previous one was found, so the relationships must
    // appear in this order: ids 7, 9, 10 and 11, each with its target.
    size_t at = 0;
    for (const char* entry :
         {"Id=\"rId7\" Type=\"", "Target=\"media/2-fig.png\"", "Id=\"rId9\" Type=\"", "Target=\"media/4-FIG.png\"",
          "Id=\"rId10\" Type=\"", "Target=\"media/3-fig.png\"", "Id=\"rId11\" Type=\"", "Target=\"media/Fig.png\""}) {
        const size_t next = rels.find(entry, at);
        ASSERT_NE(next, std::string::npos) << entry << " in order in " << rels;
        at = next;
    }
    // rId6 and rId8 belong to withdrawn collections and must not be listed.
    EXPECT_EQ(rels.find("rId6"), std::string::npos) << rels;
    EXPECT_EQ(rels.find("rId8"), std::string::npos) << rels;
    std::string listing;
    kx::test::runCommand("unzip -Z1 '" + path + "'", &listing);
    // The appended newline makes each name match a whole line of the listing, which -Z1 prints one
    // name per line.
    for (const char* name :
         {"word/media/Fig.png", "word/media/2-fig.png", "word/media/3-fig.png", "word/media/4-FIG.png"})
        EXPECT_NE(listing.find(std::string(name) + "\n"), std::string::npos) << name << " in " << listing;
    // Counting every word/media/ entry shows that exactly four pictures were packaged, with
    // nothing left over from the withdrawals.
    size_t media = 0;
    for (size_t from = listing.find("word/media/"); from != std::string::npos;
         from = listing.find("word/media/", from + 1))
        ++media;
    EXPECT_EQ(media, 4u) << listing;
}

// Pictures held in memory are written into the package while the pages go on, with the bytes a
// direct write gives; one that cannot be written fails the package (the document refers to it)
// instead of going missing, and nothing is left at the destination.
TEST(KXDocxWriter, HeldPicturesAreWrittenMeanwhileAndOneThatCannotBeFailsThePackage) {
    // A 4 by 3 RGBA picture of 48 bytes, each filled with i*7 cut to a byte; for example, byte 40
    // is 280, stored as 24.
    auto picture = kx::Image::make(4, 3, kx::PixelFormat::RGBA8);
    for (size_t i = 0; i < picture->pixels.size(); ++i) picture->pixels[i] = static_cast<std::uint8_t>(i * 7);
    const std::string direct = kx::pathJoin(kx::test::tempDir(), "held-direct.png");
    // The same picture, written straight to a file, gives the bytes that the packaged part must
    // match.
    ASSERT_TRUE(KXWriteCGImageToURL(picture, direct, kx::ImageFileType::PNG, 72, 72, 1.0f, 3));
    // The writable pass packages the held picture; the other pass puts it under a regular file,
    // where it cannot be written.
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "writable" : "unwritable");
        const std::string path = output(writable ? "held.docx" : "held-fails.docx");
        // A folder that is a file cannot take the picture.
        const std::string folder = writable ? kx::test::tempDir() : kx::test::writeTemp("not-a-folder", "x");
        const std::string file = kx::pathJoin(folder, writable ? "held-picture.png" : "held-picture-fails.png");
        kx::removeAll(file);
        KXDocxWriter writer(path, 1);
        writer.begainWriteDocument();
        writer.begainWritePage({612, 792}, 0);
        {
            // While the Deferral lives, the write below only holds the picture in the shared
            // store, so the file does not exist yet.
            KXPictureStore::Deferral page;
            ASSERT_TRUE(KXWriteOrDeferCGImageToURL(picture, file, kx::ImageFileType::PNG, 72, 72, 1.0f, 3));
            ASSERT_FALSE(kx::fileExists(file)) << "held, not written";
            fillPage(*writer.currentPage(), 1);
            writer.currentPage()->allRunImageArray() = {pictureRun(file, 72)};
            writer.endWritePage();
        }
        // Packaging writes the held picture. If that write fails, the package fails with a reason
        // naming the picture, and nothing is left at the destination.
        const bool packaged = writer.packetZipFileIfNeed();
        EXPECT_EQ(packaged, writable) << writer.failureError().failureReason;
        if (!writable) {
            EXPECT_NE(writer.failureError().failureReason.find("Can't write the picture"), std::string::npos)
                << writer.failureError().failureReason;
            EXPECT_FALSE(kx::fileExists(path));
            continue;
        }
        std::string listing;
        kx::test::runCommand("unzip -Z1 '" + path + "'", &listing);
        EXPECT_NE(listing.find("word/media/held-picture.png"), std::string::npos) << listing;
        // The packaged bytes must equal those of the direct write.
        EXPECT_EQ(unzipPart(path, "word/media/held-picture.png"), kx::readFile(direct).value_or(""));
    }
    // Neither pass leaves anything held in the shared store.
    EXPECT_EQ(KXPictureStore::shared().heldCount(), 0u);
}


// A definition needs a non-empty start and format, while level text and alignment may be empty. A
// record equal to an earlier one in all four fields is listed only once.
TEST(KXDocxWriter, NumberingDefinitionsNeedAStartAndAFormatAndAreListedOnce) {
    KXDocxWriter writer(output("numbering-table.docx"), 1);
    writer.begainWriteDocument();
    ASSERT_FALSE(writer.hasFailed());
    EXPECT_TRUE(writer.docxNumberingTable().empty());
    writer.collectNumberWithStart({}, {}, {}, {});  // what the exporter gives at the end of a conversion
    writer.collectNumberWithStart("1", "", "%1.", "left");
    writer.collectNumberWithStart("", "decimal", "%1.", "left");
    EXPECT_TRUE(writer.docxNumberingTable().empty());
    writer.collectNumberWithStart("1", "decimal", "%1.", "left");
    writer.collectNumberWithStart("1", "decimal", "%1.", "left");
    // This one differs only in its level text, so it is a second record.
    writer.collectNumberWithStart("1", "decimal", "%1)", "left");
    writer.collectNumberWithStart("3", "lowerRoman", "", "");  // level text and alignment may be empty
    const std::vector<KXDocxWriter::NumberingRecord> want = {
        {"1", "decimal", "%1.", "left"}, {"1", "decimal", "%1)", "left"}, {"3", "lowerRoman", "", ""}};
    EXPECT_EQ(writer.docxNumberingTable(), want);
    // Beginning a document again empties the table.
    writer.begainWriteDocument();
    EXPECT_TRUE(writer.docxNumberingTable().empty()) << "each document starts without";
}

// A font is added only if it has both a name and a family, and only once. A name already among the
// standard fonts, such as Arial, is not added again.
TEST(KXDocxWriter, CollectedFontsJoinTheFontTable) {
    const std::string path = output("font-table.docx");
    KXDocxWriter writer(path, 1);
    writer.begainWriteDocument();
    ASSERT_FALSE(writer.hasFailed());
    writer.collectFontWithAltName("Courier New", "modern", "00", "fixed");
    writer.collectFontWithAltName("Courier New", "modern", "00", "fixed");
    writer.collectFontWithAltName("Arial", "swiss", "00", "variable");  // listed already
    writer.collectFontWithAltName("", "swiss", "00", "variable");
    writer.collectFontWithAltName("Nameless Family", "", "00", "variable");
    // Three entries: the two standard fonts plus Courier New, the only addition.
    ASSERT_EQ(writer.docxFontTable().size(), 3u);
    // The record lists charset before family, the reverse of the collect call's argument order.
    EXPECT_EQ(writer.docxFontTable().back(), (KXDocxWriter::FontRecord{"Courier New", "00", "modern", "fixed"}));
    writer.begainWritePage({612, 792}, 1);
    writer.endWritePage();
    ASSERT_TRUE(writer.packetZipFileIfNeed()) << writer.failureError().failureReason;
    std::string fonts;
    // Newlines and tabs are dropped so that element sequences match whatever the indentation.
    for (char c : unzipPart(path, "word/fontTable.xml"))
        if (c != '\n' && c != '\t') fonts.push_back(c);
    const size_t arial = fonts.find("w:name=\"Arial\""), courier = fonts.find("w:name=\"Courier New\"");
    ASSERT_NE(courier, std::string::npos) << fonts;
    // Collected fonts come after the standard ones.
    EXPECT_LT(arial, courier) << "after the fonts every document lists";
    EXPECT_NE(fonts.find("<w:family w:val=\"modern\"/><w:pitch w:val=\"fixed\"/>", courier), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find("w:name=\"Courier New\"", courier + 1), std::string::npos) << "listed once";
}

TEST(KXDocxWriter, WritesANumberingPartWithOneAbstractDefinition) {
    const std::string path = output("numbering-part.docx");
    KXDocxWriter writer(path, 1);
    writer.begainWriteDocument();
    ASSERT_FALSE(writer.hasFailed());
    writer.collectNumberWithStart("1", "decimal", "%1.", "left");
    writer.begainWritePage({612, 792}, 1);
    writer.endWritePage();
    // The numbering part is written by an explicit call before packaging.
    writer._docxWrite_Word_Numbering();
    ASSERT_TRUE(writer.packetZipFileIfNeed()) << writer.failureError().failureReason;
    const std::string numbering = unzipPart(path, "word/numbering.xml");
    ASSERT_FALSE(numbering.empty());
    std::string flat;
    for (char c : numbering)
        if (c != '\n' && c != '\t') flat.push_back(c);
    // The part's root declares each of these namespace prefixes.
    for (const char* prefix : {"ve", "o", "r", "m", "v", "wp", "w10", "w", "wne"})
        EXPECT_NE(flat.find(std::string(" xmlns:") + prefix + "=\""), std::string::npos) << prefix;
    // The part holds a single abstract definition with only its multilevel type, and the numbering
    // element closes right after it.
    EXPECT_NE(flat.find("<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"hybridMultilevel\"/>"
                        "</w:abstractNum></w:numbering>"),
              std::string::npos)
        << flat;
    EXPECT_EQ(flat.find("decimal"), std::string::npos) << "the listed definitions are not written";
    // The content types list the numbering part.
    EXPECT_NE(unzipPart(path, "[Content_Types].xml").find("/word/numbering.xml"), std::string::npos);
}
