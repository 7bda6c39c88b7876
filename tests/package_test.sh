#!/usr/bin/env bash
# Builds the Debian package the way `make package` does (CPack on the built tree),
# checks its name, fields and content, unpacks it into a temporary root with dpkg and
# runs the program from there.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3

fail() {
    echo "FAIL: $*"
    exit 1
}

if ! command -v dpkg-deb >/dev/null; then
    [ -n "${CI:-}" ] && fail "dpkg-deb is missing"
    echo "SKIP: dpkg-deb is missing (install dpkg)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"

# A cross build packages for its own machine.
architecture=${STRATALOOM_DEB_ARCHITECTURE:-$(dpkg --print-architecture)}
deb="$work/package/strataloom_${version}_$architecture.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") was written: $(ls "$work/package")"

fields=$(dpkg-deb --field "$deb" Package Version Architecture)
[ "$fields" = "Package: strataloom
Version: $version
Architecture: $architecture" ] || fail "package fields are: $fields"
depends=$(dpkg-deb --field "$deb" Depends)
grep -q "libstdc++6" <<<"$depends" || fail "the package does not depend on libstdc++6"

files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
[ "$files" = "./usr/bin/strataloom
./usr/share/bash-completion/completions/strataloom
./usr/share/doc/strataloom/changelog.gz
./usr/share/doc/strataloom/copyright
./usr/share/man/man1/strataloom.1.gz" ] || fail "the package holds these files: $files"

dpkg-deb --extract "$deb" "$work/root"
# The newest changelog entry names the version that the package carries.
newest=$(gzip -dc "$work/root/usr/share/doc/strataloom/changelog.gz" | head -n 1)
[[ $newest == "strataloom ($version) "* ]] || fail "the newest changelog entry is: $newest"
bash "$source/tests/installed_tree_check.sh" "$work/root" /usr "$source" "$version"
