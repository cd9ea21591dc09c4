/*
 * Draws a small picture preview inside a skin frame. A caller places the pane with Create or
 * CreateFromPlaceholder and hands over a picture with one of the SetBitmap overloads, which store
 * it and ask for a repaint. The repaint runs PaintPane on an off-screen picture, where the bitmap
 * is scaled into the rectangle that FittedRect finds inside GetImageRect. Drawing uses only
 * bitmap_; owned_ is filled just when the pane has to free the picture.
 */
#include "piceditor/window/bitmappreview.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

#include "piceditor/window/editorcontrols.h"
#include "piceditor/window/editorskin.h"

namespace dantrel {

namespace {

// Red is the lowest byte, the reverse of QRgb: 0x00FF8000 gives red 0, green 128 and blue 255.
QColor BitmapPreviewColorOf(uint32_t colorRef) {
  return QColor(int(colorRef & 0xFF), int(colorRef >> 8 & 0xFF), int(colorRef >> 16 & 0xFF));
}

}  // namespace

BitmapPreview::BitmapPreview(int /*unused*/, uint32_t backgroundColor, const EditorSkin* skin)
    : skin_(skin), background_(backgroundColor) {
  // The paint covers every pixel: nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
}

BitmapPreview::~BitmapPreview() = default;

bool BitmapPreview::Create(QWidget* parent, const QRect& rect, int id) {
  if (!parent) return false;
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  // setParent hides a widget, so it has to be shown again.
  show();
  return true;
}

bool BitmapPreview::CreateFromPlaceholder(QWidget* dialog, QWidget* placeholder, int id) {
  if (!dialog || !placeholder || !dialog->isAncestorOf(placeholder)) return false;
  const QRect rect(placeholder->mapTo(dialog, QPoint(0, 0)), placeholder->size());
  if (!Create(dialog, rect, id)) return false;
  placeholder->hide();
  placeholder->setEnabled(false);
  return true;
}

void BitmapPreview::SetBitmap(std::unique_ptr<QImage> bitmap) {
  // The move comes first because the argument is empty afterwards; bitmap_ must be read from
  // owned_.
  owned_ = std::move(bitmap);
  bitmap_ = owned_.get();
  update();
}

void BitmapPreview::SetBitmap(const QImage* bitmap) {
  // The reset frees the owned picture before the new pointer is stored, so the argument must not
  // be the picture the pane itself owns.
  owned_.reset();
  bitmap_ = bitmap;
  update();
}

QRect BitmapPreview::GetImageRect() const {
  const int left = kFrameInset, top = kFrameInset;
  int right = width() - kFrameInset, bottom = height() - kFrameInset;
  if (right <= left) right = left + 1;
  if (bottom <= top) bottom = top + 1;
  return QRect(left, top, right - left, bottom - top);
}

QRect BitmapPreview::FittedRect(const QRect& imageRect, int width, int height) {
  // At least 1, so the divisions hold for an empty picture; 64 bits keep the products from
  // overflowing. Example: in the rectangle (3, 3) of 94 by 94, a 200 by 100 picture is drawn 94 *
  // 100 / 200 = 47 high, starting at 50 - 23 = 27.
  const int64_t w = std::max(width, 1), h = std::max(height, 1);
  const int l = imageRect.left(), t = imageRect.top();
  const int r = l + imageRect.width(), b = t + imageRect.height();
  if (w > h) {
    const int drawn = int(int64_t(b - t) * h / w);
    return QRect(l, (b + t) / 2 - drawn / 2, r - l, drawn);
  }
  const int drawn = int(int64_t(r - l) * w / h);
  return QRect((r + l) / 2 - drawn / 2, t, drawn, b - t);
}

void BitmapPreview::PaintPane(QPainter& painter) const {
  const QRect client = rect();
  const EditorSkin& skin = skin_ ? *skin_ : ControlSkin();
  skin.PaintFrameB(painter, client, mapToGlobal(QPoint(0, 0)), 2);
  if (background_ != 0) {
    painter.fillRect(client.adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset),
                     BitmapPreviewColorOf(background_));
  }
  if (!bitmap_ || bitmap_->isNull()) return;
  const QRect imageRect = GetImageRect();
  const QRect target = FittedRect(imageRect, bitmap_->width(), bitmap_->height());
  // A very flat picture can round to nothing: 100 by 1 in 94 pixels gives a height of 94 * 1 / 100
  // = 0.
  if (!target.isEmpty()) {
    const QImage scaled =
        bitmap_->scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(target.topLeft(), scaled);
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor::fromRgb(kOutlineColor), 1));
  painter.setBrush(Qt::NoBrush);
  // A one-pixel pen reaches one pixel past the rectangle's size, so it is shrunk to keep the
  // outline inside.
  painter.drawRect(imageRect.adjusted(0, 0, -1, -1));
  painter.restore();
}

void BitmapPreview::paintEvent(QPaintEvent*) {
  // Painted into one picture and copied at once.
  QImage buffer(size(), QImage::Format_RGB32);
  // A pane without width or height gives a null picture, which cannot be painted on.
  if (buffer.isNull()) return;
  buffer.fill(palette().color(QPalette::Window));
  {
    QPainter bufferPainter(&buffer);
    PaintPane(bufferPainter);
  }
  QPainter painter(this);
  painter.drawImage(0, 0, buffer);
}

}  // namespace dantrel
