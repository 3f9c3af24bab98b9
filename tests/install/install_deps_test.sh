#!/bin/sh
# SPDX-License-Identifier: MIT
# tools/install-deps.sh on made-up systems: a dpkg that knows which packages
# are installed and an apt-get that only notes what it is asked, or neither.
# Checks that nothing is installed when everything is there, that the demo's
# list leaves out what only the tests need, and that without apt the missing
# packages are named and the script fails.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$root/tests/install/checks.sh"

packages() {  # the package names of a list
    grep -v '^#' "$root/tools/$1" | sed 's/ .*//' | tr '\n' ' ' | sed 's/ $//'
}
run_packages=$(packages debian-packages)
test_packages=$(packages debian-test-packages)

# A bin folder with the few commands the script uses and, as asked, a fake
# dpkg-query (answering from $INSTALLED) and a fake apt-get (noting its
# packages in $APT_LOG).
system() {  # folder, with dpkg and apt (dpkg+apt | dpkg | none)
    mkdir -p "$1"
    for command in sh cat grep sed dirname; do
        ln -s "$(command -v $command)" "$1/$command"
    done
    printf '#!/bin/sh\necho 0\n' >"$1/id"  # root, who needs no sudo
    chmod +x "$1/id"
    case $2 in *dpkg*)
        cat >"$1/dpkg-query" <<'EOF'
#!/bin/sh
for package in $INSTALLED; do
    [ "$package" = "$3" ] && { printf 'install ok installed'; exit 0; }
done
exit 1
EOF
        chmod +x "$1/dpkg-query" ;;
    esac
    case $2 in *apt*)
        cat >"$1/apt-get" <<'EOF'
#!/bin/sh
[ "$1" = install ] && { shift; for a in "$@"; do case $a in -*) ;; *) printf '%s ' "$a"; esac; done; } >>"$APT_LOG"
exit 0
EOF
        chmod +x "$1/apt-get" ;;
    esac
}
system "$scratch/apt" dpkg+apt
system "$scratch/dpkg" dpkg
system "$scratch/bare" none
export APT_LOG="$scratch/apt.log"
deps() {  # bin folder, installed packages, arguments...
    bin=$1
    export INSTALLED="$2"
    shift 2
    : >"$APT_LOG"
    status=0
    PATH="$bin" "$bin/sh" "$root/tools/install-deps.sh" "$@" >"$scratch/out" 2>&1 || status=$?
    echo "$status $(sed 's/ $//' "$APT_LOG")"
}

same "tests, all there" "0 " "$(deps "$scratch/apt" "$run_packages $test_packages" --tests)"
same "demo, its own packages there, the test packages missing" "0 " "$(deps "$scratch/apt" "$run_packages")"
same "tests, the test packages missing" "0 $test_packages" \
    "$(deps "$scratch/apt" "$run_packages" --tests)"
same "demo, nothing there" "0 $run_packages" "$(deps "$scratch/apt" "")"

same "demo with dpkg but no apt, libsdl2-dev missing" "1 " \
    "$(deps "$scratch/dpkg" "$(echo "$run_packages" | sed 's/ libsdl2-dev//')")"
grep -q 'Missing Debian packages.*: libsdl2-dev$' "$scratch/out" ||
    fail "without apt the missing package is not named: $(cat "$scratch/out")"
same "tests with dpkg but no apt, all there" "0 " \
    "$(deps "$scratch/dpkg" "$run_packages $test_packages" --tests)"

# Without dpkg the commands and files of the list tell: no command is there
# (files such as headers may be).
same "demo on a bare system" "1 " "$(deps "$scratch/bare" "")"
grep -q "Missing Debian packages.*: cmake g++ make .*libsdl2-dev\$" "$scratch/out" ||
    fail "on a bare system the missing packages are not named: $(cat "$scratch/out")"

finish_checks "install-deps.sh installs what is missing, and only that"
