#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build into a scratch prefix and checks each installed file with
# the tools that use it: the programs on sample files, the manual pages, the
# licence and changelog, the file types through update-mime-database and
# gio, the desktop entry through desktop-file-validate, the magic file
# through file -m against imgkind on every kind of record, the completion
# through bash; and, where lintian is installed, the Debian package, which
# must show no error. Usage: install_test.sh BUILD_FOLDER
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
. "$root/tests/install/checks.sh"

cmake --install "$build" --prefix "$prefix" >/dev/null
cd "$prefix"
expected="bin/imgkind
bin/reelsnip
bin/reelview
lib/vistaloom-utilities/reelview-window
share/applications/reelview.desktop
share/bash-completion/completions/imgkind
share/bash-completion/completions/reelsnip
share/bash-completion/completions/reelview
share/doc/vistaloom-utilities/changelog.gz
share/doc/vistaloom-utilities/copyright
share/file/vistaloom-utilities
share/icons/hicolor/scalable/apps/reelview.svg
share/man/man1/imgkind.1.gz
share/man/man1/reelsnip.1.gz
share/man/man1/reelview.1.gz
share/mime/packages/vistaloom-utilities.xml"
same "installed files (each needs its check here)" "$expected" "$(find . -type f | sed 's|^\./||' | LC_ALL=C sort)"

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
