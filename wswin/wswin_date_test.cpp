// Tests of the WSWin date and time text made from the time column.
#include "wswin/wswin_date.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "io/clock.h"

namespace {

constexpr CurrentDate kMarch2025{true, 2025, 3, 7};

std::string dateTime(std::string_view text, const CurrentDate& today = kMarch2025) {
    std::string out;
    appendWswinDateTime(text, today, out);
    return out;
}

struct Case {
    std::string text;
    const char* result;
};

void expectCases(const std::vector<Case>& cases, const CurrentDate& today = kMarch2025) {
    for (const Case& c : cases)
        EXPECT_EQ(dateTime(c.text, today), c.result) << "[" << c.text << "]";
}

TEST(WswinDate, TimeColumns) {
    expectCases({
        {"2023/01/05 10:20", "05.01.2023;10:20"},
        {"2023/1/5 9:05", "05.01.2023;09:05"},
        {"2023/01/05 10:20:59", "05.01.2023;10:20"},
        {"2023/01/05 00:00", "05.01.2023;00:00"},
        {"2023/01/05", "05.01.2023;00:00"},
        {"2023/01/05 10:20 PM", "05.01.2023;22:20"},
        {"2023/01/05 12:10 AM", "05.01.2023;00:10"},
        {"10:20", "30.12.1899;10:20"},
        {"2023-01-05 10:20", "05.01.2023;10:20"},  // "-" reads like "/"
        {"2024-09-18 14:25", "18.09.2024;14:25"},
        {"2023-01/05", "05.01.2023;00:00"},
        {"2023--05", ";"},
        {"-01-05", ";"},
        {"2023-01-05-1", ";"},
        {"2023/02/29 10:20", ";"},
        {"2024/02/29 10:20", "29.02.2024;10:20"},
        {"2023/01/05 24:00", ";"},
        {"2023/01/05 10:20:30.5", "05.01.2023;10:20"},
        {"2023/01/05 10.20", ";"},
        {"", ";"},
        {"   ", ";"},
    });
}

TEST(WswinDate, DateReader) {
    expectCases({
        // Trailing BS, TAB, LF, FF, CR and blanks are dropped; other blanks are ignored.
        {"2023/01/05\x08\t\n\f\r ", "05.01.2023;00:00"},
        {"2023/01/05 \t 10:20", "05.01.2023;10:20"},
        {" 2023 / 01 / 05", "05.01.2023;00:00"},
        {"20 23/01/05", "05.01.2023;00:00"},
        {"2023/01\t/05", ";"},
        {"2023/01/05x", ";"},
        // Only the first four digits of a number count.
        {"20231/01/05", "05.01.2023;00:00"},
        {"10000/01/01", "01.01.1000;00:00"},
        {"2023/0001/0005", "05.01.2023;00:00"},
        {"2023/0001/000005", ";"},  // the day is 0000
        // A "/" needs a digit before it, and there are at most three numbers.
        {"2023//05", ";"},
        {"/01/05", ";"},
        {"2023/01/05/1", ";"},
        {"1/5/", "05.01.2025;00:00"},
        {"2023/01/", ";"},  // month 2023
        // The date must exist.
        {"2023/13/01", ";"},
        {"2023/00/10", ";"},
        {"2023/04/31", ";"},
        {"2023/04/00", ";"},
        {"1900/02/29", ";"},
        {"2000/02/29", "29.02.2000;00:00"},
        {"0000/01/01", ";"},
        {"0001/01/01", "01.01.0001;00:00"},
        {"9999/12/31", "31.12.9999;00:00"},
    });
}

TEST(WswinDate, CenturyWindowAndMissingYearOrMonth) {
    // In 2025 the window starts at 1975: two-digit years 75 to 99 are 19xx, 0 to 74 20xx.
    expectCases({
        {"23/01/05 10:20", "05.01.2023;10:20"},
        {"0023/01/05 10:20", "05.01.0023;10:20"},
        {"023/01/05", "05.01.0023;00:00"},
        {"75/01/05", "05.01.1975;00:00"},
        {"74/01/05", "05.01.2074;00:00"},
        {"99/12/31", "31.12.1999;00:00"},
        {"0/1/1", "01.01.2000;00:00"},
        {"01/05 10:20", "05.01.2025;10:20"},
        {"5 10:20", "05.03.2025;10:20"},
        {"31", "31.03.2025;00:00"},
        {"32", ";"},
    });
    const CurrentDate february2024{true, 2024, 2, 10};
    expectCases({{"29", "29.02.2024;00:00"}, {"30", ";"}, {"2/29", "29.02.2024;00:00"}},
                february2024);
    // In 2070 the window starts at 2020.
    const CurrentDate year2070{true, 2070, 6, 1};
    expectCases({{"19/1/1", "01.01.2119;00:00"}, {"20/1/1", "01.01.2020;00:00"}}, year2070);
}

TEST(WswinDate, TimeReader) {
    expectCases({
        {"10:20 pm", "30.12.1899;22:20"},
        {"10:20PM", "30.12.1899;22:20"},
        {"PM10:20", "30.12.1899;22:20"},
        {"2023/01/05 am10:20", "05.01.2023;10:20"},
        {"12:00 PM", "30.12.1899;12:00"},
        {"12:00 AM", "30.12.1899;00:00"},
        {"10:20:30 AM", "30.12.1899;10:20"},
        {"0:10 AM", ";"},
        {"13:00 PM", ";"},
        {"10:20 XM", ";"},
        {"10:20 AM PM", ";"},
        {"10:20 AM 5", ";"},
        {"10 AM:20", ";"},
        {"AM", ";"},
        {"10:20:30.123", "30.12.1899;10:20"},
        {"10:20:30.0999", "30.12.1899;10:20"},  // leading zeros do not count
        {"10:20:30.1234", ";"},
        {"10:20:30.", ";"},
        {"10:20:", ";"},
        {"10:", ";"},
        {":10", ";"},
        {"10:20.5", ";"},  // "." only after the second
        {"10:20:30:40", ";"},
        {"10:20:60", ";"},
        {"10:60", ";"},
        {"23:59", "30.12.1899;23:59"},
        {"010:020", "30.12.1899;10:20"},
        {"100:20", ";"},
        {"10 :20", ";"},  // the blank splits: date "10", time ":20"
        {"2023/01/05 10: 20", "05.01.2023;10:20"},
        {"2023/01/05 10:20 ", "05.01.2023;10:20"},
        {"2023/01/05 10:20x", ";"},
        {"2023/01/05 10:20\t", ";"},
    });
}

// Unfixed, a date without its year is read against the clock at that moment.
TEST(WswinDate, EveryTwoByTwoDigitTimeReadsAsWithATrailingBlank) {
    // "HH:MM" is read by a shortcut; a trailing blank, which changes nothing, takes the
    // general steps.
    for (int hour = 0; hour < 100; ++hour) {
        for (int minute = 0; minute < 100; ++minute) {
            char text[8];
            std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
            const std::string expected = dateTime(std::string(text) + " ");
            ASSERT_EQ(dateTime(text), expected) << text;
            ASSERT_EQ(dateTime(std::string("2023/01/05 ") + text),
                      expected == ";" ? ";" : "05.01.2023" + expected.substr(10))
                << text;
        }
    }
}

TEST(WswinDate, RememberedDatesGiveWhatReadingGives) {
    // One memo across texts and current dates: a date that is read against the current
    // date must be read again when that date changes.
    const std::vector<std::string> texts = {"2023/01/05 10:20",
                                            "2023/01/05 10:25",
                                            "2023/01/05",
                                            "2023/01/06 00:00",
                                            "23/01/05 10:20",
                                            "01/05 10:20",
                                            "5 10:20",
                                            "2023/02/30 10:20",
                                            "29/02 10:20",
                                            "29/02 10:25",
                                            "x 10:20",
                                            "10:20",
                                            "",
                                            "2023/01/05 25:00"};
    const CurrentDate todays[] = {
        kMarch2025, {true, 2080, 3, 7}, {true, 2024, 2, 1}, {true, 2023, 2, 1}};
    WswinDateMemo memo;
    for (const std::string& text : texts) {
        for (const CurrentDate& today : todays) {
            for (int pass = 0; pass < 2; ++pass) {
                std::string out;
                appendWswinDateTime(text, today, memo, out);
                EXPECT_EQ(out, dateTime(text, today)) << "[" << text << "] in " << today.year;
            }
        }
    }
}

TEST(WswinDate, ReadsTheClockWhenNotFixed) {
    const LocalDateTime before = readLocalClock();
    const std::string result = dateTime("1/1 10:20", CurrentDate{});
    const LocalDateTime after = readLocalClock();
    EXPECT_TRUE(result == "01.01." + std::to_string(before.year) + ";10:20" ||
                result == "01.01." + std::to_string(after.year) + ";10:20")
        << result;
}

}  // namespace
