#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages of tools/debian-packages that are missing
# (with --tests also those of tools/debian-test-packages); where there is no
# apt to install them with, names them and fails.
set -eu
here=$(dirname "$0")
lists="$here/debian-packages"
[ "${1-}" = --tests ] && lists="$lists $here/debian-test-packages"
have_dpkg=false
command -v dpkg-query >/dev/null && have_dpkg=true
installed() {  # package, what shows it without dpkg
    if $have_dpkg; then
        dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
    else
        case $2 in
            /*) [ -e "$2" ] ;;
            *) command -v "$2" >/dev/null ;;
        esac
    fi
}
missing=""
for package_line in $(cat $lists | grep -v '^#' | sed 's/ /:/'); do
    package=${package_line%%:*}
    probe=${package_line#*:}
    installed "$package" "$probe" || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
if ! command -v apt-get >/dev/null || { [ -n "$sudo" ] && ! command -v sudo >/dev/null; }; then
    echo "Missing Debian packages (or what your system calls them):$missing" >&2
    echo "Install them and run this again." >&2
    exit 1
fi
echo "Installing Debian packages:$missing"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
