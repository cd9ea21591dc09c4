// The about box: a click anywhere closes it, so do Enter and Escape; the
// close box follows the mouse; Help > About runs it over the frame.

#include "app/aboutdlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "app/helpcommands.h"

namespace {

// Sends the left-button press with no release after it, so the box has to close on the press
// itself. sendEvent delivers synchronously, which lets the caller check the outcome on the next
// line.
void Click(QWidget& widget, const QPoint& point) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), widget.mapToGlobal(QPointF(point)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
}

}  // namespace

TEST(AboutBoxTest, AClickAnywhereOrAKeyClosesIt) {
  const struct {
    const char* name;
    QPoint click;  // (-1, -1): a key instead
    int key;
  } cases[] = {
      {"on the close box", {520, 10}, 0},
      {"in the middle of the picture", {265, 174}, 0},
      {"on the version text", {200, 332}, 0},
      {"in the bottom left corner", {0, 347}, 0},
      {"Escape", {-1, -1}, Qt::Key_Escape},
      {"Enter", {-1, -1}, Qt::Key_Return},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AboutBox box(nullptr);
    bool finished = false;
    // Connected before the box can close, because the signal is not repeated for a late listener.
    // The box is opened with show(), not exec(), so the test keeps control and sends the events
    // itself.
    QObject::connect(&box, &QDialog::finished, [&finished](int) { finished = true; });
    box.show();
    EXPECT_EQ(box.size(), QSize(AboutBox::kWidth, AboutBox::kHeight));
    if (c.key == 0) {
      Click(box, c.click);
    } else {
      QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
      QCoreApplication::sendEvent(&box, &press);
    }
    EXPECT_TRUE(finished);
    EXPECT_FALSE(box.isVisible());
  }
}

TEST(AboutBoxTest, TheCloseBoxLightsUpOnlyUnderTheMouse) {
  AboutBox box(nullptr);
  box.show();
  // The corners (513, 3) and (526, 16) count as inside while (527, 17) is already outside, so the
  // last column and row belong to the close box. The final move leaves the widget and must switch
  // the highlight off again.
  const struct {
    QPoint at;
    bool over;
  } moves[] = {{{100, 100}, false}, {{513, 3}, true}, {{526, 16}, true},
               {{527, 17}, false},  {{520, 10}, true}, {{-1, -1}, false}};
  for (const auto& m : moves) {
    SCOPED_TRACE(testing::Message() << m.at.x() << "," << m.at.y());
    box.TrackMouse(m.at);
    EXPECT_EQ(box.IsOverCloseBox(), m.over);
  }
  EXPECT_FALSE(box.GetVersionText().isEmpty());
}

TEST(AboutBoxTest, HelpAboutRunsItOverTheFrame) {
  QWidget frame;
  frame.show();
  QString seen;
  // Queued before the command runs, because Run() does not return until the modal box closes. The
  // timer fires inside the box's own event loop, notes what is open and rejects it.
  QTimer::singleShot(0, [&seen] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = dynamic_cast<AboutBox*>(modal)) {
      seen = box->objectName();
      if (box->parentWidget()) seen += QStringLiteral(" over ") + box->parentWidget()->objectName();
      box->reject();
    } else if (modal) {
      // Some other modal widget is closed as well, so that Run() can return and the test fails on
      // the empty string instead of hanging.
      modal->close();
    }
  });
  frame.setObjectName(QStringLiteral("frame"));
  HelpCommands::Run(HelpCommands::kAbout, &frame);
  EXPECT_EQ(seen, QStringLiteral("AboutBox over frame"));
}
