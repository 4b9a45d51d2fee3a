/*
 * Keeps the RTF font and colour tables and the running character state shared by all pages. Each
 * run's font, colour and raise are looked up or registered in the tables and compared with state_.
 * Only the differing control words are written, and state_ then records the new values. The tables
 * are written later in index order, so each \fN and \cfN in the text points at its row.
 */
#include "flowtext/KXRTFState.h"

#include "flowtext/KXRTFFileWriter.h"
#include "platform/Format.h"
#include "platform/Numeric.h"

KXRTFState& KXRTFState::sharedInstance() {
    static KXRTFState state;
    return state;
}

KXRTFState::KXRTFState() { resetToDefault(); }

void KXRTFState::resetToDefault() {
    state_ = KXRTFUtilities::defaultStateProperty();
    KXRTFFontEntry font;
    font.fontIndex = 0;
    // Entry 0 is the default font with its index set to 0, registered under its name so that a run
    // in that font gets index 0.
    _registeredFonts.assign(1, font);
    fontIndex_.clear();
    fontIndex_.emplace(font.fontName, 0);
    _registeredColors.assign(1, KXRTFColorEntry());
    colorIndex_.clear();
    colorIndex_.emplace(std::make_tuple(0.0, 0.0, 0.0), 0);
}

int KXRTFState::_fontIndexByFont(const KXRTFFontEntry& font) {
    // Fonts are keyed by name only: the first entry with a given name keeps its size and style in
    // the table, and later runs in other styles reuse its index.
    auto [it, inserted] = fontIndex_.try_emplace(font.fontName, static_cast<int>(_registeredFonts.size()));
    if (inserted) {
        KXRTFFontEntry copy = font;
        copy.fontIndex = it->second;
        _registeredFonts.push_back(std::move(copy));
    }
    return it->second;
}

int KXRTFState::_colorIndexByColor(const KXRTFColorEntry& color) {
    // A channel that is not a number equals nothing, not even itself: such a colour is always new.
    if (color.red != color.red || color.green != color.green || color.blue != color.blue) {
        _registeredColors.push_back(color);
        return static_cast<int>(_registeredColors.size() - 1);
    }
    auto [it, inserted] = colorIndex_.try_emplace(std::make_tuple(color.red, color.green, color.blue),
                                                  static_cast<int>(_registeredColors.size()));
    if (inserted) _registeredColors.push_back(color);
    return it->second;
}

void KXRTFState::writeFontAttributesIfNeed(const KXRTFFontEntry& font, KXRTFFileWriter& writer) {
    const KXRTF_State s = state_;
    // A fontIndex of -1 marks that no run has been written yet, and it forces every control word
    // except small caps on the first run.
    const bool first = s.fontIndex == -1;
    const int i = _fontIndexByFont(font);
    std::string words;
    if (first || s.fontIndex != i) words += kx::format("\\f%d", i);
    if (first || s.flags.italic != font.italic) words += font.italic ? "\\i" : "\\i0";
    if (first || s.flags.bold != font.bold) words += font.bold ? "\\b" : "\\b0";
    if (s.flags.smallCaps != font.smallCaps) words += font.smallCaps ? "\\scaps" : "\\scaps0";
    if (first || s.underline != font.underline) words += font.underline >= 1 ? "\\ul" : "\\ul0";
    const int z = kx::toInt<int>(font.fontSize);
    // The state keeps the integer size, so a later run with the same integer size writes no \fs.
    if (first || s.fontSize != static_cast<float>(z)) words += kx::format("\\fs%d", z);
    state_.fontIndex = i;
    state_.fontSize = static_cast<float>(z);
    state_.flags.bold = font.bold;
    state_.flags.italic = font.italic;
    state_.flags.smallCaps = font.smallCaps;
    state_.underline = font.underline;
    // For example, a run that only drops bold writes "\b0 "; the space ends the last control word
    // before the text.
    if (!words.empty()) {
        words += ' ';
        writer.write(words);
    }
}

void KXRTFState::writeForegroundColorAttributesIfNeed(const KXRTFColorEntry& color, KXRTFFileWriter& writer) {
    const int n = _colorIndexByColor(color);
    if (n == state_.foregroundColorIndex) return;
    writer.write(kx::format("\\cf%d ", n));
    state_.foregroundColorIndex = n;
}

void KXRTFState::writeRaiseIfNeed(int halfPoints, KXRTFFileWriter& writer) {
    if (halfPoints == state_.superscript) return;
    if (halfPoints > 0) writer.write(kx::format("\\up%d ", halfPoints));
    else if (halfPoints < 0) writer.write(kx::format("\\dn%d ", -halfPoints));
    else writer.write("\\up0 ");
    state_.superscript = halfPoints;
}

void KXRTFState::writeRegistedFonts(KXRTFFileWriter& writer) const {
    for (const KXRTFFontEntry& font : _registeredFonts) writer.write(font.rtfFormat());
}

void KXRTFState::writeRegistedColors(KXRTFFileWriter& writer) const {
    for (const KXRTFColorEntry& color : _registeredColors) writer.write(color.rtfFormat());
}
