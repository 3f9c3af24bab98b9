#!/bin/sh
# SPDX-License-Identifier: MIT
# Whole-process time of imgkind against file(1) on the same samples, paired
# run by run (tools/paired_runs.py) with an empty static program, the floor
# of any process; imgkind's peak memory; a capture of 50,000 records into a
# pipe. Then imgkind --json over 1,000 small files in one run against
# file -b over the same files:
# 200 each of a PCX, a BMP and a TIFF header, a 320x200 picture file (.PIC,
# 30 KB) and a capture file of two such pictures.
# Usage: tools/bench_imgkind.sh [release build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
for tool in hyperfine file python3 cc; do
    command -v $tool >/dev/null || { echo "needs $tool (apt-get install $tool)"; exit 1; }
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target imgkind make_samples >/dev/null
build=$(cd "$build" && pwd)
samples="$build/samples"
rm -rf "$samples"
"$build/bin/make_samples" "$samples"
cd "$samples"
printf 'int main() { return 0; }\n' >empty.c
cc -O2 -static empty.c -o empty_static
for file in FILM.CAP PHOTO.PCX PHOTO.BMP; do
    echo "== $file"
    "$root/tools/paired_runs.py" --rounds 10 --runs 50 \
        "empty static program=./empty_static" "imgkind=$build/bin/imgkind $file" \
        "file -b=file -b $file"
done
# 50,000 records of a header alone (640x480, 16 colours), reported into a pipe.
python3 -c "
import sys
header = bytearray(128)
header[0:5] = bytes([0, 0x84, 0xC1, 7, 0])
header[0x7C:0x80] = (128).to_bytes(4, 'little')
sys.stdout.buffer.write(bytes(header) * 50000)" >MANY.CAP
echo "== MANY.CAP, 50,000 records"
"$root/tools/paired_runs.py" --rounds 5 --runs 10 --shell \
    "cat=cat MANY.CAP | cat >/dev/null" "imgkind=$build/bin/imgkind MANY.CAP | cat >/dev/null"
for file in FILM.CAP PHOTO.PCX PHOTO.BMP; do
    /usr/bin/time -f "$file: peak memory %M KB" "$build/bin/imgkind" "$file" >/dev/null
done
files="$build/json-files"
rm -rf "$files"
mkdir "$files"
# The sample capture's fourth record, 320x200 with 256 colours, as a picture
# file of its own, and twice over as a capture file.
"$root/tools/capture_record.sh" FILM.CAP 4 PHOTO.PIC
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
"$root/tools/paired_runs.py" --rounds 5 --runs 10 \
    "file -b=file -b $(ls | tr '\n' ' ')" \
    "imgkind --json=$build/bin/imgkind --json $(ls | tr '\n' ' ')"
