#pragma once
// The layout of a DDS file shared by the picture and cube-map readers and
// writers: the magic, the 124-byte header with its pixel-format block 76
// bytes into the file, the header and capability flags, and the
// little-endian word reader. Texel data follows at byte 128.

#include <cstdint>

namespace ddslayout {

inline constexpr uint32_t kMagic = 0x20534444;  // "DDS "
inline constexpr int kHeaderSize = 124;
inline constexpr int kDataOffset = 128;

inline constexpr uint32_t kFlagCaps = 0x1;
inline constexpr uint32_t kFlagHeight = 0x2;
inline constexpr uint32_t kFlagWidth = 0x4;
inline constexpr uint32_t kFlagPitch = 0x8;
inline constexpr uint32_t kFlagPixelFormat = 0x1000;
inline constexpr uint32_t kFlagMipMapCount = 0x20000;
inline constexpr uint32_t kFlagLinearSize = 0x80000;
inline constexpr uint32_t kFlagDepth = 0x800000;

inline constexpr uint32_t kPfAlphaPixels = 0x1;
inline constexpr uint32_t kPfFourCc = 0x4;
inline constexpr uint32_t kPfRgb = 0x40;

inline constexpr uint32_t kCapsComplex = 0x8;
inline constexpr uint32_t kCapsTexture = 0x1000;
inline constexpr uint32_t kCapsMipMap = 0x400000;
inline constexpr uint32_t kCaps2CubeMap = 0x200;
inline constexpr uint32_t kCaps2AllFaces = 0xFC00;  // +X, -X, +Y, -Y, +Z, -Z
inline constexpr uint32_t kCaps2Volume = 0x200000;

inline uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace ddslayout
