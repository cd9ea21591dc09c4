/*
 * Turns picture files held in memory into textures, textures into bitmaps for dialogs, and
 * pictures into files on disk. Loading first asks whether the bytes are in the own format, which
 * has its own loaders; other bytes go through DecodePicture to a 32-bit picture, and MakeTexture
 * or CopyDdsBlocks puts that into a texture, at its own size, scaled to power-of-two sides or
 * padded to them. Dialog pictures pass through a scratch texture and TextureToBitmap. Saving
 * encodes the complete file in memory before WritePictureFile touches the disk. No state is kept
 * here between calls; the size limit comes from the device when there is one.
 */
#include "render/texturefile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "geometry/angles.h"
#include "geometry/box.h"
#include "platform/fileio.h"
#include "render/ddsfile.h"
#include "render/device.h"
#include "render/picturefile.h"
#include "render/pixelops.h"
#include "render/renderstates.h"
#include "render/surfaceops.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

// A picture with a side of at least this length is sharpened by FinishBigPicture, but only when
// loading changes its size.
constexpr int kBigPictureSide = 2048;
constexpr int kBigPictureSharpen = 30;

// Put together byte by byte, so neither the alignment of the data nor the byte order of the
// machine matters. The caller must have checked that four bytes exist at the offset.
uint32_t Le32(const QByteArray& data, int at) {
  const auto* p = reinterpret_cast<const uchar*>(data.constData()) + at;
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Works without a device too, so that files can be decoded into scratch textures before one
// exists.
int MaxTextureSize() {
  const Device* device = GetDevice();
  return device ? device->GetMaxTextureSize() : 2048;
}

// A side rounded up to a power of two from 2, capped at the device maximum.
int PowerOfTwoSide(int side) { return PickTextureSize(side, 2, MaxTextureSize()); }

// The sides come in as 64-bit values and are limited before they are multiplied, so the product
// cannot overflow. Zero and negative sides are refused.
bool PictureSizeAccepted(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPictureTexels;
}

// ---- Decoding pictures other than the own format.

constexpr uint32_t kDdsMagic = 0x20534444;  // "DDS "

// The formats read through Qt's picture readers; anything else with no
// signature of its own is tried as TGA.
bool IsQtPictureFormat(const QByteArray& format) {
  // The list limits which of Qt's readers may be used: a format that an installed plugin adds is
  // not accepted just because canRead succeeds.
  static const char* const kFormats[] = {"bmp", "jpeg", "jpg", "png", "ppm", "pgm", "pbm", "gif"};
  for (const char* f : kFormats)
    if (format == f) return true;
  return false;
}

// Decodes a picture file held in memory into a 32-bit picture; `fileFormat`
// receives the texel format the file's texels are in (a DXT format for
// compressed DDS files, else A8R8G8B8 or X8R8G8B8 by alpha). The declared
// size is checked before any texel is decoded.
bool DecodePicture(const QByteArray& bytes, QImage& picture, uint32_t* fileFormat) {
  picture = QImage();
  if (bytes.size() >= 4 && Le32(bytes, 0) == kDdsMagic) {
    if (!ReadDds(bytes, picture)) return false;
    uint32_t format = kFormatA8R8G8B8;
    // A DDS file starts with the 4-byte magic and a 124-byte header. The pixel format flags are at
    // offset 80: 0x4 means that a FourCC follows at 84, 0x1 that the texels carry alpha. A FourCC
    // other than the three tested leaves the format at A8R8G8B8.
    if (bytes.size() >= 128 && (Le32(bytes, 80) & 0x4)) {
      const uint32_t fourCc = Le32(bytes, 84);
      if (fourCc == kFormatDxt1 || fourCc == kFormatDxt3 || fourCc == kFormatDxt5) format = fourCc;
    } else if (bytes.size() >= 128 && !(Le32(bytes, 80) & 0x1)) {
      format = kFormatX8R8G8B8;
    }
    if (fileFormat) *fileFormat = format;
    return true;
  }
  QBuffer buffer;
  buffer.setData(bytes);
  bool qtFormat = false;
  if (buffer.open(QIODevice::ReadOnly)) {
    QImageReader reader(&buffer);
    qtFormat = reader.canRead() && IsQtPictureFormat(reader.format());
    if (qtFormat) {
      const QSize size = reader.size();
      // Once Qt has recognised the format, a missing or excessive size ends the attempt; the bytes
      // are not tried as TGA afterwards.
      if (!size.isValid() || !PictureSizeAccepted(size.width(), size.height())) return false;
      // A picture that differs in size from the one checked above is refused, since the limits
      // were applied only to the declared size.
      if (!reader.read(&picture) || picture.size() != size) {
        picture = QImage();
        return false;
      }
    }
  }
  // TGA has no signature at its start, so it is the last resort, tried only when Qt's readers did
  // not claim the bytes.
  if (!qtFormat && !ReadTga(bytes, picture)) return false;
  // Has to be asked before the conversion, because ARGB32 has an alpha channel whatever the source
  // had.
  const bool alpha = picture.hasAlphaChannel();
  picture = picture.convertToFormat(QImage::Format_ARGB32);
  if (picture.isNull()) return false;
  if (fileFormat) *fileFormat = alpha ? kFormatA8R8G8B8 : kFormatX8R8G8B8;
  return true;
}

// The texture format for a requested format: the file's own for "unknown",
// the nearest format a device texture holds for the others.
uint32_t ChooseFormat(uint32_t requested, uint32_t fileFormat) {
  // The order matters: a supported format is returned unchanged, and the replacements below serve
  // only unsupported ones. DXT2 and DXT4 share their block layout with DXT3 and DXT5 and differ in
  // premultiplied alpha.
  if (requested == kFormatUnknown) return fileFormat;
  if (IsTextureFormatSupported(requested)) return requested;
  if (requested == kFormatDxt2) return kFormatDxt3;
  if (requested == kFormatDxt4) return kFormatDxt5;
  return FormatHasAlpha(requested) ? kFormatA8R8G8B8 : kFormatX8R8G8B8;
}

// A texture of the size holding the picture scaled with the filter (the
// colour key applied first); mips, when it has them, rebuilt linearly.
DeviceTexturePtr MakeTexture(const QImage& picture, int width, int height, int levels,
                             uint32_t format, uint32_t pool, int filter, uint32_t colourKey) {
  DeviceTexturePtr texture = DeviceTexture::Create(width, height, levels, format, pool);
  if (!texture) return nullptr;
  // A colour key of 0 means no key. A real key needs the copy below even at equal size, as
  // SetLevelImage is given no key to apply.
  if (colourKey == 0 && picture.width() == width && picture.height() == height) {
    // Nothing to scale or key: the texels go in as they are.
    if (!texture->SetLevelImage(picture)) return nullptr;
    RebuildTextureMips(*texture);
    return texture;
  }
  const DeviceTexturePtr source = DeviceTexture::FromImage(picture, true, kPoolScratch);
  if (!source) return nullptr;
  if (LoadSurfaceFromSurface(*texture, 0, nullptr, *source, 0, nullptr, filter, colourKey) !=
      kDeviceOk)
    return nullptr;
  RebuildTextureMips(*texture);
  return texture;
}

// A compressed DDS picture kept in its format at its size: its blocks are
// taken as they are (the reader has checked that they are all there).
DeviceTexturePtr CopyDdsBlocks(const QByteArray& bytes, int width, int height, int levels,
                               uint32_t format, uint32_t pool) {
  DeviceTexturePtr texture = DeviceTexture::Create(width, height, levels, format, pool);
  if (!texture) return nullptr;
  // Level 0 must fit in what follows the 128 header bytes. A DXT1 picture of 256 by 256 has 64 *
  // 64 blocks of 8 bytes, so the file needs at least 32768 + 128 = 32896 bytes.
  const size_t size = texture->LevelByteSize(0);
  if (bytes.size() < 128 || static_cast<size_t>(bytes.size()) - 128 < size) return nullptr;
  std::memcpy(texture->MutableBits(0), bytes.constData() + 128, size);
  // Smaller levels stored in the file are not read; the chain is made from the level 0 just
  // copied.
  RebuildTextureMips(*texture);
  return texture;
}

// Pictures that had to be scaled down from a big size: sharpened once, mips
// made afterwards.
DeviceTexturePtr FinishBigPicture(DeviceTexturePtr texture, bool mipmapped) {
  // Sharpening comes before the chain is made, so that the smaller levels are derived from the
  // sharpened texels.
  SharpenTexture(*texture, kBigPictureSharpen);
  if (!mipmapped) return texture;
  // A level count of 0 asks for the full chain. The texture passed in has one level, so its texels
  // move to a new one; if that fails, the sharpened single-level texture is still returned rather
  // than nothing.
  DeviceTexturePtr chain = DeviceTexture::Create(texture->Width(0), texture->Height(0), 0,
                                                 texture->Format(), texture->Pool());
  if (!chain) return texture;
  if (LoadSurfaceFromSurface(*chain, 0, nullptr, *texture, 0, nullptr, kImageFilterPoint) !=
      kDeviceOk)
    return texture;
  RebuildTextureMips(*chain);
  return chain;
}

// The picture texture of an own-format file at the header's size: one
// level, scratch pool. Null for a damaged file.
DeviceTexturePtr ReadOwnScratch(const QByteArray& bytes, bool* hasAlpha) {
  QImage picture;
  // On failure hasAlpha is left untouched, so the caller has to test the result before using it.
  if (!ReadOwnTextureFile(bytes, picture)) return nullptr;
  *hasAlpha = Le32(bytes, 28) != 0;
  return DeviceTexture::FromImage(picture, *hasAlpha, kPoolScratch);
}

QByteArray Utf8(const QString& text) { return text.toUtf8(); }

// A picture in one of the formats Qt writes, as the bytes of its file.
QByteArray EncodeQtPicture(const QImage& picture, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return {};
  QImageWriter writer(&buffer, format);
  if (qstrcmp(format, "jpeg") == 0) writer.setQuality(90);
  // An empty array stands for failure here and in EncodeBitmap, and SaveImageFile relies on that
  // to keep the old file.
  if (!writer.write(picture)) return {};
  return bytes;
}

// The bytes of a 24-bit BMP file of the picture.
QByteArray EncodeBitmap(const QImage& bitmap, const uint8_t* byteTable) {
  DynMemStream memory;
  if (!WriteBitmapStream(memory, bitmap, byteTable)) return {};
  return QByteArray(reinterpret_cast<const char*>(memory.Data()),
                    static_cast<qsizetype>(memory.GetSize()));
}

// Writes a picture file over the old one through a temporary file beside
// it, so that a failed write (a full disk, say) leaves the old file whole.
// The failure is logged with its cause.
bool WritePictureFile(const QString& path, const QByteArray& bytes,
                      platform::FileErrorCause* cause) {
  platform::FileErrorCause why = platform::FileErrorCause::kNone;
  QString message;
  const bool written = platform::WriteFileAtomically(path, bytes, &message, &why);
  // Replaces whatever cause the caller had set beforehand, on success as well as on failure.
  if (cause) *cause = why;
  if (!written) AppLog("Error writing %s: %s", Utf8(path).constData(), Utf8(message).constData());
  return written;
}

// Dots per inch of a PDF: 0 gives 96, the rest is kept within 9 to 2880.
int PdfDpi(int dpi) { return dpi == 0 ? 96 : std::clamp(dpi, 9, 2880); }

enum class SaveKind { kJpeg, kPng, kTga, kDds, kPpm, kBmp };

// Compares in lower case, so ".JPG" counts as JPEG. An unknown ending means BMP; that includes
// ".pdf", which SaveImageFile therefore tests for separately before it uses the kind.
SaveKind SaveKindOf(const QString& fileName) {
  const QString name = fileName.toLower();
  if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".jpeg")))
    return SaveKind::kJpeg;
  if (name.endsWith(QLatin1String(".png"))) return SaveKind::kPng;
  if (name.endsWith(QLatin1String(".tga"))) return SaveKind::kTga;
  if (name.endsWith(QLatin1String(".dds"))) return SaveKind::kDds;
  if (name.endsWith(QLatin1String(".ppm"))) return SaveKind::kPpm;
  return SaveKind::kBmp;
}


}  // namespace

// ---- Reading.

DeviceTexturePtr CreateTextureFromFileData(const QByteArray& bytes, uint32_t format, int filter,
                                           uint32_t colourKey, float* aspectOut, bool mipmapped,
                                           uint32_t pool, int fit, bool pad,
                                           uint16_t* imageWidthOut, uint16_t* imageHeightOut) {
  // Set before the first return, so a failed load leaves sizes of 0 and an aspect of 1 instead of
  // stale values.
  if (imageWidthOut) *imageWidthOut = 0;
  if (imageHeightOut) *imageHeightOut = 0;
  if (aspectOut) *aspectOut = 1.0f;
  if (bytes.size() < 4) return nullptr;
  if (IsOwnTextureFile(bytes)) {
    // For own files the requested format, the filter and the colour key play no part, and fit
    // counts only as zero or not.
    if (pad)
      return LoadOwnTexturePadded(bytes, aspectOut, imageWidthOut, imageHeightOut, mipmapped, pool);
    return LoadOwnTexture(bytes, aspectOut, mipmapped, pool, fit != 0);
  }

  QImage picture;
  uint32_t fileFormat = kFormatA8R8G8B8;
  if (!DecodePicture(bytes, picture, &fileFormat)) return nullptr;
  const int pw = picture.width(), ph = picture.height();
  // Taken from the picture, not the texture: 300 by 200 gives 1.5 even when fitting stores it as
  // 512 by 256. Callers need this value to show the picture undistorted.
  const float aspect = static_cast<float>(pw) / std::max(1, ph);
  if (aspectOut) *aspectOut = aspect;
  const uint32_t textureFormat = ChooseFormat(format, fileFormat);
  const int maxSide = MaxTextureSize();

  DeviceTexturePtr texture;
  bool big = false;
  // Padding needs fit to be -1 as well. With another fit the picture takes the other branch, and
  // the image sizes stay 0.
  if (pad && fit == -1) {
    int w = std::max(pw, 2), h = std::max(ph, 2);
    // Only the longer side needs the test, as the shorter one follows from the aspect. With a
    // limit of 4096, a picture of 8192 by 2048 has aspect 4 and becomes 4096 by 1024. The minimum
    // of 2 keeps a very thin picture from shrinking to nothing.
    if (w > h && w > maxSide) {
      w = maxSide;
      h = std::max(2, static_cast<int>(maxSide / aspect));
    } else if (w <= h && h > maxSide) {
      h = maxSide;
      w = std::max(2, static_cast<int>(maxSide * aspect));
    }
    big = (pw >= kBigPictureSide || ph >= kBigPictureSide) && (w != pw || h != ph);
    const DeviceTexturePtr scratch = MakeTexture(picture, w, h, 1, textureFormat, kPoolScratch,
                                                 kImageFilterLinear, colourKey);
    if (!scratch) return nullptr;
    // A big picture gets no mips yet: they would be made from unsharpened texels. FinishBigPicture
    // adds them at the end.
    texture = PadTextureToPowerOfTwo(*scratch, pool, mipmapped && !big, imageWidthOut,
                                     imageHeightOut);
  } else {
    int w = pw, h = ph;
    // A fit of 0 keeps the picture's exact size, even if it is no power of two; big then stays
    // false.
    if (fit != 0) {
      w = PowerOfTwoSide(pw);
      h = PowerOfTwoSide(ph);
      big = (pw >= kBigPictureSide || ph >= kBigPictureSide) && (w != pw || h != ph);
    }
    // Blocks can be copied only if nothing about the texels changes: same format, same size, no
    // key. This avoids the loss of decoding and compressing again. Equal size also means that big
    // is false, so the full chain may be asked for at once.
    if (IsBlockCompressed(fileFormat) && textureFormat == fileFormat && w == pw && h == ph &&
        colourKey == 0) {
      texture = CopyDdsBlocks(bytes, w, h, mipmapped ? 0 : 1, textureFormat, pool);
    } else {
      texture = MakeTexture(picture, w, h, mipmapped && !big ? 0 : 1, textureFormat, pool, filter,
                            colourKey);
    }
  }
  if (!texture) return nullptr;
  // Expects a texture of one level, which both branches guarantee by leaving out the mips when big
  // is set.
  if (big) texture = FinishBigPicture(texture, mipmapped);
  return texture;
}

DeviceTexturePtr LoadOwnTexture(const QByteArray& bytes, float* aspectOut, bool mipmapped,
                                uint32_t pool, bool fit) {
  if (aspectOut) *aspectOut = 1.0f;
  if (bytes.size() < kOwnTextureHeaderSize || !IsOwnTextureFile(bytes)) return nullptr;
  QImage picture;  // at the header's size, alpha decoded
  if (!ReadOwnTextureFile(bytes, picture)) return nullptr;
  // The header field at offset 28 decides between the formats; ReadOwnScratch reads the same field
  // for its alpha flag.
  const uint32_t format = Le32(bytes, 28) != 0 ? kFormatA8R8G8B8 : kFormatX8R8G8B8;
  const int width = picture.width(), height = picture.height();
  const int levels = mipmapped ? 0 : 1;

  DeviceTexturePtr texture;
  const int fitWidth = fit ? PowerOfTwoSide(width) : width;
  const int fitHeight = fit ? PowerOfTwoSide(height) : height;
  if (fitWidth != width || fitHeight != height) {
    AppLog("Resizing texture (%dx%d) - (%dx%d)", width, height, fitWidth, fitHeight);
    // Scratch textures are not fitted and get a single level, even when mipmapped is set.
    if (pool == kPoolScratch) {
      // A scratch texture stays at the picture's size.
      texture = DeviceTexture::Create(width, height, 1, format, pool);
    } else {
      texture = DeviceTexture::Create(fitWidth, fitHeight, levels, format, pool);
      // The picture has to be brought to the texture's size, because SetLevelImage below receives
      // it without any scaling.
      picture = ScaleImage(picture, fitWidth, fitHeight, kImageFilterTriangle);
    }
  } else {
    texture = DeviceTexture::Create(width, height, levels, format, pool);
  }
  if (!texture || !texture->SetLevelImage(picture)) return nullptr;
  // Uses the sizes remembered before scaling, so the aspect is that of the picture in the file
  // rather than of the fitted texture.
  if (aspectOut) *aspectOut = static_cast<float>(width) / std::max(1, height);
  if (mipmapped) RebuildTextureMips(*texture);
  return texture;
}

DeviceTexturePtr LoadOwnTexturePadded(const QByteArray& bytes, float* aspectOut,
                                      uint16_t* imageWidthOut, uint16_t* imageHeightOut,
                                      bool mipmapped, uint32_t pool) {
  if (imageWidthOut) *imageWidthOut = 0;
  if (imageHeightOut) *imageHeightOut = 0;
  if (aspectOut) *aspectOut = 1.0f;
  if (bytes.size() < kOwnTextureHeaderSize || !IsOwnTextureFile(bytes)) return nullptr;
  bool hasAlpha = false;
  DeviceTexturePtr picture = ReadOwnScratch(bytes, &hasAlpha);
  if (!picture) return nullptr;
  const float aspect = static_cast<float>(picture->Width(0)) / std::max(1, picture->Height(0));
  if (aspectOut) *aspectOut = aspect;

  const int maxSide = MaxTextureSize();
  int w = std::max(picture->Width(0), 2), h = std::max(picture->Height(0), 2);
  // A square picture over the limit falls to the second branch, which then sets both sides. When
  // width is the longer side and within the limit, the height is within it too.
  if (h < w && w > maxSide) {
    w = maxSide;
    h = std::max(2, static_cast<int>(maxSide / aspect));
  } else if (h > maxSide) {
    h = maxSide;
    w = std::max(2, static_cast<int>(maxSide * aspect));
  }
  if (w != picture->Width(0) || h != picture->Height(0)) {
    DeviceTexturePtr shrunk =
        DeviceTexture::Create(w, h, mipmapped ? 0 : 1, picture->Format(), kPoolScratch);
    // Only level 0 is filled here, which is enough because PadTextureToPowerOfTwo reads only that
    // level.
    if (!shrunk || LoadSurfaceFromSurface(*shrunk, 0, nullptr, *picture, 0, nullptr,
                                          kImageFilterTriangle) != kDeviceOk)
      return nullptr;
    picture = std::move(shrunk);
  }
  uint16_t imageWidth = 0, imageHeight = 0;
  DeviceTexturePtr texture =
      PadTextureToPowerOfTwo(*picture, pool, mipmapped, &imageWidth, &imageHeight);
  if (!texture) return nullptr;
  if (imageWidthOut) *imageWidthOut = imageWidth;
  if (imageHeightOut) *imageHeightOut = imageHeight;
  // Computed again from whole texels, since shrinking rounds. With a limit of 4096, 5000 by 3001
  // becomes 4096 by 2458, and the aspect moves from 1.6661 to 1.6664.
  if (aspectOut) *aspectOut = static_cast<float>(imageWidth) / std::max<int>(1, imageHeight);
  return texture;
}

bool DecodeOwnTextureAlpha(DeviceTexture& texture, const QByteArray& file) {
  // The decoded alpha goes into 32-bit texels, so a texture in any other format is refused rather
  // than converted.
  if (file.size() < kOwnTextureHeaderSize || !IsOwnTextureFile(file) ||
      texture.Format() != kFormatA8R8G8B8)
    return false;
  // Held in 64 bits so that the sum below cannot wrap: in 32 bits, offset 0xFFFFFFF0 and size 0x20
  // would add up to 0x10 and pass the test.
  const uint64_t offset = Le32(file, 144), size = Le32(file, 148);
  if (offset + size > static_cast<uint64_t>(file.size())) return false;
  QImage picture = texture.LevelImage(0);
  // Calls the overload that takes the alpha data and a picture. It works on an image taken from
  // the texture, so the texture is written only after decoding has succeeded.
  if (picture.isNull() ||
      !DecodeOwnTextureAlpha(
          file.mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(size)), picture))
    return false;
  return texture.SetLevelImage(picture, 0);
}

DeviceTexturePtr PadTextureToPowerOfTwo(const DeviceTexture& texture, uint32_t pool,
                                        bool mipmapped, uint16_t* imageWidthOut,
                                        uint16_t* imageHeightOut) {
  const int w = texture.Width(0), h = texture.Height(0);
  // The size reported is that of the picture inside the padding, which MakeBitmap needs to cut it
  // out again.
  if (imageWidthOut) *imageWidthOut = static_cast<uint16_t>(w);
  if (imageHeightOut) *imageHeightOut = static_cast<uint16_t>(h);
  const int paddedWidth = PowerOfTwoSide(w), paddedHeight = PowerOfTwoSide(h);
  DeviceTexturePtr padded =
      DeviceTexture::Create(paddedWidth, paddedHeight, mipmapped ? 0 : 1, texture.Format(), pool);
  if (!padded) return nullptr;  // created zeroed: transparent black
  // A picture larger than the cap is scaled into the whole texture rather
  // than placed outside it.
  ScreenRect rect(paddedWidth / 2 - w / 2, paddedHeight / 2 - h / 2, 0, 0);
  // A picture of 300 by 200 in 512 by 256 lies from 106 to 406 across and from 28 to 228 down. If
  // 5000 texels meet a cap of 4096, left would be 2048 - 2500 = -452; it is raised to 0 and right
  // is lowered to 4096.
  rect.left = std::max(0, rect.left);
  rect.top = std::max(0, rect.top);
  rect.right = std::min(paddedWidth, rect.left + w);
  rect.bottom = std::min(paddedHeight, rect.top + h);
  if (LoadSurfaceFromSurface(*padded, 0, &rect, texture, 0, nullptr, kImageFilterLinear) !=
      kDeviceOk)
    return nullptr;
  // Done after the picture is in place, so the smaller levels blend its edges with the transparent
  // black around it.
  if (mipmapped) RebuildTextureMips(*padded);
  return padded;
}

// ---- Pictures for dialogs.

QImage TextureToBitmap(const DeviceTexture& texture, int width, int height, float aspect, bool fit,
                       int sharpen, bool premultiply) {
  if (width <= 0 || height <= 0 || width > kMaxDeviceTextureSide ||
      height > kMaxDeviceTextureSide)
    return QImage();
  const DeviceTexture* source = &texture;
  DeviceTexturePtr premultiplied;
  if (premultiply) {
    // The multiplication works in a copy, as the texture passed in is const and still belongs to
    // the caller.
    premultiplied = DeviceTexture::Create(texture.Width(0), texture.Height(0), 1, kFormatA8R8G8B8,
                                          kPoolScratch);
    if (!premultiplied || LoadSurfaceFromSurface(*premultiplied, 0, nullptr, texture, 0, nullptr,
                                                 kImageFilterPoint) != kDeviceOk)
      return QImage();
    auto* texels = reinterpret_cast<uint32_t*>(premultiplied->MutableBits(0));
    const size_t count = static_cast<size_t>(premultiplied->Width(0)) * premultiplied->Height(0);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t p = texels[i], a = p >> 24;
      // Equals laying the picture over black. The shift divides by 256, so full alpha turns 255
      // into 254, and alpha 128 turns 200 into 100. The result is marked opaque.
      texels[i] = 0xFF000000u | ((((p >> 16) & 0xFF) * a) >> 8) << 16 |
                  ((((p >> 8) & 0xFF) * a) >> 8) << 8 | (((p & 0xFF) * a) >> 8);
    }
    source = premultiplied.get();
  }

  int pictureWidth = width, pictureHeight = height;
  if (fit) {
    // Finds the largest size with the given aspect inside the frame. For 200 by 100 and aspect
    // 1.5, m is 200 and pw 300; s is the larger of 300 / 200 and 200 / 100, so 2, and the picture
    // becomes 150 by 100. The clamps keep extreme aspects at one texel or more.
    const int m = std::max(width, height);
    const double pw = static_cast<int>(m * aspect);
    const double s = std::max(pw / width, static_cast<double>(m) / height);
    pictureWidth = std::clamp(static_cast<int>(pw / s), 1, width);
    pictureHeight = std::clamp(static_cast<int>(m / s), 1, height);
  }
  DeviceTexturePtr scaled =
      DeviceTexture::Create(pictureWidth, pictureHeight, 1, kFormatA8R8G8B8, kPoolScratch);
  if (!scaled || LoadSurfaceFromSurface(*scaled, 0, nullptr, *source, 0, nullptr,
                                        kImageFilterTriangle) != kDeviceOk)
    return QImage();
  // Sharpened after scaling, so the effect applies to the texels that will be seen.
  if (sharpen > 0) SharpenSurface(*scaled, 0, sharpen);
  QImage picture = CreateDib24(*scaled, 0, pictureWidth, pictureHeight, true);
  if (picture.isNull() || (pictureWidth == width && pictureHeight == height)) return picture;

  QImage framed(width, height, QImage::Format_RGB888);
  if (framed.isNull()) return QImage();
  framed.fill(Qt::black);
  // Centres the picture: 150 in a frame of 200 starts at 25. Rows are copied one at a time because
  // QImage aligns scan lines to 4 bytes, so 150 texels of 3 bytes take 452 bytes, not 450.
  const int left = width / 2 - pictureWidth / 2, top = height / 2 - pictureHeight / 2;
  for (int y = 0; y < pictureHeight; ++y)
    std::memcpy(framed.scanLine(top + y) + 3 * left, picture.constScanLine(y),
                static_cast<size_t>(pictureWidth) * 3);
  return framed;
}

QImage LoadImageBitmap(const QString& fileName, int width, int height, bool greyscale, bool fit) {
  SuperFileMgr* files = GetSuperFileMgr();
  if (files == nullptr) return QImage();
  std::unique_ptr<MemStream> stream = files->Open(fileName, kTextBinary);
  if (!stream || stream->GetSize() < 4) return QImage();
  const QByteArray bytes(reinterpret_cast<const char*>(stream->Data()),
                         static_cast<qsizetype>(stream->GetSize()));
  // The QByteArray holds its own copy of the data, so the stream can be released before the
  // decoding needs memory for the picture.
  stream.reset();
  return DecodeImageBitmap(bytes, width, height, greyscale, fit);
}

QImage DecodeImageBitmap(const QByteArray& bytes, int width, int height, bool greyscale,
                         bool fit) {
  if (bytes.size() < 4) return QImage();
  DeviceTexturePtr texture;
  if (IsOwnTextureFile(bytes)) {
    texture = LoadOwnTexture(bytes, nullptr, false, kPoolScratch, false);
  } else {
    QImage picture;
    // The X8R8G8B8 format drops the picture's alpha, in keeping with the final call, which does
    // not premultiply.
    if (DecodePicture(bytes, picture, nullptr))
      texture = MakeTexture(picture, picture.width(), picture.height(), 1, kFormatX8R8G8B8,
                            kPoolScratch, kImageFilterTriangle, 0);
  }
  if (!texture) return QImage();
  // Only both sides at 0 ask for the picture's own size. A single 0 reaches TextureToBitmap, which
  // answers with a null image.
  if (width == 0 && height == 0) {
    width = texture->Width(0);
    height = texture->Height(0);
  }
  // Changes the texels in place, which is possible because the texture was made in this call and
  // nobody else holds it.
  if (greyscale) GreyscaleSurface(*texture, 0);
  const float aspect = static_cast<float>(texture->Width(0)) / std::max(1, texture->Height(0));
  return TextureToBitmap(*texture, width, height, aspect, fit, 0, false);
}

// ---- Writing.

bool SaveImageFile(const QString& fileName, const DeviceTexture& surface, int width, int height,
                   int dpi, platform::FileErrorCause* cause) {
  // The cause is set ahead of the steps that may fail: a bad path until the target name is known,
  // then in use for scaling and encoding failures. WritePictureFile finally stores the real result
  // of the write.
  if (cause) *cause = platform::FileErrorCause::kBadPath;
  if (fileName.isEmpty()) return false;
  const SaveKind kind = SaveKindOf(fileName);
  const QString target = NormalizeDataPath(fileName);
  if (target.isEmpty()) return false;
  if (cause) *cause = platform::FileErrorCause::kInUse;
  const bool pdf = target.toLower().endsWith(QLatin1String(".pdf"));

  // Each side is defaulted on its own, so a caller may give one and leave the other at the
  // surface's size; the aspect is not kept then.
  if (width == 0) width = surface.Width(0);
  if (height == 0) height = surface.Height(0);
  QImage picture;
  if (width == surface.Width(0) && height == surface.Height(0)) {
    picture = surface.LevelImage(0);
  } else {
    // Matters only when scaling: PNG and TGA keep their alpha, while the other kinds are scaled
    // without it.
    const bool alpha = kind == SaveKind::kPng || kind == SaveKind::kTga;
    DeviceTexturePtr scratch = DeviceTexture::Create(
        width, height, 1, alpha ? kFormatA8R8G8B8 : kFormatX8R8G8B8, kPoolScratch);
    if (!scratch || LoadSurfaceFromSurface(*scratch, 0, nullptr, surface, 0, nullptr,
                                           kImageFilterTriangle) != kDeviceOk)
      return false;
    picture = scratch->LevelImage(0);
  }
  if (picture.isNull()) return false;

  // The whole file is made in memory first; the old file is replaced only
  // by a complete new one.
  QByteArray bytes;
  if (pdf) {
    // The picture as a BMP file would hold it: 24 bits, alpha dropped.
    bytes = WritePicturePdf(picture.convertToFormat(QImage::Format_RGB888), PdfDpi(dpi));
  } else {
    switch (kind) {
      case SaveKind::kJpeg:
        // JPEG stores no alpha, so the picture is reduced to plain RGB before it reaches the
        // writer.
        bytes = EncodeQtPicture(picture.convertToFormat(QImage::Format_RGB32), "jpeg");
        break;
      case SaveKind::kPng: bytes = EncodeQtPicture(picture, "png"); break;
      case SaveKind::kTga: bytes = WriteTga(picture, true); break;
      case SaveKind::kDds: bytes = WriteDds(picture, DdsFormat::kUncompressed32); break;
      case SaveKind::kPpm:
        bytes = EncodeQtPicture(picture.convertToFormat(QImage::Format_RGB32), "ppm");
        break;
      case SaveKind::kBmp:
        bytes = EncodeBitmap(picture.convertToFormat(QImage::Format_RGB888), nullptr);
        break;
    }
  }
  // Without this stop an encoder's failure would replace the old file with an empty one. The
  // folder is created only after it, so a failed encoding leaves no new folder behind.
  if (bytes.isEmpty()) {
    AppLog("Error writing %s: the picture could not be encoded", Utf8(target).constData());
    return false;
  }
  CreateFolderPath(target);
  return WritePictureFile(target, bytes, cause);
}

bool ConvertImageToPdf(const QString& pictureFile, const QString& pdfFile, int dpi) {
  const QString source = NormalizeDataPath(pictureFile);
  const QString target = NormalizeDataPath(pdfFile);
  dpi = PdfDpi(dpi);

  QImage picture;
  {
    // The block ends the reader's life, and with it its hold on the source file, before the PDF is
    // written; source and target may name the same file.
    QImageReader reader(source);
    const QSize size = reader.size();
    // The declared size is checked before the texels are decoded. A reader that cannot tell its
    // size is refused, and the picture then stays null for the test below.
    if (!source.isEmpty() && reader.canRead() && size.isValid() &&
        PictureSizeAccepted(size.width(), size.height()))
      reader.read(&picture);
  }
  // An unreadable source and an unusable target share this message; the converted paths in it show
  // which of the two came out empty.
  if (picture.isNull() || target.isEmpty()) {
    AppLog("Error %d calling PDF_AddImage, unicode_src=%s, unicode_dest=%s, ansi_src=%s, "
           "ansi_dest=%s",
           1, Utf8(pictureFile).constData(), Utf8(pdfFile).constData(),
           Utf8(source).constData(), Utf8(target).constData());
    return false;
  }

  // One page the picture's size at the resolution.
  const QByteArray pdf = WritePicturePdf(picture, dpi);
  if (pdf.isEmpty()) {
    AppLog("Error %d calling PDF_MakePDF, unicode_src=%s, unicode_dest=%s, ansi_src=%s, "
           "ansi_dest=%s",
           2, Utf8(pictureFile).constData(), Utf8(pdfFile).constData(), Utf8(source).constData(),
           Utf8(target).constData());
    return false;
  }
  CreateFolderPath(target);
  return WritePictureFile(target, pdf, nullptr);
}

bool SaveBitmapFile(const QString& fileName, const QImage& bitmap, const uint8_t* byteTable) {
  const QString path = NormalizeDataPath(fileName);
  if (path.isEmpty()) {
    AppLog("Error writing %s", Utf8(fileName).constData());
    return false;
  }
  // Null pictures and depths other than 24 bits come back as empty bytes, since WriteBitmapStream
  // refuses them.
  const QByteArray bytes = EncodeBitmap(bitmap, byteTable);
  if (bytes.isEmpty()) {
    AppLog("Error writing %s", Utf8(path).constData());
    return false;
  }
  CreateFolderPath(path);
  return WritePictureFile(path, bytes, nullptr);
}

bool WriteBitmapStream(DataStream& stream, const QImage& bitmap, const uint8_t* byteTable) {
  // Only 24-bit pictures are accepted. Those with another channel order, such as BGR888, are
  // converted next; a 32-bit picture must be converted by the caller, as SaveImageFile does.
  if (bitmap.isNull() || bitmap.depth() != 24) return false;
  const QImage rgb = bitmap.format() == QImage::Format_RGB888
                         ? bitmap
                         : bitmap.convertToFormat(QImage::Format_RGB888);
  if (rgb.format() != QImage::Format_RGB888) return false;
  const int width = rgb.width(), height = rgb.height();
  // Rounds the row up to a multiple of 4: five texels take 15 bytes, and (15 + 3) & ~3 gives 16.
  const uint64_t stride = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
  const uint64_t dataSize = stride * static_cast<uint64_t>(height);
  // The size fields of a BMP are 32 bits wide, so the whole file must fit in them. The narrowing
  // casts further down depend on this test.
  if (dataSize + 54 > 0xFFFFFFFFu) return false;

  // Rows bottom-up, blue-green-red, each padded to 4 bytes.
  std::vector<uint8_t> pixels(static_cast<size_t>(dataSize), 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = rgb.constScanLine(height - 1 - y);
    uint8_t* out = pixels.data() + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      out[3 * x] = in[3 * x + 2];
      out[3 * x + 1] = in[3 * x + 1];
      out[3 * x + 2] = in[3 * x];
    }
  }
  // The table must have 256 entries. It is applied to the whole buffer, so padding bytes become
  // byteTable[0]; the header is built afterwards and is not mapped.
  if (byteTable)
    for (uint8_t& b : pixels) b = byteTable[b];

  uint8_t header[54] = {};
  auto put16 = [&header](int at, uint32_t v) {
    header[at] = static_cast<uint8_t>(v);
    header[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&header](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // The 54 bytes are a 14-byte file header and a 40-byte info header. Fields not set here stay 0,
  // which for the compression field means uncompressed.
  put16(0, 0x4D42);  // "BM"
  put32(2, static_cast<uint32_t>(dataSize + 54));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  // A positive height declares the rows to be stored bottom-up, matching the order in which they
  // were copied above.
  put32(22, static_cast<uint32_t>(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, static_cast<uint32_t>(dataSize));
  // A short write counts as failure. Part of the file may already be in the stream by then, so the
  // caller must discard it, as EncodeBitmap does.
  if (stream.Write(header, sizeof header) != sizeof header) return false;
  return dataSize == 0 ||
         stream.Write(pixels.data(), static_cast<uint32_t>(dataSize)) == dataSize;
}
