#!/usr/bin/env python3
"""Writes a small symbolic TrueType font for the tests: its only character map is the Windows
symbol map (3,0), with glyphs at U+F020 (space, 250 units), U+F06C (a filled circle, 800 units)
and U+F06E (a square, 750 units) of a 1000-unit em.

With --mac-letters, a subset as some writers embed one instead: its only character map is the
Macintosh one (1,0), giving the codes of the letters of "MetroRock's", of the space (their ASCII
values), of the bullet (0xA5) and of the right single quote (0xD5, their Mac OS Roman codes)
glyphs named after them, each 500 units wide. With --no-glyph-names instead, as other writers
embed a subset: its glyphs have no names (a post table of format 3), and the map numbers the
letters of "MetroRock" from 33 on in the order they come ("!" for M, '"' for e, "#" for t, ...).

With --unnamed instead, as a word processor embeds a subset of a text face: the same symbol map,
at U+F020, U+F06C and U+F095 (a blank, a box and a small bullet, 600 units each), and no glyph
names (a post table of format 3).

With --leaning-codes instead, a subset whose glyphs are numbered as it uses them: its only map is the
Macintosh one (1,0), codes 33 to 90 each giving a glyph without a name, all of them upright boxes but
the glyphs at the codes of "H" and "I" (72 and 73), which lean like a slash.

With --sans or --serif, the OS/2 table classes the face so (its PANOSE serif style and IBM family
class: a normal sans serif, or an oldstyle serif).

Usage: make-symbolic-truetype.py OUTPUT.ttf [--mac-letters | --no-glyph-names | --unnamed | --leaning-codes]
                                 [--sans | --serif]
"""

import sys

try:
    from fontTools.fontBuilder import FontBuilder
except ImportError:  # a Python of its own (pyenv, venv) does not see Debian's packages
    sys.path.append("/usr/lib/python3/dist-packages")
    from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def mac_letters(path, glyph_names):
    from fontTools.ttLib.tables._c_m_a_p import cmap_format_0

    if glyph_names:
        codes = {ord(c): c for c in "MetroRcks"}
        codes.update({0x20: "space", 0xA5: "bullet", 0xD5: "quoteright"})
    else:
        codes = {33 + i: c for i, c in enumerate("MetroRck")}
    order = [".notdef"] + sorted(codes.values())
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({})
    empty = TTGlyphPen(None).glyph()
    builder.setupGlyf({name: empty if name == "space" else box(50, 0, 450, 700) for name in order})
    builder.setupHorizontalMetrics({name: (500, 50) for name in order})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "Test Letters", "styleName": "Regular", "psName": "TestLetters"})
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    builder.setupPost(keepGlyphNames=glyph_names)
    table = cmap_format_0(0)
    table.platformID, table.platEncID, table.language = 1, 0, 0
    table.cmap = dict(codes)
    builder.font["cmap"].tables = [table]
    builder.save(path)


def leaning_codes(path):
    from fontTools.ttLib.tables._c_m_a_p import cmap_format_0

    codes = {code: "glyph%05d" % (code - 32) for code in range(33, 91)}
    order = [".notdef"] + sorted(codes.values())
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({})

    def leaning():
        pen = TTGlyphPen(None)
        pen.moveTo((50, 0))
        pen.lineTo((400, 700))
        pen.lineTo((500, 700))
        pen.lineTo((150, 0))
        pen.closePath()
        return pen.glyph()

    leaners = {codes[72], codes[73]}
    builder.setupGlyf({name: leaning() if name in leaners else box(50, 0, 450, 700) for name in order})
    builder.setupHorizontalMetrics({name: (500, 50) for name in order})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "Test Codes", "styleName": "Regular", "psName": "TestCodes"})
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    builder.setupPost(keepGlyphNames=False)
    table = cmap_format_0(0)
    table.platformID, table.platEncID, table.language = 1, 0, 0
    table.cmap = dict(codes)
    builder.font["cmap"].tables = [table]
    builder.save(path)


def main():
    if "--leaning-codes" in sys.argv[2:]:
        leaning_codes(sys.argv[1])
        return
    if "--mac-letters" in sys.argv[2:] or "--no-glyph-names" in sys.argv[2:]:
        mac_letters(sys.argv[1], "--no-glyph-names" not in sys.argv[2:])
        return
    builder = FontBuilder(1000, isTTF=True)
    empty = TTGlyphPen(None).glyph()
    unnamed = "--unnamed" in sys.argv[2:]
    if unnamed:
        order = [".notdef", "uniF020", "uniF06C", "uniF095"]
        builder.setupGlyphOrder(order)
        builder.setupCharacterMap({0xF020: "uniF020", 0xF06C: "uniF06C", 0xF095: "uniF095"})
        builder.setupGlyf({".notdef": box(50, 0, 450, 700), "uniF020": empty, "uniF06C": box(100, 0, 500, 400),
                           "uniF095": box(200, 200, 400, 400)})
        builder.setupHorizontalMetrics({name: (600, 50) for name in order})
    else:
        order = [".notdef", "space", "circle", "square"]
        builder.setupGlyphOrder(order)
        builder.setupCharacterMap({0xF020: "space", 0xF06C: "circle", 0xF06E: "square"})
        builder.setupGlyf({".notdef": box(50, 0, 450, 700), "space": empty, "circle": box(100, 0, 700, 600),
                           "square": box(100, 0, 650, 550)})
        builder.setupHorizontalMetrics({".notdef": (500, 50), "space": (250, 0), "circle": (800, 100),
                                        "square": (750, 100)})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "Test Symbols", "styleName": "Regular", "psName": "TestSymbols"})
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    if "--sans" in sys.argv[2:] or "--serif" in sys.argv[2:]:
        from fontTools.ttLib.tables.O_S_2f_2 import Panose

        sans = "--sans" in sys.argv[2:]
        panose = Panose()
        for field, value in zip(("bFamilyType", "bSerifStyle", "bWeight", "bProportion", "bContrast",
                                 "bStrokeVariation", "bArmStyle", "bLetterForm", "bMidline", "bXHeight"),
                                (2, 11 if sans else 2, 6, 4, 2, 2, 2, 2, 2, 4)):
            setattr(panose, field, value)
        builder.font["OS/2"].panose = panose
        builder.font["OS/2"].sFamilyClass = (8 << 8) | 1 if sans else (1 << 8) | 1
    builder.setupPost(keepGlyphNames=not unnamed)
    cmap = builder.font["cmap"]
    # A symbol font: the Windows symbol encoding only.
    cmap.tables = [t for t in cmap.tables if t.platformID == 3]
    for table in cmap.tables:
        table.platEncID = 0
    builder.save(sys.argv[1])


if __name__ == "__main__":
    main()
