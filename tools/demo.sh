#!/bin/sh
# Builds the programs, makes the sample files and runs the programs on them.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build"
cmake --build "$root/build" -j "$(nproc)" --target make_samples imgkind reelsnip
samples="$root/build/samples"
rm -rf "$samples"
"$root/build/bin/make_samples" "$samples"
cd "$samples"
for file in FILM.CAP PHOTO.PCX PHOTO.BMP SCAN.TIF; do
    echo "\$ imgkind $file"
    "$root/build/bin/imgkind" "$file"
done
mkdir pics
echo "\$ printf y | reelsnip FILM.CAP pics/holiday"
printf y | "$root/build/bin/reelsnip" FILM.CAP pics/holiday
echo "\$ ls -l pics"
ls -l pics
