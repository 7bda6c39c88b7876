// Tests of the records of the weewx import file: their instants in the run's time zone, and
// each reading in its one unit.
#include "weewx/weewx_records.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Sets TZ for one test and puts the one before back.
class InZone {
public:
    explicit InZone(const char* zone) {
        // The value is copied before setenv, which may overwrite the text getenv points to. had_
        // tells a TZ that was set but empty from one that was not set, which the destructor has to
        // remove.
        if (const char* before = std::getenv("TZ")) before_ = before, had_ = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // The second tzset matters as much as the variable: without it the C library could keep the
    // test's zone for the tests that follow.
    ~InZone() {
        if (had_) {
            ::setenv("TZ", before_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::string before_;
    bool had_ = false;
};

// Passing table.count as defaultFields makes the whole header the main files' part.
WeewxFieldMap mapOf(const std::string& header) {
    FieldTable table;
    splitFields(table, ',', header);
    return buildWeewxFieldMap(table, table.count);
}

struct Written {
    std::vector<std::string> records;
    WeewxRecords counts;
};

// One WeewxRecords serves all the lines, since the choice in the repeated hour and the count of
// repeated times depend on the record before. The record's text is copied out because the next
// line overwrites it. In the returned counts, fields still views the caller's lines, so read only
// the counters.
Written recordsOf(const WeewxFieldMap& map, const std::vector<std::string>& lines) {
    Written written;
    startWeewxRecords(written.counts, map, map.epochColumn);
    for (const std::string& line : lines) {
        if (makeWeewxRecord(written.counts, map, line)) {
            written.records.push_back(written.counts.record);
        }
    }
    return written;
}

// 2024-03-31 01:00 UTC, when Europe/Berlin goes from 02:00 CET to 03:00 CEST, and
// 2024-10-27 01:00 UTC, when it goes back from 03:00 CEST to 02:00 CET.
constexpr long long kSpringChange = 1711846800;
constexpr long long kAutumnChange = 1729990800;

TEST(WeewxRecords, LocalTimesAtTheirInstantsAcrossBothClockChanges) {
    InZone berlin("Europe/Berlin");
    const WeewxFieldMap map = mapOf("Time,Outdoor Temperature(\xE2\x84\x83)");
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::string> records;
        uint64_t noInstant, repeated;
    };
    // The reading is already in the map's unit and is copied unconverted, so an expected record is
    // simply the instant followed by this same text.
    const std::string t = ",1.0";
    // In the repeated hour, 02:00 is first tried as summer time, kAutumnChange - 3600. The second
    // 02:00 gives that instant again, which is not after the last record at kAutumnChange - 300,
    // so it becomes winter time, kAutumnChange itself. The next 02:55 follows in the same way to +
    // 3300. A lone 02:30 after 01:55 already lies later as summer time and stays at - 1800.
    const Case cases[] = {
        {"winter time, then summer time after the skipped hour",
         {"2024/03/31 01:55" + t, "2024/03/31 03:00" + t},
         {std::to_string(kSpringChange - 300) + t, std::to_string(kSpringChange) + t},
         0,
         0},
        {"a time in the skipped hour has no instant",
         {"2024/03/31 01:55" + t, "2024/03/31 02:30" + t, "2024/03/31 03:00" + t},
         {std::to_string(kSpringChange - 300) + t, std::to_string(kSpringChange) + t},
         1,
         0},
        {"the repeated hour: summer time until the clock goes back, winter time after",
         {"2024-10-27 02:00" + t, "2024-10-27 02:55" + t, "2024-10-27 02:00" + t,
          "2024-10-27 02:55" + t, "2024-10-27 03:00" + t},
         {std::to_string(kAutumnChange - 3600) + t, std::to_string(kAutumnChange - 300) + t,
          std::to_string(kAutumnChange) + t, std::to_string(kAutumnChange + 3300) + t,
          std::to_string(kAutumnChange + 3600) + t},
         0,
         0},
        {"a time that comes once in the repeated hour is summer time",
         {"2024-10-27 01:55" + t, "2024-10-27 02:30" + t, "2024-10-27 03:00" + t},
         {std::to_string(kAutumnChange - 3900) + t, std::to_string(kAutumnChange - 1800) + t,
          std::to_string(kAutumnChange + 3600) + t},
         0,
         0},
        {"an instant that repeats the record before, or comes before it, is left out",
         {"2024/05/01 12:00" + t, "2024/05/01 12:00" + t, "2024/05/01 11:55" + t,
          "2024/05/01 12:05" + t},
         {"1714557600" + t, "1714557900" + t},
         0,
         2},
        {"no time at all has no instant", {"x" + t}, {}, 1, 0},
    };
    for (const Case& c : cases) {
        // Each case starts with fresh records: the May times would otherwise count as repeated
        // after the October ones.
        const Written written = recordsOf(map, c.lines);
        EXPECT_EQ(written.records, c.records) << c.what;
        EXPECT_EQ(written.counts.noInstant, c.noInstant) << c.what;
        EXPECT_EQ(written.counts.repeatedTimes, c.repeated) << c.what;
    }
}

TEST(WeewxRecords, ATimestampIsTheInstantWhateverTheZone) {
    InZone berlin("Europe/Berlin");
    // The literal is split before the C because a hex escape takes in every hex digit that
    // follows, and C is one.
    const WeewxFieldMap map = mapOf(
        "Time,Timestamp,Outdoor Temperature(\xC2\xB0"
        "C)");
    // The same local 02:30 stands for two instants, 1729989000 and 1729992600, half an hour before
    // and after the change. The third line is left out for its repeated Timestamp although its
    // local time moves on. The fourth has an unreadable Timestamp and counts as having no instant;
    // its local time is not used instead.
    const Written written =
        recordsOf(map, {"2024-10-27 02:30,1729989000,3.5", "2024-10-27 02:30,1729992600,3.4",
                        "2024-10-27 02:35,1729992600,3.3", "2024-10-27 02:40,x,3.2"});
    EXPECT_EQ(written.records, (std::vector<std::string>{"1729989000,3.5", "1729992600,3.4"}));
    EXPECT_EQ(written.counts.repeatedTimes, 1u);
    EXPECT_EQ(written.counts.noInstant, 1u);
}

// After a change of units a reading stands in two columns: each record takes the one that
// holds a value, in the reading's one unit, one decimal finer than written and rounded to
// the nearest.
TEST(WeewxRecords, EachReadingInOneUnit) {
    InZone utc("UTC");
    const std::string c =
        "\xC2\xB0"
        "C";
    const std::string f =
        "\xC2\xB0"
        "F";
    const WeewxFieldMap map =
        mapOf("Time,Outdoor Temperature(" + c + "),Wind(m/s),Yearly Rain(mm),Outdoor Temperature(" +
              f + "),Wind(mph),Yearly Rain(in),Outdoor Humidity(%)");
    // Seven reading columns make four readings, as each pair of units shares one. The assertion
    // stops the test before the indexing below could run past the end. The order is the map's, not
    // the header's: humidity comes last in the header but second in a record.
    ASSERT_EQ(map.readings.size(), 4u);
    EXPECT_EQ(map.readings[0].unit, "degree_C");
    EXPECT_EQ(map.readings[1].unit, "percent");
    EXPECT_EQ(map.readings[2].unit, "km_per_hour");
    EXPECT_EQ(map.readings[3].unit, "mm");
    // Both "--" and an empty field count as no reading. The last line has none, yet still gives a
    // record, with its four commas keeping the columns in place. Converted values gain one
    // decimal: 1.0 m/s becomes 3.60 and 1.00 in becomes 25.400.
    const Written written = recordsOf(
        map,
        {"2024/05/01 00:00,21.5,1.0,12.3,--,--,--,55", "2024/05/01 00:05,--,--,--,70.7,2.3,0.49,56",
         "2024/05/01 00:10,,,,-40.0,0.0,1.00,", "2024/05/01 00:15,--,--,--,--,--,--,--"});
    EXPECT_EQ(
        written.records,
        (std::vector<std::string>{// the first unit as written; m/s in km/h
                                  "1714521600,21.5,55,3.60,12.3",
                                  // 70.7 °F = 21.5 °C; 2.3 mph = 3.701482 km/h; 0.49 in = 12.446 mm
                                  "1714521900,21.50,56,3.70,12.446",
                                  "1714522200,-40.00,,0.00,25.400", "1714522500,,,,"}));
}

}  // namespace
