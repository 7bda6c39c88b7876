// The date and time readers of the time column.
#include "text/station_time.h"

#include "io/clock.h"
#include "text/ascii.h"

namespace {

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so it must already be known to lie in 1 to 12; both callers test
// that earlier in the same condition.
int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Sets usedToday even for a fixed date and never clears it, so the caller has to start it at
// false.
CurrentDate currentDate(const CurrentDate& today, bool& usedToday) {
    usedToday = true;
    if (today.fixed) return today;
    const LocalDateTime now = readLocalClock();
    return CurrentDate{true, now.year, now.month, now.day};
}

// Bytes that may trail a date text and are dropped: BS, TAB, LF, FF, CR and blank.
bool isTrailingFiller(char c) {
    return c == '\x08' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// Both separators a station writes between the numbers of a date: 2024/09/18 on the
// consoles, 2024-09-18 on the gateways.
bool isDateSeparator(char c) {
    return c == '/' || c == '-';
}

// Only the word is folded to lower case, so first and second must be given in lower case.
bool isWord(std::string_view word, char first, char second) {
    return word.size() == 2 && toLowerAscii(word[0]) == first && toLowerAscii(word[1]) == second;
}

// Both bytes must already be known to be digits that lie inside the text.
int twoDigits(const char* p) {
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// "YYYY?MM?DD HH:MM" or "YYYY?MM?DD HH:MM:SS" with one separator "/" or "-" in the date, as
// the stations write it: read without the general steps, which give the same.
std::optional<int64_t> readStationForm(std::string_view text) {
    // With these two lengths every index read below lies inside the text; p[16] to p[18] are
    // touched only at length 19.
    if (text.size() != 16 && text.size() != 19) return std::nullopt;
    const char* p = text.data();
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15}) {
        if (!isDigit(p[i])) return std::nullopt;
    }
    // A date with two different separators is left to the general steps, which accept it.
    if (!isDateSeparator(p[4]) || p[7] != p[4] || p[10] != ' ' || p[13] != ':') {
        return std::nullopt;
    }
    int second = 0;
    if (text.size() == 19) {
        if (p[16] != ':' || !isDigit(p[17]) || !isDigit(p[18])) return std::nullopt;
        second = twoDigits(p + 17);
    }
    const int year = twoDigits(p) * 100 + twoDigits(p + 2);
    const int month = twoDigits(p + 5);
    const int day = twoDigits(p + 8);
    const int hour = twoDigits(p + 11);
    const int minute = twoDigits(p + 14);
    // The month is tested before daysInMonth uses it as an index.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace

bool readDateText(std::string_view text, const CurrentDate& today, CalendarDate& date,
                  bool& usedToday) {
    size_t end = text.size();
    while (end > 0 && isTrailingFiller(text[end - 1])) --end;
    // Past this point the last byte is no blank, so the loop below reaches end - 1 without
    // skipping it and closes the last number there.
    if (end == 0) return false;

    int numbers[3] = {};
    int digitCounts[3] = {};
    int count = 0;
    int value = 0;
    int digits = 0;  // digits of the current number, counted or not
    for (size_t i = 0; i < end; ++i) {
        const char c = text[i];
        if (c == ' ') continue;  // blanks inside a date are ignored
        const bool digit = isDigit(c);
        // Digits past the fourth are counted but not added, which also keeps value from
        // overflowing: "20245" gives 2024 with a count of 5. As blanks do not end a number, "20
        // 24" is 2024 too.
        if (digit) {
            // Only the first four digits of a number count.
            if (digits < 4) value = value * 10 + (c - '0');
            ++digits;
        } else if (!isDateSeparator(c) || digits == 0) {
            return false;
        }
        // A separator or the last byte closes a number. A separator at the very end closes the
        // last number without starting another, so "5/4/" reads as "5/4".
        if (!digit || i == end - 1) {
            // A fourth number is refused before it could be written past the arrays.
            if (count == 3) return false;
            numbers[count] = value;
            digitCounts[count] = digits;
            ++count;
            value = 0;
            digits = 0;
        }
    }

    if (count == 3) {
        date = CalendarDate{numbers[0], numbers[1], numbers[2]};
        // The count of digits decides as well as the value: "24" is moved into the window, while
        // "0024" stays the year 24.
        if (date.year < 100 && digitCounts[0] <= 2) {
            // The century window: the fifty years before and after the current year.
            const int windowStart = currentDate(today, usedToday).year - 50;
            // In 2025 the window starts at 1975 and the base is 1900: 75 gives 1975 and stays, 74
            // gives 1974, lies before the start and becomes 2074.
            date.year += windowStart / 100 * 100;
            if (date.year < windowStart) date.year += 100;
        }
    } else {
        // Taken once, so that year and month come from the same reading of the clock.
        const CurrentDate now = currentDate(today, usedToday);
        date = count == 2 ? CalendarDate{now.year, numbers[0], numbers[1]}
                          : CalendarDate{now.year, now.month, numbers[0]};
    }
    // The date has been written by now even when the result is false, so callers must not use it
    // then.
    return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 &&
           date.day >= 1 && date.day <= daysInMonth(date.year, date.month);
}

bool readClockText(std::string_view text, ClockTime& time) {
    // The form a station writes, "HH:MM", is read at once; it gives what the steps below
    // give. With the date read once per date text, it makes the date and time of a row
    // cheap (PERFORMANCE.md).
    if (text.size() == 5 && isDigit(text[0]) && isDigit(text[1]) && text[2] == ':' &&
        isDigit(text[3]) && isDigit(text[4])) {
        const int hour = twoDigits(text.data());
        const int minute = twoDigits(text.data() + 3);
        if (hour > 23 || minute > 59) return false;
        time = ClockTime{hour, minute, 0};
        return true;
    }
    // The kind of part read last decides what may follow. Blanks leave it unchanged, so "11 10" is
    // refused as a number after a number.
    enum class Last { start, number, colon, point, wordBeforeHour, wordAfterNumbers };
    Last last = Last::start;
    // Parts that are not given stay 0, so "11 PM" is 23:00:00. The colon and point rules below let
    // at most four numbers in.
    int numbers[4] = {};
    int count = 0;
    char halfOfDay = 0;  // 'a' or 'p' once AM or PM is read
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
        } else if (isDigit(c)) {
            if (last != Last::start && last != Last::colon && last != Last::point &&
                last != Last::wordBeforeHour) {
                return false;
            }
            // Without leading zeros: two digits, three for the millisecond.
            const int limit = count == 3 ? 3 : 2;
            int value = 0;
            int significant = 0;
            for (; i < text.size() && isDigit(text[i]); ++i) {
                // Leading zeros do not use up the limit: "007" is 7, while "123" as an hour is
                // refused.
                if (value == 0 && text[i] == '0') continue;
                if (++significant > limit) return false;
                value = value * 10 + (text[i] - '0');
            }
            numbers[count++] = value;
            last = Last::number;
        } else if (c == ':') {
            // A colon may follow only the hour or the minute, and a point only the second.
            if (last != Last::number || (count != 1 && count != 2)) return false;
            last = Last::colon;
            ++i;
        } else if (c == '.') {
            if (last != Last::number || count != 3) return false;
            last = Last::point;
            ++i;
        } else {
            size_t wordEnd = i;
            // A word also ends at a digit, so "PM11:10" and "11:10PM" need no blank.
            while (wordEnd < text.size() && !isDigit(text[wordEnd]) && text[wordEnd] != ':' &&
                   text[wordEnd] != '.' && text[wordEnd] != ' ') {
                ++wordEnd;
            }
            const std::string_view word = text.substr(i, wordEnd - i);
            if (halfOfDay != 0) return false;
            if (isWord(word, 'a', 'm')) {
                halfOfDay = 'a';
            } else if (isWord(word, 'p', 'm')) {
                halfOfDay = 'p';
            } else {
                return false;
            }
            // After a word that follows the numbers only blanks are accepted; after one before the
            // hour, a number must come.
            if (last == Last::start) {
                last = Last::wordBeforeHour;
            } else if (last == Last::number) {
                last = Last::wordAfterNumbers;
            } else {
                return false;
            }
            i = wordEnd;
        }
    }
    // Refuses a text that stops where a number is still due, such as "11:" or "PM".
    if (count == 0 || last == Last::colon || last == Last::point || last == Last::wordBeforeHour) {
        return false;
    }

    int hour = numbers[0];
    if (halfOfDay != 0) {
        // On the twelve-hour clock 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13; "0 PM" and
        // "13 PM" are refused.
        if (hour < 1 || hour > 12) return false;
        if (halfOfDay == 'p' && hour != 12) hour += 12;
        if (halfOfDay == 'a' && hour == 12) hour = 0;
    }
    if (hour > 23 || numbers[1] > 59 || numbers[2] > 59) return false;
    // The millisecond in numbers[3] is checked for its form but not passed on.
    time = ClockTime{hour, numbers[1], numbers[2]};
    return true;
}

TimeColumnTexts splitTimeColumn(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return {true, false, text, {}};
    // Searching backwards from the colon keeps a later blank in the clock text: "2024/05/04 11:10
    // PM" splits into "2024/05/04" and "11:10 PM". Both results are views into the caller's text.
    const size_t blank = text.rfind(' ', colon);
    if (blank == std::string_view::npos) return {false, true, {}, text};
    return {true, true, text.substr(0, blank), text.substr(blank + 1)};
}

int64_t daysFromCivil(int64_t year, int month, int day) {
    // January and February count as the end of the previous year, which puts the leap day last in
    // the year.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first to round down: year -1
    // belongs to era -1.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // Days before the month, counted from March: 0 for March, 31 for April, 61 for May.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days. For 1970-01-01 the era is 4 and dayOfEra 135080, which
    // add up to 719468, so the result is 0.
    return era * 146097 + dayOfEra - 719468;
}

std::optional<int64_t> readTimeColumnSeconds(std::string_view text, const CurrentDate& today) {
    // An empty result here only means that the text is not in the quick form; the steps below
    // decide whether it is a time.
    if (std::optional<int64_t> seconds = readStationForm(text)) return seconds;
    const TimeColumnTexts texts = splitTimeColumn(text);
    // These starting values stand when a part is absent: the fixed date for a time alone, 00:00:00
    // for a date alone.
    CalendarDate date = kDateOfTimeAlone;
    ClockTime clock;
    bool usedToday = false;
    if (texts.hasDate && !readDateText(texts.date, today, date, usedToday)) return std::nullopt;
    if (texts.hasClock && !readClockText(texts.clock, clock)) return std::nullopt;
    // Times before 1970 come out negative: 1969/12/31 23:59 is -86400 + 86340 = -60.
    return daysFromCivil(date.year, date.month, date.day) * 86400 + clock.hour * 3600 +
           clock.minute * 60 + clock.second;
}
