#!/usr/bin/env bash
# Checks that the platform facts stay in io/byte_blocks.h: no other source file of the
# program or its tools names a compiler builtin, a vector intrinsic or its header, a
# machine macro, the byte order, a 128-bit integer or the x87 long double.
# Usage: platform_facts_check.sh SOURCE_DIR
set -euo pipefail
cd "$1"

pattern='__builtin|__int128|long double|(^|[^a-z])_mm_|__m128|[a-z]+intrin\.h|arm_neon|__SSE|__AVX|__x86_64__|__i386__|__aarch64__|__arm__|__ARM_|std::endian|__BYTE_ORDER'
# The program's layers and the tools; the x87 comparison test is built only on x86-64.
found=$(find io text wswin weewx gather merge app tools -name '*.cpp' -o -name '*.h' | sort |
    grep -vx 'io/byte_blocks.h' | grep -v '_x87_test\.cpp$' | xargs grep -nE "$pattern" || true)
if [ -n "$found" ]; then
    echo "FAIL: platform facts outside io/byte_blocks.h:"
    echo "$found"
    exit 1
fi
echo "platform facts: none outside io/byte_blocks.h"
