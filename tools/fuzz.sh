#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang and runs each for a while on its seed
# corpus: tools/fuzz.sh [seconds per target] [extra libFuzzer options...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
build="$root/build-fuzz"
CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DREEL_BUILD_FUZZ=ON -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
corpus="$build/corpus"
"$build/bin/make_fuzz_seeds" "$corpus"
failed=""
for target in "$build"/bin/fuzz_*; do
    name=$(basename "$target" | sed 's/^fuzz_//')
    log="$build/$name.log"
    echo "== $name"
    status=0
    "$target" -max_total_time="$seconds" -dict="$root/fuzz/reel.dict" -print_final_stats=1 \
        -artifact_prefix="$build/$name-" "$@" "$corpus/$name" >"$log" 2>&1 || status=$?
    grep -E "DONE|stat::number_of_executed_units" "$log" | tail -2
    if [ "$status" -ne 0 ]; then
        grep -E "ERROR|SUMMARY|Test unit written" "$log" || tail -20 "$log"
        failed="$failed $name"
    fi
done
if [ -n "$failed" ]; then
    echo "fuzzing found faults in:$failed"
    exit 1
fi
