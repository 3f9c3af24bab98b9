#!/bin/sh
# SPDX-License-Identifier: MIT
# imgkind -r --json over 100,000 small files in 100 folders against
# file -b --mime-type over the same files, side by side in one hyperfine
# run, and imgkind's peak memory over 1,000, 10,000 and 100,000 of them
# (flat in the number of files), and over one folder of 20,000 files. The
# files: a PCX, a BMP and a TIFF header, 30,000 of each, and 10,000 copies
# of a 320x200 picture file (.PIC, 30 KB).
# Usage: tools/bench_imgkind_walk.sh [release build folder] [scratch folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
scratch=${2:-"$build/walk-files"}
for tool in hyperfine file; do
    command -v $tool >/dev/null || { echo "needs $tool (apt-get install $tool)"; exit 1; }
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target imgkind make_samples >/dev/null
build=$(cd "$build" && pwd)
imgkind="$build/bin/imgkind"
rm -rf "$scratch"
mkdir -p "$scratch/samples"
"$build/bin/make_samples" "$scratch/samples" >/dev/null
cd "$scratch/samples"
# The sample capture's fourth record as a picture file of its own.
"$root/tools/capture_record.sh" FILM.CAP 4 PHOTO.PIC
# Folder f000 to f099, 1,000 files each.
make_folder() {
    mkdir -p "$1"
    i=0
    while [ $i -lt "$2" ]; do
        cp PHOTO.PCX "$1/$i.pcx"
        cp PHOTO.BMP "$1/$i.bmp"
        cp SCAN.TIF "$1/$i.tif"
        if [ $((i % 3)) -eq 0 ]; then cp PHOTO.PIC "$1/$i.pic"; fi
        i=$((i + 1))
    done
}
make_folder "$scratch/all/f000" 300
f=1
while [ $f -lt 100 ]; do
    cp -r "$scratch/all/f000" "$scratch/all/$(printf 'f%03d' $f)"
    f=$((f + 1))
done
mkdir -p "$scratch/some"
cp -r "$scratch/all/f000" "$scratch/some/"
mkdir -p "$scratch/more"
for f in 000 001 002 003 004 005 006 007 008 009; do cp -r "$scratch/all/f$f" "$scratch/more/"; done
make_folder "$scratch/wide" 6000
cd "$scratch"
echo "$(find all -type f | wc -l) files in $(find all -mindepth 1 -type d | wc -l) folders, $(du -sh all | cut -f1)"
"$imgkind" -r --json -q all | head -2 | cut -c 1-160
hyperfine --warmup 1 --runs 3 --style basic \
    -n "imgkind -r --json" "$imgkind -r --json -q all >/dev/null" \
    -n "imgkind -r --json --hash sha256" "$imgkind -r --json -q --hash sha256 all >/dev/null" \
    -n "file -b --mime-type" "find all -type f -print0 | xargs -0 file -b --mime-type >/dev/null" \
    2>&1 | grep -E "Time|±|faster|^Bench|times"
for set in some more all wide; do
    /usr/bin/time -f "$set: $(find $set -type f | wc -l) files, peak memory %M KB" \
        "$imgkind" -r --json -q "$set" >/dev/null
done
