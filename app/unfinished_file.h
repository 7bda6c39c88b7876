// The one file that must not outlive a run that ends early: a group file being written.
#pragma once

#include <string_view>

// Fatal and I/O failures still end the process from below, where the file being written
// is out of reach; this registration lets them remove it. It is meant to go once those
// failures travel up as values to the run sequence.

// Notes path as the file being written, in place of any noted before.
void noteUnfinishedFile(std::string_view path);

// Forgets the noted file: it is complete and no longer under its temporary name.
void forgetUnfinishedFile();

// Removes the noted file, if any, ignoring any error; called by the exits on their way out.
void removeUnfinishedFile();
