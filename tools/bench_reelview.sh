#!/bin/sh
# SPDX-License-Identifier: MIT
# reelview --png over ten 640x480 256-colour pictures against ImageMagick's
# convert of the same ten pictures as 8-bit PCX files to PNG, side by side in
# one hyperfine run. Usage: tools/bench_reelview.sh [release build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
convert=/usr/bin/convert  # ImageMagick's own (apt-get install imagemagick)
for tool in hyperfine "$convert"; do
    command -v "$tool" >/dev/null || { echo "needs $tool"; exit 1; }
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target reelview make_viewer_bench_files >/dev/null
files="$build/viewer-bench"
rm -rf "$files"
"$build/bin/make_viewer_bench_files" "$files"
cd "$files"
"$convert" 01.pcx check.png  # the converter reads the PCX files
hyperfine -N --warmup 3 --runs 30 --style basic \
    "$build/bin/reelview --png out --force TEN.CAP" \
    "$convert 01.pcx 02.pcx 03.pcx 04.pcx 05.pcx 06.pcx 07.pcx 08.pcx 09.pcx 10.pcx -set filename:f %t %[filename:f].png" \
    2>&1 | grep -E "Time|±|faster|^Bench"
ls out
/usr/bin/time -f "reelview peak memory %M KB" "$build/bin/reelview" --png out --force TEN.CAP >/dev/null
