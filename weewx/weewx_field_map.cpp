// Finds the weewx readings in the merged header.
#include "weewx/weewx_field_map.h"

#include <algorithm>

#include "text/ascii.h"
#include "text/reading_name.h"

namespace {

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (toLowerAscii(a[i]) != toLowerAscii(b[i])) return false;
    }
    return true;
}

// The text between a column name's first "(" and the ")" after it (or the name's end);
// empty when the name has no "(".
std::string_view unitSpellingOf(std::string_view column) {
    const size_t open = column.find('(');
    if (open == std::string_view::npos) return {};
    const size_t close = column.find(')', open + 1);
    return column.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
}

bool isNameOf(const WeewxReading& reading, const std::string& name) {
    for (std::string_view wanted : reading.names) {
        if (!wanted.empty() && name == wanted) return true;
    }
    return false;
}

}  // namespace

std::string_view weewxUnitOf(std::string_view spelling, WeewxUnitKind kind) {
    for (const WeewxUnitSpelling& known : kWeewxUnitSpellings) {
        if (known.kind == kind && sameIgnoringAsciiCase(known.spelling, spelling)) {
            return known.unit;
        }
    }
    return {};
}

WeewxFieldMap buildWeewxFieldMap(const FieldTable& header, int defaultFields) {
    // Each column's name is made once, not once for every reading that looks at it.
    std::vector<std::string> names(static_cast<size_t>(header.count) + 1);
    for (int k = 1; k <= header.count; ++k) {
        names[static_cast<size_t>(k)] = readingName(fieldAt(header, k));
    }
    WeewxFieldMap map;
    map.timeColumn = fieldAt(header, 1);
    // Only the main files' Timestamp has a value on every line: a side file's is "--" where
    // that file has no line, and weewx gives up on a time it cannot read.
    for (int k = 2; k <= std::min(defaultFields, header.count); ++k) {
        if (names[static_cast<size_t>(k)] == "timestamp") {
            map.timeColumn = fieldAt(header, k);
            map.epochTime = true;
            break;
        }
    }
    for (const WeewxReading& reading : kWeewxReadings) {
        const bool needsUnit = reading.kind != WeewxUnitKind::uvIndex;
        int found = 0;
        int withoutUnit = 0;
        for (int k = 2; k <= header.count && found == 0; ++k) {
            if (!isNameOf(reading, names[static_cast<size_t>(k)])) continue;
            if (!needsUnit || !unitSpellingOf(fieldAt(header, k)).empty()) {
                found = k;
            } else if (withoutUnit == 0) {
                withoutUnit = k;
            }
        }
        if (found == 0) {
            if (withoutUnit != 0 && !reading.quietWithoutUnit) {
                map.leftOut.push_back({reading.field, std::string(fieldAt(header, withoutUnit)),
                                       WeewxLeftOutReason::noUnit});
            }
            continue;
        }
        const std::string_view column = fieldAt(header, found);
        const std::string_view unit =
            needsUnit ? weewxUnitOf(unitSpellingOf(column), reading.kind) : reading.fixedUnit;
        if (unit.empty()) {
            map.leftOut.push_back(
                {reading.field, std::string(column), WeewxLeftOutReason::unknownUnit});
            continue;
        }
        map.readings.push_back({reading.field, std::string(column),
                                reading.fixedUnit.empty() ? unit : reading.fixedUnit,
                                reading.cumulative});
    }
    return map;
}
