// The name a header column is known by, whatever its unit, blanks and letter case.
#pragma once

#include <string>
#include <string_view>

// The name a header field is matched by: its bytes before the first "(", without blanks,
// with A to Z folded to a to z. "SoilMoisture CH1(%)" and "SoilMoistureCH1(%)" are both
// "soilmoisturech1".
std::string readingName(std::string_view headerField);
