// The field splitter: one line cut at a separator byte into a fixed table of numbered fields.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kMaxFieldLength = 255;
// The field counts that the summary lines report stop at this number, as they always have;
// every field is split and can be read all the same.
inline constexpr int kMostCountedFields = 299;

// The fields of the last non-empty line split; reading any other number gives an empty
// field. Every field stays readable for kReadablePast bytes past its end (io/byte_blocks.h):
// the table's copy of the line carries that much padding. The content is kept until the next
// split of a non-empty line. The table owns a copy of the split line and holds the places of
// its separators, so that a split allocates nothing once both have grown to the longest and
// widest line, and the table may be copied.
struct FieldTable {
    std::string line;
    // separators[n] is the place of the separator after field n, for every separator; the
    // one after them is the size, where the last field ends without a separator, and
    // separators[0] is one before the line, so that field n always runs from
    // separators[n - 1] + 1 to separators[n].
    std::vector<size_t> separators;
    int count = 0;  // fields of the last split of a non-empty line
};

// Splits line at separator into table; returns the count (0 for an empty line, which leaves
// the table as it was). A field longer than 255 bytes is read as its first 255 bytes; a
// separator at the very end gives no empty last field.
int splitFields(FieldTable& table, char separator, std::string_view line);

// A field count as the summary lines report it: at most kMostCountedFields.
inline int countedFields(int count) {
    return std::min(count, kMostCountedFields);
}

// Field number n; empty for numbers outside 1..count of the last split.
inline std::string_view fieldAt(const FieldTable& table, int number) {
    if (number < 1 || number > table.count) return {};
    const size_t n = static_cast<size_t>(number);
    const size_t start = table.separators[n - 1] + 1;
    return std::string_view(table.line.data() + start,
                            std::min(table.separators[n] - start, kMaxFieldLength));
}
