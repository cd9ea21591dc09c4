#include "content/contentgen.h"

void GenerateSurfaces(ContentWriter& /*out*/) {}
