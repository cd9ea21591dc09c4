#include "content/contentgen.h"

void GenerateModels(ContentWriter& /*out*/) {}
