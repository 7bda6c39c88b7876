// Remembers the WSWin texts of converted readings: a station writes the same few hundred
// value texts per column again and again, and converting one costs far more than looking
// it up (a -wswin run takes 1.4 to 3 times as long without it; PERFORMANCE.md).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "wswin/value_conversion.h"

// A direct-mapped table of (unit, value text) -> WSWin text, for one setting of `empty`.
// Texts and results too long for an entry are converted every time.
struct WswinValueCache {
    static constexpr size_t kEntries = 16384;
    static constexpr size_t kMaxText = 16;  // two words, read past a shorter text
    static constexpr size_t kMaxResult = 40;
    // The text is held as its bytes in two words, zero beyond its length, so that it is
    // hashed and compared without a byte loop; one entry fills one cache line.
    struct alignas(64) Entry {
        uint64_t text[2] = {};
        WswinUnit unit = WswinUnit::none;  // none marks an unused entry
        uint8_t textLength = 0;
        uint8_t resultLength = 0;
        char result[kMaxResult] = {};
    };
    std::unique_ptr<std::array<Entry, kEntries>> entries =
        std::make_unique<std::array<Entry, kEntries>>();
    std::string converted;  // reused for a value that is not in the table
};

// The converted text of a value under a unit (not none), from the table or converted and
// remembered; the conditions of writeCachedWswinValue hold.
char* writeRememberedConversion(WswinValueCache& cache, WswinUnit unit, std::string_view valueText,
                                bool empty, char* out);

// Writes exactly what appendWswinValue(unit, valueText, empty, ...) appends to out, which
// has room for kMaxWswinValueText bytes, and returns its end. valueText, unless empty, must
// stay readable for kReadablePast bytes past its end. A cache must always be used with the
// same `empty`.
inline char* writeCachedWswinValue(WswinValueCache& cache, WswinUnit unit,
                                   std::string_view valueText, bool empty, char* out) {
    // A value without a unit is cheaper to pass through than to look up.
    if (unit == WswinUnit::none) return writePaddedPassedThroughValue(valueText, empty, out);
    return writeRememberedConversion(cache, unit, valueText, empty, out);
}
