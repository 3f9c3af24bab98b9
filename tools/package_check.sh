#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the man pages, builds for release and runs the install test on that
# build (each installed file, lintian on the package), builds the Debian
# package, unpacks it into a scratch root and runs the programs from there.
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
package=$(ls "$build"/vistaloom-utilities_*.deb)
echo "package: $(basename "$package")"
dpkg-deb -f "$package" Depends
dpkg -x "$package" "$scratch/root"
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
