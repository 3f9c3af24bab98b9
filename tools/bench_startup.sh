#!/bin/sh
# SPDX-License-Identifier: MIT
# Start-up cost of imgkind as built (a static PIE): its whole-process time on
# a small picture side by side, in one hyperfine run, with an empty program
# linked statically, and with the same imgkind linked as a dynamic PIE.
# Usage: tools/bench_startup.sh [release build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)"; exit 1; }
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target imgkind make_samples >/dev/null
build=$(cd "$build" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'int main() { return 0; }\n' >"$scratch/empty.c"
cc -O2 -static "$scratch/empty.c" -o "$scratch/empty_static"
# The dynamic PIE: imgkind's own link line without the static flag.
link=$(sed -e 's/ -static-pie//' -e "s| -o bin/imgkind | -o $scratch/imgkind_dynamic |" \
    "$build/CMakeFiles/imgkind.dir/link.txt")
(cd "$build" && eval "$link")
"$build/bin/make_samples" "$scratch/samples"
cd "$scratch/samples"
hyperfine -N --warmup 50 --runs 1000 --style basic \
    "$scratch/empty_static" \
    "$build/bin/imgkind PHOTO.PCX" \
    "$scratch/imgkind_dynamic PHOTO.PCX" 2>&1 | grep -E "Time|±|ran$|faster|^Bench"
file -b "$build/bin/imgkind" | cut -d, -f1-4
