/*
 * Converts between 32-bit texels and DXT blocks of 4 by 4 texels, one block at a time, with no
 * state kept between calls. Decoding expands a block's two stored endpoints into a palette and
 * looks each texel's index up in it. Encoding chooses the endpoints first, then builds its palette
 * with the same helpers the decoder uses, so each index is picked against the exact colours that
 * decoding will give back. The image functions walk the blocks row by row and deal with sizes that
 * are not multiples of 4.
 */
#include "render/dxtcodec.h"

#include <QColor>
#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Assembles the bytes lowest first, so the result depends neither on the host's byte order nor on
// alignment. The casts come before the shifts because a promoted byte shifted by 24 could overflow
// a signed int.
uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// ---------------------------------------------------------------- colours

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb Expand565(uint16_t c) {
  const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  // Repeating the top bits in the freed low bits makes the range reach both ends: 31 gives 248 | 7
  // = 255, and 0 stays 0.
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// The 4-entry palette of a colour block; alpha is 0 only for the transparent
// entry of DXT1's 3-colour mode (first endpoint not above the second).
void BlockPalette(uint16_t c0, uint16_t c1, bool allowThreeColour, std::array<QRgb, 4>& palette) {
  const Rgb a = Expand565(c0), b = Expand565(c1);
  palette[0] = qRgba(a.r, a.g, a.b, 255);
  palette[1] = qRgba(b.r, b.g, b.b, 255);
  // The raw 16-bit values are compared, not the expanded colours: their order in the block is what
  // selects the mode.
  if (c0 > c1 || !allowThreeColour) {
    palette[2] =
        qRgba((2 * a.r + b.r + 1) / 3, (2 * a.g + b.g + 1) / 3, (2 * a.b + b.b + 1) / 3, 255);
    palette[3] =
        qRgba((a.r + 2 * b.r + 1) / 3, (a.g + 2 * b.g + 1) / 3, (a.b + 2 * b.b + 1) / 3, 255);
  } else {
    palette[2] = qRgba((a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 255);
    palette[3] = qRgba(0, 0, 0, 0);
  }
}

// The 8 alpha levels of a DXT5 alpha block.
void AlphaPalette(int a0, int a1, std::array<int, 8>& levels) {
  levels[0] = a0;
  levels[1] = a1;
  if (a0 > a1) {
    // Six steps between the ends, rounded: for 255 and 0, level 2 is (6 * 255 + 3) / 7 = 219 and
    // level 7 is 36.
    for (int i = 1; i < 7; ++i) levels[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    // Only four steps here, which leaves room for exact 0 and 255 whatever the endpoints are.
    for (int i = 1; i < 5; ++i) levels[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    levels[6] = 0;
    levels[7] = 255;
  }
}

// Squared distance over red, green and blue; alpha plays no part.
int ColourDistance(QRgb a, QRgb b) {
  const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
  return dr * dr + dg * dg + db * db;
}

// The n-bit value whose expansion to 8 bits lies nearest to v.
int Quantise(int v, int bits) {
  const int max = (1 << bits) - 1;
  // Must agree with Expand565, or the error measured here is not the one decoded. The right shift
  // needs at least 4 bits.
  auto expand = [bits](int q) { return (q << (8 - bits)) | (q >> (2 * bits - 8)); };
  const int guess = (v * max + 127) / 255;
  int best = guess;
  for (int q = std::max(0, guess - 1); q <= std::min(max, guess + 1); ++q) {
    // A tie keeps the guess: 4 in 5 bits guesses 0, and 1 expands to 8, equally far away, so 0
    // stays.
    if (std::abs(expand(q) - v) < std::abs(expand(best) - v)) best = q;
  }
  return best;
}

uint16_t To565(int r, int g, int b) {
  return static_cast<uint16_t>(Quantise(r, 5) << 11 | Quantise(g, 6) << 5 | Quantise(b, 5));
}

// Endpoints of the colour line through the texels: the corners of their
// bounding box along the diagonal that follows the channels' correlation
// with the channel of widest spread.
void ColourEndpoints(const QRgb texels[16], const bool use[16], uint16_t& e0, uint16_t& e1) {
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  double mean[3] = {0, 0, 0};
  int count = 0;
  for (int i = 0; i < 16; ++i) {
    if (!use[i]) continue;
    const int c[3] = {qRed(texels[i]), qGreen(texels[i]), qBlue(texels[i])};
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], c[k]);
      hi[k] = std::max(hi[k], c[k]);
      mean[k] += c[k];
    }
    ++count;
  }
  // A block without usable texels would divide by zero below; equal endpoints also suit the
  // 3-colour mode it needs.
  if (count == 0) {
    e0 = e1 = 0;
    return;
  }
  for (double& m : mean) m /= count;
  // The sums stay undivided, since only their signs and relative sizes are used.
  double cov[3][3] = {};
  for (int i = 0; i < 16; ++i) {
    if (!use[i]) continue;
    const double c[3] = {qRed(texels[i]) - mean[0], qGreen(texels[i]) - mean[1],
                         qBlue(texels[i]) - mean[2]};
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) cov[j][k] += c[j] * c[k];
  }
  int ref = 0;
  for (int k = 1; k < 3; ++k)
    if (cov[k][k] > cov[ref][ref]) ref = k;
  int a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = lo[k];
    b[k] = hi[k];
    // If red spreads widest and blue falls as red rises, blue's ends are swapped: red 0 to 200
    // with blue 0 to 100 gives the line from (0, 100) to (200, 0).
    if (k != ref && cov[ref][k] < 0) std::swap(a[k], b[k]);
  }
  e0 = To565(b[0], b[1], b[2]);
  e1 = To565(a[0], a[1], a[2]);
}

// Writes an 8-byte colour block. With transparent texels (DXT1 only) the
// block uses the 3-colour mode and index 3 for them.
void EncodeColourBlock(const QRgb texels[16], bool dxt1, uint8_t* out) {
  bool use[16];
  bool anyTransparent = false;
  for (int i = 0; i < 16; ++i) {
    // Texels below half alpha are left out of the endpoint search, so their hidden colours cannot
    // stretch the line.
    use[i] = !dxt1 || qAlpha(texels[i]) >= 128;
    anyTransparent |= !use[i];
  }
  uint16_t c0 = 0, c1 = 0;
  ColourEndpoints(texels, use, c0, c1);
  // Endpoint order is the mode switch, so it must be settled before the palette is built and the
  // indices are chosen.
  if (anyTransparent ? c0 > c1 : c0 < c1) std::swap(c0, c1);
  std::array<QRgb, 4> palette;
  BlockPalette(c0, c1, dxt1, palette);
  // Entry 3 is transparent in the 3-colour mode, so opaque texels may not choose it.
  const int choices = anyTransparent ? 3 : 4;
  uint32_t indices = 0;
  for (int i = 0; i < 16; ++i) {
    int best = 3;
    if (use[i]) {
      best = 0;
      for (int p = 1; p < choices; ++p) {
        // Strict comparison matters when c0 equals c1 in an opaque DXT1 block: entry 3 is then
        // transparent black, and a dark texel that ties with it must keep index 0.
        if (ColourDistance(texels[i], palette[p]) < ColourDistance(texels[i], palette[best]))
          best = p;
      }
    }
    indices |= static_cast<uint32_t>(best) << (2 * i);
  }
  out[0] = static_cast<uint8_t>(c0 & 0xFF);
  out[1] = static_cast<uint8_t>(c0 >> 8);
  out[2] = static_cast<uint8_t>(c1 & 0xFF);
  out[3] = static_cast<uint8_t>(c1 >> 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>((indices >> (8 * i)) & 0xFF);
}

// Writes an 8-byte DXT5 alpha block in the 8-level mode (the highest alpha
// first), or a single level when the block's alpha is uniform.
void EncodeAlphaBlock(const QRgb texels[16], uint8_t* out) {
  int lo = 255, hi = 0;
  for (int i = 0; i < 16; ++i) {
    lo = std::min(lo, qAlpha(texels[i]));
    hi = std::max(hi, qAlpha(texels[i]));
  }
  std::array<int, 8> levels;
  AlphaPalette(hi, lo, levels);
  uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) {
    int best = 0;
    // With uniform alpha the search is skipped and every index stays 0, which reads back as that
    // alpha.
    for (int p = 1; p < 8 && hi > lo; ++p) {
      if (std::abs(qAlpha(texels[i]) - levels[p]) < std::abs(qAlpha(texels[i]) - levels[best]))
        best = p;
    }
    // Sixteen 3-bit indices fill 48 bits, hence the 64-bit accumulator and six output bytes.
    bits |= static_cast<uint64_t>(best) << (3 * i);
  }
  out[0] = static_cast<uint8_t>(hi);
  out[1] = static_cast<uint8_t>(lo);
  for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<uint8_t>((bits >> (8 * i)) & 0xFF);
}

// Writes an 8-byte DXT3 alpha block: 4 bits a texel, nearest level.
void EncodeExplicitAlphaBlock(const QRgb texels[16], uint8_t* out) {
  for (int i = 0; i < 8; ++i) out[i] = 0;
  for (int i = 0; i < 16; ++i) {
    // Alpha 128 becomes (1920 + 127) / 255 = 8, which decodes to 8 * 17 = 136. Even texels take
    // the low half of the byte.
    const int a = (qAlpha(texels[i]) * 15 + 127) / 255;
    out[i / 2] = static_cast<uint8_t>(out[i / 2] | a << (4 * (i & 1)));
  }
}

}  // namespace

size_t DxtImageBytes(DxtKind kind, int width, int height) {
  // Partial blocks count whole, so a width of 5 takes 2 blocks; negative sizes count as 0.
  const size_t bx = (static_cast<size_t>(std::max(width, 0)) + 3) / 4;
  const size_t by = (static_cast<size_t>(std::max(height, 0)) + 3) / 4;
  return bx * by * static_cast<size_t>(DxtBlockBytes(kind));
}

void DecodeDxtBlock(const uint8_t* block, DxtKind kind, uint32_t texels[16]) {
  // DXT3 and DXT5 blocks hold 8 bytes of alpha before the colour block.
  const uint8_t* colour = kind == DxtKind::kDxt1 ? block : block + 8;
  std::array<QRgb, 4> palette;
  BlockPalette(Read16(colour), Read16(colour + 2), kind == DxtKind::kDxt1, palette);
  const uint32_t indices = Read32(colour + 4);
  for (int i = 0; i < 16; ++i) texels[i] = palette[(indices >> (2 * i)) & 3];
  if (kind == DxtKind::kDxt3) {
    for (int i = 0; i < 16; ++i) {
      const int a = (block[i / 2] >> (4 * (i & 1))) & 0xF;
      // Multiplying by 17 spreads 0 to 15 over 0 to 255, replacing the opaque alpha from the
      // palette.
      texels[i] = (texels[i] & 0x00FFFFFFu) | static_cast<QRgb>(a * 17) << 24;
    }
  } else if (kind == DxtKind::kDxt5) {
    std::array<int, 8> levels;
    AlphaPalette(block[0], block[1], levels);
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) {
      const int a = levels[(bits >> (3 * i)) & 7];
      texels[i] = (texels[i] & 0x00FFFFFFu) | static_cast<QRgb>(a) << 24;
    }
  }
}

// Writes 8 bytes for DXT1 and 16 for the other kinds, so the caller's block must have that room.
void EncodeDxtBlock(const uint32_t texels[16], DxtKind kind, uint8_t* block) {
  if (kind == DxtKind::kDxt1) {
    EncodeColourBlock(texels, true, block);
    return;
  }
  if (kind == DxtKind::kDxt3)
    EncodeExplicitAlphaBlock(texels, block);
  else
    EncodeAlphaBlock(texels, block);
  EncodeColourBlock(texels, false, block + 8);
}

// The pitch counts texels, not bytes, because it is added to a 32-bit pointer; the blocks are
// packed without row padding.
void DecodeDxtImage(const uint8_t* blocks, DxtKind kind, int width, int height, uint32_t* texels,
                    int pitch) {
  const int blockBytes = DxtBlockBytes(kind);
  const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
  uint32_t block[16];
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx) {
      DecodeDxtBlock(blocks + (static_cast<size_t>(by) * blocksX + bx) * blockBytes, kind, block);
      // Edge blocks are decoded whole, but only texels inside the picture are copied: at width 5
      // the second block supplies column 4 alone.
      for (int y = 0; y < 4 && by * 4 + y < height; ++y) {
        uint32_t* row = texels + static_cast<size_t>(by * 4 + y) * pitch;
        for (int x = 0; x < 4 && bx * 4 + x < width; ++x) row[bx * 4 + x] = block[y * 4 + x];
      }
    }
  }
}

void EncodeDxtImage(const uint32_t* texels, int width, int height, int pitch, DxtKind kind,
                    uint8_t* blocks) {
  const int blockBytes = DxtBlockBytes(kind);
  const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
  uint32_t block[16];
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx) {
      for (int y = 0; y < 4; ++y) {
        // Past the edge the last row and column repeat, so the padding adds no foreign colours to
        // the endpoint search. A zero width or height gives no blocks, so the clamp never reaches
        // -1.
        const int row = std::min(by * 4 + y, height - 1);
        const uint32_t* texelRow = texels + static_cast<size_t>(row) * pitch;
        for (int x = 0; x < 4; ++x) block[y * 4 + x] = texelRow[std::min(bx * 4 + x, width - 1)];
      }
      EncodeDxtBlock(block, kind, blocks + (static_cast<size_t>(by) * blocksX + bx) * blockBytes);
    }
  }
}
