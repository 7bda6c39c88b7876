// Writes the records of the weewx import file.
#include "weewx/weewx_records.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include "text/number_reader.h"
#include "text/number_writer.h"
#include "text/station_time.h"

namespace {

// Fields 1 to lastColumn of the line (the time is field 1); a field the line lacks is empty.
void splitUpTo(std::string_view line, int lastColumn, std::vector<std::string_view>& fields) {
    fields.assign(static_cast<size_t>(lastColumn) + 1, std::string_view());
    size_t start = 0;
    for (int k = 1; k <= lastColumn; ++k) {
        const size_t comma = line.find(',', start);
        fields[static_cast<size_t>(k)] = line.substr(start, comma - start);
        if (comma == std::string_view::npos) return;
        start = comma + 1;
    }
}

bool holdsReading(std::string_view field) {
    return !field.empty() && field != "--";
}

// The decimals a reading is written with: those after its ".".
int decimalsOf(std::string_view text) {
    const size_t point = text.find('.');
    if (point == std::string_view::npos) return 0;
    size_t end = point + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return static_cast<int>(end - point - 1);
}

// A reading in another unit, converted: one decimal more than it was written with, which
// keeps every step of the written reading apart in the new unit (the factors lie between
// 5/9 and 33.9). Nothing for a text that is no number.
void appendConverted(WswinUnit conversion, std::string_view text, std::string& out) {
    double reading = 0;
    if (!readNumber(text, reading) || !std::isfinite(reading)) return;
    appendNearestNumber(metricReading(conversion, reading), decimalsOf(text) + 1, out);
}

bool readEpoch(std::string_view text, int64_t& epoch) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), epoch);
    return error == std::errc() && end == text.data() + text.size();
}

// The instant of the line's time in the run's zone; false when its local time does not exist
// or is no time.
bool localInstant(WeewxRecords& records, std::string_view time, int64_t& instant) {
    const std::optional<int64_t> wall = readTimeColumnSeconds(time, CurrentDate{});
    if (!wall) return false;
    // The zone's offset is looked up once per local hour; changes come on the hour.
    const int64_t hour = *wall >= 0 ? *wall / 3600 : (*wall - 3599) / 3600;
    if (hour != records.cachedHour) {
        records.cachedHour = hour;
        records.cachedInstants = instantsOfWallClock(hour * 3600);
    }
    const ZoneInstants& at = records.cachedInstants;
    const int64_t intoHour = *wall - hour * 3600;
    if (at.count == 0) return false;
    instant = at.first + intoHour;
    // The hour the clock goes back stands twice: summer time while it goes on from the
    // record before, winter time once it has gone back.
    if (at.count == 2 && records.anyWritten && instant <= records.lastInstant) {
        instant = at.second + intoHour;
    }
    return true;
}

}  // namespace

std::string weewxRecordHeader(const WeewxFieldMap& map) {
    std::string header = "dateTime";
    for (const WeewxMappedReading& reading : map.readings) {
        header += ',';
        header += reading.field;
    }
    return header;
}

void startWeewxRecords(WeewxRecords& records, const WeewxFieldMap& map, int epochColumn) {
    records.epochColumn = epochColumn;
    records.lastColumn = std::max(1, epochColumn);
    for (const WeewxMappedReading& reading : map.readings) {
        for (const WeewxSource& source : reading.sources) {
            records.lastColumn = std::max(records.lastColumn, source.column);
        }
    }
}

bool makeWeewxRecord(WeewxRecords& records, const WeewxFieldMap& map, std::string_view line) {
    splitUpTo(line, records.lastColumn, records.fields);
    int64_t instant = 0;
    const bool known =
        records.epochColumn > 0
            ? readEpoch(records.fields[static_cast<size_t>(records.epochColumn)], instant)
            : localInstant(records, records.fields[1], instant);
    if (!known) {
        ++records.noInstant;
        return false;
    }
    if (records.anyWritten && instant <= records.lastInstant) {
        ++records.repeatedTimes;
        return false;
    }
    records.anyWritten = true;
    records.lastInstant = instant;
    ++records.written;

    std::string& out = records.record;
    out.clear();
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, instant).ptr);
    for (const WeewxMappedReading& reading : map.readings) {
        out += ',';
        for (const WeewxSource& source : reading.sources) {
            const std::string_view field = records.fields[static_cast<size_t>(source.column)];
            if (!holdsReading(field)) continue;
            if (source.conversion == WswinUnit::none) {
                out += field;
            } else {
                appendConverted(source.conversion, field, out);
            }
            break;
        }
    }
    return true;
}
