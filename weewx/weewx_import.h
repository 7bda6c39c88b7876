// The weewx import configuration of a run: what the merge notes for it, and its file.
#pragma once

#include <string>
#include <string_view>

#include "io/run_settings.h"
#include "io/whole_file.h"
#include "text/field_splitter.h"
#include "weewx/weewx_field_map.h"
#include "weewx/weewx_times.h"

struct WeewxImport {
    WholeFile file;        // written as its name + ".part", put in place with the merged file
    WeewxFieldMap fields;  // from the merged header
    WeewxTimes times;      // of the merged data lines, noted one by one
};

// outdir + the merged file's name with ".csv" replaced by "-weewx.conf".
std::string weewxConfigPath(const RunSettings& settings);

// Finds the readings in the merged header's fields, as the station files wrote them; its
// first defaultFields fields are the main files' part.
void startWeewxImport(WeewxImport& import, const FieldTable& headerFields, int defaultFields);

// Writes the configuration into its begun file, which the run puts in place with the merged
// file, and returns the number of readings it maps. A failed write throws the I/O failure.
int writeWeewxImportConfig(WeewxImport& import, const RunSettings& settings);
