#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build into a scratch prefix and checks each installed file with
# the tools that use it: the programs on sample files, the manual pages, the
# licence and changelog, the file types through update-mime-database and
# gio, the desktop entry through desktop-file-validate, the magic file
# through file -m against imgkind on every kind of record, the completion
# through bash, the picture library through programs built against its
# headers and pkg-config file, the desktop plug-ins and the Python module
# through their hosts; and, where lintian is installed, the Debian packages,
# which must show no error. Usage: install_test.sh BUILD_FOLDER
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
. "$root/tests/install/checks.sh"

cmake --install "$build" --prefix "$prefix" >/dev/null
cd "$prefix"
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
python_dir=lib/python3/dist-packages/vistaloom
loader=$(find "$libdir" -name libpixbufloader-vistaloom.so | head -1)
qt_plugin=$(find "$libdir" -name libqvistaloom.so | head -1)
packages="vistaloom-utilities libvistaloom1 libvistaloom-dev"
[ -z "$loader" ] || packages="$packages vistaloom-gdk-pixbuf-loader"
[ -z "$qt_plugin" ] || packages="$packages qt6-vistaloom-image-plugin"
[ ! -d "$python_dir" ] || packages="$packages python3-vistaloom"
expected="bin/imgkind
bin/reelsnip
bin/reelview
include/vistaloom/vistaloom.h
include/vistaloom/vistaloom.hpp
$libdir/libvistaloom.so.1.0.0
$libdir/pkgconfig/vistaloom.pc
$( [ -z "$loader" ] || printf '%s\nshare/thumbnailers/vistaloom.thumbnailer\n' "$loader")
$( [ -z "$qt_plugin" ] || echo "$qt_plugin")
$( [ ! -d "$python_dir" ] || printf '%s\n' "$python_dir/__init__.py" "$python_dir"/_vistaloom.*.so "$python_dir/pillow.py")
$(for package in $packages; do printf 'share/doc/%s/changelog.gz\nshare/doc/%s/copyright\n' "$package" "$package"; done)
lib/vistaloom-utilities/reelview-window
share/applications/reelview.desktop
share/bash-completion/completions/imgkind
share/bash-completion/completions/reelsnip
share/bash-completion/completions/reelview
share/file/vistaloom-utilities
share/icons/hicolor/scalable/apps/reelview.svg
share/man/man1/imgkind.1.gz
share/man/man1/reelsnip.1.gz
share/man/man1/reelview.1.gz
share/mime/packages/vistaloom-utilities.xml"
same "installed files (each needs its check here)" "$(echo "$expected" | sed '/^$/d' | LC_ALL=C sort)" \
    "$(find . -type f | sed 's|^\./||' | LC_ALL=C sort)"

samples="$scratch/samples"
"$build/bin/make_samples" "$samples"
cd "$samples"
export PATH="$prefix/bin:$PATH"

# The programs: the pictures of the capture file, one kind in each .PIC.
mkdir pics
printf y | reelsnip FILM.CAP pics/film >/dev/null
same "reelsnip's pictures" "FILM01.PIC FILM02.PIC FILM03.PIC FILM04.PIC FILM05.PIC" "$(echo $(ls pics))"
reelview --png png pics/FILM04.PIC >/dev/null
same "reelview's PNG files" "01.png" "$(ls png)"
# reelview needs none of the window's libraries; for a window it becomes
# the installed build with them, which finds no display here.
readelf -d "$prefix/bin/reelview" | grep -q 'NEEDED.*SDL' && fail "reelview links SDL"
readelf -d "$prefix/lib/vistaloom-utilities/reelview-window" | grep -q 'NEEDED.*libSDL2_ttf' ||
    fail "reelview-window does not link SDL2_ttf"
same "reelview without a display" "reelview: cannot open a window (no display: neither DISPLAY nor WAYLAND_DISPLAY is set)." \
    "$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER reelview pics/FILM04.PIC 2>&1 | head -1)"

# Manual pages: compressed with gzip -9n (no name, no time stamp), the pages
# of the source unchanged.
for program in imgkind reelsnip reelview; do
    page="$prefix/share/man/man1/$program.1.gz"
    same "$program.1.gz gzip header" "1f 8b 08 00 00 00 00 00 02" "$(od -An -tx1 -N9 "$page" | sed 's/^ *//')"
    gzip -dc "$page" | cmp -s - "$root/man/$program.1" || fail "$program.1.gz is not man/$program.1"
done

# Licence: the copyright file carries the text of LICENSE; the changelog is
# a Debian changelog of this version.
doc="$prefix/share/doc/vistaloom-utilities"
sed -n 's/^ //p' "$doc/copyright" | sed 's/^\.$//' >"$scratch/licence_terms"
sed '1,/^Copyright/d' "$root/LICENSE" | sed '1{/^$/d}' | cmp -s - "$scratch/licence_terms" ||
    fail "the copyright file does not carry the licence text of LICENSE"
grep -q '^Copyright: .*the Vistaloom picture utilities authors$' "$doc/copyright" ||
    fail "the copyright file names no copyright holder"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
same "changelog version" "$version" \
    "$(gzip -dc "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version)"
for package in $packages; do
    for file in copyright changelog.gz; do
        cmp -s "$doc/$file" "$prefix/share/doc/$package/$file" ||
            fail "$package's $file is not that of vistaloom-utilities"
    done
done

# File types, as a file manager sees them: the content decides, so a capture
# file named *.cap is ours and a network packet capture stays one.
export XDG_DATA_HOME="$scratch/home" XDG_DATA_DIRS="$prefix/share:/usr/share"
update-mime-database "$prefix/share/mime"
content_type() {
    gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}
cp FILM.CAP film
{ printf '\324\303\262\241\002\000\004\000'; head -c 200 /dev/zero; } >NET.CAP
for case in FILM.CAP:image/x-vistaloom-capture film:image/x-vistaloom-capture \
    pics/FILM01.PIC:image/x-vistaloom-picture NET.CAP:application/vnd.tcpdump.pcap; do
    same "gio's type of ${case%%:*}" "${case#*:}" "$(content_type "${case%%:*}")"
done

# The library: its shared object under its SONAME and the link name, and a
# C and a C++ program built with the installed headers and pkg-config file.
same "libvistaloom links" "libvistaloom.so.1 libvistaloom.so.1.0.0" \
    "$(readlink "$prefix/$libdir/libvistaloom.so") $(readlink "$prefix/$libdir/libvistaloom.so.1")"
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" LD_LIBRARY_PATH="$prefix/$libdir"
same "pkg-config --modversion vistaloom" "$version" "$(pkg-config --modversion vistaloom)"
cat >show.c <<'EOF'
#include <stdio.h>
#include <vistaloom/vistaloom.h>
int main(int argc, char** argv) {
    VlError error;
    VlFile* file;
    VlScreen* screen;
    if (argc != 2 || vl_open_path(argv[1], &file, &error) != VL_OK) return 1;
    if (vl_screen_get(file, 1, VL_HARDWARE_EGA, 0, &screen, &error) != VL_OK) return 1;
    printf("%u %ux%u %u\n", (unsigned)vl_record_count(file), screen->width, screen->height,
           screen->colour_count);
    vl_screen_free(screen);
    vl_close(file);
    return 0;
}
EOF
cat >show.cpp <<'EOF'
#include <cstdio>
#include <vistaloom/vistaloom.hpp>
int main(int argc, char** argv) {
    try {
        vistaloom::File file = vistaloom::File::open(argc > 1 ? argv[1] : "");
        (void)file.screen(4, VL_HARDWARE_EGA);
    } catch (const vistaloom::Error& error) {
        std::printf("%s\n", error.what());
    }
}
EOF
# shellcheck disable=SC2046 # pkg-config's words
cc -std=c99 -Wall -Werror show.c $(pkg-config --cflags --libs vistaloom) -o show_c ||
    fail "a C program does not build with vistaloom.h and vistaloom.pc"
same "the C program on FILM.CAP" "5 640x350 16" "$(./show_c FILM.CAP)"
# shellcheck disable=SC2046
c++ -std=c++20 -Wall -Werror show.cpp $(pkg-config --cflags --libs vistaloom) -o show_cpp ||
    fail "a C++ program does not build with vistaloom.hpp and vistaloom.pc"
same "the C++ program on FILM.CAP" "Cannot display this picture with your graphics hardware." \
    "$(./show_cpp FILM.CAP | tr '\n' ' ' | sed 's/ $//')"

# The gdk-pixbuf loader through a loader cache of its own, and the
# thumbnailer entry, which names the thumbnailer and the two file types.
if [ -n "$loader" ]; then
    query=$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)
    "$query" "$prefix/$loader" >loaders.cache
    grep -q '^"vistaloom"' loaders.cache || fail "gdk-pixbuf-query-loaders does not take the loader"
    entry="$prefix/share/thumbnailers/vistaloom.thumbnailer"
    same "MimeType of the thumbnailer" "image/x-vistaloom-capture;image/x-vistaloom-picture;" \
        "$(sed -n 's/^MimeType=//p' "$entry")"
    thumbnailer=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    GDK_PIXBUF_MODULE_FILE="$PWD/loaders.cache" "$thumbnailer" -s 128 FILM.CAP thumb.png ||
        fail "$thumbnailer makes no thumbnail of FILM.CAP"
    same "the thumbnail" "PNG image data, 128 x 96, 8-bit/color RGB, non-interlaced" \
        "$(file -b thumb.png)"
fi
# The Qt plug-in through the build's QImageReader program.
if [ -n "$qt_plugin" ]; then
    same "QImageReader with the plug-in" "format vistaloom count 5" \
        "$(QT_PLUGIN_PATH="$prefix/$(dirname "$(dirname "$qt_plugin")")" \
            "$build/bin/qt_read_pictures" FILM.CAP qt | tr '\n' ' ' | sed 's/ $//')"
fi
# The Python module, and Pillow through its plug-in.
if [ -d "$prefix/$python_dir" ]; then
    same "Pillow with the plug-in" "5 P (640, 350) 35993" \
        "$(PYTHONPATH="$prefix/lib/python3/dist-packages" /usr/bin/python3 -c '
import vistaloom.pillow
from PIL import Image
with Image.open("FILM.CAP") as image:
    image.seek(1)
    print(image.n_frames, image.mode, image.size, image.info["record_offset"])')"
fi
unset LD_LIBRARY_PATH PKG_CONFIG_PATH

# Desktop entry: valid, opening both types with the installed viewer.
entry="$prefix/share/applications/reelview.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate finds fault with reelview.desktop"
same "MimeType of reelview.desktop" "image/x-vistaloom-capture;image/x-vistaloom-picture;" \
    "$(sed -n 's/^MimeType=//p' "$entry")"
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$prefix/bin/$program" ] || fail "reelview.desktop runs '$program', which is not installed"
icon="$prefix/share/icons/hicolor/scalable/apps/$(sed -n 's/^Icon=//p' "$entry").svg"
xmllint --noout "$icon" || fail "reelview.desktop names no well-formed icon ($icon)"

# Magic: file -m tells each kind of record as imgkind reports it, and
# claims nothing imgkind refuses.
magic="$prefix/share/file/vistaloom-utilities"
for mode in 8 2; do
    { printf "\\000\\204\\301\\$(printf %03o $mode)\\000"; head -c 123 /dev/zero; } >"MODE$mode.PIC"
done
for sample in pics/*.PIC MODE8.PIC MODE2.PIC PHOTO.PCX PHOTO.BMP SCAN.TIF; do
    report=$(imgkind "$sample" | tr -d '\r' | tail -n +4 | head -1)
    case $report in
        "Picture is in Vistaloom Live! format: "*)
            expected=$(echo "$report" | sed 's/.*format: \([0-9x]* [0-9]*\) color mode\./Vistaloom Live! capture, \1 colours/')
            same "file --mime-type of $sample" image/x-vistaloom-capture \
                "$(file -b --mime-type -m "$magic" "$sample")" ;;
        *) expected=data ;;
    esac
    same "file -m on $sample (imgkind: $report)" "$expected" "$(file -b -m "$magic" "$sample")"
done
same "file -m with the system's magic on PHOTO.PCX" "$(file -b PHOTO.PCX)" \
    "$(file -b -m "$magic:/usr/share/misc/magic" PHOTO.PCX)"

# Completion: each script registers its function, and completes what its
# program takes.
completions="$prefix/share/bash-completion/completions"
complete_line() {  # script, words of the command line (the last is completed)
    bash -c '
        . /usr/share/bash-completion/bash_completion
        . "$1"
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"
        COMP_POINT=${#COMP_LINE}
        function=$(complete -p "$1" | sed -n "s/^complete -F \([^ ]*\) $1\$/\1/p")
        [ -n "$function" ] || { echo "no completion function for $1" >&2; exit 1; }
        "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort
    ' complete_line "$@" | tr '\n' ' ' | sed 's/ $//'
}
for program in imgkind reelsnip reelview; do
    same "complete -p after sourcing $program" "complete -F _$program $program" \
        "$(bash -c '. /usr/share/bash-completion/bash_completion; . "$1"; complete -p "$2"' \
            complete "$completions/$program" "$program")"
done
same "imgkind P" "PHOTO.BMP PHOTO.PCX" "$(complete_line "$completions/imgkind" imgkind P)"
has_options() {  # what, completions, options...
    what=$1 words=$2
    shift 2
    for option in "$@"; do
        case " $words " in *" $option "*) ;; *) fail "$what completes '$words', not $option" ;; esac
    done
}
has_options "imgkind -" "$(complete_line "$completions/imgkind" imgkind -)" --help --version
has_options "reelsnip -" "$(complete_line "$completions/reelsnip" reelsnip -)" --help --version
same "imgkind FILM.CAP - (options come first)" "" \
    "$(complete_line "$completions/imgkind" imgkind FILM.CAP -)"
same "reelsnip ''" "FILM.CAP MODE2.PIC MODE8.PIC NET.CAP pics png" "$(complete_line "$completions/reelsnip" reelsnip '')"
same "reelsnip FILM.CAP P" "PHOTO.BMP PHOTO.PCX" \
    "$(complete_line "$completions/reelsnip" reelsnip FILM.CAP P)"
same "reelview --png ''" "pics png" "$(complete_line "$completions/reelview" reelview --png '')"
same "reelview pics/" "pics/FILM01.PIC pics/FILM02.PIC pics/FILM03.PIC pics/FILM04.PIC pics/FILM05.PIC" \
    "$(complete_line "$completions/reelview" reelview pics/)"
has_options "reelview -" "$(complete_line "$completions/reelview" reelview -)" \
    --hardware --png --force --help
cp FILM.CAP ./-dashed.cap
same "reelview -- -" "-dashed.cap" "$(complete_line "$completions/reelview" reelview -- -)"
hardware=$(complete_line "$completions/reelview" reelview --hardware '')
case " $hardware " in *" ati "*) ;; *) fail "reelview --hardware completes '$hardware', not ati" ;; esac
for name in $hardware; do
    # Status 2 is a mistaken option; 1 a picture that hardware cannot show.
    status=0
    reelview --hardware "$name" --png "hardware-$name" pics/FILM04.PIC >/dev/null || status=$?
    [ "$status" -ne 2 ] || fail "reelview --hardware completes '$name', which reelview refuses"
done

# The Debian package of the same build: no lintian error.
if command -v lintian >/dev/null; then
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack" 2>&1 ||
        { cat "$scratch/cpack"; fail "cpack makes no package"; }
    status=0
    lintian --fail-on error --display-info --pedantic "$scratch"/package/*.deb \
        >"$scratch/lintian" 2>&1 || status=$?
    sed -e '/^running with root privileges/d' -e '$a\' "$scratch/lintian"
    [ "$status" -eq 0 ] || fail "lintian finds errors in the package"
else
    echo "lintian is not installed: the Debian package is not checked"
fi

finish_checks "every installed file checked"
