// End-to-end tests of the coverage lines: a card made with known gaps gives a line for each
// of them, with the times they were made at, and a card without gaps gives none.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace {

// A console card of 40 days from 2024-01-01, two channels, without the made-up gaps and
// repeated times of make_sdcard, in dir/card.
void makeCard(const std::string& dir) {
    RunResult made =
        runExecutable(STRATALOOM_MAKE_SDCARD,
                      {dir + "/card", "--days", "40", "--gaps", "0", "--repeats", "0"}, dir);
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

// Rewrites the data lines of a station file: edit returns the line to keep (changed or
// not), or an empty string to drop it.
void editLines(const std::string& path,
               const std::function<std::string(const std::string&)>& edit) {
    const std::vector<std::string> lines = outputLines(readFile(path));
    std::string kept = lines.at(0) + "\n";
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string edited = edit(line);
        if (!edited.empty()) kept += edited + "\n";
    }
    writeFile(path, kept);
}

bool startsWith(const std::string& line, const std::string& prefix) {
    return line.rfind(prefix, 0) == 0;
}

// make_sdcard leaves the outdoor sensor silent in some lines ("--" in its columns): those
// readings are given a value, so that only the test's own gaps stand in the card.
std::string withoutDropouts(const std::string& line) {
    std::string filled = line;
    for (size_t at = filled.find(",--"); at != std::string::npos; at = filled.find(",--", at)) {
        filled.replace(at, 3, ",0");
    }
    return filled;
}

std::vector<std::string> linesAfterSummary(const RunResult& run) {
    std::vector<std::string> after;
    bool summary = false;
    for (const std::string& line : outputLines(run.output)) {
        if (summary) after.push_back(line);
        summary = summary || startsWith(line, "Wrote ");
    }
    return after;
}

TEST(Coverage, EachGapOfTheCardHasItsLine) {
    TempFolder dir;
    makeCard(dir.path);
    const std::string card = dir.path + "/card/";
    const std::vector<std::string> mainFiles = {card + "202401A.CSV", card + "202402A.CSV"};
    for (const std::string& file : mainFiles) editLines(file, withoutDropouts);
    // The station logged nothing on 5 February: no file of the card holds that day.
    for (const std::string& file :
         {card + "202402A.CSV", card + "2024CH1A.CSV", card + "2024CH2A.CSV",
          card + "202402Sensor-A.CSV", card + "202402Sensor1-A.CSV"}) {
        editLines(file, [](const std::string& line) {
            return startsWith(line, "2024/02/05 ") ? "" : line;
        });
    }
    // The Sensor file's sensors were silent for two hours on 10 January.
    editLines(card + "202401Sensor-A.CSV", [](const std::string& line) {
        return startsWith(line, "2024/01/10 10:") || startsWith(line, "2024/01/10 11:") ? "" : line;
    });
    // Channel 2 began in February.
    editLines(card + "2024CH2A.CSV",
              [](const std::string& line) { return startsWith(line, "2024/01/") ? "" : line; });
    // The outdoor temperature is "--" in the 30 lines from 20 January 12:00 on.
    int outdoorDropouts = 0;
    editLines(mainFiles[0], [&](const std::string& line) {
        if (!startsWith(line, "2024/01/20 1") || outdoorDropouts == 30) return line;
        if (line < "2024/01/20 12:00") return line;
        ++outdoorDropouts;
        std::vector<std::string> fields = splitAt(line, ',');
        fields.at(3) = "--";
        std::string edited = fields[0];
        for (size_t f = 1; f < fields.size(); ++f) edited += "," + fields[f];
        return edited;
    });
    ASSERT_EQ(outdoorDropouts, 30);

    RunResult run = runProgram({"card", "out/"}, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // 40 days of 288 times, less the silent day.
    const std::string lines = "11232";
    EXPECT_EQ(
        linesAfterSummary(run),
        (std::vector<std::string>{
            "default.csv: the station logged nothing 1 times (288 times of its 300 s "
            "step), longest after 2024/02/04 23:55 until 2024/02/06 00:00",
            "extraCH2.csv: 8928 of " + lines +
                " times missing in 1 stretches, longest 2024/01/01 00:00 to 2024/01/31 "
                "23:55 (8928 times)",
            "special.csv: 24 of " + lines +
                " times missing in 1 stretches, longest 2024/01/10 10:00 to 2024/01/10 "
                "11:55 (24 times)",
            "default.csv: 30 of " + lines + " lines without a reading in Outdoor Temperature(℃)",
        }))
        << run.output;
}

TEST(Coverage, ACardWithoutGapsGivesNoCoverageLine) {
    TempFolder dir;
    makeCard(dir.path);
    for (const char* file : {"202401A.CSV", "202402A.CSV"}) {
        editLines(dir.path + "/card/" + file, withoutDropouts);
    }
    RunResult run = runProgram({"card", "out/", "-wswin"}, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> after = linesAfterSummary(run);
    ASSERT_EQ(after.size(), 1u) << run.output;
    EXPECT_TRUE(startsWith(after[0], "WSWin-File out/")) << after[0];
}

TEST(Coverage, AtMostADozenLinesWhateverTheCard) {
    // Every channel of this card lacks times of its own, and so do the Sensor and Sensor1
    // files; with a silent day, the outdoor dropouts and two more columns without readings
    // in a few lines that is fourteen lines.
    TempFolder dir;
    RunResult made = runExecutable(
        STRATALOOM_MAKE_SDCARD,
        {dir.path + "/card", "--days", "40", "--channels", "8", "--gaps", "400", "--repeats", "0"},
        dir.path);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    int edited = 0;
    editLines(dir.path + "/card/202401A.CSV", [&](const std::string& line) {
        if (startsWith(line, "2024/01/05 ")) return std::string();
        if (!startsWith(line, "2024/01/07 ") || ++edited > 5) return line;
        std::vector<std::string> fields = splitAt(line, ',');
        fields.at(edited <= 2 ? 1 : 10) = "--";  // indoor temperature, ABS pressure
        std::string changed = fields[0];
        for (size_t f = 1; f < fields.size(); ++f) changed += "," + fields[f];
        return changed;
    });
    RunResult run = runProgram({"card", "out/"}, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> after = linesAfterSummary(run);
    ASSERT_EQ(after.size(), 12u) << run.output;
    EXPECT_TRUE(startsWith(after[0], "default.csv: the station logged nothing 1 times"))
        << after[0];
    EXPECT_EQ(after.back(), "and 3 more of these lines");
}

}  // namespace
