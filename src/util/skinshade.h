#pragma once
// The shade of one skin pixel, shared by every program's skin painter: the
// shade n (0..255, from a shade map's green byte) darkens below 128 and
// lightens above it. n < 128 gives (v * n) >> 7 per channel, otherwise
// ((255 - m) * v >> 8) + 2m capped at 255 with m = n - 128; the fourth
// byte becomes 0.
#include <algorithm>
#include <cstdint>

inline uint32_t ShadeSkinPixel(uint32_t pixel, int shade) {
  const int n = std::clamp(shade, 0, 255);
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int v = static_cast<int>((pixel >> shift) & 0xFF);
    int c;
    if (n < 128) {
      c = (v * n) >> 7;
    } else {
      const int m = n - 128;
      c = std::min(255, (((255 - m) * v) >> 8) + 2 * m);
    }
    result |= static_cast<uint32_t>(c) << shift;
  }
  return result;
}
