#pragma once
// Internal to the platform layer: one MuPDF context and the document opened with it. Every MuPDF
// call runs inside fz_try in the small functions of this folder; no C++ object with a destructor
// lives inside an fz_try block.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace kx::detail {

class PDFSession {
public:
    PDFSession();
    ~PDFSession();
    PDFSession(const PDFSession&) = delete;
    PDFSession& operator=(const PDFSession&) = delete;

    fz_context* ctx = nullptr;
    pdf_document* doc = nullptr;
    // Bytes of a document opened from memory; MuPDF reads them in place.
    std::string memory;
    fz_buffer* memoryBuffer = nullptr;
    // The file a document was opened from, closed after the document.
    FILE* file = nullptr;

    // Stream objects whose /Length does not end at their "endstream" keyword: a copy of the stream
    // dictionary with the length that does, and the data's offset (null dictionary: the stream was
    // checked and is sound). Each stream is checked once per document, however many pages share it.
    struct StreamExtent {
        pdf_obj* dictionary = nullptr;
        std::int64_t offset = 0;
        // The stream would decode past kMostDecodedAtOnce before giving its first byte: it is not
        // opened (see decodesPastTheBound).
        bool pastTheBound = false;
    };
    std::map<int, StreamExtent> streamExtents;
    // The decoded content of small stream objects scanned before, by object number (null: too large
    // to hold), and the bytes they take (see heldContent).
    std::map<int, std::shared_ptr<const std::string>> heldContents;
    std::size_t heldContentBytes = 0;
    // Whether the data of a content stream object breaks off part way (see contentBreaksOff), and
    // the bytes its check decoded, by object number: checked once per document, however many pages
    // or parts name the stream.
    struct CheckedContent {
        bool broken = false;
        std::uint64_t bytes = 0;
    };
    std::map<int, CheckedContent> brokenContents;

    // Caches of things built from this document's objects (PDFObject::documentCache), by kind. They
    // hold objects of the document, and so the session: the document empties them when it closes.
    std::mutex cacheMutex;
    std::map<const void*, std::shared_ptr<void>> caches;
    bool closed = false;
};

// Data of an inline image, read when the scanner met it.
struct PDFInlineImage {
    std::string decoded;   // every filter undone
    std::string encoded;   // the data with a DCT or JPX codec still applied (when `format` says so)
    int imageType = 0;     // FZ_IMAGE_* of the final filter
};

// The most a stream may decode to at once. A JBIG2 filter decodes its whole page before it gives a
// byte of it: a page of 100,000 x 100,000 pixels (a decompression bomb of 40 KB) takes 1.25 GB and
// minutes, whoever reads it, and reading it a piece at a time bounds nothing. Such a stream is
// told by the page size its segments declare, before it is decoded, and is not opened: the
// readers that meet it leave it out, and say so (noteStreamsPastTheBound).
constexpr std::uint64_t kMostDecodedAtOnce = std::uint64_t(192) << 20;
// How a page's record names what such streams left out.
inline constexpr char kStreamsPastTheBound[] = "streams that decode past the 201,326,592 bytes a stream may decode to";

// A new context with MuPDF's messages silenced.
fz_context* newSilentContext();

// The stream object `num` opened with every filter undone. A /Length that overshoots the stream's
// "endstream" keyword (so that MuPDF would read on through the next objects, to the end of the
// file) is replaced by the length up to that keyword; the check reads a few bytes once per stream
// and document. A stream that decodes past the bound (extent.pastTheBound) is not opened. Throws as
// MuPDF does: call it inside fz_try, with the extent looked up before by streamExtent().
fz_stream* openStreamObject(fz_context* ctx, pdf_document* doc, int num, const PDFSession::StreamExtent& extent);
// Checks the stream object `num` once and remembers the result (no MuPDF exception escapes). A
// length it mends is written into the document's dictionary of the stream as well: MuPDF, opening
// the stream itself once it was checked (to draw a page or a form), reads the same bytes. A stream
// of a JBIG2 filter is read for the size of its page: past kMostDecodedAtOnce it is past the bound.
PDFSession::StreamExtent streamExtent(PDFSession& session, int num);
// The decoded content of a small stream object, read once and then held by its document: a form
// drawn over and over (the markers of a plot, a few hundred thousand uses of one form) is read from
// memory at each use, not through the file, which took half of each use. Null for a stream that
// decodes to more than 64 KiB, or any past 16 MiB of them for the document: it is read as it is
// scanned. The bytes are those of the stream's mended extent (streamExtent), whoever reads it first.
std::shared_ptr<const std::string> heldContent(PDFSession& session, int num);
// The stream objects `numbers` of the session's document read as one content stream, a blank
// between two of them, each opened (from the bytes the document holds, or through its mended
// extent) only when the reading reaches it and closed at its end: the memory of one part at a time,
// however many there are. A part that cannot be opened is left out. Throws as MuPDF does: call it
// inside fz_try.
fz_stream* openContentParts(PDFSession& session, std::vector<int> numbers);
// Whether the data of the content stream object `num` breaks off part way: a filter meets data it
// cannot decode, or Flate data ends before its end. MuPDF reads such a stream as ended at the break
// (it only warns), and so does every reading here: what follows the break is lost. Data that ends
// with all of it decoded (a Flate stream without its checksum, a /Length mended by streamExtent)
// does not break off. The stream is read once per document, up to 512 MiB decoded (past that it is
// taken as whole). No MuPDF exception escapes.
// `bytes`, when given, takes the bytes the check decoded (once: 0 when it was checked before).
bool contentBreaksOff(PDFSession& session, int num, std::uint64_t* bytes = nullptr);
// Notes on the page being converted (kx::LeftOut) the streams of a content (the object numbers of
// a page's one stream or of the parts of its array, or of a form's stream) whose data breaks off,
// each once for the page however often it is noted, and those that decode past the bound; nothing
// when none does. The page's text and its image both read its contents and note it: a page whose
// text and image are both made says it once. The parts are checked up to 512 MiB of decoded content
// in all, the most a page's content is read to.
void noteBrokenContents(PDFSession& session, const std::vector<int>& numbers);
// Whether the stream object `num` decodes past the bound (streamExtent).
bool decodesPastTheBound(PDFSession& session, int num);
// Notes `count` streams left out for decoding past the bound on the page being converted.
void noteStreamsPastTheBound(std::uint64_t count = 1);

// The offsets of a document's file that reads on this thread seek to while it lives (scopes nest):
// the data of each stream MuPDF opens, to draw a page, a form or an appearance, starts at one of
// them.
class SoughtOffsets {
public:
    SoughtOffsets();
    ~SoughtOffsets();
    SoughtOffsets(const SoughtOffsets&) = delete;
    SoughtOffsets& operator=(const SoughtOffsets&) = delete;

    bool contains(std::int64_t offset) const { return offsets_.count(offset) != 0; }
    // Called by the file's reading on a seek; plain code, it runs inside MuPDF's error handling.
    static void sought(std::int64_t offset) noexcept;

private:
    std::unordered_set<std::int64_t> offsets_;
    SoughtOffsets* previous_;
};

// Notes on the page being converted (kx::LeftOut), as noteBrokenContents does, the content streams
// run inside the page (its forms, the glyph procedures of its Type 3 fonts, the appearances of its
// annotations, the cells of its patterns, found from its resources and annotations) whose data
// breaks off, among those a drawing of it read (`sought`): what MuPDF drew of them stopped at the
// break. No MuPDF exception escapes.
void noteBrokenDrawnContents(const std::shared_ptr<PDFSession>& session, pdf_obj* page, const SoughtOffsets& sought);

}  // namespace kx::detail
