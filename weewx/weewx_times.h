// What the import needs of the merged file's times: their step, and how the first is written.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Steps between consecutive times are counted up to a day; a longer one is a gap.
inline constexpr int kMaxCountedStep = 1440;

// The times of the merged data lines, noted one line at a time.
struct WeewxTimes {
    // The strptime form of the first data line's time; empty before the first line.
    std::string_view dateFormat;
    bool seenFirst = false;
    bool previousRead = false;   // the line before had a readable time
    int64_t previousSecond = 0;  // seconds since 1970-01-01 00:00 of that time, as written
    // The number of lines by their step in minutes from the line before.
    std::array<uint64_t, kMaxCountedStep + 1> stepCounts{};
};

// Notes the time of one data line: the line up to its first comma (a comma at the end is
// allowed). Reads "2024/03/30 00:05" or "2024-03-30 00:05", with or without seconds, and
// counts the minutes since the line before when both are readable and the step is 1 minute
// to a day; a later time within the same minute counts as a step of 1 minute. Allocates
// nothing.
void noteWeewxTime(WeewxTimes& times, std::string_view timeKey);

// The step in minutes that the most lines follow (the shortest of equally common ones); 0
// when no step was counted.
int mostCommonStep(const WeewxTimes& times);

// The strptime form weewx reads a time such as the given one with: "%Y/%m/%d %H:%M" or
// "%Y-%m-%d %H:%M", with ":%S" for a time with seconds and without the time of day for a
// date alone. A time in neither form gets the first.
std::string_view weewxDateFormat(std::string_view time);
