#include "content/contentgen.h"

void GenerateMovieTexts(ContentWriter&) {}
