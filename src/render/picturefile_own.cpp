// The program's own texture file format: a 256-byte header, an embedded
// colour picture and a run-length coded alpha channel.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>

#include "render/picturefile.h"

namespace {

// Header fields (little-endian uint32 at these offsets).
constexpr int kMagicAt = 0;
constexpr int kVersionAt = 4;
constexpr int kWidthAt = 16;
constexpr int kHeightAt = 20;
// The alpha offset and size below are read only when this field is not zero.
constexpr int kHasAlphaAt = 28;
constexpr int kColourOffsetAt = 32;
constexpr int kColourSizeAt = 36;
constexpr int kAlphaOffsetAt = 144;
constexpr int kAlphaSizeAt = 148;

// Alpha block codes.
constexpr uchar kOpaqueCode = 0xFE;
// These two codes displace the alphas 0xFE and 0xFF as single bytes. An alpha of 0xFF is still one
// byte, written as 0xFE, but an alpha of 0xFE can be stored only as the value byte of a run.
constexpr uchar kRunCode = 0xFF;

// Puts the value together byte by byte, so neither the host's byte order nor alignment matters: 2C
// 01 00 00 gives 300. It checks no bounds, so callers must first make sure that four bytes exist
// at the offset.
uint32_t Le32(const QByteArray& data, int at) {
  const auto* p = reinterpret_cast<const uchar*>(data.constData()) + at;
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Overwrites four bytes in place, lowest first; the array must already reach past them.
void PutLe32(QByteArray& data, int at, uint32_t value) {
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Takes 64-bit sides so that a header value such as 0xFFFFFFFF stays large instead of turning
// negative. Both sides are limited before they are multiplied. 8192 x 8192 is exactly the texel
// limit and passes, while 16384 x 4097 does not.
bool SizeAccepted(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPictureTexels;
}

// The embedded colour picture: any format Qt reads from memory, else TGA
// (which has no signature to be recognised by). Its size is checked before
// its pixels are decoded.
bool ReadColourPicture(const QByteArray& bytes, QImage& picture) {
  picture = QImage();
  QBuffer buffer;
  buffer.setData(bytes);
  if (buffer.open(QIODevice::ReadOnly)) {
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (reader.canRead() && size.isValid() && SizeAccepted(size.width(), size.height()) &&
        reader.read(&picture) && SizeAccepted(picture.width(), picture.height()))
      return true;
    // A failed read may have left something in the picture, so it is emptied before the TGA
    // attempt.
    picture = QImage();
  }
  return ReadTga(bytes, picture);
}

}  // namespace

// The length test has to come first, because Le32 reads without checking.
bool IsOwnTextureFile(const QByteArray& data) {
  return data.size() >= 8 && Le32(data, kMagicAt) == kOwnTextureMagic &&
         Le32(data, kVersionAt) == kOwnTextureVersion;
}

// Walks the block with one texel position that moves along the rows. In a row of 4, the bytes 10
// FF 03 00 80 give one texel 0x10 and three texels 0x80, and the next code starts a new row.
// Texels the block does not reach keep the alpha they had. Only Format_ARGB32 is taken, since the
// texels are changed in place as QRgb; a null picture fails the same test.
bool DecodeOwnTextureAlpha(const QByteArray& block, QImage& picture) {
  if (picture.format() != QImage::Format_ARGB32) return false;
  const auto* bytes = reinterpret_cast<const uchar*>(block.constData());
  const int64_t size = block.size();
  const int width = picture.width();
  const int height = picture.height();
  int x = 0;
  int y = 0;
  // Replaces the top byte only and keeps the colour. It writes at the current x and y, which both
  // paths below wrap as soon as a row is full, so the position is inside the picture at each call.
  auto setAlpha = [&](uchar alpha) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    line[x] = (line[x] & 0x00FFFFFFu) | (QRgb{alpha} << 24);
  };
  int64_t at = 0;
  while (at < size && y < height) {
    const uchar code = bytes[at++];
    if (code != kRunCode) {
      setAlpha(code == kOpaqueCode ? 0xFF : code);
      if (++x == width) {
        x = 0;
        ++y;
      }
      continue;
    }
    // A run whose count or value is cut off by the end of the block: the
    // block's bytes are used up.
    if (size - at < 3) break;
    const int count = bytes[at] | (bytes[at + 1] << 8);
    const uchar value = bytes[at + 2];
    at += 3;
    // Tested against the whole width, not the room left. With a width of 4 and x at 1, a count of
    // 4 is accepted and cut to three texels, while a count of 5 fails. A count of 0 changes
    // nothing.
    if (count > width) return false;
    // The run ends at the end of its row; the rest of its count is dropped.
    const int end = std::min(width, x + count);
    for (; x < end; ++x) setAlpha(value);
    if (x == width) {
      x = 0;
      ++y;
    }
  }
  return true;
}

// Checks sizes and ranges first, then decodes the colour, scales it and lays the alpha over it.
// The result is built in a local picture and moved out at the very end, so each failure leaves the
// caller's picture null.
bool ReadOwnTextureFile(const QByteArray& data, QImage& picture) {
  picture = QImage();
  if (data.size() < kOwnTextureHeaderSize || !IsOwnTextureFile(data)) return false;
  const uint32_t width = Le32(data, kWidthAt);
  const uint32_t height = Le32(data, kHeightAt);
  if (!SizeAccepted(width, height)) return false;
  const bool hasAlpha = Le32(data, kHasAlphaAt) != 0;
  const uint64_t fileSize = static_cast<uint64_t>(data.size());
  // Offsets and sizes are widened to 64 bits so that the sum of two large 32-bit fields cannot
  // wrap round and pass the test against the file size.
  const uint64_t colourOffset = Le32(data, kColourOffsetAt);
  const uint64_t colourSize = Le32(data, kColourSizeAt);
  if (colourSize == 0 || colourOffset + colourSize > fileSize) return false;
  // Without the alpha flag both values count as 0, so whatever those header fields hold cannot
  // make the file fail.
  const uint64_t alphaOffset = hasAlpha ? Le32(data, kAlphaOffsetAt) : 0;
  const uint64_t alphaSize = hasAlpha ? Le32(data, kAlphaSizeAt) : 0;
  if (alphaOffset + alphaSize > fileSize) return false;

  QImage colour;
  if (!ReadColourPicture(data.mid(static_cast<qsizetype>(colourOffset),
                                  static_cast<qsizetype>(colourSize)),
                         colour))
    return false;
  if (colour.width() != static_cast<int>(width) || colour.height() != static_cast<int>(height))
    colour = colour.scaled(static_cast<int>(width), static_cast<int>(height), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
  // Going through Format_RGB32 drops any alpha the embedded picture brought along, which makes the
  // result opaque when the header has no alpha. Both ways end in Format_ARGB32, which
  // DecodeOwnTextureAlpha requires.
  colour = colour.convertToFormat(hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32)
               .convertToFormat(QImage::Format_ARGB32);
  if (colour.isNull()) return false;
  if (hasAlpha &&
      !DecodeOwnTextureAlpha(data.mid(static_cast<qsizetype>(alphaOffset),
                                      static_cast<qsizetype>(alphaSize)),
                             colour))
    return false;
  picture = std::move(colour);
  return true;
}

// Codes each row on its own, so a run never crosses a row end and its count never exceeds the
// width, as the decoder demands. Five opaque texels become FF 05 00 FF; the alphas 80 80 80 FF
// become 80 80 80 FE.
QByteArray EncodeOwnTextureAlpha(const QImage& picture) {
  const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
  QByteArray block;
  const int width = source.width();
  for (int y = 0; y < source.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    int x = 0;
    while (x < width) {
      const uchar alpha = static_cast<uchar>(qAlpha(line[x]));
      int run = 1;
      while (x + run < width && run < 0xFFFF && qAlpha(line[x + run]) == alpha) ++run;
      // Short runs are cheaper as single bytes, except 0xFE which only a run
      // can give.
      if (run >= 4 || alpha == kOpaqueCode) {
        // A run takes four bytes: the code, the count with its low byte first, and the value. The
        // value byte is taken literally, so 0xFF here means opaque and not another run.
        block.append(static_cast<char>(kRunCode));
        block.append(static_cast<char>(run & 0xFF));
        block.append(static_cast<char>(run >> 8));
        block.append(static_cast<char>(alpha));
        x += run;
      } else {
        block.append(static_cast<char>(alpha == 0xFF ? kOpaqueCode : alpha));
        ++x;
      }
    }
  }
  return block;
}

QByteArray WriteOwnTextureFile(const QImage& picture) {
  if (picture.isNull()) return {};
  const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
  QByteArray colour;
  {
    // The buffer writes into the colour array and is gone at the end of this block, before the
    // array's size and bytes are used. The PNG is made from an RGB32 copy, so alpha travels only
    // in the alpha block.
    QBuffer buffer(&colour);
    if (!buffer.open(QIODevice::WriteOnly) ||
        !source.convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG"))
      return {};
  }
  bool anyTranslucent = false;
  for (int y = 0; y < source.height() && !anyTranslucent; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < source.width(); ++x)
      if (qAlpha(line[x]) != 0xFF) {
        anyTranslucent = true;
        break;
      }
  }
  const QByteArray alpha = anyTranslucent ? EncodeOwnTextureAlpha(source) : QByteArray();

  // Starts with zeros, so header fields not set below, including the alpha offset and size of an
  // opaque picture, read as 0.
  QByteArray file(kOwnTextureHeaderSize, '\0');
  PutLe32(file, kMagicAt, kOwnTextureMagic);
  PutLe32(file, kVersionAt, kOwnTextureVersion);
  PutLe32(file, kWidthAt, static_cast<uint32_t>(source.width()));
  PutLe32(file, kHeightAt, static_cast<uint32_t>(source.height()));
  PutLe32(file, kHasAlphaAt, anyTranslucent ? 1 : 0);
  PutLe32(file, kColourOffsetAt, kOwnTextureHeaderSize);
  PutLe32(file, kColourSizeAt, static_cast<uint32_t>(colour.size()));
  if (anyTranslucent) {
    // The alpha block follows the colour picture directly: with 1000 bytes of colour it starts at
    // 256 + 1000 = 1256. The two appends below must keep this order.
    PutLe32(file, kAlphaOffsetAt, static_cast<uint32_t>(kOwnTextureHeaderSize + colour.size()));
    PutLe32(file, kAlphaSizeAt, static_cast<uint32_t>(alpha.size()));
  }
  file.append(colour);
  file.append(alpha);
  return file;
}
