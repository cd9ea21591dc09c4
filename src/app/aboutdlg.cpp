/*
 * Draws frameless dialogs of a fixed size wholly from pictures, with plain drawings in place of
 * pictures that do not load. The constructor prepares the background, both close box pictures and
 * the version text, and paintEvent then only lays them over one another. Mouse moves and the mouse
 * leaving both end in TrackMouse, whose one flag chooses the close box picture. The about box adds
 * its own measures and closes on a left press.
 */
#include "app/aboutdlg.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/app.h"
#include "platform/stringtable.h"
#include "ui/bitmap.h"
#include "ui/skinpainter.h"

namespace {

constexpr int kVersionString = 1807;  // "Version"
const QColor kVersionColour(100, 100, 100);

// Without its picture file the dialog still shows: the skin's background
// with a thin frame.
QImage PlainBackground(const QSize& size) {
  QImage picture(size, QImage::Format_RGB32);
  SkinPainter* skin = GetSkinPainter();
  picture.fill(skin ? skin->BackgroundColour() : QColor(220, 222, 229));
  QPainter p(&picture);
  p.setPen(QColor(100, 100, 100));
  // The outline ends one pixel past the rectangle's width and height, hence the -1: at 530 x 348
  // the last lines fall on column 529 and row 347, still inside.
  p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
  return picture;
}

// The close box without its picture file: a cross in a square.
QImage PlainCloseBox(const QSize& size, bool hot) {
  QImage picture(size, QImage::Format_ARGB32);
  picture.fill(hot ? QColor(200, 60, 50) : QColor(120, 120, 120));
  QPainter p(&picture);
  p.setPen(QPen(Qt::white, 2));
  p.drawLine(3, 3, size.width() - 4, size.height() - 4);
  p.drawLine(size.width() - 4, 3, 3, size.height() - 4);
  return picture;
}

}  // namespace

// ---- PictureDialog.

PictureDialog::PictureDialog(QWidget* parent, int helpTopic, int backgroundId, const QSize& size,
                             const QRect& closeBox, const QRect& versionRect)
    : BaseDialog(parent, helpTopic), closeBox_(closeBox), versionRect_(versionRect) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(size);
  // Without tracking, Qt sends moves only while a button is held, and the close box would not
  // light up.
  setMouseTracking(true);
  // The picture covers the whole dialog: no background of its own.
  setAutoFillBackground(false);
  // Qt no longer clears the dialog before painting, so the background must cover it all; hence the
  // scaling below.
  setAttribute(Qt::WA_OpaquePaintEvent);
  background_ = LoadResourceImage(backgroundId);
  if (background_.isNull()) {
    background_ = PlainBackground(size);
  } else if (background_.size() != size) {
    background_ = background_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  const int ids[2] = {kCloseBoxPicture, kCloseBoxHotPicture};
  for (int i = 0; i < 2; ++i) {
    // Index 0 is the normal picture and 1 the lit one, as paintEvent picks them.
    closePictures_[i] = LoadResourceImageTransparent(ids[i]);
    if (closePictures_[i].isNull()) closePictures_[i] = PlainCloseBox(closeBox.size(), i == 1);
  }
  App* app = App::Get();
  version_ = app ? app->VersionText() : platform::LoadString(kVersionString);
}

PictureDialog::~PictureDialog() = default;

void PictureDialog::SetVersionText(const QString& text) {
  version_ = text;
  update(versionRect_);
}

QFont PictureDialog::TextFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(12);
  font.setWeight(QFont::Normal);
  return font;
}

void PictureDialog::TrackMouse(const QPoint& point) {
  const bool over = closeBox_.contains(point);
  // Moves that do not cross the box's edge cause no repaint.
  if (over == overCloseBox_) return;
  overCloseBox_ = over;
  update(closeBox_);
}

void PictureDialog::mouseMoveEvent(QMouseEvent* event) {
  TrackMouse(event->position().toPoint());
  BaseDialog::mouseMoveEvent(event);
}

void PictureDialog::leaveEvent(QEvent* event) {
  // A point outside the box puts its light out; no further move would arrive to do so.
  TrackMouse(QPoint(-1, -1));
  BaseDialog::leaveEvent(event);
}

void PictureDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, background_);
  // The close box and the version come after this, so added content cannot hide them.
  PaintContent(p);
  p.drawImage(closeBox_.topLeft(), closePictures_[overCloseBox_ ? 1 : 0]);
  p.setFont(TextFont());
  p.setPen(kVersionColour);
  p.drawText(versionRect_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, version_);
}

// ---- AboutBox.

AboutBox::AboutBox(QWidget* parent)
    : PictureDialog(parent, 0, kBackgroundPicture, QSize(kWidth, kHeight),
                    QRect(513, 3, 14, 14), QRect(186, 327, 104, 10)) {
  setObjectName(QStringLiteral("AboutBox"));
  if (App* app = App::Get()) setWindowTitle(app->DisplayName());
}

AboutBox::~AboutBox() = default;

void AboutBox::mousePressEvent(QMouseEvent* event) {
  // A click anywhere closes it, not only on the close box.
  if (event->button() == Qt::LeftButton) {
    reject();
    return;
  }
  PictureDialog::mousePressEvent(event);
}

void ShowAboutBox(QWidget* frame) {
  {
    // The inner block destroys the box before the frame is asked to repaint.
    AboutBox box(frame);
    box.exec();
  }
  if (frame) frame->update();
}
