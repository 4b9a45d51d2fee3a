/*
 * Turns a PDF colour-space object, either a name or an array whose first entry names the family,
 * into a platform colour space for images. fromObject sends names to the device spaces and arrays
 * to fromArray, which chooses by family. Indexed, Separation, DeviceN and Pattern call back into
 * fromArray or fromObject for their base or alternate with depth + 1. Every nested path passes
 * through fromArray, whose depth check ends a space that refers to itself. The public kx functions
 * start each walk at depth 0, and any shape that is not recognised gives nullptr.
 */
#include "pdf/color/ImageColorSpaces.h"

#include <algorithm>
#include <string>

#include "pdf/color/KXPDFColorSpace_p.h"
#include "pdf/function/KXPDFFunction.h"
#include "util/PDFObjectValues.h"

namespace {

// Colour spaces nest (an Indexed base, an alternate); a file can make them refer to themselves.
constexpr int kMaxColorSpaceDepth = 8;

// Declared ahead because fromArray and fromObject call each other through indexed, separation and
// deviceN.
kx::ColorSpaceRef fromObject(const kx::PDFObject& object, int depth);
kx::ColorSpaceRef fromArray(const kx::PDFObject& array, int depth);

// Takes both the full names and the short forms G, RGB and CMYK; any other name gives nullptr,
// including a resource name.
kx::ColorSpaceRef deviceSpaceNamed(std::string_view name) {
    if (name == "DeviceGray" || name == "G") return kx::ColorSpace::deviceGray();
    if (name == "DeviceRGB" || name == "RGB") return kx::ColorSpace::deviceRGB();
    if (name == "DeviceCMYK" || name == "CMYK") return kx::ColorSpace::deviceCMYK();
    return nullptr;
}

// A point of three numbers: read only when the array holds exactly three entries; an entry that
// is not a number repeats the value before it (the default for the first).
void readTriple(const kx::PDFObject& dict, const char* key, double out[3]) {
    kx::PDFObject a = dict.dictGet(key);
    if (!a.isArray() || a.arrayCount() != 3) return;
    // The default of the first entry seeds `previous`. For example, WhitePoint [0.95 /x 1.09] over
    // the default {1,1,1} reads as {0.95, 0.95, 1.09}.
    double previous = out[0];
    for (size_t i = 0; i < 3; ++i) {
        double v = previous;
        if (!kx::pdfNumberInArray(a, i, v)) v = previous;
        out[i] = v;
        previous = v;
    }
}

// Checks the count first, so an empty array is never indexed.
bool familyIs(const kx::PDFObject& array, std::string_view family) {
    return array.isArray() && array.arrayCount() > 0 && array.arrayAt(0).isName(family);
}

// A tint transform as the colour space calls it. Without a usable function the tints are shown as
// gray ink (full tint black), which keeps the picture readable.
kx::TintTransform tintOf(const kx::PDFObject& fnObject, int inputs, int outputs, kx::ColorSpaceRef& alternate) {
    // A function is used only when there is also an alternate; otherwise `alternate` is set to
    // DeviceGray through the reference, so the caller's space agrees with the single gray output
    // of the fallback.
    std::shared_ptr<const KXPDFFunction> fn = KXPDFFunction::FuntionWithObject(fnObject);
    if (fn && alternate) {
        return [fn, inputs, outputs](const double* in, double* out) {
            KXPDFFunction::Values x{}, y{};
            // `x` starts zeroed, so inputs past kMaxValues are dropped and the unused slots stay
            // 0.
            for (int i = 0; i < inputs && i < KXPDFFunction::kMaxValues; ++i) x[static_cast<size_t>(i)] = in[i];
            fn->transformInput(x, y);
            for (int j = 0; j < outputs && j < KXPDFFunction::kMaxValues; ++j) out[j] = y[static_cast<size_t>(j)];
        };
    }
    alternate = kx::ColorSpace::deviceGray();
    return [inputs](const double* in, double* out) {
        double ink = 0;
        // The strongest tint decides: tints 0.2 and 0.7 give ink 0.7 and gray 0.3.
        for (int i = 0; i < inputs; ++i) ink = std::max(ink, in[i]);
        out[0] = 1 - ink;
    };
}

kx::ColorSpaceRef separation(const kx::PDFObject& array, int depth) {
    // [/Separation name alternate tintTransform]
    if (array.arrayCount() < 4) return nullptr;
    kx::ColorSpaceRef alternate = fromObject(array.arrayAt(2), depth + 1);
    // One output when the alternate could not be read; tintOf then replaces that null alternate
    // with gray.
    int outputs = alternate ? alternate->componentCount() : 1;
    kx::TintTransform tint = tintOf(array.arrayAt(3), 1, outputs, alternate);
    return kx::ColorSpace::deviceN(1, alternate, std::move(tint));
}

kx::ColorSpaceRef deviceN(const kx::PDFObject& array, int depth) {
    // [/DeviceN [names] alternate tintTransform attributes?]
    if (array.arrayCount() < 4 || !array.arrayAt(1).isArray()) return nullptr;
    // The count of names is capped at 32 components; an empty names array gives nullptr.
    int n = static_cast<int>(std::min<size_t>(array.arrayAt(1).arrayCount(), 32));
    if (n < 1) return nullptr;
    kx::ColorSpaceRef alternate = fromObject(array.arrayAt(2), depth + 1);
    int outputs = alternate ? alternate->componentCount() : 1;
    kx::TintTransform tint = tintOf(array.arrayAt(3), n, outputs, alternate);
    return kx::ColorSpace::deviceN(n, alternate, std::move(tint));
}

kx::ColorSpaceRef indexed(const kx::PDFObject& array, int depth) {
    // Checks the family itself because imageIndexedSpace calls it directly, not only through
    // fromArray.
    if (!familyIs(array, "Indexed") && !familyIs(array, "I")) return nullptr;
    kx::PDFObject baseObject = array.arrayAt(1);
    kx::ColorSpaceRef base;
    // An array base recurses; a name base can only be a device space; any other base is taken as
    // DeviceRGB.
    if (baseObject.isArray()) base = fromArray(baseObject, depth + 1);
    else if (baseObject.isName()) base = deviceSpaceNamed(baseObject.name());
    else base = kx::ColorSpace::deviceRGB();
    std::int64_t hival = array.arrayAt(2).integerOr(0);
    // hival is kept within 0 to 255, so the table can hold at most 256 entries.
    hival = std::clamp<std::int64_t>(hival, 0, 255);
    kx::PDFObject lookup = array.arrayAt(3);
    std::string table;
    // A stream whose data cannot be read leaves the table empty.
    if (lookup.isStream()) table = lookup.streamData().value_or(std::string());
    else if (lookup.isString()) table = lookup.stringBytes();
    return kx::ColorSpace::indexed(std::move(base), static_cast<int>(hival), std::move(table));
}

kx::ColorSpaceRef fromArray(const kx::PDFObject& array, int depth) {
    // Every recursion passes through here, so this depth check bounds nesting for all the
    // families.
    if (depth > kMaxColorSpaceDepth || !array.isArray() || array.arrayCount() == 0) return nullptr;
    kx::PDFObject first = array.arrayAt(0);
    if (!first.isName()) return nullptr;
    std::string family = first.name();
    // An array such as [/DeviceRGB] is taken as the plain device space.
    if (auto device = deviceSpaceNamed(family)) return device;
    if (family == "CalGray") return kx::imageCalGraySpace(array);
    if (family == "CalRGB") return kx::imageCalRGBSpace(array);
    if (family == "ICCBased") return kx::imageICCBasedSpace(array);
    if (family == "Indexed" || family == "I") return indexed(array, depth);
    if (family == "Lab") return kx::imageLabSpace(array);
    if (family == "Separation") return separation(array, depth);
    if (family == "DeviceN") return deviceN(array, depth);
    if (family == "Pattern") {
        // [/Pattern name base]: the base is an array at entry 2; entry 1 is not used.
        kx::PDFObject base = array.arrayAt(2);
        return kx::ColorSpace::pattern(base.isArray() ? fromArray(base, depth + 1) : nullptr);
    }
    return nullptr;
}

kx::ColorSpaceRef fromObject(const kx::PDFObject& object, int depth) {
    // A dictionary, number or empty array gives nullptr.
    if (object.isArray() && object.arrayCount() > 0 && object.arrayAt(0).isName()) return fromArray(object, depth);
    if (object.isName()) return deviceSpaceNamed(object.name());
    return nullptr;
}

}  // namespace

namespace kx {

// Each entry point starts at depth 0, so the nesting limit applies to each call on its own.
ColorSpaceRef imageColorSpaceOf(const PDFObject& object) { return fromObject(object, 0); }

ColorSpaceRef imageColorSpaceOfArray(const PDFObject& array) { return fromArray(array, 0); }

ColorSpaceRef imageColorSpaceNamed(std::string_view name) { return deviceSpaceNamed(name); }

ColorSpaceRef imageIndexedSpace(const PDFObject& array) { return indexed(array, 0); }

ColorSpaceRef imageCalGraySpace(const kx::PDFObject& array) {
    if (!familyIs(array, "CalGray")) return nullptr;
    kx::PDFObject dict = array.arrayAt(1);
    if (!dict.isDictionary()) return nullptr;
    // These defaults stand for any key that is absent or not three numbers long.
    double white[3] = {1, 1, 1}, black[3] = {0, 0, 0}, gamma = 1;
    readTriple(dict, "WhitePoint", white);
    readTriple(dict, "BlackPoint", black);
    dict.dictGet("Gamma").getNumber(gamma);
    return kx::ColorSpace::calibratedGray(white, black, gamma);
}

ColorSpaceRef imageCalRGBSpace(const kx::PDFObject& array) {
    if (!familyIs(array, "CalRGB")) return nullptr;
    kx::PDFObject dict = array.arrayAt(1);
    if (!dict.isDictionary()) return nullptr;
    double white[3] = {1, 1, 1}, black[3] = {0, 0, 0}, gamma[3] = {1, 1, 1};
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    readTriple(dict, "WhitePoint", white);
    readTriple(dict, "BlackPoint", black);
    kx::detail::readExactNumbers(dict.dictGet("Gamma"), 3, gamma);
    kx::detail::readExactNumbers(dict.dictGet("Matrix"), 9, matrix);
    return kx::ColorSpace::calibratedRGB(white, black, gamma, matrix);
}

ColorSpaceRef imageLabSpace(const kx::PDFObject& array) {
    if (!familyIs(array, "Lab")) return nullptr;
    kx::PDFObject dict = array.arrayAt(1);
    if (!dict.isDictionary()) return nullptr;
    // A Lab space without a usable white point is read against D50.
    double white[3] = {0.9642, 1.0, 0.8249}, black[3] = {0, 0, 0}, range[4] = {-100, 100, -100, 100};
    kx::detail::readExactNumbers(dict.dictGet("WhitePoint"), 3, white);
    kx::detail::readExactNumbers(dict.dictGet("BlackPoint"), 3, black);
    kx::detail::readExactNumbers(dict.dictGet("Range"), 4, range);
    return kx::ColorSpace::lab(white, black, range);
}

ColorSpaceRef imageICCBasedSpace(const kx::PDFObject& array) {
    if (!familyIs(array, "ICCBased")) return nullptr;
    kx::PDFObject stream = array.arrayAt(1);
    if (!stream.isStream()) return nullptr;
    kx::PDFObject dict = stream.streamDictionary();
    kx::ColorSpaceRef alternate;
    kx::PDFObject alt = dict.dictGet("Alternate");
    if (alt.isName()) alternate = deviceSpaceNamed(alt.name());
    // Only a profile read out as Raw is used; data in any other format gives nullptr.
    kx::PDFDataFormat format = kx::PDFDataFormat::Raw;
    std::optional<std::string> profile = stream.streamData(format);
    if (!profile || format != kx::PDFDataFormat::Raw) return nullptr;
    std::int64_t n = 0;
    // With /N given but no /Alternate: 1 gives gray, 3 or less than 1 gives RGB, and 4 gives CMYK;
    // N = 2 leaves no alternate. Without /N, the alternate's count is used, or gray with 1
    // component.
    if (dict.dictGet("N").getInteger(n)) {
        if (!alternate) {
            if (n == 1) alternate = kx::ColorSpace::deviceGray();
            else if (n == 3 || n < 1) alternate = kx::ColorSpace::deviceRGB();
            else if (n == 4) alternate = kx::ColorSpace::deviceCMYK();
        }
    } else if (alternate) {
        n = alternate->componentCount();
    } else {
        n = 1;
        alternate = kx::ColorSpace::deviceGray();
    }
    // An N outside 1 to 32 falls back to the alternate's count, or 3. For example, N = 0 with no
    // /Alternate took DeviceRGB at the branch above, so n becomes 3.
    if (n < 1 || n > 32) n = alternate ? alternate->componentCount() : 3;
    // Each component defaults to the range 0 to 1.
    std::vector<double> range(static_cast<size_t>(2 * n));
    for (std::int64_t i = 0; i < n; ++i) range[2 * i] = 0, range[2 * i + 1] = 1;
    // The first 2N numbers of Range; missing ones keep 0 1.
    kx::PDFObject r = dict.dictGet("Range");
    for (size_t i = 0; r.isArray() && i < range.size() && i < r.arrayCount(); ++i)
        kx::pdfNumberInArray(r, i, range[i]);
    // The profile's transforms are built once for equal bytes (the platform keeps them).
    if (auto cs = kx::ColorSpace::iccBased(static_cast<int>(n), range.data(), *profile, alternate)) return cs;
    // The profile alone, and then the alternate, stand in only with as many components as the
    // samples.
    if (auto cs = kx::ColorSpace::withICCData(*profile); cs && cs->componentCount() == n) return cs;
    // The last resort is the alternate; without a matching count the image has no colour space.
    if (alternate && alternate->componentCount() == n) return alternate;
    return nullptr;
}

}  // namespace kx
