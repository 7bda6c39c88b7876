// The WSWin import file: a fixed header line and one converted row per merged data line.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "output/value_cache.h"
#include "output/value_conversion.h"
#include "output/wswin_columns.h"
#include "output/wswin_date.h"

struct RunContext;

// What the WSWin writer keeps between rows.
struct WswinState {
    std::array<int, 35> valueFields{};  // the merged field of each value column, from the header
    std::array<WswinUnit, 35> units{};  // the unit of each value column, fixed by the header
    WswinValueCache convertedValues;    // converted readings, remembered by unit and text
    CurrentDate today;                  // unfixed: the clock is read when a date text needs it
    WswinDateMemo dateMemo;             // the last date read
    std::string dateTime;               // reused for the date and time of every row
};

// Creates the WSWin file and writes its header line; the merged field and the unit of each
// value column are found once in the header field list, whose parts have the widths of
// layout. Ends the run with exit code 5 when the file cannot be created or names a file
// that the merge holds open or a gathered station file.
void startWswinFile(RunContext& run, const MergedLayout& layout);

// Splits one merged data line (after the empty-marker rule, before the Excel form) and
// writes its row: date;time and the 35 converted values, joined by ";".
void writeWswinRow(RunContext& run, std::string_view line);
