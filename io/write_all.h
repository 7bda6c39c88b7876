// Writing a whole byte range to a file descriptor.
#pragma once

#include <cstddef>

// Writes all size bytes, retrying interrupted and short writes; returns false with errno
// set when a write fails or writes nothing.
bool writeAll(int fd, const char* data, size_t size);
