/*
 * Wraps one FreeType face, opened from a file or from bytes the program keeps, and answers glyph
 * questions about it: advances, outlines, composite parts, names and character mappings. fromData
 * and fromFile both go through load, which opens the face under the shared library lock and then
 * calls readProperties once to copy names, style flags, metrics and built-in encodings into
 * fields. Later queries take the program's own mutex, since they load glyphs into the face's slot
 * and some switch its selected character map. The destructor releases the face under the library
 * lock, and each program holds the library so it outlives the face.
 */
#include "platform/FontProgram.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H

#include <climits>
#include <string_view>

#include "platform/Unicode.h"

namespace kx {

namespace {

// One library for the process. Creating and destroying faces goes through this lock (the library
// keeps a list of its faces); each face is then used under its program's own lock.
struct Library {
    // Null when FreeType failed to start; load then refuses every face.
    FT_Library library = nullptr;
    std::mutex mutex;
    Library() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~Library() {
        if (library) FT_Done_FreeType(library);
    }
};

// Programs keep the library alive: a program held by a static cache may outlive other statics.
const std::shared_ptr<Library>& sharedLibrary() {
    static const std::shared_ptr<Library> library = std::make_shared<Library>();
    return library;
}

// Restores the FreeType type of the stored face handle.
FT_Face asFace(void* face) { return static_cast<FT_Face>(face); }

// A name-table entry as UTF-8: Windows and Unicode platform names are UTF-16BE, Macintosh Roman
// names are taken as single bytes.
std::string decodeSfntName(const FT_SfntName& name) {
    // Byte pairs form big-endian units and an odd trailing byte is ignored, e.g. bytes 00 41 00 42
    // give U+0041 U+0042, "AB".
    std::string out;
    if (name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE) {
        std::u16string units;
        for (FT_UInt i = 0; i + 1 < name.string_len; i += 2)
            units.push_back(static_cast<char16_t>((name.string[i] << 8) | name.string[i + 1]));
        return utf16ToUtf8(units);
    }
    // Each byte is passed to appendUtf8 as a code point of its own.
    for (FT_UInt i = 0; i < name.string_len; ++i) appendUtf8(out, name.string[i]);
    return out;
}

// The name of the given id, preferring an English Windows entry, then any Windows entry, then a
// Macintosh one.
std::string sfntName(FT_Face face, FT_UShort nameId) {
    FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    int bestScore = -1;
    std::string best;
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != nameId) continue;
        // Scores: English Windows 3, other Windows 2, Macintosh English or Unicode platform 1,
        // other Macintosh and other platforms 0; ties keep the earlier entry, and an entry that
        // decodes to nothing is skipped so a lower score can still win.
        int score = 0;
        if (name.platform_id == TT_PLATFORM_MICROSOFT) score = name.language_id == 0x409 ? 3 : 2;
        else if (name.platform_id == TT_PLATFORM_MACINTOSH) score = name.language_id == 0 ? 1 : 0;
        else if (name.platform_id == TT_PLATFORM_APPLE_UNICODE) score = 1;
        if (score <= bestScore) continue;
        std::string text = decodeSfntName(name);
        if (text.empty()) continue;
        bestScore = score;
        best = std::move(text);
    }
    return best;
}

// Saturates FreeType's long values into int, e.g. an advance above INT_MAX comes back as INT_MAX.
int clampToInt(long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

std::shared_ptr<const FontProgram> FontProgram::fromData(std::string data, int faceIndex) {
    if (data.empty()) return nullptr;
    // The bytes are moved into the program before loading because FreeType reads a memory face in
    // place for as long as it stays open.
    auto program = std::make_shared<FontProgram>(Private{});
    program->data_ = std::move(data);
    return load(std::move(program), faceIndex, nullptr);
}

std::shared_ptr<const FontProgram> FontProgram::fromFile(const std::string& path, int faceIndex) {
    if (path.empty()) return nullptr;
    return load(std::make_shared<FontProgram>(Private{}), faceIndex, &path);
}

std::shared_ptr<const FontProgram> FontProgram::load(std::shared_ptr<FontProgram> program, int faceIndex,
                                                     const std::string* path) {
    // Taken first, so the library lives at least as long as any face this program opens.
    program->library_ = sharedLibrary();
    Library& lib = *std::static_pointer_cast<Library>(program->library_);
    // A negative index is refused here; FreeType treats negative indexes as a request for face
    // counts, not a face.
    if (!lib.library || faceIndex < 0) return nullptr;
    FT_Face face = nullptr;
    {
        // Only the open is locked; on failure the program is dropped with face_ still null, so its
        // destructor does nothing.
        std::lock_guard lock(lib.mutex);
        FT_Error error = path ? FT_New_Face(lib.library, path->c_str(), faceIndex, &face)
                              : FT_New_Memory_Face(lib.library,
                                                   reinterpret_cast<const FT_Byte*>(program->data_.data()),
                                                   static_cast<FT_Long>(program->data_.size()), faceIndex, &face);
        if (error != 0) return nullptr;
    }
    program->face_ = face;
    program->readProperties();
    return program;
}

FontProgram::~FontProgram() {
    if (!face_) return;
    Library& lib = *std::static_pointer_cast<Library>(library_);
    std::lock_guard lock(lib.mutex);
    FT_Done_Face(asFace(face_));
}

void FontProgram::readProperties() {
    FT_Face face = asFace(face_);
    if (const char* ps = FT_Get_Postscript_Name(face)) postScriptName_ = ps;
    if (face->family_name) familyName_ = face->family_name;
    if (face->style_name) styleName_ = face->style_name;
    // SFNT fonts take the full name from the name table; otherwise, or when that is empty, a Type
    // 1 info dictionary supplies it.
    if (FT_IS_SFNT(face)) fullName_ = sfntName(face, TT_NAME_ID_FULL_NAME);
    PS_FontInfoRec info;
    if (fullName_.empty() && FT_Get_PS_Font_Info(face, &info) == 0 && info.full_name)
        fullName_ = info.full_name;
    // The Type 1 info gives a first italic angle and weight name; an SFNT post table, read below,
    // replaces the angle.
    if (FT_Get_PS_Font_Info(face, &info) == 0) {
        italicAngle_ = static_cast<double>(info.italic_angle);
        if (info.weight) weightName_ = info.weight;
    }
    marksItalic_ = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    marksBold_ = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    sfnt_ = FT_IS_SFNT(face);
    PS_PrivateRec priv;
    if (FT_Get_PS_Font_Private(face, &priv) == 0) stemV_ = priv.standard_width[0];

    // A zero em size falls back to 1000 so later division by it stays defined.
    unitsPerEm_ = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    ascent_ = face->ascender;
    descent_ = face->descender;
    // The descender is negative, e.g. height 1200, ascender 900 and descender -250 give a gap of
    // 1200 - 900 - 250 = 50.
    leading_ = clampToInt(static_cast<long>(face->height) - face->ascender + face->descender);
    glyphCount_ = face->num_glyphs > 0 ? static_cast<std::uint32_t>(face->num_glyphs) : 0;

    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
        italicAngle_ = static_cast<double>(post->italicAngle) / 65536.0;
    lineMetrics_.hheaAscender = face->ascender;
    lineMetrics_.hheaDescender = face->descender;
    lineMetrics_.hheaLineGap = leading_;
    if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
        lineMetrics_.hheaAscender = hhea->Ascender;
        lineMetrics_.hheaDescender = hhea->Descender;
        lineMetrics_.hheaLineGap = hhea->Line_Gap;
    }
    // FreeType reports version 0xFFFF when the font has no OS/2 table.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        lineMetrics_.hasOS2 = true;
        // Bit 7 of fsSelection is USE_TYPO_METRICS.
        lineMetrics_.useTypoMetrics = (os2->fsSelection & (1u << 7)) != 0;
        // PANOSE of a Latin text face: serif styles 2 to 10 have serifs, 11 to 15 are sans serif.
        // IBM family classes 1 to 7 are serif faces, 8 the sans serifs.
        const int serifStyle = os2->panose[1], familyClass = (os2->sFamilyClass >> 8) & 0xFF;
        // E.g. PANOSE 2 with serif style 4 gives serif and style 11 sans; any other PANOSE falls
        // back to the class, where class 8 gives sans and 1 to 7 serif; otherwise classedSerif_
        // keeps its default.
        if (os2->panose[0] == 2 && serifStyle >= 2 && serifStyle <= 15) classedSerif_ = serifStyle <= 10;
        else if (familyClass >= 1 && familyClass <= 8) classedSerif_ = familyClass != 8;
        lineMetrics_.winAscent = os2->usWinAscent;
        lineMetrics_.winDescent = os2->usWinDescent;
        lineMetrics_.typoAscender = os2->sTypoAscender;
        lineMetrics_.typoDescender = os2->sTypoDescender;
        lineMetrics_.typoLineGap = os2->sTypoLineGap;
        weightClass_ = os2->usWeightClass;
        // Cap and x heights exist only from OS/2 version 2; earlier tables leave them to the glyph
        // measurement below.
        if (os2->version >= 2) {
            capHeight_ = os2->sCapHeight;
            xHeight_ = os2->sxHeight;
        }
    }

    // Runs before the map choice below because it switches the face's selected map while reading
    // codes; selecting Unicode afterwards sets the map glyph lookups then use.
    readBuiltinEncoding();
    hasUnicodeMap_ = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    // A TrueType program without a post table still says it has names, and has none to give.
    char notdef[32] = {};
    hasGlyphNames_ = FT_HAS_GLYPH_NAMES(face) && FT_Get_Glyph_Name(face, 0, notdef, sizeof notdef) == 0 && notdef[0] != 0;
    // With no Unicode map the first map is selected, so character lookups still search some table.
    if (!hasUnicodeMap_ && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);

    // Programs without an OS/2 value: measure the glyphs themselves.
    auto glyphTop = [&](char32_t c) -> int {
        // Without a Unicode map, falls back to the glyph named by the single letter, e.g. "H".
        FT_UInt glyph = hasUnicodeMap_ ? FT_Get_Char_Index(face, c) : 0;
        if (glyph == 0 && FT_HAS_GLYPH_NAMES(face)) {
            char name[2] = {static_cast<char>(c), 0};
            glyph = FT_Get_Name_Index(face, name);
        }
        if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return 0;
        return clampToInt(face->glyph->metrics.horiBearingY);
    };
    // E.g. a font with no OS/2 cap height and no H glyph takes its ascender as cap height; the
    // x-height has no such fallback and may stay at zero.
    if (capHeight_ <= 0) capHeight_ = glyphTop('H');
    if (capHeight_ <= 0) capHeight_ = ascent_;
    if (xHeight_ <= 0) xHeight_ = glyphTop('x');
}

void FontProgram::readBuiltinEncoding() {
    FT_Face face = asFace(face_);
    // Fonts without glyph names leave both encodings empty.
    if (!FT_HAS_GLYPH_NAMES(face)) return;
    if (FT_IS_SFNT(face)) {
        readCodeGlyphNames();
        return;
    }
    // The loader presents a Type 1 or CFF program's own encoding as an Adobe character map (custom,
    // standard, expert or Latin-1, by what the program says); its codes lead to the glyphs, whose
    // names are the encoding.
    FT_CharMap encoding = nullptr;
    for (FT_Int i = 0; i < face->num_charmaps && !encoding; ++i) {
        switch (face->charmaps[i]->encoding) {
            case FT_ENCODING_ADOBE_CUSTOM:
            case FT_ENCODING_ADOBE_STANDARD:
            case FT_ENCODING_ADOBE_EXPERT:
            case FT_ENCODING_ADOBE_LATIN_1: encoding = face->charmaps[i]; break;
            default: break;
        }
    }
    if (!encoding || FT_Set_Charmap(face, encoding) != 0) return;
    // Indexed by code 0 to 255; codes without a glyph, or with an unnamed or .notdef glyph, stay
    // empty, and nothing is stored when no code has a name.
    std::vector<std::string> names(256);
    bool any = false;
    for (FT_ULong code = 0; code < 256; ++code) {
        FT_UInt glyph = FT_Get_Char_Index(face, code);
        char name[128] = {};
        if (glyph == 0 || FT_Get_Glyph_Name(face, glyph, name, sizeof name) != 0) continue;
        if (name[0] == 0 || std::string_view(name) == ".notdef") continue;
        names[code] = name;
        any = true;
    }
    if (any) builtinEncoding_ = std::move(names);
}

void FontProgram::readCodeGlyphNames() {
    FT_Face face = asFace(face_);
    // Only a program whose codes are its own (no Unicode map of its own: the loader makes one up
    // from the glyph names, of no table format) names them so.
    FT_CharMap codes = nullptr;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        const FT_Encoding encoding = face->charmaps[i]->encoding;
        // A Unicode map with a table format ends the search at once, whatever symbol or Roman map
        // came before it.
        if (encoding == FT_ENCODING_UNICODE && FT_Get_CMap_Format(face->charmaps[i]) >= 0) return;
        if (!codes && (encoding == FT_ENCODING_MS_SYMBOL || encoding == FT_ENCODING_APPLE_ROMAN))
            codes = face->charmaps[i];
    }
    if (!codes || FT_Set_Charmap(face, codes) != 0) return;
    std::vector<std::string> names(256);
    bool any = false;
    for (FT_ULong code = 0; code < 256; ++code) {
        FT_UInt glyph = FT_Get_Char_Index(face, code);
        // A symbol map holds its codes at U+F000 and above.
        if (glyph == 0 && codes->encoding == FT_ENCODING_MS_SYMBOL) glyph = FT_Get_Char_Index(face, 0xF000 + code);
        char name[128] = {};
        if (glyph == 0 || FT_Get_Glyph_Name(face, glyph, name, sizeof name) != 0) continue;
        if (name[0] == 0 || std::string_view(name) == ".notdef") continue;
        names[code] = name;
        any = true;
    }
    if (any) codeGlyphNames_ = std::move(names);
}

std::optional<int> FontProgram::glyphAdvance(std::uint32_t glyph) const {
    // Out-of-range glyphs are refused before FreeType is asked; advances come back in unscaled
    // font units.
    if (glyph >= glyphCount_) return std::nullopt;
    std::lock_guard lock(mutex_);
    FT_Fixed advance = 0;
    if (FT_Get_Advance(asFace(face_), glyph, FT_LOAD_NO_SCALE, &advance) != 0) return std::nullopt;
    return clampToInt(advance);
}

std::uint32_t FontProgram::glyphForCharacter(char32_t character) const {
    std::lock_guard lock(mutex_);
    FT_Face face = asFace(face_);
    FT_UInt glyph = FT_Get_Char_Index(face, character);
    // Byte codes of a font without a Unicode map may sit at U+F000 upwards, e.g. character 0x20 is
    // retried as U+F020.
    if (glyph == 0 && !hasUnicodeMap_ && character < 0x100) glyph = FT_Get_Char_Index(face, 0xF000 + character);
    return glyph;
}

std::optional<Path> FontProgram::glyphOutline(std::uint32_t glyph) const {
    std::lock_guard lock(mutex_);
    FT_Face face = asFace(face_);
    if (glyph >= glyphCount_ ||
        FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return std::nullopt;
    Path path;
    FT_Outline_Funcs funcs{};
    // Each new contour closes the previous one, and the last is closed after decomposition, so
    // every subpath in the result is closed.
    funcs.move_to = [](const FT_Vector* to, void* user) {
        auto* p = static_cast<Path*>(user);
        if (!p->isEmpty()) p->closeSubpath();
        p->moveTo({static_cast<double>(to->x), static_cast<double>(to->y)});
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        static_cast<Path*>(user)->lineTo({static_cast<double>(to->x), static_cast<double>(to->y)});
        return 0;
    };
    // Conic segments are quadratic Bézier curves, passed on with their single control point.
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
        static_cast<Path*>(user)->quadTo({static_cast<double>(control->x), static_cast<double>(control->y)},
                                         {static_cast<double>(to->x), static_cast<double>(to->y)});
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        static_cast<Path*>(user)->curveTo({static_cast<double>(c1->x), static_cast<double>(c1->y)},
                                          {static_cast<double>(c2->x), static_cast<double>(c2->y)},
                                          {static_cast<double>(to->x), static_cast<double>(to->y)});
        return 0;
    };
    // Coordinates stay in unscaled font units, as loaded with FT_LOAD_NO_SCALE.
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &path) != 0) return std::nullopt;
    if (!path.isEmpty()) path.closeSubpath();
    return path;
}

std::vector<FontProgram::GlyphComponent> FontProgram::glyphComponents(std::uint32_t glyph) const {
    std::lock_guard lock(mutex_);
    FT_Face face = asFace(face_);
    std::vector<GlyphComponent> components;
    // FT_LOAD_NO_RECURSE leaves a composite glyph unexpanded so its parts can be read; a simple
    // glyph gives an empty list.
    if (glyph >= glyphCount_ || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_COMPOSITE)
        return components;
    for (FT_UInt i = 0; i < face->glyph->num_subglyphs; ++i) {
        FT_Int index = 0, arg1 = 0, arg2 = 0;
        FT_UInt flags = 0;
        FT_Matrix transform{};
        // Stops at the first part that cannot be read, returning the parts before it.
        if (FT_Get_SubGlyph_Info(face->glyph, i, &index, &flags, &arg1, &arg2, &transform) != 0 || index < 0) break;
        GlyphComponent c;
        c.glyph = static_cast<std::uint32_t>(index);
        // When the arguments are point numbers rather than x/y values, offset keeps its default.
        if (flags & FT_SUBGLYPH_FLAG_ARGS_ARE_XY_VALUES) c.offset = {static_cast<double>(arg1), static_cast<double>(arg2)};
        components.push_back(c);
    }
    return components;
}

char32_t FontProgram::characterForGlyph(std::uint32_t glyph) const {
    std::lock_guard lock(mutex_);
    if (!hasUnicodeMap_ || glyph == 0) return 0;
    // Built lazily on the first call by walking the whole Unicode map in code order; try_emplace
    // keeps the lowest character for a glyph several characters share.
    if (!characterOfGlyph_) {
        FT_Face face = asFace(face_);
        characterOfGlyph_.emplace();
        FT_UInt index = 0;
        for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index))
            characterOfGlyph_->try_emplace(index, static_cast<char32_t>(c));
    }
    auto it = characterOfGlyph_->find(glyph);
    // 0 means no character maps to the glyph.
    return it == characterOfGlyph_->end() ? 0 : it->second;
}

std::string FontProgram::glyphName(std::uint32_t glyph) const {
    // Glyph 0 and out-of-range glyphs give an empty name without taking the lock.
    if (glyph == 0 || glyph >= glyphCount_) return {};
    std::lock_guard lock(mutex_);
    FT_Face face = asFace(face_);
    char name[128] = {};
    if (!FT_HAS_GLYPH_NAMES(face) || FT_Get_Glyph_Name(face, glyph, name, sizeof name) != 0) return {};
    return name;
}

std::uint32_t FontProgram::glyphOfSymbolCode(unsigned char code) const {
    std::lock_guard lock(mutex_);
    FT_Face face = asFace(face_);
    // Switches to the symbol map only for this lookup and restores the previous selection when
    // there was one, all under the lock so other queries never see the switch.
    FT_CharMap current = face->charmap, symbol = nullptr;
    for (FT_Int i = 0; i < face->num_charmaps && !symbol; ++i)
        if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) symbol = face->charmaps[i];
    if (!symbol || FT_Set_Charmap(face, symbol) != 0) return 0;
    // E.g. code 0x41 looks up U+F041.
    const FT_UInt glyph = FT_Get_Char_Index(face, 0xF000 + code);
    if (current) FT_Set_Charmap(face, current);
    return glyph;
}

std::uint32_t FontProgram::glyphForName(const std::string& name) const {
    // 0 is the not-found value, as FT_Get_Name_Index also returns.
    if (name.empty()) return 0;
    std::lock_guard lock(mutex_);
    FT_Face face = asFace(face_);
    if (!FT_HAS_GLYPH_NAMES(face)) return 0;
    return FT_Get_Name_Index(face, name.c_str());
}

}  // namespace kx
