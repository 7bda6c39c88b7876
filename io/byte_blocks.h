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
#include <string_view>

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

// A scan over whole buffers may be built twice, the second time for machines with AVX2,
// and the program picks the one its machine runs when it starts. The same block code then
// takes three-operand instructions, without the register copies of SSE2: the scan for line
// ends takes 20 % fewer instructions (PERFORMANCE.md).
#if defined(STRATALOOM_VECTOR_BLOCKS) && defined(__x86_64__) && defined(__GNUC__)
#define STRATALOOM_SCAN_FOR_EACH_MACHINE __attribute__((target_clones("avx2", "default")))
#else
#define STRATALOOM_SCAN_FOR_EACH_MACHINE
#endif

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

// The bytes of a block that equal byte, as 0xFF (others 0).
inline ByteBlock matchesOf(ByteBlock block, char byte) {
    return _mm_cmpeq_epi8(block, _mm_set1_epi8(byte));
}

inline ByteBlock noMatches() {
    return _mm_setzero_si128();
}

// The matches of 32 bytes, as two blocks.
struct MatchPair {
    ByteBlock low;
    ByteBlock high;
};

// Byte j of kPrefixMask + 32 - n is 0xFF for j < n and 0 from n on (n from 0 to 32).
alignas(16) inline constexpr unsigned char kPrefixMask[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The matches at the first n of the 32 places (n from 0 to 32).
inline MatchPair matchesBefore(MatchPair matches, size_t n) {
    const char* mask = reinterpret_cast<const char*>(kPrefixMask) + 32 - n;
    return {_mm_and_si128(matches.low, loadBlock(mask)),
            _mm_and_si128(matches.high, loadBlock(mask + kBlockBytes))};
}

// A running count of matches, as two 64-bit sums.
using MatchTally = __m128i;

inline MatchTally noTally() {
    return _mm_setzero_si128();
}

// The tally with the matches of 32 bytes added.
inline MatchTally addToTally(MatchTally tally, MatchPair matches) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i perPlace = _mm_sub_epi8(_mm_sub_epi8(zero, matches.low), matches.high);
    return _mm_add_epi64(tally, _mm_sad_epu8(perPlace, zero));
}

inline size_t totalOf(MatchTally tally) {
    return static_cast<size_t>(
        _mm_cvtsi128_si64(_mm_add_epi64(tally, _mm_unpackhi_epi64(tally, tally))));
}

// Marks of the byte pairs first, second and second, first that stand at an even place of
// the block (0, 2, ...). A run of first around one second, three bytes or more, always
// leaves one of them at an even place.
inline ByteBlock evenPairsOf(ByteBlock block, char first, char second) {
    const auto pair = [](char a, char b) {
        return _mm_set1_epi16(
            static_cast<short>(static_cast<unsigned char>(a) | static_cast<unsigned char>(b) << 8));
    };
    return _mm_or_si128(_mm_cmpeq_epi16(block, pair(first, second)),
                        _mm_cmpeq_epi16(block, pair(second, first)));
}

inline ByteBlock eitherOf(ByteBlock a, ByteBlock b) {
    return _mm_or_si128(a, b);
}

inline bool anyByteSet(ByteBlock block) {
    return _mm_movemask_epi8(block) != 0;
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

inline ByteBlock matchesOf(ByteBlock block, char byte) {
    for (char& c : block.bytes) c = c == byte ? '\xFF' : '\0';
    return block;
}

inline ByteBlock noMatches() {
    return ByteBlock{};
}

struct MatchPair {
    ByteBlock low;
    ByteBlock high;
};

// Each half by its own loop over all its places: GCC 12 for arm64 at -O3 vectorizes one loop
// from n that picks the half per place wrongly and keeps every match when n is 0.
inline MatchPair matchesBefore(MatchPair matches, size_t n) {
    for (size_t i = 0; i < kBlockBytes; ++i) {
        if (i >= n) matches.low.bytes[i] = 0;
        if (i + kBlockBytes >= n) matches.high.bytes[i] = 0;
    }
    return matches;
}

struct MatchTally {
    size_t total = 0;
};

inline MatchTally noTally() {
    return MatchTally{};
}

inline MatchTally addToTally(MatchTally tally, MatchPair matches) {
    for (size_t i = 0; i < kBlockBytes; ++i) {
        tally.total += (matches.low.bytes[i] != 0) + (matches.high.bytes[i] != 0);
    }
    return tally;
}

inline size_t totalOf(MatchTally tally) {
    return tally.total;
}

inline ByteBlock evenPairsOf(ByteBlock block, char first, char second) {
    ByteBlock marks{};
    for (size_t i = 0; i < kBlockBytes; i += 2) {
        const char a = block.bytes[i];
        const char b = block.bytes[i + 1];
        if ((a == first && b == second) || (a == second && b == first)) {
            marks.bytes[i] = marks.bytes[i + 1] = '\xFF';
        }
    }
    return marks;
}

inline ByteBlock eitherOf(ByteBlock a, ByteBlock b) {
    for (size_t i = 0; i < kBlockBytes; ++i) a.bytes[i] |= b.bytes[i];
    return a;
}

inline bool anyByteSet(ByteBlock block) {
    for (char c : block.bytes) {
        if (c != 0) return true;
    }
    return false;
}

#endif

// True when a "-" stands right before or after a "." in text: where the older empty markers
// "--.-" and "---.-" may stand. The byte-wise form of the look that evenPairsOf gives.
inline bool dashBesidePoint(std::string_view text) {
    return text.find("-.") != std::string_view::npos || text.find(".-") != std::string_view::npos;
}

// Bit i is set when byte i of the 32 bytes at p is byte.
inline uint32_t bytesEqual32(const char* p, char byte) {
    return bytesEqual(loadBlock(p), byte) | bytesEqual(loadBlock(p + kBlockBytes), byte) << 16;
}

// Bit i is set when byte i of the 32 bytes at p is first or second.
inline uint32_t bytesEqualEither32(const char* p, char first, char second) {
    return bytesEqualEither(loadBlock(p), first, second) |
           bytesEqualEither(loadBlock(p + kBlockBytes), first, second) << 16;
}
