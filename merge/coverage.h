// What a merge saw missing: times a side part had no line for, the station's own silences,
// and the lines of each main column that hold no reading.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A run of consecutive merged lines (or, for the station, of times between two logged
// ones), by the times of its ends as the time column shows them.
struct Stretch {
    std::string first;
    std::string last;
    uint64_t times = 0;   // merged lines, or for a silence the times the usual step skips
    int64_t seconds = 0;  // for a silence: the step from first to last
};

// The lines of one side part that got its fill: the part had no line for their time.
struct PartCoverage {
    std::string fileName;
    uint64_t missing = 0;
    uint64_t stretches = 0;
    Stretch longest;
    Stretch current;  // the stretch going on, while inStretch
    bool inStretch = false;
};

// Where the station logged nothing: steps between consecutive times of default.csv that
// are longer than its usual step.
struct StationSilences {
    int64_t usualStep = 0;  // seconds, the most common step
    uint64_t count = 0;
    uint64_t missingTimes = 0;  // times the usual step would have filled
    Stretch longest;            // from the last time before to the first time after
};

// A main column that holds the empty marker (or, with -empty, nothing) in some lines.
struct ColumnMarkers {
    std::string label;
    uint64_t lines = 0;
};

// Built up line by line during the merge; kept small and free of allocation per line.
struct CoverageRecorder {
    std::vector<PartCoverage> parts;  // one per side part, in the order of the parts
    std::vector<bool> partOpen;       // a part whose file is missing is not counted
    std::vector<std::string> mainLabels;
    std::vector<uint64_t> emptyPerColumn;  // by column of the main part, time column first
    // Steps between consecutive readable times, and the steps longer than the shortest
    // seen so far (the silences are found among them at the end).
    std::map<int64_t, uint64_t> stepCounts;
    struct LongStep {
        int64_t seconds;
        std::string before, after;
    };
    std::vector<LongStep> longSteps;
    int64_t shortestStep = 0;
    bool havePrevious = false;
    int64_t previousSeconds = 0;
    std::string previousTime;
    uint64_t dataLines = 0;
};

// What the report shows; empty when nothing was missing.
struct Coverage {
    uint64_t dataLines = 0;
    StationSilences silences;
    std::vector<PartCoverage> parts;     // only those that missed times
    std::vector<ColumnMarkers> columns;  // only those that hold the marker
};

// Starts the record with the merged parts' file names (open tells whether each part's
// file could be read at all) and the main header line.
void startCoverage(CoverageRecorder& recorder, const std::vector<std::string_view>& partFiles,
                   const std::vector<bool>& open, std::string_view mainHeader);

// Notes one data line of default.csv: its time key, the key read as seconds (nothing when
// it holds no readable time) and its text.
void noteMainLine(CoverageRecorder& recorder, std::string_view timeKey,
                  std::optional<int64_t> seconds, std::string_view line);

// The coverage of the whole merge.
Coverage finishCoverage(CoverageRecorder& recorder);

// --- inline: the per-line step of every side part --------------------------------------

// The time column's text of a time key: without its comma.
inline std::string_view timeOfKey(std::string_view timeKey) {
    return timeKey.empty() ? timeKey : timeKey.substr(0, timeKey.size() - 1);
}

void closeStretch(PartCoverage& part);

// Notes whether side part p had a line for the data line of timeKey.
inline void notePart(CoverageRecorder& recorder, size_t p, bool missing, std::string_view timeKey) {
    PartCoverage& part = recorder.parts[p];
    if (!missing) {
        if (part.inStretch) closeStretch(part);
        return;
    }
    if (!recorder.partOpen[p]) return;
    ++part.missing;
    // A main line without a comma has no time to name.
    const std::string_view time = timeKey.empty() ? "(no time)" : timeOfKey(timeKey);
    if (!part.inStretch) {
        part.inStretch = true;
        part.current.first.assign(time);
        part.current.times = 0;
    }
    part.current.last.assign(time);
    ++part.current.times;
}
