// The field splitter.
#include "output/field_splitter.h"

#include <algorithm>

int splitFields(FieldTable& table, char separator, std::string_view line) {
    if (line.empty()) return 0;
    table.line.assign(line);
    const std::string_view text = table.line;
    int number = 0;
    size_t start = 0;
    for (;;) {
        size_t found = text.find(separator, start);
        size_t end = found == std::string_view::npos ? text.size() : found;
        ++number;
        table.slots[number] = {start, std::min(end - start, kMaxFieldLength)};
        if (found == std::string_view::npos || found + 1 == text.size() || number == kMaxFields) {
            break;
        }
        start = found + 1;
    }
    // Slots above the new count still hold fields of an earlier, longer line.
    for (int stale = number + 1; stale <= table.count; ++stale) table.slots[stale] = {};
    table.count = number;
    return number;
}

std::string_view fieldAt(const FieldTable& table, int number) {
    if (number < 1 || number > table.count) return {};
    const FieldTable::Slot& slot = table.slots[number];
    return std::string_view(table.line).substr(slot.start, slot.length);
}
