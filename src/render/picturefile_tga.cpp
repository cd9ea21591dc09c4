// TGA reading and writing.
#include <QImage>
#include <vector>

#include "render/picturefile.h"

namespace {

constexpr int kTgaHeaderSize = 18;

uint16_t Le16(const uchar* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// One texel from its stored bytes: 8 bits grey, 24 bits BGR, 32 bits BGRA.
QRgb TexelFromBytes(const uchar* p, int bytes) {
  // Grey and 24-bit texels come out opaque, as qRgb sets alpha to 0xFF; only four-byte texels
  // bring their own alpha.
  switch (bytes) {
    case 1: return qRgb(p[0], p[0], p[0]);
    case 3: return qRgb(p[2], p[1], p[0]);
    default: return qRgba(p[2], p[1], p[0], p[3]);
  }
}

}  // namespace

// Checks the header, reads the colour map if the picture needs one, expands the pixel data in
// stored order and only then turns it to top-down, left-to-right rows. The caller's picture is set
// at the end, so a failure at any point leaves it null.
bool ReadTga(const QByteArray& data, QImage& picture) {
  picture = QImage();
  const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
  const int64_t size = data.size();
  if (size < kTgaHeaderSize) return false;

  const int idLength = bytes[0];
  const int mapType = bytes[1];
  const int imageType = bytes[2];
  const int mapFirst = Le16(bytes + 3);
  const int mapLength = Le16(bytes + 5);
  const int mapEntryBits = bytes[7];
  const int width = Le16(bytes + 12);
  const int height = Le16(bytes + 14);
  const int bits = bytes[16];
  const int descriptor = bytes[17];

  // The run-length coded types are the plain ones plus 8: type 10 becomes kind 2, true colour.
  // Types 0 and 12 give kinds 0 and 4 and are refused.
  const bool rle = imageType >= 9;
  const int kind = rle ? imageType - 8 : imageType;  // 1 mapped, 2 true colour, 3 grey
  if (kind < 1 || kind > 3 || (rle && imageType > 11)) return false;
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
    return false;
  const int64_t texels = int64_t{width} * height;
  if (texels > kMaxPictureTexels) return false;

  int texelBytes = 0;
  if (kind == 2 && (bits == 24 || bits == 32)) texelBytes = bits / 8;
  if ((kind == 1 || kind == 3) && bits == 8) texelBytes = 1;
  if (texelBytes == 0) return false;
  if (kind == 1 && (mapType != 1 || mapLength == 0 || (mapEntryBits != 24 && mapEntryBits != 32)))
    return false;

  int64_t at = kTgaHeaderSize + idLength;
  // The colour map: skipped when present on other kinds, read for mapped
  // pictures.
  std::vector<QRgb> map;
  if (mapType == 1) {
    if (mapEntryBits % 8 != 0 && kind == 1) return false;
    // Entry sizes are rounded up to whole bytes, so a map of 256 entries of 15 bits, unused by a
    // true-colour picture, is skipped as 512 bytes.
    const int64_t mapBytes = int64_t{mapLength} * ((mapEntryBits + 7) / 8);
    if (at + mapBytes > size) return false;
    if (kind == 1) {
      const int entryBytes = mapEntryBits / 8;
      map.reserve(static_cast<size_t>(mapLength));
      for (int i = 0; i < mapLength; ++i)
        map.push_back(TexelFromBytes(bytes + at + int64_t{i} * entryBytes, entryBytes));
    }
    at += mapBytes;
  }

  // The least the pixel data can take: every texel stored, or one packet of
  // at most 128 texels per header byte and texel.
  const int64_t leastBytes =
      rle ? (texels + 127) / 128 * (1 + texelBytes) : texels * texelBytes;
  // Stops a short file from causing a large allocation below. A coded 100 x 100 picture of 24 bits
  // needs at least 79 packets of 4 bytes, 316 in all. For uncompressed data this is the exact
  // size, which is why the plain loop below needs no bounds test of its own. It also fails when
  // the ID field runs past the end of the file.
  if (leastBytes > size - at) return false;

  // Texels in stored order, mapped to colours.
  std::vector<QRgb> texelsOut(static_cast<size_t>(texels));
  // The map's first index is subtracted before the lookup. With a first index of 16 and 16
  // entries, byte 20 picks entry 4, while byte 10 gives -6 and fails the whole picture.
  auto colour = [&](const uchar* p, QRgb& out) {
    if (kind != 1) {
      out = TexelFromBytes(p, texelBytes);
      return true;
    }
    const int index = p[0] - mapFirst;
    if (index < 0 || index >= mapLength) return false;
    out = map[static_cast<size_t>(index)];
    return true;
  };

  if (!rle) {
    for (int64_t i = 0; i < texels; ++i, at += texelBytes)
      if (!colour(bytes + at, texelsOut[static_cast<size_t>(i)])) return false;
  } else {
    int64_t done = 0;
    while (done < texels) {
      if (at >= size) return false;
      const int packet = bytes[at++];
      // The low seven bits hold the count less one, and the high bit tells a run from stored
      // texels: 0x83 repeats one texel four times, 0x03 is followed by four separate texels.
      const int64_t count = (packet & 0x7F) + 1;
      // A packet may cross rows but not the end of the picture.
      if (count > texels - done) return false;
      if (packet & 0x80) {
        if (at + texelBytes > size) return false;
        QRgb value = 0;
        if (!colour(bytes + at, value)) return false;
        at += texelBytes;
        for (int64_t i = 0; i < count; ++i) texelsOut[static_cast<size_t>(done++)] = value;
      } else {
        if (at + count * texelBytes > size) return false;
        for (int64_t i = 0; i < count; ++i, at += texelBytes)
          if (!colour(bytes + at, texelsOut[static_cast<size_t>(done++)])) return false;
      }
    }
  }

  QImage out(width, height, QImage::Format_ARGB32);
  if (out.isNull()) return false;
  const bool topDown = (descriptor & 0x20) != 0;
  const bool rightToLeft = (descriptor & 0x10) != 0;
  for (int y = 0; y < height; ++y) {
    // Without the top-down bit the first stored row is the bottom one, so in a picture of height 4
    // output row 0 comes from stored row 3.
    const int stored = topDown ? y : height - 1 - y;
    const QRgb* source = texelsOut.data() + int64_t{stored} * width;
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = source[rightToLeft ? width - 1 - x : x];
  }
  picture = std::move(out);
  return true;
}

QByteArray WriteTga(const QImage& picture, bool alpha) {
  // The header has 16 bits for each side, so a larger picture cannot be described and gives an
  // empty result.
  if (picture.isNull() || picture.width() > 0xFFFF || picture.height() > 0xFFFF) return {};
  const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
  const int width = source.width();
  const int height = source.height();
  const int texelBytes = alpha ? 4 : 3;
  QByteArray out;
  out.reserve(static_cast<qsizetype>(kTgaHeaderSize + int64_t{width} * height * texelBytes));
  uchar header[kTgaHeaderSize] = {};
  header[2] = 2;  // uncompressed true colour
  // Sides are stored low byte first: a width of 300 becomes 2C 01.
  header[12] = static_cast<uchar>(width & 0xFF);
  header[13] = static_cast<uchar>(width >> 8);
  header[14] = static_cast<uchar>(height & 0xFF);
  header[15] = static_cast<uchar>(height >> 8);
  header[16] = static_cast<uchar>(texelBytes * 8);
  // The low bits give the number of alpha bits per texel, 8 or 0.
  header[17] = static_cast<uchar>(0x20 | (alpha ? 8 : 0));  // rows top-down
  out.append(reinterpret_cast<const char*>(header), kTgaHeaderSize);
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const QRgb c = line[x];
      const char texel[4] = {static_cast<char>(qBlue(c)), static_cast<char>(qGreen(c)),
                             static_cast<char>(qRed(c)), static_cast<char>(qAlpha(c))};
      // The texel is laid out as blue, green, red, alpha; appending only three bytes leaves the
      // alpha out of a 24-bit file.
      out.append(texel, texelBytes);
    }
  }
  return out;
}
