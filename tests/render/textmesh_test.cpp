// Extruded text: one part per line, closed solids facing outward, line
// spacing and alignment, long lines within 16-bit indices, and fonts that
// cannot be read.
#include "render/textmesh.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "support/fakeapp.h"

namespace {

// Checks the geometry and placement that BuildTextMeshFromFile leaves in a model, reading it back
// from the parts under the root. SetUp looks up a font file and face for each test and skips the
// test when there is none; Build passes both to the builder, and Lines shows the parts that
// resulted, so Build has to come first. Triangles and Width reduce a part's meshes to corner
// positions and an x extent in the part's own coordinates, while the placement of a line is
// checked separately through its matrix.
class TextMeshTest : public testing::Test {
 protected:
  void SetUp() override {
    font_ = FindTextFontFile(QStringLiteral("Arial"), 0, &faceIndex_);
    if (font_.isEmpty()) GTEST_SKIP() << "no scalable font installed";
    model_.MakeEmpty();
  }

  // The volume check in the closed-solid test multiplies by 0.2, so it depends on this default
  // depth; change both together.
  float Build(const QString& text, int alignment, float* lineHeight = nullptr,
              float depth = 0.2f) {
    return BuildTextMeshFromFile(model_, text, font_, faceIndex_, alignment, depth, 0xFF336699u,
                                 lineHeight);
  }

  // Refers to the live child list, so it reflects the latest Build. Do not hold a Part from it
  // across another Build, which replaces the parts.
  const std::vector<Part*>& Lines() { return model_.RootPart()->Children(); }

  // Declared first, so it is constructed before the model and destroyed after it.
  FakeApp app_;
  QString font_;
  int faceIndex_ = 0;
  Model model_{QStringLiteral("text3d")};
};

// The triangles of a part's meshes as corner positions.
std::vector<std::array<Point3, 3>> Triangles(const Part& part) {
  std::vector<std::array<Point3, 3>> out;
  for (const Mesh* mesh : part.Meshes()) {
    const std::vector<Vertex>& v = mesh->Vertices()->Items();
    const auto& idx = mesh->Indices()->Items();
    // Testing i + 2 leaves out an incomplete last triple, and avoids subtracting from an unsigned
    // size that may be 0.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      std::array<Point3, 3> t;
      for (int k = 0; k < 3; ++k) {
        const Vertex& p = v.at(idx[i + k]);
        t[k] = Point3(p.x, p.y, p.z);
      }
      out.push_back(t);
    }
  }
  return out;
}

using Key = std::tuple<float, float, float>;
// Coordinates are compared exactly, so neighbouring faces match only if they use identical
// positions; nearly equal ones count as an open edge.
Key KeyOf(const Point3& p) { return {p.x, p.y, p.z}; }

// The x extent of a part's vertices (the line's own coordinates).
float Width(const Part& part) {
  // A part without vertices gives a negative width, -2e9.
  float lo = 1e9f, hi = -1e9f;
  for (const Mesh* mesh : part.Meshes())
    for (const Vertex& v : mesh->Vertices()->Items()) {
      lo = std::min(lo, v.x);
      hi = std::max(hi, v.x);
    }
  return hi - lo;
}

TEST_F(TextMeshTest, OneLetterIsAClosedSolidFacingOutward) {
  float lineHeight = 0.0f;
  const float height = Build(QStringLiteral("A"), 0, &lineHeight);
  ASSERT_EQ(Lines().size(), 1u);
  const Part& line = *Lines()[0];
  EXPECT_EQ(line.Name(), QStringLiteral("Line 0"));
  EXPECT_GT(height, 0.5f);  // ems: a capital is most of the em
  EXPECT_LT(height, 1.0f);
  EXPECT_GT(lineHeight, height - 1e-6f);

  // Closed: every directed edge is matched by its reverse exactly once.
  const auto triangles = Triangles(line);
  ASSERT_GT(triangles.size(), 10u);
  std::map<std::pair<Key, Key>, int> edges;
  double volume = 0.0, frontArea = 0.0;
  for (const auto& t : triangles) {
    // A neighbour wound the same way runs along the shared edge in the opposite direction. A
    // flipped triangle therefore gives one direction a count of 2 and leaves the other without an
    // entry.
    for (int k = 0; k < 3; ++k) ++edges[{KeyOf(t[k]), KeyOf(t[(k + 1) % 3])}];
    const Point3 n = (t[1] - t[0]).Cross(t[2] - t[0]);
    // Signed volume of the tetrahedron between the origin and this triangle. Over a closed surface
    // the contributions outside the solid cancel, and the sum is positive when the faces point
    // outward.
    volume += (t[0].x * (t[1].y * t[2].z - t[1].z * t[2].y) -
               t[0].y * (t[1].x * t[2].z - t[1].z * t[2].x) +
               t[0].z * (t[1].x * t[2].y - t[1].y * t[2].x)) / 6.0;
    if (t[0].z == 0.0f && t[1].z == 0.0f && t[2].z == 0.0f) {
      EXPECT_LT(n.z, 0.0f);  // the front faces -z
      // The cross product is twice the triangle's area long and points to -z here, hence the sign
      // and the half.
      frontArea += -n.z / 2.0;
    }
  }
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1);
    const auto reverse = edges.find({edge.second, edge.first});
    ASSERT_NE(reverse, edges.end());
    EXPECT_EQ(reverse->second, 1);
  }
  // Outward faces enclose a positive volume: the letter's area times the
  // depth.
  EXPECT_GT(frontArea, 0.05);
  EXPECT_NEAR(volume, frontArea * 0.2, frontArea * 0.2 * 1e-3);

  // The part lays the glyphs flat: their up (+y) becomes +z, the extrusion
  // (+z) points down.
  const Matrix4& m = line.GetMatrix();
  const Point3 origin = Point3::Transform(Point3(0, 0, 0), m);
  // Subtracting the transformed origin removes the translation and leaves only the rotated
  // direction.
  const Point3 up = Point3::Transform(Point3(0, 1, 0), m) - origin;
  const Point3 out = Point3::Transform(Point3(0, 0, 1), m) - origin;
  EXPECT_NEAR(up.z, 1.0f, 1e-5f);
  EXPECT_NEAR(out.y, -1.0f, 1e-5f);
  EXPECT_NEAR(origin.z, -lineHeight, 1e-5f);
}

TEST_F(TextMeshTest, LinesArePartsOneLineHeightApart) {
  struct Case {
    QString text;
    std::vector<int> lines;  // numbers of the built lines
  };
  const std::vector<Case> cases = {
      {QStringLiteral("AB\nC"), {0, 1}},
      {QStringLiteral("A\n\nB"), {0, 2}},   // an empty line keeps its place
      {QStringLiteral("A\n   \nB"), {0, 2}},
      {QStringLiteral("  A"), {0}},
      {QString(), {0}},                     // the word "Text"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    float lineHeight = 0.0f;
    const float height = Build(c.text, 0, &lineHeight);
    EXPECT_GT(height, 0.0f);
    ASSERT_EQ(Lines().size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const Part& part = *Lines()[i];
      EXPECT_EQ(part.Name(), QStringLiteral("Line %1").arg(c.lines[i]));
      EXPECT_NEAR(part.GetMatrix().m[14], -lineHeight * (c.lines[i] + 1), 1e-5f);
      EXPECT_FALSE(part.Meshes().empty());
    }
  }
  // Without an output the height is still returned; rebuilding replaces
  // the parts.
  const float height = Build(QStringLiteral("A"), 0, nullptr);
  EXPECT_GT(height, 0.0f);
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(TextMeshTest, AlignmentShiftsShorterLines) {
  // 1 centres a shorter line and 2 moves it to the right edge; 7 stands for an unknown value,
  // which shifts nothing, like 0.
  for (int alignment : {0, 1, 2, 7}) {
    SCOPED_TRACE(alignment);
    Build(QStringLiteral("WWWW\nW"), alignment);
    ASSERT_EQ(Lines().size(), 2u);
    const float wide = Width(*Lines()[0]), narrow = Width(*Lines()[1]);
    ASSERT_GT(wide, 2.5f * narrow);
    const float expected = alignment == 1   ? 0.5f * (wide - narrow)
                           : alignment == 2 ? wide - narrow
                                            : 0.0f;
    EXPECT_NEAR(Lines()[1]->GetMatrix().m[12], expected, 1e-4f);
    EXPECT_NEAR(Lines()[0]->GetMatrix().m[12], 0.0f, 1e-6f);
  }
}

TEST_F(TextMeshTest, LongLinesSplitWithin16BitIndices) {
  Build(QString(700, QLatin1Char('@')), 0);
  ASSERT_EQ(Lines().size(), 1u);
  const Part& line = *Lines()[0];
  int total = 0;
  for (const Mesh* mesh : line.Meshes()) {
    EXPECT_LE(mesh->VertexCount(), 64000);
    EXPECT_LE(mesh->IndexCount() / 3, 64000);
    for (uint16_t i : mesh->Indices()->Items()) EXPECT_LT(i, mesh->VertexCount());
    total += mesh->VertexCount();
  }
  // Shows that the input is large enough: this many vertices cannot be addressed by one set of
  // 16-bit indices, so the split really took place.
  EXPECT_GT(total, 65535);
  EXPECT_GE(line.Meshes().size(), 2u);
}

TEST_F(TextMeshTest, StylesPickBoldAndItalicFaces) {
  std::vector<QString> files;
  for (int style = 0; style < 4; ++style)
    files.push_back(FindTextFontFile(QStringLiteral("Arial"), style, nullptr));
  // If styles 0 and 3 give the same file, the pairwise comparison below has nothing to tell apart.
  if (files[0] == files[3]) GTEST_SKIP() << "the installed face has no styles";
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(files[a], files[b]) << a << " " << b;
}

TEST_F(TextMeshTest, AFontThatCannotBeReadBuildsNothing) {
  // A good build comes first, so that the failing ones below have a part to remove.
  Build(QStringLiteral("A"), 0);
  ASSERT_EQ(Lines().size(), 1u);
  QTemporaryDir dir;
  const QString garbage = dir.filePath(QStringLiteral("broken.ttf"));
  {
    // The inner scope closes the file, so its bytes are written out before the builder reads it.
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2000, 'x'));
  }
  for (const QString& file : {dir.filePath(QStringLiteral("missing.ttf")), garbage, QString()}) {
    // A marker value: a failed build returns 0 and must leave the caller's line height as it was.
    float lineHeight = -5.0f;
    EXPECT_EQ(BuildTextMeshFromFile(model_, QStringLiteral("A"), file, 0, 0, 0.2f, 0xFFFFFFFFu,
                                    &lineHeight),
              0.0f);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(lineHeight, -5.0f);
  }
  // A face name that is not installed falls back to the closest match.
  int index = -1;
  EXPECT_FALSE(FindTextFontFile(QStringLiteral("No Such Face 1234"), 3, &index).isEmpty());
  EXPECT_GE(index, 0);
}

}  // namespace
