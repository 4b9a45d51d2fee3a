#!/usr/bin/env bash
# Tiling patterns: a contour plot of 6,000 curves whose odd levels are hatched with a tiling pattern
# (gen-contour-page.py), converted to DOCX, PPTX and page images at 144 and 600 dpi by the engine
# (KXDenseConvert, bench/dense, which sets the resolution of the pictures and page images), beside
# `mutool draw -r` on the same file; then the same page in colour only, so that what the hatching
# costs shows. Mean wall-clock time of hyperfine runs, and the CPU time in user mode.
#
# usage: bench/patterns/run-pattern-bench.sh [build folder] [runs]   (defaults: build, 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
runs="${2:-3}"
program="$(realpath "$build/bin/KXDenseConvert")"
[ -x "$program" ] || { echo "build $program first (bash scripts/build)"; exit 1; }
. bench/corpus.sh
kx_require_tools hyperfine mutool python3 jq

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 bench/patterns/gen-contour-page.py "$work/contour.pdf"
python3 bench/patterns/gen-contour-page.py "$work/solid.pdf" 6000 --solid

printf '| page | dpi | DOCX (s) | PPTX (s) | page image (s) | mutool draw (s) |\n|---|---|---|---|---|---|\n' > "$work/table"
for page in contour solid; do
  for dpi in 144 600; do
    pdf="$work/$page.pdf"
    # A conversion that says it drew pictures at a lower resolution ends with status 3: not a failure here.
    hyperfine --warmup 1 --runs "$runs" --style basic -i --export-json "$work/$page-$dpi.json" \
      -n docx "'$program' '$pdf' docx '$work/out.docx' $dpi" \
      -n pptx "'$program' '$pdf' pptx '$work/out.pptx' $dpi" \
      -n png "rm -rf '$work/pages'; '$program' '$pdf' png '$work/pages' $dpi" \
      -n mutool "mutool draw -q -r $dpi -o '$work/mutool.png' '$pdf'"
    row="| $page | $dpi"
    for name in docx pptx png mutool; do
      row="$row | $(jq -r --arg n "$name" '.results[] | select(.command == $n) | "\(.mean * 1000 | round / 1000) (\(.user * 1000 | round / 1000))"' "$work/$page-$dpi.json")"
    done
    echo "$row |" >> "$work/table"
  done
done
echo
echo "mean wall-clock seconds (user CPU seconds in brackets), $runs runs each:"
cat "$work/table"
