// The table of converted WSWin values.
#include "output/value_cache.h"

#include <cstring>

namespace {

// FNV-1a over the unit and the text: cheap for texts of a few bytes, and spreads the
// near-identical texts of one column ("21.4", "21.5", ...) over the table.
size_t slotOf(WswinUnit unit, std::string_view text) {
    uint64_t hash = 14695981039346656037u ^ static_cast<uint64_t>(unit);
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211u;
    }
    return static_cast<size_t>(hash ^ (hash >> 29)) % WswinValueCache::kEntries;
}

}  // namespace

char* writeCachedWswinValue(WswinValueCache& cache, WswinUnit unit, std::string_view valueText,
                            bool empty, char* out) {
    if (unit == WswinUnit::none) return writePassedThroughValue(valueText, empty, out);
    WswinValueCache::Entry* entry = nullptr;
    if (valueText.size() <= WswinValueCache::kMaxText) {
        entry = &(*cache.entries)[slotOf(unit, valueText)];
        // A field beyond the end of a short line is a view without an address: no
        // memcmp or memcpy may be given it, even for zero bytes.
        if (entry->unit == unit && entry->textLength == valueText.size() &&
            (valueText.empty() ||
             std::memcmp(entry->text, valueText.data(), valueText.size()) == 0)) {
            std::memcpy(out, entry->result, entry->resultLength);
            return out + entry->resultLength;
        }
    }
    cache.converted.clear();
    appendWswinValue(unit, valueText, empty, cache.converted);
    std::memcpy(out, cache.converted.data(), cache.converted.size());
    if (entry != nullptr && cache.converted.size() <= WswinValueCache::kMaxResult) {
        entry->unit = unit;
        entry->textLength = static_cast<uint8_t>(valueText.size());
        if (!valueText.empty()) std::memcpy(entry->text, valueText.data(), valueText.size());
        entry->resultLength = static_cast<uint8_t>(cache.converted.size());
        std::memcpy(entry->result, cache.converted.data(), cache.converted.size());
    }
    return out + cache.converted.size();
}
