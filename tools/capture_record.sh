#!/bin/sh
# SPDX-License-Identifier: MIT
# Writes record N (from 1) of a capture file as a file of its own, for the
# benchmarks: tools/capture_record.sh CAPTURE N OUT. A record's size is the
# 32-bit little-endian number at byte 124 of its header.
set -eu
capture=$1
wanted=$2
out=$3
offset=0
record=1
while [ "$record" -lt "$wanted" ]; do
    offset=$((offset + $(od -An -tu4 -j$((offset + 124)) -N4 "$capture" | tr -d ' ')))
    record=$((record + 1))
done
size=$(od -An -tu4 -j$((offset + 124)) -N4 "$capture" | tr -d ' ')
tail -c +$((offset + 1)) "$capture" | head -c "$size" >"$out"
