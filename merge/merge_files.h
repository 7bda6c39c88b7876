// The files that the merge phase holds open, owned by the merge for its whole length.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gather/input_groups.h"
#include "io/line_reader.h"
#include "io/whole_file.h"
#include "merge/join_order.h"
#include "weewx/weewx_import.h"
#include "wswin/wswin_file.h"

// A group file read beside default.csv: a channel, special.csv, special1.csv or
// allsensors.csv. Each fills its own part of a merged line, joined on the time key.
struct SideFile {
    size_t group = 0;  // its place in the group table
    GroupRole role = GroupRole::channel;
    std::string_view fileName;     // the group file's name, shown in debug lines
    LineReader reader;             // open when the file could be opened at the start
    std::string headerLine;        // its first line
    std::string_view currentLine;  // held unchanged while pending
    bool pending = false;          // the current line waits for a default line with its time key
    bool atEnd = false;            // the file has no more lines: currentLine is empty
    bool timeNoted = false;        // the time of currentLine is noted in order
    SideOrder order;               // its stretch of times and the main stretch it pairs with
    uint64_t lineCounter = 0;      // lines read so far, header line included
    int64_t width = 0;             // fields of its part of the merged line
    // A gateway's Allsensors file of newer firmware has a Timestamp column after its time:
    // the main part has the same, so its part leaves that column out.
    bool skipsTimestamp = false;
    std::string fill;  // its part for a data line it has no line for
};

struct MergeFiles {
    LineReader defaultReader;
    WholeFile merged;                    // written as its name + ".part", put in place at the end
    std::unique_ptr<WswinWriter> wswin;  // begun with the merged file, with -wswin only
    std::unique_ptr<WeewxImport> weewx;  // made by the header step, with -weewx only
    // Every group but the main one, in the order of the group table.
    std::array<SideFile, kInputGroups.size() - 1> sides;
    // The side files that have a part in the merged line, in the order of their parts.
    std::array<SideFile*, kInputGroups.size() - 1> parts{};
    size_t partCount = 0;
};
