#pragma once
// The start-up screens.
//
// SplashWindow: the program's picture with its version, shown while the
// program loads. It shows the busy cursor, can be dragged anywhere by the
// picture, and does not go away on a click or on the window system's close
// request: only start-up closes it.
//
// StartupMsg: the message shown once per machine when the 3-D views are
// drawn in software: a rich-text page from the data folder with the video
// card's name filled in, and a box to stop showing it.

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSplashScreen>
#include <QString>
#include <memory>

#include "ui/entrydlgs.h"

class QTextBrowser;
class QCheckBox;

class SplashWindow : public QSplashScreen {
 public:
  static constexpr int kPicture = 2098;

  // The splash over the picture (made by Create).
  explicit SplashWindow(const QPixmap& picture);
  ~SplashWindow() override;

  // The splash of the program's picture, or null when the picture cannot be
  // read (start-up then goes on without one).
  static std::unique_ptr<SplashWindow> Create();

  // Where the version text is drawn: the rectangle 196, 327 to 290, 337,
  // moved into a smaller picture so that it stays readable.
  static QRect VersionRect(const QSize& picture);
  const QString& GetVersionText() const { return version_; }

  // Closes the splash and gives the window (when given) the focus and the
  // foreground.
  void Close(QWidget* focus);
  bool IsCloseAllowed() const { return closeAllowed_; }

 protected:
  void drawContents(QPainter* painter) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QString version_;
  QPoint dragOffset_;
  bool dragging_ = false;
  bool closeAllowed_ = false;
};

// The plain text of a rich-text (RTF) document: paragraphs and line breaks
// become line ends, tabs stay, escaped and Unicode characters are decoded,
// and font tables, colour tables, pictures and other hidden groups are left
// out. Damaged input gives what could be read.
QString RichTextToPlain(const QByteArray& rtf);
// Web addresses (http, https, www.) in the plain text become links; the
// rest is escaped; line breaks stay.
QString PlainTextToLinkedHtml(const QString& text);

// The text with its first "[VIDEOCARD]" (in any case) replaced by the name.
QString SubstituteVideoCard(const QString& text, const QString& cardName);

class StartupMsg : public BaseDialog {
 public:
  static constexpr int kDialogId = 8418;
  static constexpr int kCaptionString = 8420;  // "Video Card Compatibility Check"
  static constexpr int kShowAgainId = 8419;
  static constexpr int kMessageId = 3065;
  // The largest message file read.
  static constexpr uint32_t kMaxFileSize = 1u << 20;

  // The message of the file (a data path, or a real path when no file
  // manager runs); the card's name fills in "[VIDEOCARD]".
  StartupMsg(QWidget* parent, const QString& caption, const QString& path,
             const QString& cardName);
  ~StartupMsg() override;

  // The box's state when the dialog ended: 0 ticked (show it again), 1
  // cleared, 2 mixed.
  int GetShowAgain() const { return showAgain_; }
  QString GetMessageText() const;
  QTextBrowser* GetMessageControl() const { return message_; }

  // Whether start-up shows the message: not yet checked ("HWChecked" 0)
  // and the views drawn in software.
  static bool IsWanted(int hwChecked, bool softwareDevice);
  // Runs it over the window when wanted and stores "HWChecked" = 1 once
  // the box was cleared.
  static void RunAtStartup(QWidget* window, bool softwareDevice, const QString& cardName);

 protected:
  void DoDataExchange(DataExchange& dx) override;

 private:
  void LoadMessage(const QString& path, const QString& cardName);

  QTextBrowser* message_ = nullptr;
  int showAgain_ = 0;
};

class QMainWindow;
// Start-up's step after the main window shows: the message above over the
// window, when the current device draws in software and it was not turned
// off.
void ShowStartupMessage(QMainWindow* window);
