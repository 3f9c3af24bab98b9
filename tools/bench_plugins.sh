#!/bin/sh
# SPDX-License-Identifier: MIT
# The time to open the first picture of a capture through each face of the
# picture library, side by side in one hyperfine run with reelview --png
# writing the same picture (alone in a picture file): the gdk-pixbuf loader
# (through gdk-pixbuf-thumbnailer, which also scales and writes a PNG; the
# loader decodes every picture of a capture, the frames of its animation),
# the Qt plug-in (a QImageReader program that writes the picture as PNG) and
# Pillow through the Python module (beside Python importing the module and
# Pillow alone). Whole processes, start-up included.
# Usage: tools/bench_plugins.sh [release build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)"; exit 1; }
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
build=$(cd "$build" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/bin/make_samples" "$scratch"
cd "$scratch"
printf y | "$build/bin/reelsnip" FILM.CAP PIC >/dev/null
query=$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)
"$query" "$build"/lib/gdk-pixbuf/libpixbufloader-vistaloom.so >loaders.cache
mkdir -p share/mime/packages qt/imageformats
cp "$root/desktop/vistaloom-utilities.xml" share/mime/packages/
update-mime-database share/mime 2>/dev/null
cp "$build"/lib/qt6/imageformats/libqvistaloom.so qt/imageformats/
export GDK_PIXBUF_MODULE_FILE="$scratch/loaders.cache" XDG_DATA_DIRS="$scratch/share:/usr/share" \
    QT_PLUGIN_PATH="$scratch/qt" PYTHONPATH="$build/python"
pillow='import vistaloom.pillow
from PIL import Image'
hyperfine -N --warmup 5 --runs 40 --style basic \
    -n "reelview --png, the picture alone" "$build/bin/reelview --png png --force PIC01.PIC" \
    -n "gdk-pixbuf-thumbnailer, FILM.CAP" "gdk-pixbuf-thumbnailer -s 256 FILM.CAP thumb.png" \
    -n "gdk-pixbuf-thumbnailer, the picture alone" "gdk-pixbuf-thumbnailer -s 256 PIC01.PIC thumb.png" \
    -n "QImageReader, the picture alone" "$build/bin/qt_read_pictures PIC01.PIC qt-read" \
    -n "Python: import vistaloom.pillow and PIL" "/usr/bin/python3 -c '$pillow'" \
    -n "Pillow, FILM.CAP's first picture" \
    "/usr/bin/python3 -c '$pillow
Image.open(\"FILM.CAP\").load()'" 2>&1 | grep -E "Time|ran$|faster|^Bench"
