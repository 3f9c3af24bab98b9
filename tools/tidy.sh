#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs clang-tidy (the repository's .clang-tidy) on every source of a build's
# compile database; any finding fails: tools/tidy.sh [build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy: no $build/compile_commands.json; build first (tools/test.sh $build)" >&2
    exit 2
fi
# Sources the build generates (Qt's moc) are not the project's.
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "^$root/(?!.*_autogen/)" >"$build/tidy.log" 2>&1 || {
    grep -E "(warning|error):" "$build/tidy.log" | sort -u
    echo "tidy: clang-tidy found faults (whole output in $build/tidy.log)" >&2
    exit 1
}
echo "tidy: clean"
