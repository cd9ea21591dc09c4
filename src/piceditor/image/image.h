#pragma once
// Dantrel's picture: every picture the editor touches (the document's
// picture, its selection mask, undo snapshots, brush stamps, pasted
// pictures, previews) is one of these.
//
// Pixels are 32-bit words 0xAARRGGBB (bytes B, G, R, A in memory). A pixel
// is transparent when IsKeyColor holds for it; readers store every such
// pixel as exactly KeyColor (magenta, alpha 0). The alpha byte carries no
// transparency in the document's picture: each routine says what it writes
// there, and brush stamps and pasted pictures keep coverage in it.
//
// A selection mask is a picture of the document's size: 0x00FFFFFF where a
// pixel is selected, 0 where it is not.
//
// Routines reach the pixels through FlushedBits (the top row) and RowStep
// (the signed byte distance to the row below) and never assume its sign;
// rows are contiguous (|RowStep| == 4 * Width). The store is a QImage of
// format RGB32, so a painter draws it as opaque whatever the alpha bytes
// hold, and the pixel words are never touched by Qt behind our back.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>

class QPainter;

namespace platform {
enum class FileErrorCause;
}

namespace dantrel {

// The canonical transparent pixel.
inline constexpr uint32_t KeyColor = 0x00FF00FFu;

// True for a transparent pixel: bits 2, 3, 6 and 7 set in red and blue and
// clear in green; alpha never matters.
inline bool IsKeyColor(uint32_t pixel) { return (pixel & 0x00CCCCCCu) == 0x00CC00CCu; }

// A visible pixel computed by mixing or transforming colours, moved off the
// key colour by green bit 2 when it would test as one, so that it never
// turns transparent; alpha and every other colour are kept.
inline uint32_t MovedOffKeyColor(uint32_t pixel) {
  return pixel | (IsKeyColor(pixel) ? 0x0400u : 0u);
}

// A colour of the interface (0x00BBGGRR) in pixel order (0x00RRGGBB), and
// back; the top byte is dropped.
inline uint32_t ColorRefToPixel(uint32_t colorRef) {
  return ((colorRef & 0xFFu) << 16) | (colorRef & 0xFF00u) | ((colorRef >> 16) & 0xFFu);
}
inline uint32_t PixelToColorRef(uint32_t pixel) { return ColorRefToPixel(pixel); }

// The largest picture the editor makes: each side at most this many pixels
// and the whole picture at most kMaxPicturePixels, so that a size read from
// a file can be refused before anything is allocated.
inline constexpr int kMaxPictureSide = 65536;
inline constexpr int64_t kMaxPicturePixels = int64_t(1) << 28;  // 1 GiB of pixels

// True when a picture of that size may be made.
bool IsPictureSizeAllowed(int64_t width, int64_t height);

class Image {
 public:
  Image() = default;
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // (Re)creates the picture at that size, every pixel 0. False, leaving the
  // picture empty, when the size is not allowed or memory runs out.
  bool CreateBlank(int width, int height);
  // (Re)creates the picture at that size leaving its pixels unset, for a
  // routine that writes every one of them itself; false as CreateBlank.
  bool CreateUnset(int width, int height) {
    image_ = QImage();
    if (!IsPictureSizeAllowed(width, height)) return false;
    image_ = QImage(width, height, QImage::Format_RGB32);
    return !image_.isNull();
  }
  // Releases the pixels: the picture becomes empty.
  void Release();
  // A new picture of the same size holding a copy of every pixel, alpha
  // included; null when this one is empty or memory runs out.
  std::unique_ptr<Image> Clone() const;
  // The picture becomes a 32-bit copy of the bitmap at its size (alpha as the
  // bitmap has it); false, leaving the picture empty, for a null bitmap or
  // when memory runs out. The bitmap stays the caller's.
  bool FromBitmap(const QImage& bitmap);
  // Every pixel becomes the interface colour in pixel order, alpha 0.
  void Fill(uint32_t colorRef);

  // The top row's first pixel; null for an empty picture.
  uint32_t* FlushedBits();
  const uint32_t* Bits() const;
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  // Byte distance from one row to the row below it.
  int RowStep() const { return static_cast<int>(image_.bytesPerLine()); }
  // The same in pixels.
  int RowStepPixels() const { return RowStep() / 4; }
  bool IsNull() const { return image_.isNull(); }
  bool SameSize(const Image& other) const {
    return Width() == other.Width() && Height() == other.Height();
  }
  // Row y (0 = top). No range check.
  uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(image_.scanLine(y)); }
  const uint32_t* Row(int y) const {
    return reinterpret_cast<const uint32_t*>(image_.constScanLine(y));
  }
  uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
  void SetPixel(int x, int y, uint32_t pixel) { Row(y)[x] = pixel; }
  // The store, for drawing and for the file encoders.
  const QImage& Picture() const { return image_; }

  // Copies the whole picture (or the source rectangle) unscaled to the point.
  void DrawScaled(QPainter* painter, const QPoint& at, const QRect* source = nullptr) const;
  // Copies the whole picture (or the source rectangle) into the destination
  // rectangle, dropping or repeating pixels.
  void DrawMasked(QPainter* painter, const QRect& destination,
                  const QRect* source = nullptr) const;

  // Loads a picture of the program's own (a file of its data folder, or a
  // resource path ":/…") as a 32-bit picture; false when it cannot be read.
  bool LoadFromResource(const QString& path);
  // The pixel's colour as an interface colour (0x00BBGGRR); 0 outside.
  uint32_t GetPixelColor(int x, int y) const;
  // Copies this picture's full width and height into the target's top-left
  // corner (cut at the target's edges). Nothing for a null target.
  void CopyTo(Image* target) const;
  // Mirrors in place: left-right when horizontal, else top-bottom.
  void Flip(bool horizontal);
  // Rotates by 90 degrees; width and height swap. False, leaving the
  // picture as it was, when memory runs out.
  bool Rotate90(bool counterClockwise);
  // Puts a copy on the clipboard; nothing without one.
  void CopyToClipboard() const;
  // The picture becomes the clipboard's picture; false, leaving it
  // unchanged, when the clipboard holds none (or one too big to take).
  bool PasteFromClipboard();

  // Reads a picture file: TGA by our own reader, anything else through the
  // platform's decoders. False on any failure.
  bool LoadFile(const QString& path);
  // Writes the picture by the path's extension: TGA and PNG with
  // transparency, JPEG, or BMP for anything else (these two show transparent
  // pixels as magenta). The picture does not change. On failure *cause
  // (when given) says why.
  bool SaveFile(const QString& path, platform::FileErrorCause* cause = nullptr) const;
  // True when some pixel is transparent.
  bool HasTransparentPixels() const;

 private:
  QImage image_;
};

}  // namespace dantrel
