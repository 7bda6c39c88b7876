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

// weewx's units that the WSWin conversions turn into a metric one, and that metric unit.
struct MetricConversion {
    std::string_view unit;
    WswinUnit conversion;
    std::string_view metricUnit;
};

constexpr MetricConversion kMetricConversions[] = {
    {"degree_C", WswinUnit::none, "degree_C"},
    {"degree_F", WswinUnit::fahrenheit, "degree_C"},
    {"km_per_hour", WswinUnit::none, "km_per_hour"},
    {"meter_per_second", WswinUnit::metresPerSecond, "km_per_hour"},
    {"mile_per_hour", WswinUnit::milesPerHour, "km_per_hour"},
    {"knot", WswinUnit::knots, "km_per_hour"},
    {"hPa", WswinUnit::none, "hPa"},
    {"inHg", WswinUnit::inchesOfMercury, "hPa"},
    {"mmHg", WswinUnit::millimetresOfMercury, "hPa"},
    {"mm", WswinUnit::none, "mm"},
    {"inch", WswinUnit::inches, "mm"},
    {"mm_per_hour", WswinUnit::none, "mm_per_hour"},
    {"inch_per_hour", WswinUnit::inches, "mm_per_hour"},
};

const MetricConversion* metricConversionOf(std::string_view unit) {
    for (const MetricConversion& conversion : kMetricConversions) {
        if (conversion.unit == unit) return &conversion;
    }
    return nullptr;
}

// The columns after found that hold the same reading in another unit, as further sources;
// the reading's unit becomes the metric one when there is any.
void addOtherUnits(const FieldTable& header, const std::vector<std::string>& names,
                   const WeewxReading& reading, int found, WeewxMappedReading& mapped) {
    const MetricConversion* first = metricConversionOf(mapped.unit);
    if (first == nullptr || !reading.fixedUnit.empty()) return;
    for (int k = found + 1; k <= header.count; ++k) {
        if (!isNameOf(reading, names[static_cast<size_t>(k)])) continue;
        const std::string_view unit = weewxUnitOf(unitSpellingOf(fieldAt(header, k)), reading.kind);
        const MetricConversion* other = metricConversionOf(unit);
        if (unit == mapped.unit || other == nullptr || other->metricUnit != first->metricUnit) {
            continue;  // a second column in the same unit, or none that converts
        }
        mapped.sources.push_back({k, other->conversion});
    }
    if (mapped.sources.size() > 1) {
        mapped.unit = first->metricUnit;
        mapped.sources.front().conversion = first->conversion;
    }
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
            map.epochColumn = k;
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
        WeewxMappedReading& mapped = map.readings.emplace_back();
        mapped.field = reading.field;
        mapped.column = column;
        mapped.unit = reading.fixedUnit.empty() ? unit : reading.fixedUnit;
        mapped.cumulative = reading.cumulative;
        mapped.sources.push_back({found, WswinUnit::none});
        addOtherUnits(header, names, reading, found, mapped);
    }
    return map;
}
