// Tests of the console lines that report a run.
#include "app/run_report.h"

#include <gtest/gtest.h>

namespace {

// Checks on which counts the spreadsheet note appears, then its full wording for one count.
TEST(RunReport, RowLimitLineOnlyAboveWhatASpreadsheetShows) {
    // The pair 1048576 and 1048577 pins the limit as the last count without a note; UINT64_MAX
    // covers the top of the range.
    const std::pair<uint64_t, bool> cases[] = {
        {0, false},      {1, false},      {1048575, false},   {1048576, false},
        {1048577, true}, {2097152, true}, {UINT64_MAX, true},
    };
    for (const auto& [mergedLines, warned] : cases) {
        std::optional<std::string> line = rowLimitLine(mergedLines);
        EXPECT_EQ(line.has_value(), warned) << mergedLines;
        if (line) {
            const std::string count = std::to_string(mergedLines);
            EXPECT_NE(line->find(" of these " + count + " lines"), std::string::npos);
        }
    }
    // The limit is spelled out here, so a changed constant fails this check as a changed wording
    // does.
    EXPECT_EQ(rowLimitLine(1052065),
              "Note: a spreadsheet shows only the first 1048576 of these 1052065 lines; to stay "
              "below, run once per year on a folder holding only that year's station files (and "
              "an output folder per year).");
}

}  // namespace
