/*
 * Exercises a plan window on which the icons of a house, a pond and a fence are dragged about a
 * square of ground. The tests write small style files, make the window for a terrain of a given
 * side, set the styles and then compare outlines, picks and positions with numbers worked out by
 * hand. Mouse events go straight to the window and take effect before the call returns, so its
 * state can be read at once. Two measures run side by side: window pixels with y downwards, and
 * world units with z upwards. The window has to be made before any of the mouse helpers is used.
 */
#include "ui/placementwin.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <memory>

#include "landscapestyles.h"
#include "syntheticinput.h"
#include "ui/uimetrics.h"

namespace {

// The expected numbers rest on this side. It divides evenly by 2 and by 6, so on a terrain of 3000
// pixel 147 is exactly 1500 and pixel 49 exactly 500; one pixel is about 10.2 units.
constexpr int kSide = 294;
const QString kHouse = QStringLiteral("data\\building\\style\\house.sty");
const QString kPond = QStringLiteral("data\\pond\\pond.sty");
const QString kFence = QStringLiteral("data\\deck_fence\\fence_style\\fence.sty");

class PlacementWinTest : public LandscapeWorld {
 protected:
  PlacementWinTest() {
    page.resize(kSide + 20, kSide + 20);
    page.show();
  }

  // The window over a square of the side, for a terrain of side s.
  void Make(float s) {
    // A second call throws the earlier window away together with its styles and positions. The
    // tests that go through several terrain sizes rely on starting afresh.
    plan = std::make_unique<PlacementWin>();
    // A failed assertion in a helper returns from the helper alone, so the test that called it
    // would still go on.
    ASSERT_TRUE(plan->Create(&page, QRect(10, 10, kSide, kSide), s));
    plan->show();
  }

  void Press(const QPoint& at) { synthetic::Mouse(plan.get(), QEvent::MouseButtonPress, at); }
  // A move with the left button held, as a drag makes it.
  void Move(const QPoint& to) {
    // A move is caused by no button, so the button is given as none and the left one appears among
    // those held down. That second value is what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(plan->mapToGlobal(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plan.get(), &move);
  }
  void Release(const QPoint& at) {
    synthetic::Mouse(plan.get(), QEvent::MouseButtonRelease, at);
  }
  // The whole way is one move. What gets dragged is whatever icon the press finds at the starting
  // point, which need not be the one the test has in mind if icons overlap.
  void Drag(const QPoint& from, const QPoint& to) {
    Press(from);
    Move(to);
    Release(to);
  }

  // Declared before the window so that it is destroyed after it. A parent widget deletes its
  // children, and the window made under this page already belongs to the unique pointer.
  QWidget page;
  std::unique_ptr<PlacementWin> plan;
};

TEST_F(PlacementWinTest, WindowPointsStandForPointsOfTheGroundSquare) {
  struct Case {
    float s;
    QPoint window;
    Point3 world;
  };
  // The world's origin is the lower-left corner of the window, so z is counted from the bottom.
  // For (49, 245) on 3000: x is 49 * 3000 / 294 = 500, and z is (294 - 245) * 3000 / 294 = 500.
  const Case cases[] = {
      {3000, QPoint(0, kSide), Point3(0, 0, 0)},
      {3000, QPoint(kSide, 0), Point3(3000, 0, 3000)},
      {3000, QPoint(147, 147), Point3(1500, 0, 1500)},
      {3000, QPoint(49, 245), Point3(500, 0, 500)},
      {6000, QPoint(kSide, kSide), Point3(6000, 0, 0)},
      {6000, QPoint(0, 0), Point3(0, 0, 6000)},
  };
  for (const Case& c : cases) {
    Make(c.s);
    const Point3 world = plan->WindowToWorld(c.window);
    EXPECT_NEAR(world.x, c.world.x, 0.01f) << c.s << " at " << c.window.x();
    EXPECT_EQ(world.y, 0.0f);
    EXPECT_NEAR(world.z, c.world.z, 0.01f) << c.s << " at " << c.window.y();
  }
}

TEST_F(PlacementWinTest, UntouchedIconsStandForTheMiddleAndTheLowerQuarter) {
  for (const float s : {3000.0f, 6000.0f}) {
    Make(s);
    // Icons stand on whole pixels, and a quarter of 294 is 73.5, so the house cannot be exactly at
    // a quarter. One pixel of tolerance, about 10.2 units on a terrain of 3000, covers the
    // rounding.
    const float pixel = s / kSide;
    EXPECT_NEAR(plan->GetHousePosition().x, s / 2, pixel);
    EXPECT_NEAR(plan->GetHousePosition().z, s / 4, pixel);
    for (const Point3& p : {plan->GetPondPosition(), plan->GetFencePosition()}) {
      EXPECT_NEAR(p.x, s / 2, pixel);
      EXPECT_NEAR(p.z, s / 2, pixel);
    }
  }
}

TEST_F(PlacementWinTest, TheStylesGiveIconsCentredOnTheirOutlines) {
  // The deck joins the building on its right, so the two together reach from 0 to 800 and from 0
  // to 300. The centre expected below, 400 and 150, is that of both and not of the building alone.
  const PlanRect building{0, 0, 600, 300}, deck{600, 0, 800, 300};
  WriteHouseStyle("data/building/style/house.sty", building, &deck);
  WritePondStyle("data/pond/pond.sty", PlanRect{1000, 1000, 1300, 1150});
  Make(3000);

  plan->SetHouseStyle(kHouse);
  // The house needs this second call to get its outlines, while setting the pond's style is enough
  // to read the pond.
  plan->LoadHouseOutlines();
  ASSERT_EQ(plan->HousePolygons().size(), 2u);
  EXPECT_EQ(plan->HouseColours(),
            (std::vector<QRgb>{PlacementWin::kBuildingColour, PlacementWin::kDeckColour}));
  EXPECT_NEAR(plan->GetHouseCentre().x, 400, 0.01);
  EXPECT_NEAR(plan->GetHouseCentre().z, 150, 0.01);
  // 400 inches either side is 39.2 pixels; 150 is 14.7, z upwards.
  EXPECT_EQ(plan->HouseBounds(), QRect(QPoint(-39, -15), QPoint(39, 15)));

  plan->SetPondStyle(kPond);
  ASSERT_EQ(plan->PondPolygons().size(), 1u);
  EXPECT_NEAR(plan->GetPondCentre().x, 1150, 0.01);
  EXPECT_NEAR(plan->GetPondCentre().z, 1075, 0.01);
  // Half of 300 is 14.7 pixels and rounds to 15; half of 150 is 7.35 and rounds to 7.
  EXPECT_EQ(plan->PondBounds(), QRect(QPoint(-15, -7), QPoint(15, 7)));

  // The fence is the lot's rectangle around the fence position, drawn
  // from its upper-left corner.
  plan->SetLotSize(1200, 600);
  EXPECT_TRUE(plan->FenceOutline().empty());  // no style yet
  plan->SetFenceStyle(kFence);
  // Half the lot is 600 by 300 units, which is 58.8 by 29.4 pixels and rounds to 59 by 29. The
  // first corner comes again at the end to close the line.
  EXPECT_EQ(plan->FenceOutline(),
            (PlacementWin::Polygon{QPoint(-59, -29), QPoint(59, -29), QPoint(59, 29),
                                   QPoint(-59, 29), QPoint(-59, -29)}));
  plan->SetLotSize(600, 600);
  EXPECT_EQ(plan->FenceBounds(), QRect(QPoint(-29, -29), QPoint(29, 29)));
  // The owner's fence size wins over the lot.
  plan->SetFenceSizeSource([] { return Point2(3000, 3000); });
  plan->SetLotSize(1200, 1200);
  // 3000 units fill the window, so half of them is 147 pixels. The lot of 1200 just set would have
  // given 59.
  EXPECT_EQ(plan->FenceBounds(), QRect(QPoint(-147, -147), QPoint(147, 147)));

  plan->SetPondStyle(QString());
  plan->SetFenceStyle(QString());
  EXPECT_TRUE(plan->PondPolygons().empty());
  EXPECT_TRUE(plan->FenceOutline().empty());
  // Clearing a style is no error, so the empty names above must not bring up a message either.
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(PlacementWinTest, AStyleThatCannotBeReadIsReportedOnceAndLeavesItsIconEmpty) {
  Make(3000);
  plan->SetPondStyle(QStringLiteral("data\\pond\\missing.sty"));
  EXPECT_EQ(boxes, QStringList{"Error opening data\\pond\\missing.sty"});
  EXPECT_TRUE(plan->PondPolygons().empty());
  // Without an outline there is nothing to hit, even exactly at the icon's position.
  EXPECT_EQ(plan->IconAt(plan->PondWindowPosition()), PlacementWin::kDragNone);
  // The same style in other letters is not read again.
  plan->SetPondStyle(QStringLiteral("DATA\\POND\\MISSING.STY"));
  // The name is compared without regard to case, and a style that failed is remembered like any
  // other. Otherwise each new setting of it would bring up the same message.
  EXPECT_EQ(boxes.size(), 1);
  // A drag over nothing moves nothing.
  const QPoint before = plan->PondWindowPosition();
  Drag(before, before + QPoint(30, 30));
  EXPECT_EQ(plan->PondWindowPosition(), before);
  EXPECT_EQ(plan->GetDragState(), PlacementWin::kDragNone);
}

class PlacementPickTest : public PlacementWinTest {
 protected:
  PlacementPickTest() {
    WriteHouseStyle("data/building/style/house.sty", PlanRect{0, 0, 600, 300});
    // The pond lies under the house's icon once both are in the middle.
    WritePondStyle("data/pond/pond.sty", PlanRect{0, 0, 300, 300});
    Make(3000);
    plan->SetHouseStyle(kHouse);
    plan->LoadHouseOutlines();
    plan->SetLotSize(1200, 1200);
    plan->SetFenceStyle(kFence);
    plan->SetPondStyle(kPond);
  }
};

// Brings all three icons to one place and then asks what a press would take hold of at points
// chosen just inside and just outside each of them.
TEST_F(PlacementPickTest, APressPicksThePondBeforeTheHouseBeforeTheFence) {
  const QPoint middle = plan->PondWindowPosition();
  // The press is at the house's own position, so the pointer has no offset on the icon and the
  // house lands exactly on the pond.
  Drag(plan->HouseWindowPosition(), middle);
  ASSERT_EQ(plan->HouseWindowPosition(), middle);

  const int lineHeight = GetUiMetrics().fontHeight;
  const QPoint fence = plan->FenceWindowPosition();
  struct Case {
    const char* what;
    QPoint at;
    PlacementWin::Drag picked;
  };
  // From their middles the pond reaches 15 pixels, the house 29 to the sides and the fence 59. So
  // 25 to the side is past the pond but still on the house. The fence gets 4 pixels of margin,
  // which makes 63 the last hit and 64 the first miss; the label above adds one line of text to
  // that.
  const Case cases[] = {
      {"pond under the house", middle, PlacementWin::kDragPond},
      {"house beside the pond", middle + QPoint(25, 0), PlacementWin::kDragHouse},
      {"fence corner", fence + QPoint(-59, -59), PlacementWin::kDragFence},
      {"4 pixels outside the fence", fence + QPoint(63, 0), PlacementWin::kDragFence},
      {"5 pixels outside the fence", fence + QPoint(64, 0), PlacementWin::kDragNone},
      {"the fence's label", fence + QPoint(0, -59 - lineHeight - 4), PlacementWin::kDragFence},
      {"above the label", fence + QPoint(0, -59 - lineHeight - 5), PlacementWin::kDragNone},
  };
  for (const Case& c : cases) EXPECT_EQ(plan->IconAt(c.at), c.picked) << c.what;

  // Without a pond the press reaches the house; without a fence, nothing.
  plan->SetPondStyle(QString());
  EXPECT_EQ(plan->IconAt(middle), PlacementWin::kDragHouse);
  plan->SetFenceStyle(QString());
  EXPECT_EQ(plan->IconAt(fence + QPoint(-59, -59)), PlacementWin::kDragNone);
}

TEST_F(PlacementPickTest, DraggingMovesTheIconWithThePointerInsideTheWindow) {
  // The pointer keeps its place on the icon.
  const QPoint house = plan->HouseWindowPosition();
  // The press is off the icon's middle by (10, 5), and that offset is kept. A pointer at (40, -20)
  // therefore puts the house at (30, -25) from where it was.
  Press(house + QPoint(10, 5));
  EXPECT_EQ(plan->GetDragState(), PlacementWin::kDragHouse);
  Move(house + QPoint(40, -20));
  EXPECT_EQ(plan->HouseWindowPosition(), house + QPoint(30, -25));
  Release(house + QPoint(40, -20));
  EXPECT_EQ(plan->GetDragState(), PlacementWin::kDragNone);
  // Moves after the release drag nothing.
  Move(QPoint(5, 5));
  EXPECT_EQ(plan->HouseWindowPosition(), house + QPoint(30, -25));

  // Far beyond the edges the icon stops at them: the house is 29 pixels
  // either side of its position and 15 above and below.
  const QRect bounds = plan->HouseBounds();
  ASSERT_EQ(bounds, QRect(QPoint(-29, -15), QPoint(29, 15)));
  struct Case {
    QPoint to;
    QPoint expected;
  };
  // The house stops when its own edge meets the window's: 294 - 29 = 265 and 294 - 15 = 279 at the
  // lower right. Each direction is limited by itself, so in the last case x stops at 29 while y
  // follows the pointer to 100.
  const Case cases[] = {
      {QPoint(1000, 1000), QPoint(kSide - 29, kSide - 15)},
      {QPoint(-1000, -1000), QPoint(29, 15)},
      {QPoint(-1000, 100), QPoint(29, 100)},
  };
  for (const Case& c : cases) {
    Drag(plan->HouseWindowPosition(), c.to);
    EXPECT_EQ(plan->HouseWindowPosition(), c.expected) << c.to.x() << "," << c.to.y();
  }
  // The world point follows the window position.
  EXPECT_NEAR(plan->GetHousePosition().x, 29 * 3000.0f / kSide, 0.01f);
  // Window y 100 is 194 pixels above the lower edge, which is 194 * 3000 / 294, about 1979.6
  // units.
  EXPECT_NEAR(plan->GetHousePosition().z, (kSide - 100) * 3000.0f / kSide, 0.01f);
}

TEST_F(PlacementWinTest, AnIconWiderThanTheWindowSticksToTheRightEdge) {
  WritePondStyle("data/pond/pond.sty", PlanRect{0, 0, 4000, 200});
  Make(3000);
  plan->SetPondStyle(kPond);
  const QRect bounds = plan->PondBounds();
  // 4000 units are about 392 pixels, more than the window's 294. The pond cannot keep inside both
  // edges at once, so one of the two limits has to win.
  ASSERT_GT(bounds.right() - bounds.left(), kSide);
  for (const QPoint& to : {QPoint(-500, 150), QPoint(500, 150)}) {
    Drag(plan->PondWindowPosition(), to);
    // Half the pond is 196 pixels, so x is 294 - 196 = 98 whichever way it is dragged. The limit
    // of the right edge is applied over that of the left one.
    EXPECT_EQ(plan->PondWindowPosition().x(), kSide - bounds.right());
  }
}

TEST_F(PlacementPickTest, ANewTerrainSizeRescalesTheIconsAndKeepsTheirPlaces) {
  const QPoint house = plan->HouseWindowPosition();
  // The places are kept in pixels, so the icons stay put and their world positions change with the
  // scale. On twice the side the outlines are drawn at half the size: 300 units were 29.4 pixels
  // and are now 14.7.
  plan->SetTerrainSize(6000);
  EXPECT_EQ(plan->HouseWindowPosition(), house);
  EXPECT_EQ(plan->HouseBounds(), QRect(QPoint(-15, -7), QPoint(15, 7)));
  EXPECT_EQ(plan->FenceBounds(), QRect(QPoint(-29, -29), QPoint(29, 29)));
  EXPECT_NEAR(plan->GetHousePosition().z, (kSide - house.y()) * 6000.0f / kSide, 0.01f);
  // Nothing was read again.
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PlacementPickTest, TheFaceShowsTheIconsInTheirColours) {
  const QImage face = plan->DrawFace();
  ASSERT_EQ(face.size(), QSize(kSide, kSide));
  // The house is drawn over the pond; the fence's line runs round the lot.
  const QPoint house = plan->HouseWindowPosition() + QPoint(20, 10);
  // The mask drops the alpha byte, which a pixel of the picture carries and the colour constants
  // do not.
  EXPECT_EQ(face.pixel(house) & 0xFFFFFF, PlacementWin::kBuildingColour);
  // (Below the label "Pond".)
  const QPoint pond = plan->PondWindowPosition() + QPoint(-12, 12);
  EXPECT_EQ(face.pixel(pond) & 0xFFFFFF, PlacementWin::kPondColour);
  const QPoint fence = plan->FenceWindowPosition() + QPoint(59, 20);
  bool fenceDrawn = false;
  // The fence's right side is expected 59 pixels from its middle, but a thin line may fall one
  // pixel to either side, so three columns are tried.
  for (int dx = -1; dx <= 1; ++dx)
    fenceDrawn |= (face.pixel(fence + QPoint(dx, 0)) & 0xFFFFFF) == PlacementWin::kFenceColour;
  EXPECT_TRUE(fenceDrawn);
}

}  // namespace
