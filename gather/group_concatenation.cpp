// Group concatenation.
#include "gather/group_concatenation.h"

void gatherAllGroups(const RunSettings&) {}
