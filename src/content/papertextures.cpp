#include "content/contentgen.h"

void GeneratePaperTextures(ContentWriter&) {}
