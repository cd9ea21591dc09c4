/*
 * Paints two passive widgets: a bar that stretches one picture over itself, and a group box drawn
 * as a frame with a caption set into its top edge. Both compose their picture off-screen before
 * drawing it to the widget. The box derives its geometry from its rectangle, caption and font: the
 * frame's top and the caption rectangle give the band, the band clips the frame drawing, and band
 * plus caption form the widget mask. Whatever changes one of those three inputs must therefore
 * rebuild the mask as well as repaint.
 */
#include "ui/fillbar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "ui/bitmap.h"
#include "ui/skinpainter.h"

// ---- FillBar

FillBar::FillBar(QWidget* parent, const QRect& rect, int bitmapId)
    : QWidget(parent),
      picture_(std::make_unique<Bitmap>(bitmapId, QString(),
                                        Bitmap::kTextCenter | Bitmap::kTextVCenter)) {
  // The picture covers every pixel.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setGeometry(rect);
  hide();
}

// Defined here, where Bitmap is a complete type, because the header only forward-declares it and
// unique_ptr must be able to delete it.
FillBar::~FillBar() = default;

void FillBar::paintEvent(QPaintEvent*) {
  QImage buffer(size(), QImage::Format_RGB32);
  // Filling first keeps the opaque-paint promise when the picture is empty.
  buffer.fill(GetSkinPainter()->Colour(SkinColour::kBackground));
  if (!picture_->IsEmpty()) {
    QPainter painter(&buffer);
    picture_->StretchDraw(painter, rect());
  }
  QPainter(this).drawImage(0, 0, buffer);
}

// ---- Groupbox

namespace {

// Captions longer than this are cut.
constexpr int kMaxCaption = 299;

// Sets the pixels of a one-pixel line from a to b, leaving b itself (the
// frame's lines are horizontal, vertical or diagonal).
void DrawLineOpen(QImage& image, QPoint a, QPoint b, QRgb colour) {
  // Each step moves by the signs of the differences, so (0,3) to (3,0) sets (0,3), (1,2) and
  // (2,1). Any other slope would step past b and never end the loop.
  const int dx = (b.x() > a.x()) - (b.x() < a.x());
  const int dy = (b.y() > a.y()) - (b.y() < a.y());
  QPoint p = a;
  while (p != b) {
    if (image.rect().contains(p)) image.setPixel(p, colour);
    p += QPoint(dx, dy);
  }
}

void DrawPolylineOpen(QImage& image, const std::vector<QPoint>& points, QRgb colour) {
  for (size_t i = 1; i < points.size(); ++i) DrawLineOpen(image, points[i - 1], points[i], colour);
}

}  // namespace

const QColor Groupbox::kCaptionColour = QColor::fromRgb(SkinRgb(SkinColour::kGroupboxCaption));
const QColor Groupbox::kDisabledCaptionColour = QColor::fromRgb(SkinRgb(SkinColour::kDisabledText));
const QColor Groupbox::kShadowColour = QColor::fromRgb(SkinRgb(SkinColour::kGroupboxShadow));
const QColor Groupbox::kLightColour = QColor::fromRgb(SkinRgb(SkinColour::kLightEdge));

Groupbox::Groupbox() = default;
Groupbox::~Groupbox() = default;

bool Groupbox::Create(QWidget* parent, const QRect& rect, int id, const QString& caption) {
  if (!parent) return false;
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  caption_ = caption;
  // Rectangle and caption are set by now, since TakeOver measures both; setParent hid the widget,
  // hence the show() after it.
  TakeOver();
  show();
  return true;
}

void Groupbox::TakeOver() {
  lower();
  // The font comes before the shape, which is measured from it.
  setFont(GetSkinPainter()->UIFont());
  UpdateShape();
  update();
}

void Groupbox::SetCaption(const QString& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  UpdateShape();
  update();
}

int Groupbox::FrameTop() const {
  return caption_.isEmpty() ? 0 : QFontMetrics(font()).height() / 2;
}

QRect Groupbox::GetContentRect() const {
  QRect r = rect();
  // With a 16-pixel font, a captioned 100 x 60 box starts its frame at y = 8 and yields a content
  // rectangle at (1, 9) of 98 x 50.
  r.setTop(r.top() + FrameTop());
  return r.adjusted(1, 1, -1, -1);
}

QRect Groupbox::CaptionRect() const {
  if (caption_.isEmpty()) return QRect();
  const QFontMetrics metrics(font());
  const int height = metrics.height();
  const int width = metrics.horizontalAdvance(caption_.left(kMaxCaption)) + 1;
  return QRect(height + 1, 0, width, height);
}

QRegion Groupbox::BandRegion() const {
  QRect frame = rect();
  frame.setTop(frame.top() + FrameTop());
  // A frame at most 4 pixels wide or high has no inside left and is band all over.
  QRegion band = QRegion(frame).subtracted(QRegion(frame.adjusted(2, 2, -2, -2)));
  const QRect caption = CaptionRect();
  if (!caption.isEmpty()) band = band.subtracted(QRegion(caption.adjusted(-1, 0, 1, 0)));
  return band;
}

QRegion Groupbox::ShapeRegion() const {
  QRegion shape = BandRegion();
  const QRect caption = CaptionRect();
  if (!caption.isEmpty()) shape = shape.united(QRegion(caption.adjusted(-1, 0, 1, 0)));
  return shape;
}

void Groupbox::UpdateShape() {
  // Only the band and the caption belong to the box: the controls inside
  // it show and take their clicks, and so does whatever lies beneath.
  const QRegion shape = ShapeRegion();
  if (shape.isEmpty()) {
    clearMask();
  } else {
    setMask(shape);
  }
}

void Groupbox::paintEvent(QPaintEvent*) {
  const int w = width();
  const int top = FrameTop();
  const int h = height() - top;
  if (w <= 0 || h <= 0) return;

  // The frame band, off-screen over the skin background.
  const SkinPainter* skin = GetSkinPainter();
  QImage band(w, h, QImage::Format_RGB32);
  band.fill(skin->Colour(SkinColour::kBackground));
  DrawPolylineOpen(band,
                   {QPoint(1, h - 3), QPoint(0, h - 4), QPoint(0, 3), QPoint(3, 0),
                    QPoint(w - 4, 0), QPoint(w - 2, 2)},
                   skin->Colour(SkinColour::kGroupboxShadow).rgb());
  // This chain starts at the point the first one left unset and stops short of the point where
  // that began, so the outline closes without a gap.
  DrawPolylineOpen(band,
                   {QPoint(w - 2, 2), QPoint(w - 1, 3), QPoint(w - 1, h - 4), QPoint(w - 4, h - 1),
                    QPoint(3, h - 1), QPoint(1, h - 3)},
                   skin->Colour(SkinColour::kLightEdge).rgb());

  QPainter painter(this);
  const QRect caption = CaptionRect();
  if (!caption.isEmpty()) {
    painter.setFont(font());
    painter.setPen(skin->Colour(isEnabled() ? SkinColour::kGroupboxCaption
                                            : SkinColour::kDisabledText));
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     caption_.left(kMaxCaption));
  }
  // The clip comes after the text: the band excludes the caption's rectangle, so an earlier clip
  // would cut the caption away.
  painter.setClipRegion(BandRegion());
  painter.drawImage(0, top, band);
}

void Groupbox::resizeEvent(QResizeEvent* event) {
  // The mask was cut for the old size and would clip the frame at its new place.
  UpdateShape();
  QWidget::resizeEvent(event);
}

void Groupbox::changeEvent(QEvent* event) {
  // The caption's colour follows the enabled state; its size follows the
  // font.
  if (event->type() == QEvent::EnabledChange) update();
  if (event->type() == QEvent::FontChange) {
    UpdateShape();
    update();
  }
  QWidget::changeEvent(event);
}
