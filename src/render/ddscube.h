#pragma once
// DDS cube maps: the six square faces (+X, -X, +Y, -Y, +Z, -Z, each with
// its mip levels, one face after the other) of an environment picture.
// Faces are read into a six-face DeviceTexture: 32-bit uncompressed texels
// (any channel masks) become A8R8G8B8, or X8R8G8B8 when the file has no
// alpha; DXT1, DXT3 and DXT5 blocks are kept as they are. Partial cubes,
// the extended (DX10) header and other formats are refused.

#include <QByteArray>
#include <cstdint>

#include "render/devicetexture.h"

// Decodes a DDS cube file. With allLevels the texture gets every mip level
// the file holds, else level 0 only. Null for a damaged, truncated or
// unsupported file; every size in the header is checked against the bytes
// present before anything is allocated.
DeviceTexturePtr ReadDdsCube(const QByteArray& bytes, bool allLevels, uint32_t pool);

// Encodes a cube texture (six faces, every level) as a DDS cube file in the
// texture's own format. Empty bytes for a texture that is not a cube.
QByteArray WriteDdsCube(const DeviceTexture& cube);
