// The text of the weewx import configuration that `weectl import` reads the records with.
#pragma once

#include <string>
#include <string_view>

#include "weewx/weewx_field_map.h"
#include "weewx/weewx_times.h"

// The configuration's file name: the merged file's name with ".csv" replaced by
// "-weewx.conf", or with "-weewx.conf" appended when it does not end in ".csv".
std::string weewxConfigName(std::string_view mergedName);

// The import file's name beside it: "-weewx.csv" in the same way.
std::string weewxRecordsName(std::string_view mergedName);

// Where the files stand, as absolute paths, and the run's time zone.
struct WeewxConfigPaths {
    std::string mergedFile;
    std::string config;
    std::string records;  // the import file the configuration reads
    std::string zone;     // the name of the time zone the local times were read in
};

// The whole configuration: a first comment that names the time zone, a comment that says how
// to run it, the [CSV] section for the import file (one record per merged line, dateTime as
// an epoch, each reading under weewx's name) and its step between times, and a field map of
// the readings found in the merged header (and a comment line for each reading left out).
std::string renderWeewxConfig(const WeewxFieldMap& map, const WeewxTimes& times,
                              const WeewxConfigPaths& paths);
