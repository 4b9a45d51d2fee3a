// The KXDocuvane program when things go wrong, as a new user and as an attacker try it: what is at
// the output path survives a failed run; failed and interrupted runs leave nothing half-written;
// failed pages are said and counted in the exit status; success is claimed only for a success;
// declared page counts and stream lengths cost nothing; parallel runs share a folder safely; only
// regular files are read; and every failure says why, on standard error too.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "CommandLineHarness.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/Unicode.h"
#include "support/LongWork.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

extern char** environ;

using namespace kx;
using namespace kx::test;

namespace {

const char* const kHelvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

// Text near the lower left corner, on the smallest of the pages below.
std::string textPage(const std::string& text) { return "BT /F1 12 Tf 5 40 Td (" + text + ") Tj ET"; }

// A document of `pages` pages, each saying "Page <n>", the page `huge` (1-based; 0 for none) larger
// than a PDF page may be (20,000 points a side), which no output draws.
std::string pagesDocument(int pages, int huge = 0) {
    PDFBuilder b;
    for (int n = 1; n <= pages; ++n)
        b.addPage(textPage("Page " + std::to_string(n)), kHelvetica,
                  n == huge ? "/MediaBox [0 0 20000 20000]" : format("/MediaBox [0 0 %d 100]", 100 * n));
    return b.build();
}

// One real page under a root node that declares `count` pages.
std::string declaredCount(const std::string& count) {
    PDFBuilder b;
    const int pages = b.reserve();
    const int content = b.addStream("", textPage("The only page"));
    const int page = b.add(format("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 200 200] /Contents %d 0 R /Resources %s >>",
                                  pages, content, kHelvetica));
    b.set(pages, format("<< /Type /Pages /Kids [%d 0 R] /Count %s >>", page, count.c_str()));
    return b.buildWithRoot(b.add(format("<< /Type /Catalog /Pages %d 0 R >>", pages)));
}

// A page the page look-up cannot reach: its parent node declares no page.
std::string unreachablePage() {
    PDFBuilder b;
    const int inner = b.reserve();
    const int content = b.addStream("", textPage("Out of reach"));
    const int page = b.add(format("<< /Type /Page /MediaBox [0 0 200 200] /Contents %d 0 R /Resources %s >>", content, kHelvetica));
    b.set(inner, format("<< /Type /Pages /Kids [%d 0 R] /Count 0 >>", page));
    const int root = b.add(format("<< /Type /Pages /Kids [%d 0 R] /Count 1 >>", inner));
    return b.buildWithRoot(b.add(format("<< /Type /Catalog /Pages %d 0 R >>", root)));
}

std::string withoutPages(const std::string& pagesNode) {
    PDFBuilder b;
    if (pagesNode.empty()) return b.buildWithRoot(b.add("<< /Type /Catalog >>"));
    const int pages = b.add(pagesNode);
    return b.buildWithRoot(b.add(format("<< /Type /Catalog /Pages %d 0 R >>", pages)));
}

// `pages` pages sharing one content stream whose /Length runs 5000 bytes past its end.
std::string sharedStreamWithWrongLength(int pages) {
    PDFBuilder b;
    const int node = b.reserve();
    const std::string data = textPage("Shared line");
    const int content = b.add(format("<< /Length %zu >>\nstream\n%s\nendstream", data.size() + 5000, data.c_str()));
    std::string kids;
    for (int i = 0; i < pages; ++i)
        kids += format("%d 0 R ", b.add(format("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 200 200] /Contents %d 0 R "
                                               "/Resources %s >>",
                                               node, content, kHelvetica)));
    b.set(node, format("<< /Type /Pages /Kids [%s] /Count %d >>", kids.c_str(), pages));
    return b.buildWithRoot(b.add(format("<< /Type /Catalog /Pages %d 0 R >>", node)));
}

std::string pdfFile(const std::string& name, const std::string& bytes) { return writeTemp(name + ".pdf", bytes); }

// A locked copy made by qpdf (AES-256), when qpdf is installed; else by MuPDF's writer.
std::string lockedByQpdf() {
    const std::string plain = pdfFile("to-lock", pagesDocument(1));
    const std::string locked = pathJoin(tempDir(), "locked-by-qpdf.pdf");
    if (haveCommand("qpdf") &&
        runCommand("qpdf --encrypt user owner 256 -- " + shellQuoted(plain) + " " + shellQuoted(locked)) == 0)
        return locked;
    return pdfFile("locked-by-qpdf", encryptPDF(pagesDocument(1), "user", "owner"));
}

std::string lastLine(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool isRoot() { return geteuid() == 0; }

// Documents long enough to be under way when a signal comes: 4,000 pages sharing one stream, as
// text; 300 letter pages, as page images.
std::string manyPagesFile() { return pdfFile("many-pages", sharedStreamWithWrongLength(4000)); }
std::string letterPagesFile() {
    PDFBuilder b;
    for (int i = 0; i < 300; ++i) b.addPage(textPage("Letter"), kHelvetica);
    return pdfFile("letter-pages", b.build());
}

// A letter page, then a page that draws for many minutes: a mesh shading of 200,000 triangles each
// covering the page, after 2.4 million operators that allow it ten minutes.
std::string pageThatDrawsForMinutesFile() {
    auto big = [](std::uint32_t v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xff)}; };
    auto vertex = [&](std::uint32_t x, std::uint32_t y, int t) { return '\0' + big(x) + big(y) + static_cast<char>(t); };
    std::string pair = vertex(0, 0, 0) + vertex(65535, 0, 128) + vertex(0, 65535, 255) + vertex(65535, 65535, 255) +
                       vertex(65535, 0, 128) + vertex(0, 65535, 0);
    std::string mesh, operators;
    for (int i = 0; i < 100000; ++i) mesh += pair;
    for (int i = 0; i < 2400000; ++i) operators += "0 g\n";
    PDFBuilder b;
    const int shading = b.addFlateStream(
        "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 "
        "/Decode [0 612 0 792 0 1] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>",
        mesh);
    const int content = b.addFlateStream("", operators + "/Sh sh\n");
    const int pages = b.reserve();
    const int first = b.add(format("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents %d 0 R /Resources %s >>",
                                   pages, b.addStream("", textPage("Letter")), kHelvetica));
    const int second = b.add(format("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                                    "/Resources << /Shading << /Sh %d 0 R >> >> >>",
                                    pages, content, shading));
    b.set(pages, format("<< /Type /Pages /Kids [%d 0 R %d 0 R] /Count 2 >>", first, second));
    return pdfFile("draws-for-minutes", b.buildWithRoot(b.add(format("<< /Type /Catalog /Pages %d 0 R >>", pages))));
}

// A run of the program that was sent a signal: the status waitpid gives (-1 when it could not be
// started, or the signal was never sent), and the seconds from the signal to the end of the run.
struct SignalledRun {
    int status = -1;
    double secondsToEnd = 0;
};

// Runs the program and sends it the signal `delay` seconds after its output first shows `trigger`
// (the conversion is under way then). With `temporary`, the program's TMPDIR is that folder. With
// `holdUntil`, the output is left unread from the trigger on (the program's reports wait in a full
// pipe, and so does the end of its run) until holdUntil() is true, and the signal is sent then.
SignalledRun runSignalled(const std::vector<std::string>& arguments, int signal, const std::string& trigger,
                          double delay, std::string* output, const std::string& temporary = {},
                          const std::function<bool()>& holdUntil = {}) {
    SignalledRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> args = {program()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e)
        if (temporary.empty() || std::string(*e).rfind("TMPDIR=", 0) != 0) variables.emplace_back(*e);
    if (!temporary.empty()) variables.push_back("TMPDIR=" + temporary);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return run;
    }
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> due, sent;
    char buf[4096];
    for (;;) {
        if (due && !sent && holdUntil) {
            const auto limit = Clock::now() + std::chrono::duration_cast<Clock::duration>(hangLimit(60));
            while (!holdUntil() && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (due && !sent && Clock::now() >= *due) {
            kill(pid, signal);
            sent = Clock::now();
        }
        pollfd readable{pipeFds[0], POLLIN, 0};
        const int wait = due && !sent ? static_cast<int>(std::max<std::int64_t>(
                                            0, std::chrono::duration_cast<std::chrono::milliseconds>(*due - Clock::now()).count()))
                                      : -1;
        if (poll(&readable, 1, wait) == 0) continue;
        const ssize_t n = read(pipeFds[0], buf, sizeof buf);
        if (n <= 0) break;
        output->append(buf, static_cast<size_t>(n));
        if (!due && contains(*output, trigger))
            due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay));
    }
    close(pipeFds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !sent) return run;
    run.status = status;
    run.secondsToEnd = std::chrono::duration<double>(Clock::now() - *sent).count();
    return run;
}

// Runs the program and sends it the signal once it has reported its first page (the conversion is
// under way): the status waitpid gives, -1 when it could not be started or no page was reported.
int runSignalledAfterTheFirstPage(const std::vector<std::string>& arguments, int signal, std::string* output) {
    return runSignalled(arguments, signal, "Conversion Page: ", 0, output).status;
}

// A folder nothing can be created in: sysfs takes no new file even from the superuser.
std::string readOnlyFolder() {
    if (isRoot()) return "/sys";
    std::string folder = freshFolder("read-only");
    chmod(folder.c_str(), 0555);
    return folder;
}

// Width and height of a PNG file that is whole: the signature, then chunks up to IEND and nothing
// after it; nullopt for anything else.
std::optional<std::pair<int, int>> wholePNG(const std::string& path) {
    const std::string d = readFile(path).value_or("");
    if (d.size() < 33 || d.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
    auto u32 = [&](size_t i) {
        return (static_cast<unsigned>(static_cast<unsigned char>(d[i])) << 24) |
               (static_cast<unsigned>(static_cast<unsigned char>(d[i + 1])) << 16) |
               (static_cast<unsigned>(static_cast<unsigned char>(d[i + 2])) << 8) |
               static_cast<unsigned>(static_cast<unsigned char>(d[i + 3]));
    };
    size_t at = 8;
    while (at + 12 <= d.size()) {
        const size_t length = u32(at);
        const std::string type = d.substr(at + 4, 4);
        at += 12 + length;
        if (type == "IEND") {
            if (at != d.size()) return std::nullopt;
            return std::make_pair(static_cast<int>(u32(16)), static_cast<int>(u32(20)));
        }
    }
    return std::nullopt;
}

}  // namespace

// A file at -o is replaced only by the output of a run that succeeded: a run that fails keeps it
// byte for byte and leaves nothing beside it; where no file was, a failed run makes none (no
// empty .txt of a run that converted no page).
TEST(CommandLineFailure, TheFileAtTheOutputSurvivesAFailedRun) {
    const std::string folder = freshFolder("inputs");
    struct Case {
        const char* name;
        std::string input;
        const char* format;
    } cases[] = {
        {"a misspelt input", pathJoin(folder, "typo.pdf"), "txt"},
        {"not a PDF", writeTemp("prose.pdf", "Dear reader,\n"), "txt"},
        {"password-protected", lockedByQpdf(), "txt"},
        {"no page can be read", pdfFile("unreachable-page", unreachablePage()), "txt"},
        {"no page can be read, as page images", pdfFile("unreachable-page", unreachablePage()), "png"},
        {"no page can be drawn", pdfFile("one-huge-page", pagesDocument(1, 1)), "png"},
    };
    for (const Case& c : cases) {
        for (bool existing : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (existing ? ", a file at the output" : ", nothing at the output"));
            const std::string dest = freshFolder("dest");
            const std::string out = pathJoin(dest, std::string("keep.") + c.format);
            if (existing) writeFile(out, "precious\n");
            Outcome r = run("-i " + shellQuoted(c.input) + " -o " + shellQuoted(out) + " -f " + c.format);
            EXPECT_EQ(r.status, 1) << r.output;
            EXPECT_FALSE(contains(r.output, "Conversion end Success")) << r.output;
            if (existing) {
                EXPECT_EQ(readFile(out), "precious\n");
                EXPECT_EQ(listDirectory(dest), (std::vector<std::string>{std::string("keep.") + c.format}));
            } else {
                EXPECT_TRUE(listDirectory(dest).empty()) << listDirectory(dest).front();
            }
        }
    }

    // The same file is replaced once a run succeeds.
    const std::string dest = freshFolder("replaced");
    const std::string out = pathJoin(dest, "keep.txt");
    writeFile(out, "precious\n");
    Outcome r = run("-i " + shellQuoted(pdfFile("two-pages", pagesDocument(2))) + " -o " + shellQuoted(out) + " -f txt");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(contains(readFile(out).value_or(""), "Page 2"));
    EXPECT_EQ(listDirectory(dest), (std::vector<std::string>{"keep.txt"}));
}

// What is not a regular file is never removed or written through: a device, a pipe (which would
// also block the writer for ever), a folder for a file output, a folder that takes no file. The run
// ends at once with the reason, and the thing is still there as it was.
TEST(CommandLineFailure, OnlyRegularFilesAreReplaced) {
    const std::string input = pdfFile("two-pages", pagesDocument(2));
    const std::string pipe = pathJoin(freshFolder("pipe"), "out.txt");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = freshFolder("folder-in-the-way");
    writeFile(pathJoin(folder, "mine.txt"), "mine");
    const std::string readOnly = readOnlyFolder();
    struct Case {
        const char* name;
        std::string out;
        const char* format;
        std::string reason;
    } cases[] = {
        {"a device", "/dev/null", "txt", "not a regular file"},
        {"a device, as page images", "/dev/null", "png", "not a regular file"},
        {"a pipe", pipe, "txt", "not a regular file"},
        {"a folder", folder, "html", "a folder is in the way"},
        {"a read-only folder", pathJoin(readOnly, "kx-out.txt"), "txt", "permission denied"},
        {"a read-only folder, as page images", pathJoin(readOnly, "kx-images"), "png", "permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome r = runSplit("-i " + shellQuoted(input) + " -o " + shellQuoted(c.out) + " -f " + c.format);
        EXPECT_EQ(r.status, 1) << r.output << r.errors;
        const std::string line = "Can't write the output (" + c.reason + "): \"" + c.out + "\"";
        EXPECT_EQ(lastLine(r.output), line);
        EXPECT_EQ(lastLine(r.errors), line);
        EXPECT_FALSE(contains(r.output, "Conversion Started")) << "nothing is converted for a destination that cannot take it";
    }
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ASSERT_EQ(stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(listDirectory(folder), (std::vector<std::string>{"mine.txt"}));
    EXPECT_FALSE(fileExists(pathJoin(readOnly, "kx-out.txt")));
    EXPECT_FALSE(fileExists(pathJoin(readOnly, "kx-images")));
}

// A format that writes a folder (every page image format, CSV) never takes the place of a regular
// file at the output path: the run is refused before anything is converted, says why, and the file
// keeps its bytes, with nothing left beside it.
TEST(CommandLineFailure, FolderFormatsLeaveAFileAtTheOutputPath) {
    const std::string input = pdfFile("two-pages", pagesDocument(2));
    for (const char* format : {"png", "jpg", "jpeg", "bmp", "gif", "tiff", "tga", "jp2", "csv"}) {
        SCOPED_TRACE(format);
        const std::string dest = freshFolder(std::string("file-in-the-way-") + format);
        const std::string out = pathJoin(dest, "notes");
        writeFile(out, "notes\n");
        Outcome r = runSplit("-i " + shellQuoted(input) + " -o " + shellQuoted(out) + " -f " + format);
        EXPECT_EQ(r.status, 1) << r.output << r.errors;
        const std::string line = "Can't write the output (a file is in the way): \"" + out + "\"";
        EXPECT_EQ(lastLine(r.output), line);
        EXPECT_EQ(lastLine(r.errors), line);
        EXPECT_FALSE(contains(r.output, "Conversion Started"));
        EXPECT_EQ(fileKind(out), FileKind::RegularFile);
        EXPECT_EQ(readFile(out).value_or(""), "notes\n");
        EXPECT_EQ(listDirectory(dest), std::vector<std::string>{"notes"});
    }
}

// SIGINT and SIGTERM cancel the conversion at the next page, or within a page image being drawn:
// the output written so far goes, a file that was at the output path stays, the run says it was
// cancelled, and the process ends by the signal it was sent, as a shell expects of an interrupted
// program. A page image that draws for minutes (a mesh shading the renderer painted without looking
// at a cancel) held the signal as long.
TEST(CommandLineFailure, AnInterruptedRunLeavesNothingBehind) {
    const std::string manyPages = manyPagesFile(), letterPages = letterPagesFile();
    const std::string drawsForMinutes = pageThatDrawsForMinutesFile();
    struct Case {
        const char* name;
        int signal;
        std::string input;
        const char* format;
        bool existing;
    } cases[] = {
        {"SIGINT, text over a file", SIGINT, manyPages, "txt", true},
        {"SIGTERM, text", SIGTERM, manyPages, "txt", false},
        {"SIGINT, page images into a new folder", SIGINT, letterPages, "png", false},
        {"SIGTERM, a page image drawing for minutes", SIGTERM, drawsForMinutes, "png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dest = freshFolder("interrupted");
        const std::string out = pathJoin(dest, std::string("out.") + c.format);
        if (c.existing) writeFile(out, "precious\n");

        std::string output;
        const auto start = std::chrono::steady_clock::now();
        const int status = runSignalledAfterTheFirstPage({"-i", c.input, "-o", out, "-f", c.format}, c.signal, &output);
        EXPECT_LT(std::chrono::steady_clock::now() - start, hangLimit(2));
        ASSERT_NE(status, -1) << output;
        ASSERT_TRUE(WIFSIGNALED(status)) << output;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_TRUE(contains(output, "Conversion end Failed: \"Conversion has been canceled.\"")) << output;
        EXPECT_FALSE(contains(output, "Conversion end Success")) << output;
        if (c.existing) {
            EXPECT_EQ(readFile(out), "precious\n");
            EXPECT_EQ(listDirectory(dest), (std::vector<std::string>{std::string("out.") + c.format}));
        } else {
            EXPECT_TRUE(listDirectory(dest).empty()) << listDirectory(dest).front();
        }
    }
}

// A signal ends the run within a second or so wherever its work is: in the middle of a page that
// decodes gigabytes of blanks, as text and as page images alike (every format is cancelled so in
// OfficeOutputsCancel). The run says it was
// cancelled, removes its temporary files, leaves the file that was at the output path as it was and
// ends by the signal. Such a page held the signal until its reading was done, a minute or more later.
TEST(CommandLineFailure, AnInterruptionInTheMiddleOfAPageEndsTheRunAtOnce) {
    // Two pages, each 8.8 GB of blanks from a few kilobytes of file: a minute or more a page to read.
    const std::string blanks = pdfFile("deflated-blanks", pagesOfDeflatedBlanks(2, 1100, std::size_t(8) << 20));
    for (const char* format : {"txt", "png"}) {
        SCOPED_TRACE(format);
        const std::string dest = freshFolder("interrupted-page"), temporary = freshFolder("interrupted-tmp");
        // Page images go into a folder, beside the images there.
        const bool images = std::string(format) == "png";
        const std::string out = pathJoin(dest, images ? std::string("out") : std::string("out.") + format);
        const std::string older = images ? pathJoin(out, "IMG_00001.png") : out;
        if (images) createDirectories(out);
        writeFile(older, "precious\n");
        std::string output;
        const SignalledRun run =
            runSignalled({"-i", blanks, "-o", out, "-f", format}, SIGTERM, "Conversion Started", 1.0, &output, temporary);
        ASSERT_NE(run.status, -1) << output;
        ASSERT_TRUE(WIFSIGNALED(run.status)) << output;
        EXPECT_EQ(WTERMSIG(run.status), SIGTERM);
        EXPECT_LT(run.secondsToEnd, 20.0) << output;  // the page alone reads for a minute
        EXPECT_TRUE(contains(output, "Conversion end Failed: \"Conversion has been canceled.\"")) << output;
        EXPECT_EQ(readFile(older), "precious\n");
        EXPECT_EQ(listDirectory(dest), (std::vector<std::string>{pathFileName(out)}));
        if (images) {
            EXPECT_EQ(listDirectory(out), (std::vector<std::string>{"IMG_00001.png"}));
        }
        EXPECT_EQ(listDirectory(temporary), std::vector<std::string>{});
    }
}

// A signal that comes while the output is being put together (the package of thousands of slides
// or sheets written, the tables of a CSV folder moved into place) cancels the run as one in the
// middle of a page does: the output goes, what was at the output path stays, the run says it was
// cancelled. A run whose conversion had ended before its end was reported put its new output in
// place, said "end Success" and only then ended by the signal. Here the signal comes after the
// conversion is done (its temporary folder gone) and before the run has said how it ended: its
// reports of 4,000 pages wait in a pipe nobody reads.
TEST(CommandLineFailure, AnInterruptionWhileTheOutputIsWrittenCancelsTheRun) {
    const std::string manyPages = manyPagesFile();
    for (const char* format : {"pptx", "xlsx", "csv"}) {
        SCOPED_TRACE(format);
        const std::string dest = freshFolder("interrupted-save"), temporary = freshFolder("interrupted-save-tmp");
        // The CSV tables go into a folder, beside the tables there.
        const bool folder = std::string(format) == "csv";
        const std::string out = pathJoin(dest, folder ? std::string("out") : std::string("out.") + format);
        const std::string older = folder ? pathJoin(out, "Table 1.csv") : out;
        if (folder) createDirectories(out);
        writeFile(older, "precious\n");
        bool begun = false;
        const auto conversionDone = [&] {
            const bool empty = listDirectory(temporary).empty();
            begun = begun || !empty;
            return begun && empty;
        };
        std::string output;
        const SignalledRun run = runSignalled({"-i", manyPages, "-o", out, "-f", format}, SIGTERM, "Conversion Started",
                                              0, &output, temporary, conversionDone);
        ASSERT_NE(run.status, -1) << output;
        ASSERT_TRUE(WIFSIGNALED(run.status)) << lastLine(output);
        EXPECT_EQ(WTERMSIG(run.status), SIGTERM);
        EXPECT_LT(run.secondsToEnd, 20.0) << lastLine(output);
        EXPECT_TRUE(contains(output, "Conversion end Failed: \"Conversion has been canceled.\"")) << lastLine(output);
        EXPECT_FALSE(contains(output, "Conversion end Success")) << lastLine(output);
        EXPECT_TRUE(readFile(older) == "precious\n") << "the older output was replaced";
        EXPECT_EQ(listDirectory(dest), (std::vector<std::string>{pathFileName(out)}));
        if (folder) {
            EXPECT_EQ(listDirectory(out).size(), 1u);
        }
        EXPECT_EQ(listDirectory(temporary), std::vector<std::string>{});
    }
}

// A run that is killed (SIGKILL: nothing of it runs to clean up) leaves what was at the output path as
// it was and nothing of its own there, only the hidden folder it wrote in: beside the output, or, for
// page images asked for in a folder that exists, inside that folder, whose files stay untouched (the
// page images were written into it in place, and a killed run left a page cut short there, beside
// which the next run wrote IMG_000012.png). The next run into the same folder removes that folder.
TEST(CommandLineFailure, AKilledRunLeavesNothingAtItsOutputAndTheNextRunRemovesItsFolder) {
    using Names = std::vector<std::string>;
    const std::string manyPages = manyPagesFile(), letterPages = letterPagesFile();
    const std::string onePage = pdfFile("one-page", pagesDocument(1));
    struct Case {
        const char* name;
        std::string input;
        const char* format;
        enum { Nothing, AFile, AFolder } existing;
    } cases[] = {
        {"text over a file", manyPages, "txt", Case::AFile},
        {"page images into a new folder", letterPages, "png", Case::Nothing},
        {"page images into a folder that exists", letterPages, "png", Case::AFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dest = freshFolder("killed");
        const std::string out = pathJoin(dest, c.existing == Case::AFolder ? std::string("out") : std::string("out.") + c.format);
        if (c.existing == Case::AFile) writeFile(out, "precious\n");
        if (c.existing == Case::AFolder) {
            createDirectories(out);
            writeFile(pathJoin(out, "keep.txt"), "mine\n");
        }
        // Where the run leaves its traces: the folder of its output, or the folder it writes into.
        const std::string traces = c.existing == Case::AFolder ? out : dest;
        std::string output;
        const int status = runSignalledAfterTheFirstPage({"-i", c.input, "-o", out, "-f", c.format}, SIGKILL, &output);
        ASSERT_NE(status, -1) << output;
        ASSERT_TRUE(WIFSIGNALED(status)) << output;
        Names visible, hidden;
        for (const std::string& name : listDirectory(traces)) (name[0] == '.' ? hidden : visible).push_back(name);
        const Names before = c.existing == Case::AFile ? Names{"out.txt"} : c.existing == Case::AFolder ? Names{"keep.txt"} : Names{};
        EXPECT_EQ(visible, before);
        if (c.existing == Case::AFile) {
            EXPECT_EQ(readFile(out), "precious\n");
        }
        if (c.existing == Case::AFolder) {
            EXPECT_EQ(readFile(pathJoin(out, "keep.txt")), "mine\n");
            EXPECT_EQ(listDirectory(dest), Names{"out"}) << "nothing beside the folder";
        }
        EXPECT_EQ(hidden.size(), 1u) << "the folder the killed run wrote in";

        if (c.existing == Case::AFolder) {
            Outcome next = run("-i " + shellQuoted(onePage) + " -o " + shellQuoted(out) + " -f png");
            EXPECT_EQ(next.status, 0) << next.output;
            EXPECT_EQ(listDirectory(out), (Names{"IMG_00001.png", "keep.txt"}));
            EXPECT_TRUE(wholePNG(pathJoin(out, "IMG_00001.png")));
        } else {
            Outcome next = run("-i " + shellQuoted(onePage) + " -o " + shellQuoted(pathJoin(dest, "next.txt")) + " -f txt");
            EXPECT_EQ(next.status, 0) << next.output;
            EXPECT_EQ(listDirectory(dest), c.existing == Case::AFile ? (Names{"next.txt", "out.txt"}) : Names{"next.txt"});
        }
    }
}

// The next run removes only what killed runs of this program left: a folder of the exact name it
// gives its work folders, of the user, holding the mark it writes first. A folder of a name merely
// like it (a leading zero, a number past any process id, a seventh letter), one without the mark or
// with a file of another text in its place, one of another user, and a link named like one stay
// with everything in them, though the process their name gives is gone (they were removed with
// their files: ".KXDocuvane-<digits>-*" of a dead process id, the id read loosely, was enough).
TEST(CommandLineFailure, TheNextRunRemovesOnlyTheFoldersItsKilledRunsLeft) {
    using Names = std::vector<std::string>;
    const std::string dest = freshFolder("foreign");
    std::string output;
    const int status = runSignalledAfterTheFirstPage({"-i", manyPagesFile(), "-o", pathJoin(dest, "out.txt"), "-f", "txt"},
                                                     SIGKILL, &output);
    ASSERT_NE(status, -1) << output;
    const Names left = listDirectory(dest);
    ASSERT_EQ(left.size(), 1u);
    const std::string killed = left[0];
    // The killed run's process id, gone now, and the mark it wrote: a file named as its folder.
    const std::string pid = killed.substr(std::string(".KXDocuvane-").size(), killed.rfind('-') - std::string(".KXDocuvane-").size());
    const std::optional<std::string> mark = readFile(pathJoin(dest, killed + "/" + killed));
    EXPECT_TRUE(mark) << "the mark of " << killed;

    const std::string elsewhere = freshFolder("linked");
    struct Case {
        std::string name;
        bool marked;           // holds the mark under its own name
        const char* instead;   // or a file of this text there
        enum { Folder, Link, OtherUser } kind;
    } cases[] = {
        {".KXDocuvane-" + pid + "-abcdef", false, nullptr, Case::Folder},
        {".KXDocuvane-" + pid + "-ABCXYZ", false, "mine\n", Case::Folder},
        {".KXDocuvane-0" + pid + "-abcdef", true, nullptr, Case::Folder},
        {".KXDocuvane-" + std::to_string(std::stoll(pid) + (1LL << 32)) + "-abcdef", true, nullptr, Case::Folder},
        {".KXDocuvane-" + pid + "-abcdefg", true, nullptr, Case::Folder},
        {".KXDocuvane-" + pid + "-abcxyz", true, nullptr, Case::Link},
        {".KXDocuvane-" + pid + "-xyzabc", true, nullptr, Case::OtherUser},
    };
    Names expected = {"next.txt"};
    for (const Case& c : cases) {
        const std::string folder = c.kind == Case::Link ? pathJoin(elsewhere, c.name) : pathJoin(dest, c.name);
        ASSERT_TRUE(createDirectories(folder));
        writeFile(pathJoin(folder, "keep.txt"), "mine\n");
        if (c.marked) writeFile(pathJoin(folder, c.name), mark.value_or(""));
        if (c.instead) writeFile(pathJoin(folder, c.name), c.instead);
        if (c.kind == Case::Link) {
            ASSERT_EQ(symlink(folder.c_str(), pathJoin(dest, c.name).c_str()), 0);
        }
        // Only the superuser can give a folder to another user.
        if (c.kind == Case::OtherUser && (!isRoot() || chown(folder.c_str(), 65534, 65534) != 0 ||
                                          chown(pathJoin(folder, c.name).c_str(), 65534, 65534) != 0)) {
            removeAll(folder);
            continue;
        }
        expected.push_back(c.name);
    }
    std::sort(expected.begin(), expected.end());

    Outcome next = run("-i " + shellQuoted(pdfFile("one-page", pagesDocument(1))) + " -o " +
                       shellQuoted(pathJoin(dest, "next.txt")) + " -f txt");
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(listDirectory(dest), expected) << "the killed run's folder goes, every other stays";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!fileExists(pathJoin(dest, c.name)) && c.kind == Case::OtherUser) continue;
        EXPECT_EQ(readFile(pathJoin(dest, c.name + "/keep.txt")), "mine\n");
    }
    EXPECT_EQ(readFile(pathJoin(elsewhere, ".KXDocuvane-" + pid + "-abcxyz/keep.txt")), "mine\n");
}

namespace {

// Sets an environment variable for the runs a test starts, and puts it back when the test ends.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* before = std::getenv(name)) previous_ = before;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (previous_) setenv(name_, previous_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// The permissions of every file and folder under `folder`, by path.
std::map<std::string, mode_t> permissionsUnder(const std::string& folder) {
    std::map<std::string, mode_t> modes;
    for (const std::string& name : listDirectory(folder)) {
        const std::string path = pathJoin(folder, name);
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;
        modes[path] = st.st_mode & 0777;
        if (S_ISDIR(st.st_mode)) modes.merge(permissionsUnder(path));
    }
    return modes;
}

}  // namespace

// The conversion's temporary folder (pictures, sheets, the text of the document) is its user's
// alone: the folder readable by its owner only (700), every file in it too (600). A run that is
// killed leaves it behind; the next run removes it, with the same care as the output's hidden
// folders: only a folder of the exact name, marked, of a process that is gone. The output itself
// keeps the permissions a new file gets. The folder was made with the default permissions (755,
// files 644) and stayed for good.
TEST(CommandLineFailure, TheTemporaryFolderIsItsOwnersAloneAndTheNextRunRemovesAKilledRunsFolder) {
    using Names = std::vector<std::string>;
    const std::string temporary = freshFolder("temporary");
    ScopedEnvironment tmpdir("TMPDIR", temporary);
    const std::string dest = freshFolder("private");
    std::string output;
    const int status = runSignalledAfterTheFirstPage(
        {"-i", letterPagesFile(), "-o", pathJoin(dest, "out.docx"), "-f", "docx"}, SIGKILL, &output);
    ASSERT_NE(status, -1) << output;
    const Names left = listDirectory(temporary);
    ASSERT_EQ(left.size(), 1u) << "the temporary folder of the killed run";
    const std::string killed = pathJoin(temporary, left[0]);
    const std::map<std::string, mode_t> modes = permissionsUnder(killed);
    EXPECT_GT(modes.size(), 2u) << "what the killed run had written";
    struct stat st {};
    ASSERT_EQ(stat(killed.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << killed;
    for (const auto& [path, mode] : modes) EXPECT_EQ(mode & 077, 0u) << path << " is " << std::oct << mode;

    // Folders named like it that the next run leaves: one without the mark, one of a process that
    // runs (this one).
    const std::string pid = left[0].substr(left[0].find('-') + 1, left[0].rfind('-') - left[0].find('-') - 1);
    const std::optional<std::string> mark = readFile(pathJoin(killed, left[0]));
    ASSERT_TRUE(mark) << "the mark of " << killed;
    const std::string unmarked = "KXDocuvane-" + pid + "-abcdef";
    const std::string running = "KXDocuvane-" + std::to_string(getpid()) + "-abcdef";
    for (const std::string& name : {unmarked, running}) {
        ASSERT_TRUE(createDirectories(pathJoin(temporary, name)));
        writeFile(pathJoin(temporary, name + "/keep.txt"), "mine\n");
    }
    writeFile(pathJoin(temporary, running + "/" + running), *mark);

    Outcome next = run("-i " + shellQuoted(pdfFile("one-page", pagesDocument(1))) + " -o " +
                       shellQuoted(pathJoin(dest, "next.docx")) + " -f docx");
    EXPECT_EQ(next.status, 0) << next.output;
    Names expected = {running, unmarked};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listDirectory(temporary), expected) << "the killed run's folder goes, and the run's own";
    EXPECT_EQ(readFile(pathJoin(temporary, unmarked + "/keep.txt")), "mine\n");
    ASSERT_EQ(stat(pathJoin(dest, "next.docx").c_str(), &st), 0);
    const mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << "the output's permissions";
}

// What the output path alone tells is checked before any page is converted: an empty path, or a
// name longer than the 255 bytes a file name may have, ends the run at once, saying why, with
// nothing made. A name of 250 to 255 bytes is written in every format: the packages were written
// beside their place under their name and ".part1", past the 255 bytes, and the run failed at the
// very end without a reason; an empty path converted every page first.
TEST(CommandLineFailure, OutputNamesAreCheckedBeforeTheWorkAndLongOnesAreWritten) {
    const std::string input = pdfFile("two-pages", pagesDocument(2));
    struct Case {
        const char* name;
        size_t nameBytes;  // of the output's name; 0 for an empty path
        const char* format;
        const char* refusal;  // nullptr: converted
    } cases[] = {
        {"250 bytes, docx", 250, "docx", nullptr},
        {"252 bytes, pptx", 252, "pptx", nullptr},
        {"255 bytes, xlsx", 255, "xlsx", nullptr},
        {"255 bytes, docx", 255, "docx", nullptr},
        {"256 bytes", 256, "docx", "its name is 256 bytes long; a file name has at most 255"},
        {"an empty path", 0, "txt", "the path is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dest = freshFolder("names");
        const std::string suffix = std::string(".") + c.format;
        const std::string out = c.nameBytes == 0 ? std::string()
                                                 : pathJoin(dest, std::string(c.nameBytes - suffix.size(), 'n') + suffix);
        Outcome r = runSplit("-i " + shellQuoted(input) + " -o " + shellQuoted(out) + " -f " + c.format);
        if (!c.refusal) {
            EXPECT_EQ(r.status, 0) << r.output << r.errors;
            EXPECT_EQ(listDirectory(dest), std::vector<std::string>{pathFileName(out)});
            EXPECT_GT(fileSize(out).value_or(0), 1000u);
            continue;
        }
        EXPECT_EQ(r.status, 1) << r.output;
        const std::string line = "Can't write the output (" + std::string(c.refusal) + "): \"" + out + "\"";
        EXPECT_EQ(lastLine(r.output), line);
        EXPECT_EQ(lastLine(r.errors), line);
        EXPECT_FALSE(contains(r.output, "Conversion Started")) << r.output;
        EXPECT_TRUE(listDirectory(dest).empty());
    }
}

// A standard output that its reader closes early (a pipe into head) ends nothing: the conversion
// goes on, its output is written and its status is the conversion's. The run ended by SIGPIPE.
TEST(CommandLineFailure, AStandardOutputClosedEarlyEndsNothing) {
    const std::string dest = freshFolder("closed-output");
    const std::string out = pathJoin(dest, "out.txt"), status = pathJoin(dest, "status");
    std::string firstLine;
    ASSERT_EQ(runCommand("{ " + shellQuoted(program()) + " -i " + shellQuoted(letterPagesFile()) + " -o " +
                             shellQuoted(out) + " -f txt 2>/dev/null; echo $? > " + shellQuoted(status) + "; } | head -1",
                         &firstLine),
              0);
    EXPECT_EQ(firstLine, "The input file: \"" + letterPagesFile() + "\"\n");
    EXPECT_EQ(readFile(status), "0\n");
    EXPECT_NE(readFile(out).value_or("").find("Letter"), std::string::npos);
}

namespace {

// A file system of `bytes` bytes mounted at a fresh folder, filled up to `room` bytes; unmounted at
// the end. Only the superuser mounts one, where the system allows it.
class SmallDisk {
public:
    SmallDisk(std::size_t bytes, std::size_t room) : path_(freshFolder("small-disk")) {
        mounted_ = isRoot() && runCommand("mount -t tmpfs -o size=" + std::to_string(bytes) + " tmpfs " +
                                          shellQuoted(path_) + " 2>/dev/null") == 0;
        if (mounted_)
            runCommand("head -c " + std::to_string(bytes - room) + " /dev/zero > " +
                       shellQuoted(pathJoin(path_, "filler")) + " 2>/dev/null");
    }
    ~SmallDisk() {
        if (mounted_) runCommand("umount " + shellQuoted(path_));
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool mounted_ = false;
};

// A page with a picture of 120 KB that does not compress.
std::string pagesWithANoisyPicture() {
    std::string pixels(200 * 200 * 3, '\0');
    std::uint32_t state = 1;
    for (char& p : pixels) {
        state = state * 1664525u + 1013904223u;
        p = static_cast<char>(state >> 24);
    }
    PDFBuilder b;
    const int image = b.addStream("/Type /XObject /Subtype /Image /Width 200 /Height 200 /ColorSpace /DeviceRGB "
                                  "/BitsPerComponent 8",
                                  pixels);
    b.addPage(textPage("A picture") + " q 200 0 0 200 50 20 cm /Im Do Q",
              format("<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> /XObject << /Im %d 0 R >> >>",
                     image),
              "/MediaBox [0 0 300 300]");
    return b.build();
}

}  // namespace

// A write that fails says why and where: a full disk at the output names the output and the
// reason; a full temporary folder says that the temporary files could not be written, and where,
// and does not blame the output, whose disk has room. Both ended "Can't write the output file."
// without a reason, the second naming the output.
TEST(CommandLineFailure, AFailedWriteSaysWhyAndWhere) {
    const std::string input = pdfFile("noisy-picture", pagesWithANoisyPicture());
    for (const char* format : {"docx", "pptx", "xlsx"}) {
        SCOPED_TRACE(format);
        SmallDisk full(256 * 1024, 48 * 1024);
        if (!full.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
        const std::string out = pathJoin(full.path(), std::string("out.") + format);
        Outcome r = runSplit("-i " + shellQuoted(input) + " -o " + shellQuoted(out) + " -f " + format);
        if (std::string(format) != "xlsx") {  // a sheet of a line of text fits
            EXPECT_EQ(r.status, 1) << r.output << r.errors;
            EXPECT_TRUE(contains(lastLine(r.errors), "Conversion end Failed: \"Can't write the output file.\" (")) << r.errors;
            EXPECT_TRUE(contains(lastLine(r.errors), "No space left on device")) << r.errors;
            EXPECT_TRUE(contains(lastLine(r.errors), "): \"" + out + "\"")) << r.errors;
        } else {
            EXPECT_EQ(r.status, 0) << r.output << r.errors;
        }

        SmallDisk temporary(256 * 1024, 16 * 1024);
        ScopedEnvironment tmpdir("TMPDIR", temporary.path());
        const std::string elsewhere = pathJoin(freshFolder("room"), std::string("out.") + format);
        r = runSplit("-i " + shellQuoted(input) + " -o " + shellQuoted(elsewhere) + " -f " + format);
        EXPECT_EQ(r.status, 1) << r.output << r.errors;
        const std::string line = lastLine(r.errors);
        EXPECT_TRUE(contains(line, "Conversion end Failed: \"Can't write the temporary files.\" (")) << line;
        EXPECT_TRUE(contains(line, "no space left on device")) << line;
        EXPECT_TRUE(contains(line, temporary.path())) << line;
        EXPECT_FALSE(contains(line, elsewhere)) << line;
    }
}

// A page that fails is said on standard error with the engine's message and why, the run ends
// with status 3 and without the success line, and the failed page leaves its file number unused:
// the n-th requested page is always IMG_0000n.
TEST(CommandLineFailure, FailedPagesAreSaidAndLeaveTheirNumberUnused) {
    const std::string input = pdfFile("huge-second-page", pagesDocument(3, 2));
    struct Case {
        const char* range;
        std::vector<std::string> files;
        std::vector<int> widths;  // at 144 dpi
    } cases[] = {
        {"1-3", {"IMG_00001.png", "IMG_00003.png"}, {200, 600}},
        {"3,2,1", {"IMG_00001.png", "IMG_00003.png"}, {600, 200}},
        {"2,1", {"IMG_00002.png"}, {200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const std::string out = pathJoin(freshFolder("failed-pages"), "out");
        Outcome r = runSplit("-i " + shellQuoted(input) + " -o " + shellQuoted(out) + " -f png -p " + c.range);
        EXPECT_EQ(r.status, 3) << r.output << r.errors;
        EXPECT_TRUE(contains(r.errors, "Conversion Page Failed: \"Can't convert the PDF Page.(2)\" (the page is 20000 x "
                                       "20000 points; a PDF page is at most 14400 points a side)\n"))
            << r.errors;
        EXPECT_EQ(lastLine(r.errors), "Conversion end Failed: \"1 of " + std::to_string(c.files.size() + 1) +
                                          " pages could not be converted.\"");
        EXPECT_FALSE(contains(r.output, "Conversion end Success")) << r.output;
        ASSERT_EQ(listDirectory(out), c.files);
        for (size_t i = 0; i < c.files.size(); ++i) {
            auto size = wholePNG(pathJoin(out, c.files[i]));
            ASSERT_TRUE(size) << c.files[i];
            EXPECT_EQ(size->first, c.widths[i]) << c.files[i];
        }
    }
}

// A page tree that declares more pages than it holds costs what its pages cost: the page list is
// built from the pages that exist (the progress line gives its length), with or without -p.
TEST(CommandLineFailure, ADeclaredPageCountBuildsNoPageList) {
    struct Case {
        const char* count;
        const char* range;
    } cases[] = {{"2147483647", "1"}, {"2147483647", ""}, {"50000000", ""}, {"2147483647", "1-2000000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.count) + " -p " + c.range);
        const std::string input = pdfFile(std::string("declares-") + c.count, declaredCount(c.count));
        const std::string out = pathJoin(freshFolder("declared"), "out.txt");
        const auto start = std::chrono::steady_clock::now();
        Outcome r = run("-i " + shellQuoted(input) + " -o " + shellQuoted(out) + " -f txt" +
                            (*c.range ? std::string(" -p ") + c.range : std::string()));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(contains(r.output, "Conversion Page: 0-1, Progress: 0.10%\n")) << r.output;
        EXPECT_TRUE(contains(readFile(out).value_or(""), "The only page"));
        EXPECT_LT(std::chrono::steady_clock::now() - start, hangLimit(0.2));
    }
}

// A content stream with a wrong /Length that 2,000 pages share is mended once, not once a page:
// the conversion takes a moment (it took minutes), and every page has its text.
TEST(CommandLineFailure, ASharedStreamWithAWrongLengthIsMendedOnce) {
    const std::string input = pdfFile("shared-wrong-length", sharedStreamWithWrongLength(2000));
    const std::string out = pathJoin(freshFolder("shared"), "out.txt");
    const auto start = std::chrono::steady_clock::now();
    Outcome r = run("-i " + shellQuoted(input) + " -o " + shellQuoted(out) + " -f txt");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string text = readFile(out).value_or("");
    size_t lines = 0;
    for (size_t at = text.find("Shared line"); at != std::string::npos; at = text.find("Shared line", at + 1)) ++lines;
    EXPECT_EQ(lines, 2000u);
    EXPECT_LT(seconds, hangLimit(0.5).count());
}

// Eight runs of different documents into one folder at the same time, page images or CSV tables,
// into a folder that is there or one that none of them finds there: every page of every run is a
// file of its own, whole, with its own page's size or text. Where the folder was missing, the first
// run to end put its folder there and the others failed at the end ("Can't write the output file.
// (directory not empty)"), their pages thrown away. A table whose name is taken keeps its page's
// number before the added one ("Table 1 2.csv"), so that it is never taken for another page's.
TEST(CommandLineFailure, ParallelRunsIntoOneFolderKeepEveryPage) {
    constexpr int kRuns = 8, kPages = 4;
    std::vector<std::string> inputs, texts;
    std::vector<int> expected;
    for (int run = 0; run < kRuns; ++run) {
        PDFBuilder b;
        for (int page = 0; page < kPages; ++page) {
            const int width = 40 + 4 * (run * kPages + page);
            const std::string text = format("r%dp%d", run, page + 1);
            b.addPage("0 g 1 1 8 8 re f BT /F1 9 Tf 12 30 Td (" + text + ") Tj ET", kHelvetica,
                      format("/MediaBox [0 0 %d 50]", width));
            expected.push_back(2 * width);  // 144 dpi
            texts.push_back(text);
        }
        inputs.push_back(pdfFile(format("parallel-%d", run), b.build()));
    }
    std::sort(expected.begin(), expected.end());
    std::sort(texts.begin(), texts.end());
    struct Case {
        const char* format;
        bool folderExists;
    } cases[] = {{"png", true}, {"png", false}, {"csv", false}, {"csv", true}};
    for (const Case& c : cases) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(c.format) + (c.folderExists ? ", into a folder that exists" : ", into a new folder") +
                         ", round " + std::to_string(round));
            const std::string folder = c.folderExists ? freshFolder("parallel") : pathJoin(freshFolder("parallel"), "out");
            const std::string statuses = freshFolder("statuses");
            std::string script;
            for (int run = 0; run < kRuns; ++run)
                script += "(" + shellQuoted(program()) + " -i " + shellQuoted(inputs[static_cast<size_t>(run)]) + " -o " +
                          shellQuoted(folder) + " -f " + c.format + " >/dev/null 2>" +
                          shellQuoted(pathJoin(statuses, std::to_string(run) + ".err")) + "; echo $? > " +
                          shellQuoted(pathJoin(statuses, std::to_string(run))) + ") & ";
            ASSERT_EQ(runCommand(script + "wait"), 0);
            for (int run = 0; run < kRuns; ++run)
                EXPECT_EQ(readFile(pathJoin(statuses, std::to_string(run))), "0\n")
                    << "run " << run << ": " << readFile(pathJoin(statuses, std::to_string(run) + ".err")).value_or("");
            if (std::string(c.format) == "png") {
                std::vector<int> widths;
                for (const std::string& name : listDirectory(folder)) {
                    auto size = wholePNG(pathJoin(folder, name));
                    EXPECT_TRUE(size) << name << " is not a whole PNG";
                    if (size) widths.push_back(size->first);
                }
                std::sort(widths.begin(), widths.end());
                EXPECT_EQ(widths, expected);
            } else {
                std::vector<std::string> found;
                for (const std::string& name : listDirectory(folder)) {
                    const std::string bytes = readFile(pathJoin(folder, name)).value_or("");
                    std::u16string text;
                    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
                        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
                    const std::string table = utf16ToUtf8(text);
                    const size_t at = table.find('r');
                    const std::string got = at == std::string::npos ? table : table.substr(at, 4);
                    found.push_back(got);
                    const std::string page = got.substr(got.size() - 1);
                    EXPECT_TRUE(name == "Table " + page + ".csv" ||
                                (name.rfind("Table " + page + " ", 0) == 0 && name.ends_with(".csv")))
                        << name << " holds " << got;
                }
                std::sort(found.begin(), found.end());
                EXPECT_EQ(found, texts);
            }
        }
    }
}

// Every failure keeps the engine's text and follows it with the reason and the path, on standard
// output and on standard error. Only a regular file is read: a device or a pipe ends the run at
// once. A document without a page ends with an error, never with success and no output.
TEST(CommandLineFailure, FailuresSayWhyAndWhere) {
    const std::string folder = freshFolder("why");
    const std::string fifo = pathJoin(folder, "pipe.pdf");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string unreadable = pdfFile("unreadable", pagesDocument(1));
    chmod(unreadable.c_str(), 0);
    const std::string load = "Conversion end Failed: \"Can't load the PDF Document.\" ";
    const std::string locked = "(password-protected; the command line opens no password-protected PDF): ";
    struct Case {
        const char* name;
        std::string input;
        std::string line;  // without the path
        bool needsAUser;
    } cases[] = {
        {"a misspelt input", pathJoin(folder, "typo.pdf"), "Conversion end Failed: \"Source File isn't exist.\" (no such file): ", false},
        {"a folder", folder, "Conversion end Failed: \"Source File isn't exist.\" (a folder): ", false},
        {"a device", "/dev/zero", load + "(not a regular file): ", false},
        {"a pipe", fifo, load + "(not a regular file): ", false},
        {"not a PDF", writeTemp("letter.pdf", "Dear reader,\n"), load + "(not a PDF file): ", false},
        {"locked by MuPDF", pdfFile("locked-by-mupdf", encryptPDF(pagesDocument(1), "user", "owner")), load + locked, false},
        {"locked by qpdf", lockedByQpdf(), load + locked, false},
        {"no page tree", pdfFile("no-page-tree", withoutPages("")), load + "(the document has no page): ", false},
        {"a page count of -5", pdfFile("count-minus-5", withoutPages("<< /Type /Pages /Kids [] /Count -5 >>")),
         load + "(the document has no page): ", false},
        {"without read permission", unreadable, load + "(permission denied): ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsAUser && isRoot()) continue;  // the superuser reads any file
        const std::string dest = freshFolder("why-out");
        const auto start = std::chrono::steady_clock::now();
        Outcome r = runSplit("-i " + shellQuoted(c.input) + " -o " + shellQuoted(pathJoin(dest, "out.txt")) + " -f txt");
        EXPECT_LT(std::chrono::steady_clock::now() - start, hangLimit(0.15));
        EXPECT_EQ(r.status, 1) << r.output << r.errors;
        const std::string line = c.line + "\"" + c.input + "\"";
        EXPECT_EQ(lastLine(r.output), line);
        EXPECT_EQ(r.errors, line + "\n");
        EXPECT_FALSE(contains(r.output, "Conversion end Success")) << r.output;
        EXPECT_TRUE(listDirectory(dest).empty());
    }
}
