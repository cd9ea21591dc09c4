#pragma once
// The about box, and PictureDialog, the frameless picture dialogs it shares
// with the welcome dialog: a background picture of a fixed size, a close
// box in the top right corner that lights up under the mouse, and the
// program's version text, all painted by the dialog itself.

#include <QImage>
#include <QRect>
#include <QString>

#include "ui/entrydlgs.h"

class PictureDialog : public BaseDialog {
 public:
  static constexpr int kCloseBoxPicture = 2225;
  static constexpr int kCloseBoxHotPicture = 2224;

  // The background picture (a resource id) is shown at the dialog's size;
  // the close box and the version text lie in their client rectangles.
  PictureDialog(QWidget* parent, int helpTopic, int backgroundId, const QSize& size,
                const QRect& closeBox, const QRect& versionRect);
  ~PictureDialog() override;

  const QRect& GetCloseBox() const { return closeBox_; }
  bool IsOverCloseBox() const { return overCloseBox_; }
  // The version line drawn on the picture ("Version 1.16").
  const QString& GetVersionText() const { return version_; }
  void SetVersionText(const QString& text);

  // Follows the mouse at a client point (outside the dialog: any point
  // off its rectangle); repaints what changed.
  virtual void TrackMouse(const QPoint& point);

 protected:
  // The picture, then what the dialog adds, then the close box and the
  // version text.
  void paintEvent(QPaintEvent* event) override;
  // What a dialog paints over its background.
  virtual void PaintContent(QPainter& painter) {}
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

  // The dialog's text font: Arial, 12 pixels high.
  static QFont TextFont();

 private:
  QImage background_;
  QImage closePictures_[2];
  QRect closeBox_;
  QRect versionRect_;
  QString version_;
  bool overCloseBox_ = false;
};

// Help > About: the program's picture with its version; a click anywhere
// closes it, as do Enter and Escape.
class AboutBox : public PictureDialog {
 public:
  static constexpr int kDialogId = 4000;
  static constexpr int kBackgroundPicture = 2000;
  static constexpr int kWidth = 530;
  static constexpr int kHeight = 348;

  explicit AboutBox(QWidget* parent);
  ~AboutBox() override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// Runs the about box over the frame; the frame repaints afterwards.
void ShowAboutBox(QWidget* frame);
