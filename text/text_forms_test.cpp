// Tests of replace all and the text forms.
#include "text/text_forms.h"

#include <gtest/gtest.h>

#include "io/byte_blocks.h"
#include "testing/test_random.h"

namespace {

// The block-wise copy on a text followed by bytes that it may read but must ignore:
// markers and single dashes, which would change the result if they were taken as text.
std::string copiedWithoutEmptyMarkers(std::string_view text) {
    std::string padded(text);
    while (padded.size() < text.size() + kReadablePast) padded += "-,--";
    std::string out(text.size() + kReadablePast, '?');
    out.resize(copyWithoutEmptyMarkers(padded.data(), text.size(), out.data()));
    return out;
}

// The marker search on a text followed by markers that it may read but must ignore.
bool markerFound(std::string_view text) {
    std::string padded(text);
    while (padded.size() < text.size() + kReadablePast) padded += "--";
    return containsEmptyMarker(padded.data(), text.size());
}

// The Excel form of a whole line, changed in place.
void applyExcelForm(std::string& line) {
    copyExcelForm(line.data(), line.size(), line.data());
}

struct ReplaceCase {
    std::string_view text, pattern, substitute, expected;
};

TEST(ReplaceAllTest, ReplacesLeftToRightWithoutOverlapOrRescan) {
    const ReplaceCase cases[] = {
        {"", ",", ";", ""},
        {"abc", "x", "y", "abc"},
        {"a,b,,c,", ",", ";", "a;b;;c;"},
        {"aaaa", "aa", "b", "bb"},        // no overlap: two matches, not three
        {"aaa", "aa", "b", "ba"},         // the leftmost match wins
        {"abab", "ab", "aab", "aabaab"},  // written bytes are not searched again
        {"xax", "x", "", "a"},
        {"CSV csv", "CSV", "x", "x csv"},  // exact bytes, case counts
        {"\xC3\xA4\xC3\xA4", "\xC3\xA4", "\xE4", "\xE4\xE4"},
    };
    for (const ReplaceCase& c : cases) {
        EXPECT_EQ(replaceAll(c.text, c.pattern, c.substitute), c.expected) << c.text;
        std::string out = "left over";
        replaceAll(c.text, c.pattern, c.substitute, out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(EmptyMarkerTest, RemovesEveryDoubleHyphenInBothForms) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"2021/05/01 00:05,--,12.5", "2021/05/01 00:05,,12.5"},
        {"a,--,--,--,--", "a,,,,"},  // the channel fill keeps its field count
        {"---", "-"},                // the first two form the marker
        {"----", ""},
        {"-----x", "-x"},
        {"-5,-,--5", "-5,-,5"},
        {"--", ""},
        {"no marker", "no marker"},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(copiedWithoutEmptyMarkers(line), expected) << line;
        std::string inPlace(line);
        removeEmptyMarkers(inPlace);
        EXPECT_EQ(inPlace, expected) << line;
        EXPECT_EQ(replaceAll(line, "--", ""), expected) << line;
    }
}

// Some consoles and gateways write a missing reading as "--.-" or "---.-": a field that is
// exactly one of them is an empty marker, which the rule removes whole and which the
// merged file shows as "--".
TEST(EmptyMarkerTest, OlderMarkersAreEmptyMarkersWhenTheyAreWholeFields) {
    struct Case {
        std::string_view line, withoutMarkers, asEmptyMarkers;
    };
    const Case cases[] = {
        {"t,--.-,1", "t,,1", "t,--,1"},
        {"t,---.-,1", "t,,1", "t,--,1"},
        {"--.-,---.-", ",", "--,--"},
        {"t,1,--.-", "t,1,", "t,1,--"},
        {"t,--.-", "t,", "t,--"},
        // Not whole fields: the plain rule, "--" by "--".
        {"t,a--.-,1", "t,a.-,1", "t,a--.-,1"},
        {"t,--.-5,1", "t,.-5,1", "t,--.-5,1"},
        {"t,----.-,1", "t,.-,1", "t,----.-,1"},
        {"t,--.--,1", "t,.,1", "t,--.--,1"},
        {"t,-.-,1", "t,-.-,1", "t,-.-,1"},
        {"t,12.5,-3.2", "t,12.5,-3.2", "t,12.5,-3.2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(copiedWithoutEmptyMarkers(c.line), c.withoutMarkers) << c.line;
        std::string inPlace(c.line);
        removeEmptyMarkers(inPlace);
        EXPECT_EQ(inPlace, c.withoutMarkers) << c.line;
        std::string replaced(c.line);
        replaced.resize(replaceOlderMarkers(replaced.data(), replaced.size()));
        EXPECT_EQ(replaced, c.asEmptyMarkers) << c.line;
    }
}

TEST(ExcelFormTest, SemicolonSeparatorsThenDecimalCommas) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"2023/01/05 10:20,21.5,--,998.6", "2023/01/05 10:20;21,5;--;998,6"},
        {"1.2.3,,.", "1,2,3;;,"},
        {"", ""},
        {"plain", "plain"},
    };
    for (const auto& [line, expected] : cases) {
        std::string text(line);
        applyExcelForm(text);
        EXPECT_EQ(text, expected) << line;
    }
}

TEST(ExcelFormTest, AfterTheEmptyMarkerRuleGivesEmptyFields) {
    std::string line = "2023/01/05 10:20,21.5,--,998.6";
    removeEmptyMarkers(line);
    applyExcelForm(line);
    EXPECT_EQ(line, "2023/01/05 10:20;21,5;;998,6");
}

// "Outdoor Temperature(℃),Wind(°),Höhe Fuß Ä Ö Ü ü ä,℉,é,Pm2.5"
constexpr std::string_view kUtf8Header =
    "Outdoor Temperature(\xE2\x84\x83),Wind(\xC2\xB0),H\xC3\xB6he Fu\xC3\x9F \xC3\x84 \xC3\x96 "
    "\xC3\x9C \xC3\xBC \xC3\xA4,\xE2\x84\x89,\xC3\xA9,Pm2.5";

TEST(HeaderTextFormTest, SwitchCombinations) {
    struct Case {
        bool csv, ansi, ascii;
        std::string_view expected;
    };
    const Case cases[] = {
        {false, false, false, kUtf8Header},
        {true, false, false,
         "Outdoor Temperature(\xE2\x84\x83);Wind(\xC2\xB0);H\xC3\xB6he Fu\xC3\x9F \xC3\x84 "
         "\xC3\x96 \xC3\x9C \xC3\xBC \xC3\xA4;\xE2\x84\x89;\xC3\xA9;Pm2.5"},
        {false, true, false,
         "Outdoor Temperature(\xB0\x43),Wind(\xB0),H\xF6he Fu\xDF \xC4 \xD6 \xDC \xFC \xE4,"
         "\xB0\x46,\xC3\xA9,Pm2.5"},
        {false, false, true,
         "Outdoor Temperature(\xF8\x43),Wind(\xF8),H\x94he Fu\xE1 \x8E \x99 \x9A \x81 \x84,"
         "\xF8\x46,\xC3\xA9,Pm2.5"},
        // Both tables named: the Latin-1 table alone.
        {false, true, true,
         "Outdoor Temperature(\xB0\x43),Wind(\xB0),H\xF6he Fu\xDF \xC4 \xD6 \xDC \xFC \xE4,"
         "\xB0\x46,\xC3\xA9,Pm2.5"},
        {true, false, true,
         "Outdoor Temperature(\xF8\x43);Wind(\xF8);H\x94he Fu\xE1 \x8E \x99 \x9A \x81 \x84;"
         "\xF8\x46;\xC3\xA9;Pm2.5"},
    };
    for (const Case& c : cases) {
        RunSettings settings;
        settings.csv = c.csv;
        settings.ansi = c.ansi;
        settings.ascii = c.ascii;
        std::string header(kUtf8Header);
        applyHeaderTextForm(header, settings);
        EXPECT_EQ(header, c.expected) << c.csv << c.ansi << c.ascii;
    }
}

TEST(HeaderTextFormTest, RowsApplyOneAfterAnother) {
    // Row 2 turns the Celsius sign into B0 43; the lead byte C2 before it then forms
    // the degree sign of row 10 with it, which a single pass over the text would miss.
    RunSettings ansi;
    ansi.ansi = true;
    std::string header = "\xC2\xE2\x84\x83";
    applyHeaderTextForm(header, ansi);
    EXPECT_EQ(header, "\xB0\x43");
}

}  // namespace

namespace {

// The block-wise forms must equal the plain replacements on every line, whatever the
// position of a marker relative to the 16-byte blocks: random lines over the bytes
// that matter, compared with replace all, both copied and in place.
TEST(TextFormsTest, BlockwiseFormsEqualPlainReplacement) {
    TestRandom random{12345};
    // Pieces that make runs of one, two and more dashes between other bytes.
    const std::string_view pieces[] = {"--", "--", ",", ",--", ".", "a", "12", "-", "---", ";"};
    for (int round = 0; round < 20000; ++round) {
        std::string line;
        const unsigned count = random.next() % 40;
        for (unsigned p = 0; p < count; ++p) line += pieces[random.next() % std::size(pieces)];

        // Field by field: an older marker goes whole, and "--" by "--" elsewhere (a "--"
        // never spans a comma, so this is the plain replacement wherever no older marker is).
        std::string withoutMarkers;
        for (size_t start = 0;;) {
            const size_t comma = line.find(',', start);
            const std::string field = line.substr(start, comma - start);
            withoutMarkers +=
                field == "--.-" || field == "---.-" ? "" : replaceAll(field, "--", "");
            if (comma == std::string::npos) break;
            withoutMarkers += ',';
            start = comma + 1;
        }
        ASSERT_EQ(copiedWithoutEmptyMarkers(line), withoutMarkers) << line;
        ASSERT_EQ(markerFound(line), line.find("--") != std::string::npos) << line;
        std::string inPlace = line;
        removeEmptyMarkers(inPlace);
        ASSERT_EQ(inPlace, withoutMarkers) << line;

        const std::string excel = replaceAll(replaceAll(line, ",", ";"), ".", ",");
        std::string excelInPlace = line;
        applyExcelForm(excelInPlace);
        ASSERT_EQ(excelInPlace, excel) << line;
    }
}

}  // namespace
