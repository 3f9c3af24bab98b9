# SPDX-License-Identifier: MIT
# Checks for the install tests, sourced by them: each failed check is told
# and counted, and finish_checks ends the test with the count.
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
same() {  # what, expected, actual
    [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}
finish_checks() {  # what passing means
    [ "$failures" -eq 0 ] || { echo "$failures checks failed" >&2; exit 1; }
    echo "$1"
}
