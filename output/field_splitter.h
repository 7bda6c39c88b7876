// The field splitter: one line cut at a separator byte into a fixed table of numbered fields.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr int kMaxFields = 299;
inline constexpr size_t kMaxFieldLength = 255;

// Slots 0 to 300; the splitter writes 1..299, while 0 and 300 stay empty. The
// content is kept until the next split of a non-empty line. The table owns a copy of
// the split line and holds each field as a place in it, so that a split allocates
// nothing once the copy has grown to the longest line, and the table may be copied.
struct FieldTable {
    struct Slot {
        size_t start = 0;
        size_t length = 0;  // at most kMaxFieldLength
    };
    std::string line;
    std::array<Slot, kMaxFields + 2> slots{};
    int count = 0;  // fields stored by the last split of a non-empty line
};

// Splits line at separator into table; returns the count (0 for an empty line,
// which leaves the table as it was). A field longer than 255 bytes is stored as its
// first 255 bytes; fields after the 299th are neither stored nor counted; a
// separator at the very end gives no empty last field.
int splitFields(FieldTable& table, char separator, std::string_view line);

// Field number n (0..300); empty for numbers outside 1..count of the last split.
inline std::string_view fieldAt(const FieldTable& table, int number) {
    if (number < 1 || number > table.count) return {};
    const FieldTable::Slot& slot = table.slots[static_cast<size_t>(number)];
    return std::string_view(table.line.data() + slot.start, slot.length);
}
