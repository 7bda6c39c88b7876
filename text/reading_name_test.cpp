// Tests of the name a header column is known by.
#include "text/reading_name.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

const std::string kCelsius = "\xE2\x84\x83";

TEST(ReadingName, BytesBeforeTheParenthesisWithoutBlanksInLowerCase) {
    const std::pair<std::string, std::string> cases[] = {
        {"Indoor Temperature(" + kCelsius + ")", "indoortemperature"},
        {"SoilMoisture CH1(%)", "soilmoisturech1"},
        {"REL Pressure (hPa)(x)", "relpressure"},
        {"UV-Index", "uv-index"},
        {"Indoor\tTemperature", "indoor\ttemperature"},  // only the blank goes
        {"\xC3\x84USSEN", "\xC3\x84ussen"},              // only A to Z fold
        {"(hPa)", ""},
        {"", ""},
    };
    for (const auto& [field, name] : cases) EXPECT_EQ(readingName(field), name) << field;
}

// Fields of one key stand in one column of the union; fields of different keys do not.
TEST(ReadingKey, SpellingsOfOneReadingInOneUnitShareAKey) {
    struct Case {
        std::string a, b;
        bool same;
    };
    const std::string kUtf8Degree = "\xC2\xB0";
    const Case cases[] = {
        {"Outdoor Temperature(" + kCelsius + ")", "Outdoor Temperature(" + kUtf8Degree + "C)",
         true},
        {"Outdoor Temperature(" + kCelsius + ")",
         "Outdoor Temperature(\xB0"
         "C)",
         true},
        {"Outdoor Temperature(" + kCelsius + ")",
         "Outdoor Temperature(\xF8"
         "C)",
         true},
        {"Outdoor Temperature(" + kCelsius + ")",
         "Outdoor Temperature(\xCB\x9A"
         "C)",
         true},
        {"Outdoor Temperature(" + kCelsius + ")", "outdoortemperature(" + kUtf8Degree + "c)", true},
        {"CH1 Temperature(\xE2\x84\x89)", "CH1 Temperature(" + kUtf8Degree + "F)", true},
        {"Solar Rad(w/m2)", "Solar Rad(W/m2)", true},
        {"SoilEC CH1(us/cm)", "SoilEC CH1(uS/cm)", true},
        {"Pm2.5 CH1(ug/m3)", "PM2.5 CH1(ug/m3)", true},
        {"Console Battery (V)", "Console Battery(V)", true},
        // Another unit is another column.
        {"Outdoor Temperature(" + kUtf8Degree + "C)", "Outdoor Temperature(" + kUtf8Degree + "F)",
         false},
        {"Outdoor Temperature(" + kCelsius + ")", "Outdoor Temperature(C)", false},
        {"Wind(m/s)", "Wind(mph)", false},
        {"Yearly Rain(mm)", "Yearly Rain(in)", false},
        {"REL Pressure(hPa)", "REL Pressure(inHg)", false},
        {"Thunder distance(km)", "Thunder distance(mi)", false},
        // Another name is another column; a tab is no blank.
        {"CH1 Temperature(" + kCelsius + ")", "CH2 Temperature(" + kCelsius + ")", false},
        {"Indoor\tTemperature", "IndoorTemperature", false},
        // A single-byte sign after a byte of a UTF-8 character is that character's last byte.
        {"\xC4\xB0"
         "C",
         "\xC4" + kCelsius, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readingKey(c.a) == readingKey(c.b), c.same) << c.a << " / " << c.b;
    }
    EXPECT_EQ(readingKey("Dew Point(\xF8"
                         "C)"),
              "dewpoint(" + kCelsius + ")");
}

}  // namespace
