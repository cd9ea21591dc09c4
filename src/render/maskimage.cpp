/*
 * Keeps one coverage byte per pixel of a rectangle and turns the result into a mask texture.
 * DrawPolygon paints through a temporary picture and merges it into the bytes, Smooth blurs them
 * in place, and the two texture methods share MakeTexture, which packs them into texels. A
 * rectangle that is empty or too large leaves the byte array empty, and the painting, searching
 * and packing code tests for that.
 */
#include "render/maskimage.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "render/devicetexture.h"
#include "render/texture.h"
#include "util/pixelblock.h"

// The sides are computed in 64 bits, as right minus left can overflow an int. A side above
// kMaxDeviceTextureSide leaves width and height at 0, though the rectangle itself is still stored.
MaskImage::MaskImage(const ScreenRect& rect) : rect_(rect) {
  const int64_t w = static_cast<int64_t>(rect.right) - rect.left;
  const int64_t h = static_cast<int64_t>(rect.bottom) - rect.top;
  if (w > 0 && h > 0 && w <= kMaxDeviceTextureSide && h <= kMaxDeviceTextureSide) {
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    pixels_.assign(static_cast<size_t>(w * h), 0);
  }
}

void MaskImage::DrawPolygon(const std::vector<Point2>& points, float penWidth, bool subtract) {
  if (points.empty() || pixels_.empty()) return;
  QPolygon polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const Point2& p : points) {
    // One infinite or undefined coordinate drops the whole polygon, before the mask has been
    // changed.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // Truncated toward zero, kept within what the painter can take.
    const auto whole = [](float v) { return static_cast<int>(std::clamp(v, -1.0e7f, 1.0e7f)); };
    polygon << QPoint(whole(p.x), whole(p.y));
  }
  // Premultiplied white on transparent black: the blue byte of a pixel is
  // its coverage.
  QImage picture(width_, height_, QImage::Format_ARGB32_Premultiplied);
  if (picture.isNull()) return;
  // A new QImage holds undefined pixels, so it must be cleared before painting.
  picture.fill(0);
  {
    // The inner block ends the painter before the picture's rows are read.
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::white);
    if (penWidth > 0.0f)
      painter.setPen(QPen(Qt::white, static_cast<qreal>(penWidth)));
    else
      painter.setPen(Qt::NoPen);
    painter.drawPolygon(polygon, Qt::WindingFill);
  }
  // Pixels the painter left untouched keep what the mask held. The two
  // loops are kept apart so that each runs on whole vectors.
  // The sizes are held in locals: the byte stores could alias the members.
  const int width = width_;
  const int height = height_;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
    uint8_t* out = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    if (subtract) {
      for (int x = 0; x < width; ++x) {
        const int v = static_cast<int>(row[x] & 0xFF);
        // Stops at zero: 200 less a coverage of 60 leaves 140, while 50 less 60 leaves 0.
        out[x] = static_cast<uint8_t>(std::max(0, static_cast<int>(out[x]) - v));
      }
    } else {
      for (int x = 0; x < width; ++x)
        out[x] = row[x] != 0 ? static_cast<uint8_t>(row[x] & 0xFF) : out[x];
    }
  }
}

bool MaskImage::ContainsValue(uint8_t value, const ScreenRect& rect) const {
  if (pixels_.empty()) return false;
  // Clips to the overlap, with right and bottom excluded. Without overlap the loops do not run.
  // The rectangle's origin is subtracted at the lookup: with a left edge of 10, x = 12 is column
  // 2.
  const int left = std::max(rect.left, rect_.left), right = std::min(rect.right, rect_.right);
  const int top = std::max(rect.top, rect_.top), bottom = std::min(rect.bottom, rect_.bottom);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (At(x - rect_.left, y - rect_.top) == value) return true;
  return false;
}

void MaskImage::Smooth(int passes, int threshold) {
  BlurMask(pixels_.data(), width_, height_, passes, threshold);
}

// When soft is set, red must hold one byte per pixel in the same row order; otherwise it is not
// read.
std::unique_ptr<Texture> MaskImage::MakeTexture(const std::vector<uint8_t>& red, bool soft) const {
  if (pixels_.empty()) return nullptr;
  auto texture = std::make_unique<Texture>(QStringLiteral("MaskImage"));
  texture->CreateBlank(width_, height_, 1, kFormatA8R8G8B8);
  int pitch = 0;
  uint8_t* bits = texture->LockLevel(0, &pitch, 0);
  if (bits == nullptr) return nullptr;
  // Four bits per channel, widened to eight (x 17): the texel of every
  // byte value, looked up.
  uint32_t alpha[256];
  uint32_t redBits[256];
  for (uint32_t v = 0; v < 256; ++v) {
    // A value of 200 gives 200 >> 4 = 12, and 12 x 17 = 204; 255 stays 255.
    alpha[v] = ((v >> 4) * 17u) << 24;
    redBits[v] = ((v >> 4) * 17u) << 16;
  }
  const int width = width_;
  const int height = height_;
  for (int y = 0; y < height; ++y) {
    // The pitch is in bytes and may exceed the width of a row, so the row is addressed before the
    // cast.
    auto* row = reinterpret_cast<uint32_t*>(bits + static_cast<ptrdiff_t>(y) * pitch);
    const size_t start = static_cast<size_t>(y) * static_cast<size_t>(width);
    const uint8_t* coverage = pixels_.data() + start;
    if (soft) {
      const uint8_t* band = red.data() + start;
      for (int x = 0; x < width; ++x) row[x] = alpha[coverage[x]] | redBits[band[x]] | 0x0000FFFFu;
    } else {
      for (int x = 0; x < width; ++x) row[x] = alpha[coverage[x]] | 0x00FFFFFFu;
    }
  }
  texture->UnlockLevel(0);
  return texture;
}

std::unique_ptr<Texture> MaskImage::ToAlphaTexture() const { return MakeTexture({}, false); }

std::unique_ptr<Texture> MaskImage::ToSoftMaskTexture() const {
  // Works on a copy, so the alpha channel still gets the hard outline. Eroding first pulls the
  // band inward, and the blur then softens its edge.
  std::vector<uint8_t> band = pixels_;
  ErodeMask(band.data(), width_, height_, 8);
  BoxBlurBytes(band.data(), width_, height_, 8);
  return MakeTexture(band, true);
}
