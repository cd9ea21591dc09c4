#pragma once
// An 8-bit coverage image over an integer rectangle: outlines are painted
// into it with anti-aliasing, added or cut out, and the result becomes a
// mask texture. The water surface makes its outline mask with it, the
// terrain its region masks.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/point.h"

class Texture;

class MaskImage {
 public:
  // Stores the rectangle and makes width x height zero bytes (none for a
  // rectangle without area).
  explicit MaskImage(const ScreenRect& rect);

  // Paints the closed polygon (non-zero winding, anti-aliased edges) and,
  // with a pen width above 0, its outline in that width. The points are
  // truncated to whole pixels and taken as pixel coordinates of the image
  // (the rectangle's origin is not subtracted). Each painted coverage value
  // replaces the pixel, or with subtract is taken from it (at least 0).
  // Nothing is painted for an empty point list or an empty image.
  void DrawPolygon(const std::vector<Point2>& points, float penWidth, bool subtract);

  // True when some pixel of the part of `rect` (in the image's coordinates)
  // that lies inside the image has the value; false for no overlap.
  bool ContainsValue(uint8_t value, const ScreenRect& rect) const;

  // Passes of the 1 2 1 / 2 4 2 / 1 2 1 blur over the interior pixels whose
  // value is at least the threshold.
  void Smooth(int passes, int threshold);

  // The mask textures keep four bits per channel (value / 16), each widened
  // to eight (x 17) in an A8R8G8B8 texture of the image's size, as the
  // device makes no 16-bit textures.
  //
  // White, alpha = value / 16. Null for an empty image.
  std::unique_ptr<Texture> ToAlphaTexture() const;
  // Alpha = value / 16 (the hard outline), red = a
  // copy of the image eroded 8 times and blurred with radius 8, / 16 (a band
  // fading in from outlines inside the image), green and blue 15. Null for
  // an empty image.
  std::unique_ptr<Texture> ToSoftMaskTexture() const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  const ScreenRect& Rect() const { return rect_; }
  uint8_t* Pixels() { return pixels_.data(); }
  const uint8_t* Pixels() const { return pixels_.data(); }
  uint8_t At(int x, int y) const {
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  }

 private:
  std::unique_ptr<Texture> MakeTexture(const std::vector<uint8_t>& red, bool soft) const;

  ScreenRect rect_;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};
