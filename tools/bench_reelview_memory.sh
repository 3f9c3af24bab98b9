#!/bin/sh
# SPDX-License-Identifier: MIT
# Peak memory and time of reelview --png over two long captures: 6,000
# records of 128 bytes, and 2,000 real pictures, compressed on one worker
# thread and on one per core. A run keeps nothing per picture, so both stay
# as small as a run of a few pictures.
# Usage: tools/bench_reelview_memory.sh [release build folder] [scratch folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
scratch=${2:-/dev/shm/reelview-memory.$$}
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)"; exit 1; }
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target reelview make_viewer_bench_files >/dev/null
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
"$build/bin/make_viewer_bench_files" --long "$scratch"
cd "$scratch"
cores=$(nproc)
for jobs in 1 "$cores"; do
    for capture in SMALL.CAP LONG.CAP; do
        rm -rf out
        /usr/bin/time -f "$capture ($(stat -c %s $capture) bytes), --jobs $jobs: peak memory %M KB, %e s" \
            "$build/bin/reelview" --png out --jobs "$jobs" "$capture" >/dev/null
        echo "$capture: $(ls out | wc -l) PNG files"
    done
done
