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

// The WSWin file and what its writer keeps between rows.
struct WswinWriter {
    WholeFile file;                     // begun by the merge, which also puts it in place
    bool empty = false;                 // every "--" is removed from the values
    std::array<int, 35> valueFields{};  // the merged field of each value column, from the header
    std::array<WswinUnit, 35> units{};  // the unit of each value column, fixed by the header
    WswinValueCache convertedValues;    // converted readings, remembered by unit and text
    CurrentDate today;                  // unfixed: the clock is read when a date text needs it
    WswinDateMemo dateMemo;             // the last date read
    std::string dateTime;               // reused for the date and time of every row
    FieldTable dataFields;              // the current merged data line; its count is reported
};

// Writes the header line to the begun WSWin file; the merged field and the unit of each
// value column are found once in the merged header's fields, whose parts have the widths
// of layout.
void startWswinFile(WswinWriter& writer, const FieldTable& headerFields, const MergedLayout& layout,
                    bool empty);

// Splits one merged data line (after the empty-marker rule, before the Excel form) and
// writes its row: date;time and the 35 converted values, joined by ";".
void writeWswinRow(WswinWriter& writer, std::string_view line);
