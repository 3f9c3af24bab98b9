#!/bin/sh
# SPDX-License-Identifier: MIT
# Peak memory and time of imgkind --json and of the DOS form over captures of
# 6,000 and of 1.5 million records of 128 bytes. The JSON report holds only a
# bounded part of a file's object in memory, so its peak does not grow with
# the records.
# Usage: tools/bench_imgkind_json_memory.sh [release build folder] [scratch folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
scratch=${2:-/dev/shm/imgkind-json-memory.$$}
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)"; exit 1; }
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target imgkind >/dev/null
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
# One record: signature 0xC184, mode word 3 (640x350, 16 colours), size 128.
python3 - "$scratch" <<'PY'
import struct, sys
record = bytearray(128)
record[1:5] = struct.pack('<HH', 0xC184, 3)
record[0x7C:0x80] = struct.pack('<I', 128)
for name, count in (('R6000.CAP', 6000), ('R1500K.CAP', 1500000)):
    with open(f'{sys.argv[1]}/{name}', 'wb') as capture:
        capture.write(bytes(record) * count)
PY
cd "$scratch"
for capture in R6000.CAP R1500K.CAP; do
    /usr/bin/time -f "imgkind --json $capture: peak memory %M KB, %e s" \
        "$build/bin/imgkind" --json "$capture" >/dev/null
    /usr/bin/time -f "imgkind $capture (DOS form): peak memory %M KB, %e s" \
        "$build/bin/imgkind" "$capture" >/dev/null
done
