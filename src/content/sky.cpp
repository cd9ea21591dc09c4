#include "content/contentgen.h"

void GenerateSky(ContentWriter& /*out*/) {}
