#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <vector>

#include "content/contentgen.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "geometry/box.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"
#include "meshreading.h"

namespace {

Point3 PositionOf(const Vertex& v) { return Point3(v.x, v.y, v.z); }

// The vertices grouped into cross-section slices as the sidewalk builder
// groups them: by x, within 0.1, in order of x, each slice keeping the
// order of the vertex list.
std::vector<std::vector<Vertex>> SlicesOf(const std::vector<Vertex>& vertices) {
  std::map<int, std::vector<Vertex>> byX;
  for (const Vertex& v : vertices) byX[static_cast<int>(std::lround(v.x * 10))].push_back(v);
  std::vector<std::vector<Vertex>> slices;
  for (auto& [key, slice] : byX) slices.push_back(slice);
  return slices;
}

class ModelsContentTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    ASSERT_TRUE(folder_.isValid());
    ContentWriter out(folder_.path());
    GenerateModels(out);
    EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u',').toStdString();
  }
  void TearDown() override { SetDevice(previous_); }

  QString PathOf(const QString& relative) const { return folder_.path() + u'/' + relative; }

  // The generated piece library read back through the model file reader.
  bool ReadLibrary(Model& model) {
    const QByteArray bytes = ReadAll(PathOf(QStringLiteral("road/data/Sidewalk.qvm")));
    if (bytes.isEmpty()) return false;
    MemStream in;
    in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    return model.ReadFile(in, nullptr);
  }

  FakeApp app_;
  NullDevice device_;
  QTemporaryDir folder_;

 private:
  Device* previous_ = nullptr;
};

// The piece names the sidewalk builder looks up (by prefix, without regard
// to case), and the width and height each piece must have: the walk pieces
// are the default walk, a curb piece's width is its curb type's default
// width.
struct PieceCase {
  const char* name;
  float width;
};

std::vector<PieceCase> RequiredPieces() {
  const char* kinds[] = {"straight", "drive_left", "drive_ramp", "drive_right", "walk_ramp"};
  const float curbWidths[] = {6.0f, 24.0f, 12.0f};
  static std::vector<std::string> names;
  names.clear();
  for (const char* kind : kinds) names.push_back(std::string("nocol_") + kind);
  for (int type = 1; type <= 3; ++type)
    for (const char* kind : kinds)
      names.push_back("nocol_curb" + std::to_string(type) + "_" + kind);
  std::vector<PieceCase> cases;
  for (size_t i = 0; i < names.size(); ++i)
    cases.push_back({names[i].c_str(), i < 5 ? 60.0f : curbWidths[(i - 5) / 5]});
  return cases;
}

TEST_F(ModelsContentTest, SidewalkLibraryHoldsEveryPieceOnceWithOneMesh) {
  Model model(QStringLiteral("Sidewalk.qvm"));
  ASSERT_TRUE(ReadLibrary(model));
  const std::vector<PieceCase> pieces = RequiredPieces();
  ASSERT_EQ(pieces.size(), 20u);
  for (const PieceCase& piece : pieces) {
    SCOPED_TRACE(piece.name);
    // Found by prefix, in another letter case as well: exactly one part,
    // holding exactly one mesh, or the builder stops the program.
    for (const QString& prefix : {QString::fromLatin1(piece.name),
                                  QString::fromLatin1(piece.name).toUpper()}) {
      std::vector<Part::FoundPart> found;
      model.FindPartsByPrefix(prefix, found);
      ASSERT_EQ(found.size(), 1u);
      ASSERT_EQ(found[0].part->Meshes().size(), 1u);
      // A plain colour by key: no picture file is needed.
      EXPECT_TRUE(found[0].part->Meshes()[0]->Material().TextureName().startsWith(u"*0*"));
    }
  }
}

TEST_F(ModelsContentTest, PiecesAreSliceRowsOfTheirSizeFacingOutwards) {
  Model model(QStringLiteral("Sidewalk.qvm"));
  ASSERT_TRUE(ReadLibrary(model));
  for (const PieceCase& piece : RequiredPieces()) {
    SCOPED_TRACE(piece.name);
    std::vector<Part::FoundPart> found;
    model.FindPartsByPrefix(QString::fromLatin1(piece.name), found);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0].part->Meshes().size(), 1u);
    const Mesh& mesh = *found[0].part->Meshes()[0];
    const std::vector<Vertex> vertices = VerticesOf(mesh);
    const std::vector<uint16_t> indices = IndicesOf(mesh);
    ASSERT_FALSE(vertices.empty());
    ASSERT_GE(indices.size(), 6u);

    // Starts at the origin and reaches into +x, +y, +z: the width of its
    // kind; the pieces a run is made of stand at full height (the builder
    // scales a piece's own height to the band height).
    BoundingBox box;
    for (const Vertex& v : vertices) box.Extend(PositionOf(v));
    EXPECT_NEAR(box.min.x, 0, 1e-4);
    EXPECT_NEAR(box.min.y, 0, 1e-4);
    EXPECT_NEAR(box.min.z, 0, 1e-4);
    EXPECT_GT(box.max.x, 1.0f);
    EXPECT_NEAR(box.max.z, piece.width, 1e-4);
    const std::string name = piece.name;
    if (name.find("straight") != std::string::npos || name.find("walk_ramp") != std::string::npos) {
      EXPECT_NEAR(box.max.y, 6.0f, 1e-4);
    }

    // Slices: at least two, each with the same vertices (same count, same
    // order of profile positions is checked for the straight pieces).
    const auto slices = SlicesOf(vertices);
    ASSERT_GE(slices.size(), 2u);
    for (const auto& slice : slices) EXPECT_EQ(slice.size(), slices[0].size());
    if (name.find("straight") != std::string::npos) {
      for (size_t i = 0; i < slices[0].size(); ++i) {
        EXPECT_NEAR(slices.back()[i].y, slices[0][i].y, 1e-4);
        EXPECT_NEAR(slices.back()[i].z, slices[0][i].z, 1e-4);
      }
    }

    // Unit normals; indices in range; triangles facing away from the
    // piece: the top faces up, the road-side face towards -z, the back
    // face towards +z (face normal (p1 - p0) x (p2 - p0)).
    for (const Vertex& v : vertices)
      EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0f, 1e-4);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      ASSERT_LT(indices[t + 2], vertices.size());
      const Point3 p0 = PositionOf(vertices[indices[t]]), p1 = PositionOf(vertices[indices[t + 1]]),
                   p2 = PositionOf(vertices[indices[t + 2]]);
      const Point3 n = (p1 - p0).Cross(p2 - p0);
      const bool top = p0.y > 5.99f && p1.y > 5.99f && p2.y > 5.99f;
      const bool front = p0.z < 0.01f && p1.z < 0.01f && p2.z < 0.01f;
      const bool back = p0.z > box.max.z - 0.01f && p1.z > box.max.z - 0.01f &&
                        p2.z > box.max.z - 0.01f;
      if (top) {
        EXPECT_GT(n.y, 0.0f);
      }
      if (front) {
        EXPECT_LT(n.z, 0.0f);
      }
      if (back) {
        EXPECT_GT(n.z, 0.0f);
      }
      // Vertex normals lean the same way as their face.
      const Vertex& v = vertices[indices[t]];
      EXPECT_GT(v.nx * n.x + v.ny * n.y + v.nz * n.z, 0.0f);
    }
  }
}

// A ramp run puts false joints at 30 % and 70 % of its length: the cut-down
// part of the ramp pieces lies between them, full height at both ends.
TEST_F(ModelsContentTest, RampPiecesAreCutDownBetweenTheirFalseJoints) {
  Model model(QStringLiteral("Sidewalk.qvm"));
  ASSERT_TRUE(ReadLibrary(model));
  // The walk is cut down at its road side (it slopes up to its back); a
  // curb across its whole width.
  struct RampCase {
    const char* name;
    float depth;
  };
  const RampCase ramps[] = {{"nocol_walk_ramp", 0.6f},
                            {"nocol_curb1_walk_ramp", 100.0f},
                            {"nocol_curb2_walk_ramp", 100.0f},
                            {"nocol_curb3_walk_ramp", 100.0f}};
  for (const RampCase& ramp : ramps) {
    const char* name = ramp.name;
    SCOPED_TRACE(name);
    std::vector<Part::FoundPart> found;
    model.FindPartsByPrefix(QString::fromLatin1(name), found);
    ASSERT_EQ(found.size(), 1u);
    const auto slices = SlicesOf(VerticesOf(*found[0].part->Meshes()[0]));
    ASSERT_EQ(slices.size(), 4u);
    const float length = slices.back()[0].x;
    EXPECT_NEAR(slices[1][0].x, 0.3f * length, 0.01f);
    EXPECT_NEAR(slices[2][0].x, 0.7f * length, 0.01f);
    auto highestAtFront = [&ramp](const std::vector<Vertex>& slice) {
      float y = 0;
      for (const Vertex& v : slice)
        if (v.z < ramp.depth) y = std::max(y, v.y);
      return y;
    };
    EXPECT_NEAR(highestAtFront(slices.front()), 6.0f, 1e-4);
    EXPECT_NEAR(highestAtFront(slices.back()), 6.0f, 1e-4);
    EXPECT_LT(highestAtFront(slices[1]), 1.0f);
    EXPECT_LT(highestAtFront(slices[2]), 1.0f);
  }
}

// The arrow files read back as shape files; after the arrow list's
// normalisation (x = 20 to the origin, the length to 1, centred across)
// every arrow runs within x -1 to 1 around the end point, and a filled
// arrow is a closed outline that a fan from its first point covers.
TEST_F(ModelsContentTest, ArrowFilesReadAsShapesAroundTheEndPoint) {
  const QStringList names = QDir(PathOf(QStringLiteral("ui/arrow")))
                                .entryList({QStringLiteral("*.shp")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(names.isEmpty());
  EXPECT_TRUE(names.contains(QStringLiteral("Arrow Filled.shp")));
  for (const QString& file : names) {
    SCOPED_TRACE(file.toStdString());
    const QByteArray bytes = ReadAll(PathOf(QStringLiteral("ui/arrow/") + file));
    MemStream stream;
    stream.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead,
                     kTextUtf16);
    PersistStream in(&stream, true, false);
    Shape shape;
    uint32_t classId = 0;
    ASSERT_TRUE(shape.ReadShapeFile(in, classId));
    ASSERT_FALSE(shape.curves.empty());
    std::vector<Point3> points;
    shape.GetFirstCurvePoints(points);
    ASSERT_GE(points.size(), 2u);
    BoundingBox box;
    for (const Point3& p : points) box.Extend(p);
    const float length = box.max.x - box.min.x;
    ASSERT_GT(length, 0.00001f);
    EXPECT_NEAR((box.min.z + box.max.z) / 2, 0.0f, 1e-3);
    EXPECT_GE((box.min.x - 20) / length, -1.0f - 1e-4);
    EXPECT_LE((box.max.x - 20) / length, 1.0f + 1e-4);
    EXPECT_LE((box.min.x - 20) / length, 0.0f + 1e-4);

    const bool closed = shape.curves[0]->closed;
    if (file.contains(QStringLiteral("Filled"), Qt::CaseInsensitive)) {
      EXPECT_TRUE(closed);
      // Every fan triangle from the first point turns the same way.
      float sign = 0;
      for (size_t i = 1; i + 1 < points.size(); ++i) {
        const float cross = (points[i].x - points[0].x) * (points[i + 1].z - points[0].z) -
                            (points[i].z - points[0].z) * (points[i + 1].x - points[0].x);
        if (sign == 0) sign = cross;
        EXPECT_GT(cross * sign, 0.0f);
      }
    }
  }
}

TEST_F(ModelsContentTest, TwoRunsWriteTheSameBytes) {
  QTemporaryDir again;
  ASSERT_TRUE(again.isValid());
  ContentWriter out(again.path());
  GenerateModels(out);
  ASSERT_FALSE(out.Written().isEmpty());
  for (const QString& relative : out.Written()) {
    SCOPED_TRACE(relative.toStdString());
    const QByteArray first = ReadAll(PathOf(relative));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(first, ReadAll(again.path() + u'/' + relative));
  }
}

}  // namespace
