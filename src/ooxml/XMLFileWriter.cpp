/*
 * Streams XML into a byte buffer that goes to a file or to an in-memory string once it reaches
 * kBufferSize. Nesting is tracked by level_ and by stacks of interned namespace URIs and local
 * names. A start tag stays open (newElement_) until content, a child or its end closes it, which
 * is what lets attributes and namespace declarations still be added. Namespace bindings sit in a
 * list with prefix and URI maps, plus a stack of counts marking which bindings each open element
 * owns. Each binding change bumps layout_, which clears the cached prefix lookup and recorded
 * fragments; misuse raises XMLWriterException, while write failures are only recorded.
 */
#include "ooxml/XMLFileWriter.h"

#include <cerrno>

#include <unistd.h>

#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/Unicode.h"

namespace {

constexpr std::string_view kXMLNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXMLNSNamespace = "http://www.w3.org/2000/xmlns/";

// Every misuse of the writer ends here, as an XMLWriterException carrying the reason.
[[noreturn]] void raise(std::string reason) { throw XMLWriterException(std::move(reason)); }

using kx::appendUtf8;

// The replacement of an ASCII character, "" when it passes, nullptr when it is dropped.
// Attribute values keep tab, line feed and carriage return as references: a parser would turn the
// characters themselves into blanks.
const char* asciiReplacement(char16_t c, bool attribute) {
    // A tab in text passes as itself, but in an attribute it becomes "&#9;". Other control
    // characters below 0x20 are dropped, since XML 1.0 cannot hold them. The apostrophe passes:
    // attribute values here are only ever quoted with double quotes.
    switch (c) {
        case '"': return "&quot;";
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '\t': return attribute ? "&#9;" : "";
        case '\n': return attribute ? "&#10;" : "";
        case '\r': return attribute ? "&#13;" : "";
        default: return c < 0x20 ? nullptr : "";
    }
}

// Bytes needing no change; the UTF-8 overload copies runs of them in one append.
bool isPlainAscii(unsigned char c) {
    return c >= 0x20 && c < 0x80 && c != '"' && c != '&' && c != '<' && c != '>';
}

}  // namespace

XMLFileWriter::XMLFileWriter() {
    // Slots 0 and 1 hold xml and xmlns. The base count of 2 places them below every scope, so
    // popScope never removes them.
    namespaceURIs_ = {std::string(kXMLNamespace), std::string(kXMLNSNamespace)};
    namespaceWritten_ = {false, false};
    namespaceURIPrefixMap_ = {{std::string(kXMLNamespace), "xml"}, {std::string(kXMLNSNamespace), "xmlns"}};
    prefixNamespaceURIMap_ = {{"xml", std::string(kXMLNamespace)}, {"xmlns", std::string(kXMLNSNamespace)}};
    namespaceCounts_ = {2};  // the two built-in bindings are never declared
}

std::unique_ptr<XMLFileWriter> XMLFileWriter::initWithPath(const std::string& path) {
    // An empty path or a failed open gives nullptr. Room beyond kBufferSize is reserved because
    // appends run past the limit before the check that flushes.
    if (path.empty()) return nullptr;
    std::FILE* f = kx::openFileForWriting(path);
    if (!f) return nullptr;
    std::setvbuf(f, nullptr, _IONBF, 0);  // our own buffer does the batching
    auto writer = std::make_unique<XMLFileWriter>();
    writer->xmlPath_ = path;
    writer->file_ = f;
    writer->buffer_.reserve(kBufferSize + 1024);
    return writer;
}

std::unique_ptr<XMLFileWriter> XMLFileWriter::initInMemory() {
    // Output collects in memory_ instead of a file; reads go through toString().
    auto writer = std::make_unique<XMLFileWriter>();
    writer->inMemory_ = true;
    writer->buffer_.reserve(kBufferSize + 1024);
    return writer;
}

// Closing flushes first, so whatever is still buffered reaches the file or memory_.
XMLFileWriter::~XMLFileWriter() { closeFile(); }

// --- Output ---------------------------------------------------------------------------------------


void XMLFileWriter::failedWrite() {
    // Only the first failure's errno is kept; later failures just keep the flag set.
    if (!writeError_) writeErrno_ = errno;
    writeError_ = true;
}

// A short file write is recorded, and the buffer is cleared anyway, so the lost bytes are not
// retried. flushes_ counts every non-empty flush; a fragment mark compares it to learn the buffer
// was emptied in between.
void XMLFileWriter::flushBuffer() {
    if (buffer_.empty()) return;
    if (inMemory_) {
        if (!memoryClosed_) memory_.append(buffer_);  // like a closed file, a closed writer takes no more
    } else if (file_) {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failedWrite();
    }
    buffer_.clear();
    ++flushes_;
}

// Each UTF-16 unit is handled on its own: ASCII goes through asciiReplacement, a surrogate pair
// becomes one code point, lone low surrogates and U+FFFE/U+FFFF are dropped, and other units are
// encoded as UTF-8. The flush check runs once, after the whole text, so one long string can grow
// the buffer past kBufferSize.
void XMLFileWriter::appendEscaped(std::u16string_view text, bool attribute) {
    const size_t before = buffer_.size();
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            const char* r = asciiReplacement(c, attribute);
            if (!r) continue;
            if (*r)
                buffer_.append(r);
            else
                buffer_.push_back(static_cast<char>(c));
        } else if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate counts only with its low half; a lone one is dropped.
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                appendUtf8(buffer_, cp);
                ++i;
            }
        } else if ((c >= 0xDC00 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
            continue;
        } else {
            appendUtf8(buffer_, c);
        }
    }
    // Counted from the buffer's growth rather than the input, since escapes lengthen the text and
    // drops shorten it.
    bytesWritten_ += buffer_.size() - before;
    if (buffer_.size() >= kBufferSize) flushBuffer();
}

// Copies runs of plain ASCII, replaces or drops the ASCII bytes asciiReplacement handles, and at
// the first non-ASCII byte hands the rest to the UTF-16 overload.
void XMLFileWriter::appendEscaped(std::string_view text, bool attribute) {
    // Names, numbers and most values are plain ASCII: pass runs of them through in one piece.
    size_t i = 0;
    const size_t before = buffer_.size();
    while (i < text.size()) {
        size_t run = i;
        while (run < text.size() && isPlainAscii(static_cast<unsigned char>(text[run]))) ++run;
        buffer_.append(text.substr(i, run - i));
        i = run;
        // Leaving the loop here lets the count and the flush check below run once.
        if (i == text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (const char* r = asciiReplacement(c, attribute); r) {
                if (*r)
                    buffer_.append(r);
                else
                    buffer_.push_back(static_cast<char>(c));
            }
            ++i;
            continue;
        }
        // Non-ASCII: the rest goes through the UTF-16 path (invalid sequences become U+FFFD).
        bytesWritten_ += buffer_.size() - before;
        appendEscaped(std::u16string_view(kx::utf8ToUtf16(text.substr(i))), attribute);
        return;
    }
    bytesWritten_ += buffer_.size() - before;
    if (buffer_.size() >= kBufferSize) flushBuffer();
}

void XMLFileWriter::closeStartTagIfOpen() {
    if (newElement_) {
        append(">");
        newElement_ = false;
    }
}

void XMLFileWriter::writeLineBreakAndIndentation(int level) {
    // One piece: the line break and the level's indentation, kept from the last time the level was
    // that deep (parts nest a few levels, and every tag starts a line).
    const size_t depth = static_cast<size_t>(std::max(level, 0));
    // The cache restarts whenever the line break or the unit changes. With "\n" and two spaces,
    // level 3 takes the first 1 + 3·2 = 7 characters, and the cache grows by whole units when
    // needed; a negative level counts as 0.
    if (indentCacheBreak_ != lineBreak_ || indentCacheUnit_ != indentation_) {
        indentCacheBreak_ = lineBreak_;
        indentCacheUnit_ = indentation_;
        indentCache_ = lineBreak_;
    }
    while (indentCache_.size() < lineBreak_.size() + depth * indentation_.size()) indentCache_ += indentation_;
    append(std::string_view(indentCache_).substr(0, lineBreak_.size() + depth * indentation_.size()));
}

std::string_view XMLFileWriter::qualifiedPrefix(std::string_view namespaceURI) {
    // No URI means no prefix. A one-entry cache keeps the last URI and its "prefix:", or "" for
    // the default namespace, until a binding change clears lastLookupValid_. An unbound URI
    // raises.
    if (namespaceURI.empty()) return {};
    if (lastLookupValid_ && lastLookupURI_ == namespaceURI) return lastQualifiedPrefix_;
    auto it = namespaceURIPrefixMap_.find(std::string(namespaceURI));
    if (it == namespaceURIPrefixMap_.end()) raise("Unknown namespace URI " + std::string(namespaceURI));
    lastLookupURI_ = namespaceURI;
    lastQualifiedPrefix_ = it->second.empty() ? std::string() : it->second + ":";
    lastLookupValid_ = true;
    return lastQualifiedPrefix_;
}

const std::string* XMLFileWriter::internedURI(std::string_view namespaceURI) {
    // Runs of elements in one namespace are the rule.
    if (lastInterned_ && *lastInterned_ == namespaceURI) return lastInterned_;
    std::string key(namespaceURI);
    auto it = internedURIs_.find(key);
    // The strings sit behind unique_ptr, so their addresses survive rehashing of the map; this is
    // what lets the element stack hold plain pointers.
    if (it == internedURIs_.end()) it = internedURIs_.emplace(key, std::make_unique<std::string>(key)).first;
    lastInterned_ = it->second.get();
    return lastInterned_;
}

// --- Declaration ----------------------------------------------------------------------------------

void XMLFileWriter::writeStartDocument() { writeStartDocumentWithEncodingAndVersion(std::nullopt, std::nullopt); }

void XMLFileWriter::writeStartDocumentWithVersion(std::optional<std::string_view> version) {
    writeStartDocumentWithEncodingAndVersion(std::nullopt, version);
}

void XMLFileWriter::writeStartDocumentWithEncodingAndVersion(std::optional<std::string_view> encoding,
                                                             std::optional<std::string_view> version) {
    writeStartDocumentWithEncodingAndVersion(encoding, version, std::nullopt);
}

void XMLFileWriter::writeStartDocumentWithEncodingAndVersion(std::optional<std::string_view> encoding,
                                                             std::optional<std::string_view> version,
                                                             std::optional<std::string_view> standalone) {
    // A document can be started only while bytesWritten_ is still 0. ("UTF-8", "1.0", "yes")
    // writes <?xml version="1.0" encoding="UTF-8" standalone="yes" ?>; a missing version becomes
    // "1.0", and encoding or standalone appear only when given.
    if (bytesWritten_ != 0) raise("Document has already been started");
    append("<?xml version=\"");
    append(version ? *version : "1.0");
    append("\"");
    if (encoding) {
        append(" encoding=\"");
        append(*encoding);
        append("\"");
        encoding_ = std::string(*encoding);
    }
    if (standalone) {
        append(" standalone=\"");
        append(*standalone);
        append("\"");
    }
    append(" ?>");
}

// --- Elements -------------------------------------------------------------------------------------

void XMLFileWriter::writeStartElement(std::string_view localName) { writeStartElementWithNamespace({}, localName); }

void XMLFileWriter::openTag(std::string_view namespaceURI, std::string_view localName) {
    // The prefix is looked up before anything is written, so an unbound URI raises without leaving
    // a half-written tag.
    std::string_view prefix = qualifiedPrefix(namespaceURI);
    closeStartTagIfOpen();
    writeLineBreakAndIndentation(level_);
    append("<");
    append(prefix);
    append(localName);
}

void XMLFileWriter::writeStartElementWithNamespace(std::string_view namespaceURI, std::string_view localName) {
    openTag(namespaceURI, localName);
    elementNamespaceURIs_.push_back(internedURI(namespaceURI));
    elementLocalNames_.emplace_back(localName);
    newElement_ = true;
    emptyElement_ = true;
    ++level_;
    // Bindings set since the last scope and not yet declared go onto this tag as xmlns attributes.
    // pushScope then makes them this element's, so popScope removes them when it ends.
    declarePendingBindings();
    pushScope();
}

void XMLFileWriter::writeEndElement() {
    // With automaticEmptyElements_, a start tag followed by nothing closes as "<x/>" and its scope
    // and stack entries are popped here.
    if (newElement_ && automaticEmptyElements_) {
        append("/>");
        popScope();
        popElement();
        newElement_ = false;
        emptyElement_ = true;
        --level_;
        return;
    }
    if (level_ < 1 || elementLocalNames_.empty()) raise("Cannot write more end elements than start elements.");
    // The name is taken off the stack, which is popped inside (the URI stays interned).
    const std::string* uri = elementNamespaceURIs_.back();
    const std::string name = std::move(elementLocalNames_.back());
    writeEndElementWithNamespace(*uri, name);
}

void XMLFileWriter::writeEndElement(std::string_view localName) { writeEndElementWithNamespace({}, localName); }

void XMLFileWriter::writeEndElementWithNamespace(std::string_view namespaceURI, std::string_view localName) {
    if (level_ < 1) raise("Cannot write more end elements than start elements.");
    std::string_view prefix = qualifiedPrefix(namespaceURI);
    // The level drops before indenting, so an end tag lines up with its start tag. An open start
    // tag gets ">" and the end tag on the same line. After a child element, with emptyElement_
    // true, the end tag starts a new line; after text it follows directly.
    --level_;
    if (newElement_) {
        append(">");
        newElement_ = false;
    } else if (emptyElement_) {
        writeLineBreakAndIndentation(level_);
    }
    append("</");
    append(prefix);
    append(localName);
    append(">");
    popScope();
    popElement();
    newElement_ = false;
    emptyElement_ = true;
}

void XMLFileWriter::writeEmptyElement(std::string_view localName) { writeEmptyElementWithNamespace({}, localName); }

void XMLFileWriter::writeEmptyElementWithNamespace(std::string_view namespaceURI, std::string_view localName) {
    // No pending bindings are declared and no scope is pushed, so a binding set just before this
    // goes onto the next start element instead.
    openTag(namespaceURI, localName);
    append("/>");
    newElement_ = false;
    emptyElement_ = true;
}

void XMLFileWriter::writeEmptyElementWithAttributes(std::string_view namespaceURI, std::string_view localName,
                                                    AttributeList attributes) {
    // Goes through a full start and end, so pending bindings are declared. Without
    // automaticEmptyElements_ the result is "<x …></x>".
    writeStartElementWithNamespace(namespaceURI, localName);
    for (const auto& [name, value] : attributes) writeAttribute(name, value);
    writeEndElement();
}

void XMLFileWriter::writeDataElement(std::string_view namespaceURI, std::string_view localName, std::string_view text) {
    writeStartElementWithNamespace(namespaceURI, localName);
    writeCharacters(text);
    writeEndElement();
}

void XMLFileWriter::writeValElement(std::string_view namespaceURI, std::string_view localName, std::string_view value) {
    writeStartElementWithNamespace(namespaceURI, localName);
    // The val attribute takes the element's own namespace, so a prefixed element gets a prefixed
    // val.
    writeAttributeWithNamespace(namespaceURI, "val", value);
    writeEndElement();
}

void XMLFileWriter::writeEndDocument() {
    while (level_ > 0) writeEndElement();
    closeFile();
}

void XMLFileWriter::popElement() {
    if (!elementLocalNames_.empty()) elementLocalNames_.pop_back();
    if (!elementNamespaceURIs_.empty()) elementNamespaceURIs_.pop_back();
}

// --- Attributes and content -----------------------------------------------------------------------

void XMLFileWriter::writeAttributeStart(std::string_view namespaceURI, std::string_view localName) {
    // Raises once the start tag has been closed by text, a child or its end.
    if (!newElement_) raise("No open start element");
    std::string_view prefix = qualifiedPrefix(namespaceURI);
    append(" ");
    append(prefix);
    append(localName);
    append("=\"");
}

void XMLFileWriter::writeAttribute(std::string_view localName, std::string_view value) {
    writeAttributeWithNamespace({}, localName, value);
}

void XMLFileWriter::writeAttribute(std::string_view localName, std::u16string_view value) {
    writeAttributeWithNamespace({}, localName, value);
}

void XMLFileWriter::writeAttributeWithNamespace(std::string_view namespaceURI, std::string_view localName,
                                                std::string_view value) {
    writeAttributeStart(namespaceURI, localName);
    appendEscaped(value, true);
    append("\"");
}

void XMLFileWriter::writeAttributeWithNamespace(std::string_view namespaceURI, std::string_view localName,
                                                std::u16string_view value) {
    writeAttributeStart(namespaceURI, localName);
    appendEscaped(value, true);
    append("\"");
}

void XMLFileWriter::writeCharacters(std::string_view text) {
    closeStartTagIfOpen();
    appendEscaped(text, false);
    // Text clears emptyElement_, so the end tag follows the text on its line.
    emptyElement_ = false;
}

void XMLFileWriter::writeCharacters(std::u16string_view text) {
    closeStartTagIfOpen();
    appendEscaped(text, false);
    emptyElement_ = false;
}

void XMLFileWriter::writeRaw(std::string_view markup) {
    closeStartTagIfOpen();
    // The markup goes in exactly as given, without escaping; the same holds for comments,
    // processing instructions and CDATA below.
    append(markup);
    emptyElement_ = false;
}

void XMLFileWriter::writeComment(std::string_view comment) {
    closeStartTagIfOpen();
    append("<!--");
    append(comment);
    append("-->");
    emptyElement_ = false;
}

void XMLFileWriter::writeProcessingInstruction(std::string_view target, std::string_view data) {
    closeStartTagIfOpen();
    append("<?");
    append(target);
    append(" ");
    append(data);
    append("?>");
    emptyElement_ = false;
}

void XMLFileWriter::writeCData(std::string_view cdata) {
    closeStartTagIfOpen();
    append("<![CDATA[");
    append(cdata);
    append("]]>");
    emptyElement_ = false;
}

// --- Fragments ------------------------------------------------------------------------------------

namespace {
// Enough for the run properties of a long document; past it, new fragments are written as usual.
constexpr size_t kMaxFragments = 4096;
}  // namespace

// True when a binding above the current scope is still undeclared; a replayed fragment would skip
// the declaration the next start tag would have written.
bool XMLFileWriter::hasPendingBindings() const {
    for (size_t i = namespaceCounts_.back(); i < namespaceURIs_.size(); ++i)
        if (!namespaceWritten_[i]) return true;
    return false;
}

// Replays markup that endFragment recorded under the key at the current level, instead of writing
// it again. A binding change since then throws all fragments away; that, a level past the table,
// pending bindings or an unknown key all answer false, having written nothing.
bool XMLFileWriter::writeFragment(std::string_view key) {
    if (fragmentsLayout_ != layout_) {
        fragments_.clear();
        fragmentCount_ = 0;
        fragmentsLayout_ = layout_;
        return false;
    }
    const auto level = static_cast<size_t>(level_);
    if (level_ < 0 || level >= fragments_.size() || hasPendingBindings()) return false;
    const auto& table = fragments_[level];
    auto it = table.find(key);
    if (it == table.end()) return false;
    closeStartTagIfOpen();
    append(it->second);
    newElement_ = false;
    emptyElement_ = true;
    return true;
}

XMLFileWriter::FragmentMark XMLFileWriter::beginFragment() {
    // An open start tag is closed first so the mark's position starts at the fragment's own
    // markup.
    closeStartTagIfOpen();
    FragmentMark mark;
    mark.flushes = flushes_;
    mark.position = buffer_.size();
    mark.level = level_;
    mark.layout = layout_;
    mark.usable = level_ >= 0 && !hasPendingBindings();
    return mark;
}

void XMLFileWriter::endFragment(std::string_view key, const FragmentMark& mark) {
    // Records the bytes since the mark only while they are all still in buffer_ (no flush in
    // between) and meaningful here. That needs the same level and layout, no open start tag and no
    // text written last, and room under kMaxFragments. An existing key keeps its first markup.
    if (!mark.usable || mark.flushes != flushes_ || mark.level != level_ || mark.layout != layout_ ||
        layout_ != fragmentsLayout_ || newElement_ || !emptyElement_ || fragmentCount_ >= kMaxFragments ||
        mark.position > buffer_.size())
        return;
    const auto level = static_cast<size_t>(level_);
    if (fragments_.size() <= level) fragments_.resize(level + 1);
    if (fragments_[level].emplace(std::string(key), buffer_.substr(mark.position)).second) ++fragmentCount_;
}

// --- Namespaces -----------------------------------------------------------------------------------

void XMLFileWriter::bind(std::optional<std::string_view> prefix, std::optional<std::string_view> namespaceURI) {
    // Each URI and each prefix can be bound once at a time; the empty prefix is the default
    // namespace. A new binding is appended as not yet written, clears the prefix cache and bumps
    // layout_.
    if (!namespaceURI) raise("Namespace cannot be NULL");
    if (!prefix) raise("Prefix cannot be NULL");
    std::string uri(*namespaceURI), pre(*prefix);
    if (namespaceURIPrefixMap_.count(uri)) raise("Name namespace " + uri + " has already been set");
    if (prefixNamespaceURIMap_.count(pre)) {
        if (!pre.empty()) raise("Prefix " + pre + " has already been set");
        raise("Default namespace has already been set");
    }
    lastLookupValid_ = false;
    ++layout_;
    namespaceURIs_.push_back(uri);
    namespaceWritten_.push_back(false);
    namespaceURIPrefixMap_[uri] = pre;
    prefixNamespaceURIMap_[pre] = uri;
}

void XMLFileWriter::setPrefix(std::optional<std::string_view> prefix, std::optional<std::string_view> namespaceURI) {
    bind(prefix, namespaceURI);
}

void XMLFileWriter::writeNamespace(std::optional<std::string_view> prefix,
                                   std::optional<std::string_view> namespaceURI) {
    if (!newElement_) raise("No open start element");
    bind(prefix, namespaceURI);
    // Declared on the open start tag and ended with its element.
    declarePendingBindings();
    // Moving the open element's count past the new binding puts it in that element's range:
    // popScope removes it with the element, and it is not pending again.
    namespaceCounts_.back() = namespaceURIs_.size();
}

void XMLFileWriter::setDefaultNamespace(std::optional<std::string_view> namespaceURI) {
    // Binds the empty prefix; the binding is declared on the next start element.
    setPrefix(std::string_view(), namespaceURI);
}

void XMLFileWriter::writeDefaultNamespace(std::optional<std::string_view> namespaceURI) {
    writeNamespace(std::string_view(), namespaceURI);
}

std::optional<std::string> XMLFileWriter::getPrefix(std::string_view namespaceURI) const {
    auto it = namespaceURIPrefixMap_.find(std::string(namespaceURI));
    if (it == namespaceURIPrefixMap_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> XMLFileWriter::getNamespaceURI(std::string_view prefix) const {
    auto it = prefixNamespaceURIMap_.find(std::string(prefix));
    if (it == prefixNamespaceURIMap_.end()) return std::nullopt;
    return it->second;
}

void XMLFileWriter::declarePendingBindings() {
    // For each unwritten binding from the current scope's count on, prefix "w" gives xmlns:w="uri"
    // and the default gives xmlns="uri". The xmlns binding's own prefix supplies the attribute
    // name.
    for (size_t i = namespaceCounts_.back(); i < namespaceURIs_.size(); ++i) {
        if (namespaceWritten_[i]) continue;
        auto xmlns = namespaceURIPrefixMap_.find(std::string(kXMLNSNamespace));
        if (xmlns == namespaceURIPrefixMap_.end())
            raise("Cannot declare namespace without namespace " + std::string(kXMLNSNamespace));
        const std::string& uri = namespaceURIs_[i];
        const std::string& prefix = namespaceURIPrefixMap_[uri];
        append(" ");
        append(xmlns->second);
        if (!prefix.empty()) {
            append(":");
            append(prefix);
        }
        append("=\"");
        appendEscaped(std::string_view(uri), true);
        append("\"");
        namespaceWritten_[i] = true;
    }
}

void XMLFileWriter::pushScope() {
    // The pushed count always equals the current total; bindings added since the previous count
    // now belong to the element just started.
    size_t top = namespaceCounts_.back();
    namespaceCounts_.push_back(namespaceURIs_.size() != top ? namespaceURIs_.size() : top);
}

void XMLFileWriter::popScope() {
    // The base count is never popped. Removing from the highest index down keeps the lower indices
    // valid while entries are erased.
    if (namespaceCounts_.size() < 2) return;
    size_t top = namespaceCounts_.back();
    size_t below = namespaceCounts_[namespaceCounts_.size() - 2];
    // The bindings this element declared end with it; bindings set later and not yet declared stay.
    for (size_t i = std::min(top, namespaceURIs_.size()); i > below; --i) removeBinding(i - 1);
    namespaceCounts_.pop_back();
}

// Erasing shifts later bindings down by one. Bumping layout_ discards fragments recorded while the
// binding existed.
void XMLFileWriter::removeBinding(size_t index) {
    lastLookupValid_ = false;
    ++layout_;
    const std::string uri = namespaceURIs_[index];
    auto it = namespaceURIPrefixMap_.find(uri);
    if (it != namespaceURIPrefixMap_.end()) {
        prefixNamespaceURIMap_.erase(it->second);
        namespaceURIPrefixMap_.erase(it);
    }
    namespaceURIs_.erase(namespaceURIs_.begin() + static_cast<std::ptrdiff_t>(index));
    namespaceWritten_.erase(namespaceWritten_.begin() + static_cast<std::ptrdiff_t>(index));
}

// --- File -----------------------------------------------------------------------------------------

std::optional<std::string> XMLFileWriter::toString() {
    // In memory, the answer is everything flushed so far plus the buffer. For a file, stdio is
    // flushed and the file is read back; with neither, the answer is none.
    if (inMemory_) {
        flushBuffer();
        return memory_;
    }
    if (xmlPath_.empty()) return std::nullopt;
    flushBuffer();
    if (file_ && std::fflush(file_) != 0) failedWrite();
    return kx::readFile(xmlPath_);
}

std::optional<std::vector<std::uint8_t>> XMLFileWriter::toData() {
    // The same bytes as toString(), copied into a byte vector.
    std::optional<std::string> text = toString();
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

void XMLFileWriter::synchronizeFile() {
    flushBuffer();
    if (!file_) return;
    // fsync after fflush pushes the bytes to storage; failures are recorded rather than raised.
    if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0) failedWrite();
}

void XMLFileWriter::closeFile() {
    // Flushes first so buffered bytes are not lost. file_ becomes null, so a second close or a
    // later flush touches no file. In memory, later flushes still empty the buffer, but memory_ no
    // longer grows.
    flushBuffer();
    if (inMemory_) memoryClosed_ = true;
    if (!file_) return;
    if (std::fclose(file_) != 0) failedWrite();
    file_ = nullptr;
}
