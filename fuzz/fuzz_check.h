// Shared by the fuzz targets: a property check that stops the fuzzer with a message.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Prints what broke and aborts, so that libFuzzer keeps the input as a finding.
[[noreturn]] inline void propertyFailed(const char* property, std::string_view detail) {
    std::fprintf(stderr, "property broken: %s\n%.*s\n", property, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

#define FUZZ_REQUIRE(condition, detail)                         \
    do {                                                        \
        if (!(condition)) propertyFailed(#condition, (detail)); \
    } while (false)

// Bytes shown as a C string literal, for the message of a broken property.
inline std::string escapedBytes(std::string_view bytes, size_t limit = 200) {
    std::string text = "\"";
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            text.push_back(static_cast<char>(byte));
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            text += escape;
        }
    }
    text += bytes.size() > limit ? "\"..." : "\"";
    return text;
}
