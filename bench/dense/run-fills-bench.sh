#!/bin/bash
# run-fills-bench.sh <pdf-dir> <runs> <binary> [<binary>...]: the time and peak memory of the pages of
# five million fills (fills-5m, fills-same-5m from gen-dense-pages.py) as DOCX and PPTX, each binary
# in turn on the same page, <runs> runs each (farm-bench when the machine has it: median wall and CPU
# seconds of the runs; else /usr/bin/time, one line a run). One line a conversion:
# page, format, binary, exit status of the last run, and the figures.
PDFS=$1; RUNS=$2; shift 2
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
for page in fills-5m fills-same-5m; do
    for fmt in docx pptx; do
        for bin in "$@"; do
            if command -v farm-bench > /dev/null; then
                figures=$(farm-bench -n "$RUNS" --warmup 0 --timeout 1800 -- \
                    "$bin" -i "$PDFS/$page.pdf" -o "$OUT/out.$fmt" -f "$fmt" 2>&1 | awk '$1 == "A" && ($2 == "wall" || $2 == "cpu" || $2 == "peak") { printf "%s %s %s; ", $2, $5, $3 }')
                "$bin" -i "$PDFS/$page.pdf" -o "$OUT/out.$fmt" -f "$fmt" > /dev/null 2>&1
                status=$?
            else
                figures=""
                for _ in $(seq "$RUNS"); do
                    rm -f "$OUT/out.$fmt"
                    /usr/bin/time -f '%e s %M KB' -o "$OUT/time" "$bin" -i "$PDFS/$page.pdf" -o "$OUT/out.$fmt" -f "$fmt" > /dev/null 2>&1
                    status=$?
                    figures="$figures $(tail -1 "$OUT/time");"
                done
            fi
            rm -f "$OUT/out.$fmt"
            printf '%s\t%s\t%s\t%s\t%s\n' "$page" "$fmt" "$bin" "$status" "$figures"
        done
    done
done
