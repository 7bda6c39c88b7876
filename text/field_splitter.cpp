// The field splitter.
#include "text/field_splitter.h"

#include <algorithm>
#include <cstdint>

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

}  // namespace

int splitFields(FieldTable& table, char separator, std::string_view line) {
    if (line.empty()) return 0;
    // The copy carries padding, so that whole blocks can be read up to its end.
    static_assert(kFieldReadablePast >= kBlock);
    const size_t size = line.size();
    table.line.assign(line);
    table.line.append(kFieldReadablePast, '\0');
    const char* text = table.line.data();

    // Every separator is counted; the places of the first 299 are kept, which bound the
    // first 299 fields. While a whole block of separators still fits, they are kept
    // without asking.
    size_t* const places = table.separators.data();  // places[n]: after field n
    size_t separators = 0;
    for (size_t scan = 0; scan < size; scan += kBlock) {
        unsigned mask = separatorMask(text + scan, separator);
        if (size - scan < kBlock) mask &= (1u << (size - scan)) - 1;  // not the padding
        if (separators + kBlock <= static_cast<size_t>(kMaxFields)) {
            while (mask != 0) {
                places[++separators] = scan + static_cast<size_t>(__builtin_ctz(mask));
                mask &= mask - 1;
            }
            continue;
        }
        while (mask != 0) {
            if (separators < static_cast<size_t>(kMaxFields)) {
                places[separators + 1] = scan + static_cast<size_t>(__builtin_ctz(mask));
            }
            ++separators;
            mask &= mask - 1;
        }
    }
    // A separator at the very end gives no empty last field.
    const size_t fields = text[size - 1] == separator ? separators : separators + 1;
    places[0] = SIZE_MAX;  // start + 1 wraps to 0
    places[std::min(separators, static_cast<size_t>(kMaxFields)) + 1] = size;
    table.count = static_cast<int>(std::min(fields, static_cast<size_t>(kMaxFields)));
    return table.count;
}
