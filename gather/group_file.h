// A group file is written under a temporary name and put in place only when it is whole.
#pragma once

#include <string_view>

#include "gather/line_writer.h"

// Creates groupFilePath + ".part" for writing, after removing a leftover entry of that
// name that is not a folder (what a killed run left), and notes it as unfinished, so
// that a run that ends early removes it. Returns false when it cannot be created.
bool beginGroupFile(LineWriter& writer, std::string_view groupFilePath);

// Closes the ".part" file and renames it over groupFilePath: the group file is replaced
// whole, and a link of that name is replaced, not written through. Returns false when
// the rename fails (a folder of that name); the ".part" file is then still unfinished.
bool finishGroupFile(LineWriter& writer, std::string_view groupFilePath);
