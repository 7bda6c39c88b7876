// The coverage record of a merge: stretches of missing times and empty columns.
#include "merge/coverage.h"

#include <algorithm>

namespace {

// The labels of a header line, split at its commas.
std::vector<std::string> labelsOf(std::string_view header) {
    std::vector<std::string> labels;
    size_t start = 0;
    for (;;) {
        const size_t comma = header.find(',', start);
        labels.emplace_back(header.substr(start, comma - start));
        if (comma == std::string_view::npos) return labels;
        start = comma + 1;
    }
}

// The steps longer than the shortest so far are kept, up to this bound, so that the
// silences can be found among them once the usual step is known at the end.
constexpr size_t kLongStepsKept = 100000;

}  // namespace

void startCoverage(CoverageRecorder& recorder, const std::vector<std::string_view>& partFiles,
                   const std::vector<bool>& open, std::string_view mainHeader) {
    recorder.parts.clear();
    for (std::string_view name : partFiles) {
        recorder.parts.push_back(PartCoverage{});
        recorder.parts.back().fileName.assign(name);
    }
    recorder.partOpen = open;
    recorder.mainLabels = labelsOf(mainHeader);
    recorder.emptyPerColumn.assign(recorder.mainLabels.size(), 0);
}

void closeStretch(PartCoverage& part) {
    part.inStretch = false;
    ++part.stretches;
    if (part.current.times > part.longest.times) part.longest = part.current;
}

void noteMainLine(CoverageRecorder& recorder, std::string_view timeKey,
                  std::optional<int64_t> seconds, std::string_view line) {
    ++recorder.dataLines;
    // Readings that hold the empty marker, or nothing: the columns after the time.
    if (line.find("--") != std::string_view::npos || line.find(",,") != std::string_view::npos ||
        line.ends_with(',')) {
        size_t column = 0;
        size_t start = 0;
        while (column < recorder.emptyPerColumn.size()) {
            size_t comma = line.find(',', start);
            const std::string_view field =
                line.substr(start, comma == std::string_view::npos ? comma : comma - start);
            if (column > 0 && (field == "--" || field.empty())) ++recorder.emptyPerColumn[column];
            if (comma == std::string_view::npos) break;
            start = comma + 1;
            ++column;
        }
    }
    if (!seconds) return;
    if (recorder.havePrevious) {
        const int64_t step = *seconds - recorder.previousSeconds;
        if (step > 0) {
            ++recorder.stepCounts[step];
            if (recorder.shortestStep == 0 || step < recorder.shortestStep) {
                recorder.shortestStep = step;
            }
            if (step > recorder.shortestStep && recorder.longSteps.size() < kLongStepsKept) {
                recorder.longSteps.push_back(
                    {step, recorder.previousTime, std::string(timeOfKey(timeKey))});
            }
        }
    }
    recorder.havePrevious = true;
    recorder.previousSeconds = *seconds;
    recorder.previousTime.assign(timeOfKey(timeKey));
}

Coverage finishCoverage(CoverageRecorder& recorder) {
    Coverage coverage;
    coverage.dataLines = recorder.dataLines;
    for (PartCoverage& part : recorder.parts) {
        if (part.inStretch) closeStretch(part);
        if (part.missing > 0) coverage.parts.push_back(part);
    }
    // The usual step is the most common one; a tie goes to the shorter.
    StationSilences& silences = coverage.silences;
    uint64_t usualCount = 0;
    for (const auto& [step, count] : recorder.stepCounts) {
        if (count > usualCount) {
            silences.usualStep = step;
            usualCount = count;
        }
    }
    for (const CoverageRecorder::LongStep& step : recorder.longSteps) {
        if (silences.usualStep == 0 || step.seconds <= silences.usualStep) continue;
        // The times the usual step would have logged between the two.
        const uint64_t skipped = static_cast<uint64_t>((step.seconds - 1) / silences.usualStep);
        ++silences.count;
        silences.missingTimes += skipped;
        if (step.seconds > silences.longest.seconds) {
            silences.longest = {step.before, step.after, skipped, step.seconds};
        }
    }
    for (size_t column = 1; column < recorder.emptyPerColumn.size(); ++column) {
        if (recorder.emptyPerColumn[column] == 0) continue;
        coverage.columns.push_back({recorder.mainLabels[column], recorder.emptyPerColumn[column]});
    }
    return coverage;
}
