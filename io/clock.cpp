// Reads the platform clock in the local time zone.
#include "io/clock.h"

#include <ctime>

LocalDateTime readLocalClock() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    LocalDateTime reading;
    reading.year = parts.tm_year + 1900;
    reading.month = parts.tm_mon + 1;
    reading.day = parts.tm_mday;
    reading.hour = parts.tm_hour;
    reading.minute = parts.tm_min;
    reading.second = parts.tm_sec;
    return reading;
}
