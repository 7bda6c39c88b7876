// Notes the times of the merged data lines for the weewx import.
#include "weewx/weewx_times.h"

#include "text/ascii.h"

namespace {

// Reads the digits at text[at] onward, at most four, into number; false without one.
bool readDigits(std::string_view text, size_t& at, int& number) {
    const size_t start = at;
    number = 0;
    while (at < text.size() && isDigit(text[at]) && at - start < 4) {
        number = number * 10 + (text[at] - '0');
        ++at;
    }
    return at > start;
}

bool readByte(std::string_view text, size_t& at, char wanted) {
    if (at >= text.size() || text[at] != wanted) return false;
    ++at;
    return true;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = year / 400;  // the years read are never negative
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Seconds since 1970-01-01 00:00 of a time written as the stations write it; false for any
// other text.
bool readSecond(std::string_view time, int64_t& seconds) {
    size_t at = 0;
    int year, month, day, hour = 0, minuteOfHour = 0, second = 0;
    if (!readDigits(time, at, year) || at >= time.size()) return false;
    const char separator = time[at];
    if (separator != '/' && separator != '-') return false;
    if (!readByte(time, at, separator) || !readDigits(time, at, month) ||
        !readByte(time, at, separator) || !readDigits(time, at, day)) {
        return false;
    }
    if (at < time.size()) {
        if (!readByte(time, at, ' ')) return false;
        while (at < time.size() && time[at] == ' ') ++at;
        if (!readDigits(time, at, hour) || !readByte(time, at, ':') ||
            !readDigits(time, at, minuteOfHour)) {
            return false;
        }
        if (at < time.size() && (!readByte(time, at, ':') || !readDigits(time, at, second))) {
            return false;
        }
    }
    if (at != time.size() || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
        minuteOfHour > 59 || second > 59) {
        return false;
    }
    seconds = (daysFromCivil(year, month, day) * 1440 + hour * 60 + minuteOfHour) * 60 + second;
    return true;
}

}  // namespace

void noteWeewxTime(WeewxTimes& times, std::string_view timeKey) {
    if (!timeKey.empty() && timeKey.back() == ',') timeKey.remove_suffix(1);
    if (!times.seenFirst) {
        times.dateFormat = weewxDateFormat(timeKey);
        times.seenFirst = true;
    }
    int64_t second = 0;
    const bool read = readSecond(timeKey, second);
    if (read && times.previousRead) {
        // Steps in whole minutes of the times as written, seconds dropped; a step of seconds
        // within one minute is weewx's shortest interval, one minute, and never no step.
        int64_t step = second / 60 - times.previousSecond / 60;
        if (step == 0 && second > times.previousSecond) step = 1;
        if (step >= 1 && step <= kMaxCountedStep) ++times.stepCounts[static_cast<size_t>(step)];
    }
    times.previousRead = read;
    times.previousSecond = second;
}

int mostCommonStep(const WeewxTimes& times) {
    int best = 0;
    for (int step = 1; step <= kMaxCountedStep; ++step) {
        const uint64_t count = times.stepCounts[static_cast<size_t>(step)];
        if (count > times.stepCounts[static_cast<size_t>(best)]) best = step;
    }
    return best;
}

std::string_view weewxDateFormat(std::string_view time) {
    const size_t firstNonDigit = time.find_first_not_of("0123456789");
    const bool dashes = firstNonDigit != std::string_view::npos && time[firstNonDigit] == '-';
    const size_t blank = time.find(' ');
    if (blank == std::string_view::npos) return dashes ? "%Y-%m-%d" : "%Y/%m/%d";
    const size_t colon = time.find(':', blank);
    const bool seconds =
        colon != std::string_view::npos && time.find(':', colon + 1) != std::string_view::npos;
    if (dashes) return seconds ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d %H:%M";
    return seconds ? "%Y/%m/%d %H:%M:%S" : "%Y/%m/%d %H:%M";
}
