#!/usr/bin/env python3
"""Writes small font programs for the tests of glyphs whose text a PDF does not give.

--cff: a bare compact font program (CFF, as a PDF embeds it in a /FontFile3 of /Subtype /Type1C)
whose glyphs are named only by their numbers, g1 to g4, as a subset of a TrueType font converted to
a compact one names them: g1 a bar 600 units wide and 700 high, g2 a triangle, g3 a square, g4 a
hollow square (a form's check box: g3 with a counter 40 units in), on a 1000-unit em. Its own
encoding gives them no code; a PDF gives them codes by /Differences.

--truetype: a TrueType program with a Unicode map (3,1): "plusminus" at U+00B1 and "Oslash" at
U+00D8 (glyphs 66 and 67, each a box 600 units wide), and "orphan" (glyph 68), which no character
maps to; glyphs 1 to 65 ("blank1" ...) draw nothing. Shown by glyph number, the three are the CIDs
of "B", "C" and "D".

--bare-truetype: a TrueType program with no character map and no post table, as a subset of a face
that numbers its glyphs in the standard Macintosh order is embedded: 120 glyphs, of which 36 ("A"),
68 ("a"), 70 ("c"), 80 ("m"), 81 ("n") and 112 ("eacute") are boxes 600 units wide; the others draw
nothing. Only the order tells what they are.

--named-truetype: a TrueType program with no character map whose post table names its glyphs:
glyph 1 "eacute", glyph 2 "f_i" and glyph 3 "g7" (a name that only numbers the glyph), each a box.

--rule-truetype: a typewriter face's subset as a form writer embeds it (no character map, no post
table), every glyph 720 units wide: glyph 1 draws nothing, 2 is a box, 3 one bar across the whole
advance and beyond it (-83 to 803, 91 units high, a rule's piece), 4 two such bars (a double rule's
piece), 5 a flat bar that keeps its side bearings (100 to 620, as a tilde or a dash stands), 6
three dots on the baseline (60 units each, at 100, 340 and 620: a leader's piece), 7 two dots as
high as a diaeresis.

--composed-truetype: a subset as bare as --bare-truetype (no character map, no post table) whose
glyphs past the ASCII ones are told by nothing but what they are drawn of. In the standard order's
places: 40 "E", 67 "grave", 68 "a", 72 "e", 73 "f", 76 "i" (a stem and its dot), 79 "l". Past them,
marks that nothing names: 300 a stroke rising to the right (an acute), 301 a peak (a circumflex),
302 two dots side by side (a diaeresis), 303 a triangle as large as a letter. Composite glyphs of a
letter and a mark: 310 "e" and 300, 311 "E" and 300 raised over it, 312 "a" and the named grave 67,
313 "e" and 301, 314 "e" and 302, 315 "e" and the triangle 303, which is no mark. Ligatures drawn as
their letters side by side: 320 "ff", 321 "ffi", 322 "fl"; 323 a triangle as wide as they are; 324 an
"fi" whose f's hook runs on over the i, which has lost its dot.

Usage: make-numbered-glyph-fonts.py OUTPUT (--cff | --truetype | --bare-truetype | --named-truetype |
                                           --rule-truetype | --composed-truetype)
"""

import sys

try:
    from fontTools.fontBuilder import FontBuilder
except ImportError:  # a Python of its own (pyenv, venv) does not see Debian's packages
    sys.path.append("/usr/lib/python3/dist-packages")
    from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen


def draw(pen, points):
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()


SHAPES = {
    "g1": [(50, 0), (50, 700), (550, 700), (550, 0)],
    "g2": [(50, 0), (300, 700), (550, 0)],
    "g3": [(100, 100), (100, 600), (500, 600), (500, 100)],
}


# The counter of the hollow square g4, drawn the other way round from its outer square.
HOLLOW_SQUARE_COUNTER = [(140, 140), (460, 140), (460, 560), (140, 560)]


def cff(path):
    names = [".notdef", "g1", "g2", "g3", "g4"]
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({})
    strings = {}
    for name in names:
        pen = T2CharStringPen(600, None)
        if name in SHAPES:
            draw(pen, SHAPES[name])
        if name == "g4":
            draw(pen, SHAPES["g3"])
            draw(pen, HOLLOW_SQUARE_COUNTER)
        strings[name] = pen.getCharString()
    fb.setupCFF("NumberedGlyphs", {"FullName": "NumberedGlyphs"}, strings, {})
    fb.setupHorizontalMetrics({name: (600, 0) for name in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupOS2()
    fb.setupNameTable({"familyName": "NumberedGlyphs", "styleName": "Regular"})
    fb.setupPost()
    # The bare compact program, as a PDF embeds it.
    import io
    data = io.BytesIO()
    fb.font["CFF "].cff.compile(data, fb.font)
    with open(path, "wb") as out:
        out.write(data.getvalue())


def truetype(path):
    names = [".notdef"] + ["blank%d" % n for n in range(1, 66)] + ["plusminus", "Oslash", "orphan"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x00B1: "plusminus", 0x00D8: "Oslash"})
    glyphs = {}
    for name in names:
        pen = TTGlyphPen(None)
        if name in ("plusminus", "Oslash", "orphan"):
            draw(pen, [(50, 0), (50, 700), (550, 700), (550, 0)])
        glyphs[name] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (600, 0) for name in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupOS2()
    fb.setupNameTable({"familyName": "Drawing", "styleName": "Regular"})
    fb.setupPost()
    fb.save(path)


def unmapped_truetype(path, names, boxed, keep_names):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    glyphs = {}
    for name in names:
        pen = TTGlyphPen(None)
        if name in boxed:
            draw(pen, [(50, 0), (50, 700), (550, 700), (550, 0)])
        glyphs[name] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (600, 0) for name in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupCharacterMap({})
    fb.setupOS2()
    del fb.font["cmap"]
    fb.setupNameTable({"familyName": "Unmapped", "styleName": "Regular"})
    if keep_names:
        fb.setupPost(keepGlyphNames=True)
    fb.save(path)


def bare_truetype(path):
    boxed = {36: "A", 68: "a", 70: "c", 80: "m", 81: "n", 112: "eacute"}
    names = [".notdef"] + [boxed.get(n, "glyph%d" % n) for n in range(1, 120)]
    unmapped_truetype(path, names, set(boxed.values()), False)


def named_truetype(path):
    names = [".notdef", "eacute", "f_i", "g7"]
    unmapped_truetype(path, names, set(names[1:]), True)


def rule_truetype(path):
    names = [".notdef", "blank", "box", "rule", "double", "bar", "leader", "dieresis"]
    shapes = {"box": [[(100, 0), (100, 700), (620, 700), (620, 0)]],
              "rule": [[(-83, 222), (-83, 313), (803, 313), (803, 222)]],
              "double": [[(-83, 126), (-83, 216), (803, 216), (803, 126)],
                         [(-83, 316), (-83, 406), (803, 406), (803, 316)]],
              "bar": [[(100, 250), (100, 330), (620, 330), (620, 250)]],
              "leader": [[(x, 0), (x, 60), (x + 60, 60), (x + 60, 0)] for x in (100, 340, 620)],
              "dieresis": [[(x, 560), (x, 640), (x + 80, 640), (x + 80, 560)] for x in (200, 440)]}
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    glyphs = {}
    for name in names:
        pen = TTGlyphPen(None)
        for contour in shapes.get(name, []):
            draw(pen, contour)
        glyphs[name] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (720, 0) for name in names})
    fb.setupHorizontalHeader(ascent=1050, descent=-196)
    fb.setupCharacterMap({})
    fb.setupOS2()
    del fb.font["cmap"]
    fb.setupNameTable({"familyName": "Typewriter", "styleName": "Regular"})
    fb.save(path)


def composed_truetype(path):
    f = [[(100, 0), (100, 620), (160, 700), (300, 700), (300, 640), (180, 640), (180, 0)],
         [(40, 420), (40, 480), (280, 480), (280, 420)]]
    i = [[(60, 0), (60, 500), (140, 500), (140, 0)], [(60, 600), (60, 680), (140, 680), (140, 600)]]
    l = [[(60, 0), (60, 760), (140, 760), (140, 0)]]

    def moved(contours, dx):
        return [[(x + dx, y) for x, y in c] for c in contours]

    triangle = [[(50, 0), (300, 700), (550, 0)]]
    shapes = {"E": [[(50, 0), (50, 700), (450, 700), (450, 0)]],
              "a": [[(50, 0), (50, 500), (450, 500), (450, 0)]],
              "e": [[(50, 0), (50, 460), (250, 500), (450, 460), (450, 0)]],
              "f": f, "i": i, "l": l,
              "grave": [[(100, 720), (160, 740), (320, 580), (260, 560)]],
              "acutemark": [[(100, 560), (160, 540), (320, 720), (260, 740)]],
              "circumflexmark": [[(60, 560), (200, 740), (340, 560), (280, 560), (200, 660), (120, 560)]],
              "dieresismark": [[(100, 580), (100, 660), (180, 660), (180, 580)],
                               [(300, 580), (300, 660), (380, 660), (380, 580)]],
              "triangle": triangle,
              "ff": f + moved(f, 300), "ffi": f + moved(f, 300) + moved(i, 600), "fl": f + moved(l, 300),
              "wide": [[(50, 0), (300, 700), (550, 0)]],
              # An "fi" as a typeface joins it: the f's hook runs on over the i, whose dot is gone,
              # and its bar runs on to the stem.
              "fi": [[(100, 0), (100, 620), (160, 700), (440, 700), (440, 560), (360, 560), (360, 640), (180, 640),
                      (180, 0)], [(40, 420), (40, 480), (380, 480), (380, 420)],
                     [(360, 0), (360, 500), (440, 500), (440, 0)]]}
    advances = {"f": 300, "i": 200, "l": 200, "ff": 600, "ffi": 800, "fl": 500, "fi": 500, "grave": 400}
    composites = {"eacute": [("e", 0), ("acutemark", 0)], "Eacute": [("E", 0), ("acutemark", 200)],
                  "agrave": [("a", 0), ("grave", 0)], "ecircumflex": [("e", 0), ("circumflexmark", 0)],
                  "edieresis": [("e", 0), ("dieresismark", 0)], "etriangle": [("e", 0), ("triangle", 0)]}
    places = {40: "E", 67: "grave", 68: "a", 72: "e", 73: "f", 76: "i", 79: "l", 300: "acutemark",
              301: "circumflexmark", 302: "dieresismark", 303: "triangle", 310: "eacute", 311: "Eacute",
              312: "agrave", 313: "ecircumflex", 314: "edieresis", 315: "etriangle", 320: "ff", 321: "ffi",
              322: "fl", 323: "wide", 324: "fi"}
    names = [".notdef"] + [places.get(n, "glyph%d" % n) for n in range(1, 330)]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    glyphs = {}
    for name in names:
        pen = TTGlyphPen(dict.fromkeys(names))
        if name in composites:
            for part, dy in composites[name]:
                pen.addComponent(part, (1, 0, 0, 1, 0, dy))
        for contour in shapes.get(name, []):
            draw(pen, contour)
        glyphs[name] = pen.glyph()
    fb.setupGlyf(glyphs)
    # Each glyph's side bearing is where its outline starts, so that it is drawn where it was drawn.
    glyf = fb.font["glyf"]
    bearings = {}
    for name in names:
        glyf[name].recalcBounds(glyf)
        bearings[name] = getattr(glyf[name], "xMin", 0)
    fb.setupHorizontalMetrics({name: (advances.get(name, 500), bearings[name]) for name in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupCharacterMap({})
    fb.setupOS2()
    del fb.font["cmap"]
    fb.setupNameTable({"familyName": "Composed", "styleName": "Regular"})
    fb.save(path)


def main():
    modes = {"--cff": cff, "--truetype": truetype, "--bare-truetype": bare_truetype, "--named-truetype": named_truetype,
             "--rule-truetype": rule_truetype, "--composed-truetype": composed_truetype}
    if len(sys.argv) != 3 or sys.argv[2] not in modes:
        sys.exit(__doc__)
    modes[sys.argv[2]](sys.argv[1])


if __name__ == "__main__":
    main()
