// The field splitter.
#include "text/field_splitter.h"

#include <algorithm>
#include <climits>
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

    // The place of every separator is kept. The table grows, at most once per line and
    // only for a line wider than every line before, so that each block of 16 bytes can keep
    // all its separators without asking. Blocks of 16 bytes save 6 % of a -wswin run
    // (PERFORMANCE.md).
    std::vector<size_t>& places = table.separators;  // places[n]: after field n
    size_t separators = 0;
    for (size_t scan = 0; scan < size; scan += kBlockBytes) {
        uint32_t mask = bytesEqual(loadBlock(text + scan), separator);
        if (size - scan < kBlockBytes) mask &= (1u << (size - scan)) - 1;  // not the padding
        if (separators + kBlockBytes + 2 > places.size()) {
            places.resize(std::max(2 * places.size(), separators + kBlockBytes + 2));
        }
        size_t* const place = places.data();
        while (mask != 0) {
            place[++separators] = scan + firstSetBit(mask);
            mask &= mask - 1;
        }
    }
    if (places.size() < 2) places.resize(2);
    // A separator at the very end gives no empty last field.
    const size_t fields = text[size - 1] == separator ? separators : separators + 1;
    places[0] = SIZE_MAX;  // start + 1 wraps to 0
    places[separators + 1] = size;
    table.count = static_cast<int>(std::min<size_t>(fields, INT_MAX));
    return table.count;
}
