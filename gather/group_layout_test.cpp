// Tests of the group layout: the union of header fields and the placing of data lines in it.
#include "gather/group_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // The 32-field header shares only the fields whose whole text is the same: the ℃ of the
    // first becomes °C in the second, so its temperatures are new fields too.
    const std::vector<std::string> first = fieldsOf(k23);
    const std::vector<std::string> second = fieldsOf(k32);
    ASSERT_GE(u.group.fields.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(u.group.fields.begin(), u.group.fields.begin() + 23), first);
    std::vector<std::string> added;
    for (size_t i = 1; i < second.size(); ++i) {
        if (std::find(first.begin(), first.end(), second[i]) == first.end()) {
            added.push_back(second[i]);
        }
    }
    EXPECT_EQ(std::vector<std::string>(u.group.fields.begin() + 23, u.group.fields.end()), added);
    EXPECT_EQ(
        groupHeaderLine(u.group), k23 + "," + [&] {
            std::string tail;
            for (size_t i = 0; i < added.size(); ++i) tail += (i ? "," : "") + added[i];
            return tail;
        }());
    // Each field of the second header is placed where its text stands in the union.
    for (size_t i = 1; i < second.size(); ++i) {
        EXPECT_EQ(u.group.fields[u.files[1].places[i]], second[i]) << second[i];
    }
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

}  // namespace
