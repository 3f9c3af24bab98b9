#!/bin/sh
# SPDX-License-Identifier: MIT
# Every build file and script of the source tree names its licence in an
# SPDX-License-Identifier line, as do the installed desktop files.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
missing=$(find . \( -path './build*' -o -path './.git' -o -path './out' -o -name node_modules \) -prune -o \
    -type f \( -name CMakeLists.txt -o -name '*.cmake' -o -name '*.sh' -o -path ./.ci/run \
    -o -path './desktop/*' \) -print | LC_ALL=C sort | while read -r file; do
    grep -q 'SPDX-License-Identifier: MIT' "$file" || echo "$file"
done)
[ -z "$missing" ] || { echo "no SPDX-License-Identifier line in:"; echo "$missing"; exit 1; }
echo "every build file and script names its licence"
