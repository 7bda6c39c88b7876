#!/usr/bin/env bash
# A clone of the repository alone, in a folder with nothing beside it, as a user makes one:
# the tests that import into weewx (whose copy stands in the shared folder beside the
# repository) are run there without CI set, and must each pass as skipped with the line
# that names what they need.
# Usage: clone_alone_check.sh (from the top of the repository; clones its committed HEAD)
set -euo pipefail
alone=$(mktemp -d)
trap 'rm -rf "$alone"' EXIT
git clone -q . "$alone/strataloom"
cd "$alone/strataloom"
env -u CI cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target e2e_tests >/dev/null
weewx_tests='^(Cards/WeewxImport|WithWeewx)\.'
env -u CI ctest --test-dir build -R "$weewx_tests" --output-on-failure | tee "$alone/ctest.log"
ran=$(grep -c ' Test *#' "$alone/ctest.log" || true)
skipped=$(grep -c '\*\*\*Skipped' "$alone/ctest.log" || true)
if [ "$ran" -eq 0 ] || [ "$skipped" -ne "$ran" ]; then
    echo "clone alone: $skipped of $ran weewx tests skipped; all of them must be" >&2
    exit 1
fi
# The line each of them skips with names what is missing and where.
env -u CI build/e2e_tests --gtest_filter='Cards/WeewxImport.*:WithWeewx.*' |
    grep -m 1 "weewx's import is missing: these tests need .*/shared/clients/weewx/import-check.sh"
echo "clone alone: $skipped of $ran weewx tests skipped, as they should be"
