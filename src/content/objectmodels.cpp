#include "content/contentgen.h"

// Filled in by its own area.
void GenerateObjectModels(ContentWriter& out) { (void)out; }
