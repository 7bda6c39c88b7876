// Tests of where the weewx readings are found in the merged header, and in which units.
#include "weewx/weewx_field_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kCelsius = "\xE2\x84\x83";
const std::string kFahrenheit = "\xE2\x84\x89";
const std::string kDegreeC =
    "\xC2\xB0"
    "C";

// The first consoles' main header, as on the bundled example.
const std::string kConsoleMain =
    "Time,Indoor Temperature(" + kCelsius + "),Indoor Humidity(%),Outdoor Temperature(" + kCelsius +
    "),Outdoor Humidity(%),Dew Point(" + kCelsius + "),Feels Like(" + kCelsius +
    "),Wind(mph),Gust(mph),Wind Direction(deg),ABS Pressure(hPa),REL Pressure(hPa),"
    "Solar Rad(w/m2),UV-Index,Hourly Rain(mm),Event Rain(mm),Daily Rain(mm),Weekly Rain(mm),"
    "Monthly Rain(mm),Yearly Rain(mm)";

// A newer gateway's main header: a Timestamp after the time, Rain Rate, W/m2 in upper case.
const std::string kGatewayMain =
    "Time,Timestamp,Indoor Temperature(" + kDegreeC + "),Indoor Humidity(%),Outdoor Temperature(" +
    kDegreeC + "),Outdoor Humidity(%),Dew Point(" + kDegreeC + "),Feels Like(" + kDegreeC +
    "),VPD(kPa),Wind(mph),Gust(mph),Wind Direction(deg),ABS Pressure(hPa),REL Pressure(hPa),"
    "Solar Rad(W/m2),UV-Index,Rain Rate(mm/Hr),Hourly Rain(mm),Event Rain(mm),Daily Rain(mm),"
    "Weekly Rain(mm),Monthly Rain(mm),Yearly Rain(mm),Piezo Rate(mm/Hr),Piezo Hourly Rain(mm),"
    "Piezo Event Rain(mm),Piezo Daily Rain(mm),Piezo Weekly Rain(mm),Piezo Monthly Rain(mm),"
    "Piezo Yearly Rain(mm)";

// The channel part: channels 1 and 2 from files, the others with the labels of no file.
std::string channelPart(int channelsWithFiles) {
    std::string part;
    for (int n = 1; n <= 8; ++n) {
        const std::string prefix = ",CH" + std::to_string(n) + " ";
        if (n <= channelsWithFiles) {
            part += prefix + "Temperature(" + kCelsius + ")" + prefix + "Dew point(" + kCelsius +
                    ")" + prefix + "HeatIndex(" + kCelsius + ")" + prefix + "Humidity(%)";
        } else {
            part += prefix + "Temperature" + prefix + "Dewpoint" + prefix + "HeatIndex" + prefix +
                    "Humidity";
        }
    }
    return part;
}

// A console's Sensor header from its first comma on.
const std::string kConsoleSensor =
    ",Thunder count,Thunder distance,WH45 Temperature(" + kCelsius +
    "),WH45 Humidity(%),WH45 CO2(ppm),WH45 Pm2.5(ug/m3),WH45 Pm10(ug/m3),SoilMoistureCH1(%),"
    "SoilMoistureCH2(%),SoilMoistureCH3(%),SoilMoistureCH4(%),SoilMoistureCH5(%),"
    "SoilMoistureCH6(%),SoilMoistureCH7(%),SoilMoistureCH8(%),WaterCH1,WaterCH2,WaterCH3,"
    "WaterCH4,Pm2.5CH1(ug/m3),Pm2.5CH2(ug/m3),Pm2.5CH3(ug/m3),Pm2.5CH4(ug/m3),WN34CH1(" +
    kCelsius + ")";

// A gateway's AllSensors header from its first comma on (shortened after the PM2.5 channels).
std::string gatewayAllSensors() {
    std::string part = ",Timestamp";
    for (int n = 1; n <= 8; ++n) {
        const std::string prefix = ",CH" + std::to_string(n) + " ";
        part += prefix + "Temperature(" + kDegreeC + ")" + prefix + "Dew point(" + kDegreeC + ")" +
                prefix + "HeatIndex(" + kDegreeC + ")" + prefix + "Humidity(%)";
    }
    part += ",WH35 CH1hum(%),Thunder time,Thunder count,Thunder distance(km),AQIN Temperature(" +
            kDegreeC +
            "),AQIN Humidity(%),AQIN CO2(ppm),AQIN PM2.5(ug/m3),AQIN PM10(ug/m3),"
            "SoilMoisture CH1(%),SoilMoistureAD CH1,SoilMoisture CH2(%),SoilMoistureAD CH2,"
            "Water CH1,PM2.5 CH1(ug/m3),PM2.5 CH2(ug/m3)";
    return part;
}

WeewxFieldMap mapOf(const std::string& header, int defaultFields) {
    FieldTable table;
    splitFields(table, ',', header);
    return buildWeewxFieldMap(table, defaultFields);
}

int commasIn(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), ','));
}

// "column -> unit" of a mapped reading, "left out: column" of one left out, "" otherwise.
std::string outcomeOf(const WeewxFieldMap& map, std::string_view field) {
    for (const WeewxMappedReading& reading : map.readings) {
        if (reading.field == field) {
            return reading.column + " -> " + std::string(reading.unit) +
                   (reading.cumulative ? " (cumulative)" : "");
        }
    }
    for (const WeewxLeftOut& left : map.leftOut) {
        if (left.field == field) {
            return std::string(left.reason == WeewxLeftOutReason::noUnit ? "no unit: "
                                                                         : "unknown unit: ") +
                   left.column;
        }
    }
    return "";
}

struct Expected {
    std::string_view field;
    std::string outcome;
};

TEST(WeewxFieldMap, ConsoleCardOfTheBundledExample) {
    const std::string header = kConsoleMain + channelPart(2) + kConsoleSensor;
    const WeewxFieldMap map = mapOf(header, 1 + commasIn(kConsoleMain));
    EXPECT_EQ(map.timeColumn, "Time");
    EXPECT_FALSE(map.epochTime);
    const Expected expected[] = {
        {"inTemp", "Indoor Temperature(" + kCelsius + ") -> degree_C"},
        {"inHumidity", "Indoor Humidity(%) -> percent"},
        {"outTemp", "Outdoor Temperature(" + kCelsius + ") -> degree_C"},
        {"outHumidity", "Outdoor Humidity(%) -> percent"},
        {"dewpoint", "Dew Point(" + kCelsius + ") -> degree_C"},
        {"windSpeed", "Wind(mph) -> mile_per_hour"},
        {"windGust", "Gust(mph) -> mile_per_hour"},
        {"windDir", "Wind Direction(deg) -> degree_compass"},
        {"pressure", "ABS Pressure(hPa) -> hPa"},
        {"barometer", "REL Pressure(hPa) -> hPa"},
        {"radiation", "Solar Rad(w/m2) -> watt_per_meter_squared"},
        {"UV", "UV-Index -> uv_index"},
        {"rain", "Yearly Rain(mm) -> mm (cumulative)"},
        {"rainRate", ""},  // the first consoles log no rain rate
        {"extraTemp1", "CH1 Temperature(" + kCelsius + ") -> degree_C"},
        {"extraHumid2", "CH2 Humidity(%) -> percent"},
        {"extraTemp3", ""},  // channel 3 has no file: its labels carry no unit, without a word
        {"extraHumid8", ""},
        {"soilMoist1", "SoilMoistureCH1(%) -> centibar"},
        {"soilMoist4", "SoilMoistureCH4(%) -> centibar"},
        {"pm2_5", "Pm2.5CH1(ug/m3) -> microgram_per_meter_cubed"},
        {"co2", "WH45 CO2(ppm) -> ppm"},
        {"lightning_distance", "no unit: Thunder distance"},
    };
    for (const Expected& e : expected) EXPECT_EQ(outcomeOf(map, e.field), e.outcome) << e.field;
    EXPECT_EQ(map.readings.size(), 23u);
}

TEST(WeewxFieldMap, GatewayCardWithTimestampAndAllSensorsPart) {
    // A gateway card has no channel files: the channel part holds the labels of no file,
    // and the channels stand again, with units, in the AllSensors part.
    const std::string header = kGatewayMain + channelPart(0) + gatewayAllSensors();
    const WeewxFieldMap map = mapOf(header, 1 + commasIn(kGatewayMain));
    EXPECT_EQ(map.timeColumn, "Timestamp");
    EXPECT_TRUE(map.epochTime);
    const Expected expected[] = {
        {"outTemp", "Outdoor Temperature(" + kDegreeC + ") -> degree_C"},
        {"windSpeed", "Wind(mph) -> mile_per_hour"},
        {"radiation", "Solar Rad(W/m2) -> watt_per_meter_squared"},
        {"rainRate", "Rain Rate(mm/Hr) -> mm_per_hour"},
        {"rain", "Yearly Rain(mm) -> mm (cumulative)"},
        {"extraTemp1", "CH1 Temperature(" + kDegreeC + ") -> degree_C"},
        {"extraHumid8", "CH8 Humidity(%) -> percent"},
        {"soilMoist1", "SoilMoisture CH1(%) -> centibar"},
        {"soilMoist3", ""},
        {"pm2_5", "PM2.5 CH1(ug/m3) -> microgram_per_meter_cubed"},
        {"co2", "AQIN CO2(ppm) -> ppm"},
        {"lightning_distance", "Thunder distance(km) -> km"},
    };
    for (const Expected& e : expected) EXPECT_EQ(outcomeOf(map, e.field), e.outcome) << e.field;
}

TEST(WeewxFieldMap, TheFirstColumnWithAUnitAndAMainFileTimestampCount) {
    // The same reading in three units (units changed within the month): the first column
    // leads, and the reading is kept in km/h, the metric unit they all convert to. A
    // Timestamp that only a side part has is not the time: it is empty where that part is.
    const std::string main = "Time,Wind(m/s),Wind(mph),Gust,Gust(knot),Outdoor Temperature(hPa)";
    const WeewxFieldMap map = mapOf(main + ",Timestamp,Wind(km/h),UV-Index(x)", 1 + commasIn(main));
    EXPECT_EQ(map.timeColumn, "Time");
    EXPECT_FALSE(map.epochTime);
    EXPECT_EQ(outcomeOf(map, "windSpeed"), "Wind(m/s) -> km_per_hour");
    EXPECT_EQ(outcomeOf(map, "windGust"), "Gust(knot) -> knot");
    EXPECT_EQ(outcomeOf(map, "outTemp"), "unknown unit: Outdoor Temperature(hPa)");
    EXPECT_EQ(outcomeOf(map, "UV"), "UV-Index(x) -> uv_index");
    // A Timestamp that ends the main part is the time too, with side parts after it or not.
    const std::string endingInTimestamp =
        "Time,Indoor Temperature(" + kCelsius + "),Outdoor Temperature(" + kCelsius + "),Timestamp";
    for (const std::string& header : {endingInTimestamp, endingInTimestamp + ",CH1 Temperature"}) {
        const WeewxFieldMap ending = mapOf(header, 1 + commasIn(endingInTimestamp));
        EXPECT_EQ(ending.timeColumn, "Timestamp") << header;
        EXPECT_TRUE(ending.epochTime) << header;
    }
    // The time column is never a reading, and a header of the time alone maps nothing.
    EXPECT_TRUE(mapOf("Wind(m/s)", 1).readings.empty());
    EXPECT_TRUE(mapOf("Time", 1).readings.empty());
}

TEST(WeewxFieldMap, EveryUnitSpelling) {
    const std::string latin1DegreeC =
        "\xB0"
        "C";
    const std::string cp437DegreeC =
        "\xF8"
        "C";
    const std::string utf8DegreeF =
        "\xC2\xB0"
        "F";
    const std::string latin1DegreeF =
        "\xB0"
        "F";
    const std::string cp437DegreeF =
        "\xF8"
        "F";
    const std::pair<std::string, std::string> cases[] = {
        // temperature, in each form of the degree sign
        {"Outdoor Temperature(" + kCelsius + ")", "degree_C"},
        {"Outdoor Temperature(" + kDegreeC + ")", "degree_C"},
        {"Outdoor Temperature(" + latin1DegreeC + ")", "degree_C"},
        {"Outdoor Temperature(" + cp437DegreeC + ")", "degree_C"},
        {"Outdoor Temperature(C)", "degree_C"},
        {"Outdoor Temperature(" + kFahrenheit + ")", "degree_F"},
        {"Outdoor Temperature(" + utf8DegreeF + ")", "degree_F"},
        {"Outdoor Temperature(" + latin1DegreeF + ")", "degree_F"},
        {"Outdoor Temperature(" + cp437DegreeF + ")", "degree_F"},
        {"Outdoor Temperature(F)", "degree_F"},
        {"Outdoor Humidity(%)", "percent"},
        {"Wind(m/s)", "meter_per_second"},
        {"Wind(km/h)", "km_per_hour"},
        {"Wind(mph)", "mile_per_hour"},
        {"Wind(MPH)", "mile_per_hour"},
        {"Wind(knot)", "knot"},
        {"Wind(knots)", "knot"},
        {"Wind Direction(deg)", "degree_compass"},
        {"REL Pressure(hPa)", "hPa"},
        {"REL Pressure(inHg)", "inHg"},
        {"REL Pressure(mmHg)", "mmHg"},
        {"Yearly Rain(mm)", "mm"},
        {"Yearly Rain(in)", "inch"},
        {"Rain Rate(mm/Hr)", "mm_per_hour"},
        {"Rain Rate(in/hr)", "inch_per_hour"},
        {"Solar Rad(w/m2)", "watt_per_meter_squared"},
        {"Solar Rad(W/M2)", "watt_per_meter_squared"},
        {"Pm2.5CH1(ug/m3)", "microgram_per_meter_cubed"},
        {"WH45 CO2(ppm)", "ppm"},
        {"Thunder distance(km)", "km"},
        {"Thunder distance(mi)", "mile"},
        // units weewx lacks, and units of another kind than their reading
        {"Solar Rad(lux)", ""},
        {"Solar Rad(klux)", ""},
        {"Solar Rad(fc)", ""},
        {"Solar Rad(kfc)", ""},
        {"Wind(bft)", ""},
        {"Wind(ft/s)", ""},
        {"Yearly Rain(mm/Hr)", ""},
        {"Rain Rate(mm)", ""},
        {"Thunder distance(mm)", ""},
        {"Outdoor Humidity(" + kCelsius + ")", ""},
    };
    for (const auto& [column, unit] : cases) {
        const WeewxFieldMap map = mapOf("Time," + column, 2);
        if (unit.empty()) {
            ASSERT_EQ(map.leftOut.size(), 1u) << column;
            EXPECT_EQ(map.leftOut[0].column, column);
            EXPECT_EQ(map.leftOut[0].reason, WeewxLeftOutReason::unknownUnit) << column;
            EXPECT_TRUE(map.readings.empty()) << column;
        } else {
            ASSERT_EQ(map.readings.size(), 1u) << column;
            EXPECT_EQ(map.readings[0].column, column);
            EXPECT_EQ(map.readings[0].unit, unit) << column;
            EXPECT_TRUE(map.leftOut.empty()) << column;
        }
    }
}

// After a change of units a reading stands in two columns: both are its sources, the reading
// kept in the metric unit that both convert to; a unit with no conversion stays apart.
TEST(WeewxFieldMap, AReadingInTwoUnitsIsKeptInTheMetricOne) {
    const std::string degreeF =
        "\xC2\xB0"
        "F";
    struct Case {
        std::string header;
        std::string_view field;
        std::string_view unit;
        std::vector<std::pair<int, WswinUnit>> sources;
    };
    const Case cases[] = {
        {"Time,Outdoor Temperature(" + kDegreeC + "),Outdoor Temperature(" + degreeF + ")",
         "outTemp",
         "degree_C",
         {{2, WswinUnit::none}, {3, WswinUnit::fahrenheit}}},
        {"Time,Outdoor Temperature(" + degreeF + "),x,Outdoor Temperature(" + kCelsius + ")",
         "outTemp",
         "degree_C",
         {{2, WswinUnit::fahrenheit}, {4, WswinUnit::none}}},
        {"Time,Outdoor Temperature(" + degreeF + ")",
         "outTemp",
         "degree_F",
         {{2, WswinUnit::none}}},
        {"Time,Wind(mph),Wind(m/s),Wind(knots)",
         "windSpeed",
         "km_per_hour",
         {{2, WswinUnit::milesPerHour}, {3, WswinUnit::metresPerSecond}, {4, WswinUnit::knots}}},
        {"Time,REL Pressure(inHg),REL Pressure(hPa)",
         "barometer",
         "hPa",
         {{2, WswinUnit::inchesOfMercury}, {3, WswinUnit::none}}},
        {"Time,Yearly Rain(mm),Yearly Rain(in)",
         "rain",
         "mm",
         {{2, WswinUnit::none}, {3, WswinUnit::inches}}},
        {"Time,Rain Rate(in/Hr),Rain Rate(mm/Hr)",
         "rainRate",
         "mm_per_hour",
         {{2, WswinUnit::inches}, {3, WswinUnit::none}}},
        // a second column in the same unit, and a unit without a conversion, are no sources
        {"Time,Outdoor Temperature(" + kCelsius + "),Outdoor Temperature(" + kDegreeC + ")",
         "outTemp",
         "degree_C",
         {{2, WswinUnit::none}}},
        {"Time,Thunder distance(km),Thunder distance(mi)",
         "lightning_distance",
         "km",
         {{2, WswinUnit::none}}},
    };
    for (const Case& c : cases) {
        const WeewxFieldMap map = mapOf(c.header, 1);
        const auto reading =
            std::find_if(map.readings.begin(), map.readings.end(),
                         [&](const WeewxMappedReading& r) { return r.field == c.field; });
        ASSERT_NE(reading, map.readings.end()) << c.header;
        EXPECT_EQ(reading->unit, c.unit) << c.header;
        std::vector<std::pair<int, WswinUnit>> sources;
        for (const WeewxSource& source : reading->sources) {
            sources.emplace_back(source.column, source.conversion);
        }
        EXPECT_EQ(sources, c.sources) << c.header;
    }
}

}  // namespace
