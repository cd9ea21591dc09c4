// Accents: their file keys and defaults, the loops and surface of shapes
// with holes and of strips along bent paths, the border band, whether they
// rest on a support and what they hand it.

#include "objects/paving/accent.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/planoutline.h"
#include "geometry/polyline.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "terrain/textdrawtarget.h"

namespace {

// The corners run (x0,z0), (x0+side,z0), (x0+side,z0+side), (x0,z0+side) at height 0. The first is
// not repeated at the end, so whether the ring is closed depends on the flag the caller passes
// along.
std::vector<Point3> Square(float x0, float z0, float side) {
  return {Point3(x0, 0, z0), Point3(x0 + side, 0, z0), Point3(x0 + side, 0, z0 + side),
          Point3(x0, 0, z0 + side)};
}

// Corner types go in parallel with the points: one entry per point, so callers pass the size of
// the list they build.
std::vector<int32_t> Lines(size_t count) { return std::vector<int32_t>(count, kPointLine); }

// Half the cross product of two edges, taken in x and z only: height plays no part, and the
// absolute value makes the winding irrelevant.
float TriangleArea(const VertexPolygon& t) {
  return 0.5f * std::fabs((t[1].x - t[0].x) * (t[2].z - t[0].z) -
                          (t[2].x - t[0].x) * (t[1].z - t[0].z));
}

// The plan area of fan-triangulated polygons.
float PolygonsArea(const VertexPolygonList& polygons) {
  // Each piece is split into triangles that share p[0]. All of them count as positive, so the sum
  // is right for convex pieces; a polygon of fewer than three corners adds nothing, and
  // overlapping pieces count twice, which the area checks below would notice.
  float area = 0.0f;
  for (const VertexPolygon& p : polygons)
    for (size_t i = 1; i + 1 < p.size(); ++i) area += TriangleArea({p[0], p[i], p[i + 1]});
  return area;
}

// The fill and the border are separate surfaces told apart by their part number, and one part may
// be spread over several surfaces.
float PartArea(const AccentObject& accent, int part) {
  float area = 0.0f;
  for (const AccentSurface& s : accent.GetSurfaces())
    if (s.part == part) area += PolygonsArea(s.polygons);
  return area;
}

// The mean of the corners, which lies within a convex piece. The tests use it to ask where a piece
// is; the polygon must have at least one corner, since its size is the divisor.
Point3 Centroid(const VertexPolygon& p) {
  Point3 c;
  for (const Vertex& v : p) c = c + Point3(v.x, v.y, v.z);
  return c * (1.0f / static_cast<float>(p.size()));
}

// The pick reads the objects' own flags.
class ObjectPickServices : public PickServices {
 public:
  uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }
};

// Keeps the plan curves drawn, with their colours.
class CurveRecorder : public TextDrawTarget {
 public:
  void DrawPlanCurve(const Point3* points, int count, bool closed, bool,
                     uint32_t colour) override {
    // Only the number of points is kept, not their positions, which are not copied. Curves pile up
    // over several draws until a test clears the list.
    curves.push_back({count, closed, colour});
  }
  struct Curve {
    int count;
    bool closed;
    uint32_t colour;
  };
  std::vector<Curve> curves;
};

class AccentTest : public testing::Test {
 protected:
  // Every object of one test gets an id of its own, from 101 up. The caller owns it, and it is
  // gone before the fixture's FakeApp is, because test locals die first.
  template <class T>
  std::unique_ptr<T> Make() {
    return std::make_unique<T>(++nextId_, 1);
  }

  // A 100-inch square with a 20-inch square hole in its middle.
  std::unique_ptr<AccentShape> SquareWithHole() {
    auto shape = Make<AccentShape>();
    const std::vector<Point3> outer = Square(0, 0, 100);
    shape->InitFromPoints(outer, Lines(outer.size()));
    Shape hole;
    const std::vector<Point3> inner = Square(40, 40, 20);
    hole.SetFromPoints(Matrix4(), inner, Lines(inner.size()), true);
    // A curve list holds its curves by unique_ptr, so the outline and the hole are copied into a
    // new list instead of being moved out of the shapes that own them.
    CurveList curves;
    for (auto& c : shape->GetShape()->curves) curves.push_back(std::make_unique<Curve>(*c));
    curves.push_back(std::make_unique<Curve>(*hole.curves[0]));
    shape->GetShape()->SetCurves(curves);
    // The outline was changed directly on the Shape, not through the accent, so the loops and the
    // surface are built again here before a test reads them.
    shape->BuildMesh();
    return shape;
  }

  FakeApp app;
  int nextId_ = 100;
};

TEST_F(AccentTest, ShapeSavesItsKeysInOrderWithTheirDefaults) {
  auto shape = Make<AccentShape>();
  const QStringList lines = SavedLines(*shape);
  // A regular expression given to indexOf has to match the whole line, hence the trailing ".*".
  const int start = lines.indexOf(QRegularExpression(QStringLiteral("^RenderPriority=.*")));
  ASSERT_GE(start, 0);
  // In hexadecimal the priority is 0x047FFFFF and the border colour 0xFF000000. Comparing five
  // lines in one piece pins their order as well as their values.
  EXPECT_EQ(lines.mid(start, 5),
            (QStringList{"RenderPriority=75497471", "MaxElev=600.000000", "AddBorder=0",
                         "BorderColor=4278190080", "BorderWidth=0.500000"}));
  // The material's keys, then the outline's.
  const int material = lines.indexOf(QStringLiteral("Material=data\\region\\paver137.jpg"));
  const int xform = lines.indexOf(QRegularExpression(QStringLiteral("^Xform=.*")));
  // indexOf gives -1 for a line that is not there, so these two comparisons also prove that both
  // lines were saved.
  EXPECT_GE(material, start + 5);
  EXPECT_GT(xform, material);
}

TEST_F(AccentTest, StripWritesItsOwnKeysFirst) {
  auto strip = Make<AccentStrip>();
  const QStringList lines = SavedLines(*strip);
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines.mid(0, 3),
            (QStringList{"Width=10.000000", "SwitchSides=0", "FollowContour=1"}));
  EXPECT_GE(lines.indexOf(QStringLiteral("Material=data\\region\\paver140.jpg")), 0);
}

TEST_F(AccentTest, EditedValuesComeBackThroughTheDesignFile) {
  auto strip = Make<AccentStrip>();
  const std::vector<Point3> path{Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 0, 80)};
  // The last argument leaves the path open: an L of two legs, not a triangle.
  strip->InitFromPoints(path, Lines(path.size()), false);
  // The texts are written just as GetProp gives them back, with six decimals for lengths and an
  // unsigned number for the colour (4294901760 is 0xFFFF0000), because the comparison below is one
  // of text.
  const std::vector<std::pair<int, QString>> edits{
      {AccentObject::kPropMaxElev, "48.000000"},   {AccentObject::kPropAddBorder, "1"},
      {AccentObject::kPropBorderWidth, "2.000000"}, {AccentObject::kPropBorderColor, "4294901760"},
      {AccentStrip::kPropWidth, "14.000000"},      {AccentStrip::kPropSwitchSides, "1"},
      {AccentStrip::kPropFollowContour, "0"},      {AccentObject::kPropMaterial, "data\\region\\brick12.jpg"}};
  for (const auto& [id, text] : edits) strip->SetProp(id, text);
  auto copy = Make<AccentStrip>();
  LoadLines(*copy, SavedLines(*strip));
  for (const auto& [id, text] : edits) {
    QString loaded;
    copy->GetProp(id, loaded);
    EXPECT_EQ(loaded, text) << "property " << id;
  }
  // Comparing the two saves covers the keys that the edits do not name, the outline among them.
  // References to controls are left out, as they may differ between two objects.
  EXPECT_EQ(WithoutControlRefs(SavedLines(*copy)), WithoutControlRefs(SavedLines(*strip)));
}

TEST_F(AccentTest, MissingKeysReadAsZeroAndThePriorityStaysInItsGroup) {
  struct Case {
    const char* priority;  // null: the line is dropped
    uint32_t expected;
  };
  // The low part of the number is kept and the group bits are forced: 117440517 is 0x07000005 and
  // comes back as 0x04000005, while 67108873 is 0x04000009 already. A missing line counts as 0 and
  // gives 0x04000000.
  for (const Case& c : {Case{nullptr, 0x04000000u}, Case{"117440517", 0x04000005u},
                        Case{"67108873", 0x04000009u}}) {
    auto shape = Make<AccentShape>();
    QStringList lines = SavedLines(*shape);
    lines.removeIf([](const QString& line) {
      return line.startsWith(QLatin1String("MaxElev=")) ||
             line.startsWith(QLatin1String("BorderWidth=")) ||
             line.startsWith(QLatin1String("BorderColor="));
    });
    const int at = lines.indexOf(QRegularExpression(QStringLiteral("^RenderPriority=.*")));
    ASSERT_GE(at, 0);
    if (c.priority)
      lines[at] = QStringLiteral("RenderPriority=") + QLatin1String(c.priority);
    else
      lines.removeAt(at);
    auto copy = Make<AccentShape>();
    // The copy starts with a highest elevation of 600 and a border width of 0.5, so the zeros
    // below show that a missing key overwrites the default instead of leaving it.
    LoadLines(*copy, lines);
    EXPECT_EQ(copy->GetRenderPriority(), c.expected);
    EXPECT_EQ(copy->GetMaxElev(), 0.0f);
    EXPECT_EQ(copy->GetBorderWidth(), 0.0f);
    EXPECT_EQ(copy->GetBorderColor(), 0u);
  }
}

TEST_F(AccentTest, StoredCornerTypesAreTruncatedAndClamped) {
  // Pairs of stored and loaded value. The fraction is dropped first and the result is then held
  // within 1 to 3: 2.7 becomes 2, 0 becomes 1 and 5 becomes 3.
  const std::vector<std::pair<float, float>> cases{
      {0.0f, 1.0f}, {1.7f, 1.0f}, {2.0f, 2.0f}, {2.7f, 2.0f}, {5.0f, 3.0f}};
  auto strip = Make<AccentStrip>();
  std::vector<Point3> path;
  // A zigzag, (0,0), (50,30), (100,0) and so on, so the path really bends at each inner point.
  for (size_t i = 0; i < cases.size(); ++i) path.emplace_back(50.0f * i, 0.0f, (i % 2) * 30.0f);
  strip->InitFromPoints(path, Lines(path.size()), false);
  Curve& curve = *strip->GetShape()->curves.at(0);
  // The values are written straight into the curve's points, which lets fractions and numbers out
  // of range reach the saved lines.
  for (size_t i = 0; i < cases.size(); ++i)
    curve.points[i].params[AccentStrip::kParamCorner] = cases[i].first;
  auto copy = Make<AccentStrip>();
  LoadLines(*copy, SavedLines(*strip));
  const Curve& loaded = *copy->GetShape()->curves.at(0);
  ASSERT_EQ(loaded.points.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_FLOAT_EQ(loaded.points[i].params[AccentStrip::kParamCorner], cases[i].second)
        << "stored " << cases[i].first;
}

// Keeps the order of the records, which is what the panel test compares.
std::vector<int> Ids(const PropRecordList& list) {
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  return ids;
}

TEST_F(AccentTest, PanelRecordsComeInTheirPlaces) {
  // The material's own records (4 onwards) sit between the material group
  // and the options group; everything else is in a fixed order.
  const auto withoutMaterial = [](std::vector<int> ids) {
    // The range is half open: the material group's title before it and the options group itself
    // stay in the list. Removing this way does not change the order of the rest.
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [](int id) { return id >= AccentObject::kPropMaterial &&
                                                 id < AccentObject::kPropOptionsGroup; }),
              ids.end());
    return ids;
  };
  auto shape = Make<AccentShape>();
  PropRecordList shapeList;
  shape->GetProps(shapeList);
  EXPECT_EQ(withoutMaterial(Ids(shapeList)),
            (std::vector<int>{22, 3, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));
  auto strip = Make<AccentStrip>();
  PropRecordList stripList;
  strip->GetProps(stripList);
  // The shape's thirteen records come in the same order here, with six of the strip's own (26, 23,
  // 24, 25, 28, 27) placed among them, not added at the end.
  EXPECT_EQ(withoutMaterial(Ids(stripList)),
            (std::vector<int>{22, 3, 26, 11, 12, 23, 24, 25, 13, 14, 15, 16, 17, 18, 28, 19, 20,
                              27, 21}));
  // The curve type tells the panel that a strip's outline is a path.
  EXPECT_EQ(stripList.Get(AccentObject::kPropCurveType)->extra, QStringLiteral("1"));
  EXPECT_TRUE(shapeList.Get(AccentObject::kPropCurveType)->extra.isEmpty());
  // A list that already holds records gets no title.
  PropRecordList shared;
  // Any record will do to make the list non-empty; this one's id is clear of the accent's own.
  shared.Add(PropRecord(99, QString(), kUITitle, QString(), QString()));
  shape->GetProps(shared);
  EXPECT_EQ(shared.Find(AccentObject::kPropKindTitle), -1);
}

TEST_F(AccentTest, NewAccentsTakeTheAddToolsDefaults) {
  // These lists belong to the class and are shared by all tests in the program, so whatever is
  // changed in them here has to be put back before the test ends.
  PropRecordList& shapeDefaults = AccentShape::ClassPropList();
  PropRecordList& stripDefaults = AccentStrip::ClassPropList();
  EXPECT_EQ(shapeDefaults.GetString(AccentObject::kPropMaterial, QString()),
            QStringLiteral("data\\region\\paver137.jpg"));
  EXPECT_EQ(stripDefaults.GetString(AccentObject::kPropMaterial, QString()),
            QStringLiteral("data\\region\\paver140.jpg"));
  EXPECT_EQ(Ids(stripDefaults).size(), Ids(AccentObject::BasePropList()).size() + 3);
  // The defaults are changed before the strip is made and given its path, so that it starts from
  // the edited list.
  stripDefaults.SetValue(AccentStrip::kPropWidth, QStringLiteral("20"));
  stripDefaults.SetValue(AccentStrip::kPropFollowContour, QStringLiteral("0"));
  stripDefaults.SetValue(AccentObject::kPropAddBorder, QStringLiteral("1"));
  auto strip = Make<AccentStrip>();
  const std::vector<Point3> path{Point3(0, 0, 0), Point3(100, 0, 0)};
  strip->InitFromPoints(path, Lines(path.size()), false);
  EXPECT_FLOAT_EQ(strip->GetWidth(), 20.0f);
  EXPECT_FALSE(strip->GetFollowContour());
  EXPECT_TRUE(strip->GetAddBorder());
  // Not edited above, so this shows that the other defaults come through unchanged.
  EXPECT_FLOAT_EQ(strip->GetBorderWidth(), 0.5f);
  EXPECT_FLOAT_EQ(strip->GetMaxElev(), 600.0f) << "a strip keeps its own highest elevation";
  // The checks above are EXPECT, which do not leave the test when they fail, so this restoring is
  // reached in either case.
  stripDefaults.SetValue(AccentStrip::kPropWidth, QStringLiteral("10.000000"));
  stripDefaults.SetValue(AccentStrip::kPropFollowContour, QStringLiteral("1"));
  stripDefaults.SetValue(AccentObject::kPropAddBorder, QStringLiteral("0"));
  // Unlike the strip above, the shape is expected to take its highest elevation from the edited
  // list: 36 in place of 600.
  shapeDefaults.SetValue(AccentObject::kPropMaxElev, QStringLiteral("36"));
  auto shape = Make<AccentShape>();
  const std::vector<Point3> outer = Square(0, 0, 50);
  shape->InitFromPoints(outer, Lines(outer.size()));
  EXPECT_FLOAT_EQ(shape->GetMaxElev(), 36.0f);
  EXPECT_EQ(shape->GetMaterial().GetMainMaterial().GetTextureName(),
            QStringLiteral("data\\region\\paver137.jpg"));
  shapeDefaults.SetValue(AccentObject::kPropMaxElev, QStringLiteral("600.000000"));
}

TEST_F(AccentTest, ShapeWithAHoleFillsOnlyAroundTheHole) {
  auto shape = SquareWithHole();
  ASSERT_EQ(shape->GetLoops().size(), 2u);
  float perimeter = 0.0f;
  // 10000 for the square less 400 for the hole gives 9600. The perimeter, in contrast, adds the
  // hole's edge: 400 + 80 = 480.
  EXPECT_NEAR(shape->GetArea(&perimeter), 100.0f * 100.0f - 20.0f * 20.0f, 1.0f);
  EXPECT_NEAR(perimeter, 400.0f + 80.0f, 0.5f);
  EXPECT_NEAR(PartArea(*shape, AccentSurface::kFillPart), 9600.0f, 1.0f);
  for (const AccentSurface& s : shape->GetSurfaces()) {
    for (const VertexPolygon& p : s.polygons) {
      // Complements the area check: a surface could have the right total and still lie in the
      // wrong place. The bounds are strict, so a piece that only meets the hole's edge passes.
      const Point3 c = Centroid(p);
      EXPECT_FALSE(c.x > 40.0f && c.x < 60.0f && c.z > 40.0f && c.z < 60.0f)
          << "a piece lies in the hole at " << c.x << ", " << c.z;
    }
  }
}

TEST_F(AccentTest, APickInsideTheFillHitsAndOneInAHoleMisses) {
  ObjectPickServices services;
  // The services are set for the whole program, and this object lives on the stack, so the
  // previous ones are put back before it goes out of scope. The checks in between are EXPECT only,
  // so no early return skips that.
  PickServices* previous = SetPickServices(&services);
  auto shape = SquareWithHole();
  struct Case {
    float x, z;
    bool hit;
  };
  // Inside the fill, in the middle of the hole (40 to 60), between the hole and the outer edge,
  // and beyond the outer edge at 100.
  for (const Case& c : {Case{20, 20, true}, Case{50, 50, false}, Case{70, 50, true},
                        Case{120, 50, false}}) {
    PickContext context;
    // A vertical line from 500 above the ground to 500 below it, so x and z alone decide what is
    // hit.
    context.Init(Point3(c.x, 500, c.z), Point3(c.x, -500, c.z), PickContext::kFiltered, {},
                 nullptr, nullptr, 2);
    shape->HitTest(context);
    EXPECT_EQ(context.hasHit, c.hit) << c.x << ", " << c.z;
    // After a miss the remaining fields of the context are not looked at.
    if (!context.hasHit) continue;
    EXPECT_EQ(context.hitObject, shape.get());
    EXPECT_EQ(context.hitSubObject, -1);
    EXPECT_FLOAT_EQ(context.hitPoint.y, 0.0f);
  }
  SetPickServices(previous);
}

TEST_F(AccentTest, WithNothingUnderItTheAccentLiesAtGroundLevelOrItsHighestElevation) {
  // No surface answers the search: not the far depth the search starts
  // from, but level 0, or the highest elevation when that is lower.
  for (const float maxElev : {600.0f, -24.0f}) {
    auto shape = Make<AccentShape>();
    shape->SetMaxElev(maxElev);
    const std::vector<Point3> outer = Square(0, 0, 50);
    shape->GetShape()->SetFromPoints(Matrix4(), outer, Lines(outer.size()), true);
    shape->BuildMesh();
    // min(600, 0) is 0, and min(-24, 0) is -24.
    const float expected = std::min(maxElev, 0.0f);
    EXPECT_FLOAT_EQ(shape->GetElevation(), expected);
    EXPECT_FLOAT_EQ(shape->GetBounds().max.y, expected);
  }
}

TEST_F(AccentTest, WhileDraggedOnlyTheLoopsFollowAndTheSurfaceWhenTheDragEnds) {
  auto shape = Make<AccentShape>();
  const std::vector<Point3> outer = Square(0, 0, 100);
  shape->InitFromPoints(outer, Lines(outer.size()));
  // The stamp is only compared for equality: unchanged means that the surface was not built again.
  const uint32_t stamp = shape->GetSurfaceStamp();
  const float before = PartArea(*shape, AccentSurface::kFillPart);
  shape->BeginUpdate(0);
  // Stretch the square to 200 x 100.
  for (CurvePoint& p : shape->GetShape()->curves[0]->points)
    if (p.position.x > 50.0f) p.position.x = 200.0f;
  // During an update this renews the loops alone, so for a while GetArea says 20000 while the
  // surface still covers the old 10000.
  shape->BuildMesh();
  EXPECT_NEAR(shape->GetArea(), 20000.0f, 1.0f);
  EXPECT_EQ(shape->GetSurfaceStamp(), stamp);
  EXPECT_NEAR(PartArea(*shape, AccentSurface::kFillPart), before, 0.5f);
  // No further BuildMesh call is needed: ending the update brings the surface level with the
  // loops.
  shape->EndUpdate();
  EXPECT_NE(shape->GetSurfaceStamp(), stamp);
  EXPECT_NEAR(PartArea(*shape, AccentSurface::kFillPart), 20000.0f, 1.0f);
}

TEST_F(AccentTest, TheShapesTextureRepeatStartsAtAnOutlinePoint) {
  // The fill's texture coordinates count 36-inch repeats from the outline's
  // first point, not from the world's origin: an outline moved by less than
  // a repeat takes the pattern with it.
  for (const Point3& start : {Point3(0, 0, 0), Point3(10, 0, 25)}) {
    auto shape = Make<AccentShape>();
    // With a side of 72 the corners are 0 or 2 repeats from the first one. Counted from the
    // world's origin, the start at x = 10 would give 10 / 36 = 0.28 and fail the check for whole
    // numbers.
    const std::vector<Point3> outer = Square(start.x, start.z, 72);
    shape->InitFromPoints(outer, Lines(outer.size()));
    bool sawOrigin = false;
    for (const AccentSurface& s : shape->GetSurfaces()) {
      for (const VertexPolygon& p : s.polygons) {
        for (const Vertex& v : p) {
          // Every corner lies whole repeats (72 = 2 x 36) from the origin.
          EXPECT_NEAR(v.u, std::round(v.u), 1e-3f);
          EXPECT_NEAR(v.v, std::round(v.v), 1e-3f);
          // Whole coordinates alone would also fit a pattern that starts some full repeats away,
          // so one corner must have both coordinates at zero.
          if (std::fabs(v.u) < 1e-4f && std::fabs(v.v) < 1e-4f) sawOrigin = true;
        }
      }
    }
    EXPECT_TRUE(sawOrigin);
  }
}

TEST_F(AccentTest, ThePlanOutlineDrawsEveryLoopAndARedOneWhenItCrossesItself) {
  CurveRecorder target;
  auto shape = SquareWithHole();
  shape->DrawPlanOutline(target.Context());
  // One curve for the outer edge and one for the hole.
  ASSERT_EQ(target.curves.size(), 2u);
  for (const CurveRecorder::Curve& c : target.curves) {
    EXPECT_TRUE(c.closed);
    EXPECT_EQ(c.colour, 0xFFFFFFFFu);
  }
  target.curves.clear();
  auto bow = Make<AccentShape>();
  // In this order the first and third edges are the square's two diagonals, which cross at (50,
  // 50).
  const std::vector<Point3> tie{Point3(0, 0, 0), Point3(100, 0, 100), Point3(100, 0, 0),
                                Point3(0, 0, 100)};
  bow->InitFromPoints(tie, Lines(tie.size()));
  bow->DrawPlanOutline(target.Context());
  ASSERT_EQ(target.curves.size(), 1u);
  EXPECT_EQ(target.curves[0].colour, AccentObject::kCrossingColour);
}

TEST_F(AccentTest, AreaIsZeroWithoutLoopsOrWhenTheHolesAreLarger) {
  auto empty = Make<AccentShape>();
  // Building without an outline has to work too, and leaves no loops to measure.
  empty->BuildMesh();
  EXPECT_EQ(empty->GetArea(), 0.0f);

  auto shape = Make<AccentShape>();
  const std::vector<Point3> outer = Square(0, 0, 10);
  shape->InitFromPoints(outer, Lines(outer.size()));
  Shape hole;
  // This "hole" runs from -20 to 40 each way and covers 3600, against 100 for the outline. The
  // difference would be -3500, and the area is reported as 0 instead.
  const std::vector<Point3> inner = Square(-20, -20, 60);
  hole.SetFromPoints(Matrix4(), inner, Lines(inner.size()), true);
  CurveList curves;
  curves.push_back(std::make_unique<Curve>(*shape->GetShape()->curves[0]));
  curves.push_back(std::make_unique<Curve>(*hole.curves[0]));
  shape->GetShape()->SetCurves(curves);
  shape->BuildMesh();
  EXPECT_EQ(shape->GetArea(), 0.0f);
}

TEST_F(AccentTest, StripLaysABandOfItsWidthAlongABentPath) {
  // An L: 100 along x, then 80 along z. Both sides of the path, each
  // band covers about length x width and lies on one side only.
  const std::vector<Point3> path{Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 0, 80)};
  std::vector<float> sides;
  for (bool switched : {false, true}) {
    auto strip = Make<AccentStrip>();
    strip->InitFromPoints(path, Lines(path.size()), false);
    strip->SetProp(AccentStrip::kPropWidth, QStringLiteral("10"));
    strip->SetProp(AccentStrip::kPropSwitchSides, switched ? QStringLiteral("1") : QStringLiteral("0"));
    ASSERT_EQ(strip->GetLoops().size(), 1u);
    // Setting a property renews the loops and the surface by itself, so no BuildMesh call stands
    // between the edits and the measuring.
    const float area = strip->GetArea();
    // The band's area is between the inner and outer lengths times the width.
    EXPECT_GE(area, 170.0f * 10.0f - 1.0f);
    // The path is 180 long. A band on the inner side of the bend loses a 10 by 10 corner (1700),
    // and one on the outer side with a full square corner gains it (1900).
    EXPECT_LE(area, 190.0f * 10.0f + 1.0f);
    EXPECT_NEAR(PartArea(*strip, AccentSurface::kFillPart), area, 1.0f);
    // Every piece lies within the width of the first leg's line (z = 0) or
    // of the second's (x = 100), all on one side.
    float sideSum = 0.0f;
    for (const AccentSurface& s : strip->GetSurfaces()) {
      for (const VertexPolygon& p : s.polygons) {
        const Point3 c = Centroid(p);
        // The nearer of the two legs' lines counts, so pieces of either leg and of the corner pass
        // the same test.
        const float d = std::min(std::fabs(c.z), std::fabs(c.x - 100.0f));
        EXPECT_LE(d, 10.01f);
        // Only pieces clear of the bend are summed, as the second leg's band may start at x = 90.
        // The sign of the sum then tells on which side of z = 0 the first leg's band lies.
        if (c.x < 90.0f) sideSum += c.z;
      }
    }
    sides.push_back(sideSum);
  }
  // Switching sides puts the first leg's band on the other side of it.
  ASSERT_EQ(sides.size(), 2u);
  // The product is negative only when the two sums have opposite signs; a band of zero offset
  // would fail as well.
  EXPECT_LT(sides[0] * sides[1], 0.0f);
}

TEST_F(AccentTest, ClosedStripHasTheOuterBoundaryFirstOnEitherSide) {
  for (bool switched : {false, true}) {
    auto strip = Make<AccentStrip>();
    const std::vector<Point3> square = Square(0, 0, 100);
    strip->InitFromPoints(square, Lines(square.size()), true);
    strip->SetProp(AccentStrip::kPropSwitchSides, switched ? QStringLiteral("1") : QStringLiteral("0"));
    // The path and its offset copy, a width of 10 away. Offset inwards, the copy is 80 by 80, so
    // the path of 10000 is the outer loop; offset outwards, the copy is the larger and has to come
    // first.
    ASSERT_EQ(strip->GetLoops().size(), 2u);
    // The sign of a loop's area may depend on its direction, so sizes are compared without it.
    const float outer = std::fabs(strip->GetLoops()[0].Area());
    const float inner = std::fabs(strip->GetLoops()[1].Area());
    EXPECT_GT(outer, inner);
    // One loop is the path itself.
    EXPECT_TRUE(std::fabs(outer - 10000.0f) < 1.0f || std::fabs(inner - 10000.0f) < 1.0f);
    EXPECT_NEAR(strip->GetArea(), outer - inner, 1.0f);
    EXPECT_NEAR(PartArea(*strip, AccentSurface::kFillPart), outer - inner, 2.0f);
  }
}

TEST_F(AccentTest, BorderBandRunsInsideEveryLoop) {
  auto shape = SquareWithHole();
  shape->SetProp(AccentObject::kPropBorderWidth, QStringLiteral("2"));
  shape->SetProp(AccentObject::kPropAddBorder, QStringLiteral("1"));
  // Outer band 2 inches inside the 100 square, hole band 2 inches around
  // the 20 square.
  const float outerBand = 100.0f * 100.0f - 96.0f * 96.0f;
  // The outer band is 10000 - 9216 = 784 and the hole's is 576 - 400 = 176, together 960. The
  // hole's band lies around the hole, not in it, because the border always takes its place from
  // the accent's own area, leaving about 8640 of fill.
  const float holeBand = 24.0f * 24.0f - 20.0f * 20.0f;
  EXPECT_NEAR(PartArea(*shape, AccentSurface::kBorderPart), outerBand + holeBand, 2.0f);
  EXPECT_NEAR(PartArea(*shape, AccentSurface::kFillPart) +
                  PartArea(*shape, AccentSurface::kBorderPart),
              9600.0f, 2.0f);
  for (const AccentSurface& s : shape->GetSurfaces())
    if (s.part == AccentSurface::kBorderPart) EXPECT_EQ(s.colour, shape->GetBorderColor());
}

TEST_F(AccentTest, StripBorderIsAtMostAlmostHalfTheWidth) {
  auto strip = Make<AccentStrip>();
  const std::vector<Point3> path{Point3(0, 0, 0), Point3(200, 0, 0)};
  strip->InitFromPoints(path, Lines(path.size()), false);
  strip->SetProp(AccentStrip::kPropWidth, QStringLiteral("4"));
  strip->SetProp(AccentObject::kPropBorderWidth, QStringLiteral("3"));
  strip->SetProp(AccentObject::kPropAddBorder, QStringLiteral("1"));
  // Two borders of 3 do not fit into a width of 4, so each is held to 0.49 x 4 = 1.96, which
  // leaves 0.08 between them.
  EXPECT_FLOAT_EQ(strip->GetBorderInset(), 0.49f * 4.0f);
  // Some fill is left in the middle of the band.
  EXPECT_GT(PartArea(*strip, AccentSurface::kFillPart), 0.0f);
  EXPECT_NEAR(PartArea(*strip, AccentSurface::kFillPart) +
                  PartArea(*strip, AccentSurface::kBorderPart),
              800.0f, 1.0f);
}

TEST_F(AccentTest, RestsOnASupportOnlyBelowItsHighestElevation) {
  auto shape = Make<AccentShape>();
  const std::vector<Point3> outer = Square(0, 0, 50);
  shape->InitFromPoints(outer, Lines(outer.size()));
  // The accent lies at height 0 (bounds -2 .. 0); a slab reaching 0.5 is
  // taken only by an accent allowed up to 0.49 or more.
  struct Case {
    float maxElev;
    BoundingBox box;
    bool rests;
  };
  const BoundingBox under(Point3(10, -10, 10), Point3(40, 0, 40));
  const BoundingBox aside(Point3(60, -10, 10), Point3(90, 0, 40));
  // It shares only the line x = 50 with the accent, and that is enough to count as lying under it.
  const BoundingBox touching(Point3(50, -10, 10), Point3(90, 0, 40));
  const BoundingBox above(Point3(10, 10, 10), Point3(40, 24, 40));
  const BoundingBox slab(Point3(10, -10, 10), Point3(40, 0.5f, 40));
  // The last two cases lie on either side of the limit: the slab's top at 0.5 is 0.005 above a
  // highest elevation of 0.495 and accepted, but 0.02 above one of 0.48 and refused.
  for (const Case& c : {Case{600, under, true}, Case{600, aside, false}, Case{600, touching, true},
                        Case{600, above, false}, Case{0.495f, slab, true},
                        Case{0.48f, slab, false}}) {
    shape->SetMaxElev(c.maxElev);
    EXPECT_EQ(shape->CanRestOn(c.box), c.rests)
        << "max " << c.maxElev << " box " << c.box.min.x << ".." << c.box.max.x;
  }
}

TEST_F(AccentTest, SupportKeepsWhatTheAccentLeavesAndGetsItsPieces) {
  auto shape = SquareWithHole();
  // The support: one 200-inch square in two triangles at height 0.
  auto v = [](float x, float z) { return Vertex{x, 0, z, 0, 1, 0, 0, 0}; };
  SurfacePolygonSetList sets(1);
  // The seam of the two triangles runs from (-50,-50) to (150,150), straight through the accent
  // and its hole, so both triangles have to be cut.
  sets[0].polygons = {{v(-50, -50), v(150, 150), v(150, -50)}, {v(-50, -50), v(-50, 150), v(150, 150)}};
  // The list is changed in place: the support's set is cut, and the accent's pieces are added as a
  // set of their own, at the height given as third argument.
  ASSERT_TRUE(shape->ClipToSupport(sets, {}, 6.0f, nullptr, 0.0f, 0.0f));
  ASSERT_EQ(sets.size(), 2u);
  // The support lost the accent's area but kept the hole.
  EXPECT_NEAR(PolygonsArea(sets[0].polygons), 200.0f * 200.0f - 9600.0f, 2.0f);
  // A null accent marks the set that is still the support's; the added set names the accent it
  // came from.
  EXPECT_EQ(sets[0].accent, nullptr);
  EXPECT_EQ(sets[1].accent, static_cast<const AccentObject*>(shape.get()));
  EXPECT_NEAR(PolygonsArea(sets[1].polygons), 9600.0f, 2.0f);
  for (const VertexPolygon& p : sets[1].polygons)
    for (const Vertex& vertex : p) EXPECT_FLOAT_EQ(vertex.y, 6.0f);

  shape->AddSupport(shape.get());
  shape->AddSupport(shape.get());
  // Adding the same object again leaves a single entry.
  EXPECT_EQ(shape->GetSupports().size(), 1u);
}

TEST_F(AccentTest, PiecesAreCutToTheSupportSolidsAndItsGrid) {
  auto shape = Make<AccentShape>();
  const std::vector<Point3> outer = Square(0, 0, 24);
  shape->InitFromPoints(outer, Lines(outer.size()));
  // The support's solid covers the left half of the accent only.
  std::vector<Point3> corner = Square(-10, -10, 22);
  std::reverse(corner.begin(), corner.end());
  PlanOutline solid;
  ASSERT_TRUE(solid.Build(corner, -1800, 1800, PlanOutline::kKeepInside));
  // The list starts empty, so nothing of a support is there to be cut and the one set expected
  // afterwards holds the accent's pieces.
  SurfacePolygonSetList sets;
  ASSERT_TRUE(shape->ClipToSupport(sets, {&solid}, 0.0f, nullptr, 6.0f, 6.0f));
  ASSERT_EQ(sets.size(), 1u);
  // The solid reaches from -10 to 12 in x and in z and the accent from 0 to 24, so they share 0 to
  // 12 each way, which is 144.
  EXPECT_NEAR(PolygonsArea(sets[0].polygons), 12.0f * 12.0f, 0.5f);
  // Every piece lies within one 6-inch cell.
  for (const VertexPolygon& p : sets[0].polygons) {
    const Point3 c = Centroid(p);
    // The cell is found from the centroid, since corners may lie on a line between two cells: a
    // centroid at x = 8 gives cell 1, from 6 to 12.
    const float cx = std::floor(c.x / 6.0f), cz = std::floor(c.z / 6.0f);
    for (const Vertex& vertex : p) {
      EXPECT_GE(vertex.x, cx * 6.0f - 0.01f);
      EXPECT_LE(vertex.x, cx * 6.0f + 6.01f);
      EXPECT_GE(vertex.z, cz * 6.0f - 0.01f);
      EXPECT_LE(vertex.z, cz * 6.0f + 6.01f);
    }
  }
  // Off the solid altogether: nothing is handed over.
  PlanOutline far;
  ASSERT_TRUE(far.Build(Square(500, 500, 10), -1800, 1800, PlanOutline::kKeepInside));
  SurfacePolygonSetList none;
  // With no piece left the call returns false, and no empty set is added to the list.
  EXPECT_FALSE(shape->ClipToSupport(none, {&far}, 0.0f, nullptr, 0.0f, 0.0f));
  EXPECT_TRUE(none.empty());
}

TEST_F(AccentTest, AnOutlineThatCrossesItselfCutsNothingFromTheSupport) {
  auto shape = Make<AccentShape>();
  // A bow tie.
  const std::vector<Point3> bow{Point3(0, 0, 0), Point3(100, 0, 100), Point3(100, 0, 0),
                                Point3(0, 0, 100)};
  shape->InitFromPoints(bow, Lines(bow.size()));
  EXPECT_TRUE(shape->CrossesItself());
  auto v = [](float x, float z) { return Vertex{x, 0, z, 0, 1, 0, 0, 0}; };
  SurfacePolygonSetList sets(1);
  // Both triangles together are the whole 100-inch square around the bow tie, so any cut would
  // bring their area below 10000.
  sets[0].polygons = {{v(0, 0), v(100, 100), v(100, 0)}, {v(0, 0), v(0, 100), v(100, 100)}};
  shape->ClipToSupport(sets, {}, 0.0f, nullptr, 0.0f, 0.0f);
  EXPECT_NEAR(PolygonsArea(sets[0].polygons), 10000.0f, 1.0f);
}

TEST_F(AccentTest, MirroringTurnsTheSideOfOpenStripsOnly) {
  Matrix4 mirror;
  // Negates x and leaves the rest alone: a mirror image across the plane x = 0.
  mirror.m[0] = -1.0f;
  for (bool closed : {false, true}) {
    auto strip = Make<AccentStrip>();
    const std::vector<Point3> square = Square(0, 0, 100);
    strip->InitFromPoints(square, Lines(square.size()), closed);
    strip->BakeTransform(mirror);
    // Mirroring swaps left and right along an open path, so the switch turns to keep the band on
    // the same paving. A closed strip's sides are inside and outside, which a mirror does not
    // swap, so its switch stays off.
    EXPECT_EQ(strip->GetSwitchSides(), !closed) << (closed ? "closed" : "open");
  }
}

}  // namespace
