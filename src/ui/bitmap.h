#pragma once
// The control library's bitmap: a picture with its size, an optional
// caption and an on-demand 32-bit copy of its pixels. Every skin image,
// icon strip, face strip and off-screen work surface of the controls is a
// Bitmap. Besides drawing through a QPainter (plain, stretched, transparent
// over the magenta key) it copies and alpha-blends rectangles into another
// bitmap in memory.
//
// Also here: the one loader of the skin's resource pictures,
// <program folder>/data/res/<id>.png, that every control uses.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QFont;
class QPainter;

// ---- Resource pictures.

// Pure magenta: the key colour of the skin's pictures.
constexpr QRgb kSkinKeyColour = 0xFFFF00FFu;

// The file of a resource picture: <program folder>data/res/<id>.png.
QString ResourceImagePath(int id);

// The resource picture as an opaque Format_RGB32 image; magenta stays in it
// as the colour key (for DrawWithCaption, DrawBitmapWithKey and the face
// strips). A picture that cannot be read gives a null image.
QImage LoadResourceImage(int id);

// The same picture as Format_ARGB32 with every magenta pixel made fully
// transparent (and every other pixel opaque), ready for QPainter.
QImage LoadResourceImageTransparent(int id);

// A copy of the picture (converted to Format_ARGB32) in which every pixel
// whose red, green and blue equal the key's is fully transparent and every
// other pixel is opaque.
QImage MakeKeyTransparent(const QImage& picture, QRgb key = kSkinKeyColour);

// ---- Bitmap.

class Bitmap {
 public:
  // Caption format bits (the meanings of the classic text-drawing flags).
  static constexpr uint32_t kTextCenter = 0x1;
  static constexpr uint32_t kTextRight = 0x2;
  static constexpr uint32_t kTextVCenter = 0x4;
  static constexpr uint32_t kTextBottom = 0x8;
  static constexpr uint32_t kTextWordBreak = 0x10;
  static constexpr uint32_t kTextSingleLine = 0x20;
  static constexpr uint32_t kTextNoPrefix = 0x800;
  // Single line, no prefix: the format unless one is given.
  static constexpr uint32_t kDefaultTextFormat = 2080;

  // An empty (0 x 0) bitmap.
  Bitmap();
  // The resource picture with that id (LoadResourceImage: opaque, magenta
  // kept as the key), the caption and its format; the single-line bit is
  // always added. Callers pass kTextCenter | kTextVCenter (5) for a caption
  // centred both ways. A picture that cannot be read gives an empty bitmap
  // that still remembers the id.
  Bitmap(int resourceId, const QString& name, uint32_t textFormat);
  // An uninitialised (black) work surface of that size; empty name, format
  // 2080.
  Bitmap(int width, int height);
  // Takes a picture (converted to Format_RGB32, or Format_ARGB32 when it
  // has an alpha channel); empty name, format 2080.
  explicit Bitmap(const QImage& image);
  // Builds the bitmap from a picture or texture file of the data folders
  // (read through the file managers; the path may be stored form or real).
  // With alphaOut, *alphaOut receives a new bitmap holding the picture's
  // alpha as grey (blue = green = red = alpha), or null when the file
  // cannot be read or decoded; the bitmap itself stays empty then.
  Bitmap(const QString& picturePath, std::unique_ptr<Bitmap>* alphaOut);
  ~Bitmap();

  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  QSize Size() const { return QSize(width_, height_); }
  bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }
  int ResourceId() const { return resourceId_; }
  uint32_t TextFormat() const { return textFormat_; }
  const QString& Name() const { return name_; }
  void SetName(const QString& name) { name_ = name; }

  // The picture itself. Painting into it while a pixel copy exists is
  // overwritten by the next PutPixels; write the copy back first.
  const QImage& Image() const { return image_; }
  QImage& Image() { return image_; }

  // ---- Pixel access.

  // The pixel copy: width x height 32-bit values 0xAARRGGBB (bytes blue,
  // green, red, fourth), top row first. Made from the picture on the first
  // call; later calls return the same array. Null for an empty bitmap.
  uint32_t* GetPixels();
  // The same copy for reading (made on demand as well).
  const uint32_t* Pixels() const;
  bool HasPixelCopy() const { return !pixels_.empty(); }
  // Writes the pixel copy back into the picture (nothing without one) and,
  // with freeCopy, drops the copy.
  void PutPixels(bool freeCopy);

  // Copies the source rectangle's pixels into the destination at the
  // point, clipped to both bitmaps; the destination then writes its pixels
  // back and drops its copy.
  void CopyTo(Bitmap& destination, QPoint destinationPoint, QRect source) const;

  // Blends the source rectangle (w x h) into the destination: the area is
  // w x h at the destination point; the picture lands in it shifted by the
  // offset, and what the shift pushes out of the area is dropped. The
  // coverage a of a pixel is the blue channel of the alpha bitmap at the
  // source pixel's place; with m = (opacity * a >> 8) + 1 each of blue,
  // green and red becomes d + ((s - d) * m >> 8); the destination's fourth
  // byte stays. The destination writes its pixels back and drops its copy;
  // this bitmap's and the alpha bitmap's copies stay. Pixels of the area
  // that fall outside the destination, or whose source or coverage lies
  // outside its bitmap, are left alone.
  void AlphaBlendTo(Bitmap& destination, QPoint destinationPoint, QRect source,
                    const Bitmap& alpha, QPoint offset, int opacity) const;

  // ---- Drawing. Each draws the picture, then the caption (when the name is
  // not empty) with the UI font and the text format.

  // The source rectangle (the whole bitmap when none) with its top-left at
  // the point; the caption goes into the destination rectangle.
  void Draw(QPainter& painter, QPoint destination,
            std::optional<QRect> source = std::nullopt) const;
  // Fills the destination rectangle from the source point ((0, 0) when
  // none); caption into the destination rectangle.
  void DrawFrom(QPainter& painter, const QRect& destination,
                std::optional<QPoint> source = std::nullopt) const;
  // Stretches the source rectangle (the whole bitmap when none) into the
  // destination rectangle without smoothing (nearest pixel); caption into the
  // destination rectangle.
  void StretchDraw(QPainter& painter, const QRect& destination,
                   std::optional<QRect> source = std::nullopt) const;
  // The source rectangle (whole bitmap when none) at the point with magenta
  // transparent; the caption into the rectangle of the whole bitmap's size
  // at the point.
  void DrawWithCaption(QPainter& painter, QPoint destination,
                       std::optional<QRect> source = std::nullopt) const;

  // The font captions are written with (the UI font).
  static QFont CaptionFont();

 private:
  void SetImage(const QImage& image);
  void DrawCaption(QPainter& painter, const QRect& rect) const;

  QString name_;
  int width_ = 0;
  int height_ = 0;
  uint32_t textFormat_ = kDefaultTextFormat;
  int resourceId_ = 0;
  QImage image_;
  // The pixel copy; sources keep theirs, so reading makes it on demand.
  mutable std::vector<uint32_t> pixels_;
};
