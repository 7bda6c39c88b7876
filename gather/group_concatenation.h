// The gathering phase: the station files of each group into one group file.
#pragma once

#include "app/run_settings.h"

// Concatenates the station files of all eleven input groups, in their fixed order.
void gatherAllGroups(const RunSettings& settings);
