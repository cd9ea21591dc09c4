#include "content/contentgen.h"

// Filled in by its own area.
void GenerateLibraryPictures(ContentWriter& out) { (void)out; }
