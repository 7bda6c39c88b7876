// The whole course of a run, from the banner to the exit code.
#pragma once

#include <string>
#include <vector>

// Runs strataloom on the arguments that follow the program name and returns the
// exit code of a normal end; fatal and I/O failures end the process themselves.
int runStrataloom(const std::vector<std::string>& arguments);
