// The box primitive: creation through the registry, the generated faces,
// placement (move, turn, resize, bake), bounds and picks, property values
// and records, its keys in the design file, and the drawable model that the
// rendering layer makes of it.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/boxobj.h"
#include "core/boxpanel.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/transformobj.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "support/fakeapp.h"
#include "util/units.h"

namespace {

// For values that come straight from the box. Corners that went through a placement matrix are
// compared with the coarser 0.01.
constexpr float kTolerance = 0.001f;

// The stream holds UTF-16 text, two bytes to a character, hence the halved size. Since the text
// ends with a line break, "A=1\r\nB=2\r\n" splits into three parts, and the empty last one is
// dropped.
QStringList LinesOf(const DynMemStream& stream) {
  QString text(reinterpret_cast<const QChar*>(stream.Data()),
               static_cast<qsizetype>(stream.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Takes what stands before the first equals sign, in the order of the lines, so a test can check
// the order of the keys apart from their values.
QStringList KeysOf(const QStringList& lines) {
  QStringList keys;
  for (const QString& line : lines) keys.append(line.section(QLatin1Char('='), 0, 0));
  return keys;
}

void ExpectNear(const Point3& actual, const Point3& expected, float tolerance = kTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The eight placed corners of a box, sorted so that two boxes compare
// regardless of the order in which their corners come out.
std::vector<Point3> Corners(const BoxObj& box) {
  // The mesh repeats a corner for each face that meets there, 24 vertices for 8 corners. A vertex
  // within 0.01 of a corner already found is left out.
  std::vector<Point3> corners;
  for (const Vertex& v : box.GetMesh().vertices) {
    const Point3 p = TransformCoord(Point3(v.x, v.y, v.z), box.GetMatrix());
    const bool known = std::any_of(corners.begin(), corners.end(),
                                   [&](const Point3& q) { return p.IsNear(q, 0.01f); });
    if (!known) corners.push_back(p);
  }
  // Coordinates within 0.01 count as equal and the next axis decides. Without that, rounding could
  // order two corners of the same x differently in two boxes, and the comparison by index would
  // pair the wrong ones.
  std::sort(corners.begin(), corners.end(), [](const Point3& a, const Point3& b) {
    if (std::fabs(a.x - b.x) > 0.01f) return a.x < b.x;
    if (std::fabs(a.y - b.y) > 0.01f) return a.y < b.y;
    return a.z < b.z;
  });
  return corners;
}

// Compares by index, which works because Corners sorts both lists. The assertion on the sizes
// leaves only this helper, so the calling test goes on after it.
void ExpectSameCorners(const BoxObj& a, const BoxObj& b) {
  const std::vector<Point3> first = Corners(a);
  const std::vector<Point3> second = Corners(b);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) ExpectNear(first[i], second[i], 0.01f);
}

// Boxes made here stand alone, with no scene or control table. Tests that need something under a
// box, or picking through the scene, build their own table.
class BoxObjTest : public ::testing::Test {
 protected:
  // A box of the size at the plan point, elevation 0.
  std::unique_ptr<BoxObj> MakeBox(const Point3& size, const Point3& at = Point3()) {
    // A new id for each box, so two boxes in one test are never the same control.
    auto box = std::make_unique<BoxObj>(++nextId_, 1);
    // The size is given as x = width, y = height, z = length, the same order in which GetSize
    // returns it.
    box->SetProp(BoxObj::kPropWidth, QString::number(size.x));
    box->SetProp(BoxObj::kPropHeight, QString::number(size.y));
    box->SetProp(BoxObj::kPropLength, QString::number(size.z));
    // Move places the box at the second argument plus the third, so starting from the origin puts
    // it at the wanted point.
    box->Move(box->GetMatrix(), Point3(0, 0, 0), at, false, false);
    return box;
  }

  // Writes with the same stream class that a design uses, but to memory, and returns the lines for
  // comparison.
  QStringList Save(BoxObj& box) {
    DynMemStream memory;
    PersistStream writer(&memory, false, false);
    box.Save(writer);
    return LinesOf(memory);
  }

  void Load(BoxObj& box, const QStringList& lines) {
    DynMemStream memory;
    for (const QString& line : lines) memory.WriteLine(line);
    // Writing leaves the position at the end, so the stream must be rewound before the reader can
    // find the lines.
    memory.Rewind();
    PersistStream reader(&memory, true, false);
    box.Load(reader);
  }

  // Stands in for the program's services. Tests switch its units through the metric flag and read
  // the fatal errors it has collected.
  FakeApp app_;
  int nextId_ = 0;
};

TEST_F(BoxObjTest, TheRegistryMakesBoxesAndNoBarePrimitive) {
  CreatorRegistry registry;
  RegisterAllCreators(registry);
  // No table owns a control made directly by the registry, so the pointer has to free it.
  std::unique_ptr<Control> made(registry.CreateByName(u"BoxObj", 3, 9));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassId(), kClassBoxObj);
  EXPECT_TRUE(made->IsKindOf(kClassGeomObj));
  EXPECT_TRUE(made->IsKindOf(kClassObject));
  auto* box = static_cast<BoxObj*>(made.get());
  ExpectNear(box->GetSize(), Point3(1, 1, 1));
  EXPECT_FALSE(box->HasFlags(kObjectCanListMaterials));
  EXPECT_EQ(box->GetMaterial().GetContext(), kClassBoxObj);
  EXPECT_EQ(box->GetMaterial().GetTextureName(), QStringLiteral("data\\region\\Patio96.jpg"));
  EXPECT_EQ(box->CountConvertible(), 1);
  EXPECT_TRUE(box->CanLift());

  // Starts as the success value, so the check below shows that the call itself wrote kNoObject.
  CreateStatus status = CreateStatus::kCreated;
  // A bare primitive is a known refusal: the result is null with a status, and no fatal error is
  // reported.
  EXPECT_EQ(registry.CreateByName(u"GeomObj", 4, 1, &status), nullptr);
  EXPECT_EQ(status, CreateStatus::kNoObject);
  EXPECT_TRUE(app_.fatalErrors.isEmpty());
}

TEST_F(BoxObjTest, EveryPrimitiveHasItsOwnModelName) {
  BoxObj a(1, 1);
  BoxObj b(2, 1);
  EXPECT_TRUE(a.GetModelName().startsWith(QStringLiteral("GeomObj")));
  // Both boxes share the serial 1 and differ only in their id, which must be enough to tell their
  // model names apart.
  EXPECT_NE(a.GetModelName(), b.GetModelName());
}

TEST_F(BoxObjTest, InitAtMakesTheBoxAsHighAsItsLongerSide) {
  BoxObj box(1, 1);
  box.InitAt(Point3(100, 0, 50), 48, 120);
  // The longer of 48 and 120 becomes the height. Around the point (100, 50) the plan then runs
  // from 100 - 24 = 76 to 124 in x and from 50 - 60 = -10 to 110 in z.
  ExpectNear(box.GetSize(), Point3(48, 120, 120));
  const BoundingBox bounds = box.GetBounds();
  ExpectNear(bounds.min, Point3(76, 0, -10));
  ExpectNear(bounds.max, Point3(124, 120, 110));
  Point3 centre;
  box.GetCenter(centre);
  // The centre is the plan centre at the base, y = 0, and not the middle of the volume at y = 60.
  ExpectNear(centre, Point3(100, 0, 50));
}

TEST_F(BoxObjTest, InitAtTakesTheLargerPlanSizeAsHeight) {
  struct Case {
    float width;
    float depth;
    Point3 size;
  };
  const Case cases[] = {
      {24, 60, Point3(24, 60, 60)},
      {60, 24, Point3(60, 60, 24)},
      {36, 36, Point3(36, 36, 36)},  // equal plan sizes: a cube
  };
  for (const Case& c : cases) {
    BoxObj box(1, 1);
    box.InitAt(Point3(10, 0, 20), c.width, c.depth);
    ExpectNear(box.GetSize(), c.size);
    // Compared exactly: the position must be the given point itself, whichever side is longer.
    EXPECT_EQ(box.GetPos(), Point3(10, 0, 20));
    EXPECT_EQ(box.GetAngles(), Point3());
    EXPECT_NEAR(box.GetBounds().max.y - box.GetBounds().min.y, c.size.y, 1e-3f);
  }
}

TEST_F(BoxObjTest, FacesPointOutwardWithTexturePerThirtySixInches) {
  auto box = MakeBox(Point3(72, 36, 108));
  const GeomMesh& mesh = box->GetMesh();
  EXPECT_EQ(mesh.partName, QStringLiteral("Box"));
  // Four vertices for each of the six faces, so that each face can have its own normal and texture
  // coordinates, and two triangles a face make 36 indices.
  ASSERT_EQ(mesh.vertices.size(), 24u);
  ASSERT_EQ(mesh.indices.size(), 36u);
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    const Vertex& a = mesh.vertices[mesh.indices[i]];
    const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
    const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
    Point3 normal;
    TriangleNormal(normal, Point3(a.x, a.y, a.z), Point3(b.x, b.y, b.z), Point3(c.x, c.y, c.z));
    // The normal that follows from the order of the three corners must match the one stored in the
    // vertex. A triangle wound the other way round would fail here.
    ExpectNear(normal, Point3(a.nx, a.ny, a.nz));
    // The face's centre lies on the outward side of the box's middle.
    const Point3 middle(0, 18, 0);
    // The mesh is centred in plan and stands on y = 0, so half of the height 36 puts the middle at
    // y = 18. A positive product means that the normal points away from it.
    EXPECT_GT((Point3(a.x, a.y, a.z) - middle).Dot(normal), 0.0f);
  }
  // The top face (normal up) spans 72 x 108 inches: 2 x 3 texture repeats.
  float uMin = 1e9f, uMax = -1e9f, vMin = 1e9f, vMax = -1e9f;
  for (const Vertex& v : mesh.vertices) {
    // Side faces have a normal y of 0 and the bottom one -1, so only the vertices of the top pass.
    if (v.ny < 0.5f) continue;
    uMin = std::min(uMin, v.u);
    uMax = std::max(uMax, v.u);
    vMin = std::min(vMin, v.v);
    vMax = std::max(vMax, v.v);
  }
  // One repeat covers 36 inches: 72 / 36 = 2 across the width and 108 / 36 = 3 along the length.
  EXPECT_NEAR(uMax - uMin, 2.0f, kTolerance);
  EXPECT_NEAR(vMax - vMin, 3.0f, kTolerance);
}

TEST_F(BoxObjTest, SizePropertiesMapWidthLengthAndHeight) {
  BoxObj box(1, 1);
  struct Case {
    int id;
    const char* text;
    Point3 size;
  };
  const Case cases[] = {
      {BoxObj::kPropWidth, "10", Point3(10, 1, 1)},
      {BoxObj::kPropLength, "20", Point3(10, 1, 20)},  // z, not the height
      {BoxObj::kPropHeight, "30", Point3(10, 30, 20)},
  };
  // The cases build on each other, as they change the same box: the second still expects the width
  // 10 that the first one set.
  for (const Case& c : cases) {
    box.SetProp(c.id, QString::fromLatin1(c.text));
    ExpectNear(box.GetSize(), c.size);
    QString out;
    box.GetProp(c.id, out);
    EXPECT_EQ(out, QString::fromLatin1(c.text) + QStringLiteral(".000000"));
  }
  // Text that is no finite number leaves each size as it was.
  for (int id : {BoxObj::kPropWidth, BoxObj::kPropLength, BoxObj::kPropHeight}) {
    // Qt converts these words to float without an error, so a check for successful conversion
    // would not be enough to keep them out.
    for (const char* text : {"inf", "-inf", "nan"}) {
      SCOPED_TRACE(text);
      box.SetProp(id, QString::fromLatin1(text));
      ExpectNear(box.GetSize(), Point3(10, 30, 20));
    }
  }
  // The geometry follows at once.
  ExpectNear(box.GetBounds().Size(), Point3(10, 30, 20));

  box.SetProp(GeomObj::kPropElevation, QStringLiteral("12.5"));
  box.SetProp(GeomObj::kPropAngleY, QStringLiteral("90"));
  QString out;
  box.GetProp(GeomObj::kPropElevation, out);
  EXPECT_EQ(out, QStringLiteral("12.500000"));
  box.GetProp(GeomObj::kPropAngleY, out);
  EXPECT_EQ(out, QStringLiteral("90.000000"));
  // Turned a quarter: the plan extents swap; raised by the elevation.
  const BoundingBox bounds = box.GetBounds();
  // The box is 10 wide and 20 long; after the quarter turn its bounds are 20 by 10, while the
  // height stays 30.
  ExpectNear(bounds.Size(), Point3(20, 30, 10));
  EXPECT_NEAR(bounds.min.y, 12.5f, kTolerance);
}

TEST_F(BoxObjTest, AreaAndVolumeRecordsUseTheCurrentUnits) {
  auto box = MakeBox(Point3(12, 24, 36));
  // Twice the sum of the three faces: 2 x (12 x 24 + 24 x 36 + 12 x 36) = 2 x 1584 = 3168. The
  // volume is 12 x 24 x 36 = 10368.
  EXPECT_FLOAT_EQ(box->GetArea(), 3168.0f);
  EXPECT_FLOAT_EQ(box->GetVolume(), 10368.0f);
  for (bool metric : {false, true}) {
    app_.metric = metric;
    // A new list for each unit system, because the records hold finished text that was formatted
    // when GetProps ran.
    PropRecordList list;
    box->GetProps(list);
    EXPECT_EQ(list.GetString(BoxObj::kPropArea, QString()),
              FormatValue(ValueKind::Area, 3168.0f, 1));
    EXPECT_EQ(list.GetString(BoxObj::kPropVolume, QString()),
              FormatValue(ValueKind::Volume, 10368.0f, 1));
  }
}

TEST_F(BoxObjTest, PropertyRecordsComeInPanelOrder) {
  auto box = MakeBox(Point3(12, 24, 36));
  PropRecordList list;
  box->GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  // The order is that of the panel and not of the numbers: the title has the id 16 and still comes
  // first.
  const std::vector<int> expected = {16, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                     17, 18, 19, 20, 21, 22};
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(list.Get(16)->type, kUITitle);
  EXPECT_EQ(list.Get(20)->type, kUIGroup);
  EXPECT_EQ(list.Get(20)->extra, QStringLiteral("BoxObj"));
  const PropRecord* width = list.Get(BoxObj::kPropWidth);
  EXPECT_EQ(width->type, kUIFloat);
  EXPECT_EQ(width->value, QStringLiteral("12.000000"));
  // The label carries the limits 1 and 18000, the same ones to which a resize clamps each side.
  EXPECT_TRUE(width->label.startsWith(
      QStringLiteral("1,0,1.000000,18000.000000,1.000000,1200.000000,")));
  EXPECT_EQ(width->extra, QStringLiteral("1"));
  EXPECT_EQ(width->flags, QStringLiteral("0"));
  EXPECT_EQ(list.GetFloat(BoxObj::kPropLength, 0), 36.0f);
  EXPECT_EQ(list.GetFloat(BoxObj::kPropHeight, 0), 24.0f);
  // The texture picker carries the box's class, the material folders and
  // category; offsets, shininess and bump are hidden for good.
  const PropRecord* picker = list.Get(GeomObj::kPropMaterial);
  EXPECT_EQ(picker->type, kUITexture);
  EXPECT_EQ(picker->context, kClassBoxObj);
  EXPECT_EQ(picker->label, QStringLiteral("Material"));
  EXPECT_TRUE(picker->extra.startsWith(QStringLiteral("#material,data\\pool\\tile,")));
  EXPECT_EQ(picker->flags, QStringLiteral("Materials"));
  EXPECT_EQ(picker->param, 0);
  for (int id : {7, 8, 9, 10}) EXPECT_EQ(list.Get(id)->flags, QStringLiteral("1")) << id;

  // A list that already has records gets no second title.
  PropRecordList started;
  started.Add(PropRecord(1, QStringLiteral("x"), kUITitle, QString(), QString()));
  box->GetProps(started);
  // Find gives -1 for an id that is not in the list. The list already held a record with the id 1,
  // so the box left its own title out.
  EXPECT_EQ(started.Find(BoxObj::kPropBoxTitle), -1);
}

TEST_F(BoxObjTest, TheClassListHoldsNoSizeRecords) {
  const PropRecordList& list = BoxObj::ClassPropList();
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  // Sizes belong to a single box, so the list for the class holds only what a new box can take
  // over, such as elevation and texture.
  EXPECT_EQ(ids, (std::vector<int>{16, 3, 4, 11, 12}));
  EXPECT_EQ(list.GetString(GeomObj::kPropMaterial, QString()),
            QStringLiteral("data\\region\\Patio96.jpg"));

  // A new box takes its elevation and texture from the list.
  PropRecordList defaults = list;
  // The changes go into a copy. The list of the class is shared, and a change to it would reach
  // later tests.
  defaults.SetValue(GeomObj::kPropElevation, QStringLiteral("24"));
  defaults.SetValue(GeomObj::kPropMaterial, QStringLiteral("data\\region\\brick.jpg"));
  BoxObj box(1, 1);
  // The qualified name picks the version of the base class that takes a property list, and not the
  // one of BoxObj that takes two plan sizes.
  box.GeomObj::InitAt(Point3(0, 0, 0), &defaults);
  EXPECT_EQ(box.GetElevation(), 24.0f);
  EXPECT_EQ(box.GetMaterial().GetTextureName(), QStringLiteral("data\\region\\brick.jpg"));
  // Only the elevation and the texture were changed in the copy, so the texture size is still the
  // default 36.
  EXPECT_EQ(box.GetMaterial().GetSize(), 36.0f);
}

TEST_F(BoxObjTest, ResizeScalesAboutThePivotAndClampsEachAxis) {
  struct Case {
    Point3 delta;
    Point3 size;
  };
  // Each side is multiplied by 1 plus its delta and then clamped. From 10, a delta of 1 gives 20;
  // -0.95 gives 0.5, which becomes 1; -2 gives -10, also 1; and 3000 gives 30010, which becomes
  // 18000.
  const Case cases[] = {
      {Point3(1, 0, 0), Point3(20, 10, 10)},
      {Point3(-0.95f, -0.95f, 0), Point3(1, 1, 10)},          // below 1 inch stays 1
      {Point3(-2, 0, 0), Point3(1, 10, 10)},                   // a negative factor too
      {Point3(3000, 0, 0), Point3(18000, 10, 10)},             // beyond 18000 stays 18000
  };
  for (const Case& c : cases) {
    auto box = MakeBox(Point3(10, 10, 10), Point3(100, 0, 0));
    const Matrix4 start = box->GetMatrix();
    Point3 anchor;
    box->GetAnchor(anchor);
    // The box is scaled from the start values passed in, not from its current state, so a drag can
    // call this again and again with a growing delta.
    box->Scale(start, Point3(0, 0, 0), anchor, Point3(10, 10, 10), c.delta);
    ExpectNear(box->GetSize(), c.size);
    // The distance from the pivot at the origin grows by the same factor but is not clamped: in
    // the third case the box goes to 100 x -1 = -100 although its width stops at 1.
    EXPECT_NEAR(box->GetPos().x, 100.0f * (1.0f + c.delta.x), 0.01f);
    // A delta of zero with the same start values undoes the resize, even where clamping has lost
    // the factor.
    box->Scale(start, Point3(0, 0, 0), anchor, Point3(10, 10, 10), Point3());
    ExpectNear(box->GetSize(), Point3(10, 10, 10));
    EXPECT_NEAR(box->GetPos().x, 100.0f, kTolerance);
  }
}

TEST_F(BoxObjTest, TurningIsRigidAboutTheCentreAndRevertible) {
  auto box = MakeBox(Point3(10, 20, 40), Point3(50, 0, 0));
  auto reference = MakeBox(Point3(10, 20, 40), Point3(50, 0, 0));
  const Matrix4 start = box->GetMatrix();
  Point3 anchor;
  box->GetAnchor(anchor);
  const float startAngle = box->GetAngle();
  // The pivot is the origin and the box stands at x = 50, so the turn moves it as well as turning
  // it. The angle is in radians, a quarter turn.
  box->Rotate(start, Point3(0, 0, 0), anchor, startAngle, 1.5707964f);
  // Every placed corner is the reference corner turned about the centre.
  const Matrix4 turn = Matrix4::RotationY(1.5707964f);
  std::vector<Point3> expected;
  for (const Point3& p : Corners(*reference)) expected.push_back(TransformCoord(p, turn));
  std::vector<Point3> actual = Corners(*box);
  ASSERT_EQ(actual.size(), expected.size());
  for (const Point3& p : expected) {
    // Turning changes the order in which the corners sort, so each expected corner is searched for
    // instead of compared by index.
    EXPECT_TRUE(std::any_of(actual.begin(), actual.end(),
                            [&](const Point3& q) { return p.IsNear(q, 0.01f); }))
        << p.x << "," << p.y << "," << p.z;
  }
  // The stored angles are in degrees and run against the sign of the angle passed to Rotate: a
  // turn by +1.5707964 reads as -90.
  EXPECT_NEAR(box->GetAngles().y, -90.0f, kTolerance);
  box->Rotate(start, Point3(0, 0, 0), anchor, startAngle, 0.0f);
  ExpectSameCorners(*box, *reference);
}

TEST_F(BoxObjTest, MovesChangeThePlanPositionOrTheElevationWithGroundSnap) {
  auto box = MakeBox(Point3(10, 10, 10), Point3(5, 0, 5));
  const Matrix4 start = box->GetMatrix();
  Point3 anchor;
  box->GetAnchor(anchor);
  // A plan move, chosen by the first flag. It ignores the 99 in y and gives x = 5 + 10 = 15 and z
  // = 5 - 20 = -15.
  box->Move(start, anchor, Point3(10, 99, -20), false, true);
  EXPECT_NEAR(box->GetPos().x, 15.0f, kTolerance);
  EXPECT_NEAR(box->GetPos().z, -15.0f, kTolerance);
  EXPECT_EQ(box->GetElevation(), 0.0f);
  // A delta of zero from the same start puts the box back, which is how a drag is cancelled.
  box->Move(start, anchor, Point3(), false, false);
  ExpectNear(box->GetPos(), Point3(5, 0, 5));

  // Largest side 10: snap tolerance 2.
  struct Case {
    float rise;
    float elevation;
  };
  // Here the first flag selects the elevation. Rises of 1.5 and -1.9 lie within 2 of the ground
  // and snap to 0, while 2.5 and 30 lie beyond it and are kept.
  for (const Case& c : {Case{30, 30}, Case{1.5f, 0}, Case{-1.9f, 0}, Case{2.5f, 2.5f}}) {
    box->Move(start, anchor, Point3(0, c.rise, 0), true, true);
    EXPECT_NEAR(box->GetElevation(), c.elevation, kTolerance) << c.rise;
    EXPECT_NEAR(box->GetBounds().min.y, c.elevation, kTolerance);
    box->Move(start, anchor, Point3(), true, false);
    EXPECT_EQ(box->GetElevation(), 0.0f);
  }
}

// The matrix follows from the position, angles and elevation, so setting it directly has no
// effect. The placement is changed through Move, Rotate, Scale, BakeTransform or the properties.
TEST_F(BoxObjTest, SetMatrixChangesNothing) {
  auto box = MakeBox(Point3(10, 10, 10), Point3(5, 0, 5));
  const Matrix4 before = box->GetMatrix();
  box->SetMatrix(Matrix4::Translation(100, 100, 100));
  EXPECT_EQ(box->GetMatrix(), before);
}

TEST_F(BoxObjTest, BakingFoldsTheMatrixIntoThePlacement) {
  auto box = MakeBox(Point3(10, 20, 40), Point3(30, 0, 10));
  // Turned about all three axes, so that a baked matrix has to be split back into the right angles
  // and not just into a heading.
  box->SetProp(GeomObj::kPropAngleY, QStringLiteral("30"));
  box->SetProp(GeomObj::kPropAngleX, QStringLiteral("10"));
  box->SetProp(GeomObj::kPropAngleZ, QStringLiteral("-20"));
  auto reference = MakeBox(Point3(10, 20, 40), Point3(30, 0, 10));
  reference->SetProp(GeomObj::kPropAngleY, QStringLiteral("30"));
  reference->SetProp(GeomObj::kPropAngleX, QStringLiteral("10"));
  reference->SetProp(GeomObj::kPropAngleZ, QStringLiteral("-20"));

  // The identity keeps the placement.
  box->BakeTransform(kIdentityMatrix);
  ExpectNear(box->GetAngles(), Point3(10, 30, -20));
  ExpectSameCorners(*box, *reference);

  // A plan move moves every corner.
  box->BakeTransform(Matrix4::Translation(-30, 0, 5));
  // The baked move adds to the position: (30, 10) moved by (-30, 5) gives (0, 15) in plan.
  ExpectNear(box->GetPos(), Point3(0, 0, 15));
  box->BakeTransform(Matrix4::Translation(30, 0, -5));
  ExpectSameCorners(*box, *reference);

  // Mirrored across x = 0 the corners are mirrored; twice gives them back.
  box->BakeTransform(Matrix4::Scaling(-1, 1, 1));
  // No set of angles can express a reflection, so it is kept in a flag of its own. A second
  // mirroring clears the flag.
  EXPECT_TRUE(box->IsMirrored());
  std::vector<Point3> mirrored = Corners(*box);
  // Mirroring reverses the order along x, so the mirrored corners are searched for instead of
  // compared by index.
  for (const Point3& p : Corners(*reference)) {
    const Point3 image(-p.x, p.y, p.z);
    EXPECT_TRUE(std::any_of(mirrored.begin(), mirrored.end(),
                            [&](const Point3& q) { return image.IsNear(q, 0.01f); }));
  }
  box->BakeTransform(Matrix4::Scaling(-1, 1, 1));
  EXPECT_FALSE(box->IsMirrored());
  ExpectSameCorners(*box, *reference);
}

TEST_F(BoxObjTest, PicksHitTheNearestFaceOnly) {
  auto box = MakeBox(Point3(20, 10, 20), Point3(100, 0, 0));
  box->SetProp(GeomObj::kPropElevation, QStringLiteral("5"));
  struct Case {
    Point3 origin;
    Point3 end;
    bool hit;
    Point3 point;
    Point3 normal;
  };
  // Raised by 5, the box fills x from 90 to 110, y from 5 to 15 and z from -10 to 10. The first
  // ray therefore meets y = 15, the second x = 90, the third passes at z = 50, and the last ends
  // at y = 50, above the top.
  const Case cases[] = {
      {{100, 100, 0}, {100, -100, 0}, true, {100, 15, 0}, {0, 1, 0}},    // from above: the top
      {{0, 10, 0}, {200, 10, 0}, true, {90, 10, 0}, {-1, 0, 0}},         // from the side
      {{0, 10, 50}, {200, 10, 50}, false, {}, {}},                       // beside it
      {{100, 100, 0}, {100, 50, 0}, false, {}, {}},                      // too short
  };
  for (const Case& c : cases) {
    PickContext context;
    context.Init(c.origin, c.end, PickContext::kFiltered, nullptr, nullptr, nullptr, 1);
    box->HitTest(context);
    EXPECT_EQ(context.hasHit, c.hit);
    if (!c.hit) continue;
    EXPECT_EQ(context.hitObject, box.get());
    ExpectNear(context.hitPoint, c.point);
    ExpectNear(context.hitNormal, c.normal);
  }
  // An excluded object is not picked.
  PickContext context;
  // The same ray as the first case, which hit the top, so the miss can only come from the box
  // being the excluded object.
  context.Init(Point3(100, 100, 0), Point3(100, -100, 0), PickContext::kFiltered, nullptr, nullptr,
               box.get(), 1);
  box->HitTest(context);
  EXPECT_FALSE(context.hasHit);
}

// The pick as the placed triangles give it, every one tested: the nearest
// hit (the first of equals) with the triangle's normal.
PickContext PickEveryTriangle(const BoxObj& box, const Point3& origin, const Point3& end) {
  PickContext context;
  context.Init(origin, end, PickContext::kFiltered, nullptr, nullptr, nullptr, 1);
  const GeomMesh& mesh = box.GetMesh();
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    Point3 corners[3];
    for (int k = 0; k < 3; ++k) {
      const Vertex& v = mesh.vertices[mesh.indices[i + static_cast<size_t>(k)]];
      // The mesh is in the box's own space while the ray is in the scene's, so the corners are
      // placed before they are tested.
      corners[k] = TransformCoord(Point3(v.x, v.y, v.z), box.GetMatrix());
    }
    Point3 hit;
    if (!IntersectRayTriangle(context.origin, context.direction, context.range, corners[0],
                              corners[1], corners[2], &hit)) {
      continue;
    }
    Point3 normal;
    // Taken from the placed corners, so the normal is already turned with the box and can be
    // compared with the picked one exactly.
    TriangleNormal(normal, corners[0], corners[1], corners[2]);
    // The report takes a changeable object, though nothing here changes the box, hence the cast.
    // The context itself keeps the nearest of the hits reported to it.
    context.ReportHit(const_cast<BoxObj*>(&box), hit, normal, Point3::Distance(context.origin, hit),
                      -1, 0);
  }
  return context;
}

TEST_F(BoxObjTest, PicksTestTheBoundsFirstAndFindWhatEveryTriangleGives) {
  // Turned and tilted boxes near and far from the origin; rays at their
  // corners, along their edges and faces, grazing them and passing by.
  struct Placement {
    Point3 size, at;
    float turn, tilt;
  };
  // The far placements matter because floats are coarser there: a bounds test without enough
  // margin would drop rays that still touch a triangle at a corner or edge.
  const Placement placements[] = {{{20, 10, 30}, {100, 0, 50}, 0, 0},
                                  {{48, 12, 6}, {-3000, 0, 2500}, 33, 0},
                                  {{5, 80, 5}, {40000, 0, -25000}, 71, 20}};
  // A fixed start makes the same numbers come on each run, so a failing ray can be found again by
  // the number in the trace.
  uint32_t seed = 5;
  auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2 to the power of 24 give a fraction from 0 up to but not
    // including 1, and a float holds 24 bits without loss.
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
  };
  int hits = 0;
  for (const Placement& p : placements) {
    auto box = MakeBox(p.size, p.at);
    box->SetProp(GeomObj::kPropAngleY, QString::number(p.turn));
    box->SetProp(GeomObj::kPropAngleX, QString::number(p.tilt));
    const std::vector<Point3> corners = Corners(*box);
    for (int i = 0; i < 2000; ++i) {
      // A corner, a point on an edge or inside a face (corners mixed), or
      // a point near the box.
      const Point3& a = corners[static_cast<size_t>(next(0, 7.99f))];
      // The limit 7.99 keeps the index within 0 to 7. The three corners are drawn independently
      // and can coincide, in which case the target falls on a corner or an edge.
      const Point3& b = corners[static_cast<size_t>(next(0, 7.99f))];
      const Point3& c = corners[static_cast<size_t>(next(0, 7.99f))];
      Point3 target;
      // Corners and edges get half of the rays, as rounding decides there between hit and miss. In
      // the third case the two weights can add up to more than 1, so the target may also lie
      // beyond the triangle.
      switch (i % 4) {
        case 0: target = a; break;
        case 1: target = a + (b - a) * next(0, 1); break;
        case 2: target = a + (b - a) * next(0, 1) + (c - a) * next(0, 1); break;
        default: target = a + Point3(next(-20, 20), next(-20, 20), next(-20, 20)); break;
      }
      Point3 away(next(-1, 1), next(-1, 1), next(-1, 1));
      away.Normalize();
      const Point3 origin = target + away * next(1, 300);
      // A factor below 1 ends the ray short of the target and one above 1 carries it past, so the
      // limit on the range is tested too.
      const Point3 end = origin + (target - origin) * next(0.5f, 3);
      SCOPED_TRACE(testing::Message() << "ray " << i << " at " << p.at.x << ", " << p.at.z);
      const PickContext expected = PickEveryTriangle(*box, origin, end);
      PickContext context;
      context.Init(origin, end, PickContext::kFiltered, nullptr, nullptr, nullptr, 1);
      box->HitTest(context);
      ASSERT_EQ(context.hasHit, expected.hasHit);
      if (!expected.hasHit) continue;
      ++hits;
      // Exact comparison is meant: testing the bounds first may skip work but must not change a
      // single bit of the result.
      EXPECT_EQ(context.hitPoint, expected.hitPoint);
      EXPECT_EQ(context.bestDistance, expected.bestDistance);
      EXPECT_EQ(context.hitNormal, expected.hitNormal);
    }
  }
  // Of the 6000 rays more than 1000 have to hit. Without this the test would also pass if both
  // ways of picking found nothing.
  EXPECT_GT(hits, 1000);
}

TEST_F(BoxObjTest, KeysAreWrittenInOrderAndReadBack) {
  auto box = MakeBox(Point3(12, 24, 36), Point3(50, 0, -70));
  box->SetProp(GeomObj::kPropElevation, QStringLiteral("6"));
  box->SetProp(GeomObj::kPropAngleY, QStringLiteral("45"));
  // The id of a material record is the base id of the material plus the offset of the value within
  // it.
  box->SetProp(GeomObj::kPropMaterial + ObjectMaterial::kSize, QStringLiteral("48"));
  // Mirroring across x = 0 sets the flag, so the Mirror key is written, and also moves the box
  // from x = 50 to -50.
  box->BakeTransform(Matrix4::Scaling(-1, 1, 1));
  const QStringList lines = Save(*box);
  // The size comes before the keys of the base classes and the placement after the material; the
  // order is part of the format and is checked as a whole.
  EXPECT_EQ(KeysOf(lines), QStringList({"Size", "Index", "Magic", "Layer", "AdvFlags", "Version",
                                        "Material", "MatSize", "MatAngle", "MatOffset",
                                        "Shininess", "EnableBump", "Elevation", "Pos", "Angles",
                                        "Mirror"}));
  EXPECT_EQ(lines[0], QStringLiteral("Size=12.000000,24.000000,36.000000"));
  EXPECT_TRUE(lines.contains(QStringLiteral("Version=201")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Material=data\\region\\Patio96.jpg")));
  EXPECT_TRUE(lines.contains(QStringLiteral("MatSize=48.000000")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Mirror=1")));

  BoxObj copy(9, 1);
  Load(copy, lines);
  ExpectNear(copy.GetSize(), box->GetSize());
  ExpectNear(copy.GetPos(), box->GetPos());
  ExpectNear(copy.GetAngles(), box->GetAngles());
  EXPECT_EQ(copy.GetElevation(), 6.0f);
  EXPECT_TRUE(copy.IsMirrored());
  EXPECT_EQ(copy.GetMaterial().GetSize(), 48.0f);
  ExpectSameCorners(copy, *box);
  // Saving the copy must give the same text, so nothing drifts when a design is opened and saved
  // again. The copy has a different id, which shows that the id is not among the keys.
  EXPECT_EQ(Save(copy), lines);
}

TEST_F(BoxObjTest, MissingAndDamagedValuesFallBackToDefaults) {
  struct Case {
    QStringList lines;
    Point3 size;
    Point3 pos;
    float elevation;
  };
  // A missing Size reads as 0 and not as the 1 that a new box has. Damaged vectors are repaired by
  // component: "inf,nan,4" becomes 0, 0, 4 and "nan,0,5" becomes 0, 0, 5, so the readable numbers
  // survive.
  const Case cases[] = {
      // No "Size": a flat box of size 0, no angles, no mirror.
      {{"Index=-1", "Magic=0", "Layer=0", "AdvFlags=4294967231", "Version=201",
        "Material=data\\region\\Patio96.jpg", "MatSize=36.000000", "Elevation=3.000000",
        "Pos=1.000000,0.000000,2.000000"},
       Point3(0, 0, 0), Point3(1, 0, 2), 3},
      // Values that are not finite numbers.
      {{"Size=inf,nan,4", "Index=-1", "Magic=0", "Layer=0", "AdvFlags=0", "Version=201",
        "Material=", "MatSize=nan", "Elevation=-inf", "Pos=nan,0,5", "Angles=inf,0,0"},
       Point3(0, 0, 4), Point3(0, 0, 5), 0},
  };
  for (const Case& c : cases) {
    BoxObj box(1, 1);
    Load(box, c.lines);
    ExpectNear(box.GetSize(), c.size);
    ExpectNear(box.GetPos(), c.pos);
    EXPECT_EQ(box.GetElevation(), c.elevation);
    ExpectNear(box.GetAngles(), Point3());
    EXPECT_FALSE(box.IsMirrored());
    const BoundingBox bounds = box.GetBounds();
    // A box of size 0 still has to give usable bounds, since infinities or NaN would spread into
    // whatever is computed from them.
    EXPECT_TRUE(std::isfinite(bounds.min.x) && std::isfinite(bounds.max.y));
  }
}

TEST_F(BoxObjTest, OldMaterialKeysAreRead) {
  BoxObj box(1, 1);
  // Texture and MaterialSize are the earlier names of Material and MatSize, and are taken when the
  // newer keys are absent. There is no EnableBump key either, and the bump then counts as on.
  Load(box, {"Size=1,1,1", "Index=-1", "Magic=0", "Layer=0", "AdvFlags=0", "Version=0",
             "Texture=data\\region\\old.jpg", "MaterialSize=24", "MatAngle=15",
             "Elevation=0"});
  EXPECT_EQ(box.GetMaterial().GetTextureName(), QStringLiteral("data\\region\\old.jpg"));
  EXPECT_EQ(box.GetMaterial().GetSize(), 24.0f);
  EXPECT_EQ(box.GetMaterial().GetAngle(), 15.0f);
  EXPECT_TRUE(box.GetMaterial().IsBumpEnabled());
}

TEST_F(BoxObjTest, ABoxFromAnEarlierDesignReadsAndWritesBackUnchanged) {
  // A box as designs hold it, with every material key away from its default.
  const QStringList lines = {"Size=12.000000,24.000000,36.000000",
                             "Index=-1",
                             "Magic=0",
                             "Layer=0",
                             "AdvFlags=4294967231",
                             "Version=201",
                             "Material=data\\region\\Slate.jpg",
                             "MatSize=48.000000",
                             "MatAngle=30.000000",
                             "MatOffset=10.000000,20.500000",
                             "Shininess=3",
                             "EnableBump=0",
                             "Elevation=6.000000",
                             "Pos=50.000000,0.000000,-70.000000",
                             "Angles=0.000000,45.000000,0.000000",
                             "Mirror=1"};
  BoxObj box(1, 1);
  Load(box, lines);
  const ObjectMaterial& material = box.GetMaterial();
  EXPECT_EQ(material.GetTextureName(), QStringLiteral("data\\region\\Slate.jpg"));
  EXPECT_EQ(material.GetSize(), 48.0f);
  EXPECT_EQ(material.GetAngle(), 30.0f);
  EXPECT_EQ(material.GetOffset(), Point2(10.0f, 20.5f));
  EXPECT_EQ(material.GetShininessMode(), 3);
  EXPECT_FALSE(material.IsBumpEnabled());
  // Whole lines are compared, so the number of decimals and the order of the keys must match as
  // well as the values.
  EXPECT_EQ(Save(box), lines);

  // The panel shows the same values under the same ids.
  PropRecordList list;
  box.GetProps(list);
  struct Case {
    int offset;
    const char* value;
  };
  const Case cases[] = {
      {ObjectMaterial::kTexture, "data\\region\\Slate.jpg"}, {ObjectMaterial::kShininess, "3"},
      {ObjectMaterial::kBump, "0"},
  };
  // Text values are compared as the records hold them; the numbers below go through GetFloat, so
  // their format does not matter.
  for (const Case& c : cases) {
    EXPECT_EQ(list.GetString(GeomObj::kPropMaterial + c.offset, QString()),
              QString::fromLatin1(c.value))
        << c.offset;
  }
  EXPECT_EQ(list.GetFloat(GeomObj::kPropMaterial + ObjectMaterial::kSize, 0), 48.0f);
  EXPECT_EQ(list.GetFloat(GeomObj::kPropMaterial + ObjectMaterial::kAngle, 0), 30.0f);
  EXPECT_EQ(list.GetFloat(GeomObj::kPropMaterial + ObjectMaterial::kOffsetY, 0), 20.5f);
}

TEST_F(BoxObjTest, TheBoxStandsOnWhatIsUnderItAndKeepsItsHeightWhileDragged) {
  CreatorRegistry registry;
  registry.Register(GetCreatorScene());
  registry.Register(GetCreatorBoxObj());
  ControlTable table(registry);
  // The table that was current is kept and put back at the end, as the fixture does not do it for
  // tests with a scene.
  ControlTable* previous = ControlTable::SetCurrent(&table);
  auto* scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  // A slab 10 high from x = 100 to 300.
  auto* slab = static_cast<BoxObj*>(table.CreateControl(kClassBoxObj));
  slab->SetProp(BoxObj::kPropWidth, QStringLiteral("200"));
  slab->SetProp(BoxObj::kPropHeight, QStringLiteral("10"));
  slab->SetProp(BoxObj::kPropLength, QStringLiteral("200"));
  // The slab is 200 wide and centred on x = 200, hence its span from 100 to 300.
  slab->Move(slab->GetMatrix(), Point3(0, 0, 0), Point3(200, 0, 0), false, false);
  scene->AddObject(*slab, true);
  auto* box = static_cast<BoxObj*>(table.CreateControl(kClassBoxObj));
  box->SetProp(BoxObj::kPropWidth, QStringLiteral("10"));
  box->SetProp(BoxObj::kPropHeight, QStringLiteral("10"));
  box->SetProp(BoxObj::kPropLength, QStringLiteral("10"));
  box->Move(box->GetMatrix(), Point3(0, 0, 0), Point3(50, 0, 0), false, false);
  scene->AddObject(*box, true);
  EXPECT_EQ(slab->GetPos().y, 0.0f) << "a primitive does not stand on itself";
  EXPECT_EQ(box->GetPos().y, 0.0f);
  // No slab is under x = 50, so the box stands on the ground at y = 0.
  EXPECT_NEAR(box->GetBounds().min.y, 0.0f, kTolerance);

  // During a drag the geometry follows what is under it, the stored height
  // not.
  box->BeginUpdate(0);
  // The new place is the second argument plus the third: 50 + 100 = 150, which is over the slab.
  box->Move(box->GetMatrix(), Point3(50, 0, 0), Point3(150, 0, 0), false, false);
  EXPECT_EQ(box->GetPos().y, 0.0f);
  // Within the update the box is drawn on the slab while GetPos still gives 0. EndUpdate then
  // stores the 10.
  EXPECT_NEAR(box->GetBounds().min.y, 10.0f, kTolerance);
  box->EndUpdate();
  EXPECT_EQ(box->GetPos().y, 10.0f);

  // Back off the slab.
  box->Move(box->GetMatrix(), Point3(200, 0, 0), Point3(-150, 0, 0), false, false);
  EXPECT_EQ(box->GetPos().y, 0.0f);
  EXPECT_NEAR(box->GetBounds().min.y, 0.0f, kTolerance);

  // Moved away, the slab slid under its old place, the move undone: it
  // comes back on the ground it stood on, not on top of the slab.
  TranslateObj away(*box);
  // The command moves the box from 50 to 450 and remembers where it stood, height included.
  away.SetOffset(Point3(400, 0, 0));
  away.Apply();
  EXPECT_EQ(box->GetPos().x, 450.0f);
  // The slab goes to 200 - 150 = 50 and now spans -50 to 150, right under the place that the box
  // left.
  slab->Move(slab->GetMatrix(), Point3(200, 0, 0), Point3(-150, 0, 0), false, false);
  // Pending changes are worked through before the revert, so that the slab is already known at its
  // new place and could wrongly lift the box.
  scene->FlushPendingObjects();
  away.Revert();
  EXPECT_EQ(box->GetPos().x, 50.0f);
  // A revert restores the stored height and does not look again for what is underneath, which
  // would have given 10.
  EXPECT_EQ(box->GetPos().y, 0.0f);
  EXPECT_NEAR(box->GetBounds().min.y, 0.0f, kTolerance);
  // Placed there anew, it stands on the slab.
  box->Move(box->GetMatrix(), Point3(50, 0, 0), Point3(0, 0, 0), false, false);
  EXPECT_EQ(box->GetPos().y, 10.0f);

  // The objects go while their table is still current and before the local table and registry
  // leave scope.
  table.DestroyAll();
  ControlTable::SetCurrent(previous);
}

TEST_F(BoxObjTest, AnOpenedBoxStandsOnTheStoredGroundHeight) {
  // Nothing is under it while it is read: the height it was saved on holds.
  BoxObj box(1, 1);
  Load(box, {"Size=10,10,10", "Index=-1", "Magic=0", "Layer=0", "AdvFlags=0", "Version=201",
             "Elevation=2", "Pos=40,10,40"});
  EXPECT_EQ(box.GetPos().y, 10.0f);
  // The stored y = 10 is the ground it stood on and the elevation comes on top: 10 + 2 = 12.
  EXPECT_NEAR(box.GetBounds().min.y, 12.0f, kTolerance);
}

TEST_F(BoxObjTest, AnOpenedBoxIsSeatedOnTheSlabUnderItThatTheFileHoldsAfterIt) {
  // The box is read before the slab it stands on: it keeps its stored
  // height while it is read, and is seated on what the whole design puts
  // under it once everything is in.
  CreatorRegistry registry;
  registry.Register(GetCreatorScene());
  registry.Register(GetCreatorBoxObj());
  ControlTable table(registry);
  ControlTable* previous = ControlTable::SetCurrent(&table);
  auto* scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  scene->Document().NewDocument();
  // Makes a box with a square plan, using one width for both sides, and adds it to the scene. A
  // box is seated on what the scene holds at that moment.
  auto make = [&](const QString& width, const QString& height, float x) {
    auto* box = static_cast<BoxObj*>(table.CreateControl(kClassBoxObj));
    box->SetProp(BoxObj::kPropWidth, width);
    box->SetProp(BoxObj::kPropHeight, height);
    box->SetProp(BoxObj::kPropLength, width);
    box->Move(box->GetMatrix(), Point3(0, 0, 0), Point3(x, 0, 0), false, false);
    scene->AddObject(*box, true);
    return box;
  };
  make(QStringLiteral("200"), QStringLiteral("10"), 200);  // from x = 100 to 300
  // The slab has to be made first, since the small box is seated on its top at 10 when it is
  // placed.
  ASSERT_EQ(make(QStringLiteral("10"), QStringLiteral("10"), 150)->GetPos().y, 10.0f);
  const QString path = app_.DocumentsFolder() + QStringLiteral("stacked.hzp");
  ASSERT_TRUE(scene->Document().Save(path, false, false, false, false, false));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  file.close();
  // The file starts with a two-byte byte order mark, which is skipped; the rest is UTF-16, two
  // bytes to a character.
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                          (bytes.size() - 2) / 2);
  // The class after the number ends it at a decimal point or a comma, so 10 does not also match
  // 100.
  const qsizetype boxAt = text.indexOf(QRegularExpression(QStringLiteral("Size=10[.,]")));
  const qsizetype slabAt = text.indexOf(QRegularExpression(QStringLiteral("Size=200[.,]")));
  ASSERT_GE(boxAt, 0);
  // The test means something only if the box is read before the slab, so that order in the saved
  // file is asserted and not assumed.
  ASSERT_GT(slabAt, boxAt) << "the box comes first in the file";

  struct Case {
    const char* name;
    const char* slabPos;  // the slab's stored position, or null: as saved
    float height;         // the box's height once opened
  };
  // At (2000, 2000) the slab is far from the box at x = 150. The file still gives the box a stored
  // height of 10, but with nothing under it, it must come down to 0.
  const Case cases[] = {
      {"the slab under the box", nullptr, 10.0f},
      {"the slab moved away in the file", "Pos=2000,0,2000", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString edited = text;
    if (c.slabPos) {
      // The search starts at the slab's Size key, so the first position found after it is the
      // slab's and not that of the box before it.
      const qsizetype posAt = edited.indexOf(QStringLiteral("Pos="), slabAt);
      ASSERT_GT(posAt, slabAt);
      const qsizetype end = edited.indexOf(QStringLiteral("\r\n"), posAt);
      // Replaces up to the line break but not the break itself, so the following key stays on its
      // own line.
      edited.replace(posAt, end - posAt, QString::fromLatin1(c.slabPos));
    }
    const QString copy = app_.DocumentsFolder() + QStringLiteral("opened.hzp");
    QFile out(copy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The byte order mark is copied from the saved file, as it was cut off before the text was
    // edited.
    out.write(bytes.left(2));
    out.write(reinterpret_cast<const char*>(edited.utf16()), edited.size() * 2);
    out.close();
    ASSERT_TRUE(scene->Document().Open(copy));
    BoxObj* box = nullptr;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      // Both objects are boxes, so the small one is told by its extent in x: 10 against the 200 of
      // the slab.
      if (object->IsKindOf(kClassBoxObj) && object->GetBounds().max.x - object->GetBounds().min.x < 20)
        box = static_cast<BoxObj*>(object);
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetPos().y, c.height);
    EXPECT_NEAR(box->GetBounds().min.y, c.height, kTolerance);
    // Deletions that are still waiting are carried out before the next case opens its design.
    table.ProcessControlDeletions();
  }
  table.DestroyAll();
  ControlTable::SetCurrent(previous);
}

TEST_F(BoxObjTest, TheSceneFindsABoxWhereverItWasPlaced) {
  CreatorRegistry registry;
  registry.Register(GetCreatorScene());
  registry.Register(GetCreatorBoxObj());
  ControlTable table(registry);
  ControlTable* previous = ControlTable::SetCurrent(&table);
  auto* scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  auto* box = static_cast<BoxObj*>(table.CreateControl(kClassBoxObj));
  box->InitAt(Point3(500, 0, 500), 24, 24);
  scene->AddObject(*box, true);

  // Sends a ray straight down from 1000 to -1000 at a plan point and returns the object hit, or
  // null when there is none.
  auto pickAt = [&](float x, float z) {
    PickContext context;
    context.Init(Point3(x, 1000, z), Point3(x, -1000, z), PickContext::kEverything, nullptr,
                 nullptr, nullptr, 1);
    scene->Picking().PickObjects(context);
    return context.hitObject;
  };
  EXPECT_EQ(pickAt(500, 500), box);
  // Moved far away (into other grid cells): found there, not here.
  box->Move(box->GetMatrix(), Point3(500, 0, 500), Point3(3000, 0, 0), false, false);
  // A null here shows that the move also took the box out of the place where the scene looked for
  // it before.
  EXPECT_EQ(pickAt(500, 500), nullptr);
  EXPECT_EQ(pickAt(3500, 500), box);
  // Grown by the size records: found at its new edge.
  box->SetProp(BoxObj::kPropWidth, QStringLiteral("2000"));
  // With the width 2000 around x = 3500 the box reaches from 2500 to 4500, so 4400 is inside. At
  // its old width of 24 it ended at 3512.
  EXPECT_EQ(pickAt(4400, 500), box);

  table.DestroyAll();
  ControlTable::SetCurrent(previous);
}

}  // namespace

// ---- The drawable model.

namespace {

// A model maker that records what the primitives ask of it. Its models are
// stand-ins that the primitives only hand back.
class RecordingModelMaker : public GeomModelMaker {
 public:
  // Registers itself as the maker in use and keeps the one it replaces. A test must therefore
  // create it before its boxes, so that they are also gone before it is.
  RecordingModelMaker() : previous_(SetMaker<GeomModelMaker>(this)) {}
  ~RecordingModelMaker() override {
    // Puts the earlier maker back only while this one is still registered. A test that has already
    // taken it out would otherwise have its change overwritten.
    if (GetMaker<GeomModelMaker>() == this) SetMaker<GeomModelMaker>(previous_);
  }
  // The registration holds this object's address, and a copy would undo it a second time when
  // destroyed.
  RecordingModelMaker(const RecordingModelMaker&) = delete;
  RecordingModelMaker& operator=(const RecordingModelMaker&) = delete;

  Model* TakeModel(const QString& name) override {
    taken.push_back(name);
    return StandIn(static_cast<int>(taken.size()) - 1);
  }
  void ReleaseModel(Model* model) override { released.push_back(model); }
  void BuildModel(Model& model, const GeomMesh& mesh, Control& owner) override {
    ++builds;
    builtFor = &model;
    builtPart = mesh.partName;
    builtVertices = mesh.vertices.size();
    builtOwner = &owner;
    // Starts below any vertex of a box, whose base is at y = 0, so the highest y found is the
    // height of the mesh from this build alone.
    builtTop = -1.0f;
    for (const Vertex& v : mesh.vertices) builtTop = std::max(builtTop, v.y);
  }
  void PlaceModel(Model& model, const Matrix4& root) override {
    placedFor = &model;
    placed = root;
  }

  // The pointer is just the address of a byte, good for comparing and handing back. It must not be
  // dereferenced, as there is no Model behind it.
  Model* StandIn(int i) { return reinterpret_cast<Model*>(&standIns_[i]); }

  std::vector<QString> taken;
  std::vector<Model*> released;
  // The count runs over all builds, while the built and placed fields below hold just the latest
  // call.
  int builds = 0;
  Model* builtFor = nullptr;
  QString builtPart;
  size_t builtVertices = 0;
  Control* builtOwner = nullptr;
  float builtTop = 0.0f;
  Model* placedFor = nullptr;
  Matrix4 placed;

 private:
  GeomModelMaker* previous_;
  // One byte for each model, which limits a test to eight models from one maker.
  char standIns_[8] = {};
};

}  // namespace

TEST_F(BoxObjTest, WithoutAModelMakerABoxHasNoModelButStillMeasures) {
  // Asserts the starting point, and with it that no earlier test has left its maker registered.
  ASSERT_EQ(GetMaker<GeomModelMaker>(), nullptr);
  auto box = MakeBox(Point3(10, 20, 30));
  EXPECT_EQ(box->GetModel(), nullptr);
  ExpectNear(box->GetBounds().Size(), Point3(10, 20, 30));
}

TEST_F(BoxObjTest, TheModelIsTakenByNameRebuiltWithTheMeshAndPlacedWithTheBox) {
  RecordingModelMaker maker;
  auto box = MakeBox(Point3(10, 20, 30), Point3(100, 0, 50));
  // MakeBox sets three sizes and moves the box, each of which changes mesh or placement, yet the
  // model is asked for just once.
  ASSERT_EQ(maker.taken.size(), 1u) << "one model for the box's life";
  EXPECT_EQ(maker.taken[0], box->GetModelName());
  Model* model = box->GetModel();
  EXPECT_EQ(model, maker.StandIn(0));
  EXPECT_EQ(maker.builtFor, model);
  EXPECT_EQ(maker.builtPart, QStringLiteral("Box"));
  EXPECT_EQ(maker.builtVertices, 24u);
  EXPECT_EQ(maker.builtOwner, box.get()) << "the box binds the model's material";
  EXPECT_FLOAT_EQ(maker.builtTop, 20.0f);
  EXPECT_EQ(maker.placedFor, model);
  EXPECT_EQ(maker.placed, box->GetMatrix());

  // A move places the same mesh again; a new height remakes it.
  const int builds = maker.builds;
  box->Move(box->GetMatrix(), Point3(100, 0, 50), Point3(40, 0, 0), false, false);
  EXPECT_EQ(maker.builds, builds);
  EXPECT_EQ(maker.placed, box->GetMatrix());
  // The matrix keeps its translation in row 3, so element (3, 0) is the x position: 100 + 40 =
  // 140.
  EXPECT_NEAR(maker.placed(3, 0), 140.0f, kTolerance);
  box->SetProp(BoxObj::kPropHeight, QStringLiteral("72"));
  EXPECT_EQ(maker.builds, builds + 1);
  EXPECT_FLOAT_EQ(maker.builtTop, 72.0f);
  EXPECT_EQ(maker.placed, box->GetMatrix());
  // A box read from a design has its model too.
  const QStringList keys = Save(*box);
  // The second box takes the second model, even though its values come from the saved lines of the
  // first.
  BoxObj opened(++nextId_, 1);
  Load(opened, keys);
  EXPECT_EQ(opened.GetModel(), maker.StandIn(1));
  EXPECT_EQ(maker.builtOwner, &opened);
  EXPECT_FLOAT_EQ(maker.builtTop, 72.0f);
  EXPECT_TRUE(maker.released.empty());

  // The model goes back with the box.
  box.reset();
  ASSERT_EQ(maker.released.size(), 1u);
  EXPECT_EQ(maker.released[0], model);
}

TEST_F(BoxObjTest, AModelIsNotGivenBackToAMakerNoLongerRegistered) {
  RecordingModelMaker maker;
  auto box = MakeBox(Point3(10, 20, 30));
  ASSERT_NE(box->GetModel(), nullptr);
  // The rendering layer takes its maker back at shut-down, after the
  // models went with their manager.
  SetMaker<GeomModelMaker>(nullptr);
  // The box still holds a model pointer here, and destroying it must not call a maker that is no
  // longer registered.
  box.reset();
  EXPECT_TRUE(maker.released.empty());
}
