#include "fonts/KXPDFFontCollection.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "fonts/KXPDFFont.h"
#include "fonts/KXPDFFontDescriptor.h"
#include "fonts/KXPDFType0Font.h"
#include "platform/FontProgram.h"
#include "util/ResourceDictionaryCache.h"

namespace {

// The fonts a document has built, by font object and resource name. Every page and every form lists
// its fonts again, mostly the same objects, and building one (its embedded program loaded, its
// maps parsed) costs far more than finding it; a font does not change once built, so one copy
// serves every page of the document. The document keeps this cache and drops it when it closes.
struct DocumentFonts {
    // A document that makes new font objects on every page would fill the cache for nothing; past
    // this many it starts again.
    static constexpr size_t kMaxFonts = 512;
    using Key = std::pair<int, std::string>;

    std::mutex mutex;
    std::map<Key, std::shared_ptr<KXPDFFont>> fonts;  // null: the object gives no font

    // The font of the object under this resource name; a font built under another name is copied
    // with this one (the copy shares the loaded program).
    bool find(const Key& key, std::shared_ptr<KXPDFFont>& font) {
        std::lock_guard lock(mutex);
        auto it = fonts.lower_bound({key.first, std::string()});
        if (it == fonts.end() || it->first.first != key.first) return false;
        if (it->first != key) {
            auto same = fonts.find(key);
            if (same != fonts.end()) {
                it = same;
            } else if (it->second) {
                std::shared_ptr<KXPDFFont> copy(it->second->clone());
                copy->setObjectKey(key.second);
                it = fonts.emplace(key, std::move(copy)).first;
            }
        }
        font = it->second;
        return true;
    }

    void store(Key key, std::shared_ptr<KXPDFFont> font) {
        std::lock_guard lock(mutex);
        if (fonts.size() >= kMaxFonts) fonts.clear();
        fonts.emplace(std::move(key), std::move(font));
    }
};

// The name of a font without its subset tag ("ABCDEF+Calibri" is "Calibri").
std::string nameWithoutSubsetTag(const std::string& name) {
    const size_t plus = name.find('+');
    return plus == 6 ? name.substr(plus + 1) : name;
}

// What tells that two fonts draw with one font program: the same embedded stream (the program read
// from it, or its object), or programs of one kind embedded under the same name (a subset tag
// apart), as a writer embeds one face twice, once as a simple font and once as a composite one,
// each a subset that keeps the glyphs' numbers. Fonts are grouped by each of these, so that a
// dictionary of many fonts is not compared font by font.
struct ProgramGroups {
    std::map<const kx::FontProgram*, std::vector<std::string>> byProgram;
    std::map<int, std::vector<std::string>> byObject;
    std::map<std::pair<std::string, bool>, std::vector<std::string>> byName;

    explicit ProgramGroups(const KXPDFFontCollection::FontMap& fonts, const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            const KXPDFFontDescriptor* d = fonts.at(key)->fontDescriptor();
            if (!d || !d->embFont()) continue;
            byProgram[d->embFont().get()].push_back(key);
            if (d->embFontObject() > 0) byObject[d->embFontObject()].push_back(key);
            if (std::string name = nameWithoutSubsetTag(fonts.at(key)->baseFontName()); !name.empty())
                byName[{std::move(name), d->embFont()->isSfnt()}].push_back(key);
        }
    }

    // The keys of the fonts that share a program with the font of `key`, in key order, itself apart.
    std::vector<std::string> siblingsOf(const KXPDFFontCollection::FontMap& fonts, const std::string& key) const {
        std::vector<std::string> found;
        const KXPDFFontDescriptor* d = fonts.at(key)->fontDescriptor();
        if (!d || !d->embFont()) return found;
        auto add = [&](const std::vector<std::string>* group) {
            if (group) found.insert(found.end(), group->begin(), group->end());
        };
        auto program = byProgram.find(d->embFont().get());
        add(program != byProgram.end() ? &program->second : nullptr);
        auto object = d->embFontObject() > 0 ? byObject.find(d->embFontObject()) : byObject.end();
        add(object != byObject.end() ? &object->second : nullptr);
        auto named = byName.find({nameWithoutSubsetTag(fonts.at(key)->baseFontName()), d->embFont()->isSfnt()});
        add(named != byName.end() ? &named->second : nullptr);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        std::erase_if(found, [&](const std::string& other) { return other == key || fonts.at(other) == fonts.at(key); });
        return found;
    }
};

// Gives each composite font of `fonts` the text its siblings (the other fonts of its program) read
// its glyphs by, as a copy of it that holds them (the font built from the object stays as it is for
// other dictionaries, which may list other siblings).
void lendTextsAmongSiblings(KXPDFFontCollection::FontMap& fonts) {
    std::vector<std::string> keys;
    for (const auto& entry : fonts) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    const ProgramGroups groups(fonts, keys);
    std::map<std::string, std::map<std::uint32_t, std::u16string>> texts;  // read once a font
    auto textsOf = [&](const std::string& key) -> const std::map<std::uint32_t, std::u16string>* {
        auto known = texts.find(key);
        if (known == texts.end()) known = texts.emplace(key, fonts[key]->textsOfProgramGlyphs()).first;
        return &known->second;
    };
    std::vector<std::pair<std::string, std::shared_ptr<KXPDFFont>>> lent;
    for (const std::string& key : keys) {
        const auto* composite = dynamic_cast<const KXPDFType0Font*>(fonts[key].get());
        if (!composite) continue;
        std::vector<std::pair<const KXPDFFont*, const std::map<std::uint32_t, std::u16string>*>> siblings;
        for (const std::string& other : groups.siblingsOf(fonts, key))
            siblings.emplace_back(fonts[other].get(), textsOf(other));
        if (siblings.empty()) continue;
        if (auto borrowed = composite->textsLentBy(siblings)) {
            std::unique_ptr<KXPDFFont> copy = composite->clone();
            static_cast<KXPDFType0Font&>(*copy).setLentTexts(std::move(borrowed));
            lent.emplace_back(key, std::shared_ptr<KXPDFFont>(std::move(copy)));
        }
    }
    for (auto& [key, font] : lent) fonts[key] = std::move(font);
}

}  // namespace

KXPDFFontCollection::KXPDFFontCollection() = default;

KXPDFFontCollection::KXPDFFontCollection(const kx::PDFObject& fontDictionary) {
    if (!fontDictionary.isDictionary()) return;
    // A dictionary read again (a form drawn many times, resources shared by pages) gives the fonts
    // it gave before, also those written in place in it.
    fonts_ = kx::detail::builtFromResourceDictionary<FontMap>(fontDictionary, [&] {
        FontMap fonts;
        std::shared_ptr<DocumentFonts> built = fontDictionary.documentCache<DocumentFonts>();
        for (size_t i = 0; i < fontDictionary.dictCount(); ++i) {
            kx::PDFObject value = fontDictionary.dictValueAt(i);
            if (!value.isDictionary()) continue;
            std::string key = fontDictionary.dictKeyAt(i);
            // Fonts that are objects of their own are found again from other dictionaries too.
            const bool cacheable = built && value.objectNumber() > 0;
            DocumentFonts::Key cacheKey{value.objectNumber(), key};
            std::shared_ptr<KXPDFFont> font;
            if (!cacheable || !built->find(cacheKey, font)) {
                font = KXPDFFont::FontWithDictionary(value, key);
                if (cacheable) built->store(std::move(cacheKey), font);
            }
            if (font) fonts[key] = std::move(font);
        }
        lendTextsAmongSiblings(fonts);
        return fonts;
    });
}

std::shared_ptr<KXPDFFont> KXPDFFontCollection::fontForKey(const std::string& key) const {
    auto it = fonts_.find(key);
    return it == fonts_.end() ? nullptr : it->second;
}

void KXPDFFontCollection::addObjectsFromDictionary(const FontMap& fonts) {
    for (const auto& [key, font] : fonts) fonts_[key] = font;
}
