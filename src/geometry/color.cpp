#include "geometry/color.h"

#include "geometry/point.h"

namespace {

// One channel times 255, truncated towards zero. A value that truncates to
// 255 or more, or to a negative number, gives 255 (the limit test was made
// on the value read as unsigned); so does a value that is not a number.
uint32_t ChannelByte(float channel) {
  float v = channel * 255.0f;
  if (!(v < 255.0f)) return 255;  // also a NaN
  if (v <= -1.0f) return 255;     // truncates to a negative number
  return static_cast<uint32_t>(static_cast<int>(v));
}

}  // namespace

void Color4::Clamp() {
  for (float* channel : {&r, &g, &b, &a}) {
    if (*channel > 1.0f) *channel = 1.0f;
    if (*channel < 0.0f) *channel = 0.0f;
  }
}

uint32_t ColorToArgb(const Color4& color) {
  return ChannelByte(color.a) << 24 | ChannelByte(color.r) << 16 | ChannelByte(color.g) << 8 |
         ChannelByte(color.b);
}

Color4 ArgbToColor(uint32_t argb) {
  return Color4(static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(argb & 0xFF) / 255.0f,
                static_cast<float>((argb >> 24) & 0xFF) / 255.0f);
}

float Luminance(const Point3& rgb) { return 0.3f * rgb.x + 0.59f * rgb.y + 0.11f * rgb.z; }
