/*
 * Assembles PDF files from object bodies kept in a map keyed by object number. reserve hands out
 * numbers in rising order, add and set fill in bodies, and addPage makes a contents stream and a
 * page under one Pages node. build writes that Pages node and a Catalog, then serialises the map
 * with a classic xref table, or with an object stream and an xref stream when objectStreams_ is
 * set. The free functions use MuPDF to encrypt, deflate, render a first page and test whether a
 * pattern cell paints anything.
 */
#include "support/PDFBuilder.h"

#include "platform/Format.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace kx::test {

// Numbers are never given back except by build, which takes back the Catalog number it used.
int PDFBuilder::reserve() { return next_++; }

int PDFBuilder::add(std::string body) {
    int n = reserve();
    objects_[n] = std::move(body);
    return n;
}

void PDFBuilder::set(int number, std::string body) { objects_[number] = std::move(body); }

int PDFBuilder::addStream(std::string dictEntries, std::string data) {
    std::string body = "<< " + dictEntries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                       "\nendstream";
    return add(std::move(body));
}

int PDFBuilder::addFlateStream(std::string dictEntries, const std::string& data) {
    return addStream(dictEntries + " /Filter /FlateDecode", deflate(data));
}

int PDFBuilder::addPage(const std::string& content, const std::string& resources, const std::string& extra) {
    // The Pages node's number is reserved on the first page, so every page can name its parent
    // before build writes the node itself.
    if (!pagesNumber_) pagesNumber_ = reserve();
    int contents = addStream("", content);
    int page = add("<< /Type /Page /Parent " + std::to_string(pagesNumber_) + " 0 R /Contents " +
                   std::to_string(contents) + " 0 R /Resources " + resources + " " + extra + " >>");
    pages_.push_back(page);
    return page;
}

std::string PDFBuilder::build() {
    // This is reached when build runs before any page was added. It still produces a Pages node,
    // with empty kids and /Count 0.
    if (!pagesNumber_) pagesNumber_ = reserve();
    std::string kids;
    for (int p : pages_) kids += std::to_string(p) + " 0 R ";
    set(pagesNumber_, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " " +
                          pagesExtra_ + " >>");
    int root = add("<< /Type /Catalog /Pages " + std::to_string(pagesNumber_) + " 0 R " + catalogExtra_ + " >>");
    std::string out = buildWithRoot(root);
    // Removing the Catalog and handing its number back leaves the builder as it was before the
    // call. Calling build again (as write does) then gives the same numbering; the Pages node is
    // simply overwritten.
    objects_.erase(root);
    --next_;
    return out;
}

std::string PDFBuilder::buildWithRoot(int root) const {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    int size = next_;
    // Each slot starts at -1. Numbers that were reserved but never given a body keep -1 and are
    // written as free entries.
    std::vector<long> offsets(static_cast<size_t>(size), -1);
    int info = 0;
    std::map<int, std::string> objects = objects_;
    if (!info_.empty()) {
        // The Info dictionary takes the next unused number in a local copy only, so objects_ and
        // next_ stay unchanged.
        info = size++;
        offsets.push_back(-1);
        objects[info] = "<< " + info_ + " >>";
    }
    if (objectStreams_) return buildPacked(root, objects, size, info);
    for (const auto& [num, body] : objects) {
        offsets[static_cast<size_t>(num)] = static_cast<long>(out.size());
        out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    }
    long xref = static_cast<long>(out.size());
    out += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
    for (int n = 1; n < size; ++n) {
        long off = offsets[static_cast<size_t>(n)];
        char line[32];
        if (off < 0)
            std::snprintf(line, sizeof line, "0000000000 65535 f \n");
        else
            std::snprintf(line, sizeof line, "%010ld 00000 n \n", brokenXref_ ? off + 7 : off);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(size) + " /Root " + std::to_string(root) + " 0 R";
    if (info) out += " /Info " + std::to_string(info) + " 0 R";
    out += " >>\nstartxref\n" + std::to_string(brokenXref_ ? xref + 13 : xref) + "\n%%EOF\n";
    return out;
}

std::string PDFBuilder::buildPacked(int root, const std::map<int, std::string>& objects, int size, int info) const {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    // The object stream and the xref stream take the two numbers after every object, including
    // Info.
    const int packNumber = size, xrefNumber = size + 1;
    // Cross-reference entries: type, field 2, field 3 (W [1 4 2]).
    struct Entry {
        int type = 0;
        long a = 0;
        int b = 0;
    };
    // Numbers with no object keep the default entry of type 0 with zero fields.
    std::vector<Entry> entries(static_cast<size_t>(xrefNumber) + 1);
    entries[0] = {0, 0, 65535};

    std::string header, bodies;
    int packed = 0;
    for (const auto& [num, body] : objects) {
        // Any body containing a stream keyword line is written as its own object, since a stream
        // cannot sit inside an object stream. Every other body is packed.
        if (body.find("\nstream\n") != std::string::npos) continue;
        // The header pairs each object number with its body's byte offset inside bodies. If the
        // first body is 20 bytes with its newline, the second is listed at offset 20.
        header += std::to_string(num) + " " + std::to_string(bodies.size()) + " ";
        bodies += body + "\n";
        entries[static_cast<size_t>(num)] = {2, packNumber, packed++};
    }
    for (const auto& [num, body] : objects) {
        if (body.find("\nstream\n") == std::string::npos) continue;
        entries[static_cast<size_t>(num)] = {1, static_cast<long>(out.size()), 0};
        out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    }
    entries[static_cast<size_t>(packNumber)] = {1, static_cast<long>(out.size()), 0};
    // The packed data is written unfiltered. /First is the header's length, so readers find the
    // bodies right after the header.
    out += std::to_string(packNumber) + " 0 obj\n<< /Type /ObjStm /N " + std::to_string(packed) + " /First " +
           std::to_string(header.size()) + " /Length " + std::to_string(header.size() + bodies.size()) +
           " >>\nstream\n" + header + bodies + "\nendstream\nendobj\n";

    const long xrefOffset = static_cast<long>(out.size());
    // The xref stream lists itself at the offset where its own object begins.
    entries[static_cast<size_t>(xrefNumber)] = {1, xrefOffset, 0};
    std::string table;
    // Each entry takes seven bytes, matching /W [1 4 2]: a type byte, a four-byte big-endian
    // offset or stream number, and a two-byte index. For example, {1, 300, 0} becomes 01 00 00 01
    // 2C 00 00.
    for (const Entry& e : entries) {
        table += static_cast<char>(e.type);
        for (int shift = 24; shift >= 0; shift -= 8) table += static_cast<char>((e.a >> shift) & 0xFF);
        table += static_cast<char>((e.b >> 8) & 0xFF);
        table += static_cast<char>(e.b & 0xFF);
    }
    out += std::to_string(xrefNumber) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(xrefNumber + 1) +
           " /W [1 4 2] /Root " + std::to_string(root) + " 0 R";
    if (info) out += " /Info " + std::to_string(info) + " 0 R";
    out += " /Length " + std::to_string(table.size()) + " >>\nstream\n" + table + "\nendstream\nendobj\n";
    out += "startxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
    return out;
}

bool PDFBuilder::write(const std::string& path) {
    std::ofstream f(path, std::ios::binary);
    // build also finalises the Pages node and Catalog, so this writes the same file that build
    // would return.
    std::string data = build();
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(f);
}

namespace {

// Saves `doc` encrypted into `out`; false on failure.
bool saveEncrypted(fz_context* ctx, const std::string& in, const char* outPath, const char* user, const char* owner,
                   int permissions) {
    fz_buffer* buf;
    fz_var(buf);
    fz_stream* stm;
    fz_var(stm);
    pdf_document* doc;
    fz_var(doc);
    bool ok;
    fz_var(ok);
    buf = nullptr;
    stm = nullptr;
    doc = nullptr;
    ok = false;
    fz_try(ctx) {
        buf = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(in.data()), in.size());
        stm = fz_open_buffer(ctx, buf);
        doc = pdf_open_document_with_stream(ctx, stm);
        pdf_write_options opts = pdf_default_write_options;
        // AES-256 with both passwords and the permission bits is applied as MuPDF saves to
        // outPath. The input buffer is copied, so `in` is only read.
        opts.do_encrypt = PDF_ENCRYPT_AES_256;
        fz_strlcpy(opts.upwd_utf8, user, sizeof opts.upwd_utf8);
        fz_strlcpy(opts.opwd_utf8, owner, sizeof opts.opwd_utf8);
        opts.permissions = permissions;
        pdf_save_document(ctx, doc, outPath, &opts);
        ok = true;
    }
    fz_always(ctx) {
        pdf_drop_document(ctx, doc);
        fz_drop_stream(ctx, stm);
        fz_drop_buffer(ctx, buf);
    }
    fz_catch(ctx) { ok = false; }
    return ok;
}

}  // namespace

std::string encryptPDF(const std::string& pdf, const std::string& userPassword, const std::string& ownerPassword,
                       int permissions) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    // mkstemp only creates a unique name here. The descriptor is closed at once, because MuPDF
    // writes to the path itself.
    char path[] = "/tmp/kx-encrypt-XXXXXX";
    int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    bool ok = saveEncrypted(ctx, pdf, path, userPassword.c_str(), ownerPassword.c_str(), permissions);
    fz_drop_context(ctx);
    std::string out;
    if (ok) {
        std::ifstream f(path, std::ios::binary);
        out.assign((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    // The temporary file is removed whether or not saving worked, before the failure is thrown.
    std::remove(path);
    if (!ok) throw std::runtime_error("could not encrypt the test document");
    return out;
}

std::string deflate(const std::string& data) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    // The bound is the largest size the compressed data can take. fz_deflate returns the real
    // length in n, which the output is then cut to.
    size_t cap = fz_deflate_bound(ctx, data.size());
    std::string out(cap, '\0');
    size_t n = cap;
    fz_deflate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n, reinterpret_cast<const unsigned char*>(data.data()),
               data.size(), FZ_DEFLATE_DEFAULT);
    fz_drop_context(ctx);
    out.resize(n);
    return out;
}

std::vector<unsigned char> drawnByMuPDF(const std::string& pdf, float scale, int& width, int& height) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx) return {};
    fz_buffer* buf;
    fz_stream* stm;
    fz_document* doc;
    fz_page* page;
    fz_pixmap* pix;
    fz_var(buf);
    fz_var(stm);
    fz_var(doc);
    fz_var(page);
    fz_var(pix);
    buf = nullptr;
    stm = nullptr;
    doc = nullptr;
    page = nullptr;
    pix = nullptr;
    std::vector<unsigned char> rows;
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
        buf = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size());
        stm = fz_open_buffer(ctx, buf);
        doc = fz_open_document_with_stream(ctx, "application/pdf", stm);
        page = fz_load_page(ctx, doc, 0);
        // Only page 0 is drawn, in RGB without alpha. At scale 2, a 612 x 792 page gives 1224 x
        // 1584 pixels.
        pix = fz_new_pixmap_from_page(ctx, page, fz_scale(scale, scale), fz_device_rgb(ctx), 0);
        width = pix->w;
        height = pix->h;
        // Only the first 3 x width bytes of each row are copied, skipping any stride padding. The
        // result is packed row by row, top first. On any failure, rows comes back empty, and width
        // and height may be left as they were.
        for (int y = 0; y < pix->h; ++y)
            rows.insert(rows.end(), pix->samples + static_cast<size_t>(y) * pix->stride,
                        pix->samples + static_cast<size_t>(y) * pix->stride + 3 * static_cast<size_t>(pix->w));
    }
    fz_always(ctx) {
        fz_drop_pixmap(ctx, pix);
        fz_drop_page(ctx, page);
        fz_drop_document(ctx, doc);
        fz_drop_stream(ctx, stm);
        fz_drop_buffer(ctx, buf);
    }
    fz_catch(ctx) { rows.clear(); }
    fz_drop_context(ctx);
    return rows;
}

bool muPDFShowsPatternCell(const std::string& pdf, int pattern) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx) return false;
    fz_buffer* buf;
    fz_stream* stm;
    pdf_document* doc;
    pdf_obj* resources;
    fz_buffer* contents;
    pdf_obj* pageObject;
    fz_page* page;
    fz_pixmap* pix;
    bool shows;
    fz_var(buf);
    fz_var(stm);
    fz_var(doc);
    fz_var(resources);
    fz_var(contents);
    fz_var(pageObject);
    fz_var(page);
    fz_var(pix);
    fz_var(shows);
    buf = nullptr;
    stm = nullptr;
    doc = nullptr;
    resources = nullptr;
    contents = nullptr;
    pageObject = nullptr;
    page = nullptr;
    pix = nullptr;
    shows = false;
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
        buf = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size());
        stm = fz_open_buffer(ctx, buf);
        doc = pdf_open_document_with_stream(ctx, stm);
        pdf_obj* cell = pdf_new_indirect(ctx, doc, pattern, 0);
        // One cell where the pattern's matrix places it, on a page of that box.
        const fz_rect box =
            fz_transform_rect(pdf_dict_get_rect(ctx, cell, PDF_NAME(BBox)), pdf_dict_get_matrix(ctx, cell, PDF_NAME(Matrix)));
        resources = pdf_new_dict(ctx, doc, 1);
        pdf_obj* patterns = pdf_dict_put_dict(ctx, resources, PDF_NAME(Pattern), 1);
        // The dictionary takes over the reference made by pdf_new_indirect, so cell is not dropped
        // separately.
        pdf_dict_puts_drop(ctx, patterns, "P", cell);
        contents = fz_new_buffer(ctx, 128);
        fz_append_printf(ctx, contents, "/Pattern cs /P scn %g %g %g %g re f", box.x0, box.y0, box.x1 - box.x0,
                         box.y1 - box.y0);
        pageObject = pdf_add_page(ctx, doc, box, 0, resources, contents);
        // The page is appended after the document's own pages and loaded as the last one, so the
        // pattern is drawn in a context of its own.
        pdf_insert_page(ctx, doc, -1, pageObject);
        page = fz_load_page(ctx, &doc->super, pdf_count_pages(ctx, doc) - 1);
        // Some hundreds of pixels across, whatever the cell's size.
        const float scale = 512 / std::max(1.0f, std::max(box.x1 - box.x0, box.y1 - box.y0));
        // This pixmap keeps alpha, so any pixel the pattern leaves unpainted has alpha 0. At 4
        // bytes per pixel, the alpha is byte 3.
        pix = fz_new_pixmap_from_page(ctx, page, fz_scale(scale, scale), fz_device_rgb(ctx), 1);
        for (int y = 0; y < pix->h && !shows; ++y) {
            const unsigned char* row = pix->samples + static_cast<size_t>(y) * pix->stride;
            for (int x = 0; x < pix->w && !shows; ++x) shows = row[4 * x + 3] != 0;
        }
    }
    fz_always(ctx) {
        fz_drop_pixmap(ctx, pix);
        fz_drop_page(ctx, page);
        pdf_drop_obj(ctx, pageObject);
        fz_drop_buffer(ctx, contents);
        pdf_drop_obj(ctx, resources);
        pdf_drop_document(ctx, doc);
        fz_drop_stream(ctx, stm);
        fz_drop_buffer(ctx, buf);
    }
    fz_catch(ctx) { shows = false; }
    fz_drop_context(ctx);
    return shows;
}

std::string circlePath(double cx, double cy, double r) {
    // The control points of a quarter circle lie this share of the radius along its end tangents.
    const double k = r * 0.5522847498;
    // The path is four Bézier quarters, running counter-clockwise from (cx + r, cy) and back,
    // closed with h.
    return kx::format("%.4f %.4f m %.4f %.4f %.4f %.4f %.4f %.4f c %.4f %.4f %.4f %.4f %.4f %.4f c "
                      "%.4f %.4f %.4f %.4f %.4f %.4f c %.4f %.4f %.4f %.4f %.4f %.4f c h",
                      cx + r, cy, cx + r, cy + k, cx + k, cy + r, cx, cy + r, cx - k, cy + r, cx - r, cy + k, cx - r, cy,
                      cx - r, cy - k, cx - k, cy - r, cx, cy - r, cx + k, cy - r, cx + r, cy - k, cx + r, cy);
}

}  // namespace kx::test
