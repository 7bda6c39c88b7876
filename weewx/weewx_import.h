// The weewx import of a run: its configuration and its import file, what the merge notes for
// them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/run_settings.h"
#include "io/whole_file.h"
#include "text/field_splitter.h"
#include "weewx/weewx_field_map.h"
#include "weewx/weewx_records.h"
#include "weewx/weewx_times.h"

struct WeewxImport {
    WholeFile file;        // the configuration, written as its name + ".part", put in place
                           // with the merged file
    WholeFile records;     // the import file, in the same way
    WeewxFieldMap fields;  // from the merged header
    WeewxTimes times;      // of the merged data lines, noted one by one
    WeewxRecords writing;  // the records, written one by one
};

// What the console says of the import once it is written.
struct WeewxImportReport {
    std::string configPath;  // absolute
    std::string zone;
    int readingsMapped = 0;
    uint64_t noInstant = 0;      // lines without an instant: a local time that does not exist
    uint64_t repeatedTimes = 0;  // lines whose instant repeats or precedes the one before
};

// outdir + the merged file's name with ".csv" replaced by "-weewx.conf".
std::string weewxConfigPath(const RunSettings& settings);

// outdir + the merged file's name with ".csv" replaced by "-weewx.csv".
std::string weewxRecordsPath(const RunSettings& settings);

// Finds the readings in the merged header's fields, as the station files wrote them (its
// first defaultFields fields are the main files' part), and writes the import file's header.
void startWeewxImport(WeewxImport& import, const FieldTable& headerFields, int defaultFields);

// Notes one merged data line (before its Excel form): its time for the step between times,
// and its record in the import file.
void noteWeewxLine(WeewxImport& import, std::string_view timeKey, std::string_view line);

// Writes the configuration into its begun file, which the run puts in place with the merged
// file, and returns what the console reports. A failed write throws the I/O failure.
WeewxImportReport writeWeewxImportConfig(WeewxImport& import, const RunSettings& settings);
