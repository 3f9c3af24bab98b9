#!/bin/sh
# SPDX-License-Identifier: MIT
# Start-up cost of imgkind as built (a static PIE): its whole-process time on
# a small picture paired run by run (tools/paired_runs.py) with an empty program
# linked statically, and with the same imgkind linked statically without PIE
# and dynamically as a PIE.
# Usage: tools/bench_startup.sh [release build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
for tool in hyperfine python3; do
    command -v $tool >/dev/null || { echo "needs $tool"; exit 1; }
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target imgkind make_samples >/dev/null
build=$(cd "$build" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'int main() { return 0; }\n' >"$scratch/empty.c"
cc -O2 -static "$scratch/empty.c" -o "$scratch/empty_static"
# imgkind's own link line, without the static flag for the dynamic PIE, and
# with -static in place of PIE for the plain static program.
relink() {  # output, sed script
    link=$(sed -e "$2" -e "s| -o bin/imgkind | -o $scratch/$1 |" "$build/CMakeFiles/imgkind.dir/link.txt")
    (cd "$build" && eval "$link")
}
relink imgkind_dynamic 's/ -static-pie//'
relink imgkind_static 's/ -static-pie/ -static/; s/ -fPIE -pie//'
"$build/bin/make_samples" "$scratch/samples"
cd "$scratch/samples"
# On one processor, so that moves between processors do not blur the
# fraction of a millisecond measured; paired run by run.
pin=""
command -v taskset >/dev/null && pin="taskset -c $(($(nproc) - 1))"
$pin "$root/tools/paired_runs.py" --rounds 10 --runs 300 \
    "empty static program=$scratch/empty_static" \
    "imgkind (static PIE)=$build/bin/imgkind PHOTO.PCX" \
    "imgkind (static, no PIE)=$scratch/imgkind_static PHOTO.PCX" \
    "imgkind (dynamic PIE)=$scratch/imgkind_dynamic PHOTO.PCX"
file -b "$build/bin/imgkind" | cut -d, -f1-4
