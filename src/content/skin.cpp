#include "content/contentgen.h"

// Filled in by its own area.
void GenerateSkin(ContentWriter& out) { (void)out; }
