#pragma once
// Image: the in-memory 32-bit picture that dialogs and property panels draw
// into and blit from without the graphics device (previews, swatches, the
// terrain's edge masks). Pixels are 0x00RRGGBB words, rows top-down; the
// picture is a QImage of format RGB32, drawn through a QPainter.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <memory>

class QPainter;

class Image {
 public:
  Image() = default;
  virtual ~Image();

  // (Re)creates the picture at that size, every pixel 0.
  void CreateBlank(int width, int height);
  // (Re)creates the picture at the bitmap's size holding a copy of it; the
  // bitmap stays with the caller.
  void CopyFromBitmap(const QImage& bitmap);
  // A new picture of the same size holding a copy; the caller owns it.
  std::unique_ptr<Image> Clone() const;

  // The first (top) pixel row; rows follow at Pitch() bytes. Pending
  // drawing is complete when this returns. Null without a picture.
  uint32_t* FlushedBits();
  // Every pixel of every row becomes the colour, given as a GDI colour
  // (0x00BBGGRR) and stored as 0x00RRGGBB.
  void Fill(uint32_t gdiColour);

  // Copies the source rectangle (default the whole picture) unscaled to the
  // point. Nothing without a painter.
  void DrawAt(QPainter* painter, const QPoint& at, const QRect* source = nullptr) const;
  // Copies the source rectangle (default the whole picture) into the
  // destination rectangle, scaled by dropping or repeating pixels (no
  // smoothing; the painter keeps that setting afterwards). Nothing without
  // a painter.
  void DrawStretched(QPainter* painter, const QRect& destination,
                     const QRect* source = nullptr) const;

  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  // Bytes from one row to the next (rows are top-down: always positive).
  int Pitch() const { return static_cast<int>(image_.bytesPerLine()); }
  bool IsNull() const { return image_.isNull(); }
  const QImage& Picture() const { return image_; }

 private:
  QImage image_;
};
