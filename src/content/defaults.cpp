// data/default/: the files every program falls back on when a picture,
// cube map, model, animation, sound or symbol of its own cannot be read, the
// neutral maps the renderer binds where a material has none, the preview
// pictures and the program's small default tables.
#include "content/contentgen.h"
#include "content/defaults_parts.h"

void GenerateDefaults(ContentWriter& out) {
  GenerateDefaultPictures(out);
  GenerateDefaultCubes(out);
  GenerateDefaultModel(out);
  GenerateDefaultFiles(out);
}
