// 3-D dimension lines: the line over the highest ground under its points,
// the posts from each point's own ground, following the ground when the
// scene re-files it, the vertical drag setting the elevation, which
// changes rebuild, the drawing in the plan and in perspective (arrowheads
// only where a segment has room for them, every segment labelled), and the
// design-file keys.

#include "objects/plan/dimension.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/drawsink.h"
#include "geometry/pickcontext.h"
#include "plan/fakeplanrenderer.h"
#include "plan/plansupport.h"
#include "support/viewrenderer.h"

namespace {

// A paving plate over a plan square at a height.
class Plate : public Object {
 public:
  // The terrain id, which SetUp passes to Create so that the scene makes a Plate through the
  // registered creator.
  static constexpr int kClassId = kClassTerrain;
  Plate(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  // The box is flat, with min.y equal to max.y. The y of low and high is world z.
  BoundingBox GetBounds() const override {
    return BoundingBox(Point3(low.x, height, low.y), Point3(high.x, height, high.y));
  }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  // A new matrix is ignored, so a test moves the plate only by setting height, low or high.
  void SetMatrix(const Matrix4&) override {}
  void HitTest(PickContext& context) override {
    // A ray level with the plate has direction.y of 0 and would divide by zero in the next step.
    if (!context.Accepts(this) || context.direction.y == 0.0f) return;
    const float t = (height - context.origin.y) / context.direction.y;
    const Point3 at = context.origin + context.direction * t;
    // A negative t means the plate lies behind the ray's origin. From (200, 100, 0) straight down
    // to height 30, t is (30 - 100) / -1 = 70 and the hit is (200, 30, 0).
    if (t < 0.0f || at.x < low.x || at.x > high.x || at.z < low.y || at.z > high.y) return;
    context.ReportHit(this, at, Point3(0, 1, 0), t, -1, 0);
  }
  float height = 0.0f;
  // Spans x 100 to 300 and z -50 to 50, so of the default points at x = 0, 200 and 400 only the
  // middle one has the plate under it.
  Point2 low{100.0f, -50.0f};
  Point2 high{300.0f, 50.0f};
};

// Answers with the object's own flags, so the kObjectGroundSurface flag set on the plate in SetUp
// is what a pick sees.
class ObjectPickServices : public PickServices {
 public:
  uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }
};

// Keeps the lines and the segment labels drawn through the draw target.
class LineTarget : public DrawTarget {
 public:
  // Saves the resolver it replaces and becomes the target that Resolve returns. There is one Self
  // slot, so only one LineTarget can be in use at a time.
  LineTarget() : previous_(SetDrawTargetResolver(&Resolve)) { Self() = this; }
  ~LineTarget() override {
    SetDrawTargetResolver(previous_);
    Self() = nullptr;
  }
  bool IsOffscreen() const override { return false; }
  float OutputDotsPerInch() const override { return dpi; }
  int ViewMode() const override { return 0; }
  // Drops the height and turns z over, as FakePlanRenderer does at a scale of 1.
  Point2 Project(const Point3& world) const override { return Point2(world.x, -world.z); }
  uint32_t ProjectPointToScreen(const Point3& world, Point2& screen) const override {
    screen = Project(world);
    return 0;
  }
  bool ProjectPointsRect(const Matrix4&, const Point3*, int, int, ScreenRect&) const override {
    return false;
  }
  void DrawLines(const Point3* points, int count, uint32_t colour, int) override {
    // Copies the points, since the pointer is only known to be good during the call.
    lines.push_back({std::vector<Point3>(points, points + count), colour});
  }
  void DrawPlanCurve(const Point3*, int, bool, bool, uint32_t) override {}
  void DrawBand(const Point3&, const Point3&, float, uint32_t) override {}
  void DrawArrowHead(const Point3& base, const Point3& tip, float ratio, uint32_t) override {
    arrowHeads.push_back({base, tip, ratio});
  }
  // Lengths are appended over successive calls, while the colour and the offset hold those of the
  // latest call. A test that counts labels of one draw has to clear labelLengths first.
  void DrawTickMarks(const std::vector<Point3>&, const std::vector<Point3>&,
                     const std::vector<float>& lengths, uint32_t colour, float offset,
                     const std::vector<QString>*) override {
    labelLengths.insert(labelLengths.end(), lengths.begin(), lengths.end());
    labelColour = colour;
    labelOffset = offset;
  }
  void DrawSprite(float, float, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawBillboard(const Point3&, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawText3D(float, float, const QString&, int, float, int, int, uint32_t, float) override {}
  float TextWidth(const QString&, int, float, int) const override { return 0.0f; }

  struct Line {
    std::vector<Point3> points;
    uint32_t colour;
  };
  std::vector<Line> lines;
  std::vector<float> labelLengths;
  struct ArrowHead {
    Point3 base, tip;
    float ratio;
  };
  std::vector<ArrowHead> arrowHeads;
  uint32_t labelColour = 0;
  float labelOffset = 0.0f;
  // 0 stands for drawing on screen. The drawing test sets 300 to get the sizes used for output.
  float dpi = 0.0f;

 private:
  static LineTarget*& Self() {
    static LineTarget* self = nullptr;
    return self;
  }
  static DrawTarget* Resolve(RenderContext&) { return Self(); }
  DrawTargetResolver previous_;
};

// Keeps the queued objects and draws nothing, so a test calls DrawOnTerrain or DrawDeferred itself
// after checking what Draw queued.
class QueueRecorder : public ViewRenderer {
 public:
  void QueueDeferred(RenderContext&, float, Object& object, bool, bool) override {
    queued.push_back(&object);
  }
  std::vector<Object*> queued;
};

class DimensionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The previous services are kept for TearDown, which must put them back before services_ is
    // destroyed with the fixture.
    previousServices_ = SetPickServices(&services_);
    // The creator must be registered before Create asks for a Plate.
    scene_.registry.Register(&plateCreator_);
    plate_ = scene_.Create<Plate>(kClassTerrain);
    plate_->SetFlags(kObjectGroundSurface, true);
    // The height is set before the plate is added and flushed, so the scene takes it in with its
    // bounds already at 30.
    plate_->height = 30.0f;
    scene_.Add(*plate_);
    scene_.scene->FlushPendingObjects();
  }
  void TearDown() override { SetPickServices(previousServices_); }

  // Points at x = 0, 200 (on the plate) and 400.
  Dimension* Make(const std::vector<Point3>& points = {{0, 0, 0}, {200, 0, 0}, {400, 0, 0}}) {
    auto* dim = scene_.Create<Dimension>(kClassDimension);
    dim->InitFromPoints(points);
    return dim;
  }

  FakeApp app_;
  PlanMainView view_;
  PlanScene scene_;
  ObjectPickServices services_;
  PickServices* previousServices_ = nullptr;
  ClassCreator<Plate> plateCreator_;
  Plate* plate_ = nullptr;
};

}  // namespace

// The highest ground is the plate at 30, and the default elevation of 48 puts the line at 78. Each
// post goes 6 past the line, to 84, but starts at its own ground: 0 beside the plate and 30 on it.
TEST_F(DimensionTest, LineHoversOverTheHighestGroundAndPostsStartOnTheirOwn) {
  Dimension* dim = Make();
  EXPECT_FLOAT_EQ(dim->GetElevation(), 48.0f);
  EXPECT_EQ(dim->GetLineColour(), 0xFFFFFF00u);
  EXPECT_FLOAT_EQ(dim->GetTop(), 30.0f);
  for (const Point3& p : dim->GetLinePoints()) EXPECT_FLOAT_EQ(p.y, 78.0f);
  const std::vector<Point3>& ground = dim->GetGroundPoints();
  const std::vector<Point3>& tops = dim->GetPostTops();
  ASSERT_EQ(ground.size(), 3u);
  ASSERT_EQ(tops.size(), 3u);
  EXPECT_FLOAT_EQ(ground[0].y, 0.0f);
  EXPECT_FLOAT_EQ(ground[1].y, 30.0f);
  EXPECT_FLOAT_EQ(tops[0].y, 84.0f);
  EXPECT_FLOAT_EQ(dim->GetBounds().min.y, 0.0f);
  EXPECT_FLOAT_EQ(dim->GetBounds().max.y, 84.0f);

  // Raising the ground under one point raises the whole line, once the
  // scene marks the line as re-filed under something.
  plate_->height = 60.0f;
  // Without the flag Update does not look at the ground again, so the top stays at the old 30.
  dim->Update();
  EXPECT_FLOAT_EQ(dim->GetTop(), 30.0f);
  dim->SetFlags(kObjectRaisedChanged, true);
  dim->Update();
  EXPECT_FLOAT_EQ(dim->GetTop(), 60.0f);
  // The first point has ground 0 under it, yet its end of the line rises too: 60 + 48 = 108.
  EXPECT_FLOAT_EQ(dim->GetLinePoints()[0].y, 108.0f);
}

TEST_F(DimensionTest, ColoursDoNotRebuildButTheElevationDoes) {
  Dimension* dim = Make();
  // Lowering the plate without telling the dimension makes a rebuild visible: GetTop stays at 30
  // until something measures the ground again.
  plate_->height = 10.0f;
  // Colours are set as decimal text of the 32-bit value: 4278190335 is 0xFF0000FF and 4278255360
  // is 0xFF00FF00.
  dim->SetProp(Dimension::kPropLineColour, QStringLiteral("4278190335"));
  dim->SetProp(Dimension::kPropTextColour, QStringLiteral("4278255360"));
  EXPECT_EQ(dim->GetLineColour(), 4278190335u);
  EXPECT_EQ(dim->GetTextColour(), 4278255360u);
  EXPECT_FLOAT_EQ(dim->GetTop(), 30.0f);
  dim->SetProp(Dimension::kPropElevation, QStringLiteral("12"));
  EXPECT_FLOAT_EQ(dim->GetTop(), 10.0f);
  // The rebuild finds the plate at 10 and adds the new elevation of 12, giving 22.
  EXPECT_FLOAT_EQ(dim->GetLinePoints()[0].y, 22.0f);
  QString out;
  dim->GetProp(Dimension::kPropElevation, out);
  EXPECT_EQ(out, QStringLiteral("12.000000"));
}

TEST_F(DimensionTest, VerticalDragSetsTheElevationWithinItsRange) {
  Dimension* dim = Make();
  struct Case {
    float dy;
    // Each case starts from 48: 48 + 20 = 68, 48 - 100 = -52 is held at 0, and 48 + 1000 = 1048 is
    // held at 360.
    float elevation;
  } cases[] = {{20, 68}, {-100, 0}, {1000, 360}};
  for (const Case& c : cases) {
    Point3 anchor;
    dim->GetAnchor(anchor);
    dim->Move(dim->GetMatrix(), anchor, Point3(0, c.dy, 0), true, true);
    EXPECT_FLOAT_EQ(dim->GetElevation(), c.elevation) << c.dy;
    // Puts the elevation back, or the next drag would start from the result of this one.
    dim->SetProp(Dimension::kPropElevation, QStringLiteral("48"));
  }
  // A plan drag moves the points and keeps the elevation.
  Point3 anchor;
  dim->GetAnchor(anchor);
  // With the fourth argument false, the 50 of height in the offset is left out: the first point
  // goes to (10, 0, -20) and the elevation stays at 48.
  dim->Move(kIdentityMatrix, anchor, Point3(10, 50, -20), false, true);
  EXPECT_FLOAT_EQ(dim->GetElevation(), 48.0f);
  ExpectNear(dim->GetGroundPoints()[0], Point3(10, 0, -20));
}

TEST_F(DimensionTest, DrawsArrowheadsOnlyWhereASegmentHasRoom) {
  FakePlanRenderer renderer;
  LineTarget target;
  QueueRecorder queue;
  // Segments 200 and 10 long.
  Dimension* dim = Make({{0, 0, 0}, {200, 0, 0}, {210, 0, 0}});

  // Plan: the line as plan polylines, 16-pixel arrowheads (16 units here).
  renderer.viewKind = 0;
  // Draw only queues the dimension; the plan drawing comes from the DrawOnTerrain call below.
  dim->Draw(&FakeRenderContext());
  ASSERT_EQ(queue.queued.size(), 1u);
  dim->DrawOnTerrain(FakeRenderContext(), true);
  EXPECT_EQ(renderer.polylines.size(), 2u);
  // Both arrowheads belong to the segment of 200. The segment of 10 is too short for heads of 16,
  // but still gets its polyline and its label.
  EXPECT_EQ(renderer.fans.size(), 2u);
  // The line starts at the base of the arrowhead, 16 in from the end point, so it does not run
  // through the head. Its height is 30 + 48 = 78.
  ExpectNear(renderer.polylines[0].points[0], Point3(16, 78, 0));
  EXPECT_FLOAT_EQ(renderer.polylines[0].style.width, 0.25f);
  ASSERT_EQ(target.labelLengths.size(), 2u);
  EXPECT_FLOAT_EQ(target.labelLengths[1], 10.0f);
  EXPECT_EQ(target.labelColour, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(target.labelOffset, 0.25f);
  EXPECT_TRUE(target.lines.empty());

  // Rendered for output at 300 dots per inch: arrowheads a tenth of an
  // inch (30 pixels), the line 0.01 inch wide.
  renderer.Clear();
  // At 300 dots per inch a tenth of an inch is 30 pixels, or 30 units at scale 1, and 0.01 inch is
  // 3 pixels. The label offset grows with the line width.
  target.dpi = 300.0f;
  dim->DrawOnTerrain(FakeRenderContext(), true);
  ASSERT_EQ(renderer.polylines.size(), 2u);
  ExpectNear(renderer.polylines[0].points[0], Point3(30, 78, 0));
  EXPECT_FLOAT_EQ(renderer.polylines[0].style.width, 3.0f);
  EXPECT_FLOAT_EQ(target.labelOffset, 3.0f);
  target.dpi = 0.0f;

  // Perspective: 6-unit arrowheads facing the eye, the segments and a
  // post at every point as lines.
  renderer.Clear();
  // renderer.Clear does not touch the target, so labels of the two earlier draws would be counted
  // again below.
  target.labelLengths.clear();
  renderer.viewKind = 2;
  dim->DrawDeferred(FakeRenderContext());
  EXPECT_TRUE(renderer.polylines.empty());
  EXPECT_TRUE(renderer.fans.empty());
  ASSERT_EQ(target.arrowHeads.size(), 2u);
  // The tip is on the end point and the base lies 6 along the segment, towards the other end.
  ExpectNear(target.arrowHeads[0].tip, Point3(0, 78, 0));
  ExpectNear(target.arrowHeads[0].base, Point3(6, 78, 0));
  EXPECT_FLOAT_EQ(target.arrowHeads[0].ratio, 0.5f);
  // Two segments and three posts. The posts are drawn for all points, also those of the segment
  // without arrowheads.
  EXPECT_EQ(target.lines.size(), 2u + 3u);
  EXPECT_EQ(target.labelLengths.size(), 2u);
  EXPECT_FLOAT_EQ(target.labelOffset, 1.0f);

  // Nothing while the walkthrough runs or the device renders off-screen.
  queue.queued.clear();
  renderer.offscreen = true;
  dim->Draw(&FakeRenderContext());
  EXPECT_TRUE(queue.queued.empty());
}

TEST_F(DimensionTest, WithoutPointsNothingIsDrawnAndTheBoundsAreEmpty) {
  FakePlanRenderer renderer;
  QueueRecorder queue;
  auto* dim = scene_.Create<Dimension>(kClassDimension);
  dim->Rebuild();
  // An empty box has min beyond max, the form that FakePlanRenderer::IsBoxVisible answers with
  // false.
  EXPECT_GT(dim->GetBounds().min.x, dim->GetBounds().max.x);
  dim->Draw(&FakeRenderContext());
  EXPECT_TRUE(queue.queued.empty());
  ScreenRect rect;
  EXPECT_FALSE(dim->GetScreenRect(rect, 0));
}

TEST_F(DimensionTest, KeysRoundTripAndAMissingLineColourStaysVisible) {
  Dimension* dim = Make();
  dim->SetProp(Dimension::kPropElevation, QStringLiteral("24"));
  const QStringList lines = SavedLines(*dim);
  const QStringList keys = KeysOf(lines);
  int at = keys.indexOf(QStringLiteral("AdvFlags"));
  for (const char* key : {"LineColor", "TextColor", "Elevation", "Xform"}) {
    // Each search starts after the key found before it, so the test checks the order of the keys
    // in the file and not just that they are there.
    const int next = keys.indexOf(QString::fromUtf8(key), at + 1);
    EXPECT_GT(next, at) << key;
    at = next;
  }
  auto* copy = scene_.Create<Dimension>(kClassDimension);
  LoadLines(*copy, lines);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*copy)), WithoutControlRefs(lines));
  // The height of the ground is found again on loading, so the copy stands over the plate without
  // a call to InitFromPoints.
  EXPECT_FLOAT_EQ(copy->GetTop(), 30.0f);

  QStringList older = lines;
  older.removeIf([](const QString& line) {
    return line.startsWith(QStringLiteral("LineColor=")) ||
           line.startsWith(QStringLiteral("Elevation="));
  });
  auto* other = scene_.Create<Dimension>(kClassDimension);
  LoadLines(*other, older);
  // Not colour 0, whose alpha of 0 would hide the line.
  EXPECT_EQ(other->GetLineColour(), Dimension::kDefaultLineColour);
  // A missing elevation loads as 0, not as the 48 a new dimension starts with.
  EXPECT_FLOAT_EQ(other->GetElevation(), 0.0f);

  PropRecordList list;
  dim->GetProps(list);
  for (int id = Dimension::kPropTitle; id <= Dimension::kPropTotalLength; ++id) {
    EXPECT_GE(list.Find(id), 0) << id;
  }
  // The segments add up to 400 units, read as inches: 33 feet are 396, which leaves 4.
  EXPECT_EQ(list.Get(Dimension::kPropTotalLength)->value, QStringLiteral("33'-4\""));
}

TEST_F(DimensionTest, StoredElevationsBeyondTheRangeOrNotNumbersLoadWithinIt) {
  Dimension* dim = Make();
  dim->SetProp(Dimension::kPropElevation, QStringLiteral("24"));
  const QStringList lines = SavedLines(*dim);
  struct Case {
    const char* stored;
    float elevation;
  };
  // Finite values go to the nearer end of the range, so 500 becomes 360 and -12 becomes 0.
  // Infinity and nan load as 0, and plus infinity does not become 360.
  for (const Case& c : {Case{"Elevation=500", 360.0f}, Case{"Elevation=-12", 0.0f},
                        Case{"Elevation=inf", 0.0f}, Case{"Elevation=-inf", 0.0f},
                        Case{"Elevation=nan", 0.0f}, Case{"Elevation=120.5", 120.5f}}) {
    QStringList stored = lines;
    for (QString& line : stored) {
      // Replaces the whole line where it stands, so the order of the keys stays as saved.
      if (line.startsWith(QStringLiteral("Elevation="))) line = QString::fromUtf8(c.stored);
    }
    auto* loaded = scene_.Create<Dimension>(kClassDimension);
    LoadLines(*loaded, stored);
    EXPECT_FLOAT_EQ(loaded->GetElevation(), c.elevation) << c.stored;
  }
}

TEST_F(DimensionTest, SetValuesAreHeldWithinTheRangeAndTextThatIsNoNumberChangesNothing) {
  Dimension* dim = Make();
  struct Case {
    int id;
    const char* text;
    const char* value;
  };
  // The cases run in order on one dimension, and text that is no number keeps the value of the
  // case before: "abc" leaves 0 and "red" leaves 4294967295. That value comes from "-1", which
  // wraps to 0xFFFFFFFF. "1e40" is too large for a float and is held at 360, and spaces around a
  // number are ignored.
  for (const Case& c : {Case{Dimension::kPropElevation, "400", "360.000000"},
                        Case{Dimension::kPropElevation, "-3", "0.000000"},
                        Case{Dimension::kPropElevation, "nan", "0.000000"},
                        Case{Dimension::kPropElevation, "abc", "0.000000"},
                        Case{Dimension::kPropElevation, "36.5", "36.500000"},
                        Case{Dimension::kPropElevation, "1e40", "360.000000"},
                        Case{Dimension::kPropLineColour, "4278190335", "4278190335"},
                        Case{Dimension::kPropLineColour, "-1", "4294967295"},
                        Case{Dimension::kPropLineColour, "red", "4294967295"},
                        Case{Dimension::kPropTextColour, " 255 ", "255"}}) {
    dim->SetProp(c.id, QString::fromUtf8(c.text));
    QString value;
    dim->GetProp(c.id, value);
    EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.id << " " << c.text;
  }
}
