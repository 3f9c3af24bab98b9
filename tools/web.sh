#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the web edition into build-web/site: the utilities' code compiled
# to WebAssembly with Debian's emscripten, the capture it warms up with, the
# page's own files and fflate
# at the version web/package-lock.json names (axe-core, installed with it,
# is for the browser test only). Every path in it is relative, so the folder
# works from any static web server; the service worker's cache is named
# after a digest of the files, so a new build replaces what browsers keep.
#   tools/web.sh            build
#   tools/web.sh --serve [PORT]  build, then serve it on 127.0.0.1
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-web"
site="$build/site"
serve=""
port=8018
if [ "${1:-}" = "--serve" ]; then
    serve=yes
    port=${2:-$port}
elif [ $# -gt 0 ]; then
    echo "usage: tools/web.sh [--serve [PORT]]" >&2
    exit 2
fi

if ! command -v emcmake >/dev/null || ! command -v npm >/dev/null; then
    echo "tools/web.sh: needs emscripten (apt-get install emscripten) and npm" >&2
    exit 1
fi

# Debian's emscripten runs its JavaScript optimizer with the system's node,
# which finds Debian's acorn only here.
NODE_PATH=/usr/share/nodejs
export NODE_PATH
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"

npm="$build/npm"
mkdir -p "$npm"
if ! cmp -s "$root/web/package-lock.json" "$npm/package-lock.json" ||
    [ ! -f "$npm/node_modules/fflate/esm/browser.js" ] ||
    [ ! -f "$npm/node_modules/axe-core/axe.min.js" ]; then
    cp "$root/web/package.json" "$root/web/package-lock.json" "$npm/"
    (cd "$npm" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi

rm -rf "$site"
mkdir -p "$site"
for page_file in index.html style.css page.js gallery.js decoder.js store.js png.js favicon.svg \
    manifest.webmanifest; do
    cp "$root/web/$page_file" "$site/"
done
cp "$build/bin/reel.js" "$build/bin/reel.wasm" "$site/"
# The capture the page's module runs once as it loads (make_samples, in node).
node "$build/bin/make_samples.js" --warm-up "$site/warm-up.cap"
cp "$npm/node_modules/fflate/esm/browser.js" "$site/fflate.js"
cp "$npm/node_modules/fflate/LICENSE" "$site/fflate-LICENSE.txt"
version=$(cd "$site" && cat ./* | sha256sum | cut -c1-16)
sed "s/@SITE_VERSION@/$version/" "$root/web/sw.js" >"$site/sw.js"
echo "The web edition is in $site ($(du -sk "$site" | cut -f1) KB)."

if [ -n "$serve" ]; then
    echo "Serving it (Ctrl-C ends) at:"
    exec python3 "$root/tools/serve_web.py" "$site" "$port"
fi
