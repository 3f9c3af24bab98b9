#!/bin/sh
# SPDX-License-Identifier: MIT
# The shared library names its major version and gives the dynamic linker
# the C interface's symbols alone, each under the version node VISTALOOM_1,
# and exactly those the Debian symbols file lists.
# Usage: exports_test.sh LIBRARY SYMBOLS_FILE
set -eu
library=$1
symbols=$2
soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[ "$soname" = libvistaloom.so.1 ] || { echo "soname is '$soname'"; exit 1; }
exported=$(nm -D --defined-only "$library" | awk '{print $3}' | sed 's/@@/@/; s/^VISTALOOM_1$/&@&/' | LC_ALL=C sort)
others=$(echo "$exported" | grep -v -E '^(vl_[a-z_]+|VISTALOOM_1)@VISTALOOM_1$' || true)
[ -z "$others" ] || { echo "exported beyond the interface:"; echo "$others"; exit 1; }
listed=$(sed -n 's/^ \([^ ]*\) .*/\1/p' "$symbols" | LC_ALL=C sort)
[ "$exported" = "$listed" ] || {
    echo "the symbols file lists:"; echo "$listed"; echo "the library exports:"; echo "$exported"
    exit 1
}
echo "libvistaloom: $soname, $(echo "$exported" | wc -l) symbols, all in the symbols file"
