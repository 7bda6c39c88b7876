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

}  // namespace
