#!/bin/sh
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
for target in "$build"/bin/fuzz_*; do
    name=$(basename "$target" | sed 's/^fuzz_//')
    echo "== $name"
    "$target" -max_total_time="$seconds" -dict="$root/fuzz/reel.dict" -print_final_stats=1 \
        "$@" "$corpus/$name" 2>&1 | grep -E "^#[0-9]+.*DONE|stat::number_of_executed_units|ERROR|SUMMARY|cov:" | tail -4
done
