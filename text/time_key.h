// The time key of a line, and the comparison of two keys, on the per-line path.
#pragma once

#include <string_view>

// The line up to and including its first ","; empty when it has none. Any length.
inline std::string_view timeKeyOf(std::string_view line) {
    const size_t comma = line.find(',');
    return comma == std::string_view::npos ? std::string_view() : line.substr(0, comma + 1);
}

// True when both keys hold the same bytes. Keys are compared for equality only, never
// ordered: a side file joins a line only on exactly the same time text.
inline bool sameTimeKey(std::string_view a, std::string_view b) {
    return a == b;
}
