// Work on a thread whose conversion has been cancelled (kx::Cancel) stops soon wherever it is: the
// reading of a stream's data through its filters, the scan of a content stream, the drawing of a
// page, the writing of a package. Each case raises the thread's cancel part way and measures how
// much of the work was done.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Cancel.h"
#include "platform/FileSystem.h"
#include "platform/ZipArchive.h"
#include "platform/pdf/PDFContentScanner.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/pdf/PDFPageRenderer.h"
#include "platform/pdf/PDFStreamReading.h"
#include "support/PDFBuilder.h"
#include "support/TestSupport.h"

using namespace kx;
using kx::test::PDFBuilder;

namespace {

constexpr std::uint64_t kBlankBytes = std::uint64_t(64) << 20;
constexpr std::uint64_t kOperators = 100000;

// A file of one page: its content is kOperators operators, and object `*blanks` a Flate stream of
// kBlankBytes blanks. The engine reads documents from files, as the cancel does.
std::string documentWithLongWork(int* blanks) {
    PDFBuilder b;
    std::string content;
    for (std::uint64_t i = 0; i < kOperators; ++i) content += "0 g\n";
    *blanks = b.addFlateStream("", std::string(kBlankBytes, ' '));
    b.addPage(content);
    return test::writeTemp("long-work.pdf", b.build());
}

std::uint64_t operatorsSeen = 0;
// Counts the operators; the 1,000th raises the flag the scan was given.
void countOperator(PDFScanner&, void* flag) {
    if (++operatorsSeen == 1000) static_cast<std::atomic<bool>*>(flag)->store(true);
}

}  // namespace

TEST(CancelledWork, StopsSoonWhereverItIs) {
    int blanks = 0;
    const std::string path = documentWithLongWork(&blanks);
    auto document = PDFDocument::open(path);
    ASSERT_TRUE(document);
    auto page = document->page(1);
    ASSERT_TRUE(page);

    struct Case {
        const char* name;
        // Does the work under `cancel` (raising it part way) and answers how much was done.
        std::function<std::uint64_t(std::atomic<bool>& cancel)> work;
        std::uint64_t whole;  // what the work does when nothing stops it
        std::uint64_t most;   // what it may do once cancelled
    } cases[] = {
        {"reading a stream of 64 MiB of blanks through Flate, cancelled after its first piece",
         [&](std::atomic<bool>& cancel) {
             std::uint64_t read = 0;
             readStreamData(document->object(blanks), [&](std::string_view piece) {
                 read += piece.size();
                 cancel.store(true);
                 return true;
             });
             return read;
         },
         kBlankBytes, kBlankBytes / 8},
        {"scanning 100,000 operators, cancelled at the 1,000th",
         [&](std::atomic<bool>& cancel) {
             PDFOperatorTable table;
             table.setCallback("g", countOperator);
             const PDFContentStream content = PDFContentStream::forPage(*page);
             PDFScanner scanner(content, table, &cancel);
             operatorsSeen = 0;
             scanner.scan();
             return operatorsSeen;
         },
         kOperators, 1000},
        {"drawing the page, cancelled before it starts",
         [&](std::atomic<bool>& cancel) {
             cancel.store(true);
             return renderPDFPage(*page, AffineTransform(), 100, 100) ? std::uint64_t(1) : std::uint64_t(0);
         },
         1, 0},
        {"writing a package, cancelled before it is closed",
         [&](std::atomic<bool>& cancel) {
             // The bytes are read when the archive is closed.
             static const std::string large(std::size_t(4) << 20, 'x'), small = "small";
             const std::string package = pathJoin(test::tempDir(), "cancelled-" + newUUIDString() + ".zip");
             ZipArchive archive(package);
             if (!archive.open() || !archive.writeBytes(large, "a.txt", 6) || !archive.writeBytes(small, "b.txt", 6))
                 return std::uint64_t(99);
             cancel.store(true);
             const bool closed = archive.close();
             return std::uint64_t(closed ? 1 : 0) + std::uint64_t(fileExists(package) ? 1 : 0);
         },
         2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same work without a cancel does all of it.
        {
            const Cancel::Scope scope(nullptr);
            std::atomic<bool> unwatched{false};
            EXPECT_EQ(c.work(unwatched), c.whole);
        }
        std::atomic<bool> cancel{false};
        const Cancel::Scope scope(&cancel);
        EXPECT_LE(c.work(cancel), c.most);
    }
}
