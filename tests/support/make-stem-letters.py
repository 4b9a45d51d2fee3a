#!/usr/bin/env python3
"""Writes a small font for the tests whose capitals H, I, N, K and letter l are drawn of straight
stems, as a text face draws them, so that the weight, slope and serifs a reader sees in its letters
can be measured: a 1000-unit em, capitals 700 units high, the l 720, a square o 480. Its names say
nothing of its weight or slope ("Untitled"), and a TrueType program's OS/2 table gives no weight class.

Options:
  --cff          a bare CFF program (with no Weight in its font information) instead of TrueType
  --stem N       the stems' width (default 90: a regular face's; 150 is a bold one's)
  --serifs       slab serifs at the stems' feet and tops; the l's top serif reaches to the left
                 only, as a roman l's does
  --slant T      the letters lean right by T units across per unit up (0.21 for 12 degrees)
  --no-os2       a TrueType program without an OS/2 table (its header's style bits alone say
                 whether it is bold)
  --mac-bold     the header's style bits (and the OS/2 selection bits) mark the face bold
  --small-capitals  the l drawn as a small capital, no taller than the o
  --misleading   as a subset whose character map and glyph names were left from the whole font:
                 the glyphs named (and mapped as) H, I and l lean back as a backslash does, and
                 the letters themselves are glyphs 7, 8 and 9 (named uniE000 to uniE002)

Usage: make-stem-letters.py OUTPUT [--cff] [--stem N] [--serifs] [--slant T] [--no-os2] [--mac-bold]
       [--small-capitals] [--misleading]
"""

import sys

try:
    from fontTools.fontBuilder import FontBuilder
except ImportError:  # a Python of its own (pyenv, venv) does not see Debian's packages
    sys.path.append("/usr/lib/python3/dist-packages")
    from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen

CAP, ASC, SERIF_H = 700, 720, 30


def option(name, default=None):
    if name in sys.argv:
        return sys.argv[sys.argv.index(name) + 1]
    return default


def letters(stem, serifs, slant):
    """Each glyph's polygons (lists of points, counter-clockwise in y-up space) and its advance."""

    def box(x0, y0, x1, y1):
        return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]

    def stem_at(x, top, left_top=True, right_top=True):
        shapes = [box(x, 0, x + stem, top)]
        if serifs:
            reach = stem * 0.8
            shapes.append(box(x - reach, 0, x + stem + reach, SERIF_H))
            shapes.append(box(x - (reach if left_top else 0), top - SERIF_H, x + stem + (reach if right_top else 0), top))
        return shapes

    glyphs = {
        "H": (stem_at(80, CAP) + stem_at(520 - stem, CAP) + [box(80, 330, 520, 330 + stem * 0.6)], 600),
        "I": (stem_at(120, CAP), 320),
        "l": (stem_at(120, 490 if "--small-capitals" in sys.argv else ASC, right_top=False), 320),
        "o": ([box(60, 0, 460, 480)], 520),
        "N": (stem_at(80, CAP) + stem_at(520 - stem, CAP) +
              [[(80, CAP), (80 + stem, CAP), (520, 0), (520 - stem, 0)]], 600),
        "K": (stem_at(80, CAP) + [[(80 + stem, 300), (500, CAP), (500 + stem, CAP), (80 + stem, 300 + stem)],
                                  [(80 + stem, 380), (500 - stem, 0), (500, 0), (80 + stem * 2, 380)]], 580),
        "space": ([], 250),
    }
    if "--misleading" in sys.argv:
        for i, name in enumerate("HIl"):
            glyphs["uniE00%d" % i] = glyphs[name]
            glyphs[name] = ([[(100, CAP), (100 + stem, CAP), (100 + stem + 300, 0), (400, 0)]], 600)
    leaned = {}
    for name, (polys, advance) in glyphs.items():
        leaned[name] = ([[(round(x + slant * y), y) for x, y in p] for p in polys], advance)
    return leaned


def draw(pen, polys):
    for p in polys:
        pen.moveTo(p[0])
        for pt in p[1:]:
            pen.lineTo(pt)
        pen.closePath()


def main():
    path = sys.argv[1]
    cff = "--cff" in sys.argv
    stem = int(option("--stem", "90"))
    slant = float(option("--slant", "0"))
    bold = "--mac-bold" in sys.argv
    glyphs = letters(stem, "--serifs" in sys.argv, slant)
    order = [".notdef"] + list(glyphs)
    cmap = {ord(n) if len(n) == 1 else 0x20: n for n in glyphs if not n.startswith("uni")}

    fb = FontBuilder(1000, isTTF=not cff)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    advances = {".notdef": (500, 0)}
    if cff:
        charstrings = {}
        for name in order:
            pen = T2CharStringPen(glyphs.get(name, (None, 500))[1], None)
            if name in glyphs:
                draw(pen, glyphs[name][0])
            charstrings[name] = pen.getCharString()
        fb.setupCFF("Untitled", {"FullName": "Untitled", "FamilyName": "Untitled"}, charstrings, {})
    else:
        ttglyphs = {}
        for name in order:
            pen = TTGlyphPen(None)
            if name in glyphs:
                draw(pen, [list(reversed(p)) for p in glyphs[name][0]])
            ttglyphs[name] = pen.glyph()
        fb.setupGlyf(ttglyphs)
    for name, (polys, advance) in glyphs.items():
        xs = [x for p in polys for x, _ in p]
        advances[name] = (advance, min(xs) if xs else 0)
    fb.setupHorizontalMetrics(advances)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Untitled", "styleName": "Untitled", "psName": "Untitled"})
    fb.setupOS2(usWeightClass=0, fsSelection=0x20 if bold else 0x40, sCapHeight=CAP)
    fb.setupPost()
    fb.font["head"].macStyle = 1 if bold else 0
    if "--no-os2" in sys.argv and not cff:
        del fb.font["OS/2"]
    if cff:
        import io

        out = io.BytesIO()
        fb.font["CFF "].cff.compile(out, fb.font)
        with open(path, "wb") as f:
            f.write(out.getvalue())
    else:
        fb.save(path)


main()
