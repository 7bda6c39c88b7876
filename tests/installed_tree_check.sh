#!/usr/bin/env bash
# Checks a tree that `make install`, `cmake --install` or the Debian package laid out
# under ROOT for PREFIX: the program, its compressed man page, its bash completion, the
# copyright file and the compressed changelog in their places, and the installed program
# merging the bundled example.
# Usage: installed_tree_check.sh ROOT PREFIX SOURCE_DIR VERSION
set -euo pipefail
root=$1 prefix=$2 source=$3 version=$4

fail() {
    echo "FAIL: $*"
    exit 1
}

program="$root$prefix/bin/strataloom"
manPage="$root$prefix/share/man/man1/strataloom.1.gz"
completion="$root$prefix/share/bash-completion/completions/strataloom"
docs="$root$prefix/share/doc/strataloom"

# Compares the gzip file $1 with the source file $2: the same text, compressed with -9 and
# without a stored name or time, so that the same text always gives the same bytes.
compressedCopyOf() {
    [ -f "$1" ] || fail "$1 is missing"
    gzip -dc "$1" | cmp -s - "$2" || fail "$1 does not unpack to $2"
    gzip -9nc "$2" | cmp -s - "$1" || fail "$1 is not $2 compressed with gzip -9n"
}

[ -x "$program" ] || fail "$program is missing or not executable"
compressedCopyOf "$manPage" "$source/strataloom.1"
compressedCopyOf "$docs/changelog.gz" "$source/packaging/changelog"
cmp -s "$docs/copyright" "$source/packaging/copyright" ||
    fail "$docs/copyright is missing or differs from packaging/copyright"
cmp -s "$completion" "$source/completion/strataloom" ||
    fail "$completion is missing or differs from completion/strataloom"

# A cross build's program runs through its emulator (STRATALOOM_EMULATOR, split into words).
run=(${STRATALOOM_EMULATOR:-} "$program")

printed=$("${run[@]}" --version)
[ "$printed" = "strataloom $version" ] || fail "--version printed '$printed', not 'strataloom $version'"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
(cd "$work" && "${run[@]}" "$source/examples/sdcard" out/merged.csv -wswin >console.txt) || status=$?
[ "$status" -eq 0 ] || fail "the installed program ended with $status: $(cat "$work/console.txt")"

# Every line of default.csv gives one line of the merged file.
lines=$(wc -l <"$work/out/default.csv")
[ "$lines" -gt 1 ] || fail "default.csv holds $lines lines"
[ "$(wc -l <"$work/out/merged.csv")" -eq "$lines" ] || fail "merged.csv does not have $lines lines"
[ -s "$work/out/WSWin-merged.csv" ] || fail "no WSWin file WSWin-merged.csv"
grep -q "^Wrote $lines lines with [0-9]* fields to out/merged.csv with [0-9]* errors\.$" \
    "$work/console.txt" || fail "no summary line for $lines lines: $(cat "$work/console.txt")"
echo "installed tree under $root$prefix: program, man page, completion, copyright and changelog in place; the program merged $lines lines"
