// Tests of the time column read as seconds of its wall clock, for the order of two times.
#include "text/station_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr CurrentDate kMarch2025{true, 2025, 3, 7};

// Seconds since 1970 of a date and time, written out for the table below.
int64_t at(int year, int month, int day, int hour, int minute, int second = 0) {
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

TEST(StationTime, ReadsEveryFormTheStationsAndTheWswinReaderTake) {
    struct Case {
        std::string_view text;
        std::optional<int64_t> seconds;
    };
    const Case cases[] = {
        {"2024/05/04 11:10", at(2024, 5, 4, 11, 10)},
        {"2024-09-18 14:25", at(2024, 9, 18, 14, 25)},
        {"2024/05/04 11:10:59", at(2024, 5, 4, 11, 10, 59)},
        {"2024-05-04 23:59:00", at(2024, 5, 4, 23, 59)},
        {"2024/5/4 9:05", at(2024, 5, 4, 9, 5)},
        {"2024/05/04 11:10 PM", at(2024, 5, 4, 23, 10)},
        {"2024/05/04 12:10 AM", at(2024, 5, 4, 0, 10)},
        {"2024/05/04", at(2024, 5, 4, 0, 0)},
        {"10:20", at(1899, 12, 30, 10, 20)},
        {"01/05 10:20", at(2025, 1, 5, 10, 20)},  // the year of the current date
        {"1970/01/01 00:00", 0},
        {"1969/12/31 23:59", -60},
        // Cut, corrupted or empty: no time.
        {"2024/05/04 11:1u", std::nullopt},
        {"2024/05/04 11:", std::nullopt},
        {"2024/05/0", std::nullopt},
        {"2024/02/30 10:00", std::nullopt},
        {"2024/05/04 24:00", std::nullopt},
        {"2024/05/04 11:60", std::nullopt},
        {"2024/05-04 11:10", at(2024, 5, 4, 11, 10)},  // either separator, as WSWin reads it
        {"", std::nullopt},
        {std::string_view("\0\0\0", 3), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readTimeColumnSeconds(c.text, kMarch2025), c.seconds) << "[" << c.text << "]";
    }
}

// The forms the stations write are read at once; every such text gives what the general
// steps give for it (a blank after it changes nothing but takes those steps).
TEST(StationTime, TheQuickFormGivesWhatTheGeneralStepsGive) {
    const char* dates[] = {"2024/02/29", "2023-02-29", "2024/12/31", "0000/01/01", "2024/13/01",
                           "2024/00/10", "9999-12-31", "2024/04/31", "2024-1a-01"};
    for (const char* date : dates) {
        for (int hour = 0; hour < 30; hour += 3) {
            for (int minute = 0; minute < 70; minute += 7) {
                for (const char* seconds : {"", ":00", ":59", ":60", ":5x"}) {
                    char text[40];
                    std::snprintf(text, sizeof text, "%s %02d:%02d%s", date, hour, minute, seconds);
                    const std::string quick = text;
                    ASSERT_EQ(readTimeColumnSeconds(quick, kMarch2025),
                              readTimeColumnSeconds(quick + " ", kMarch2025))
                        << "[" << quick << "]";
                }
            }
        }
    }
}

}  // namespace
