// Writes the text of the weewx import configuration.
#include "weewx/weewx_config.h"

#include <array>
#include <cstdint>

#include "text/text_forms.h"

namespace {

// A configuration value in quotes, so that a "#" or a "," in it is read as itself.
std::string quoted(std::string_view text) {
    std::string_view quote = "\"";
    // Double quotes serve unless the text holds one itself. Then single quotes take over, and
    // triple double quotes when it holds both kinds: a"b becomes 'a"b', and a"b'c becomes
    // """a"b'c""".
    if (text.find('"') != std::string_view::npos) {
        quote = text.find('\'') == std::string_view::npos ? "'" : "\"\"\"";
    }
    return std::string(quote) + std::string(text) + std::string(quote);
}

// A path as one word of a shell command: in single quotes unless it has only bytes that
// the shell takes as they are.
std::string shellWord(std::string_view text) {
    // The search finds no foreign byte in an empty text either, so without the first test an empty
    // path would vanish from the command instead of standing there as ''.
    if (!text.empty() &&
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx"
                               "yz0123456789/._+-=:@%,") == std::string_view::npos) {
        return std::string(text);
    }
    std::string word = "'";
    // Nothing can be escaped within single quotes, so an apostrophe closes them, stands as \' and
    // opens them again: it's becomes 'it'\''s'.
    for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// Looks only through the readings that are mapped; a field listed in map.leftOut counts as not
// there.
bool maps(const WeewxFieldMap& map, std::string_view field) {
    for (const WeewxMappedReading& reading : map.readings) {
        if (reading.field == field) return true;
    }
    return false;
}

std::string_view trueOrFalse(bool value) {
    return value ? "True" : "False";
}

}  // namespace

std::string weewxConfigName(std::string_view mergedName) {
    constexpr std::string_view kCsv = ".csv";
    // The match is case-sensitive, so "may.CSV" keeps its ending. Only the local view is
    // shortened, not the caller's string.
    if (mergedName.ends_with(kCsv)) mergedName.remove_suffix(kCsv.size());
    return std::string(mergedName) + "-weewx.conf";
}

std::string weewxRecordsName(std::string_view mergedName) {
    constexpr std::string_view kCsv = ".csv";
    // The same cut as in weewxConfigName, so both names share one stem. The result is longer than
    // the merged name and so cannot equal it.
    if (mergedName.ends_with(kCsv)) mergedName.remove_suffix(kCsv.size());
    return std::string(mergedName) + "-weewx.csv";
}

// Builds the text from top to bottom in one string and returns it; no file is written here.
// Section depth shows in the number of brackets, so an entry belongs to the last header appended
// before it.
std::string renderWeewxConfig(const WeewxFieldMap& map, const WeewxTimes& times,
                              const WeewxConfigPaths& paths) {
    // The command is for a shell and takes shellWord, while the file entry below is read by the
    // configuration's parser and takes quoted; the two rules are not interchangeable.
    const std::string command = "weectl import --import-config=" + shellWord(paths.config);
    std::string text = "# Time zone of the station's local times: " + paths.zone +
                       " (TZ, else this computer's zone); each record's dateTime is its true "
                       "instant" +
                       (map.epochTime ? ", from the card's " + map.timeColumn + " column" : "") +
                       ".\n";
    text += "# Import with: " + command + "\n";
    text += "# It reads " + paths.records +
            ", the records that strataloom made of an Ecowitt station's SD card beside the "
            "merged file " +
            paths.mergedFile + ".\n";
    text += "# Records whose time is already in the weewx archive are left as they are.\n";
    text += "source = CSV\n\n[CSV]\n";
    text += "    file = " + quoted(paths.records) + "\n";
    text += "    source_encoding = utf-8\n";
    text += "    delimiter = ','\n    decimal = '.'\n";
    const int step = mostCommonStep(times);
    // Zero or less means that no step was found.
    if (step > 0) {
        text += "    # the most common step between the times, in minutes\n";
        text += "    interval = " + std::to_string(step) + "\n";
    } else {
        text += "    # no step between two times: weewx's own archive interval\n";
        text += "    interval = conf\n";
    }
    text += "    qc = True\n";
    // weewx derives wind chill, heat index and the like from the outdoor temperature.
    text += "    calc_missing = " + std::string(trueOrFalse(maps(map, "outTemp"))) + "\n";
    text += "    ignore_invalid_data = True\n";
    text += "    UV_sensor = " + std::string(trueOrFalse(maps(map, "UV"))) + "\n";
    text += "    solar_sensor = " + std::string(trueOrFalse(maps(map, "radiation"))) + "\n";
    // dateTime is an epoch: weewx needs a form, but reads none with it.
    text += "    raw_datetime_format = %Y-%m-%d %H:%M:%S\n";
    // Left without quotes, so that the comma separates two bounds; quoted would make it one value.
    text += "    wind_direction = 0,360\n\n";

    text += "    [[FieldMap]]\n";
    text += "        [[[dateTime]]]\n";
    text += "            source_field = dateTime\n";
    text += "            unit = unix_epoch\n";
    // Lives across the loop, so that several soil moisture channels share one explanation, placed
    // before the first.
    bool centibarSaid = false;
    for (const WeewxMappedReading& reading : map.readings) {
        if (reading.unit == "centibar" && !centibarSaid) {
            text +=
                "        # weewx keeps soil moisture in centibar and cannot convert percent "
                "to it:\n        # the percent readings are stored as they stand\n";
            centibarSaid = true;
        }
        // Several columns can feed one field, such as outdoor temperature in two units. They still
        // get a single entry, and the comment tells the reader of the merging.
        if (reading.sources.size() > 1) {
            text += "        # " + std::string(reading.field) + " from " +
                    std::to_string(reading.sources.size()) +
                    " columns of the merged file, each reading in " + std::string(reading.unit) +
                    "\n";
        }
        text += "        [[[" + std::string(reading.field) + "]]]\n";
        // Source and target names are equal because the import file already heads its columns with
        // weewx's names.
        text += "            source_field = " + std::string(reading.field) + "\n";
        text += "            unit = " + std::string(reading.unit) + "\n";
        if (reading.cumulative) text += "            is_cumulative = True\n";
    }
    // These become comment lines only, never map entries. Every reason other than noUnit gets the
    // second wording, so a new reason needs its own branch.
    for (const WeewxLeftOut& left : map.leftOut) {
        text += "        # " + std::string(left.field) + " left out: " +
                (left.reason == WeewxLeftOutReason::noUnit
                     ? "the column " + left.column + " names no unit"
                     : "weewx has no unit for the column " + left.column) +
                "\n";
    }
    return text;
}
