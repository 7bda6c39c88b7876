// Tests of the interval and the date form that the weewx import takes from the merged times.
#include "weewx/weewx_times.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

int stepOf(const std::vector<std::string>& timeKeys) {
    WeewxTimes times;
    for (const std::string& key : timeKeys) noteWeewxTime(times, key);
    return mostCommonStep(times);
}

TEST(WeewxTimes, TheMostCommonStepBetweenConsecutiveTimes) {
    struct Case {
        std::vector<std::string> keys;
        int step;
    };
    const Case cases[] = {
        {{}, 0},
        {{"2024/03/30 00:00,"}, 0},
        // a gap of 15 minutes and a repeated time do not outweigh the 5-minute steps
        {{"2024/03/30 00:00,", "2024/03/30 00:05,", "2024/03/30 00:10,", "2024/03/30 00:25,",
          "2024/03/30 00:25,", "2024/03/30 00:30,"},
         5},
        {{"2024-09-18 14:25", "2024-09-18 14:26", "2024-09-18 14:27"}, 1},
        {{"2024/03/30 10:00:59", "2024/03/30 10:30:00", "2024/03/30 11:00:30"}, 30},
        // times 30 s apart: a step within one minute is weewx's shortest interval
        {{"2024/03/30 00:00:00", "2024/03/30 00:00:30"}, 1},
        {{"2024/03/30 00:00:00", "2024/03/30 00:00:30", "2024/03/30 00:01:00"}, 1},
        // a repeated time is no step
        {{"2024/03/30 00:00:30", "2024/03/30 00:00:30"}, 0},
        // as common: the shorter step
        {{"2024/03/30 00:00", "2024/03/30 00:05", "2024/03/30 00:06", "2024/03/30 00:11",
          "2024/03/30 00:12"},
         1},
        // across the ends of a day, of February in a leap year, of a month and of a year
        {{"2024/02/28 23:50", "2024/02/29 00:00", "2024/03/01 00:10"}, 10},
        {{"2023/02/28 23:50", "2023/03/01 00:00"}, 10},
        {{"2024/03/31 23:45", "2024/04/01 00:00"}, 15},
        {{"2023/12/31 23:00", "2024/01/01 00:00"}, 60},
        // no step over an unreadable time, backwards, or longer than a day
        {{"2024/03/30 00:00", "x", "2024/03/30 00:10", "2024/03/30 00:20"}, 10},
        {{"2024/03/30 00:00", "2024/03/29 23:55"}, 0},
        {{"2024/03/30 00:00", "2024/03/31 00:00", "2024/03/31 00:01"}, 1},
        {{"2024/03/30 00:00", "2024/03/31 00:01"}, 0},
        {{"2024/03/30 00:00", "2024/03/30 24:00"}, 0},
        {{"2024/03/30 00:00", "2024/03/30 00:05x"}, 0},
        {{"2024/03/30", "2024/03/31"}, 1440},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stepOf(c.keys), c.step) << (c.keys.empty() ? "" : c.keys.back());
    }
}

TEST(WeewxTimes, DateFormOfTheFirstTime) {
    const std::pair<std::string, std::string> cases[] = {
        {"2024/03/30 00:05", "%Y/%m/%d %H:%M"},
        {"2024-09-18 14:25", "%Y-%m-%d %H:%M"},
        {"2024/03/30 00:05:59", "%Y/%m/%d %H:%M:%S"},
        {"2024-09-18 14:25:00", "%Y-%m-%d %H:%M:%S"},
        {"2024/3/5 9:05", "%Y/%m/%d %H:%M"},
        {"2024/03/30", "%Y/%m/%d"},
        {"2024-03-30", "%Y-%m-%d"},
        {"", "%Y/%m/%d"},
    };
    for (const auto& [time, format] : cases) EXPECT_EQ(weewxDateFormat(time), format) << time;

    WeewxTimes times;
    noteWeewxTime(times, "2024-09-18 14:25,");
    noteWeewxTime(times, "2024/09/18 14:30,");
    EXPECT_EQ(times.dateFormat, "%Y-%m-%d %H:%M");
}

}  // namespace
