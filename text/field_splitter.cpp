// The field splitter.
#include "text/field_splitter.h"

#include <algorithm>
#include <cstdint>

#include "io/byte_blocks.h"

int splitFields(FieldTable& table, char separator, std::string_view line) {
    if (line.empty()) return 0;
    // The copy carries padding, so that whole blocks can be read up to its end and past
    // any field.
    const size_t size = line.size();
    table.line.reserve(size + kReadablePast);  // the padding must not double a long line's copy
    table.line.assign(line);
    table.line.append(kReadablePast, '\0');
    const char* text = table.line.data();

    // Every separator is counted; the places of the first 299 are kept, which bound the
    // first 299 fields. While a whole block of separators still fits, they are kept
    // without asking. Blocks of 16 bytes save 6 % of a -wswin run (PERFORMANCE.md).
    size_t* const places = table.separators.data();  // places[n]: after field n
    size_t separators = 0;
    for (size_t scan = 0; scan < size; scan += kBlockBytes) {
        uint32_t mask = bytesEqual(loadBlock(text + scan), separator);
        if (size - scan < kBlockBytes) mask &= (1u << (size - scan)) - 1;  // not the padding
        if (separators + kBlockBytes <= static_cast<size_t>(kMaxFields)) {
            while (mask != 0) {
                places[++separators] = scan + firstSetBit(mask);
                mask &= mask - 1;
            }
            continue;
        }
        while (mask != 0) {
            if (separators < static_cast<size_t>(kMaxFields)) {
                places[separators + 1] = scan + firstSetBit(mask);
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
