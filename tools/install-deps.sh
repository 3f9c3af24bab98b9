#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages of tools/debian-packages that are missing.
set -eu
here=$(dirname "$0")
missing=""
for package in $(grep -v '^#' "$here/debian-packages"); do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing="$missing $package"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
echo "Installing:$missing"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
