// Finds the merged fields of the WSWin values in the merged header.
#include "wswin/wswin_columns.h"

#include <algorithm>
#include <vector>

namespace {

// names[k] is the reading name of header field k, for k up to the header's count.
using HeaderNames = std::vector<std::string>;

// The fields of part whose names equal one of the column's names, in their order.
WswinValueFields fieldsNamed(const HeaderNames& names, const PartPlace& part, MergedPart which,
                             const WswinColumn& column) {
    WswinValueFields found;
    if (!part.present) return found;
    // The time column heads the default part and is never a reading.
    const int64_t first = part.before + (which == MergedPart::defaultPart ? 2 : 1);
    const int64_t last = std::min(part.before + part.width, static_cast<int64_t>(names.size()) - 1);
    std::array<std::string, 2> wanted;
    for (size_t n = 0; n < column.names.size(); ++n) wanted[n] = readingName(column.names[n]);
    for (int64_t field = first; field <= last && found.count < WswinValueFields::kMaxFields;
         ++field) {
        // at(): a part placed past the header's fields fails loudly in the tests of every
        // build instead of reading beyond the names; this runs once per run, not per line.
        const std::string& name = names.at(static_cast<size_t>(field));
        for (size_t n = 0; n < wanted.size(); ++n) {
            if (column.names[n].empty() || name != wanted[n]) continue;
            found.fields[found.count++] = static_cast<int>(field);
            break;
        }
    }
    return found;
}

WswinValueFields findFields(const HeaderNames& names, const MergedLayout& layout,
                            const WswinColumn& column) {
    const PartPlace& own = partPlace(layout, column.part);
    WswinValueFields found = fieldsNamed(names, own, column.part, column);
    if (found.count > 0) return found;
    if (column.alsoInAllSensors) {
        found = fieldsNamed(names, partPlace(layout, MergedPart::allSensors),
                            MergedPart::allSensors, column);
        if (found.count > 0) return found;
    }
    found.count = 1;
    found.fields[0] = own.present
                          ? static_cast<int>(std::min<int64_t>(own.before + column.place, kNoField))
                          : kNoField;
    return found;
}

}  // namespace

MergedLayout layoutOfParts(const std::array<int64_t, kMergedPartCount>& widths) {
    MergedLayout layout;
    int64_t before = 0;
    for (size_t part = 0; part < kMergedPartCount; ++part) {
        if (widths[part] < 0) continue;
        layout.parts[part] = PartPlace{true, before, widths[part]};
        before += widths[part];
    }
    return layout;
}

std::array<WswinValueFields, 35> findWswinValueFields(const FieldTable& header,
                                                      const MergedLayout& layout) {
    // Each header field's name is made once, not once for every column that looks at it.
    HeaderNames names(static_cast<size_t>(header.count) + 1);
    for (int k = 1; k <= header.count; ++k) {
        names[static_cast<size_t>(k)] = readingName(fieldAt(header, k));
    }
    std::array<WswinValueFields, 35> fields{};
    for (size_t column = 0; column < kWswinColumns.size(); ++column) {
        fields[column] = findFields(names, layout, kWswinColumns[column]);
    }
    return fields;
}
