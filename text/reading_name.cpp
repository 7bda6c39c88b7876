// The name a header column is known by, and the key of its spellings.
#include "text/reading_name.h"

#include "text/ascii.h"

namespace {

constexpr std::string_view kCelsiusSign = "\xE2\x84\x83";     // ℃
constexpr std::string_view kFahrenheitSign = "\xE2\x84\x89";  // ℉

// The signs a station writes before "C" or "F" for degrees: the degree sign in UTF-8, the
// ring above (U+02DA) in UTF-8, and the degree sign in Latin-1 and in code page 437.
constexpr std::string_view kDegreeSigns[] = {"\xC2\xB0", "\xCB\x9A", "\xB0", "\xF8"};

// The length of the degree sign and its letter at field[at], or 0 when none stands there. A
// single-byte sign counts only after an ASCII byte, so that it is never the last byte of a
// UTF-8 character.
size_t degreesAt(std::string_view field, size_t at, char& letter) {
    for (std::string_view sign : kDegreeSigns) {
        if (field.substr(at, sign.size()) != sign || at + sign.size() >= field.size()) continue;
        if (sign.size() == 1 && at > 0 && static_cast<unsigned char>(field[at - 1]) >= 0x80) {
            continue;
        }
        letter = toLowerAscii(field[at + sign.size()]);
        if (letter == 'c' || letter == 'f') return sign.size() + 1;
    }
    return 0;
}

}  // namespace

std::string readingName(std::string_view headerField) {
    std::string name;
    for (char c : headerField.substr(0, headerField.find('('))) {
        if (c == ' ') continue;
        name.push_back(toLowerAscii(c));
    }
    return name;
}

std::string readingKey(std::string_view headerField) {
    std::string key;
    key.reserve(headerField.size());
    for (size_t at = 0; at < headerField.size();) {
        char letter = 0;
        if (const size_t length = degreesAt(headerField, at, letter); length > 0) {
            key += letter == 'c' ? kCelsiusSign : kFahrenheitSign;
            at += length;
            continue;
        }
        if (headerField[at] != ' ') key.push_back(toLowerAscii(headerField[at]));
        ++at;
    }
    return key;
}
