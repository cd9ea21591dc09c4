#pragma once
// Two picture helpers over the texture code: converting a picture file to
// another format (with an optional colour variation on the way) and
// loading a numbered sequence of textures.

#include <QString>
#include <vector>

#include "core/resource.h"

class Texture;
struct TextureKey;

// Reads the source picture (the path part of an entry, through the file
// managers), applies the variation's colour adjustment when one is given,
// and writes the picture to the target in the format its extension names.
// False, with nothing written, when the source cannot be read or loaded or
// the target cannot be written.
bool ConvertPictureFile(const QString& target, const QString& source,
                        const TextureKey* variation);

// Empties the list, then: for a pattern holding "%02d", the textures of the
// pattern with 0, 1, 2, ... (each loaded and stamped as used) for as long as
// their files exist, or the single texture "default.tga" when the first is
// missing; for any other name, that one texture.
void LoadTextureSequence(const QString& pattern, std::vector<ResRef<Texture>>& list);
