#!/bin/sh
# SPDX-License-Identifier: MIT
# Whole-process time of reelsnip against GNU split on the same capture file
# of 99 records of about 300 KB, into a folder in memory, side by side in one
# hyperfine run; then reelsnip's peak memory for one record of 200 MB and
# one of 1 MB.
# Usage: tools/bench_split.sh [release build folder] [scratch folder on tmpfs]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
scratch=${2:-/dev/shm/reelsnip-bench.$$}
for tool in hyperfine split /usr/bin/time; do
    command -v $tool >/dev/null || { echo "needs $tool (apt-get install $tool)"; exit 1; }
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target reelsnip >/dev/null
reelsnip="$build/bin/reelsnip"

mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# One byte as a printf octal escape.
byte() { printf "\\\\%03o" $(($1 & 255)); }

# A capture record of $1 bytes: a 640x350 16-colour header, then random bytes.
record() {
    size=$1
    printf '\000\204\301\003\000'
    head -c $((0x7C - 5)) /dev/zero
    printf "$(byte "$size")$(byte $((size >> 8)))$(byte $((size >> 16)))$(byte $((size >> 24)))"
    head -c $((size - 128)) /dev/urandom
}

record 300000 >one.cap
for i in $(seq 99); do cat one.cap; done >film.cap
rm one.cap
echo "film.cap: $(stat -c %s film.cap) bytes, 99 records of 300000 bytes, in $scratch"

# The answer comes from a file, so that no extra process feeds it.
printf y >yes
hyperfine --warmup 5 --runs 60 --style basic \
    --prepare "rm -rf out && mkdir out" \
    -n reelsnip "$reelsnip film.cap out/pic <yes >/dev/null" \
    -n "split -n 99" "split -n 99 film.cap out/x"
rm -rf out film.cap

for size in 209715200 1048576; do
    record $size >big.cap
    mkdir out
    /usr/bin/time -f "record of $size bytes: peak memory %M KB, %e s" \
        "$reelsnip" big.cap out/big <yes >/dev/null
    cmp big.cap out/BIG01.PIC && echo "record of $size bytes: copy is byte-exact"
    rm -rf out big.cap
done
