#include "objects/general/lathe.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/stubobjectscene.h"

namespace {

std::vector<int32_t> Lines(size_t count) { return std::vector<int32_t>(count, 0); }

// A straight profile 48 inches long along z at x = 100: turned about its
// axis it is a tube of radius 12 (the axis offset).
const std::vector<Point3> kLine = {{100, 0, 0}, {100, 0, 48}};
// A square 24 inches on a side, beside the axis.
const std::vector<Point3> kSquare = {{100, 0, 0}, {124, 0, 0}, {124, 0, 24}, {100, 0, 24}};

// Triangles whose normals lie along the axis (the end faces of a tube or
// of a partial turn) and the others.
struct Faces {
  int ends = 0;
  int round = 0;
};

Faces CountFaces(const GeomMesh& mesh, const Point3& axis) {
  Faces faces;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const Vertex& a = mesh.vertices[mesh.indices[i]];
    const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
    const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
    Point3 e1(b.x - a.x, b.y - a.y, b.z - a.z);
    Point3 e2(c.x - a.x, c.y - a.y, c.z - a.z);
    Point3 n = e1.Cross(e2);
    n.Normalize();
    if (std::fabs(n.Dot(axis)) > 0.99f)
      ++faces.ends;
    else
      ++faces.round;
  }
  return faces;
}

class LatheTest : public ::testing::Test {
 protected:
  std::unique_ptr<Lathe> Make(const std::vector<Point3>& points, bool closed, int sides,
                              float sweep, bool caps) {
    PropRecordList defaults = Lathe::ClassPropList();
    defaults.SetValue(Lathe::kPropSides, QString::number(sides));
    defaults.SetValue(Lathe::kPropSweep, QString::number(sweep));
    defaults.SetValue(Lathe::kPropAddCaps, caps ? QStringLiteral("1") : QStringLiteral("0"));
    auto lathe = std::make_unique<Lathe>(1, 1);
    lathe->InitFromPoints(points, Lines(points.size()), closed, &defaults);
    return lathe;
  }

  // The square with a smaller square inside it as a second curve.
  std::unique_ptr<Lathe> MakeWithInnerCurve(float sweep) {
    Shape outer;
    outer.SetFromPoints(Matrix4(), kSquare, Lines(4), true);
    Shape inner;
    inner.SetFromPoints(Matrix4(),
                        {{106, 0, 6}, {118, 0, 6}, {118, 0, 18}, {106, 0, 18}}, Lines(4), true);
    Shape shape;
    shape.SetMultiCurve(true);
    CurveList curves;
    curves.push_back(std::make_unique<Curve>(*outer.curves[0]));
    curves.push_back(std::make_unique<Curve>(*inner.curves[0]));
    shape.SetCurves(curves);
    auto lathe = std::make_unique<Lathe>(1, 1);
    lathe->SetProp(Lathe::kPropSweep, QString::number(sweep));
    lathe->InitFromShape(shape, kClassLathe, nullptr);
    return lathe;
  }

  FakeApp app_;
  StubObjectScene scene_;
};

TEST_F(LatheTest, FacesBySidesSweepAndCaps) {
  const Point3 alongZ(0, 0, 1);
  struct Case {
    const char* what;
    const std::vector<Point3>* points;
    bool closed;
    int sides;
    float sweep;
    bool caps;
    int round;     // triangles of the turned surface (back faces included)
    bool capped;   // end faces made
  } const cases[] = {
      // 24 steps of one quad; a full turn of an open profile is closed by
      // the circles at its two ends.
      {"open, full turn, caps", &kLine, false, 24, 360, true, 48, true},
      // Without caps the tube shows from inside too.
      {"open, full turn, no caps", &kLine, false, 24, 360, false, 96, false},
      // A partial turn of an open profile is never capped.
      {"open, half turn", &kLine, false, 24, 180, true, 96, false},
      // Two sides are not enough: three are built.
      {"open, two sides", &kLine, false, 2, 360, false, 12, false},
      {"open, 30 sides", &kLine, false, 30, 360, false, 120, false},
      // A closed profile turned all the way round needs no caps.
      {"closed, full turn", &kSquare, true, 24, 360, true, 192, false},
      // A partial turn of a closed profile shows its two end faces.
      {"closed, quarter turn, caps", &kSquare, true, 12, 90, true, 96, true},
      {"closed, quarter turn, no caps", &kSquare, true, 12, 90, false, 192, false},
  };
  for (const Case& c : cases) {
    auto lathe = Make(*c.points, c.closed, c.sides, c.sweep, c.caps);
    const GeomMesh& mesh = lathe->GetMesh();
    EXPECT_EQ(mesh.partName, QStringLiteral("Lathe")) << c.what;
    // For a full turn the end faces of an open profile face along the
    // axis; for a partial turn of a closed one they lie in the turned
    // planes: count them as what is left over.
    const int total = lathe->GetTriangleCount();
    if (c.capped) {
      EXPECT_GT(total, c.round) << c.what;
    } else {
      EXPECT_EQ(total, c.round) << c.what;
    }
    if (!c.closed && c.capped) {
      const Faces faces = CountFaces(mesh, alongZ);
      EXPECT_EQ(faces.round, c.round) << c.what;
      EXPECT_GT(faces.ends, 0) << c.what;
    }
  }
}

TEST_F(LatheTest, TheAxisLiesBesideTheProfileAndTheLatheStandsOnItsMiddle) {
  auto lathe = Make(kLine, false, 24, 360, true);
  const std::vector<Point3>& axis = lathe->GetAxisLine();
  ASSERT_EQ(axis.size(), 2u);
  // 12 inches beside the profile, 18 inches beyond each end.
  for (const Point3& p : axis) EXPECT_NEAR(p.x, 88.0f, 0.001f);
  EXPECT_NEAR(std::fabs(axis[1].z - axis[0].z), 48.0f + 36.0f, 0.001f);
  EXPECT_NEAR(lathe->GetPos().x, 88.0f, 0.001f);
  EXPECT_NEAR(lathe->GetPos().z, 24.0f, 0.001f);
  // A tube of radius 12 about that axis.
  const BoundingBox box = lathe->GetBounds();
  EXPECT_NEAR(box.min.x, 76.0f, 0.01f);
  EXPECT_NEAR(box.max.x, 100.0f, 0.01f);
  EXPECT_NEAR(box.max.y - box.min.y, 24.0f, 0.01f);
  EXPECT_NEAR(box.max.z - box.min.z, 48.0f, 0.01f);
}

TEST_F(LatheTest, AFullTurnUsesOnlyTheFirstCurve) {
  auto full = MakeWithInnerCurve(360);
  auto half = MakeWithInnerCurve(180);
  // A full turn of the outer square: 4 sides x 24 steps, no caps.
  EXPECT_EQ(full->GetTriangleCount(), 192);
  // Half a turn turns the inner square too.
  EXPECT_GT(half->GetTriangleCount(), 2 * 4 * 24 * 2);
}

TEST_F(LatheTest, TheMirroredLatheTurnsTheOtherWayAboutTheOtherSide) {
  auto lathe = Make(kLine, false, 24, 180, true);
  QStringList lines = SavedLines(*lathe);
  const int mirror = lines.indexOf(QStringLiteral("Mirror=0"));
  ASSERT_GE(mirror, 0);
  lines[mirror] = QStringLiteral("Mirror=1");
  Lathe mirrored(2, 2);
  LoadLines(mirrored, lines);
  EXPECT_TRUE(mirrored.IsLatheMirrored());
  // The axis beyond the largest x of the profile.
  ASSERT_EQ(mirrored.GetAxisLine().size(), 2u);
  EXPECT_NEAR(mirrored.GetAxisLine()[0].x, 112.0f, 0.001f);
  // Half a turn the other way: from the profile away from the axis side
  // it had before.
  EXPECT_NEAR(lathe->GetBounds().min.x, 76.0f, 0.01f);
  EXPECT_NEAR(lathe->GetBounds().max.x, 100.0f, 0.01f);
  EXPECT_NEAR(mirrored.GetBounds().min.x, 100.0f, 0.01f);
  EXPECT_NEAR(mirrored.GetBounds().max.x, 124.0f, 0.01f);
}

TEST_F(LatheTest, RotatingTurnsTheAxisWithTheProfile) {
  auto lathe = Make(kLine, false, 24, 360, true);
  const Point3 centre = lathe->GetPos();
  const float turn = 1.5707964f;
  lathe->Rotate(lathe->GetMatrix(), centre, centre, lathe->GetAngle(), turn);
  EXPECT_NEAR(lathe->GetAxisAngle(), turn, 0.0001f);
  EXPECT_EQ(lathe->GetAngles().y, 0.0f);
  // The tube now lies along x, as long as before and as round.
  const BoundingBox box = lathe->GetBounds();
  EXPECT_NEAR(box.max.x - box.min.x, 48.0f, 0.01f);
  EXPECT_NEAR(box.max.z - box.min.z, 24.0f, 0.01f);
  EXPECT_NEAR(box.max.y - box.min.y, 24.0f, 0.01f);
  const std::vector<Point3>& axis = lathe->GetAxisLine();
  ASSERT_EQ(axis.size(), 2u);
  EXPECT_NEAR(axis[0].z, axis[1].z, 0.001f);
}

TEST_F(LatheTest, MirroringTheDesignTwiceLeavesTheFlagAsItWas) {
  auto lathe = Make(kLine, false, 24, 180, true);
  const Matrix4 reflection = Matrix4::Scaling(-1.0f, 1.0f, 1.0f);
  lathe->BakeTransform(reflection);
  EXPECT_TRUE(lathe->IsLatheMirrored());
  // The mirrored profile and its axis sit at -x.
  EXPECT_LT(lathe->GetBounds().max.x, 0.0f);
  lathe->BakeTransform(reflection);
  EXPECT_FALSE(lathe->IsLatheMirrored());
  EXPECT_NEAR(lathe->GetBounds().max.x, 100.0f, 0.01f);
}

TEST_F(LatheTest, PanelRowsAndDefaults) {
  auto lathe = Make(kSquare, true, 24, 180, true);
  PropRecordList list;
  lathe->GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  EXPECT_EQ(ids, (std::vector<int>{16, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19, 22, 21, 20, 23,
                                   24, 25, 26, 27}));
  EXPECT_EQ(list.Get(Lathe::kPropTriangles)->value,
            QString::number(lathe->GetTriangleCount()));

  const PropRecordList& defaults = Lathe::ClassPropList();
  EXPECT_EQ(defaults.At(0).value, QStringLiteral("Add Lathe"));
  EXPECT_EQ(defaults.Find(GeomObj::kPropElevation), -1);
  EXPECT_EQ(defaults.GetInt(Lathe::kPropSides, 0), 24);
  EXPECT_FLOAT_EQ(defaults.GetFloat(Lathe::kPropSweep, 0), 360.0f);
  EXPECT_FLOAT_EQ(defaults.GetFloat(Lathe::kPropAxisOffset, 0), 12.0f);
  EXPECT_EQ(defaults.GetInt(Lathe::kPropCurveType, 0), 1);
}

TEST_F(LatheTest, KeysRoundTripInOrder) {
  auto lathe = Make(kSquare, true, 16, 270, false);
  lathe->SetProp(Lathe::kPropAxisOffset, QStringLiteral("30"));
  lathe->SetProp(Lathe::kPropSmooth, QStringLiteral("0"));
  const QStringList lines = SavedLines(*lathe);
  ASSERT_GE(lines.size(), 8);
  EXPECT_EQ(lines.mid(0, 7),
            (QStringList{"NumSides=16", "SweepAngle=270.000000", "AxisOffset=30.000000",
                         "AxisAngle=0.000000", "AddCaps=0", "Smooth=0", "Mirror=0"}));
  EXPECT_TRUE(lines[7].startsWith(QStringLiteral("Xform=")));

  Lathe copy(2, 2);
  LoadLines(copy, lines);
  EXPECT_EQ(SavedLines(copy), lines);
  EXPECT_EQ(copy.GetTriangleCount(), lathe->GetTriangleCount());
}

TEST_F(LatheTest, DamagedValuesFromAFileGiveASoundLathe) {
  auto lathe = Make(kLine, false, 24, 360, true);
  const QStringList lines = SavedLines(*lathe);
  struct Case {
    const char* key;
    const char* value;
    int triangles;  // -1: any
  } const cases[] = {
      // Fewer than three sides are built as three.
      {"NumSides", "-7", 6},
      // Far more sides than make a rounder solid: as many as the builder
      // turns.
      {"NumSides", "2000000000", 1024 * 2},
      {"SweepAngle", "nan", -1},
      {"AxisOffset", "inf", -1},
      {"AxisAngle", "nan", -1},
      {"NumCurves", "99999999", -1},
  };
  for (const Case& c : cases) {
    QStringList damaged = lines;
    const QString prefix = QString::fromLatin1(c.key) + QLatin1Char('=');
    for (QString& line : damaged)
      if (line.startsWith(prefix)) line = prefix + QString::fromLatin1(c.value);
    Lathe copy(2, 2);
    LoadLines(copy, damaged);
    EXPECT_TRUE(std::isfinite(copy.GetSweep()) && std::isfinite(copy.GetAxisOffset()) &&
                std::isfinite(copy.GetAxisAngle()))
        << c.key;
    const GeomMesh& mesh = copy.GetMesh();
    for (uint16_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size()) << c.key;
    for (const Vertex& v : mesh.vertices)
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << c.key;
    if (c.triangles >= 0) EXPECT_GE(copy.GetTriangleCount(), c.triangles) << c.key;
  }
}

TEST_F(LatheTest, ASolidTooBigForOneMeshIsNotMadeWrong) {
  // 200 profile points turned in 1024 steps: more corners than a mesh's
  // 16-bit indices can name.
  std::vector<Point3> zigzag;
  for (int i = 0; i < 200; ++i) zigzag.push_back(Point3(100.0f + (i % 2) * 6.0f, 0, i * 2.0f));
  auto lathe = Make(zigzag, false, 24, 360, false);
  ASSERT_GT(lathe->GetTriangleCount(), 0);
  lathe->SetProp(Lathe::kPropSides, QStringLiteral("1024"));
  EXPECT_EQ(lathe->GetTriangleCount(), 0);
  EXPECT_TRUE(lathe->GetMesh().vertices.empty());
  // Back within bounds, it is built again.
  lathe->SetProp(Lathe::kPropSides, QStringLiteral("30"));
  EXPECT_EQ(lathe->GetTriangleCount(), 30 * 199 * 2 * 2);
}

}  // namespace
