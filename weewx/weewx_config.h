// The text of the weewx import configuration that `weectl import` reads the merged file with.
#pragma once

#include <string>
#include <string_view>

#include "io/run_settings.h"
#include "weewx/weewx_field_map.h"
#include "weewx/weewx_times.h"

// The configuration's file name: the merged file's name with ".csv" replaced by
// "-weewx.conf", or with "-weewx.conf" appended when it does not end in ".csv".
std::string weewxConfigName(std::string_view mergedName);

// The header text of a merged column as weewx reads it, in UTF-8: the column as the merged
// file holds it (without its empty markers with `empty`, in Latin-1 with `ansi`, in code
// page 437 with `ascii`), decoded from the encoding the configuration names for that form.
std::string weewxSourceField(std::string_view column, const RunSettings& settings);

// Where the merged file and the configuration stand, as absolute paths.
struct WeewxConfigPaths {
    std::string mergedFile;
    std::string config;
};

// The whole configuration: a comment that says how to run it, the [CSV] section for the
// merged file's form and times, and a field map of the readings found in the merged header
// (and a comment line for each reading left out).
std::string renderWeewxConfig(const WeewxFieldMap& map, const WeewxTimes& times,
                              const RunSettings& settings, const WeewxConfigPaths& paths);
