// The start-up screens: the splash that only start-up may close, that a
// click does not hide and that the mouse drags; the rich-text page read to
// plain text (including damaged pages); the card's name filled in; and the
// start-up message's "show again" box deciding whether it comes back.

#include "app/splash.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QApplication>

#include "app/helpcommands.h"
#include "platform/profile.h"
#include "ui/checkbox.h"

namespace {

// These tests drive the start-up windows without a user. Mouse events are built by hand and sent
// straight to the splash, rich-text pages are passed to the converter as bytes, and the start-up
// message runs against a profile and a page file made for the test. Where the message runs
// modally, a timer queued beforehand presses its buttons from inside the modal loop.
QPixmap Picture(int width, int height) {
  QPixmap picture(width, height);
  picture.fill(Qt::darkGreen);
  return picture;
}

// Takes a screen position and works out the local one at the moment of sending, which matters in a
// drag because the window has moved since the last event. A move names no button of its own; the
// last argument tells which buttons are held.
void SendMouse(QWidget& widget, QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons) {
  const QPointF local = widget.mapFromGlobal(QPointF(global));
  QMouseEvent event(type, local, QPointF(global),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &event);
}

}  // namespace

TEST(SplashWindowTest, OnlyStartUpClosesItAndAClickDoesNotHideIt) {
  SplashWindow splash(Picture(480, 300));
  splash.show();
  EXPECT_EQ(splash.cursor().shape(), Qt::WaitCursor);

  // The window system's close request (Alt+F4) and a click leave it up.
  EXPECT_FALSE(splash.close());
  // The point is inside the 480 by 300 picture, so press and release together make a full click on
  // it.
  const QPoint inside = splash.mapToGlobal(QPoint(100, 100));
  SendMouse(splash, QEvent::MouseButtonPress, inside, Qt::LeftButton);
  SendMouse(splash, QEvent::MouseButtonRelease, inside, Qt::NoButton);
  EXPECT_TRUE(splash.isVisible());

  QWidget frame;
  frame.show();
  // Close with a capital C is the splash's own method, unlike the QWidget close() refused above.
  // It allows closing and hides the window.
  splash.Close(&frame);
  EXPECT_TRUE(splash.IsCloseAllowed());
  EXPECT_FALSE(splash.isVisible());
}

TEST(SplashWindowTest, DraggingThePictureMovesIt) {
  SplashWindow splash(Picture(480, 300));
  splash.show();
  splash.move(100, 80);
  // Fixed before the drag starts. Mapping the same local point again after a move would give
  // another screen position.
  const QPoint start = splash.mapToGlobal(QPoint(50, 40));
  SendMouse(splash, QEvent::MouseButtonPress, start, Qt::LeftButton);
  SendMouse(splash, QEvent::MouseMove, start + QPoint(30, 25), Qt::LeftButton);
  SendMouse(splash, QEvent::MouseMove, start + QPoint(60, 45), Qt::LeftButton);
  SendMouse(splash, QEvent::MouseButtonRelease, start + QPoint(60, 45), Qt::NoButton);
  // The window follows the distance from the press, not the sum of the moves: (100, 80) plus (60,
  // 45) is (160, 125), whereas adding both steps would give (190, 150).
  EXPECT_EQ(splash.pos(), QPoint(160, 125));
  // A move without the button held does nothing.
  SendMouse(splash, QEvent::MouseMove, start + QPoint(200, 200), Qt::NoButton);
  EXPECT_EQ(splash.pos(), QPoint(160, 125));
}

// The expected places fit a wished corner of (196, 327), pulled in to leave 4 pixels at the right
// and bottom and never below 0. A width of 250 gives 250 - 94 - 4 = 152, and a height of 300 gives
// 300 - 10 - 4 = 286. The size stays 94 by 10 even on a smaller picture.
TEST(SplashWindowTest, TheVersionStaysOnThePicture) {
  const struct {
    QSize picture;
    QRect rect;
  } cases[] = {
      {{530, 348}, {196, 327, 94, 10}},
      {{480, 300}, {196, 286, 94, 10}},
      {{250, 200}, {152, 186, 94, 10}},
      {{50, 8}, {0, 0, 94, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
    EXPECT_EQ(SplashWindow::VersionRect(c.picture), c.rect);
  }
}

TEST(RichTextTest, ThePageReadsAsPlainText) {
  const struct {
    const char* name;
    const char* rtf;
    const char* text;
  } cases[] = {
      {"paragraphs, bold and sizes",
       R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}\pard\f0\fs18 \b\fs22 Title\b0\fs18 \par\par)"
       "\r\n"
       R"(Body text\par})",
       "Title\n\nBody text\n"},
      {"escaped braces and backslash", R"({\rtf1 a\{b\}c\\d})", "a{b}c\\d"},
      {"code-page bytes", R"({\rtf1 caf\'e9 \'fcber})", "caf\xc3\xa9 \xc3\xbc" "ber"},
      {"unicode with its fallback dropped", R"({\rtf1\uc1 x\u8364?y\u-3913?z})",
       "x\xe2\x82\xacy\xef\x82\xb7z"},
      {"hidden groups", R"({\rtf1{\colortbl;\red0\green0\blue0;}{\*\generator Writer;}{\info{\title T}}shown})",
       "shown"},
      {"tabs and line breaks", "{\\rtf1 a\\tab b\\line c}", "a\tb\nc"},
      {"a truncated page keeps what was read", R"({\rtf1 start\par {\b more)", "start\nmore"},
      {"stray closing braces", R"(}}{\rtf1 ok}})", "ok"},
      {"a control word cut at the end", R"({\rtf1 end\)", "end"},
      {"a bad hex escape", R"({\rtf1 a\'zzb})", "azzb"},
      {"not rich text at all", "plain words", "plain words"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RichTextToPlain(QByteArray(c.rtf)), QString::fromUtf8(c.text));
  }
  // Groups nested without end stop the reading, not the program.
  const QByteArray deep = QByteArray("{\\rtf1 top") + QByteArray(100000, '{') + "x";
  // Text read before the nesting is kept, and the "x" behind the 100000 braces is never reached.
  EXPECT_EQ(RichTextToPlain(deep), QStringLiteral("top"));
}

// The marker is found in either case, and a second one stays in the text as it stands.
TEST(RichTextTest, TheCardsNameFillsInTheFirstMarkerOnly) {
  const struct {
    const char* text;
    const char* out;
  } cases[] = {
      {"Your card: [VIDEOCARD].", "Your card: Mesa llvmpipe."},
      {"lower [videocard] case", "lower Mesa llvmpipe case"},
      {"[VIDEOCARD] and [VIDEOCARD]", "Mesa llvmpipe and [VIDEOCARD]"},
      {"no marker", "no marker"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SubstituteVideoCard(QString::fromLatin1(c.text), QStringLiteral("Mesa llvmpipe")),
              QString::fromLatin1(c.out));
  }
}

class StartupMsgTest : public testing::Test {
 protected:
  StartupMsgTest() {
    previousProfile_ = platform::GetProfile().DisplayName();
    // The switch comes before the removal, because FileName() refers to the current profile; the
    // other way round would delete the one in use before the test.
    platform::SetProfileName(QStringLiteral("Hortane Startup Message Test"));
    QFile::remove(platform::GetProfile().FileName());
    path = dir.filePath(QStringLiteral("videocard_low.rtf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({\rtf1\ansi Your card [VIDEOCARD] draws slowly.\par See https://example.invalid/cards.})");
  }
  ~StartupMsgTest() override {
    // Removed while the test's profile is still current, for the same reason, and only then is the
    // former one restored.
    QFile::remove(platform::GetProfile().FileName());
    platform::SetProfileName(previousProfile_);
  }

  // An absent value reads as 0, the same as a message that is still wanted.
  int HwChecked() const {
    return platform::GetProfile().GetProfileInt(QStringLiteral("Settings"),
                                                QStringLiteral("HWChecked"), 0);
  }

  // Declared first, so the directory exists when the constructor body builds the page's path in
  // it.
  QTemporaryDir dir;
  QString path;
  QString previousProfile_;
};

// The page ends its address with a full stop. That stays in the text but must not become part of
// the link.
TEST_F(StartupMsgTest, TheMessageNamesTheCardAndLinksItsAddress) {
  StartupMsg dialog(nullptr, QStringLiteral("Video Card Compatibility Check"), path,
                    QStringLiteral("Mesa llvmpipe"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Video Card Compatibility Check"));
  EXPECT_EQ(dialog.GetMessageText(),
            QStringLiteral("Your card Mesa llvmpipe draws slowly.\nSee https://example.invalid/cards."));
  EXPECT_TRUE(dialog.GetMessageControl()->toHtml().contains(
      QStringLiteral("href=\"https://example.invalid/cards\"")));
  EXPECT_TRUE(dialog.GetMessageControl()->isReadOnly());
  EXPECT_TRUE(dialog.Item<QCheckBox>(StartupMsg::kShowAgainId)->isChecked());

  // A missing file leaves the message empty.
  StartupMsg empty(nullptr, QString(), dir.filePath(QStringLiteral("missing.rtf")), QString());
  EXPECT_TRUE(empty.GetMessageText().isEmpty());
}

TEST_F(StartupMsgTest, ClearingTheBoxStopsItComingBack) {
  // The message is wanted only when the stored value is 0 and the device is a software one.
  EXPECT_TRUE(StartupMsg::IsWanted(0, true));
  EXPECT_FALSE(StartupMsg::IsWanted(1, true));
  EXPECT_FALSE(StartupMsg::IsWanted(0, false));

  const struct {
    const char* name;
    bool untick;
    bool close;  // Close; else Escape
    int stored;
  } cases[] = {
      {"left ticked", false, true, 0},
      {"cleared and closed", true, true, 1},
      {"ticked and escaped", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartupMsg dialog(nullptr, QString(), path, QString());
    dialog.show();
    // The box starts ticked, so a single click clears it.
    if (c.untick) dialog.Item<QCheckBox>(StartupMsg::kShowAgainId)->click();
    if (c.close) {
      dialog.accept();
    } else {
      dialog.reject();
    }
    EXPECT_EQ(dialog.GetShowAgain() != Checkbox::kChecked, c.stored == 1);
  }

  // At start-up on a software device: the message runs over the window; a
  // cleared box stores "HWChecked" = 1, after which it never comes again.
  QWidget window;
  window.show();
  int shown = 0;
  // Runs inside the message's modal loop. With no message open it does nothing, so the counter
  // tells how many were really shown.
  auto clearAndClose = [&shown] {
    if (auto* dialog = dynamic_cast<StartupMsg*>(QApplication::activeModalWidget())) {
      ++shown;
      dialog->Item<QCheckBox>(StartupMsg::kShowAgainId)->click();
      dialog->accept();
    }
  };
  // Queued before the call, since RunAtStartup returns only after the message has been closed.
  QTimer::singleShot(0, clearAndClose);
  StartupMsg::RunAtStartup(&window, true, QStringLiteral("Mesa"));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(HwChecked(), 1);
  QTimer::singleShot(0, clearAndClose);
  StartupMsg::RunAtStartup(&window, true, QStringLiteral("Mesa"));
  // No modal loop has run this time, so the waiting timer is let through here. Otherwise it would
  // still be pending in the next step.
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, 1);
  // A hardware device never shows it.
  platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("HWChecked"), 0);
  QTimer::singleShot(0, clearAndClose);
  // The stored value is back at 0, so only the hardware flag can keep the message away.
  StartupMsg::RunAtStartup(&window, false, QStringLiteral("Mesa"));
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, 1);
}
