#include "content/contentgen.h"

void GenerateDefaults(ContentWriter& /*out*/) {}
