// Reads the platform clock in the local time zone.
#include "io/clock.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

std::string runTimeZoneName() {
    if (const char* zone = std::getenv("TZ"); zone != nullptr && *zone != '\0') {
        return zone[0] == ':' ? std::string(zone + 1) : std::string(zone);
    }
    char target[4096];
    const ssize_t size = ::readlink("/etc/localtime", target, sizeof target - 1);
    if (size > 0) {
        const std::string link(target, static_cast<size_t>(size));
        const size_t at = link.find("zoneinfo/");
        if (at != std::string::npos) return link.substr(at + 9);
    }
    return "the machine's local time";
}

namespace {

// The instant of the wall clock with the given daylight-saving flag, when the zone has it.
bool instantWithFlag(const std::tm& wall, int isDst, int64_t wallSeconds, int64_t& instant) {
    std::tm parts = wall;
    parts.tm_isdst = isDst;
    const std::time_t made = std::mktime(&parts);
    if (made == static_cast<std::time_t>(-1)) return false;
    // mktime moves a time it cannot take as given: only one that shows the same wall clock
    // again is an instant of it.
    std::tm back{};
    if (localtime_r(&made, &back) == nullptr) return false;
    const int64_t shown = timegm(&back);
    if (shown != wallSeconds) return false;
    instant = static_cast<int64_t>(made);
    return true;
}

}  // namespace

ZoneInstants instantsOfWallClock(int64_t wallSeconds) {
    const std::time_t asUtc = static_cast<std::time_t>(wallSeconds);
    std::tm wall{};
    gmtime_r(&asUtc, &wall);
    ZoneInstants instants;
    int64_t summer = 0;
    int64_t winter = 0;
    const bool hasSummer = instantWithFlag(wall, 1, wallSeconds, summer);
    const bool hasWinter = instantWithFlag(wall, 0, wallSeconds, winter);
    if (hasSummer && hasWinter && summer != winter) {
        instants.count = 2;
        instants.first = std::min(summer, winter);
        instants.second = std::max(summer, winter);
    } else if (hasSummer || hasWinter) {
        instants.count = 1;
        instants.first = hasSummer ? summer : winter;
    }
    return instants;
}
