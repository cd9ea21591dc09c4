/*
 * Checks the two rulers beside a view, from the plain functions that choose a scale, place ticks
 * and size the measuring bracket up to the widgets that draw them. The scale tests come first
 * because tick spacing and division counts build on them: units per pixel give a major step, and
 * that step's length in pixels gives the number of divisions. The cursor and origin-button tests
 * run on widgets without a view, fed with fixed points and a scripted menu answer. The last
 * fixture builds a full top-down view and compares ruler pixels with projected scene points, so it
 * also covers the offset between viewport and ruler.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <memory>
#include <optional>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "ui/rulerbar.h"

namespace {

// ---- The scale.

TEST(RulerScale, MajorSpacingFollowsTheLengthOf36Pixels) {
  struct Case {
    double lengthOf36Pixels;  // feet (or metres) that 36 pixels span
    double major;
  };
  // The step is the first of 1, 2, 5, 10, 20, 50 and so on that is not shorter than the length of
  // 36 pixels, so majors lie at least 36 pixels apart. An exact hit keeps its step (100 gives 100)
  // while 101 moves on to 200. A length below 1 still gives 1.
  const std::vector<Case> cases = {
      {0.5, 1.0},      {1.0, 1.0},    {1.5, 2.0},      {2.0, 2.0},    {3.0, 5.0},
      {5.0, 5.0},      {7.0, 10.0},   {10.0, 10.0},    {15.0, 20.0},  {30.0, 50.0},
      {51.0, 100.0},   {99.0, 100.0}, {100.0, 100.0},  {101.0, 200.0}, {700.0, 1000.0},
      {1200.0, 2000.0},
  };
  for (const Case& c : cases) {
    // The function takes units per pixel, so the length over 36 pixels is divided by 36 first.
    EXPECT_DOUBLE_EQ(RulerMajorSpacing(c.lengthOf36Pixels / 36.0), c.major)
        << c.lengthOf36Pixels;
  }
}

TEST(RulerScale, DivisionsSwitchWhereAQuarterOfTheStepRoundsTo11) {
  struct Case {
    double majorPixels;
    int divisions;
  };
  // A quarter of 41.9 is 10.475, which rounds to 10 and keeps 5 divisions; a quarter of 42 is
  // 10.5, which rounds to 11 and gives 10.
  const std::vector<Case> cases = {{36.0, 5}, {41.0, 5}, {41.9, 5}, {42.0, 10}, {90.0, 10}};
  for (const Case& c : cases)
    EXPECT_EQ(RulerDivisions(c.majorPixels), c.divisions) << c.majorPixels;
}

TEST(RulerScale, UnitPerPixelFromTheSpanOf1000Pixels) {
  struct Case {
    double inches;
    bool metric;
    double unit;
  };
  // 12000 inches over 1000 pixels are 12 inches, or 1 foot, per pixel; the metric row is that same
  // foot in metres. A zero span yields the minimum instead of 0, since a step's length in pixels
  // cannot be worked out from a unit of 0.
  const std::vector<Case> cases = {
      {12000.0, false, 1.0},
      {-12000.0, false, 1.0},  // right to left is as long
      {12000.0, true, kRulerMetresPerFoot},
      {0.0, false, kRulerMinUnitPerPixel},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(RulerUnitPerPixel(c.inches, c.metric), c.unit) << c.inches;

  // 36 pixels span 3 units here, so the major step is 5. It covers 5 / (3 / 36) = 60 pixels, and a
  // quarter of that, 15, is past the switch at 11, hence 10 divisions.
  const RulerScale scale = ComputeRulerScale(3.0 / 36.0);
  EXPECT_DOUBLE_EQ(scale.major, 5.0);
  EXPECT_NEAR(scale.majorPixels, 60.0, 1e-9);
  EXPECT_EQ(scale.divisions, 10);
}

// ---- The ticks.

std::vector<RulerTick> Majors(const std::vector<RulerTick>& ticks) {
  std::vector<RulerTick> majors;
  for (const RulerTick& tick : ticks)
    if (tick.kind == RulerTickKind::kMajor) majors.push_back(tick);
  return majors;
}

TEST(RulerTicks, LabelsCountFromTheOriginAndArePositiveOnBothSides) {
  // 1 foot per 36 pixels, 5 divisions; the origin at pixel 100.
  const RulerScale scale = ComputeRulerScale(1.0 / 36.0);
  ASSERT_EQ(scale.divisions, 5);
  const std::vector<RulerTick> majors = Majors(ComputeRulerTicks(scale, 100.0, 200, false));
  struct Expected {
    int position;
    const char* label;
  };
  // Majors step by 36 pixels from the origin at 100: 100 - 4 * 36 = -44 and 100 + 2 * 36 = 172,
  // while 208 would lie past the width of 200. The list may start before pixel 0, so code that
  // uses the ticks has to accept negative positions.
  const std::vector<Expected> expected = {{-44, "4'"},  {-8, "3'"},  {28, "2'"}, {64, "1'"},
                                          {100, "0'"}, {136, "1'"}, {172, "2'"}};
  ASSERT_EQ(majors.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(majors[i].position, expected[i].position) << i;
    EXPECT_EQ(majors[i].label, QString::fromUtf8(expected[i].label)) << i;
  }
}

TEST(RulerTicks, MetricLabelsAndTheMiddleTickOfTenDivisions) {
  // 1 m per 50 pixels: 10 divisions of 5 pixels, the origin at 0.
  const RulerScale scale = ComputeRulerScale(1.0 / 50.0);
  ASSERT_EQ(scale.divisions, 10);
  const std::vector<RulerTick> ticks = ComputeRulerTicks(scale, 0.0, 60, true);
  // Index 10 is read below, so a shorter list has to stop the test here.
  ASSERT_GE(ticks.size(), 11u);
  EXPECT_EQ(ticks[0].label, QStringLiteral("0 m"));
  EXPECT_EQ(ticks[10].label, QStringLiteral("1 m"));
  // Between the majors at index 0 and 10, the fifth tick is the middle one and the other eight are
  // minor. None of the nine carries a label.
  for (int i = 1; i < 10; ++i) {
    EXPECT_EQ(ticks[i].position, i * 5) << i;
    EXPECT_EQ(ticks[i].kind, i == 5 ? RulerTickKind::kMiddle : RulerTickKind::kMinor) << i;
    EXPECT_TRUE(ticks[i].label.isEmpty()) << i;
  }
}

TEST(RulerTicks, MinorPositionsRoundHalfAwayFromZero) {
  // 45 pixels per foot: minor steps of 4.5 pixels. The origin at 10 puts
  // the first step at -80.
  const RulerScale scale = ComputeRulerScale(1.0 / 45.0);
  ASSERT_EQ(scale.divisions, 10);
  const std::vector<RulerTick> ticks = ComputeRulerTicks(scale, 10.0, 20, false);
  ASSERT_GE(ticks.size(), 4u);
  // Two steps of 45 pixels before the origin: 10 - 90 = -80. The next ticks fall at -75.5, -71 and
  // -66.5, and the halves must move away from zero to -76 and -67; adding 0.5 and rounding down
  // would give -75 and -66.
  EXPECT_EQ(ticks[0].position, -80);
  EXPECT_EQ(ticks[1].position, -76);  // -75.5
  EXPECT_EQ(ticks[2].position, -71);
  EXPECT_EQ(ticks[3].position, -67);  // -66.5
  // With the origin at 0 the list starts at the origin itself, so the same halves are met on the
  // positive side, where they round up.
  const std::vector<RulerTick> atZero = ComputeRulerTicks(scale, 0.0, 20, false);
  EXPECT_EQ(atZero[1].position, 5);    // 4.5
  EXPECT_EQ(atZero[3].position, 14);   // 13.5
}

TEST(RulerTicks, AnOriginFarLeftStartsJustBeforeTheRuler) {
  const RulerScale scale = ComputeRulerScale(1.0 / 36.0);
  // About 27,778 major steps lie between this origin and the ruler. The ticks must start near the
  // left edge, at most two steps before it, and not at the origin.
  const double origin = -1000000.0;
  const std::vector<RulerTick> majors = Majors(ComputeRulerTicks(scale, origin, 100, false));
  ASSERT_FALSE(majors.empty());
  EXPECT_GT(majors.front().position, -2 * 36 - 1);
  EXPECT_LE(majors.front().position, 0);
  EXPECT_LT(majors.back().position, 100);
  for (const RulerTick& tick : majors) {
    // Works the label back from the position: a tick at -28 is 999972 pixels from the origin, and
    // 999972 / 36 = 27777 feet.
    const long feet = std::lround((tick.position - origin) / 36.0);
    EXPECT_EQ(tick.label, QString::number(feet) + u'\'') << tick.position;
  }
}

// ---- The measuring bracket.

TEST(RulerBracketTest, SpanAndTextByLengthAndPixels) {
  FakeApp app;
  struct Case {
    const char* name;
    Point3 start;
    Point3 end;
    int orientation;
    int startPixel;
    int endPixel;
    bool visible;
    int from;
    int to;
    const char* text;  // nullptr: no text
  };
  const Point3 o(0, 0, 0);
  // Length is in inches, in the ground plane for orientation 0, so the first row's height of 50
  // does not count and its length of about 1 stays hidden despite 100 pixels. The reversed row has
  // its pixels sorted to 100 and 200 and measures x alone: 60 inches are 5 feet, with z ignored.
  // Orientation 1 measures z, where 24 inches are 2 feet.
  const std::vector<Case> cases = {
      {"an inch or less in the ground plane", o, Point3(0.6f, 50.0f, 0.8f), 0, 0, 100, false, 0,
       0, nullptr},
      {"five pixels", o, Point3(24, 0, 0), 0, 10, 15, false, 10, 15, nullptr},
      {"six pixels", o, Point3(24, 0, 0), 0, 10, 16, true, 10, 16, nullptr},
      {"30 pixels, no text", o, Point3(120, 0, 0), 0, 70, 100, true, 70, 100, nullptr},
      {"40 pixels, no text", o, Point3(120, 0, 0), 0, 60, 100, true, 60, 100, nullptr},
      {"reversed, horizontal length", o, Point3(-60, 0, 24), 0, 200, 100, true, 100, 200,
       "  5'  "},
      {"vertical measures z", o, Point3(60, 0, -24), 1, 100, 200, true, 100, 200, "  2'  "},
  };
  for (const Case& c : cases) {
    const RulerBracket bracket =
        ComputeRulerBracket(c.start, c.end, c.orientation, c.startPixel, c.endPixel);
    EXPECT_EQ(bracket.visible, c.visible) << c.name;
    // For a hidden bracket the ends and the text are not compared, so those columns have no effect
    // in such rows.
    if (!c.visible) continue;
    EXPECT_EQ(bracket.from, c.from) << c.name;
    EXPECT_EQ(bracket.to, c.to) << c.name;
    EXPECT_EQ(bracket.text, c.text ? QString::fromUtf8(c.text) : QString()) << c.name;
  }
}

TEST(RulerBracketTest, MetricLength) {
  FakeApp app;
  ScopedMetric metric(app, true);
  // 39.370079 inches are one metre, and 50 pixels are enough for the text, unlike the 40 in the
  // table above.
  const RulerBracket bracket = ComputeRulerBracket(Point3(), Point3(39.370079f, 0, 0), 0, 0, 50);
  EXPECT_EQ(bracket.text, QStringLiteral("  1 m  "));
}

// ---- The cursor line.

const QRgb kBackground = qRgb(235, 235, 239);
// Each channel of the background taken from 255: 255 - 235 = 20 and 255 - 239 = 16.
const QRgb kInverted = qRgb(20, 20, 16);

TEST(RulerCursor, InvertingTwiceRestoresAndOnlyEveryOtherPixelChanges) {
  QImage picture(6, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 6; ++x) picture.setPixel(x, y, qRgb(x * 40, y * 30, 7));
  const QImage original = picture.copy();
  InvertDottedLine(picture, QRect(3, 1, 1, 6));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Dots are counted from the top of the line, not of the picture: the line starts at row 1,
      // so rows 1, 3 and 5 change.
      const bool dot = x == 3 && y >= 1 && y < 7 && (y - 1) % 2 == 0;
      const QRgb o = original.pixel(x, y);
      const QRgb expected = dot ? qRgb(255 - qRed(o), 255 - qGreen(o), 255 - qBlue(o)) : o;
      EXPECT_EQ(picture.pixel(x, y), expected) << x << "," << y;
    }
  }
  // 255 - (255 - v) is v again, so a second pass over the same rectangle removes the line without
  // a saved copy of the pixels.
  InvertDottedLine(picture, QRect(3, 1, 1, 6));
  EXPECT_EQ(picture, original);
}

TEST(RulerCursor, OnAScaledScreenEachDotCoversALogicalPixel) {
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(kBackground);
  // The ratio leaves the 8 x 8 device pixels as they are and makes them 4 x 4 logical ones.
  // Logical (1, 0) then covers device columns 2 and 3 in rows 0 and 1, and logical (1, 2) the same
  // columns in rows 4 and 5.
  picture.setDevicePixelRatio(2.0);
  InvertDottedLine(picture, QRect(1, 0, 1, 3));  // dots at logical (1, 0) and (1, 2)
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool dot = (x == 2 || x == 3) && (y <= 1 || y == 4 || y == 5);
      EXPECT_EQ(picture.pixel(x, y), dot ? kInverted : kBackground) << x << "," << y;
    }
  }
}

class RulerCursorWidget : public testing::TestWithParam<int> {};

TEST_P(RulerCursorWidget, TheLineFollowsTheCursorAndLeavesWithIt) {
  const int orientation = GetParam();
  const bool horizontal = orientation == RulerBar::kHorizontal;
  RulerBar ruler(orientation, nullptr);
  ruler.resize(horizontal ? QSize(120, 16) : QSize(16, 120));

  // The colours along the line through `at` (across the ruler, the base
  // line excluded).
  auto across = [&](int at) {
    // Grabbing paints the widget afresh, and RGB32 gives opaque pixels that compare equal to qRgb
    // values.
    const QImage picture = ruler.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<QRgb> pixels;
    for (int i = 0; i < 15; ++i)
      pixels.push_back(horizontal ? picture.pixel(at, i) : picture.pixel(i, at));
    return pixels;
  };
  // Even offsets must be inverted and odd ones untouched. A tick at the same place would break the
  // pattern, so the positions used below have to be free of ticks.
  auto dotted = [&](int at) {
    const std::vector<QRgb> pixels = across(at);
    for (int i = 0; i < 15; ++i)
      if (pixels[i] != (i % 2 == 0 ? kInverted : kBackground)) return false;
    return true;
  };
  auto plain = [&](int at) {
    for (QRgb pixel : across(at))
      if (pixel != kBackground) return false;
    return true;
  };

  // Both coordinates are equal, so the same number holds whether the ruler follows x or y.
  ruler.TrackCursorAt(QPoint(40, 40));
  ASSERT_TRUE(ruler.HasCursorLine());
  EXPECT_EQ(ruler.GetCursorLine(),
            horizontal ? QRect(40, 0, 1, 15) : QRect(0, 40, 15, 1));
  EXPECT_TRUE(dotted(40));

  // Moving on has to take the old line away as well as draw the new one.
  ruler.TrackCursorAt(QPoint(41, 41));
  EXPECT_TRUE(plain(40));
  EXPECT_TRUE(dotted(41));

  // The same position again changes nothing.
  ruler.TrackCursorAt(QPoint(41, 41));
  // Inverting a line a second time would erase it, so a repeated position must not end in a single
  // extra inversion.
  EXPECT_TRUE(dotted(41));

  ruler.TrackCursorAt(std::nullopt);
  EXPECT_FALSE(ruler.HasCursorLine());
  EXPECT_TRUE(plain(41));
}

INSTANTIATE_TEST_SUITE_P(BothRulers, RulerCursorWidget,
                         testing::Values(RulerBar::kHorizontal, RulerBar::kVertical));

// ---- The ruler origin.

class ScriptedOrigin : public RulerOrigin {
 public:
  // The command the scripted menu returns; 0 stands for a menu closed without a choice.
  int answer = 0;
  int asked = 0;

 protected:
  // Stands in for the menu, so a press can be tested without a user, and counts how often a choice
  // was requested.
  int ChooseCommand(const QPoint&) override {
    ++asked;
    return answer;
  }
};

TEST(RulerOriginButton, EitherButtonOffersTheMenuAndSendsTheChoice) {
  struct Case {
    Qt::MouseButton button;
    int answer;
    int asked;
    std::vector<int> sent;
  };
  // The sent numbers are written out, so a change to either command constant fails here. The
  // middle button has an answer ready, yet must neither ask for it nor send it.
  const std::vector<Case> cases = {
      {Qt::LeftButton, RulerOrigin::kSetOriginCommand, 1, {1804}},
      {Qt::RightButton, RulerOrigin::kResetOriginCommand, 1, {1243}},
      {Qt::LeftButton, 0, 1, {}},  // the menu was dismissed
      {Qt::MiddleButton, 1804, 0, {}},
  };
  for (const Case& c : cases) {
    ScriptedOrigin origin;
    origin.resize(16, 16);
    origin.answer = c.answer;
    std::vector<int> sent;
    origin.SetCommandSink([&](int command) { sent.push_back(command); });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), c.button,
                      c.button, Qt::NoModifier);
    // sendEvent returns after the press has been handled, so both counts can be checked at once.
    QCoreApplication::sendEvent(&origin, &press);
    EXPECT_EQ(origin.asked, c.asked) << c.button;
    EXPECT_EQ(sent, c.sent) << c.button;
  }
}

// ---- The rulers on a view.

// A Top-Down view of 640 x 480 with the rulers shown.
class RulerOnViewTest : public testing::Test {
 protected:
  RulerOnViewTest() {
    // Keeps the view that was current before, for the destructor to put back.
    previousView_ = SetView(nullptr);
    view = std::make_unique<View>();
    view->AdoptDevice(std::make_unique<NullDevice>());
    settings = std::make_unique<Settings>();
    settings->showRulers = true;
    const Point2 extent = settings->GetDrawingExtent();
    view->ResetCameras(Point3(extent.x, 0.0f, extent.y), true);
    // The two points differ in height alone, so the camera looks straight down on (600, 0, 600).
    view->SetSlotCamera(View::kSlotTopDown, Point3(600, 1200, 600), Point3(600, 0, 600), true);
    view->resize(640, 480);
    view->show();
    view->UpdateRulerVisibility();
    // One pixel wider on purpose: Qt sends no resize event for an unchanged size, and the rulers
    // have just been switched on.
    view->resize(641, 480);
  }
  ~RulerOnViewTest() override {
    // Settings and view go before the former view is made current again, so nothing created here
    // outlives the test.
    settings.reset();
    view.reset();
    SetView(previousView_);
  }

  // Where a scene point lies along the horizontal ruler.
  int RulerColumn(const Point3& point) const {
    // The projection is in viewport pixels. Adding the viewport's corner within the view and
    // subtracting the ruler's position turns it into a column of the ruler.
    const ScreenPoint screen = view->ProjectToScreen(point);
    const QPoint offset =
        view->GetViewport()->mapTo(view.get(), QPoint(0, 0)) - view->GetHorizontalRuler()->pos();
    return screen.x + offset.x();
  }
  static bool IsFullLine(const QImage& picture, int x) {
    // The line has to be black over the full height; a shorter tick leaves other colours in its
    // column and does not count.
    for (int y = 0; y < picture.height(); ++y)
      if (picture.pixel(x, y) != qRgb(0, 0, 0)) return false;
    return true;
  }

  // Declared first, so it exists before the constructor's body runs and is destroyed after the
  // other members.
  FakeApp app;
  View* previousView_ = nullptr;
  std::unique_ptr<View> view;
  std::unique_ptr<Settings> settings;
};

TEST_F(RulerOnViewTest, TheOriginsMajorTickAndTheBracketLieUnderTheirScenePoints) {
  RulerBar* ruler = view->GetHorizontalRuler();
  ASSERT_NE(ruler, nullptr);
  ASSERT_TRUE(ruler->isVisible());
  ASSERT_GT(ruler->width(), 100);

  settings->rulerOrigin = Point3(580, 0, 600);
  const int origin = RulerColumn(settings->rulerOrigin);
  // These two limits keep the columns origin - 1 to origin + 1, read below, inside the picture.
  ASSERT_GT(origin, 0);
  ASSERT_LT(origin, ruler->width() - 1);
  QImage picture = ruler->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The projection is truncated here and rounded by the ruler: one full
  // line within a pixel of it.
  std::vector<int> lines;
  for (int x = origin - 1; x <= origin + 1; ++x)
    if (IsFullLine(picture, x)) lines.push_back(x);
  // Exactly one: no line means the tick is misplaced, and two would mean it is drawn wider than a
  // pixel.
  EXPECT_EQ(lines.size(), 1u) << origin;

  // A segment from 400 to 800 along x: the bracket fills the span between
  // its ends.
  const Point3 start(400, 0, 600);
  const Point3 end(800, 0, 600);
  const int from = RulerColumn(start);
  const int to = RulerColumn(end);
  // Keeps the samples 3 pixels inside either end well apart.
  ASSERT_GT(to - from, 40);
  ruler->StartMeasure(start);
  ruler->UpdateMeasure(end);
  picture = ruler->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb fill = qRgb(243, 235, 212);
  // Samples lie 2 pixels outside and 3 inside the ends, since the projected columns can be a pixel
  // off the ruler's own rounding.
  EXPECT_NE(picture.pixel(from - 2, 2), fill);
  EXPECT_EQ(picture.pixel(from + 3, 2), fill);
  EXPECT_EQ(picture.pixel(to - 3, 2), fill);
  EXPECT_NE(picture.pixel(to + 2, 2), fill);
  ruler->EndMeasure();
  picture = ruler->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The same pixel that was filled before shows that ending the measurement clears the bracket.
  EXPECT_NE(picture.pixel(from + 3, 2), fill);
}

TEST_F(RulerOnViewTest, TheCursorLineShowsOnlyWhileTheCursorIsOverTheView) {
  Viewport* viewport = view->GetViewport();
  RulerBar* horizontal = view->GetHorizontalRuler();
  RulerBar* vertical = view->GetVerticalRuler();
  const QPoint inside = viewport->mapToGlobal(QPoint(50, 60));
  QCursor::setPos(inside);
  // Some platforms ignore setPos, and the checks below would then fail for reasons outside the
  // rulers.
  if (QCursor::pos() != inside) GTEST_SKIP() << "the cursor cannot be moved here";

  horizontal->TrackCursor();
  vertical->TrackCursor();
  ASSERT_TRUE(horizontal->HasCursorLine());
  ASSERT_TRUE(vertical->HasCursorLine());
  // Each ruler follows one coordinate, in its own system: the horizontal one x, the vertical one
  // y.
  EXPECT_EQ(horizontal->GetCursorLine().x(), horizontal->mapFromGlobal(inside).x());
  EXPECT_EQ(vertical->GetCursorLine().y(), vertical->mapFromGlobal(inside).y());

  // Over the ruler origin, outside the view's client area.
  QCursor::setPos(view->mapToGlobal(QPoint(2, 2)));
  // The rulers are asked again after the move, and each must now drop the line it had.
  horizontal->TrackCursor();
  vertical->TrackCursor();
  EXPECT_FALSE(horizontal->HasCursorLine());
  EXPECT_FALSE(vertical->HasCursorLine());
}

}  // namespace
