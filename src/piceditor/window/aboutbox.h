#pragma once
// The about box: one picture stretched over the box, a small close mark
// that lights up while the pointer is over it, and the version number. Any
// left click closes it.

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

namespace dantrel {

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kPictureId = 2087;
  static constexpr int kCloseMarkNormalId = 2094;
  static constexpr int kCloseMarkHotId = 2093;
  static constexpr int kWidth = 530;
  static constexpr int kHeight = 348;
  static constexpr int kHoverIntervalMs = 10;
  static constexpr int kVersionMajor = 7;
  static constexpr int kVersionMinor = 0;
  static constexpr uint32_t kVersionColorRef = 0x646464;

  // The pictures come from the skin folder (EditorSkin::PicturePath).
  explicit AboutBox(QWidget* parent, const QString& pictureFolder = QString());
  // The main window repaints after the box.
  ~AboutBox() override;

  // The close mark, in client pixels (the mark is drawn at its corner).
  static QRect CloseMarkRect() { return QRect(QPoint(513, 3), QPoint(526, 16)); }
  static QRect VersionRect() { return QRect(QPoint(196, 327), QPoint(289, 336)); }
  // "Version 7.00".
  static QString VersionText();

  bool IsHover() const { return hover_; }
  // One tick of the hover timer: while the program is active the box is
  // made the active window and the hover flag follows the pointer (a
  // change repaints at once). True when the flag changed.
  bool OnHoverTick();

  // Seams for the tests: whether the program is active (default: the App's
  // flag, or Qt's application state without an App) and the pointer's
  // position in client pixels (default: the cursor's).
  void SetActiveCheck(std::function<bool()> check) { activeCheck_ = std::move(check); }
  void SetPointerSource(std::function<QPoint()> source) { pointerSource_ = std::move(source); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  bool ProgramIsActive() const;
  QPoint PointerPos() const;

  QString folder_;
  QImage picture_;
  QImage markNormal_;
  QImage markHot_;
  QFont font_;
  bool hover_ = false;
  int timerId_ = 0;
  std::function<bool()> activeCheck_;
  std::function<QPoint()> pointerSource_;
};

}  // namespace dantrel
