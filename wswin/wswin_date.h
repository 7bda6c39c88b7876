// Converts the time column of a merged line into the date and time fields of a WSWin row.
#pragma once

#include <string>
#include <string_view>

#include "text/station_time.h"

// The last date text read and what it gave. A time column repeats its date for a whole
// day, so a run reads each date once (PERFORMANCE.md). A date read against the current date is not
// kept, since the current date may change while the run goes on.
struct WswinDateMemo {
    bool valid = false;
    std::string text;
    bool readable = false;
    int year = 0;
    int month = 0;
    int day = 0;
};

// Appends "DD.MM.YYYY;HH:MM" for a time column such as "2023/01/05 10:20", or a lone ";"
// (both fields empty) when it is no readable date and time. A date alone is at 00:00, a
// time alone on 30.12.1899; seconds and milliseconds are read and dropped.
void appendWswinDateTime(std::string_view text, const CurrentDate& today, WswinDateMemo& memo,
                         std::string& out);

// The same with nothing kept from an earlier call.
void appendWswinDateTime(std::string_view text, const CurrentDate& today, std::string& out);
