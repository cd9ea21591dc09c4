// The road stripe: its dashes along straight, bent and closed paths, the
// band laid on level and uneven ground, the paint's alpha, its file keys
// and its property edits.

#include "objects/paving/roadstripe.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/pickcontext.h"
#include "plan/plansupport.h"
#include "platform/stringtable.h"
#include "util/materialslist.h"
#include "geometry/curve.h"
#include "geometry/polyline.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"

namespace {

// Marks each point as a line point, so the path is made of straight sides and its length is the
// plain sum of the distances between corners. The kinds list is sized from the points, which keeps
// the two lists the same length.
Curve LineCurve(const std::vector<Point3>& points, bool closed) {
  Curve curve;
  const std::vector<int32_t> kinds(points.size(), kPointLine);
  curve.SetFromPositions(points, &kinds, closed, kFacingLeave);
  return curve;
}

// Measures along the flattened path, so a dash that turns a corner counts both of its legs. The
// curve's own closed flag is passed on, which adds the closing side for a loop and leaves it out
// for an open dash.
float LengthOf(const Curve& curve) {
  std::vector<Point3> line;
  curve.Flatten(line, false, nullptr);
  return PolylineLengthOf(line, curve.closed);
}

// Ground sampled every 12 inches whose height is given by a function of
// the plan position; the normal is worked out from it.
class TestGround : public StripeGround {
 public:
  // Takes a plain function pointer, so a height function can hold no state; Level, Bowl and Ramp
  // below all fit.
  explicit TestGround(float (*height)(float x, float z)) : height_(height) {}
  // The triangle counts expected on uneven ground depend on this step; a change here changes them
  // too.
  float Step() const override { return 12.0f; }
  float Height(const Point3& p, Point3* normal) const override {
    // The normal is optional: with a null pointer the slope work is skipped and the height is
    // still returned.
    if (normal) {
      // Slopes come from central differences over 2e. On Ramp dx is 0.75 and dz is 0, so length is
      // 1.25 and the normal is (-0.6, 0.8, 0). On Level both differences are exactly 0, which
      // gives a normal y of exactly 1.
      const float e = 0.01f;
      const float dx = (height_(p.x + e, p.z) - height_(p.x - e, p.z)) / (2 * e);
      const float dz = (height_(p.x, p.z + e) - height_(p.x, p.z - e)) / (2 * e);
      const float length = std::sqrt(dx * dx + 1 + dz * dz);
      *normal = Point3(-dx / length, 1 / length, -dz / length);
    }
    return height_(p.x, p.z);
  }

 private:
  float (*height_)(float, float);
};

// At height 5 a band laid one inch up lies at y = 6, away from 0, so a band that ignored the
// ground would be noticed.
float Level(float, float) { return 5.0f; }
// The slope grows with x, so successive rows along x do not lie in one line and none of them can
// be dropped.
float Bowl(float x, float) { return x * x / 100.0f; }

TEST(RoadStripeDashes, FollowTheDashLengthAndSpacingAlongThePath) {
  const std::vector<Point3> straight{Point3(0, 0, 0), Point3(1000, 0, 0)};
  const std::vector<Point3> bent{Point3(0, 0, 0), Point3(300, 0, 0), Point3(300, 0, 300)};
  const std::vector<Point3> square{Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 0, 100),
                                   Point3(0, 0, 100)};
  // The expected list gives both the number of dashes and the length of each, in order along the
  // path.
  struct Case {
    const char* name;
    const std::vector<Point3>* points;
    bool closed;
    float length, spacing;
    std::vector<float> dashes;
  };
  // Dashes start every length + spacing inches. On the 1000-inch line that is 480, so they start
  // at 0, 480 and 960, and the last has 40 left. The bent path is 600 long with a period of 190:
  // the second dash runs from 190 to 340, round the corner at 300, and the fourth has 30 left. The
  // square is 400 round with a period of 150, so its third dash runs from 300 to 400.
  const Case cases[] = {
      {"dashed, the last dash cut short", &straight, false, 120, 360, {120, 120, 40}},
      {"continuous", &straight, false, 120, 0, {1000}},
      {"spacing below the continuous limit", &straight, false, 120, 0.000005f, {1000}},
      {"path shorter than a dash", &straight, false, 2000, 360, {1000}},
      {"a dash round the corner", &bent, false, 150, 40, {150, 150, 150, 30}},
      {"closed loop ends where it closes", &square, true, 100, 50, {100, 100, 100}},
      {"a dash length of 0 paints the whole path", &straight, false, 0, 10, {1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Curve curve = LineCurve(*c.points, c.closed);
    const auto dashes = SplitStripeDashes(curve, c.length, c.spacing);
    // Stops here on a wrong count, because the loop below indexes both lists with one counter.
    ASSERT_EQ(dashes.size(), c.dashes.size());
    for (size_t i = 0; i < dashes.size(); ++i) EXPECT_NEAR(LengthOf(*dashes[i]), c.dashes[i], 0.05f);
  }
}

// The third dash covers 300 to 400 of the 400-inch loop, which is the closing side from (0, 0,
// 100) back to (0, 0, 0). That side has no end point of its own in the input, so the dash has to
// finish on the first point.
TEST(RoadStripeDashes, TheLastDashOfALoopEndsAtItsStart) {
  const Curve square = LineCurve(
      {Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 0, 100), Point3(0, 0, 100)}, true);
  const auto dashes = SplitStripeDashes(square, 100, 50);
  ASSERT_FALSE(dashes.empty());
  const CurvePoint& end = dashes.back()->points.back();
  EXPECT_NEAR(end.position.x, 0.0f, 0.01f);
  EXPECT_NEAR(end.position.z, 0.0f, 0.01f);
}

// Starts inside out, so the first vertex sets both corners. With no vertices it stays that way and
// the position checks on it fail.
struct Bounds {
  Point3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
};

Bounds BoundsOf(const StripeTriangles& triangles) {
  Bounds b;
  for (const Vertex& v : triangles.vertices) {
    b.min = Point3(std::min(b.min.x, v.x), std::min(b.min.y, v.y), std::min(b.min.z, v.z));
    b.max = Point3(std::max(b.max.x, v.x), std::max(b.max.y, v.y), std::max(b.max.z, v.z));
  }
  return b;
}

// Every triangle faces up.
void ExpectFacingUp(const StripeTriangles& triangles) {
  // The vertices are an unindexed list, three to a triangle. An empty list would pass without a
  // single check, so the callers test the triangle count first.
  for (size_t i = 0; i + 2 < triangles.vertices.size(); i += 3) {
    const Vertex& a = triangles.vertices[i];
    const Vertex& b = triangles.vertices[i + 1];
    const Vertex& c = triangles.vertices[i + 2];
    const Point3 ab(b.x - a.x, b.y - a.y, b.z - a.z), ac(c.x - a.x, c.y - a.y, c.z - a.z);
    // This is the y part of ab x ac. With ab = (0, 0, 1) and ac = (1, 0, 0) it is 1, so that
    // winding faces up. The strict comparison also refuses a triangle with no area in plan.
    const float up = ab.z * ac.x - ab.x * ac.z;
    EXPECT_GT(up, 0.0f) << "triangle " << i / 3;
  }
}

TEST(RoadStripeBand, OnLevelGroundEachDashIsOneQuadAnInchAboveIt) {
  const TestGround ground(&Level);
  const Curve line = LineCurve({Point3(0, 0, 0), Point3(1000, 0, 0)}, false);
  struct Case {
    const char* name;
    float spacing, width;
    size_t triangles;
  };
  // A quad is two triangles, so three dashes give six. The 48-inch band is four ground steps wide
  // and still gets one quad, since level ground needs no division.
  const Case cases[] = {{"continuous", 0, 4, 2}, {"three dashes", 360, 4, 6}, {"wide", 0, 48, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StripeTriangles out;
    // Each call adds its triangles to the same list, so the count and bounds below cover all the
    // dashes together.
    for (const auto& dash : SplitStripeDashes(line, 120, c.spacing))
      BuildStripeDash(*dash, c.width, ground, out);
    ASSERT_EQ(out.TriangleCount(), c.triangles);
    const Bounds b = BoundsOf(out);
    EXPECT_NEAR(b.min.y, 6.0f, 1e-4f);
    EXPECT_NEAR(b.max.y, 6.0f, 1e-4f);
    EXPECT_NEAR(b.min.z, -c.width / 2, 1e-3f);
    EXPECT_NEAR(b.max.z, c.width / 2, 1e-3f);
    // The x range is the same with gaps: the first dash starts at 0 and the third runs from 960 to
    // the path's end at 1000.
    EXPECT_NEAR(b.min.x, 0.0f, 1e-3f);
    EXPECT_NEAR(b.max.x, 1000.0f, 1e-3f);
    ExpectFacingUp(out);
    for (const Vertex& v : out.vertices) {
      // Compared exactly, as the level ground's normal has no rounding in it. With one quad per
      // dash there are no inner columns, so v is 0 on one edge and 1 on the other.
      EXPECT_EQ(v.ny, 1.0f);
      EXPECT_TRUE(v.v == 0.0f || v.v == 1.0f);
    }
  }
}

TEST(RoadStripeBand, OnUnevenGroundEachCellIsTwoTriangles) {
  const TestGround ground(&Bowl);
  const Curve line = LineCurve({Point3(0, 0, 0), Point3(120, 0, 0)}, false);
  StripeTriangles out;
  // 48 wide on a 12-inch step: four columns, three cells across. The edges
  // run 187 inches from ground height 0 to 144: sixteen rows.
  BuildStripeDash(line, 48, ground, out);
  // Sixteen rows leave fifteen intervals, each three cells across with two triangles to a cell: 90
  // in all.
  EXPECT_EQ(out.TriangleCount(), 15u * 3u * 2u);
  ExpectFacingUp(out);
  for (const Vertex& v : out.vertices) EXPECT_GT(v.y - Bowl(v.x, v.z), 0.0f);
  // The largest u belongs to the far end of the band. The straight distance there is hypot(120,
  // 144) = 187.4 inches, or about 5.21 units of 36; the curved ground is slightly longer, which
  // the tolerance allows for.
  float longest = 0;
  for (const Vertex& v : out.vertices) longest = std::max(longest, v.u);
  // u runs in units of 36 inches along the edges over the ground.
  EXPECT_NEAR(longest, std::hypot(120.0f, 144.0f) / 36.0f, 0.05f);
}

// A rise of 3 in 4 makes the slope length exactly 1.25, which keeps the offset check below simple.
float Ramp(float x, float) { return 0.75f * x; }

// Over 240 inches the ground rises 180 at a constant rate, so the rows between the ends lie on the
// line joining them and can go without moving the surface.
TEST(RoadStripeBand, OnAnEvenSlopeRowsInLineGoAndTheBandLiesAnInchOffTheGround) {
  const TestGround ground(&Ramp);
  const Curve line = LineCurve({Point3(0, 0, 0), Point3(240, 0, 0)}, false);
  StripeTriangles out;
  BuildStripeDash(line, 48, ground, out);
  // Only the end rows stay; the heights differ along the pair, so each of
  // the three cells is two triangles.
  EXPECT_EQ(out.TriangleCount(), 3u * 2u);
  ExpectFacingUp(out);
  // The inch is measured along the normal, not straight up. Moving by (-0.6, 0.8) lowers the
  // ground below the vertex by 0.45 and raises the vertex by 0.8, so the vertical gap is 1.25
  // inches; dividing by 1.25 gives the inch back.
  for (const Vertex& v : out.vertices)
    EXPECT_NEAR((v.y - Ramp(v.x, v.z)) / 1.25f, 1.0f, 1e-3f) << v.x;
}

TEST(RoadStripeBand, AClosedLoopIsPaintedAllRound) {
  const TestGround ground(&Level);
  const Curve square = LineCurve(
      {Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 120), Point3(0, 0, 120)}, true);
  StripeTriangles out;
  // Spacing 0 makes the paint continuous, so the dash length of 120 does not cut the loop.
  for (const auto& dash : SplitStripeDashes(square, 120, 0)) BuildStripeDash(*dash, 4, ground, out);
  const Bounds b = BoundsOf(out);
  // The band is centred on the path: half of its 4 inches lies outside the 120-inch square on each
  // side, giving -2 to 122.
  EXPECT_NEAR(b.min.x, -2.0f, 0.01f);
  EXPECT_NEAR(b.max.x, 122.0f, 0.01f);
  EXPECT_NEAR(b.min.z, -2.0f, 0.01f);
  EXPECT_NEAR(b.max.z, 122.0f, 0.01f);
  // Four sides, one quad each.
  EXPECT_EQ(out.TriangleCount(), 8u);
}

// Within 0 to 100 a higher transparency gives a lower alpha, from 254 down to 0. Values outside
// that range and NaN give 255, which no row within the range gives.
TEST(RoadStripePaint, AlphaFollowsTheTransparency) {
  const struct {
    float transp;
    uint32_t alpha;
  } cases[] = {{0, 254}, {10, 229}, {80, 50}, {100, 0}, {-10, 255}, {200, 255}, {NAN, 255}};
  for (const auto& c : cases) EXPECT_EQ(RoadStripe::AlphaOf(c.transp), c.alpha) << c.transp;
}

class RoadStripeTest : public testing::Test {
 protected:
  // Passes the class's property list to the new stripe, so its options are those of the add tool
  // and not the ones a file with missing keys gets: transparency is 10 here and 0 there. The test
  // owns the result.
  std::unique_ptr<RoadStripe> MakeStraight(float length) {
    auto stripe = std::make_unique<RoadStripe>(++nextId_, 1);
    stripe->InitFromPoints({Point3(0, 0, 0), Point3(length, 0, 0)}, {kPointLine, kPointLine},
                           false, RoadStripe::ClassPropList());
    return stripe;
  }

  FakeApp app;
  // Raised before each use, so the first object gets 101 and a copy made later in the test has an
  // id of its own.
  int nextId_ = 100;
};

TEST_F(RoadStripeTest, ANewStripeTakesTheAddToolsOptions) {
  auto stripe = MakeStraight(240);
  EXPECT_EQ(stripe->GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(stripe->GetTransp(), 10.0f);
  EXPECT_EQ(stripe->GetWidth(), 4.0f);
  EXPECT_EQ(stripe->GetLength(), 120.0f);
  EXPECT_EQ(stripe->GetSpacing(), 360.0f);
  // The drawn colour takes its top byte from the transparency: 10 gives alpha 229, which is 0xE5.
  // The stored colour keeps its 0xFF.
  EXPECT_EQ(stripe->DrawColor(), 0xE5FFFFFFu);
  QString name;
  stripe->GetAssetName(name);
  // The asset name is the colour written as a decimal number; 0xFFFFFFFF is 4294967295.
  EXPECT_EQ(name, QStringLiteral("4294967295"));
}

TEST_F(RoadStripeTest, SavesItsKeysInOrderAndReadsThemBack) {
  auto stripe = MakeStraight(240);
  // 4278255360 is 0xFF00FF00. Colour, width and spacing all differ from their defaults, so a key
  // lost on loading would show.
  stripe->SetProp(RoadStripe::kPropColor, QStringLiteral("4278255360"));
  stripe->SetProp(RoadStripe::kPropWidth, QStringLiteral("6"));
  // Zero is a real value here, meaning continuous paint, and must not come back as the default
  // 360.
  stripe->SetProp(RoadStripe::kPropSpacing, QStringLiteral("0"));
  const QStringList lines = SavedLines(*stripe);
  const int start = lines.indexOf(QStringLiteral("Color=4278255360"));
  // indexOf gives -1 for a missing line, which would make the offsets below point at unrelated
  // lines.
  ASSERT_GE(start, 0);
  EXPECT_EQ(lines.mid(start + 1, 4),
            (QStringList{"Transp=10.000000", "Width=6.000000", "Length=120.000000",
                         "Spacing=0.000000"}));
  EXPECT_TRUE(lines[start + 5].startsWith(QLatin1String("Xform=")));

  RoadStripe copy(++nextId_, 1);
  LoadLines(copy, lines);
  // Comparing whole files covers the path as well as the options. The getters after it check the
  // loaded values themselves, not just their text.
  EXPECT_EQ(SavedLines(copy), lines);
  EXPECT_EQ(copy.GetColor(), 4278255360u);
  EXPECT_EQ(copy.GetWidth(), 6.0f);
  EXPECT_EQ(copy.GetSpacing(), 0.0f);
}

TEST_F(RoadStripeTest, MissingKeysTakeTheirDefaultsAndAnOldStripeIsOpaque) {
  auto stripe = MakeStraight(240);
  QStringList lines = SavedLines(*stripe);
  // The equals sign is part of each prefix, so a longer key that merely begins with the same word
  // stays in.
  lines.removeIf([](const QString& line) {
    for (const char* key : {"Color=", "Transp=", "Width=", "Length=", "Spacing="})
      if (line.startsWith(QLatin1String(key))) return true;
    return false;
  });
  RoadStripe copy(++nextId_, 1);
  LoadLines(copy, lines);
  EXPECT_EQ(copy.GetColor(), 0xFFFFFFFFu);
  // A file without the key loads as 0, although a new stripe starts at 10. Drawn, that is alpha
  // 254, the value for a transparency of 0.
  EXPECT_EQ(copy.GetTransp(), 0.0f);
  EXPECT_EQ(copy.GetWidth(), 4.0f);
  EXPECT_EQ(copy.GetLength(), 120.0f);
  EXPECT_EQ(copy.GetSpacing(), 360.0f);
  EXPECT_EQ(copy.DrawColor() >> 24, 254u);
  // The path's own keys were left in, so the two points must still load. The check comes before
  // curves[0] is read.
  ASSERT_FALSE(copy.GetShape()->curves.empty());
  EXPECT_EQ(copy.GetShape()->curves[0]->Count(), 2);
}

TEST_F(RoadStripeTest, PropertyEditsReadBackAndBadTextChangesNothing) {
  auto stripe = MakeStraight(240);
  // The rows run in order on one stripe. The "red" row relies on the row before it, whose 16711680
  // must survive the unreadable text.
  const struct {
    int id;
    const char* text;
    const char* readBack;
  } cases[] = {
      {RoadStripe::kPropColor, "16711680", "16711680"},
      {RoadStripe::kPropColor, "red", "16711680"},
      {RoadStripe::kPropTransp, "25", "25.000000"},
      {RoadStripe::kPropWidth, "8.5", "8.500000"},
      {RoadStripe::kPropLength, "60", "60.000000"},
      {RoadStripe::kPropSpacing, "30", "30.000000"},
      {RoadStripe::kPropClosed, "1", "1"},
      {RoadStripe::kPropClosed, "0", "0"},
  };
  for (const auto& c : cases) {
    stripe->SetProp(c.id, QString::fromLatin1(c.text));
    QString out;
    stripe->GetProp(c.id, out);
    EXPECT_EQ(out, QString::fromLatin1(c.readBack)) << c.id << " " << c.text;
  }
  // GetProp leaves the text alone for an id it does not know; the preset word makes an emptied
  // string visible.
  QString unknown = QStringLiteral("unchanged");
  stripe->GetProp(99, unknown);
  EXPECT_EQ(unknown, QStringLiteral("unchanged"));
}

TEST_F(RoadStripeTest, ItsPanelListsTheStripesValues) {
  auto stripe = MakeStraight(240);
  stripe->SetProp(RoadStripe::kPropWidth, QStringLiteral("6"));
  PropRecordList list;
  stripe->GetProps(list);
  // The fallback of 0 differs from each expected value, so a missing record fails too.
  EXPECT_EQ(list.GetFloat(RoadStripe::kPropWidth, 0), 6.0f);
  EXPECT_EQ(list.GetFloat(RoadStripe::kPropTransp, 0), 10.0f);
  // Read as 64 bits because 0xFFFFFFFF does not fit a signed 32-bit number.
  EXPECT_EQ(list.GetInt64(RoadStripe::kPropColor, 0), 0xFFFFFFFFu);
  for (int id : {RoadStripe::kPropTitle, RoadStripe::kPropClosed, RoadStripe::kPropEditPoints,
                 RoadStripe::kPropCurveType, RoadStripe::kPropPathLength})
    EXPECT_NE(list.Get(id), nullptr) << id;
}

class RoadStripeSceneTest : public testing::Test {
 protected:
  // The table is built on the registry, so the registry has to be declared before it. Both
  // creators are registered before the scene is created by its class id, and the table that was
  // current is kept for the destructor.
  RoadStripeSceneTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorRoadStripe());
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  }
  ~RoadStripeSceneTest() override {
    // The controls are destroyed while this table is still current; after that the earlier table
    // is put back. The fixture deletes neither the scene nor the stripes itself.
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  // An L-shaped stripe, 240 inches along x and then 120 along z.
  RoadStripe* AddStripe() {
    // The table makes the stripe, and the test just borrows the pointer. The path is set before
    // the stripe joins the scene.
    auto* stripe = static_cast<RoadStripe*>(table.CreateControl(kClassRoadStripe));
    stripe->InitFromPoints({Point3(0, 0, 0), Point3(240, 0, 0), Point3(240, 0, 120)},
                           {kPointLine, kPointLine, kPointLine}, false,
                           RoadStripe::ClassPropList());
    scene->AddObject(*stripe, true);
    return stripe;
  }

  FakeApp app;
  CreatorRegistry registry;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

TEST_F(RoadStripeSceneTest, MaterialsListMeasuresThePath) {
  AddStripe();
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, false);
  // Stays null if no entry matches both texts, and the check below then stops the test before it
  // is read.
  const MaterialsItem* item = nullptr;
  for (const MaterialsCategory& category : list.Categories())
    for (const MaterialsItem& entry : category.items)
      if (entry.category == platform::LoadString(7238) &&
          entry.kindDescription == platform::LoadString(8201))
        item = &entry;
  ASSERT_NE(item, nullptr);
  // The whole path counts, 240 + 120, and not the painted part. With dashes of 120 and gaps of 360
  // the paint itself would be 120 inches long.
  EXPECT_NEAR(item->quantity, 360.0f, 0.01f);
}

TEST_F(RoadStripeSceneTest, OnlyALinePickFindsTheStripe) {
  RoadStripe* stripe = AddStripe();
  PlanMainView view;
  // The pick line runs straight down through the first leg at x = 10, so it crosses the stripe in
  // each pass and the view kind alone decides. A fresh context per pass keeps an earlier hit from
  // carrying over.
  for (int viewKind : {1, 2, 5}) {
    PickContext context;
    context.Init(Point3(10, 500, 0), Point3(10, -500, 0), PickContext::kFiltered, {}, nullptr,
                 nullptr, viewKind);
    stripe->HitTest(context);
    EXPECT_EQ(context.hasHit, viewKind == 1) << viewKind;
    if (context.hasHit) EXPECT_EQ(context.hitObject, stripe);
  }
}

}  // namespace
