// Tests of where the WSWin values are found in the merged header.
#include "wswin/wswin_columns.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kCelsius = "\xE2\x84\x83";

// Main-file headers of real consoles: the first generation (20 columns), the next one with
// three battery columns in the middle (23), and a newer one with a Timestamp column (30).
const std::string kFirstGeneration =
    "Time,Indoor Temperature(" + kCelsius + "),Indoor Humidity(%),Outdoor Temperature(" + kCelsius +
    "),Outdoor Humidity(%),Dew Point(" + kCelsius + "),Feels Like(" + kCelsius +
    "),Wind(mph),Gust(mph),Wind Direction(deg),ABS Pressure(hPa),REL Pressure(hPa),"
    "Solar Rad(w/m2),UV-Index,Hourly Rain(mm),Event Rain(mm),Daily Rain(mm),Weekly Rain(mm),"
    "Monthly Rain(mm),Yearly Rain(mm)";
const std::string kWithBatteries =
    "Time,Indoor Temperature(" + kCelsius + "),Indoor Humidity(%),Outdoor Temperature(" + kCelsius +
    "),Outdoor Humidity(%),Dew Point(" + kCelsius + "),Feels Like(" + kCelsius +
    "),Wind(m/s),Gust(m/s),Wind Direction(deg),ABS Pressure(hPa),REL Pressure(hPa),"
    "Solar Rad(w/m2),UV-Index,Console Battery (V),External Supply Battery (V),Charge,"
    "Hourly Rain(mm),Event Rain(mm),Daily Rain(mm),Weekly Rain(mm),Monthly Rain(mm),"
    "Yearly Rain(mm)";
const std::string kWithTimestamp =
    "Time,Timestamp,Indoor Temperature(\xC2\xB0"
    "C),Indoor Humidity(%),Outdoor Temperature(\xC2\xB0"
    "C),Outdoor Humidity(%),Dew Point(\xC2\xB0"
    "C),Feels Like(\xC2\xB0"
    "C),VPD(kPa),Wind(mph),Gust(mph),Wind Direction(deg),ABS Pressure(hPa),REL Pressure(hPa),"
    "Solar Rad(W/m2),UV-Index,Rain Rate(mm/Hr),Hourly Rain(mm),Event Rain(mm),Daily Rain(mm),"
    "Weekly Rain(mm),Monthly Rain(mm),Yearly Rain(mm),Piezo Rate(mm/Hr),Piezo Hourly Rain(mm),"
    "Piezo Event Rain(mm),Piezo Daily Rain(mm),Piezo Weekly Rain(mm),Piezo Monthly Rain(mm),"
    "Piezo Yearly Rain(mm)";

// The 31 labels of a Sensor file and the 8 of a Sensor1 file, from their first comma on.
const std::string kSensor =
    ",Thunder count,Thunder distance,WH45 Temperature(" + kCelsius +
    "),WH45 Humidity(%),WH45 CO2(ppm),WH45 Pm2.5(ug/m3),WH45 Pm10(ug/m3),SoilMoistureCH1(%),"
    "SoilMoistureCH2(%),SoilMoistureCH3(%),SoilMoistureCH4(%),SoilMoistureCH5(%),"
    "SoilMoistureCH6(%),SoilMoistureCH7(%),SoilMoistureCH8(%),WaterCH1,WaterCH2,WaterCH3,"
    "WaterCH4,Pm2.5CH1(ug/m3),Pm2.5CH2(ug/m3),Pm2.5CH3(ug/m3),Pm2.5CH4(ug/m3),WN34CH1(" +
    kCelsius + "),WN34CH2(" + kCelsius + "),WN34CH3(" + kCelsius + "),WN34CH4(" + kCelsius +
    "),WN34CH5(" + kCelsius + "),WN34CH6(" + kCelsius + "),WN34CH7(" + kCelsius + "),WN34CH8(" +
    kCelsius + ")";
const std::string kSensor1 =
    ",WN35CH1hum(%),WN35CH2hum(%),WN35CH3hum(%),WN35CH4hum(%),WN35CH5hum(%),WN35CH6hum(%),"
    "WN35CH7hum(%),WN35CH8hum(%)";

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// The merged header as the header step builds it: the default part, 32 channel labels and
// the two sensor parts.
std::array<int, 35> fieldsFor(const std::string& defaultPart, const std::string& special,
                              const std::string& special1) {
    std::string header = defaultPart;
    for (int n = 1; n <= 8; ++n) {
        for (const char* label : {"Temperature", "Dewpoint", "HeatIndex", "Humidity"}) {
            header += ",CH" + std::to_string(n) + " " + label;
        }
    }
    header += special + special1;
    FieldTable table;
    splitFields(table, ',', header);
    const auto commas = [](const std::string& text) {
        return static_cast<int64_t>(std::count(text.begin(), text.end(), ','));
    };
    const std::array<WswinValueFields, 35> found =
        findWswinValueFields(table, layoutOfParts({1 + commas(defaultPart), kChannelPartFields,
                                                   commas(special), commas(special1), -1}));
    std::array<int, 35> first{};
    for (size_t column = 0; column < found.size(); ++column)
        first[column] = found[column].fields[0];
    return first;
}

int fieldOfCode(const std::array<int, 35>& fields, int code) {
    for (size_t column = 0; column < kWswinColumns.size(); ++column) {
        if (kWswinColumns[column].code == code) return fields[column];
    }
    ADD_FAILURE() << "no WSWin column has the code " << code;
    return -1;
}

TEST(WswinColumns, TheCodesMakeTheHeaderLine) {
    std::string header = ";";
    for (const WswinColumn& column : kWswinColumns) {
        header += ';';
        header += std::to_string(column.code);
    }
    EXPECT_EQ(header, kWswinHeaderLine);
}

TEST(WswinColumns, StandardLayoutKeepsTheFixedNumbers) {
    // A 21-column main part, 31 Sensor labels and 8 Sensor1 labels: the numbers WSWin rows
    // were always taken from.
    const std::array<int, 35> standard = {2,  3,  12, 4,  5,  8,  10, 9,  17, 13, 14, 22,
                                          25, 26, 29, 30, 33, 34, 37, 38, 41, 42, 45, 61,
                                          62, 63, 64, 85, 86, 87, 88, 77, 78, 79, 80};
    EXPECT_EQ(fieldsFor(kFirstGeneration + ",Spare", kSensor, kSensor1), standard);
    // Names that match nowhere fall back to the same numbers.
    std::string unnamed = "Time";
    for (int k = 2; k <= 21; ++k) unnamed += ",C" + std::to_string(k);
    EXPECT_EQ(fieldsFor(unnamed, repeated(",S", 31), repeated(",T", 8)), standard);
}

TEST(WswinColumns, ReadingsAreFoundWhereTheHeaderPutsThem) {
    struct Case {
        const char* what;
        std::string defaultPart;
        std::string special;
        std::string special1;
        std::vector<std::pair<int, int>> codeAndField;
    };
    const Case cases[] = {
        {"first generation, 20 columns",
         kFirstGeneration,
         kSensor,
         kSensor1,
         {{1, 2},
          {133, 12},
          {134, 17},
          {41, 14},
          {3, 21},
          {19, 24},
          {8, 41},
          {24, 44},
          {29, 60},
          {32, 63},
          {25, 84},
          {28, 87},
          {13, 76},
          {16, 79}}},
        {"battery columns before the rain, 23 columns",
         kWithBatteries,
         kSensor,
         kSensor1,
         {{1, 2}, {133, 12}, {134, 20}, {3, 24}, {19, 27}, {29, 63}, {25, 87}, {13, 79}}},
        {"a Timestamp column after the time, 30 columns",
         kWithTimestamp,
         kSensor,
         kSensor1,
         {{1, 3},
          {17, 4},
          {133, 14},
          {2, 5},
          {18, 6},
          {35, 10},
          {36, 12},
          {45, 11},
          {134, 20},
          {42, 15},
          {41, 16},
          {3, 31},
          {24, 54},
          {29, 70},
          {25, 94},
          {13, 86}}},
        // Four Sensor labels, written with blanks and in another order: the rest of the
        // readings fall back to their label numbers, even past the part's end.
        {"a Sensor header with fewer labels",
         kFirstGeneration,
         ",Thunder count,SoilMoisture CH2(%),SoilMoisture CH1(%),WN34 CH1(" + kCelsius + ")",
         kSensor1,
         {{29, 55}, {30, 54}, {31, 62}, {13, 56}, {16, 79}, {25, 57}, {28, 60}}},
        // 40 Sensor labels with the soil moisture at 13 to 16 (after SoilMoistureCH10, which
        // is not SoilMoistureCH1), five Sensor1 labels in reverse.
        {"a Sensor header with more labels",
         kFirstGeneration,
         repeated(",X", 11) +
             ",SoilMoistureCH10(%),SoilMoistureCH1(%),SoilMoistureCH2(%),SoilMoistureCH3(%),"
             "SoilMoistureCH4(%)" +
             repeated(",Y", 10) + ",WN34CH1,WN34CH2,WN34CH3,WN34CH4" + repeated(",Z", 10),
         ",Other,WN35CH4hum(%),WN35CH3hum(%),WN35CH2hum(%),WN35CH1hum(%)",
         {{29, 65}, {32, 68}, {13, 79}, {16, 82}, {25, 97}, {26, 96}, {28, 94}}},
        // The time column is never searched (Gust there is not taken); letter case and
        // blanks do not count, a tab does; the first match wins; a trailing comma adds a
        // field to the default part.
        {"odd names",
         "Gust,Wind Direction(deg),Outdoor TEMPERATURE (F),Indoor\tHumidity,Wind,Wind(m/s),"
         "Gust,",
         kSensor,
         kSensor1,
         {{45, 7}, {36, 2}, {2, 3}, {17, 3}, {1, 2}, {35, 5}, {133, 12}, {3, 9}, {29, 48}}},
        // Every field is searched, past the 299th as well: the channel part begins at 298,
        // the special part at 330 and the special1 part at 361.
        {"a main part of 297 columns",
         [] {
             std::string line = "Time";
             for (int k = 2; k <= 295; ++k) line += ",C" + std::to_string(k);
             return line + ",UV-Index,REL Pressure";
         }(),
         kSensor,
         kSensor1,
         {{41, 296}, {133, 297}, {1, 2}, {3, 298}, {19, 301}, {29, 337}, {25, 361}}},
    };
    for (const Case& c : cases) {
        const std::array<int, 35> fields = fieldsFor(c.defaultPart, c.special, c.special1);
        for (const auto& [code, field] : c.codeAndField) {
            EXPECT_EQ(fieldOfCode(fields, code), field) << c.what << ", WSWin code " << code;
        }
    }
}

// The fields of each WSWin code on a merged header of the given parts; a width below 0
// leaves a part out.
std::map<int, std::vector<int>> candidatesFor(const std::string& header,
                                              const std::array<int64_t, kMergedPartCount>& widths) {
    FieldTable table;
    splitFields(table, ',', header);
    const std::array<WswinValueFields, 35> found =
        findWswinValueFields(table, layoutOfParts(widths));
    std::map<int, std::vector<int>> fields;
    for (size_t column = 0; column < found.size(); ++column) {
        fields[kWswinColumns[column].code] = std::vector<int>(
            found[column].fields.begin(), found[column].fields.begin() + found[column].count);
    }
    return fields;
}

// A gateway card's merged header: its main part, then the labels of its AllSensors file.
TEST(WswinColumns, AGatewayCardTakesTheSideReadingsFromItsAllSensorsPart) {
    const std::string main =
        "Time,Outdoor Temperature(\xC2\xB0"
        "C),Wind(m/s),Wind(mph)";
    const std::string allSensors =
        ",CH1 Temperature(\xC2\xB0"
        "C),CH1 Dew point(\xC2\xB0"
        "C),CH1 HeatIndex(\xC2\xB0"
        "C),CH1 Humidity(%),CH2 Temperature(\xC2\xB0"
        "C),CH2 Humidity(%),WH35 CH1hum(%),SoilMoisture CH1(%),SoilMoisture CH10(%),"
        "WN34 CH1(\xC2\xB0"
        "C)";
    const auto fields = candidatesFor(main + allSensors, {4, -1, -1, -1, 10});
    using F = std::vector<int>;
    EXPECT_EQ(fields.at(2), F{2});        // outdoor temperature
    EXPECT_EQ(fields.at(35), (F{3, 4}));  // wind in two units: the first with a value
    EXPECT_EQ(fields.at(3), F{5});        // CH1 Temperature
    EXPECT_EQ(fields.at(19), F{8});       // CH1 Humidity, by name
    EXPECT_EQ(fields.at(4), F{9});        // CH2 Temperature
    EXPECT_EQ(fields.at(20), F{10});      // CH2 Humidity right after it
    EXPECT_EQ(fields.at(25), F{11});      // WN35 as the gateways call it, WH35
    EXPECT_EQ(fields.at(29), F{12});      // SoilMoisture CH1, not CH10
    EXPECT_EQ(fields.at(13), F{14});      // WN34 CH1
    // Readings no part has: a field that reads as empty.
    EXPECT_EQ(fields.at(5), F{kNoField});  // CH3 Temperature
    EXPECT_EQ(fields.at(30), F{kNoField});
    EXPECT_EQ(fields.at(133), F{12});  // REL Pressure: the main part's fixed place
}

// A console card with channel files: each channel's readings are found by name among its
// four labels, so a channel file whose humidity stands in its first column still gives the
// humidity; the AllSensors part is searched only for what the channel part lacks.
TEST(WswinColumns, ChannelReadingsAreFoundByName) {
    std::string header = "Time,A";
    header += ",CH1 Temperature(C),CH1 Humidity(%),CH1 Dewpoint(C),CH1 HeatIndex(C)";
    header += ",CH2 Humidity(%),CH2 x,CH2 y,CH2 z";
    for (int n = 3; n <= 8; ++n) header += ",CH" + std::to_string(n) + " a,b,c,d";
    header += ",Thunder count";                           // special: 1 label
    header += ",WN35CH1hum(%)";                           // special1: 1 label
    header += ",CH2 Temperature(C),SoilMoisture CH1(%)";  // AllSensors: 2 labels
    const auto fields = candidatesFor(header, {2, 32, 1, 1, 2});
    using F = std::vector<int>;
    EXPECT_EQ(fields.at(3), F{3});
    EXPECT_EQ(fields.at(19), F{4});
    EXPECT_EQ(fields.at(20), F{7});   // channel 2's humidity in its first column
    EXPECT_EQ(fields.at(4), F{37});   // channel 2 has no temperature: AllSensors has it
    EXPECT_EQ(fields.at(5), F{11});   // channel 3: neither names it, its fixed label 1
    EXPECT_EQ(fields.at(29), F{38});  // special lacks soil moisture: AllSensors has it
    EXPECT_EQ(fields.at(30), F{43});  // special lacks it, AllSensors too: its fixed label 9
    EXPECT_EQ(fields.at(25), F{36});
}

// Every field of the merged header is searched, however many: a main part of 290 fields
// pushes the channel, special and special1 parts past the 299th field (a card whose union
// of headers is that wide), and their readings are found there as anywhere.
TEST(WswinColumns, FieldsPastThe299thAreFoundLikeAnyOther) {
    std::string header = "Time";
    for (int k = 2; k <= 290; ++k) header += ",C" + std::to_string(k);
    const int64_t mainWidth = 290;
    header += ",CH1 Temperature(C),CH1 Dewpoint,CH1 HeatIndex,CH1 Humidity(%)";
    for (int n = 2; n <= 8; ++n) header += ",a,b,c,d";
    header += kSensor + kSensor1 + ",SoilMoisture CH1(%),WN34 CH1(C)";
    std::map<int, std::vector<int>> fields;
    ASSERT_NO_THROW(fields = candidatesFor(header, {mainWidth, 32, 31, 8, 2}));
    using F = std::vector<int>;
    const int channels = 290;  // fields before the channel part
    const int special = channels + 32;
    const int special1 = special + 31;
    EXPECT_EQ(fields.at(3), F{channels + 1});  // CH1 Temperature
    EXPECT_EQ(fields.at(19), F{channels + 4});
    EXPECT_EQ(fields.at(8), F{channels + 5 * 4 + 1});  // channel 6: its fixed first label
    EXPECT_EQ(fields.at(29), F{special + 8});          // SoilMoistureCH1(%)
    EXPECT_EQ(fields.at(13), F{special + 24});         // WN34CH1
    EXPECT_EQ(fields.at(25), F{special1 + 1});         // WN35CH1hum(%)
}

}  // namespace
