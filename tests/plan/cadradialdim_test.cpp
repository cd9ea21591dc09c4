// Radial dimensions: the radius text through the template in both unit
// systems, the label's placement by alignment and direction, the arrow
// turned outside a short leader, the rim point dragged onto a circle
// re-centring the dimension (and its undo), points that cannot be added or
// removed, properties and the design-file keys.

#include "objects/plan/cadradialdim.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <memory>

#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/angles.h"
#include "geometry/arccurves.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/plan/cadshape.h"
#include "plan/fakeplanrenderer.h"
#include "plan/plansupport.h"

namespace {

// The scene's snapper as far as a radius snap needs it: the snap is always
// on with the user's kinds, and an offered circle within 10 units of the
// cursor's distance from its centre takes the point onto its rim.
class CircleSnapper : public SceneSnapper {
 public:
  CircleSnapper() : previous_(SetSceneSnapper(this)) {}
  ~CircleSnapper() override { SetSceneSnapper(previous_); }
  bool IsSnapEnabled() const override { return enabled; }
  uint32_t GetEnabledSnapKinds() const override { return kinds; }
  int GetSnapTolerance() const override { return 10; }
  SnapQuery& BeginQuery(const Point3& point, float, uint32_t queryKinds, int) override {
    cursor_ = point;
    queryKinds_ = queryKinds;
    found_ = false;
    return *reinterpret_cast<SnapQuery*>(this);
  }
  void TestGrid(SnapQuery&) override {}
  void TestRadius(SnapQuery&, const Point3& centre, float radius, float, float) override {
    ++offered;
    if ((queryKinds_ & 0x40) == 0 || found_) return;
    Point3 out(cursor_.x - centre.x, 0, cursor_.z - centre.z);
    const float distance = out.Normalize();
    if (std::fabs(distance - radius) > 10.0f) return;
    snapped_ = centre + out * radius;
    found_ = true;
  }
  void Read(const SnapQuery&, Point3& cursor, const Shape*& excluded,
            uint32_t& options) const override {
    cursor = cursor_;
    excluded = nullptr;
    options = queryKinds_;
  }
  bool Result(const SnapQuery&, Point3& out) const override {
    out = found_ ? snapped_ : cursor_;
    return found_;
  }
  void KeepAsLast(const SnapQuery&) override { ++kept; }
  void ClearLast() override {}

  bool enabled = false;
  uint32_t kinds = 0x1;
  int offered = 0;
  int kept = 0;

 private:
  SceneSnapper* previous_;
  Point3 cursor_;
  uint32_t queryKinds_ = 0;
  Point3 snapped_;
  bool found_ = false;
};

class CadRadialDimTest : public ::testing::Test {
 protected:
  CadRadialDim* Make(const Point3& centre, const Point3& rim, const Point3& text) {
    auto* dim = scene_.Create<CadRadialDim>(kClassCadRadialDim);
    dim->InitFromPoints(centre, rim, text);
    return dim;
  }

  FakeApp app_;
  PlanMainView view_;
  PlanScene scene_;
};

}  // namespace

TEST_F(CadRadialDimTest, ShowsTheRadiusAfterRInEitherUnitSystem) {
  CadRadialDim* dim = Make({0, 0, 0}, {120, 0, 0}, {200, 0, 0});
  EXPECT_EQ(dim->GetTemplate(), QStringLiteral("R <>"));
  EXPECT_NEAR(dim->GetRadius(), 120.0f, 0.001f);
  EXPECT_EQ(dim->GetDisplayText(), QStringLiteral("R 10'"));
  app_.metric = true;
  scene_.scene->Document().OnSettingsChanged();
  EXPECT_EQ(dim->GetDisplayText(), QStringLiteral("R 3.05 m"));
  app_.metric = false;
  // The radius is measured in plan: the rim's height does not count.
  CadRadialDim* raised = Make({0, 0, 0}, {0, 50, 60}, {0, 0, 200});
  EXPECT_NEAR(raised->GetRadius(), 60.0f, 0.001f);
}

TEST_F(CadRadialDimTest, LabelFollowsAlignmentAndDirection) {
  // Width of "R 10'" with the base measure: 5 x 0.6 x 36 = 108.
  struct Case {
    int align;
    Point3 text;
    Point3 pos;
    float angle;
    size_t leaderPoints;
  } cases[] = {
      // Horizontal, to the right: the label starts at the text point, one
      // text height up, underlined to the right.
      {CadRadialDim::kHorizontal, {200, 0, 0}, {200, 0, 36}, 0.0f, 4},
      // Horizontal, to the left: it ends at the text point.
      {CadRadialDim::kHorizontal, {-200, 0, 0}, {-308, 0, 36}, 0.0f, 4},
      // Inline, to the left: turned half round so that it reads upright.
      {CadRadialDim::kInline, {-400, 0, 0}, {-508, 0, 18}, 0.0f, 2},
  };
  for (const Case& c : cases) {
    const Point3 rim = c.text.x > 0 ? Point3(120, 0, 0) : Point3(-120, 0, 0);
    CadRadialDim* dim = Make({0, 0, 0}, rim, c.text);
    dim->SetProp(CadRadialDim::kPropAlign, QString::number(c.align));
    ExpectNear(dim->GetTextPos(), c.pos, 0.05f);
    const float turn = std::fmod(dim->GetTextAngle() - c.angle + 4 * kPi, 2 * kPi);
    EXPECT_NEAR(std::min(turn, 2 * kPi - turn), 0.0f, 0.001f) << c.text.x;
    EXPECT_EQ(dim->GetLeaderPoints().size(), c.leaderPoints) << c.text.x;
    EXPECT_FALSE(dim->IsFlipped());
  }
}

TEST_F(CadRadialDimTest, ShortLeaderTurnsTheArrowOutsideWithAStub) {
  CadRadialDim* dim = Make({0, 0, 0}, {120, 0, 0}, {150, 0, 0});
  EXPECT_TRUE(dim->IsFlipped());
  const std::vector<Point3>& leader = dim->GetLeaderPoints();
  ASSERT_EQ(leader.size(), 2u);
  ExpectNear(leader[0], Point3(120, 0, 0));
  ExpectNear(leader[1], Point3(84, 0, 0));
  // The text point on the rim point leads along +x.
  CadRadialDim* onRim = Make({0, 0, 0}, {120, 0, 0}, {120, 0, 0});
  EXPECT_TRUE(onRim->IsFlipped());
  ExpectNear(TransformCoord(Point3(1, 0, 0), onRim->GetArrowMatrix()), Point3(96, 0, 0));
}

TEST_F(CadRadialDimTest, RimDraggedOntoACircleTakesItsCentre) {
  CircleSnapper snapper;
  // A plan circle of radius 100 about (500, 0, 500).
  auto* circle = scene_.Create<CadShape>(kClassCadShape);
  Curve ring;
  MakeEllipseCurve(BoundingBox({400, 0, 400}, {600, 0, 600}), ring.points);
  circle->InitFromCurve(ring, true, nullptr);
  scene_.Add(*circle);
  scene_.scene->FlushPendingObjects();

  CadRadialDim* dim = Make({0, 0, 0}, {120, 0, 0}, {300, 0, 0});
  const int32_t rimId = MakeSubObjectId(0, 0, CadRadialDim::kRimPoint);
  std::unique_ptr<SubObjectInfo> start = dim->GetSubObjectInfo(rimId);
  std::unique_ptr<SubObjectInfo> result = dim->GetSubObjectInfo(rimId);
  ASSERT_NE(dynamic_cast<CRDSubObjectInfo*>(start.get()), nullptr);

  // Dragged near the circle's rim, with snapping off and only edges on:
  // the radius snap still runs and takes the rim point onto the circle.
  const Point3 target(597, 0, 500);
  dim->TransformSubObject(*start, Matrix4::Translation(target.x - 120, 0, target.z), *result,
                          false);
  dim->Rebuild();
  Point3 centre, rim;
  ASSERT_TRUE(dim->GetPoints(&centre, &rim, nullptr));
  ExpectNear(centre, Point3(500, 0, 500), 0.5f);
  ExpectNear(rim, Point3(600, 0, 500), 0.5f);
  EXPECT_NEAR(dim->GetRadius(), 100.0f, 0.5f);
  EXPECT_GT(snapper.offered, 0);
  EXPECT_FALSE(snapper.enabled);

  // The commands write the records back: the start record puts the centre
  // back too (undo), the result record takes it to the circle again.
  EXPECT_TRUE(dim->SetSubObjectInfo(*start));
  ASSERT_TRUE(dim->GetPoints(&centre, &rim, nullptr));
  ExpectNear(centre, Point3(0, 0, 0));
  ExpectNear(rim, Point3(120, 0, 0));
  EXPECT_TRUE(dim->SetSubObjectInfo(*result));
  ASSERT_TRUE(dim->GetPoints(&centre, nullptr, nullptr));
  ExpectNear(centre, Point3(500, 0, 500), 0.5f);

  // Dragged into empty space the centre stays.
  std::unique_ptr<SubObjectInfo> again = dim->GetSubObjectInfo(rimId);
  std::unique_ptr<SubObjectInfo> moved = dim->GetSubObjectInfo(rimId);
  dim->TransformSubObject(*again, Matrix4::Translation(0, 0, -300), *moved, false);
  ASSERT_TRUE(dim->GetPoints(&centre, nullptr, nullptr));
  ExpectNear(centre, Point3(500, 0, 500), 0.5f);
}

TEST_F(CadRadialDimTest, PointsCanBeMovedButNeverAddedOrRemoved) {
  CadRadialDim* dim = Make({0, 0, 0}, {120, 0, 0}, {300, 0, 0});
  EXPECT_EQ(dim->InsertSubObject(Point3(60, 0, 0), MakeSubObjectId(0, 0, 0), nullptr), -1);
  dim->DeleteSubObjects({MakeSubObjectId(0, 0, 2)}, nullptr);
  std::vector<Point3> points;
  dim->GetShape()->GetFirstCurvePoints(points);
  EXPECT_EQ(points.size(), 3u);
  EXPECT_FALSE(dim->CanEditShape());
  EXPECT_FALSE(dim->CanJoin(0, *dim, 0));
}

TEST_F(CadRadialDimTest, KeysRoundTripAndOldOffsetsAreIgnored) {
  CadRadialDim* dim = Make({10, 0, 20}, {130, 0, 20}, {300, 0, 60});
  dim->SetProp(CadRadialDim::kPropText, QStringLiteral("Radius <>"));
  dim->SetProp(CadRadialDim::kPropHeight, QStringLiteral("24"));
  dim->SetProp(CadRadialDim::kPropColour, QStringLiteral("4278190335"));
  const QStringList lines = SavedLines(*dim);
  const QStringList keys = KeysOf(lines);
  const QStringList own = {"ArrowName", "ArrowSize", "LineStyle", "Text", "Font",
                           "TextAlign", "TextHeight", "TextColor", "Xform"};
  int at = keys.indexOf(QStringLiteral("RenderPriority"));
  for (const QString& key : own) {
    const int next = keys.indexOf(key, at + 1);
    EXPECT_GT(next, at) << key.toStdString();
    at = next;
  }
  EXPECT_FALSE(keys.contains(QStringLiteral("TextOffset")));

  QStringList older = lines;
  older.insert(keys.indexOf(QStringLiteral("TextHeight")), QStringLiteral("TextOffset=35.000000"));
  auto* copy = scene_.Create<CadRadialDim>(kClassCadRadialDim);
  LoadLines(*copy, older);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*copy)), WithoutControlRefs(lines));
  EXPECT_EQ(copy->GetDisplayText(), QStringLiteral("Radius 10'"));
  EXPECT_FLOAT_EQ(copy->GetTextHeight(), 24.0f);
  EXPECT_EQ(copy->GetTextColour(), 4278190335u);

  PropRecordList list;
  dim->GetProps(list);
  for (int id = CadRadialDim::kPropTitle; id <= CadRadialDim::kPropColour; ++id) {
    EXPECT_GE(list.Find(id), 0) << id;
  }
  EXPECT_EQ(CadRadialDim::ClassPropList().GetInt(CadRadialDim::kPropAlign, -1), 1);
}

TEST_F(CadRadialDimTest, DrawsItsLeaderAndText) {
  FakePlanRenderer renderer;
  CadRadialDim* dim = Make({0, 0, 0}, {120, 0, 0}, {300, 0, 0});
  dim->DrawDeferred(FakeRenderContext(), 1.0f);
  // The leader and its underline.
  EXPECT_EQ(renderer.polylines.size(), 2u);
  ASSERT_EQ(renderer.texts.size(), 1u);
  EXPECT_EQ(renderer.texts[0].text, QStringLiteral("R 10'"));
}
