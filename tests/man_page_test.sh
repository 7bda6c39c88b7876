#!/usr/bin/env bash
# Checks the man page: groff renders it without a single warning, it has the sections a
# reader looks for, and it documents every switch of the usage text, every exit code
# and the program's own version.
# Usage: man_page_test.sh MAN_PAGE PROGRAM
set -euo pipefail
page=$1 program=$2

fail() {
    echo "FAIL: $*"
    exit 1
}

if ! command -v groff >/dev/null; then
    [ -n "${CI:-}" ] && fail "groff is missing"
    echo "SKIP: groff is missing (install groff-base)"
    exit 77
fi

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff -man -ww -z printed: $warnings"

for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES '"EXIT STATUS"' EXAMPLES NOTES; do
    grep -qx "\.SH $section" "$page" || fail "no section $section"
done

# The switches of the usage text, such as "[-wswin]         = ...".
# A cross build's program runs through its emulator (STRATALOOM_EMULATOR, split into words).
run=(${STRATALOOM_EMULATOR:-} "$program")
switches=$("${run[@]}" --help | sed -n 's/^\[-\([a-z]*\)\] *=.*/\1/p')
[ "$(echo "$switches" | wc -l)" -eq 6 ] || fail "the usage text lists these switches: $switches"
# The tag lines of the OPTIONS entries, such as ".B \-wswin" or ".BR \-h ", " \-\-help".
tags=$(sed -n '/^\.SH OPTIONS/,/^\.SH/{/^\.TP/{n;p}}' "$page")
for switch in $switches h help version; do
    # A here-string, not a pipe: grep -q stops at its first match, and under pipefail the
    # writer of a pipe would then fail now and then on a busy machine.
    grep -q "\\\\-\(\\\\-\)\?$switch\( \|$\)" <<<"$tags" || fail "no option entry for $switch"
done

exitCodes=$(sed -n '/^\.SH "EXIT STATUS"/,/^\.SH/{/^\.TP/{n;s/^\.B //p}}' "$page" | tr '\n' ' ')
[ "$exitCodes" = "0 1 2 5 217 " ] || fail "EXIT STATUS lists: $exitCodes"

version=$("${run[@]}" --version)
grep -q "^\.TH STRATALOOM 1 [0-9-]* \"$version\" " "$page" || fail "the title line does not name $version"
echo "man page: no groff warnings, all sections, six switches, five exit codes, $version"
