/*
 * Makes objects in an open document's memory. It finds the catalog through the trailer, and it
 * adds new streams whose dictionary is parsed from source text and whose data is copied in. Both
 * public functions take the MuPDF context and document from the session of a given PDFObject. Each
 * answers a null object when there is no session or document, or when MuPDF throws, since the
 * helpers catch MuPDF's throws.
 */
#include "platform/pdf/PDFMadeObjects.h"

#include <string>

#include "platform/pdf/PDFSession_p.h"

namespace kx {

namespace {

pdf_obj* trailerOf(fz_context* ctx, pdf_document* doc) {
    pdf_obj* trailer;
    fz_var(trailer);
    trailer = nullptr;
    // A throw from MuPDF answers a null trailer instead.
    fz_try(ctx) { trailer = pdf_trailer(ctx, doc); }
    fz_catch(ctx) { trailer = nullptr; }
    return trailer;
}

// The stream of a dictionary parsed from `source` and of `data`, added to the document's objects in
// memory; a new reference the caller drops, or null.
pdf_obj* addStream(fz_context* ctx, pdf_document* doc, const char* source, size_t sourceLength,
                   const unsigned char* data, size_t dataLength) {
    pdf_obj* dict;
    pdf_obj* ref;
    fz_stream* in;
    fz_buffer* buffer;
    pdf_lexbuf lexbuf;
    fz_var(dict);
    fz_var(ref);
    fz_var(in);
    fz_var(buffer);
    dict = nullptr;
    ref = nullptr;
    in = nullptr;
    buffer = nullptr;
    // Set up before fz_try so that fz_always can finish it on every path.
    pdf_lexbuf_init(ctx, &lexbuf, PDF_LEXBUF_SMALL);
    fz_try(ctx) {
        in = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(source), sourceLength);
        dict = pdf_parse_stm_obj(ctx, doc, in, &lexbuf);
        // Source that does not parse to a dictionary adds nothing and answers null.
        if (pdf_is_dict(ctx, dict)) {
            // The data is copied, so the caller's bytes need not outlive the call.
            buffer = fz_new_buffer_from_copied_data(ctx, data, dataLength);
            ref = pdf_add_stream(ctx, doc, buffer, dict, 0);
        }
    }
    fz_always(ctx) {
        // Runs on success and failure alike; MuPDF's drop functions accept null for steps never
        // reached.
        fz_drop_buffer(ctx, buffer);
        pdf_drop_obj(ctx, dict);
        fz_drop_stream(ctx, in);
        pdf_lexbuf_fin(ctx, &lexbuf);
    }
    fz_catch(ctx) { ref = nullptr; }
    return ref;
}

}  // namespace

PDFObject documentCatalogOf(const PDFObject& object) {
    const auto& session = object.session();
    if (!session || !session->doc) return {};
    return PDFObject::wrap(session, trailerOf(session->ctx, session->doc)).dictGet("Root");
}

PDFObject newStreamInDocumentOf(const PDFObject& sameDocument, std::string_view dictionarySource,
                                std::string_view data) {
    const auto& session = sameDocument.session();
    if (!session || !session->doc) return {};
    const std::string source(dictionarySource);
    pdf_obj* ref = addStream(session->ctx, session->doc, source.c_str(), source.size(),
                             reinterpret_cast<const unsigned char*>(data.data()), data.size());
    if (!ref) return {};
    PDFObject stream = PDFObject::wrap(session, ref);
    // The wrapped object holds the stream after this reference is dropped.
    pdf_drop_obj(session->ctx, ref);
    return stream;
}

}  // namespace kx
