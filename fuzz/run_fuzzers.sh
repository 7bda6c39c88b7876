#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a few seconds from its committed seed
# corpus; new inputs go to a scratch folder, so the repository stays as it is.
# Usage: fuzz/run_fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
build_dir=${1:?build folder}
seconds=${2:?seconds per target}
source_dir=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
for binary in "$build_dir"/*_fuzz; do
    name=$(basename "$binary" _fuzz)
    mkdir -p "$scratch/$name"
    # libFuzzer writes a crashing input to the working folder; keep it in the scratch
    # folder's artifacts and show it.
    if ! "$binary" "$scratch/$name" "$source_dir/corpus/$name" -max_total_time="$seconds" \
        -artifact_prefix="$scratch/$name-" -print_final_stats=1 >"$scratch/$name.log" 2>&1; then
        echo "fuzz target $name FAILED:"
        tail -n 60 "$scratch/$name.log"
        status=1
        continue
    fi
    echo "fuzz target $name: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$scratch/$name.log" | tail -n 1)"
done
exit $status
