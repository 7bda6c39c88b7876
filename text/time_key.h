// The time key of a line, and the comparison of two keys, on the per-line path.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "io/byte_blocks.h"

// The line up to and including its first ","; empty when it has none. Any length. A line
// that stays readable for kReadablePast bytes past its end may take the block path.
inline std::string_view timeKeyOf(std::string_view line) {
    // Station times take the first 17 bytes, so the comma nearly always stands in the
    // first 32: two block compares find it there without a library call (eleven keys a
    // merged line; PERFORMANCE.md).
    if (line.size() >= 32) {
        const uint32_t mask = bytesEqual32(line.data(), ',');
        if (mask != 0) return line.substr(0, firstSetBit(mask) + 1);
    }
    const size_t comma = line.find(',');
    return comma == std::string_view::npos ? std::string_view() : line.substr(0, comma + 1);
}

// True when both keys hold the same bytes; keys are compared for equality only. Keys such
// as "2021/05/01 00:05," are 8 to 32 bytes long: two overlapping word compares decide them
// without a library call (ten compares a merged line; PERFORMANCE.md).
inline bool sameTimeKey(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n >= 8 && n <= 16) {
        uint64_t p0, q0, p1, q1;
        std::memcpy(&p0, p, 8);
        std::memcpy(&q0, q, 8);
        std::memcpy(&p1, p + n - 8, 8);
        std::memcpy(&q1, q + n - 8, 8);
        return ((p0 ^ q0) | (p1 ^ q1)) == 0;
    }
    if (n > 16 && n <= 32) {
        uint64_t x = 0;
        for (size_t at : {size_t{0}, size_t{8}, n - 16, n - 8}) {
            uint64_t pw, qw;
            std::memcpy(&pw, p + at, 8);
            std::memcpy(&qw, q + at, 8);
            x |= pw ^ qw;
        }
        return x == 0;
    }
    // The key of a line without a comma has no bytes at all, not even an address.
    return n == 0 || std::memcmp(p, q, n) == 0;
}

// A copy of a time key that outlives the line it came from. A station's keys are about 17
// bytes: they are copied as one fixed block of 32 bytes, without a call and without the
// heap (a std::string costs a call and its checks per line; PERFORMANCE.md).
struct KeptTimeKey {
    static constexpr size_t kBlock = 32;
    char bytes[kBlock] = {};
    size_t size = 0;
    std::string longer;  // a key longer than the block
};

// Keeps a copy of key, which must stay readable for kReadablePast bytes past its end (a
// time key is the start of a line, which does).
inline void keepTimeKey(KeptTimeKey& kept, std::string_view key) {
    static_assert(KeptTimeKey::kBlock <= kReadablePast);
    kept.size = key.size();
    if (key.size() <= KeptTimeKey::kBlock) {
        if (!key.empty()) std::memcpy(kept.bytes, key.data(), KeptTimeKey::kBlock);
    } else {
        kept.longer.assign(key);
    }
}

inline std::string_view keptTimeKey(const KeptTimeKey& kept) {
    return kept.size <= KeptTimeKey::kBlock ? std::string_view(kept.bytes, kept.size)
                                            : std::string_view(kept.longer);
}
