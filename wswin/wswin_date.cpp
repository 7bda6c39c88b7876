// The WSWin date and time text of a time column.
#include "wswin/wswin_date.h"

#include "text/ascii.h"
#include "text/station_time.h"

namespace {

// readDateText through the memo of the last date text.
bool readRememberedDate(std::string_view text, const CurrentDate& today, WswinDateMemo& memo,
                        CalendarDate& date) {
    // A repeated text gets its remembered outcome, unreadable ones included, so a bad date is not
    // parsed again on each row either.
    if (memo.valid && text == memo.text) {
        date = CalendarDate{memo.year, memo.month, memo.day};
        return memo.readable;
    }
    bool usedToday = false;
    const bool readable = readDateText(text, today, date, usedToday);
    // A text that needed today's date also drops the entry kept before it, so the next call reads
    // its date afresh.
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
    CalendarDate date = kDateOfTimeAlone;
    ClockTime time;
    const TimeColumnTexts texts = splitTimeColumn(text);
    bool readable = true;
    if (texts.hasDate) readable = readRememberedDate(texts.date, today, memo, date);
    // The clock is read only after a readable date, and nothing is appended until both are
    // settled, so a failure leaves no half-written date in the row.
    if (readable && texts.hasClock) readable = readClockText(texts.clock, time);
    if (!readable) {
        out += ';';
        return;
    }
    // Exactly fits the text: 10 characters of date, the semicolon and 5 of time, with no
    // terminating zero.
    char buffer[16];
    char* p = buffer;
    p = writeTwoDigits(date.day, p);
    *p++ = '.';
    p = writeTwoDigits(date.month, p);
    *p++ = '.';
    // The year goes out as two pairs, 2023 as 20 and 23, year 1 as 00 and 01.
    p = writeTwoDigits(date.year / 100, p);
    p = writeTwoDigits(date.year % 100, p);
    *p++ = ';';
    p = writeTwoDigits(time.hour, p);
    *p++ = ':';
    p = writeTwoDigits(time.minute, p);
    out.append(buffer, p);
}
