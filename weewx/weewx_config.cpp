// Writes the text of the weewx import configuration.
#include "weewx/weewx_config.h"

#include <array>
#include <cstdint>

#include "text/text_forms.h"

namespace {

// The characters of code page 437's bytes 80 to FF, as Python's cp437 codec, which weewx
// decodes the file with, reads them; bytes 00 to 7F are ASCII.
constexpr std::array<char16_t, 128> kCodePage437Characters = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void appendUtf8(char16_t character, std::string& out) {
    if (character < 0x80) {
        out.push_back(static_cast<char>(character));
    } else if (character < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (character >> 6)));
        out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (character >> 12)));
        out.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    }
}

// How the header of each form is read: UTF-8 as the station files write it, or the code
// page that -ansi or -ascii recodes it to.
std::string_view sourceEncoding(const RunSettings& settings) {
    if (settings.ansi) return "latin-1";
    if (settings.ascii) return "cp437";
    return "utf-8";
}

// A configuration value in quotes, so that a "#" or a "," in it is read as itself.
std::string quoted(std::string_view text) {
    std::string_view quote = "\"";
    if (text.find('"') != std::string_view::npos) {
        quote = text.find('\'') == std::string_view::npos ? "'" : "\"\"\"";
    }
    return std::string(quote) + std::string(text) + std::string(quote);
}

// A path as one word of a shell command: in single quotes unless it has only bytes that
// the shell takes as they are.
std::string shellWord(std::string_view text) {
    if (!text.empty() &&
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx"
                               "yz0123456789/._+-=:@%,") == std::string_view::npos) {
        return std::string(text);
    }
    std::string word = "'";
    for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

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
    if (mergedName.ends_with(kCsv)) mergedName.remove_suffix(kCsv.size());
    return std::string(mergedName) + "-weewx.conf";
}

std::string weewxSourceField(std::string_view column, const RunSettings& settings) {
    std::string written(column);
    if (settings.empty) removeEmptyMarkers(written);
    applyHeaderTextForm(written, settings);
    if (!settings.ansi && !settings.ascii) return written;
    std::string decoded;
    for (char byte : written) {
        const auto code = static_cast<uint8_t>(byte);
        if (code < 0x80) {
            decoded.push_back(byte);
        } else {
            appendUtf8(settings.ansi ? char16_t{code} : kCodePage437Characters[code - 0x80],
                       decoded);
        }
    }
    return decoded;
}

std::string renderWeewxConfig(const WeewxFieldMap& map, const WeewxTimes& times,
                              const RunSettings& settings, const WeewxConfigPaths& paths) {
    const std::string command = "weectl import --import-config=" + shellWord(paths.config);
    const std::string timeColumn = weewxSourceField(map.timeColumn, settings);
    std::string text = "# Import with: " + command + "\n";
    text += "# It reads " + paths.mergedFile +
            ", the merged file that strataloom made of an Ecowitt station's SD card.\n";
    if (map.epochTime) {
        text += "# The " + timeColumn + " column gives each record's time in any time zone.\n";
    } else {
        text += "# weewx reads the " + timeColumn + " column in this computer's local time: " +
                "when the station kept\n# another time zone, run TZ=<station zone> " + command +
                "\n";
    }
    text += "# Records whose time is already in the weewx archive are left as they are.\n";
    text += "source = CSV\n\n[CSV]\n";
    text += "    file = " + quoted(paths.mergedFile) + "\n";
    text += "    source_encoding = " + std::string(sourceEncoding(settings)) + "\n";
    text += settings.csv ? "    delimiter = ';'\n    decimal = ','\n"
                         : "    delimiter = ','\n    decimal = '.'\n";
    const int step = mostCommonStep(times);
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
    text += "    raw_datetime_format = " +
            std::string(times.dateFormat.empty() ? weewxDateFormat("") : times.dateFormat) + "\n";
    text += "    wind_direction = 0,360\n\n";

    text += "    [[FieldMap]]\n";
    text += "        [[[dateTime]]]\n";
    text += "            source_field = " + quoted(timeColumn) + "\n";
    text += "            unit = unix_epoch\n";
    bool centibarSaid = false;
    for (const WeewxMappedReading& reading : map.readings) {
        if (reading.unit == "centibar" && !centibarSaid) {
            text +=
                "        # weewx keeps soil moisture in centibar and cannot convert percent "
                "to it:\n        # the percent readings are stored as they stand\n";
            centibarSaid = true;
        }
        text += "        [[[" + std::string(reading.field) + "]]]\n";
        text += "            source_field = " + quoted(weewxSourceField(reading.column, settings)) +
                "\n";
        text += "            unit = " + std::string(reading.unit) + "\n";
        if (reading.cumulative) text += "            is_cumulative = True\n";
    }
    for (const WeewxLeftOut& left : map.leftOut) {
        const std::string column = weewxSourceField(left.column, settings);
        text += "        # " + std::string(left.field) + " left out: " +
                (left.reason == WeewxLeftOutReason::noUnit
                     ? "the column " + column + " names no unit"
                     : "weewx has no unit for the column " + column) +
                "\n";
    }
    return text;
}
