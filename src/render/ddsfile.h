#pragma once
// DDS picture files: the header, uncompressed 24/32-bit pixels described by
// channel masks, and the block-compressed DXT1 (with its 1-bit alpha), DXT3
// and DXT5 formats. Only the first mip level of a plain 2D picture is read;
// cube maps, volume pictures and the extended (DX10) header are refused.
// Pictures are QImage in Format_ARGB32 (straight, not premultiplied, alpha).

#include <QByteArray>

class QImage;

enum class DdsFormat {
  kUncompressed32,  // 32-bit BGRA texels with an alpha channel
  kDxt1,            // 4x4 blocks of 8 bytes; alpha below 128 becomes transparent
  kDxt5,            // 4x4 blocks of 16 bytes: interpolated alpha, then colour
};

// The largest width or height either function accepts.
constexpr int kDdsMaxSide = 16384;

// Decodes the bytes of a DDS file into out (Format_ARGB32). A damaged,
// truncated or unsupported file returns false and leaves out null; every
// size in the header is checked against the bytes present before any
// allocation.
bool ReadDds(const QByteArray& bytes, QImage& out);

// Encodes the picture as a DDS file with one mip level. Sizes that are not a
// multiple of 4 repeat the edge texels into the unused part of the edge
// blocks. Returns empty bytes for a null picture or one larger than
// kDdsMaxSide on a side.
QByteArray WriteDds(const QImage& picture, DdsFormat format);
