// Tests of the text of the weewx import configuration.
#include "weewx/weewx_config.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kCelsius = "\xE2\x84\x83";
const std::string kFahrenheit = "\xE2\x84\x89";

WeewxFieldMap fieldMapOf(const std::string& header) {
    FieldTable table;
    splitFields(table, ',', header);
    return buildWeewxFieldMap(table, table.count);
}

WeewxTimes fiveMinuteTimes() {
    WeewxTimes times;
    for (const char* key : {"2024/03/30 00:00,", "2024/03/30 00:05,", "2024/03/30 00:10,"}) {
        noteWeewxTime(times, key);
    }
    return times;
}

const WeewxConfigPaths kPaths = {"/srv/weather/may.csv", "/srv/weather/may-weewx.conf"};

TEST(WeewxConfig, WholeTextForAConsoleHeader) {
    const WeewxFieldMap map = fieldMapOf(
        "Time,Outdoor Temperature(" + kCelsius +
        "),Wind(mph),UV-Index,Yearly Rain(mm),Solar Rad(lux),SoilMoistureCH1(%),Thunder distance");
    const std::string expected =
        "# Import with: weectl import --import-config=/srv/weather/may-weewx.conf\n"
        "# It reads /srv/weather/may.csv, the merged file that strataloom made of an Ecowitt "
        "station's SD card.\n"
        "# weewx reads the Time column in this computer's local time: when the station kept\n"
        "# another time zone, run TZ=<station zone> weectl import "
        "--import-config=/srv/weather/may-weewx.conf\n"
        "# Records whose time is already in the weewx archive are left as they are.\n"
        "source = CSV\n"
        "\n"
        "[CSV]\n"
        "    file = \"/srv/weather/may.csv\"\n"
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
        "    raw_datetime_format = %Y/%m/%d %H:%M\n"
        "    wind_direction = 0,360\n"
        "\n"
        "    [[FieldMap]]\n"
        "        [[[dateTime]]]\n"
        "            source_field = \"Time\"\n"
        "            unit = unix_epoch\n"
        "        [[[outTemp]]]\n"
        "            source_field = \"Outdoor Temperature(" +
        kCelsius +
        ")\"\n"
        "            unit = degree_C\n"
        "        [[[windSpeed]]]\n"
        "            source_field = \"Wind(mph)\"\n"
        "            unit = mile_per_hour\n"
        "        [[[UV]]]\n"
        "            source_field = \"UV-Index\"\n"
        "            unit = uv_index\n"
        "        [[[rain]]]\n"
        "            source_field = \"Yearly Rain(mm)\"\n"
        "            unit = mm\n"
        "            is_cumulative = True\n"
        "        # weewx keeps soil moisture in centibar and cannot convert percent to it:\n"
        "        # the percent readings are stored as they stand\n"
        "        [[[soilMoist1]]]\n"
        "            source_field = \"SoilMoistureCH1(%)\"\n"
        "            unit = centibar\n"
        "        # radiation left out: weewx has no unit for the column Solar Rad(lux)\n"
        "        # lightning_distance left out: the column Thunder distance names no unit\n";
    EXPECT_EQ(renderWeewxConfig(map, fiveMinuteTimes(), RunSettings{}, kPaths), expected);
}

// The lines of text that begin with prefix.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

TEST(WeewxConfig, TheFormOfTheMergedFileAndItsTimes) {
    const WeewxFieldMap consoleMap = fieldMapOf("Time,Gust(m/s)");
    RunSettings excel;
    excel.csv = true;
    const std::string excelText = renderWeewxConfig(consoleMap, fiveMinuteTimes(), excel, kPaths);
    EXPECT_EQ(linesStartingWith(excelText, "    delimiter"),
              std::vector<std::string>{"    delimiter = ';'"});
    EXPECT_EQ(linesStartingWith(excelText, "    decimal"),
              std::vector<std::string>{"    decimal = ','"});
    // Without outdoor temperature, UV index or radiation weewx has nothing to derive from.
    for (const char* option : {"    calc_missing", "    UV_sensor", "    solar_sensor"}) {
        EXPECT_EQ(linesStartingWith(excelText, option),
                  std::vector<std::string>{std::string(option) + " = False"});
    }

    RunSettings ansi;
    ansi.ansi = true;
    RunSettings ascii;
    ascii.ascii = true;
    EXPECT_EQ(linesStartingWith(renderWeewxConfig(consoleMap, {}, ansi, kPaths), "    source_"),
              std::vector<std::string>{"    source_encoding = latin-1"});
    EXPECT_EQ(linesStartingWith(renderWeewxConfig(consoleMap, {}, ascii, kPaths), "    source_"),
              std::vector<std::string>{"    source_encoding = cp437"});

    // No two times to take a step from: weewx's own archive interval; the date form of the
    // first time.
    WeewxTimes oneTime;
    noteWeewxTime(oneTime, "2024-09-18 14:25:00,");
    const std::string oneTimeText = renderWeewxConfig(consoleMap, oneTime, {}, kPaths);
    EXPECT_EQ(linesStartingWith(oneTimeText, "    interval"),
              std::vector<std::string>{"    interval = conf"});
    EXPECT_EQ(linesStartingWith(oneTimeText, "    raw_datetime_format"),
              std::vector<std::string>{"    raw_datetime_format = %Y-%m-%d %H:%M:%S"});

    // Times 30 s apart take weewx's smallest interval, never its configured one.
    WeewxTimes halfMinutes;
    for (const char* key : {"2024/03/30 00:00:00,", "2024/03/30 00:00:30,"}) {
        noteWeewxTime(halfMinutes, key);
    }
    EXPECT_EQ(
        linesStartingWith(renderWeewxConfig(consoleMap, halfMinutes, {}, kPaths), "    interval"),
        std::vector<std::string>{"    interval = 1"});

    // A Timestamp needs no time zone.
    const std::string epochText =
        renderWeewxConfig(fieldMapOf("Time,Timestamp,Gust(m/s)"), fiveMinuteTimes(), {}, kPaths);
    EXPECT_EQ(linesStartingWith(epochText, "            source_field = \"Timestamp\"").size(), 1u);
    EXPECT_EQ(
        linesStartingWith(epochText, "# The Timestamp column gives each record's time").size(), 1u);
    EXPECT_TRUE(linesStartingWith(epochText, "# weewx reads the").empty());

    // Paths that a shell or the configuration would split are quoted.
    const std::string spaced = renderWeewxConfig(
        consoleMap, fiveMinuteTimes(), {}, {"/srv/my wx/a#b.csv", "/srv/my wx/it's-weewx.conf"});
    EXPECT_EQ(linesStartingWith(spaced, "# Import with:"),
              std::vector<std::string>{
                  "# Import with: weectl import --import-config='/srv/my wx/it'\\''s-weewx.conf'"});
    EXPECT_EQ(linesStartingWith(spaced, "    file"),
              std::vector<std::string>{"    file = \"/srv/my wx/a#b.csv\""});
}

TEST(WeewxConfig, SourceFieldsAsWeewxReadsTheWrittenHeader) {
    RunSettings plain;
    RunSettings ansi;
    ansi.ansi = true;
    RunSettings ascii;
    ascii.ascii = true;
    RunSettings excelEmpty;
    excelEmpty.csv = true;
    excelEmpty.empty = true;
    const std::string degreeC =
        "\xC2\xB0"
        "C";
    const std::string degreeF =
        "\xC2\xB0"
        "F";
    struct Case {
        std::string column;
        const RunSettings& settings;
        std::string field;
    };
    const Case cases[] = {
        {"Outdoor Temperature(" + kCelsius + ")", plain, "Outdoor Temperature(" + kCelsius + ")"},
        // recoded to Latin-1 or code page 437, and read back from it
        {"Outdoor Temperature(" + kCelsius + ")", ansi, "Outdoor Temperature(" + degreeC + ")"},
        {"Outdoor Temperature(" + kCelsius + ")", ascii, "Outdoor Temperature(" + degreeC + ")"},
        {"Outdoor Temperature(" + kFahrenheit + ")", ascii, "Outdoor Temperature(" + degreeF + ")"},
        {"Au\xC3\x9F"
         "en(" +
             degreeC + ")",
         ansi,
         "Au\xC3\x9F"
         "en(" +
             degreeC + ")"},
        {"Au\xC3\x9F"
         "en(" +
             degreeC + ")",
         ascii,
         "Au\xC3\x9F"
         "en(" +
             degreeC + ")"},
        // a byte the tables leave alone is read as that code page's character
        {"CH1 Temperature(\xB0"
         "C)",
         ansi, "CH1 Temperature(" + degreeC + ")"},
        {"CH1 Temperature(\xB0"
         "C)",
         ascii,
         "CH1 Temperature(\xE2\x96\x91"
         "C)"},
        // the empty-marker rule takes "--" out of the header as well
        {"Wind--(m/s)", excelEmpty, "Wind(m/s)"},
        {"Wind--(m/s)", plain, "Wind--(m/s)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(weewxSourceField(c.column, c.settings), c.field) << c.column;
}

TEST(WeewxConfig, ConfigNameBesideTheMergedFile) {
    const std::pair<std::string, std::string> cases[] = {
        {"240315142507-Strataloom.csv", "240315142507-Strataloom-weewx.conf"},
        {"may.csv", "may-weewx.conf"},
        {"may.CSV", "may.CSV-weewx.conf"},
        {"wx", "wx-weewx.conf"},
        {".csv", "-weewx.conf"},
        {"csv", "csv-weewx.conf"},
    };
    for (const auto& [merged, config] : cases) EXPECT_EQ(weewxConfigName(merged), config) << merged;
}

}  // namespace
