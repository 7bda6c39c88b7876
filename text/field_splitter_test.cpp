// Tests of the field splitter.
#include "text/field_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_random.h"

namespace {

// Splits lines into a FieldTable with splitFields, checks the returned count, then reads the
// fields back by their 1-based number with fieldAt. Fixed cases cover separators at the edges,
// long fields, many fields and one table reused for several lines. The last test compares random
// lines with a plain reference splitter. fieldsOf gathers the first count fields, so that a whole
// line can be compared at once.
std::vector<std::string_view> fieldsOf(const FieldTable& table, int count) {
    std::vector<std::string_view> fields;
    for (int n = 1; n <= count; ++n) fields.push_back(fieldAt(table, n));
    return fields;
}

// "p1,p2,...,pN": count fields named by prefix and number.
std::string numberedFields(char prefix, int count) {
    std::string line;
    for (int n = 1; n <= count; ++n) {
        if (n > 1) line += ',';
        line += prefix;
        line += std::to_string(n);
    }
    return line;
}

TEST(FieldSplitterTest, CountsAndFields) {
    struct Case {
        std::string_view line;
        std::vector<std::string_view> fields;
    };
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b"}},  // a separator at the very end gives no empty last field
        {",", {""}},
        {",,", {"", ""}},
        {",a", {"", "a"}},
        {"no separator", {"no separator"}},
    };
    for (const Case& c : cases) {
        FieldTable table;
        int count = splitFields(table, ',', c.line);
        EXPECT_EQ(count, static_cast<int>(c.fields.size())) << c.line;
        EXPECT_EQ(fieldsOf(table, count), c.fields) << c.line;
        // The number just past the last field reads as empty instead of failing.
        EXPECT_EQ(fieldAt(table, count + 1), "") << c.line;
    }
}

TEST(FieldSplitterTest, LongFieldsAreCutTo255BytesAndLaterFieldsKeepTheirNumbers) {
    const std::string longField(300, 'x');
    FieldTable table;
    // The joined line is a temporary that is gone after this statement, so the reads below need
    // the table to hold its own bytes.
    ASSERT_EQ(splitFields(table, ',', "a," + longField + ",c"), 3);
    EXPECT_EQ(fieldAt(table, 2), std::string(255, 'x'));
    EXPECT_EQ(fieldAt(table, 3), "c");

    const std::string onlyField(1000, 'y');
    ASSERT_EQ(splitFields(table, ',', onlyField), 1);
    EXPECT_EQ(fieldAt(table, 1), std::string(255, 'y'));
}

TEST(FieldSplitterTest, EveryFieldIsKeptHoweverManyAndOnlyTheReportedCountStopsAt299) {
    FieldTable table;
    ASSERT_EQ(splitFields(table, ',', numberedFields('f', 3000)), 3000);
    EXPECT_EQ(fieldAt(table, 1), "f1");
    EXPECT_EQ(fieldAt(table, 299), "f299");
    EXPECT_EQ(fieldAt(table, 300), "f300");
    EXPECT_EQ(fieldAt(table, 3000), "f3000");
    EXPECT_EQ(fieldAt(table, 3001), "");
    EXPECT_EQ(fieldAt(table, 0), "");
    // A narrower line after it: the table is not cut back, its count is.
    ASSERT_EQ(splitFields(table, ',', numberedFields('g', 310)), 310);
    EXPECT_EQ(fieldAt(table, 310), "g310");
    // Slot 311 held "f311" after the 3000-field line, so an empty result shows that a leftover
    // field isn't visible.
    EXPECT_EQ(fieldAt(table, 311), "");
    const std::pair<int, int> counted[] = {{0, 0}, {5, 5}, {299, 299}, {300, 299}, {3000, 299}};
    for (const auto& [count, reported] : counted) EXPECT_EQ(countedFields(count), reported);
}

TEST(FieldSplitterTest, ShorterLineEmptiesHigherSlotsAndEmptyLineKeepsTheTable) {
    FieldTable table;
    ASSERT_EQ(splitFields(table, ',', numberedFields('v', 20)), 20);
    ASSERT_EQ(splitFields(table, ',', "1,2,3,4,5"), 5);
    // These slots held "v6" to "v20" from the line before.
    for (int n = 6; n <= 20; ++n) EXPECT_EQ(fieldAt(table, n), "") << n;
    EXPECT_EQ(fieldAt(table, 5), "5");

    // For an empty line only the returned 0 tells the caller that nothing was split, as the fields
    // of the previous line stay readable.
    EXPECT_EQ(splitFields(table, ',', ""), 0);
    EXPECT_EQ(fieldsOf(table, 5), (std::vector<std::string_view>{"1", "2", "3", "4", "5"}));
}

TEST(FieldSplitterTest, FieldsOutliveTheSplitLineAndSurviveACopy) {
    FieldTable table;
    {
        std::string line = "2021/05/01 00:05,21.5";
        splitFields(table, ',', line);
        // Overwriting the bytes in place makes a table that merely pointed into the line read back
        // '#'.
        line.assign(line.size(), '#');
    }
    FieldTable copy = table;
    // Replacing the source shows that the copy doesn't depend on it.
    table = FieldTable();
    EXPECT_EQ(fieldAt(copy, 1), "2021/05/01 00:05");
    EXPECT_EQ(fieldAt(copy, 2), "21.5");
}

TEST(FieldSplitterTest, OtherSeparatorByte) {
    FieldTable table;
    ASSERT_EQ(splitFields(table, ';', "a,b;c"), 2);
    EXPECT_EQ(fieldAt(table, 1), "a,b");
    EXPECT_EQ(fieldAt(table, 2), "c");
}

}  // namespace

namespace {

// The splitter's steps, one field at a time, as the reference for random lines.
std::vector<std::string> splitOneByOne(std::string_view line) {
    std::vector<std::string> fields;
    std::string_view rest = line;
    // Stopping once nothing is left gives "a,b," two fields, while "," still gives one empty
    // field.
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        // Without a comma, find gives npos and min turns it into the remaining length. The cut to
        // 255 bytes affects only the stored field; rest still moves past the whole one.
        fields.emplace_back(rest.substr(0, std::min(comma, rest.size())).substr(0, 255));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return fields;
}

TEST(FieldSplitterTest, RandomLinesAgreeWithFieldByFieldSplitting) {
    TestRandom random{99};
    // One table serves all rounds, so leftovers of a longer line would show up after a shorter
    // one.
    FieldTable table;
    for (int round = 0; round < 5000; ++round) {
        // Short fields, long fields and lines of more than 299 fields.
        const unsigned kind = random.next() % 3;
        const size_t length = kind == 0   ? random.next() % 70
                              : kind == 1 ? random.next() % 1200
                                          : 700;
        // One comma in about 300 bytes lets fields outgrow 255 bytes; one in 2 over 700 bytes
        // gives around 350 fields.
        const unsigned commaEvery = kind == 1 ? 300 : kind == 2 ? 2 : 4;
        std::string line(length, 'x');
        for (char& c : line)
            c = random.next() % commaEvery == 0 ? ',' : static_cast<char>('a' + random.next() % 3);
        const std::vector<std::string> expected = splitOneByOne(line);
        const int count = splitFields(table, ',', line);
        // The table still holds the previous round's fields here, so only the count can be
        // compared.
        if (line.empty()) {
            ASSERT_EQ(count, 0);
            continue;
        }
        ASSERT_EQ(count, static_cast<int>(expected.size())) << line;
        // Numbers 0 and count + 1 are read too, and both must be empty.
        for (int n = 0; n <= count + 1; ++n) {
            std::string_view want = n >= 1 && n <= count ? std::string_view(expected[n - 1]) : "";
            ASSERT_EQ(fieldAt(table, n), want) << line << " field " << n;
        }
    }
}

}  // namespace
