#!/bin/sh
# SPDX-License-Identifier: MIT
# Peak memory and time of reelview --contact-sheet beside --png of the same
# capture, run in turn, for captures of 200, 2,000 and 20,000 pictures (the
# four kinds of LONG.CAP, repeated): the sheet keeps its cells in a
# temporary file, so its peak memory, like that of --png, stays the same
# however many pictures there are. The temporary file takes
# 160 x 134 x 3 = 64,320 bytes a picture: the scratch folder should be on a
# disk, not a tmpfs, for the largest count.
# Usage: tools/bench_reelview_sheet.sh [release build folder] [scratch folder] ["200 2000 20000"]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
scratch=${2:-"$build/sheet-memory.$$"}
counts=${3:-"200 2000 20000"}
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)"; exit 1; }
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target reelview make_viewer_bench_files >/dev/null
build=$(cd "$build" && pwd)
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
"$build/bin/make_viewer_bench_files" --long "$scratch"
cd "$scratch"
# LONG.CAP is 500 rounds of the same four records: a tenth of it is 200
# pictures, ten of it one after the other 20,000.
size=$(stat -c %s LONG.CAP)
for count in $counts; do
    rm -f capture.cap
    whole=$((count / 2000))
    while [ "$whole" -gt 0 ]; do cat LONG.CAP >>capture.cap; whole=$((whole - 1)); done
    head -c $((size * (count % 2000) / 2000)) LONG.CAP >>capture.cap
    for run in png sheet; do
        rm -rf out sheet.png
        if [ "$run" = png ]; then
            set -- --png out
        else
            set -- --contact-sheet sheet.png --columns 20
        fi
        /usr/bin/time -f "$count pictures, --jobs 4, $run: peak memory %M KB, %e s" \
            "$build/bin/reelview" --hardware vga --jobs 4 "$@" capture.cap >/dev/null
    done
    echo "$count pictures: sheet $(file -b sheet.png | cut -d, -f2,3)"
done
