#include "content/contentgen.h"

void GenerateUi(ContentWriter& /*out*/) {}
