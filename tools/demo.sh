#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the programs, makes the sample files and runs the programs on them
# (tools/demo_run.sh).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
# The build speaks only when it fails, so that what follows is what the
# programs print.
log="$root/build/demo-build.log"
mkdir -p "$root/build"
if ! { cmake -S "$root" -B "$root/build" &&
    cmake --build "$root/build" -j "$(nproc)" --target make_samples imgkind reelsnip reelview; } \
    >"$log" 2>&1; then
    cat "$log"
    echo "The build failed; its output is in $log." >&2
    exit 1
fi
"$root/tools/demo_run.sh" "$root/build/bin" "$root/build/samples"
