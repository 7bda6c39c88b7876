// The field splitter.
#include "output/field_splitter.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Stores the field [start, end) under the next number; returns that number.
inline int storeField(FieldTable& table, int number, size_t start, size_t end) {
    table.slots[number] = {start, std::min(end - start, kMaxFieldLength)};
    return number;
}

}  // namespace

int splitFields(FieldTable& table, char separator, std::string_view line) {
    if (line.empty()) return 0;
    table.line.assign(line);
    const char* text = table.line.data();
    const size_t size = table.line.size();
    int number = 0;
    size_t start = 0;
    size_t scan = 0;
    bool done = false;
#if defined(__SSE2__)
    // Sixteen bytes at a time: each set bit of the mask is a separator, taken in order.
    const __m128i wanted = _mm_set1_epi8(separator);
    for (; scan + 16 <= size && !done; scan += 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + scan));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
        while (mask != 0) {
            size_t found = scan + static_cast<size_t>(__builtin_ctz(mask));
            mask &= mask - 1;
            number = storeField(table, number + 1, start, found);
            // A separator at the very end gives no empty last field.
            if (found + 1 == size || number == kMaxFields) {
                done = true;
                break;
            }
            start = found + 1;
        }
    }
#endif
    for (; scan < size && !done; ++scan) {
        if (text[scan] != separator) continue;
        number = storeField(table, number + 1, start, scan);
        if (scan + 1 == size || number == kMaxFields) done = true;
        start = scan + 1;
    }
    if (!done) number = storeField(table, number + 1, start, size);
    // Slots above the new count still hold fields of an earlier, longer line.
    for (int stale = number + 1; stale <= table.count; ++stale) table.slots[stale] = {};
    table.count = number;
    return number;
}
