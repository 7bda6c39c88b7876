// The name a header column is known by.
#include "text/reading_name.h"

#include "text/ascii.h"

std::string readingName(std::string_view headerField) {
    std::string name;
    for (char c : headerField.substr(0, headerField.find('('))) {
        if (c == ' ') continue;
        name.push_back(toLowerAscii(c));
    }
    return name;
}
