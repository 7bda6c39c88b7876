// The files that the merge phase holds open, owned by the merge for its whole length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "io/line_reader.h"
#include "io/line_writer.h"
#include "weewx/weewx_import.h"
#include "wswin/wswin_file.h"

// One extra temperature and humidity channel, read beside default.csv.
struct ChannelRecord {
    std::string_view fileName;  // "extraCH" + n + ".csv", shown in debug lines
    LineReader reader;          // open when the file could be opened at the start of the merge
    std::string headerLine;
    std::string_view currentLine;  // held unchanged while pending
    bool pending = false;          // the current line waits for a default line with its time key
    uint64_t lineCounter = 0;      // lines read so far, header line included
};

// special.csv or special1.csv.
struct SideFile {
    LineReader reader;
    std::string_view currentLine;
    bool pending = false;
};

struct MergeFiles {
    LineReader defaultReader;
    LineWriter merged;
    std::unique_ptr<WswinWriter> wswin;  // made by the header step, with -wswin only
    std::unique_ptr<WeewxImport> weewx;  // made by the header step, with -weewx only
    ChannelRecord channels[8];
    SideFile special;
    SideFile special1;
};
