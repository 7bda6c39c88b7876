// The whole course of a run, from the banner to the exit code.
#pragma once

#include <string>
#include <vector>

// Runs strataloom on the arguments that follow the program name and returns its exit
// code. A failure met on the way is printed here, as the run's last line.
int runStrataloom(const std::vector<std::string>& arguments);
