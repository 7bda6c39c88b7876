// The WSWin import file: a fixed header line and one converted row per merged data line.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "io/whole_file.h"
#include "text/field_splitter.h"
#include "wswin/value_cache.h"
#include "wswin/value_conversion.h"
#include "wswin/wswin_columns.h"
#include "wswin/wswin_date.h"

// The merged fields of one value column beyond its first and the unit of each, fixed by
// the header: a row takes them only when its first field holds no reading.
struct WswinFurtherFields {
    WswinValueFields candidates;  // all of them, the first included
    std::array<WswinUnit, WswinValueFields::kMaxFields> units{};
};

// The WSWin file and what its writer keeps between rows.
struct WswinWriter {
    WholeFile file;                     // begun by the merge, which also puts it in place
    bool empty = false;                 // every "--" is removed from the values
    std::array<int, 35> valueFields{};  // the first merged field of each value column
    std::array<WswinUnit, 35> units{};  // its unit
    std::array<bool, 35> further{};     // the column has further fields
    bool anyFurther = false;
    std::array<WswinFurtherFields, 35> furtherFields;
    WswinValueCache convertedValues;  // converted readings, remembered by unit and text
    CurrentDate today;                // unfixed: the clock is read when a date text needs it
    WswinDateMemo dateMemo;           // the last date read
    std::string dateTime;             // reused for the date and time of every row
    FieldTable dataFields;            // the current merged data line; its count is reported
};

// Writes the header line to the begun WSWin file; the merged fields and the units of each
// value column are found once in the merged header's fields, whose parts stand as layout
// says.
void startWswinFile(WswinWriter& writer, const FieldTable& headerFields, const MergedLayout& layout,
                    bool empty);

// Splits one merged data line (after the empty-marker rule, before the Excel form) and
// writes its row: date;time and the 35 converted values, joined by ";". A value whose
// reading stands in several fields is taken from the first that holds a reading.
void writeWswinRow(WswinWriter& writer, std::string_view line);
