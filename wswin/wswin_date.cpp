// The date and time readers of the time column and the WSWin date and time text.
#include "wswin/wswin_date.h"

#include "io/clock.h"
#include "text/ascii.h"

namespace {

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct Time {
    int hour = 0;
    int minute = 0;
};

// A time text alone stands on the first day of WSWin's calendar.
constexpr Date kDateOfTimeAlone{1899, 12, 30};

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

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

// Reads up to three numbers separated by "/" or "-": year/month/day, month/day or day.
// usedToday is set when the result depends on the current date.
bool readDate(std::string_view text, const CurrentDate& today, Date& date, bool& usedToday) {
    size_t end = text.size();
    while (end > 0 && isTrailingFiller(text[end - 1])) --end;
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
        if (digit) {
            // Only the first four digits of a number count.
            if (digits < 4) value = value * 10 + (c - '0');
            ++digits;
        } else if (!isDateSeparator(c) || digits == 0) {
            return false;
        }
        if (!digit || i == end - 1) {
            if (count == 3) return false;
            numbers[count] = value;
            digitCounts[count] = digits;
            ++count;
            value = 0;
            digits = 0;
        }
    }

    if (count == 3) {
        date = Date{numbers[0], numbers[1], numbers[2]};
        if (date.year < 100 && digitCounts[0] <= 2) {
            // The century window: the fifty years before and after the current year.
            const int windowStart = currentDate(today, usedToday).year - 50;
            date.year += windowStart / 100 * 100;
            if (date.year < windowStart) date.year += 100;
        }
    } else {
        const CurrentDate now = currentDate(today, usedToday);
        date = count == 2 ? Date{now.year, numbers[0], numbers[1]}
                          : Date{now.year, now.month, numbers[0]};
    }
    return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 &&
           date.day >= 1 && date.day <= daysInMonth(date.year, date.month);
}

bool isWord(std::string_view word, char first, char second) {
    return word.size() == 2 && toLowerAscii(word[0]) == first && toLowerAscii(word[1]) == second;
}

// Reads hour[:minute[:second[.millisecond]]] with blanks between the parts, and one AM or
// PM either before the hour or after the last number.
bool readTime(std::string_view text, Time& time) {
    // The form a station writes, "HH:MM", is read at once; it gives what the steps below
    // give. With the date read once per date text, it makes the date and time of a row
    // cheap (PERFORMANCE.md).
    if (text.size() == 5 && isDigit(text[0]) && isDigit(text[1]) && text[2] == ':' &&
        isDigit(text[3]) && isDigit(text[4])) {
        const int hour = (text[0] - '0') * 10 + (text[1] - '0');
        const int minute = (text[3] - '0') * 10 + (text[4] - '0');
        if (hour > 23 || minute > 59) return false;
        time = Time{hour, minute};
        return true;
    }
    enum class Last { start, number, colon, point, wordBeforeHour, wordAfterNumbers };
    Last last = Last::start;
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
                if (value == 0 && text[i] == '0') continue;
                if (++significant > limit) return false;
                value = value * 10 + (text[i] - '0');
            }
            numbers[count++] = value;
            last = Last::number;
        } else if (c == ':') {
            if (last != Last::number || (count != 1 && count != 2)) return false;
            last = Last::colon;
            ++i;
        } else if (c == '.') {
            if (last != Last::number || count != 3) return false;
            last = Last::point;
            ++i;
        } else {
            size_t wordEnd = i;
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
    if (count == 0 || last == Last::colon || last == Last::point || last == Last::wordBeforeHour) {
        return false;
    }

    int hour = numbers[0];
    if (halfOfDay != 0) {
        if (hour < 1 || hour > 12) return false;
        if (halfOfDay == 'p' && hour != 12) hour += 12;
        if (halfOfDay == 'a' && hour == 12) hour = 0;
    }
    if (hour > 23 || numbers[1] > 59 || numbers[2] > 59) return false;
    time = Time{hour, numbers[1]};
    return true;
}

// readDate through the memo of the last date text.
bool readRememberedDate(std::string_view text, const CurrentDate& today, WswinDateMemo& memo,
                        Date& date) {
    if (memo.valid && text == memo.text) {
        date = Date{memo.year, memo.month, memo.day};
        return memo.readable;
    }
    bool usedToday = false;
    const bool readable = readDate(text, today, date, usedToday);
    memo.valid = !usedToday;
    if (memo.valid) {
        memo.text.assign(text);
        memo.readable = readable;
        memo.year = date.year;
        memo.month = date.month;
        memo.day = date.day;
    }
    return readable;
}

}  // namespace

void appendWswinDateTime(std::string_view text, const CurrentDate& today, std::string& out) {
    WswinDateMemo memo;
    appendWswinDateTime(text, today, memo, out);
}

void appendWswinDateTime(std::string_view text, const CurrentDate& today, WswinDateMemo& memo,
                         std::string& out) {
    Date date;
    Time time;
    bool readable;
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        readable = readRememberedDate(text, today, memo, date);
    } else {
        // The blank nearest before the first ":" splits the date from the time.
        const size_t blank = text.rfind(' ', colon);
        if (blank == std::string_view::npos) {
            date = kDateOfTimeAlone;
            readable = readTime(text, time);
        } else {
            readable = readRememberedDate(text.substr(0, blank), today, memo, date) &&
                       readTime(text.substr(blank + 1), time);
        }
    }
    if (!readable) {
        out += ';';
        return;
    }
    char buffer[16];
    char* p = buffer;
    p = writeTwoDigits(date.day, p);
    *p++ = '.';
    p = writeTwoDigits(date.month, p);
    *p++ = '.';
    p = writeTwoDigits(date.year / 100, p);
    p = writeTwoDigits(date.year % 100, p);
    *p++ = ';';
    p = writeTwoDigits(time.hour, p);
    *p++ = ':';
    p = writeTwoDigits(time.minute, p);
    out.append(buffer, p);
}
