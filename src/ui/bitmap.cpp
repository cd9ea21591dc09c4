/*
 * Loads skin pictures and holds each as a 32-bit QImage, with a caption drawn over it.
 * Constructors funnel through SetImage, which fixes the format and size that the other methods
 * rely on. Pixel work goes through a second, tightly packed copy: Pixels or GetPixels makes it,
 * CopyTo and AlphaBlendTo change the destination's, and PutPixels writes it back to the QImage.
 * The draw methods read only the QImage, so changes made in the copy stay invisible until
 * PutPixels has run.
 */
#include "ui/bitmap.h"

#include <QByteArray>
#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "platform/cformat.h"
#include "render/renderstates.h"
#include "render/surfaceops.h"
#include "render/texturefile.h"
#include "ui/keyblit.h"
#include "ui/skinpainter.h"
#include "util/appservices.h"

// ---- Resource pictures.

QString ResourceImagePath(int id) {
  const QString folder = GetAppServices()->ProgramFolder();
  // Nothing is put between the two parts, so the program folder has to end with its own separator.
  return folder + platform::CFormat("data/res/%d.png", id);
}

QImage LoadResourceImage(int id) {
  // Without a program folder there is nothing to read (never a path
  // relative to the working folder).
  if (GetAppServices()->ProgramFolder().isEmpty()) return {};
  QImage picture(ResourceImagePath(id));
  if (picture.isNull()) return {};
  // Dropping any alpha here makes SetImage choose the opaque format, and transparency is then
  // carried by the magenta key alone.
  return picture.convertToFormat(QImage::Format_RGB32);
}

QImage LoadResourceImageTransparent(int id) {
  const QImage picture = LoadResourceImage(id);
  if (picture.isNull()) return {};
  return MakeKeyTransparent(picture);
}

QImage MakeKeyTransparent(const QImage& picture, QRgb key) {
  QImage result = picture.convertToFormat(QImage::Format_ARGB32);
  // The key's alpha byte is masked off, as is each pixel's below, so 0xFFFF00FF matches magenta
  // whatever the pixel's own alpha is.
  const QRgb keyColour = key & 0x00FFFFFFu;
  for (int y = 0; y < result.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x) {
      // A match becomes 0, colour included, so no magenta is left under the transparent pixel.
      // Others are forced opaque: 0x00102030 turns into 0xFF102030.
      row[x] = (row[x] & 0x00FFFFFFu) == keyColour ? 0u : (row[x] | 0xFF000000u);
    }
  }
  return result;
}

// ---- Bitmap.

namespace {

// Classic caption flags as Qt text flags.
int CaptionFlags(uint32_t format) {
  // For example 0x25 (centre, vertical centre, single line) gives AlignHCenter, AlignVCenter,
  // TextSingleLine and, as the no-prefix bit is missing, TextShowMnemonic.
  int flags = 0;
  if (format & Bitmap::kTextCenter) {
    flags |= Qt::AlignHCenter;
  } else if (format & Bitmap::kTextRight) {
    flags |= Qt::AlignRight;
  } else {
    flags |= Qt::AlignLeft;
  }
  if (format & Bitmap::kTextSingleLine) {
    flags |= Qt::TextSingleLine;
    // The vertical bits count only for single-line text; multi-line captions start at the top
    // whatever these bits say.
    if (format & Bitmap::kTextVCenter) {
      flags |= Qt::AlignVCenter;
    } else if (format & Bitmap::kTextBottom) {
      flags |= Qt::AlignBottom;
    } else {
      flags |= Qt::AlignTop;
    }
  } else {
    flags |= Qt::AlignTop;
    if (format & Bitmap::kTextWordBreak) flags |= Qt::TextWordWrap;
  }
  // The sense is inverted: a format without the no-prefix bit has its "&" characters read as
  // mnemonic marks.
  if (!(format & Bitmap::kTextNoPrefix)) flags |= Qt::TextShowMnemonic;
  return flags;
}

}  // namespace

Bitmap::Bitmap() = default;

Bitmap::Bitmap(int resourceId, const QString& name, uint32_t textFormat)
    : name_(name), textFormat_(textFormat | kTextSingleLine), resourceId_(resourceId) {
  // With the single-line bit forced on above, a word-break bit passed by the caller has no effect
  // in CaptionFlags.
  SetImage(LoadResourceImage(resourceId));
}

Bitmap::Bitmap(int width, int height) {
  if (width > 0 && height > 0) {
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined memory, so it is filled with opaque black before use. A zero or
    // negative size skips all this and leaves the bitmap empty.
    image.fill(0xFF000000u);
    SetImage(image);
  }
}

Bitmap::Bitmap(const QImage& image) { SetImage(image); }

Bitmap::Bitmap(const QString& picturePath, std::unique_ptr<Bitmap>* alphaOut) {
  // Cleared before anything can fail, so every early return below leaves the caller with null
  // instead of an older bitmap.
  if (alphaOut) alphaOut->reset();
  SuperFileMgr* files = GetSuperFileMgr();
  if (files == nullptr) return;
  std::unique_ptr<MemStream> stream = files->Open(picturePath, kTextBinary);
  if (!stream) return;
  // This QByteArray constructor copies the data, which is why the stream can be released before
  // decoding starts.
  const QByteArray bytes(reinterpret_cast<const char*>(stream->Data()),
                         static_cast<qsizetype>(stream->GetSize()));
  stream.reset();
  const DeviceTexturePtr texture =
      CreateTextureFromFileData(bytes, kFormatA8R8G8B8, kImageFilterNone, 0, nullptr, false,
                                kPoolScratch, 0, false, nullptr, nullptr);
  if (!texture) return;
  // The ARGB32 version is kept locally because the bitmap itself takes an RGB32 one, which no
  // longer has the alpha needed below.
  const QImage picture = texture->LevelImage(0).convertToFormat(QImage::Format_ARGB32);
  if (picture.isNull()) return;
  SetImage(picture.convertToFormat(QImage::Format_RGB32));
  if (alphaOut) {
    QImage grey(picture.size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      auto* out = reinterpret_cast<QRgb*>(grey.scanLine(y));
      for (int x = 0; x < picture.width(); ++x) {
        const int a = qAlpha(in[x]);
        // Alpha 128 becomes 0xFF808080. AlphaBlendTo reads its coverage from the lowest byte, so
        // such a bitmap can be passed to it directly.
        out[x] = qRgb(a, a, a);
      }
    }
    *alphaOut = std::make_unique<Bitmap>(grey);
  }
}

Bitmap::~Bitmap() = default;

void Bitmap::SetImage(const QImage& image) {
  // A copy of the former picture would have the wrong contents and perhaps the wrong size, so it
  // goes first.
  pixels_.clear();
  if (image.isNull()) {
    image_ = QImage();
    width_ = height_ = 0;
    return;
  }
  // Both formats use four bytes per pixel; the casts and memcpy sizes in the pixel methods depend
  // on that.
  image_ = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
  width_ = image_.width();
  height_ = image_.height();
}

const uint32_t* Bitmap::Pixels() const {
  // Making the copy writes to the mutable pixels_ even on a const bitmap. The returned pointer
  // lasts until SetImage or PutPixels(true) drops the copy.
  if (pixels_.empty() && !image_.isNull()) {
    pixels_.resize(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
      // Copied row by row, since a QImage's scan lines may be longer than width * 4 while the copy
      // has no gaps.
      std::memcpy(&pixels_[static_cast<size_t>(y) * width_], image_.constScanLine(y),
                  static_cast<size_t>(width_) * 4);
    }
  }
  return pixels_.empty() ? nullptr : pixels_.data();
}

uint32_t* Bitmap::GetPixels() { return const_cast<uint32_t*>(Pixels()); }

void Bitmap::PutPixels(bool freeCopy) {
  if (pixels_.empty()) return;
  // An opaque picture keeps its fourth byte at 255, whatever the copy holds.
  const uint32_t fill = image_.format() == QImage::Format_RGB32 ? 0xFF000000u : 0u;
  for (int y = 0; y < height_; ++y) {
    // The non-const scanLine detaches the picture, so other QImages sharing its data keep their
    // old pixels.
    auto* row = reinterpret_cast<uint32_t*>(image_.scanLine(y));
    const uint32_t* in = &pixels_[static_cast<size_t>(y) * width_];
    for (int x = 0; x < width_; ++x) row[x] = in[x] | fill;
  }
  if (freeCopy) {
    pixels_.clear();
    // clear() alone would keep the vector's memory reserved.
    pixels_.shrink_to_fit();
  }
}

void Bitmap::CopyTo(Bitmap& destination, QPoint destinationPoint, QRect source) const {
  if (&destination == this) return;
  // Clip the source to this bitmap, then the landing place to the destination.
  QRect from = source.intersected(QRect(0, 0, width_, height_));
  if (from.isEmpty()) return;
  // What clipping cut from the source's left or top moves the target equally. Source x -5 with
  // target x 100 becomes source 0 and target 105.
  QRect to(destinationPoint + (from.topLeft() - source.topLeft()), from.size());
  const QRect landing = to.intersected(QRect(0, 0, destination.width_, destination.height_));
  if (landing.isEmpty()) return;
  // The same in reverse: a target starting at x -3 lands at 0, so reading starts three pixels
  // further right.
  from.translate(landing.topLeft() - to.topLeft());
  from.setSize(landing.size());
  const uint32_t* in = Pixels();
  uint32_t* out = destination.GetPixels();
  if (!in || !out) return;
  for (int i = 0; i < landing.height(); ++i) {
    std::memcpy(&out[static_cast<size_t>(landing.y() + i) * destination.width_ + landing.x()],
                &in[static_cast<size_t>(from.y() + i) * width_ + from.x()],
                static_cast<size_t>(landing.width()) * 4);
  }
  destination.PutPixels(true);
}

void Bitmap::AlphaBlendTo(Bitmap& destination, QPoint destinationPoint, QRect source,
                          const Bitmap& alpha, QPoint offset, int opacity) const {
  // The destination's pixels change during the loop, so it can be neither the source nor the
  // coverage.
  if (&destination == this || &destination == &alpha) return;
  const uint32_t* in = Pixels();
  const uint32_t* cover = alpha.Pixels();
  uint32_t* out = destination.GetPixels();
  if (!in || !cover || !out) return;
  const int w = source.width(), h = source.height();
  const int a = std::clamp(opacity, 0, 255);
  for (int i = 0; i < h; ++i) {
    // The shifted row must stay within the area. With h 10 and an offset of 3, rows 0 to 6 land on
    // 3 to 9 and rows 7 to 9 are dropped.
    if (i + offset.y() < 0 || i + offset.y() >= h) continue;
    const int sy = source.y() + i;
    const int dy = destinationPoint.y() + offset.y() + i;
    // Pixels whose source, coverage or landing place lies outside its
    // bitmap are left alone.
    if (sy < 0 || sy >= height_ || sy >= alpha.height_ || dy < 0 || dy >= destination.height_)
      continue;
    for (int j = 0; j < w; ++j) {
      if (j + offset.x() < 0 || j + offset.x() >= w) continue;
      const int sx = source.x() + j;
      const int dx = destinationPoint.x() + offset.x() + j;
      if (sx < 0 || sx >= width_ || sx >= alpha.width_ || dx < 0 || dx >= destination.width_)
        continue;
      const uint32_t s = in[static_cast<size_t>(sy) * width_ + sx];
      const int coverage = static_cast<int>(cover[static_cast<size_t>(sy) * alpha.width_ + sx] & 0xFF);
      uint32_t& d = out[static_cast<size_t>(dy) * destination.width_ + dx];
      // With opacity 128 and coverage 255, 32640 >> 8 is 127 and m is 128. Source 200 over
      // destination 100 then gives 100 + (12800 >> 8) = 150.
      const int m = (a * coverage >> 8) + 1;
      uint32_t result = d & 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const int sc = static_cast<int>((s >> shift) & 0xFF);
        const int dc = static_cast<int>((d >> shift) & 0xFF);
        const int v = dc + ((sc - dc) * m >> 8);
        result |= static_cast<uint32_t>(v & 0xFF) << shift;
      }
      d = result;
    }
  }
  // Dropping the copy makes the next pixel access start from the picture, including anything
  // painted into it meanwhile.
  destination.PutPixels(true);
}

// ---- Drawing.

QFont Bitmap::CaptionFont() { return GetSkinPainter()->UIFont(); }

void Bitmap::DrawCaption(QPainter& painter, const QRect& rect) const {
  if (name_.isEmpty()) return;
  painter.save();
  painter.setFont(CaptionFont());
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.drawText(rect, CaptionFlags(textFormat_), name_);
  painter.restore();
}

void Bitmap::Draw(QPainter& painter, QPoint destination, std::optional<QRect> source) const {
  const QRect from = source.value_or(QRect(0, 0, width_, height_));
  if (!image_.isNull()) painter.drawImage(destination, image_, from);
  // The caption is written even when there is no picture.
  DrawCaption(painter, QRect(destination, from.size()));
}

void Bitmap::DrawFrom(QPainter& painter, const QRect& destination,
                      std::optional<QPoint> source) const {
  const QPoint from = source.value_or(QPoint(0, 0));
  if (!image_.isNull())
    painter.drawImage(destination.topLeft(), image_, QRect(from, destination.size()));
  DrawCaption(painter, destination);
}

void Bitmap::StretchDraw(QPainter& painter, const QRect& destination,
                         std::optional<QRect> source) const {
  const QRect from = source.value_or(QRect(0, 0, width_, height_));
  if (!image_.isNull() && !from.isEmpty()) {
    painter.save();
    // Set inside save and restore, so the caller's own smoothing choice survives.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(destination, image_, from);
    painter.restore();
  }
  DrawCaption(painter, destination);
}

void Bitmap::DrawWithCaption(QPainter& painter, QPoint destination,
                             std::optional<QRect> source) const {
  const QRect from = source.value_or(QRect(0, 0, width_, height_));
  if (!image_.isNull())
    DrawBitmapWithKey(painter, image_, destination.x(), destination.y(), from, kSkinKeyColour);
  // The caption rectangle ignores the source rectangle, unlike in Draw, so a caption keeps its
  // place when only part of the picture is drawn.
  DrawCaption(painter, QRect(destination, QSize(width_, height_)));
}
