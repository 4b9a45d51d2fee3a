#include "platform/TextBreaks.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace kx {

namespace {

icu::UnicodeString toICU(std::u16string_view text) {
    return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

enum class Segments { Words, Characters, Lines };

// Calls `segment(start, end)` for each segment of a text: its words (segments whose rule status
// marks a word), its user-perceived characters, or the pieces between the places a line may break.
template <typename Segment>
void forEachSegment(std::u16string_view text, Segments kind, Segment segment) {
    if (text.empty()) return;
    // Making an iterator loads and compiles its rules, which costs far more than breaking a line of
    // text: each thread keeps one of each kind and points it at the next text.
    thread_local std::unique_ptr<icu::BreakIterator> wordIterator, characterIterator, lineIterator;
    std::unique_ptr<icu::BreakIterator>& it =
        kind == Segments::Words ? wordIterator : kind == Segments::Characters ? characterIterator : lineIterator;
    if (!it) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale& root = icu::Locale::getRoot();
        switch (kind) {
            case Segments::Words: it.reset(icu::BreakIterator::createWordInstance(root, status)); break;
            case Segments::Characters: it.reset(icu::BreakIterator::createCharacterInstance(root, status)); break;
            case Segments::Lines: it.reset(icu::BreakIterator::createLineInstance(root, status)); break;
        }
        if (U_FAILURE(status)) it.reset();
        if (!it) return;
    }
    icu::UnicodeString s = toICU(text);
    it->setText(s);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        if (kind == Segments::Words && it->getRuleStatus() < UBRK_WORD_NONE_LIMIT) continue;
        segment(start, end);
    }
}

// The segments of a text of one kind, as texts.
std::vector<std::u16string> segments(std::u16string_view text, Segments kind) {
    std::vector<std::u16string> out;
    forEachSegment(text, kind, [&](int32_t start, int32_t end) {
        out.emplace_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    });
    return out;
}

}  // namespace

std::vector<std::u16string> wordsOf(std::u16string_view text) { return segments(text, Segments::Words); }

std::vector<std::u16string> composedCharactersOf(std::u16string_view text) {
    return segments(text, Segments::Characters);
}

std::vector<std::u16string> lineBreakSegmentsOf(std::u16string_view text) { return segments(text, Segments::Lines); }

size_t composedCharacterCount(std::u16string_view text) {
    // Below the combining marks no unit joins another but a line feed after a carriage return.
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x300 && c != u'\r'; })) return text.size();
    // Counted, not cut out: a run of millions of characters would hold a string for each.
    size_t count = 0;
    forEachSegment(text, Segments::Characters, [&](int32_t, int32_t) { ++count; });
    return count;
}

bool isWhitespaceOrNewline(char32_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
    int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

namespace {

bool isScriptSetWithoutWordSpaces(UScriptCode script) {
    switch (script) {
        case USCRIPT_HAN:
        case USCRIPT_HIRAGANA:
        case USCRIPT_KATAKANA:
        case USCRIPT_THAI:
        case USCRIPT_LAO:
        case USCRIPT_KHMER:
        case USCRIPT_MYANMAR:
            return true;
        default:
            return false;
    }
}

UScriptCode scriptOf(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    return U_FAILURE(status) ? USCRIPT_UNKNOWN : script;
}

bool isCommonToScripts(UScriptCode script) { return script == USCRIPT_COMMON || script == USCRIPT_INHERITED; }

// Whether a character of no script of its own is used with writing that sets no blank between its
// words (its script extensions).
bool isUsedWithoutWordSpaces(char32_t c) {
    UScriptCode scripts[32];
    UErrorCode status = U_ZERO_ERROR;
    const int count = uscript_getScriptExtensions(static_cast<UChar32>(c), scripts, 32, &status);
    if (U_FAILURE(status)) return false;
    return std::any_of(scripts, scripts + count, isScriptSetWithoutWordSpaces);
}

// How far a character common to several scripts looks for the script of the text around it.
constexpr int kScriptContext = 32;

constexpr bool isHighHalf(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowHalf(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether the text's edge (its end, or its start) is writing that sets no blank between its words.
// A lone half of a surrogate pair is read as itself, a code point of no script.
bool edgeIsSetWithoutWordSpaces(std::u16string_view text, bool atEnd) {
    if (text.empty()) return false;
    std::optional<char32_t> edge;
    size_t front = 0, back = text.size();
    for (int k = 0; k < kScriptContext && front < back; ++k) {
        char32_t c;
        if (atEnd) {
            c = text[--back];
            if (isLowHalf(static_cast<char16_t>(c)) && back > front && isHighHalf(text[back - 1]))
                c = 0x10000 + ((static_cast<char32_t>(text[--back]) - 0xD800) << 10) + (c - 0xDC00);
        } else {
            c = text[front++];
            if (isHighHalf(static_cast<char16_t>(c)) && front < back && isLowHalf(text[front]))
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[front++]) - 0xDC00);
        }
        if (!edge) edge = c;
        const UScriptCode script = scriptOf(c);
        if (!isCommonToScripts(script)) return isScriptSetWithoutWordSpaces(script);
    }
    return isUsedWithoutWordSpaces(*edge);
}

}  // namespace

bool isSetWithoutWordSpaces(char32_t c) { return isScriptSetWithoutWordSpaces(scriptOf(c)); }

bool joinsWithoutBlank(std::u16string_view before, std::u16string_view after) {
    return edgeIsSetWithoutWordSpaces(before, true) && edgeIsSetWithoutWordSpaces(after, false);
}

bool isEastAsianFullWidth(char32_t c) {
    const int32_t width = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH;
}

bool isControlCharacter(char32_t c) {
    int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

bool isUnassignedCodePoint(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_UNASSIGNED; }

bool isLetter(char32_t c) { return u_isUAlphabetic(static_cast<UChar32>(c)); }

char32_t capitalOf(char32_t c) {
    if (!u_islower(static_cast<UChar32>(c))) return c;
    return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

bool holdsLettersOrFigures(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return isLetter(c) || (c >= u'0' && c <= u'9'); });
}

std::u16string lowercased(std::u16string_view text) {
    icu::UnicodeString s(text.data(), static_cast<int32_t>(text.size()));
    s.toLower(icu::Locale::getRoot());
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<size_t>(s.length()));
}

std::u16string composedCanonically(std::u16string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !nfc) return std::u16string(text);
    const icu::UnicodeString s(text.data(), static_cast<int32_t>(text.size()));
    const icu::UnicodeString composed = nfc->normalize(s, status);
    if (U_FAILURE(status)) return std::u16string(text);
    return std::u16string(reinterpret_cast<const char16_t*>(composed.getBuffer()), static_cast<size_t>(composed.length()));
}

}  // namespace kx
