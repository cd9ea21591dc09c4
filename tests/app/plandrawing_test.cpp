// A slope in the view Hortane Pro opens in (top-down), run whole: dragged
// across the middle of the lot with the Terrain toolbar's "Slope", it rises
// by the panel's default rise over the drag; the grid still shows over the
// raised ground beyond its top; and with the move tool only a click on the
// ramp itself selects it, so that a click on the lawn either side of the
// ramp clears the selection.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "app/settings.h"
#include "objects/terrain/slope.h"

namespace {

constexpr int kCmdSlope = 1533;
constexpr int kCmdMove = 1701;

std::vector<Object*> Selected() {
  std::vector<Object*> out;
  GetScene()->CollectSelected(out, false);
  return out;
}

void DragIn(const QPoint& from, const QPoint& to) {
  QWindow* window = ViewWindow();
  QCursor::setPos(window->mapToGlobal(from));
  QTest::mouseMove(window, from);
  Frames(1, 2000);
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
  Frames(1, 2000);
  QTest::mouseMove(window, (from + to) / 2);
  Frames(1, 2000);
  QTest::mouseMove(window, to);
  Frames(1, 2000);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
  Frames(2, 4000);
}

// What the view shows on the screen.
QImage ScreenOfView() {
  QWidget* widget = GetView()->FocusWidget();
  const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// Pixels of the region within a few steps of the colour (the major grid
// lines are drawn opaque).
int PixelsOf(const QImage& image, const QRect& region, QRgb colour) {
  int count = 0;
  const QRect inside = region & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (std::abs(qRed(pixel) - qRed(colour)) <= 12 &&
          std::abs(qGreen(pixel) - qGreen(colour)) <= 12 &&
          std::abs(qBlue(pixel) - qBlue(colour)) <= 12) {
        ++count;
      }
    }
  }
  return count;
}

void Drive(App& app, const QString&, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  EXPECT_EQ(GetView()->GetActiveSlot(), View::kSlotTopDown);
  Settings* settings = GetSettings();
  ASSERT_NE(settings, nullptr);
  settings->showGrid = true;
  const QSize size = GetView()->ClientSize();
  const auto at = [&size](int xPercent, int yPercent) {
    return QPoint(size.width() * xPercent / 100, size.height() * yPercent / 100);
  };

  // Up to the right, from 40% to 55% of the view's width.
  ASSERT_TRUE(Trigger(frame, kCmdSlope)) << "no live \"Slope\" menu item";
  DragIn(at(40, 50), at(55, 50));
  const std::vector<Slope*> slopes = SceneObjectsOf<Slope>();
  ASSERT_EQ(slopes.size(), 1u) << "the drag made no slope";
  Slope* slope = slopes[0];
  ASSERT_EQ(slope->Labels().size(), 3u);
  const SlopeLabel& middle = slope->Labels()[1];
  EXPECT_FLOAT_EQ(middle.top.y, Slope::kDefaultRise);
  EXPECT_GT(middle.top.x, middle.toe.x) << "the ground rises towards the drag's end";
  ASSERT_TRUE(Frames(4));

  // The grid is drawn over the flat lawn and over the raised ground alike.
  const QImage screen = ScreenOfView();
  const QRgb major = settings->gridMajorColor & 0xFFFFFFu;
  const int flat = PixelsOf(screen, QRect(at(5, 20), at(30, 80)), major);
  const int raised = PixelsOf(screen, QRect(at(70, 20), at(95, 80)), major);
  EXPECT_GT(flat, 0) << "no grid over the flat lawn";
  EXPECT_GT(raised, flat / 4) << "the grid vanishes over the raised ground (" << raised
                              << " grid pixels there, " << flat << " over the lawn)";

  // The move tool: the ramp selects the slope, the lawn either side of it
  // selects nothing.
  ASSERT_TRUE(Trigger(frame, kCmdMove)) << "no live \"Move\" menu item";
  ASSERT_TRUE(Frames(2));
  const struct {
    int x, y;  // percent of the view
    Object* picked;
  } clicks[] = {
      {47, 50, slope},    // on the ramp
      {15, 50, nullptr},  // the lawn below the slope's foot
      {47, 30, slope},
      {85, 50, nullptr},  // the raised lawn beyond its top
      {47, 70, slope},
      {85, 30, nullptr},
  };
  for (const auto& click : clicks) {
    SCOPED_TRACE(testing::Message() << "click at " << click.x << "%, " << click.y << "%");
    ClickInView(at(click.x, click.y), Qt::LeftButton);
    ASSERT_TRUE(Frames(2));
    const std::vector<Object*> selected = Selected();
    if (click.picked == nullptr) {
      EXPECT_TRUE(selected.empty());
    } else {
      EXPECT_EQ(selected, std::vector<Object*>{click.picked});
    }
  }
  done = true;
}

}  // namespace

TEST(PlanDrawingInTheProgram, SlopeShowsTheGridAndIsPickedOnItsRampOnly) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/plan.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
