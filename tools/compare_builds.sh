#!/usr/bin/env bash
# Runs two builds of strataloom on the same card folders with the same switches and compares
# everything they leave: the exit code, the console bytes and every byte of every output file.
# Usage: tools/compare_builds.sh OLD_BINARY NEW_BINARY [CARD_FOLDER...]
# Without folders: the bundled example and the benchmark folders under build/bench-data.
# A cross build's program is compared through its launcher, build-arm64/strataloom-run or
# build-armhf/strataloom-run, which runs it under qemu.
set -uo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 OLD_BINARY NEW_BINARY [CARD_FOLDER...]" >&2
    exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
shift 2
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
    folders=("$@")
else
    folders=(examples/sdcard)
    for f in build/bench-data/*y-metric build/bench-data/*y-imperial; do
        [ -d "$f" ] && folders+=("$f")
    done
fi
switch_sets=("" "-wswin" "-wswin -csv -empty" "-empty -ansi" "-csv -ascii -wswin" "-debug")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run in a fresh folder: console and exit code beside the output folder it wrote.
run_one() {
    local binary=$1 folder=$2 into=$3
    shift 3
    mkdir -p "$into"
    (cd "$into" && "$binary" "$folder" out/m.csv "$@" >console 2>&1; echo $? >exit-code)
}

differences=0
for folder in "${folders[@]}"; do
    folder=$(realpath "$folder")
    for switches in "${switch_sets[@]}"; do
        # shellcheck disable=SC2086 # the switch set is split on purpose
        run_one "$old" "$folder" "$work/old" $switches
        # shellcheck disable=SC2086
        run_one "$new" "$folder" "$work/new" $switches
        if diff -r "$work/old" "$work/new" >"$work/diff" 2>&1; then
            echo "same: $folder ${switches:-(no switches)}"
        else
            echo "DIFFERENT: $folder ${switches:-(no switches)}"
            head -8 "$work/diff"
            differences=$((differences + 1))
        fi
        rm -rf "$work/old" "$work/new"
    done
done
echo "$differences of $((${#folders[@]} * ${#switch_sets[@]})) comparisons differ"
[ "$differences" -eq 0 ]
