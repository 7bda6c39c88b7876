// Starts and writes the weewx import of a run.
#include "weewx/weewx_import.h"

#include <unistd.h>

#include <cerrno>

#include "io/clock.h"
#include "io/line_writer.h"
#include "weewx/weewx_config.h"

namespace {

// weectl may be run from any folder, so the configuration names files by absolute paths.
std::string absolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    std::string folder(4096, '\0');
    // getcwd fails with ERANGE while the buffer is too short for the folder's name, so 4096 bytes
    // become 8192, then 16384, until it fits; another error would not pass with more room.
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE) return path;  // no current folder to name: the path as it is
        folder.resize(folder.size() * 2);
    }
    // getcwd ends the name with a NUL; without the cut, the rest of the buffer would stand between
    // folder and path.
    folder.resize(folder.find('\0'));
    return folder + "/" + path;
}

}  // namespace

std::string weewxConfigPath(const RunSettings& settings) {
    return settings.outdir + weewxConfigName(settings.mergedName);
}

std::string weewxRecordsPath(const RunSettings& settings) {
    return settings.outdir + weewxRecordsName(settings.mergedName);
}

void startWeewxImport(WeewxImport& import, const FieldTable& headerFields, int defaultFields) {
    import.fields = buildWeewxFieldMap(headerFields, defaultFields);
    // Needs the finished field map, whose source columns decide how far each line is split. The
    // header goes out here, before noteWeewxLine appends records.
    startWeewxRecords(import.writing, import.fields, import.fields.epochColumn);
    writeLine(import.records.writer, weewxRecordHeader(import.fields));
}

void noteWeewxLine(WeewxImport& import, std::string_view timeKey, std::string_view line) {
    // Noted even when the line yields no record, so a left-out line still takes part in the step
    // count.
    noteWeewxTime(import.times, timeKey);
    if (makeWeewxRecord(import.writing, import.fields, line)) {
        writeLine(import.records.writer, import.writing.record);
    }
}

WeewxImportReport writeWeewxImportConfig(WeewxImport& import, const RunSettings& settings) {
    // Call this after the last noteWeewxLine: the times and both counters are read as they stand.
    // The paths are the final ones, not the ".part" names.
    const WeewxConfigPaths paths = {absolutePath(settings.outdir + settings.mergedName),
                                    absolutePath(import.file.finalPath),
                                    absolutePath(import.records.finalPath), runTimeZoneName()};
    writeBytes(import.file.writer, renderWeewxConfig(import.fields, import.times, paths));
    WeewxImportReport report;
    report.configPath = paths.config;
    report.zone = paths.zone;
    report.readingsMapped = static_cast<int>(import.fields.readings.size());
    report.noInstant = import.writing.noInstant;
    report.repeatedTimes = import.writing.repeatedTimes;
    return report;
}
