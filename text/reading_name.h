// The name a header column is known by, whatever its unit, blanks and letter case; and the
// key under which two spellings of one column are the same column.
#pragma once

#include <string>
#include <string_view>

// The name a header field is matched by: its bytes before the first "(", without blanks,
// with A to Z folded to a to z. "SoilMoisture CH1(%)" and "SoilMoistureCH1(%)" are both
// "soilmoisturech1".
std::string readingName(std::string_view headerField);

// The key of a header field, equal for two fields that name the same reading in the same
// unit: the whole field without blanks, A to Z folded to a to z, and every spelling of
// degrees Celsius (℃, or the degree sign in UTF-8, Latin-1 or code page 437, or the ring
// above U+02DA, before "C") written as ℃, those of Fahrenheit as ℉. "Outdoor
// Temperature(℃)" and "Outdoor Temperature(°C)" have one key, "Solar Rad(w/m2)" and "Solar
// Rad(W/m2)" too; "Outdoor Temperature(°F)" has another.
std::string readingKey(std::string_view headerField);
