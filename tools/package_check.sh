#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the man pages, builds for release and runs the install test on that
# build (each installed file, lintian on the package), builds the Debian
# packages, unpacks them into a scratch root and runs the programs and the
# Python module from there.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-package"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for page in "$root"/man/*.1; do
    mandoc -T lint -W warning "$page"
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
"$root/tests/install/install_test.sh" "$build"
(cd "$build" && cpack -G DEB >/dev/null)
for package in "$build"/*.deb; do
    echo "package: $(basename "$package")"
    dpkg-deb -f "$package" Depends
    dpkg -x "$package" "$scratch/root"
done
"$build/bin/make_samples" "$scratch/samples"
cd "$scratch/samples"
PATH="$scratch/root/usr/bin:$PATH"
imgkind FILM.CAP
mkdir snip
printf y | reelsnip FILM.CAP snip/film >/dev/null
ls snip
reelview --png pictures FILM.CAP >/dev/null
ls pictures
MANPATH="$scratch/root/usr/share/man" man -P cat reelsnip 2>/dev/null | head -5 || true
if [ -d "$scratch/root/usr/lib/python3/dist-packages/vistaloom" ]; then
    PYTHONPATH="$scratch/root/usr/lib/python3/dist-packages" \
        LD_LIBRARY_PATH="$scratch/root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)" \
        /usr/bin/python3 -c 'import vistaloom; print("python3-vistaloom:", len(vistaloom.File("FILM.CAP")), "pictures")'
fi
