/*
 * Builds extrusions from corner points, or from a square with a hole, and checks the mesh, place,
 * properties and saved lines that result. The fixture's two makers hand each test a fresh object,
 * and a triangle counter boils its mesh down to top caps, bottom caps and walls. Several tests go
 * there and back: a value and its blocks are read and set again as an undo, a move is applied and
 * reverted, and saved lines are loaded into a second object. In these the state before must be
 * taken first, because the change overwrites it.
 */
#include "objects/general/extrusion.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "core/transformobj.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/stubobjectscene.h"

namespace {

// The triangles of the mesh sorted by the way their normals face.
struct Faces {
  int up = 0;        // top caps
  int down = 0;      // bottom caps
  int sideways = 0;  // walls (and their back faces)
};

// Walks the index list three at a time and sorts each triangle by the slope of its plane, so it
// counts drawn triangles rather than stored vertices.
Faces CountFaces(const GeomMesh& mesh) {
  Faces faces;
  // Adding 2 to i keeps an empty list out of the loop; subtracting 2 from the unsigned size would
  // wrap around.
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const Vertex& a = mesh.vertices[mesh.indices[i]];
    const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
    const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
    // Level triangles are caps, facing the way their normals say.
    Point3 n = Point3(b.x - a.x, b.y - a.y, b.z - a.z).Cross(Point3(c.x - a.x, c.y - a.y, c.z - a.z));
    n.Normalize();
    // The computed normal only tells level from not level, because its sign depends on the
    // winding; up or down is read from the stored vertex normal. Leaning walls stay below the
    // limit: at full taper a 48 square 12 high has walls running in 24 over a rise of 12, so y is
    // 24 / 26.83, about 0.89.
    if (std::fabs(n.y) < 0.99f)
      ++faces.sideways;
    else if (a.ny > 0.0f)
      ++faces.up;
    else
      ++faces.down;
  }
  return faces;
}

// Four corners at height 0, in order round the square and without repeating the first. Whether the
// last joins the first is left to the closed flag.
std::vector<Point3> Square(float x, float z, float side) {
  return {{x, 0, z}, {x + side, 0, z}, {x + side, 0, z + side}, {x, 0, z + side}};
}

// One kind for each corner, as the outline calls take a list as long as the points.
std::vector<int32_t> Lines(size_t count) { return std::vector<int32_t>(count, 0); }

class ExtrusionTest : public ::testing::Test {
 protected:
  // An extrusion over the points with the class defaults, then the values
  // given.
  std::unique_ptr<Extrusion> Make(std::vector<Point3> points, bool closed, float taper = 0.0f,
                                  bool caps = true) {
    // The outline and class defaults go in first and the two properties after them, so that the
    // caller's taper and caps win over the defaults.
    auto extrusion = std::make_unique<Extrusion>(1, 1);
    extrusion->InitFromPoints(points, Lines(points.size()), closed);
    extrusion->SetProp(Extrusion::kPropTaper, QString::number(taper));
    extrusion->SetProp(Extrusion::kPropAddCaps, caps ? QStringLiteral("1") : QStringLiteral("0"));
    return extrusion;
  }

  // A square outline with a square hole in it.
  std::unique_ptr<Extrusion> MakeWithHole() {
    // The outline runs from 0 to 96 and the hole from 24 to 72, which leaves a rim 24 wide on each
    // side.
    Shape shape;
    shape.SetMultiCurve(true);
    shape.SetFromPoints(Matrix4(), Square(0, 0, 96), Lines(4), true);
    Shape hole;
    hole.SetFromPoints(Matrix4(), Square(24, 24, 48), Lines(4), true);
    CurveList curves;
    // Both curves are copied into a list of their own, outline first, because the list then
    // replaces the curves of the very shape the first one comes from.
    curves.push_back(std::make_unique<Curve>(*shape.curves[0]));
    curves.push_back(std::make_unique<Curve>(*hole.curves[0]));
    shape.SetCurves(curves);
    auto extrusion = std::make_unique<Extrusion>(1, 1);
    extrusion->InitFromShape(shape, kClassExtrusion, &Extrusion::ClassPropList());
    return extrusion;
  }

  // The app and scene stand before an extrusion is made and, as fixture members, outlast those
  // made inside a test.
  FakeApp app_;
  StubObjectScene scene_;
};

TEST_F(ExtrusionTest, WallsAndCapsFollowTheOutline) {
  // The expected faces are listed as up, down, sideways. The open case asks for caps and must
  // still get none.
  struct Case {
    const char* what;
    bool closed;
    float taper;
    bool caps;
    Faces faces;
  } const cases[] = {
      // Four walls of two triangles, a cap of two at each end.
      {"closed and capped", true, 0.0f, true, {2, 2, 8}},
      // Without caps every wall shows from both sides.
      {"closed without caps", true, 0.0f, false, {0, 0, 16}},
      // An open outline: three walls, both sides, never a cap.
      {"open", false, 0.0f, true, {0, 0, 12}},
      // A top drawn in to a point has no cap; the bottom keeps its own.
      {"full taper", true, 100.0f, true, {0, 2, 8}},
      {"half taper", true, 50.0f, true, {2, 2, 8}},
  };
  for (const Case& c : cases) {
    auto extrusion = Make(Square(0, 0, 48), c.closed, c.taper, c.caps);
    const Faces faces = CountFaces(extrusion->GetMesh());
    EXPECT_EQ(faces.up, c.faces.up) << c.what;
    EXPECT_EQ(faces.down, c.faces.down) << c.what;
    EXPECT_EQ(faces.sideways, c.faces.sideways) << c.what;
    EXPECT_EQ(extrusion->GetMesh().partName, QStringLiteral("Extrusion"));
    // The object's own count must equal the sum, 2 + 2 + 8 = 12 for the first case, so it agrees
    // with the mesh that was really built.
    EXPECT_EQ(extrusion->GetTriangleCount(),
              c.faces.up + c.faces.down + c.faces.sideways) << c.what;
  }
}

TEST_F(ExtrusionTest, StandsAtTheOutlineCentreWithTheHeightOfTheOptions) {
  auto extrusion = Make(Square(100, 200, 48), true);
  // The square covers 100 to 148 in x and 200 to 248 in z, so its middle is at 124 and 224.
  EXPECT_FLOAT_EQ(extrusion->GetPos().x, 124.0f);
  EXPECT_FLOAT_EQ(extrusion->GetPos().z, 224.0f);
  const BoundingBox box = extrusion->GetBounds();
  EXPECT_NEAR(box.min.x, 100.0f, 0.001f);
  EXPECT_NEAR(box.max.z, 248.0f, 0.001f);
  EXPECT_NEAR(box.max.y - box.min.y, Extrusion::kDefaultHeight, 0.001f);
  // The outline lies at the height of the placed walls.
  extrusion->SetProp(GeomObj::kPropElevation, QStringLiteral("30"));
  for (const Point3& p : extrusion->GetShape()->outline.points) EXPECT_FLOAT_EQ(p.y, 30.0f);
}

TEST_F(ExtrusionTest, EitherWayRoundGivesTheSameMesh) {
  // A convex outline with five unequal sides, so a mirrored or shifted result cannot pass for the
  // right one through symmetry.
  std::vector<Point3> points = {{0, 0, 0}, {60, 0, 0}, {80, 0, 40}, {20, 0, 70}, {-10, 0, 30}};
  auto forward = Make(points, true);
  // Reversing changes the starting corner as well as the direction.
  std::reverse(points.begin(), points.end());
  auto backward = Make(points, true);
  const GeomMesh& a = forward->GetMesh();
  const GeomMesh& b = backward->GetMesh();
  ASSERT_EQ(a.indices.size(), b.indices.size());
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  // The same corners with the same normals, whatever the order.
  auto sorted = [](const GeomMesh& mesh) {
    std::vector<std::vector<float>> corners;
    // Going through the indices counts a vertex once for each triangle corner that uses it, so the
    // order in which vertices are stored does not matter.
    for (uint16_t i : mesh.indices) {
      const Vertex& v = mesh.vertices[i];
      // Rounding to hundredths hides the small float differences that another order of sums
      // leaves. A rounded -0 still compares equal to 0.
      corners.push_back({std::round(v.x * 100), std::round(v.y * 100), std::round(v.z * 100),
                         std::round(v.nx * 100), std::round(v.ny * 100), std::round(v.nz * 100)});
    }
    std::sort(corners.begin(), corners.end());
    return corners;
  };
  EXPECT_EQ(sorted(a), sorted(b));
  // Five corners make a cap of 5 - 2 = 3 triangles.
  EXPECT_EQ(CountFaces(a).up, 3);
}

TEST_F(ExtrusionTest, NoWallCrossesFromTheOutlineToItsHole) {
  auto extrusion = MakeWithHole();
  // Four outer and four inner walls; the caps are rings.
  const Faces faces = CountFaces(extrusion->GetMesh());
  // Eight walls of two triangles. With caps on, walls have no back faces, so a wall joining
  // outline and hole would raise the number.
  EXPECT_EQ(faces.sideways, 16);
  EXPECT_GT(faces.up, 0);
  // How the ring is cut into triangles is left open; only the two ends must match.
  EXPECT_EQ(faces.up, faces.down);
  // No wall stands inside the hole's middle.
  const GeomMesh& mesh = extrusion->GetMesh();
  for (const Vertex& v : mesh.vertices) {
    // Mesh vertices are relative to the extrusion's position, so it is added back to compare them
    // with the coordinates of the outline.
    const float x = v.x + extrusion->GetPos().x;
    const float z = v.z + extrusion->GetPos().z;
    // The hole's own walls stand at 24 and 72, and the margin of 1 lets them through.
    EXPECT_FALSE(x > 25 && x < 71 && z > 25 && z < 71) << x << "," << z;
  }
}

TEST_F(ExtrusionTest, OpeningAndUndoingGivesTheHoleBack) {
  auto extrusion = MakeWithHole();
  ASSERT_EQ(extrusion->GetShape()->curves.size(), 2u);
  // What an undoable change records before it: the value and the outline.
  QString before;
  BlobList blocks;
  // Besides the value, the call fills the blocks with the outline as it is now, so it has to come
  // before the change.
  extrusion->GetProp(Extrusion::kPropClosed, before, &blocks);
  EXPECT_EQ(before, QStringLiteral("1"));
  extrusion->SetProp(Extrusion::kPropClosed, QStringLiteral("0"));
  // Opening drops the hole and keeps one curve. Setting the value back to 1 alone could not
  // recover it, which is why the undo below passes the blocks too.
  EXPECT_EQ(extrusion->GetShape()->curves.size(), 1u);
  EXPECT_FALSE(extrusion->IsClosed());
  extrusion->SetProp(Extrusion::kPropClosed, before, &blocks);
  EXPECT_EQ(extrusion->GetShape()->curves.size(), 2u);
  EXPECT_TRUE(extrusion->IsClosed());
  // 16 rather than 8 wall triangles shows that the mesh was rebuilt with the hole, not just the
  // list of curves.
  EXPECT_EQ(CountFaces(extrusion->GetMesh()).sideways, 16);
}

TEST_F(ExtrusionTest, TurningKeepsTheAnglesAndTheElevation) {
  auto extrusion = Make(Square(0, 0, 48), true);
  extrusion->SetProp(GeomObj::kPropElevation, QStringLiteral("6"));
  const Point3 first = extrusion->GetShape()->outline.points.front();
  const Point3 centre(24, 0, 24);
  extrusion->Rotate(extrusion->GetMatrix(), centre, centre, 0.0f, 0.5f);
  // The turn goes into the outline points, so the angles are exactly zero and not merely close to
  // it.
  EXPECT_EQ(extrusion->GetAngles().x, 0.0f);
  EXPECT_EQ(extrusion->GetAngles().y, 0.0f);
  EXPECT_EQ(extrusion->GetAngles().z, 0.0f);
  EXPECT_FLOAT_EQ(extrusion->GetElevation(), 6.0f);
  // The outline turned about the centre.
  const Point3 corner = extrusion->GetShape()->outline.points.front();
  // Two checks belong together: the corner must have moved, and it must still be 33.94 from the
  // centre, the half diagonal of the square. The distance alone would also pass if nothing had
  // turned.
  EXPECT_GT(std::fabs(corner.x - first.x) + std::fabs(corner.z - first.z), 1.0f);
  EXPECT_NEAR(std::hypot(corner.x - 24.0f, corner.z - 24.0f),
              std::hypot(first.x - 24.0f, first.z - 24.0f), 0.01f);
  // The rotation rows are not offered, and a stray angle is not taken.
  PropRecordList list;
  extrusion->GetProps(list);
  for (int id : {GeomObj::kPropAngleX, GeomObj::kPropAngleY, GeomObj::kPropAngleZ}) {
    EXPECT_EQ(list.Find(id), -1) << id;
    // Setting the property directly bypasses the panel, so the object itself has to refuse the
    // angle.
    extrusion->SetProp(id, QStringLiteral("45"));
  }
  EXPECT_EQ(extrusion->GetAngles().y, 0.0f);
}

TEST_F(ExtrusionTest, AMoveAndItsUndoKeepTheElevation) {
  auto extrusion = Make(Square(0, 0, 48), true);
  extrusion->SetProp(GeomObj::kPropElevation, QStringLiteral("20"));
  const BoundingBox before = extrusion->GetBounds();
  // Both cases run on the same extrusion, so the second one starts right only if the first was
  // fully undone.
  struct Case {
    bool vertical;
    Point3 offset;
  } const cases[] = {{false, Point3(100, 0, -50)}, {true, Point3(0, 15, 0)}};
  for (const Case& c : cases) {
    // The move is made from the object before it is applied, while the object still stands where
    // the undo must return it.
    TranslateObj move(*extrusion);
    move.SetVertical(c.vertical);
    move.SetOffset(c.offset);
    // (What the record's Apply and Revert hand to the object.)
    extrusion->ApplyTranslator(move);
    const BoundingBox moved = extrusion->GetBounds();
    EXPECT_NEAR(moved.min.x, before.min.x + c.offset.x, 0.01f) << c.vertical;
    EXPECT_NEAR(moved.min.y, before.min.y + c.offset.y, 0.01f) << c.vertical;
    // Undone: back where it stood, at the height it stood.
    extrusion->ApplyTranslatorMatrix(move);
    const BoundingBox back = extrusion->GetBounds();
    EXPECT_NEAR(back.min.x, before.min.x, 0.01f) << c.vertical;
    EXPECT_NEAR(back.min.y, before.min.y, 0.01f) << c.vertical;
    EXPECT_NEAR(back.max.z, before.max.z, 0.01f) << c.vertical;
    // The elevation is checked beside the bounds because it is a property of its own: after the
    // rise of 15 it must be 20 again, not 35.
    EXPECT_FLOAT_EQ(extrusion->GetElevation(), 20.0f) << c.vertical;
  }
}

TEST_F(ExtrusionTest, PanelRowsAndDefaults) {
  auto extrusion = Make(Square(0, 0, 48), true);
  PropRecordList list;
  extrusion->GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  // The order counts as well as the set: 20 comes before 19, so sorting the rows by id would fail
  // here.
  EXPECT_EQ(ids, (std::vector<int>{16, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 20, 19, 21, 22, 23,
                                   24, 25, 26}));
  EXPECT_EQ(list.Get(Extrusion::kPropTriangles)->value, QStringLiteral("12"));
  EXPECT_EQ(list.Get(Extrusion::kPropExtrusionTitle)->value, QStringLiteral("Edit Extrusion"));

  const PropRecordList& defaults = Extrusion::ClassPropList();
  EXPECT_EQ(defaults.At(0).value, QStringLiteral("Add Extrusion"));
  EXPECT_EQ(defaults.Find(GeomObj::kPropElevation), -1);
  // Each fallback differs from the expected value, such as -1 against a taper of 0, so a missing
  // record cannot pass as a default.
  EXPECT_FLOAT_EQ(defaults.GetFloat(Extrusion::kPropHeight, 0), 12.0f);
  EXPECT_FLOAT_EQ(defaults.GetFloat(Extrusion::kPropTaper, -1), 0.0f);
  EXPECT_EQ(defaults.GetInt(Extrusion::kPropSmooth, 0), 1);
  EXPECT_EQ(defaults.GetInt(Extrusion::kPropAddCaps, 0), 1);
  EXPECT_EQ(defaults.GetInt(Extrusion::kPropCurveType, 0), 1);
}

TEST_F(ExtrusionTest, KeysRoundTripInOrder) {
  // Taper, caps, height and smoothing all get values other than the class defaults, so a key that
  // is lost on loading shows up in the copy.
  auto extrusion = Make(Square(10, 20, 48), true, 25.0f, false);
  extrusion->SetProp(Extrusion::kPropHeight, QStringLiteral("40"));
  extrusion->SetProp(Extrusion::kPropSmooth, QStringLiteral("0"));
  const QStringList lines = SavedLines(*extrusion);
  // The lines are read by position below, so a short list must stop the test first.
  ASSERT_GE(lines.size(), 6);
  EXPECT_EQ(lines[0], QStringLiteral("Height=40.000000"));
  EXPECT_EQ(lines[1], QStringLiteral("Taper=25.000000"));
  EXPECT_EQ(lines[2], QStringLiteral("AddCaps=0"));
  EXPECT_EQ(lines[3], QStringLiteral("Smooth=0"));
  EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Xform=")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Elevation=0.000000")));

  // The copy gets no outline of its own, so its curves and mesh can only come from the loaded
  // lines.
  Extrusion copy(2, 2);
  LoadLines(copy, lines);
  EXPECT_EQ(SavedLines(copy), lines);
  EXPECT_FLOAT_EQ(copy.GetHeight(), 40.0f);
  EXPECT_EQ(copy.GetTriangleCount(), extrusion->GetTriangleCount());
}

TEST_F(ExtrusionTest, DamagedValuesFromAFileAreNotTaken) {
  auto extrusion = Make(Square(0, 0, 48), true);
  // One good set of lines serves all cases, and each case spoils a single value in its own copy,
  // so a failure points to that key.
  QStringList lines = SavedLines(*extrusion);
  // A NaN makes every ordered comparison false, so a plain range check can let it through. The
  // large curve count has no curves to back it, and the matrix is broken in its first number only.
  struct Case {
    const char* key;
    const char* value;
  } const cases[] = {{"Height", "nan"}, {"Taper", "inf"}, {"NumCurves", "99999999"},
                     {"Xform", "nan,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1"}};
  for (const Case& c : cases) {
    QStringList damaged = lines;
    // With the equals sign in the prefix, a longer key that begins with the same letters is left
    // alone.
    const QString prefix = QString::fromLatin1(c.key) + QLatin1Char('=');
    for (QString& line : damaged)
      if (line.startsWith(prefix)) line = prefix + QString::fromLatin1(c.value);
    Extrusion copy(2, 2);
    LoadLines(copy, damaged);
    // Height and taper are checked for every case, whichever key was damaged, since a bad value
    // could spread into the mesh and the bounds.
    EXPECT_TRUE(std::isfinite(copy.GetHeight())) << c.key;
    EXPECT_TRUE(std::isfinite(copy.GetTaper())) << c.key;
    for (const Vertex& v : copy.GetMesh().vertices)
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << c.key;
    const BoundingBox box = copy.GetBounds();
    EXPECT_TRUE(std::isfinite(box.min.x) && std::isfinite(box.max.y)) << c.key;
  }
}

}  // namespace
