/*
 * Checks the landscape wizard from its arithmetic up to the finished scene. Tables of cases test
 * the lot, terrain and fence sizes and the fence outline; then BuildLandscape runs on choices
 * filled in by hand; last, the real pages run in a WizardDialog whose OnFinish builds the scene.
 * Lengths are in inches even when the units are metric, and plan positions use x and z. Tests that
 * need styles write the files into the temporary program folder before they build a landscape or
 * start the wizard. The scene, the control table and the fence tool's default style are shared
 * state that the fixtures set up and restore.
 */
#include "ui/landscapewiz.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <algorithm>
#include <memory>

#include "app/wizardlaunch.h"
#include "core/sceneobjectlist.h"
#include "geometry/box.h"
#include "landscapestyles.h"
#include "syntheticinput.h"
#include "ui/checkbox.h"
#include "ui/placementwin.h"
#include "ui/previewwnd.h"
#include "ui/statics.h"
#include "ui/wizarddlg.h"
#include "ui/wizardpages.h"

namespace {

using landscapewiz::FenceLotSize;
using landscapewiz::FenceOutline;
using landscapewiz::LotSideLength;
using landscapewiz::TerrainSize;

// ---- The sizes.

TEST(LandscapeSizes, EachLotButtonGivesItsSideInEitherUnitSystem) {
  // Both sides are in inches. The metric one is the button's whole metres converted: 15 m x 39.37
  // gives 590.55.
  struct Case {
    int index;
    float imperial;
    float metric;
    int metres;
  };
  const Case cases[] = {
      {0, 600, 590.55f, 15},   {1, 1200, 1181.10f, 30}, {2, 1800, 1771.65f, 45},
      {3, 2400, 2362.20f, 60}, {4, 3600, 3543.31f, 90}, {5, 4800, 4724.41f, 120},
      {6, 6000, 5905.51f, 150},
  };
  for (const Case& c : cases) {
    // The imperial sides are exact, while the metric column is rounded to two decimals and needs a
    // tolerance.
    EXPECT_EQ(LotSideLength(c.index, false), c.imperial) << c.index;
    EXPECT_NEAR(LotSideLength(c.index, true), c.metric, 0.01f) << c.index;
    EXPECT_EQ(landscapewiz::LotSideMetres(c.index), c.metres) << c.index;
  }
  // Indices outside the buttons take the nearest button.
  EXPECT_EQ(LotSideLength(-1, false), 600.0f);
  // Index 7 is one past the last button and gives the side of button 6.
  EXPECT_EQ(LotSideLength(7, false), 6000.0f);
}

TEST(LandscapeSizes, TheTerrainIs3000UnlessASideWithItsMarginIsLonger) {
  struct Case {
    float width, length, terrain;
  };
  // The margin is 50 inches: 2950 still fits a terrain of 3000 and 2951 does not. One long side is
  // enough to need the large terrain, and 6000 is the largest even for a lot of the same size.
  const Case cases[] = {
      {1200, 1200, 3000}, {2400, 2400, 3000}, {2950, 2950, 3000}, {2951, 600, 6000},
      {600, 2951, 6000},  {3600, 1200, 6000}, {6000, 6000, 6000},
      // 60 m and 90 m.
      {LotSideLength(3, true), LotSideLength(3, true), 3000},
      {LotSideLength(4, true), 600, 6000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TerrainSize(c.width, c.length), c.terrain) << c.width << " x " << c.length;
}

TEST(LandscapeSizes, TheFenceSideIsAtMost488FeetAndWholeMetresInMetric) {
  struct Case {
    float side;
    bool metric;
    float fence;
  };
  // The limit of 488 feet is 5856 inches. In metric the side is then cut down to whole metres:
  // 1000 inches is 25.4 m, which becomes 25 m or 984.25 inches. Lots that are already whole metres
  // guard against rounding, since a quotient just under 15 would otherwise lose a whole metre.
  const Case cases[] = {
      {6000, false, 5856},
      {5856, false, 5856},
      {4800, false, 4800},
      {600, false, 600},
      // 150 m: 5856 inches cut down to 148 m.
      {LotSideLength(6, true), true, 148 * 39.3700787f},
      // Sides already in whole metres stay so.
      {LotSideLength(0, true), true, 15 * 39.3700787f},
      {LotSideLength(5, true), true, 120 * 39.3700787f},
      {1000, true, 25 * 39.3700787f},
  };
  for (const Case& c : cases) {
    const Point2 fence = FenceLotSize(c.side, c.side, c.metric);
    EXPECT_NEAR(fence.x, c.fence, 0.01f) << c.side << (c.metric ? " metric" : "");
    EXPECT_NEAR(fence.y, c.fence, 0.01f) << c.side << (c.metric ? " metric" : "");
  }
  // Width and length are limited separately, so the short side keeps its 1200 inches.
  const Point2 mixed = FenceLotSize(6000, 1200, false);
  EXPECT_EQ(mixed.x, 5856.0f);
  EXPECT_EQ(mixed.y, 1200.0f);
}

// ---- The fence line.

std::vector<Point3> Rect(float x0, float z0, float x1, float z1) {
  return PlanRect{x0, z0, x1, z1}.Corners();
}

// Compares the points in order, so the start point and the direction of the fence count as well as
// its form. x and z may differ by less than 0.01, but y must be exactly 0. On failure the actual
// points are printed.
testing::AssertionResult SamePlan(const std::vector<Point3>& actual,
                                  const std::vector<Point3>& expected) {
  bool same = actual.size() == expected.size();
  for (size_t i = 0; same && i < actual.size(); ++i)
    same = std::abs(actual[i].x - expected[i].x) < 0.01f &&
           std::abs(actual[i].z - expected[i].z) < 0.01f && actual[i].y == 0.0f;
  if (same) return testing::AssertionSuccess();
  auto failure = testing::AssertionFailure();
  for (const Point3& p : actual) failure << "(" << p.x << ", " << p.y << ", " << p.z << ") ";
  return failure;
}

TEST(LandscapeFence, RunsRoundTheLotAndStops4InchesShortOfTheHouse) {
  // A 1200-inch lot centred on (1500, 1500): corners (900, 2100),
  // (2100, 2100), (2100, 900), (900, 900) in that order.
  const Point2 lot(1200, 1200);
  const Point3 centre(1500, 0, 1500);
  // `house` holds one polygon for each part of the house, and `fence` the expected points from the
  // first post to the last.
  struct Case {
    const char* what;
    std::vector<std::vector<Point3>> house;
    std::vector<Point3> fence;
  };
  // A closed fence repeats its first corner at the end, which makes five points for four sides.
  const std::vector<Point3> closed = {Point3(900, 0, 2100), Point3(2100, 0, 2100),
                                      Point3(2100, 0, 900), Point3(900, 0, 900),
                                      Point3(900, 0, 2100)};
  // Where a house covers x = 1300 to 1700 on the edge z = 900, the fence stops at 1296 and 1704.
  // It then starts at the right end of the gap and runs round to the left end, the opposite way to
  // the closed fence. House and deck touch at x = 1500, so they make one gap and no piece of fence
  // between them. Over the first corner the corner itself drops out, and the ends lie on two
  // edges: 2000 - 4 = 1996 in z and 1000 + 4 = 1004 in x.
  const Case cases[] = {
      {"no house", {}, closed},
      {"a house inside the lot", {Rect(1400, 1400, 1600, 1600)}, closed},
      {"a house outside the lot", {Rect(3000, 3000, 3200, 3200)}, closed},
      {"a house across the lower edge",
       {Rect(1300, 600, 1700, 1000)},
       {Point3(1704, 0, 900), Point3(2100, 0, 900), Point3(2100, 0, 2100), Point3(900, 0, 2100),
        Point3(900, 0, 900), Point3(1296, 0, 900)}},
      {"a house and its deck across the lower edge",
       {Rect(1300, 700, 1500, 1000), Rect(1500, 600, 1700, 950)},
       {Point3(1704, 0, 900), Point3(2100, 0, 900), Point3(2100, 0, 2100), Point3(900, 0, 2100),
        Point3(900, 0, 900), Point3(1296, 0, 900)}},
      {"a house over the first corner",
       {Rect(800, 2000, 1000, 2200)},
       {Point3(900, 0, 1996), Point3(900, 0, 900), Point3(2100, 0, 900), Point3(2100, 0, 2100),
        Point3(1004, 0, 2100)}},
  };
  for (const Case& c : cases) EXPECT_TRUE(SamePlan(FenceOutline(c.house, lot, centre), c.fence))
      << c.what;

  // A house over every corner leaves no fence.
  EXPECT_TRUE(FenceOutline({Rect(0, 0, 3000, 3000)}, lot, centre).empty());
}

// ---- The finished landscape.

const QString kHouseStyle = QStringLiteral("data\\building\\style\\house style1.sty");
// Choices and the fence's style property hold paths in this form, relative to the program folder.
// WriteStyles writes the same files with forward slashes.
const QString kPondStyle = QStringLiteral("data\\pond\\Pond Style1.sty");
const QString kFenceStyle = QStringLiteral("data\\deck_fence\\fence_style\\fence style1.sty");

// The box spans the points of the object's outline. For an object without a shape it stays as
// constructed, with no point added.
BoundingBox OutlineBox(const Object& object) {
  BoundingBox box;
  if (const Shape* shape = object.GetShape())
    for (const Point3& p : shape->outline.points) box.Extend(p);
  return box;
}

// Goes by dynamic_cast, so objects of classes derived from T are found too. The order is the
// scene's update order.
template <class T>
std::vector<T*> SceneObjectsOf(Scene& scene) {
  std::vector<T*> found;
  for (Object* object : scene.GetObjectList().UpdateOrder())
    if (auto* typed = dynamic_cast<T*>(object)) found.push_back(typed);
  return found;
}

class LandscapeTest : public LandscapeWorld {
 protected:
  // The fence's property list belongs to the class and not to one object. A style set by a test
  // would outlive it, so the value is kept here and written back in the destructor.
  LandscapeTest() {
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Document().NewDocument();
    previousFenceStyle_ = Fence::ClassPropList().GetString(Fence::kPropStyle, QString());
  }
  ~LandscapeTest() override {
    Fence::ClassPropList().SetValue(Fence::kPropStyle, previousFenceStyle_);
  }

  // The house: a 240-inch square building; the pond a 100-inch square;
  // the fence style a plain one.
  void WriteStyles(const PlanRect& house = PlanRect{0, 0, 240, 240}) {
    WriteHouseStyle("data/building/style/house style1.sty", house);
    WritePondStyle("data/pond/Pond Style1.sty", PlanRect{0, 0, 100, 100});
    // A plain text file is enough for the fence, as only its class line and one property are
    // given; the house and pond files are written from real objects.
    WriteFile("data/deck_fence/fence_style/fence style1.sty", "[Class]=Fence\nPostHeight=60\n");
  }

  // Heights are set to 0 because SamePlan demands exactly that, and these tests look at the fence
  // in plan only.
  std::vector<Point3> FencePoints(Fence& fence) {
    std::vector<Point3> points;
    fence.GetShape()->GetFirstCurvePoints(points);
    for (Point3& p : points) p.y = 0.0f;
    return points;
  }

  Scene* scene = nullptr;

 private:
  QString previousFenceStyle_;
};

TEST_F(LandscapeTest, FinishReplacesTheDesignWithTheLotTheHouseThePondAndTheFence) {
  WriteStyles();
  // Something of the old design, which goes (one pond is left below).
  scene->AddObject(static_cast<Object*>(table.CreateControl(kClassPond)), true);
  ASSERT_EQ(SceneObjectsOf<Pond>(*scene).size(), 1u);

  landscapewiz::LandscapeChoice choice;
  choice.terrainSize = 3000;
  // A lot of 600 inches is small enough for the house to stand across its edge.
  choice.fenceLot = Point2(600, 600);
  choice.houseStyle = kHouseStyle;
  choice.pondStyle = kPondStyle;
  choice.fenceStyle = kFenceStyle;
  // The styles' outlines are centred on (120, 120) and (50, 50).
  choice.houseOffset = Point3(1500, 0, 1250) - Point3(120, 0, 120);
  // House and pond offsets are shifts from where the style was drawn: (1350, 1650) less the
  // style's centre (50, 50) is a shift of (1300, 1600). The fence offset below is different, being
  // the centre of the lot itself.
  choice.pondOffset = Point3(1350, 0, 1650) - Point3(50, 0, 50);
  choice.fenceOffset = Point3(1500, 0, 1500);
  const landscapewiz::LandscapeResult result = landscapewiz::BuildLandscape(choice, nullptr);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();

  auto* terrain = dynamic_cast<Terrain*>(scene->GetTerrain());
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->LotSize().x, 3000.0f);
  EXPECT_EQ(terrain->LotSize().z, 3000.0f);
  // The drawing shows the terrain at the print scale (120:1).
  EXPECT_NEAR(settings.drawingSize.x, 25.0f, 0.001f);
  EXPECT_NEAR(settings.drawingSize.y, 25.0f, 0.001f);

  const std::vector<Building*> buildings = SceneObjectsOf<Building>(*scene);
  ASSERT_EQ(buildings.size(), 1u);
  EXPECT_EQ(result.house, std::vector<Object*>{buildings[0]});
  const Point3 house = OutlineBox(*buildings[0]).Center();
  EXPECT_NEAR(house.x, 1500, 0.5f);
  EXPECT_NEAR(house.z, 1250, 0.5f);
  EXPECT_TRUE(buildings[0]->IsSelected());

  const std::vector<Pond*> ponds = SceneObjectsOf<Pond>(*scene);
  // One pond and not two: the one added before the build went with the old design.
  ASSERT_EQ(ponds.size(), 1u);
  const Point3 pond = OutlineBox(*ponds[0]).Center();
  EXPECT_NEAR(pond.x, 1350, 0.5f);
  EXPECT_NEAR(pond.z, 1650, 0.5f);
  // Only the house is left selected after the build.
  EXPECT_FALSE(ponds[0]->IsSelected());

  // The 600-inch lot round (1500, 1500) runs from z = 1200; the house
  // stands across that edge from x = 1380 to 1620.
  const std::vector<Fence*> fences = SceneObjectsOf<Fence>(*scene);
  ASSERT_EQ(fences.size(), 1u);
  EXPECT_EQ(result.fence, fences[0]);
  // The house ends at x = 1380 and 1620, so the 4-inch gaps put the fence's ends at 1376 and 1624.
  // The other points are the corners of the lot, 300 inches either side of 1500.
  EXPECT_TRUE(SamePlan(FencePoints(*fences[0]),
                       {Point3(1624, 0, 1200), Point3(1800, 0, 1200), Point3(1800, 0, 1800),
                        Point3(1200, 0, 1800), Point3(1200, 0, 1200), Point3(1376, 0, 1200)}));
  EXPECT_EQ(fences[0]->GetStyle(), kFenceStyle);
  // The fence tool keeps the style.
  EXPECT_EQ(Fence::ClassPropList().GetString(Fence::kPropStyle, QString()), kFenceStyle);
  EXPECT_TRUE(scene->IsModified());
}

TEST_F(LandscapeTest, WithoutPondOrFenceStyleNeitherIsBuilt) {
  WriteStyles();
  // Taken before the build, to show that a landscape without a fence leaves the fence tool's
  // default style alone.
  const QString fenceDefault = Fence::ClassPropList().GetString(Fence::kPropStyle, QString());
  landscapewiz::LandscapeChoice choice;
  choice.houseStyle = kHouseStyle;
  choice.houseOffset = Point3(1000, 0, 1000);
  const landscapewiz::LandscapeResult result = landscapewiz::BuildLandscape(choice, nullptr);
  EXPECT_TRUE(result.pond.empty());
  EXPECT_EQ(result.fence, nullptr);
  EXPECT_TRUE(SceneObjectsOf<Pond>(*scene).empty());
  EXPECT_TRUE(SceneObjectsOf<Fence>(*scene).empty());
  EXPECT_EQ(SceneObjectsOf<Building>(*scene).size(), 1u);
  EXPECT_EQ(Fence::ClassPropList().GetString(Fence::kPropStyle, QString()), fenceDefault);
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(LandscapeTest, AHouseStyleThatCannotBeReadIsReportedAndTheRestIsBuilt) {
  WriteStyles();
  landscapewiz::LandscapeChoice choice;
  choice.terrainSize = 6000;
  choice.fenceLot = Point2(1200, 1200);
  // WriteStyles does not write this file, so opening it must fail.
  choice.houseStyle = QStringLiteral("data\\building\\style\\gone.sty");
  choice.fenceStyle = kFenceStyle;
  choice.fenceOffset = Point3(3000, 0, 3000);
  landscapewiz::BuildLandscape(choice, nullptr);
  // There is exactly one message, and it names the path as the choice gave it, not the full path
  // on disk.
  EXPECT_EQ(boxes, QStringList{"Error opening data\\building\\style\\gone.sty"});
  EXPECT_TRUE(SceneObjectsOf<Building>(*scene).empty());
  auto* terrain = dynamic_cast<Terrain*>(scene->GetTerrain());
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->LotSize().x, 6000.0f);
  // Nothing stands in the fence's way: it closes.
  const std::vector<Fence*> fences = SceneObjectsOf<Fence>(*scene);
  ASSERT_EQ(fences.size(), 1u);
  // With no house the outline stays closed: 600 inches either side of 3000 gives 2400 and 3600.
  EXPECT_TRUE(SamePlan(FencePoints(*fences[0]),
                       {Point3(2400, 0, 3600), Point3(3600, 0, 3600), Point3(3600, 0, 2400),
                        Point3(2400, 0, 2400), Point3(2400, 0, 3600)}));
}

// ---- The pages.

TEST(LandscapeWizard, TheMenuItemIsLiveOnceThePagesAreRegistered) {
  // The factory is shared by the whole program. It is cleared so that the first check does not
  // depend on earlier tests, and put back at the end.
  WizardCommands::WizardFactory* previous = WizardCommands::SetWizardFactory(nullptr);
  EXPECT_FALSE(WizardCommands::IsAvailable(landscapewiz::kWizardCommand));
  wizardpages::RegisterWizardPages();
  EXPECT_TRUE(WizardCommands::IsAvailable(landscapewiz::kWizardCommand));
  for (const char* name : {"YdWizPage1", "YdWizPage2", "YdWizPage3", "YdWizPage4", "YdWizPage5",
                           "YdWizPage6", "YdWizPage7"})
    EXPECT_NE(wizardpages::MakePage(QString::fromLatin1(name), nullptr), nullptr) << name;
  wizardpages::RemoveWizardFactory();
  WizardCommands::SetWizardFactory(previous);
}

// A click in the middle of the control.
void Click(QWidget* control) { synthetic::Click(control, control->rect().center()); }

class LandscapeWizardTest : public LandscapeTest {
 protected:
  // The order of the pages fixes what Next() reaches from the start: 1 is the lots, 2 the houses,
  // 3 the ponds, 4 the fences, 5 the plan and 6 the completion page. Adding or moving a page
  // changes the counts used in the tests.
  void Build() {
    wizard = std::make_unique<WizardDialog>(WizardDialog::kTemplateId, nullptr, 817, 2049);
    wizard->AddPage(welcome, YdWizPage1::kTemplateId);
    wizard->AddPage(lots, YdWizPage2::kTemplateId);
    wizard->AddPage(houses, YdWizPage3::kTemplateId);
    wizard->AddPage(ponds, YdWizPage4::kTemplateId);
    wizard->AddPage(fences, YdWizPage5::kTemplateId);
    wizard->AddPage(places, YdWizPage6::kTemplateId);
    wizard->AddPage(completion, YdWizPage7::kTemplateId);
    wizard->Start();
  }
  void Next(int times) {
    for (int i = 0; i < times; ++i) wizard->OnNext();
  }

  YdWizPage1 welcome;
  YdWizPage2 lots;
  YdWizPage3 houses;
  YdWizPage4 ponds;
  YdWizPage5 fences;
  YdWizPage6 places;
  YdWizPage7 completion;
  // Members are destroyed in reverse order, so the dialog goes first, while the pages handed to it
  // still exist.
  std::unique_ptr<WizardDialog> wizard;
};

TEST_F(LandscapeWizardTest, TheLotButtonsNameTheSidesInTheUserUnits) {
  // Metric units are in force before Build() starts the wizard, since the labels are expected in
  // metres.
  const ScopedMetric metric(app, true);
  Build();
  Next(1);
  EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Landscape Wizard"));
  EXPECT_EQ(lots.GetTitle()->text(), QStringLiteral("Select Lot Size"));
  const QStringList expected{"15m", "30m", "45m", "60m", "90m", "120m", "150m"};
  for (int i = 0; i < 7; ++i) {
    ASSERT_NE(lots.GetWidthButton(i), nullptr);
    EXPECT_EQ(lots.GetWidthButton(i)->text(), expected[i]);
    EXPECT_EQ(lots.GetLengthButton(i)->text(), expected[i]);
    // The ids run on from the first one in button order, so a button's index is its id less the
    // first id.
    EXPECT_EQ(lots.GetWidthButton(i)->GetId(), YdWizPage2::kFirstWidthId + i);
    EXPECT_EQ(lots.GetLengthButton(i)->GetId(), YdWizPage2::kFirstLengthId + i);
  }
  // 30 m by 30 m to start with; 90 m wide needs the large terrain.
  EXPECT_TRUE(lots.GetWidthButton(1)->IsChecked());
  EXPECT_TRUE(lots.GetLengthButton(1)->IsChecked());
  EXPECT_NEAR(lots.GetLotSize().x, 1181.10f, 0.01f);
  EXPECT_EQ(lots.GetTerrainSize(), 3000.0f);
  Click(lots.GetWidthButton(4));
  // Widths and lengths are separate groups: choosing a width must not clear the chosen length.
  EXPECT_TRUE(lots.GetLengthButton(1)->IsChecked());
  // The order of these checks matters. The click alone does not change the stored index;
  // GetTerrainSize() brings it up to date, and only then does GetWidthIndex() give 4. The width of
  // 90 m is 3543 inches, too long for a terrain of 3000.
  EXPECT_EQ(lots.GetWidthIndex(), 1);  // until the next exchange
  EXPECT_EQ(lots.GetTerrainSize(), 6000.0f);
  EXPECT_EQ(lots.GetWidthIndex(), 4);
}

TEST_F(LandscapeWizardTest, NoPondAndNoFenceEmptyTheirPickersUntilCleared) {
  WriteStyles();
  Build();
  Next(3);
  ASSERT_NE(ponds.GetStyleWindow(), nullptr);
  EXPECT_EQ(ponds.GetPondStyle(), kPondStyle);
  EXPECT_EQ(ponds.GetNoPondBox()->GetId(), YdWizPage4::kNoPondId);
  Click(ponds.GetNoPondBox());
  EXPECT_EQ(ponds.GetPondStyle(), QString());
  // The picker itself is emptied as well as disabled. Clearing the box must bring back the earlier
  // style, so the choice is not lost while the box is ticked.
  EXPECT_EQ(ponds.GetStyleWindow()->GetItem(), QString());
  EXPECT_FALSE(ponds.GetStyleWindow()->isEnabled());
  Click(ponds.GetNoPondBox());
  EXPECT_EQ(ponds.GetPondStyle(), kPondStyle);
  EXPECT_TRUE(ponds.GetStyleWindow()->isEnabled());

  Next(1);
  ASSERT_NE(fences.GetStyleWindow(), nullptr);
  EXPECT_EQ(fences.GetFenceStyle(), kFenceStyle);
  Click(fences.GetNoFenceBox());
  EXPECT_EQ(fences.GetFenceStyle(), QString());
  EXPECT_FALSE(fences.GetStyleWindow()->isEnabled());

  // The plan shows no fence then, and going back for a pond-less choice
  // takes the pond away too.
  Next(1);
  PlacementWin* plan = places.GetPlacementWin();
  ASSERT_NE(plan, nullptr);
  // isVisibleTo asks whether the plan would show along with its page, so the answer does not
  // depend on the dialog being on screen.
  EXPECT_TRUE(plan->isVisibleTo(&places));
  EXPECT_TRUE(plan->FenceOutline().empty());
  // Two steps back lead from the plan to the ponds page. Its box was cleared earlier, so the click
  // below ticks it again.
  wizard->OnBack();
  wizard->OnBack();
  Click(ponds.GetNoPondBox());
  Next(2);
  // The same plan window is looked at again, so it must have taken up the new choice on return.
  // The house is unaffected.
  EXPECT_TRUE(plan->PondPolygons().empty());
  EXPECT_FALSE(plan->HousePolygons().empty());
}

TEST_F(LandscapeWizardTest, DefaultChoicesBuildTheHouseBelowTheMiddleWithTheFenceOpenAtIt) {
  // A 480 x 360 building: centred on z = 750 it stands across the lower
  // edge of the 100' lot (z = 900).
  WriteStyles(PlanRect{0, 0, 480, 360});
  Build();
  // This stops at the plan page, where the default positions are set; nothing is dragged before
  // finishing.
  Next(5);
  PlacementWin* plan = places.GetPlacementWin();
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(plan->GetTerrainSize(), 3000.0f);
  EXPECT_FALSE(plan->HousePolygons().empty());
  EXPECT_FALSE(plan->PondPolygons().empty());
  EXPECT_FALSE(plan->FenceOutline().empty());
  Next(1);
  ASSERT_EQ(wizard->CurrentPage(), &completion);
  wizard->OnFinish();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();

  auto* terrain = dynamic_cast<Terrain*>(scene->GetTerrain());
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->LotSize().x, 3000.0f);
  const std::vector<Building*> buildings = SceneObjectsOf<Building>(*scene);
  ASSERT_EQ(buildings.size(), 1u);
  EXPECT_TRUE(buildings[0]->IsSelected());
  // The window's pixels round the quarter.
  const float pixel = 3000.0f / 294;
  const Point3 house = OutlineBox(*buildings[0]).Center();
  // Positions come from the plan in steps of a pixel, here 3000 / 294 or about 10.2 inches, so the
  // centres may be off by that much.
  EXPECT_NEAR(house.x, 1500, pixel);
  EXPECT_NEAR(house.z, 750, pixel);
  const std::vector<Pond*> pondObjects = SceneObjectsOf<Pond>(*scene);
  ASSERT_EQ(pondObjects.size(), 1u);
  EXPECT_NEAR(OutlineBox(*pondObjects[0]).Center().x, 1500, pixel);
  EXPECT_NEAR(OutlineBox(*pondObjects[0]).Center().z, 1500, pixel);

  // The fence: the 1200-inch square round about (1500, 1500), open only
  // where the house crosses its lower edge, 4 inches from the house.
  const std::vector<Fence*> fenceObjects = SceneObjectsOf<Fence>(*scene);
  ASSERT_EQ(fenceObjects.size(), 1u);
  std::vector<Point3> points = FencePoints(*fenceObjects[0]);
  // Four corners and the two ends of the gap make six points.
  ASSERT_EQ(points.size(), 6u);
  // The edge may lie up to a pixel from 900, so its real position is read from the fence and the
  // depth below is measured from it.
  const float bottom = points[0].z;
  EXPECT_NEAR(bottom, 900, pixel);
  // Half the house's width of 480 plus the 4-inch gap is 244. Measuring from the house's real
  // centre keeps the pixel step out of the check.
  EXPECT_NEAR(points[0].x, house.x + 244, 0.5f);
  EXPECT_NEAR(points[5].x, house.x - 244, 0.5f);
  EXPECT_NEAR(points[5].z, bottom, 0.01f);
  // The points run from the right end of the gap through lower right, upper right, upper left and
  // lower left to the left end. Points 2 and 0 therefore give the depth of the lot, and points 1
  // and 3 its width.
  EXPECT_NEAR(points[2].z - bottom, 1200, 0.01f);
  EXPECT_NEAR(points[1].x - points[3].x, 1200, 0.01f);
}

}  // namespace
