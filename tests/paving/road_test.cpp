// The road: which outline segments get sidewalks and how the runs are cut,
// its file keys and their defaults, the curb type's width and its undo,
// the sidewalks held back by a height from a file, the widened bounds, the
// panel's records, the materials list and the sidewalks' life in the
// control table.

#include "objects/paving/road.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "objects/paving/sidewalk.h"
#include "support/savedlines.h"
#include "support/boxsidewalkpieces.h"
#include "support/scenecmdfixture.h"
#include "util/materialslist.h"

namespace {

// A square road 600 across; the point order runs counter-clockwise seen
// from above.
const std::vector<Point3> kSquare = {{0, 0, 0}, {0, 0, 600}, {600, 0, 600}, {600, 0, 0}};

// The outline the add tool builds around a centre line of three points
// (0,0) -> (1200,0) -> (1200,1200), 336 wide: up one side, back down the
// other.
const std::vector<Point3> kBand = {{0, 0, -168},   {1368, 0, -168}, {1368, 0, 1200},
                                   {1032, 0, 1200}, {1032, 0, 168},  {0, 0, 168}};

// A one-curve outline through the points in the order given (no turning
// round), each point's sidewalk switch from `on`.
std::unique_ptr<Shape> OutlineShape(const std::vector<Point3>& points, const std::vector<float>& on,
                                    bool closed) {
  // `on` is read at the same index as `points`, so it needs at least as many entries. The kinds
  // list makes each point a plain line point, which leaves straight segments between corners.
  auto shape = std::make_unique<Shape>(0);
  auto curve = std::make_unique<Curve>();
  const std::vector<int32_t> kinds(points.size(), kPointLine);
  curve->SetFromPositions(points, &kinds, closed, kFacingLeave);
  // Segment i runs from point i to the next point, and its switch sits on point i. On a closed
  // outline the last point's switch therefore governs the segment back to point 0.
  for (size_t i = 0; i < points.size(); ++i)
    curve->points[i].params[Road::kParamSidewalkOn] = on[i];
  CurveList curves;
  curves.push_back(std::move(curve));
  shape->SetCurves(curves);
  return shape;
}

// The first path point of each sidewalk, its point count and closed flag.
struct SidewalkRun {
  Point3 first;
  int count = 0;
  bool closed = false;
};

// Reads the runs in the order GetSidewalks gives them, so the tests can compare them by index. The
// `at` calls make a sidewalk without a curve or without points throw here instead of reading past
// the end.
std::vector<SidewalkRun> SidewalkRunsOf(const Road& road) {
  std::vector<SidewalkRun> runs;
  for (const Sidewalk* sidewalk : road.GetSidewalks()) {
    const Curve& curve = *sidewalk->GetShape()->curves.at(0);
    runs.push_back({curve.points.at(0).position, curve.Count(), curve.closed});
  }
  return runs;
}

// Roads come from the scene's control table, so the tests hold plain pointers and leave deletion
// to the table. Both creators are registered because a road makes Sidewalk controls of its own
// during set-up and on later rebuilds.
class RoadTest : public SceneCommandTest {
 protected:
  RoadTest() {
    FillBoxSidewalkPieces();
    StartScene({GetCreatorRoad(), GetCreatorSidewalk()});
  }

  Road* NewRoad() { return static_cast<Road*>(table.CreateControl(kClassRoad)); }

  // The source class decides what happens to the switches in the shape: with kClassRoad the point
  // values stand, while with kClassRegion they are ignored and the whole outline gets its
  // sidewalk.
  Road* RoadFromShape(const Shape& shape, int sourceClass) {
    Road* road = NewRoad();
    road->InitFromShape(shape, sourceClass, &Road::ClassPropList());
    return road;
  }

  // Takes the other set-up path, from bare points. No switches are passed in, so those found on
  // the outline afterwards are the road's own choice.
  Road* DrawnRoad() {
    Road* road = NewRoad();
    road->InitFromPoints(kBand, std::vector<int32_t>(kBand.size(), kPointLine));
    return road;
  }
};

TEST_F(RoadTest, SidewalksRunAlongTheSwitchedOnSegments) {
  struct Case {
    const char* name;
    std::vector<Point3> points;
    std::vector<float> on;
    bool closed;
    int sourceClass;
    std::vector<SidewalkRun> runs;
  };
  // Take {1, 0, 1, 1}: segment 1, from point 1 to point 2, is off. The walk starts behind it at
  // point 2 and takes segments 2, 3 and 0, passing points 2, 3, 0 and 1: one open run of 4 points.
  // An open run has one point more than it has segments, while a closed one has as many points as
  // the outline. The last two cases pin the threshold between 0.000001 and 0.00002.
  const Case cases[] = {
      {"converted from another object: one closed sidewalk all round",
       kSquare, {0, 0, 0, 0}, true, kClassRegion, {{kSquare[0], 4, true}}},
      {"one segment off: one open sidewalk over the other three, from the point after it",
       kSquare, {1, 0, 1, 1}, true, kClassRoad, {{kSquare[2], 4, false}}},
      {"two stretches: two sidewalks",
       kSquare, {1, 0, 1, 0}, true, kClassRoad, {{kSquare[0], 2, false}, {kSquare[2], 2, false}}},
      {"the last segment off: the walk starts at point 0",
       kSquare, {1, 1, 1, 0}, true, kClassRoad, {{kSquare[0], 4, false}}},
      {"every segment off: none", kSquare, {0, 0, 0, 0}, true, kClassRoad, {}},
      {"a tiny switch still counts", kSquare, {0.00002f, 0.00002f, 0.00002f, 0.00002f}, true,
       kClassRoad, {{kSquare[0], 4, true}}},
      {"below the threshold is off", kSquare, {0.000001f, 0, 0, 0}, true, kClassRoad, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary shape is gone once this statement ends, so the checks below also depend on the
    // road holding its outline independently of it.
    Road* road = RoadFromShape(*OutlineShape(c.points, c.on, c.closed), c.sourceClass);
    const std::vector<SidewalkRun> runs = SidewalkRunsOf(*road);
    // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_LT(Point3::Distance(runs[i].first, c.runs[i].first), 0.01f) << "run " << i;
      EXPECT_EQ(runs[i].count, c.runs[i].count) << "run " << i;
      EXPECT_EQ(runs[i].closed, c.runs[i].closed) << "run " << i;
    }
  }
}

// Follows kBand through the drawn set-up. Segments 0 and 1 are one side and 3 and 4 the other,
// which leaves two open runs over points 0, 1, 2 and points 3, 4, 5.
TEST_F(RoadTest, ADrawnRoadHasASidewalkAlongEachSideAndNoneAcrossItsEnds) {
  Road* road = DrawnRoad();
  const Curve& outline = *road->GetShape()->curves.at(0);
  ASSERT_EQ(outline.Count(), 6);
  EXPECT_TRUE(outline.closed);
  for (int i = 0; i < 6; ++i) {
    // Segment 2 joins (1368, 1200) to (1032, 1200) and segment 5 joins (0, 168) to (0, -168).
    // These are the two cuts across the road, each 336 long like the road's width.
    const bool end = i == 2 || i == 5;
    EXPECT_EQ(outline.points[i].params[Road::kParamSidewalkOn], end ? 0.0f : 1.0f) << i;
  }
  const std::vector<SidewalkRun> runs = SidewalkRunsOf(*road);
  ASSERT_EQ(runs.size(), 2u);
  for (const SidewalkRun& run : runs) {
    EXPECT_EQ(run.count, 3);
    EXPECT_FALSE(run.closed);
  }
  // The defaults of the road's options.
  EXPECT_TRUE(road->GetAddSidewalk());
  EXPECT_FLOAT_EQ(road->GetSidewalkWidth(), 60.0f);
  EXPECT_EQ(road->GetCurbType(), 3);
  // A sidewalk follows the outline's corners with independent handles.
  for (const Sidewalk* sidewalk : road->GetSidewalks()) {
    for (const CurvePoint& point : sidewalk->GetShape()->curves[0]->points)
      EXPECT_EQ(point.kind, kPointBezierCorner);
    EXPECT_FLOAT_EQ(sidewalk->GetWidth(), 60.0f);
  }
}

// Reversing the points flips the outline's winding but not the area it covers, so a sidewalk
// placed by a fixed left or right would land on the road in half of the cases.
TEST_F(RoadTest, SidewalksLieOutsideTheRoadWhicheverWayItsOutlineRuns) {
  std::vector<Point3> reversed(kSquare.rbegin(), kSquare.rend());
  struct Case {
    const char* name;
    std::vector<Point3> points;
    std::vector<float> on;
  };
  const Case cases[] = {
      {"all round", kSquare, {1, 1, 1, 1}},
      {"three sides", kSquare, {1, 0, 1, 1}},
      {"all round, drawn the other way", reversed, {1, 1, 1, 1}},
      {"three sides, drawn the other way", reversed, {1, 0, 1, 1}},
  };
  // The square seen from above, with z as the second coordinate, for the point-in-polygon test.
  std::vector<Point2> square;
  for (const Point3& p : kSquare) square.push_back(Point2(p.x, p.z));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Road* road = RoadFromShape(*OutlineShape(c.points, c.on, true), kClassRoad);
    ASSERT_EQ(road->GetSidewalks().size(), 1u);
    // The band's own outline, not the path the sidewalk follows: its inner edge lies along the
    // road and its outer edge shows which side it was laid on.
    const std::vector<Point3>& band = road->GetSidewalks()[0]->GetOutline();
    ASSERT_FALSE(band.empty());
    int outside = 0;
    for (const Point3& p : band) {
      // Points on the outline itself count for neither side.
      const bool onEdge = std::fabs(p.x) < 0.5f || std::fabs(p.x - 600) < 0.5f ||
                          std::fabs(p.z) < 0.5f || std::fabs(p.z - 600) < 0.5f;
      if (onEdge) continue;
      EXPECT_FALSE(IsPointInPolygon2(square, Point2(p.x, p.z))) << p.x << "," << p.z;
      ++outside;
    }
    // Without this the test would pass on a band whose points were all skipped as lying on the
    // edge.
    EXPECT_GT(outside, 0);
  }
}

// For an inner curve, the side away from the road is the inside of that curve. The sidewalk has to
// turn inwards there, whichever way the island was drawn.
TEST_F(RoadTest, TheSidewalkRoundAHoleLiesInTheHole) {
  // A square road round a square island; the island drawn either way.
  const std::vector<Point3> island = {{200, 0, 200}, {400, 0, 200}, {400, 0, 400}, {200, 0, 400}};
  const std::vector<Point3> reversed(island.rbegin(), island.rend());
  for (const std::vector<Point3>* hole : {&island, &reversed}) {
    std::unique_ptr<Shape> shape = OutlineShape(kSquare, {1, 1, 1, 1}, true);
    std::unique_ptr<Shape> inner = OutlineShape(*hole, {1, 1, 1, 1}, true);
    CurveList curves;
    // Both curves are copied out first because SetCurves then replaces the curves of the same
    // shape they are read from.
    curves.push_back(std::make_unique<Curve>(*shape->curves[0]));
    curves.push_back(std::make_unique<Curve>(*inner->curves[0]));
    shape->SetMultiCurve(true);
    shape->SetCurves(curves);
    Road* road = RoadFromShape(*shape, kClassRoad);
    ASSERT_EQ(road->GetSidewalks().size(), 2u);
    // Sidewalks come in curve order: index 0 belongs to the outer square and index 1 to the
    // island.
    const std::vector<Point3>& band = road->GetSidewalks()[1]->GetOutline();
    ASSERT_FALSE(band.empty());
    for (const Point3& p : band) {
      // On the island's edge or inside it, never out on the road.
      EXPECT_TRUE(p.x > 199.5f && p.x < 400.5f && p.z > 199.5f && p.z < 400.5f)
          << p.x << "," << p.z;
    }
  }
}

TEST_F(RoadTest, NoSidewalksWithoutAClosedCurveOrWithThemSwitchedOff) {
  Road* open = RoadFromShape(*OutlineShape(kSquare, {1, 1, 1, 1}, true), kClassRoad);
  // An outline is always closed by the set-up; an open curve read later
  // gets none.
  open->GetShape()->curves[0]->closed = false;
  // Writing to the curve directly tells the road nothing, so the rebuild has to be asked for.
  open->Rebuild(Region::kRebuildEdit);
  EXPECT_TRUE(open->GetSidewalks().empty());

  Road* off = RoadFromShape(*OutlineShape(kSquare, {1, 1, 1, 1}, true), kClassRoad);
  ASSERT_EQ(off->GetSidewalks().size(), 1u);
  // SetProp stores the option and leaves the existing sidewalk standing. Update then does the
  // rebuild and clears the dirty state, so several options can be set for the price of one
  // rebuild.
  off->SetProp(Road::kPropAddSidewalk, QStringLiteral("0"));
  EXPECT_EQ(off->GetSidewalks().size(), 1u) << "an option waits for the next update";
  off->Update();
  EXPECT_TRUE(off->GetSidewalks().empty());
  EXPECT_FALSE(off->IsDirty());
}

// Between BeginUpdate and EndUpdate the outline and the matrix may change freely; the sidewalks
// are remade once, at the end, from the final state of both.
TEST_F(RoadTest, AnOutlineEditRebuildsTheSidewalksOnceItEnds) {
  Road* road = RoadFromShape(*OutlineShape(kSquare, {1, 1, 1, 1}, true), kClassRoad);
  ASSERT_EQ(SidewalkRunsOf(*road).size(), 1u);
  const Sidewalk* before = road->GetSidewalks()[0];
  // The sidewalk tool switches a segment off inside an update; a drag
  // moves the road inside one.
  road->BeginUpdate(Region::kRebuildTranslated);
  road->GetShape()->curves[0]->points[1].params[Road::kParamSidewalkOn] = 0.0f;
  Matrix4 moved = road->GetMatrix();
  moved.SetTranslation(Point3(120, 0, 0));
  road->SetMatrix(moved);
  ASSERT_EQ(road->GetSidewalks().size(), 1u);
  // Comparing the address shows that the same sidewalk object is still there, not just an equal
  // new one.
  EXPECT_EQ(road->GetSidewalks()[0], before) << "rebuilt during the update";
  road->EndUpdate();
  const std::vector<SidewalkRun> runs = SidewalkRunsOf(*road);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].closed);
  // Segment 1 is off, so the run starts at point 2, (600, 0, 600). Moved by 120 along x, that is
  // (720, 0, 600), which shows that the sidewalk's path follows the road's matrix.
  EXPECT_LT(Point3::Distance(runs[0].first, kSquare[2] + Point3(120, 0, 0)), 0.01f);
}

TEST_F(RoadTest, ARebuildQueuesTheOldSidewalksAndTheRoadFreesItsOwn) {
  Road* road = DrawnRoad();
  const std::vector<Sidewalk*> first = road->GetSidewalks();
  ASSERT_EQ(first.size(), 2u);
  // A ControlRef reads as null once its control is queued for deletion, so it can be asked about
  // sidewalks whose plain pointers in `first` must no longer be used.
  std::vector<ControlRef> refs;
  for (Sidewalk* sidewalk : first) refs.emplace_back(sidewalk);
  // In no scene list: the road alone owns them.
  for (Sidewalk* sidewalk : first) EXPECT_FALSE(InScene(sidewalk));

  road->SetProp(Road::kPropSidewalkWidth, QStringLiteral("72"));
  road->Update();
  ASSERT_EQ(road->GetSidewalks().size(), 2u);
  for (const ControlRef& ref : refs) EXPECT_EQ(ref.Get(), nullptr) << "the old ones are queued";
  for (const Sidewalk* sidewalk : road->GetSidewalks())
    EXPECT_FLOAT_EQ(sidewalk->GetWidth(), 72.0f);
  // Empties the queue of the two old sidewalks. Left there, they would be counted in the last
  // check as well, giving 4 instead of 2.
  Collect();

  std::vector<ControlRef> current;
  for (Sidewalk* sidewalk : road->GetSidewalks()) current.emplace_back(sidewalk);
  table.DestroyControl(road);
  for (const ControlRef& ref : current) EXPECT_EQ(ref.Get(), nullptr);
  // The two are the current sidewalks, queued as the road goes; the road itself is not in the
  // count.
  EXPECT_EQ(Collect(), 2);
}

TEST_F(RoadTest, EmptyingTheTableInAnyOrderTouchesNoDeletedSidewalk) {
  // The table deletes the last queued control first: the sidewalks go
  // before the road, whose destructor must not queue them again.
  DrawnRoad();
  table.DestroyAll();
  // A sidewalk queued a second time by the road's destructor would still be counted here.
  EXPECT_EQ(table.QueuedDeletionCount(), 0);
  // Cleared so that nothing reaches through the pointer after the table has been emptied.
  scene = nullptr;
}

// Setting the curb type also overwrites the curb width, so the type's text alone can't undo the
// change. GetProp puts the width into the block list, and SetProp restores it when given that
// list.
TEST_F(RoadTest, TheCurbTypeTakesItsWidthAndAnUndoBringsTheOldOneBack) {
  Road* road = DrawnRoad();
  // 15 differs from the 12 a drawn road starts with, so the last checks can tell a restored width
  // from a default one.
  road->SetProp(Road::kPropCurbWidth, QStringLiteral("15"));
  QString before;
  BlobList blocks;
  road->GetProp(Road::kPropCurbType, before, &blocks);
  EXPECT_EQ(before, QStringLiteral("3"));
  // Without a block list the new type brings its default width, here 6.
  road->SetProp(Road::kPropCurbType, QStringLiteral("1"));
  EXPECT_EQ(road->GetCurbType(), 1);
  EXPECT_FLOAT_EQ(road->GetCurbWidth(), GetDefaultCurbWidth(1));
  EXPECT_FLOAT_EQ(road->GetCurbWidth(), 6.0f);
  // The undo hands the old type back with its width in the byte block.
  road->SetProp(Road::kPropCurbType, before, &blocks);
  EXPECT_EQ(road->GetCurbType(), 3);
  EXPECT_FLOAT_EQ(road->GetCurbWidth(), 15.0f);
  // The restored values sit on the road alone until Update hands them to new sidewalks.
  road->Update();
  for (const Sidewalk* sidewalk : road->GetSidewalks()) {
    EXPECT_EQ(sidewalk->GetCurbType(), 3);
    EXPECT_FLOAT_EQ(sidewalk->GetCurbWidth(), 15.0f);
  }
}

// Sets values that differ from a new road's, saves, loads them into an empty road and saves again.
// Equal lines both times mean that no key is lost or altered on the way.
TEST_F(RoadTest, SavesItsOwnKeysBeforeTheRegionsAndReadsThemBack) {
  Road* road = DrawnRoad();
  road->SetProp(Road::kPropSidewalkHeight, QStringLiteral("8"));
  road->SetProp(Road::kPropSlabLength, QStringLiteral("96"));
  road->SetProp(Road::kPropJointType, QStringLiteral("1"));
  road->SetProp(Road::kPropJointLineStyle, QStringLiteral("2,0.5000,1,4278190335"));
  const QStringList lines = SavedLines(*road);
  const QStringList own = {
      QStringLiteral("AddSidewalk=1"), QStringLiteral("JointLineStyle=2,0.5000,1,4278190335"),
      QStringLiteral("SidewalkWidth=60.000000"), QStringLiteral("SidewalkHeight=8.000000"),
      QStringLiteral("SlabLength=96.000000"), QStringLiteral("JointType=1"),
      QStringLiteral("CurbType=3"), QStringLiteral("CurbWidth=12.000000")};
  int at = -1;
  for (const QString& line : own) {
    const int found = lines.indexOf(line);
    ASSERT_GT(found, at) << line.toStdString();
    at = found;
  }
  // The region's keys follow, its version first among them.
  EXPECT_GT(lines.indexOf(QStringLiteral("Version=300")), at);

  Road* copy = NewRoad();
  LoadLines(*copy, lines);
  const QStringList again = SavedLines(*copy);
  // The counts must agree before the loop indexes both lists.
  ASSERT_EQ(again.size(), lines.size());
  for (int i = 0; i < lines.size(); ++i) EXPECT_EQ(again[i], lines[i]) << i;
  // Two runs again show that the point switches were saved with the outline, since the loaded road
  // works its sidewalks out from them.
  EXPECT_EQ(SidewalkRunsOf(*copy).size(), 2u);
  EXPECT_FLOAT_EQ(copy->GetSidewalkHeight(), 8.0f);
}

// Missing keys read as zero or off, not as the defaults of a drawn road (60 wide, curb type 3,
// curb width 12). A file without them therefore loads with the sidewalks off.
TEST_F(RoadTest, AFileWithoutTheSidewalkKeysHasNoSidewalksAndNoSizes) {
  Road* road = DrawnRoad();
  QStringList lines = SavedLines(*road);
  for (const char* key : {"AddSidewalk=", "JointLineStyle=", "SidewalkWidth=", "SidewalkHeight=",
                          "SlabLength=", "JointType=", "CurbType=", "CurbWidth="}) {
    // The equals sign is part of the prefix, so a longer key that merely starts with the same word
    // is kept.
    lines.removeIf([key](const QString& line) { return line.startsWith(QLatin1String(key)); });
  }
  Road* copy = NewRoad();
  LoadLines(*copy, lines);
  EXPECT_FALSE(copy->GetAddSidewalk());
  EXPECT_EQ(copy->GetSidewalkWidth(), 0.0f);
  EXPECT_EQ(copy->GetSidewalkHeight(), 0.0f);
  EXPECT_EQ(copy->GetSlabLength(), 0.0f);
  EXPECT_EQ(copy->GetJointType(), 0);
  EXPECT_EQ(copy->GetCurbType(), 0);
  EXPECT_EQ(copy->GetCurbWidth(), 0.0f);
  EXPECT_TRUE(copy->GetSidewalks().empty());
  // The outline came through whole.
  EXPECT_EQ(copy->GetShape()->curves.at(0)->Count(), 6);
}

// The outline's switches are all on here, but the region's lines have no AddSidewalk key. The
// road-wide option reads as off and outweighs the switches.
TEST_F(RoadTest, ARegionsKeysAloneLoadAsARoadWithoutSidewalks) {
  Region region(9999, 1);
  region.InitFromShape(*OutlineShape(kSquare, {1, 1, 1, 1}, true), kClassRegion, nullptr);
  Road* road = NewRoad();
  LoadLines(*road, SavedLines(region));
  EXPECT_FALSE(road->GetAddSidewalk());
  EXPECT_TRUE(road->GetSidewalks().empty());
  EXPECT_EQ(road->GetShape()->curves.at(0)->Count(), 4);
  // The region's ground became the road's surface.
  EXPECT_EQ(road->GetMaterial().GetMainMaterial().GetTextureName(),
            QString::fromLatin1(Region::kDefaultGroundTexture));
}

// "nan" and "inf" are texts a number parser may accept, so they need turning to 0 on loading. The
// bounds are widened by both sizes, and a value that isn't finite would spread into the box, hence
// the last check.
TEST_F(RoadTest, DamagedNumbersReadAsZero) {
  Road* road = DrawnRoad();
  QStringList lines = SavedLines(*road);
  for (QString& line : lines) {
    if (line.startsWith(QLatin1String("SidewalkWidth=")))
      line = QStringLiteral("SidewalkWidth=nan");
    if (line.startsWith(QLatin1String("CurbWidth="))) line = QStringLiteral("CurbWidth=inf");
  }
  Road* copy = NewRoad();
  LoadLines(*copy, lines);
  EXPECT_EQ(copy->GetSidewalkWidth(), 0.0f);
  EXPECT_EQ(copy->GetCurbWidth(), 0.0f);
  EXPECT_TRUE(std::isfinite(copy->GetBounds().min.x));
}

// A topology height other than 0 keeps the sidewalks away even though AddSidewalk is on.
// ApplyHeights sets it to 0, and the Update after that builds the two runs.
TEST_F(RoadTest, AHeightFromAFileHoldsTheSidewalksBackUntilTheTerrainFlattensIt) {
  Road* road = DrawnRoad();
  QStringList lines = SavedLines(*road);
  for (QString& line : lines) {
    if (line.startsWith(QLatin1String("TopologyHeight=")))
      line = QStringLiteral("TopologyHeight=24.000000");
  }
  Road* copy = NewRoad();
  LoadLines(*copy, lines);
  EXPECT_FLOAT_EQ(copy->GetTopologyHeight(), 24.0f);
  EXPECT_TRUE(copy->GetSidewalks().empty());
  EXPECT_EQ(copy->IsTerrainModifier(), 2);
  // The terrain's step changes no height and brings the road's to 0.
  TerrainHeights heights;
  copy->ApplyHeights(heights, {});
  EXPECT_EQ(copy->GetTopologyHeight(), 0.0f);
  copy->Update();
  EXPECT_EQ(copy->GetSidewalks().size(), 2u);
}

// The box grows by the curb and sidewalk widths plus a margin, in y as well as in x and z, and
// falls back to the bare outline once the sidewalks are switched off.
TEST_F(RoadTest, BoundsReachPastTheSidewalkAndCurbOnEverySide) {
  Road* road = RoadFromShape(*OutlineShape(kSquare, {1, 1, 1, 1}, true), kClassRoad);
  // Curb 12, sidewalk 60 and margin 2 make 74, so x and z run from -74 to 674 and y from -74 to
  // 74.
  const float grow = 12.0f + 60.0f + 2.0f;
  BoundingBox box = road->GetBounds();
  EXPECT_FLOAT_EQ(box.min.x, -grow);
  EXPECT_FLOAT_EQ(box.max.x, 600.0f + grow);
  EXPECT_FLOAT_EQ(box.min.z, -grow);
  EXPECT_FLOAT_EQ(box.max.z, 600.0f + grow);
  EXPECT_FLOAT_EQ(box.min.y, -grow);
  EXPECT_FLOAT_EQ(box.max.y, grow);

  road->SetProp(Road::kPropAddSidewalk, QStringLiteral("0"));
  road->Update();
  box = road->GetBounds();
  EXPECT_FLOAT_EQ(box.min.x, 0.0f);
  EXPECT_FLOAT_EQ(box.max.z, 600.0f);
}

// Looks at the panel's list for one road first and then at the class's default list. The order
// matters as much as the content, because the records are kept in the order they are added.
TEST_F(RoadTest, PanelRecordsDropTheRegionsHeightAndBorderAndEndWithTheInformation) {
  Road* road = DrawnRoad();
  PropRecordList list;
  road->GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), Road::kPropTitle);
  for (int id : ids) {
    // Region records that a road leaves out: 12, 13 and the whole range from 19 to 31.
    EXPECT_FALSE(id == 12 || id == 13 || (id >= 19 && id <= 31)) << id;
  }
  ASSERT_GE(ids.size(), 3u);
  // These three must close the list in this order; the size check above keeps `end() - 3` within
  // it.
  EXPECT_EQ(std::vector<int>(ids.end() - 3, ids.end()), (std::vector<int>{32, 33, 34}));
  const std::vector<int> sidewalkIds = {46, 54, 55, 56, 57, 58, 59, 60, 61, 62};
  auto position = [&ids](int id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
  for (size_t i = 1; i < sidewalkIds.size(); ++i)
    EXPECT_LT(position(sidewalkIds[i - 1]), position(sidewalkIds[i])) << sidewalkIds[i];
  // Both extra materials have their records for the panel's material rows.
  EXPECT_GE(list.Find(Road::kPropSidewalkMaterial), 0);
  EXPECT_GE(list.Find(Road::kPropCurbMaterial), 0);

  // The default list: the road's width for the add tool, no height, the
  // road surface's texture.
  PropRecordList& defaults = Road::ClassPropList();
  EXPECT_FLOAT_EQ(defaults.GetFloat(Road::kPropRoadWidth, 0.0f), 336.0f);
  // Find gives an index, so a negative result means the record is absent.
  EXPECT_LT(defaults.Find(12), 0);
  EXPECT_LT(defaults.Find(20), 0);
  EXPECT_EQ(defaults.At(0).id, Road::kPropTitle);
  EXPECT_EQ(road->GetMaterial().GetMainMaterial().GetTextureName(),
            QString::fromLatin1(Road::kSurfaceTexture));
}

// Just the road is added to the scene, and one item must come out although it has a sidewalk. The
// quantity is the area of the outline, 600 x 600 = 360000, without the sidewalk's band.
TEST_F(RoadTest, IsListedOnceByItsAreaAndItsSidewalksAreNot) {
  Road* road = RoadFromShape(*OutlineShape(kSquare, {1, 1, 1, 1}, true), kClassRoad);
  scene->AddObject(*road, true);
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, true);
  std::vector<std::pair<QString, float>> items;
  for (const MaterialsCategory& category : list.Categories())
    for (const MaterialsItem& item : category.items) {
      EXPECT_EQ(category.name, QStringLiteral("Road"));
      items.push_back({item.kindDescription, item.quantity});
    }
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].first, QStringLiteral("Road Surface"));
  EXPECT_NEAR(items[0].second, 360000.0f, 1.0f);
}

}  // namespace
