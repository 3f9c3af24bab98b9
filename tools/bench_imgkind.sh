#!/bin/sh
# SPDX-License-Identifier: MIT
# Whole-process time of imgkind against file(1) on the same samples, side by
# side in one hyperfine run, and imgkind's peak memory. Then imgkind --json
# over 1,000 small files in one run against file -b over the same files:
# 200 each of a PCX, a BMP and a TIFF header, a 320x200 picture file (.PIC,
# 30 KB) and a capture file of two such pictures.
# Usage: tools/bench_imgkind.sh [release build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
for tool in hyperfine file; do
    command -v $tool >/dev/null || { echo "needs $tool (apt-get install $tool)"; exit 1; }
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target imgkind make_samples >/dev/null
build=$(cd "$build" && pwd)
samples="$build/samples"
rm -rf "$samples"
"$build/bin/make_samples" "$samples"
cd "$samples"
for file in FILM.CAP PHOTO.PCX PHOTO.BMP; do
    hyperfine -N --warmup 20 --runs 500 --style basic \
        "$build/bin/imgkind $file" "file -b $file" 2>&1 | grep -E "Time|±|faster|^Bench"
done
for file in FILM.CAP PHOTO.PCX PHOTO.BMP; do
    /usr/bin/time -f "$file: peak memory %M KB" "$build/bin/imgkind" "$file" >/dev/null
done
files="$build/json-files"
rm -rf "$files"
mkdir "$files"
# The sample capture's fourth record, 320x200 with 256 colours, as a picture
# file of its own, and twice over as a capture file.
offset=0
for record in 1 2 3; do
    offset=$((offset + $(od -An -tu4 -j$((offset + 124)) -N4 FILM.CAP | tr -d ' ')))
done
size=$(od -An -tu4 -j$((offset + 124)) -N4 FILM.CAP | tr -d ' ')
tail -c +$((offset + 1)) FILM.CAP | head -c "$size" >PHOTO.PIC
cat PHOTO.PIC PHOTO.PIC >SHORT.CAP
i=0
while [ $i -lt 200 ]; do
    for sample in PHOTO.PCX PHOTO.BMP SCAN.TIF PHOTO.PIC SHORT.CAP; do
        cp "$sample" "$files/$i-$sample"
    done
    i=$((i + 1))
done
cd "$files"
echo "$(ls | wc -l) files, $(du -sh . | cut -f1)"
"$build/bin/imgkind" --json 0-* | cut -c 1-150
hyperfine -N --warmup 5 --runs 50 --style basic --export-json "$build/json-times.json" \
    -n "imgkind --json" "$build/bin/imgkind --json $(ls | tr '\n' ' ')" \
    -n "file -b" "file -b $(ls | tr '\n' ' ')" 2>&1 | grep -E "Time|Range|^Bench"
awk -F': ' '/"command"/ { name = $2 } /"median"/ { sub(/,$/, "", $2); median[++n] = $2; names[n] = name }
    END { for (i = 1; i <= n; ++i)
        printf "median %.2f ms  %.3fx of file -b  %s\n", median[i] * 1000, median[i] / median[2], names[i] }' \
    "$build/json-times.json"
