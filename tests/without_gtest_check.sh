#!/usr/bin/env bash
# Checks that GoogleTest is needed for the tests only: in a build folder configured as if
# it were missing, `make run` builds and runs the program, no test target exists, and
# `make test` stops before building anything with one line that names the package.
# Usage (from the source folder): without_gtest_check.sh BUILD_DIR [MAKE_VARIABLES...]
set -euo pipefail
build=$1
shift

fail() {
    echo "FAIL: $*"
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/configure.log" ||
    fail "configuring without GoogleTest failed: $(cat "$work/configure.log")"
make run BUILD_DIR="$build" ARGS="examples/sdcard $work/out/" "$@" >"$work/run.log" 2>&1 ||
    fail "make run failed without GoogleTest: $(cat "$work/run.log")"
grep -q "^Wrote [0-9]* lines with [0-9]* fields to $work/out/" "$work/run.log" ||
    fail "make run printed no summary line: $(cat "$work/run.log")"

targets=$(cmake --build "$build" --target help)
grep -q "strataloom$" <<<"$targets" || fail "no target strataloom: $targets"
if grep -E "(unit|e2e)_tests" <<<"$targets"; then fail "test targets exist without GoogleTest"; fi

if make test BUILD_DIR="$build" "$@" >"$work/test.log" 2>&1; then
    fail "make test passed without GoogleTest: $(cat "$work/test.log")"
fi
[ "$(wc -l <"$work/test.log")" -eq 1 ] && grep -q "libgtest-dev" "$work/test.log" ||
    fail "make test did not stop with one line naming libgtest-dev: $(cat "$work/test.log")"
echo "without GoogleTest: make run built and ran the program, no test target, make test said: $(cat "$work/test.log")"
