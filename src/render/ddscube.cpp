/*
 * Turns DDS cube bytes into a six-face texture and back. ReadDdsCube goes from header checks to
 * the texel format, then to the byte size of one face, and creates the texture once six such faces
 * are known to fit in the input. Faces are then filled level by level, by plain copy for
 * compressed blocks and texels already in the target layout, else through ConvertLevel.
 * WriteDdsCube walks the texture in the same order. A refused input yields null or empty bytes.
 */
#include "render/ddscube.h"

#include <algorithm>
#include <cstring>

#include "render/ddslayout.h"

namespace {

using namespace ddslayout;

constexpr uint32_t kPixelFormatSize = 32;

constexpr int kFaces = 6;

// Writes the lowest byte first whatever the host's byte order, and p need not be aligned:
// 0x0000FF00 is stored as 00 FF 00 00.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

// Bytes of one level of the format at the side (square faces).
uint64_t LevelBytes(uint32_t format, int side) {
  const uint64_t s = static_cast<uint64_t>(side);
  switch (format) {
    case kFormatDxt1:
      // Sides round up to whole 4x4 blocks: a side of 10 takes 3 by 3 blocks, 72 bytes at 8 each,
      // and a side of 1 still takes a full block.
      return ((s + 3) / 4) * ((s + 3) / 4) * 8;
    case kFormatDxt3:
    case kFormatDxt5:
      return ((s + 3) / 4) * ((s + 3) / 4) * 16;
    default:
      return s * s * 4;
  }
}

int LevelSide(int side, int level) { return side >> level > 0 ? side >> level : 1; }

// One channel described by a bit mask: its shift and largest value.
struct Channel {
  int shift = 0;
  uint32_t max = 0;  // 0: channel absent
};

// A mask of 0xF800 gives shift 11 and max 31, and 31 & 32 is 0, so it is accepted. 0xF0F0 gives
// max 0xF0F, where the test leaves 0xF00, so split masks are refused. A zero mask returns early
// because the shift loop would find no set bit to stop at.
bool MakeChannel(uint32_t mask, Channel& channel) {
  channel = {};
  if (mask == 0) return true;
  while (((mask >> channel.shift) & 1) == 0) ++channel.shift;
  channel.max = mask >> channel.shift;
  return (channel.max & (channel.max + 1)) == 0;  // one run of set bits
}

uint32_t ChannelValue(uint32_t texel, const Channel& channel, uint32_t absent) {
  if (channel.max == 0) return absent;
  const uint64_t v = (texel >> channel.shift) & channel.max;
  // Rescales to 0..255, rounding to nearest: 16 of 31 gives (4080 + 15) / 31 = 132. The product
  // needs 64 bits for wide masks.
  return static_cast<uint32_t>((v * 255 + channel.max / 2) / channel.max);
}

// The 32-bit texel layout of an uncompressed file.
struct TexelLayout {
  Channel red, green, blue, alpha;
  bool hasAlpha = false;
};

// Converts one level of file texels into 0xAARRGGBB words.
void ConvertLevel(const uint8_t* source, uint8_t* target, uint64_t texels,
                  const TexelLayout& layout) {
  for (uint64_t i = 0; i < texels; ++i, source += 4, target += 4) {
    const uint32_t texel = Read32(source);
    const uint32_t argb =
        ChannelValue(texel, layout.alpha, 255) << 24 | ChannelValue(texel, layout.red, 0) << 16 |
        ChannelValue(texel, layout.green, 0) << 8 | ChannelValue(texel, layout.blue, 0);
    Put32(target, argb);
  }
}

}  // namespace

DeviceTexturePtr ReadDdsCube(const QByteArray& bytes, bool allLevels, uint32_t pool) {
  // The header reads below reach no further than byte 115, so this one length test covers them
  // all.
  if (bytes.size() < kDataOffset) return nullptr;
  const auto* file = reinterpret_cast<const uint8_t*>(bytes.constData());
  if (Read32(file) != kMagic || Read32(file + 4) != kHeaderSize ||
      Read32(file + 76) != kPixelFormatSize) {
    return nullptr;
  }
  const uint32_t flags = Read32(file + 8);
  const uint32_t height = Read32(file + 12);
  const uint32_t width = Read32(file + 16);
  const uint32_t mipMapCount = Read32(file + 28);
  const uint32_t caps2 = Read32(file + 112);
  if ((caps2 & kCaps2CubeMap) == 0 || (caps2 & kCaps2AllFaces) != kCaps2AllFaces ||
      (caps2 & kCaps2Volume) != 0) {
    return nullptr;
  }
  if (width == 0 || width != height || width > static_cast<uint32_t>(kMaxDeviceTextureSide)) {
    return nullptr;
  }
  const int side = static_cast<int>(width);
  // The count is capped before the cast: 0xFFFFFFFF would become a negative int and pass the chain
  // length test that follows.
  const int fileLevels = (flags & kFlagMipMapCount) && mipMapCount > 0
                             ? static_cast<int>(std::min<uint32_t>(mipMapCount, 64))
                             : 1;
  if (fileLevels > FullMipChainLength(side, side)) return nullptr;

  // The texel format.
  const uint32_t pfFlags = Read32(file + 80);
  uint32_t format = kFormatUnknown;
  TexelLayout layout;
  bool direct = false;  // texels already in the A8R8G8B8 layout
  if (pfFlags & kPfFourCc) {
    const uint32_t fourCc = Read32(file + 84);
    if (fourCc == kFormatDxt1 || fourCc == kFormatDxt3 || fourCc == kFormatDxt5) {
      format = fourCc;
    } else {
      return nullptr;  // DXT2/DXT4 (premultiplied), DX10 and the rest
    }
  } else if (pfFlags & kPfRgb) {
    if (Read32(file + 88) != 32) return nullptr;
    const uint32_t redMask = Read32(file + 92);
    const uint32_t greenMask = Read32(file + 96);
    const uint32_t blueMask = Read32(file + 100);
    const uint32_t alphaMask = (pfFlags & kPfAlphaPixels) ? Read32(file + 104) : 0;
    if (!MakeChannel(redMask, layout.red) || !MakeChannel(greenMask, layout.green) ||
        !MakeChannel(blueMask, layout.blue) || !MakeChannel(alphaMask, layout.alpha)) {
      return nullptr;
    }
    if ((redMask | greenMask | blueMask) == 0) return nullptr;
    layout.hasAlpha = alphaMask != 0;
    format = layout.hasAlpha ? kFormatA8R8G8B8 : kFormatX8R8G8B8;
    direct = redMask == 0x00FF0000u && greenMask == 0x0000FF00u && blueMask == 0x000000FFu &&
             (alphaMask == 0xFF000000u || alphaMask == 0);
  } else {
    return nullptr;
  }

  // Every face holds the file's levels; all six must be present.
  uint64_t faceBytes = 0;
  // Sums the levels in the file, even when just level 0 is wanted, because this is also the
  // distance from one face to the next: a 32-bit side of 4 with 3 levels gives 64 + 16 + 4 = 84
  // bytes.
  for (int level = 0; level < fileLevels; ++level) {
    faceBytes += LevelBytes(format, LevelSide(side, level));
  }
  const uint64_t available = static_cast<uint64_t>(bytes.size()) - kDataOffset;
  if (faceBytes * kFaces > available) return nullptr;

  const int levels = allLevels ? fileLevels : 1;
  DeviceTexturePtr cube = DeviceTexture::Create(side, side, levels, format, pool, 0, kFaces);
  if (!cube) return nullptr;
  const uint8_t* data = file + kDataOffset;
  for (int face = 0; face < kFaces; ++face) {
    const uint8_t* level0 = data + faceBytes * static_cast<uint64_t>(face);
    uint64_t offset = 0;
    for (int level = 0; level < levels; ++level) {
      const int levelSide = LevelSide(side, level);
      const uint64_t size = LevelBytes(format, levelSide);
      // The copy length comes from the file's side and format, so it must agree with the room the
      // texture has for this level.
      if (size != cube->LevelByteSize(level)) return nullptr;
      uint8_t* target = cube->MutableBits(level, face);
      if (IsBlockCompressed(format) || direct) {
        std::memcpy(target, level0 + offset, static_cast<size_t>(size));
        // Without an alpha mask the unused byte reads as opaque.
        if (format == kFormatX8R8G8B8) {
          // Byte 3 is the top byte of a little-endian texel. ConvertLevel reaches the same result
          // by its alpha default of 255.
          for (uint64_t i = 3; i < size; i += 4) target[i] = 0xFF;
        }
      } else {
        ConvertLevel(level0 + offset, target,
                     static_cast<uint64_t>(levelSide) * static_cast<uint64_t>(levelSide), layout);
      }
      offset += size;
    }
  }
  return cube;
}

QByteArray WriteDdsCube(const DeviceTexture& cube) {
  if (!cube.IsCube()) return {};
  const uint32_t format = cube.Format();
  const int side = cube.Width(0);
  const int levels = cube.LevelCount();
  uint64_t faceBytes = 0;
  for (int level = 0; level < levels; ++level) faceBytes += cube.LevelByteSize(level);
  // Zero filled, so header fields that are not set below read as 0.
  QByteArray bytes(static_cast<qsizetype>(kDataOffset + faceBytes * kFaces), '\0');
  auto* file = reinterpret_cast<uint8_t*>(bytes.data());
  const bool compressed = IsBlockCompressed(format);
  Put32(file, kMagic);
  Put32(file + 4, kHeaderSize);
  Put32(file + 8, kFlagCaps | kFlagHeight | kFlagWidth | kFlagPixelFormat | kFlagMipMapCount |
                      (compressed ? kFlagLinearSize : kFlagPitch));
  Put32(file + 12, static_cast<uint32_t>(side));
  Put32(file + 16, static_cast<uint32_t>(side));
  // Byte 20 holds the size of level 0 for compressed data and the row length otherwise, matching
  // the flag chosen above.
  Put32(file + 20, compressed ? static_cast<uint32_t>(cube.LevelByteSize(0))
                              : static_cast<uint32_t>(cube.Pitch(0)));
  Put32(file + 28, static_cast<uint32_t>(levels));
  Put32(file + 76, kPixelFormatSize);
  if (compressed) {
    Put32(file + 80, kPfFourCc);
    // The format value of a compressed texture is itself the four-character code, as the reader
    // relies on.
    Put32(file + 84, format);
  } else {
    const bool alpha = format == kFormatA8R8G8B8;
    Put32(file + 80, kPfRgb | (alpha ? kPfAlphaPixels : 0));
    Put32(file + 88, 32);
    Put32(file + 92, 0x00FF0000u);
    Put32(file + 96, 0x0000FF00u);
    Put32(file + 100, 0x000000FFu);
    Put32(file + 104, alpha ? 0xFF000000u : 0);
  }
  Put32(file + 108, kCapsTexture | kCapsComplex | (levels > 1 ? kCapsMipMap : 0));
  Put32(file + 112, kCaps2CubeMap | kCaps2AllFaces);
  uint8_t* out = file + kDataOffset;
  for (int face = 0; face < kFaces; ++face) {
    for (int level = 0; level < levels; ++level) {
      const size_t size = cube.LevelByteSize(level);
      std::memcpy(out, cube.Bits(level, face), size);
      out += size;
    }
  }
  return bytes;
}
