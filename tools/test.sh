#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds everything and runs every test: tools/test.sh [build folder] [cmake options...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh" --tests
build=${1:-"$root/build"}
[ $# -gt 0 ] && shift
cmake -S "$root" -B "$build" -DREEL_BUILD_TESTS=ON "$@"
cmake --build "$build" -j "$(nproc)"
# The web edition, which the browser tests open in headless chromium.
"$root/tools/web.sh"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
