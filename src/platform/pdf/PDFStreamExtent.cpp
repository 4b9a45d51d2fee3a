// Streams whose /Length is wrong. MuPDF reads such a stream on to the next "endstream" keyword it
// finds after the declared end; when the length overshoots the stream's own keyword, that is the
// keyword of a later stream, or the end of the file. A content stream shared by every page of a
// document would then be read and scanned through the rest of the file once per page. Here the
// length is checked once per stream and, where it does not end at the keyword, the data is read up
// to the first "endstream" after its start.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include <zlib.h>

#include <unordered_set>

#include "platform/Cancel.h"
#include "platform/LeftOut.h"
#include "platform/pdf/PDFObject.h"
#include "platform/pdf/PDFSession_p.h"

namespace kx::detail {

namespace {

constexpr std::string_view kKeyword = "endstream";

bool isPDFWhiteSpace(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// Whether the bytes at `position` are blanks and then the keyword.
bool keywordAt(fz_context* ctx, fz_stream* file, std::int64_t position) {
    std::array<unsigned char, 64> buf{};
    fz_seek(ctx, file, position, SEEK_SET);
    const size_t n = fz_read(ctx, file, buf.data(), buf.size());
    size_t i = 0;
    while (i < n && isPDFWhiteSpace(buf[i])) ++i;
    return n - i >= kKeyword.size() && std::memcmp(buf.data() + i, kKeyword.data(), kKeyword.size()) == 0;
}

// The offset where the stream's data ends: the first keyword from `start` on, less the end of line
// before it; -1 when there is none before the end of the file.
std::int64_t dataEndFrom(fz_context* ctx, fz_stream* file, std::int64_t start) {
    constexpr size_t kChunk = 64 * 1024;
    constexpr size_t kKeep = 2;  // the end of line before the keyword
    // What is carried from one chunk to the next: a keyword cut by the chunk's end, less its last
    // byte, and its end of line.
    constexpr size_t kTail = kKeyword.size() - 1 + kKeep;
    // buf holds up to kTail bytes before `base` (when there are any), then the chunk read at `base`.
    std::array<unsigned char, kTail + kChunk> buf{};
    size_t kept = 0;
    std::int64_t base = start;
    for (;;) {
        fz_seek(ctx, file, base, SEEK_SET);
        const size_t n = fz_read(ctx, file, buf.data() + kept, kChunk);
        if (n == 0) return -1;
        const std::string_view text(reinterpret_cast<const char*>(buf.data()), kept + n);
        const size_t at = text.find(kKeyword);
        if (at != std::string_view::npos) {
            // Positions in `text` sit `kept` bytes before the file offset `base`.
            std::int64_t end = base - static_cast<std::int64_t>(kept) + static_cast<std::int64_t>(at);
            if (at >= 1 && text[at - 1] == '\n') {
                --end;
                if (at >= 2 && text[at - 2] == '\r') --end;
            } else if (at >= 1 && text[at - 1] == '\r') {
                --end;
            }
            return std::max(end, start);
        }
        // Keep the tail, where a keyword cut by the chunk's end begins, and its end of line.
        const size_t tail = std::min(kept + n, kTail);
        std::memmove(buf.data(), buf.data() + kept + n - tail, tail);
        base += static_cast<std::int64_t>(n);
        kept = tail;
    }
}

// The document's own dictionary of a stream takes the mended length too, so that MuPDF reads the
// same bytes where it opens the stream itself (drawing the page and its forms). Where it cannot
// (memory), the copy with the length still serves our own reading.
void mendLength(fz_context* ctx, pdf_obj* dict, std::int64_t length) {
    fz_try(ctx) { pdf_dict_put_int(ctx, dict, PDF_NAME(Length), length); }
    fz_catch(ctx) {}
}

// ---- Streams that decode past the bound before their first byte ----
//
// A JBIG2 filter decodes its page whole before it gives any of it. The size of that page is read
// from the headers of the stream's segments, the data of each segment skipped: the page
// information (its width and height; a height not yet known grows with the regions placed on it)
// and the regions decoded onto it (each a bitmap of its own, of its width and height). Their
// pixels, a bit each, are what the filter decodes at once.

constexpr int kMostSegments = 65536;
constexpr std::size_t kMostHeaderBytes = std::size_t(64) << 20;

bool isJBIG2(fz_context* ctx, pdf_obj* filter) {
    return pdf_name_eq(ctx, filter, PDF_NAME(JBIG2Decode));
}

std::uint64_t readBigEndian(fz_context* ctx, fz_stream* stm, int bytes, bool& ended) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const int c = fz_read_byte(ctx, stm);
        if (c == EOF) {
            ended = true;
            return 0;
        }
        value = value << 8 | static_cast<std::uint64_t>(c);
    }
    return value;
}

// The bytes the JBIG2 data `stm` gives decodes to at once, from its segments' headers (as far as
// they can be read). Throws as MuPDF does.
double jbig2DecodedBytes(fz_context* ctx, fz_stream* stm) {
    double pageWidth = 0, pageHeight = 0, bottom = 0, regions = 0;
    bool ended = false;
    std::size_t read = 0;
    for (int segment = 0; segment < kMostSegments && !ended && read < kMostHeaderBytes; ++segment) {
        const std::uint64_t number = readBigEndian(ctx, stm, 4, ended);
        const int flags = static_cast<int>(readBigEndian(ctx, stm, 1, ended));
        const int type = flags & 63;
        std::uint64_t referred = readBigEndian(ctx, stm, 1, ended);
        read += 6;
        if (ended) break;
        if ((referred >> 5) == 7) {
            // The long form: a count of 29 bits, then a bit a segment (and one) of retention flags.
            referred = (referred & 31) << 24 | readBigEndian(ctx, stm, 3, ended);
            if (referred > kMostSegments) break;
            read += 3 + fz_skip(ctx, stm, (referred + 8) / 8);
        } else {
            referred >>= 5;
        }
        const std::uint64_t referenceBytes = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
        read += fz_skip(ctx, stm, referred * referenceBytes + ((flags & 64) ? 4 : 1));
        const std::uint64_t length = readBigEndian(ctx, stm, 4, ended);
        read += 4;
        if (ended) break;
        std::uint64_t used = 0;
        if (type == 48) {
            pageWidth = static_cast<double>(readBigEndian(ctx, stm, 4, ended));
            const std::uint64_t height = readBigEndian(ctx, stm, 4, ended);
            if (height != 0xffffffff) pageHeight = static_cast<double>(height);
            used = 8;
        } else if (type == 4 || type == 6 || type == 7 || type == 20 || type == 22 || type == 23 || type == 36 ||
                   type == 38 || type == 39 || type == 40 || type == 42 || type == 43) {
            const double width = static_cast<double>(readBigEndian(ctx, stm, 4, ended));
            const double height = static_cast<double>(readBigEndian(ctx, stm, 4, ended));
            readBigEndian(ctx, stm, 4, ended);
            const double y = static_cast<double>(readBigEndian(ctx, stm, 4, ended));
            regions += width * height;
            bottom = std::max(bottom, y + height);
            used = 16;
        } else if (type == 51) {
            break;  // the end of the file
        }
        read += used;
        // A length not given (an immediate generic region whose end is found by decoding it) ends
        // what can be read without decoding.
        if (length == 0xffffffff || length < used) break;
        read += fz_skip(ctx, stm, length - used);
    }
    return (pageWidth * std::max(pageHeight, bottom) + regions) / 8;
}

// Whether stream `num` (its dictionary `dict`, its data at `offset` in the file, or in memory) has a
// JBIG2 filter whose page decodes past kMostDecodedAtOnce. No C++ object lives in here.
bool jbig2PastTheBound(fz_context* ctx, pdf_document* doc, int num, pdf_obj* dict, std::int64_t offset) {
    fz_stream* stm;
    pdf_obj* before;
    bool past;
    fz_var(stm);
    fz_var(before);
    fz_var(past);
    stm = nullptr;
    before = nullptr;
    past = false;
    fz_try(ctx) {
        pdf_obj* filter = pdf_dict_get(ctx, dict, PDF_NAME(Filter));
        const int filters = pdf_is_array(ctx, filter) ? pdf_array_len(ctx, filter) : pdf_is_name(ctx, filter) ? 1 : 0;
        int at = -1;
        for (int i = 0; i < filters && at < 0; ++i)
            if (isJBIG2(ctx, pdf_is_array(ctx, filter) ? pdf_array_get(ctx, filter, i) : filter)) at = i;
        if (at == 0) {
            stm = pdf_open_raw_stream_number(ctx, doc, num);
        } else if (at > 0 && offset > 0) {
            // The data up to the JBIG2 filter: the filters before it, with their parameters.
            pdf_obj* parms = pdf_dict_geta(ctx, dict, PDF_NAME(DecodeParms), PDF_NAME(DP));
            before = pdf_copy_dict(ctx, dict);
            pdf_dict_del(ctx, before, PDF_NAME(DecodeParms));
            pdf_dict_del(ctx, before, PDF_NAME(DP));
            pdf_obj* kept = pdf_dict_put_array(ctx, before, PDF_NAME(Filter), at);
            for (int i = 0; i < at; ++i) pdf_array_push(ctx, kept, pdf_array_get(ctx, filter, i));
            if (pdf_is_array(ctx, parms)) {
                pdf_obj* keptParms = pdf_dict_put_array(ctx, before, PDF_NAME(DecodeParms), at);
                for (int i = 0; i < at; ++i) pdf_array_push(ctx, keptParms, pdf_array_get(ctx, parms, i));
            }
            stm = pdf_open_stream_with_offset(ctx, doc, num, before, offset);
        }
        if (stm) past = jbig2DecodedBytes(ctx, stm) > static_cast<double>(kMostDecodedAtOnce);
    }
    fz_always(ctx) {
        fz_drop_stream(ctx, stm);
        pdf_drop_obj(ctx, before);
    }
    fz_catch(ctx) { past = false; }
    return past;
}

// Whether stream `num` (with the mended dictionary `mended`, when there is one) decodes past the
// bound. No C++ object lives in here.
bool pastTheBound(fz_context* ctx, pdf_document* doc, int num, pdf_obj* mended) {
    pdf_obj* dict;
    std::int64_t offset;
    bool jbig2;
    fz_var(dict);
    fz_var(offset);
    fz_var(jbig2);
    dict = nullptr;
    offset = 0;
    jbig2 = false;
    fz_try(ctx) {
        pdf_xref_entry* x = pdf_cache_object(ctx, doc, num);
        dict = mended ? mended : x ? x->obj : nullptr;
        offset = x && x->type == 'n' && !x->stm_buf ? x->stm_ofs : 0;
        pdf_obj* filter = pdf_dict_get(ctx, dict, PDF_NAME(Filter));
        for (int i = 0, n = pdf_is_array(ctx, filter) ? pdf_array_len(ctx, filter) : 0; i < n; ++i)
            jbig2 = jbig2 || isJBIG2(ctx, pdf_array_get(ctx, filter, i));
        jbig2 = jbig2 || isJBIG2(ctx, filter);
    }
    fz_catch(ctx) { jbig2 = false; }
    return jbig2 && jbig2PastTheBound(ctx, doc, num, dict, offset);
}

// The mended extent of stream `num`; a null dictionary when its length is sound or there is nothing
// to mend. No C++ object lives in here: MuPDF may jump out of the try block.
PDFSession::StreamExtent checkExtent(fz_context* ctx, pdf_document* doc, int num) {
    PDFSession::StreamExtent extent;
    pdf_obj* copy;
    fz_var(copy);
    copy = nullptr;
    fz_try(ctx) {
        pdf_xref_entry* x = pdf_cache_object(ctx, doc, num);
        pdf_obj* dict = x ? x->obj : nullptr;
        if (x && x->type == 'n' && x->stm_ofs > 0 && !x->stm_buf && doc->file && pdf_is_dict(ctx, dict) &&
            !pdf_dict_get(ctx, dict, PDF_NAME(F))) {
            const std::int64_t declared = pdf_to_int64(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Length)));
            if (declared < 0 || !keywordAt(ctx, doc->file, x->stm_ofs + declared)) {
                const std::int64_t end = dataEndFrom(ctx, doc->file, x->stm_ofs);
                if (end >= 0 && end - x->stm_ofs != declared) {
                    copy = pdf_copy_dict(ctx, dict);
                    pdf_dict_put_int(ctx, copy, PDF_NAME(Length), end - x->stm_ofs);
                    extent.offset = x->stm_ofs;
                    mendLength(ctx, dict, end - x->stm_ofs);
                }
            }
        }
    }
    fz_catch(ctx) {
        pdf_drop_obj(ctx, copy);
        copy = nullptr;
    }
    extent.dictionary = copy;
    extent.pastTheBound = pastTheBound(ctx, doc, num, copy);
    return extent;
}

}  // namespace

PDFSession::StreamExtent streamExtent(PDFSession& session, int num) {
    if (num <= 0 || !session.doc) return {};
    std::lock_guard lock(session.cacheMutex);
    auto it = session.streamExtents.find(num);
    if (it == session.streamExtents.end())
        it = session.streamExtents.emplace(num, checkExtent(session.ctx, session.doc, num)).first;
    return it->second;
}

fz_stream* openStreamObject(fz_context* ctx, pdf_document* doc, int num, const PDFSession::StreamExtent& extent) {
    if (extent.pastTheBound) fz_throw(ctx, FZ_ERROR_GENERIC, "the stream decodes past the bound of a stream");
    if (extent.dictionary) return pdf_open_stream_with_offset(ctx, doc, num, extent.dictionary, extent.offset);
    return pdf_open_stream_number(ctx, doc, num);
}

namespace {

// The decoded content of a small stream object, read once and then held by its document: a form
// drawn over and over (the markers of a plot, a few hundred thousand uses of one form) is read
// from memory at each use, not through the file, which took half of each use. A stream that
// decodes to more than kMostHeldStreamBytes, or any past kMostHeldContentBytes for the document, is
// read as it is scanned (null).
constexpr std::size_t kMostHeldStreamBytes = 64 * 1024;
constexpr std::size_t kMostHeldContentBytes = 16 * 1024 * 1024;

// Reads at most `most` + 1 decoded bytes of the stream object into `into`; the count read, or -1
// when it cannot be read.
std::int64_t readStreamObject(fz_context* ctx, pdf_document* doc, int num, const PDFSession::StreamExtent& extent,
                              unsigned char* into, std::size_t most) {
    fz_stream* stm;
    std::int64_t got;
    fz_var(stm);
    fz_var(got);
    stm = nullptr;
    got = 0;
    fz_try(ctx) {
        stm = openStreamObject(ctx, doc, num, extent);
        for (std::size_t n = 1; n > 0 && static_cast<std::size_t>(got) <= most;) {
            n = fz_read(ctx, stm, into + got, most + 1 - static_cast<std::size_t>(got));
            got += static_cast<std::int64_t>(n);
        }
    }
    fz_always(ctx) { fz_drop_stream(ctx, stm); }
    fz_catch(ctx) { got = -1; }
    return got;
}

}  // namespace

std::shared_ptr<const std::string> heldContent(PDFSession& s, int num) {
    {
        std::lock_guard lock(s.cacheMutex);
        if (auto it = s.heldContents.find(num); it != s.heldContents.end()) return it->second;
        if (s.heldContentBytes >= kMostHeldContentBytes) return nullptr;
    }
    // Held bytes are read through the mended extent, whoever asks for them first: the page's drawing
    // and its text read the same content.
    const PDFSession::StreamExtent extent = streamExtent(s, num);
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kMostHeldStreamBytes + 1);
    const std::int64_t got = readStreamObject(s.ctx, s.doc, num, extent, buffer.get(), kMostHeldStreamBytes);
    std::shared_ptr<const std::string> held;
    if (got >= 0 && static_cast<std::size_t>(got) <= kMostHeldStreamBytes)
        held = std::make_shared<const std::string>(reinterpret_cast<const char*>(buffer.get()), static_cast<std::size_t>(got));
    std::lock_guard lock(s.cacheMutex);
    // Two threads may read one object at once: the first one kept is the one counted.
    const auto [kept, added] = s.heldContents.emplace(num, held);
    if (added && held) s.heldContentBytes += held->size();
    return kept->second;
}


namespace {

// The parts of a page's contents, opened one at a time as the reading reaches them: each open part
// holds its own buffers and decoder state (some thirteen kilobytes), so a contents array that
// names one small stream hundreds of thousands of times, opened all at once, takes gigabytes.
struct ContentParts {
    PDFSession* session = nullptr;
    std::vector<int> numbers;
    size_t next = 0;                // the part to open next
    fz_stream* current = nullptr;   // the part being read
    std::shared_ptr<const std::string> held;  // its decoded bytes, when the document holds them
    unsigned char blank = ' ';      // between two parts, as a token may not run from one into the next
    bool blankDue = false;
};

// MuPDF's reading callback: the next bytes of the current part, a blank where a part ends, then the
// next part. Plain code: it runs inside MuPDF's error handling.
int nextOfParts(fz_context* ctx, fz_stream* stm, size_t max) {
    auto* parts = static_cast<ContentParts*>(stm->state);
    for (;;) {
        if (parts->current) {
            // A part that cannot be read on is read as ended there (MuPDF warns), as when the parts
            // are joined all at once.
            const size_t n = fz_available(ctx, parts->current, max);
            if (n > 0) {
                stm->rp = parts->current->rp;
                stm->wp = stm->rp + n;
                parts->current->rp += n;
                stm->pos += static_cast<std::int64_t>(n);
                return *stm->rp++;
            }
            fz_drop_stream(ctx, parts->current);
            parts->current = nullptr;
            parts->held.reset();
            parts->blankDue = true;
        }
        if (parts->next >= parts->numbers.size()) return EOF;
        if (parts->blankDue) {
            parts->blankDue = false;
            stm->rp = &parts->blank;
            stm->wp = stm->rp + 1;
            stm->pos += 1;
            return *stm->rp++;
        }
        const size_t i = parts->next++;
        // A small part is read from the bytes its document holds (one stream named over and over
        // is read through the file once); a part that cannot be opened is left out, as MuPDF leaves
        // it out.
        // No C++ exception may pass through MuPDF's frames: a part whose bytes cannot be held
        // (memory) is read through the file.
        PDFSession::StreamExtent extent;
        try {
            extent = streamExtent(*parts->session, parts->numbers[i]);
            parts->held = heldContent(*parts->session, parts->numbers[i]);
        } catch (...) {
            parts->held.reset();
        }
        fz_try(ctx) {
            parts->current =
                parts->held ? fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(parts->held->data()),
                                             parts->held->size())
                            : openStreamObject(ctx, parts->session->doc, parts->numbers[i], extent);
        }
        fz_catch(ctx) { parts->current = nullptr; }
    }
}

void dropParts(fz_context* ctx, void* state) {
    auto* parts = static_cast<ContentParts*>(state);
    fz_drop_stream(ctx, parts->current);
    delete parts;
}

}  // namespace

fz_stream* openContentParts(PDFSession& session, std::vector<int> numbers) {
    auto* parts = new ContentParts;
    parts->session = &session;
    parts->numbers = std::move(numbers);
    // On failure MuPDF drops the state itself.
    return fz_new_stream(session.ctx, parts, nextOfParts, dropParts);
}

// ---- Content streams whose data breaks off ----
//
// MuPDF's readers catch a filter's failure themselves: a content stream whose Flate data is damaged
// part way, or ends before its deflate data does, reads as ended there, with a warning and nothing
// else. The page's text and its image were made of what came before the break, and nothing said
// that the rest was missing. Each content stream is read once more here to tell: the filters
// before a final FlateDecode are undone by MuPDF (a failure among them marks the stream), and the
// Flate data is inflated here, raw after its header, so that deflate data read to its end is whole
// whether its checksum is there or not, as MuPDF reads it; a stream of other filters is read
// through all of them, and marked when one of them fails.

namespace {

constexpr std::uint64_t kMostCheckedBytes = std::uint64_t(1) << 29;

// Plain ints: they are set inside MuPDF's error handling.
enum ContentVerdict { kWhole, kBroken, kUnknown };

// What the reading of the check holds, released whether it ends or MuPDF throws.
struct ContentCheck {
    fz_stream* stream = nullptr;
    pdf_obj* dictionary = nullptr;
    z_stream inflater{};
    bool inflating = false;
    std::uint64_t bytes = 0;  // decoded so far
};

bool isFlate(fz_context* ctx, pdf_obj* name) {
    return pdf_name_eq(ctx, name, PDF_NAME(FlateDecode)) || pdf_name_eq(ctx, name, PDF_NAME(Fl));
}

// Reads `stm` through its filters to its end, keeping nothing. Throws as MuPDF does.
int readToEnd(fz_context* ctx, fz_stream* stm, std::uint64_t& total) {
    for (;;) {
        // MuPDF catches a filter's failure here, marks the stream and reads it as ended.
        const size_t n = fz_available(ctx, stm, 1 << 16);
        if (n == 0) return stm->error ? kBroken : kWhole;
        stm->rp += n;
        total += n;
        if (total > kMostCheckedBytes) return kUnknown;
    }
}

// Inflates the zlib data `stm` gives, keeping nothing: whole when the deflate data ends. Its
// checksum is not looked at: MuPDF reads data without it (or with a wrong one) to its end. Throws
// as MuPDF does.
int inflateToEnd(fz_context* ctx, fz_stream* stm, ContentCheck& check) {
    const int cmf = fz_read_byte(ctx, stm);
    if (cmf == EOF) return stm->error ? kBroken : kWhole;  // no data: nothing is lost
    const int flg = fz_read_byte(ctx, stm);
    // A header MuPDF's inflater refuses (another method, a larger window, a preset dictionary):
    // none of the data is read.
    if (flg == EOF || (cmf & 0x0f) != Z_DEFLATED || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20))
        return kBroken;
    if (inflateInit2(&check.inflater, -MAX_WBITS) != Z_OK) return kUnknown;
    check.inflating = true;
    std::array<unsigned char, 1 << 14> out;
    std::uint64_t& total = check.bytes;
    for (;;) {
        const size_t n = fz_available(ctx, stm, 1 << 16);
        // The data ended before the deflate data did, or a filter before Flate failed.
        if (n == 0) return kBroken;
        check.inflater.next_in = stm->rp;
        check.inflater.avail_in = static_cast<uInt>(n);
        do {
            check.inflater.next_out = out.data();
            check.inflater.avail_out = static_cast<uInt>(out.size());
            const int code = inflate(&check.inflater, Z_NO_FLUSH);
            total += out.size() - check.inflater.avail_out;
            if (code == Z_STREAM_END) return kWhole;
            if (code == Z_MEM_ERROR) return kUnknown;
            if (code != Z_OK && code != Z_BUF_ERROR) return kBroken;
            if (total > kMostCheckedBytes) return kUnknown;
        } while (check.inflater.avail_out == 0);
        stm->rp += n - check.inflater.avail_in;
    }
}

// The verdict on stream object `num`, read through its mended extent. Throws as MuPDF does.
int checkContent(fz_context* ctx, pdf_document* doc, int num, const PDFSession::StreamExtent& extent,
                 ContentCheck& check) {
    pdf_xref_entry* x = pdf_cache_object(ctx, doc, num);
    pdf_obj* own = x ? x->obj : nullptr;
    // A stream held in memory, or whose data is in a file of its own, is not read here.
    if (!x || x->type != 'n' || x->stm_ofs <= 0 || x->stm_buf || !doc->file || !pdf_is_dict(ctx, own) ||
        pdf_dict_get(ctx, own, PDF_NAME(F)))
        return kUnknown;
    pdf_obj* dict = extent.dictionary ? extent.dictionary : own;
    const std::int64_t offset = extent.dictionary ? extent.offset : x->stm_ofs;
    pdf_obj* filter = pdf_dict_get(ctx, dict, PDF_NAME(Filter));
    const int filters = pdf_is_array(ctx, filter) ? pdf_array_len(ctx, filter) : pdf_is_name(ctx, filter) ? 1 : 0;
    if (filters == 0) return kWhole;  // the data as it stands: no filter to fail
    const bool flate = isFlate(ctx, pdf_is_array(ctx, filter) ? pdf_array_get(ctx, filter, filters - 1) : filter);
    check.dictionary = pdf_copy_dict(ctx, dict);
    if (flate) {
        // The stream up to its Flate data: the filters before the last one, with their parameters.
        pdf_obj* parms = pdf_dict_geta(ctx, dict, PDF_NAME(DecodeParms), PDF_NAME(DP));
        pdf_dict_del(ctx, check.dictionary, PDF_NAME(Filter));
        pdf_dict_del(ctx, check.dictionary, PDF_NAME(DecodeParms));
        pdf_dict_del(ctx, check.dictionary, PDF_NAME(DP));
        if (filters > 1) {
            pdf_obj* before = pdf_dict_put_array(ctx, check.dictionary, PDF_NAME(Filter), filters - 1);
            for (int i = 0; i < filters - 1; ++i) pdf_array_push(ctx, before, pdf_array_get(ctx, filter, i));
            if (pdf_is_array(ctx, parms)) {
                pdf_obj* kept = pdf_dict_put_array(ctx, check.dictionary, PDF_NAME(DecodeParms), filters - 1);
                for (int i = 0; i < filters - 1; ++i) pdf_array_push(ctx, kept, pdf_array_get(ctx, parms, i));
            }
        }
    }
    check.stream = pdf_open_stream_with_offset(ctx, doc, num, check.dictionary, offset);
    return flate ? inflateToEnd(ctx, check.stream, check) : readToEnd(ctx, check.stream, check.bytes);
}

int contentVerdict(fz_context* ctx, pdf_document* doc, int num, const PDFSession::StreamExtent& extent,
                   std::uint64_t& bytes) {
    ContentCheck check;
    int verdict;
    fz_var(verdict);
    verdict = kUnknown;
    fz_try(ctx) { verdict = checkContent(ctx, doc, num, extent, check); }
    fz_always(ctx) {
        if (check.inflating) inflateEnd(&check.inflater);
        fz_drop_stream(ctx, check.stream);
        pdf_drop_obj(ctx, check.dictionary);
    }
    fz_catch(ctx) { verdict = kUnknown; }  // not read (memory, no such object): not taken as broken
    bytes = check.bytes;
    return verdict;
}

// How the page's record names what the breaks left out.
constexpr char kBrokenContents[] = "content streams cut off where their data is broken";

}  // namespace

bool contentBreaksOff(PDFSession& s, int num, std::uint64_t* bytes) {
    if (bytes) *bytes = 0;
    if (num <= 0 || !s.ctx || !s.doc) return false;
    {
        std::lock_guard lock(s.cacheMutex);
        if (auto it = s.brokenContents.find(num); it != s.brokenContents.end()) return it->second.broken;
    }
    const PDFSession::StreamExtent extent = streamExtent(s, num);
    // A stream past the bound is not read, by the check either: it is said apart.
    PDFSession::CheckedContent checked;
    if (!extent.pastTheBound) checked.broken = contentVerdict(s.ctx, s.doc, num, extent, checked.bytes) == kBroken;
    // A reading a cancel cut short tells nothing of the data.
    if (Cancel::requested()) return false;
    std::lock_guard lock(s.cacheMutex);
    const auto [it, added] = s.brokenContents.emplace(num, checked);
    if (bytes && added) *bytes = checked.bytes;
    return it->second.broken;
}

bool decodesPastTheBound(PDFSession& s, int num) { return num > 0 && streamExtent(s, num).pastTheBound; }

void noteStreamsPastTheBound(std::uint64_t count) { LeftOut::note(kStreamsPastTheBound, count); }

namespace {

// The file offset where the data of stream object `num` starts, as MuPDF reads it: the mended
// extent's, or the one its cross-reference entry has once MuPDF loaded it (0: not known).
std::int64_t dataOffset(PDFSession& s, int num) {
    const PDFSession::StreamExtent extent = streamExtent(s, num);
    if (extent.dictionary) return extent.offset;
    std::int64_t offset;
    fz_var(offset);
    offset = 0;
    fz_try(s.ctx) {
        if (num < pdf_xref_len(s.ctx, s.doc)) offset = pdf_get_xref_entry_no_null(s.ctx, s.doc, num)->stm_ofs;
    }
    fz_catch(s.ctx) { offset = 0; }
    return offset;
}

// Objects looked at at most on the way to a page's content streams: a crafted page may name any
// number of resources.
constexpr size_t kMostLookedAt = 20000;

}  // namespace

void noteBrokenDrawnContents(const std::shared_ptr<PDFSession>& session, pdf_obj* page, const SoughtOffsets& sought) {
    if (!session || !session->ctx || !session->doc || !page) return;
    PDFSession& s = *session;
    // The page's resources and annotations lead to its content streams, and those to theirs.
    std::vector<PDFObject> pending;
    std::unordered_set<std::uintptr_t> seen;
    const PDFObject pageObject = PDFObject::wrap(session, page);
    pending.push_back(pageObject.inheritedGet("Resources"));
    const PDFObject annots = pageObject.dictGet("Annots");
    for (size_t i = 0; i < annots.arrayCount(); ++i) {
        const PDFObject appearances = annots.arrayAt(i).dictGet("AP");
        for (const char* kind : {"N", "R", "D"}) {
            const PDFObject appearance = appearances.dictGet(kind);
            if (appearance.isStream()) pending.push_back(appearance);
            else
                for (size_t k = 0; k < appearance.dictCount(); ++k) pending.push_back(appearance.dictValueAt(k));
        }
    }
    std::vector<int> contents;
    auto content = [&](const PDFObject& stream) {
        if (stream.isStream() && stream.objectNumber() > 0) contents.push_back(stream.objectNumber());
    };
    while (!pending.empty() && seen.size() < kMostLookedAt) {
        const PDFObject object = std::move(pending.back());
        pending.pop_back();
        if (!object.isDictionary() || !seen.insert(object.identity()).second) continue;
        if (object.isStream()) {
            // A form, an appearance or a pattern's cell: content of its own, with resources of its own.
            content(object);
            pending.push_back(object.dictGet("Resources"));
            continue;
        }
        // Resources: the forms, the Type 3 fonts, the tiling patterns and the soft masks of the
        // graphics states they name.
        const PDFObject xobjects = object.dictGet("XObject");
        for (size_t i = 0; i < xobjects.dictCount(); ++i)
            if (PDFObject x = xobjects.dictValueAt(i); x.isStream() && x.dictGet("Subtype").isName("Form"))
                pending.push_back(x);
        const PDFObject patterns = object.dictGet("Pattern");
        for (size_t i = 0; i < patterns.dictCount(); ++i)
            if (PDFObject p = patterns.dictValueAt(i); p.isStream()) pending.push_back(p);
        const PDFObject states = object.dictGet("ExtGState");
        for (size_t i = 0; i < states.dictCount(); ++i)
            if (PDFObject group = states.dictValueAt(i).dictGet("SMask").dictGet("G"); group.isStream())
                pending.push_back(group);
        const PDFObject fonts = object.dictGet("Font");
        for (size_t i = 0; i < fonts.dictCount(); ++i) {
            const PDFObject font = fonts.dictValueAt(i);
            if (!font.dictGet("Subtype").isName("Type3")) continue;
            const PDFObject procedures = font.dictGet("CharProcs");
            for (size_t k = 0; k < procedures.dictCount() && seen.size() < kMostLookedAt; ++k) {
                const PDFObject procedure = procedures.dictValueAt(k);
                if (procedure.isStream() && seen.insert(procedure.identity()).second) content(procedure);
            }
            pending.push_back(font.dictGet("Resources"));
        }
    }
    // Only what the drawing read lost anything to a break.
    std::vector<int> read;
    for (int num : contents)
        if (const std::int64_t offset = dataOffset(s, num); offset > 0 && sought.contains(offset)) read.push_back(num);
    noteBrokenContents(s, read);
}

void noteBrokenContents(PDFSession& s, const std::vector<int>& numbers) {
    if (!s.ctx || !s.doc) return;
    std::uint64_t past = 0, checked = 0;
    std::unordered_set<int> seen;
    // A part named again and again is one stream, and so is a stream read again (a form run over
    // and over, the page's content read for its text and for its image): noted once for the page.
    // The content a page is read to is checked, and no more: 1,100 parts of 8 MB each are read to
    // their 512 MiB.
    for (int num : numbers) {
        if (checked > kMostCheckedBytes) break;
        if (!seen.insert(num).second) continue;
        if (decodesPastTheBound(s, num)) {
            ++past;
            continue;
        }
        std::uint64_t bytes = 0;
        if (contentBreaksOff(s, num, &bytes)) LeftOut::noteOnce(kBrokenContents, static_cast<std::uint64_t>(num));
        checked += bytes;
    }
    // The streams past the bound are said once for the page, whichever of its readings comes first.
    if (past && !LeftOut::holds(kStreamsPastTheBound)) noteStreamsPastTheBound(past);
}

}  // namespace kx::detail
