// Tests of the text of the weewx import configuration.
#include "weewx/weewx_config.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The UTF-8 bytes of the one-character signs U+2103 and U+2109, written as escapes so that the
// tests do not depend on the encoding of the source.
const std::string kCelsius = "\xE2\x84\x83";
const std::string kFahrenheit = "\xE2\x84\x89";

// Builds the map from a header line with the program's own splitting and mapping, so the tests
// below also fail when a column comes to be recognised differently.
WeewxFieldMap fieldMapOf(const std::string& header) {
    FieldTable table;
    splitFields(table, ',', header);
    return buildWeewxFieldMap(table, table.count);
}

// Three times with two equal steps of five minutes, which give "interval = 5". Each key ends with
// a comma, as the time does at the start of a merged line.
WeewxTimes fiveMinuteTimes() {
    WeewxTimes times;
    for (const char* key : {"2024/03/30 00:00,", "2024/03/30 00:05,", "2024/03/30 00:10,"}) {
        noteWeewxTime(times, key);
    }
    return times;
}

// Filled by position: merged file, configuration, records, zone. All four are strings, so a
// changed order in WeewxConfigPaths would still compile and put the wrong path into the text.
const WeewxConfigPaths kPaths = {"/srv/weather/may.csv", "/srv/weather/may-weewx.conf",
                                 "/srv/weather/may-weewx.csv", "Europe/Berlin"};

// Compares the complete text, so a change to any comment, indentation or order in
// renderWeewxConfig has to be made here too.
TEST(WeewxConfig, WholeTextForAConsoleHeader) {
    // The header reaches each branch of the field loops: two temperature columns that merge into
    // one outTemp, a cumulative rain column, a soil moisture column in percent, and two columns
    // left out, one for a unit weewx lacks (lux) and one for naming none. As radiation is left
    // out, solar_sensor is expected to be False although the header has a solar column.
    const WeewxFieldMap map = fieldMapOf(
        "Time,Outdoor Temperature(" + kCelsius +
        "),Wind(mph),UV-Index,Yearly Rain(mm),Solar Rad(lux),SoilMoistureCH1(%),Thunder distance,"
        "Outdoor Temperature(" +
        kFahrenheit + ")");
    const std::string expected =
        "# Time zone of the station's local times: Europe/Berlin (TZ, else this computer's "
        "zone); each record's dateTime is its true instant.\n"
        "# Import with: weectl import --import-config=/srv/weather/may-weewx.conf\n"
        "# It reads /srv/weather/may-weewx.csv, the records that strataloom made of an Ecowitt "
        "station's SD card beside the merged file /srv/weather/may.csv.\n"
        "# Records whose time is already in the weewx archive are left as they are.\n"
        "source = CSV\n"
        "\n"
        "[CSV]\n"
        "    file = \"/srv/weather/may-weewx.csv\"\n"
        "    source_encoding = utf-8\n"
        "    delimiter = ','\n"
        "    decimal = '.'\n"
        "    # the most common step between the times, in minutes\n"
        "    interval = 5\n"
        "    qc = True\n"
        "    calc_missing = True\n"
        "    ignore_invalid_data = True\n"
        "    UV_sensor = True\n"
        "    solar_sensor = False\n"
        "    raw_datetime_format = %Y-%m-%d %H:%M:%S\n"
        "    wind_direction = 0,360\n"
        "\n"
        "    [[FieldMap]]\n"
        "        [[[dateTime]]]\n"
        "            source_field = dateTime\n"
        "            unit = unix_epoch\n"
        "        # outTemp from 2 columns of the merged file, each reading in degree_C\n"
        "        [[[outTemp]]]\n"
        "            source_field = outTemp\n"
        "            unit = degree_C\n"
        "        [[[windSpeed]]]\n"
        "            source_field = windSpeed\n"
        "            unit = mile_per_hour\n"
        "        [[[UV]]]\n"
        "            source_field = UV\n"
        "            unit = uv_index\n"
        "        [[[rain]]]\n"
        "            source_field = rain\n"
        "            unit = mm\n"
        "            is_cumulative = True\n"
        "        # weewx keeps soil moisture in centibar and cannot convert percent to it:\n"
        "        # the percent readings are stored as they stand\n"
        "        [[[soilMoist1]]]\n"
        "            source_field = soilMoist1\n"
        "            unit = centibar\n"
        "        # radiation left out: weewx has no unit for the column Solar Rad(lux)\n"
        "        # lightning_distance left out: the column Thunder distance names no unit\n";
    EXPECT_EQ(renderWeewxConfig(map, fiveMinuteTimes(), kPaths), expected);
}

// The lines of text that begin with prefix.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Stops once start has passed the last line break, so a text that ends with one yields no
    // empty last line.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Each part renders its own text and checks only the lines it is about, so other wording can
// change without touching this test.
TEST(WeewxConfig, TheStepBetweenTimesTheTimestampAndThePaths) {
    const WeewxFieldMap consoleMap = fieldMapOf("Time,Gust(m/s)");
    const std::string text = renderWeewxConfig(consoleMap, fiveMinuteTimes(), kPaths);
    // Without outdoor temperature, UV index or radiation weewx has nothing to derive from.
    for (const char* option : {"    calc_missing", "    UV_sensor", "    solar_sensor"}) {
        // Comparing the whole list also proves that the option stands there exactly once.
        EXPECT_EQ(linesStartingWith(text, option),
                  std::vector<std::string>{std::string(option) + " = False"});
    }

    // No two times to take a step from: weewx's own archive interval.
    WeewxTimes oneTime;
    // A single time has no neighbour to measure a step from.
    noteWeewxTime(oneTime, "2024-09-18 14:25:00,");
    EXPECT_EQ(linesStartingWith(renderWeewxConfig(consoleMap, oneTime, kPaths), "    interval"),
              std::vector<std::string>{"    interval = conf"});

    // Times 30 s apart take weewx's smallest interval, never its configured one.
    WeewxTimes halfMinutes;
    // Half a minute must not be cut down to 0 minutes, because renderWeewxConfig takes 0 for "no
    // step" and would write "conf".
    for (const char* key : {"2024/03/30 00:00:00,", "2024/03/30 00:00:30,"}) {
        noteWeewxTime(halfMinutes, key);
    }
    EXPECT_EQ(linesStartingWith(renderWeewxConfig(consoleMap, halfMinutes, kPaths), "    interval"),
              std::vector<std::string>{"    interval = 1"});

    // A Timestamp gives the instants; the first comment says so.
    const std::string epochText =
        renderWeewxConfig(fieldMapOf("Time,Timestamp,Gust(m/s)"), fiveMinuteTimes(), kPaths);
    // The expected line has no line break, since the cut ends just before the first one. Compared
    // with the console header, only the clause that names the column is new.
    EXPECT_EQ(epochText.substr(0, epochText.find('\n')),
              "# Time zone of the station's local times: Europe/Berlin (TZ, else this computer's "
              "zone); each record's dateTime is its true instant, from the card's Timestamp "
              "column.");

    // Paths that a shell or the configuration would split are quoted.
    const std::string spaced = renderWeewxConfig(
        consoleMap, fiveMinuteTimes(),
        {"/srv/my wx/a#b.csv", "/srv/my wx/it's-weewx.conf", "/srv/my wx/a#b-weewx.csv", "UTC"});
    // The space forces single quotes around the path, and the apostrophe in it is closed, escaped
    // and reopened. The doubled backslash here is C++ spelling for a single one in the text.
    EXPECT_EQ(linesStartingWith(spaced, "# Import with:"),
              std::vector<std::string>{
                  "# Import with: weectl import --import-config='/srv/my wx/it'\\''s-weewx.conf'"});
    // The same kind of path in the file entry follows the other rule: double quotes, within which
    // the space and the "#" stay part of the value.
    EXPECT_EQ(linesStartingWith(spaced, "    file"),
              std::vector<std::string>{"    file = \"/srv/my wx/a#b-weewx.csv\""});
}

TEST(WeewxConfig, NamesBesideTheMergedFile) {
    struct Case {
        std::string merged, config, records;
    };
    // The edges of the ending: upper case is not cut off, a name without an ending is only
    // extended, ".csv" leaves an empty stem, and "csv" without its dot is an ordinary name.
    const Case cases[] = {
        {"240315142507-Strataloom.csv", "240315142507-Strataloom-weewx.conf",
         "240315142507-Strataloom-weewx.csv"},
        {"may.csv", "may-weewx.conf", "may-weewx.csv"},
        {"may.CSV", "may.CSV-weewx.conf", "may.CSV-weewx.csv"},
        {"wx", "wx-weewx.conf", "wx-weewx.csv"},
        {".csv", "-weewx.conf", "-weewx.csv"},
        {"csv", "csv-weewx.conf", "csv-weewx.csv"},
    };
    for (const Case& c : cases) {
        // The merged name is streamed into the message so that a failure shows which row it came
        // from.
        EXPECT_EQ(weewxConfigName(c.merged), c.config) << c.merged;
        EXPECT_EQ(weewxRecordsName(c.merged), c.records) << c.merged;
    }
}

}  // namespace
