#pragma once
// The welcome dialog: a frameless picture with the ways to begin working
// painted on it as links. A click on a link ends the dialog with that
// link's choice (WelcomeMenu::Choice); the tutorials link opens the
// configured web address and the dialog stays; the last link switches the
// "ShowIntro" option. Enter, Escape and the close box end it with -1, so
// that no way of closing it is taken for a choice.

#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

#include "app/aboutdlg.h"

class IntroDlg : public PictureDialog {
 public:
  static constexpr int kDialogId = 4017;
  static constexpr int kHelpTopic = 654;
  static constexpr int kBackgroundPicture = 2238;
  static constexpr int kTickPicture = 8354;
  static constexpr int kWidth = 580;
  static constexpr int kHeight = 480;
  static constexpr int kAreaCount = 7;
  static constexpr int kTutorialsArea = 4;
  // The link to the photo edition; the photo edition itself has none.
  static constexpr int kPhotoEditionArea = 5;
  static constexpr int kShowIntroArea = 6;
  static constexpr int kClosed = -1;

  explicit IntroDlg(QWidget* parent);
  ~IntroDlg() override;

  // The area whose hit rectangle holds the client point (tested in the
  // order 2, 0, 1, 3, 4, 5, 6), else -1.
  static int HitTest(const QPoint& point);
  // An area's hit rectangle (empty for another index): its text rectangle
  // widened 68 pixels to the left and 14 up and down (the last area: 18 to
  // the left only).
  static QRect GetHotRect(int area);
  // Where the area's text is drawn; empty for an area the edition does not
  // have (the photo edition link in the photo edition), which is then
  // neither drawn nor highlighted nor hit.
  static QRect GetTextRect(int area);
  // The dialog's template extent in dialog units: 334 x 258, or 334 x 229
  // in the photo edition, which lacks the photo edition link's row. The
  // window itself is sized to the background picture in both editions.
  static QSize TemplateUnits();

  int GetHoverArea() const { return hover_; }
  // The tutorials address opened by its link (from the program's
  // defaults; http and https only).
  void SetTutorialsAddress(const QString& address) { tutorials_ = address; }

  // A click at the client point, as the left mouse button gives it.
  void ClickAt(const QPoint& point);
  void TrackMouse(const QPoint& point) override;

  // Enter and Escape: the dialog ends with -1.
  void accept() override;
  void reject() override;

 protected:
  void PaintContent(QPainter& painter) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString tutorials_;
  QImage tick_;
  int hover_ = -1;
};

// The welcome menu's dialog (WelcomeMenu::IntroDialog) over the frame.
namespace WelcomeMenu {
class IntroDialog;
}
class AppWin;
std::unique_ptr<WelcomeMenu::IntroDialog> MakeWelcomeDialog(AppWin& frame);
