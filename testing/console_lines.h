// Test support: console output cut into its lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The lines of console output, each ended by LF; the LF is not kept.
inline std::vector<std::string> outputLines(std::string_view output) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string_view::npos) end = output.size();
        lines.emplace_back(output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
