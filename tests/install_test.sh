#!/usr/bin/env bash
# Installs the built tree the way `make install` does (CMake's install with a prefix,
# staged under DESTDIR) and checks that exactly the five files land there and work.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# The install's output stays in a variable: a log file beside $root would outlive the
# trap, and one inside it would count as an installed file.
if ! log=$(DESTDIR="$root" cmake --install "$build" --prefix /opt/weather 2>&1); then
    echo "$log"
    echo "FAIL: cmake --install failed"
    exit 1
fi

# Nothing may land outside DESTDIR + PREFIX, and nothing beyond the five files.
installed=$(cd "$root" && find . -type f | sort)
expected="./opt/weather/bin/strataloom
./opt/weather/share/bash-completion/completions/strataloom
./opt/weather/share/doc/strataloom/changelog.gz
./opt/weather/share/doc/strataloom/copyright
./opt/weather/share/man/man1/strataloom.1.gz"
if [ "$installed" != "$expected" ]; then
    echo "FAIL: installed files differ from the expected five:"
    echo "$installed"
    exit 1
fi

bash "$source/tests/installed_tree_check.sh" "$root" /opt/weather "$source" "$version"
