// Fuzz target: the date and time readers of the time column and the WSWin date and time
// text, on any text and on dates and times written the way the station writes them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "wswin/wswin_date.h"

namespace {

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads digits at text[at..at+count) as a number; -1 when one is no digit.
int digitsAt(std::string_view text, size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The result is ";" or "DD.MM.YYYY;HH:MM" naming a day that exists and a time of day.
void checkShape(std::string_view result, std::string_view text) {
    if (result == ";") return;
    FUZZ_REQUIRE(result.size() == 16 && result[2] == '.' && result[5] == '.' && result[10] == ';' &&
                     result[13] == ':',
                 escapedBytes(text) + " gave " + escapedBytes(result));
    const int day = digitsAt(result, 0, 2);
    const int month = digitsAt(result, 3, 2);
    const int year = digitsAt(result, 6, 4);
    const int hour = digitsAt(result, 11, 2);
    const int minute = digitsAt(result, 14, 2);
    FUZZ_REQUIRE(year >= 1 && month >= 1 && month <= 12 && day >= 1 &&
                     day <= daysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
                     minute <= 59,
                 escapedBytes(text) + " gave " + escapedBytes(result));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    CurrentDate today;
    today.fixed = true;
    today.year = input.ConsumeIntegralInRange(1, 9999);
    today.month = input.ConsumeIntegralInRange(1, 12);
    today.day = input.ConsumeIntegralInRange(1, daysInMonth(today.year, today.month));

    // A date and time as the station writes it comes back as the same date and time.
    const int year = input.ConsumeIntegralInRange(1000, 9999);
    const int month = input.ConsumeIntegralInRange(1, 12);
    const int day = input.ConsumeIntegralInRange(1, daysInMonth(year, month));
    const int hour = input.ConsumeIntegralInRange(0, 23);
    const int minute = input.ConsumeIntegralInRange(0, 59);
    const int second = input.ConsumeIntegralInRange(0, 59);
    char text[64];
    char expected[32];
    std::snprintf(expected, sizeof expected, "%02d.%02d.%04d;%02d:%02d", day, month, year, hour,
                  minute);
    const char* const forms[] = {"%d/%02d/%02d %02d:%02d", "%d/%d/%d %d:%02d:%02d",
                                 "%d-%02d-%02d %02d:%02d"};
    for (const char* form : forms) {
        std::snprintf(text, sizeof text, form, year, month, day, hour, minute, second);
        std::string out;
        appendWswinDateTime(text, today, out);
        FUZZ_REQUIRE(out == expected, std::string(text) + " gave " + out);
    }

    // Any text of up to 255 bytes, the most a field holds: one of the two shapes, the same
    // each time, appended after what out held.
    const std::string field = input.ConsumeRandomLengthString(255);
    std::string first = "kept";
    appendWswinDateTime(field, today, first);
    FUZZ_REQUIRE(first.compare(0, 4, "kept") == 0, first);
    checkShape(std::string_view(first).substr(4), field);
    std::string again;
    appendWswinDateTime(field, today, again);
    FUZZ_REQUIRE(again == first.substr(4), escapedBytes(field));

    // Through a memo kept across inputs, and so across current dates, as in a run: the
    // same as reading afresh.
    static WswinDateMemo memo;
    for (int time = 0; time < 2; ++time) {
        std::string remembered;
        appendWswinDateTime(field, today, memo, remembered);
        FUZZ_REQUIRE(remembered == again, escapedBytes(field));
    }
    return 0;
}
