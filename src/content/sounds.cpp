#include "content/contentgen.h"

void GenerateSounds(ContentWriter& /*out*/) {}
