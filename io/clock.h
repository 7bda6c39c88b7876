// The one seam to the platform clock: the local date and time, and the run's time zone.
#pragma once

#include <cstdint>
#include <string>

#include "io/run_settings.h"

// Reads the local date and time in the platform's time zone.
LocalDateTime readLocalClock();

// The name of the run's time zone: the TZ variable without a leading ":", else the zone that
// /etc/localtime links to ("Europe/Berlin"), else "the machine's local time".
std::string runTimeZoneName();

// The instants (seconds since 1970 in UTC) that a wall-clock time of the run's zone stands
// for, given as seconds since 1970 of that wall clock read as if it were UTC: none in the
// hour that a spring change skips, two in the hour that an autumn change repeats (the
// earlier, summer time, first), one otherwise.
struct ZoneInstants {
    int count = 0;
    int64_t first = 0;
    int64_t second = 0;
};
ZoneInstants instantsOfWallClock(int64_t wallSeconds);
