/*
 * Shows a frameless dialog with a stretched picture, a version line and a close mark that changes
 * under the pointer. The constructor loads the pictures, and a timer that runs while the dialog is
 * shown calls OnHoverTick. That compares the pointer with the close mark and repaints when hover_
 * changes, and paintEvent picks the mark by hover_.
 */
#include "piceditor/window/aboutbox.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include "piceditor/app/app.h"
#include "piceditor/ui/canvasdraw.h"
#include "piceditor/window/editorskin.h"

namespace dantrel {

namespace {

// The close marks' transparent colour (an interface colour).
constexpr uint32_t kAboutBoxMarkKey = 0x00FF00FF;

// A picture that fails to load comes back null, and paintEvent then leaves it out.
QImage AboutBoxLoad(const QString& folder, int id) {
  QImage picture(EditorSkin::PicturePath(folder, id));
  return picture.isNull() ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

AboutBox::AboutBox(QWidget* parent, const QString& pictureFolder)
    : QDialog(parent),
      folder_(pictureFolder.isEmpty() ? EditorSkin::DefaultPictureFolder() : pictureFolder) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  markNormal_ = AboutBoxLoad(folder_, kCloseMarkNormalId);
  markHot_ = AboutBoxLoad(folder_, kCloseMarkHotId);
  font_ = QFont(QStringLiteral("Arial"));
  font_.setPixelSize(12);
  font_.setWeight(QFont::Normal);

  picture_ = AboutBoxLoad(folder_, kPictureId);
  setFixedSize(kWidth, kHeight);
  // Centred over the parent's window (the screen without one).
  if (parent) {
    const QRect frame = parent->window()->frameGeometry();
    move(frame.center() - QPoint(kWidth / 2, kHeight / 2));
  }
}

AboutBox::~AboutBox() {
  // The parent link is still intact here, as the base destructors run later.
  if (QWidget* owner = parentWidget()) owner->window()->update();
}

QString AboutBox::VersionText() {
  // The minor number is padded to two digits: 3 and 7 give "Version 3.07".
  return QStringLiteral("Version %1.%2")
      .arg(kVersionMajor)
      .arg(kVersionMinor, 2, 10, QLatin1Char('0'));
}

bool AboutBox::ProgramIsActive() const {
  // An installed check takes precedence, then the App's own state, and Qt's application state
  // serves when there is no App.
  if (activeCheck_) return activeCheck_();
  if (const App* app = App::Instance()) return app->IsActive();
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

QPoint AboutBox::PointerPos() const {
  // A replacement source has to answer in the dialog's own coordinates, because the result is
  // tested against CloseMarkRect.
  return pointerSource_ ? pointerSource_() : mapFromGlobal(QCursor::pos());
}

bool AboutBox::OnHoverTick() {
  // Tested before activateWindow, so the dialog does not pull the focus from another program. The
  // hover state stays as it was meanwhile.
  if (!ProgramIsActive()) return false;
  if (isVisible() && !isActiveWindow()) activateWindow();
  const bool over = CloseMarkRect().contains(PointerPos());
  if (over == hover_) return false;
  hover_ = over;
  repaint();
  return true;
}

void AboutBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!picture_.isNull()) painter.drawImage(rect(), picture_);  // stretched, no smoothing
  const QImage& mark = hover_ ? markHot_ : markNormal_;
  if (!mark.isNull())
    TransparentBlit(&painter, mark, CloseMarkRect().left(), CloseMarkRect().top(), mark.rect(),
                    kAboutBoxMarkKey);
  painter.setFont(font_);
  painter.setPen(QColor(0x64, 0x64, 0x64));
  painter.drawText(VersionRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   VersionText());
}

void AboutBox::mousePressEvent(QMouseEvent* event) {
  // A left press anywhere in the dialog closes it, not just one on the mark.
  if (event->button() == Qt::LeftButton) {
    reject();
    return;
  }
  QDialog::mousePressEvent(event);
}

void AboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The zero test keeps a repeated show event from starting a second timer whose id would replace
  // the first.
  if (timerId_ == 0) timerId_ = startTimer(kHoverIntervalMs);
}

void AboutBox::hideEvent(QHideEvent* event) {
  if (timerId_ != 0) {
    killTimer(timerId_);
    // Zero marks the timer as stopped, so the next show starts a new one.
    timerId_ = 0;
  }
  QDialog::hideEvent(event);
}

void AboutBox::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timerId_) {
    OnHoverTick();
    return;
  }
  QDialog::timerEvent(event);
}

}  // namespace dantrel
