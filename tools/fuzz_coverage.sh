#!/bin/sh
# SPDX-License-Identifier: MIT
# How much of the utilities' code the fuzz corpora reach: builds the fuzz
# targets with source coverage, runs each once over its corpus in
# build-fuzz/corpus (left by tools/fuzz.sh or a long run) and prints the
# line, region and branch coverage of the shared code: tools/fuzz_coverage.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-cov"
corpus="$root/build-fuzz/corpus"
CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DREEL_BUILD_FUZZ=ON -DREEL_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
    -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
profiles="$build/profiles"
rm -rf "$profiles"
mkdir -p "$profiles"
first=""
others=""
for target in "$build"/bin/fuzz_*; do
    name=$(basename "$target" | sed 's/^fuzz_//')
    LLVM_PROFILE_FILE="$profiles/$name.profraw" "$target" -runs=0 "$corpus/$name" \
        >"$profiles/$name.log" 2>&1
    if [ -z "$first" ]; then
        first="$target"
    else
        others="$others -object $target"
    fi
done
llvm-profdata merge -o "$build/fuzz.profdata" "$profiles"/*.profraw
# shellcheck disable=SC2086 # one -object option per target
llvm-cov report "$first" $others -instr-profile="$build/fuzz.profdata" \
    "$root/core" "$root/typeinfo" "$root/split" "$root/display" "$root/videoprobe"
