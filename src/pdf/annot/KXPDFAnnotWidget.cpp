#include "pdf/annot/KXPDFAnnotWidget.h"

#include <algorithm>
#include <cmath>

#include "fonts/BuiltinFontManager.h"
#include "fonts/BuiltinFontWidths.h"
#include "pdf/annot/KXPDFAnnotDelegate.h"
#include "pdf/annot/KXPDFAnnotFreeText.h"
#include "pdf/annot/KXPDFAnnot_p.h"
#include "platform/Format.h"
#include "platform/Numeric.h"
#include "platform/pdf/PDFMadeObjects.h"

namespace {

// Field flags (/Ff) that change how a value is drawn.
constexpr std::int64_t kMultiline = 1 << 12;
constexpr std::int64_t kPassword = 1 << 13;
constexpr std::int64_t kRadio = 1 << 15;
constexpr std::int64_t kPushButton = 1 << 16;
constexpr std::int64_t kCombo = 1 << 17;

// The space a viewer leaves between a field's edge and its text.
constexpr double kPadding = 2;
// The size of text whose /DA asks for an automatic size, at most, and the least size it shrinks to.
constexpr double kAutoSize = 12;
constexpr double kLeastAutoSize = 4;

// The WinAnsiEncoding code of a character; '?' for one the encoding lacks.
unsigned char winAnsiCode(char16_t c) {
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    if (c == u'\t') return ' ';
    static constexpr char16_t k80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
        if (k80[i] == c && c != 0) return static_cast<unsigned char>(0x80 + i);
    return '?';
}

// A PDF literal string of the text's WinAnsi codes.
std::string literal(std::u16string_view text) {
    std::string out = "(";
    for (char16_t c : text) {
        const unsigned char b = winAnsiCode(c);
        if (b == '(' || b == ')' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b >= 0x80) {
            out += kx::format("\\%03o", static_cast<unsigned>(b));
        } else {
            out += static_cast<char>(b);
        }
    }
    return out + ")";
}

// The standard font that stands for a form font's name: its /BaseFont, else the name of the
// common resource names ("Helv", "TiRo", ...), else Helvetica; the metrics are those of the
// standard font the name is (or aliases).
struct FieldFont {
    std::string baseFont = "Helvetica";
    const BuiltinFont* metrics = nullptr;
    std::string resource;  // the /F0 entry: a reference to the form's font, or a font dictionary

    double width(std::u16string_view text, double size) const {
        const BuiltinFontWidths* widths = metrics ? metrics->fontWidths() : nullptr;
        double units = 0;
        for (char16_t c : text) {
            std::uint16_t w = 500;
            if (widths) widths->getCharacter(c, &w);
            units += w;
        }
        return units * size / 1000;
    }
    double ascent() const { return metrics ? metrics->ascent() : 0.718; }
    double descent() const { return metrics ? metrics->descent() : -0.207; }
};

bool plainName(const std::string& name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == ',' ||
               c == '_';
    });
}

FieldFont fieldFont(const std::string& resourceName, const kx::PDFObject& form) {
    FieldFont font;
    static const std::pair<const char*, const char*> kCommon[] = {
        {"Helv", "Helvetica"},    {"HeBo", "Helvetica-Bold"}, {"HeOb", "Helvetica-Oblique"},
        {"TiRo", "Times-Roman"},  {"TiBo", "Times-Bold"},     {"TiIt", "Times-Italic"},
        {"Cour", "Courier"},      {"CoBo", "Courier-Bold"},   {"Symb", "Symbol"},
        {"ZaDb", "ZapfDingbats"},
    };
    for (const auto& [name, standard] : kCommon)
        if (resourceName == name) font.baseFont = standard;
    kx::PDFObject dict = form.dictGet("DR").dictGet("Font").dictGet(resourceName);
    std::string base;
    if (dict.isDictionary() && dict.dictGet("BaseFont").getName(base)) {
        // A subset's tag ("ABCDEF+") names no font.
        if (base.size() > 7 && base[6] == '+') base.erase(0, 7);
        if (plainName(base)) font.baseFont = base;
    }
    const BuiltinFontManager& manager = BuiltinFontManager::sharedManager();
    font.metrics = manager.findBuildinFont(font.baseFont);
    if (!font.metrics) font.metrics = manager.findBuildinFont("Helvetica");
    // The form's own font is used where the codes written for it are WinAnsi codes; any other is
    // stood in for by a standard font of its name.
    kx::PDFObject subtype = dict.isDictionary() ? dict.dictGet("Subtype") : kx::PDFObject();
    if (dict.isDictionary() && dict.objectNumber() > 0 && (subtype.isName("Type1") || subtype.isName("TrueType")) &&
        dict.dictGet("Encoding").isName("WinAnsiEncoding"))
        font.resource = kx::format("%d 0 R", dict.objectNumber());
    else
        font.resource = "<< /Type /Font /Subtype /Type1 /BaseFont /" + font.baseFont + " /Encoding /WinAnsiEncoding >>";
    return font;
}

std::string number(double v) { return kx::formatFixed(std::isfinite(v) ? v : 0, 3); }

// The colour operator of a /DA colour (0 to 255 a component); black without one.
std::string colorOperator(const KXPDFColor& color) {
    if (color.isNull || (color.length != 1 && color.length != 3 && color.length != 4)) return "0 g";
    std::string out;
    for (int i = 0; i < color.length; ++i) out += number(color.c[static_cast<size_t>(i)] / 255.0) + " ";
    return out + (color.length == 1 ? "g" : color.length == 3 ? "rg" : "k");
}

// The lines of a text, broken at its line breaks and, for a multi-line field, where a word would
// pass the width; no more than `maxLines` of them (what the field's height shows). A single-line
// field shows its lines run together, as viewers do, up to what the widest page could show.
std::vector<std::u16string> breakLines(std::u16string_view text, bool wrap, double width, const FieldFont& font,
                                       double size, size_t maxLines) {
    constexpr size_t kMostCharactersOnALine = 20000;
    std::vector<std::u16string> lines;
    std::u16string line;
    double lineWidth = 0;
    for (size_t i = 0; i <= text.size() && lines.size() < maxLines; ++i) {
        const bool end = i == text.size();
        const char16_t c = end ? 0 : text[i];
        if (end || c == u'\r' || c == u'\n' || c == 0x2028) {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            if (!wrap && !end) {
                line += u' ';
                continue;
            }
            lines.push_back(line);
            line.clear();
            lineWidth = 0;
            continue;
        }
        if (!wrap && line.size() >= kMostCharactersOnALine) continue;
        line += c;
        lineWidth += font.width(std::u16string_view(&c, 1), size);
        if (wrap && lineWidth > width && line.size() > 1) {
            const size_t space = line.find_last_of(u' ');
            const size_t cut = space != std::u16string::npos && space > 0 ? space : line.size() - 1;
            lines.push_back(line.substr(0, cut));
            line.erase(0, space != std::u16string::npos && space > 0 ? cut + 1 : cut);
            lineWidth = font.width(line, size);
        }
    }
    return lines;
}

std::u16string textValue(const kx::PDFObject& v) {
    if (v.isString()) return v.textString();
    if (v.isStream())
        if (auto data = v.streamData()) return kx::decodePDFTextString(*data);
    return {};
}

}  // namespace

KXPDFAnnotWidget::KXPDFAnnotWidget(const kx::PDFObject& dictionary) : KXPDFAnnot(dictionary), dictionary_(dictionary) {
    const kx::PDFObject form = kx::documentCatalogOf(dictionary).dictGet("AcroForm");
    bool needAppearances = false;
    form.dictGet("NeedAppearances").getBoolean(needAppearances);
    const kx::PDFObject type = dictionary.inheritedGet("FT");
    if (type.isName("Tx") || type.isName("Ch"))
        makeValueAppearance(dictionary, form, needAppearances);
    else if (type.isName("Btn") && !appearStreams())
        makeCheckAppearance(dictionary);
}

void KXPDFAnnotWidget::startParser() {
    if (!delegate()) return;
    if (!made_) return KXPDFAnnot::startParser();
    const kx::Rect box = bounds();
    const std::string dict = "<< /Type /XObject /Subtype /Form /BBox [0 0 " + number(box.width()) + " " +
                             number(box.height()) + "] /Resources " + made_->resources + " >>";
    kx::PDFObject stream = kx::newStreamInDocumentOf(dictionary_, dict, made_->content);
    if (stream.isStream()) delegate()->didScanStream(*this, stream, "N");
}

void KXPDFAnnotWidget::makeValueAppearance(const kx::PDFObject& dictionary, const kx::PDFObject& form,
                                           bool needAppearances) {
    const bool usable = appearStreams() && appearStreams()->getAppearanceStream(0, appearState()).isStream();
    if (usable && !needAppearances) return;
    const std::int64_t flags = dictionary.inheritedGet("Ff").integerOr(0);
    if (flags & kPassword) return;
    const bool choice = dictionary.inheritedGet("FT").isName("Ch");
    const double w = bounds().width(), h = bounds().height();
    if (!(w > 2 * kPadding) || !(h > 0)) return;

    // The lines to show, and for a list box which of them are chosen.
    std::vector<std::u16string> values;
    const kx::PDFObject v = dictionary.inheritedGet("V");
    if (v.isArray()) {
        for (size_t i = 0, n = std::min<size_t>(v.arrayCount(), 1000); i < n; ++i)
            if (auto t = textValue(v.arrayAt(i)); !t.empty()) values.push_back(t);
    } else if (auto t = textValue(v); !t.empty()) {
        values.push_back(t);
    }
    std::vector<std::u16string> lines;
    std::vector<bool> chosen;
    const bool listBox = choice && !(flags & kCombo);
    if (choice) {
        // /Opt: texts, or pairs of the value and the text shown for it.
        std::vector<std::pair<std::u16string, std::u16string>> options;
        const kx::PDFObject opt = dictionary.inheritedGet("Opt");
        for (size_t i = 0, n = std::min<size_t>(opt.arrayCount(), 1000); i < n; ++i) {
            const kx::PDFObject o = opt.arrayAt(i);
            if (o.isArray() && o.arrayCount() >= 2)
                options.emplace_back(textValue(o.arrayAt(0)), textValue(o.arrayAt(1)));
            else
                options.emplace_back(textValue(o), textValue(o));
        }
        auto shown = [&](const std::u16string& value) {
            for (const auto& [exported, text] : options)
                if (exported == value) return text;
            return value;
        };
        if (listBox && !options.empty()) {
            // A list box shows its options from the top one, the chosen ones marked.
            const size_t top = static_cast<size_t>(std::max<std::int64_t>(0, dictionary.dictGet("TI").integerOr(0)));
            for (size_t i = std::min(top, options.size()); i < options.size(); ++i) {
                lines.push_back(options[i].second);
                chosen.push_back(std::find(values.begin(), values.end(), options[i].first) != values.end());
            }
            if (values.empty()) lines.clear();
        } else if (!values.empty()) {
            lines.push_back(shown(values.front()));
        }
    } else if (!values.empty()) {
        lines.push_back(values.front());
    }
    if (lines.empty()) return;
    // The value is set in a standard font's WinAnsi codes; one with a character they lack (Greek,
    // Cyrillic, CJK) is left as it was rather than written with question marks.
    for (const std::u16string& line : lines)
        for (char16_t c : line)
            if (c != u'?' && c != u'\r' && c != u'\n' && c != 0x2028 && winAnsiCode(c) == '?') return;

    double size = 0;
    KXPDFColor color;
    std::optional<std::string> da;
    for (const kx::PDFObject& entry : {dictionary.inheritedGet("DA"), form.dictGet("DA")})
        if (!da && entry.isString()) da = entry.stringBytes();
    const std::string fontName = KXPDFAnnotFreeText::ParseAppearanceString(da, &size, &color).value_or("Helv");
    const FieldFont font = fieldFont(fontName, form);
    const double asc = font.ascent(), desc = std::min(0.0, font.descent());
    const bool multiline = (flags & kMultiline) != 0 || listBox;
    const double room = w - 2 * kPadding;
    if (!(size > 0)) {
        size = multiline ? kAutoSize : std::min(kAutoSize, (h - 2 * kPadding) / (asc - desc));
        if (!multiline && lines.size() == 1) {
            const double wide = font.width(lines.front(), size);
            if (wide > room) size *= room / wide;
        }
        size = std::max(size, kLeastAutoSize);
    }
    const double leading = size * (asc - desc) * 1.1;
    if (!listBox) {
        const size_t shown = multiline ? static_cast<size_t>(std::max(1.0, std::ceil(h / leading))) + 1 : 1;
        lines = breakLines(lines.front(), multiline, room, font, size, shown);
    }

    std::int64_t q = 0;
    if (!dictionary.inheritedGet("Q").getInteger(q)) form.dictGet("Q").getInteger(q);
    std::string content = "/Tx BMC\nq\n";
    if (listBox)
        for (size_t i = 0; i < chosen.size(); ++i)
            if (chosen[i]) {
                const double top = h - kPadding - leading * static_cast<double>(i);
                content += "0.6 0.75 0.85 rg 0 " + number(top - leading) + " " + number(w) + " " + number(leading) +
                           " re f\n";
            }
    content += "BT\n/F0 " + number(size) + " Tf\n" + colorOperator(color) + "\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        double y = (h - (asc - desc) * size) / 2 - desc * size;  // one line: centred in the height
        if (multiline) y = h - kPadding - asc * size - leading * static_cast<double>(i);
        if (y + asc * size < 0) break;
        const double wide = font.width(lines[i], size);
        double x = kPadding;
        if (q == 1) x = (w - wide) / 2;
        if (q == 2) x = w - kPadding - wide;
        content += "1 0 0 1 " + number(x) + " " + number(y) + " Tm " + literal(lines[i]) + " Tj\n";
    }
    content += "ET\nQ\nEMC\n";
    made_ = MadeAppearance{std::move(content), "<< /Font << /F0 " + font.resource + " >> >>"};
}

void KXPDFAnnotWidget::makeCheckAppearance(const kx::PDFObject& dictionary) {
    const std::int64_t flags = dictionary.inheritedGet("Ff").integerOr(0);
    if (flags & (kRadio | kPushButton)) return;
    std::string state;
    if (!dictionary.dictGet("AS").getName(state)) dictionary.inheritedGet("V").getName(state);
    if (state.empty() || state == "Off") return;
    const double w = bounds().width(), h = bounds().height();
    if (!(w > 0) || !(h > 0)) return;
    const double line = std::max(0.5, std::min(w, h) * 0.1);
    made_ = MadeAppearance{"q 0 G " + number(line) + " w 1 J 1 j " + number(w * 0.2) + " " + number(h * 0.5) + " m " +
                               number(w * 0.42) + " " + number(h * 0.25) + " l " + number(w * 0.8) + " " +
                               number(h * 0.8) + " l S Q\n",
                           "<< >>"};
}
