// Finds the merged fields of the WSWin values in the merged header.
#include "wswin/wswin_columns.h"

#include <algorithm>
#include <vector>

namespace {

// Field 300 is never filled: every number past the splitter's reach reads as empty there.
constexpr int64_t kPastTheFields = kMaxFields + 1;

// The field before the first field of a part.
int64_t fieldBeforePart(MergedPart part, const MergedLayout& layout) {
    switch (part) {
        case MergedPart::defaultPart:
            return 0;
        case MergedPart::channels:
            return layout.defaultFields;
        case MergedPart::special:
            return layout.defaultFields + kChannelPartFields;
        case MergedPart::special1:
            return layout.defaultFields + kChannelPartFields + layout.specialLabels;
    }
    return 0;
}

// The number of fields of a part that may carry a reading's name: the default part without
// its time column.
int64_t searchedFields(MergedPart part, const MergedLayout& layout) {
    switch (part) {
        case MergedPart::defaultPart:
            return layout.defaultFields;
        case MergedPart::channels:
            return 0;  // channel labels are numbered, not named
        case MergedPart::special:
            return layout.specialLabels;
        case MergedPart::special1:
            return layout.special1Labels;
    }
    return 0;
}

// names[k] is the reading name of header field k, for k up to 300 (0 and 300 stay empty).
using HeaderNames = std::vector<std::string>;

int64_t findField(const HeaderNames& names, const MergedLayout& layout, const WswinColumn& column) {
    const int64_t before = fieldBeforePart(column.part, layout);
    const int64_t first = column.part == MergedPart::defaultPart ? 2 : 1;
    // Fields past the splitter's 299 have no name to match.
    const int64_t last = std::min(searchedFields(column.part, layout), kPastTheFields - before);
    if (!column.name.empty()) {
        const std::string wanted = readingName(column.name);
        for (int64_t place = first; place <= last; ++place) {
            if (names[static_cast<size_t>(before + place)] == wanted) {
                return before + place;
            }
        }
    }
    return before + column.place;
}

}  // namespace

std::array<int, 35> findWswinValueFields(const FieldTable& header, const MergedLayout& layout) {
    // Each header field's name is made once, not once for every column that looks at it.
    HeaderNames names(kPastTheFields + 1);
    for (int k = 1; k <= header.count; ++k) {
        names[static_cast<size_t>(k)] = readingName(fieldAt(header, k));
    }
    std::array<int, 35> fields{};
    for (size_t column = 0; column < kWswinColumns.size(); ++column) {
        fields[column] = static_cast<int>(
            std::min(findField(names, layout, kWswinColumns[column]), kPastTheFields));
    }
    return fields;
}
