// Tests of the WSWin value conversion: unit search, arithmetic per unit, texts and markers.
#include "wswin/value_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/test_random.h"

namespace {

const std::string kFahrenheit = "(\xE2\x84\x89)";

std::string converted(std::string_view headerName, std::string_view valueText, bool empty = false) {
    std::string out;
    appendWswinValue(findWswinUnit(headerName), valueText, empty, out);
    return out;
}

TEST(ValueConversion, EveryMarkerIsFoundAnywhereInTheName) {
    for (const WswinUnitMarker& row : kWswinUnitMarkers) {
        const std::string marker(row.marker);
        EXPECT_EQ(findWswinUnit(marker), row.unit) << marker;
        EXPECT_EQ(findWswinUnit("Outdoor " + marker + " avg"), row.unit) << marker;
    }
}

TEST(ValueConversion, UnitSearch) {
    const std::pair<std::string, WswinUnit> cases[] = {
        {"Outdoor Temperature" + kFahrenheit, WswinUnit::fahrenheit},
        {"Outdoor Temperature(\xE2\x84\x83)", WswinUnit::none},  // degrees Celsius
        // The degree sign and F, in UTF-8, Latin-1 and code page 437.
        {"Temperature(\xC2\xB0"
         "F)",
         WswinUnit::fahrenheit},
        {"Temperature(\xB0"
         "F)",
         WswinUnit::fahrenheit},
        {"Temperature(\xF8"
         "F)",
         WswinUnit::fahrenheit},
        {"Temperature(\xC2\xB0"
         "C)",
         WswinUnit::none},
        {"Temperature(\xC2\xB0"
         "f)",
         WswinUnit::fahrenheit},  // ASCII letters in either case
        {"Temperature\xC2\xB0"
         "F",
         WswinUnit::none},  // no parentheses
        {"A(mph)(\xC2\xB0"
         "F)",
         WswinUnit::fahrenheit},  // every form of Fahrenheit comes before mph
        {"Outdoor Humidity(%)", WswinUnit::none},
        {"Rain Rate(in/hr)", WswinUnit::none},
        {"Hourly Rain(in)", WswinUnit::inches},
        // Every spelling a station writes: ASCII letters are folded.
        {"Wind(MPH)", WswinUnit::milesPerHour},
        {"Wind(Mph)", WswinUnit::milesPerHour},
        {"ABS Pressure(inhg)", WswinUnit::inchesOfMercury},
        {"Wind(knots)", WswinUnit::knots},
        {"Wind(KNOT)", WswinUnit::knots},
        {"REL Pressure(kPa)", WswinUnit::kilopascals},
        {"Solar Rad(klux)", WswinUnit::kilolux},
        {"Solar Rad(kfc)", WswinUnit::kiloFootCandles},
        {"Solar Rad(FC)", WswinUnit::footCandles},
        {"Solar Rad(W/M2)", WswinUnit::none},
        {"VPD(kPa)", WswinUnit::kilopascals},  // the unit, whatever the reading
        {"Wind(mph) Feels Like" + kFahrenheit, WswinUnit::fahrenheit},  // earlier row wins
        {"Rain(in) Wind(mph)", WswinUnit::milesPerHour},
        {"Light(lux)", WswinUnit::lux},
        {"Pressure(inHg)", WswinUnit::inchesOfMercury},
        {"", WswinUnit::none},
    };
    for (const auto& [name, unit] : cases) EXPECT_EQ(findWswinUnit(name), unit) << name;
}

TEST(ValueConversion, ConversionExamples) {
    struct Case {
        std::string headerName;
        const char* valueText;
        const char* result;
    };
    const Case cases[] = {
        {kFahrenheit, "68", "20,0"},
        // (34.43 - 32) * 5 / 9 is the double 1.3499999999999999: its 4 rounds up.
        {kFahrenheit, "34.43", "1,4"},
        {kFahrenheit, "31.99", "0,0"},
        {kFahrenheit, "-40", "-40,0"},
        {kFahrenheit, "1e2", "37,8"},
        {kFahrenheit, ".", "-17,8"},
        {kFahrenheit, "  68", "20,0"},
        {"(mph)", "10", "16,1"},
        {"(m/s)", "1.5", "5,4"},
        {"(knot)", "5", "9,3"},
        {"(ft/s)", "10", "11,0"},
        {"(bft)", "3", "12,0"},
        {"(bft)", "12.5", "150,0"},
        // Pressures in hPa, as a metric station writes them.
        {"(inHg)", "29.92", "1013,2"},
        {"(inHg)", "30.05", "1017,6"},
        {"(mmHg)", "760", "1013,2"},
        {"(in)", "0.05", "1,27"},
        {"(in)", "39.37", "1000,00"},
        {"(lux)", "1000", "7,89"},
        {"(lux)", "200000", "1578,53"},  // no digit grouping
        {"(fc)", "1000", "84,96"},       // 1 fc is 10.7639 lux
        {"(kPa)", "101.32", "1013,2"},
        {"(knots)", "5", "9,3"},
        {"(klux)", "100", "789,27"},
        {"(kfc)", "10", "849,56"},
        {"(fc)", "-0.01", "0,00"},
        {"Temperature(\xE2\x84\x83)", "21.5", "21,5"},
        {"Humidity(%)", "--", "--"},
        {"(mph)", "--", "--"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(converted(c.headerName, c.valueText), c.result)
            << c.headerName << " " << c.valueText;
    }
}

TEST(ValueConversion, BeaufortBands) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0,0"},      {"-0", "0,0"},   {"0.5", "1,0"},     {"-1", "1,0"},
        {"-99", "1,0"},    {"1", "1,0"},    {"1.5", "6,0"},     {"2", "6,0"},
        {"2.001", "12,0"}, {"12", "117,0"}, {"12.01", "150,0"}, {"1e300", "150,0"},
    };
    for (const auto& [text, result] : cases) EXPECT_EQ(converted("(bft)", text), result) << text;
    // Each band holds its upper limit and everything just above the limit before it.
    double lower = 0;
    for (const BeaufortBand& band : kBeaufortBands) {
        EXPECT_EQ(beaufortToWswin(band.upTo), band.result) << band.upTo;
        EXPECT_EQ(beaufortToWswin(lower + 1e-9), band.result) << band.upTo;
        lower = band.upTo;
    }
    EXPECT_EQ(beaufortToWswin(lower + 1e-9), kBeaufortAboveBands);
}

TEST(ValueConversion, UnreadableReadingsAndTheEmptySwitch) {
    struct Case {
        std::string headerName;
        const char* valueText;
        const char* result;
        const char* resultWithEmpty;
    };
    const Case cases[] = {
        {kFahrenheit, "21,5", "--", ""},
        {kFahrenheit, "68 ", "--", ""},
        {kFahrenheit, "\t68", "--", ""},
        {kFahrenheit, "", "--", ""},
        {"(mph)", "1.2.3", "--", ""},
        {kFahrenheit, "68", "20,0", "20,0"},
        // No number has a WSWin figure for Inf, Nan or a result beyond a double.
        {"(mph)", "inf", "--", ""},
        {"(bft)", "-Inf", "--", ""},
        {"(lux)", "NaN", "--", ""},
        {kFahrenheit, "1.7e308", "--", ""},  // (v - 32) * 5 overflows
        {"(inHg)", "1e308", "--", ""},
        {"(m/s)", "1e4000", "--", ""},
        // Passed through: only points turn into commas, and `empty` removes every "--".
        {"Humidity(%)", "1.013.2", "1,013,2", "1,013,2"},
        {"Humidity(%)", "--", "--", ""},
        {"Humidity(%)", "", "", ""},
        {"Humidity(%)", "a--b.c", "a--b,c", "ab,c"},
        {"Humidity(%)", "---", "---", "-"},
        {"Humidity(%)", "-----", "-----", "-"},
        {"Humidity(%)", " 21.5 ", " 21,5 ", " 21,5 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(converted(c.headerName, c.valueText, false), c.result)
            << c.headerName << " [" << c.valueText << "]";
        EXPECT_EQ(converted(c.headerName, c.valueText, true), c.resultWithEmpty)
            << c.headerName << " [" << c.valueText << "]";
    }
}

TEST(ValueConversion, HugeResultsAreWrittenWhole) {
    // The 80-bit product 1e308 * 25.4 lies beyond a double; its 21 digits and then zeros
    // fill all 310 integer digits.
    std::string inches = "254000000000000002782";
    inches.resize(310, '0');
    EXPECT_EQ(converted("(in)", "1e308"), inches + ",00");
    // 1e308 * 1.60934 rounded to a double: 17 digits, then zeros to 309 integer digits.
    std::string miles = "16093400000000001";
    miles.resize(309, '0');
    EXPECT_EQ(converted("(mph)", "1e308"), miles + ",0");
}

TEST(ValueConversion, AppendsAndLeavesEarlierBytesAlone) {
    std::string out = "05.01.2023;10:20;";
    appendWswinValue(WswinUnit::fahrenheit, "68", false, out);
    out += ';';
    appendWswinValue(WswinUnit::none, "1.5", false, out);
    EXPECT_EQ(out, "05.01.2023;10:20;20,0;1,5");
}

TEST(ValueConversion, PassedThroughValueFollowsTheByteRules) {
    // Texts of every length around the word sizes, from bytes that sit next to "." and
    // "-" or differ from them only in the top bit. Input and output are held in blocks
    // of exactly their size, so that the sanitizers see any byte read or written beyond.
    const char bytes[] = {'.', '-', '1', ',', '/', 'n', '\xAE', '\xAD', '\x0E', '\x2C'};
    TestRandom random{11};
    for (int round = 0; round < 20000; ++round) {
        const size_t length = random.next() % 21;
        std::vector<char> text(length);
        for (char& c : text) c = bytes[random.next() % std::size(bytes)];
        const bool empty = random.next() % 2 == 0;
        // With empty, a comma-separated piece that is an older marker ("--.-", "---.-")
        // goes whole and every other "--" goes; every "." becomes ",".
        std::string expected;
        const std::string_view whole(text.data(), length);
        for (size_t start = 0;;) {
            const size_t comma = whole.find(',', start);
            const std::string_view piece = whole.substr(start, comma - start);
            const bool older = empty && (piece == "--.-" || piece == "---.-");
            for (size_t i = 0; i < piece.size() && !older; ++i) {
                if (empty && piece[i] == '-' && i + 1 < piece.size() && piece[i + 1] == '-') {
                    ++i;
                } else {
                    expected += piece[i] == '.' ? ',' : piece[i];
                }
            }
            if (comma == std::string_view::npos) break;
            expected += ',';
            start = comma + 1;
        }
        std::vector<char> out(length);
        const char* end =
            writePassedThroughValue(std::string_view(text.data(), length), empty, out.data());
        ASSERT_EQ(std::string_view(out.data(), static_cast<size_t>(end - out.data())), expected)
            << "text '" << std::string_view(text.data(), length) << "' empty " << empty;

        // The padded writer reads and writes a block beyond: what stands there must not
        // change the result.
        for (size_t p = 0; p < kReadablePast; ++p) {
            text.push_back(bytes[random.next() % std::size(bytes)]);
        }
        std::vector<char> paddedOut(std::max(length, kReadablePast));
        end = writePaddedPassedThroughValue(std::string_view(text.data(), length), empty,
                                            paddedOut.data());
        ASSERT_EQ(std::string_view(paddedOut.data(), static_cast<size_t>(end - paddedOut.data())),
                  expected)
            << "padded text '" << std::string_view(text.data(), length) << "' empty " << empty;
    }
}

// Cases where plain double arithmetic (strtod, double constants, printf("%.1f") or
// printf("%.2f")) writes a different last digit.
TEST(ValueConversion, ExtendedPrecisionRulesDifferFromPlainDoubles) {
    struct Case {
        const char* headerName;
        const char* valueText;
        const char* result;
    };
    const Case cases[] = {
        // 87.23 * 1.852 in doubles is 161.54996000000003 (printf: 161.5). The 80-bit
        // product rounds to the double below, 161.54995999999999..., whose 17 digits
        // carry to 16154996: the 4 is followed by 996 and rounds up.
        {"(knot)", "87.23", "161,6"},
        // 91 * 1.60934 is 146.449939999999998...: 17 digits carry to 14644994, and the 4
        // rounds up, where printf writes 146.4.
        {"(mph)", "91", "146,5"},
        // (-499.81 - 32) * 5 / 9 is the double -295.44999999999999 (printf: -295.4);
        // its 4 is followed only by 9s.
        {"(\xE2\x84\x89)", "-499.81", "-295,5"},
        // 905 * 10.7639 / 126.7 is exactly 76.885. In doubles the quotient falls just
        // below (printf: 76.88); through 80 bits it rounds to the double just above.
        {"(fc)", "905", "76,89"},
        // The extended quotient 10012.912466671 * 10.7639 / 126.7 rounds to the double
        // 850.65499999999975, whose 4 is followed by a 7 second to last: 850,65. Were the
        // product rounded to a double first, the quotient would be 850.65499999999986,
        // whose 4 rounds up to 850,66.
        {"(fc)", "10012.912466671", "850,65"},
        // The 80-bit product 0.225 * 25.4 is 5.71500000000000014...; rounded to a double
        // it would be 5.7149999999999999 and printf would write 5.71.
        {"(in)", "0.225", "5,72"},
        // The 80-bit product 0.125 * 25.4 is 3.17499999999999999996, whose 4 is followed
        // by 9s and a 6 within its 21 digits; the double 3.1749999999999998 gives 3.17.
        {"(in)", "0.125", "3,18"},
        // -0.01 * 10.7639 / 126.7 rounds to zero: printf writes "-0.00".
        {"(fc)", "-0.01", "0,00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(converted(c.headerName, c.valueText), c.result)
            << c.headerName << " " << c.valueText;
    }
}

}  // namespace
