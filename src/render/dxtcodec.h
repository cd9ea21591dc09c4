#pragma once
// The DXT1, DXT3 and DXT5 block codec: 4 x 4 texel blocks of 8 (DXT1) or
// 16 bytes (DXT3, DXT5), rows of blocks top-down. Texels are 32-bit
// 0xAARRGGBB words (QRgb), straight alpha.

#include <cstddef>
#include <cstdint>

enum class DxtKind { kDxt1, kDxt3, kDxt5 };

// Bytes of one block: 8 for DXT1, 16 otherwise.
inline constexpr int DxtBlockBytes(DxtKind kind) { return kind == DxtKind::kDxt1 ? 8 : 16; }

// Bytes of a picture of the size in blocks (sizes rounded up to 4).
size_t DxtImageBytes(DxtKind kind, int width, int height);

// Decodes one block into 16 texels, row-major.
void DecodeDxtBlock(const uint8_t* block, DxtKind kind, uint32_t texels[16]);
// Encodes 16 texels (row-major) into one block. DXT1 texels of alpha below
// 128 become the block's transparent colour.
void EncodeDxtBlock(const uint32_t texels[16], DxtKind kind, uint8_t* block);

// A whole picture: `blocks` holds DxtImageBytes(kind, width, height) bytes;
// the texels are width x height words, rows `pitch` words apart.
void DecodeDxtImage(const uint8_t* blocks, DxtKind kind, int width, int height, uint32_t* texels,
                    int pitch);
// Texels beyond the picture in the edge blocks repeat its last row and
// column.
void EncodeDxtImage(const uint32_t* texels, int width, int height, int pitch, DxtKind kind,
                    uint8_t* blocks);
