/*
 * Keeps the texels of a texture in memory, one byte vector per face and level, and tracks when
 * they may have changed. Create checks size, format, faces and level count before the private
 * constructor allocates zeroed levels, so the size arithmetic can rely on a format the codec
 * knows. Texels go in through SetLevelImage, MutableBits or a LockRect and UnlockRect pair, and
 * come out through LevelImage, Bits or a lock. The writing paths pass through Touch, which tells
 * the process-wide observer and then takes a new generation.
 */
#include "render/devicetexture.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "render/dxtcodec.h"
#include "render/renderstates.h"

namespace {

// Ids and generations draw from this one counter, so an id never equals a generation and no two
// textures share either. Counting up before returning means 0 is not handed out: the first texture
// made gets id 1 and generation 2.
std::atomic<uint64_t> g_nextTextureNumber{0};

uint64_t NextTextureNumber() { return ++g_nextTextureNumber; }

std::atomic<DeviceTextureObserver> g_textureObserver{nullptr};

// The pointer is loaded once into a local, so a concurrent SetDeviceTextureObserver cannot clear
// it between the test and the call.
void NotifyTexelsChanging(const DeviceTexture& texture) {
  if (DeviceTextureObserver observer = g_textureObserver.load(std::memory_order_acquire))
    observer(texture);
}

// Serves as both test and lookup: false means the texels are plain 32-bit words, and *kind is then
// left unset. DXT2 and DXT4 also give false, but Create refuses them, so no texture has them.
bool DxtKindOf(uint32_t format, DxtKind* kind) {
  switch (format) {
    case kFormatDxt1: *kind = DxtKind::kDxt1; return true;
    case kFormatDxt3: *kind = DxtKind::kDxt3; return true;
    case kFormatDxt5: *kind = DxtKind::kDxt5; return true;
    default: return false;
  }
}

}  // namespace

// The swap is one atomic step, so the caller gets exactly the observer it displaced and can put it
// back later. Null turns the notifications off.
DeviceTextureObserver SetDeviceTextureObserver(DeviceTextureObserver observer) {
  return g_textureObserver.exchange(observer, std::memory_order_acq_rel);
}

bool IsTextureFormatSupported(uint32_t format) {
  return format == kFormatA8R8G8B8 || format == kFormatX8R8G8B8 || format == kFormatDxt1 ||
         format == kFormatDxt3 || format == kFormatDxt5;
}

// Wider than IsTextureFormatSupported: DXT2 and DXT4 count here although no texture can be made in
// them.
bool IsBlockCompressed(uint32_t format) {
  return format == kFormatDxt1 || format == kFormatDxt2 || format == kFormatDxt3 ||
         format == kFormatDxt4 || format == kFormatDxt5;
}

bool FormatHasAlpha(uint32_t format) {
  return format == kFormatA8R8G8B8 || format == kFormatA4R4G4B4 || format == kFormatA8B8G8R8 ||
         format == kFormatDxt2 || format == kFormatDxt3 || format == kFormatDxt4 ||
         format == kFormatDxt5;
}

// Halves the longer side, rounding down, until it reaches 1: 256 x 64 gives 9 levels, and 5 x 3
// gives 3 (sides 5, 2, 1).
int FullMipChainLength(int width, int height) {
  int side = std::max(width, height);
  int levels = 1;
  while (side > 1) {
    side >>= 1;
    ++levels;
  }
  return levels;
}

std::shared_ptr<DeviceTexture> DeviceTexture::Create(int width, int height, int levels,
                                                     uint32_t format, uint32_t pool,
                                                     uint32_t usage, int faces) {
  if (width < 1 || height < 1 || width > kMaxDeviceTextureSide ||
      height > kMaxDeviceTextureSide || !IsTextureFormatSupported(format))
    return nullptr;
  if (faces != 1 && !(faces == 6 && width == height)) return nullptr;
  const int full = FullMipChainLength(width, height);
  if (levels < 0 || levels > full) return nullptr;
  // Expanded after the range check, so the constructor sees 1 to full levels. With sides up to
  // 16384 that is at most 15, which keeps the shifts in Width and Height small.
  if (levels == 0) levels = full;
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<DeviceTexture>(
      new DeviceTexture(width, height, levels, format, pool, usage, faces));
}

std::shared_ptr<DeviceTexture> DeviceTexture::FromImage(const QImage& picture, bool alpha,
                                                        uint32_t pool) {
  if (picture.isNull()) return nullptr;
  auto texture = Create(picture.width(), picture.height(), 1,
                        alpha ? kFormatA8R8G8B8 : kFormatX8R8G8B8, pool);
  if (texture && !texture->SetLevelImage(picture)) return nullptr;
  return texture;
}

DeviceTexture::DeviceTexture(int width, int height, int levels, uint32_t format, uint32_t pool,
                             uint32_t usage, int faces)
    : width_(width),
      height_(height),
      levels_(levels),
      faces_(faces),
      format_(format),
      pool_(pool),
      usage_(usage),
      id_(NextTextureNumber()),
      generation_(NextTextureNumber()) {
  // Index, LevelByteSize and Pitch read levels_, format_ and the size, so these members must be
  // set before the buffers are laid out.
  data_.resize(static_cast<size_t>(faces) * levels);
  locked_.assign(data_.size(), 0);
  for (int face = 0; face < faces; ++face)
    for (int level = 0; level < levels; ++level)
      data_[Index(level, face)].assign(LevelByteSize(level), 0);
}

DeviceTexture::~DeviceTexture() = default;

int DeviceTexture::Width(int level) const {
  if (level < 0 || level >= levels_) return 0;
  // A side stays at 1 while the longer one goes on halving: 8 x 2 has the levels 8 x 2, 4 x 1, 2 x
  // 1 and 1 x 1.
  return std::max(1, width_ >> level);
}

int DeviceTexture::Height(int level) const {
  if (level < 0 || level >= levels_) return 0;
  return std::max(1, height_ >> level);
}

int DeviceTexture::Pitch(int level) const {
  const int width = Width(level);
  if (width == 0) return 0;
  DxtKind kind;
  // A partly covered block takes its full bytes: a DXT1 level 5 texels wide has 2 blocks, so 16
  // bytes.
  if (DxtKindOf(format_, &kind)) return (width + 3) / 4 * DxtBlockBytes(kind);
  return width * 4;
}

size_t DeviceTexture::LevelByteSize(int level) const {
  const int height = Height(level);
  // Block rows round up as well: a 5 x 5 DXT1 level has 2 rows of 16 bytes, 32 in all. A level out
  // of range has height and pitch 0 and so size 0.
  const int rows = IsBlockCompressed(format_) ? (height + 3) / 4 : height;
  return static_cast<size_t>(Pitch(level)) * static_cast<size_t>(rows);
}

const uint8_t* DeviceTexture::Bits(int level, int face) const {
  if (level < 0 || level >= levels_ || face < 0 || face >= faces_) return nullptr;
  return data_[Index(level, face)].data();
}

uint8_t* DeviceTexture::MutableBits(int level, int face) {
  if (level < 0 || level >= levels_ || face < 0 || face >= faces_) return nullptr;
  // The generation changes before the caller writes. A pointer that is kept and written to again
  // later needs its own call to Touch.
  Touch();
  return data_[Index(level, face)].data();
}

long DeviceTexture::LockRect(int level, uint8_t** bits, int* pitch, uint32_t flags, int face) {
  if (level < 0 || level >= levels_ || face < 0 || face >= faces_ || bits == nullptr)
    return kErrInvalidCall;
  uint8_t& lock = locked_[Index(level, face)];
  if (lock != 0) return kErrInvalidCall;
  // The observer is told while the old texels are still intact. The generation waits for
  // UnlockRect, when the new ones are in place.
  if ((flags & kLockReadOnlyFlag) == 0) NotifyTexelsChanging(*this);
  // Only the read-only flag matters at unlock; keep it in the stored byte.
  lock = static_cast<uint8_t>(1 + ((flags & kLockReadOnlyFlag) ? 1 : 0));
  *bits = data_[Index(level, face)].data();
  if (pitch) *pitch = Pitch(level);
  return kDeviceOk;
}

long DeviceTexture::UnlockRect(int level, int face) {
  if (level < 0 || level >= levels_ || face < 0 || face >= faces_) return kErrInvalidCall;
  uint8_t& lock = locked_[Index(level, face)];
  if (lock == 0) return kErrInvalidCall;
  // LockRect stores 2 for a read-only lock and 1 for a writing one, so plain reading leaves the
  // generation alone.
  const bool readOnly = lock == 2;
  lock = 0;
  if (!readOnly) Touch();
  return kDeviceOk;
}

bool DeviceTexture::IsLevelLocked(int level, int face) const {
  if (level < 0 || level >= levels_ || face < 0 || face >= faces_) return false;
  return locked_[Index(level, face)] != 0;
}

QImage DeviceTexture::LevelImage(int level, int face) const {
  const uint8_t* bits = Bits(level, face);
  if (bits == nullptr) return QImage();
  const int width = Width(level), height = Height(level);
  QImage picture(width, height, QImage::Format_ARGB32);
  if (picture.isNull()) return picture;
  auto* texels = reinterpret_cast<uint32_t*>(picture.bits());
  // The picture's row step comes from QImage, while the rows of the level are packed at width * 4
  // bytes.
  const int pitch = static_cast<int>(picture.bytesPerLine() / 4);
  DxtKind kind;
  if (DxtKindOf(format_, &kind)) {
    DecodeDxtImage(bits, kind, width, height, texels, pitch);
    return picture;
  }
  // OR-ing the mask turns 0x00123456 into 0xFF123456; the zero mask leaves A8R8G8B8 texels as they
  // are.
  const uint32_t opaque = format_ == kFormatX8R8G8B8 ? 0xFF000000u : 0u;
  for (int y = 0; y < height; ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(y) * width * 4);
    uint32_t* dst = texels + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) dst[x] = src[x] | opaque;
  }
  return picture;
}

bool DeviceTexture::SetLevelImage(const QImage& picture, int level, int face) {
  if (level < 0 || level >= levels_ || face < 0 || face >= faces_) return false;
  const int width = Width(level), height = Height(level);
  if (picture.width() != width || picture.height() != height) return false;
  const QImage source = picture.format() == QImage::Format_ARGB32
                            ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32);
  if (source.isNull()) return false;
  const auto* texels = reinterpret_cast<const uint32_t*>(source.constBits());
  const int pitch = static_cast<int>(source.bytesPerLine() / 4);
  // Fetched only after the checks have passed, because MutableBits notifies the observer and
  // changes the generation. A refused picture leaves the texture untouched.
  uint8_t* bits = MutableBits(level, face);
  DxtKind kind;
  if (DxtKindOf(format_, &kind)) {
    EncodeDxtImage(texels, width, height, pitch, kind, bits);
    return true;
  }
  // X8R8G8B8 keeps its unused byte opaque, the way the texture reads it.
  const uint32_t opaque = format_ == kFormatX8R8G8B8 ? 0xFF000000u : 0u;
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = texels + static_cast<size_t>(y) * pitch;
    auto* dst = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y) * width * 4);
    for (int x = 0; x < width; ++x) dst[x] = src[x] | opaque;
  }
  return true;
}

// The observer runs first so that it can still finish work under the old generation.
void DeviceTexture::Touch() {
  NotifyTexelsChanging(*this);
  generation_ = NextTextureNumber();
}
