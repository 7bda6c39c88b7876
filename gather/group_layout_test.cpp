// Tests of the group layout: the union of header fields and the placing of data lines in it.
#include "gather/group_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "text/reading_name.h"

namespace {

const std::string kC = "\xE2\x84\x83";  // ℃
const std::string kF = "\xE2\x84\x89";  // ℉

// Real main-file headers: the 23-field one with batteries and the 32-field one that a
// firmware update brings (VPD and rain rate in the middle, a piezo gauge at the end).
const std::string k23 =
    "Time,Indoor Temperature(" + kC + "),Indoor Humidity(%),Outdoor Temperature(" + kC +
    "),Outdoor Humidity(%),Dew Point(" + kC + "),Feels Like(" + kC +
    "),Wind(m/s),Gust(m/s),Wind Direction(deg),ABS Pressure(hPa),REL Pressure(hPa),"
    "Solar Rad(w/m2),UV-Index,Console Battery (V),External Supply Battery (V),Charge,"
    "Hourly Rain(mm),Event Rain(mm),Daily Rain(mm),Weekly Rain(mm),Monthly Rain(mm),"
    "Yearly Rain(mm)";
const std::string k32 =
    "Time,Indoor Temperature(\xC2\xB0"
    "C),Indoor Humidity(%),Outdoor Temperature(\xC2\xB0"
    "C),Outdoor Humidity(%),Dew Point(\xC2\xB0"
    "C),Feels Like(\xC2\xB0"
    "C),VPD(kPa),Wind(m/s),Gust(m/s),Wind Direction(deg),ABS Pressure(hPa),REL Pressure(hPa),"
    "Solar Rad(w/m2),UV-Index,Console Battery (V),External Supply Battery (V),Charge,"
    "Rain Rate(mm/Hr),Hourly Rain(mm),Event Rain(mm),Daily Rain(mm),Weekly Rain(mm),"
    "Monthly Rain(mm),Yearly Rain(mm),Piezo Rate(mm/Hr),Piezo Hourly Rain(mm),"
    "Piezo Event Rain(mm),Piezo Daily Rain(mm),Piezo Weekly Rain(mm),Piezo Monthly Rain(mm),"
    "Piezo Yearly Rain(mm)";

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string_view> views;
    splitAtCommas(line, views);
    return {views.begin(), views.end()};
}

// The union of the headers, in their order, and each file's layout.
struct Union {
    GroupLayout group;
    std::vector<FileLayout> files;
};

Union unionOf(const std::vector<std::string>& headers) {
    Union u;
    for (const std::string& header : headers) {
        u.files.push_back(fileLayoutOf(header));
        addToGroup(u.group, u.files.back());
    }
    return u;
}

std::string placed(const Union& u, size_t file, std::string_view line, size_t* fields = nullptr) {
    PlacedLine room;
    std::string out;
    const size_t count = placeFields(line, u.files[file], u.group.fields.size(), "--", room, out);
    if (fields != nullptr) *fields = count;
    return out;
}

TEST(GroupLayout, TheUnionKeepsTheFirstHeaderAndAppendsNewFields) {
    const Union u = unionOf({k23, k32});
    // The ℃ of the first header is °C in the second: the same readings, in the first
    // spelling's columns. Only VPD, the rain rate and the piezo gauge are new.
    const std::vector<std::string> first = fieldsOf(k23);
    const std::vector<std::string> second = fieldsOf(k32);
    EXPECT_EQ(groupHeaderLine(u.group),
              k23 +
                  ",VPD(kPa),Rain Rate(mm/Hr),Piezo Rate(mm/Hr),Piezo Hourly Rain(mm),"
                  "Piezo Event Rain(mm),Piezo Daily Rain(mm),Piezo Weekly Rain(mm),"
                  "Piezo Monthly Rain(mm),Piezo Yearly Rain(mm)");
    // Each field of the second header is placed where its name stands in the union.
    for (size_t i = 1; i < second.size(); ++i) {
        EXPECT_EQ(readingName(u.group.fields[u.files[1].places[i]]), readingName(second[i]))
            << second[i];
    }
    EXPECT_EQ(u.group.fields[u.files[1].places[3]], "Outdoor Temperature(" + kC + ")");
    EXPECT_EQ(lineCopyOf(u.files[0], u.group), LineCopy::filled);
    EXPECT_EQ(lineCopyOf(u.files[1], u.group), LineCopy::byName);
}

TEST(GroupLayout, CopiesAndPlaces) {
    struct Case {
        const char* what;
        std::vector<std::string> headers;
        std::string groupHeader;
        std::vector<LineCopy> copies;
    };
    const Case cases[] = {
        {"one header", {"Time,a,b", "Time,a,b"}, "Time,a,b", {LineCopy::whole, LineCopy::whole}},
        {"a later header adds fields at the end",
         {"Time,a,b", "Time,a,b,c"},
         "Time,a,b,c",
         {LineCopy::filled, LineCopy::whole}},
        {"a later header lacks fields",
         {"Time,a,b,c", "Time,a,c"},
         "Time,a,b,c",
         {LineCopy::whole, LineCopy::byName}},
        {"the time column is the first field, whatever its name",
         {"Time,a", "Zeit,a"},
         "Time,a",
         {LineCopy::whole, LineCopy::whole}},
        {"a unit change is another field",
         {"Time,T(" + kC + "),H(%)", "Time,T(" + kF + "),H(%)"},
         "Time,T(" + kC + "),H(%),T(" + kF + ")",
         {LineCopy::filled, LineCopy::byName}},
        {"another spelling of a unit or a name is the same field, in the first spelling",
         {"Time,T(" + kC + "),Solar Rad(w/m2),Pm2.5 CH1(ug/m3)",
          "Time,T(\xC2\xB0"
          "C),Solar Rad(W/m2),PM2.5 CH1(ug/m3)"},
         "Time,T(" + kC + "),Solar Rad(w/m2),Pm2.5 CH1(ug/m3)",
         {LineCopy::whole, LineCopy::whole}},
        {"a text twice in one header is two fields",
         {"Time,x,y,x", "Time,x,x,x"},
         "Time,x,y,x,x",
         {LineCopy::filled, LineCopy::byName}},
        {"a closing comma opens no field",
         {"Time,a,b,", "Time,a,b"},
         "Time,a,b",
         {LineCopy::whole, LineCopy::whole}},
    };
    for (const Case& c : cases) {
        const Union u = unionOf(c.headers);
        EXPECT_EQ(groupHeaderLine(u.group), c.groupHeader) << c.what;
        for (size_t f = 0; f < c.copies.size(); ++f) {
            EXPECT_EQ(lineCopyOf(u.files[f], u.group), c.copies[f]) << c.what << ", file " << f;
        }
    }
    EXPECT_TRUE(fileLayoutOf("Time,a,").endsWithComma);
    EXPECT_FALSE(fileLayoutOf("Time,a").endsWithComma);
}

TEST(GroupLayout, DataLinesArePlacedByTheirHeadersFields) {
    const Union u = unionOf({"Time,a,b,c", "Time,c,x,a"});  // group: Time,a,b,c,x
    size_t fields = 0;
    EXPECT_EQ(placed(u, 1, "t1,3,9,1", &fields), "t1,1,--,3,9");
    EXPECT_EQ(fields, 4u);
    // A line cut short gets fills; one too long loses the fields that have no place.
    EXPECT_EQ(placed(u, 1, "t2,3", &fields), "t2,--,--,3,--");
    EXPECT_EQ(fields, 2u);
    EXPECT_EQ(placed(u, 1, "t3,3,9,1,7,8", &fields), "t3,1,--,3,9");
    EXPECT_EQ(fields, 6u);
    EXPECT_EQ(placed(u, 0, "t4,1,2,3"), "t4,1,2,3,--");
    EXPECT_EQ(placed(u, 0, "t5,,2,"), "t5,,2,,--");  // empty fields are values too
}

// The header lines of the real SD cards in the shared folder: every line that begins "Time,".
std::vector<std::string> realHeaderLines() {
    std::ifstream in(std::string(STRATALOOM_SHARED_FIXTURES) + "/real-headers.md");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Time,", 0) == 0) lines.push_back(line);
    }
    return lines;
}

// Real headers of one station before and after a firmware update: each reading of the later
// header stands in the column of the earlier spelling, and only a new reading or another unit
// opens a column.
TEST(GroupLayout, RealHeadersOfTwoFirmwaresShareTheirReadingsColumns) {
    const std::vector<std::string> real = realHeaderLines();
    if (real.empty()) {
        const std::string missing = std::string("no real headers in ") +
                                    STRATALOOM_SHARED_FIXTURES +
                                    "/real-headers.md (the shared folder beside the repository)";
        if (std::getenv("CI") != nullptr && *std::getenv("CI") != '\0') FAIL() << missing;
        GTEST_SKIP() << missing;
    }
    ASSERT_EQ(real.size(), 19u);
    struct Case {
        size_t earlier, later;     // header lines, counted from 0 in the file's order
        std::string earlierHolds;  // a text that tells the line picked is the one meant
        std::string laterHolds;
        std::vector<std::pair<std::string, std::string>> sameColumn;  // later field, union field
        std::vector<std::string> newColumns;                          // in their order
    };
    const std::string kDeg = "\xC2\xB0";
    const Case cases[] = {
        {2,
         3,
         "Piezo Yearly Rain(mm)",
         "VPD(kPa)",
         {{"Outdoor Temperature(" + kDeg + "C)", "Outdoor Temperature(" + kC + ")"},
          {"Indoor Temperature(" + kDeg + "C)", "Indoor Temperature(" + kC + ")"},
          {"Dew Point(" + kDeg + "C)", "Dew Point(" + kC + ")"},
          {"Console Battery (V)", "Console Battery (V)"}},
         {"VPD(kPa)", "Rain Rate(mm/Hr)", "Piezo Rate(mm/Hr)"}},
        {4,
         5,
         "Solar Rad(w/m2)",
         "Wind(mph)",
         {{"Solar Rad(W/m2)", "Solar Rad(w/m2)"},
          {"Outdoor Temperature(" + kDeg + "C)", "Outdoor Temperature(" + kDeg + "C)"}},
         {"Wind(mph)", "Gust(mph)"}},
        {11,
         12,
         "Pm2.5 CH1(ug/m3)",
         "PM2.5 CH1(ug/m3)",
         {{"PM2.5 CH1(ug/m3)", "Pm2.5 CH1(ug/m3)"},
          {"CH1 Temperature(" + kDeg + "C)", "CH1 Temperature(" + kC + ")"},
          {"WN34 CH8(" + kDeg + "C)", "WN34 CH8(" + kC + ")"},
          {"AQIN Temperature(" + kDeg + "C)", "AQIN Temperature(" + kC + ")"}},
         {"Thunder time", "Thunder distance(mi)"}},
        {16,
         17,
         "SoilEC CH1(us/cm)",
         "SoilEC CH1(uS/cm)",
         {{"SoilEC CH1(uS/cm)", "SoilEC CH1(us/cm)"}, {"SoilEC CH16(uS/cm)", "SoilEC CH16(us/cm)"}},
         {"Thunder distance(km)", "WQT_EC(uS/cm)", "WQT_TOC(mg/L)", "WQT_TURB(NTU)",
          "WQT_COD(mg/L)", "WQT_TDS(mg/L)", "WQT_CO2(ppm)"}},
    };
    for (const Case& c : cases) {
        const std::string& earlier = real.at(c.earlier);
        const std::string& later = real.at(c.later);
        SCOPED_TRACE("headers " + std::to_string(c.earlier) + " and " + std::to_string(c.later));
        ASSERT_NE(earlier.find(c.earlierHolds), std::string::npos);
        ASSERT_NE(later.find(c.laterHolds), std::string::npos);
        const Union u = unionOf({earlier, later});
        const std::vector<std::string> first = u.files[0].fields;
        const std::vector<std::string>& second = u.files[1].fields;
        // The earlier header stands whole at the start, the new columns after it.
        ASSERT_GE(u.group.fields.size(), first.size());
        EXPECT_EQ(
            std::vector<std::string>(u.group.fields.begin(), u.group.fields.begin() + first.size()),
            first);
        EXPECT_EQ(
            std::vector<std::string>(u.group.fields.begin() + first.size(), u.group.fields.end()),
            c.newColumns);
        for (const auto& [field, column] : c.sameColumn) {
            const auto at = std::find(second.begin(), second.end(), field);
            ASSERT_NE(at, second.end()) << field;
            EXPECT_EQ(u.group.fields[u.files[1].places[at - second.begin()]], column) << field;
        }
        // No two fields of the later header share a column.
        std::vector<size_t> places(u.files[1].places.begin() + 1, u.files[1].places.end());
        std::sort(places.begin(), places.end());
        EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end());
    }
}

TEST(GroupLayout, AHeaderOfOneFieldKeepsTheTimeKeyOfEveryLine) {
    // An empty first line, "Time" and "Time," (a closing comma opens no field) are one field.
    for (const std::string header : {"", "Time", "Time,"}) {
        const Union u = unionOf({header});
        ASSERT_EQ(1u, u.group.fields.size()) << header;
        size_t fields = 0;
        EXPECT_EQ(placed(u, 0, "2024/01/01 00:00,21.9,43", &fields), "2024/01/01 00:00,") << header;
        EXPECT_EQ(fields, 3u);
        EXPECT_EQ(placed(u, 0, "2024/01/01 00:05,"), "2024/01/01 00:05,") << header;
        // A line without a comma has no time key to keep.
        EXPECT_EQ(placed(u, 0, "2024/01/01 00:10"), "2024/01/01 00:10") << header;
    }
}

TEST(GroupLayout, AHeaderOfMoreThanAThousandFieldsIsNoStationFiles) {
    // The widest real header has 152 fields; the bound leaves room for firmware to come.
    const auto headerOf = [](size_t fields, bool closingComma) {
        std::string header = "Time";
        for (size_t i = 2; i <= fields; ++i) header += ",R" + std::to_string(i);
        return closingComma ? header + "," : header;
    };
    const std::tuple<size_t, bool, bool> cases[] = {
        {152, false, false}, {999, false, false}, {1000, false, false}, {1000, true, false},
        {1001, false, true}, {1001, true, true},  {10000, false, true},
    };
    for (const auto& [fields, closingComma, tooWide] : cases) {
        SCOPED_TRACE(std::to_string(fields) + (closingComma ? " with a closing comma" : ""));
        EXPECT_EQ(isTooWideForAStationFile(headerOf(fields, closingComma)), tooWide);
    }
}

TEST(GroupLayout, OnlyTheFieldsThatHaveAPlaceAreSplitOut) {
    // A line of a million commas under a header of three fields.
    const Union u = unionOf({"Time,A,B"});
    PlacedLine room;
    std::string out;
    const std::string line = "2021/05/01 00:00,1" + std::string(1000000, ',');
    EXPECT_EQ(placeFields(line, u.files[0], 3, "--", room, out), 1000002u);
    EXPECT_EQ(out, "2021/05/01 00:00,1,");
    EXPECT_LE(room.fields.capacity(), 16u);
}

}  // namespace
