/*
 * Keeps the parts and relationships of one OOXML package and writes the "[Content_Types].xml" and
 * relationships documents from them through an XMLFileWriter. Parts sit in a vector in
 * registration order, with a hash index from lower-cased name to position that reindex() rebuilds
 * after each removal. Each relationship source is a Source in an ordered map keyed by its
 * lower-cased normalised name. Relationships are appended into slots that never move, so the id
 * and type-target indexes keep their positions. Removals leave holes that the cached live list
 * filters out; writing changes nothing but that cache.
 */
#include "ooxml/KXPartRegistry.h"

#include <algorithm>

#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/Cancel.h"

namespace {

// Only A–Z are folded and other bytes pass unchanged, so "/Word/Doc.XML" becomes "/word/doc.xml"
// while UTF-8 letters keep their case and compare exactly.
std::string lowerASCII(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The extension of a part name's last segment, lower case; empty when it has none.
std::string extensionOf(std::string_view partName) {
    // Only the last segment counts: "/a.b/c" has no extension, "/media/Image1.PNG" gives "png",
    // and a name ending in "." gives an empty one.
    size_t slash = partName.rfind('/');
    std::string_view last = slash == std::string_view::npos ? partName : partName.substr(slash + 1);
    size_t dot = last.rfind('.');
    if (dot == std::string_view::npos) return {};
    return lowerASCII(last.substr(dot + 1));
}

// The content type that a Default element gives the extension, for the extensions this package
// base declares by default.
std::optional<std::string_view> defaultContentType(std::string_view extension) {
    // "rels" and "xml" are checked first, and other extensions fall back to the picture table. An
    // extension found in neither gives none, so its parts can only be written as Overrides.
    if (extension == "rels") return KXPartRegistry::contentType_Relationships();
    if (extension == "xml") return KXPartRegistry::contentType_XML();
    return KXPartRegistry::mediaContentType(extension);
}

// Compared in lower case: "/word/_rels/document.xml.rels" and "/_rels/.rels" match, while
// "/word/x.rels" does not, because its folder is not "_rels".
bool isRelationshipsPartName(std::string_view partName) {
    std::string lower = lowerASCII(partName);
    size_t slash = lower.rfind('/');
    if (slash == std::string::npos || lower.size() < 5 || lower.compare(lower.size() - 5, 5, ".rels") != 0) return false;
    std::string_view folder = std::string_view(lower).substr(0, slash);
    return folder == "/_rels" || (folder.size() >= 6 && folder.substr(folder.size() - 6) == "/_rels");
}

// An XML name without a colon (what an xsd:ID holds), in its ASCII form.
bool isNCName(std::string_view s) {
    // A letter or "_" first, then letters, digits, "_", "-" or ".". So "rId7" passes while "7a"
    // and "r:Id" fail, and non-ASCII name characters are refused.
    if (s.empty()) return false;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(s[0])) return false;
    return std::all_of(s.begin() + 1, s.end(), [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

// The package keeps its "/" key; any other name is normalised and lower-cased, so
// "word/Document.xml" and "/word/document.xml" share one Source. A name that fails normalisation
// is lower-cased as given.
std::string sourceKey(std::string_view source) {
    if (source == KXPartRegistry::packageSource()) return std::string(source);
    return lowerASCII(KXPartRegistry::normalisedPartName(source).value_or(std::string(source)));
}

// Same as sourceKey without the lower-casing: this spelling is the one stored as Source::name and
// shown in reports.
std::string sourceName(std::string_view source) {
    if (source == KXPartRegistry::packageSource()) return std::string(source);
    return KXPartRegistry::normalisedPartName(source).value_or(std::string(source));
}

// Argument order is encoding, version, standalone, which gives version 1.0, UTF-8 and
// standalone="yes".
void writeDeclaration(XMLFileWriter& w) { w.writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes"); }

// One map key for a type and a target; the separator keeps pairs such as ("a","bc") and ("ab","c")
// apart.
std::string typeTargetKey(std::string_view type, std::string_view target) {
    std::string key;
    key.reserve(type.size() + 1 + target.size());
    key.append(type).push_back('\n');  // in neither a type URI nor a target
    key.append(target);
    return key;
}

}  // namespace

std::optional<std::string_view> KXPartRegistry::mediaContentType(std::string_view extension) {
    struct Entry {
        std::string_view extension, contentType;
    };
    // Ten entries are searched in order after lower-casing, so "PNG" finds image/png, and both
    // spellings of jpeg and tiff give one type.
    static constexpr Entry kTable[] = {
        {"png", "image/png"},   {"jpeg", "image/jpeg"}, {"jpg", "image/jpeg"}, {"gif", "image/gif"},
        {"tiff", "image/tiff"}, {"tif", "image/tiff"},  {"bmp", "image/bmp"},  {"emf", "image/x-emf"},
        {"wmf", "image/x-wmf"}, {"jp2", "image/jp2"},
    };
    std::string lower = lowerASCII(extension);
    for (const Entry& e : kTable)
        if (e.extension == lower) return e.contentType;
    return std::nullopt;
}

// Adds the leading slash when it is missing, then refuses a bare "/", a trailing slash or any
// backslash, and checks every segment between slashes. For example "word/document.xml" gives
// "/word/document.xml", while "/a//b" fails on its empty segment.
std::optional<std::string> KXPartRegistry::normalisedPartName(std::string_view name) {
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "/" + std::string(name).
    std::string out;
    out.reserve(name.size() + 1);
    if (name.empty() || name[0] != '/') out += '/';
    out += name;
    if (out.size() < 2 || out.back() == '/' || out.find('\\') != std::string::npos) return std::nullopt;
    size_t start = 1;
    // The "<=" also checks the segment after the last slash; once end reaches the string's size,
    // start goes one past it and the loop ends.
    while (start <= out.size()) {
        size_t end = out.find('/', start);
        if (end == std::string::npos) end = out.size();
        std::string_view segment = std::string_view(out).substr(start, end - start);
        if (segment.empty() || segment.back() == '.') return std::nullopt;  // "", ".", ".." and "a."
        start = end + 1;
    }
    return out;
}

std::string KXPartRegistry::relationshipsPartName(std::string_view source) {
    if (source == packageSource()) return "/_rels/.rels";
    std::string name = sourceName(source);
    size_t slash = name.rfind('/');
    // "/ppt/slides/slide1.xml" has its last slash at 11, so this gives "/ppt/slides/" + "_rels/" +
    // "slide1.xml" + ".rels".
    return name.substr(0, slash + 1) + "_rels/" + name.substr(slash + 1) + ".rels";
}

// A relative target is joined to the source's folder and an absolute one is taken as given. The
// path is then walked with a stack where ".." pops and "." or empty segments are skipped. From
// "/ppt/slides/slide1.xml", "../media/image1.png" joins to "/ppt/slides/../media/image1.png", and
// the stack goes ppt, slides, then ppt, media, image1.png.
std::optional<std::string> KXPartRegistry::resolveTarget(std::string_view source, std::string_view target) {
    std::string base;
    if (target.empty()) return std::nullopt;
    if (target[0] != '/') {
        std::string src = sourceName(source);
        base = src.substr(0, src.rfind('/') + 1);  // "/" for the package
    }
    std::string joined = base + std::string(target);
    std::vector<std::string_view> segments;
    // Starts past the leading "/" that both the folder and an absolute target begin with.
    size_t start = 1;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        std::string_view segment = std::string_view(joined).substr(start, end - start);
        if (segment == "..") {
            if (segments.empty()) return std::nullopt;  // above the package's root
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (std::string_view s : segments) {
        out += '/';
        out += s;
    }
    // Validated again; a target that resolves to the root, such as "." from the package, leaves no
    // segments and gives none.
    return normalisedPartName(out);
}

// --- Parts ----------------------------------------------------------------------------------------

bool KXPartRegistry::addPart(std::string_view partName, std::string_view contentType) {
    // Reserved names are checked on the lower-cased key, so "/[Content_Types].XML" and
    // "/word/_RELS/x.rels" are refused too. A name already present keeps its first spelling and
    // position, and only its content type is replaced.
    std::optional<std::string> name = normalisedPartName(partName);
    if (!name || contentType.empty()) return false;
    std::string key = lowerASCII(*name);
    if (key == "/[content_types].xml" || isRelationshipsPartName(key)) return false;
    auto it = partIndex_.find(key);
    if (it != partIndex_.end()) {
        parts_[it->second].contentType = std::string(contentType);
        return true;
    }
    // The index is added before the push, so parts_.size() is the position the push is about to
    // fill.
    partIndex_.emplace(key, parts_.size());
    parts_.push_back({*name, std::string(contentType)});
    return true;
}

bool KXPartRegistry::addMediaPart(std::string_view partName) {
    // "/ppt/media/image1.JPG" has extension "jpg", which gives image/jpeg. No extension, or one
    // not in the table, gives false and registers nothing.
    std::optional<std::string_view> type = mediaContentType(extensionOf(partName));
    return type && addPart(partName, *type);
}

bool KXPartRegistry::declareDefaultExtension(std::string_view extension) {
    // Kept lower case and only once, in declaration order. "rels" and "xml" are not in the picture
    // table, so they cannot be declared here; writeContentTypes writes them anyway.
    const std::string lower = lowerASCII(extension);
    if (!mediaContentType(lower)) return false;
    if (std::find(declaredDefaults_.begin(), declaredDefaults_.end(), lower) == declaredDefaults_.end())
        declaredDefaults_.push_back(lower);
    return true;
}

bool KXPartRegistry::hasPart(std::string_view partName) const {
    // Goes through the same normalising and lower-casing as addPart, so "Word/Document.xml" finds
    // "/word/document.xml".
    std::optional<std::string> name = normalisedPartName(partName);
    return name && partIndex_.count(lowerASCII(*name));
}

std::optional<std::string> KXPartRegistry::contentTypeOf(std::string_view partName) const {
    std::optional<std::string> name = normalisedPartName(partName);
    if (!name) return std::nullopt;
    auto it = partIndex_.find(lowerASCII(*name));
    if (it == partIndex_.end()) return std::nullopt;
    return parts_[it->second].contentType;
}

void KXPartRegistry::removePart(std::string_view partName) {
    std::optional<std::string> name = normalisedPartName(partName);
    if (!name) return;
    auto it = partIndex_.find(lowerASCII(*name));
    if (it == partIndex_.end()) return;
    // Erasing shifts every later part down by one, so the whole index is rebuilt; the cost grows
    // with the number of parts.
    parts_.erase(parts_.begin() + static_cast<std::ptrdiff_t>(it->second));
    reindex();
}

void KXPartRegistry::reindex() {
    partIndex_.clear();
    for (size_t i = 0; i < parts_.size(); ++i) partIndex_.emplace(lowerASCII(parts_[i].partName), i);
}

// --- Relationships --------------------------------------------------------------------------------

void KXPartRegistry::Source::append(KXRelationship relationship) {
    // The position is the slot's index before the push. byTypeTarget lists therefore stay
    // ascending, since positions only grow. emplace would keep an existing id's old position,
    // which is why both callers check byId first.
    const size_t at = slots.size();
    byId.emplace(relationship.Id, at);
    byTypeTarget[typeTargetKey(relationship.Type, relationship.Target)].push_back(at);
    slots.push_back(std::move(relationship));
    removed.push_back(false);
    liveIsCurrent = false;
}

// Rebuilt lazily: the first read after an append or removal copies every slot not flagged removed,
// in order. Reads after that return the same vector until the next change.
const std::vector<KXRelationship>& KXPartRegistry::Source::relationships() const {
    if (!liveIsCurrent) {
        live.clear();
        for (size_t i = 0; i < slots.size(); ++i)
            if (!removed[i]) live.push_back(slots[i]);
        liveIsCurrent = true;
    }
    return live;
}

KXPartRegistry::Source* KXPartRegistry::sourceFor(std::string_view source) {
    // Creates an empty Source on first use and names it with that caller's spelling; later
    // spellings reuse it and keep the first name.
    auto [it, added] = sources_.try_emplace(sourceKey(source));
    if (added) it->second.name = sourceName(source);
    return &it->second;
}

const KXPartRegistry::Source* KXPartRegistry::findSource(std::string_view source) const {
    auto it = sources_.find(sourceKey(source));
    return it == sources_.end() ? nullptr : &it->second;
}

std::string KXPartRegistry::addRelationship(std::string_view source, std::string_view type, std::string_view target) {
    Source* s = sourceFor(source);
    // The counter rises first, so a source's first generated id is "rId1". Suppose a chosen "rId2"
    // came first: added is 1, then this raises it to 2, finds "rId2" taken and answers "rId3", and
    // added stays 2.
    std::uint64_t n = ++s->added;
    std::string id = "rId" + std::to_string(n);
    while (s->byId.count(id)) id = "rId" + std::to_string(++n);
    s->append({id, std::string(type), std::string(target)});
    return id;
}

bool KXPartRegistry::addRelationshipWithId(std::string_view source, std::string_view id, std::string_view type,
                                           std::string_view target) {
    if (!isNCName(id)) return false;
    Source* s = sourceFor(source);
    if (s->byId.count(std::string(id))) return false;
    // Chosen ids raise the counter too, so generated numbers count them.
    ++s->added;
    s->append({std::string(id), std::string(type), std::string(target)});
    return true;
}

std::string KXPartRegistry::findOrAddRelationship(std::string_view source, std::string_view type,
                                                  std::string_view target) {
    if (std::optional<std::string> id = findRelationship(source, type, target)) return *id;
    return addRelationship(source, type, target);
}

std::optional<std::string> KXPartRegistry::findRelationship(std::string_view source, std::string_view type,
                                                            std::string_view target) const {
    const Source* s = findSource(source);
    if (!s) return std::nullopt;
    auto it = s->byTypeTarget.find(typeTargetKey(type, target));
    if (it == s->byTypeTarget.end()) return std::nullopt;
    // front() is the earliest surviving equal relationship, so repeated lookups answer the same id
    // for as long as it exists.
    return s->slots[it->second.front()].Id;
}

bool KXPartRegistry::removeRelationship(std::string_view source, std::string_view id) {
    // The id leaves byId and its position leaves the type-target list, while the slot becomes a
    // hole; other relationships keep their ids and positions.
    auto it = sources_.find(sourceKey(source));
    if (it == sources_.end()) return false;
    Source& s = it->second;
    auto byId = s.byId.find(std::string(id));
    if (byId == s.byId.end()) return false;
    const size_t at = byId->second;
    s.byId.erase(byId);
    // Equal relationships are few: the position is found among them.
    auto equal = s.byTypeTarget.find(typeTargetKey(s.slots[at].Type, s.slots[at].Target));
    std::vector<size_t>& positions = equal->second;
    positions.erase(std::find(positions.begin(), positions.end(), at));
    // Empty lists are erased so that findRelationship's front() only ever sees a non-empty list.
    if (positions.empty()) s.byTypeTarget.erase(equal);
    s.removed[at] = true;
    // Emptying the slot frees its strings; the removed flag is what relationships() skips on.
    s.slots[at] = {};
    s.liveIsCurrent = false;
    return true;
}

const std::vector<KXRelationship>& KXPartRegistry::relationshipsOf(std::string_view source) const {
    // A static empty vector, so an unknown source can still be answered by reference.
    static const std::vector<KXRelationship> kNone;
    const Source* s = findSource(source);
    return s ? s->relationships() : kNone;
}

std::vector<std::string> KXPartRegistry::relationshipSources() const {
    std::vector<std::string> out;
    // Lower-case keys in map order give part-name order, with "/" before every "/x…" key. Sources
    // whose relationships were all removed have an empty byId and are skipped.
    for (const auto& [key, s] : sources_)
        if (!s.byId.empty()) out.push_back(s.name);
    return out;
}

std::vector<std::string> KXPartRegistry::problems() const {
    std::vector<std::string> out;
    // For each source with live relationships, its name must be the package or a registered part.
    // Each target must resolve inside the package to a registered part: "media/x.png" from
    // "/word/document.xml" must be "/word/media/x.png".
    for (const auto& [key, s] : sources_) {
        // The look over 100,000 slides takes seconds; a cancelled package is not written anyway.
        if (kx::Cancel::requested()) break;
        if (s.byId.empty()) continue;
        if (s.name != packageSource() && !hasPart(s.name))
            out.push_back("relationships of " + s.name + ", which is not a part of the package");
        for (const KXRelationship& r : s.relationships()) {
            // This break only leaves the inner loop; the check at the top of the next source ends
            // the whole look.
            if (kx::Cancel::requested()) break;
            std::optional<std::string> target = resolveTarget(s.name, r.Target);
            if (!target)
                out.push_back("relationship " + r.Id + " of " + s.name + " points outside the package: " + r.Target);
            else if (!hasPart(*target))
                out.push_back("relationship " + r.Id + " of " + s.name + " points at a missing part " + *target);
        }
    }
    return out;
}

// --- Writing --------------------------------------------------------------------------------------

void KXPartRegistry::writeContentTypes(XMLFileWriter& w) const {
    // Every part either has the default type of its extension, which adds the extension to the
    // Default list once, or becomes an Override. "/word/media/image1.png" as image/png only adds
    // "png", while "/word/document.xml" with a type other than "application/xml" gets an Override.
    std::vector<std::string> defaults = {"rels", "xml"};
    for (const std::string& extension : declaredDefaults_)
        if (std::find(defaults.begin(), defaults.end(), extension) == defaults.end()) defaults.push_back(extension);
    std::vector<const Part*> overrides;
    for (const Part& part : parts_) {
        std::string extension = extensionOf(part.partName);
        // A part without an extension can never be covered by a Default.
        std::optional<std::string_view> byDefault = extension.empty() ? std::nullopt : defaultContentType(extension);
        if (byDefault && *byDefault == part.contentType) {
            if (std::find(defaults.begin(), defaults.end(), extension) == defaults.end()) defaults.push_back(extension);
        } else {
            overrides.push_back(&part);
        }
    }

    const std::string_view ns = KXOpenXMLNameSpace::nameSpace_ContentTypes();
    // The default binding set before the declaration is declared on the Types start tag and owned
    // by it. A second call on the same writer raises, since the declaration and the binding can
    // each be written once.
    w.setDefaultNamespace(ns);
    writeDeclaration(w);
    w.writeStartElementWithNamespace(ns, "Types");
    for (const std::string& extension : defaults) {
        w.writeStartElementWithNamespace(ns, "Default");
        w.writeAttribute("Extension", extension);
        // Every entry is "rels", "xml", a declared picture extension or one whose part matched its
        // default, so this optional always holds a value.
        w.writeAttribute("ContentType", *defaultContentType(extension));
        w.writeEndElement();
    }
    for (const Part* part : overrides) {
        w.writeStartElementWithNamespace(ns, "Override");
        w.writeAttribute("PartName", part->partName);
        w.writeAttribute("ContentType", part->contentType);
        w.writeEndElement();
    }
    w.writeEndDocument();
}

// An unknown source writes an empty Relationships element; ids are written as stored, in the order
// added, without holes.
void KXPartRegistry::writeRelationships(std::string_view source, XMLFileWriter& w) const {
    const std::string_view ns = KXOpenXMLNameSpace::nameSpace_Rels();
    w.setDefaultNamespace(ns);
    writeDeclaration(w);
    w.writeStartElementWithNamespace(ns, "Relationships");
    for (const KXRelationship& r : relationshipsOf(source)) {
        w.writeStartElementWithNamespace(ns, "Relationship");
        w.writeAttribute("Id", r.Id);
        w.writeAttribute("Type", r.Type);
        w.writeAttribute("Target", r.Target);
        w.writeEndElement();
    }
    w.writeEndDocument();
}
