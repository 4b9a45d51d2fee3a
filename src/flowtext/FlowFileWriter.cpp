/*
 * Writes text to one output file through a byte buffer that reaches the file in blocks of 64 KiB.
 * write() turns UTF-16 into UTF-8 and counts consecutive line breaks and indentations, dropping
 * those past the fifth; writeData and writeFileContents skip that count. open must succeed before
 * anything reaches the file; closeFile, also run by the destructor, flushes what is left and
 * reports whether a write or the close failed.
 */
#include "flowtext/FlowFileWriter.h"

#include <cerrno>

#include "platform/FileSystem.h"
#include "platform/Unicode.h"

namespace kx::detail {

FlowFileWriter::FlowFileWriter(std::string indentation, std::string lineBreak, std::string indentationWritten,
                               std::string lineBreakWritten)
    : indentation_(std::move(indentation)),
      lineBreak_(std::move(lineBreak)),
      indentationWritten_(std::move(indentationWritten)),
      lineBreakWritten_(std::move(lineBreakWritten)) {}

// The destructor's close sends buffered bytes to the file; its result is not looked at, so callers
// that need it call closeFile first.
FlowFileWriter::~FlowFileWriter() { closeFile(); }

bool FlowFileWriter::open(const std::string& path) {
    file_ = kx::openFileForWriting(path);
    if (!file_) return false;
    // Pages write many short strings (a run is often one character): they are gathered in the
    // writer's own buffer and reach the file in large blocks.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    pending_.reserve(kFlushSize);
    textPath_ = path;
    return true;
}

void FlowFileWriter::flush() {
    if (pending_.empty() || !file_) return;
    // A short write sets the failure flag; the buffer is cleared anyway, so those bytes are not
    // retried.
    if (std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size()) failedWrite();
    pending_.clear();
}

void FlowFileWriter::append(std::string_view bytes) {
    if (bytes.empty()) return;
    // With no open file the bytes are dropped and the writer counts as failed.
    if (!file_) {
        failed_ = true;
        return;
    }
    pending_.append(bytes);
    if (pending_.size() >= kFlushSize) flush();
}

void FlowFileWriter::write(std::string_view utf8) {
    if (utf8.empty()) return;
    if (utf8 == lineBreak_ || utf8 == indentation_) {
        // Line breaks and indentations share one counter: counts 0 to 4 pass, so five in a row are
        // written and the sixth is dropped. Any other non-empty string resets the counter.
        if (lineBreakCount_++ > 4) return;
    } else {
        lineBreakCount_ = 0;
    }
    append(utf8);
}

void FlowFileWriter::write(std::u16string_view text) {
    if (text.empty()) return;
    // Converted into a buffer the writer keeps, not a new string for each run.
    utf8Scratch_.clear();
    for (size_t i = 0; i < text.size();) {
        // Units below 0x80 are copied as single bytes without a code-point lookup.
        if (text[i] < 0x80) utf8Scratch_.push_back(static_cast<char>(text[i++]));
        else kx::appendUtf8(utf8Scratch_, kx::nextCodePoint(text, i));
    }
    write(std::string_view(utf8Scratch_));
}

void FlowFileWriter::writeData(std::string_view bytes) { append(bytes); }

bool FlowFileWriter::writeFileContents(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    std::string buffer(1 << 16, '\0');
    bool ok = true;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) append(std::string_view(buffer.data(), n));
    // A read error gives false, though the bytes read before it have already been appended.
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    return ok;
}

void FlowFileWriter::writeLinebreak() { write(std::string_view(lineBreakWritten_)); }

void FlowFileWriter::writeIndentation() { write(std::string_view(indentationWritten_)); }

void FlowFileWriter::failedWrite() {
    // Only the first failure's errno is kept, so the reason names the first error.
    if (!failed_) errorNumber_ = errno;
    failed_ = true;
}

std::string FlowFileWriter::failureReason() const {
    std::string reason = "Can't write \"" + textPath_ + "\"";
    if (errorNumber_ != 0) reason += ": " + kx::errorText(errorNumber_);
    return reason;
}

bool FlowFileWriter::closeFile() {
    if (file_) {
        flush();
        if (std::fclose(file_) != 0) failedWrite();
        file_ = nullptr;
    }
    return !failed_;
}

}  // namespace kx::detail
