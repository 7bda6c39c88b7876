// The weewx import file: one record per merged line, at its true instant, with each mapped
// reading in its one unit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/clock.h"
#include "weewx/weewx_field_map.h"

// What writing the records notes, reused from line to line.
struct WeewxRecords {
    int epochColumn = 0;  // the main part's Timestamp column, or 0: the time in the run's zone
    int lastColumn = 1;   // the highest column any record reads
    std::vector<std::string_view> fields;  // of the current merged line, by column
    std::string record;                    // the current record's text
    bool anyWritten = false;
    int64_t lastInstant = 0;  // of the record written last
    // The instants of the start of the local hour read last: the hours of a card repeat.
    int64_t cachedHour = INT64_MIN;
    ZoneInstants cachedInstants;
    uint64_t written = 0;
    uint64_t noInstant = 0;      // a local time that the spring change skips, or no time at all
    uint64_t repeatedTimes = 0;  // an instant not after the record before: left out
};

// The header line of the import file: "dateTime" and weewx's name of each mapped reading.
std::string weewxRecordHeader(const WeewxFieldMap& map);

// Makes ready to write the records of the merged lines under the field map; epochColumn is
// the Timestamp column of the main part, or 0.
void startWeewxRecords(WeewxRecords& records, const WeewxFieldMap& map, int epochColumn);

// The record of one merged data line (before its Excel form), into records.record; false
// when the line is left out (its instant is none, or not after the one written before; both
// are counted). The instant is the Timestamp where the line has one, else its time in the
// run's zone: in the hour an autumn change repeats, the summer-time instant while it comes
// after the record before, the winter-time one from the time the clock went back.
bool makeWeewxRecord(WeewxRecords& records, const WeewxFieldMap& map, std::string_view line);
