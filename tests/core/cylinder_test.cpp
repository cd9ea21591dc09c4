// The cylinder primitive: creation and its default list, the sides and
// caps it generates by its parameters, the information it shows, property
// records and values, resizing, set-up by the add tool, its keys in the
// design file, and what the walkthrough asks of a primitive's model.

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/cylinder.h"
#include "core/proprecord.h"
#include "geometry/queries.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/scopedoption.h"
#include "util/units.h"

namespace {

// Absolute slack for coordinates, normals and texture values; checks on sums that gather more
// float rounding, such as radii and bounds, pass a wider one of their own.
constexpr float kTolerance = 0.001f;
constexpr float kPi = 3.1415927f;

// Compares axis by axis with EXPECT rather than ASSERT, so a wrong x does not hide a wrong y or z.
// A failure is reported at the lines in here, so loops over cases add a SCOPED_TRACE to tell which
// case it was.
void ExpectNear(const Point3& actual, const Point3& expected, float tolerance = kTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

Point3 PositionOf(const Vertex& v) { return Point3(v.x, v.y, v.z); }
Point3 NormalOf(const Vertex& v) { return Point3(v.nx, v.ny, v.nz); }

// Keeps the order of the records, so comparing the result with a literal list checks order,
// duplicates and missing records at once.
std::vector<int> IdsOf(const PropRecordList& list) {
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  return ids;
}

// GoogleTest builds a new fixture object for each test, so ids count from 1 again and nothing
// logged by one test is seen by the next. The fixture outlives the test body, so app_ is still
// there while cylinders local to a test are destroyed.
class CylinderTest : public ::testing::Test {
 protected:
  // The member order matters, because the tests fill this by position: {60, 24, 12, 10, false} is
  // height 60, lower radius 24, upper radius 12, ten sides, faceted.
  struct Params {
    float height;
    float radius1;
    float radius2;
    int sides;
    bool smooth;
  };

  // Sets each size as text through SetProp, the same way a property value arrives, so limits and
  // rebuilding of the mesh apply here as well. QString::number keeps six significant digits: a
  // height of 67.88225 arrives as 67.8823, an error still far below kTolerance.
  std::unique_ptr<Cylinder> MakeCylinder(const Params& p) {
    auto cylinder = std::make_unique<Cylinder>(++nextId_, 1);
    cylinder->SetProp(Cylinder::kPropHeight, QString::number(p.height));
    cylinder->SetProp(Cylinder::kPropRadius1, QString::number(p.radius1));
    cylinder->SetProp(Cylinder::kPropRadius2, QString::number(p.radius2));
    cylinder->SetProp(Cylinder::kPropSides, QString::number(p.sides));
    cylinder->SetProp(Cylinder::kPropSmooth, p.smooth ? QStringLiteral("1") : QStringLiteral("0"));
    return cylinder;
  }

  FakeApp app_;
  int nextId_ = 0;
};

TEST_F(CylinderTest, TheCreatorMakesAConeWithTheDefaults) {
  CreatorRegistry registry;
  RegisterAllCreators(registry);
  // CreateByName hands back a plain pointer which the unique_ptr takes over. An unknown name would
  // show as null, and the ASSERT below stops the test before anything is dereferenced.
  std::unique_ptr<Control> made(registry.CreateByName(u"Cylinder", 3, 9));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassId(), kClassCylinder);
  EXPECT_TRUE(made->IsKindOf(kClassGeomObj));
  EXPECT_TRUE(made->IsKindOf(kClassObject));
  // static_cast makes no check at run time; the class id compared above is what backs it.
  auto* cylinder = static_cast<Cylinder*>(made.get());
  EXPECT_EQ(cylinder->GetClassName(), QStringLiteral("Cylinder"));
  EXPECT_EQ(cylinder->GetHeight(), 48.0f);
  EXPECT_EQ(cylinder->GetRadius1(), 24.0f);
  // An upper radius of 0 is what makes the default shape a cone. Exact comparison is fine here,
  // since these whole numbers have exact float forms.
  EXPECT_EQ(cylinder->GetRadius2(), 0.0f);
  EXPECT_EQ(cylinder->GetSides(), 24);
  EXPECT_TRUE(cylinder->IsSmooth());
  EXPECT_FALSE(cylinder->HasFlags(kObjectCanListMaterials));
  EXPECT_EQ(cylinder->GetMaterial().GetContext(), kClassCylinder);
  EXPECT_EQ(cylinder->CountConvertible(), 1);
  Point3 scale;
  cylinder->GetScale(scale);
  // GetScale packs the sizes as x = radius 1, y = height, z = radius 2, an order that Scale and
  // the resizing test share.
  ExpectNear(scale, Point3(24, 48, 0));
  EXPECT_TRUE(app_.fatalErrors.isEmpty());
}

TEST_F(CylinderTest, TheDefaultListOffersTheTwoWaysOfDrawingAndNoSizes) {
  const PropRecordList& list = Cylinder::ClassPropList();
  EXPECT_EQ(IdsOf(list), (std::vector<int>{16, 17, 18, 19, 3, 4, 11, 12}));
  EXPECT_EQ(list.Get(16)->value, QStringLiteral("Add Cylinder"));
  EXPECT_EQ(list.Get(17)->value, QStringLiteral("Creation Options"));
  EXPECT_EQ(list.Get(18)->type, kUICheckbox);
  // The fallback passed to GetBool is the opposite of the expected value, here and in the next
  // line, so a missing record fails the check instead of passing by its default.
  EXPECT_TRUE(list.GetBool(Cylinder::kPropCenterCorner, false));
  EXPECT_FALSE(list.GetBool(Cylinder::kPropTwoCorners, true));
  EXPECT_EQ(list.GetString(GeomObj::kPropMaterial, QString()),
            QStringLiteral("data\\region\\Patio96.jpg"));
}

// Sides and caps by the parameters. n sides give 2n side triangles; a cap
// (a fan over its ring) adds n - 2 more where its radius is not 0.
TEST_F(CylinderTest, SidesAndCapsFollowTheParameters) {
  // params.sides is the count asked for, while Case::sides is the count the mesh must end up with.
  // They differ where the mesh limits the request to the range 3 to 1024: 2, 0 and -40 all build 3
  // sides, and 100000 builds 1024.
  struct Case {
    const char* name;
    Params params;
    int sides;  // as built
    bool bottomCap;
    bool topCap;
  };
  const Case cases[] = {
      {"smooth cylinder", {60, 24, 24, 8, true}, 8, true, true},
      {"faceted cylinder", {60, 24, 24, 6, false}, 6, true, true},
      {"cone", {48, 24, 0, 12, true}, 12, true, false},
      {"inverted cone", {48, 0, 30, 5, true}, 5, false, true},
      {"frustum", {30, 40, 10, 36, true}, 36, true, true},
      {"too few sides", {10, 5, 5, 2, true}, 3, true, true},
      {"no sides at all", {10, 5, 5, 0, false}, 3, true, true},
      {"negative sides", {10, 5, 5, -40, true}, 3, true, true},
      {"more sides than a round needs", {10, 5, 5, 100000, true}, 1024, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto cylinder = MakeCylinder(c.params);
    const GeomMesh& mesh = cylinder->GetMesh();
    EXPECT_EQ(mesh.partName, QStringLiteral("Cylinder"));
    const int n = c.sides;
    const int caps = (c.bottomCap ? 1 : 0) + (c.topCap ? 1 : 0);
    // For the cone with 12 sides and one cap this is 3 * (24 + 10) = 102 indices. The sides count
    // 2n triangles even at a tip, where half of them have no area. ASSERT is needed because the
    // loop below reads the indices in threes and relies on the size being a multiple of 3.
    ASSERT_EQ(mesh.indices.size(), static_cast<size_t>(3 * (2 * n + caps * (n - 2))));
    // Must come before the triangle loop, which uses these indices to reach into the vertices
    // without a check of its own.
    for (uint16_t index : mesh.indices) ASSERT_LT(index, mesh.vertices.size());

    const float h = c.params.height;
    int bottomTriangles = 0;
    int topTriangles = 0;
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
      const Vertex* corners[3] = {&mesh.vertices[mesh.indices[i]],
                                  &mesh.vertices[mesh.indices[i + 1]],
                                  &mesh.vertices[mesh.indices[i + 2]]};
      // The first corner's normal decides whether the triangle belongs to a cap or a side. No side
      // is mistaken for a cap in these cases: the flattest is the frustum, whose radius falls 30
      // over a height of 30, so its normal has a y of about 0.71, well below 0.999.
      const Point3 normal = NormalOf(*corners[0]);
      // The winding agrees with the normals (degenerate apex triangles
      // aside).
      Point3 faceNormal;
      TriangleNormal(faceNormal, PositionOf(*corners[0]), PositionOf(*corners[1]),
                     PositionOf(*corners[2]));
      // At a tip two corners coincide, so there is no face direction to compare. A dot product
      // above 0 asks only for less than 90 degrees between the two, which leaves room for smooth
      // shading, where a corner normal leans away from that of the flat face.
      if (faceNormal.Length() > 0.5f) EXPECT_GT(faceNormal.Dot(normal), 0.0f);
      if (normal.y < -0.999f) {
        ++bottomTriangles;
        for (const Vertex* v : corners) EXPECT_NEAR(v->y, 0.0f, kTolerance);
      } else if (normal.y > 0.999f) {
        ++topTriangles;
        for (const Vertex* v : corners) EXPECT_NEAR(v->y, h, kTolerance);
      }
    }
    // A fan over a ring of n corners starts all its triangles at one corner, which gives n - 2:
    // six sides give 4 triangles. A radius of 0 must give no cap at all rather than one without
    // area.
    EXPECT_EQ(bottomTriangles, c.bottomCap ? n - 2 : 0);
    EXPECT_EQ(topTriangles, c.topCap ? n - 2 : 0);

    // Every corner lies on the bottom ring (radius 1, y 0) or the top ring
    // (radius 2, y height); side normals face away from the axis.
    for (const Vertex& v : mesh.vertices) {
      const float r = std::sqrt(v.x * v.x + v.z * v.z);
      // Telling the rings apart by y works because every case is at least 10 tall, so one corner
      // cannot be near both ends.
      const bool bottom = std::fabs(v.y) < kTolerance;
      EXPECT_TRUE(bottom || std::fabs(v.y - h) < kTolerance);
      EXPECT_NEAR(r, bottom ? c.params.radius1 : c.params.radius2, 0.01f);
      // Cap normals point along the axis and a corner at a tip has no outward direction, so both
      // are left out.
      if (std::fabs(v.ny) < 0.999f && r > 0.01f) {
        // The dot product of the plan parts of normal and position is positive when the normal
        // points away from the axis.
        EXPECT_GT(v.nx * v.x + v.nz * v.z, 0.0f);
      }
    }
  }
}

TEST_F(CylinderTest, TheFirstCornerOfEachRingLiesOnTheXAxis) {
  // Four sides put the corners at quarter turns, so each one lies on the x or the z axis and
  // either x or z is 0. A ring started at another angle, say 45 degrees, would fail for every
  // corner.
  auto cylinder = MakeCylinder({20, 10, 10, 4, false});
  bool bottom = false;
  bool top = false;
  for (const Vertex& v : cylinder->GetMesh().vertices) {
    if (PositionOf(v).IsNear(Point3(10, 0, 0), kTolerance)) bottom = true;
    if (PositionOf(v).IsNear(Point3(10, 20, 0), kTolerance)) top = true;
    // A quarter turn on: (0, y, r).
    EXPECT_TRUE(std::fabs(v.x) < kTolerance || std::fabs(v.z) < kTolerance);
  }
  EXPECT_TRUE(bottom);
  EXPECT_TRUE(top);
}

TEST_F(CylinderTest, TexturesRepeatEveryThirtySixInches) {
  // A frustum of slant 36 * 2: the side runs two repeats up.
  const float h = std::sqrt(72.0f * 72.0f - 24.0f * 24.0f);
  // The radius falls by 24 over a slant of 72, so the height is the root of 72 * 72 - 24 * 24 =
  // 4608, about 67.88. Measured along the slant the side gives 72 / 36 = 2 repeats; measured by
  // height it would give only about 1.89.
  auto cylinder = MakeCylinder({h, 48, 24, 24, true});
  float sideTop = 0.0f;
  for (const Vertex& v : cylinder->GetMesh().vertices) {
    // The side normals here have a y of 24 / 72, about 0.33, so this picks out the caps alone.
    // Their u and v are compared without sign, which leaves open which way round a cap shows its
    // texture.
    if (std::fabs(v.ny) > 0.999f) {
      // The caps are projected from the plan: one repeat per 36 inches.
      EXPECT_NEAR(std::fabs(v.u) * 36.0f, std::fabs(v.x), 0.01f);
      EXPECT_NEAR(std::fabs(v.v) * 36.0f, std::fabs(v.z), 0.01f);
    } else if (v.y > 0.0f) {
      // Only the upper ring gets here, since the lower one has y 0; the largest v on it is the
      // number of repeats up the side.
      sideTop = std::max(sideTop, v.v);
    }
  }
  EXPECT_NEAR(sideTop, 2.0f, kTolerance);
}

TEST_F(CylinderTest, AreaAndVolumeAreThoseOfTheFrustum) {
  struct Case {
    const char* name;
    Params params;
    float area;
    float volume;
  };
  const float r = 10.0f, h = 30.0f;
  // The slant length of the cones below: the radius changes by 10 over a height of 30, which gives
  // about 31.62.
  const float s = std::sqrt(30.0f * 30.0f + 10.0f * 10.0f);
  // The expected values are those of the round body, not of the mesh with its 24 flat sides. The
  // difference is well beyond the tolerance: the round cylinder holds about 9425, while a prism on
  // a 24-sided base of the same radius holds only about 9317. Changing the side count must
  // therefore not change these figures.
  const Case cases[] = {
      {"cylinder", {h, r, r, 24, true}, 2 * kPi * r * r + 2 * kPi * r * h, kPi * r * r * h},
      {"cone", {h, r, 0, 24, true}, kPi * (r * s + r * r), kPi * h * r * r / 3},
      {"inverted cone", {h, 0, r, 24, true}, kPi * (r * s + r * r), kPi * h * r * r / 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto cylinder = MakeCylinder(c.params);
    EXPECT_NEAR(cylinder->GetArea(), c.area, 0.01f);
    EXPECT_NEAR(cylinder->GetVolume(), c.volume, 0.1f);
    PropRecordList list;
    cylinder->GetProps(list);
    // The records show the same numbers as the getters, formatted as text, so both are compared as
    // strings.
    EXPECT_EQ(list.GetString(Cylinder::kPropArea, QString()),
              FormatValue(ValueKind::Area, cylinder->GetArea(), 1));
    EXPECT_EQ(list.GetString(Cylinder::kPropVolume, QString()),
              FormatValue(ValueKind::Volume, cylinder->GetVolume(), 1));
  }
}

TEST_F(CylinderTest, PropertyRecordsComeInPanelOrder) {
  auto cylinder = MakeCylinder({60, 24, 12, 10, false});
  PropRecordList list;
  cylinder->GetProps(list);
  // Unlike the class list, the list of an existing cylinder has no records 17 to 19, which concern
  // creation, but does carry the sizes and the information.
  EXPECT_EQ(IdsOf(list), (std::vector<int>{16, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20,
                                           21, 22, 23, 24, 25, 26, 27}));
  EXPECT_EQ(list.Get(16)->value, QStringLiteral("Edit Cylinder"));
  EXPECT_EQ(list.Get(23)->type, kUIFloat);
  EXPECT_EQ(list.Get(24)->type, kUICheckbox);
  EXPECT_EQ(list.GetInt(Cylinder::kPropSides, 0), 10);
  EXPECT_FALSE(list.GetBool(Cylinder::kPropSmooth, true));
  EXPECT_EQ(list.Get(25)->type, kUIGroup);
  EXPECT_EQ(list.Get(25)->label, QStringLiteral("0")) << "the information starts closed";

  // A list that already has a title keeps it.
  PropRecordList titled;
  // Any record of type kUITitle counts as a title, whatever its id. GetProps must then leave out
  // its own record 16, and Find gives -1 for an id that is not in the list.
  titled.Add(PropRecord(1, QStringLiteral("Mine"), kUITitle, QString(), QString()));
  cylinder->GetProps(titled);
  EXPECT_EQ(titled.Find(16), -1);
}

TEST_F(CylinderTest, PropertyValuesRebuildTheMeshAtOnce) {
  struct Case {
    int id;
    const char* text;
    // The text GetProp gives back: sizes come with six decimals, while the side count and the
    // shading flag stay whole numbers.
    const char* stored;
  };
  const Case cases[] = {
      {Cylinder::kPropHeight, "60", "60.000000"},
      {Cylinder::kPropRadius1, "12.5", "12.500000"},
      {Cylinder::kPropRadius2, "6", "6.000000"},
      {Cylinder::kPropSides, "7", "7"},
      {Cylinder::kPropSmooth, "0", "0"},
      {Cylinder::kPropSmooth, "1", "1"},
      {GeomObj::kPropElevation, "10", "10.000000"},
  };
  // One cylinder goes through all the cases in turn, so the checks after the loop see the sum of
  // them. Smooth is set to 0 and then to 1, and ends at 1.
  auto cylinder = MakeCylinder({48, 24, 24, 24, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    cylinder->SetProp(c.id, QString::fromUtf8(c.text));
    QString value;
    cylinder->GetProp(c.id, value);
    EXPECT_EQ(value, QString::fromUtf8(c.stored));
  }
  // The mesh and its placement follow: 7 sides, 60 tall, raised by 10.
  EXPECT_EQ(cylinder->GetMesh().indices.size(), static_cast<size_t>(3 * (14 + 2 * 5)));
  // The bounds are those of the placed object, so they include the elevation: 10 at the bottom and
  // 10 + 60 = 70 at the top. The largest x is the larger radius, 12.5, because the first corner of
  // a ring lies on the x axis; with 7 sides the smallest x would not reach -12.5.
  EXPECT_NEAR(cylinder->GetBounds().min.y, 10.0f, kTolerance);
  EXPECT_NEAR(cylinder->GetBounds().max.y, 70.0f, kTolerance);
  EXPECT_NEAR(cylinder->GetBounds().max.x, 12.5f, kTolerance);

  // A value that is no number leaves the size as it was.
  cylinder->SetProp(Cylinder::kPropHeight, QStringLiteral("nan"));
  EXPECT_EQ(cylinder->GetHeight(), 60.0f);
}

TEST_F(CylinderTest, ResizingIsUniformAndStaysWithinTheLimits) {
  struct Case {
    const char* name;
    Point3 startSize;  // radius 1, height, radius 2
    // The growth that is added to 1 to get the factor: 1.0 doubles, -0.5 halves, -1.0 gives factor
    // 0 and -3.0 gives -2.
    float amount;
    Point3 size;
  };
  // Each size is limited on its own after scaling, so proportions can be lost at the ends. In the
  // last case the factor is 3: radius 600 gives 1800 and stops at 1200, height 900 gives 2700 and
  // stops at 1800. At the low end radius 1 and the height stop at 1, while radius 2 may reach 0
  // and leave a cone.
  const Case cases[] = {
      {"doubled", Point3(10, 20, 5), 1.0f, Point3(20, 40, 10)},
      {"halved", Point3(10, 20, 5), -0.5f, Point3(5, 10, 2.5f)},
      {"shrunk to nothing", Point3(10, 20, 5), -1.0f, Point3(1, 1, 0)},
      {"turned inside out", Point3(10, 20, 5), -3.0f, Point3(1, 1, 0)},
      {"grown beyond the limits", Point3(600, 900, 700), 2.0f, Point3(1200, 1800, 1200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The order changes here: the case holds radius 1, height, radius 2, whereas Params wants the
    // height first.
    auto cylinder = MakeCylinder({c.startSize.y, c.startSize.x, c.startSize.z, 12, true});
    // Moves the cylinder off the pivot at the origin, so that scaling has a position to change as
    // well.
    cylinder->Move(cylinder->GetMatrix(), Point3(), Point3(100, 0, 0), false, false);
    Point3 start;
    cylinder->GetScale(start);
    ExpectNear(start, c.startSize);
    const Point3 anchor = cylinder->GetPos();
    // Position and sizes from before the resize go in as the base for the factor. Only the x of
    // the amount may count; 7 and -9 are there so that a use of y or z would show in the sizes.
    cylinder->Scale(cylinder->GetMatrix(), Point3(0, 0, 0), anchor, start,
                    Point3(c.amount, 7.0f, -9.0f));
    Point3 size;
    cylinder->GetScale(size);
    ExpectNear(size, c.size);
    // The plan position scales about the pivot with the same factor.
    EXPECT_NEAR(cylinder->GetPos().x, 100.0f * (1.0f + c.amount), 0.01f);
    EXPECT_NEAR(cylinder->GetBounds().max.y - cylinder->GetBounds().min.y, c.size.y, 0.01f);
  }
}

TEST_F(CylinderTest, SetupAtMakesItTwiceAsTallAsItsRadiusWithTheListsOptions) {
  // SetupAt takes elevation and texture from the class list, which is one list shared by all
  // cylinders. Both scoped objects live to the end of the test, so their values are in the list
  // when SetupAt reads it.
  ScopedOption elevation(Cylinder::ClassPropList(), GeomObj::kPropElevation, QStringLiteral("6"));
  ScopedOption texture(Cylinder::ClassPropList(), GeomObj::kPropMaterial,
                       QStringLiteral("data\\rock\\Granite.jpg"));
  Cylinder cylinder(1, 1);
  // Sides, shading and a turn are set beforehand to values SetupAt must treat differently: the
  // first two have to survive it, the angle has to be reset to 0.
  cylinder.SetProp(Cylinder::kPropSides, QStringLiteral("12"));
  cylinder.SetProp(Cylinder::kPropSmooth, QStringLiteral("0"));
  cylinder.SetProp(GeomObj::kPropAngleX, QStringLiteral("30"));
  cylinder.SetupAt(Point3(120, 0, -48), 18);
  EXPECT_EQ(cylinder.GetRadius1(), 18.0f);
  EXPECT_EQ(cylinder.GetRadius2(), 18.0f);
  EXPECT_EQ(cylinder.GetHeight(), 36.0f);
  EXPECT_EQ(cylinder.GetSides(), 12) << "sides and shading stay";
  EXPECT_FALSE(cylinder.IsSmooth());
  EXPECT_EQ(cylinder.GetElevation(), 6.0f);
  EXPECT_EQ(cylinder.GetAngles(), Point3());
  EXPECT_EQ(cylinder.GetMaterial().GetTextureName(), QStringLiteral("data\\rock\\Granite.jpg"));
  const BoundingBox bounds = cylinder.GetBounds();
  // The centre 120, -48 with radius 18 gives x from 102 to 138 and z from -66 to -30; y runs from
  // the elevation 6 to 6 + 36 = 42. Twelve sides have a corner at each quarter turn, so the box
  // reaches the full radius both ways.
  ExpectNear(bounds.min, Point3(102, 6, -66), 0.01f);
  ExpectNear(bounds.max, Point3(138, 42, -30), 0.01f);
}

TEST_F(CylinderTest, KeysComeBeforeThePrimitiveKeysAndReadBack) {
  auto cylinder = MakeCylinder({60, 24, 12, 10, false});
  cylinder->SetProp(GeomObj::kPropAngleY, QStringLiteral("30"));
  const QStringList lines = SavedLines(*cylinder);
  // Guards the access to lines[5] below, which would be out of range if fewer lines were saved.
  ASSERT_GE(lines.size(), 6);
  EXPECT_EQ(lines.mid(0, 5), (QStringList{"Height=60.000000", "Radius1=24.000000",
                                          "Radius2=12.000000", "Sides=10", "Smooth=0"}));
  EXPECT_TRUE(lines[5].startsWith(QStringLiteral("Index=")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Angles=0.000000,30.000000,0.000000")));

  // Loads into a cylinder with another id and the default sizes, so any key that is not read back
  // shows as a difference.
  Cylinder copy(9, 1);
  LoadLines(copy, lines);
  EXPECT_EQ(copy.GetHeight(), 60.0f);
  EXPECT_EQ(copy.GetRadius1(), 24.0f);
  EXPECT_EQ(copy.GetRadius2(), 12.0f);
  EXPECT_EQ(copy.GetSides(), 10);
  EXPECT_FALSE(copy.IsSmooth());
  EXPECT_EQ(copy.GetMesh().indices.size(), cylinder->GetMesh().indices.size());
  // Saving the copy must give the same lines in the same order, which also covers the keys that
  // are not compared one by one above.
  EXPECT_EQ(SavedLines(copy), lines);
}

TEST_F(CylinderTest, MissingAndDamagedKeysStillGiveAWholeFiniteMesh) {
  struct Case {
    const char* name;
    QStringList keys;
    // What the getters must report after loading. A missing key reads as 0 or false, not as the
    // default of a new cylinder, and a size that is not finite also becomes 0. The side count is
    // kept as read, even -7 or 2000000000; only the mesh is held to the range 3 to 1024.
    Params read;
    int builtSides;
  };
  // Keys shared by all primitives. They follow the cylinder's own keys, as in a saved file, and
  // the position checked below shows that reading got past damaged values to reach them.
  const QStringList base = {"Index=-1", "Magic=0", "Layer=0", "AdvFlags=0", "Version=201",
                            "Pos=1.000000,0.000000,2.000000"};
  const Case cases[] = {
      {"nothing of its own", {}, {0, 0, 0, 0, false}, 3},
      {"only a height", {"Height=30"}, {30, 0, 0, 0, false}, 3},
      {"damaged sizes",
       {"Height=inf", "Radius1=nan", "Radius2=-inf", "Sides=-7", "Smooth=1"},
       {0, 0, 0, -7, true},
       3},
      {"a huge side count", {"Height=10", "Radius1=5", "Radius2=5", "Sides=2000000000"},
       {10, 5, 5, 2000000000, false}, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cylinder cylinder(1, 1);
    LoadLines(cylinder, c.keys + base);
    EXPECT_EQ(cylinder.GetHeight(), c.read.height);
    EXPECT_EQ(cylinder.GetRadius1(), c.read.radius1);
    EXPECT_EQ(cylinder.GetRadius2(), c.read.radius2);
    EXPECT_EQ(cylinder.GetSides(), c.read.sides);
    EXPECT_EQ(cylinder.IsSmooth(), c.read.smooth);
    ExpectNear(cylinder.GetPos(), Point3(1, 0, 2));
    const GeomMesh& mesh = cylinder.GetMesh();
    // The 2n side triangles are there whatever the radii; caps may add more, hence "at least". For
    // the cases with zero radii this is 3 * 2 * 3 = 18 indices.
    EXPECT_GE(mesh.indices.size(), static_cast<size_t>(3 * 2 * c.builtSides));
    for (const Vertex& v : mesh.vertices) {
      EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
      // With all sizes at 0 a side has no length, and dividing by it to get a unit normal would
      // give NaN.
      EXPECT_TRUE(std::isfinite(v.nx) && std::isfinite(v.ny) && std::isfinite(v.nz));
    }
    EXPECT_EQ(cylinder.GetAngles(), Point3()) << "no Angles key: no turn";
    EXPECT_FALSE(cylinder.IsMirrored()) << "no Mirror key: not mirrored";
  }
}

// ---- What the walkthrough asks of a primitive's model.

// A maker whose models are stand-ins; it notes what the primitive hands on.
class WalkthroughModelMaker : public GeomModelMaker {
 public:
  // Registers itself while the member is being initialised and keeps the maker that SetMaker hands
  // back.
  WalkthroughModelMaker() : previous_(SetMaker<GeomModelMaker>(this)) {}
  ~WalkthroughModelMaker() override {
    // Puts the former maker back only if this one is still registered, so a change made in the
    // meantime, such as the test setting null, is left alone.
    if (GetMaker<GeomModelMaker>() == this) SetMaker<GeomModelMaker>(previous_);
  }
  // A copy would hold the same former maker without being registered itself, so copying is ruled
  // out.
  WalkthroughModelMaker(const WalkthroughModelMaker&) = delete;
  WalkthroughModelMaker& operator=(const WalkthroughModelMaker&) = delete;

  // The address of a char serves as the model: it is not null and it is unique to this maker,
  // which is all the comparisons need. None of the methods here looks behind the pointer.
  Model* TakeModel(const QString&) override { return reinterpret_cast<Model*>(&standIn_); }
  void ReleaseModel(Model*) override {}
  void BuildModel(Model&, const GeomMesh&, Control&) override {}
  void PlaceModel(Model&, const Matrix4&) override {}
  Model* CollectCopy(Model& model, std::vector<Resource*>&) override {
    copied.push_back(&model);
    return nullptr;
  }
  void AddToLightmap(Model& model, LMapMgr&) override { lit.push_back(&model); }
  void ClearLightmaps(Model& model) override { cleared.push_back(&model); }

  std::vector<Model*> copied;
  std::vector<Model*> lit;
  std::vector<Model*> cleared;

 private:
  GeomModelMaker* previous_;
  char standIn_ = 0;
};

TEST_F(CylinderTest, TheWalkthroughGetsTheModelOnlyFromTheRegisteredMaker) {
  // Declared before the cylinder and therefore destroyed after it, as the cylinder holds a model
  // pointer that leads into this object.
  WalkthroughModelMaker maker;
  auto cylinder = MakeCylinder({20, 10, 10, 8, true});
  Model* model = cylinder->GetModel();
  ASSERT_NE(model, nullptr);
  std::vector<Resource*> resources;
  auto* builder = reinterpret_cast<LMapMgr*>(&resources);  // only handed on
  cylinder->CollectResources(resources);
  cylinder->AddToLightmap(*builder);
  cylinder->ClearLightmaps();
  EXPECT_EQ(maker.copied, std::vector<Model*>{model});
  EXPECT_EQ(maker.lit, std::vector<Model*>{model});
  EXPECT_EQ(maker.cleared, std::vector<Model*>{model});

  // Once the rendering layer took its maker back, nothing is asked.
  SetMaker<GeomModelMaker>(nullptr);
  cylinder->CollectResources(resources);
  cylinder->AddToLightmap(*builder);
  cylinder->ClearLightmaps();
  // The counts stay at 1 from the first round, which shows that the calls without a maker neither
  // reached the old one nor crashed.
  EXPECT_EQ(maker.copied.size(), 1u);
  EXPECT_EQ(maker.lit.size(), 1u);
  EXPECT_EQ(maker.cleared.size(), 1u);
}

}  // namespace
