/*
 * Decodes TGA files into an Image and encodes an Image as an uncompressed 32-bit TGA. Reading
 * validates the header and the size before the target is recreated, then decodes rows in file
 * order through ConvertPixel and flips the result to match the declared origin. Writing builds the
 * complete file in memory, taking the colour under key pixels from a bled copy, and hands the
 * bytes to an atomic file write. The pixel readers depend on the depth member, which must be set
 * before they run.
 */
#include "piceditor/image/tgafile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "piceditor/image/image.h"
#include "platform/fileio.h"

namespace dantrel {

namespace {

constexpr uint8_t kTgaTypeTrueColor = 2;
constexpr uint8_t kTgaTypeRleTrueColor = 10;
constexpr uint8_t kTgaRightToLeft = 0x10;
constexpr uint8_t kTgaTopToBottom = 0x20;
// 32-bit pixels less opaque than this read as transparent.
constexpr uint8_t kTgaMinOpaqueAlpha = 50;
// Pixels of a run-length packet at most.
constexpr int kTgaMaxPacket = 128;

// Low byte first on any host: 0x80, 0x02 gives 128 + 512 = 640.
uint16_t TgaWord(const uint8_t* bytes) { return uint16_t(bytes[0] | (bytes[1] << 8)); }

void TgaPutWord(char* bytes, int value) {
  bytes[0] = char(value & 0xFF);
  bytes[1] = char((value >> 8) & 0xFF);
}

void TgaPutPixel(char* bytes, uint32_t pixel) {
  bytes[0] = char(pixel & 0xFF);
  bytes[1] = char((pixel >> 8) & 0xFF);
  bytes[2] = char((pixel >> 16) & 0xFF);
  bytes[3] = char(pixel >> 24);
}

}  // namespace

// Alpha only decides transparency and is then dropped: 49 gives KeyColor, 50 keeps the colour. The
// depth test comes first, so the fourth byte is never touched for 24-bit input.
uint32_t TgaFile::ConvertPixel(const uint8_t* bytes, int bitsPerPixel) {
  uint32_t pixel = uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16);
  if (bitsPerPixel == 32 && bytes[3] < kTgaMinOpaqueAlpha) pixel = KeyColor;
  return IsKeyColor(pixel) ? KeyColor : pixel;
}

bool TgaFile::ReadPixel(uint32_t* pixel) {
  uint8_t bytes[4];
  const int size = bitsPerPixel_ / 8;
  if (size < 3 || size > 4 || Read(bytes, size) != size) return false;
  *pixel = ConvertPixel(bytes, bitsPerPixel_);
  return true;
}

// For a row of 5, header 0x82 repeats one pixel 3 times, then 0x01 announces 2 literal pixels.
bool TgaFile::ReadRlePixels(uint32_t* row, int count) {
  const int size = bitsPerPixel_ / 8;
  if (size < 3 || size > 4) return false;
  uint8_t bytes[kTgaMaxPacket * 4];
  int done = 0;
  while (done < count) {
    uint8_t header = 0;
    if (Read(&header, 1) != 1) return false;
    // The low seven bits hold the length minus one, so a packet has 1 to 128 pixels and a literal
    // one fits the buffer. Checking the length against the rest of the row comes before any pixel
    // is stored.
    const int length = (header & 0x7F) + 1;
    // Packets never continue into the next row.
    if (length > count - done) return false;
    if (header & 0x80) {
      uint32_t pixel = 0;
      if (!ReadPixel(&pixel)) return false;
      std::fill(row + done, row + done + length, pixel);
    } else {
      if (Read(bytes, int64_t(length) * size) != int64_t(length) * size) return false;
      for (int i = 0; i < length; ++i)
        row[done + i] = ConvertPixel(bytes + i * size, bitsPerPixel_);
    }
    done += length;
  }
  return true;
}

bool TgaFile::Read(const QString& path, Image* target) {
  if (!target || !Open(path, "rb")) return false;
  uint8_t header[kHeaderSize];
  if (FileStream::Read(header, kHeaderSize) != kHeaderSize) return false;
  const uint8_t idLength = header[0];
  const uint8_t type = header[2];
  const int width = TgaWord(header + 12);
  const int height = TgaWord(header + 14);
  const int bits = header[16];
  const uint8_t descriptor = header[17];
  // The word at offset 5 is the colour map's length; requiring 0 leaves only the id field between
  // header and pixels.
  if ((type != kTgaTypeTrueColor && type != kTgaTypeRleTrueColor) || width == 0 || height == 0 ||
      (bits != 24 && bits != 32) || TgaWord(header + 5) != 0)
    return false;
  if (idLength != 0 && Seek(Tell() + idLength) != 0) return false;

  // ReadPixel and ReadRlePixels take the depth from the member, so it is set before the row loop.
  // A later failure leaves the announced size in these fields.
  width_ = width;
  height_ = height;
  bitsPerPixel_ = bits;
  // The size is checked before anything is made for it: against the
  // largest picture there may be, and against the file, which must hold at
  // least the bytes of every pixel (uncompressed) or of the fewest packets
  // that can fill every row (run-length, a row's packets ending with it).
  const int size = bits / 8;
  if (!IsPictureSizeAllowed(width, height)) return false;
  // Rounded up: a row of 200 pixels needs at least 2 packets, which at 24 bits is 2 * (1 + 3) = 8
  // bytes. The 64-bit arithmetic keeps the products from overflowing.
  const int64_t packetsPerRow = (int64_t(width) + kTgaMaxPacket - 1) / kTgaMaxPacket;
  const int64_t fewestBytes = type == kTgaTypeTrueColor
                                  ? int64_t(width) * height * size
                                  : packetsPerRow * height * (1 + size);
  // The position is now the first pixel byte. GetSize returns to it after measuring, so the row
  // loop can go on reading from here.
  const int64_t start = Tell();
  const int64_t fileSize = GetSize();
  if (start < 0 || fileSize < 0 || fileSize - start < fewestBytes) return false;
  // From here on the target's former picture is gone, whatever the outcome.
  if (!target->CreateBlank(width, height)) return false;

  std::unique_ptr<uint8_t[]> rowBytes;
  if (type == kTgaTypeTrueColor) {
    rowBytes.reset(new (std::nothrow) uint8_t[size_t(width) * size_t(size)]);
    if (!rowBytes) return false;
  }
  for (int y = 0; y < height; ++y) {
    uint32_t* row = target->Row(y);
    if (type == kTgaTypeRleTrueColor) {
      if (!ReadRlePixels(row, width)) return false;
    } else {
      const int64_t want = int64_t(width) * size;
      if (FileStream::Read(rowBytes.get(), want) != want) return false;
      for (int x = 0; x < width; ++x) row[x] = ConvertPixel(rowBytes.get() + x * size, bits);
    }
  }
  // Rows were stored in file order, so the origin is corrected once at the end. Both flips can
  // apply; a descriptor of 0, as Encode writes, needs only the second.
  if (descriptor & kTgaRightToLeft) target->Flip(true);
  if (!(descriptor & kTgaTopToBottom)) target->Flip(false);
  return true;
}

QByteArray TgaFile::Encode(const Image& source) {
  const int width = source.Width();
  const int height = source.Height();
  if (source.IsNull() || width > kMaxSide || height > kMaxSide) return {};
  std::unique_ptr<Image> bled = source.Clone();
  if (!bled) return {};
  // Each pass works on the result of the one before, so colour can travel one pixel further each
  // time. The clone takes the changes and the source stays untouched.
  for (int pass = 0; pass < kBleedPasses; ++pass) {
    if (!BleedKeyColor(bled->FlushedBits(), width, height, bled->RowStep())) return {};
  }
  QByteArray bytes;
  try {
    // Widened before multiplying, since the largest sides would overflow 32 bits. Running out of
    // memory becomes the same empty result as the other failures.
    bytes.resize(kHeaderSize + qsizetype(width) * height * 4);
  } catch (const std::bad_alloc&) {
    return {};
  }
  char* out = bytes.data();
  std::memset(out, 0, kHeaderSize);
  out[2] = char(kTgaTypeTrueColor);
  TgaPutWord(out + 12, width);
  TgaPutWord(out + 14, height);
  out[16] = 32;
  out[17] = 0;  // bottom row first; no alpha bits are declared
  out += kHeaderSize;
  for (int y = height - 1; y >= 0; --y) {
    const uint32_t* row = source.Row(y);
    const uint32_t* bledRow = bled->Row(y);
    for (int x = 0; x < width; ++x, out += 4) {
      const uint32_t p = row[x];
      const uint32_t b = bledRow[x];
      uint32_t word;
      // The source decides whether a pixel is transparent, the bled copy only supplies colour.
      // Opaque 0x00102030 becomes 0xFF102030; a key pixel bled to 0xFF102030 becomes 0x00102030,
      // whose alpha 0 makes ConvertPixel read it as key again.
      if (!IsKeyColor(p))
        word = p | 0xFF000000u;
      else if (IsKeyColor(b))
        word = 0;
      else
        word = b & 0x00FFFFFFu;
      TgaPutPixel(out, word);
    }
  }
  return bytes;
}

// The cause is set ahead of each step, so that an early return already carries the matching one.
bool TgaFile::Write(const QString& path, const Image& source, platform::FileErrorCause* cause) {
  width_ = source.Width();
  height_ = source.Height();
  bitsPerPixel_ = 32;
  if (cause) *cause = platform::FileErrorCause::kBadPath;
  const QString absolute = MakeAbsolutePath(path);
  if (absolute.isEmpty()) return false;
  if (cause) *cause = platform::FileErrorCause::kWriteFailed;
  const QByteArray bytes = Encode(source);
  if (bytes.isEmpty()) return false;
  return platform::WriteFileAtomically(absolute, bytes, nullptr, cause);
}

bool BleedKeyColor(uint32_t* pixels, int width, int height, int rowStep) {
  if (!pixels || width <= 0 || height <= 0) return true;
  // The row distance comes in bytes and is turned into pixels for indexing; the result buffer is
  // packed at exactly width pixels a row.
  const int step = rowStep / 4;
  std::unique_ptr<uint32_t[]> result(new (std::nothrow) uint32_t[size_t(width) * height]);
  if (!result) return false;
  auto at = [&](int x, int y) -> uint32_t { return pixels[int64_t(y) * step + x]; };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = at(x, y);
      uint32_t out = p;
      if (IsKeyColor(p)) {
        uint32_t red = 0, green = 0, blue = 0, count = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            // At the corner (0, 0) the pixel below is met twice, directly and through the clamped
            // lower left, while the diagonal one counts once. Positions that clamp back to the
            // pixel itself are skipped.
            const int nx = std::clamp(x + dx, 0, width - 1);
            const int ny = std::clamp(y + dy, 0, height - 1);
            if (nx == x && ny == y) continue;
            const uint32_t n = at(nx, ny);
            if (IsKeyColor(n)) continue;
            red += (n >> 16) & 0xFF;
            green += (n >> 8) & 0xFF;
            blue += n & 0xFF;
            ++count;
          }
        }
        if (count > 0) {
          // Averages are cut to whole numbers: 10 and 21 give 15.
          out = 0xFF000000u | ((red / count) << 16) | ((green / count) << 8) | (blue / count);
        }
      }
      result[size_t(y) * width + x] = out;
    }
  }
  for (int y = 0; y < height; ++y) {
    // Written back only after every pixel is computed, so no neighbour is read already bled. Bytes
    // beyond the width in a row are not touched.
    std::memcpy(pixels + int64_t(y) * step, result.get() + size_t(y) * width, size_t(width) * 4);
  }
  return true;
}

}  // namespace dantrel
