// The platform facts, in one place: byte order, bit scans and sixteen-byte block scans. Each
// has one guarantee, stated where it is defined; every other file is plain C++20 that builds
// the same on x86-64, arm64 and armhf. The block scans are SSE2 vector code where the
// machine has it (x86-64) and plain byte loops elsewhere and in the portable build
// (-DSTRATALOOM_PORTABLE=ON). Both are built and tested (`make test`, `make test-portable`,
// `make test-arm64`, `make test-armhf`); no other file holds vector code.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(STRATALOOM_PORTABLE)
#define STRATALOOM_VECTOR_BLOCKS 1
#include <emmintrin.h>
#endif

// Byte order. The guarantee: the machine is little-endian, so the bytes of a text copied
// into a word keep its first byte lowest. x86-64, arm64 and armhf all are; a build for any
// other machine stops here.
static_assert(std::endian::native == std::endian::little, "text words keep their first byte low");

// The first n bytes (n <= 8) of a word copied from a text; the bytes after them are zero.
inline uint64_t firstBytesOfWord(uint64_t word, size_t n) {
    return n >= 8 ? word : word & ((uint64_t{1} << (8 * n)) - 1);
}

// Bit scans. The guarantee: for a non-zero mask, the index of its lowest set bit, which is
// the first byte that a block compare below found.
inline size_t firstSetBit(uint32_t mask) {
    return static_cast<size_t>(std::countr_zero(mask));
}

// Block scans. The one guarantee they rest on: every text handed to a block operation
// stays readable for kReadablePast bytes after its last byte, and every area that a block
// operation writes has kReadablePast bytes of room after the bytes it keeps. What those
// bytes hold does not matter. The line reader, the field table and the writers' line room
// give it; the block operations below never read or write further.
inline constexpr size_t kReadablePast = 32;

inline constexpr size_t kBlockBytes = 16;

#if defined(STRATALOOM_VECTOR_BLOCKS)

using ByteBlock = __m128i;

inline ByteBlock loadBlock(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void storeBlock(char* p, ByteBlock block) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), block);
}

// Bit i is set when byte i of the block is byte.
inline uint32_t bytesEqual(ByteBlock block, char byte) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(byte))));
}

// Bit i is set when byte i of the block is first or second.
inline uint32_t bytesEqualEither(ByteBlock block, char first, char second) {
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(first)),
                                       _mm_cmpeq_epi8(block, _mm_set1_epi8(second)))));
}

// The block with every byte from turned into to: the difference is taken off where the
// byte is from.
inline ByteBlock replaceBytes(ByteBlock block, char from, char to) {
    const __m128i hit = _mm_cmpeq_epi8(block, _mm_set1_epi8(from));
    return _mm_sub_epi8(block, _mm_and_si128(hit, _mm_set1_epi8(static_cast<char>(from - to))));
}

#else

struct ByteBlock {
    char bytes[kBlockBytes];
};

inline ByteBlock loadBlock(const char* p) {
    ByteBlock block;
    std::memcpy(block.bytes, p, kBlockBytes);
    return block;
}

inline void storeBlock(char* p, ByteBlock block) {
    std::memcpy(p, block.bytes, kBlockBytes);
}

inline uint32_t bytesEqual(ByteBlock block, char byte) {
    uint32_t mask = 0;
    for (size_t i = 0; i < kBlockBytes; ++i) mask |= uint32_t{block.bytes[i] == byte} << i;
    return mask;
}

inline uint32_t bytesEqualEither(ByteBlock block, char first, char second) {
    return bytesEqual(block, first) | bytesEqual(block, second);
}

inline ByteBlock replaceBytes(ByteBlock block, char from, char to) {
    for (char& c : block.bytes) c = c == from ? to : c;
    return block;
}

#endif

// Bit i is set when byte i of the 32 bytes at p is byte.
inline uint32_t bytesEqual32(const char* p, char byte) {
    return bytesEqual(loadBlock(p), byte) | bytesEqual(loadBlock(p + kBlockBytes), byte) << 16;
}

// Bit i is set when byte i of the 32 bytes at p is first or second.
inline uint32_t bytesEqualEither32(const char* p, char first, char second) {
    return bytesEqualEither(loadBlock(p), first, second) |
           bytesEqualEither(loadBlock(p + kBlockBytes), first, second) << 16;
}
