/*
 * Lists the scalable fonts installed on the machine through fontconfig and answers lookups over
 * that list. readInstalledFonts runs once, through the function-local static in installedFonts,
 * and family names, faces of a family and name lookup all filter that sorted vector.
 * loadInBackground only calls installedFonts early, on a thread owned by FontConfigLifetime.
 * Coverage queries (hasCharacter, fallbackFor) go back to fontconfig itself under one shared
 * mutex, and fallbackFor keeps ranked face lists per family in a static map. Every path into
 * fontconfig first calls initFontConfig, which initializes the library once and reports whether
 * that worked.
 */
#include "platform/FontCatalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace kx {

namespace {

// Returns the first value of the property, or an empty string when the pattern lacks it; callers
// test that empty result to drop a face or to build a missing full name.
std::string getString(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char*>(value);
}

// The font configuration and the thread that reads the installed fonts in the background. When the
// program ends, the thread is waited for before the configuration is released. Made before the
// configuration is loaded, so that it outlives it.
class FontConfigLifetime {
public:
    static FontConfigLifetime& shared() {
        static FontConfigLifetime lifetime;
        return lifetime;
    }
    // Joining first keeps the reader thread from running while fontconfig is finalized, and FcFini
    // is called only when FcInit succeeded.
    ~FontConfigLifetime() {
        if (reader_.joinable()) reader_.join();
        if (loaded_) FcFini();
    }
    bool load() {
        // call_once makes concurrent first callers wait for the single FcInit; later calls return
        // the stored result, so a failed init is never retried.
        std::call_once(loadOnce_, [this] { loaded_ = FcInit() == FcTrue; });
        return loaded_;
    }
    void startReader(void (*read)()) {
        // Only the first call starts a thread; because the lambda swallows a failed thread
        // creation, the flag is still set and later calls do nothing.
        std::call_once(readerOnce_, [this, read] {
            // Only a head start: without a thread the fonts are read when first needed.
            try {
                reader_ = std::thread(read);
            } catch (const std::system_error&) {
            }
        });
    }

private:
    std::once_flag loadOnce_, readerOnce_;
    bool loaded_ = false;
    std::thread reader_;
};

bool initFontConfig() { return FontConfigLifetime::shared().load(); }

// Fetches only the six needed properties of every scalable face, keeps faces with both a family
// and a file, and fills a missing full name, e.g. family "Foo" with style "Bold" gives "Foo Bold",
// and an empty style gives just "Foo".
std::vector<InstalledFont> readInstalledFonts() {
    std::vector<InstalledFont> fonts;
    // When fontconfig cannot start the result is empty, and installedFonts caches that empty list
    // for the rest of the process.
    if (!initFontConfig()) return fonts;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_POSTSCRIPT_NAME, FC_FILE, FC_INDEX, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* face = set->fonts[i];
            InstalledFont font;
            font.family = getString(face, FC_FAMILY);
            font.style = getString(face, FC_STYLE);
            font.fullName = getString(face, FC_FULLNAME);
            font.postScriptName = getString(face, FC_POSTSCRIPT_NAME);
            font.file = getString(face, FC_FILE);
            int index = 0;
            // A face without an index keeps the default 0.
            if (FcPatternGetInteger(face, FC_INDEX, 0, &index) == FcResultMatch) font.index = index;
            if (font.family.empty() || font.file.empty()) continue;
            if (font.fullName.empty())
                font.fullName = font.style.empty() ? font.family : font.family + " " + font.style;
            fonts.push_back(std::move(font));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // Comparing the tuple orders by family, style, file, then index, so two faces in one file are
    // told apart by their index.
    std::sort(fonts.begin(), fonts.end(), [](const InstalledFont& a, const InstalledFont& b) {
        return std::tie(a.family, a.style, a.file, a.index) < std::tie(b.family, b.style, b.file, b.index);
    });
    return fonts;
}

// One lock for both coverage queries, which call fontconfig directly and share fallbackFor's
// cache.
std::mutex& coverageMutex() {
    static std::mutex mutex;
    return mutex;
}

// The installed faces in the order the font configuration ranks them as stand-ins for a family,
// each with its character map. Kept for the life of the program, one list per family asked for.
struct CharSetRelease {
    // Drops the reference taken by FcCharSetCopy when a RankedFace is destroyed.
    void operator()(FcCharSet* charset) const { FcCharSetDestroy(charset); }
};

struct RankedFace {
    InstalledFont font;
    std::unique_ptr<FcCharSet, CharSetRelease> charset;  // a reference of its own on the face's map
};

// Applies fontconfig's configured and default substitutions to the family, then FcFontSort with
// trimming off, so every face fontconfig returns is ranked by closeness to the request; faces
// without a character map or file are skipped.
std::vector<RankedFace> rankFacesFor(const std::string& family) {
    std::vector<RankedFace> ranked;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* face = set->fonts[i];
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(face, FC_CHARSET, 0, &charset) != FcResultMatch || !charset) continue;
            RankedFace r;
            r.font.family = getString(face, FC_FAMILY);
            r.font.style = getString(face, FC_STYLE);
            r.font.fullName = getString(face, FC_FULLNAME);
            r.font.postScriptName = getString(face, FC_POSTSCRIPT_NAME);
            r.font.file = getString(face, FC_FILE);
            int index = 0;
            if (FcPatternGetInteger(face, FC_INDEX, 0, &index) == FcResultMatch) r.font.index = index;
            // Unlike readInstalledFonts, a face with an empty family is kept here; only a missing
            // file drops it.
            if (r.font.file.empty()) continue;
            if (r.font.fullName.empty())
                r.font.fullName = r.font.style.empty() ? r.font.family : r.font.family + " " + r.font.style;
            // The map belongs to the sorted set, destroyed just below, so a new reference is taken
            // for the face to keep.
            r.charset.reset(FcCharSetCopy(charset));
            ranked.push_back(std::move(r));
        }
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
    return ranked;
}

}  // namespace

// A function-local static: the first caller reads the list, concurrent callers block until it is
// built, and every later call returns the same vector.
const std::vector<InstalledFont>& FontCatalog::installedFonts() {
    static const std::vector<InstalledFont> fonts = readInstalledFonts();
    return fonts;
}

void FontCatalog::loadInBackground() {
    // The captureless lambda converts to the plain function pointer that startReader takes.
    FontConfigLifetime::shared().startReader([] { installedFonts(); });
}

const std::vector<std::string>& FontCatalog::familyNames() {
    // Built once; the std::set yields the names sorted and without repeats.
    static const std::vector<std::string> names = [] {
        std::set<std::string> unique;
        for (const auto& font : installedFonts()) unique.insert(font.family);
        return std::vector<std::string>(unique.begin(), unique.end());
    }();
    return names;
}

std::vector<InstalledFont> FontCatalog::facesOfFamily(const std::string& family) {
    std::vector<InstalledFont> faces;
    for (const auto& font : installedFonts())
        if (font.family == family) faces.push_back(font);
    return faces;
}

std::optional<InstalledFont> FontCatalog::findFont(const std::string& name) {
    // Faces with no PostScript name store an empty one, so an empty name would match them; it is
    // refused first.
    if (name.empty()) return std::nullopt;
    const auto& fonts = installedFonts();
    // The whole list is searched by PostScript name before any full name is compared, so a
    // PostScript match wins even over an earlier face whose full name matches.
    for (const auto& font : fonts)
        if (font.postScriptName == name) return font;
    for (const auto& font : fonts)
        if (font.fullName == name) return font;
    return std::nullopt;
}

bool FontCatalog::hasCharacter(const InstalledFont& font, char32_t character) {
    if (font.file.empty() || !initFontConfig()) return false;
    std::lock_guard lock(coverageMutex());
    FcPattern* pattern = FcPatternCreate();
    // Looks the face up by file and index, fetching only its character map; the loop stops at the
    // first matching pattern whose map has the character.
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(font.file.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, font.index);
    FcObjectSet* objects = FcObjectSetBuild(FC_CHARSET, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    bool found = false;
    if (set) {
        for (int i = 0; i < set->nfont && !found; ++i) {
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch && charset)
                found = FcCharSetHasChar(charset, character);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

std::optional<InstalledFont> FontCatalog::fallbackFor(const std::string& family, char32_t character) {
    if (!initFontConfig()) return std::nullopt;
    std::lock_guard lock(coverageMutex());
    // Keyed by the requested family; once a family is ranked its list is reused, even when it came
    // back empty.
    static std::map<std::string, std::vector<RankedFace>, std::less<>> ranks;
    auto it = ranks.find(family);
    if (it == ranks.end()) it = ranks.emplace(family, rankFacesFor(family)).first;
    // Rank order decides, so the first face fontconfig ranks for the family that covers the
    // character wins over any better-covering face ranked lower.
    for (const RankedFace& face : it->second)
        if (FcCharSetHasChar(face.charset.get(), character)) return face.font;
    return std::nullopt;
}

}  // namespace kx
