#!/bin/sh
# SPDX-License-Identifier: MIT
# reelview --png, paired run by run with its floors in one run:
# - start-up: a capture of one picture against an empty static program,
#   all through the same sh -c, beside the floors of that run: an empty
#   program linked as reelview is (libpng, zlib and libdeflate shared), and
#   the picture's own work, linked as imgkind is (tools/startup_floor: its
#   rows deflated as reelview deflates them and written over the file
#   before, as --force does), and the same linked as reelview is;
#   then the same into a new file, after the runs before have been written
#   out (ext4 writes a replaced file's successor out at once, and the next
#   run that replaces it waits for that);
# - throughput: captures of 10, 200 and 2,000 pictures of each kind, on one
#   thread and on one per core, against two floors on as many threads
#   (tools/deflate_floor): the bare deflate (zlib, level 6) of the very rows
#   the PNG files hold, and that deflate with the same files written as
#   reelview writes them (each made nameless, written, linked to its name),
#   which shows how much of what remains is the kernel's file making;
#   beside them, the bare deflate by the library and level reelview
#   compresses its files with (libdeflate, level 7);
# - ten 640x480 256-colour pictures against ImageMagick's convert of the
#   same pictures as PCX files.
# - if named, another build's reelview beside in the throughput rounds
#   (before and after).
# Usage: tools/bench_reelview.sh [release build folder] [scratch folder]
# [picture counts, "10 200 2000" unless given] [another reelview]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-release"}
convert=/usr/bin/convert  # ImageMagick's own (apt-get install imagemagick)
for tool in hyperfine python3 cc "$convert"; do
    command -v "$tool" >/dev/null || { echo "needs $tool"; exit 1; }
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target reelview make_viewer_bench_files deflate_floor \
    startup_floor startup_floor_shared >/dev/null
build=$(cd "$build" && pwd)
reelview="$build/bin/reelview"
other=${4:+$(cd "$(dirname "$4")" && pwd)/$(basename "$4")}
paired="$root/tools/paired_runs.py"
scratch=${2:-"$build/viewer-bench"}
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
cores=$(nproc)
[ "$cores" -gt 16 ] && cores=16

echo "== start-up: one picture"
printf 'int main() { return 0; }\n' >empty.c
cc -O2 -static empty.c -o empty_static
printf '#include <libdeflate.h>\n#include <png.h>\nint main() { return png_access_version_number() == 0 || libdeflate_alloc_compressor(99) != 0; }\n' >empty_png.c
cc -O2 -fPIE -pie -Wl,-z,relro -Wl,-z,now empty_png.c -o empty_png -lpng16 -ldeflate
"$build/bin/make_viewer_bench_files" --kinds 1 one
"$reelview" --png floor one/K640X350.CAP >/dev/null
"$paired" --rounds 5 --runs 100 \
    "empty static program=sh -c ./empty_static" \
    "empty program with libpng and libdeflate=sh -c ./empty_png" \
    "the picture's own work=sh -c '$build/bin/startup_floor floor/01.png floor/again.png'" \
    "the picture's own work linked as reelview=sh -c '$build/bin/startup_floor_shared floor/01.png floor/again.png'" \
    "reelview --version=sh -c '$reelview --version >/dev/null'" \
    "reelview --png=sh -c '$reelview --png out --force one/K640X350.CAP >/dev/null'"
echo "== start-up: one picture into a new file, nothing of the runs before still being written"
"$paired" --rounds 5 --runs 60 --prepare "sh -c 'rm -rf fresh; sync -f .'" \
    "empty static program=sh -c ./empty_static" \
    "the picture's own work=sh -c '$build/bin/startup_floor floor/01.png fresh/01.png'" \
    "the picture's own work linked as reelview=sh -c '$build/bin/startup_floor_shared floor/01.png fresh/01.png'" \
    "reelview --png=sh -c '$reelview --png fresh one/K640X350.CAP >/dev/null'"

for pictures in ${3:-10 200 2000}; do
    "$build/bin/make_viewer_bench_files" --kinds "$pictures" "$pictures"
    rounds=5 runs=5
    [ "$pictures" -eq 2000 ] && rounds=3 runs=1
    for capture in "$pictures"/*.CAP; do
        kind=$(basename "$capture" .CAP)
        echo "== $pictures pictures of $kind"
        rm -rf rows && "$reelview" --png rows "$capture" >/dev/null
        for jobs in 1 "$cores"; do
            "$paired" --rounds $rounds --runs $runs --shell --floors 3 --prepare "rm -rf out" \
                "deflate on $jobs=@$build/bin/deflate_floor $jobs rows/*.png" \
                "deflate and files on $jobs=@$build/bin/deflate_floor $jobs --write out rows/*.png" \
                "libdeflate on $jobs=@$build/bin/deflate_floor $jobs --libdeflate rows/*.png" \
                "reelview -j $jobs=$reelview --png out -j $jobs $capture >/dev/null" \
                ${other:+"other reelview -j $jobs=$other --png out -j $jobs $capture >/dev/null"}
        done
        ls rows | wc -l | xargs echo "PNG files:"
        du -sb rows | cut -f1 | xargs echo "bytes:"
    done
    rm -rf "$pictures"
done

echo "== ten 640x480 256-colour pictures against ImageMagick"
"$build/bin/make_viewer_bench_files" ten
cd ten
"$convert" 01.pcx check.png  # the converter reads the PCX files
"$paired" --rounds 3 --runs 10 \
    "convert=$convert 01.pcx 02.pcx 03.pcx 04.pcx 05.pcx 06.pcx 07.pcx 08.pcx 09.pcx 10.pcx -set filename:f %t %[filename:f].png" \
    "reelview --png=$reelview --png out --force TEN.CAP"
/usr/bin/time -f "reelview peak memory %M KB" "$reelview" --png out --force TEN.CAP >/dev/null
