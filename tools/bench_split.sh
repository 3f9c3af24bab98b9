#!/bin/sh
# SPDX-License-Identifier: MIT
# Whole-process time of reelsnip against cp and GNU split of the same bytes,
# on the disk (where page-cache copies cost what they cost, unlike tmpfs),
# paired run by run: four records of 50 MB, then 99 records of 300 KB.
# Beside them the copy floor (tools/copy_floor.cpp): a bare copier that
# makes the very files reelsnip makes, with nothing else, linked as the
# programs are; and, if named, another build's reelsnip (before and after).
# Then reelsnip's peak memory for one record of 200 MB and one of 1 MB.
# Usage: tools/bench_split.sh [release build folder] [scratch folder on the disk]
#                             [another reelsnip to time beside]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
for tool in hyperfine split python3 /usr/bin/time; do
    command -v $tool >/dev/null || { echo "needs $tool (apt-get install $tool)"; exit 1; }
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target reelsnip copy_floor >/dev/null
build=$(cd "$build" && pwd)
reelsnip="$build/bin/reelsnip"
other=${3:+$(cd "$(dirname "$3")" && pwd)/$(basename "$3")}
scratch=${2:-"$build/split-bench"}
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
echo "scratch folder $scratch on $(stat -f -c %T .)"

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

# The answer comes from a file, so that no extra process feeds it.
printf y >yes
for shape in "4 50000000" "99 300000"; do
    set -- $shape
    record "$2" >one.cap
    for i in $(seq "$1"); do cat one.cap; done >film.cap
    rm one.cap
    echo "== $1 records of $2 bytes ($(stat -c %s film.cap) bytes)"
    mkdir floor snip
    "$build/bin/copy_floor" film.cap "$1" floor/PIC
    "$reelsnip" film.cap snip/pic <yes >/dev/null
    diff -r floor snip >/dev/null && echo "the copy floor makes the files reelsnip makes"
    rm -rf floor snip
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    "$root/tools/paired_runs.py" --rounds 5 --runs 10 --shell --prepare "rm -rf out && mkdir out" \
        "cp=cp film.cap out/x" \
        "copy floor=$build/bin/copy_floor film.cap $1 out/PIC" \
        "reelsnip=$reelsnip film.cap out/pic <yes >/dev/null" \
        ${other:+"other reelsnip=$other film.cap out/pic <yes >/dev/null"} \
        "split -n $1=split -n $1 film.cap out/x"
    rm -rf out film.cap
done

for size in 209715200 1048576; do
    record $size >big.cap
    mkdir out
    /usr/bin/time -f "record of $size bytes: peak memory %M KB, %e s" \
        "$reelsnip" big.cap out/big <yes >/dev/null
    cmp big.cap out/BIG01.PIC && echo "record of $size bytes: copy is byte-exact"
    rm -rf out big.cap
done
