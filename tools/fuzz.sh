#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang and runs them side by side, each for the
# same while on its own seed corpus: tools/fuzz.sh [seconds per target]
# [extra libFuzzer options...]. A target that finds a fault keeps the input
# that shows it (build-fuzz/NAME-crash-...) and makes the script fail.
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

# Every target at once, each in the background with its own log and status
# file; they share the cores, so each gets the same wall-clock time.
pids=""
for target in "$build"/bin/fuzz_*; do
    name=$(basename "$target" | sed 's/^fuzz_//')
    rm -f "$build/$name.status"
    (
        status=0
        "$target" -max_total_time="$seconds" -dict="$root/fuzz/reel.dict" -print_final_stats=1 \
            -artifact_prefix="$build/$name-" "$@" "$corpus/$name" >"$build/$name.log" 2>&1 ||
            status=$?
        echo "$status" >"$build/$name.status"
    ) &
    pids="$pids $!"
done
for pid in $pids; do
    wait "$pid" || true
done

failed=""
for target in "$build"/bin/fuzz_*; do
    name=$(basename "$target" | sed 's/^fuzz_//')
    log="$build/$name.log"
    status=$(cat "$build/$name.status" 2>/dev/null || echo 1)
    echo "== $name"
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
