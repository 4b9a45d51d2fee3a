#!/usr/bin/env bash
# Page images of large sheets at the resolutions the application offers, of a page of 200,000 form
# markers and of pages of millions of unbalanced q: the engine (KXDenseConvert, built from
# bench/dense, at any resolution) against `mutool draw -r DPI` on the same files, one run each, wall
# time and peak memory by /usr/bin/time; given the folder of an earlier build, its engine too, on
# the same files in the same run. A run that fails prints its status and what it said.
#
# usage: bench/page-images/run-large-page-bench.sh [build folder] [format] [earlier build folder]
#        (defaults: build, png, none)
#        KX_LARGE_PAGE_RUNS="a0 430,a3 1200" bench/page-images/run-large-page-bench.sh build jpg
#        (the pages and resolutions to run, comma-separated; by default all of them)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
format="${2:-png}"
earlier="${3:-}"
program="$build/bin/KXDenseConvert"
[ -x "$program" ] || { echo "build $program first (cmake --build $build --target KXDenseConvert)"; exit 1; }
earlierProgram=""
if [ -n "$earlier" ]; then
  earlierProgram="$earlier/bin/KXDenseConvert"
  [ -x "$earlierProgram" ] || { echo "$earlierProgram is missing"; exit 1; }
fi
runs="${KX_LARGE_PAGE_RUNS:-a0 430,a0 600,a0 1200,a1 600,a3 1200,tabloid 1200,markers-200k 1200,q-3m 144,q-10m 144}"
for tool in mutool python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian package time)"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The fixtures: sheets (a blue field, a line, a line of text, 300 red squares), a letter page of
# 200,000 markers each drawn as q 1 0 0 1 x y cm /M Do Q, and pages of 3 and 10 million q never
# closed (the content deflated twice: under a kilobyte).
python3 - "$work" <<'PY'
import sys, zlib
work = sys.argv[1]

def write_pdf(path, page_size, content, resources=b"<< /Font << /F1 4 0 R >> >>", extra=(), filters=1):
    data = content
    names = b""
    for _ in range(filters):
        data = zlib.compress(data, 9)
    names = b" /Filter /FlateDecode" if filters == 1 else b" /Filter [/FlateDecode /FlateDecode]"
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 5 0 R /Resources %s >>"
               % (page_size[0], page_size[1], resources),
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
               b"<< /Length %d%s >>\nstream\n" % (len(data), names) + data + b"\nendstream"] + list(extra)
    out, offsets = b"%PDF-1.7\n", []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    open(path, "wb").write(out)

def sheet(w, h):
    c = b"0.2 0.4 0.8 rg 50 50 %d %d re f 0 0 0 RG 4 w 100 100 m %d %d l S " % (w - 100, h // 3, w - 100, h - 100)
    c += b"BT /F1 96 Tf 200 %d Td (A large sheet) Tj ET 1 0 0 rg " % (h - 300)
    return c + b" ".join(b"%d %d 30 30 re f" % (100 + i * 60 % (w - 200), 100 + i * 37 % (h - 200)) for i in range(300))

for name, size in {"a0": (2384, 3370), "a1": (1684, 2384), "a3": (842, 1191), "tabloid": (792, 1224)}.items():
    write_pdf(f"{work}/{name}.pdf", size, sheet(*size))

marker = b"<< /Type /XObject /Subtype /Form /BBox [0 0 2 2] /Length 32 >>\nstream\n0 0 1 rg 0 0 m 1.2 0 l 0.6 1 l f\nendstream"
marks = b"\n".join(b"q 1 0 0 1 %.2f %.2f cm /M Do Q" % (20 + (i % 400) * 1.43, 20 + (i // 400) * 1.504)
                   for i in range(200000))
write_pdf(f"{work}/markers-200k.pdf", (612, 792), marks, b"<< /XObject << /M 6 0 R >> >>", [marker])
for millions in (3, 10):
    write_pdf(f"{work}/q-{millions}m.pdf", (612, 792), b"q " * (millions * 1000000) + b"0 0 1 rg 100 100 200 200 re f",
              filters=2)
PY

measure() {  # label, command...
  local label="$1"; shift
  local log="$work/log"
  if /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$log" 2>&1; then status=0; else status=$?; fi
  # A failed command's figures follow a line that says so.
  read -r seconds kilobytes < <(tail -n 1 "$work/time") || true
  printf "| %s | %s s | %d MB | %s |\n" "$label" "$seconds" $((kilobytes / 1024)) \
    "$([ "$status" = 0 ] && echo ok || echo "status $status: $(grep -v '^Command exited' "$log" | tail -1)")"
  rm -rf "$work/out" "$work/mutool.$mutoolFormat"
}

# mutool writes no JPEG, TIFF, GIF, BMP, TGA or JPEG 2000: beside those it writes PNG.
case "$format" in png | pnm | pam) mutoolFormat="$format" ;; *) mutoolFormat=png ;; esac

echo "| run | wall | peak | result |"
echo "|---|---|---|---|"
IFS=, read -r -a runList <<<"$runs"
for run in "${runList[@]}"; do
  set -- $run
  measure "KXDocuvane $1 at $2 dpi" "$program" "$work/$1.pdf" "$format" "$work/out" "$2"
  if [ -n "$earlierProgram" ]; then
    measure "earlier KXDocuvane $1 at $2 dpi" "$earlierProgram" "$work/$1.pdf" "$format" "$work/out" "$2"
  fi
  measure "mutool draw $1 at $2 dpi ($mutoolFormat)" mutool draw -q -r "$2" -o "$work/mutool.$mutoolFormat" "$work/$1.pdf"
done
