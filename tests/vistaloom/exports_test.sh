#!/bin/sh
# SPDX-License-Identifier: MIT
# The shared library names its major version and gives the dynamic linker
# the C interface's symbols alone, each under the version node VISTALOOM_1.
set -eu
library=$1
soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[ "$soname" = libvistaloom.so.1 ] || { echo "soname is '$soname'"; exit 1; }
others=$(nm -D --defined-only "$library" | awk '{print $3}' | grep -v -E '^(vl_[a-z_]+@@VISTALOOM_1|VISTALOOM_1)$' || true)
[ -z "$others" ] || { echo "exported beyond the interface:"; echo "$others"; exit 1; }
count=$(nm -D --defined-only "$library" | grep -c ' vl_')
[ "$count" -ge 11 ] || { echo "only $count interface symbols"; exit 1; }
echo "libvistaloom: $soname, $count symbols, all vl_*@@VISTALOOM_1"
