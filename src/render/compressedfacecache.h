#pragma once
// A folder of block-compressed sky pictures, so that a start does not
// compress the same faces again. An entry is found by what goes into the
// compression (the texels of every level, their size and format, the
// format and level count asked for), in a folder of the build of the
// program that made it, so a changed picture, a changed option or a new
// build simply misses and the faces are compressed and stored anew; a store
// removes the entries of other builds. The cache is off until a folder is
// named.

#include <QString>
#include <cstdint>

#include "render/devicetexture.h"

// The folder of the entries; empty turns the cache off. Returns the folder
// it replaces.
QString SetCompressedFaceCacheFolder(const QString& folder);
QString CompressedFaceCacheFolder();

// True for the pictures whose compressed form is kept: the sky's faces.
bool IsCachedFacePicture(const QString& name);

// The entry that names what `source` becomes in `format` with `levels`
// levels (0: the full chain); empty when the cache is off or keeps nothing
// of that kind. Naming it hashes every texel, so a caller that looks the
// entry up and then stores it names it once.
QString CompressedFaceEntry(const DeviceTexture& source, uint32_t format, int levels);

// The compressed texture of the entry, when the cache holds it whole and it
// matches `source`'s size, `format` and `levels`; else null.
DeviceTexturePtr FindCompressedFace(const QString& entry, const DeviceTexture& source,
                                    uint32_t format, int levels);

// Keeps `compressed` under the entry. A failed write is no error: the next
// start compresses again.
void StoreCompressedFace(const QString& entry, const DeviceTexture& compressed);
