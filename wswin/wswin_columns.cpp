// Finds the merged fields of the WSWin values in the merged header.
#include "wswin/wswin_columns.h"

#include <algorithm>

#include "text/ascii.h"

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

int64_t findField(const FieldTable& header, const MergedLayout& layout, const WswinColumn& column) {
    const int64_t before = fieldBeforePart(column.part, layout);
    const int64_t first = column.part == MergedPart::defaultPart ? 2 : 1;
    // Fields past the splitter's 299 have no name to match.
    const int64_t last = std::min(searchedFields(column.part, layout), kPastTheFields - before);
    if (!column.name.empty()) {
        const std::string wanted = readingName(column.name);
        for (int64_t place = first; place <= last; ++place) {
            if (readingName(fieldAt(header, static_cast<int>(before + place))) == wanted) {
                return before + place;
            }
        }
    }
    return before + column.place;
}

}  // namespace

std::string readingName(std::string_view headerField) {
    std::string name;
    for (char c : headerField.substr(0, headerField.find('('))) {
        if (c == ' ') continue;
        name.push_back(toLowerAscii(c));
    }
    return name;
}

std::array<int, 35> findWswinValueFields(const FieldTable& header, const MergedLayout& layout) {
    std::array<int, 35> fields{};
    for (size_t column = 0; column < kWswinColumns.size(); ++column) {
        fields[column] = static_cast<int>(
            std::min(findField(header, layout, kWswinColumns[column]), kPastTheFields));
    }
    return fields;
}
