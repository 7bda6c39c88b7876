// Remembers the WSWin texts of converted readings: a station writes the same few hundred
// value texts per column again and again, and converting one costs far more than looking
// it up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "output/value_conversion.h"

// A direct-mapped table of (unit, value text) -> WSWin text, for one setting of `empty`.
// Texts and results too long for an entry are converted every time.
struct WswinValueCache {
    static constexpr size_t kEntries = 16384;
    static constexpr size_t kMaxText = 20;
    static constexpr size_t kMaxResult = 40;
    struct Entry {
        WswinUnit unit = WswinUnit::none;  // none marks an unused entry
        uint8_t textLength = 0;
        uint8_t resultLength = 0;
        char text[kMaxText];
        char result[kMaxResult];
    };
    std::unique_ptr<std::array<Entry, kEntries>> entries =
        std::make_unique<std::array<Entry, kEntries>>();
    std::string converted;  // reused for a value that is not in the table
};

// Writes exactly what appendWswinValue(unit, valueText, empty, ...) appends to out, which
// has room for kMaxWswinValueText bytes, and returns its end. A cache must always be used
// with the same `empty`.
char* writeCachedWswinValue(WswinValueCache& cache, WswinUnit unit, std::string_view valueText,
                            bool empty, char* out);
