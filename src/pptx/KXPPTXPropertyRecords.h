#pragma once
// The value records of a slide's text: text-body properties of a shape, paragraph properties and
// run properties, copied by value wherever they are kept, and the comparison that decides whether
// new text continues the last run. Their defaults come from KXPPTXUtilities.

#include <cstdint>
#include <optional>
#include <string>

struct KXPPTX_TxBodyPr {
    std::string warp;  // the wrap mode, written as "wrap"
    std::int32_t lIns = 0, tIns = 0, rIns = 0;
    char rtlCol = 0;
    std::string anchor;
};

struct KXPPTX_PPr_TabList {
    double pos = 0;  // points
    std::string algn;
};

struct KXPPTX_PPr_EndParaRPr {
    std::string lang, altLang;
};

struct KXPPTX_PPr {
    double marL = 0;   // left margin, points
    double lnSpc = 0;  // line spacing, points
    KXPPTX_PPr_TabList tabList;
    std::string algn;
    KXPPTX_PPr_EndParaRPr endParaRPr;
};

struct KXPPTX_RunPr_Font {
    std::string typeface, typeface_replace, pitchFamily, charset;
};

struct KXPPTX_RunPr {
    std::string lang, altLang;
    float sz = 0;  // points
    char b = 0, i = 0, dirty = 0, smtClean = 0;
    // Small letters shown as small capitals (a face that draws them so).
    bool smallCaps = false;
    std::optional<std::string> rgbColor;  // hexadecimal RGB, a leading "#" allowed
    // Text the page does not paint (render modes 3 and 7): written without a fill, so that it is
    // not seen and can still be searched, as on the page.
    bool noFill = false;
    // Text seen as the outlines of its letters (only stroked, or an outline face): written as a
    // line in its colour round letters without a fill.
    bool outline = false;
    // The opacity the page paints the text with, from 0 to 1 (a watermark's text drawn at /ca 0.3).
    float alpha = 1;
    // How far the run stands raised (positive) or lowered against its line, in thousandths of a
    // percent of its size; 0 on the line.
    int baseline = 0;
    // The room the reader adds after each of the run's characters, in hundredths of a point (less
    // than 0 sets them closer); 0 sets them at their face's own widths.
    int spc = 0;
    KXPPTX_RunPr_Font latin, cs;
};

// True when the two records agree in language, size, flags, colour (whether the text is filled or
// outlined, and its opacity), character spacing and both fonts (typeface,
// pitch family, character set), bold and italic included. A first record without a colour is
// unequal to any record. The replacement typefaces are not compared.
bool KXPPTXRunPrIsEqual(const KXPPTX_RunPr& a, const KXPPTX_RunPr& b);
