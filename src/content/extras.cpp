#include "content/contentgen.h"

void GenerateExtras(ContentWriter& /*out*/) {}
