/*
 * Creates, fills, copies, turns, draws and exchanges pictures whose pixels sit in one QImage
 * labelled RGB32. Bitmaps from resources and the clipboard enter through FromBitmap, which checks
 * the size, converts to 32-bit words and takes a deep copy. CreateBlank and FromBitmap drop the
 * old picture before they can fail, while Rotate90 and PasteFromClipboard build the new one aside
 * and move it in only on success. QImage shares pixels between copies until one is written, so
 * write access may move them, and a pointer obtained earlier should not be kept across such calls.
 */
#include "piceditor/image/image.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <cstring>

namespace dantrel {

namespace {

// The bitmap as 32-bit words with its colour bytes untouched: formats with
// alpha keep it unmultiplied; the words are then taken as they stand.
QImage ImageWordsOf(const QImage& bitmap) {
  // Still shares its pixels with the caller's bitmap, so whoever keeps the result must copy it.
  if (bitmap.format() == QImage::Format_RGB32) return bitmap;
  QImage words = bitmap.hasAlphaChannel() ? bitmap.convertToFormat(QImage::Format_ARGB32)
                                          : bitmap.convertToFormat(QImage::Format_RGB32);
  if (!words.isNull() && words.format() == QImage::Format_ARGB32) {
    // Only relabels the words; converting to RGB32 instead would overwrite the alpha bytes with
    // 0xFF.
    words.reinterpretAsFormat(QImage::Format_RGB32);
  }
  return words;
}

// Every word of the picture becomes the value (QImage's own fill forces
// the alpha byte of an RGB32 picture to 0xFF).
void FillWords(QImage& image, uint32_t value) {
  const int w = image.width();
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    std::fill(row, row + w, value);
  }
}

}  // namespace

bool IsPictureSizeAllowed(int64_t width, int64_t height) {
  // The side limits are tested first, so the product stays at or below 2^32 and cannot overflow.
  // 65536 x 4096 is exactly 2^28 pixels and passes; 65536 x 4097 is refused.
  return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

Image::~Image() = default;

bool Image::CreateBlank(int width, int height) {
  image_ = QImage();
  if (!IsPictureSizeAllowed(width, height)) return false;
  QImage created(width, height, QImage::Format_RGB32);
  if (created.isNull()) return false;
  // A new QImage holds undefined pixels until they are written.
  FillWords(created, 0u);
  image_ = std::move(created);
  return true;
}

void Image::Release() { image_ = QImage(); }

std::unique_ptr<Image> Image::Clone() const {
  if (image_.isNull()) return nullptr;
  auto copy = std::make_unique<Image>();
  // Plain assignment would share the pixels; copy() allocates separate ones, and a null result
  // shows that this failed.
  copy->image_ = image_.copy();
  if (copy->image_.isNull()) return nullptr;
  return copy;
}

bool Image::FromBitmap(const QImage& bitmap) {
  // The bitmap must not be this picture's own store, which this line empties before it is read.
  image_ = QImage();
  if (bitmap.isNull() || !IsPictureSizeAllowed(bitmap.width(), bitmap.height())) return false;
  QImage words = ImageWordsOf(bitmap);
  if (words.isNull()) return false;
  // A private copy: the bitmap stays the caller's.
  image_ = words.copy();
  return !image_.isNull();
}

void Image::Fill(uint32_t colorRef) {
  if (image_.isNull()) return;
  FillWords(image_, ColorRefToPixel(colorRef));
}

uint32_t* Image::FlushedBits() {
  if (image_.isNull()) return nullptr;
  return reinterpret_cast<uint32_t*>(image_.bits());
}

const uint32_t* Image::Bits() const {
  if (image_.isNull()) return nullptr;
  return reinterpret_cast<const uint32_t*>(image_.constBits());
}

void Image::DrawScaled(QPainter* painter, const QPoint& at, const QRect* source) const {
  if (!painter || image_.isNull()) return;
  painter->drawImage(at, image_, source ? *source : image_.rect());
}

void Image::DrawMasked(QPainter* painter, const QRect& destination, const QRect* source) const {
  if (!painter || image_.isNull()) return;
  // Nearest sampling keeps key pixels from bleeding magenta into their neighbours when scaled. The
  // hint stays off on the painter afterwards.
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->drawImage(destination, image_, source ? *source : image_.rect());
}

bool Image::LoadFromResource(const QString& path) {
  QImageReader reader(path);
  const QSize size = reader.size();
  // The size is read ahead of decoding, so an oversized picture is refused early. A format that
  // reports no size passes here and is checked in FromBitmap after decoding.
  if (size.isValid() && !IsPictureSizeAllowed(size.width(), size.height())) {
    image_ = QImage();
    return false;
  }
  return FromBitmap(reader.read());
}

uint32_t Image::GetPixelColor(int x, int y) const {
  if (image_.isNull() || x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  // Swaps red and blue: pixel 0xFFFF8000 gives 0x000080FF. A black pixel gives 0, the same as a
  // point outside.
  return PixelToColorRef(Pixel(x, y) & 0x00FFFFFFu);
}

void Image::CopyTo(Image* target) const {
  if (!target || target == this || image_.isNull() || target->IsNull()) return;
  const int columns = std::min(Width(), target->Width());
  const int rows = std::min(Height(), target->Height());
  for (int y = 0; y < rows; ++y) {
    std::memcpy(target->Row(y), Row(y), size_t(columns) * 4);
  }
}

void Image::Flip(bool horizontal) {
  if (image_.isNull()) return;
  const int w = Width();
  const int h = Height();
  if (horizontal) {
    for (int y = 0; y < h; ++y) std::reverse(Row(y), Row(y) + w);
  } else {
    // Swaps rows inward from both ends; with 5 rows, 0 and 4 then 1 and 3 trade places and row 2
    // stays.
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
      std::swap_ranges(Row(top), Row(top) + w, Row(bottom));
    }
  }
}

bool Image::Rotate90(bool counterClockwise) {
  if (image_.isNull()) return true;
  const int w = Width();
  const int h = Height();
  QImage turned(h, w, QImage::Format_RGB32);
  if (turned.isNull()) return false;
  for (int y = 0; y < h; ++y) {
    const uint32_t* from = Row(y);
    for (int x = 0; x < w; ++x) {
      // Counter-clockwise: the old top edge becomes the left edge; clockwise:
      // the old top-left corner becomes the new top-right corner.
      const int nx = counterClockwise ? y : h - 1 - y;
      // For a 3 x 2 picture, pixel (0,0) goes to (0,2) counter-clockwise and to (1,0) clockwise.
      // Each target pixel is written exactly once, so the new picture needs no prior fill.
      const int ny = counterClockwise ? w - 1 - x : x;
      reinterpret_cast<uint32_t*>(turned.scanLine(ny))[nx] = from[x];
    }
  }
  image_ = std::move(turned);
  return true;
}

void Image::CopyToClipboard() const {
  // The clipboard needs a running GUI application; without one this does nothing.
  if (image_.isNull() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  // An opaque copy, as every other program sees a screen picture.
  clipboard->setImage(image_.copy());
}

bool Image::PasteFromClipboard() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data || !data->hasImage()) return false;
  const QImage pasted = qvariant_cast<QImage>(data->imageData());
  if (pasted.isNull() || !IsPictureSizeAllowed(pasted.width(), pasted.height())) return false;
  Image taken;
  if (!taken.FromBitmap(pasted)) return false;
  image_ = std::move(taken.image_);
  return true;
}

}  // namespace dantrel
