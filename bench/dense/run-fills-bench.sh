#!/bin/bash
# run-fills-bench.sh <pdf-dir> <runs> <binary> [<binary>...]: the time and peak memory of the pages of
# five million fills (fills-5m, fills-same-5m, fills-page-5m from gen-dense-pages.py) as DOCX and PPTX,
# each binary in turn on the same page, <runs> runs each (/usr/bin/time). One line a conversion: page,
# format, binary, exit status of the last run, and the median, least and most wall seconds, CPU
# seconds (user + system) and peak memory of the runs.
PDFS=$1; RUNS=$2; shift 2
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
# min median max of the numbers on standard input, one a line.
spread() { sort -g | awk '{ v[NR] = $1 } END { printf "%s %s %s", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
for page in fills-5m fills-same-5m fills-page-5m; do
    for fmt in docx pptx; do
        for bin in "$@"; do
            : > "$OUT/runs"
            for _ in $(seq "$RUNS"); do
                rm -f "$OUT/out.$fmt"
                /usr/bin/time -f '%e %U %S %M' -o "$OUT/time" "$bin" -i "$PDFS/$page.pdf" -o "$OUT/out.$fmt" -f "$fmt" > /dev/null 2>&1
                status=$?
                tail -1 "$OUT/time" >> "$OUT/runs"
            done
            rm -f "$OUT/out.$fmt"
            wall=$(awk '{ print $1 }' "$OUT/runs" | spread)
            cpu=$(awk '{ print $2 + $3 }' "$OUT/runs" | spread)
            peak=$(awk '{ printf "%.0f\n", $4 / 1024 }' "$OUT/runs" | spread)
            printf '%s\t%s\t%s\t%s\twall %s s; cpu %s s; peak %s MiB\n' "$page" "$fmt" "$bin" "$status" "$wall" "$cpu" "$peak"
        done
    done
done
