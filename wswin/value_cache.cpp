// The table of converted WSWin values.
#include "wswin/value_cache.h"

#include <cstring>

#include "io/byte_blocks.h"

namespace {

static_assert(WswinValueCache::kMaxText == 16, "a text is two words");

// Mixes the text, its length and the unit so that the near-identical texts of one column
// ("21.4", "21.5", ...) spread over the table.
inline size_t slotOf(WswinUnit unit, size_t length, const uint64_t text[2]) {
    uint64_t hash =
        (text[0] ^ (static_cast<uint64_t>(unit) << 56 | static_cast<uint64_t>(length) << 48)) *
            0x9E3779B97F4A7C15u ^
        text[1] * 0xC2B2AE3D27D4EB4Fu;
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9u;
    return static_cast<size_t>(hash >> 50) % WswinValueCache::kEntries;
}

}  // namespace

char* writeRememberedConversion(WswinValueCache& cache, WswinUnit unit, std::string_view valueText,
                                bool empty, char* out) {
    const size_t length = valueText.size();
    WswinValueCache::Entry* entry = nullptr;
    uint64_t text[2] = {0, 0};
    if (length <= WswinValueCache::kMaxText) {
        // A field beyond the end of a short line is a view without an address.
        if (length > 0) {
            std::memcpy(text, valueText.data(), sizeof text);  // readable past the text
            text[0] = firstBytesOfWord(text[0], length);
            text[1] = length > 8 ? firstBytesOfWord(text[1], length - 8) : 0;
        }
        entry = &(*cache.entries)[slotOf(unit, length, text)];
        if (entry->unit == unit && entry->textLength == length && entry->text[0] == text[0] &&
            entry->text[1] == text[1]) {
            // out has room for far more than a whole entry's result.
            std::memcpy(out, entry->result, WswinValueCache::kMaxResult);
            return out + entry->resultLength;
        }
    }
    cache.converted.clear();
    appendWswinValue(unit, valueText, empty, cache.converted);
    std::memcpy(out, cache.converted.data(), cache.converted.size());
    if (entry != nullptr && cache.converted.size() <= WswinValueCache::kMaxResult) {
        entry->unit = unit;
        entry->textLength = static_cast<uint8_t>(length);
        entry->text[0] = text[0];
        entry->text[1] = text[1];
        entry->resultLength = static_cast<uint8_t>(cache.converted.size());
        std::memcpy(entry->result, cache.converted.data(), cache.converted.size());
    }
    return out + cache.converted.size();
}
