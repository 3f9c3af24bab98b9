#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the programs, makes the sample files and runs the programs on them.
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
samples="$root/build/samples"
rm -rf "$samples"
"$root/build/bin/make_samples" "$samples"
cd "$samples"
for file in FILM.CAP PHOTO.PCX PHOTO.BMP SCAN.TIF; do
    echo "\$ imgkind $file"
    "$root/build/bin/imgkind" "$file"
done
echo "\$ imgkind PHOTO.PCX SCAN.TIF missing.bmp"
"$root/build/bin/imgkind" PHOTO.PCX SCAN.TIF missing.bmp
echo "\$ imgkind --json FILM.CAP PHOTO.BMP"
"$root/build/bin/imgkind" --json FILM.CAP PHOTO.BMP
mkdir pics
echo "\$ printf y | reelsnip FILM.CAP pics/holiday"
printf y | "$root/build/bin/reelsnip" FILM.CAP pics/holiday
echo "\$ ls -l pics"
ls -l pics
echo "\$ reelview --png pictures FILM.CAP"
"$root/build/bin/reelview" --png pictures FILM.CAP
echo "\$ ls -l pictures"
ls -l pictures
echo "The pictures are in $samples/pictures; '$root/build/bin/reelview $samples/FILM.CAP' shows them in a window."
