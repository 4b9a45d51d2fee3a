#pragma once
// Accents drawn apart from their letters. Typesetting programs often draw an accent as a glyph of
// its own over or under a letter (the circumflex of "ê", the cedilla of "ç", the macron of "ā"),
// before or after the letter; read as it stands, the accent is a character beside its letter and
// parts the word. These tell such an accent and the letter it can belong to.

#include <string_view>

namespace kx {

// The combining mark a text of one accent stands for: a combining mark itself, or the combining
// form of a spacing accent; 0 for any other text.
inline char16_t combiningMarkOfAccent(std::u16string_view text) {
    if (text.size() != 1) return 0;
    const char16_t c = text[0];
    if (c >= 0x0300 && c <= 0x036F) return c;
    switch (c) {
    case 0x0060: return 0x0300;  // grave
    case 0x00B4: return 0x0301;  // acute
    case 0x02C6: return 0x0302;  // circumflex
    case 0x02DC: return 0x0303;  // tilde
    case 0x00AF: return 0x0304;  // macron
    case 0x02D8: return 0x0306;  // breve
    case 0x02D9: return 0x0307;  // dot above
    case 0x00A8: return 0x0308;  // dieresis
    case 0x02DA: return 0x030A;  // ring
    case 0x02DD: return 0x030B;  // double acute
    case 0x02C7: return 0x030C;  // caron
    case 0x00B8: return 0x0327;  // cedilla
    case 0x02DB: return 0x0328;  // ogonek
    default: return 0;
    }
}

// Whether a text is one letter that takes accents drawn apart (Latin, Greek or Cyrillic), of two
// UTF-16 units at most (a letter that has taken a mark already takes another).
inline bool isLetterTakingAccents(std::u16string_view text) {
    if (text.empty() || text.size() > 2) return false;
    const char16_t c = text[0];
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) || (c >= 0x0370 && c <= 0x03FF) ||
           (c >= 0x0400 && c <= 0x04FF);
}

}  // namespace kx
