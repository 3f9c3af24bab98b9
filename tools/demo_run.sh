#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the sample files in a new SAMPLES folder and runs the programs of
# BIN on them as tools/demo.sh shows them; fails when a command that should
# work does not. Usage: tools/demo_run.sh BIN SAMPLES
set -eu
bin=$(cd "$1" && pwd)
samples=$2
rm -rf "$samples"
"$bin/make_samples" "$samples"
cd "$samples"
for file in FILM.CAP PHOTO.PCX PHOTO.BMP SCAN.TIF; do
    echo "\$ imgkind $file"
    "$bin/imgkind" "$file"
done
echo "\$ imgkind PHOTO.PCX SCAN.TIF missing.bmp"
# A file that cannot be read makes the exit status 1, which the demo shows.
status=0
"$bin/imgkind" PHOTO.PCX SCAN.TIF missing.bmp || status=$?
echo "(exit status $status)"
[ "$status" -eq 1 ]
echo "\$ imgkind --json FILM.CAP PHOTO.BMP"
"$bin/imgkind" --json FILM.CAP PHOTO.BMP
mkdir pics
echo "\$ printf y | reelsnip FILM.CAP pics/holiday"
printf y | "$bin/reelsnip" FILM.CAP pics/holiday
echo "\$ ls -l pics"
ls -l pics
echo "\$ reelview --png pictures FILM.CAP"
"$bin/reelview" --png pictures FILM.CAP
echo "\$ ls -l pictures"
ls -l pictures
echo "The pictures are in $samples/pictures; '$bin/reelview $samples/FILM.CAP' shows them in a window."
