/*
 * Checks a lot boundary, a line of ground points that may be closed into a polygon, by building
 * one and reading back its measures, panel records, saved lines and drawn texts. The plain tests
 * hand points and a closed flag to InitFromPoints through Init, after a FakeApp has been made. The
 * fixture at the end adds the boundary to a scene instead and reads the materials list built from
 * it. Rect takes its sizes in feet, while the boundary's own measures are in inches and square
 * inches.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <vector>

#include "core/proprecord.h"
#include "geometry/polyline.h"
#include "objects/terrain/lotboundary.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/scenecmdfixture.h"
#include "terrain/textdrawtarget.h"
#include "util/materialslist.h"
#include "util/units.h"

namespace {

// A rectangle of w x d feet, drawn clockwise or counter-clockwise.
std::vector<Point3> Rect(float wFeet, float dFeet, bool clockwise) {
  // Feet become inches here, so 100 x 200 feet gives points up to 1200 and 2400. The last point
  // does not repeat the first: the closed flag decides whether a side joins them, and an open
  // rectangle has three sides.
  const float w = wFeet * 12.0f, d = dFeet * 12.0f;
  std::vector<Point3> points = {Point3(0, 0, 0), Point3(0, 0, d), Point3(w, 0, d), Point3(w, 0, 0)};
  if (clockwise) std::reverse(points.begin(), points.end());
  return points;
}

void Init(LotBoundary& lot, const std::vector<Point3>& points, bool closed) {
  lot.InitFromPoints(points, std::vector<int32_t>(points.size(), 0), closed);
}

QString PanelValue(LotBoundary& lot, int id) {
  PropRecordList list;
  lot.GetProps(list);
  const PropRecord* record = list.Get(id);
  // An absent record gives a text of its own, because an open lot's acres are expected to be
  // present but empty.
  return record ? record->value : QStringLiteral("<missing>");
}

TEST(LotBoundaryTest, AreaAcresAndPerimeterOfClosedAndOpenBoundaries) {
  FakeApp app;
  struct Case {
    const char* name;
    float w, d;  // feet
    bool closed;
    bool clockwise;
    const char* acres;
    float perimeterFeet;
  } const cases[] = {
      {"an acre", 43560.0f / 200.0f, 200.0f, true, false, "1.000", 2 * (217.8f + 200.0f)},
      {"an acre drawn clockwise", 43560.0f / 200.0f, 200.0f, true, true, "1.000",
       2 * (217.8f + 200.0f)},
      {"half an acre", 100.0f, 217.8f, true, false, "0.500", 2 * (100.0f + 217.8f)},
      {"open", 100.0f, 100.0f, false, false, "", 300.0f},
  };
  for (const Case& c : cases) {
    LotBoundary lot(1, 1);
    Init(lot, Rect(c.w, c.d, c.clockwise), c.closed);
    EXPECT_EQ(PanelValue(lot, LotBoundary::kPropAcres), QString::fromLatin1(c.acres)) << c.name;
    EXPECT_NEAR(lot.GetPerimeter(), c.perimeterFeet * 12.0f, 0.1f) << c.name;
    if (c.closed) {
      // An acre is 43560 square feet, here 217.8 x 200, or 6272640 square inches. The tolerance
      // grows with the lot, about 436 square inches for that acre, to leave room for float
      // rounding.
      EXPECT_NEAR(lot.GetArea(), c.w * c.d * 144.0f, c.w * c.d * 0.01f) << c.name;
      EXPECT_FALSE(PanelValue(lot, LotBoundary::kPropArea).isEmpty()) << c.name;
      // However it was drawn, the closed line faces up.
      std::vector<Point3> positions;
      lot.GetShape()->GetFirstCurvePoints(positions);
      EXPECT_TRUE(IsPolygonFacingUp(positions)) << c.name;
    } else {
      EXPECT_EQ(lot.GetArea(), 0.0f) << c.name;
      EXPECT_TRUE(PanelValue(lot, LotBoundary::kPropArea).isEmpty()) << c.name;
    }
  }
}

TEST(LotBoundaryTest, ClosingAndOpeningThroughThePanelUpdatesTheArea) {
  FakeApp app;
  LotBoundary lot(1, 1);
  Init(lot, Rect(100, 100, false), false);
  EXPECT_EQ(lot.GetArea(), 0.0f);
  lot.SetProp(LotBoundary::kPropClosed, "1");
  EXPECT_NEAR(lot.GetArea(), 1200.0f * 1200.0f, 1.0f);
  QString closed;
  lot.GetProp(LotBoundary::kPropClosed, closed);
  EXPECT_EQ(closed, QStringLiteral("1"));
  lot.SetProp(LotBoundary::kPropClosed, "0");
  EXPECT_EQ(lot.GetArea(), 0.0f);
}

TEST(LotBoundaryTest, NewBoundaryTakesTheListStyleAndLaterStylesChangeNoOutline) {
  FakeApp app;
  LotBoundary lot(1, 1);
  Init(lot, Rect(50, 50, false), true);
  EXPECT_EQ(lot.GetLineStyle().type, 5);
  EXPECT_EQ(lot.GetLineStyle().width, 4.0f);
  EXPECT_EQ(lot.GetLineStyle().colour, LotBoundary::kLineColour);
  // A copy, not a reference, so the comparison below sees the points as they were before the style
  // changed.
  const std::vector<Point3> before = lot.GetShape()->outline.points;
  lot.SetProp(LotBoundary::kPropLineStyle, "2,1.5000,1,4278190335");
  EXPECT_EQ(lot.GetLineStyle().type, 2);
  EXPECT_EQ(lot.GetShape()->outline.points, before);
}

TEST(LotBoundaryTest, StoredKeysReadBackAndOldFilesKeepTheirColour) {
  FakeApp app;
  LotBoundary lot(1, 1);
  Init(lot, Rect(50, 80, false), true);
  lot.SetProp(LotBoundary::kPropLineStyle, "3,2.0000,2,4278255360");
  const QStringList lines = SavedLines(lot);
  const int version = lines.indexOf(QStringLiteral("Version=100"));
  ASSERT_GE(version, 0);
  // The style must come right after the version line, and the edits further down rely on that.
  EXPECT_TRUE(lines.at(version + 1).startsWith(QLatin1String("LineStyle=3,2.0000,2,")));
  LotBoundary copy(2, 2);
  LoadLines(copy, lines);
  EXPECT_EQ(SavedLines(copy), lines);
  EXPECT_NEAR(copy.GetArea(), lot.GetArea(), 1.0f);

  // Without a version key the file is an old one: its "Color" is the line
  // colour and the rest of the style is the default.
  QStringList old = lines;
  // The style line goes first: it lies after the version line, so the index still holds for the
  // replacement.
  old.removeAt(version + 1);
  old.replace(version, QStringLiteral("Color=4278190335"));
  LotBoundary older(3, 3);
  LoadLines(older, old);
  EXPECT_EQ(older.GetLineStyle().colour, 4278190335u);
  // These values differ from the type 5 and width 4 of a newly made boundary, so an old file must
  // not pick those up.
  EXPECT_EQ(older.GetLineStyle().type, 1);
  EXPECT_FLOAT_EQ(older.GetLineStyle().width, 0.1f);
  EXPECT_EQ(older.GetLineStyle().corner, 1);
  EXPECT_NEAR(older.GetArea(), lot.GetArea(), 1.0f);
}

TEST(LotBoundaryTest, EdgesReadAsSurveyorsBearingsWhicheverWayTheLotWasDrawn) {
  // A lot drawn clockwise is turned round on creation: its edges, and so
  // their bearings, then run the other way round the lot.
  FakeApp app;
  TextDrawTarget target;
  // A square lot standing on its corner: every side runs at 45 degrees.
  const std::vector<Point3> diamond = {Point3(0, 0, 0), Point3(-40, 0, 40), Point3(0, 0, 80),
                                       Point3(40, 0, 40)};
  const QString nw = QStringLiteral("N 45°0'0\" W"), ne = QStringLiteral("N 45°0'0\" E");
  const QString se = QStringLiteral("S 45°0'0\" E"), sw = QStringLiteral("S 45°0'0\" W");
  struct Case {
    const char* name;
    bool reversed;
    bool closed;
    std::vector<QString> bearings;
  } const cases[] = {
      {"counter-clockwise", false, true, {nw, ne, se, sw}},
      // The same round from another corner: north-west, north-east, ...
      {"clockwise, turned round", true, true, {ne, se, sw, nw}},
      {"open, as drawn", false, false, {nw, ne, se}},
  };
  for (const Case& c : cases) {
    std::vector<Point3> points = diamond;
    // The first corner stays and the other three change order, giving (0, 0), (40, 40), (0, 80),
    // (-40, 40) in x and z. Creation turns the whole list round, so the lot starts at (-40, 40)
    // and its first edge goes to (0, 80), north-east.
    if (c.reversed) std::reverse(points.begin() + 1, points.end());
    LotBoundary lot(1, 1);
    Init(lot, points, c.closed);
    target.Clear();
    lot.GetShape()->DrawAutoDims(target.Context(), 1.0f, true);
    EXPECT_EQ(target.tickTexts, c.bearings) << c.name;
    // Each side spans 40 by 40, and the square root of 3200 is 56.5685.
    for (const float length : target.tickLengths) EXPECT_NEAR(length, 56.5685f, 0.01f) << c.name;
  }
}

class LotBoundarySceneTest : public SceneCommandTest {
 protected:
  LotBoundarySceneTest() {
    StartScene({GetCreatorLotBoundary()});
    registry.BuildAllPropLists();
  }

  // The materials-list lines of a 100 x 200 foot lot: value kind and
  // quantity of each, checking category and item on the way.
  std::vector<std::pair<int, float>> ListedLines(bool closed) {
    auto* lot = static_cast<LotBoundary*>(table.CreateControl(kClassLotBoundary));
    Init(*lot, Rect(100, 200, false), closed);
    scene->AddObject(*lot, true);
    MaterialsList list;
    scene->Materials().BuildMaterialsList(list, false, true);
    std::vector<std::pair<int, float>> lines;
    for (const MaterialsCategory& category : list.Categories()) {
      for (const MaterialsItem& item : category.items) {
        EXPECT_EQ(category.name, QStringLiteral("Terrain"));
        EXPECT_EQ(item.kindDescription, QStringLiteral("Lot Boundary"));
        lines.emplace_back(item.kind, item.quantity);
      }
    }
    // Sorted by kind and then quantity, so the order of the list's categories and items does not
    // matter. The expected lines put Length first, which needs ValueKind::Length to be the smaller
    // value.
    std::sort(lines.begin(), lines.end());
    return lines;
  }
};

constexpr int kLength = static_cast<int>(ValueKind::Length);
constexpr int kArea = static_cast<int>(ValueKind::Area);

TEST_F(LotBoundarySceneTest, ClosedLotListsItsAreaAndPerimeter) {
  // The sides are 1200 and 2400 inches: 7200 round the lot and 2880000 square inches within it. A
  // float holds both exactly, so the pairs can be compared with ==.
  const std::vector<std::pair<int, float>> expected = {
      {kLength, 2 * (1200.0f + 2400.0f)}, {kArea, 1200.0f * 2400.0f}};
  EXPECT_EQ(ListedLines(true), expected);
}

TEST_F(LotBoundarySceneTest, OpenLotListsOnlyItsLength) {
  // The side of 1200 inches from the last point back to the first is left out, which leaves 6000,
  // and no area line may appear.
  const std::vector<std::pair<int, float>> expected = {{kLength, 2400.0f + 1200.0f + 2400.0f}};
  EXPECT_EQ(ListedLines(false), expected);
}

}  // namespace
