// The WSWin import file: a fixed header line and one converted row per merged data line.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "io/line_writer.h"
#include "text/field_splitter.h"
#include "wswin/value_cache.h"
#include "wswin/value_conversion.h"
#include "wswin/wswin_columns.h"
#include "wswin/wswin_date.h"

// The WSWin file and what its writer keeps between rows.
struct WswinWriter {
    LineWriter file;
    bool empty = false;                 // every "--" is removed from the values
    std::array<int, 35> valueFields{};  // the merged field of each value column, from the header
    std::array<WswinUnit, 35> units{};  // the unit of each value column, fixed by the header
    WswinValueCache convertedValues;    // converted readings, remembered by unit and text
    CurrentDate today;                  // unfixed: the clock is read when a date text needs it
    WswinDateMemo dateMemo;             // the last date read
    std::string dateTime;               // reused for the date and time of every row
    FieldTable dataFields;              // the current merged data line; its count is reported
};

// Creates the WSWin file at path and writes its header line; the merged field and the
// unit of each value column are found once in the merged header's fields, whose parts
// have the widths of layout. Throws the RunFailure of exit code 5 when the file cannot be
// created.
void startWswinFile(WswinWriter& writer, const std::string& path, const FieldTable& headerFields,
                    const MergedLayout& layout, bool empty);

// Splits one merged data line (after the empty-marker rule, before the Excel form) and
// writes its row: date;time and the 35 converted values, joined by ";".
void writeWswinRow(WswinWriter& writer, std::string_view line);
