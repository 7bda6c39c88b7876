// The merged header: default part, channel labels, special, special1 and AllSensors parts.
#pragma once

#include <string>
#include <string_view>

#include "gather/group_concatenation.h"
#include "io/run_settings.h"
#include "merge/merge_files.h"

// The special part used when no Sensor file supplies one: 31 labels, the degree
// sign of nine of them stored as the byte F8 followed by "C".
inline constexpr std::string_view kBuiltInSpecialHeader =
    ",Thunder count,Thunder distance,WH45 Temperature(\xF8"
    "C),WH45 Humidity(%),WH45 CO2(ppm)"
    ",WH45 Pm2.5(ug/m3),WH45 Pm10(ug/m3),SoilMoistureCH1(%),SoilMoistureCH2(%)"
    ",SoilMoistureCH3(%),SoilMoistureCH4(%),SoilMoistureCH5(%),SoilMoistureCH6(%)"
    ",SoilMoistureCH7(%),SoilMoistureCH8(%),WaterCH1,WaterCH2,WaterCH3,WaterCH4"
    ",Pm2.5CH1(ug/m3),Pm2.5CH2(ug/m3),Pm2.5CH3(ug/m3),Pm2.5CH4(ug/m3)"
    ",WN34CH1(\xF8"
    "C),WN34CH2(\xF8"
    "C),WN34CH3(\xF8"
    "C),WN34CH4(\xF8"
    "C),WN34CH5(\xF8"
    "C)"
    ",WN34CH6(\xF8"
    "C),WN34CH7(\xF8"
    "C),WN34CH8(\xF8"
    "C)";
static_assert(kBuiltInSpecialHeader.size() == 466);

// The special1 part used when no Sensor1 file supplies one: eight WN35 labels.
inline constexpr std::string_view kBuiltInSpecial1Header =
    ",WN35CH1hum(%),WN35CH2hum(%),WN35CH3hum(%),WN35CH4hum(%)"
    ",WN35CH5hum(%),WN35CH6hum(%),WN35CH7hum(%),WN35CH8hum(%)";
static_assert(kBuiltInSpecial1Header.size() == 112);

// The four labels of channel n, each preceded by a comma: ",CH<n> " + fields 2 to 5 of
// its header line, or the four default labels when the header line is empty. Prints
// "problem with ext-sensor <n> file!" when a header line does not split into five fields.
void appendChannelLabels(int channel, std::string_view headerLine, std::string& out);

// The text of the first line, from its first comma on, of the first file in name order
// that matches namePattern (its ".CSV" also as ".csv") in indir and has a comma in its
// first line; empty when none has. A comma that ends the line is left out.
std::string findSensorHeader(std::string_view indir, std::string_view namePattern);

// The special part: the union header of the Sensor files when they differ, else a
// discovered Sensor header or the built-in one; every F8 43 turned into the UTF-8 sign ℃.
std::string buildSpecialPart(std::string_view indir, const GroupHeader& gathered = {});

// The special1 part: the union header of the Sensor1 files when they differ, else a
// discovered Sensor1 header or the built-in one.
std::string buildSpecial1Part(std::string_view indir, const GroupHeader& gathered = {});

// The header step, run once for the first line of default.csv: begins the merged file and,
// when asked, the WSWin file (merge/output_files.h, which refuses a name that would
// replace a station file or a group file), builds and writes the merged header and the
// WSWin header line, and gives each side file its width and fill. With -weewx it finds the
// readings of the weewx import config, whose path is refused in the same way. Returns the
// header's field count as the summary reports it (text/field_splitter.h: countedFields).
int buildMergedHeader(const RunSettings& settings, const Gathering& gathering, MergeFiles& files,
                      std::string_view firstLine);
