// The WSWin import file: a fixed header line and one converted row per merged data line.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "output/value_cache.h"
#include "output/value_conversion.h"
#include "output/wswin_date.h"

struct RunContext;

// Field 1 of the merged line gives the date and time; these 35 merged fields give the
// values, in the order of the WSWin columns. The numbers are fixed; they assume the
// usual layout of the merged line and do not follow the actual header.
inline constexpr std::array<int, 35> kWswinValueFields = {
    2,  3,  12, 4,  5,  8,  10, 9,  17, 13, 14, 22, 25, 26, 29, 30, 33, 34,
    37, 38, 41, 42, 45, 61, 62, 63, 64, 85, 86, 87, 88, 77, 78, 79, 80};

// The WSWin column codes above the date, the time and the 35 values.
inline constexpr std::string_view kWswinHeaderLine =
    ";;1;17;133;2;18;35;36;45;134;42;41;3;19;4;20;5;21;6;22;7;23;8;24;29;30;31;32;25;26;27;"
    "28;13;14;15;16";
static_assert(kWswinHeaderLine.size() == 100);

// What the WSWin writer keeps between rows.
struct WswinState {
    std::array<WswinUnit, 35> units{};  // the unit of each value column, fixed by the header
    WswinValueCache convertedValues;    // converted readings, remembered by unit and text
    CurrentDate today;                  // unfixed: the clock is read when a date text needs it
    WswinDateMemo dateMemo;             // the last date read
    std::string dateTime;               // reused for the date and time of every row
};

// Creates the WSWin file and writes its header line; the units of the value columns are
// taken once from the header field list. Ends the run with exit code 5 when the file
// cannot be created or names a file that the merge holds open or a gathered station file.
void startWswinFile(RunContext& run);

// Splits one merged data line (after the empty-marker rule, before the Excel form) and
// writes its row: date;time and the 35 converted values, joined by ";".
void writeWswinRow(RunContext& run, std::string_view line);
