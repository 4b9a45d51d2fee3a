#!/usr/bin/python3
"""Writes a contour plot whose odd levels are hatched with a tiling pattern: hills of nested closed
iso-lines (24 Bezier curves each, perturbed circles), every iso-line filled as a path of its own
from the outermost in, the even levels in colour and the odd ones with a pattern of diagonal lines.
The pattern's cell is 72 units square under a matrix that scales it to 7.2 points, as programs
that write their hatching in their own units do.

usage: gen-contour-page.py OUT.pdf [curves] [--solid]
  curves: closed iso-lines in all, 20 levels a hill (default 6000)
  --solid: every level in colour, no pattern (the same page without its hatching)
"""
import importlib.util, math, os, random, sys

# The page writer of the dense-page benchmark.
_spec = importlib.util.spec_from_file_location(
    "dense", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dense", "gen-dense-pages.py"))
dense = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(dense)
f2 = dense.f

X0, Y0, PW, PH = 50, 80, 512, 632       # the plot
LEVELS = 20


def main():
    out = sys.argv[1]
    curves = int(sys.argv[2]) if len(sys.argv) > 2 and not sys.argv[2].startswith("-") else 6000
    solid = "--solid" in sys.argv
    rnd = random.Random(3)
    content = ["q %d %d %d %d re W n" % (X0, Y0, PW, PH)]
    for _ in range(max(1, curves // LEVELS)):
        cx, cy = X0 + 10 + rnd.random() * (PW - 20), Y0 + 10 + rnd.random() * (PH - 20)
        r0 = 10 + rnd.random() * 40
        phase = [rnd.random() * 2 * math.pi for _ in range(2)]
        for k in range(LEVELS):
            r = r0 * (1 - k / LEVELS)
            if k % 2 and not solid:
                content.append("/Pattern cs /H1 scn")
            else:
                t = k / LEVELS
                content.append("%s %s %s rg" % (f2(0.15 + 0.8 * t), f2(0.2 + 0.5 * math.sin(math.pi * t)), f2(0.55 - 0.5 * t)))
            n = 24
            pts = []
            for i in range(n):
                a = 2 * math.pi * i / n
                rr = r * (1 + 0.15 * math.sin(3 * a + phase[0]) + 0.1 * math.sin(5 * a + phase[1]))
                pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
            path = ["%s %s m" % (f2(pts[0][0]), f2(pts[0][1]))]
            for i in range(n):
                p0, p1, pm, pn = pts[i], pts[(i + 1) % n], pts[i - 1], pts[(i + 2) % n]
                c1 = (p0[0] + (p1[0] - pm[0]) / 6, p0[1] + (p1[1] - pm[1]) / 6)
                c2 = (p1[0] - (pn[0] - p0[0]) / 6, p1[1] - (pn[1] - p0[1]) / 6)
                path.append("%s %s %s %s %s %s c" % tuple(f2(v) for v in (*c1, *c2, *p1)))
            content.append(" ".join(path) + " h f")
    content.append("Q")
    hatch = "0 0 0 RG 4 w\n" + "\n".join("%d 0 m %d 72 l S" % (x, x + 72) for x in range(-72, 72, 24))
    cell = (b"<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 72 72] /XStep 72 /YStep 72 "
            b"/Matrix [0.1 0 0 0.1 0 0] /Resources << >>", hatch.encode())
    dense.pdf(out, "\n".join(content), patterns={"H1": cell})

main()
