// Typed reads of the settings store with their defaults, the output folder kept under its key, the
// unique output path, the image tables' segment rules and the preferences' values.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <thread>

#include "JobsFixture.h"
#include "app/jobs/KXCUtilities.h"
#include "app/jobs/KXImageTables.h"
#include "app/jobs/KXPreferences.h"
#include "app/jobs/KXSandBoxUtilities.h"
#include "app/jobs/KXSystemInformation.h"

using namespace kx;
using namespace kx::test;

namespace {

class StoredSettingsTest : public JobsTest {};

// Reading an absent key that has a default writes that default into the store and synchronizes
// once per write.
TEST_F(StoredSettingsTest, AReadOfAnAbsentKeyStoresItsDefault) {
    // Removes the export folder key so the comparison below sees only the four keys read here.
    store.removeObjectForKey(KXDefaulExportDirectory_SandBox);
    EXPECT_FALSE(KXCUtilities::boolValueForKey(Setting_Key_Docuvane_Word_enableShapToImage, false));
    EXPECT_EQ(KXCUtilities::integerValueForKey(Setting_Key_Docuvane_Image_ImageDPI, 144), 144);
    EXPECT_FLOAT_EQ(KXCUtilities::floatValueForKey(Setting_Key_Docuvane_Image_ImageQuality, 0.92f), 0.92f);
    EXPECT_EQ(KXCUtilities::stringValueForKey(Setting_Key_Docuvane_OutputFormat, std::string("Microsoft Word(.docx)")),
              "Microsoft Word(.docx)");
    // A string read without a default leaves the key absent.
    EXPECT_EQ(KXCUtilities::stringValueForKey("no-such-key", std::nullopt), std::nullopt);

    using V = KXMemorySettingsStore::Value;
    // The integer default is kept as std::int64_t, so the expected map must hold that same type to
    // compare equal.
    const std::map<std::string, V> expected = {
        {Setting_Key_Docuvane_Word_enableShapToImage, V(false)},
        {Setting_Key_Docuvane_Image_ImageDPI, V(std::int64_t(144))},
        {Setting_Key_Docuvane_Image_ImageQuality, V(0.92f)},
        {Setting_Key_Docuvane_OutputFormat, V(std::string("Microsoft Word(.docx)"))},
    };
    EXPECT_EQ(store.values(), expected);
    // Four defaults written, four synchronizations; the read with no default wrote nothing and did
    // not synchronize.
    EXPECT_EQ(store.synchronizeCount(), 4);
}

TEST_F(StoredSettingsTest, AStoredValueWinsOverTheDefault) {
    store.setBool(Setting_Key_Docuvane_Word_isMergeParagraphs, false);
    store.setInteger(Setting_Key_Docuvane_Image_ImageDPI, 300);
    store.setFloat(Setting_Key_Docuvane_Image_ImageQuality, 0.3f);
    store.setString(Setting_Key_Docuvane_OutputFormat, "Rich Text File(.rtf)");
    // Values kept as text (as a settings file gives them back) read as their type.
    store.setString(Setting_Key_Docuvane_Excel_IsAiosAddToRow, "false");
    // Text values are converted on read: "2" reads as the integer 2, and "true"/"false" read as
    // bools.
    store.setString(Setting_Key_Docuvane_Excel_FormatStyle, "2");
    store.setString(Setting_Key_Docuvane_Excel_IsEachPageSheet, "true");
    EXPECT_FALSE(KXCUtilities::boolValueForKey(Setting_Key_Docuvane_Word_isMergeParagraphs, true));
    EXPECT_EQ(KXCUtilities::integerValueForKey(Setting_Key_Docuvane_Image_ImageDPI, 144), 300);
    EXPECT_FLOAT_EQ(KXCUtilities::floatValueForKey(Setting_Key_Docuvane_Image_ImageQuality, 0.92f), 0.3f);
    EXPECT_EQ(KXCUtilities::stringValueForKey(Setting_Key_Docuvane_OutputFormat, std::nullopt), "Rich Text File(.rtf)");
    EXPECT_FALSE(KXCUtilities::boolValueForKey(Setting_Key_Docuvane_Excel_IsAiosAddToRow, true));
    EXPECT_EQ(KXCUtilities::integerValueForKey(Setting_Key_Docuvane_Excel_FormatStyle, 0), 2);
    EXPECT_TRUE(KXCUtilities::boolValueForKey(Setting_Key_Docuvane_Excel_IsEachPageSheet, false));
    // Reads of keys that are present write nothing, so the count stays 0 despite the store's own
    // setters above.
    EXPECT_EQ(store.synchronizeCount(), 0);
}

// A German number format in the process locale does not change how stored text reads back.
TEST_F(StoredSettingsTest, StoredTextReadsTheSameUnderAnyLocale) {
    // A German locale uses a comma as its decimal mark; the stored "0.83" must still read as 0.83.
    // The test is skipped when that locale is missing.
    ScopedLocale german("de_DE.UTF-8");
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    store.setString(Setting_Key_Docuvane_Image_ImageQuality, "0.83");
    EXPECT_FLOAT_EQ(KXCUtilities::floatValueForKey(Setting_Key_Docuvane_Image_ImageQuality, 0.92f), 0.83f);
}

// The free name puts " N" before the last extension, starting at 2 and skipping numbers already
// taken. A name with no extension gets " N" at its end, and a folder with the name counts as
// taken.
TEST_F(StoredSettingsTest, UniqueOutputPaths) {
    const std::string folder = freshFolder("unique");
    for (const char* name : {"report.docx", "report 2.docx", "notes", "archive.tar.gz"})
        writeFile(pathJoin(folder, name), "x");
    createDirectories(pathJoin(folder, "pictures.jpeg"));
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"free.docx", "free.docx"},
        {"report.docx", "report 3.docx"},    // report.docx and report 2.docx are taken
        {"notes", "notes 2"},                // no extension
        {"archive.tar.gz", "archive.tar 2.gz"},
        {"pictures.jpeg", "pictures 2.jpeg"},  // a folder takes the name too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KXCUtilities::getNewPathby(pathJoin(folder, c.name)), pathJoin(folder, c.expected));
        // A finished output put in place takes the same name: a file, or a folder with its files.
        for (bool asFolder : {false, true}) {
            // Each move gets a new staging folder, so every staged output starts out alone.
            const std::string staged = pathJoin(freshFolder("staged"), "output");
            if (asFolder) {
                createDirectories(staged);
                writeFile(pathJoin(staged, "page.png"), "page");
            } else {
                writeFile(staged, "output");
            }
            // The move returns the placed path; value_or("") turns a failed move into an empty
            // string, which never equals an expected path.
            const std::string placed = KXCUtilities::moveToNewPathBy(staged, pathJoin(folder, c.name)).value_or("");
            EXPECT_EQ(placed, pathJoin(folder, c.expected));
            EXPECT_FALSE(fileExists(staged));
            EXPECT_EQ(readFile(asFolder ? pathJoin(placed, "page.png") : placed), asFolder ? "page" : "output");
            // Removing the placed output frees the name again, so the folder pass and the file
            // pass expect the same name.
            removeAll(placed);
        }
    }
    EXPECT_EQ(*readFile(pathJoin(folder, "report.docx")), "x") << "the files that were there are left alone";
}

// Jobs of several windows or programs putting their outputs into one folder at once never take the
// same name, and none of them takes a name a file already has.
TEST_F(StoredSettingsTest, OutputsPutInPlaceAtOnceTakeDistinctNames) {
    const std::string folder = freshFolder("placed");
    // This name is already taken, so every move must skip number 3.
    writeFile(pathJoin(folder, "report 3.docx"), "someone else's");
    // 8 threads × 12 moves = 96 outputs; with the existing file, the folder must end with 97
    // entries.
    constexpr int kThreads = 8, kEach = 12;
    std::vector<std::vector<std::string>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each job's outputs are ready beside the folder (files, and folders for every other job).
        const std::string staging = freshFolder("staging-" + std::to_string(t));
        for (int i = 0; i < kEach; ++i) {
            const std::string staged = pathJoin(staging, std::to_string(i));
            // Odd-numbered jobs move empty folders; even-numbered ones move files whose content
            // names their job and index.
            if (t % 2 == 1)
                createDirectories(staged);
            else
                writeFile(staged, std::to_string(t) + "/" + std::to_string(i));
        }
        // t and staging are captured by value, so each thread keeps its own copies. Each thread
        // appends only to got[t], so no vector is written by two threads.
        threads.emplace_back([&, t, staging] {
            for (int i = 0; i < kEach; ++i)
                got[t].push_back(KXCUtilities::moveToNewPathBy(pathJoin(staging, std::to_string(i)),
                                                               pathJoin(folder, "report.docx"))
                                     .value_or(""));
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::set<std::string> names;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i) {
            const std::string& path = got[t][i];
            EXPECT_NE(path, "");
            EXPECT_NE(path, pathJoin(folder, "report 3.docx"));
            // Only files are checked for content, since the moved folders are empty.
            if (t % 2 == 0) {
                EXPECT_EQ(readFile(path), std::to_string(t) + "/" + std::to_string(i));
            }
            names.insert(path);
        }
    // 96 distinct paths means no two moves got the same name.
    EXPECT_EQ(names.size(), size_t(kThreads * kEach)) << "a name was taken twice";
    EXPECT_EQ(listDirectory(folder).size(), size_t(kThreads * kEach + 1));
    EXPECT_EQ(*readFile(pathJoin(folder, "report 3.docx")), "someone else's");
}

// A folder that takes no new entry is no lack of names: the reason comes back, and the output stays
// where it was.
TEST_F(StoredSettingsTest, AnOutputThatCannotBePutInPlaceSaysWhy) {
    const std::string staged = pathJoin(freshFolder("staged"), "output");
    writeFile(staged, "output");
    std::string whyNot;
    // A target whose folder does not exist fails with the reason "no such file", not with an empty
    // reason.
    EXPECT_EQ(KXCUtilities::moveToNewPathBy(staged, pathJoin(outputFolder, "gone/report.docx"), &whyNot), std::nullopt);
    EXPECT_EQ(whyNot, "no such file");
    const std::string folder = freshFolder("full");
    writeFile(pathJoin(folder, "a.txt"), "x");
    writeFile(pathJoin(folder, "a 2.txt"), "x");
    // The fourth argument is the limit. With a.txt and "a 2.txt" both taken and a limit of 2, no
    // name is left: the result is nullopt with an empty reason, and the staged file stays where it
    // was.
    EXPECT_EQ(KXCUtilities::moveToNewPathBy(staged, pathJoin(folder, "a.txt"), &whyNot, 2), std::nullopt);
    EXPECT_EQ(whyNot, "") << "every name was taken";
    EXPECT_EQ(readFile(staged), "output");
    EXPECT_EQ(readFile(pathJoin(folder, "a.txt")), "x");
}

// The search gives up with no answer instead of handing back a name that may be taken.
TEST_F(StoredSettingsTest, UniquePathSearchStopsAtItsLimit) {
    // a.txt and "a 2" to "a 5" exist, so a limit of 5 finds nothing and a limit of 6 yields "a
    // 6.txt": the limit is the highest number tried.
    const std::string folder = freshFolder("crowded");
    writeFile(pathJoin(folder, "a.txt"), "x");
    for (int n = 2; n <= 5; ++n) writeFile(pathJoin(folder, "a " + std::to_string(n) + ".txt"), "x");
    EXPECT_EQ(KXCUtilities::getNewPathby(pathJoin(folder, "a.txt"), 5), std::nullopt);
    EXPECT_EQ(KXCUtilities::getNewPathby(pathJoin(folder, "a.txt"), 6), pathJoin(folder, "a 6.txt"));
}

// The chosen folder is stored as a path and read back only while it still exists; after it is
// removed, or its key is deleted, the read gives nullopt.
TEST_F(StoredSettingsTest, TheOutputFolderIsAPathThatMustStillExist) {
    const std::string chosen = freshFolder("chosen");
    EXPECT_TRUE(KXSandBoxUtilities::SaveUserSelectedOutputURLBookmark(chosen));
    EXPECT_EQ(KXSandBoxUtilities::UserSelectedOutputURLBookmark(), chosen);
    EXPECT_TRUE(KXSandBoxUtilities::isReadAndWritableUserSelectedOutputURLBookmark());
    EXPECT_TRUE(KXSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark());

    // An empty choice stores nothing: the previous folder stays.
    EXPECT_FALSE(KXSandBoxUtilities::SaveUserSelectedOutputURLBookmark(""));
    EXPECT_EQ(KXSandBoxUtilities::UserSelectedOutputURLBookmark(), chosen);

    // A folder removed since it was chosen no longer resolves.
    removeAll(chosen);
    EXPECT_EQ(KXSandBoxUtilities::UserSelectedOutputURLBookmark(), std::nullopt);
    EXPECT_FALSE(KXSandBoxUtilities::isReadAndWritableUserSelectedOutputURLBookmark());
    store.removeObjectForKey(KXDefaulExportDirectory_SandBox);
    EXPECT_EQ(KXSandBoxUtilities::UserSelectedOutputURLBookmark(), std::nullopt);
}

// Without a user-dirs.dirs file under XDG_CONFIG_HOME, the default is ~/Downloads. With one,
// XDG_DOWNLOAD_DIR is used and $HOME in it is expanded. The checks are EXPECTs, so the environment
// is always restored at the end.
TEST_F(StoredSettingsTest, TheDefaultOutputFolderIsTheDownloadsFolder) {
    const std::string config = freshFolder("xdg-config");
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    // Copied because the pointer from getenv may not stay valid after setenv.
    const std::string saved = previous ? previous : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(KXSandBoxUtilities::defaultOutputDirectory(), pathJoin(homeDirectory(), "Downloads"));
    writeFile(pathJoin(config, "user-dirs.dirs"), "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
    EXPECT_EQ(KXSandBoxUtilities::defaultOutputDirectory(), homeDirectory() + "/Fetched");
    if (previous) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

// A DPI below the table (20, -3) gives segment 0 and one above it (5000) gives 9; 100 and 250 fall
// in the same segment as 144. For quality, 1.0 and above give segment 4, while 0.05, 0.7 and NaN
// give segment 3, the 0.92 one.
TEST(ImageTables, SegmentForAStoredValue) {
    struct DPICase {
        std::int64_t dpi;
        int segment;
    } dpis[] = {{100, 5}, {20, 0}, {36, 0}, {144, 5}, {300, 7}, {1200, 9}, {5000, 9}, {250, 5}, {-3, 0}};
    for (const DPICase& c : dpis) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(KXImageTables::selectedSegmentFor_ImageDPI(c.dpi), c.segment);
    }
    struct QualityCase {
        double quality;
        int segment;
    } qualities[] = {{0.95, 3}, {0.875, 2}, {0.05, 3}, {0.3, 0}, {1.0, 4}, {7.0, 4}, {0.7, 3}, {std::nan(""), 3}};
    for (const QualityCase& c : qualities) {
        SCOPED_TRACE(c.quality);
        EXPECT_EQ(KXImageTables::selectedSegmentFor_ImageQuality(c.quality), c.segment);
    }
}

TEST(ImageTables, ValueForASegment) {
    EXPECT_EQ(KXImageTables::imageDPIForSegment(0), 36);
    EXPECT_EQ(KXImageTables::imageDPIForSegment(9), 1200);
    EXPECT_EQ(KXImageTables::imageDPIForSegment(10), 144);
    EXPECT_EQ(KXImageTables::imageDPIForSegment(-1), 144);
    EXPECT_EQ(KXImageTables::imageQualityForSegment(3), 0.9200000166893005);
    EXPECT_EQ(KXImageTables::imageQualityForSegment(5), 0.9200000166893005);
    EXPECT_EQ(KXImageTables::imageQualityForSegment(0), double(0.3f));
}

class PreferencesTest : public JobsTest {};

// Creating the preferences writes the three defaults into the store, so they can be read back
// directly from it.
TEST_F(PreferencesTest, AFreshStoreGetsTheThreeDefaults) {
    KXPreferences preferences;
    EXPECT_TRUE(preferences.openFileAfterConversion());
    EXPECT_TRUE(preferences.parserPDFAnnots());
    EXPECT_EQ(preferences.imageDPI(), 144);
    EXPECT_TRUE(store.boolForKey(KXDocuvaneSettings_OpenFileAfterConversion));
    EXPECT_TRUE(store.boolForKey(KXDocuvaneSettings_ParserPDFAnnotsAction));
    EXPECT_EQ(store.integerForKey(KXDocuvaneSettings_ImageDPI), 144);
}

// clampImageDPI lowers only the value held in memory (2000 to 1200); the store keeps 2000. The
// setters do store their values, as a second KXPreferences reads them back.
TEST_F(PreferencesTest, ChangesAreStoredAndTheResolutionIsClampedOnlyForShowing) {
    store.setInteger(KXDocuvaneSettings_ImageDPI, 2000);
    KXPreferences preferences;
    EXPECT_EQ(preferences.imageDPI(), 2000);
    preferences.clampImageDPI();
    EXPECT_EQ(preferences.imageDPI(), 1200);
    EXPECT_EQ(store.integerForKey(KXDocuvaneSettings_ImageDPI), 2000);

    preferences.setOpenFileAfterConversion(false);
    preferences.setParserPDFAnnots(false);
    preferences.setImageDPI(36);
    KXPreferences reread;
    EXPECT_FALSE(reread.openFileAfterConversion());
    EXPECT_FALSE(reread.parserPDFAnnots());
    EXPECT_EQ(reread.imageDPI(), 36);
}

// The technical-support message's system version, from os-release, and machine model, from the
// firmware's model files.
TEST(SystemInformation, VersionAndModel) {
    // The version comes from VERSION_ID, padded to three parts with each part read as a number
    // ("22.04" gives "22.4.0"). Quotes of either kind are accepted, and a missing or non-numeric
    // value gives "0.0.0".
    struct VersionCase {
        const char* osRelease;
        const char* version;
    } versions[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n", "12.0.0"},
        {"VERSION_ID=22.04\n", "22.4.0"},
        {"VERSION_ID='3.19.1'", "3.19.1"},
        {"ID=debian\nVERSION_ID=\"rolling\"\n", "0.0.0"},
        {"NAME=Debian\n", "0.0.0"},
        {"", "0.0.0"},
    };
    for (const VersionCase& c : versions) EXPECT_EQ(systemVersionFromOsRelease(c.osRelease), c.version) << c.osRelease;
    // The running system's version must also have exactly three parts.
    const std::string mustBeThree = KXSystemVersionString();
    EXPECT_EQ(std::count(mustBeThree.begin(), mustBeThree.end(), '.'), 2) << mustBeThree;

    const std::string named = writeTemp("product_name", "ThinkPad X1 Carbon\n");
    // The length 23 keeps the trailing NUL in the file, so the model must be read up to that NUL.
    const std::string treeModel = writeTemp("model", std::string("Raspberry Pi 4 Model B\0", 23));
    const std::string blank = writeTemp("blank_name", "\n");
    const std::string empty = writeTemp("empty_name", "");
    const std::string missing = pathJoin(tempDir(), "no-such-model-file");
    // Files are tried in order and the first one that has bytes decides: a file holding only a
    // newline gives "" and stops the search. Zero-byte and missing files are skipped, and with
    // none left the result is "Unknow device".
    struct ModelCase {
        const char* name;
        std::vector<std::string> files;
        const char* model;
    } models[] = {
        {"the first file", {named, treeModel}, "ThinkPad X1 Carbon"},
        {"a model ending at a NUL", {missing, treeModel}, "Raspberry Pi 4 Model B"},
        {"an empty model", {blank, named}, ""},
        {"a file of no bytes is no model", {empty, named}, "ThinkPad X1 Carbon"},
        {"no file", {missing}, "Unknow device"},
        {"nothing to read", {}, "Unknow device"},
    };
    for (const ModelCase& c : models) EXPECT_EQ(hardwareModelFromFiles(c.files), c.model) << c.name;
}

}  // namespace
