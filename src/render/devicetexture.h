#pragma once
// The texel data of a texture as the device draws it: a chain of mip
// levels (or six faces of levels for a cube map) kept in memory in one of
// a few texel formats. A device that draws on a graphics card uploads the
// data when the texture is first bound and again whenever its generation
// has changed since; the id keys the device's copy. Pictures that have to
// be decoded, scaled, converted or written go through surfaceops.h and
// texturefile.h; nothing here talks to a graphics API.
//
// Texel formats keep the numbers used in files and settings. Uncompressed
// texels are 32-bit words 0xAARRGGBB (in memory: blue, green, red, alpha),
// rows top-down; the X8R8G8B8 format ignores the alpha byte and reads it as
// opaque. The block-compressed formats hold 4 x 4 texel blocks of 8 (DXT1)
// or 16 (DXT3, DXT5) bytes, rows of blocks top-down.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

enum TexelFormat : uint32_t {
  kFormatUnknown = 0,
  kFormatA8R8G8B8 = 21,
  kFormatX8R8G8B8 = 22,
  kFormatR5G6B5 = 23,  // display formats only; textures are never made in it
  kFormatA4R4G4B4 = 26,
  kFormatA8B8G8R8 = 32,
  kFormatX8B8G8R8 = 33,
  kFormatD24S8 = 75,
  kFormatDxt1 = 0x31545844,  // "DXT1"
  kFormatDxt2 = 0x32545844,
  kFormatDxt3 = 0x33545844,
  kFormatDxt4 = 0x34545844,
  kFormatDxt5 = 0x35545844,
};

// True for the formats a DeviceTexture holds: A8R8G8B8, X8R8G8B8, DXT1,
// DXT3 and DXT5.
bool IsTextureFormatSupported(uint32_t format);
bool IsBlockCompressed(uint32_t format);
// True for the formats whose texels carry alpha (A8R8G8B8, A4R4G4B4,
// A8B8G8R8, DXT2 to DXT5).
bool FormatHasAlpha(uint32_t format);
// The number of levels of a full chain down to 1 x 1 for the size.
int FullMipChainLength(int width, int height);

// Largest side of a device texture.
inline constexpr int kMaxDeviceTextureSide = 16384;

class DeviceTexture {
 public:
  // A texture of the size, format and level count (0 = the full chain down
  // to 1 x 1), every texel 0, or null for a size outside 1 ..
  // kMaxDeviceTextureSide, an unsupported format or a level count above the
  // full chain. `faces` is 6 for a cube map (square size only), else 1.
  static std::shared_ptr<DeviceTexture> Create(int width, int height, int levels, uint32_t format,
                                               uint32_t pool, uint32_t usage = 0, int faces = 1);
  // A one-level A8R8G8B8 (alpha) or X8R8G8B8 texture holding the picture,
  // or null for a null picture.
  static std::shared_ptr<DeviceTexture> FromImage(const QImage& picture, bool alpha,
                                                  uint32_t pool);

  DeviceTexture(const DeviceTexture&) = delete;
  DeviceTexture& operator=(const DeviceTexture&) = delete;
  ~DeviceTexture();

  int Width(int level = 0) const;
  int Height(int level = 0) const;
  int LevelCount() const { return levels_; }
  int FaceCount() const { return faces_; }
  bool IsCube() const { return faces_ == 6; }
  uint32_t Format() const { return format_; }
  uint32_t Pool() const { return pool_; }
  uint32_t Usage() const { return usage_; }

  // Bytes from one texel row (one block row for compressed formats) to the
  // next, and the byte size of a whole level.
  int Pitch(int level) const;
  size_t LevelByteSize(int level) const;

  // The bytes of a level; writing through MutableBits gives the texture a
  // new generation.
  const uint8_t* Bits(int level, int face = 0) const;
  uint8_t* MutableBits(int level, int face = 0);

  // Locked access as the callers of a graphics device expect it: the whole
  // level, its pitch, kErrInvalidCall for a level or face out of range. A
  // lock without kLockReadOnlyFlag marks the texture changed when it is
  // unlocked. Locks do not nest per level; a second lock of a locked level
  // fails.
  long LockRect(int level, uint8_t** bits, int* pitch, uint32_t flags, int face = 0);
  long UnlockRect(int level, int face = 0);
  bool IsLevelLocked(int level, int face = 0) const;

  // A copy of an uncompressed level as a picture (Format_ARGB32; X8R8G8B8
  // texels come out opaque); compressed levels are decoded. Null picture
  // for a level out of range.
  QImage LevelImage(int level = 0, int face = 0) const;
  // Stores the picture into the level, converting (and compressing) to the
  // texture's format; false when the size differs from the level's.
  bool SetLevelImage(const QImage& picture, int level = 0, int face = 0);

  // Unique for the life of the process; never 0.
  uint64_t Id() const { return id_; }
  // Changes (to a process-wide unique value) whenever the texels may have
  // changed.
  uint64_t Generation() const { return generation_; }
  void Touch();

 private:
  DeviceTexture(int width, int height, int levels, uint32_t format, uint32_t pool, uint32_t usage,
                int faces);
  size_t Index(int level, int face) const { return static_cast<size_t>(face) * levels_ + level; }

  int width_;
  int height_;
  int levels_;
  int faces_;
  uint32_t format_;
  uint32_t pool_;
  uint32_t usage_;
  uint64_t id_;
  uint64_t generation_;
  std::vector<std::vector<uint8_t>> data_;  // face-major, then level
  std::vector<uint8_t> locked_;             // lock flags + 1 per level, 0 unlocked
};

using DeviceTexturePtr = std::shared_ptr<DeviceTexture>;

// Told before the texels of a texture may change: MutableBits (and so
// SetLevelImage), a lock for writing and Touch. A drawer that reads texels
// later than it was handed them (the software rasterizer draws deferred)
// finishes what it holds of that texture here. One observer for the
// process; returns the one it replaces.
using DeviceTextureObserver = void (*)(const DeviceTexture& texture);
DeviceTextureObserver SetDeviceTextureObserver(DeviceTextureObserver observer);
