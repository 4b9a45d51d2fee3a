#include "util/KXConverterUtilities.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

#include "platform/FontCatalog.h"
#include "platform/FontProgram.h"
#include "platform/TextBreaks.h"
#include "platform/Unicode.h"
#include "util/KXRandomString.h"

bool KXConverterUtilities::isBlankString(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = kx::nextCodePoint(text, i);
        if (!kx::isWhitespaceOrNewline(c) && !kx::isControlCharacter(c)) return false;
    }
    return true;
}

namespace {

// Installed fonts by the name asked for, loaded once per thread (missing ones are remembered too).
// Per thread, not per process: a conversion runs on a thread of its own, and these caches are gone
// before the font library is shut down at exit.
std::shared_ptr<const kx::FontProgram> installedFont(const std::string& name) {
    thread_local std::map<std::string, std::shared_ptr<const kx::FontProgram>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::optional<kx::InstalledFont> face = kx::FontCatalog::findFont(name);
    if (!face) {
        std::vector<kx::InstalledFont> faces = kx::FontCatalog::facesOfFamily(name);
        auto regular = std::find_if(faces.begin(), faces.end(), [](const kx::InstalledFont& f) {
            return f.style == "Regular" || f.style == "Book" || f.style == "Roman";
        });
        if (regular != faces.end())
            face = *regular;
        else if (!faces.empty())
            face = faces.front();
    }
    std::shared_ptr<const kx::FontProgram> program = face ? kx::FontProgram::fromFile(face->file, face->index) : nullptr;
    if (cache.size() > 64) cache.clear();
    cache.emplace(name, program);
    return program;
}

bool isLineBreak(char32_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }

// Widths of text set in one font: each character by its glyph's advance, a character the font lacks
// by the advance of its missing glyph (half an em when it has none). Advances are summed in font
// units and turned into points at the end.
class TextMeasure {
public:
    TextMeasure(std::shared_ptr<const kx::FontProgram> font, double fontSize)
        : font_(std::move(font)),
          fontSize_(fontSize),
          missingAdvance_(font_->glyphAdvance(0).value_or(font_->unitsPerEm() / 2)) {}

    double units(char32_t c) const {
        std::uint32_t glyph = font_->glyphForCharacter(c);
        return glyph ? font_->glyphAdvance(glyph).value_or(missingAdvance_) : missingAdvance_;
    }
    double points(double units) const { return units * fontSize_ / font_->unitsPerEm(); }
    double width(std::u16string_view text) const {
        double w = 0;
        size_t i = 0;
        while (i < text.size()) w += units(kx::nextCodePoint(text, i));
        return points(w);
    }
    // The height of a line: the font's ascent, descent and line gap.
    double lineHeight() const { return points(font_->ascent() - font_->descent() + std::max(0, font_->leading())); }

private:
    std::shared_ptr<const kx::FontProgram> font_;
    double fontSize_;
    int missingAdvance_;
};

// The installed font of the name as a measure at the size; nothing for an empty name or a font that
// is not installed.
std::optional<TextMeasure> measureIn(const std::string& fontName, double fontSize) {
    if (fontName.empty()) return std::nullopt;
    std::shared_ptr<const kx::FontProgram> font = installedFont(fontName);
    if (!font || font->unitsPerEm() <= 0) return std::nullopt;
    return TextMeasure(std::move(font), fontSize);
}

// The text without the blanks and line breaks at its end: what must fit in a line.
std::u16string_view withoutTrailingBlanks(std::u16string_view text) {
    // Every blank and line break is a single UTF-16 unit.
    size_t end = text.size();
    while (end > 0 && kx::isWhitespaceOrNewline(text[end - 1])) --end;
    return text.substr(0, end);
}

// The lines one paragraph (a text without line breaks) takes in lines no wider than `maxWidth`.
size_t wrappedLineCount(std::u16string_view paragraph, const TextMeasure& measure, double maxWidth) {
    size_t lines = 1;
    double lineWidth = 0;
    bool lineEmpty = true;
    auto newLine = [&] {
        ++lines;
        lineWidth = 0;
        lineEmpty = true;
    };
    for (const std::u16string& piece : kx::lineBreakSegmentsOf(paragraph)) {
        const double visible = measure.width(withoutTrailingBlanks(piece));
        if (!lineEmpty && lineWidth + visible > maxWidth) newLine();
        if (lineEmpty && visible > maxWidth) {
            // Wider than a whole line: cut between its characters, blanks hanging at a line's end.
            for (const std::u16string& character : kx::composedCharactersOf(piece)) {
                const double w = measure.width(character);
                if (!lineEmpty && lineWidth + w > maxWidth && !withoutTrailingBlanks(character).empty()) newLine();
                lineWidth += w;
                lineEmpty = false;
            }
            continue;
        }
        lineWidth += measure.width(piece);
        lineEmpty = false;
    }
    return lines;
}

}  // namespace

double KXConverterUtilities::TextWidth(std::u16string_view text, const std::string& fontName, double fontSize,
                                       double /*maxHeight*/) {
    std::optional<TextMeasure> measure = measureIn(fontName, fontSize);
    if (!measure) return 0;
    double widest = 0, line = 0;
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = kx::nextCodePoint(text, i);
        if (isLineBreak(c)) {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        line += measure->units(c);
    }
    widest = std::max(widest, line);
    return measure->points(widest);
}

double KXConverterUtilities::TextHeight(std::u16string_view text, const std::string& fontName, double fontSize,
                                        double maxWidth) {
    if (text.empty()) return 0;
    std::optional<TextMeasure> measure = measureIn(fontName, fontSize);
    if (!measure) return 0;
    size_t lines = 0;
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < text.size() && !isLineBreak(text[end])) ++end;
        lines += wrappedLineCount(text.substr(start, end - start), *measure, maxWidth);
        if (end == text.size()) break;
        // A carriage return and a line feed break the line once.
        start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    }
    return static_cast<double>(lines) * measure->lineHeight();
}

kx::Size KXConverterUtilities::ComputeWidthAndHeightWithFont(const std::string& fontName, double fontSize,
                                                             std::u16string_view text) {
    const double unbounded = std::numeric_limits<float>::max();
    return kx::Size{TextWidth(text, fontName, fontSize, unbounded), TextHeight(text, fontName, fontSize, unbounded)};
}

std::string KXConverterUtilities::FontFamilyName(const std::string& fontName) {
    if (std::optional<kx::InstalledFont> face = kx::FontCatalog::findFont(fontName)) return face->family;
    // A family's own name is its family; a name no installed font has is kept.
    return fontName;
}

std::vector<std::u16string> KXConverterUtilities::ComponentsSeparatedByWords(std::u16string_view text) {
    if (!IsFullWidthCharacter(text)) return kx::wordsOf(text);
    return kx::composedCharactersOf(text);
}

bool KXConverterUtilities::IsFullWidthCharacter(std::u16string_view text) {
    if (text.empty()) return false;
    return text[0] >= 0x80;
}

bool KXConverterUtilities::IsFullWidthCharacter0(std::u16string_view text) {
    if (text.empty()) return false;
    size_t i = 0;
    return kx::isEastAsianFullWidth(kx::nextCodePoint(text, i));
}

float KXConverterUtilities::String(std::u16string_view s1, std::u16string_view s2) {
    if (s2.empty()) return static_cast<float>(s1.size());
    if (s1.empty()) return static_cast<float>(s2.size());
    // The usual edit-distance table, kept two rows at a time: paragraph texts can be long.
    std::vector<size_t> prev(s2.size() + 1), cur(s2.size() + 1);
    for (size_t j = 0; j <= s2.size(); ++j) prev[j] = j;
    for (size_t i = 1; i <= s1.size(); ++i) {
        cur[0] = i;
        for (size_t j = 1; j <= s2.size(); ++j) {
            size_t substitute = prev[j - 1] + (s1[i - 1] == s2[j - 1] ? 0 : 1);
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, substitute});
        }
        std::swap(prev, cur);
    }
    double d = static_cast<double>(prev[s2.size()]);
    return static_cast<float>(100.0 - d * 100.0 / static_cast<double>(s1.size()));
}

std::string KXConverterUtilities::Random4BigLetter() { return KXRandomString::Random4BigLetter(); }

double KXConverterUtilities::PecentAreaOfIntersectRect(const kx::Rect& r, const kx::Rect& t) {
    kx::Rect i = r.intersection(t);
    if (i.isNull() || !(i.size.width > 0 && i.size.height > 0)) return 0;
    kx::Rect s = r.standardized();
    return (i.size.width * i.size.height) / (s.size.width * s.size.height);
}

double KXConverterUtilities::WidthOfNoneIntersectRect(const kx::Rect& r, const kx::Rect& t) {
    kx::Rect i = r.intersection(t);
    if (i.isNull() || !(i.size.width > 0 && i.size.height > 0)) return 0;
    return r.width() - i.size.width;
}

double KXConverterUtilities::PecentHeightOfIntersectRect(const kx::Rect& r, const kx::Rect& t) {
    kx::Rect i = r.intersection(t);
    if (i.isNull() || !(i.size.width > 0 && i.size.height > 0)) return 0;
    return i.size.height / r.standardized().size.height;
}
