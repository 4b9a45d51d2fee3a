#include "platform/TextBreaks.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace kx {

namespace {

icu::UnicodeString toICU(std::u16string_view text) {
    return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

// Calls `segment(start, end)` for each segment of a text, optionally only for those whose rule
// status marks a word.
template <typename Segment>
void forEachSegment(std::u16string_view text, bool words, Segment segment) {
    if (text.empty()) return;
    // Making an iterator loads and compiles its rules, which costs far more than breaking a line of
    // text: each thread keeps one of each kind and points it at the next text.
    thread_local std::unique_ptr<icu::BreakIterator> wordIterator, characterIterator;
    std::unique_ptr<icu::BreakIterator>& it = words ? wordIterator : characterIterator;
    if (!it) {
        UErrorCode status = U_ZERO_ERROR;
        it.reset(words ? icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status)
                       : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) it.reset();
        if (!it) return;
    }
    icu::UnicodeString s = toICU(text);
    it->setText(s);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        if (words && it->getRuleStatus() < UBRK_WORD_NONE_LIMIT) continue;
        segment(start, end);
    }
}

// Segments of a text, optionally keeping only those whose rule status marks a word.
std::vector<std::u16string> segments(std::u16string_view text, bool words) {
    std::vector<std::u16string> out;
    forEachSegment(text, words, [&](int32_t start, int32_t end) {
        out.emplace_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    });
    return out;
}

}  // namespace

std::vector<std::u16string> wordsOf(std::u16string_view text) { return segments(text, true); }

std::vector<std::u16string> composedCharactersOf(std::u16string_view text) { return segments(text, false); }

size_t composedCharacterCount(std::u16string_view text) {
    // Below the combining marks no unit joins another but a line feed after a carriage return.
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x300 && c != u'\r'; })) return text.size();
    // Counted, not cut out: a run of millions of characters would hold a string for each.
    size_t count = 0;
    forEachSegment(text, false, [&](int32_t, int32_t) { ++count; });
    return count;
}

bool isWhitespaceOrNewline(char32_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
    int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool isSetWithoutWordSpaces(char32_t c) {
    const auto cp = static_cast<UChar32>(c);
    const auto width = static_cast<UEastAsianWidth>(u_getIntPropertyValue(cp, UCHAR_EAST_ASIAN_WIDTH));
    if (width == U_EA_WIDE || width == U_EA_FULLWIDTH) return true;
    return u_getIntPropertyValue(cp, UCHAR_LINE_BREAK) == U_LB_COMPLEX_CONTEXT;
}

bool isControlCharacter(char32_t c) {
    int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

std::u16string lowercased(std::u16string_view text) {
    icu::UnicodeString s(text.data(), static_cast<int32_t>(text.size()));
    s.toLower(icu::Locale::getRoot());
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<size_t>(s.length()));
}

}  // namespace kx
