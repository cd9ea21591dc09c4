#pragma once
// The four-float colour and its conversions.

#include <cstdint>

struct Point3;

// A colour with channels in 0..1.
struct Color4 {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr Color4() = default;
  constexpr Color4(float pr, float pg, float pb, float pa) : r(pr), g(pg), b(pb), a(pa) {}
  constexpr bool operator==(const Color4& q) const = default;

  // In place: each channel above 1 becomes 1, below 0 becomes 0.
  void Clamp();
};

// The colour as a 32-bit A<<24 | R<<16 | G<<8 | B value: each channel times
// 255 truncated towards zero; 255 or more gives 255, and so does a channel
// that truncates to a negative value.
uint32_t ColorToArgb(const Color4& color);
// The colour of a 32-bit A<<24 | R<<16 | G<<8 | B value, each channel / 255.
Color4 ArgbToColor(uint32_t argb);

// 0.3*r + 0.59*g + 0.11*b of a colour held in a Point3 (r, g, b).
float Luminance(const Point3& rgb);
