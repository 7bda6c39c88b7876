// The one seam to the platform clock: the local date and time.
#pragma once

#include "io/run_settings.h"

// Reads the local date and time in the platform's time zone.
LocalDateTime readLocalClock();
