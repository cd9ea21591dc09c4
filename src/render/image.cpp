/*
 * Wraps one RGB32 QImage that callers fill, copy and blit; while it is null (not created yet, or
 * creation failed), filling and drawing do nothing.
 */
#include "render/image.h"

#include <QPainter>

#include "util/textutil.h"

Image::~Image() = default;

void Image::CreateBlank(int width, int height) {
  image_ = QImage(width, height, QImage::Format_RGB32);
  if (!image_.isNull()) image_.fill(0u);
}

void Image::CopyFromBitmap(const QImage& bitmap) {
  image_ = bitmap.convertToFormat(QImage::Format_RGB32);
  // convertToFormat may hand back a picture sharing the caller's pixels when the format already
  // matches; detaching gives this one its own.
  image_.detach();
}

std::unique_ptr<Image> Image::Clone() const {
  auto copy = std::make_unique<Image>();
  copy->image_ = image_.copy();
  return copy;
}

uint32_t* Image::FlushedBits() {
  if (image_.isNull()) return nullptr;
  // The non-const bits() detaches first, so writing through the pointer leaves QImage copies taken
  // from Picture() unchanged.
  return reinterpret_cast<uint32_t*>(image_.bits());
}

void Image::Fill(uint32_t gdiColour) {
  uint32_t* top = FlushedBits();
  if (!top) return;
  // Swaps red and blue: 0x00112233 (blue 0x11, red 0x33) becomes 0x00332211.
  const uint32_t pixel =
      ((gdiColour & 0xFFu) << 16) | (gdiColour & 0xFF00u) | ((gdiColour >> 16) & 0xFFu);
  const size_t words = static_cast<size_t>(Pitch()) / 4;
  auto* row = reinterpret_cast<uint8_t*>(top);
  for (int y = 0; y < Height(); ++y, row += Pitch()) {
    FillDwords(reinterpret_cast<uint32_t*>(row), pixel, words);
  }
}

void Image::DrawAt(QPainter* painter, const QPoint& at, const QRect* source) const {
  if (!painter || image_.isNull()) return;
  const QRect from = source ? *source : image_.rect();
  painter->drawImage(at, image_, from);
}

void Image::DrawStretched(QPainter* painter, const QRect& destination, const QRect* source) const {
  if (!painter || image_.isNull()) return;
  const QRect from = source ? *source : image_.rect();
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->drawImage(destination, image_, from);
}
