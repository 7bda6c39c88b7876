#!/usr/bin/env bash
# Checks a tree that `make install`, `cmake --install` or the Debian package laid out
# under ROOT for PREFIX: the program, its man page and its bash completion in their
# places, and the installed program merging the bundled example.
# Usage: installed_tree_check.sh ROOT PREFIX SOURCE_DIR VERSION
set -euo pipefail
root=$1 prefix=$2 source=$3 version=$4

fail() {
    echo "FAIL: $*"
    exit 1
}

program="$root$prefix/bin/strataloom"
manPage="$root$prefix/share/man/man1/strataloom.1"
completion="$root$prefix/share/bash-completion/completions/strataloom"

[ -x "$program" ] || fail "$program is missing or not executable"
cmp -s "$manPage" "$source/strataloom.1" || fail "$manPage is missing or differs from strataloom.1"
cmp -s "$completion" "$source/completion/strataloom" ||
    fail "$completion is missing or differs from completion/strataloom"

printed=$("$program" --version)
[ "$printed" = "strataloom $version" ] || fail "--version printed '$printed', not 'strataloom $version'"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
(cd "$work" && "$program" "$source/examples/sdcard" out/merged.csv -wswin >console.txt) || status=$?
[ "$status" -eq 0 ] || fail "the installed program ended with $status: $(cat "$work/console.txt")"

# Every line of default.csv gives one line of the merged file.
lines=$(wc -l <"$work/out/default.csv")
[ "$lines" -gt 1 ] || fail "default.csv holds $lines lines"
[ "$(wc -l <"$work/out/merged.csv")" -eq "$lines" ] || fail "merged.csv does not have $lines lines"
[ -s "$work/out/WSWin-merged.csv" ] || fail "no WSWin file WSWin-merged.csv"
grep -q "^Wrote $lines lines with [0-9]* fields to out/merged.csv with [0-9]* errors\.$" \
    "$work/console.txt" || fail "no summary line for $lines lines: $(cat "$work/console.txt")"
echo "installed tree under $root$prefix: program, man page and completion in place; the program merged $lines lines"
