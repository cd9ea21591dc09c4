// The ramp primitive: creation and its default list, the wedge it
// generates, the slope information it shows, resizing with both heights,
// property records and values, and its keys in the design file.

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/ramp.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "util/units.h"

namespace {

// Ramps here are built in one of four ways: by the creator, by MakeRamp typing sizes into the
// property interface, by SetupAt, or by loading saved lines. What was stored is then read back
// through the getters, the mesh and bounds, the property records or the saved lines. A size
// travels as a Point3 of width, front height and length, with the back height held apart from it.
// The mesh is centred on the base point in x and z, with its front end at negative z.
// ClassPropList hands out one list shared by the whole process, so a test that edits it must put
// the old contents back.
constexpr float kTolerance = 0.001f;

void ExpectNear(const Point3& actual, const Point3& expected, float tolerance = kTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Sizes of a test ramp: width, front height, length, back height.
struct Sizes {
  // Brace lists depend on this member order: {60, 12, 240, 36} is 60 wide, 12 high in front, 240
  // long and 36 high at the back. As the members are all floats, reordering them would still
  // compile and quietly change the cases.
  float width;
  float height1;
  float length;
  float height2;
};

class RampTest : public ::testing::Test {
 protected:
  // Sizes go in as text through SetProp, so the parsing of typed values is exercised too.
  // QString::number keeps six significant digits by default, so a size needing more would arrive
  // rounded.
  std::unique_ptr<Ramp> MakeRamp(const Sizes& s) {
    auto ramp = std::make_unique<Ramp>(++nextId_, 1);
    ramp->SetProp(Ramp::kPropWidth, QString::number(s.width));
    ramp->SetProp(Ramp::kPropHeight1, QString::number(s.height1));
    ramp->SetProp(Ramp::kPropLength, QString::number(s.length));
    ramp->SetProp(Ramp::kPropHeight2, QString::number(s.height2));
    return ramp;
  }

  FakeApp app_;
  // GoogleTest builds a new fixture for each test, so the ids start again at 1 every time.
  int nextId_ = 0;
};

TEST_F(RampTest, TheCreatorMakesARampWithItsDefaults) {
  CreatorRamp creator;
  EXPECT_EQ(creator.GetClassName(), QStringLiteral("Ramp"));
  // Create returns a raw pointer that the caller owns; the unique_ptr deletes it when the test
  // ends.
  std::unique_ptr<Control> made(creator.Create(3, 9));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassId(), kClassRamp);
  EXPECT_TRUE(made->IsKindOf(kClassGeomObj));
  EXPECT_TRUE(made->IsKindOf(kClassObject));
  auto* ramp = static_cast<Ramp*>(made.get());
  ExpectNear(ramp->GetSize(), Point3(1, 1, 1));
  // A ramp of default size is no cube: its front height is 1 while its back height is 48.
  EXPECT_EQ(ramp->GetHeight2(), 48.0f);
  Point3 scale;
  ramp->GetScale(scale);
  ExpectNear(scale, Point3(1, 1, 1));
  EXPECT_FALSE(ramp->HasFlags(kObjectCanListMaterials));
  EXPECT_EQ(ramp->GetMaterial().GetContext(), kClassRamp);
  EXPECT_EQ(ramp->GetPanelRequest({ramp}).panelId, Ramp::kSelectionPanelId);
}

TEST_F(RampTest, TheDefaultListAddsBothHeightsToThePrimitiveList) {
  const PropRecordList& list = Ramp::ClassPropList();
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  // The comparison covers order as well as content. Ids 17 and 18, the width and length, are
  // absent because the add tool passes those to SetupAt; 19 and 20 are the front and back heights.
  EXPECT_EQ(ids, (std::vector<int>{16, 3, 4, 11, 12, 19, 20}));
  EXPECT_EQ(list.Get(16)->value, QStringLiteral("Add Ramp"));
  // The second argument, 0, differs from both expected heights, so it cannot pass for a stored
  // value.
  EXPECT_EQ(list.GetFloat(Ramp::kPropHeight1, 0), 1.0f);
  EXPECT_EQ(list.GetFloat(Ramp::kPropHeight2, 0), 48.0f);
  EXPECT_EQ(list.Get(19)->label, QStringLiteral("1,0,1.000000,1800.000000,1.000000,600.000000,Height 1"));
}

TEST_F(RampTest, SetupAtTakesThePlanSizesAsGivenAndTheHeightsFromTheList) {
  struct Case {
    float width;
    float length;
  };
  // Sizes are stored as the tool passes them, 0 included.
  for (const Case& c : {Case{60, 240}, Case{0, 0}}) {
    Ramp ramp(1, 1);
    ramp.SetupAt(Point3(100, 0, 50), c.width, c.length);
    ExpectNear(ramp.GetSize(), Point3(c.width, 1, c.length));
    EXPECT_EQ(ramp.GetHeight2(), 48.0f);
    EXPECT_EQ(ramp.GetPos(), Point3(100, 0, 50));
    EXPECT_FALSE(ramp.GetMesh().vertices.empty());
  }
  // The options panel edits the same list: a new ramp follows it.
  PropRecordList& list = Ramp::ClassPropList();
  // This is a full copy, while list is a reference to the shared defaults; without the copy the
  // edits below would leak into later tests.
  const PropRecordList saved = list;
  list.SetValue(Ramp::kPropHeight1, QStringLiteral("12"));
  list.SetValue(Ramp::kPropHeight2, QStringLiteral("30"));
  list.SetValue(GeomObj::kPropElevation, QStringLiteral("6"));
  Ramp ramp(2, 1);
  ramp.SetupAt(Point3(), 40, 120);
  // Restoring before the checks also shows that the ramp keeps its own values: it must still
  // report 12, 30 and 6 after the list has changed back.
  list = saved;
  ExpectNear(ramp.GetSize(), Point3(40, 12, 120));
  EXPECT_EQ(ramp.GetHeight2(), 30.0f);
  EXPECT_EQ(ramp.GetElevation(), 6.0f);
}

TEST_F(RampTest, TheWedgeRisesFromTheFrontHeightToTheBackHeight) {
  const Sizes cases[] = {
      {60, 12, 240, 36},  // rising to the back
      {60, 36, 240, 12},  // falling to the back
      {60, 24, 240, 24},  // flat top
      {60, 0, 240, 24},   // front end of no height
  };
  for (const Sizes& s : cases) {
    auto ramp = MakeRamp(s);
    const GeomMesh& mesh = ramp->GetMesh();
    EXPECT_EQ(mesh.partName, QStringLiteral("Box"));
    // Six faces with four corners of their own make 24 vertices, and two triangles per face make
    // 36 indices. Corners are not shared between faces because each face needs its own normal.
    ASSERT_EQ(mesh.vertices.size(), 24u);
    ASSERT_EQ(mesh.indices.size(), 36u);
    // This point lies at half the mean height, inside the wedge. For 12 and 36 it is (12 + 36) *
    // 0.25 = 12, below the top, which is 24 high there.
    const Point3 middle(0, (s.height1 + s.height2) * 0.25f, 0);
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
      const Vertex& a = mesh.vertices[mesh.indices[i]];
      const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
      const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
      const Point3 pa(a.x, a.y, a.z), pb(b.x, b.y, b.z), pc(c.x, c.y, c.z);
      // Every face of some area winds outward and carries its own normal.
      if ((pb - pa).Cross(pc - pa).Length() < 1e-3f) continue;
      Point3 normal;
      TriangleNormal(normal, pa, pb, pc);
      ExpectNear(normal, Point3(a.nx, a.ny, a.nz));
      // The vector from the inner point to the triangle's centre must agree with the normal; a
      // reversed winding would make the product negative.
      EXPECT_GT(((pa + pb + pc) * (1.0f / 3.0f) - middle).Dot(normal), 0.0f);
    }
    for (const Vertex& v : mesh.vertices) {
      EXPECT_NEAR(std::fabs(v.x), 30.0f, kTolerance);
      EXPECT_NEAR(std::fabs(v.z), 120.0f, kTolerance);
      // A top corner stands at the height of its end.
      if (v.y > 0.0f) EXPECT_EQ(v.y, v.z < 0 ? s.height1 : s.height2);
    }
    const BoundingBox bounds = ramp->GetBounds();
    EXPECT_NEAR(bounds.max.y - bounds.min.y, std::max(s.height1, s.height2), kTolerance);
  }
}

TEST_F(RampTest, APickFromAboveFindsTheSlopedTop) {
  // 12 high at the front (z = -120), 36 at the back (z = 120).
  auto ramp = MakeRamp({60, 12, 240, 36});
  ramp->SetProp(GeomObj::kPropElevation, QStringLiteral("5"));
  const float slope = 24.0f / 240.0f;
  for (float z : {-100.0f, 0.0f, 100.0f}) {
    PickContext context;
    // The ray runs straight down and crosses both the top and the underside, so the hit nearest
    // its start has to win.
    context.Init(Point3(0, 500, z), Point3(0, -500, z), PickContext::kFiltered, nullptr, nullptr,
                 nullptr, 1);
    ramp->HitTest(context);
    ASSERT_TRUE(context.hasHit) << z;
    EXPECT_EQ(context.hitObject, ramp.get());
    // The slope is 0.1, so the three picks land at 5 + 12 + 2 = 19, then 29, then 39.
    EXPECT_NEAR(context.hitPoint.y, 5.0f + 12.0f + (z + 120.0f) * slope, 0.01f) << z;
    // The top's normal leans towards the low end.
    EXPECT_GT(context.hitNormal.y, 0.9f);
    EXPECT_LT(context.hitNormal.z, 0.0f);
  }
}

TEST_F(RampTest, TheTopRepeatsItsTextureEveryThirtySixInches) {
  auto ramp = MakeRamp({72, 24, 108, 24});
  float uMin = 1e9f, uMax = -1e9f, vMin = 1e9f, vMax = -1e9f;
  for (const Vertex& v : ramp->GetMesh().vertices) {
    // Only vertices facing up count; the sides, ends and underside have their own texture
    // coordinates.
    if (v.ny < 0.5f) continue;
    EXPECT_NEAR(v.ny, 1.0f, kTolerance);  // equal heights: a flat top
    uMin = std::min(uMin, v.u);
    uMax = std::max(uMax, v.u);
    vMin = std::min(vMin, v.v);
    vMax = std::max(vMax, v.v);
  }
  // Spans are compared, so the texture may start anywhere: 72 / 36 gives 2 repeats across and 108
  // / 36 gives 3 along.
  EXPECT_NEAR(uMax - uMin, 2.0f, kTolerance);
  EXPECT_NEAR(vMax - vMin, 3.0f, kTolerance);
}

TEST_F(RampTest, TheInformationGroupShowsSlopeAreaAndVolume) {
  struct Case {
    Sizes sizes;
    QString angle;
    QString grade;
    float area;
    float volume;
  };
  const QChar degree(0x00B0);
  // A rise of 24 over 240 is a grade of 10% and an angle of about 5.7 degrees, shown as 6; a
  // falling ramp shows the same positive figures. The area adds both ends, the top and underside
  // at 48 * 240 each, and the two sides, which together come to (12 + 36) * 240. The volume is the
  // plan area times the mean height, 24.
  const Case cases[] = {
      {{48, 12, 240, 36}, QStringLiteral("6") + degree, QStringLiteral("10%"), 48 * 12 + 48 * 36 + 2 * 48 * 240 + 12 * 240 + 36 * 240,
       48 * 240 * 24.0f},
      {{48, 36, 240, 12}, QStringLiteral("6") + degree, QStringLiteral("10%"), 48 * 12 + 48 * 36 + 2 * 48 * 240 + 12 * 240 + 36 * 240,
       48 * 240 * 24.0f},
      {{10, 20, 30, 20}, QStringLiteral("0") + degree, QStringLiteral("0%"), 10 * 20 * 2 + 2 * 10 * 30 + 2 * 20 * 30,
       10 * 30 * 20.0f},
      // No length: upright ends and no grade to show, never a division by
      // zero.
      {{10, 0, 0, 20}, QStringLiteral("90") + degree, QString(), 10 * 20, 0.0f},
      {{10, 20, 0, 20}, QStringLiteral("0") + degree, QString(), 10 * 20 * 2, 0.0f},
  };
  // With no length only the ends have area. Heights 0 and 20 leave one end of 10 * 20 and an angle
  // of 90 degrees, while equal heights leave two ends and an angle of 0.
  for (const Case& c : cases) {
    auto ramp = MakeRamp(c.sizes);
    EXPECT_FLOAT_EQ(ramp->GetArea(), c.area);
    EXPECT_FLOAT_EQ(ramp->GetVolume(), c.volume);
    PropRecordList list;
    ramp->GetProps(list);
    EXPECT_EQ(list.GetString(Ramp::kPropAngle, QString()), c.angle) << c.sizes.length;
    EXPECT_EQ(list.GetString(Ramp::kPropGrade, QString()), c.grade) << c.sizes.length;
    EXPECT_EQ(list.GetString(Ramp::kPropArea, QString()), FormatValue(ValueKind::Area, c.area, 1));
    EXPECT_EQ(list.GetString(Ramp::kPropVolume, QString()),
              FormatValue(ValueKind::Volume, c.volume, 1));
  }
}

TEST_F(RampTest, PropertyRecordsComeInPanelOrder) {
  auto ramp = MakeRamp({12, 24, 36, 48});
  PropRecordList list;
  ramp->GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  // Records do not follow id order throughout: 24 and 25 come before 22 and 23. Unlike the default
  // list, this one holds the width and length, 17 and 18.
  const std::vector<int> expected = {16, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                     17, 18, 19, 20, 21, 24, 25, 22, 23};
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(list.Get(16)->value, QStringLiteral("Edit Ramp"));
  EXPECT_EQ(list.Get(21)->type, kUIGroup);
  EXPECT_EQ(list.Get(21)->extra, QStringLiteral("Ramp"));
  struct Row {
    int id;
    QString value;
    QString limits;
  };
  const Row rows[] = {
      {17, "12.000000", "1,0,1.000000,18000.000000,1.000000,1200.000000,"},
      {18, "36.000000", "1,0,1.000000,18000.000000,1.000000,1200.000000,"},
      {19, "24.000000", "1,0,1.000000,1800.000000,1.000000,600.000000,"},
      {20, "48.000000", "1,0,1.000000,1800.000000,1.000000,600.000000,"},
  };
  for (const Row& row : rows) {
    const PropRecord* record = list.Get(row.id);
    ASSERT_NE(record, nullptr) << row.id;
    EXPECT_EQ(record->type, kUIFloat);
    EXPECT_EQ(record->value, row.value);
    EXPECT_TRUE(record->label.startsWith(row.limits)) << record->label.toStdString();
    QString text;
    // GetProp must give the same text as the record, six decimals included.
    ramp->GetProp(row.id, text);
    EXPECT_EQ(text, row.value);
  }
  for (int id : {22, 23, 24, 25}) EXPECT_EQ(list.Get(id)->type, kUIStatic) << id;

  // A list that already has records gets no second title.
  PropRecordList started;
  started.Add(PropRecord(1, QStringLiteral("x"), kUITitle, QString(), QString()));
  ramp->GetProps(started);
  EXPECT_EQ(started.Find(Ramp::kPropRampTitle), -1);
}

TEST_F(RampTest, TypedSizesAreTakenUnclampedAndRebuildTheWedge) {
  auto ramp = MakeRamp({12, 24, 36, 48});
  // Typing 5000 goes past the 1800 at which resizing stops, and the width of 0.5 below goes under
  // its minimum of 1.
  ramp->SetProp(Ramp::kPropHeight2, QStringLiteral("5000"));
  EXPECT_EQ(ramp->GetHeight2(), 5000.0f);
  EXPECT_NEAR(ramp->GetBounds().max.y, 5000.0f, kTolerance);
  ramp->SetProp(Ramp::kPropWidth, QStringLiteral("0.5"));
  EXPECT_EQ(ramp->GetSize().x, 0.5f);
  // Text that is no finite number leaves the size as it was.
  ramp->SetProp(Ramp::kPropLength, QStringLiteral("inf"));
  EXPECT_EQ(ramp->GetSize().z, 36.0f);
  // Other ids go to the primitive.
  ramp->SetProp(GeomObj::kPropElevation, QStringLiteral("6"));
  EXPECT_EQ(ramp->GetElevation(), 6.0f);
}

TEST_F(RampTest, ResizeClampsPlanSizesAndBothHeights) {
  struct Case {
    Point3 delta;
    Sizes result;
  };
  // The factor is 1 plus the delta, and clamping follows the multiplication. From {10, 10, 40,
  // 30}, a delta of -0.95 gives 0.5, 0.5, 2 and 1.5, of which the first two rise to 1. A delta of
  // 3000 stops the plan sizes at 18000 and the heights at 1800.
  const Case cases[] = {
      {Point3(1, 1, 1), {20, 20, 80, 60}},
      {Point3(-0.95f, -0.95f, -0.95f), {1, 1, 2, 1.5f}},   // a 10-inch width becomes 1, not 0.5
      {Point3(-2, -2, -2), {1, 1, 1, 1}},                  // a negative factor too
      {Point3(3000, 3000, 3000), {18000, 1800, 18000, 1800}},
  };
  for (const Case& c : cases) {
    auto ramp = MakeRamp({10, 10, 40, 30});
    ramp->SetProp(GeomObj::kPropElevation, QStringLiteral("0"));
    // Moving the ramp off the origin makes the scaling of its position visible. That position is
    // not clamped: a delta of -2 takes x from 100 to -100.
    ramp->Move(ramp->GetMatrix(), Point3(), Point3(100, 0, 0), false, false);
    // Matrix, anchor and size are taken before the drag starts, and every Scale call gets these
    // same values, so steps do not build on one another.
    const Matrix4 start = ramp->GetMatrix();
    Point3 anchor, startSize;
    ramp->GetAnchor(anchor);
    ramp->GetScale(startSize);
    // The start size has no room for the back height, so the ramp itself must keep the one it had
    // when the drag began.
    ramp->BeginUpdate(0);
    ramp->Scale(start, Point3(0, 0, 0), anchor, startSize, c.delta);
    ExpectNear(ramp->GetSize(), Point3(c.result.width, c.result.height1, c.result.length));
    EXPECT_NEAR(ramp->GetHeight2(), c.result.height2, kTolerance);
    EXPECT_NEAR(ramp->GetPos().x, 100.0f * (1.0f + c.delta.x), 0.01f);
    // Back to the start: the back height scales from where the drag began,
    // not from the value of the last step.
    ramp->Scale(start, Point3(0, 0, 0), anchor, startSize, Point3());
    ExpectNear(ramp->GetSize(), Point3(10, 10, 40));
    EXPECT_NEAR(ramp->GetHeight2(), 30.0f, kTolerance);
    ramp->EndUpdate();
  }
}

TEST_F(RampTest, KeysComeBeforeThePrimitiveKeysAndReadBack) {
  auto ramp = MakeRamp({12, 24, 36, 6});
  ramp->SetProp(GeomObj::kPropAngleY, QStringLiteral("30"));
  const QStringList lines = SavedLines(*ramp);
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("Size=12.000000,24.000000,36.000000"));
  EXPECT_EQ(lines[1], QStringLiteral("Height2=6.000000"));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Index=")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Angles=0.000000,30.000000,0.000000")));

  // The copy has another id and starts with default sizes, so matching values can only come from
  // the lines it loads.
  Ramp copy(9, 1);
  LoadLines(copy, lines);
  ExpectNear(copy.GetSize(), ramp->GetSize());
  EXPECT_EQ(copy.GetHeight2(), 6.0f);
  ExpectNear(copy.GetAngles(), ramp->GetAngles());
  // Saving again must give identical lines, whatever id the copy was made with.
  EXPECT_EQ(SavedLines(copy), lines);
}

TEST_F(RampTest, MissingAndDamagedSizesLoadAsZero) {
  struct Case {
    QStringList lines;
    Point3 size;
    float height2;
  };
  const QStringList base = {"Index=-1", "Magic=0", "Layer=0", "AdvFlags=0", "Version=201",
                            "Pos=1.000000,0.000000,2.000000"};
  // A missing key gives 0, not the 1 and 48 a new ramp starts with. Damage is judged per
  // component: "nan,4,inf" keeps the 4 and zeroes the other two.
  const Case cases[] = {
      {base, Point3(0, 0, 0), 0.0f},
      {QStringList{"Height2=30"} + base, Point3(0, 0, 0), 30.0f},
      {QStringList{"Size=nan,4,inf", "Height2=-inf"} + base, Point3(0, 4, 0), 0.0f},
  };
  for (const Case& c : cases) {
    Ramp ramp(1, 1);
    LoadLines(ramp, c.lines);
    ExpectNear(ramp.GetSize(), c.size);
    EXPECT_EQ(ramp.GetHeight2(), c.height2);
    ExpectNear(ramp.GetPos(), Point3(1, 0, 2));
    // Still a whole wedge of 24 corners, all finite; with no size every
    // corner but the back top ones sits at the base point.
    ASSERT_EQ(ramp.GetMesh().vertices.size(), 24u);
    for (const Vertex& v : ramp.GetMesh().vertices) {
      EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
      // Faces without area still need finite normals, which dividing by a zero length would not
      // give.
      EXPECT_TRUE(std::isfinite(v.nx) && std::isfinite(v.ny) && std::isfinite(v.nz));
    }
    PropRecordList list;
    ramp.GetProps(list);
    // These ramps have no length, so the grade stays blank even where the back height is 30.
    EXPECT_EQ(list.GetString(Ramp::kPropGrade, QString()), QString());
  }
}

}  // namespace
