// The time column read as a date and a time of day, in every form the stations and the WSWin
// date reader take: for the WSWin row, and for the order of two times that are not equal.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The local date that a date text without its year or month, or with a year of at most two
// digits, is read against. Left unfixed, as in a run, the clock is read each time such a
// date is read, so that "current" means the moment of reading (station files write full
// dates, so this is rare). Tests set `fixed` and a date of their choosing.
struct CurrentDate {
    bool fixed = false;
    int year = 0;
    int month = 0;
    int day = 0;
};

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct ClockTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// A time text alone stands on the first day of WSWin's calendar.
inline constexpr CalendarDate kDateOfTimeAlone{1899, 12, 30};

// Reads up to three numbers separated by "/" or "-": year/month/day, month/day or day, with
// blanks inside ignored and trailing BS, TAB, LF, FF, CR and blanks dropped. Only the first
// four digits of a number count; a year of at most two digits is read in the century
// window of the fifty years before and after the current year. usedToday is set when the
// result depends on the current date. False when it is no date that exists.
bool readDateText(std::string_view text, const CurrentDate& today, CalendarDate& date,
                  bool& usedToday);

// Reads hour[:minute[:second[.millisecond]]] with blanks between the parts, and one AM or
// PM either before the hour or after the last number. False when it is no time of day.
bool readClockText(std::string_view text, ClockTime& time);

// A time column cut into its date text and its time-of-day text: at the blank nearest before
// the first ":". Without a ":" it is a date alone; without a blank before it, a time alone.
struct TimeColumnTexts {
    bool hasDate = false;
    bool hasClock = false;
    std::string_view date;
    std::string_view clock;
};
TimeColumnTexts splitTimeColumn(std::string_view text);

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t year, int month, int day);

// Seconds since 1970-01-01 00:00 of the date and time of day that a time column shows, as
// its wall clock shows it (no time zone): a date alone is at 00:00, a time alone on
// kDateOfTimeAlone. Nothing when the text is no readable date and time. The forms the
// stations write ("2024/05/04 11:10", "2024-09-18 14:25", with ":SS") are read at once.
std::optional<int64_t> readTimeColumnSeconds(std::string_view text, const CurrentDate& today);
