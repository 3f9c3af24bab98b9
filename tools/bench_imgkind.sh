#!/bin/sh
# SPDX-License-Identifier: MIT
# Whole-process time of imgkind against file(1) on the same samples, side by
# side in one hyperfine run, and imgkind's peak memory.
# Usage: tools/bench_imgkind.sh [release build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
for tool in hyperfine file; do
    command -v $tool >/dev/null || { echo "needs $tool (apt-get install $tool)"; exit 1; }
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target imgkind make_samples >/dev/null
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
