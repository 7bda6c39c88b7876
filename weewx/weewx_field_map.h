// Which merged column gives each weewx reading, and in which weewx unit, found once per run.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "text/field_splitter.h"
#include "text/unit_conversion.h"

// The kinds of unit a weewx reading is kept in; a column's unit must be of its reading's kind.
enum class WeewxUnitKind {
    temperature,
    percent,
    speed,
    direction,
    pressure,
    rain,
    rainRate,
    radiation,
    uvIndex,
    concentration,
    fraction,
    distance,
};

// A unit as the card spells it between the parentheses of a column name, and weewx's name
// for it. ASCII letters are compared in any case.
struct WeewxUnitSpelling {
    std::string_view spelling;
    std::string_view unit;
    WeewxUnitKind kind;
};

// Every unit a column may carry that weewx can convert. The degree signs come in each form
// a header may hold them: the single signs in UTF-8, and the degree sign before C or F in
// UTF-8, Latin-1 and code page 437, or left out.
inline constexpr std::array<WeewxUnitSpelling, 29> kWeewxUnitSpellings = {{
    {"\xE2\x84\x83", "degree_C", WeewxUnitKind::temperature},
    {"\xC2\xB0"
     "C",
     "degree_C", WeewxUnitKind::temperature},
    {"\xB0"
     "C",
     "degree_C", WeewxUnitKind::temperature},
    {"\xF8"
     "C",
     "degree_C", WeewxUnitKind::temperature},
    {"C", "degree_C", WeewxUnitKind::temperature},
    {"\xE2\x84\x89", "degree_F", WeewxUnitKind::temperature},
    {"\xC2\xB0"
     "F",
     "degree_F", WeewxUnitKind::temperature},
    {"\xB0"
     "F",
     "degree_F", WeewxUnitKind::temperature},
    {"\xF8"
     "F",
     "degree_F", WeewxUnitKind::temperature},
    {"F", "degree_F", WeewxUnitKind::temperature},
    {"%", "percent", WeewxUnitKind::percent},
    {"m/s", "meter_per_second", WeewxUnitKind::speed},
    {"km/h", "km_per_hour", WeewxUnitKind::speed},
    {"mph", "mile_per_hour", WeewxUnitKind::speed},
    {"knot", "knot", WeewxUnitKind::speed},
    {"knots", "knot", WeewxUnitKind::speed},
    {"deg", "degree_compass", WeewxUnitKind::direction},
    {"hPa", "hPa", WeewxUnitKind::pressure},
    {"inHg", "inHg", WeewxUnitKind::pressure},
    {"mmHg", "mmHg", WeewxUnitKind::pressure},
    {"mm", "mm", WeewxUnitKind::rain},
    {"in", "inch", WeewxUnitKind::rain},
    {"mm/Hr", "mm_per_hour", WeewxUnitKind::rainRate},
    {"in/Hr", "inch_per_hour", WeewxUnitKind::rainRate},
    {"w/m2", "watt_per_meter_squared", WeewxUnitKind::radiation},
    {"ug/m3", "microgram_per_meter_cubed", WeewxUnitKind::concentration},
    {"ppm", "ppm", WeewxUnitKind::fraction},
    {"km", "km", WeewxUnitKind::distance},
    {"mi", "mile", WeewxUnitKind::distance},
}};

// A weewx reading that the merged file can fill, and the reading names of its columns.
struct WeewxReading {
    std::string_view field;                 // weewx's name, such as "outTemp"
    std::array<std::string_view, 2> names;  // reading names (text/reading_name.h); one may be empty
    WeewxUnitKind kind;                     // the kind of unit its column must carry
    // The unit weewx is told whatever the column's unit; empty: the column's own unit.
    std::string_view fixedUnit = {};
    bool cumulative = false;  // a running total: weewx takes the rise from one record to the next
    // A channel label without a unit is one the merged header gives a channel without a
    // file: no reading stands there, and leaving it out needs no word.
    bool quietWithoutUnit = false;
};

// The readings looked for, in the order of the configuration. weewx keeps soil moisture in
// centibar, a unit it cannot convert the station's percent to: the percent is stored as it
// stands, under weewx's unit. The UV index needs no unit in its column's name.
inline constexpr std::array<WeewxReading, 37> kWeewxReadings = {{
    {"inTemp", {"indoortemperature", ""}, WeewxUnitKind::temperature},
    {"inHumidity", {"indoorhumidity", ""}, WeewxUnitKind::percent},
    {"outTemp", {"outdoortemperature", ""}, WeewxUnitKind::temperature},
    {"outHumidity", {"outdoorhumidity", ""}, WeewxUnitKind::percent},
    {"dewpoint", {"dewpoint", ""}, WeewxUnitKind::temperature},
    {"windSpeed", {"wind", ""}, WeewxUnitKind::speed},
    {"windGust", {"gust", ""}, WeewxUnitKind::speed},
    {"windDir", {"winddirection", ""}, WeewxUnitKind::direction},
    {"pressure", {"abspressure", ""}, WeewxUnitKind::pressure},
    {"barometer", {"relpressure", ""}, WeewxUnitKind::pressure},
    {"radiation", {"solarrad", ""}, WeewxUnitKind::radiation},
    {"UV", {"uv-index", ""}, WeewxUnitKind::uvIndex, "uv_index"},
    {"rain", {"yearlyrain", ""}, WeewxUnitKind::rain, {}, true},
    {"rainRate", {"rainrate", ""}, WeewxUnitKind::rainRate},
    {"extraTemp1", {"ch1temperature", ""}, WeewxUnitKind::temperature, {}, false, true},
    {"extraTemp2", {"ch2temperature", ""}, WeewxUnitKind::temperature, {}, false, true},
    {"extraTemp3", {"ch3temperature", ""}, WeewxUnitKind::temperature, {}, false, true},
    {"extraTemp4", {"ch4temperature", ""}, WeewxUnitKind::temperature, {}, false, true},
    {"extraTemp5", {"ch5temperature", ""}, WeewxUnitKind::temperature, {}, false, true},
    {"extraTemp6", {"ch6temperature", ""}, WeewxUnitKind::temperature, {}, false, true},
    {"extraTemp7", {"ch7temperature", ""}, WeewxUnitKind::temperature, {}, false, true},
    {"extraTemp8", {"ch8temperature", ""}, WeewxUnitKind::temperature, {}, false, true},
    {"extraHumid1", {"ch1humidity", ""}, WeewxUnitKind::percent, {}, false, true},
    {"extraHumid2", {"ch2humidity", ""}, WeewxUnitKind::percent, {}, false, true},
    {"extraHumid3", {"ch3humidity", ""}, WeewxUnitKind::percent, {}, false, true},
    {"extraHumid4", {"ch4humidity", ""}, WeewxUnitKind::percent, {}, false, true},
    {"extraHumid5", {"ch5humidity", ""}, WeewxUnitKind::percent, {}, false, true},
    {"extraHumid6", {"ch6humidity", ""}, WeewxUnitKind::percent, {}, false, true},
    {"extraHumid7", {"ch7humidity", ""}, WeewxUnitKind::percent, {}, false, true},
    {"extraHumid8", {"ch8humidity", ""}, WeewxUnitKind::percent, {}, false, true},
    {"soilMoist1", {"soilmoisturech1", ""}, WeewxUnitKind::percent, "centibar"},
    {"soilMoist2", {"soilmoisturech2", ""}, WeewxUnitKind::percent, "centibar"},
    {"soilMoist3", {"soilmoisturech3", ""}, WeewxUnitKind::percent, "centibar"},
    {"soilMoist4", {"soilmoisturech4", ""}, WeewxUnitKind::percent, "centibar"},
    {"pm2_5", {"pm2.5ch1", ""}, WeewxUnitKind::concentration},
    {"co2", {"wh45co2", "aqinco2"}, WeewxUnitKind::fraction},
    {"lightning_distance", {"thunderdistance", ""}, WeewxUnitKind::distance},
}};

// A merged column that holds a weewx reading, and how its readings reach the reading's unit.
struct WeewxSource {
    int column = 0;                          // counted from 1
    WswinUnit conversion = WswinUnit::none;  // none: the reading is taken as written
};

// One reading of the configuration's field map: the merged columns that fill it. After a
// change of units a reading stands in one column per unit: each line takes the first of them
// that holds a value, converted into the reading's one unit.
struct WeewxMappedReading {
    std::string_view field;   // weewx's name
    std::string column;       // the first column's header text as the station files wrote it
    std::string_view unit;    // weewx's name of the reading's unit
    bool cumulative = false;  // a running total
    std::vector<WeewxSource> sources;  // the first column first
};

// Why a reading that the merged header has is not in the field map.
enum class WeewxLeftOutReason {
    unknownUnit,  // its column's unit is none that weewx has for this reading
    noUnit,       // its column names no unit
};

struct WeewxLeftOut {
    std::string_view field;
    std::string column;
    WeewxLeftOutReason reason;
};

struct WeewxFieldMap {
    std::string timeColumn;  // the header text of the column weewx reads the time from
    bool epochTime = false;  // that column is a Timestamp: seconds since 1970, in UTC
    int epochColumn = 0;     // its column, counted from 1, when it is a Timestamp
    std::vector<WeewxMappedReading> readings;
    std::vector<WeewxLeftOut> leftOut;
};

// weewx's name of a unit as spelled between the parentheses of a column name, when it is a
// unit of kind; empty otherwise.
std::string_view weewxUnitOf(std::string_view spelling, WeewxUnitKind kind);

// Finds each reading of kWeewxReadings in the merged header. A reading is the first column
// after the time column whose reading name is one of the reading's names and whose name
// carries a unit in parentheses (columns of that name without a unit are passed over); the
// UV index needs no unit. A later column of that name in another unit (a change from °C to
// °F, mph to m/s, hPa to inHg, mm to in) is a further source when both units have a metric
// one: the reading is then kept in that metric unit (degree_C, km_per_hour, hPa, mm,
// mm_per_hour) and each source converted into it. The time is a Timestamp column of the default
// part (its first defaultFields columns) when there is one, otherwise the first column.
WeewxFieldMap buildWeewxFieldMap(const FieldTable& header, int defaultFields);
