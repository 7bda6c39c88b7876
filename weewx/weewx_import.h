// The weewx import configuration of a run: what the merge notes for it, and its file.
#pragma once

#include <string>
#include <string_view>

#include "io/run_settings.h"
#include "text/field_splitter.h"
#include "weewx/weewx_field_map.h"
#include "weewx/weewx_times.h"

struct WeewxImport {
    std::string path;      // outdir + the configuration's name, as the run names its outputs
    WeewxFieldMap fields;  // from the merged header
    WeewxTimes times;      // of the merged data lines, noted one by one
};

// outdir + the merged file's name with ".csv" replaced by "-weewx.conf".
std::string weewxConfigPath(const RunSettings& settings);

// Fixes the configuration's path and finds the readings in the merged header's fields, as
// the station files wrote them; its first defaultFields fields are the main files' part.
void startWeewxImport(WeewxImport& import, const RunSettings& settings,
                      const FieldTable& headerFields, int defaultFields);

// Writes the configuration whole at its path and returns the number of readings it maps.
// Throws the RunFailure of exit code 5 when the file cannot be created, and the I/O failure
// when writing it fails.
int writeWeewxImportConfig(const WeewxImport& import, const RunSettings& settings);

// Creates path (or empties it), writes text into it and closes it; throws as above.
void writeWholeFile(const std::string& path, std::string_view text);
