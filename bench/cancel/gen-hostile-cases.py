#!/usr/bin/env python3
"""Writes the crafted files the cancel bench sends a signal into, in the folder given:

  parts1100.pdf   one page of 1,100 content parts, each 8 MiB of blanks behind Flate (9 MB, 8.8 GB decoded)
  pages100k.pdf   a 600 KB file whose page tree lists one page 100,000 times
"""
import os
import sys
import zlib


def build(objects, root):
    out = b"%PDF-1.7\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, root, xref)
    return out


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def many_deflated_parts(count=1100, size=8 * 1024 * 1024):
    blanks = zlib.compress(b" " * size, 9)
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", None]
    parts = []
    for _ in range(count):
        objects.append(stream(b"/Filter /FlateDecode", blanks))
        parts.append(len(objects))
    objects[2] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents ["
                  + b" ".join(b"%d 0 R" % p for p in parts) + b"] >>")
    return build(objects, 1)


def one_page_listed(times=100000):
    content = b"BT /F1 12 Tf 72 700 Td (One page listed many times) Tj ET"
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [" + b" ".join([b"3 0 R"] * times) + b"] /Count %d >>" % times,
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
               b"/Resources << /Font << /F1 5 0 R >> >> >>",
               stream(b"", content),
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    return build(objects, 1)


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "parts1100.pdf"), "wb") as f:
        f.write(many_deflated_parts())
    with open(os.path.join(folder, "pages100k.pdf"), "wb") as f:
        f.write(one_page_listed())
