// The field splitter.
#include "output/field_splitter.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kBlock = 16;

// A mask with one bit per byte of the 16 at text that equals separator.
inline unsigned separatorMask(const char* text, char separator) {
#if defined(__SSE2__)
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(separator))));
#else
    unsigned mask = 0;
    for (size_t i = 0; i < kBlock; ++i) mask |= static_cast<unsigned>(text[i] == separator) << i;
    return mask;
#endif
}

// Stores the fields of text[0, size) in the slots from slot on and returns the slot of
// the last field stored: a separator at the very end gives no empty last field, and no
// field comes after lastSlot. text must be readable for a block beyond size.
FieldTable::Slot* storeFields(const char* text, size_t size, char separator, FieldTable::Slot* slot,
                              FieldTable::Slot* lastSlot) {
    size_t start = 0;
    for (size_t scan = 0; scan < size; scan += kBlock) {
        unsigned mask = separatorMask(text + scan, separator);
        if (size - scan < kBlock) mask &= (1u << (size - scan)) - 1;  // not the padding
        while (mask != 0) {
            const size_t found = scan + static_cast<size_t>(__builtin_ctz(mask));
            mask &= mask - 1;
            *slot = {start, std::min(found - start, kMaxFieldLength)};
            if (found + 1 == size || slot == lastSlot) return slot;
            ++slot;
            start = found + 1;
        }
    }
    *slot = {start, std::min(size - start, kMaxFieldLength)};
    return slot;
}

}  // namespace

int splitFields(FieldTable& table, char separator, std::string_view line) {
    if (line.empty()) return 0;
    // The copy carries a block of padding, so that whole blocks can be read up to its end.
    table.line.assign(line);
    table.line.append(kBlock, '\0');
    const FieldTable::Slot* last =
        storeFields(table.line.data(), line.size(), separator, table.slots.data() + 1,
                    table.slots.data() + kMaxFields);
    const int number = static_cast<int>(last - table.slots.data());
    // Slots above the new count still hold fields of an earlier, longer line.
    for (int stale = number + 1; stale <= table.count; ++stale) {
        table.slots[static_cast<size_t>(stale)] = {};
    }
    table.count = number;
    return number;
}
