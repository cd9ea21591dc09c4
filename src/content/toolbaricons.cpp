#include "content/contentgen.h"

// Filled in by its own area.
void GenerateToolbarIcons(ContentWriter& out) { (void)out; }
